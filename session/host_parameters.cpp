/*
 * Reduces live host values to what a circuit's controls can take, starting from the values at
 * rest.
 */
#include "session/host_parameters.h"

#include <algorithm>

namespace qrn {

ParameterValues valuesInForce(const Schematic& schematic, const ParameterValues& live)
{
    ParameterValues held;
    held.gain = live.gain;
    for (const Control& control : schematic.controls) {
        if (control.slot < 0)
            continue;
        const auto at = std::size_t(control.slot);
        if (control.isSwitch && control.slot < kSwitchSlots) {
            // The inner max keeps the range valid for std::clamp: a count of 0 gives 1..1.
            held.switches[at] = std::clamp(live.switches[at], 1, std::max(1, control.positionCount));
        } else if (!control.isSwitch && control.slot < kKnobSlots) {
            const double v = live.knobs[at];
            // NaN fails both comparisons and becomes 0.
            held.knobs[at] = v >= 1.0 ? 1.0 : (v > 0.0 ? v : 0.0);
        }
    }
    return held;
}

}  // namespace qrn
