// The seven circuits the plug-in carries, checked with the simulation itself: each reads, draws,
// builds at every switch position, shows rising frequencies where users look for them, sits flat
// or at its neutral point at its defaults, and does what its name says.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "core/description_reader.h"
#include "core/drawing_check.h"
#include "core/schematic.h"
#include "core/series.h"
#include "core/setup.h"
#include "sim/curve.h"
#include "sim/structure.h"
#include "sim/switch_frequency.h"

namespace {

// The role picks the expectation in DoesWhatItsNameSays and decides whether the flatness check
// applies. A new role needs a case there and a decision in flatAtDefaults.
enum class Role { Kit, LowPass, HighPass, Notch, Bell, TrebleShelf, BassShelf };

// Bounds in hertz, both inclusive; the frequency test widens them by a tenth.
struct Range {
    double lo;
    double hi;
};

// Lows end where mids begin, but mids and highs overlap between 3000 and 7000, so a frequency
// there is accepted for either kind of switch.
constexpr Range kLows{20.0, 200.0};
constexpr Range kMids{200.0, 7000.0};
constexpr Range kHighs{3000.0, 20000.0};

struct Builtin {
    const char* file;
    const char* id;
    Role role;
    // Where the frequencies of switch slots 1 to 4 belong; unused slots are never looked at.
    Range switchRange[4];
};

// The order matters: the kit must stay first, because classicKit reads row 0 and the BuildingBlock
// suite starts at row 1. Ranges left out are zero, so a block that gained a second switch would
// fail the frequency test until its range is filled in.
const Builtin kBuiltins[] = {
    {"quarnelkit", "quarnelkit", Role::Kit, {kHighs, kMids, kLows, kLows}},
    {"briquepassebas", "briquepassebas", Role::LowPass, {kHighs}},
    {"briquepassehaut", "briquepassehaut", Role::HighPass, {kLows}},
    {"briquecreux", "briquecreux", Role::Notch, {kMids}},
    {"briquecloche", "briquecloche", Role::Bell, {kMids}},
    {"briqueplateauaigu", "briqueplateauaigu", Role::TrebleShelf, {kHighs}},
    {"briqueplateaugrave", "briqueplateaugrave", Role::BassShelf, {kLows}},
};

// Failures name the resource, not the bytes of the table row.
void PrintTo(const Builtin& b, std::ostream* os) { *os << b.file; }

// Reads from the source tree through a macro that the build must define, so the tests do not
// depend on the working directory.
std::string pathOf(const Builtin& b) { return std::string(QRN_SOURCE_DIR) + "/resources/" + b.file + ".json"; }

// A failed load is recorded but does not stop the test, because fatal assertions need a function
// returning void. The caller goes on with whatever schematic the result holds.
qrn::Schematic load(const Builtin& b)
{
    qrn::LoadResult r = qrn::loadSchematicFile(pathOf(b));
    EXPECT_TRUE(r.ok) << b.file << ": " << r.error;
    return r.schematic;
}

// The two pass filters shape the response even at their defaults, so no flat curve can be asked of
// them.
bool flatAtDefaults(Role role) { return role != Role::LowPass && role != Role::HighPass; }

// Asks for a curve of a single frequency and returns its level in decibels. A failed curve is
// recorded as a test failure and gives 0.0, so the magnitudes are not indexed.
double levelAt(const qrn::Schematic& s, const qrn::Setup& setup, double f)
{
    const qrn::Curve c = qrn::curve(s, setup, {f});
    EXPECT_TRUE(c.ok) << c.error;
    return c.ok ? c.magnitudes[0] : 0.0;
}

// The difference a knob at `rotation` makes against the defaults, at frequency f.
double effectAt(const qrn::Schematic& s, int knobSlot, double rotation, int switchSlot, int position, double f)
{
    // The switch position goes into the base before it is copied, so both levels share it and only
    // the knob differs. A base at -14 dB and a turned level of -2 dB give +12: the insertion loss
    // cancels out.
    qrn::Setup base = qrn::defaultSetup(s);
    if (switchSlot >= 0)
        base.switches[switchSlot] = position;
    qrn::Setup turned = base;
    turned.knobs[knobSlot] = rotation;
    return levelAt(s, turned, f) - levelAt(s, base, f);
}

// Every switch of a description with its position count, in control order.
std::vector<std::pair<int, int>> switchesOf(const qrn::Schematic& s)
{
    // Each pair is the slot, counted from 0, and the number of positions, which themselves count
    // from 1.
    std::vector<std::pair<int, int>> out;
    for (const qrn::Control& c : s.controls)
        if (c.isSwitch)
            out.emplace_back(c.slot, c.positionCount);
    return out;
}

// Every combination of switch positions, links off so that a follower can stand anywhere too.
std::vector<qrn::Setup> everySwitchCombination(const qrn::Schematic& s)
{
    const auto switches = switchesOf(s);
    qrn::Setup base = qrn::defaultSetup(s);
    base.links.assign(s.links.size(), false);
    std::vector<qrn::Setup> out;
    // The positions work as a counter whose first switch turns fastest. Switches with 2 and 3
    // positions give (1,1), (2,1), (1,2), (2,2), (1,3), (2,3).
    std::vector<int> pos(switches.size(), 1);
    for (;;) {
        qrn::Setup setup = base;
        for (size_t i = 0; i < switches.size(); ++i) setup.switches[switches[i].first] = pos[i];
        out.push_back(setup);
        size_t i = 0;
        // A switch that passes its last position returns to 1 and carries to the next one. When
        // the carry runs off the end, all combinations have been stored. Without any switch this
        // happens at once, after the plain defaults were stored.
        for (; i < pos.size(); ++i) {
            if (++pos[i] <= switches[i].second)
                break;
            pos[i] = 1;
        }
        if (i == pos.size())
            break;
    }
    return out;
}

// Returns the slot of the first match in control order, or -1 when no knob has the role. Role 0
// marks a level knob.
int knobOfRole(const qrn::Schematic& s, int role)
{
    for (const qrn::Control& c : s.controls)
        if (!c.isSwitch && c.role == role)
            return c.slot;
    return -1;
}

// Two fixtures on the same row type let the general checks run on every row and the block checks
// on all but the kit.
class BuiltinCircuit : public ::testing::TestWithParam<Builtin> {};
class BuildingBlock : public ::testing::TestWithParam<Builtin> {};

TEST_P(BuiltinCircuit, ReadsWithACleanDrawingAndEveryPointPlaced)
{
    const Builtin& b = GetParam();
    qrn::Schematic s = load(b);
    // Stops here when the load failed, since several loops below would pass without checking
    // anything on an empty schematic.
    ASSERT_FALSE(s.components.empty());
    EXPECT_EQ(s.id, b.id);
    EXPECT_FALSE(s.version.empty());
    ASSERT_TRUE(s.drawing.present);
    EXPECT_EQ(s.drawing.symbols.size(), s.components.size());
    for (const qrn::Point& p : s.points) EXPECT_TRUE(p.placed) << p.id;
    // The check ran while reading; running it again on the completed points must still pass.
    EXPECT_EQ(qrn::checkDrawingGeometry(s), "");
    EXPECT_EQ(s.drawing.links.size(), s.links.size()) << "every link gets its dashed line";
}

TEST_P(BuiltinCircuit, EveryTextHasFrenchAndEnglish)
{
    const Builtin& b = GetParam();
    const qrn::Schematic s = load(b);
    std::vector<std::string> keys = {"name", "description"};
    ASSERT_FALSE(s.notes.empty());
    // Translation keys are paths built from indexes into the description, such as
    // "control|2|scale|0", so reordering controls or notes moves their keys too.
    for (size_t i = 0; i < s.notes.size(); ++i) keys.push_back("notes|" + std::to_string(i));
    for (size_t i = 0; i < s.controls.size(); ++i) {
        keys.push_back("control|" + std::to_string(i) + "|label");
        keys.push_back("control|" + std::to_string(i) + "|section");
        for (size_t j = 0; j < s.controls[i].scale.size(); ++j)
            keys.push_back("control|" + std::to_string(i) + "|scale|" + std::to_string(j));
    }
    // Only wires the user can open carry a label; a fixed wire needs no translation.
    for (size_t i = 0; i < s.wires.size(); ++i)
        if (s.wires[i].openable)
            keys.push_back("wire|" + std::to_string(i) + "|label");
    for (size_t i = 0; i < s.components.size(); ++i)
        if (!s.components[i].description.empty())
            keys.push_back("component|" + std::to_string(i) + "|description");
    ASSERT_FALSE(s.dossier.empty());
    for (size_t i = 0; i < s.dossier.size(); ++i) {
        keys.push_back("dossier|" + std::to_string(i) + "|title");
        for (size_t j = 0; j < s.dossier[i].series.size(); ++j)
            keys.push_back("dossier|" + std::to_string(i) + "|series|" + std::to_string(j) + "|label");
    }
    for (const std::string& key : keys) {
        const auto it = s.translations.find(key);
        ASSERT_NE(it, s.translations.end()) << b.file << ": " << key << " has no translations";
        // Exactly two languages are expected, so adding a third to the resources means changing
        // this count.
        EXPECT_EQ(it->second.size(), 2u) << b.file << ": " << key;
        EXPECT_TRUE(it->second.count("fr") && !it->second.at("fr").empty()) << b.file << ": " << key;
        EXPECT_TRUE(it->second.count("en") && !it->second.at("en").empty()) << b.file << ": " << key;
    }
}

TEST_P(BuiltinCircuit, PartsCarryTheirSeriesAndLieOnIt)
{
    const Builtin& b = GetParam();
    const qrn::Schematic s = load(b);
    bool openable = false;
    for (const qrn::Wire& w : s.wires) openable = openable || w.openable;
    EXPECT_TRUE(openable) << b.file << " offers no variant to try";
    for (const qrn::Component& c : s.components) {
        // A switch has no value to compare with a series.
        if (c.kind == qrn::Kind::Switch)
            continue;
        bool known = false;
        // Walks the enumeration by number, so usuelles has to stay its last member: a series added
        // after it would be reported as unknown.
        for (int k = 0; k <= static_cast<int>(qrn::Series::usuelles); ++k) {
            const auto series = static_cast<qrn::Series>(k);
            if (c.series == qrn::seriesName(series)) {
                known = true;
                EXPECT_TRUE(qrn::inSeries(c.value, series)) << c.id << " " << c.value << " off " << c.series;
            }
        }
        EXPECT_TRUE(known) << c.id << " names no preferred-value series: '" << c.series << "'";
        if (c.kind == qrn::Kind::Inductor) {
            EXPECT_GT(c.dcr, 0.0) << c.id << ": a real winding has resistance";
        }
    }
}

TEST_P(BuiltinCircuit, EverySwitchPositionBuildsAndGivesACurveAtEveryKnobRotation)
{
    const Builtin& b = GetParam();
    const qrn::Schematic s = load(b);
    const std::vector<double> f = {20.0, 1000.0, 20000.0};
    for (const qrn::Setup& combination : everySwitchCombination(s)) {
        const auto structure = qrn::buildStructure(s, combination);
        ASSERT_TRUE(structure->ok) << b.file << ": " << structure->error;
        EXPECT_LE(static_cast<int>(structure->reactiveElements.size()), qrn::kMaxReactive);
        EXPECT_LE(structure->terminalCount, qrn::kMaxTerminals);
        EXPECT_EQ(structure->outputScale, 1.0) << b.file << ": silent output";
        // Both ends of the travel and the middle. The fill turns all knobs together, unused slots
        // included, so mixed rotations are not covered here.
        for (double rotation : {0.0, 0.5, 1.0}) {
            qrn::Setup setup = combination;
            setup.knobs.fill(rotation);
            const qrn::Curve c = qrn::curve(s, setup, f);
            ASSERT_TRUE(c.ok) << b.file << ": " << c.error;
            for (double m : c.magnitudes)
                EXPECT_TRUE(std::isfinite(m) && m > -200.0) << b.file << " at rotation " << rotation;
        }
    }
}

TEST_P(BuiltinCircuit, SwitchFrequenciesRiseWithThePositionWhereUsersExpectThem)
{
    const Builtin& b = GetParam();
    const qrn::Schematic s = load(b);
    const qrn::Setup defaults = qrn::defaultSetup(s);
    const auto switches = switchesOf(s);
    ASSERT_FALSE(switches.empty());
    for (const auto& [slot, count] : switches) {
        // Must come before switchRange is indexed, as the table has four entries per row.
        ASSERT_LT(slot, 4);
        ASSERT_GE(count, 2);
        // Starting from zero makes the first position prove a positive frequency, and the strict
        // comparison then refuses two equal neighbours.
        double previous = 0.0;
        for (int p = 1; p <= count; ++p) {
            const double f = qrn::switchFrequency(s, defaults, slot, p);
            // With the slack, lows are accepted from 18 to 220 Hz.
            EXPECT_GT(f, previous) << b.file << " switch" << slot + 1 << " position " << p;
            // A little slack at the ends: a position a few percent outside still reads as its band.
            EXPECT_GE(f, b.switchRange[slot].lo * 0.9) << b.file << " switch" << slot + 1 << " position " << p;
            EXPECT_LE(f, b.switchRange[slot].hi * 1.1) << b.file << " switch" << slot + 1 << " position " << p;
            previous = f;
        }
    }
}

TEST_P(BuiltinCircuit, DefaultsAreFlatOrNeutralAndTheCompensationIsSane)
{
    const Builtin& b = GetParam();
    const qrn::Schematic s = load(b);
    const qrn::Setup defaults = qrn::defaultSetup(s);
    // A level knob starts where it does nothing; width and resonance knobs have no such point.
    for (const qrn::Control& c : s.controls) {
        if (!c.isSwitch && c.role == 0) {
            EXPECT_LT(std::fabs(c.defaultValue - c.neutral), 1e-12) << b.file << " " << c.parameter;
        }
    }
    const double gain = qrn::compensationGainDb(s, defaults);
    EXPECT_TRUE(std::isfinite(gain));
    EXPECT_GE(gain, -24.0);
    EXPECT_LE(gain, 48.0);
    // The compensation brings the level at 1 kHz to 0 dB: a circuit that sits at -12.5 dB there
    // must report a gain of 12.5.
    EXPECT_NEAR(levelAt(s, defaults, 1000.0) + gain, 0.0, 1e-6) << b.file;
    // Passive boost costs its range in insertion loss; cut-only blocks cost nothing.
    EXPECT_LT(gain, 16.0) << b.file;
    if (!flatAtDefaults(b.role))
        return;
    std::vector<double> band;
    for (double f : qrn::curveFrequencies())
        if (f >= 20.0 && f <= 20000.0)
            band.push_back(f);
    // Knobs stay at their defaults while the switches go through every combination, so choosing a
    // frequency must not be heard as long as the level knobs do nothing.
    for (const qrn::Setup& setup : everySwitchCombination(s)) {
        const qrn::Curve c = qrn::curve(s, setup, band);
        ASSERT_TRUE(c.ok);
        const auto [lo, hi] = std::minmax_element(c.magnitudes.begin(), c.magnitudes.end());
        // The spread is measured, not the level: a curve between -12.1 and -11.9 dB passes,
        // whatever its insertion loss.
        EXPECT_LT(*hi - *lo, 0.3) << b.file << " ripples at its defaults";
    }
}

TEST_P(BuildingBlock, DoesWhatItsNameSays)
{
    const Builtin& b = GetParam();
    const qrn::Schematic s = load(b);
    const qrn::Setup defaults = qrn::defaultSetup(s);
    const int level = knobOfRole(s, 0);
    const int positions = switchesOf(s).front().second;
    for (int p = 1; p <= positions; ++p) {
        qrn::Setup at = defaults;
        at.switches[0] = p;
        const double fc = qrn::switchFrequency(s, defaults, 0, p);
        // The tests below multiply and divide this frequency to place their measuring points, so a
        // zero would make them meaningless.
        ASSERT_GT(fc, 0.0);
        switch (b.role) {
        case Role::LowPass:
            // Compares one decade above with one decade below. With a corner at 5 kHz, the level
            // at 50 kHz must be more than 20 dB under the level at 500 Hz.
            EXPECT_LT(levelAt(s, at, 10 * fc), levelAt(s, at, fc / 10) - 20.0) << "position " << p;
            break;
        case Role::HighPass:
            EXPECT_LT(levelAt(s, at, fc / 10), levelAt(s, at, 10 * fc) - 20.0) << "position " << p;
            break;
        case Role::Notch:
            // Full rotation must cut deeply at the centre and yet take less than 3 dB two octaves
            // higher, which tells a narrow notch from a broad cut.
            EXPECT_LT(effectAt(s, level, 1.0, 0, p, fc), -20.0) << "position " << p;
            EXPECT_GT(effectAt(s, level, 1.0, 0, p, fc * 4), -3.0) << "position " << p;
            break;
        case Role::Bell:
            EXPECT_GT(effectAt(s, level, 1.0, 0, p, fc), 10.0) << "position " << p;
            EXPECT_LT(effectAt(s, level, 0.0, 0, p, fc), -10.0) << "position " << p;
            // Far from its centre a bell must come back to the default level, which a shelf would
            // not do.
            EXPECT_LT(std::fabs(effectAt(s, level, 1.0, 0, p, fc * 30)), 1.5) << "position " << p;
            break;
        case Role::TrebleShelf:
        case Role::BassShelf: {
            // The plateau: the effect far beyond the shelf, then two decades from its frequency.
            const bool treble = b.role == Role::TrebleShelf;
            // Fixed points far outside the audio band, where the shelf has settled whatever the
            // switch position.
            const double far = treble ? 1e7 : 0.01;
            const double twoDecades = treble ? fc * 100 : fc / 100;
            for (double rotation : {0.0, 1.0}) {
                const double plateau = effectAt(s, level, rotation, 0, p, far);
                EXPECT_GT(std::fabs(plateau), 6.0) << "position " << p << " rotation " << rotation;
                // Rotation 1 must boost and rotation 0 must cut. The comparison of the two
                // conditions checks both directions with one line.
                EXPECT_EQ(plateau > 0, rotation > 0.5) << "position " << p;
                EXPECT_NEAR(effectAt(s, level, rotation, 0, p, twoDecades), plateau, 1.0) << "position " << p;
                const double otherSide = treble ? fc / 100 : fc * 100;
                EXPECT_LT(std::fabs(effectAt(s, level, rotation, 0, p, otherSide)), 0.5) << "position " << p;
            }
            break;
        }
        // The BuildingBlock suite skips the kit's row, so this case only completes the switch.
        case Role::Kit: break;
        }
    }
}

// The file name becomes the end of the test name, so it must be unique among the rows and hold
// only characters that GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Resources, BuiltinCircuit, ::testing::ValuesIn(kBuiltins),
                         [](const ::testing::TestParamInfo<Builtin>& info) { return std::string(info.param.file); });
// The six single-purpose blocks, every row but the kit's: the kit's bands have their own test.
INSTANTIATE_TEST_SUITE_P(Resources, BuildingBlock, ::testing::ValuesIn(std::begin(kBuiltins) + 1, std::end(kBuiltins)),
                         [](const ::testing::TestParamInfo<Builtin>& info) { return std::string(info.param.file); });

qrn::Schematic classicKit() { return load(kBuiltins[0]); }

TEST(BuiltinKit, HasTheClassicPanel)
{
    // knobControl and switchControl turn a slot into an index in the controls, or -1 when the slot
    // is free. Checking the first free slot as well fixes the panel at five knobs and four
    // switches.
    const qrn::Schematic s = classicKit();
    for (int k = 0; k < 5; ++k) EXPECT_GE(s.knobControl(k), 0) << "knob" << k + 1;
    EXPECT_EQ(s.knobControl(5), -1);
    for (int k = 0; k < 4; ++k) EXPECT_GE(s.switchControl(k), 0) << "switch" << k + 1;
    EXPECT_EQ(s.switchControl(4), -1);
    EXPECT_EQ(s.sections, (std::vector<std::string>{"Aigu", "Médium", "Grave"}));
    // The key takes the control's index, not its knob slot, hence the lookup through knobControl.
    EXPECT_EQ(s.translations.at("control|" + std::to_string(s.knobControl(0)) + "|section").at("en"), "High");
    const qrn::Control& level = s.controls[s.knobControl(0)];
    EXPECT_EQ(level.label, "LEVEL");
    EXPECT_EQ(level.section, "Aigu");
    const qrn::Control& boost = s.controls[s.knobControl(3)];
    EXPECT_EQ(boost.label, "BOOST");
    EXPECT_EQ(boost.section, "Grave");
    // The low band's two frequency switches, next to each other and linked by default.
    ASSERT_EQ(s.links.size(), 1u);
    EXPECT_TRUE(s.links[0].linked);
    EXPECT_EQ(s.controls[s.switchControl(s.links[0].slotA)].section, "Grave");
    EXPECT_EQ(s.controls[s.switchControl(s.links[0].slotB)].section, "Grave");
    qrn::Setup setup = qrn::defaultSetup(s);
    setup.switches[s.links[0].slotA] = 1;
    // The second switch is put at 4 while the first stands at 1. Linked, it follows the first, so
    // its effective position is 1 whatever it holds itself.
    setup.switches[s.links[0].slotB] = 4;
    EXPECT_EQ(qrn::effectivePosition(s, setup, s.links[0].slotB), 1);
}

TEST(BuiltinKit, EachBandMovesTheLevelWhereItsSectionSays)
{
    const qrn::Schematic s = classicKit();
    struct Band {
        const char* section;
        double lo, hi;  // where the largest change of a level knob must fall
    };
    const Band bands[] = {{"Aigu", 3000, 30000}, {"Médium", 200, 7000}, {"Grave", 10, 200}};
    const qrn::Setup defaults = qrn::defaultSetup(s);
    const std::vector<double>& f = qrn::curveFrequencies();
    // The curve at the defaults is the reference that every turned knob is compared with, point by
    // point on the same frequencies.
    const qrn::Curve flat = qrn::curve(s, defaults, f);
    ASSERT_TRUE(flat.ok);
    int checked = 0;
    for (const qrn::Control& c : s.controls) {
        if (c.isSwitch || c.role != 0)
            continue;
        const Band* band = nullptr;
        for (const Band& candidate : bands)
            if (c.section == candidate.section)
                band = &candidate;
        ASSERT_NE(band, nullptr) << c.parameter;
        for (double rotation : {0.0, 1.0}) {
            // A knob whose neutral point is at one end of its travel does nothing there, so only
            // its other end is tested. A knob neutral in the middle is tested at both.
            if (std::fabs(rotation - c.neutral) < 1e-9)
                continue;
            qrn::Setup turned = defaults;
            turned.knobs[c.slot] = rotation;
            const qrn::Curve moved = qrn::curve(s, turned, f);
            ASSERT_TRUE(moved.ok);
            size_t peak = 0;
            // Finds the frequency where the turned curve is furthest from the reference, in either
            // direction. Of equal differences, the lowest index is kept.
            for (size_t i = 0; i < f.size(); ++i)
                if (std::fabs(moved.magnitudes[i] - flat.magnitudes[i]) >
                    std::fabs(moved.magnitudes[peak] - flat.magnitudes[peak]))
                    peak = i;
            const double change = moved.magnitudes[peak] - flat.magnitudes[peak];
            EXPECT_GT(std::fabs(change), 6.0) << c.parameter << " at " << rotation;
            EXPECT_GE(f[peak], band->lo) << c.parameter << " at " << rotation;
            EXPECT_LE(f[peak], band->hi) << c.parameter << " at " << rotation;
            ++checked;
        }
    }
    // The two LEVEL knobs count twice, BOOST and CUT once each: 2 + 2 + 1 + 1. The count keeps the
    // test from passing when the filters above skip a knob.
    EXPECT_EQ(checked, 6);  // two LEVELs both ways, BOOST and CUT
}

}  // namespace
