#include "sim/curve.h"
#include "sim/model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <string>
#include <vector>

#include "tests/sim/model_test_circuits.h"

namespace {

using qrn::Taper;
using qrn::testing::CircuitBuilder;
using qrn::testing::levelDb;
using qrn::testing::phaseDifference;
using Complex = std::complex<double>;

constexpr double kLeak = 1e-12;  // the simulation's conductance from every node to ground

Complex parallel(Complex a, Complex b) { return a * b / (a + b); }
Complex jw(double f) { return Complex(0.0, 2 * M_PI * f); }
// A shunt impedance with the node's leak beside it.
Complex withLeak(Complex z) { return 1.0 / (1.0 / z + kLeak); }

struct Analytic {
    std::string name;
    std::function<void(CircuitBuilder&)> draw;
    double source;
    double load;  // infinity for none
    double knob;
    std::function<Complex(double)> h;
};

void expectCurveMatches(const CircuitBuilder& c, const qrn::Setup& st, const std::function<Complex(double)>& h)
{
    const std::vector<double>& grid = qrn::curveFrequencies();
    const qrn::Curve curve = qrn::curve(c.s, st, grid);
    ASSERT_TRUE(curve.ok) << curve.error;
    ASSERT_EQ(curve.magnitudes.size(), grid.size());
    for (size_t i = 0; i < grid.size(); i += 3) {
        const Complex expected = h(grid[i]);
        const double level = levelDb(expected);
        EXPECT_NEAR(curve.magnitudes[i], level, 1e-6) << "at " << grid[i] << " Hz";
        if (level > -120.0) {
            EXPECT_NEAR(phaseDifference(curve.phases[i], std::arg(expected) * 180 / M_PI), 0.0, 1e-6)
                << "at " << grid[i] << " Hz";
        }
    }
}

TEST(CircuitResponse, SmallCircuitsMatchTheirClosedForms)
{
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<Analytic> cases = {
        {"RC low-pass, ideal source",
         [](CircuitBuilder& c) {
             c.resistor("R1", "in", "out", 1000);
             c.capacitor("C1", "out", "gnd", 1e-7);
         },
         0.0, inf, 0.0,
         [](double f) {
             const Complex shunt = withLeak(1.0 / (jw(f) * 1e-7));
             return shunt / (1000.0 + shunt);
         }},
        {"RC low-pass between 600 ohm source and 10k load",
         [](CircuitBuilder& c) {
             c.resistor("R1", "in", "out", 2200);
             c.capacitor("C1", "out", "gnd", 2.2e-8);
         },
         600.0, 10000.0, 0.0,
         [](double f) {
             const Complex shunt = withLeak(parallel(1.0 / (jw(f) * 2.2e-8), 10000.0));
             return shunt / (600.0 + 2200.0 + shunt);
         }},
        {"RC high-pass",
         [](CircuitBuilder& c) {
             c.capacitor("C1", "in", "out", 4.7e-8);
             c.resistor("R1", "out", "gnd", 3300);
         },
         0.0, inf, 0.0,
         [](double f) {
             const Complex shunt = withLeak(3300.0);
             return shunt / (1.0 / (jw(f) * 4.7e-8) + shunt);
         }},
        {"series LC band-pass into a resistor",
         [](CircuitBuilder& c) {
             c.inductor("L1", "in", "m", 0.01);
             c.capacitor("C1", "m", "out", 1e-6);
             c.resistor("R1", "out", "gnd", 100);
         },
         0.0, inf, 0.0,
         [](double f) {
             const Complex shunt = withLeak(100.0);
             return shunt / (jw(f) * 0.01 + 1.0 / (jw(f) * 1e-6) + shunt);
         }},
        {"series LC notch to ground",
         [](CircuitBuilder& c) {
             c.resistor("R1", "in", "out", 1000);
             c.inductor("L1", "out", "m", 0.1);
             c.capacitor("C1", "m", "gnd", 1e-7);
         },
         0.0, inf, 0.0,
         [](double f) {
             // Near the notch the shunt is a small difference, so the leak at the L-C junction
             // shows in the phase.
             const Complex shunt = withLeak(jw(f) * 0.1 + withLeak(1.0 / (jw(f) * 1e-7)));
             return shunt / (1000.0 + shunt);
         }},
        {"inductor with winding resistance",
         [](CircuitBuilder& c) {
             c.inductor("L1", "in", "out", 0.05, 12.0);
             c.resistor("R1", "out", "gnd", 220);
         },
         0.0, inf, 0.0,
         [](double f) {
             const Complex shunt = withLeak(220.0);
             return shunt / (jw(f) * 0.05 + 12.0 + shunt);
         }},
        {"divider with source and load",
         [](CircuitBuilder& c) {
             c.resistor("R1", "in", "out", 10000);
             c.resistor("R2", "out", "gnd", 4700);
         },
         600.0, 10000.0, 0.0,
         [](double) {
             const Complex shunt = withLeak(parallel(4700.0, 10000.0));
             return shunt / (600.0 + 10000.0 + shunt);
         }},
    };

    // A 10 k pot as a level control into a 10 k load at several rotations: the pin-1 section takes
    // the taper's fraction of the track, the other section the rest, neither below 1 ohm.
    struct PotPoint {
        Taper taper;
        double rotation;
        double fraction;
    };
    const PotPoint pots[] = {
        {Taper::lin, 0.0, 0.0},         {Taper::lin, 0.25, 0.25},       {Taper::lin, 0.75, 0.75},
        {Taper::lin, 1.0, 1.0},         {Taper::log10A, 0.25, 0.05},    {Taper::log10A, 0.5, 0.1},
        {Taper::log10A, 0.75, 0.55},    {Taper::revlog10A, 0.25, 0.45}, {Taper::revlog10A, 0.5, 0.9},
        {Taper::revlog10A, 0.75, 0.95},
    };
    for (const PotPoint& p : pots) {
        const double upper = std::max(10000.0 * p.fraction, 1.0);
        const double lower = std::max(10000.0 * (1.0 - p.fraction), 1.0);
        cases.push_back({"pot taper " + std::to_string(static_cast<int>(p.taper)) + " at " + std::to_string(p.rotation),
                         [taper = p.taper](CircuitBuilder& c) { c.pot("P1", "in", "out", "gnd", 10000, taper, 0); },
                         150.0, 10000.0, p.rotation,
                         [upper, lower](double) {
                             const Complex shunt = withLeak(parallel(lower, 10000.0));
                             return shunt / (150.0 + upper + shunt);
                         }});
    }

    for (const Analytic& test : cases) {
        SCOPED_TRACE(test.name);
        CircuitBuilder c;
        test.draw(c);
        qrn::Setup st = c.setup(test.source, test.load);
        st.knobs[0] = test.knob;
        expectCurveMatches(c, st, test.h);
    }
}

// Independent nodal analysis of the full network (every node kept, ideal source at "in"), for
// comparing with the reduced structure.
struct FullNetwork {
    struct Element {
        int a, b;  // -1 = ground
        std::function<Complex(double)> admittance;
    };
    int nodes = 0;  // node 0 is the input
    int output = 0;
    std::vector<Element> elements;

    Complex response(double f) const
    {
        const int n = nodes - 1;  // unknowns: nodes 1..nodes-1
        std::vector<Complex> y(static_cast<size_t>(n * (n + 1)), 0.0);
        auto at = [&](int r, int k) -> Complex& { return y[static_cast<size_t>(r * (n + 1) + k)]; };
        for (int i = 0; i < n; ++i) at(i, i) += kLeak;
        for (const Element& e : elements) {
            const Complex g = e.admittance(f);
            for (int side = 0; side < 2; ++side) {
                const int p = side == 0 ? e.a : e.b;
                const int q = side == 0 ? e.b : e.a;
                if (p <= 0)
                    continue;  // ground or the driven input: no equation
                at(p - 1, p - 1) += g;
                if (q == 0)
                    at(p - 1, n) += g;  // input voltage 1 moved to the right-hand side
                else if (q > 0)
                    at(p - 1, q - 1) -= g;
            }
        }
        for (int col = 0; col < n; ++col) {
            int p = col;
            for (int i = col + 1; i < n; ++i)
                if (std::abs(at(i, col)) > std::abs(at(p, col)))
                    p = i;
            for (int k = 0; k <= n; ++k) std::swap(at(col, k), at(p, k));
            for (int i = 0; i < n; ++i)
                if (i != col) {
                    const Complex m = at(i, col) / at(col, col);
                    for (int k = col; k <= n; ++k) at(i, k) -= m * at(col, k);
                }
        }
        return at(output - 1, n) / at(output - 1, output - 1);
    }
};

TEST(CircuitResponse, ReducedNetworkMatchesTheFullNetwork)
{
    // Bridged-T of resistors (two internal nodes) into an LC section with a series chain:
    //   in -R1- p -R2- out, in -R3- out, p -R4- q -R5- gnd, q -R6- out,
    //   out -L1(dcr 8)- s -C1- gnd, out -C2- gnd.
    CircuitBuilder c;
    c.resistor("R1", "in", "p", 1000);
    c.resistor("R2", "p", "out", 2200);
    c.resistor("R3", "in", "out", 4700);
    c.resistor("R4", "p", "q", 330);
    c.resistor("R5", "q", "gnd", 680);
    c.resistor("R6", "q", "out", 1500);
    c.inductor("L1", "out", "s", 0.02, 8.0);
    c.capacitor("C1", "s", "gnd", 4.7e-7);
    c.capacitor("C2", "out", "gnd", 1e-8);

    FullNetwork full;
    enum { in = 0, p = 1, q = 2, out = 3, s = 4, l = 5, gnd = -1 };
    full.nodes = 6;
    full.output = out;
    auto r = [](double ohms) { return [ohms](double) { return Complex(1.0 / ohms); }; };
    full.elements = {
        {in, p, r(1000)},
        {p, out, r(2200)},
        {in, out, r(4700)},
        {p, q, r(330)},
        {q, gnd, r(680)},
        {q, out, r(1500)},
        {out, l, [](double f) { return 1.0 / (jw(f) * 0.02); }},
        {l, s, r(8.0)},
        {s, gnd, [](double f) { return jw(f) * 4.7e-7; }},
        {out, gnd, [](double f) { return jw(f) * 1e-8; }},
    };
    expectCurveMatches(c, c.setup(), [&full](double f) { return full.response(f); });
}

TEST(CircuitResponse, SameCircuitDrawnTwoWaysRespondsAlike)
{
    // One drawing has the series R, L and C as separate parts in one order with a split resistor;
    // the other draws them in the reverse order as single parts. Merging the chain must make both
    // the same network.
    CircuitBuilder a;
    a.resistor("R1", "in", "x1", 470);
    a.inductor("L1", "x1", "x2", 0.03);
    a.resistor("R2", "x2", "x3", 330);
    a.capacitor("C1", "x3", "out", 2.2e-7);
    a.resistor("R3", "out", "gnd", 1000);
    a.capacitor("C2", "out", "gnd", 1e-8);

    CircuitBuilder b;
    b.capacitor("C1", "in", "y1", 2.2e-7);
    b.inductor("L1", "y1", "y2", 0.03, 800.0);  // the 800 ohm as winding resistance
    b.resistor("R3", "out", "gnd", 1000);
    b.capacitor("C2", "out", "gnd", 1e-8);
    b.wire("y2", "out");

    const qrn::Curve ca = qrn::curve(a.s, a.setup(600, 47000), qrn::curveFrequencies());
    const qrn::Curve cb = qrn::curve(b.s, b.setup(600, 47000), qrn::curveFrequencies());
    ASSERT_TRUE(ca.ok && cb.ok);
    for (size_t i = 0; i < ca.magnitudes.size(); ++i) {
        EXPECT_NEAR(ca.magnitudes[i], cb.magnitudes[i], 1e-6) << ca.frequencies[i];
        EXPECT_NEAR(ca.phases[i], cb.phases[i], 1e-6) << ca.frequencies[i];
    }
}

}  // namespace
