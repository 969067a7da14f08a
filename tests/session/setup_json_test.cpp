// The setup text: what is written reads back to the same circuit and writes the same bytes again,
// every refusal names its key, and out-of-range members are clamped or ignored as the format says.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "json_fixtures.h"
#include "session/setup_json.h"

namespace qrn {
namespace {

using Json = nlohmann::json;
using fixtures::bench;

// Stands for an amplifier input with no load: the text writes it as null, and null reads back as
// infinity.
const double kInf = std::numeric_limits<double>::infinity();

// Gives the index that the setup's per-component lists (values, dcr, refs) share, so one lookup
// serves for reading or writing any of them.
int component(const char* id) { return bench().findComponent(id); }

// A setup that differs from the defaults in every part the format keeps.
qrn::Setup editedSetup()
{
    const Schematic& s = bench();
    qrn::Setup setup = defaultSetup(s);
    // EXPECT inside a helper that returns a value: ASSERT would not compile here, since it returns
    // void. A failed step is therefore reported and the setup is still handed back.
    EXPECT_TRUE(setComponent(s, setup, component("R1"), 6800.0, Taper::lin, 0.0));
    EXPECT_TRUE(setComponent(s, setup, component("C1"), 3.3e-9, Taper::lin, 0.0));
    EXPECT_TRUE(setComponent(s, setup, component("L1"), 0.47, Taper::lin, 0.0));
    EXPECT_TRUE(setComponent(s, setup, component("P2"), 250000.0, Taper::revlog10A, 0.0));
    setup.refs[component("R1")] = "R101";
    // The two toggles go opposite ways: w2 starts open and gets closed, w3 starts closed and gets
    // opened. A writer that merely listed the defaults, or the changed wires, would be caught by
    // the expected list ["w3"].
    EXPECT_TRUE(toggleWire(s, setup, s.findWire("w2")));
    EXPECT_TRUE(toggleWire(s, setup, s.findWire("w3")));
    setLink(s, setup, 0, false);
    // Slots count from 0 and positions from 1: slot 0, position 3 is written as "switch1":[3], and
    // slot 3, position 1 as "switch4":[1].
    EXPECT_EQ(togglePosition(s, setup, 0, 3), kToggleDone);
    EXPECT_EQ(togglePosition(s, setup, 3, 1), kToggleDone);
    setup.source = 600.0;
    setup.load = kInf;
    setup.seriesMode = true;
    return setup;
}

// The setup read back holds the default positions: they belong to the memory text.
qrn::Setup withDefaultPositions(qrn::Setup setup)
{
    // Just the knobs and switches are replaced, so a comparison with the result still covers the
    // whole circuit part of the setup.
    const qrn::Setup defaults = defaultSetup(bench());
    setup.knobs = defaults.knobs;
    setup.switches = defaults.switches;
    return setup;
}

// Writes the setup, then changes it with a JSON merge patch. Objects are merged member by member,
// arrays are replaced whole, and a null in the patch removes the key. {"schematic":null} thus
// tests a missing key, and a null value has to be set another way, as NullLoadMeansNoLoad does.
std::string patched(const qrn::Setup& setup, const std::string& mergePatch)
{
    Json object = Json::parse(setupToJson(bench(), setup));
    object.merge_patch(Json::parse(mergePatch));
    return object.dump();
}

// Checks the round trip in both directions, setup to text to setup and text to setup to text. The
// second catches a member that reads back equal but is written in another form.
TEST(SetupJsonRoundTrip, DefaultAndEditedSetupsReadBackAndWriteTheSameBytes)
{
    for (const qrn::Setup& original : {defaultSetup(bench()), editedSetup()}) {
        qrn::Setup changedPositions = original;
        // Positions are moved before writing but the expected result holds the default ones. If
        // the text carried positions, 0.9 and 3 would come back and the comparison below would
        // fail.
        changedPositions.knobs[0] = 0.9;
        changedPositions.switches[0] = 3;
        const std::string first = setupToJson(bench(), changedPositions);
        // Starts with its lists empty, so the reader has to size and fill them from the
        // description.
        qrn::Setup read;
        std::string error;
        ASSERT_TRUE(setupFromJson(bench(), first, read, error)) << error << "\n" << first;
        EXPECT_EQ(read, withDefaultPositions(original)) << first;
        // The read setup has default positions while the written one had moved ones; equal bytes
        // also show that positions leave no mark in the text.
        EXPECT_EQ(setupToJson(bench(), read), first);
    }
}

TEST(SetupJsonWriting, KeysInByteOrderNoLoadAsNullAndOnlyDisabledSwitchesListed)
{
    const std::string text = setupToJson(bench(), editedSetup());
    // Some entries include the value, which also pins its spelling: 600.0 keeps its decimal part
    // and an infinite load is null. There is no space after the colon because the text is compact.
    const char* const keys[] = {"\"dcr\":",
                                "\"disabled\":",
                                "\"format\":1",
                                "\"links\":",
                                "\"openWires\":",
                                "\"refs\":",
                                "\"rl\":null",
                                "\"rs\":600.0",
                                "\"schematic\":\"bench\"",
                                "\"seriesMode\":true",
                                "\"tapers\":",
                                "\"values\":"};
    // Offset 0 is the opening brace, so the first key, at offset 1, already counts as being after
    // it.
    std::size_t last = 0;
    for (const char* key : keys) {
        // Finds the first occurrence in the whole text, nested objects included. The quotes and
        // the colon keep a key from matching inside a longer word.
        const std::size_t at = text.find(key);
        ASSERT_NE(at, std::string::npos) << key << " missing from " << text;
        // Strictly rising offsets prove the order. A new top-level key has to be put in its sorted
        // place in the list above.
        EXPECT_GT(at, last) << key << " out of order in " << text;
        last = at;
    }
    const Json object = Json::parse(text);
    EXPECT_EQ(object["disabled"], Json::parse(R"({"switch1":[3],"switch4":[1]})"));
    // The comparison above cannot tell 3 from 3.0, because the JSON library compares numbers by
    // value. The difference matters: the reader ignores a floating-point position, so a 3.0 here
    // would be lost on reading.
    EXPECT_TRUE(object["disabled"]["switch1"][0].is_number_integer());
    // The value is the whole number 6800, yet it must be written with a decimal part; a bare 6800
    // would parse as an integer.
    EXPECT_TRUE(object["values"]["R1"].is_number_float());
    EXPECT_EQ(object["openWires"], Json::parse(R"(["w3"])"));  // w2 started open and was closed
    // A link is keyed by its first switch: index 0, which joins slots 0 and 1, appears as
    // "switch1".
    EXPECT_EQ(object["links"], Json::parse(R"({"switch1":false})"));
    // P1 was not edited and is written with its default taper, so the format states tapers in full
    // and not just the changes.
    EXPECT_EQ(object["tapers"], Json::parse(R"({"P1":"log10A","P2":"revlog10A"})"));
    // S1 is a switch and has neither designator nor value in the text. Absence is asked with
    // contains, because operator[] with a missing key is undefined on a const Json.
    EXPECT_FALSE(object["refs"].contains("S1"));
    EXPECT_FALSE(object["values"].contains("S1"));
    // Four components were edited, yet there is one winding resistance: resistors, capacitors and
    // potentiometers get no entry.
    EXPECT_EQ(object["dcr"].size(), 1u);

    // With no position disabled the key is left out entirely, and not written as an empty object.
    EXPECT_FALSE(Json::parse(setupToJson(bench(), defaultSetup(bench()))).contains("disabled"));
}

// The writer must not index past the end of a short list. It fills the gaps from the description,
// so an empty setup comes out as the default one.
TEST(SetupJsonWriting, ShortListsAreWrittenWithTheDescriptionsOwnEntries)
{
    qrn::Setup setup;  // every list empty, as a setup saved before its entries existed
    // The load is a plain number with no list to fall back on, so it is set to the default 1
    // megohm for the comparison with defaultSetup to hold.
    setup.load = 1e6;
    qrn::Setup read;
    std::string error;
    ASSERT_TRUE(setupFromJson(bench(), setupToJson(bench(), setup), read, error)) << error;
    EXPECT_EQ(read, defaultSetup(bench()));
}

// One text to refuse and the exact message expected for it; what names the case in a failure.
struct Refusal {
    const char* what;
    std::string text;
    std::string error;
};

// Compares messages in full, since they are what the user is shown, and checks that a refused text
// changes nothing in the caller's setup.
TEST(SetupJsonRefusals, EachRefusalGivesItsMessageAndLeavesTheSetupAlone)
{
    const qrn::Setup base = defaultSetup(bench());
    // Each patched text starts from a valid default setup, so the patched member is the sole
    // reason to refuse it. "R2-LONG-DESIGNATOX" has 18 bytes like R2's own designator, which shows
    // that the exception to the 16-byte limit is for the exact name and not for its length. The
    // last two messages are the JSON library's own words passed through, so they depend on its
    // wording.
    const std::vector<Refusal> cases = {
        {"an array", "[1,2]", "\u00E9tat illisible"},
        {"not JSON", "{\"format\":", "\u00E9tat illisible"},
        {"empty text", "", "\u00E9tat illisible"},
        {"another circuit", setupToJson(fixtures::other(), defaultSetup(fixtures::other())),
         "l'\u00E9tat ne correspond pas \u00E0 ce sch\u00E9ma"},
        {"no schematic", patched(base, R"({"schematic":null})"), "l'\u00E9tat ne correspond pas \u00E0 ce sch\u00E9ma"},
        {"zero resistor", patched(base, R"({"values":{"R1":0}})"), "valeur invalide pour R1"},
        {"negative capacitor", patched(base, R"({"values":{"C1":-1e-9}})"), "valeur invalide pour C1"},
        {"negative winding", patched(base, R"({"dcr":{"L1":-1}})"), "r\u00E9sistance de fil invalide pour L1"},
        {"unknown taper", patched(base, R"({"tapers":{"P1":"log"}})"), "loi inconnue pour P1 : log"},
        {"taper case", patched(base, R"({"tapers":{"P2":"LIN"}})"), "loi inconnue pour P2 : LIN"},
        {"empty designator", patched(base, R"({"refs":{"R1":""}})"), "rep\u00E8re invalide pour R1"},
        {"17-byte designator", patched(base, R"({"refs":{"R1":"ABCDEFGHIJKLMNOPQ"}})"), "rep\u00E8re invalide pour R1"},
        {"long designator not the own one", patched(base, R"({"refs":{"R2":"R2-LONG-DESIGNATOX"}})"),
         "rep\u00E8re invalide pour R2"},
        {"first failure wins, in key order", patched(base, R"({"values":{"C1":0,"R1":0}})"), "valeur invalide pour C1"},
        {"source as text", patched(base, R"({"rs":"600"})"),
         "[json.exception.type_error.302] type must be number, but is string"},
        {"schematic as number", patched(base, R"({"schematic":7})"),
         "[json.exception.type_error.302] type must be string, but is number"},
    };
    for (const Refusal& c : cases) {
        // The target differs from the default setup that the texts are made from. A reader that
        // filled it in before finding the bad member would leave default values behind and fail
        // the comparison with before.
        qrn::Setup setup = editedSetup();
        const qrn::Setup before = setup;
        std::string error;
        EXPECT_FALSE(setupFromJson(bench(), c.text, setup, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what << ": " << c.text;
        EXPECT_EQ(setup, before) << c.what;
    }
}

// One accepted text and a check of the member it touches. The checks capture the test's locals by
// reference, so they must run inside the test that builds the table.
struct Reading {
    const char* what;
    std::string mergePatch;
    std::function<void(const qrn::Setup&)> check;
    bool fromEdited = false;  // patch the edited setup's text, where the default would hide the effect
};

// These texts are all accepted: a member of the wrong type, out of range or without an owner is
// dropped or limited, where the refusals above reject the whole text.
TEST(SetupJsonReading, MembersAreClampedOrIgnoredAsTheFormatSays)
{
    const qrn::Setup defaults = defaultSetup(bench());
    const int r1 = component("R1");
    const int r2 = component("R2");
    const std::vector<Reading> cases = {
        {"a text value is ignored", R"({"values":{"R1":"4k7"}})",
         [&](const qrn::Setup& s) { EXPECT_EQ(s.values[r1], 4700.0); }},
        {"a value for no component is ignored", R"({"values":{"R9":-1}})",
         [&](const qrn::Setup& s) { EXPECT_EQ(s, defaults); }},
        {"no winding resistance is accepted", R"({"dcr":{"L1":0}})",
         [&](const qrn::Setup& s) { EXPECT_EQ(s.dcr[component("L1")], 0.0); }},
        {"a value for a switch is not kept", R"({"values":{"S1":1e-45}})",
         [&](const qrn::Setup& s) { EXPECT_EQ(s, defaults); }},
        {"a winding resistance for a resistor is not kept", R"({"dcr":{"R1":6800}})",
         [&](const qrn::Setup& s) { EXPECT_EQ(s, defaults); }},
        {"a taper for a resistor is ignored", R"({"tapers":{"R1":"nonsense"}})",
         [&](const qrn::Setup& s) { EXPECT_EQ(s, defaults); }},
        {"a 16-byte designator is accepted", R"({"refs":{"R1":"ABCDEFGHIJKLMNOP"}})",
         [&](const qrn::Setup& s) { EXPECT_EQ(s.refs[r1], "ABCDEFGHIJKLMNOP"); }},
        {"the description's own long designator is accepted", R"({"refs":{"R2":"R2-LONG-DESIGNATOR"}})",
         [&](const qrn::Setup& s) { EXPECT_EQ(s.refs[r2], "R2-LONG-DESIGNATOR"); }},
        {"a designator for a switch is ignored", R"({"refs":{"S1":""}})",
         [&](const qrn::Setup& s) { EXPECT_EQ(s, defaults); }},
        {"a wire open by default but not listed is closed", R"({"openWires":[]})",
         [&](const qrn::Setup& s) {
             // The list is the complete set of open wires and not an addition to the defaults: w2,
             // open by default, closes because it is not named.
             EXPECT_EQ(s.openWires, (std::vector<bool>{false, false, false}));
         }},
        {"a listed wire that is not openable stays closed", R"({"openWires":["w1","w3",7,"w9"]})",
         [&](const qrn::Setup& s) {
             // Of the four entries just w3 counts: w1 exists but cannot be opened, 7 is no string
             // and w9 names no wire. w2 is closed for want of a mention.
             EXPECT_EQ(s.openWires, (std::vector<bool>{false, false, true}));
         }},
        {"openWires of another type closes every wire", R"({"openWires":"w2"})",
         [&](const qrn::Setup& s) {
             // A bare string is not taken for a one-item list: w2 is named here and is closed all
             // the same.
             EXPECT_EQ(s.openWires, (std::vector<bool>{false, false, false}));
         }},
        {"every position disabled leaves position 1", R"({"disabled":{"switch1":[1,2,3]}})",
         [&](const qrn::Setup& s) {
             // Entry i stands for position i + 1. The first one is enabled again, so that the
             // switch keeps a position it can stand in.
             EXPECT_EQ(s.disabled[0], (std::vector<bool>{false, true, true}));
         }},
        {"a floating-point position disables nothing", R"({"disabled":{"switch1":[2.0]}})",
         [&](const qrn::Setup& s) {
             // 2.0 equals position 2 but is parsed as a floating-point number, and just integers
             // are accepted.
             EXPECT_EQ(s.disabled[0], (std::vector<bool>{false, false, false}));
         }},
        {"positions out of range disable nothing",
         R"({"disabled":{"switch1":[0,13,-1,18446744073709551615,-9223372036854775808,4294967298]}})",
         [&](const qrn::Setup& s) {
             // The big numbers test the order of checking and narrowing. 4294967298 is 2^32 + 2,
             // which cut to 32 bits becomes 2, a real position; 18446744073709551615 becomes -1.
             // The range has to be checked at full width.
             EXPECT_EQ(s.disabled[0], (std::vector<bool>{false, false, false}));
         }},
        {"a key that names no switch control is ignored", R"({"disabled":{"switch3":[1],"knob1":[1]}})",
         [&](const qrn::Setup& s) { EXPECT_EQ(s, defaults); }},
        {"a link can be switched off", R"({"links":{"switch1":false}})",
         [&](const qrn::Setup& s) { EXPECT_EQ(s.links, std::vector<bool>{false}); }},
        {"a link that is not a boolean keeps its initial state", R"({"links":{"switch1":0}})",
         [&](const qrn::Setup& s) { EXPECT_EQ(s.links, std::vector<bool>{true}); }},
        {"a negative source gives 0", R"({"rs":-3})", [&](const qrn::Setup& s) { EXPECT_EQ(s.source, 0.0); }},
        {"a huge source gives 10000", R"({"rs":20000})", [&](const qrn::Setup& s) { EXPECT_EQ(s.source, 10000.0); }},
        {"a missing source gives 0", R"({"rs":null})", [&](const qrn::Setup& s) { EXPECT_EQ(s.source, 0.0); }, true},
        {"a small load is raised to 500", R"({"rl":100})", [&](const qrn::Setup& s) { EXPECT_EQ(s.load, 500.0); }},
        {"a text load keeps 1 megohm", R"({"rl":"inf"})", [&](const qrn::Setup& s) { EXPECT_EQ(s.load, 1e6); }, true},
        {"a missing load keeps 1 megohm", R"({"rl":null})", [&](const qrn::Setup& s) { EXPECT_EQ(s.load, 1e6); }, true},
        {"series mode only from a boolean", R"({"seriesMode":"true"})",
         [&](const qrn::Setup& s) { EXPECT_FALSE(s.seriesMode); }},
        {"unknown keys and format are not read", R"({"format":99,"extra":{"a":1}})",
         [&](const qrn::Setup& s) { EXPECT_EQ(s, defaults); }},
    };
    // Its source is 600 and its load 2000, so the 0 and the 1 megohm expected once the keys are
    // removed cannot come from the text.
    qrn::Setup edited = editedSetup();
    edited.load = 2000.0;  // so that "rl" is a number that a merge patch can remove
    for (const Reading& c : cases) {
        const std::string text = patched(c.fromEdited ? edited : defaults, c.mergePatch);
        // A new setup per case, so nothing read in one case can help the next.
        qrn::Setup read;
        std::string error;
        ASSERT_TRUE(setupFromJson(bench(), text, read, error)) << c.what << ": " << error;
        // The checks are lambdas that do not know their case; the trace adds its name to their
        // failures until the end of this turn of the loop.
        SCOPED_TRACE(c.what);
        c.check(read);
    }
}

// A null load and a missing one differ: null means no load, while a missing key gives 1 megohm.
TEST(SetupJsonReading, NullLoadMeansNoLoad)
{
    qrn::Setup setup = defaultSetup(bench());
    // A finite load first, so that the infinity read at the end can come from nothing but the
    // null.
    setup.load = 4700.0;
    Json object = Json::parse(setupToJson(bench(), setup));
    // Set directly, because a merge patch would remove the key.
    object["rl"] = nullptr;
    qrn::Setup read;
    std::string error;
    ASSERT_TRUE(setupFromJson(bench(), object.dump(), read, error)) << error;
    EXPECT_TRUE(std::isinf(read.load));
}

// The JSON library's dump throws by default on bytes that are not UTF-8. Such a designator must
// not make saving fail, nor produce a text that the reader then refuses.
TEST(SetupJsonWriting, DesignatorsThatAreNotUtf8AreWrittenReplacedAndReadBack)
{
    const Schematic& s = bench();
    qrn::Setup setup = defaultSetup(s);
    // The literal is split because a hex escape takes in all the hex digits after it: written
    // together, the 1 would become part of the escape.
    setup.refs[component("R1")] =
        "R\xff"
        "1";
    // The 16 raw bytes are within the limit, so the length has to be judged after the replacement,
    // at 3 bytes for each bad one.
    setup.refs[component("C1")] = std::string(16, '\xfe');  // 48 bytes once replaced: unreadable
    // Valid text of 28 bytes, over the limit of 16 and not the description's own designator.
    setup.refs[component("P1")] = "P1-TOO-LONG-FOR-A-DESIGNATOR";
    std::string text;
    ASSERT_NO_THROW(text = setupToJson(s, setup));
    qrn::Setup read;
    std::string error;
    ASSERT_TRUE(setupFromJson(s, text, read, error)) << error << "\n" << text;
    // The bad byte became the 3-byte replacement character U+FFFD, which makes 5 bytes in all,
    // short enough to be read back.
    EXPECT_EQ(read.refs[component("R1")],
              "R\xEF\xBF\xBD"
              "1");
    // A designator that could not be read back gives way to the description's own, so the memory
    // holding it stays readable.
    EXPECT_EQ(read.refs[component("C1")], "C1");
    EXPECT_EQ(read.refs[component("P1")], "P1");
    // Replacement happens once: what was read is valid UTF-8 and writes the same text again.
    EXPECT_EQ(setupToJson(s, read), text);
}

}  // namespace
}  // namespace qrn
