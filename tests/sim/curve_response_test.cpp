/*
 * Checks the frequency response calculations against circuits whose answers can be worked out by
 * hand. A CircuitBuilder draws a small network, its setup supplies the operating conditions, and
 * the two go to the full curve, the coarse quick response or the compensation gain. Expected
 * values come from divider, RC and resonance formulas rather than stored results. Silent outputs
 * and circuits that fail to build are covered too, because the three functions report those cases
 * differently.
 */
#include "sim/curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "sim/model.h"
#include "tests/sim/model_test_circuits.h"

namespace {

using qrn::Taper;
using qrn::testing::CircuitBuilder;

TEST(ResponseCurve, FrequencyGridIsLogarithmicFrom10HzTo30kHz)
{
    const std::vector<double>& f = qrn::curveFrequencies();
    ASSERT_EQ(f.size(), 512u);
    EXPECT_NEAR(f.front(), 10.0, 1e-12);
    EXPECT_NEAR(f.back(), 30000.0, 1e-9);
    // 512 points leave 511 steps over a span of 30000 / 10 = 3000, so neighbours differ by a
    // factor of about 1.0158.
    const double ratio = std::pow(3000.0, 1.0 / 511.0);
    for (size_t i = 1; i < f.size(); ++i) EXPECT_NEAR(f[i] / f[i - 1], ratio, 1e-12) << i;
    // The same address on a second call shows that the grid is one shared object, so a reference
    // to it stays usable across calls.
    EXPECT_EQ(&qrn::curveFrequencies(), &f);
}

TEST(ResponseCurve, PhaseKeepsFallingPastMinus180)
{
    // Fourth-order LC ladder low-pass between 600 ohm: the phase runs from 0 to -360 degrees.
    CircuitBuilder c;
    c.inductor("L1", "in", "a", 0.1);
    c.capacitor("C1", "a", "gnd", 2.2e-7);
    c.inductor("L2", "a", "out", 0.1);
    c.capacitor("C2", "out", "gnd", 2.2e-7);
    const qrn::Curve curve = qrn::curve(c.s, c.setup(600, 600), qrn::curveFrequencies());
    ASSERT_TRUE(curve.ok) << curve.error;
    EXPECT_NEAR(curve.phases.front(), 0.0, 5.0);
    EXPECT_LT(curve.phases.back(), -350.0);
    bool passedMinus270 = false;
    for (size_t i = 1; i < curve.phases.size(); ++i) {
        // A phase wrapped into ±180 degrees would jump up by 360 on crossing -180 and fail here.
        // The 1e-9 slack absorbs rounding where the curve is nearly flat.
        EXPECT_LE(curve.phases[i], curve.phases[i - 1] + 1e-9) << "at " << curve.frequencies[i] << " Hz";
        // Requires a sample strictly between -270 and -190, so the fall is seen on its way down
        // and not just at its end.
        passedMinus270 = passedMinus270 || (curve.phases[i] < -190 && curve.phases[i] > -270);
    }
    EXPECT_TRUE(passedMinus270);
}

TEST(ResponseCurve, SilentOutputReadsAsTheFloor)
{
    CircuitBuilder c;
    c.resistor("R1", "in", "a", 1000);
    c.capacitor("C1", "a", "gnd", 1e-7);
    // Shorting the output to ground makes the response exactly zero, whose logarithm would be
    // minus infinity without a floor.
    c.wire("out", "gnd");
    const qrn::Curve curve = qrn::curve(c.s, c.setup(), {100.0, 1000.0});
    ASSERT_TRUE(curve.ok);
    EXPECT_EQ(curve.magnitudes, (std::vector<double>{-400.0, -400.0}));
    EXPECT_EQ(curve.phases, (std::vector<double>{0.0, 0.0}));
    const std::vector<double> quick = qrn::quickResponse(c.s, c.setup());
    ASSERT_EQ(quick.size(), 31u);
    // The quick response bottoms out at -300 dB, while the full curve above reads -400 dB for the
    // same silence.
    for (double level : quick) EXPECT_NEAR(level, -300.0, 1e-9);
    // Cancelling such a low level would take hundreds of dB, so the result stops at the +48 dB
    // upper limit.
    EXPECT_EQ(qrn::compensationGainDb(c.s, c.setup()), 48.0);
}

TEST(ResponseCurve, CircuitThatDoesNotBuildGivesItsErrorAndNothingElse)
{
    CircuitBuilder c;
    // C1 sits directly across the source, which closes the loop named in the error message.
    c.capacitor("C1", "in", "gnd", 1e-7);
    c.resistor("R1", "in", "out", 1000);
    const qrn::Curve curve = qrn::curve(c.s, c.setup(), qrn::curveFrequencies());
    EXPECT_FALSE(curve.ok);
    EXPECT_EQ(curve.error,
              "Le composant C1 ferme une boucle formée seulement de condensateurs et de la source : ce cas "
              "n'est pas simulé.");
    EXPECT_TRUE(curve.frequencies.empty());
    EXPECT_TRUE(curve.magnitudes.empty());
    EXPECT_TRUE(curve.phases.empty());
    EXPECT_TRUE(qrn::quickResponse(c.s, c.setup()).empty());
    // A failed build yields 0 dB, no correction at all, unlike the silent but valid circuit, which
    // yields the full 48 dB.
    EXPECT_EQ(qrn::compensationGainDb(c.s, c.setup()), 0.0);
}

TEST(ResponseCurve, EmptyFrequencyListStillCompiles)
{
    CircuitBuilder c;
    c.resistor("R1", "in", "out", 1000);
    const qrn::Curve curve = qrn::curve(c.s, c.setup(), {});
    EXPECT_TRUE(curve.ok);
    EXPECT_TRUE(curve.error.empty());
    EXPECT_TRUE(curve.magnitudes.empty());
}

TEST(ResponseCurve, QuickResponseSamplesTheAudioBandCoarsely)
{
    CircuitBuilder c;
    c.resistor("R1", "in", "out", 1000);
    c.capacitor("C1", "out", "gnd", 1e-7);
    std::vector<double> grid;
    // Ten points per decade from 20 Hz to 20 kHz: i = 0 gives 20, i = 10 gives 200 and i = 30
    // gives 20000.
    for (int i = 0; i <= 30; ++i) grid.push_back(20.0 * std::pow(1000.0, i / 30.0));
    const qrn::Curve curve = qrn::curve(c.s, c.setup(), grid);
    const std::vector<double> quick = qrn::quickResponse(c.s, c.setup());
    ASSERT_EQ(quick.size(), 31u);
    for (size_t i = 0; i < quick.size(); ++i) EXPECT_NEAR(quick[i], curve.magnitudes[i], 1e-12) << grid[i];
    // RC = 1000 · 1e-7 = 1e-4 s, so at 20 kHz ωRC is about 12.57 and the level about -22 dB. This
    // ties the last point to theory, independently of the full curve.
    EXPECT_NEAR(quick.back(), 20 * std::log10(1 / std::hypot(1.0, 2 * M_PI * 20000 * 1e-4)), 1e-6);
}

TEST(CompensationGain, BringsTheLevelAt1kHzBackToZeroWithinLimits)
{
    struct Case {
        const char* name;
        void (*draw)(CircuitBuilder&);
        double expected;
    };
    const Case cases[] = {
        {"-6 dB divider",
         [](CircuitBuilder& c) {
             c.resistor("R1", "in", "out", 1000);
             c.resistor("R2", "out", "gnd", 1000);
         },
         -20 * std::log10(0.5)},
        {"-40 dB divider",
         [](CircuitBuilder& c) {
             c.resistor("R1", "in", "out", 99000);
             c.resistor("R2", "out", "gnd", 1000);
         },
         40.0},
        {"-60 dB divider is limited to +48",
         [](CircuitBuilder& c) {
             c.resistor("R1", "in", "out", 999000);
             c.resistor("R2", "out", "gnd", 1000);
         },
         48.0},
        {"+40 dB resonance is limited to -24",
         [](CircuitBuilder& c) {
             // Series RLC with Q = 100 at 1 kHz, output across the capacitor.
             const double l = 0.1, cap = 1.0 / (std::pow(2 * M_PI * 1000, 2) * l);
             // The characteristic impedance √(L/C) is about 628 ohm, so a hundredth of it, 6.28
             // ohm, gives Q = 100. The capacitor voltage then peaks at 100 times the input, +40
             // dB.
             c.resistor("R1", "in", "a", std::sqrt(l / cap) / 100);
             c.inductor("L1", "a", "out", l);
             c.capacitor("C1", "out", "gnd", cap);
         },
         -24.0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        CircuitBuilder c;
        test.draw(c);
        EXPECT_NEAR(qrn::compensationGainDb(c.s, c.setup()), test.expected, 1e-6);
    }
}

TEST(CompensationGain, UsesDefaultKnobsButTheSetupsSwitches)
{
    CircuitBuilder c;
    c.pot("P1", "in", "a", "gnd", 10000, Taper::lin, 2, 0.5);  // default rotation 0.5: half
    c.switchComponent("S1", "a", {"out", "b"}, 0);
    c.resistor("R1", "b", "out", 90000);
    c.resistor("R2", "out", "gnd", 10000);
    qrn::Setup st = c.setup();
    // Moves the knob well away from its default of 0.5. Both expectations below still assume equal
    // 5000 ohm halves, so a gain that followed this value would fail.
    st.knobs[2] = 0.95;
    // Position 1: the output is the wiper, loaded by R2. Position 2: the wiper through the 1:10
    // divider of R1 and R2.
    const double loaded = 1.0 / (1.0 / 5000 + 1.0 / 10000);
    // 5000 ohm in parallel with 10000 is 3333 ohm, giving 3333 / 8333 = 0.4 and a gain of about
    // +7.96 dB.
    EXPECT_NEAR(qrn::compensationGainDb(c.s, st), -20 * std::log10(loaded / (5000 + loaded)), 1e-6);

    st.switches[0] = 2;
    // The lower half now carries R1 + R2 = 100000 ohm, so the wiper sits at about 0.488. A tenth
    // of that reaches the output, for a gain near +26.2 dB.
    const double lower = 1.0 / (1.0 / 5000 + 1.0 / 100000);
    const double wiper = lower / (5000 + lower);
    EXPECT_NEAR(qrn::compensationGainDb(c.s, st), -20 * std::log10(wiper * 0.1), 1e-6);
}

}  // namespace
