#pragma once

// The small linear network that the simulation runs: a description and a setup reduced to at most
// 64 terminals with a conductance matrix among them, the knob-dependent resistors, at most 16
// capacitors and inductors, the source terminal and the output terminal. A structure does not
// depend on the knob positions: they enter only when it is assembled (sim/model.h), so one
// structure serves every knob position.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/schematic.h"
#include "core/setup.h"

namespace qrn {

struct Setup;
struct KnobReduction;

// The engine preallocates its workspace and models for these limits once; buildStructure refuses
// anything larger so that assembly on the audio thread never has to grow anything.
inline constexpr int kMaxTerminals = 64;
inline constexpr int kMaxReactive = 16;
inline constexpr int kMaxPotTerms = 8;

using KnobPositions = std::array<double, kKnobSlots>;

// One section of a pot track: between pin 1 and the wiper, or (reversed) between the wiper and
// pin 3.
struct PotTerm {
    int slot = 0;  // knob slot 0..5 that turns it
    Taper taper = Taper::lin;
    double ohms = 0.0;  // whole track resistance
    bool reversed = false;

    // Never below 1 ohm: a pot at its end stop still has a contact resistance, and a zero section
    // would give an infinite conductance. Allocation free: runs on the audio thread.
    double resistance(const KnobPositions& knobs) const noexcept;
};

struct Structure {
    struct VarR {
        int nodeA = -1;  // terminal, -1 = ground
        int nodeB = -1;
        double fixedOhms = 0.0;
        int termCount = 0;
        std::array<PotTerm, kMaxPotTerms> terms{};
    };

    struct Reactive {
        int nodeA = -1;  // terminal, -1 = ground
        int nodeB = -1;
        double value = 0.0;  // farads or henries
        bool isCapacitor = false;
        // 2 x component index, + 1 for a capacitor: the engine carries a state from one structure
        // to the next when the ids match.
        int id = 0;
    };

    bool ok = false;
    std::string error;  // French reason of a failed build
    std::vector<bool> usedComponents;
    bool outputIsolated = false;
    std::array<int, kSwitchSlots> switchPositions{};  // effective positions, 0 for unused slots
    int terminalCount = 0;
    std::vector<double> conductance;  // terminalCount x terminalCount, row-major, siemens
    std::vector<VarR> variableResistors;
    int sourceTerminal = -1;
    std::vector<Reactive> reactiveElements;  // ordered by component index
    int outputTerminal = -1;
    double outputScale = 0.0;
    // The knob-free part of the network already eliminated (sim/model.h, prepareKnobReduction),
    // so that re-assembling at new knob positions solves only the pot ends. Null until prepared;
    // it describes the fields above, so they must not change once it is set.
    std::shared_ptr<const KnobReduction> reduction;
};

// Never null; a refusal is told by ok false and a French error text. Pure and reentrant; it
// allocates, so it never runs on the audio thread in real-time rendering.
std::unique_ptr<Structure> buildStructure(const Schematic& schematic, const Setup& setup);

}  // namespace qrn
