#include "sim/switch_frequency.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

#include "core/schematic.h"
#include "core/setup.h"
#include "sim/curve.h"
#include "tests/sim/model_test_circuits.h"

namespace {

using qrn::Taper;
using qrn::testing::CircuitBuilder;

struct Answers {
    std::vector<double> frequencies;  // switch 1 positions 1..3, then switch 2 positions 1..2
    std::vector<bool> activity;

    bool operator==(const Answers&) const = default;
};

// A bell whose capacitor S1 selects (peak of P1), beside a high shelf whose capacitor S2 selects
// (3 dB corner of P2): both measuring paths and the activity scan on one description.
qrn::Schematic sharedCircuit()
{
    CircuitBuilder b;
    b.resistor("R1", "in", "out", 1e3);
    const int p1 = b.pot("P1", "out", "a", "a", 10e3, Taper::lin, 0, 0.0);
    b.inductor("L1", "a", "b", 1.0);
    b.switchComponent("S1", "b", {"c1", "c2", "c3"}, 0, 1);
    b.capacitor("C1", "c1", "gnd", 100e-9);
    b.capacitor("C2", "c2", "gnd", 47e-9);
    b.capacitor("C3", "c3", "gnd", 22e-9);
    b.switchComponent("S2", "out", {"x1", "x2"}, 1, 1);
    b.capacitor("C4", "x1", "y", 10e-9);
    b.capacitor("C5", "x2", "y", 4.7e-9);
    const int p2 = b.pot("P2", "y", "gnd", "gnd", 1e6, Taper::lin, 1, 1.0);
    qrn::FrequencyDef bell;
    bell.method = 1;
    bell.potSettings = {{p1, 1.0}};
    b.s.controls[static_cast<std::size_t>(b.s.switchControl(0))].frequency = bell;
    qrn::FrequencyDef corner;
    corner.method = 3;
    corner.potSettings = {{p2, 0.001}};
    b.s.controls[static_cast<std::size_t>(b.s.switchControl(1))].frequency = corner;
    return b.s;
}

Answers answer(const qrn::Schematic& s, const qrn::Setup& setup)
{
    Answers a;
    for (int position = 1; position <= 3; ++position)
        a.frequencies.push_back(qrn::switchFrequency(s, setup, 0, position));
    for (int position = 1; position <= 2; ++position)
        a.frequencies.push_back(qrn::switchFrequency(s, setup, 1, position));
    a.activity = qrn::controlActivity(s, setup);
    return a;
}

TEST(SwitchFrequencyThreads, ConcurrentCallsOnOneDescriptionAgreeWithASerialRun)
{
    // The worker thread and the message thread (the dossier, the response curves) share the
    // immutable description and race on the first use of the frequency grids; the threads start
    // together so that those first calls really are concurrent.
    const qrn::Schematic s = sharedCircuit();
    qrn::Setup setup = qrn::defaultSetup(s);
    setup.load = 1e6;

    constexpr int kThreads = 4;
    constexpr int kRounds = 2;
    std::vector<std::vector<Answers>> results(kThreads);
    std::vector<std::vector<double>> curves(kThreads);
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int round = 0; round < kRounds; ++round) {
                results[static_cast<std::size_t>(t)].push_back(answer(s, setup));
                // The response view draws curves on the message thread at the same time.
                curves[static_cast<std::size_t>(t)] = qrn::curve(s, setup, qrn::curveFrequencies()).magnitudes;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    const Answers serial = answer(s, setup);
    ASSERT_EQ(serial.frequencies.size(), 5u);
    for (double f : serial.frequencies) EXPECT_GT(f, 0.0) << "every position of the fixture shows a frequency";
    const std::vector<double> serialCurve = qrn::curve(s, setup, qrn::curveFrequencies()).magnitudes;
    for (int t = 0; t < kThreads; ++t) {
        for (const Answers& a : results[static_cast<std::size_t>(t)]) EXPECT_EQ(a, serial) << "thread " << t;
        EXPECT_EQ(curves[static_cast<std::size_t>(t)], serialCurve) << "thread " << t;
    }
}

}  // namespace
