#pragma once

// Small hand-built network structures for the engine tests and benchmarks: the engine only needs
// what the structure builder would hand it, so these skip the description and the setup.

#include <memory>
#include <vector>

#include "sim/structure.h"

namespace qrn::testing {

// Terminals 0..count-1 with the builder's 1e-12 S to ground on every node.
inline std::unique_ptr<Structure> emptyNetwork(int terminals)
{
    auto s = std::make_unique<Structure>();
    s->ok = true;
    s->terminalCount = terminals;
    s->conductance.assign(static_cast<std::size_t>(terminals * terminals), 0.0);
    for (int i = 0; i < terminals; ++i) s->conductance[static_cast<std::size_t>(i * terminals + i)] = 1e-12;
    return s;
}

inline void addResistor(Structure& s, int a, int b, double ohms)
{
    const int t = s.terminalCount;
    const double g = 1.0 / ohms;
    auto at = [&](int i, int j) -> double& { return s.conductance[static_cast<std::size_t>(i * t + j)]; };
    if (a >= 0)
        at(a, a) += g;
    if (b >= 0)
        at(b, b) += g;
    if (a >= 0 && b >= 0) {
        at(a, b) -= g;
        at(b, a) -= g;
    }
}

inline void addReactive(Structure& s, int a, int b, double value, bool capacitor, int componentIndex)
{
    Structure::Reactive r;
    r.nodeA = a;
    r.nodeB = b;
    r.value = value;
    r.isCapacitor = capacitor;
    r.id = 2 * componentIndex + (capacitor ? 1 : 0);
    s.reactiveElements.push_back(r);
}

// A pot section between a and b, turned by a knob slot: fixedOhms + knob × ohms (linear taper).
inline void addPot(Structure& s, int a, int b, int slot, double fixedOhms, double ohms)
{
    Structure::VarR v;
    v.nodeA = a;
    v.nodeB = b;
    v.fixedOhms = fixedOhms;
    v.termCount = 1;
    v.terms[0].slot = slot;
    v.terms[0].taper = Taper::lin;
    v.terms[0].ohms = ohms;
    s.variableResistors.push_back(v);
}

// Ideal source on terminal 0, 1 kΩ to terminal 1, 100 nF from 1 to ground: a first-order low-pass
// at about 1.6 kHz. Component indices: R 0, C 1.
inline std::unique_ptr<Structure> rcLowPass(double ohms = 1000.0, double farads = 100e-9)
{
    auto s = emptyNetwork(2);
    s->sourceTerminal = 0;
    addResistor(*s, 0, 1, ohms);
    addReactive(*s, 1, -1, farads, true, 1);
    s->outputTerminal = 1;
    s->outputScale = 1.0;
    return s;
}

// Series RLC band-pass: source on 0, L (index 0) from 0 to 1, C (index 1) from 1 to 2, 1 kΩ from
// 2 to ground (output at 2). Resonant at about 1.6 kHz with these values.
inline std::unique_ptr<Structure> rlcBandPass()
{
    auto s = emptyNetwork(3);
    s->sourceTerminal = 0;
    addReactive(*s, 0, 1, 10e-3, false, 0);
    addReactive(*s, 1, 2, 1e-6, true, 1);
    addResistor(*s, 2, -1, 1000.0);
    s->outputTerminal = 2;
    s->outputScale = 1.0;
    return s;
}

// The low-pass with its resistor replaced by a pot on knob slot 0: 100 Ω + knob × 10 kΩ.
inline std::unique_ptr<Structure> potLowPass()
{
    auto s = emptyNetwork(2);
    s->sourceTerminal = 0;
    addPot(*s, 0, 1, 0, 100.0, 10000.0);
    addReactive(*s, 1, -1, 100e-9, true, 1);
    s->outputTerminal = 1;
    s->outputScale = 1.0;
    return s;
}

// A plain wire: the output is the source terminal, no state, D = 1.
inline std::unique_ptr<Structure> wire()
{
    auto s = emptyNetwork(1);
    s->sourceTerminal = 0;
    s->outputTerminal = 0;
    s->outputScale = 1.0;
    return s;
}

// A ladder of `states` sections (1 to 16): a 220 Ω series resistor into each node, a shunt
// capacitor or (every third section) a shunt inductor with its own 47 Ω resistor at that node,
// and optionally a pot on knob slot 0 as the first series element. Output at the last node.
inline std::unique_ptr<Structure> ladder(int states, bool withPot = false)
{
    // Nodes: 0 source, 1..states the ladder nodes, then one extra node per inductor.
    int inductors = 0;
    for (int i = 0; i < states; ++i) inductors += (i % 3 == 2) ? 1 : 0;
    auto s = emptyNetwork(1 + states + inductors);
    s->sourceTerminal = 0;
    int extra = 1 + states;
    for (int i = 0; i < states; ++i) {
        const int node = i + 1;
        if (i == 0 && withPot) {
            addPot(*s, 0, 1, 0, 220.0, 10000.0);
        } else {
            addResistor(*s, node - 1, node, 220.0);
        }
        if (i % 3 == 2) {
            addReactive(*s, node, extra, 10e-3 * (1.0 + 0.1 * i), false, 2 * i);
            addResistor(*s, extra, -1, 47.0);
            ++extra;
        } else {
            addReactive(*s, node, -1, 47e-9 * (1.0 + 0.2 * i), true, 2 * i);
        }
    }
    s->outputTerminal = states;
    s->outputScale = 1.0;
    return s;
}

// A structure whose build failed: it must never play.
inline std::unique_ptr<Structure> failed(std::array<int, kSwitchSlots> positions)
{
    auto s = std::make_unique<Structure>();
    s->ok = false;
    s->error = "échec";
    s->switchPositions = positions;
    return s;
}

}  // namespace qrn::testing
