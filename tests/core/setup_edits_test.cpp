/*
 * Exercises editing a setup: its defaults, designators, wires, component values, resets, copies,
 * series snapping and comparisons. Each test builds the same small schematic, derives a setup from
 * it with defaultSetup, and changes or reads that setup through free functions that also take the
 * schematic where they need its description. The schematic stays const and supplies the defaults,
 * so a setup whose lists are too short is read through it or filled from it before an edit. The
 * edit functions report whether they changed anything, and several tests compare against a copy
 * saved beforehand to show that a refused edit left no trace.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/setup.h"

namespace qrn {
// gtest's Test has a member named Setup, so test bodies spell the record qrn::Setup.
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Indices into band()'s components and, below, its wires. The setup's lists use the same numbers,
// so both enums must keep the order in which band() adds its entries.
enum : int { kR1, kC1, kL1, kP1, kS1 };
enum : int { kW1, kW2, kW3 };

// The id serves as the designator too; dcr and taper keep their defaults until band() sets them.
Component component(const char* id, Kind kind, double value)
{
    Component c;
    c.id = id;
    c.ref = id;
    c.kind = kind;
    c.value = value;
    return c;
}

// A small bell-like band: a resistor, a capacitor, an inductor with a winding resistance, a level
// pot and a three-way switch, with one fixed and two openable wires.
Schematic band()
{
    Schematic s;
    s.id = "band";
    for (int i = 0; i < 5; ++i) {
        Point p;
        p.id = "p" + std::to_string(i);
        s.points.push_back(p);
    }
    s.input = 0;
    s.output = 1;
    s.ground = 4;
    s.components = {component("R1", Kind::Resistor, 5000), component("C1", Kind::Capacitor, 1e-7),
                    component("L1", Kind::Inductor, 0.01), component("P1", Kind::Pot, 1e5),
                    component("S1", Kind::Switch, 0)};
    s.components[kL1].dcr = 12;
    s.components[kP1].taper = Taper::log10A;
    s.components[kS1].common = 2;
    // Three entries, as many as the control's positionCount; -1 is not the index of any point.
    s.components[kS1].positions = {1, 3, -1};
    // For each component, the index of its control in s.controls, or -1 for none: P1 has control 0
    // and S1 control 1.
    s.controlOfComponent = {-1, -1, -1, 0, 1};

    Control knob;
    knob.parameter = "knob1";
    knob.slot = 0;
    knob.elements = {kP1};
    knob.defaultValue = 0.5;
    Control sw;
    sw.parameter = "switch1";
    sw.isSwitch = true;
    sw.slot = 0;
    sw.elements = {kS1};
    sw.positionCount = 3;
    sw.defaultValue = 2;
    s.controls = {knob, sw};
    s.sections = {""};

    Wire w1;
    w1.id = "W1";
    w1.from = 0;
    w1.to = 1;
    w1.openable = true;
    // Copies of w1 join the same two points and inherit openable, so W3 can be toggled and W2 must
    // clear the flag.
    Wire w2 = w1;
    w2.id = "W2";
    w2.openable = false;
    Wire w3 = w1;
    w3.id = "W3";
    w3.initiallyOpen = true;
    s.wires = {w1, w2, w3};
    return s;
}

TEST(SetupDefaults, TakeTheDescriptionsValues)
{
    const Schematic s = band();
    const qrn::Setup setup = defaultSetup(s);
    // The switch keeps an entry of 0 so that one index fits every per-component list.
    EXPECT_EQ(setup.values, (std::vector<double>{5000, 1e-7, 0.01, 1e5, 0}));
    EXPECT_EQ(setup.dcr, (std::vector<double>{0, 0, 12, 0, 0}));
    EXPECT_EQ(setup.tapers[kP1], Taper::log10A);
    EXPECT_EQ(setup.openWires, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(setup.knobs[0], 0.5);
    EXPECT_EQ(setup.knobs[1], 0.0);
    EXPECT_EQ(setup.switches[0], 2);
    EXPECT_EQ(setup.refs, (std::vector<std::string>{"R1", "C1", "L1", "P1", "S1"}));
    EXPECT_TRUE(setup.links.empty());
    EXPECT_EQ(kMinLoadResistance, 500.0);
}

TEST(SetupDesignators, EmptyOrMissingEntriesShowTheDescriptions)
{
    const Schematic s = band();
    qrn::Setup setup = defaultSetup(s);
    setup.refs[kR1] = "R7";
    setup.refs[kC1] = "";
    setup.refs[kS1] = "SW9";
    EXPECT_EQ(refOf(s, setup, kR1), "R7");
    EXPECT_EQ(refOf(s, setup, kC1), "C1");
    EXPECT_EQ(refOf(s, setup, kS1), "S1");  // switches always show the description's
    // Index 2 now lies past the end, so refOf has to check the length before it reads an entry.
    setup.refs.resize(2);
    EXPECT_EQ(refOf(s, setup, kL1), "L1");
}

// W3 starts open: a setup whose list stops before it must still read it open, as the contract
// says, not closed.
TEST(SetupWires, AWireBeyondTheSetupsListTakesItsInitialState)
{
    const Schematic s = band();
    struct Case {
        const char* name;
        std::vector<bool> openWires;
        int wire;
        bool open;
    };
    // The list wins where it has an entry, and initiallyOpen decides past its end. An index that
    // names no wire reads closed, even when every listed wire is open.
    const Case cases[] = {
        {"listed open", {true, false, false}, kW1, true},
        {"listed closed although it starts open", {false, false, false}, kW3, false},
        {"beyond an empty list, starting closed", {}, kW1, false},
        {"beyond an empty list, starting open", {}, kW3, true},
        {"beyond a short list, starting open", {true}, kW3, true},
        {"no such wire", {true, true, true}, 3, false},
        {"a negative index", {true, true, true}, -1, false},
    };
    for (const Case& c : cases) {
        qrn::Setup setup = defaultSetup(s);
        setup.openWires = c.openWires;
        EXPECT_EQ(wireOpen(s, setup, c.wire), c.open) << c.name;
    }
}

TEST(SetupWires, OnlyOpenableWiresToggle)
{
    const Schematic s = band();
    qrn::Setup setup = defaultSetup(s);
    const qrn::Setup before = setup;
    // W2 is not openable, and 3 and -1 name no wire. A refusal must not fill or alter any list
    // either.
    EXPECT_FALSE(toggleWire(s, setup, kW2));
    EXPECT_FALSE(toggleWire(s, setup, 3));
    EXPECT_FALSE(toggleWire(s, setup, -1));
    EXPECT_EQ(setup, before);

    EXPECT_TRUE(toggleWire(s, setup, kW1));
    EXPECT_TRUE(setup.openWires[kW1]);
    EXPECT_TRUE(toggleWire(s, setup, kW1));
    EXPECT_EQ(setup.openWires, before.openWires);

    // A short list is first filled with the wires' initial states, so W3 stays open.
    setup.openWires.clear();
    EXPECT_TRUE(toggleWire(s, setup, kW1));
    // The filled list is closed, closed, open; the toggle then opens only W1.
    EXPECT_EQ(setup.openWires, (std::vector<bool>{true, false, true}));
}

TEST(SetupComponents, RefusesValuesThatAreNotPositiveAndFinite)
{
    const Schematic s = band();
    qrn::Setup setup = defaultSetup(s);
    const qrn::Setup before = setup;
    // R1 refuses zero, negative and non-finite values, S1 takes no value, and -1 and 5 are outside
    // the five components. The last two cases are refused because nothing changes: 1 + 1e-16
    // rounds to 1 in a double, so the product is exactly 5000.
    struct {
        int component;
        double value;
    } const cases[] = {{kR1, 0}, {kR1, -470}, {kR1, kInf}, {kR1, kNaN}, {kR1, -kInf},
                       {kS1, 2}, {-1, 470},   {5, 470},    {kR1, 5000}, {kR1, 5000 * (1 + 1e-16)}};
    for (const auto& c : cases)
        EXPECT_FALSE(setComponent(s, setup, c.component, c.value, Taper::lin, 0)) << c.component << " " << c.value;
    EXPECT_TRUE(sameStructure(setup, before));
}

TEST(SetupComponents, ValueTaperAndWindingResistanceGoWhereTheyBelong)
{
    const Schematic s = band();
    qrn::Setup setup = defaultSetup(s);

    // A taper and a winding resistance that do not apply to the kind are dropped; they do not make
    // the edit fail.
    EXPECT_TRUE(setComponent(s, setup, kR1, 4700, Taper::revlog10A, 99));
    EXPECT_EQ(setup.values[kR1], 4700);
    EXPECT_EQ(setup.dcr[kR1], 0);              // only inductors take a winding resistance
    EXPECT_EQ(setup.tapers[kR1], Taper::lin);  // only pots take a taper

    EXPECT_TRUE(setComponent(s, setup, kL1, 0.02, Taper::lin, 3.3));
    EXPECT_EQ(setup.values[kL1], 0.02);
    EXPECT_EQ(setup.dcr[kL1], 3.3);
    // A bad winding resistance is ignored while the inductance is still applied. Adding 0.03 makes
    // each pass a real change (0.05, 0.08, 0.11), so the call returns true because of the value.
    for (double bad : {-1.0, kNaN, kInf}) {
        EXPECT_TRUE(setComponent(s, setup, kL1, 0.03 + setup.values[kL1], Taper::lin, bad)) << bad;
        EXPECT_EQ(setup.dcr[kL1], 3.3) << bad;
    }
    // Zero is a valid winding resistance, and changing it alone counts as a change.
    EXPECT_TRUE(setComponent(s, setup, kL1, setup.values[kL1], Taper::lin, 0));
    EXPECT_EQ(setup.dcr[kL1], 0);

    // Changing only a pot's taper is a change.
    EXPECT_TRUE(setComponent(s, setup, kP1, 1e5, Taper::lin, 0));
    EXPECT_EQ(setup.tapers[kP1], Taper::lin);
    EXPECT_FALSE(setComponent(s, setup, kP1, 1e5, Taper::lin, 0));

    // A setup with a short taper list gets the description's tapers before the edit.
    setup.tapers.clear();
    EXPECT_TRUE(setComponent(s, setup, kR1, 1000, Taper::lin, 0));
    EXPECT_EQ(setup.tapers.size(), s.components.size());
    // P1 was set to lin before the list was cleared, so log10A can only come from the description.
    EXPECT_EQ(setup.tapers[kP1], Taper::log10A);
}

TEST(SetupComponents, ShortPerComponentListsAreFilledNotOverrun)
{
    const Schematic s = band();
    qrn::Setup setup = defaultSetup(s);
    setup.values.resize(1);
    setup.dcr.clear();
    setup.refs.clear();
    // L1 is index 2 and the value list holds one entry, so the missing entries must be filled
    // before the write. The designators are filled as well, though this edit does not touch them.
    EXPECT_TRUE(setComponent(s, setup, kL1, 0.02, Taper::lin, 1));
    EXPECT_EQ(setup.values, (std::vector<double>{5000, 1e-7, 0.02, 1e5, 0}));
    EXPECT_EQ(setup.dcr[kL1], 1);
    EXPECT_EQ(setup.refs.size(), s.components.size());

    qrn::Setup other = defaultSetup(s);
    other.values.clear();
    // A reset writes by index too, here entry 3 of an empty list, so it needs the same filling.
    resetComponent(s, other, kP1);
    EXPECT_EQ(other.values.size(), s.components.size());
}

TEST(SetupResets, ComponentAndCircuitGoBackButPositionsStay)
{
    const Schematic s = band();
    qrn::Setup setup = defaultSetup(s);
    const qrn::Setup defaults = setup;
    setComponent(s, setup, kL1, 0.05, Taper::lin, 40);
    setComponent(s, setup, kP1, 4.7e4, Taper::lin, 0);
    setComponent(s, setup, kR1, 1000, Taper::lin, 0);

    resetComponent(s, setup, kL1);
    EXPECT_EQ(setup.values[kL1], 0.01);
    EXPECT_EQ(setup.dcr[kL1], 12);
    EXPECT_EQ(setup.values[kR1], 1000);
    resetComponent(s, setup, kP1);
    EXPECT_EQ(setup.tapers[kP1], Taper::log10A);
    resetComponent(s, setup, 99);  // nothing

    toggleWire(s, setup, kW3);
    // Positions count from 1, so this disables the third one; the reset has to enable it again.
    togglePosition(s, setup, 0, 3);
    setup.refs[kR1] = "R12";
    setup.seriesMode = true;
    setup.knobs[0] = 0.9;
    setup.switches[0] = 3;
    setup.source = 600;
    setup.load = kInf;
    resetCircuit(s, setup);

    // These four survive a circuit reset. Component values, wires, disabled positions, designators
    // and series mode go back to the defaults.
    qrn::Setup expected = defaults;
    expected.knobs[0] = 0.9;
    expected.switches[0] = 3;
    expected.source = 600;
    expected.load = kInf;
    EXPECT_EQ(setup, expected);
}

TEST(SetupCopies, CopyStructureLeavesPositionsAlone)
{
    const Schematic s = band();
    qrn::Setup from = defaultSetup(s);
    setComponent(s, from, kR1, 1000, Taper::lin, 0);
    from.knobs[0] = 0.1;
    from.switches[0] = 1;
    from.load = 600;
    from.refs[kC1] = "C9";
    qrn::Setup to = defaultSetup(s);
    copyStructure(from, to);
    EXPECT_TRUE(sameStructure(from, to));
    EXPECT_EQ(to.knobs[0], 0.5);
    EXPECT_EQ(to.switches[0], 2);

    const qrn::Setup before = to;
    // Source and target may be the same object, and the copy must then leave it as it was.
    copyStructure(to, to);
    EXPECT_EQ(to, before);
}

TEST(SetupSeries, HeardValuesSnapOnlyInSeriesMode)
{
    const Schematic s = band();
    // The order is resistors, capacitors, inductors, pots, as the snapped values below show.
    const SeriesSet set{Series::E12, Series::E6, Series::libre, Series::usuelles};
    qrn::Setup setup = defaultSetup(s);
    // 5000 is not an E12 value, yet it is heard unchanged while the mode is off.
    EXPECT_EQ(heardSetup(s, setup, set), setup);

    setup.seriesMode = true;
    // 5000 lies between 4700 and 5600 and goes to the nearer 4700. 4704 is within about 0.09 % of
    // 4700 and counts as in series, so it is kept, while 4705, about 0.11 % off, snaps. 0.5 stays
    // because its snap would leave the limits, and 1.5e7 is already an E12 value.
    struct {
        double value;
        double heard;
    } const resistors[] = {{5000, 4700}, {4705, 4700}, {4704, 4704}, {0.5, 0.5}, {1.5e7, 1.5e7}};
    for (const auto& c : resistors) {
        setup.values[kR1] = c.value;
        const qrn::Setup heard = heardSetup(s, setup, set);
        EXPECT_DOUBLE_EQ(heard.values[kR1], c.heard) << c.value;
        EXPECT_TRUE(heard.seriesMode);
    }
    // E6 offers 1.5 and 2.2 around 1.9, and 2.2 is nearer. E12 would give 1.8, so the result also
    // proves that capacitors use their own series.
    setup.values[kC1] = 1.9e-7;
    setup.values[kL1] = 0.0123;
    setup.values[kP1] = 3e5;
    const qrn::Setup heard = heardSetup(s, setup, set);
    EXPECT_DOUBLE_EQ(heard.values[kC1], 2.2e-7);
    EXPECT_EQ(heard.values[kL1], 0.0123);  // inductors free
    EXPECT_DOUBLE_EQ(heard.values[kP1], 2.5e5);
    EXPECT_EQ(heard.values[kS1], 0);
    EXPECT_EQ(heard.refs, setup.refs);
}

TEST(SetupSeries, OutOfSeriesAndAdoption)
{
    const Schematic s = band();
    const SeriesSet set{Series::E12, Series::E6, Series::libre, Series::usuelles};
    qrn::Setup setup = defaultSetup(s);
    // The default 5000 is off E12, so it is replaced first; the capacitor's 1e-7 and the pot's 1e5
    // already fit.
    setup.values[kR1] = 4700;
    EXPECT_FALSE(anyOutOfSeries(s, setup, set));  // switch's 0 is skipped, inductor free
    const qrn::Setup before = setup;
    EXPECT_FALSE(adoptSeriesValues(s, setup, set));
    EXPECT_EQ(setup, before);

    setup.values[kR1] = 5000;
    EXPECT_TRUE(anyOutOfSeries(s, setup, set));
    // Adoption writes the snapped values into the setup itself, whereas heardSetup returns them in
    // a separate one.
    EXPECT_TRUE(adoptSeriesValues(s, setup, set));
    EXPECT_DOUBLE_EQ(setup.values[kR1], 4700);
    EXPECT_FALSE(setup.seriesMode);  // adopting does not switch the mode on
    EXPECT_FALSE(anyOutOfSeries(s, setup, set));

    // Out of series is judged without the limits: 0.5 ohm is off E12's 0.47 and 0.56.
    setup.values[kR1] = 0.5;
    EXPECT_TRUE(anyOutOfSeries(s, setup, set));
    // The two answers can therefore disagree, and a caller must not repeat the adoption until
    // nothing is out of series.
    EXPECT_FALSE(adoptSeriesValues(s, setup, set));  // but its snap would leave the limits
}

TEST(SetupComparisons, CloseDoublesInfinitiesAndWhatIsIgnored)
{
    const Schematic s = band();
    const qrn::Setup base = defaultSetup(s);
    // Two infinities match whatever their signs, and NaN does not match even itself. 1000 + 1e-13
    // and 0.5 + 1e-16 each land one representable step above the plain number and still count as
    // the same, while a difference of 0.001 at 1000 does not.
    struct {
        double a, b;
        bool same;
    } const loads[] = {
        {kInf, kInf, true},          {kInf, -kInf, true}, {kInf, 1e12, false},      {1000, 1000 + 1e-13, true},
        {1000, 1000 + 0.001, false}, {kNaN, kNaN, false}, {0.5, 0.5 + 1e-16, true}, {1e6, 1e6, true},
    };
    for (const auto& c : loads) {
        qrn::Setup a = base;
        qrn::Setup b = base;
        a.load = c.a;
        b.load = c.b;
        EXPECT_EQ(sameCircuit(a, b), c.same) << c.a << " vs " << c.b;
    }

    qrn::Setup moved = base;
    moved.knobs[0] = 1;
    moved.switches[0] = 3;
    moved.refs[kR1] = "R5";
    // Knob and switch positions are ignored by both comparisons; a designator matters only to
    // sameStructure.
    EXPECT_TRUE(sameCircuit(base, moved));
    EXPECT_FALSE(sameStructure(base, moved));
    moved.refs[kR1] = "R1";
    EXPECT_TRUE(sameStructure(base, moved));

    // Every field that makes a circuit differ is seen.
    const auto differs = [&](auto&& change) {
        qrn::Setup other = base;
        change(other);
        return !sameCircuit(base, other) && !sameCircuit(other, base);
    };
    // This moves 1e-7 by only 1e-14, less than the gap the loads above may have, so one fixed
    // absolute tolerance could not satisfy both checks.
    EXPECT_TRUE(differs([](qrn::Setup& x) { x.values[kC1] *= 1.0000001; }));
    EXPECT_TRUE(differs([](qrn::Setup& x) { x.values.pop_back(); }));
    EXPECT_TRUE(differs([](qrn::Setup& x) { x.dcr[kL1] = 13; }));
    EXPECT_TRUE(differs([](qrn::Setup& x) { x.seriesMode = true; }));
    EXPECT_TRUE(differs([](qrn::Setup& x) { x.tapers[kP1] = Taper::lin; }));
    EXPECT_TRUE(differs([](qrn::Setup& x) { x.tapers.pop_back(); }));
    EXPECT_TRUE(differs([](qrn::Setup& x) { x.openWires[kW1] = true; }));
    EXPECT_TRUE(differs([](qrn::Setup& x) { x.disabled[0][1] = true; }));
    // The added bit is false, so only the length of the list differs, and that is enough.
    EXPECT_TRUE(differs([](qrn::Setup& x) { x.disabled[3].push_back(false); }));
    EXPECT_TRUE(differs([](qrn::Setup& x) { x.links.push_back(true); }));
    EXPECT_TRUE(differs([](qrn::Setup& x) { x.source = 1; }));
    EXPECT_TRUE(differs([](qrn::Setup& x) { x.values[kR1] = kNaN; }));
}

}  // namespace
}  // namespace qrn
