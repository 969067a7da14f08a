/*
 * Builds small circuits that sit on either side of each limit of qrn::buildStructure and checks
 * the verdict, the exact French message and what a refused structure still carries. A table pairs
 * each circuit with its expected text, and one loop builds them all, each from a fresh
 * CircuitBuilder and Setup. The helper functions add the components first and take the setup last,
 * so later changes to the setup must follow that call. Two further tests cover the switch
 * positions of a refused structure and records with missing or out-of-range indices.
 */
#include "sim/structure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "tests/sim/model_test_circuits.h"

namespace {

using qrn::Taper;
using qrn::testing::CircuitBuilder;

// The text is also the expected verdict: an empty one demands ok with an empty error, any other
// demands a refusal with exactly that message.
struct Refusal {
    const char* name;
    std::function<void(CircuitBuilder&, qrn::Setup&)> make;
    std::string text;  // empty: the circuit must build
};

// The zero passed to setup makes the source ideal, which the refusal depends on: the same wire is
// accepted once the source has a resistance.
void shortedInput(CircuitBuilder& c, qrn::Setup& st)
{
    c.wire("in", "gnd");
    c.resistor("R1", "in", "out", 1000);
    st = c.setup(0.0);
}

// Both capacitors join the same two nodes, so their voltages cannot be independent states. The
// message names C2, the later one, as the part that closes the loop.
void capacitorsInParallel(CircuitBuilder& c, qrn::Setup& st)
{
    c.resistor("R1", "in", "out", 1000);
    c.capacitor("C1", "out", "gnd", 1e-7);
    c.capacitor("C2", "out", "gnd", 2e-7);
    st = c.setup();
}

// With a source of 0 ohms, C1 and the source form a loop with no resistance in it; 600 ohms breaks
// that loop and the same circuit builds.
void capacitorAcrossSource(CircuitBuilder& c, qrn::Setup& st, double source)
{
    c.capacitor("C1", "in", "gnd", 1e-7);
    c.resistor("R1", "in", "out", 1000);
    c.resistor("R2", "out", "gnd", 1000);
    st = c.setup(source);
}

// Three inductors that alone meet at node x cut it from ground.
void inductorStar(CircuitBuilder& c, qrn::Setup& st, double dcr)
{
    // The three currents must sum to zero at x, so only two of them are independent. A winding
    // resistance in series leaves that sum as it is, which is why both values of dcr are refused.
    c.inductor("L1", "in", "x", 0.01, dcr);
    c.inductor("L2", "x", "out", 0.02, dcr);
    c.inductor("L3", "x", "gnd", 0.03, dcr);
    c.resistor("R1", "out", "gnd", 1000);
    st = c.setup();
}

// `count` RC sections from the input to ground, each its own capacitor.
void rcSections(CircuitBuilder& c, qrn::Setup& st, int count)
{
    // Each capacitor has a node of its own behind its own resistor, so none merge or form a loop
    // and the count alone decides between 16 and 17.
    for (int i = 0; i < count; ++i) {
        const std::string node = "n" + std::to_string(i);
        c.resistor("R" + std::to_string(i + 1), "in", node, 1000);
        c.capacitor("C" + std::to_string(i + 1), node, "gnd", 1e-8 * (i + 1));
    }
    // Gives the output a path from the input that passes through none of the sections.
    c.resistor("RL", "in", "out", 1000);
    st = c.setup();
}

// Pots with floating wipers in series: two tracks each.
void potsInSeries(CircuitBuilder& c, qrn::Setup& st, int pots)
{
    // Each pot starts where the last one ended: four pots run in, j0, j1, j2, out. Nothing else
    // touches the wipers, so both tracks of a pot stay in series and the count rises by two: 8
    // tracks build and 10 are refused.
    std::string from = "in";
    for (int i = 0; i < pots; ++i) {
        const std::string to = i + 1 == pots ? "out" : "j" + std::to_string(i);
        c.pot("P" + std::to_string(i + 1), from, "w" + std::to_string(i), to, 10000, Taper::lin, 0);
        from = to;
    }
    c.resistor("R1", "out", "gnd", 1000);
    st = c.setup();
}

// Pots from the input to ground whose wipers feed the output through resistors: every wiper is a
// terminal, plus the input and the output.
void potWipers(CircuitBuilder& c, qrn::Setup& st, int pots)
{
    for (int i = 0; i < pots; ++i) {
        const std::string wiper = "w" + std::to_string(i);
        // The slot cycles through 0 to 5, so several pots share a knob; the limit under test
        // counts terminals, not knobs. With the input and the output, 62 wipers make 64 terminals
        // and 63 make 65.
        c.pot("P" + std::to_string(i + 1), "in", wiper, "gnd", 10000, Taper::lin, i % 6);
        c.resistor("R" + std::to_string(i + 1), wiper, "out", 10000);
    }
    st = c.setup();
}

// Three resistors meet at x, so it is no mere series joint and has to be eliminated. The value
// that is not a number belongs to R2, component 1, and reaches the pivot for x, where the
// elimination gives up.
void nanResistorAtInternalNode(CircuitBuilder& c, qrn::Setup& st)
{
    c.resistor("R1", "in", "x", 1000);
    c.resistor("R2", "x", "gnd", 1000);
    c.resistor("R3", "x", "out", 1000);
    c.capacitor("C1", "out", "gnd", 1e-7);
    st = c.setup();
    // Written after setup, which would otherwise replace it.
    st.values[1] = std::numeric_limits<double>::quiet_NaN();
}

TEST(StructureRefusals, EachRefusedTopologyGivesItsFrenchText)
{
    const Refusal cases[] = {
        {"ideal source shorted by a wire", shortedInput,
         "L'entrée est reliée directement à la masse : la source idéale est en court-circuit."},
        {"ideal source shorted by a ground mark",
         [](CircuitBuilder& c, qrn::Setup& st) {
             c.groundMark("in");
             c.resistor("R1", "in", "out", 1000);
             st = c.setup(0.0);
         },
         "L'entrée est reliée directement à la masse : la source idéale est en court-circuit."},
        {"shorted input behind a source resistance builds",
         [](CircuitBuilder& c, qrn::Setup& st) {
             shortedInput(c, st);
             st.source = 600;
         },
         ""},
        {"two capacitors in parallel", capacitorsInParallel,
         "Le composant C2 ferme une boucle formée seulement de condensateurs et de la source : ce cas "
         "n'est pas simulé."},
        {"capacitor across the ideal source",
         [](CircuitBuilder& c, qrn::Setup& st) { capacitorAcrossSource(c, st, 0.0); },
         "Le composant C1 ferme une boucle formée seulement de condensateurs et de la source : ce cas "
         "n'est pas simulé."},
        {"capacitor across a source with resistance",
         [](CircuitBuilder& c, qrn::Setup& st) { capacitorAcrossSource(c, st, 600.0); }, ""},
        {"inductor star", [](CircuitBuilder& c, qrn::Setup& st) { inductorStar(c, st, 0.0); },
         "La self L1 forme avec d'autres selfs une coupure du circuit : ce cas n'est pas simulé."},
        {"inductor star with winding resistances", [](CircuitBuilder& c, qrn::Setup& st) { inductorStar(c, st, 5.0); },
         "La self L1 forme avec d'autres selfs une coupure du circuit : ce cas n'est pas simulé."},
        {"16 reactive elements", [](CircuitBuilder& c, qrn::Setup& st) { rcSections(c, st, 16); }, ""},
        {"17 reactive elements", [](CircuitBuilder& c, qrn::Setup& st) { rcSections(c, st, 17); },
         "Trop d'éléments réactifs en service à la fois : 17, pour 16 au plus."},
        {"8 pot tracks in series", [](CircuitBuilder& c, qrn::Setup& st) { potsInSeries(c, st, 4); }, ""},
        {"10 pot tracks in series", [](CircuitBuilder& c, qrn::Setup& st) { potsInSeries(c, st, 5); },
         "Trop de pistes de potentiomètres en série dans une même branche."},
        {"64 terminals", [](CircuitBuilder& c, qrn::Setup& st) { potWipers(c, st, 62); }, ""},
        {"65 terminals", [](CircuitBuilder& c, qrn::Setup& st) { potWipers(c, st, 63); },
         "Trop de bornes après réduction : 65, pour 64 au plus."},
        {"resistor that is not a number", nanResistorAtInternalNode, "La partie résistive du circuit est singulière."},
        // Two refusals at once: the count comes before the loop check.
        {"17 reactive elements and a capacitor loop",
         [](CircuitBuilder& c, qrn::Setup& st) {
             // Sixteen sections plus CX make 17 elements, and CX also lies in parallel with C1.
             // Either fault alone would be refused, so the expected text pins the order of the two
             // checks.
             rcSections(c, st, 16);
             c.capacitor("CX", "n0", "gnd", 1e-9);
             st = c.setup();
         },
         "Trop d'éléments réactifs en service à la fois : 17, pour 16 au plus."},
    };

    for (const Refusal& test : cases) {
        SCOPED_TRACE(test.name);
        CircuitBuilder c;
        qrn::Setup st;
        test.make(c, st);
        const auto structure = qrn::buildStructure(c.s, st);
        // A refusal still returns an object, with its reason in error; a null pointer would make
        // the lines below crash, hence the ASSERT.
        ASSERT_NE(structure, nullptr);
        EXPECT_EQ(structure->ok, test.text.empty());
        EXPECT_EQ(structure->error, test.text);
        // The list has one entry per component even after a refusal, so it can be indexed by
        // component in both outcomes.
        EXPECT_EQ(structure->usedComponents.size(), c.s.components.size());
    }
}

TEST(StructureRefusals, RefusedStructureStillCarriesSwitchPositions)
{
    CircuitBuilder c;
    c.wire("in", "gnd");
    c.switchComponent("S1", "in", {"out", "gnd", "x"}, 2, 3);
    c.resistor("R1", "in", "out", 1000);
    qrn::Setup st = c.setup(0.0);
    // The switch was given slot 2, so its position and its disabled flags are both set at index 2.
    st.switches[2] = 3;
    st.disabled[2] = {false, false, true};  // position 3 disabled: the nearest enabled is 2
    const auto structure = qrn::buildStructure(c.s, st);
    // The wire from the input to ground with an ideal source causes the refusal, yet the requested
    // position 3 has already been resolved to 2. Slot 0 has no switch and reads 0.
    EXPECT_FALSE(structure->ok);
    EXPECT_EQ(structure->switchPositions[2], 2);
    EXPECT_EQ(structure->switchPositions[0], 0);
}

TEST(StructureRefusals, MalformedRecordsBuildWithoutCrashing)
{
    // Records that the reader never makes: no points at all, or indices out of range.
    qrn::Schematic empty;
    qrn::Setup st;
    const auto none = qrn::buildStructure(empty, st);
    // A circuit without points is accepted as silent, with an output scale of 0, and not refused.
    EXPECT_TRUE(none->ok);
    EXPECT_EQ(none->outputScale, 0.0);

    CircuitBuilder c;
    c.resistor("R1", "in", "out", 1000);
    // The second pin and the output index both lie beyond the circuit's points. The build must
    // still succeed and treat the output as connected to nothing.
    c.s.components[0].pins = {0, 99};
    c.s.output = 42;
    const auto odd = qrn::buildStructure(c.s, c.setup());
    EXPECT_TRUE(odd->ok);
    EXPECT_TRUE(odd->outputIsolated);
}

}  // namespace
