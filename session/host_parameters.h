#pragma once

// The host parameters as plain values, both ways: what the knobs, the switches and the gain hold
// (handed to the workbench and to the host state's reading), and one write the workbench asks its
// owner to make.

#include <array>
#include <vector>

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

}  // namespace qrn
