// Which parts a circuit uses over its current setup and every single-switch variant. A wrong
// selection leaves parts out of the dossier's drawing and parts list, or draws dead wiring.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/setup.h"
#include "picture/export_selection.h"
#include "tests/picture/picture_fixtures.h"

namespace {

using namespace picture_fixtures;

std::vector<std::string> selectedIds(const qrn::Schematic& s, const std::vector<bool>& flags)
{
    std::vector<std::string> out;
    for (std::size_t c = 0; c < flags.size(); ++c)
        if (flags[c])
            out.push_back(s.components[c].id);
    return out;
}

std::vector<std::string> selectedPoints(const qrn::Schematic& s, const std::vector<bool>& flags)
{
    std::vector<std::string> out;
    for (std::size_t p = 0; p < flags.size(); ++p)
        if (flags[p])
            out.push_back(s.points[p].id);
    return out;
}

using Strings = std::vector<std::string>;

TEST(ExportSelection, CircuitWithoutSwitches)
{
    const qrn::Schematic s = load(kGraph);
    const qrn::ExportSelection sel = qrn::exportSelection(s, qrn::defaultSetup(s));
    EXPECT_EQ(selectedIds(s, sel.components), (Strings{"R1", "R2", "C1"}));
    EXPECT_EQ(selectedIds(s, sel.singleUse), Strings{});
    for (const auto& positions : sel.positions) EXPECT_TRUE(positions.empty());
    EXPECT_EQ(sel.wires, (std::vector<bool>{true, true, false})) << "the dead end w3 is left out";
    EXPECT_EQ(selectedPoints(s, sel.points), (Strings{"in", "a", "b", "out", "gnd"}));
}

TEST(ExportSelection, SwitchWhosePositionsReachDifferentParts)
{
    const qrn::Schematic s = load(kSelector);
    const int k = s.findComponent("K1");

    struct Case {
        const char* name;
        std::vector<int> disable;  // positions to disable, from 1
        Strings components, singleUse;
        std::vector<bool> positions;
        Strings points;
    };
    const std::vector<Case> cases = {
        // Position 1 leads to a dead point, 3 is open: 2 and 4 carry, R2 and R3 both in use.
        {"all enabled",
         {},
         {"R1", "K1", "R2", "R3", "C1"},
         {},
         {false, true, false, true},
         {"in", "a", "c", "p2", "p4", "q", "out", "gnd"}},
        // A disabled position is neither tried nor given an edge.
        {"position 4 disabled",
         {4},
         {"R1", "R2", "C1"},
         {"K1"},
         {false, true, false, false},
         {"in", "a", "c", "p2", "out", "gnd"}},
        // Only the dead and the open position left: the output is cut off from the input in every
        // variant, so no network uses anything; the switch carries nothing and its common, like the
        // ground point, stays out.
        {"positions 2 and 4 disabled", {2, 4}, {}, {}, {false, false, false, false}, {"in", "out"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qrn::Setup setup = qrn::defaultSetup(s);
        for (int p : c.disable) ASSERT_EQ(qrn::togglePosition(s, setup, 0, p), qrn::kToggleDone);
        const qrn::ExportSelection sel = qrn::exportSelection(s, setup);
        EXPECT_EQ(selectedIds(s, sel.components), c.components);
        EXPECT_EQ(selectedIds(s, sel.singleUse), c.singleUse);
        EXPECT_EQ(sel.positions[static_cast<std::size_t>(k)], c.positions);
        EXPECT_EQ(selectedPoints(s, sel.points), c.points);
        for (std::size_t i = 0; i < s.components.size(); ++i)
            if (static_cast<int>(i) != k) {
                EXPECT_TRUE(sel.positions[i].empty());
            }
    }
}

// K1 chooses the input's side (x1 or y1), K2 the output's (x2 or y2). RA joins x1 to y2, RB x1 to
// x2, RC y1 to y2. Linked, the switches move together: (1, 1) uses RB, (2, 2) RC, and RA, which
// only (1, 2) would use, never carries. Unlinked, the variant (1, 2) uses RA, and (2, 1) reaches the
// output through RC, RA and RB.
const char* const kCrossed = R"({"format": 1,
  "points": [{"id": "in"}, {"id": "out"}, {"id": "gnd"}, {"id": "x1"}, {"id": "y1"}, {"id": "x2"}, {"id": "y2"}],
  "schematic": {"id": "crossed", "input": "in", "output": "out", "ground": "gnd"},
  "wires": [],
  "components": [
    {"id": "K1", "type": "switch", "common": "in", "positions": ["x1", "y1"]},
    {"id": "K2", "type": "switch", "common": "out", "positions": ["x2", "y2"]},
    {"id": "RA", "type": "resistor", "pins": ["x1", "y2"], "value": 1000},
    {"id": "RB", "type": "resistor", "pins": ["x1", "x2"], "value": 1000},
    {"id": "RC", "type": "resistor", "pins": ["y1", "y2"], "value": 1000},
    {"id": "RL", "type": "resistor", "pins": ["out", "gnd"], "value": 10000}
  ],
  "controls": [{"parameter": "switch1", "elements": ["K1"]}, {"parameter": "switch2", "elements": ["K2"]}],
  "links": [{"switches": ["switch1", "switch2"]}]
})";

TEST(ExportSelection, LinkedSwitchesAreVariedTogether)
{
    const qrn::Schematic s = load(kCrossed);
    qrn::Setup setup = qrn::defaultSetup(s);
    EXPECT_EQ(selectedIds(s, qrn::exportSelection(s, setup).components), (Strings{"K1", "K2", "RB", "RC", "RL"}));
    qrn::setLink(s, setup, 0, false);
    EXPECT_EQ(selectedIds(s, qrn::exportSelection(s, setup).components), (Strings{"K1", "K2", "RA", "RB", "RC", "RL"}));
}

TEST(ExportSelection, EveryNetworkFailingKeepsEveryPartButTheSwitches)
{
    // C0 from the input to ground closes a loop with the ideal source: no network builds. RX hangs
    // from a dead point and would otherwise never be in use.
    const char* base = R"({"format": 1,
      "points": [{"id": "in"}, {"id": "out"}, {"id": "gnd"}, {"id": "n"}, {"id": "s1"}],
      "schematic": {"id": "failing", "input": "in", "output": "out", "ground": "gnd"},
      "wires": [],
      "components": [
        {"id": "C0", "type": "capacitor", "pins": ["in", "gnd"], "value": 1e-6},
        {"id": "R1", "type": "resistor", "pins": ["in", "out"], "value": 1000},
        {"id": "R2", "type": "resistor", "pins": ["out", "gnd"], "value": 1000},
        {"id": "RX", "type": "resistor", "pins": ["n", "out"], "value": 1000},
        {"id": "K1", "type": "switch", "common": "out", "positions": ["s1", null]}
      ],
      "controls": [{"parameter": "switch1", "elements": ["K1"]}]})";
    const qrn::Schematic s = load(base);
    const qrn::ExportSelection sel = qrn::exportSelection(s, qrn::defaultSetup(s));
    EXPECT_EQ(selectedIds(s, sel.components), (Strings{"C0", "R1", "R2", "RX"}));
    EXPECT_EQ(selectedIds(s, sel.singleUse), Strings{});
}

TEST(ExportSelection, InputAndOutputAreAlwaysSelected)
{
    // The output hangs from an open switch contact: nothing carries, yet both terminals are kept.
    const char* base = R"({"format": 1,
      "points": [{"id": "in"}, {"id": "out"}, {"id": "gnd"}, {"id": "a"}],
      "schematic": {"id": "t", "input": "in", "output": "out", "ground": "gnd"},
      "wires": [],
      "components": [{"id": "R1", "type": "resistor", "pins": ["in", "a"], "value": 1000},
                     {"id": "K1", "type": "switch", "common": "a", "positions": [null, "out"]}],
      "controls": [{"parameter": "switch1", "elements": ["K1"]}]})";
    const qrn::Schematic s = load(base);
    qrn::Setup setup = qrn::defaultSetup(s);
    ASSERT_EQ(qrn::togglePosition(s, setup, 0, 2), qrn::kToggleDone);
    const qrn::ExportSelection sel = qrn::exportSelection(s, setup);
    EXPECT_TRUE(sel.points[static_cast<std::size_t>(s.input)]);
    EXPECT_TRUE(sel.points[static_cast<std::size_t>(s.output)]);
    EXPECT_FALSE(sel.points[static_cast<std::size_t>(s.ground)]) << "nothing used touches ground";
}

}  // namespace
