#pragma once

// Circuits of the size of the largest built-in equaliser, drawn in code for the benchmarks.

#include <string>

#include "core/schematic.h"
#include "tests/sim/model_test_circuits.h"

namespace qrn::bench {

using qrn::Taper;
using qrn::testing::CircuitBuilder;

// "RS" and 3 give "RS3". The number is appended: GCC 12 at -O3 takes a literal put before a
// temporary string for an overlapping copy and warns (-Wrestrict) where nothing overlaps.
inline std::string numbered(const char* prefix, int number)
{
    std::string name = prefix;
    name += std::to_string(number);
    return name;
}

// 38 components, 16 capacitors and inductors all in the signal path, four pots and a switch.
inline CircuitBuilder equaliserSizedCircuit()
{
    CircuitBuilder c;
    c.resistor("R0", "in", "bus", 1000);
    c.resistor("R99", "bus", "gnd", 100000);
    // Eight parallel-resonant shunts hanging on the bus.
    for (int i = 0; i < 8; ++i) {
        const std::string n = numbered("n", i);
        c.resistor(numbered("RS", i), "bus", n, 470 + 220 * i);
        c.inductor(numbered("L", i), n, "gnd", 0.5 / (1 << i), 2.0 + i);
        c.capacitor(numbered("C", i), n, "gnd", 1e-7 * (1 + i));
    }
    c.pot("P1", "bus", "w1", "gnd", 10000, Taper::log10A, 0);
    c.pot("P2", "bus", "w2", "gnd", 25000, Taper::lin, 1);
    c.pot("P3", "n0", "w3", "n1", 50000, Taper::revlog10A, 2);
    c.pot("P4", "n2", "w4", "n3", 100000, Taper::lin, 3);
    for (int i = 1; i <= 4; ++i) c.resistor(numbered("RW", i), numbered("w", i), "out", 10000);
    c.resistor("RO", "out", "gnd", 10000);
    c.switchComponent("S1", "out", {"o1", "o2"}, 0);
    c.resistor("RO1", "o1", "gnd", 4700);
    c.resistor("RO2", "o2", "gnd", 22000);
    return c;
}

// 38 components with 16 capacitors and inductors, four 6-position switches and four pots (each
// wired as a variable resistor), in the
// manner of a four-band passive equaliser: two series-resonant cut bands whose capacitor a switch
// picks, a treble shelf and a bass shelf whose series resistor a switch picks. Each switch has a
// frequency definition of a different method (dip, geometric mean of two dips, minus 3 dB,
// half effect).
inline CircuitBuilder fourSwitchEqualiser()
{
    CircuitBuilder c;
    c.resistor("R1", "in", "bus", 600);
    // Bands A and B: pot as a variable resistor, an inductor, and the switched capacitor to ground.
    const int potA = c.pot("PA", "bus", "a1", "a1", 10000, Taper::lin, 0, 1.0);
    c.inductor("LA", "a1", "a2", 0.5, 40.0);
    c.switchComponent("SA", "a2", {"ca1", "ca2", "ca3", "ca4", "ca5", "ca6"}, 0, 3);
    for (int i = 0; i < 6; ++i) c.capacitor(numbered("CA", i + 1), numbered("ca", i + 1), "gnd", 2.2e-6 / (1 << i));
    const int potB = c.pot("PB", "bus", "b1", "b1", 10000, Taper::lin, 1, 1.0);
    c.inductor("LB", "b1", "b2", 0.05, 8.0);
    c.switchComponent("SB", "b2", {"cb1", "cb2", "cb3", "cb4", "cb5", "cb6"}, 1, 3);
    for (int i = 0; i < 6; ++i) c.capacitor(numbered("CB", i + 1), numbered("cb", i + 1), "gnd", 1e-6 / (1 << i));

    // Band C, treble shelf: a switched series resistor, a capacitor and a pot to ground.
    c.switchComponent("SC", "bus", {"rc1", "rc2", "rc3", "rc4", "rc5", "rc6"}, 2, 3);
    const double trebleOhms[6] = {22, 47, 100, 150, 220, 330};
    for (int i = 0; i < 6; ++i) c.resistor(numbered("RC", i + 1), numbered("rc", i + 1), "c1", trebleOhms[i]);
    c.capacitor("CC", "c1", "c2", 100e-9);
    const int potC = c.pot("PC", "c2", "gnd", "gnd", 10000, Taper::log10A, 2, 1.0);

    // Band D, bass shelf: a switched series resistor, an inductor and a pot to ground.
    c.switchComponent("SD", "bus", {"rd1", "rd2", "rd3", "rd4", "rd5", "rd6"}, 3, 3);
    for (int i = 0; i < 6; ++i) c.resistor(numbered("RD", i + 1), numbered("rd", i + 1), "d1", 150.0 * (1 << i));
    c.inductor("LD", "d1", "d2", 1.0, 20.0);
    const int potD = c.pot("PD", "d2", "gnd", "gnd", 10000, Taper::log10A, 3, 1.0);
    c.resistor("RO", "bus", "out", 1000);

    auto definition = [](int method, int pot, double rotation, double reference = 0.0) {
        FrequencyDef d;
        d.method = method;
        d.potSettings = {{pot, rotation}};
        d.reference = reference;
        return d;
    };
    auto setDefinition = [&c](int slot, const FrequencyDef& d) {
        c.s.controls[static_cast<size_t>(c.s.switchControl(slot))].frequency = d;
    };
    setDefinition(0, definition(2, potA, 0.0));
    FrequencyDef mean;
    mean.method = 5;
    mean.children = {definition(2, potB, 0.0), definition(2, potB, 0.2)};
    setDefinition(1, mean);
    setDefinition(2, definition(3, potC, 0.0));
    setDefinition(3, definition(4, potD, 0.0, 50.0));
    return c;
}

}  // namespace qrn::bench
