// The memory and session texts: memories and whole sessions read back unchanged and write the same
// bytes again; positions and gains are clamped; inside a session a damaged memory falls back to the
// circuit's defaults without losing the others; unknown circuits are dropped.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "json_fixtures.h"
#include "session/default_montage.h"
#include "session/session_json.h"
#include "sim/curve.h"

namespace qrn {

// Failures show the memory as its text.
void PrintTo(const Montage& montage, std::ostream* os)
{
    *os << "gain " << montage.gain << ", " << montage.storedSettings.size() << " snapshots, knobs";
    // Only gain, snapshot count and positions are printed. Two memories that differ in a value, a
    // reference, the source or a snapshot's content can therefore show the same text in a failure.
    // GoogleTest finds this function through the namespace of its argument, so it cannot move into
    // the unnamed namespace below.
    for (double k : montage.setup.knobs) *os << ' ' << k;
    *os << ", switches";
    for (int p : montage.setup.switches) *os << ' ' << p;
}

namespace {

using Json = nlohmann::json;
using fixtures::bench;
using fixtures::other;

// Knows the bench and the other circuit, nothing else.
const Schematic* resolve(const std::string& id)
{
    if (id == "bench")
        return &bench();
    if (id == "other")
        return &other();
    // A null result marks the circuit as unknown: the session writer and reader then leave its
    // entry out and carry on.
    return nullptr;
}

// What a memory's gain must read as when its text gives none, or gives one that is not a number.
// It is computed from the default setup, so the expectation follows the fixture.
double defaultGain() { return compensationGainDb(bench(), defaultSetup(bench())); }

// The memory most tests start from. It differs from the bench's defaults in its positions and
// carries two snapshots, so a reader that falls back to defaults, or keeps them by mistake, is
// noticed. Tests rely on its exact numbers and on the order of its snapshots.
Montage editedMontage()
{
    Montage m = defaultMontage(bench());
    // Values and references are indexed by the component's place in the circuit, which
    // findComponent looks up by name.
    m.setup.values[bench().findComponent("R1")] = 6800.0;
    m.setup.refs[bench().findComponent("C1")] = "C7";
    m.setup.source = 150.0;
    // Slots count from 0 while control names count from 1: knob1 is slot 0 and knob3 is slot 2.
    // The bench has no other knobs, so the remaining slots stay at 0.
    m.setup.knobs = {0.125, 0.0, 0.75, 0.0, 0.0, 0.0};
    m.setup.switches = {3, 2, 1, 2, 1};  // slot 3 is switch4; unused slots at 1
    m.gain = -7.25;
    StoredSetting named;
    named.name = "Voix claire";
    named.knobs = {1.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    named.switches = {1, 3, 1, 1, 1};
    named.gain = 12.5;
    // Captured only after the positions and the gain above are set, so this snapshot holds knob1
    // at 0.125 and a gain of -7.25. It must also come before the list is filled.
    StoredSetting unnamed = captureSetting(m, "");
    m.storedSettings = {named, unnamed};
    return m;
}

// One circuit with everything changed and one left at its defaults, so that a single session shows
// both what is written and what is left out.
Session editedSession()
{
    Session s;
    s.current = "other";
    SchematicMemories& b = s.schematics["bench"];
    b.memories = {editedMontage(), defaultMontage(bench())};
    // Index 1 is memory B, which is written as "B"; index 0 is "A".
    b.active = 1;
    // The order is zoom, x, y: this reads back from the keys zoom 2.5, x -14 and y 33.5.
    b.view = {2.5, -14.0, 33.5};
    b.titleBlock.title = "Pupitre";
    b.titleBlock.prefilled = true;
    SchematicMemories& o = s.schematics["other"];
    o.memories = {defaultMontage(other()), defaultMontage(other())};
    return s;
}

// Compares sessions member by member. The sizes are compared first, which is why looking up the
// entries of a in b is enough: with equal counts and every id of a found, b cannot hold an extra
// circuit.
bool sameSession(const Session& a, const Session& b)
{
    if (a.current != b.current || a.schematics.size() != b.schematics.size())
        return false;
    for (const auto& [id, m] : a.schematics) {
        const auto it = b.schematics.find(id);
        if (it == b.schematics.end())
            return false;
        const SchematicMemories& n = it->second;
        if (!(m.memories == n.memories && m.active == n.active && m.view == n.view && m.titleBlock == n.titleBlock))
            return false;
    }
    return true;
}

// Gives the text of the edited memory with a JSON merge patch applied. Objects merge member by
// member, null removes a member, and anything else, arrays included, replaces what was there. So
// {"gain":null} tests a missing gain, and a patched storedSettings replaces both snapshots.
std::string patchedMontage(const std::string& mergePatch)
{
    Json object = Json::parse(montageToJson(bench(), editedMontage()));
    object.merge_patch(Json::parse(mergePatch));
    return object.dump();
}

TEST(MontageJsonRoundTrip, SetupPositionsGainAndSnapshotsComeBackAndWriteTheSameBytes)
{
    const Montage original = editedMontage();
    const std::string first = montageToJson(bench(), original);
    Montage read;
    std::string error;
    ASSERT_TRUE(montageFromJson(bench(), first, read, error)) << error;
    EXPECT_EQ(read, original);
    // An empty name must survive as an empty name, since the second snapshot was captured without
    // one.
    EXPECT_EQ(read.storedSettings[1].name, "");
    // Equal memories are not enough: the bytes must match too, so reading and saving again leaves
    // a stored text unchanged.
    EXPECT_EQ(montageToJson(bench(), read), first);
}

TEST(MontageJsonWriting, KeysRunInByteOrderAndOnlyTheControlsOfTheDescriptionAppear)
{
    const std::string text = montageToJson(bench(), editedMontage());
    const Json object = Json::parse(text);
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    const std::vector<std::string> expected = {"dcr",        "format",         "gain",     "knobs",  "links",
                                               "openWires",  "refs",           "rl",       "rs",     "schematic",
                                               "seriesMode", "storedSettings", "switches", "tapers", "values"};
    EXPECT_EQ(keys, expected);  // no "disabled": nothing is disabled
    // Json keeps its keys sorted once parsed, so the list above shows which keys exist but not how
    // they were written. The order is checked on the raw text instead.
    EXPECT_LT(text.find("\"gain\""), text.find("\"knobs\""));
    // The memory holds six knob slots, but only the two that have a control are written.
    EXPECT_EQ(object["knobs"], Json::parse(R"({"knob1":0.125,"knob3":0.75})"));
    EXPECT_EQ(object["switches"], Json::parse(R"({"switch1":3,"switch2":2,"switch4":2})"));
    // Json compares 3 and 3.0 as equal, so the comparison above would accept a position written as
    // a decimal. This line does not.
    EXPECT_TRUE(object["switches"]["switch1"].is_number_integer());
    EXPECT_EQ(
        object["storedSettings"][0].dump(),
        R"({"gain":12.5,"knobs":{"knob1":1.0,"knob3":0.0},"name":"Voix claire","switches":{"switch1":1,"switch2":3,"switch4":1}})");
}

// One reading case: the patch is merged over the edited memory, and the check runs on the memory
// read from the result.
struct PositionCase {
    const char* what;
    std::string mergePatch;
    std::function<void(const Montage&)> check;
};

TEST(MontageJsonReading, PositionsAndGainsAreClampedAndMissingOnesTakeTheirDefaults)
{
    // Huge positions must be limited before they become an int. 1e300 does not fit in one, and
    // 18446744073709551615 turned into a signed 64-bit number would be -1, giving position 1
    // instead of the last. Fractions are cut, not rounded: 2.7 gives 2.
    const std::vector<PositionCase> cases = {
        {"no gain: the compensation gain of the defaults", R"({"gain":null})",
         [](const Montage& m) { EXPECT_DOUBLE_EQ(m.gain, defaultGain()); }},
        {"gain 60 reads 48", R"({"gain":60})", [](const Montage& m) { EXPECT_EQ(m.gain, 48.0); }},
        {"gain -30 reads -24", R"({"gain":-30})", [](const Montage& m) { EXPECT_EQ(m.gain, -24.0); }},
        {"a text gain is ignored", R"({"gain":"3"})",
         [](const Montage& m) { EXPECT_DOUBLE_EQ(m.gain, defaultGain()); }},
        {"switch position 0 reads 1", R"({"switches":{"switch1":0}})",
         [](const Montage& m) { EXPECT_EQ(m.setup.switches[0], 1); }},
        {"switch position 2.7 reads 2", R"({"switches":{"switch1":2.7}})",
         [](const Montage& m) { EXPECT_EQ(m.setup.switches[0], 2); }},
        {"switch position 99 reads the last", R"({"switches":{"switch1":99}})",
         [](const Montage& m) { EXPECT_EQ(m.setup.switches[0], 3); }},
        {"a huge switch position reads the last", R"({"switches":{"switch4":1e300}})",
         [](const Montage& m) { EXPECT_EQ(m.setup.switches[3], 2); }},
        {"a hugely negative switch position reads 1", R"({"switches":{"switch1":-1e300}})",
         [](const Montage& m) { EXPECT_EQ(m.setup.switches[0], 1); }},
        {"a huge integer switch position reads the last", R"({"switches":{"switch1":18446744073709551615}})",
         [](const Montage& m) { EXPECT_EQ(m.setup.switches[0], 3); }},
        {"knob 1.2 reads 1", R"({"knobs":{"knob3":1.2}})", [](const Montage& m) { EXPECT_EQ(m.setup.knobs[2], 1.0); }},
        {"knob -0.5 reads 0", R"({"knobs":{"knob1":-0.5}})",
         [](const Montage& m) { EXPECT_EQ(m.setup.knobs[0], 0.0); }},
        {"positions without a control are not read", R"({"knobs":{"knob2":0.5},"switches":{"switch3":2}})",
         [](const Montage& m) {
             // The bench has no knob2 and no switch3, so the 0.5 and the 2 of the patch must not
             // reach slots 1 and 2.
             EXPECT_EQ(m.setup.knobs[1], 0.0);
             EXPECT_EQ(m.setup.switches[2], 1);
         }},
        {"knobs of another type are ignored", R"({"knobs":[0.3],"switches":{"switch1":"2"}})",
         [](const Montage& m) {
             // The patch replaces the whole knobs object by an array, so 0.5 is the circuit's
             // default for knob1, not the 0.125 of the edited memory.
             EXPECT_EQ(m.setup.knobs[0], 0.5);
             EXPECT_EQ(m.setup.switches[0], 2);
         }},
        {"a snapshot without positions or gain takes the defaults and the memory's gain",
         R"({"gain":5,"storedSettings":[{"name":"vide"}]})",
         [](const Montage& m) {
             // A failed ASSERT leaves only this lambda, which is enough to protect the indexing
             // that follows.
             ASSERT_EQ(m.storedSettings.size(), 1u);
             const StoredSetting& s = m.storedSettings[0];
             EXPECT_EQ(s.name, "vide");
             EXPECT_EQ(s.knobs, defaultSetup(bench()).knobs);
             EXPECT_EQ(s.switches, defaultSetup(bench()).switches);
             // A snapshot without a gain takes the gain of its memory, here 5, and not the
             // compensation gain that a memory itself falls back to.
             EXPECT_EQ(s.gain, 5.0);
         }},
        {"snapshots are clamped like the memory; non-objects skipped, a text name read as empty",
         R"({"storedSettings":[3,{"name":7,"gain":99,"knobs":{"knob1":2},"switches":{"switch2":-4,"switch4":1e18}}]})",
         [](const Montage& m) {
             // The list has two elements, but the 3 is no object and leaves no empty snapshot
             // behind.
             ASSERT_EQ(m.storedSettings.size(), 1u);
             const StoredSetting& s = m.storedSettings[0];
             EXPECT_EQ(s.name, "");
             // The same limits as for the memory: gain 99 gives 48, knob1 at 2 gives 1, switch2 at
             // -4 gives 1, and switch4 at 1e18 gives its last position, 2.
             EXPECT_EQ(s.gain, 48.0);
             EXPECT_EQ(s.knobs[0], 1.0);
             EXPECT_EQ(s.switches[1], 1);
             EXPECT_EQ(s.switches[3], 2);
         }},
        {"storedSettings of another type gives no snapshots", R"({"storedSettings":{"a":1}})",
         [](const Montage& m) { EXPECT_TRUE(m.storedSettings.empty()); }},
    };
    for (const PositionCase& c : cases) {
        Montage read;
        std::string error;
        ASSERT_TRUE(montageFromJson(bench(), patchedMontage(c.mergePatch), read, error)) << c.what << ": " << error;
        // Names the case in any failure raised inside the check, whose own messages do not say
        // which patch was read.
        SCOPED_TRACE(c.what);
        c.check(read);
    }
}

// A snapshot from outside is written back as small as it came: members it left out stay out (they
// read back to the same defaults), and nothing it held is lost. A list of empty objects once came
// back as whole snapshots, a hundred times the bytes it was read from.
struct SmallSnapshotCase {
    const char* what;
    std::string stored;   // the snapshot as a text gives it (the memory's gain is 5)
    std::string written;  // the snapshot as written back
};

TEST(MontageJsonSnapshots, ASnapshotIsWrittenBackAsSmallAsItCameAndSettles)
{
    // The named snapshot of the edited memory as text. With all members present it must come back
    // byte for byte.
    const std::string whole =
        R"({"gain":12.5,"knobs":{"knob1":1.0,"knob3":0.0},"name":"Voix claire","switches":{"switch1":1,"switch2":3,"switch4":1}})";
    // What decides is whether a usable member was present, not whether it differs from the
    // default: knob1 at 0.5 is the default and is still written. Out-of-range numbers come back
    // limited, so 2 becomes 1.0, while members of the wrong type or for no control vanish as if
    // never given. An object left empty by this is not written either.
    const std::vector<SmallSnapshotCase> cases = {
        {"an empty object", "{}", "{}"},
        {"only a name, empty", R"({"name":""})", R"({"name":""})"},
        {"only a name", R"({"name":"Voix"})", R"({"name":"Voix"})"},
        {"a knob at its default", R"({"knobs":{"knob1":0.5}})", R"({"knobs":{"knob1":0.5}})"},
        {"a knob beyond its range", R"({"knobs":{"knob1":2}})", R"({"knobs":{"knob1":1.0}})"},
        {"empty knob and switch lists", R"({"knobs":{},"switches":{}})", "{}"},
        {"a switch beyond its positions", R"({"switches":{"switch1":9}})", R"({"switches":{"switch1":3}})"},
        {"a gain beyond its range", R"({"gain":99})", R"({"gain":48.0})"},
        {"members of other types", R"({"gain":"a","knobs":{"knob1":"a"},"name":5,"switches":[1]})", "{}"},
        {"members of no control", R"({"knobs":{"knob2":0.3},"switches":{"switch3":2}})", "{}"},
        {"a whole snapshot", whole, whole},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Montage read;
        std::string error;
        ASSERT_TRUE(
            montageFromJson(bench(), patchedMontage(R"({"gain":5,"storedSettings":[)" + c.stored + "]}"), read, error))
            << error;
        const std::string first = montageToJson(bench(), read);
        // Only the snapshot is compared, since the rest of the text comes from the edited memory.
        EXPECT_EQ(Json::parse(first)["storedSettings"][0].dump(), c.written);
        Montage again;
        ASSERT_TRUE(montageFromJson(bench(), first, again, error)) << error;
        // The first write may differ from the text that came in, because of limiting and dropping.
        // From then on nothing may move: the second reading equals the first and the second write
        // has the same bytes.
        EXPECT_EQ(again, read);
        EXPECT_EQ(montageToJson(bench(), again), first);
    }
}

// What was read small and changed since is written: a member left out reads back as the memory's
// gain and the circuit's defaults of the next reading, which may no longer be the snapshot's.
TEST(MontageJsonSnapshots, ASmallSnapshotKeepsWhatChangedSinceItWasRead)
{
    Montage read;
    std::string error;
    ASSERT_TRUE(montageFromJson(bench(), patchedMontage(R"({"gain":5,"storedSettings":[{}]})"), read, error));
    ASSERT_EQ(read.storedSettings.size(), 1u);
    // The snapshot took gain 5 from the memory when it was read. If its gain were still left out
    // now, the next reading would give it -3, so the writer has to notice the difference and write
    // 5.
    read.gain = -3.0;                        // the memory's gain moved on
    read.storedSettings[0].name = "Voix";    // renamed
    read.storedSettings[0].switches[3] = 1;  // switch4, default 2
    Montage again;
    ASSERT_TRUE(montageFromJson(bench(), montageToJson(bench(), read), again, error)) << error;
    ASSERT_EQ(again.storedSettings.size(), 1u);
    const StoredSetting& s = again.storedSettings[0];
    EXPECT_EQ(s.gain, 5.0);
    EXPECT_EQ(s.name, "Voix");
    EXPECT_EQ(s.switches, read.storedSettings[0].switches);
    // The knobs were neither given nor changed, and must still read back to the same positions.
    EXPECT_EQ(s.knobs, read.storedSettings[0].knobs);
}

// The counts a text brings in are bounded: the list's elements beyond the bound are dropped in list
// order (those that are no object are skipped), a name and a title-block text beyond theirs are cut
// back to a whole character.
TEST(MontageJsonBounds, SnapshotsAndTextsBeyondTheirBoundsAreDroppedByRule)
{
    std::string list = "0,";
    // Writing the test as i + 2 < bound avoids subtracting from an unsigned number. The loop adds
    // bound - 2 empty objects, which together with the leading 0 makes "last" the element exactly
    // at the bound.
    for (std::size_t i = 0; i + 2 < kMaxSnapshotsPerMemory; ++i) list += "{},";
    list += R"({"name":"last"},{"name":"beyond"},{})";
    Montage read;
    std::string error;
    ASSERT_TRUE(montageFromJson(bench(), patchedMontage(R"({"storedSettings":[)" + list + "]}"), read, error));
    // The skipped 0 still uses up a place. With a bound of 4 the list would be 0, {}, {}, last,
    // beyond, {}: the first four elements are looked at, three of them are objects, and "beyond"
    // is never reached.
    ASSERT_EQ(read.storedSettings.size(), kMaxSnapshotsPerMemory - 1);
    EXPECT_EQ(read.storedSettings.back().name, "last");

    // "é" is two bytes: the bound falls inside one.
    const std::string name = std::string(kMaxStoredTextBytes - 1, 'a') + "\xC3\xA9" + "bc";
    ASSERT_TRUE(
        montageFromJson(bench(), patchedMontage(R"({"storedSettings":[{"name":")" + name + "\"}]}"), read, error));
    ASSERT_EQ(read.storedSettings.size(), 1u);
    // The bound falls after the first byte of the two-byte character, so the whole character goes
    // and the name ends one byte short of the bound.
    EXPECT_EQ(read.storedSettings[0].name, std::string(kMaxStoredTextBytes - 1, 'a'));
    // One letter fewer, so the character ends exactly at the bound and is kept; only "bc" is cut.
    // The literal is split before "bc" because b and c are hex digits and would otherwise be read
    // as part of the escape.
    const std::string fits = std::string(kMaxStoredTextBytes - 2, 'a') + "\xC3\xA9" + "bc";
    ASSERT_TRUE(
        montageFromJson(bench(), patchedMontage(R"({"storedSettings":[{"name":")" + fits + "\"}]}"), read, error));
    EXPECT_EQ(read.storedSettings[0].name, fits.substr(0, kMaxStoredTextBytes));

    Session session;
    // A four-byte character with two of its bytes inside the bound: the cut has to step back over
    // more than one byte, leaving bound - 2 letters.
    const std::string title = std::string(kMaxStoredTextBytes - 2, 't') + "\xF0\x9F\x8E\x9B";
    ASSERT_TRUE(sessionFromJson(
        R"({"schematics":{"bench":{"titleBlock":{"title":")" + title + R"(","site":")" + name + "\"}}}}", resolve,
        session, error))
        << error;
    const TitleBlock& block = session.schematics.at("bench").titleBlock;
    EXPECT_EQ(block.title, std::string(kMaxStoredTextBytes - 2, 't'));
    EXPECT_EQ(block.site, std::string(kMaxStoredTextBytes - 1, 'a'));
}

TEST(MontageJsonRefusals, EachRefusalGivesItsMessageAndLeavesTheMontageAlone)
{
    // Unlike a gain or a position, which is limited or ignored, a bad component value or source
    // refuses the whole memory. The last message is the text of the JSON library's own exception,
    // handed on as the error.
    const struct {
        const char* what;
        std::string text;
        std::string error;
    } cases[] = {
        {"not JSON", "{\"gain\":", "montage illisible"},
        {"an array", "[]", "montage illisible"},
        {"a number", "3", "montage illisible"},
        {"another circuit", montageToJson(other(), defaultMontage(other())),
         "l'\u00E9tat ne correspond pas \u00E0 ce sch\u00E9ma"},
        {"a bad value", patchedMontage(R"({"values":{"R1":0}})"), "valeur invalide pour R1"},
        {"a source of another type", patchedMontage(R"({"rs":true})"),
         "[json.exception.type_error.302] type must be number, but is boolean"},
    };
    for (const auto& c : cases) {
        // Starts from an edited memory, so a reader that clears its target or fills it in part
        // before failing is caught by the comparison below.
        Montage montage = editedMontage();
        std::string error;
        EXPECT_FALSE(montageFromJson(bench(), c.text, montage, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_EQ(montage, editedMontage()) << c.what;
    }
}

TEST(SessionJsonRoundTrip, EveryCircuitComesBackAndTheSecondWriteIsTheSame)
{
    const Session original = editedSession();
    const std::string first = sessionToJson(original, resolve);
    Session read;
    std::string error;
    ASSERT_TRUE(sessionFromJson(first, resolve, read, error)) << error;
    EXPECT_TRUE(sameSession(read, original)) << first;
    EXPECT_EQ(sessionToJson(read, resolve), first);
}

TEST(SessionJsonWriting, DefaultsAreLeftOutAndUnknownCircuitsDropped)
{
    Session s = editedSession();
    // A full copy under an id that resolve does not know, so the entry can only be dropped for its
    // id and not for being empty.
    s.schematics["zz-unknown"] = s.schematics["bench"];
    const Json object = Json::parse(sessionToJson(s, resolve));
    EXPECT_EQ(object["format"], 2);
    EXPECT_EQ(object["current"], "other");
    EXPECT_FALSE(object["schematics"].contains("zz-unknown"));
    // From here on this name hides the bench() fixture for the rest of the test.
    const Json& bench = object["schematics"]["bench"];
    EXPECT_EQ(bench["active"], "B");
    EXPECT_EQ(bench["view"], Json::parse(R"({"x":-14.0,"y":33.5,"zoom":2.5})"));
    EXPECT_EQ(bench["titleBlock"]["title"], "Pupitre");
    // Only two fields were set in the session, yet the block has nine: once it differs from the
    // default it is written whole.
    EXPECT_EQ(bench["titleBlock"].size(), 9u);
    const Json& other = object["schematics"]["other"];
    // The active memory is written even when it is the first, unlike the view and the title block,
    // which are left out at their defaults.
    EXPECT_EQ(other["active"], "A");
    EXPECT_FALSE(other.contains("view"));
    EXPECT_FALSE(other.contains("titleBlock"));
    std::vector<std::string> keys;
    for (const auto& item : bench.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"A", "B", "active", "titleBlock", "view"}));
}

TEST(SessionJsonWriting, AViewThatIsNotFiniteIsLeftOutSoTheSessionStaysReadable)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One value that is not finite in each place: x, then y, then zoom. JSON has no such numbers
    // and the library writes null for them, while a view member of the wrong type makes the reader
    // refuse the whole session.
    for (const SchematicView view :
         {SchematicView{2.0, nan, 0.0}, SchematicView{2.0, 0.0, HUGE_VAL}, SchematicView{HUGE_VAL, 0.0, 0.0}}) {
        Session s = editedSession();
        s.schematics["bench"].view = view;
        const std::string text = sessionToJson(s, resolve);
        EXPECT_FALSE(Json::parse(text)["schematics"]["bench"].contains("view"));
        Session read;
        std::string error;
        ASSERT_TRUE(sessionFromJson(text, resolve, read, error)) << error;
        EXPECT_EQ(read.schematics["bench"].view, SchematicView{});
        // Only the view is lost; the memory beside it is written and read in full.
        EXPECT_EQ(read.schematics["bench"].memories[0], editedMontage());
    }
}

TEST(SessionJsonWriting, TextsThatAreNotUtf8AreWrittenReplaced)
{
    Session s = editedSession();
    // A lead byte with nothing after it, then two bytes that never occur in UTF-8, then a
    // continuation byte without a lead. By default the JSON library throws on such text when
    // writing, which would lose the whole session.
    s.current = "bench\xc3";
    s.schematics["bench"].titleBlock.title = "Pupitre \xff\xfe";
    s.schematics["bench"].memories[0].storedSettings[0].name = "\x80voix";
    std::string first;
    ASSERT_NO_THROW(first = sessionToJson(s, resolve));
    Session read;
    std::string error;
    ASSERT_TRUE(sessionFromJson(first, resolve, read, error)) << error;
    // The UTF-8 bytes of U+FFFD, the replacement character. Each bad byte here gives one, so the
    // title ends in two.
    const std::string r = "\xEF\xBF\xBD";
    EXPECT_EQ(read.current, "bench" + r);
    EXPECT_EQ(read.schematics["bench"].titleBlock.title, "Pupitre " + r + r);
    EXPECT_EQ(read.schematics["bench"].memories[0].storedSettings[0].name, r + "voix");
    // The replaced texts are valid UTF-8, so a second write has nothing left to replace.
    EXPECT_EQ(sessionToJson(read, resolve), first);
}

// The session counterpart of patchedMontage. The patch reaches inside one circuit and leaves the
// rest as editedSession made it, so each case damages a single part.
std::string patchedSession(const std::string& mergePatch)
{
    Json object = Json::parse(sessionToJson(editedSession(), resolve));
    object.merge_patch(Json::parse(mergePatch));
    return object.dump();
}

struct SessionCase {
    const char* what;
    std::string mergePatch;
    std::function<void(const Session&)> check;
};

TEST(SessionJsonReading, DamagedPartsFallBackWithoutFailingTheSession)
{
    // The checks hold this by reference, so it has to be declared before the cases and outlive
    // them.
    const Montage benchDefaults = defaultMontage(bench());
    const std::vector<SessionCase> cases = {
        {"memory A a number: A at its defaults, B as read", R"({"schematics":{"bench":{"A":3}}})",
         [&](const Session& s) {
             // One unusable member costs the memory all its edits: it is replaced whole by the
             // defaults, not repaired in part. Memory B and the choice of B as active stay as they
             // were.
             EXPECT_EQ(s.schematics.at("bench").memories[0], benchDefaults);
             EXPECT_EQ(s.schematics.at("bench").memories[1], benchDefaults);
             EXPECT_EQ(s.schematics.at("bench").active, 1);
         }},
        {"memory A with a bad value: defaults", R"({"schematics":{"bench":{"A":{"values":{"R1":-1}}}}})",
         [&](const Session& s) { EXPECT_EQ(s.schematics.at("bench").memories[0], benchDefaults); }},
        {"memory A with a type error: defaults", R"({"schematics":{"bench":{"A":{"rs":"x"}}}})",
         [&](const Session& s) { EXPECT_EQ(s.schematics.at("bench").memories[0], benchDefaults); }},
        {"memory A of another circuit: defaults", R"({"schematics":{"bench":{"A":{"schematic":"other"}}}})",
         [&](const Session& s) { EXPECT_EQ(s.schematics.at("bench").memories[0], benchDefaults); }},
        {"memory B missing: defaults", R"({"schematics":{"bench":{"B":null}}})",
         [&](const Session& s) {
             // The damage is in B this time, and the edited A must come through untouched.
             EXPECT_EQ(s.schematics.at("bench").memories[0], editedMontage());
             EXPECT_EQ(s.schematics.at("bench").memories[1], benchDefaults);
         }},
        {"active \"b\" selects A", R"({"schematics":{"bench":{"active":"b"}}})",
         [](const Session& s) { EXPECT_EQ(s.schematics.at("bench").active, 0); }},
        {"active missing selects A", R"({"schematics":{"bench":{"active":null}}})",
         [](const Session& s) { EXPECT_EQ(s.schematics.at("bench").active, 0); }},
        {"zoom 0 is not kept", R"({"schematics":{"bench":{"view":{"zoom":0}}}})",
         [](const Session& s) { EXPECT_EQ(s.schematics.at("bench").view, SchematicView{}); }},
        {"zoom 12 is not kept", R"({"schematics":{"bench":{"view":{"zoom":12}}}})",
         [](const Session& s) { EXPECT_EQ(s.schematics.at("bench").view, SchematicView{}); }},
        {"x 100000 is not kept", R"({"schematics":{"bench":{"view":{"x":100000}}}})",
         [](const Session& s) { EXPECT_EQ(s.schematics.at("bench").view, SchematicView{}); }},
        {"y -100000 is not kept", R"({"schematics":{"bench":{"view":{"y":-100000}}}})",
         [](const Session& s) { EXPECT_EQ(s.schematics.at("bench").view, SchematicView{}); }},
        {"zoom 10 with x just below 100000 is kept", R"({"schematics":{"bench":{"view":{"zoom":10,"x":99999.5}}}})",
         [](const Session& s) {
             // A view is taken or refused as a whole and never limited: one number out of range
             // also loses the two good ones. Zoom 10 is still accepted and x must stay below
             // 100000; y keeps the 33.5 of the session.
             EXPECT_EQ(s.schematics.at("bench").view, (SchematicView{10.0, 99999.5, 33.5}));
         }},
        {"a view without x reads x 0", R"({"schematics":{"bench":{"view":{"x":null}}}})",
         [](const Session& s) {
             // A missing coordinate reads as 0 while zoom and y are kept, so absence does not
             // count as damage.
             EXPECT_EQ(s.schematics.at("bench").view, (SchematicView{2.5, 0.0, 33.5}));
         }},
        {"a view that is not an object is ignored", R"({"schematics":{"bench":{"view":[1,2,3]}}})",
         [](const Session& s) { EXPECT_EQ(s.schematics.at("bench").view, SchematicView{}); }},
        {"a title block that is not an object gives the default", R"({"schematics":{"bench":{"titleBlock":"x"}}})",
         [](const Session& s) { EXPECT_EQ(s.schematics.at("bench").titleBlock, TitleBlock{}); }},
        {"an unknown circuit and a circuit that is not an object are dropped",
         R"({"schematics":{"nope":{"A":{}},"other":7}})",
         [](const Session& s) {
             // The patch turns "other" into a number and adds "nope", which resolve does not know.
             // Only the bench is left.
             EXPECT_EQ(s.schematics.size(), 1u);
             EXPECT_EQ(s.schematics.count("bench"), 1u);
         }},
        {"a current circuit without an entry still reads", R"({"current":"nope"})",
         [](const Session& s) { EXPECT_EQ(s.current, "nope"); }},
        {"no current reads as empty", R"({"current":null})", [](const Session& s) { EXPECT_EQ(s.current, ""); }},
    };
    for (const SessionCase& c : cases) {
        Session read;
        std::string error;
        ASSERT_TRUE(sessionFromJson(patchedSession(c.mergePatch), resolve, read, error)) << c.what << ": " << error;
        SCOPED_TRACE(c.what);
        c.check(read);
    }
}

TEST(SessionJsonRefusals, EachRefusalGivesItsMessageAndLeavesTheSessionAlone)
{
    // The limit of what a session forgives. A damaged memory falls back to its defaults, but a
    // wrong type in current, active or the view refuses everything. An unknown text such as "b"
    // for active is accepted, while true is not.
    const struct {
        const char* what;
        std::string text;
        std::string error;
    } cases[] = {
        {"not JSON", "{", "session illisible"},
        {"an array", "[{\"schematics\":{}}]", "session illisible"},
        {"schematics an array", R"({"current":"bench","schematics":[]})", "session illisible"},
        {"no schematics", R"({"current":"bench","format":2})", "session illisible"},
        {"current a number", patchedSession(R"({"current":3})"),
         "[json.exception.type_error.302] type must be string, but is number"},
        {"active a boolean", patchedSession(R"({"schematics":{"bench":{"active":true}}})"),
         "[json.exception.type_error.302] type must be string, but is boolean"},
        {"zoom a text", patchedSession(R"({"schematics":{"bench":{"view":{"zoom":"2"}}}})"),
         "[json.exception.type_error.302] type must be number, but is string"},
        {"y an object", patchedSession(R"({"schematics":{"bench":{"view":{"y":{}}}}})"),
         "[json.exception.type_error.302] type must be number, but is object"},
    };
    for (const auto& c : cases) {
        // The target starts filled, so a session replaced or changed before the error is found
        // would show.
        Session session = editedSession();
        std::string error;
        EXPECT_FALSE(sessionFromJson(c.text, resolve, session, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_TRUE(sameSession(session, editedSession())) << c.what;
    }
}

TEST(SessionJsonResolver, AskedOncePerCircuitInIdOrder)
{
    std::vector<std::string> asked;
    // Wraps resolve and notes each id it is asked for, so both the number and the order of the
    // calls can be checked.
    const SchematicResolver recording = [&](const std::string& id) {
        asked.push_back(id);
        return resolve(id);
    };
    Session s = editedSession();
    // The indexing alone creates the entry. Its circuit is unknown, but the writer must still ask
    // for it once; the bench has two memories and is also asked for only once.
    s.schematics["aaa"];
    const std::string text = sessionToJson(s, recording);
    EXPECT_EQ(asked, (std::vector<std::string>{"aaa", "bench", "other"}));
    // The list is shared by both halves of the test, so the ids asked while writing must go before
    // the reading is checked.
    asked.clear();
    Session read;
    std::string error;
    ASSERT_TRUE(sessionFromJson(patchedSession(R"({"schematics":{"zzz":{}, "0":{}}})"), recording, read, error));
    // The patch names zzz before 0, but the questions come in byte order of the ids, where digits
    // sort before letters.
    EXPECT_EQ(asked, (std::vector<std::string>{"0", "bench", "other", "zzz"}));
}

}  // namespace
}  // namespace qrn
