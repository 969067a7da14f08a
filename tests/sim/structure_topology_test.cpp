/*
 * Checks how qrn::buildStructure turns a schematic and its setup into a reduced network: which
 * components count as used, how series parts merge, which terminals remain and where the output is
 * read. Each test adds components in a fixed order, because the expected ids and used flags depend
 * on their indices. The ids expected here are twice the component index, plus one for a capacitor.
 * The last test compares the reduced conductances with a reduction worked out by hand, and the one
 * before it requires that turning knobs leaves the structure alone.
 */
#include "sim/structure.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/sim/model_test_circuits.h"

namespace {

using qrn::Taper;
using qrn::testing::CircuitBuilder;

// R1 feeds node a; S1 connects a to the output (position 1), to x (position 2) or to nothing
// (position 3). C1 loads the output, L1 node a; R2 hangs on an openable wire, R3 dangles from the
// output and C2 from x.
struct SwitchedCircuit {
    CircuitBuilder c;
    // Index of the openable wire in Setup::openWires; it stays -1 until the constructor adds the
    // wire.
    int wire = -1;

    // The numbers beside the calls are component indices, and the tables below rely on them: C1 at
    // 2 gives id 5, L1 at 5 gives 10 and C2 at 6 gives 13. Inserting a part in the middle would
    // shift both the ids and the used flags.
    SwitchedCircuit()
    {
        c.resistor("R1", "in", "a", 1000);                  // 0
        c.switchComponent("S1", "a", {"out", "x", ""}, 0);  // 1
        c.capacitor("C1", "out", "gnd", 1e-7);              // 2
        c.resistor("R2", "y", "gnd", 1000);                 // 3
        c.resistor("R3", "out", "d", 1000);                 // 4
        c.inductor("L1", "a", "gnd", 0.1);                  // 5
        c.capacitor("C2", "x", "gnd", 1e-8);                // 6
        wire = c.wire("out", "y", true);
    }
};

// Keeps the order of reactiveElements, so comparing two results checks the order as well as the
// ids.
std::vector<int> idsOf(const qrn::Structure& s)
{
    std::vector<int> ids;
    for (const auto& r : s.reactiveElements) ids.push_back(r.id);
    return ids;
}

TEST(StructureTopology, UsedComponentsAndStateIdsFollowSwitchAndWires)
{
    struct Case {
        const char* name;
        int position;
        bool wireClosed;
        std::vector<bool> used;
        std::vector<int> ids;
        bool outputSilent;
    };
    // Closing the wire at position 1 changes one flag, that of R2, which then loads the output. S1
    // at index 1 and the dangling R3 at index 4 stay unused in all four rows. At position 2 the
    // capacitor C1 drops out and C2 takes its place, so the ids go from 5, 10 to 10, 13.
    const Case cases[] = {
        {"position 1, wire open", 1, false, {true, false, true, false, false, true, false}, {5, 10}, false},
        {"position 1, wire closed", 1, true, {true, false, true, true, false, true, false}, {5, 10}, false},
        // The output keeps only C1 to ground: a bridge outside the signal block, through which the
        // output takes the ground's voltage.
        {"position 2", 2, false, {true, false, false, false, false, true, true}, {10, 13}, true},
        {"open contact", 3, false, {true, false, false, false, false, true, false}, {10}, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        SwitchedCircuit circuit;
        qrn::Setup st = circuit.c.setup();
        st.switches[0] = test.position;
        // The setup stores open wires while the table states closed ones, hence the negation.
        st.openWires[static_cast<size_t>(circuit.wire)] = !test.wireClosed;
        const auto s = qrn::buildStructure(circuit.c.s, st);
        ASSERT_TRUE(s->ok) << s->error;
        EXPECT_EQ(s->switchPositions[0], test.position);
        EXPECT_EQ(s->usedComponents, test.used);
        EXPECT_EQ(idsOf(*s), test.ids);
        // Silent and isolated are different things: even at the open contact C1 still ties the
        // output to ground, so its voltage is defined as zero.
        EXPECT_FALSE(s->outputIsolated);
        EXPECT_EQ(s->outputScale, test.outputSilent ? 0.0 : 1.0);
        EXPECT_EQ(s->outputTerminal == -1, test.outputSilent);
    }
}

TEST(StructureTopology, PotWithFloatingWiperIsOneResistorOfTwoTracks)
{
    // Nothing else meets the wiper, so the two tracks carry the same current and form one branch
    // from the input to the output. Both follow knob slot 3, one of them reversed.
    CircuitBuilder c;
    c.resistor("R1", "out", "gnd", 1000);
    c.pot("P1", "in", "w", "out", 50000, Taper::log10A, 3);
    const auto s = qrn::buildStructure(c.s, c.setup());
    ASSERT_TRUE(s->ok) << s->error;
    ASSERT_EQ(s->variableResistors.size(), 1u);
    const auto& var = s->variableResistors[0];
    EXPECT_EQ(var.termCount, 2);
    // No fixed resistor lies in series with the pot, so the branch has nothing to add to its two
    // tracks.
    EXPECT_EQ(var.fixedOhms, 0.0);
    EXPECT_EQ(var.nodeA, s->sourceTerminal);
    EXPECT_EQ(var.nodeB, s->outputTerminal);
    EXPECT_FALSE(var.terms[0].reversed);
    EXPECT_TRUE(var.terms[1].reversed);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(var.terms[k].slot, 3);
        EXPECT_EQ(var.terms[k].taper, Taper::log10A);
        EXPECT_EQ(var.terms[k].ohms, 50000.0);
    }
    EXPECT_TRUE(s->usedComponents[1]);
}

TEST(StructureTopology, RheostatInSeriesWithLAndCBecomesInductorResistorCapacitor)
{
    CircuitBuilder c;
    c.capacitor("C1", "b", "out", 1e-7);               // 0
    c.pot("P1", "a", "a", "b", 10000, Taper::lin, 0);  // 1: wiper tied to pin 1
    c.inductor("L1", "in", "a", 0.05);                 // 2
    c.resistor("R1", "out", "gnd", 1000);              // 3
    const auto s = qrn::buildStructure(c.s, c.setup());
    ASSERT_TRUE(s->ok) << s->error;
    ASSERT_EQ(s->reactiveElements.size(), 2u);
    // The elements come in the order of their ids, not of their place in the circuit: the
    // capacitor is component 0 and comes first, although the inductor is nearer the input.
    const auto& cap = s->reactiveElements[0];
    const auto& ind = s->reactiveElements[1];
    EXPECT_TRUE(cap.isCapacitor);
    EXPECT_EQ(cap.id, 1);
    EXPECT_FALSE(ind.isCapacitor);
    EXPECT_EQ(ind.id, 4);
    ASSERT_EQ(s->variableResistors.size(), 1u);
    const auto& var = s->variableResistors[0];
    // Tying the wiper to pin 1 shorts the first track, which leaves a single term.
    ASSERT_EQ(var.termCount, 1);
    EXPECT_TRUE(var.terms[0].reversed) << "only the wiper-to-pin-3 track is left";
    // From the input: inductor, then the variable resistor, then the capacitor to the output.
    EXPECT_EQ(ind.nodeA, s->sourceTerminal);
    EXPECT_EQ(ind.nodeB, var.nodeA);
    EXPECT_EQ(var.nodeB, cap.nodeA);
    EXPECT_EQ(cap.nodeB, s->outputTerminal);
    // The series chain needs a terminal at each joint between different kinds of element: the
    // input, inductor to resistor, resistor to capacitor, and the output. Ground is not counted.
    EXPECT_EQ(s->terminalCount, 4);
}

TEST(StructureTopology, SeriesReactancesMergeUnderTheSmallestIndex)
{
    CircuitBuilder c;
    c.resistor("R1", "out", "gnd", 1000);     // 0
    c.capacitor("C1", "m", "out", 2e-7);      // 1
    c.capacitor("C2", "in", "m", 3e-7);       // 2
    c.inductor("L1", "in", "p", 0.01, 2.0);   // 3
    c.inductor("L2", "p", "out", 0.03, 3.0);  // 4
    const auto s = qrn::buildStructure(c.s, c.setup());
    ASSERT_TRUE(s->ok) << s->error;
    ASSERT_EQ(s->reactiveElements.size(), 2u);
    // C1 and C2 have indices 1 and 2, and the merged capacitor takes the smaller: 2 * 1 + 1 = 3.
    // The inductors at 3 and 4 become id 6 in the same way.
    EXPECT_EQ(s->reactiveElements[0].id, 3);
    // In series the reciprocals add, so 2e-7 and 3e-7 give 1.2e-7 F. The tolerance of 1e-22 allows
    // only a few rounding steps at that size.
    EXPECT_NEAR(s->reactiveElements[0].value, 1.0 / (1.0 / 2e-7 + 1.0 / 3e-7), 1e-22);
    EXPECT_EQ(s->reactiveElements[1].id, 6);
    // Inductances in series add: 0.01 + 0.03 = 0.04 H.
    EXPECT_NEAR(s->reactiveElements[1].value, 0.04, 1e-15);
    // The winding resistances of 2 and 3 ohms are fixed, so they must not appear as a variable
    // resistor.
    EXPECT_TRUE(s->variableResistors.empty());
    // Merging drops no component from the used list: C2 and L2 still count although their ids are
    // gone.
    for (bool used : s->usedComponents) EXPECT_TRUE(used);
}

TEST(StructureTopology, OutputThatCarriesNoSignal)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because none of the lambdas captures anything.
        void (*wireOutput)(CircuitBuilder&);
        bool isolated;
    };
    const Case cases[] = {
        {"output wired to nothing", [](CircuitBuilder&) {}, true},
        {"output wired to ground", [](CircuitBuilder& c) { c.wire("out", "gnd"); }, false},
        {"output through a dangling resistor to nothing", [](CircuitBuilder& c) { c.resistor("RX", "out", "z", 10); },
         true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        CircuitBuilder c;
        c.resistor("R1", "in", "a", 1000);
        c.capacitor("C1", "a", "gnd", 1e-7);
        test.wireOutput(c);
        const auto s = qrn::buildStructure(c.s, c.setup());
        ASSERT_TRUE(s->ok) << s->error;
        // The output wired to ground has a known voltage of zero and is not isolated; the other
        // two have no path to the circuit. All three end with terminal -1 and scale 0.
        EXPECT_EQ(s->outputIsolated, test.isolated);
        EXPECT_EQ(s->outputTerminal, -1);
        EXPECT_EQ(s->outputScale, 0.0);
    }
}

TEST(StructureTopology, OutputHangingThroughAResistorTakesItsNodeVoltage)
{
    CircuitBuilder c;
    c.resistor("R1", "in", "a", 1000);
    c.capacitor("C1", "a", "gnd", 1e-7);
    // Nothing loads the output, so no current flows through RX and there is no voltage drop across
    // it, whatever its resistance.
    c.resistor("RX", "a", "out", 4700);
    const auto s = qrn::buildStructure(c.s, c.setup());
    ASSERT_TRUE(s->ok) << s->error;
    EXPECT_FALSE(s->outputIsolated);
    EXPECT_EQ(s->outputScale, 1.0);
    ASSERT_EQ(s->reactiveElements.size(), 1u);
    // The output is read straight from node a, the capacitor's upper end, and RX is therefore
    // reported as unused.
    EXPECT_EQ(s->outputTerminal, s->reactiveElements[0].nodeA);
    EXPECT_FALSE(s->usedComponents[2]);
}

TEST(StructureTopology, KnobPositionsNeverChangeTheStructure)
{
    CircuitBuilder c;
    c.pot("P1", "in", "out", "gnd", 10000, Taper::revlog10A, 0);
    c.capacitor("C1", "out", "x", 1e-8);
    c.resistor("R1", "x", "gnd", 2200);
    qrn::Setup a = c.setup(600, 100000);
    qrn::Setup b = a;
    // The two setups differ in the knobs alone. The pot is on slot 0, so 0.9 is the value that
    // could alter this circuit.
    b.knobs = {0.9, 0.1, 0.3, 1.0, 0.0, 0.7};
    const auto sa = qrn::buildStructure(c.s, a);
    const auto sb = qrn::buildStructure(c.s, b);
    ASSERT_TRUE(sa->ok && sb->ok);
    // Compared exactly, without a tolerance: the fixed conductances must not depend on a knob even
    // by a rounding step.
    EXPECT_EQ(sa->conductance, sb->conductance);
    EXPECT_EQ(sa->terminalCount, sb->terminalCount);
    ASSERT_EQ(sa->variableResistors.size(), sb->variableResistors.size());
    EXPECT_EQ(idsOf(*sa), idsOf(*sb));
}

TEST(StructureTopology, KronReductionMatchesTheFullResistiveNetwork)
{
    // A bridged-T of fixed resistors between the source and a capacitor: its internal nodes are
    // eliminated, and the reduced conductance must equal the Schur complement of the full matrix.
    CircuitBuilder c;
    c.resistor("R1", "in", "p", 1000);
    c.resistor("R2", "p", "out", 2200);
    c.resistor("R3", "in", "out", 4700);
    c.resistor("R4", "p", "q", 330);
    c.resistor("R5", "q", "gnd", 680);
    c.resistor("R6", "q", "out", 1500);
    c.capacitor("C1", "out", "gnd", 1e-7);
    const auto s = qrn::buildStructure(c.s, c.setup());
    ASSERT_TRUE(s->ok) << s->error;
    // The index arithmetic below assumes a 2 by 2 matrix, so any other terminal count has to stop
    // the test here.
    ASSERT_EQ(s->terminalCount, 2);  // in and out; p and q are internal

    // Full matrix over in, out, p, q with the 1e-12 S leaks, reduced by hand.
    const double g1 = 1 / 1000.0, g2 = 1 / 2200.0, g3 = 1 / 4700.0, g4 = 1 / 330.0, g5 = 1 / 680.0, g6 = 1 / 1500.0,
                 leak = 1e-12;
    // A diagonal entry sums what meets at its node, so the output has R2, R3 and R6. C1 is left
    // out as a reactive element. The leaks matter: 1e-12 is a thousand times the tolerance used
    // below.
    const double gtt[2][2] = {{g1 + g3 + leak, -g3}, {-g3, g2 + g3 + g6 + leak}};
    const double gti[2][2] = {{-g1, 0}, {-g2, -g6}};
    // R5 runs to ground, so it appears only on the diagonal of q.
    const double gii[2][2] = {{g1 + g2 + g4 + leak, -g4}, {-g4, g4 + g5 + g6 + leak}};
    const double det = gii[0][0] * gii[1][1] - gii[0][1] * gii[1][0];
    const double inv[2][2] = {{gii[1][1] / det, -gii[0][1] / det}, {-gii[1][0] / det, gii[0][0] / det}};
    const int in = s->sourceTerminal, out = s->outputTerminal;
    // The test does not assume which terminal is numbered first; it maps its own order of input,
    // then output onto the structure's numbering.
    const int order[2] = {in, out};
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 2; ++k) {
            double expected = gtt[r][k];
            // Subtracts Gti * inverse(Gii) * transpose(Gti). The full matrix is symmetric, so
            // gti[k][j] serves as the transposed factor.
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j) expected -= gti[r][i] * inv[i][j] * gti[k][j];
            EXPECT_NEAR(s->conductance[static_cast<size_t>(order[r] * 2 + order[k])], expected, 1e-15) << r << "," << k;
        }
}

}  // namespace
