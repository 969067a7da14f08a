// The values a state saves for the host's parameters: what the circuit holds in force, whatever the
// host set beyond it, so that the state read back gives them again.

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "json_fixtures.h"
#include "session/host_parameters.h"

namespace qrn {
namespace {

using fixtures::bench;

struct InForceCase {
    const char* what;
    ParameterValues live;
    ParameterValues held;
};

ParameterValues values(std::array<double, kKnobSlots> knobs, std::array<int, kSwitchSlots> switches, double gain)
{
    ParameterValues v;
    v.knobs = knobs;
    v.switches = switches;
    v.gain = gain;
    return v;
}

// The bench: knob1 and knob3; switch1 and switch2 of three positions, switch4 of two.
TEST(ValuesInForce, EachSlotHoldsWhatItsControlCanTakeAndFreeSlotsRest)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<InForceCase> cases = {
        {"positions within the controls are kept", values({0.25, 0, 0.75, 0, 0, 0}, {3, 2, 1, 2, 1}, -6.5),
         values({0.25, 0, 0.75, 0, 0, 0}, {3, 2, 1, 2, 1}, -6.5)},
        {"a switch beyond its positions takes its last; below 1 takes 1",
         values({0.5, 0, 0.25, 0, 0, 0}, {12, 0, 1, 9, 1}, 0.0), values({0.5, 0, 0.25, 0, 0, 0}, {3, 1, 1, 2, 1}, 0.0)},
        {"knobs beyond 0..1 and one that is no number", values({1.5, 0, nan, 0, 0, 0}, {1, 1, 1, 1, 1}, 48.0),
         values({1.0, 0, 0.0, 0, 0, 0}, {1, 1, 1, 1, 1}, 48.0)},
        {"slots without a control rest", values({0.5, 0.6, 0.25, 0.7, 0.8, 0.9}, {1, 1, 7, 1, 12}, 3.0),
         values({0.5, 0, 0.25, 0, 0, 0}, {1, 1, 1, 1, 1}, 3.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ParameterValues held = valuesInForce(bench(), c.live);
        EXPECT_EQ(held.knobs, c.held.knobs);
        EXPECT_EQ(held.switches, c.held.switches);
        EXPECT_EQ(held.gain, c.held.gain);
    }
}

}  // namespace
}  // namespace qrn
