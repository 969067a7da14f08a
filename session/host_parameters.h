#pragma once

// The host parameters as plain values, both ways: what the knobs, the switches and the gain hold
// (handed to the workbench and to the host state's reading), and one write the workbench asks its
// owner to make.

#include <array>
#include <vector>

#include "core/schematic.h"
#include "core/setup.h"

namespace qrn {

// The host parameters' values: what the knobs, the switches and the gain hold (as a state's
// parameter elements restored them, or as the audio hears them now).
struct ParameterValues {
    std::array<double, kKnobSlots> knobs{};
    std::array<int, kSwitchSlots> switches{1, 1, 1, 1, 1};  // rounded
    double gain = 0.0;                                      // dB
};

// One host parameter to set: a knob slot, a switch slot or the output gain, to a plain value
// (a knob 0..1, a switch position, the gain in dB).
struct ParameterWrite {
    enum class Target { knob, switchPosition, gain };
    Target target = Target::knob;
    int slot = 0;  // unused for the gain
    double value = 0.0;

    bool operator==(const ParameterWrite&) const = default;
};

// In the order the host is to see them.
using ParameterWrites = std::vector<ParameterWrite>;

// The values a circuit holds in force, as a state saved now is to keep them: a switch's position
// clamped to 1..its count of positions (the host's range runs to 12 whatever the circuit), a knob
// clamped to 0..1 (a value that is no number to 0), and the slots the circuit leaves free at
// rest (knob 0, switch 1), as a memory made current sets them. What the host set beyond them is
// not what anything hears, and a state read back gives these: saving these, the state saved,
// read and saved again is the same. The gain is kept.
ParameterValues valuesInForce(const Schematic& schematic, const ParameterValues& live);

}  // namespace qrn
