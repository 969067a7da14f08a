/*
 * Builds small circuits and compares their state-space models with values worked out by hand. A
 * netlist and a setup go through buildStructure and then assemble, which fills a model with A, B,
 * C and D; compile takes the same inputs and returns a model or an error text. discretize then
 * turns an assembled model into one for a sample rate, which is checked through its frequency
 * response. Refusals are tested as well: netlists that cannot be built, values that overflow and
 * structures that assemble must reject.
 */
#include "sim/model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <memory>

#include "tests/sim/model_test_circuits.h"

namespace {

using qrn::Taper;
using qrn::testing::CircuitBuilder;
using Complex = std::complex<double>;

// Owns the structure and workspace next to the model they produced. The model means something only
// when ok is true; ok stays false if either step fails.
struct Assembled {
    std::unique_ptr<qrn::Structure> structure;
    std::unique_ptr<qrn::Workspace> workspace = std::make_unique<qrn::Workspace>();
    qrn::FixedModel model;
    bool ok = false;
};

// assemble runs only on a structure that was built, with the knob positions of the same setup, so
// callers need to check just ok.
Assembled assembleAt(const CircuitBuilder& c, const qrn::Setup& st)
{
    Assembled a;
    a.structure = qrn::buildStructure(c.s, st);
    if (a.structure->ok)
        a.ok = qrn::assemble(*a.structure, st.knobs, *a.workspace, a.model);
    return a;
}

TEST(ModelAssembly, CapacitorIntoLoadResistorGivesTheTextbookHighPass)
{
    const double r1 = 10000, c1 = 1e-7;
    CircuitBuilder c;
    c.capacitor("C1", "in", "out", c1);
    c.resistor("R1", "out", "gnd", r1);
    const Assembled a = assembleAt(c, c.setup());
    ASSERT_TRUE(a.ok);
    ASSERT_EQ(a.model.n, 1);
    // The state is the capacitor voltage v = in - out, so out = in - v, which gives C = -1 and D =
    // 1. The current through the load charges the capacitor: dv/dt = g (in - v) / c1, with g / c1
    // about 1000 per second. The 1e-12 S is the leak at the output.
    const double g = 1 / r1 + 1e-12;
    EXPECT_NEAR(a.model.A[0], -g / c1, 1e-9);
    EXPECT_NEAR(a.model.B[0], g / c1, 1e-9);
    EXPECT_NEAR(a.model.C[0], -1.0, 1e-15);
    EXPECT_NEAR(a.model.D, 1.0, 1e-15);
    EXPECT_EQ(a.model.ids[0], 1);
}

TEST(ModelAssembly, ResistiveDividerHasNoStatesAndAFlatResponse)
{
    CircuitBuilder c;
    c.resistor("R1", "in", "out", 3000);
    c.resistor("R2", "out", "gnd", 1000);
    const qrn::Compiled compiled = qrn::compile(c.s, c.setup());
    ASSERT_TRUE(compiled.ok) << compiled.error;
    EXPECT_EQ(compiled.model.n, 0);
    // The 1e-12 S leak at the output belongs to the model.
    EXPECT_NEAR(compiled.model.D, (1 / 3000.0) / (1 / 3000.0 + 1 / 1000.0 + 1e-12), 1e-15);
    // Without states nothing depends on frequency, so the response has to be D itself, exactly:
    // about 0.25 here, with no imaginary part.
    for (double f : {1.0, 1000.0, 1e6}) {
        const Complex h = qrn::response(compiled.model, f);
        EXPECT_EQ(h.real(), compiled.model.D);
        EXPECT_EQ(h.imag(), 0.0);
    }
}

TEST(ModelAssembly, SilentOutputGivesZeroOutputRow)
{
    CircuitBuilder c;
    c.resistor("R1", "in", "a", 1000);
    c.capacitor("C1", "a", "gnd", 1e-7);
    c.wire("out", "gnd");
    const Assembled a = assembleAt(c, c.setup());
    ASSERT_TRUE(a.ok);
    ASSERT_EQ(a.model.n, 1);
    EXPECT_EQ(a.model.C[0], 0.0);
    EXPECT_EQ(a.model.D, 0.0);
    // Grounding the output must not remove the state: R1 and C1 still form a low-pass with A near
    // -1 / (1000 * 1e-7) = -10000, only invisible at the output.
    EXPECT_NE(a.model.A[0], 0.0);
}

TEST(ModelAssembly, PotAtItsEndStopKeepsOneOhm)
{
    // Pot from the input (pin 1) to ground (pin 3), wiper at the output, 10 k load. At rotation 0
    // the pin-1 section is 1 ohm, not 0: the output sits just below the input.
    CircuitBuilder c;
    c.pot("P1", "in", "out", "gnd", 10000, Taper::lin, 0, 0.0);
    qrn::Setup st = c.setup(0.0, 10000.0);
    const qrn::Compiled compiled = qrn::compile(c.s, st);
    ASSERT_TRUE(compiled.ok) << compiled.error;
    // The full 10 k track to ground lies in parallel with the 10 k load, about 5000 ohm. Against
    // the 1 ohm left above the wiper, D is about 5000 / 5001 = 0.9998.
    const double lower = 1.0 / (1.0 / 10000 + 1.0 / 10000 + 1e-12);
    EXPECT_NEAR(compiled.model.D, lower / (1.0 + lower), 1e-12);

    // Only the knob moves; the netlist is reused. Now the ground section is the one held at 1 ohm,
    // while the other is the full 10000, so D is about 1 / 10001.
    st.knobs[0] = 1.0;
    const qrn::Compiled top = qrn::compile(c.s, st);
    ASSERT_TRUE(top.ok);
    const double shunt = 1.0 / (1.0 + 1.0 / 10000 + 1e-12);
    EXPECT_NEAR(top.model.D, shunt / (10000 + shunt), 1e-15);
}

TEST(ModelAssembly, CompilePassesBuilderRefusalsOnWordForWord)
{
    // C1 and C2 are in parallel, so they close a loop with no resistance in it and their voltages
    // cannot be independent states. The message names C2, the one added last.
    CircuitBuilder c;
    c.resistor("R1", "out", "gnd", 1000);
    c.capacitor("C1", "in", "out", 1e-7);
    c.capacitor("C2", "in", "out", 1e-7);
    const qrn::Compiled compiled = qrn::compile(c.s, c.setup());
    EXPECT_FALSE(compiled.ok);
    EXPECT_EQ(compiled.error,
              "Le composant C2 ferme une boucle formée seulement de condensateurs et de la source : ce cas "
              "n'est pas simulé.");
    EXPECT_EQ(compiled.model.n, 0);
}

TEST(ModelAssembly, NonFiniteModelIsReportedSingularNeverReturned)
{
    const std::string singular = "Le circuit est singulier : il ne peut pas être simulé dans cet état.";
    struct Case {
        const char* name;
        void (*make)(CircuitBuilder&);
    };
    const Case cases[] = {
        // A capacitance of 0 makes the state derivative infinite.
        {"zero capacitance",
         [](CircuitBuilder& c) {
             c.resistor("R1", "in", "out", 1000);
             c.capacitor("C1", "out", "gnd", 0.0);
         }},
        // An inductor straight across the ideal source: its own state does not feed back (A = 0),
        // but the input's share overflows: only B is infinite.
        {"tiny inductor across the source",
         [](CircuitBuilder& c) {
             // 1 / 1e-310 exceeds the largest double, about 1.8e308, and becomes infinite. A check
             // of A alone would let this model through.
             c.inductor("L1", "in", "gnd", 1e-310);
             c.resistor("R1", "in", "out", 1000);
             c.resistor("R2", "out", "gnd", 1000);
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        CircuitBuilder c;
        test.make(c);
        const auto structure = qrn::buildStructure(c.s, c.setup());
        // The build has to succeed first: this shows that the refusal comes from the component
        // values, not from the way the parts are connected.
        ASSERT_TRUE(structure->ok) << structure->error;
        const qrn::Compiled compiled = qrn::compile(c.s, c.setup());
        EXPECT_FALSE(compiled.ok);
        EXPECT_EQ(compiled.error, singular);
    }
}

TEST(ModelAssembly, AssembleRefusesAStructureThatWasNotBuilt)
{
    qrn::Structure failed;  // ok false
    qrn::Workspace workspace;
    qrn::FixedModel model;
    EXPECT_FALSE(qrn::assemble(failed, qrn::KnobPositions{}, workspace, model));

    // Here ok is true, so the flag does not stop it; the terminal count is one above the limit and
    // must be refused.
    qrn::Structure oversized;
    oversized.ok = true;
    oversized.terminalCount = qrn::kMaxTerminals + 1;
    oversized.conductance.assign(static_cast<size_t>(65 * 65), 1.0);
    EXPECT_FALSE(qrn::assemble(oversized, qrn::KnobPositions{}, workspace, model));
}

// The discrete model evaluated on the unit circle: y = (C (zI - Ad)^-1 Bd (1 + z) + D) u.
Complex discreteResponse(const qrn::FixedModel& d, double f, double rate)
{
    // Solves (zI - Ad) x = Bd (1 + z) with the right-hand side in column n, then applies C and D.
    // With n = 0 the loops do nothing and the result is D.
    const int n = d.n;
    const Complex z = std::polar(1.0, 2 * M_PI * f / rate);
    Complex m[qrn::kMaxStates][qrn::kMaxStates + 1];
    for (int i = 0; i < n; ++i) {
        // Rows of A are kMaxStates apart, not n, whatever the size of the model.
        for (int j = 0; j < n; ++j)
            m[i][j] = (i == j ? z : Complex(0)) - d.A[static_cast<size_t>(i * qrn::kMaxStates + j)];
        // The factor 1 + z comes from the trapezoidal rule, where a step uses the input at both
        // its ends: x[k+1] = Ad x[k] + Bd (u[k] + u[k+1]).
        m[i][n] = d.B[static_cast<size_t>(i)] * (1.0 + z);
    }
    for (int col = 0; col < n; ++col) {
        // The largest entry in the column becomes the pivot, which avoids dividing by a zero or
        // tiny diagonal.
        int p = col;
        for (int i = col + 1; i < n; ++i)
            if (std::abs(m[i][col]) > std::abs(m[p][col]))
                p = i;
        for (int j = 0; j <= n; ++j) std::swap(m[col][j], m[p][j]);
        // Rows above the pivot are cleared as well as those below, so the matrix ends up diagonal
        // and each state is one division, with no back substitution.
        for (int i = 0; i < n; ++i) {
            if (i == col)
                continue;
            const Complex f2 = m[i][col] / m[col][col];
            for (int j = col; j <= n; ++j) m[i][j] -= f2 * m[col][j];
        }
    }
    Complex y = d.D;
    for (int i = 0; i < n; ++i) y += d.C[static_cast<size_t>(i)] * m[i][n] / m[i][i];
    return y;
}

TEST(ModelDiscretisation, MatchesTheBilinearTransformAtThePrewarpedFrequency)
{
    // A third-order ladder with a resonance, discretised at an oversampled rate.
    CircuitBuilder c;
    c.inductor("L1", "in", "a", 0.02, 3.0);
    c.capacitor("C1", "a", "gnd", 2.2e-7);
    c.resistor("R1", "a", "out", 470);
    c.capacitor("C2", "out", "gnd", 4.7e-8);
    const qrn::Setup st = c.setup(600, 10000);
    const Assembled a = assembleAt(c, st);
    ASSERT_TRUE(a.ok);
    ASSERT_EQ(a.model.n, 3);
    const qrn::Compiled compiled = qrn::compile(c.s, st);
    ASSERT_TRUE(compiled.ok);

    for (double rate : {88200.0, 192000.0}) {
        qrn::FixedModel d;
        qrn::discretize(a.model, rate, d);
        ASSERT_EQ(d.n, 3);
        for (int i = 0; i < 3; ++i) {
            // Only A and B depend on the rate. The states keep their meaning and order, so C, D
            // and the ids must come through unchanged.
            EXPECT_EQ(d.C[static_cast<size_t>(i)], a.model.C[static_cast<size_t>(i)]);
            EXPECT_EQ(d.ids[static_cast<size_t>(i)], a.model.ids[static_cast<size_t>(i)]);
        }
        EXPECT_EQ(d.D, a.model.D);
        for (double f : {20.0, 250.0, 1000.0, 2400.0, 9000.0, 20000.0}) {
            // The bilinear transform bends the frequency axis: the discrete model at f behaves
            // like the continuous one at this higher frequency. At a rate of 88200, 20000 Hz
            // corresponds to about 24.2 kHz, so comparing at the same f would fail.
            const double warped = rate / M_PI * std::tan(M_PI * f / rate);
            const Complex expected = qrn::response(compiled.model, warped);
            const Complex got = discreteResponse(d, f, rate);
            EXPECT_NEAR(std::abs(got - expected), 0.0, 1e-9 * std::abs(expected)) << "rate " << rate << " f " << f;
        }
    }
}

TEST(ModelDiscretisation, StatelessModelCopiesOnlyTheFeedthrough)
{
    qrn::FixedModel model;
    model.n = 0;
    model.D = 0.375;
    // The two fill values tell the outcomes apart: A[0] would be 7 if the matrix were copied, and
    // stays -1 when discretize leaves it alone. With n = 0 the entries of A carry no meaning.
    model.A.fill(7.0);
    qrn::FixedModel d;
    d.A.fill(-1.0);
    qrn::discretize(model, 48000.0, d);
    EXPECT_EQ(d.n, 0);
    EXPECT_EQ(d.D, 0.375);
    EXPECT_EQ(d.A[0], -1.0);
}

}  // namespace
