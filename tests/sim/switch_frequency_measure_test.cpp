#include "sim/switch_frequency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/schematic.h"
#include "core/setup.h"
#include "tests/sim/model_test_circuits.h"

namespace {

using qrn::FrequencyDef;
using qrn::Kind;
using qrn::Schematic;
using qrn::Setup;
using qrn::Taper;
using qrn::testing::CircuitBuilder;

FrequencyDef definition(int method, std::vector<std::pair<int, double>> pots = {}, double reference = 0.0)
{
    FrequencyDef d;
    d.method = method;
    d.potSettings = std::move(pots);
    d.reference = reference;
    return d;
}

void setSwitchDefinition(Schematic& s, int slot, const FrequencyDef& d)
{
    s.controls[static_cast<std::size_t>(s.switchControl(slot))].frequency = d;
}

// A bell: R1 from the input to the output, and from the output to ground a series notch branch of
// the pot P1 (wired as a variable resistor), L1 = 1 H and the capacitor that switch S1 selects.
// Every position's branch is resonant at 1 / (2π √(L1 C)) whatever the pot, so the difference
// between two pot rotations peaks (or dips) exactly there.
constexpr double kBellCaps[3] = {100e-9, 47e-9, 22e-9};
constexpr double kBellL = 1.0;
constexpr int kBellPot = 1;  // component index of P1

struct Bell {
    Schematic s;
    Setup setup;
};

Bell bell(double r1, double defaultRotation)
{
    CircuitBuilder b;
    b.resistor("R1", "in", "out", r1);
    b.pot("P1", "out", "a", "a", 10e3, Taper::lin, 0, defaultRotation);
    b.inductor("L1", "a", "b", kBellL);
    b.switchComponent("S1", "b", {"c1", "c2", "c3"}, 0, 1);
    b.capacitor("C1", "c1", "gnd", kBellCaps[0]);
    b.capacitor("C2", "c2", "gnd", kBellCaps[1]);
    b.capacitor("C3", "c3", "gnd", kBellCaps[2]);
    return {b.s, b.setup()};
}

double bellCentre(int position) { return 1.0 / (2.0 * std::numbers::pi * std::sqrt(kBellL * kBellCaps[position - 1])); }

TEST(SwitchFrequencyMeasure, BellCentreByPeakAndDipWithinOnePerMille)
{
    struct Case {
        const char* name;
        double r1;
        int method;
        double defaultRotation;
        double setRotation;
    };
    // R1 = 1 kΩ leaves the default circuit underdamped, so its complex poles steer the search;
    // R1 = 10 kΩ damps every pole onto the real axis and the grid alone must find the centre.
    const Case cases[] = {
        {"peak, resonant", 1e3, 1, 0.0, 1.0},     {"dip, resonant", 1e3, 2, 1.0, 0.0},
        {"peak, overdamped", 10e3, 1, 0.0, 1.0},  {"dip, overdamped", 10e3, 2, 1.0, 0.0},
        {"peak, partial turn", 1e3, 1, 0.0, 0.3},
    };
    for (const Case& c : cases) {
        Bell f = bell(c.r1, c.defaultRotation);
        setSwitchDefinition(f.s, 0, definition(c.method, {{kBellPot, c.setRotation}}));
        for (int position = 1; position <= 3; ++position) {
            const double expected = bellCentre(position);
            EXPECT_NEAR(qrn::switchFrequency(f.s, f.setup, 0, position), expected, 1e-3 * expected)
                << c.name << ", position " << position;
        }
    }
}

TEST(SwitchFrequencyMeasure, NarrowNotchBetweenGridPointsBeatsABroadOne)
{
    // One knob turns two pots. Set to 0 they make a notch of Q ≈ 300 at 503 Hz, 21 dB deep but
    // under 0.2 dB deep at the nearest grid points, and a broad 9 dB notch near 5 kHz that the
    // grid sees well. Only the poles lead the search to the deeper, narrow one.
    CircuitBuilder b;
    b.resistor("R1", "in", "out", 10.0);
    const int pa = b.pot("PA", "out", "a", "a", 10e3, Taper::lin, 0, 1.0);
    b.inductor("L1", "a", "b", 1.0);
    b.switchComponent("S1", "b", {"c1"}, 0, 1);
    b.capacitor("C1", "c1", "gnd", 100e-9);
    const int pb = b.pot("PB", "out", "d", "d", 10e3, Taper::lin, 0, 1.0);
    b.resistor("R2", "d", "e", 4.7);
    b.inductor("L2", "e", "f", 10e-3);
    b.capacitor("C2", "f", "gnd", 100e-9);
    setSwitchDefinition(b.s, 0, definition(2, {{pa, 0.0}, {pb, 0.0}}));
    const double expected = 1.0 / (2.0 * std::numbers::pi * std::sqrt(1.0 * 100e-9));
    EXPECT_NEAR(qrn::switchFrequency(b.s, b.setup(), 0, 1), expected, 1e-3 * expected);
}

TEST(SwitchFrequencyMeasure, PositionIsMeasuredWithKnobsAtDefaultsNotAsTurned)
{
    Bell f = bell(1e3, 0.0);
    setSwitchDefinition(f.s, 0, definition(1, {{kBellPot, 1.0}}));
    const double atDefaults = qrn::switchFrequency(f.s, f.setup, 0, 2);
    // Turned to the rotation that the definition sets, the knob would leave no effect to measure.
    f.setup.knobs[0] = 1.0;
    f.setup.switches[0] = 3;
    EXPECT_EQ(qrn::switchFrequency(f.s, f.setup, 0, 2), atDefaults);
    EXPECT_GT(atDefaults, 0.0);
}

// High shelf: R1 = 10 kΩ in series, then C to ground through the pot P1 as a variable resistor
// (1 MΩ, default rotation 1: a shelf of under 0.1 dB). Low shelf: the same with an inductor in
// place of the capacitor, so the effect sits at the low end and the scan runs from there.
// |H|² = (R2² + X²) / ((R1 + R2)² + X²), X the reactance.
struct Shelf {
    Schematic s;
    Setup setup;
    bool low;
    double reactiveValue;
};

constexpr double kShelfR1 = 10e3;
constexpr double kShelfPotOhms = 1e6;
constexpr int kShelfPot = 3;  // R1, S1, the reactive element, then P1

Shelf shelf(bool low)
{
    CircuitBuilder b;
    b.resistor("R1", "in", "out", kShelfR1);
    // The switch has one live position; the corner is a property of the circuit, not the position.
    b.switchComponent("S1", "out", {"x", ""}, 0, 1);
    const double value = low ? 1.0 : 100e-9;
    if (low)
        b.inductor("L1", "x", "y", value);
    else
        b.capacitor("C1", "x", "y", value);
    b.pot("P1", "y", "gnd", "gnd", kShelfPotOhms, Taper::lin, 0, 1.0);
    return {b.s, b.setup(), low, value};
}

double shelfPowerDb(const Shelf& f, double rotation, double frequency)
{
    const double r2 = std::max(kShelfPotOhms * rotation, 1.0);
    const double w = 2.0 * std::numbers::pi * frequency;
    const double x = f.low ? w * f.reactiveValue : 1.0 / (w * f.reactiveValue);
    return 10.0 * std::log10((r2 * r2 + x * x) / ((kShelfR1 + r2) * (kShelfR1 + r2) + x * x));
}

double shelfEffect(const Shelf& f, double setRotation, double frequency)
{
    return shelfPowerDb(f, setRotation, frequency) - shelfPowerDb(f, 1.0, frequency);
}

// Where |effect| crosses the threshold, from the closed form: these effects rise monotonically
// from 0 to the shelf's depth, so one bisection in ln f brackets the only crossing.
double shelfCorner(const Shelf& f, double setRotation, double threshold)
{
    double a = std::log(1.0), b = std::log(1e6);
    for (int i = 0; i < 200; ++i) {
        const double c = 0.5 * (a + b);
        const bool below = std::fabs(shelfEffect(f, setRotation, std::exp(c))) < threshold;
        if (below != f.low)
            a = c;
        else
            b = c;
    }
    return std::exp(0.5 * (a + b));
}

TEST(SwitchFrequencyMeasure, ShelfCornersWithinOnePerMilleOfClosedForm)
{
    struct Case {
        const char* name;
        bool low;
        int method;
        double reference;
    };
    const Case cases[] = {
        {"high shelf, 3 dB", false, 3, 0.0},
        {"high shelf, half effect", false, 4, 0.0},
        {"high shelf, 3 dB, reference 20 kHz", false, 3, 20000.0},
        {"high shelf, half effect, reference 20 kHz", false, 4, 20000.0},
        {"low shelf, 3 dB", true, 3, 0.0},
        {"low shelf, half effect", true, 4, 0.0},
        {"low shelf, half effect, reference 20 Hz", true, 4, 20.0},
    };
    const double setRotation = 0.01;  // R2 = 10 kΩ: a shelf of about 6 dB
    for (const Case& c : cases) {
        Shelf f = shelf(c.low);
        setSwitchDefinition(f.s, 0, definition(c.method, {{kShelfPot, setRotation}}, c.reference));
        const double end = c.reference > 0.0 ? c.reference : (c.low ? 0.001 : 2e9);
        const double total = std::fabs(shelfEffect(f, setRotation, end));
        const double threshold = c.method == 4 ? total / 2.0 : 3.0;
        const double expected = shelfCorner(f, setRotation, threshold);
        EXPECT_NEAR(qrn::switchFrequency(f.s, f.setup, 0, 1), expected, 1e-3 * expected) << c.name;
    }
}

TEST(SwitchFrequencyMeasure, GeometricMeanOfItsChildren)
{
    // A 21 dB shelf: its 3 dB corner and its half-effect corner lie far apart.
    Shelf f = shelf(false);
    const FrequencyDef corner = definition(3, {{kShelfPot, 0.001}});
    const FrequencyDef half = definition(4, {{kShelfPot, 0.001}});
    setSwitchDefinition(f.s, 0, corner);
    const double fCorner = qrn::switchFrequency(f.s, f.setup, 0, 1);
    setSwitchDefinition(f.s, 0, half);
    const double fHalf = qrn::switchFrequency(f.s, f.setup, 0, 1);
    ASSERT_GT(fCorner, 0.0);
    ASSERT_GT(fHalf, 0.0);
    ASSERT_GT(std::fabs(fCorner - fHalf), 0.1 * fHalf) << "the two children must measure different things";

    FrequencyDef mean = definition(5);
    mean.children = {corner, half};
    setSwitchDefinition(f.s, 0, mean);
    const double expected = std::sqrt(fCorner * fHalf);
    EXPECT_NEAR(qrn::switchFrequency(f.s, f.setup, 0, 1), expected, 1e-12 * expected);
}

TEST(SwitchFrequencyMeasure, LinkedFollowerIsMeasuredAsIfFree)
{
    // S2 (slot 1) selects the bell's capacitor and follows S1 (slot 0), which switches a resistor
    // that carries no signal. Position 2 is disabled on both.
    CircuitBuilder b;
    b.resistor("R1", "in", "out", 1e3);
    b.pot("P1", "out", "a", "a", 10e3, Taper::lin, 0, 0.0);
    b.inductor("L1", "a", "b", kBellL);
    b.switchComponent("S2", "b", {"c1", "c2", "c3"}, 1, 1);
    b.capacitor("C1", "c1", "gnd", kBellCaps[0]);
    b.capacitor("C2", "c2", "gnd", kBellCaps[1]);
    b.capacitor("C3", "c3", "gnd", kBellCaps[2]);
    b.switchComponent("S1", "d", {"d1", "d2", "d3"}, 0, 1);
    b.resistor("R9", "d", "gnd", 1e3);
    b.s.links.push_back({0, 1, true});
    setSwitchDefinition(b.s, 1, definition(1, {{1, 1.0}}));
    qrn::Setup setup = b.setup();
    setup.disabled[0] = {false, true, false};
    setup.disabled[1] = {false, true, false};
    ASSERT_EQ(qrn::effectivePosition(b.s, setup, 1), 1);

    for (int position = 1; position <= 3; ++position) {
        const double expected = bellCentre(position);
        EXPECT_NEAR(qrn::switchFrequency(b.s, setup, 1, position), expected, 1e-3 * expected)
            << "position " << position;
    }
}

TEST(SwitchFrequencyMeasure, NothingToShowGivesZero)
{
    Bell f = bell(1e3, 1.0);
    const int pot = kBellPot;

    struct Case {
        const char* name;
        FrequencyDef d;
        int slot;
        int position;
    };
    FrequencyDef meanWithDeadChild = definition(5);
    // The dip child alone measures the centre; the second child changes nothing.
    meanWithDeadChild.children = {definition(2, {{pot, 0.0}}), definition(1, {{pot, 1.0}})};
    const Case cases[] = {
        {"no control on the slot", definition(2, {{pot, 0.0}}), 3, 1},
        {"slot below range", definition(2, {{pot, 0.0}}), -1, 1},
        {"slot above range", definition(2, {{pot, 0.0}}), 5, 1},
        {"position 0", definition(2, {{pot, 0.0}}), 0, 0},
        {"negative position", definition(2, {{pot, 0.0}}), 0, -2},
        {"position beyond the count", definition(2, {{pot, 0.0}}), 0, 4},
        {"method none", definition(0, {{pot, 0.0}}), 0, 1},
        // The definition sets the pot where it already stands: the effect is zero everywhere.
        {"peak of no change", definition(1, {{pot, 1.0}}), 0, 1},
        {"dip of no change", definition(2, {{pot, 1.0}}), 0, 1},
        {"3 dB corner of no change", definition(3, {{pot, 1.0}}), 0, 1},
        {"half effect of no change", definition(4, {{pot, 1.0}}), 0, 1},
        {"half effect of no change, reference", definition(4, {{pot, 1.0}}, 500.0), 0, 1},
        // 10 kΩ to 9.8 kΩ moves the notch floor by about 0.016 dB.
        {"dip smaller than 0.05 dB", definition(2, {{pot, 0.98}}), 0, 1},
        {"peak of a change that only lowers the level", definition(1, {{pot, 0.98}}), 0, 1},
        {"geometric mean with a child of 0", meanWithDeadChild, 0, 1},
    };
    for (const Case& c : cases) {
        setSwitchDefinition(f.s, 0, c.d);
        EXPECT_EQ(qrn::switchFrequency(f.s, f.setup, c.slot, c.position), 0.0) << c.name;
    }
    // The same position with a real change is measured, so the zeros above are not an accident
    // of the fixture.
    setSwitchDefinition(f.s, 0, definition(2, {{pot, 0.0}}));
    EXPECT_GT(qrn::switchFrequency(f.s, f.setup, 0, 1), 0.0);
}

TEST(SwitchFrequencyMeasure, CornerSmallerThanItsThresholdGivesZero)
{
    Shelf f = shelf(false);
    struct Case {
        const char* name;
        int method;
        double rotation;
        bool measured;
    };
    const Case cases[] = {
        // R2 from 1 MΩ to 900 kΩ: a shelf of about 0.01 dB, below 0.5 dB for every method.
        {"3 dB, total 0.01 dB", 3, 0.9, false},
        {"half effect, total 0.01 dB", 4, 0.9, false},
        // R2 = 40 kΩ: a shelf of about 1.9 dB, enough for half its size but not for 3 dB.
        {"3 dB, total 1.9 dB", 3, 0.04, false},
        {"half effect, total 1.9 dB", 4, 0.04, true},
    };
    for (const Case& c : cases) {
        setSwitchDefinition(f.s, 0, definition(c.method, {{kShelfPot, c.rotation}}));
        const double result = qrn::switchFrequency(f.s, f.setup, 0, 1);
        if (c.measured)
            EXPECT_GT(result, 0.0) << c.name;
        else
            EXPECT_EQ(result, 0.0) << c.name;
    }
}

TEST(SwitchFrequencyMeasure, PositionWhoseCircuitDoesNotBuildGivesZero)
{
    // Position 2 of S1 joins the ideally driven input to ground.
    CircuitBuilder b;
    b.switchComponent("S1", "in", {"i", "gnd"}, 0, 1);
    b.resistor("R1", "i", "out", 10e3);
    b.capacitor("C1", "out", "y", 100e-9);
    b.pot("P1", "y", "gnd", "gnd", 1e6, Taper::lin, 0, 1.0);
    setSwitchDefinition(b.s, 0, definition(3, {{3, 0.01}}));
    const qrn::Setup setup = b.setup();
    EXPECT_GT(qrn::switchFrequency(b.s, setup, 0, 1), 0.0);
    EXPECT_EQ(qrn::switchFrequency(b.s, setup, 0, 2), 0.0);
}

}  // namespace
