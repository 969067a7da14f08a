// The drawing check: points placed from symbol pins, and each kind of drawing
// that cannot be drawn as a clean schematic refused with its own message.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/core/drawing_fixtures.h"

namespace {

using namespace drawing_fixtures;

// Adds a point without coordinates. A pin has to land on it, or loading refuses it as the "point
// nothing reaches" case shows.
void addPoint(json& d, const char* id) { d["points"].push_back({{"id", id}}); }
void addPoint(json& d, const char* id, int x, int y) { d["points"].push_back({{"id", id}, {"x", x}, {"y", y}}); }
// The endpoints are ids of points the description must already hold. `path` lists the bends
// between them, so the default empty array gives one straight segment from end to end.
void addWire(json& d, const char* id, const char* from, const char* to, json path = json::array())
{
    d["wires"].push_back({{"id", id}, {"from", from}, {"to", to}, {"path", path}});
}
// A resistor between two new, unplaced points, drawn at (x, y).
void addResistor(json& d, const char* id, const char* p, const char* q, int x, int y, int rotation = 0)
{
    // Both points must be added before this call unless the base already has them. At rotation 0
    // the second pin lands four units right of (x, y), at 90 four units below it.
    d["components"].push_back({{"id", id}, {"type", "resistor"}, {"pins", {p, q}}, {"value", 1000}});
    d["drawing"]["symbols"].push_back({{"component", id}, {"x", x}, {"y", y}, {"rotation", rotation}});
}
// A pot at (20, 0): ends at (20, 0) and (24, 0), wiper at (22, 2). Its points
// are new and unplaced.
void addPot(json& d, json pins)
{
    // Looping over the three possible ids, and not over `pins`, adds a shared point once and skips
    // an unused one. With {"pa", "pb", "pb"} there is no "pw", which no pin would reach and which
    // would make loading fail for the wrong reason.
    for (const char* id : {"pa", "pw", "pb"})
        if (std::find(pins.begin(), pins.end(), json(id)) != pins.end())
            addPoint(d, id);
    d["components"].push_back({{"id", "P1"}, {"type", "pot"}, {"pins", pins}, {"value", 10000}});
    d["controls"].push_back({{"parameter", "knob1"}, {"elements", {"P1"}}});
    d["drawing"]["symbols"].push_back({{"component", "P1"}, {"x", 20}, {"y", 0}});
}

// One refused drawing: `patch` edits a fresh copy of `base`, and `expected` is the entire message,
// compared character for character.
struct UncleanDrawing {
    const char* label;
    const char* base;
    Patch patch;
    std::string expected;
};

// Loading reports a single message, so each patch must break its own rule without tripping one
// that is reported earlier. That is why most added points and wires lie well away from the symbols
// of the base drawing.
const UncleanDrawing kUncleanDrawings[] = {
    // 1. Pins land on their points.
    {"pin beside a given point", kParts, [](json& d) { symbol(d, "R1")["y"] = 1; },
     "Dessin : la broche 1 de « R1 » tombe en (0, 1), mais le point « in » est en (0, 0), "
     "d'après sa position donnée."},
    {"pin beside a point another pin placed", kParts,
     [](json& d) {
         // R2 turned by 90 at (4, 0) has its pins at (4, 0) and (4, 4). The first agrees with "a",
         // which R1 placed there; the second disagrees with "gnd", which C1 already placed at (10,
         // 4), so the message names C1 as the source.
         d["components"].push_back({{"id", "R2"}, {"type", "resistor"}, {"pins", {"a", "gnd"}}, {"value", 1}});
         d["drawing"]["symbols"].push_back({{"component", "R2"}, {"x", 4}, {"y", 0}, {"rotation", 90}});
     },
     "Dessin : la broche 2 de « R2 » tombe en (4, 4), mais le point « gnd » est en (10, 4), "
     "d'après la broche de « C1 » qui l'a placé."},
    {"switch common beside its point", kSwitches,
     [](json& d) {
         // Giving "c1" coordinates turns it from a point placed by K1's common into a fixed one,
         // one unit below where that pin lands. `merge_patch` keeps the id.
         point(d, "c1").merge_patch({{"x", 3}, {"y", 14}});
     },
     "Dessin : le commun de « K1 » tombe en (3, 13), mais le point « c1 » est en (3, 14), "
     "d'après sa position donnée."},
    {"switch contact beside its point", kSwitches,
     [](json& d) {
         point(d, "q1").merge_patch({{"x", 20}, {"y", 11}});
     },
     "Dessin : le contact 1 de « K2 » tombe en (20, 10), mais le point « q1 » est en (20, 11), "
     "d'après sa position donnée."},
    {"pot wiper beside its point", kParts,
     [](json& d) {
         // The pot comes first because it creates "pw"; `point` throws when the id is absent.
         addPot(d, {"pa", "pw", "pb"});
         point(d, "pw").merge_patch({{"x", 22}, {"y", 3}});
     },
     "Dessin : le curseur de « P1 » tombe en (22, 2), mais le point « pw » est en (22, 3), "
     "d'après sa position donnée."},
    {"pot third pin beside its point", kParts,
     [](json& d) {
         addPot(d, {"pa", "pw", "pb"});
         point(d, "pb").merge_patch({{"x", 25}, {"y", 0}});
     },
     "Dessin : la broche 3 de « P1 » tombe en (24, 0), mais le point « pb » est en (25, 0), "
     "d'après sa position donnée."},

    // 2. Points.
    {"point nothing reaches", kParts, [](json& d) { addPoint(d, "z"); },
     "Dessin : le point « z » n'a pas de position ; donner « x » et « y », ou y faire tomber une broche."},
    {"two given points at one place", kParts, [](json& d) { addPoint(d, "z", 0, 0); },
     "Dessin : les points « in » et « z » sont au même endroit, (0, 0)."},
    {"a given point on a placed one", kParts, [](json& d) { addPoint(d, "z", 10, 4); },
     "Dessin : les points « gnd » et « z » sont au même endroit, (10, 4)."},

    // 3. Open contacts.
    {"open contact on a point", kSwitches, [](json& d) { addPoint(d, "z", 6, 10); },
     "Dessin : la coupure 2 de « K1 » tombe sur le point « z »."},

    // 4. Each wire along its polyline.
    {"two bends at one spot", kParts,
     [](json& d) {
         // These ends lie at y = 20, clear of R1 and C1, which stay between y = -1 and y = 4. The
         // repeated bend makes a segment of zero length.
         addPoint(d, "e1", 0, 20);
         addPoint(d, "e2", 10, 20);
         addWire(d, "w2", "e1", "e2", {{5, 20}, {5, 20}});
     },
     "Fil « w2 » : deux coudes successifs au même endroit, (5, 20)."},
    {"diagonal segment", kParts,
     [](json& d) {
         // With no bends the wire is the single segment between its ends, and both coordinates
         // change along it.
         addPoint(d, "e1", 0, 20);
         addPoint(d, "e2", 10, 30);
         addWire(d, "w2", "e1", "e2");
     },
     "Fil « w2 » : le segment de (0, 20) à (10, 30) n'est ni horizontal ni vertical."},
    {"doubling back horizontally", kParts,
     [](json& d) {
         // The wire runs right to x = 5, then left to x = 3. Both segments are horizontal, so it
         // is the reversal that gets refused, not a slant.
         addPoint(d, "e1", 0, 20);
         addPoint(d, "e2", 3, 20);
         addWire(d, "w2", "e1", "e2", {{5, 20}});
     },
     "Fil « w2 » : le tracé revient sur lui-même en (5, 20)."},
    {"doubling back vertically", kParts,
     [](json& d) {
         addPoint(d, "e1", 0, 20);
         addPoint(d, "e2", 0, 25);
         addWire(d, "w2", "e1", "e2", {{0, 30}});
     },
     "Fil « w2 » : le tracé revient sur lui-même en (0, 30)."},
    {"running over a point", kParts,
     [](json& d) {
         // "e3" lies in the middle of the straight segment. Crossing it would look like a
         // connection that the description does not make.
         addPoint(d, "e1", 0, 20);
         addPoint(d, "e2", 10, 20);
         addPoint(d, "e3", 5, 20);
         addWire(d, "w2", "e1", "e2");
     },
     "Fil « w2 » : il passe sur le point « e3 », en (5, 20), sans s'y arrêter ; un fil ne relie "
     "que ses deux extrémités."},
    {"bending on a point", kParts,
     [](json& d) {
         // Here the foreign point sits exactly on a bend, not inside a segment, so a test of
         // segment interiors alone would miss it.
         addPoint(d, "e1", 0, 20);
         addPoint(d, "e2", 10, 20);
         addPoint(d, "e3", 10, 25);
         addWire(d, "w2", "e1", "e3", {{10, 20}});
     },
     "Fil « w2 » : il passe sur le point « e2 », en (10, 20), sans s'y arrêter ; un fil ne relie "
     "que ses deux extrémités."},
    {"coming back over its own start", kParts,
     [](json& d) {
         // The path goes down, left, up, then right along y = 20 from x = -2 to x = 3, passing x =
         // 0 where it began. A wire's own end counts as a point run over when the line returns to
         // it.
         addPoint(d, "e1", 0, 20);
         addPoint(d, "e2", 3, 20);
         addWire(d, "w2", "e1", "e2", {{0, 22}, {-2, 22}, {-2, 20}});
     },
     "Fil « w2 » : il passe sur le point « e1 », en (0, 20), sans s'y arrêter ; un fil ne relie "
     "que ses deux extrémités."},
    {"running over an open contact", kSwitches,
     [](json& d) {
         // K1's second contact is open and lies at (6, 10), where no point exists. The vertical
         // line at x = 6 meets it, and this message is expected although the line also enters K1's
         // box.
         addPoint(d, "f1", 6, 5);
         addPoint(d, "f2", 6, 20);
         addWire(d, "w2", "f1", "f2");
     },
     "Fil « w2 » : il passe sur un contact de coupure, en (6, 10)."},

    // 5. Pairs of wires.
    {"collinear wires sharing a stretch", kParts,
     [](json& d) {
         // Both wires are U-shaped and share y = 20 between x = 5 and x = 10. Their ends are kept
         // off that row, so neither wire runs over a point, which would give another message.
         addPoint(d, "e1", 0, 25);
         addPoint(d, "e2", 10, 25);
         addPoint(d, "e3", 5, 30);
         addPoint(d, "e4", 15, 30);
         addWire(d, "w2", "e1", "e2", {{0, 20}, {10, 20}});
         addWire(d, "w3", "e3", "e4", {{5, 20}, {15, 20}});
     },
     "Fils « w2 » et « w3 » : ils se superposent."},
    {"vertical wires sharing a stretch", kParts,
     [](json& d) {
         // The same overlap turned upright: both wires use x = 22, one from y = 0 to 10, the other
         // from y = 5 to 15, so they share y = 5 to 10.
         addPoint(d, "e1", 20, 0);
         addPoint(d, "e2", 20, 10);
         addPoint(d, "e3", 25, 5);
         addPoint(d, "e4", 25, 15);
         addWire(d, "w2", "e1", "e2", {{22, 0}, {22, 10}});
         addWire(d, "w3", "e3", "e4", {{22, 5}, {22, 15}});
     },
     "Fils « w2 » et « w3 » : ils se superposent."},

    // 6. Symbols.
    {"wire through a resistor", kParts,
     [](json& d) {
         // R1's body covers x from 0.7 to 3.3 around y = 0, so a vertical line at x = 2 cuts
         // through its middle without touching a pin.
         addPoint(d, "h1", 2, -5);
         addPoint(d, "h2", 2, 5);
         addWire(d, "w2", "h1", "h2");
     },
     "Fil « w2 » : il traverse le symbole de « R1 »."},
    {"wire through a turned capacitor", kParts,
     [](json& d) {
         // Turned by 90 at (10, 0), C1 has its body around (10, 2), wider than it is tall. The
         // line along y = 2 passes through it between the two pins.
         addPoint(d, "h1", 8, 2);
         addPoint(d, "h2", 12, 2);
         addWire(d, "w2", "h1", "h2");
     },
     "Fil « w2 » : il traverse le symbole de « C1 »."},
    {"overlapping resistors", kParts,
     [](json& d) {
         // R2's body covers x from 2.7 to 5.3 and y from 0.415 to 1.585; R1's reaches x = 3.3 and
         // y = 0.585. They share a strip 0.6 wide and 0.17 high.
         addPoint(d, "j1");
         addPoint(d, "j2");
         addResistor(d, "R2", "j1", "j2", 2, 1);
     },
     "Dessin : les symboles de « R1 » et de « R2 » se chevauchent."},
    {"wires crossing a symbol are found before its overlaps", kParts,
     [](json& d) {
         // The line at x = 3 lies inside both bodies, and R1 also overlaps R2. Expecting the wire
         // message fixes the order within one symbol: crossing wires first, then overlaps.
         addPoint(d, "j1");
         addPoint(d, "j2");
         addResistor(d, "R2", "j1", "j2", 2, 1);
         addPoint(d, "h1", 3, -5);
         addPoint(d, "h2", 3, 5);
         addWire(d, "w2", "h1", "h2");
     },
     "Fil « w2 » : il traverse le symbole de « R1 »."},
    {"overlaps are found before wires crossing a later symbol", kParts,
     [](json& d) {
         // At x = 5 the line misses R1, which ends at 3.3, and hits R2 alone. R1's overlap must
         // come out before R2's wires are looked at, so the check finishes one symbol before the
         // next.
         addPoint(d, "j1");
         addPoint(d, "j2");
         addResistor(d, "R2", "j1", "j2", 2, 1);
         addPoint(d, "h1", 5, -5);
         addPoint(d, "h2", 5, 5);
         addWire(d, "w2", "h1", "h2");
     },
     "Dessin : les symboles de « R1 » et de « R2 » se chevauchent."},
    {"resistor on a switch's contact row", kSwitches,
     [](json& d) {
         // R9's pins fall at (1, 10) and (5, 10), between K1's contacts at x = 0 and x = 6. No pin
         // or point collides, which leaves the overlapping boxes as the fault.
         addPoint(d, "k1");
         addPoint(d, "k2");
         addResistor(d, "R9", "k1", "k2", 1, 10);
     },
     "Dessin : les symboles de « K1 » et de « R9 » se chevauchent."},

    // 7. Dashed link lines.
    {"link bend on the common", kSwitches,
     [](json& d) {
         // The dashed line starts at K1's common, (3, 13), so a first bend at that same spot
         // repeats the line's own start.
         d["drawing"]["links"][0]["path"] = {{3, 13}};
     },
     "Dessin, le tireté de « K1 » : deux coudes au même endroit."},
    {"diagonal link segment", kSwitches,
     [](json& d) {
         d["drawing"]["links"][0]["path"] = {{3, 16}, {20, 18}};
     },
     "Dessin, le tireté de « K1 » : un segment n'est ni horizontal ni vertical."},
    {"link named from the second switch", kSwitches,
     [](json& d) {
         // The line follows the order of the names. From K2's common at (23, 13) it goes down to
         // (23, 16) and left to (4, 16), then slants to K1's common at (3, 13). The message names
         // the switch listed first.
         d["drawing"]["links"][0]["switches"] = {"K2", "K1"};
         d["drawing"]["links"][0]["path"] = {{23, 16}, {4, 16}};
     },
     "Dessin, le tireté de « K2 » : un segment n'est ni horizontal ni vertical."},
};

TEST(DrawingCheck, EachUncleanDrawingIsRefusedWithItsMessage)
{
    for (const UncleanDrawing& c : kUncleanDrawings) {
        SCOPED_TRACE(c.label);
        const qrn::LoadResult r = load(c.base, c.patch);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.expected);
        // A refused description must hand back an empty schematic, not one filled up to the fault.
        EXPECT_TRUE(r.schematic.points.empty());
    }
}

// A drawing that must load; the cases in the table below are near misses of the rules above.
struct CleanDrawing {
    const char* label;
    const char* base;
    Patch patch;
};

const CleanDrawing kCleanDrawings[] = {
    {"pot wired as a variable resistor, wiper on its second end", kParts,
     [](json& d) {
         // The wiper shares "pb" with the third pin, although the two pins lie at (22, 2) and (24,
         // 0). The mismatch rule must not apply to a wiper tied to an end.
         addPot(d, {"pa", "pb", "pb"});
     }},
    {"pot wired as a variable resistor, wiper on its first end", kParts,
     [](json& d) {
         addPot(d, {"pa", "pa", "pb"});
     }},
    {"bend then turn", kParts,
     [](json& d) {
         addPoint(d, "e1", 0, 20);
         addPoint(d, "e2", 5, 23);
         addWire(d, "w2", "e1", "e2", {{5, 20}});
     }},
    {"wires crossing at right angles", kParts,
     [](json& d) {
         // The wires cross at (5, 20), where there is no point, so they neither connect nor
         // overlap.
         addPoint(d, "e1", 0, 20);
         addPoint(d, "e2", 10, 20);
         addPoint(d, "e3", 5, 15);
         addPoint(d, "e4", 5, 25);
         addWire(d, "w2", "e1", "e2");
         addWire(d, "w3", "e3", "e4");
     }},
    {"collinear wires meeting end to end", kParts,
     [](json& d) {
         // Both wires bend at (10, 20), coming from opposite sides, and leave it in opposite
         // directions. They touch at one spot but share no length, on the row or on the column.
         addPoint(d, "e1", 0, 25);
         addPoint(d, "e2", 10, 15);
         addPoint(d, "e3", 20, 25);
         addPoint(d, "e4", 10, 28);
         addWire(d, "w2", "e1", "e2", {{0, 20}, {10, 20}});
         addWire(d, "w3", "e3", "e4", {{20, 20}, {10, 20}});
     }},
    {"wire along a resistor between its own pins", kParts, [](json& d) { addWire(d, "w2", "in", "a"); }},
    {"boxes overlapping by less than the margin", kSwitches,
     [](json& d) {
         // The switch box reaches up to 9.55, the resistor's down to 9.585.
         addPoint(d, "k1");
         addPoint(d, "k2");
         // One unit above the refused position at y = 10, the boxes share a height of only 0.035,
         // which the check tolerates.
         addResistor(d, "R9", "k1", "k2", 1, 9);
     }},
};

TEST(DrawingCheck, CleanDrawingsPass)
{
    for (const CleanDrawing& c : kCleanDrawings) {
        const qrn::LoadResult r = load(c.base, c.patch);
        EXPECT_TRUE(r.ok) << c.label << ": " << r.error;
    }
}

// Looks up a point's final position. An unknown id fails the test and returns early, so a negative
// index never reaches the vector.
qrn::Pt where(const qrn::Schematic& s, const char* id)
{
    const int i = s.findPoint(id);
    EXPECT_GE(i, 0) << id;
    if (i < 0)
        return {};
    // The coordinates mean something only once the point is placed, so the flag is checked as
    // well.
    EXPECT_TRUE(s.points[static_cast<std::size_t>(i)].placed) << id;
    return {s.points[static_cast<std::size_t>(i)].x, s.points[static_cast<std::size_t>(i)].y};
}

TEST(DrawingCheck, PointsWithoutPositionTakeTheirPinsPositions)
{
    // A null patch makes an empty `Patch`, which `load` skips, so the fixture is read as it
    // stands.
    const qrn::LoadResult r = load(kSwitches, nullptr);
    ASSERT_TRUE(r.ok) << r.error;
    const struct {
        const char* id;
        qrn::Pt at;
    } expected[] = {{"in", {0, 0}},   {"gnd", {40, 40}}, {"c1", {3, 13}},  {"p1", {0, 10}},
                    {"c2", {23, 13}}, {"q1", {20, 10}},  {"c3", {43, 13}}, {"r1", {40, 10}}};
    for (const auto& e : expected) EXPECT_EQ(where(r.schematic, e.id), e.at) << e.id;

    const qrn::LoadResult parts = load(kParts, nullptr);
    ASSERT_TRUE(parts.ok) << parts.error;
    EXPECT_EQ(where(parts.schematic, "a"), (qrn::Pt{4, 0}));
    EXPECT_EQ(where(parts.schematic, "gnd"), (qrn::Pt{10, 4}));
}

TEST(DrawingCheck, TheFirstPinToLandPlacesAPoint)
{
    // R1's second pin and R2's first both land on "a" at (4, 0).
    const qrn::LoadResult r = load(kParts, [](json& d) {
        addPoint(d, "x");
        // The rotation puts R2's first pin on its anchor (4, 0), agreeing with R1, and its second
        // at (4, 4), which places "x".
        addResistor(d, "R2", "a", "x", 4, 0, 90);
    });
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(where(r.schematic, "a"), (qrn::Pt{4, 0}));
    EXPECT_EQ(where(r.schematic, "x"), (qrn::Pt{4, 4}));
}

TEST(DrawingCheck, AVariableResistorPotLeavesItsWiperPinUnplaced)
{
    // Were the wiper pin placed, "pb" would sit at (22, 2) and the third pin would miss it.
    const qrn::LoadResult r = load(kParts, [](json& d) { addPot(d, {"pa", "pb", "pb"}); });
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(where(r.schematic, "pa"), (qrn::Pt{20, 0}));
    EXPECT_EQ(where(r.schematic, "pb"), (qrn::Pt{24, 0}));
}

}  // namespace
