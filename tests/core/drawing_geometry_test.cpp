// Where symbol pins land and what their bodies cover. A wrong sign in the
// rotation or mirror would move pins off their points and make the drawing
// check refuse good descriptions (or accept overlapping symbols).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/drawing.h"
#include "core/schematic.h"

namespace {

using qrn::Box;
using qrn::Kind;
using qrn::Pt;

// A description holding one drawn component, enough for symbolGeometry.
qrn::Schematic oneSymbol(Kind kind, const qrn::Symbol& sym, int positions = 0)
{
    // Wraps the symbol in the smallest schematic the geometry needs, with no points and no wires,
    // so the results depend on the symbol and the component's kind alone.
    qrn::Schematic s;
    qrn::Component c;
    c.id = "X1";
    c.kind = kind;
    // The number of entries sets how many contacts the switch has. The value -1 cannot index a
    // point, which does no harm here since pins are computed from the symbol.
    if (kind == Kind::Switch)
        c.positions.assign(static_cast<std::size_t>(positions), -1);
    s.components.push_back(c);
    s.drawing.present = true;
    qrn::Symbol placed = sym;
    // Component and symbol refer to each other, both at index 0. The two links must agree, or the
    // geometry would be worked out for the wrong pair.
    placed.component = 0;
    s.drawing.symbols.push_back(placed);
    s.drawing.symbolOfComponent = {0};
    return s;
}

// Leaves pitch, orientation and common side at the defaults of `Symbol`; the switch test sets them
// afterwards.
qrn::Symbol at(double x, double y, int rotation = 0, bool mirror = false)
{
    qrn::Symbol s;
    s.x = x;
    s.y = y;
    s.rotation = rotation;
    s.mirror = mirror;
    return s;
}

// Lists all pins in one string, so that a failure shows the whole placement and a swapped or
// mirrored pair is easy to recognise.
std::string show(const std::vector<Pt>& pins)
{
    std::string out;
    for (const Pt& p : pins) out += "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") ";
    return out;
}

// Pins are compared by index, so their order counts as much as their places. The size is asserted
// first because the loop would otherwise read past a shorter list; the assertion leaves this
// helper, not the calling test. The tolerance absorbs rounding in sums such as 20 - 0.585.
void expectGeometry(const qrn::SymbolGeometry& g, const std::vector<Pt>& pins, const Box& box, const std::string& label)
{
    SCOPED_TRACE(label);
    ASSERT_EQ(g.pins.size(), pins.size()) << show(g.pins);
    for (std::size_t i = 0; i < pins.size(); ++i) {
        EXPECT_NEAR(g.pins[i].x, pins[i].x, 1e-9) << "pin " << i << ": " << show(g.pins);
        EXPECT_NEAR(g.pins[i].y, pins[i].y, 1e-9) << "pin " << i << ": " << show(g.pins);
    }
    EXPECT_NEAR(g.box.x0, box.x0, 1e-9);
    EXPECT_NEAR(g.box.y0, box.y0, 1e-9);
    EXPECT_NEAR(g.box.x1, box.x1, 1e-9);
    EXPECT_NEAR(g.box.y1, box.y1, 1e-9);
}

// One two- or three-pin part with its expected pins, in the component's pin order, and the box of
// its body. The box leaves out the leads, so pins normally lie outside it.
struct PartCase {
    const char* label;
    Kind kind;
    int rotation;
    bool mirror;
    double scale;
    std::vector<Pt> pins;
    Box box;
};

// Every case sits at (10, 20); rotation turns clockwise on screen (y down).
const PartCase kPartCases[] = {
    // Resistor body at 1.3: u 0.7..3.3, v ±0.585.
    {"resistor 0", Kind::Resistor, 0, false, 1.3, {{10, 20}, {14, 20}}, {10.7, 19.415, 13.3, 20.585}},
    {"resistor 90", Kind::Resistor, 90, false, 1.3, {{10, 20}, {10, 24}}, {9.415, 20.7, 10.585, 23.3}},
    {"resistor 180", Kind::Resistor, 180, false, 1.3, {{10, 20}, {6, 20}}, {6.7, 19.415, 9.3, 20.585}},
    {"resistor 270", Kind::Resistor, 270, false, 1.3, {{10, 20}, {10, 16}}, {9.415, 16.7, 10.585, 19.3}},
    {"resistor 0 mirrored", Kind::Resistor, 0, true, 1.3, {{10, 20}, {6, 20}}, {6.7, 19.415, 9.3, 20.585}},
    {"resistor 90 mirrored", Kind::Resistor, 90, true, 1.3, {{10, 20}, {10, 16}}, {9.415, 16.7, 10.585, 19.3}},
    {"resistor 180 mirrored", Kind::Resistor, 180, true, 1.3, {{10, 20}, {14, 20}}, {10.7, 19.415, 13.3, 20.585}},
    {"resistor 270 mirrored", Kind::Resistor, 270, true, 1.3, {{10, 20}, {10, 24}}, {9.415, 20.7, 10.585, 23.3}},
    // The body length stops growing at scale 1.5, the width does not.
    {"resistor 0 scale 2", Kind::Resistor, 0, false, 2.0, {{10, 20}, {14, 20}}, {10.5, 19.1, 13.5, 20.9}},
    {"resistor 0 scale 1", Kind::Resistor, 0, false, 1.0, {{10, 20}, {14, 20}}, {11, 19.55, 13, 20.45}},

    // Capacitor body at 1.3: u 1.675..2.325, v ±0.77.
    {"capacitor 0", Kind::Capacitor, 0, false, 1.3, {{10, 20}, {14, 20}}, {11.675, 19.23, 12.325, 20.77}},
    {"capacitor 90", Kind::Capacitor, 90, false, 1.3, {{10, 20}, {10, 24}}, {9.23, 21.675, 10.77, 22.325}},
    {"capacitor 180", Kind::Capacitor, 180, false, 1.3, {{10, 20}, {6, 20}}, {7.675, 19.23, 8.325, 20.77}},
    {"capacitor 270", Kind::Capacitor, 270, false, 1.3, {{10, 20}, {10, 16}}, {9.23, 17.675, 10.77, 18.325}},
    {"capacitor 0 mirrored", Kind::Capacitor, 0, true, 1.3, {{10, 20}, {6, 20}}, {7.675, 19.23, 8.325, 20.77}},
    {"capacitor 90 mirrored", Kind::Capacitor, 90, true, 1.3, {{10, 20}, {10, 16}}, {9.23, 17.675, 10.77, 18.325}},
    {"capacitor 180 mirrored", Kind::Capacitor, 180, true, 1.3, {{10, 20}, {14, 20}}, {11.675, 19.23, 12.325, 20.77}},
    {"capacitor 270 mirrored", Kind::Capacitor, 270, true, 1.3, {{10, 20}, {10, 24}}, {9.23, 21.675, 10.77, 22.325}},
    {"capacitor 0 scale 2", Kind::Capacitor, 0, false, 2.0, {{10, 20}, {14, 20}}, {11.5, 19.23, 12.5, 20.77}},

    // Inductor body at 1.3: u 0.7..5.3, v -0.6325..+0.05 (one-sided, so mirror and
    // rotation each move it).
    {"inductor 0", Kind::Inductor, 0, false, 1.3, {{10, 20}, {16, 20}}, {10.7, 19.3675, 15.3, 20.05}},
    {"inductor 90", Kind::Inductor, 90, false, 1.3, {{10, 20}, {10, 26}}, {9.95, 20.7, 10.6325, 25.3}},
    {"inductor 180", Kind::Inductor, 180, false, 1.3, {{10, 20}, {4, 20}}, {4.7, 19.95, 9.3, 20.6325}},
    {"inductor 270", Kind::Inductor, 270, false, 1.3, {{10, 20}, {10, 14}}, {9.3675, 14.7, 10.05, 19.3}},
    {"inductor 0 mirrored", Kind::Inductor, 0, true, 1.3, {{10, 20}, {4, 20}}, {4.7, 19.3675, 9.3, 20.05}},
    {"inductor 90 mirrored", Kind::Inductor, 90, true, 1.3, {{10, 20}, {10, 14}}, {9.95, 14.7, 10.6325, 19.3}},
    {"inductor 180 mirrored", Kind::Inductor, 180, true, 1.3, {{10, 20}, {16, 20}}, {10.7, 19.95, 15.3, 20.6325}},
    {"inductor 270 mirrored", Kind::Inductor, 270, true, 1.3, {{10, 20}, {10, 26}}, {9.3675, 20.7, 10.05, 25.3}},
    {"inductor 0 scale 1", Kind::Inductor, 0, false, 1.0, {{10, 20}, {16, 20}}, {11, 19.45, 15, 20.05}},

    // Pot: end, wiper, end; the wiper lies outside the resistor-like body.
    {"pot 0", Kind::Pot, 0, false, 1.3, {{10, 20}, {12, 22}, {14, 20}}, {10.7, 19.415, 13.3, 20.585}},
    {"pot 90", Kind::Pot, 90, false, 1.3, {{10, 20}, {8, 22}, {10, 24}}, {9.415, 20.7, 10.585, 23.3}},
    {"pot 180", Kind::Pot, 180, false, 1.3, {{10, 20}, {8, 18}, {6, 20}}, {6.7, 19.415, 9.3, 20.585}},
    {"pot 270", Kind::Pot, 270, false, 1.3, {{10, 20}, {12, 18}, {10, 16}}, {9.415, 16.7, 10.585, 19.3}},
    {"pot 0 mirrored", Kind::Pot, 0, true, 1.3, {{10, 20}, {8, 22}, {6, 20}}, {6.7, 19.415, 9.3, 20.585}},
    {"pot 90 mirrored", Kind::Pot, 90, true, 1.3, {{10, 20}, {8, 18}, {10, 16}}, {9.415, 16.7, 10.585, 19.3}},
    {"pot 180 mirrored", Kind::Pot, 180, true, 1.3, {{10, 20}, {12, 18}, {14, 20}}, {10.7, 19.415, 13.3, 20.585}},
    {"pot 270 mirrored", Kind::Pot, 270, true, 1.3, {{10, 20}, {12, 22}, {10, 24}}, {9.415, 20.7, 10.585, 23.3}},
};

// With u along the part and v across it, the expected values follow from mirroring first, u to -u,
// and rotating second. A turn of 90 maps (u, v) to (x - v, y + u). The mirrored pot at 90 has its
// wiper at (2, 2), which becomes (-2, 2) and lands on (10 - 2, 20 - 2) = (8, 18). Mirroring after
// the turn would give (12, 22) instead.
TEST(SymbolGeometry, PinsAndBodyFollowRotationMirrorAndScale)
{
    for (const PartCase& c : kPartCases) {
        const qrn::Schematic s = oneSymbol(c.kind, at(10, 20, c.rotation, c.mirror));
        // The scale changes the body but not the pins. For a resistor the half length is the
        // scale, capped at 1.5, around u = 2, and the half width is 0.45 times the scale: at 1.3
        // that gives 0.7 to 3.3 and 0.585, at 2 it gives 0.5 to 3.5 and 0.9.
        expectGeometry(qrn::symbolGeometry(s, 0, c.scale), c.pins, c.box, c.label);
    }
}

// Anchors other than (10, 20), with x and y further apart, catch a mix-up of the axes. For the pot
// at 270, (u, v) maps to (x + v, y - u), so the wiper at (2, 2) lands on (22 + 2, 10 - 2) = (24,
// 8).
TEST(SymbolGeometry, WorkedPlacementsOfADrawnCircuit)
{
    expectGeometry(qrn::symbolGeometry(oneSymbol(Kind::Resistor, at(8, 12, 90)), 0, 1.3), {{8, 12}, {8, 16}},
                   {7.415, 12.7, 8.585, 15.3}, "resistor at (8, 12), 90");
    expectGeometry(qrn::symbolGeometry(oneSymbol(Kind::Pot, at(22, 10, 270)), 0, 1.3), {{22, 10}, {24, 8}, {22, 6}},
                   {21.415, 6.7, 22.585, 9.3}, "pot at (22, 10), 270");
    expectGeometry(qrn::symbolGeometry(oneSymbol(Kind::Pot, at(22, 10, 0, true)), 0, 1.3),
                   {{22, 10}, {20, 12}, {18, 10}}, {18.7, 9.415, 21.3, 10.585}, "pot at (22, 10), mirrored");
    expectGeometry(qrn::symbolGeometry(oneSymbol(Kind::Inductor, at(24, 23)), 0, 1.3), {{24, 23}, {30, 23}},
                   {24.7, 22.3675, 29.3, 23.05}, "inductor at (24, 23)");
}

// A switch placed by its first contact at (x, y). `pitch` is the distance between neighbouring
// contacts, and `commonSide` is -1 for a common above or left of the row, +1 for below or right.
struct SwitchCase {
    const char* label;
    double x, y;
    int positions;
    int pitch;
    bool vertical;
    int commonSide;
    std::vector<Pt> pins;  // common first
    Box box;
};

// The common stands three units off the row, at half the row's length rounded down. Six contacts
// at pitch 8 span 40, so it sits at 34 + 20 = 54 and 15 - 3 = 12. The box is the extent of all the
// pins widened by 0.45 on every side, hence 33.55 to 74.45.
const SwitchCase kSwitchCases[] = {
    {"horizontal, six positions, pitch 8, common above",
     34,
     15,
     6,
     8,
     false,
     -1,
     {{54, 12}, {34, 15}, {42, 15}, {50, 15}, {58, 15}, {66, 15}, {74, 15}},
     {33.55, 11.55, 74.45, 15.45}},
    // (n - 1)·p/2 = 7.5 rounds down so the common stays on the grid.
    {"horizontal, four positions, pitch 5, common below",
     0,
     0,
     4,
     5,
     false,
     +1,
     {{7, 3}, {0, 0}, {5, 0}, {10, 0}, {15, 0}},
     {-0.45, -0.45, 15.45, 3.45}},
    {"vertical, three positions, common right",
     0,
     0,
     3,
     6,
     true,
     +1,
     {{3, 6}, {0, 0}, {0, 6}, {0, 12}},
     {-0.45, -0.45, 3.45, 12.45}},
    {"vertical, two positions, pitch 3, common left",
     10,
     10,
     2,
     3,
     true,
     -1,
     {{7, 11}, {10, 10}, {10, 13}},
     {6.55, 9.55, 10.45, 13.45}},
    {"one position: common beside its only contact", 2, 2, 1, 6, false, +1, {{2, 5}, {2, 2}}, {1.55, 1.55, 2.45, 5.45}},
};

// In the vertical case with two contacts at pitch 3, half the span is 1.5 and rounds down to 1,
// which puts the common at y = 11. The single contact has no span, so its common lies straight
// below it.
TEST(SymbolGeometry, SwitchContactsRunFromTheAnchorWithTheCommonOppositeTheMiddle)
{
    for (const SwitchCase& c : kSwitchCases) {
        qrn::Symbol sym = at(c.x, c.y);
        sym.pitch = c.pitch;
        sym.vertical = c.vertical;
        sym.commonSide = c.commonSide;
        const qrn::Schematic s = oneSymbol(Kind::Switch, sym, c.positions);
        // A switch ignores the symbol scale.
        expectGeometry(qrn::symbolGeometry(s, 0, 1.3), c.pins, c.box, c.label);
        // The second scale is one at which a resistor's body does change, so a switch that wrongly
        // followed the scale would show up here.
        expectGeometry(qrn::symbolGeometry(s, 0, 2.0), c.pins, c.box, std::string(c.label) + ", scale 2");
    }
}

TEST(SymbolGeometry, BoxUnitedIgnoresEmptyBoxes)
{
    const Box a{0, 0, 2, 1};
    const Box b{1, -1, 3, 0.5};
    // Two ways of being empty: this box has no width or height, and the next has its right edge
    // left of its left edge although its height is positive.
    const Box point{5, 5, 5, 5};
    const Box inverted{4, 4, 3, 6};
    EXPECT_TRUE(point.empty());
    EXPECT_TRUE(inverted.empty());
    EXPECT_FALSE(a.empty());

    // The union takes the smaller start and the larger end on each axis, and the order of the
    // operands must not matter.
    EXPECT_EQ(a.united(b), (Box{0, -1, 3, 1}));
    EXPECT_EQ(b.united(a), (Box{0, -1, 3, 1}));
    // Were the empty box counted, its corner at (5, 5) would stretch the result to (0, 0, 5, 5).
    EXPECT_EQ(point.united(a), a);
    EXPECT_EQ(a.united(point), a);
    // Of two empty boxes the second comes back.
    EXPECT_EQ(point.united(inverted), inverted);
    EXPECT_EQ(inverted.united(point), point);
}

TEST(SymbolGeometry, WirePolylineRunsFromThroughBendsTo)
{
    qrn::Schematic s;
    s.points.resize(2);
    s.points[0].x = 1;
    s.points[0].y = 2;
    s.points[1].x = 7;
    s.points[1].y = 9;
    qrn::Wire w;
    // The wire runs from the second point to the first, so the expected lists prove that the
    // polyline follows the wire's direction and not the order of the points.
    w.from = 1;
    w.to = 0;
    EXPECT_EQ(qrn::wirePolyline(s, w), (std::vector<Pt>{{7, 9}, {1, 2}}));
    // The bends go between the two ends in the order stored, which already runs from `from` to
    // `to`: (7, 9), up to (7, 4), across to (1, 4), up to (1, 2).
    w.path = {{7, 4}, {1, 4}};
    EXPECT_EQ(qrn::wirePolyline(s, w), (std::vector<Pt>{{7, 9}, {7, 4}, {1, 4}, {1, 2}}));
}

}  // namespace
