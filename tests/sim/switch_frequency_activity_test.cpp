#include "sim/switch_frequency.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/schematic.h"
#include "core/setup.h"
#include "tests/sim/model_test_circuits.h"

namespace {

using qrn::Taper;
using qrn::testing::CircuitBuilder;

// Controls in the order they are created:
//   0 P1 (knob 1): shapes the response directly.
//   1 P2 (knob 2): hangs on a point that an openable wire, open by default, joins to the output.
//   2 S1 (switch 1): puts C3 (through a wire from its contact) or P3 with L1 across the output.
//   3 P3 (knob 3): carries signal only at S1's position 2.
//   4 S2 (switch 2): switches a resistor that leads nowhere.
//   5 P4 (knob 4): in series with P5 across the output; at P5's 10 MΩ it moves the level by far
//     less than 0.01 dB, at P5's other end by decibels.
//   6 P5 (knob 5).
struct Fixture {
    CircuitBuilder b;
    int sideWire = -1;
    int inputShort = -1;

    Fixture()
    {
        b.resistor("R1", "in", "out", 1e3);
        b.pot("P1", "out", "a", "a", 10e3, Taper::lin, 0, 0.5);
        b.capacitor("C1", "a", "gnd", 100e-9);
        sideWire = b.wire("out", "p", true);
        b.pot("P2", "p", "q", "q", 10e3, Taper::lin, 1, 0.5);
        b.capacitor("C2", "q", "gnd", 47e-9);
        b.switchComponent("S1", "out", {"s1", "s2"}, 0, 1);
        b.wire("s1", "s1b");
        b.capacitor("C3", "s1b", "gnd", 22e-9);
        b.pot("P3", "s2", "t", "t", 10e3, Taper::lin, 2, 0.5);
        b.inductor("L1", "t", "gnd", 0.1);
        b.switchComponent("S2", "g", {"g1", "g2"}, 1, 1);
        b.resistor("R9", "g1", "h", 1e3);
        b.pot("P4", "out", "m", "m", 10e3, Taper::lin, 3, 0.5);
        b.pot("P5", "m", "gnd", "gnd", 1e7, Taper::lin, 4, 1.0);
        inputShort = b.wire("in", "gnd", true);
    }
};

TEST(SwitchFrequencyActivity, FlagsFollowWhatCarriesSignal)
{
    Fixture f;
    struct Case {
        const char* name;
        std::function<void(qrn::Setup&)> edit;
        std::vector<bool> expected;
    };
    const std::vector<Case> cases = {
        // P4 does nothing audible at P5's current 10 MΩ, but P5 can be turned to where it does.
        {"defaults: P2 cut off by its open wire, P3 by S1, S2 leads nowhere, P4 masked by P5",
         [](qrn::Setup&) {},
         {true, false, true, false, false, true, true}},
        {"side wire closed",
         [&](qrn::Setup& s) { s.openWires[static_cast<std::size_t>(f.sideWire)] = false; },
         {true, true, true, false, false, true, true}},
        {"S1 at position 2", [](qrn::Setup& s) { s.switches[0] = 2; }, {true, false, true, true, false, true, true}},
        {"S1 with every position disabled",
         [](qrn::Setup& s) {
             s.disabled[0] = {true, true};
         },
         {true, false, false, false, false, true, true}},
        // Position 2 alone still reaches P3, which carries signal there.
        {"S1 with position 1 disabled",
         [](qrn::Setup& s) {
             s.disabled[0] = {true, false};
         },
         {true, false, true, true, false, true, true}},
    };
    for (const Case& c : cases) {
        qrn::Setup setup = f.b.setup(0.0, 1e6);
        c.edit(setup);
        EXPECT_EQ(qrn::controlActivity(f.b.s, setup), c.expected) << c.name;
    }
}

TEST(SwitchFrequencyActivity, CircuitThatDoesNotBuildReportsEveryControlActive)
{
    Fixture f;
    qrn::Setup setup = f.b.setup(0.0, 1e6);
    // An ideal source straight into ground.
    setup.openWires[static_cast<std::size_t>(f.inputShort)] = false;
    EXPECT_EQ(qrn::controlActivity(f.b.s, setup), std::vector<bool>(7, true));
}

TEST(SwitchFrequencyActivity, LinkedFollowerUsesItsLeadersDisabledPositions)
{
    // S2 follows S1 and selects between a capacitor that carries signal (position 1) and an open
    // contact (position 2). With S1's position 1 disabled, the follower has only its dead
    // position left, whatever its own bits say.
    CircuitBuilder b;
    b.resistor("R1", "in", "out", 1e3);
    b.capacitor("C1", "out", "gnd", 100e-9);
    b.switchComponent("S1", "out", {"x1", "x2"}, 0, 1);
    b.resistor("R2", "x1", "gnd", 1e3);
    b.resistor("R3", "x2", "gnd", 2e3);
    b.switchComponent("S2", "out", {"y1", ""}, 1, 1);
    b.capacitor("C2", "y1", "gnd", 47e-9);
    b.s.links.push_back({0, 1, true});

    qrn::Setup setup = b.setup(0.0, 1e6);
    setup.disabled[0] = {true, false};
    setup.disabled[1] = {false, false};
    EXPECT_EQ(qrn::controlActivity(b.s, setup), (std::vector<bool>{true, false}));
    setup.links[0] = false;
    EXPECT_EQ(qrn::controlActivity(b.s, setup), (std::vector<bool>{true, true}));
}

}  // namespace
