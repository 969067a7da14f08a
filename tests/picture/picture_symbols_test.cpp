// Symbols, switches and label blocks. A stroke drawn in the wrong frame leaves a symbol's leads
// off the pins that the wires end on; a wrong label block hides the off-series warning or puts the
// star on the wrong reading; a misplaced position box makes the user click the wrong position.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/drawing.h"
#include "core/setup.h"
#include "picture/picture.h"
#include "tests/picture/picture_fixtures.h"

namespace {

using namespace picture_fixtures;
using qrn::Box;
using qrn::Kind;
using qrn::Prim;
using qrn::Pt;

// Keeps the order of the primitives, so comparing the result with a list checks the order of the
// lines as well as their wording.
std::vector<std::string> texts(const std::vector<const Prim*>& prims)
{
    std::vector<std::string> out;
    for (const Prim* p : prims) out.push_back(p->text);
    return out;
}

// The label lines of a component in order: reference, values.
std::vector<const Prim*> labelLines(const qrn::Picture& pic, int c)
{
    // Selects by kind and not by role, in drawing order. The pointers lead into pic.prims, so the
    // picture must outlive the returned list and stay unchanged.
    std::vector<const Prim*> out;
    for (const Prim& p : pic.prims)
        if (p.kind == Prim::Text && p.component == c)
            out.push_back(&p);
    return out;
}

// One drawn component between two (or three) free points; the description is built by hand so
// that any rotation and mirror can be tried without the drawing check's placement rules.
qrn::Schematic single(Kind kind, int rotation, bool mirror, bool rheostat = false)
{
    // This schematic never passes through the reader, so what the picture builder needs has to be
    // filled in here, including the drawing's present flag and the component's ref.
    qrn::Schematic s;
    s.drawing.present = true;
    const int pins = kind == Kind::Pot ? 3 : 2;
    for (int i = 0; i < pins; ++i) {
        qrn::Point p;
        p.id = "p" + std::to_string(i);
        s.points.push_back(p);
    }
    s.input = 0;
    s.output = 1;
    qrn::Component c;
    c.id = "X1";
    c.ref = "X1";
    c.kind = kind;
    c.value = kind == Kind::Capacitor ? 1e-7 : kind == Kind::Inductor ? 0.1 : 1000.0;
    // A pot's pins are first end, wiper, last end. For a rheostat the wiper slot names point 2 as
    // well, giving {0, 2, 2}, and this shared point is what calls for the tie stroke.
    c.pins = pins == 3 ? std::vector<int>{0, rheostat ? 2 : 1, 2} : std::vector<int>{0, 1};
    s.components.push_back(c);
    qrn::Symbol sym;
    sym.component = 0;
    // An origin away from (0, 0), with different x and y, makes a forgotten offset or swapped axes
    // show up. At rotation 0 a local point (2, 2) lands on (12, 22).
    sym.x = 10;
    sym.y = 20;
    sym.rotation = rotation;
    sym.mirror = mirror;
    sym.labels = "split";
    s.drawing.symbols.push_back(sym);
    // Maps component 0 to symbol 0 and has to agree with the symbol pushed just above.
    s.drawing.symbolOfComponent = {0};
    return s;
}

// Runs 4 kinds x 4 rotations x 2 mirrors = 32 symbols. The pins and the body box come from
// symbolGeometry and the strokes from the built picture, so the two computations are checked
// against each other and not against fixed numbers.
TEST(PictureSymbols, StrokesMeetThePinsInEveryRotationAndMirror)
{
    for (Kind kind : {Kind::Resistor, Kind::Capacitor, Kind::Inductor, Kind::Pot}) {
        for (int rotation : {0, 90, 180, 270}) {
            for (bool mirror : {false, true}) {
                SCOPED_TRACE("kind " + std::to_string(static_cast<int>(kind)) + " rotation " +
                             std::to_string(rotation) + (mirror ? " mirrored" : ""));
                const qrn::Schematic s = single(kind, rotation, mirror);
                // The scale must match the one that picture(s) draws with by default, since the
                // strokes are compared with this box. At 1.3 a resistor body is 2.6 units long.
                const qrn::SymbolGeometry g = qrn::symbolGeometry(s, 0, 1.3);
                const qrn::Picture pic = picture(s);
                const auto strokes = ofComponent(pic, 0, Prim::SymbolStroke);
                // Stops the test before the fixed indices below are used: strokes 0 and 1 are the
                // leads and the body starts at 2.
                ASSERT_GE(strokes.size(), 3u);
                // Leads: from the first pin, and ending on the last end pin.
                expectPt(strokes[0]->points.front(), g.pins.front(), "first lead starts on pin 1");
                expectPt(strokes[1]->points.back(), g.pins.back(), "second lead ends on the last pin");
                // Everything else lies in the body box (grown for the stroke ends), but the pot's
                // wiper, which reaches its own pin outside the box.
                const Box body = g.box;
                // For a pot, stroke 2 is still the resistor body and is checked; strokes 3 and 4,
                // the stem and the arrow head, are skipped.
                for (std::size_t i = 2; i < strokes.size(); ++i) {
                    if (kind == Kind::Pot && i >= 3)
                        continue;
                    for (const Pt& q : strokes[i]->points) {
                        EXPECT_GE(q.x, body.x0 - 1e-9);
                        EXPECT_LE(q.x, body.x1 + 1e-9);
                        EXPECT_GE(q.y, body.y0 - 1e-9);
                        // The 1e-9 margin on the four sides only absorbs rounding from the
                        // rotation; a stroke in the wrong frame misses by far more.
                        EXPECT_LE(q.y, body.y1 + 1e-9);
                    }
                }
                if (kind == Kind::Pot) {
                    ASSERT_EQ(strokes.size(), 5u) << "three resistor strokes, stem, arrow head";
                    expectPt(strokes[3]->points.front(), g.pins[1], "wiper stem starts on the wiper pin");
                    EXPECT_EQ(strokes[4]->kind, Prim::Polygon);
                    EXPECT_TRUE(strokes[4]->filled);
                }
                if (kind == Kind::Inductor) {
                    // The winding is a single stroke after the two leads. Each half-circle keeps
                    // its own nine points, 4 x 9 = 36; sharing the three joints would leave 33.
                    ASSERT_EQ(strokes.size(), 3u);
                    EXPECT_EQ(strokes[2]->points.size(), 36u) << "four half-circles of nine points";
                }
            }
        }
    }
}

// The pin axis is x at rotation 0, so mirroring turns the wiper's local (2, 2) into (-2, 2): x
// goes from 10 + 2 = 12 to 10 - 2 = 8 while y stays 22. A mirror that also flipped y would give
// 18.
TEST(PictureSymbols, MirrorReversesThePinAxisOnly)
{
    auto wiperStem = [](bool mirror) {
        const qrn::Picture pic = picture(single(Kind::Pot, 0, mirror));
        // The point is returned by value, because the picture that owns the strokes is gone once
        // the lambda ends.
        return ofComponent(pic, 0, Prim::SymbolStroke)[3]->points.front();
    };
    expectPt(wiperStem(false), {12, 22}, "unmirrored wiper");
    expectPt(wiperStem(true), {8, 22}, "mirrored wiper");
}

TEST(PictureSymbols, RheostatTieJoinsTheWiperToItsEnd)
{
    // Wiper on the third pin's point: the tie runs (2, 2), (4, 2), (4, 0) in the local frame.
    const qrn::Picture pic = picture(single(Kind::Pot, 0, false, true));
    const auto strokes = ofComponent(pic, 0, Prim::SymbolStroke);
    // The five strokes of an ordinary pot plus the tie, which comes last at index 5.
    ASSERT_EQ(strokes.size(), 6u);
    const auto& tie = strokes[5]->points;
    ASSERT_EQ(tie.size(), 3u);
    expectPt(tie[0], {12, 22}, "tie start");
    expectPt(tie[1], {14, 22}, "tie corner");
    expectPt(tie[2], {14, 20}, "tie end on pin 3");
}

// Half a resistor body is as long as the scale, 1.3 at 1.3, but at 2.0 it would fill the whole
// span of 4 between the pins and leave no leads. The cap holds it at 1.5, so the body runs from u
// 0.5 to 3.5. The height is not capped here: half of it is 0.45 x 2 = 0.9.
TEST(PictureSymbols, BodySizesAreCappedAtLargeSymbolScale)
{
    qrn::PictureOptions o;
    o.symbolScale = 2.0;
    const qrn::Picture r = picture(single(Kind::Resistor, 0, false), o);
    const auto resistor = ofComponent(r, 0, Prim::SymbolStroke);
    const auto& body = resistor[2]->points;
    // Five points close the rectangle on its first corner, so points 0 and 2 are opposite corners
    // and fix its size and place.
    ASSERT_EQ(body.size(), 5u);
    expectPt(body[0], {10.5, 19.1}, "resistor body from u 0.5, 0.9 up");
    expectPt(body[2], {13.5, 20.9}, "resistor body to u 3.5, 0.9 down");
    const qrn::Picture c = picture(single(Kind::Capacitor, 0, false), o);
    const auto capacitor = ofComponent(c, 0, Prim::SymbolStroke);
    const auto& plate = capacitor[2]->points;
    // Half a plate is 0.7 times a scale that stops at 1.1, so 0.77, and the whole plate is 1.54;
    // without the cap, 2.0 would give 2.8.
    EXPECT_NEAR(plate[1].y - plate[0].y, 1.54, 1e-9) << "plates stay 0.7 x 1.1 x 2 long";
}

TEST(PictureSymbols, LabelBlockWorkedPlacements)
{
    // A resistor at (4, 0), rotation 0, "split"; a capacitor at (8, 0), rotation 90, "right".
    const char* base = R"({"format": 1,
      "points": [{"id": "in", "x": 4, "y": 0}, {"id": "out"}, {"id": "gnd"}],
      "schematic": {"id": "t", "input": "in", "output": "out", "ground": "gnd"},
      "wires": [],
      "components": [{"id": "R1", "type": "resistor", "pins": ["in", "out"], "value": 4700},
                     {"id": "C1", "type": "capacitor", "pins": ["out", "gnd"], "value": 1e-7}],
      "controls": [],
      "drawing": {"symbols": [{"component": "R1", "x": 4, "y": 0}, {"component": "C1", "x": 8, "y": 0, "rotation": 90}]}})";
    const qrn::Schematic s = load(base);
    const qrn::Picture pic = picture(s);
    const auto r = labelLines(pic, 0);
    ASSERT_EQ(texts(r), (std::vector<std::string>{"R1", "4k7"}));
    expectBox(r[0]->box, {5.4, -1.835, 6.6, -0.835}, "reference above");
    expectBox(r[1]->box, {5.1, 0.835, 6.9, 1.835}, "value below, centred on 6");
    const auto c = labelLines(pic, 1);
    ASSERT_EQ(texts(c), (std::vector<std::string>{"C1", "100n"}));
    // The capacitor stands upright on x = 8. Half a plate is 0.77 and the side gap 0.4, so both
    // lines start at 8 + 0.77 + 0.4 = 9.17.
    EXPECT_NEAR(c[0]->box.x0, 9.17, 1e-9);
    EXPECT_NEAR(c[1]->box.x0, 9.17, 1e-9);
    // Lines are 1.2 apart and the block is centred on the middle of the symbol, y = 2, so two
    // lines sit 0.6 above and below it.
    EXPECT_NEAR((c[0]->box.y0 + c[0]->box.y1) / 2, 1.4, 1e-9);
    EXPECT_NEAR((c[1]->box.y0 + c[1]->box.y1) / 2, 2.6, 1e-9);
    for (const Prim* p : r) EXPECT_EQ(p->align, -1) << "label lines store left alignment";

    // The component hit covers the body and its texts.
    const qrn::Picture::Hit& hit = pic.hits[0];
    EXPECT_EQ(hit.component, 0);
    // The body sets the left and right edges, 4.7 and 7.3, because the texts are narrower; the
    // texts set the top and bottom. A click on a label therefore finds its component.
    expectBox(hit.box, {4.7, -1.835, 7.3, 1.835}, "R1 body united with its two lines");
}

// One label word at one rotation with the expected place of each line. Both lists run in line
// order, reference first, and need three entries, because the test indexes them by line.
struct PlacementCase {
    const char* word;
    int rotation;
    std::vector<Pt> anchors;  // per line: the box's left x (or centre x) and middle y
    std::vector<int> align;   // -1 box starts at anchor, 0 centred, 1 box ends at anchor
};

TEST(PictureSymbols, LabelBlockPlacementByWord)
{
    // A resistor at (10, 20) with three lines (reference, off-series value, its other reading);
    // body box {10.7, 19.415, 13.3, 20.585} at rotation 0, {9.415, 20.7, 10.585, 23.3} at 90.
    const std::vector<PlacementCase> cases = {
        {"split", 0, {{12, 18.665}, {12, 21.335}, {12, 22.535}}, {0, 0, 0}},
        {"split", 90, {{9.015, 22}, {10.985, 21.4}, {10.985, 22.6}}, {1, -1, -1}},
        {"above", 0, {{12, 16.265}, {12, 17.465}, {12, 18.665}}, {0, 0, 0}},
        {"below", 0, {{12, 21.335}, {12, 22.535}, {12, 23.735}}, {0, 0, 0}},
        {"right", 0, {{13.7, 18.8}, {13.7, 20}, {13.7, 21.2}}, {-1, -1, -1}},
        {"left", 0, {{10.3, 18.8}, {10.3, 20}, {10.3, 21.2}}, {1, 1, 1}},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " " + std::to_string(c.rotation));
        qrn::Schematic s = single(Kind::Resistor, c.rotation, false);
        s.drawing.symbols[0].labels = c.word;
        // The value goes straight into the setup here, so the schematic keeps its 1000 and only
        // the picture's input changes.
        qrn::Setup setup = qrn::defaultSetup(s);
        setup.values[0] = 1234.0;  // off E24: three lines
        const qrn::Picture pic = qrn::buildPicture(s, setup, {}, {});
        const auto lines = labelLines(pic, 0);
        ASSERT_EQ(lines.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            const Box& b = lines[i]->box;
            // The edge that the placement fixes is compared, so the expected numbers do not depend
            // on the width of the text. The primitive's own align cannot tell which edge this is,
            // since label lines store -1 throughout.
            const double x = c.align[i] < 0 ? b.x0 : c.align[i] > 0 ? b.x1 : (b.x0 + b.x1) / 2;
            EXPECT_NEAR(x, c.anchors[i].x, 1e-9) << "line " << i;
            EXPECT_NEAR((b.y0 + b.y1) / 2, c.anchors[i].y, 1e-9) << "line " << i;
        }
        EXPECT_NEAR(lines[2]->size, 0.8, 1e-12) << "the other reading is 0.8 of the label size";
    }
}

// One change to one component and the label lines it must give. The lists lines and changed run in
// parallel and must be equally long; bold speaks of the main value line, index 1, as no other line
// may be bold.
struct ValueCase {
    const char* name;
    const char* component;
    double value;
    int taper;   // -1: the description's
    // Zero is a real value, which drops the winding line, so "not given" has to be negative.
    double dcr;  // -1: the description's
    bool seriesMode;
    std::vector<std::string> lines;
    bool bold;
    std::vector<bool> changed;
};

TEST(PictureSymbols, LabelBlockValueLinesTable)
{
    // R1 4k7 (E24), P1 10k log (usual values), L1 100 mH with 10 ohm winding, C1 100n (E12).
    const char* base = R"({"format": 1,
      "points": [{"id": "in", "x": 0, "y": 0}, {"id": "a"}, {"id": "b"}, {"id": "c"}, {"id": "out"}, {"id": "gnd"}],
      "schematic": {"id": "t", "input": "in", "output": "out", "ground": "gnd"},
      "wires": [],
      "components": [{"id": "R1", "type": "resistor", "pins": ["in", "a"], "value": 4700},
                     {"id": "P1", "type": "pot", "pins": ["a", "b", "c"], "value": 10000, "taper": "log10A"},
                     {"id": "L1", "type": "inductor", "pins": ["c", "out"], "value": 0.1, "dcr": 10},
                     {"id": "C1", "type": "capacitor", "pins": ["out", "gnd"], "value": 1e-7}],
      "controls": [{"parameter": "knob1", "elements": ["P1"]}],
      "drawing": {"symbols": [{"component": "R1", "x": 0, "y": 0}, {"component": "P1", "x": 4, "y": 0},
                              {"component": "L1", "x": 8, "y": 0}, {"component": "C1", "x": 14, "y": 0, "rotation": 90}]}})";
    const qrn::Schematic s = load(base);
    // The changed flag belongs to the main line, index 1, and the star to the stored value. In
    // series mode they part: 4k7 is flagged as changed while the star sits on 4k75 below it. A new
    // winding resistance flags the value line too, so the change still shows when a resistance of
    // 0 removes the winding line.
    const std::vector<ValueCase> cases = {
        {"in series", "R1", 4700, -1, -1, false, {"R1", "4k7"}, false, {false, false}},
        {"off series, stored value marked on the main line",
         "R1",
         4750,
         -1,
         -1,
         false,
         {"R1", "4k75*", "4k7"},
         true,
         {false, true, false}},
        {"off series in series mode: the heard value first, the stored one marked below",
         "R1",
         4750,
         -1,
         -1,
         true,
         {"R1", "4k7", "4k75*"},
         true,
         {false, true, false}},
        {"pot off series: taper word on the full line only",
         "P1",
         12000,
         -1,
         -1,
         false,
         {"P1", "12k log*", "10k"},
         true,
         {false, true, false}},
        {"pot taper changed",
         "P1",
         10000,
         static_cast<int>(qrn::Taper::lin),
         -1,
         false,
         {"P1", "10k lin"},
         false,
         {false, true}},
        {"inductor winding line last",
         "L1",
         0.1,
         -1,
         -1,
         false,
         {"L1", "100mH", "10\u2126"},
         false,
         {false, false, false}},
        {"inductor winding changed", "L1", 0.1, -1, 22, false, {"L1", "100mH", "22\u2126"}, false, {false, true, true}},
        {"inductor without winding", "L1", 0.1, -1, 0, false, {"L1", "100mH"}, false, {false, true}},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int k = s.findComponent(c.component);
        qrn::Setup setup = qrn::defaultSetup(s);
        setup.seriesMode = c.seriesMode;
        // A case that repeats the description has nothing to change, so a false result is accepted
        // for it; in the other cases the setup must really take the new values, or the lines below
        // would be those of the default.
        ASSERT_TRUE(qrn::setComponent(s, setup, k, c.value,
                                      c.taper < 0 ? s.components[k].taper : static_cast<qrn::Taper>(c.taper),
                                      c.dcr < 0 ? s.components[k].dcr : c.dcr) ||
                    (c.value == s.components[k].value && c.taper < 0 && c.dcr < 0));
        qrn::PictureOptions o;
        // No expected text holds a comma even so: in 4k75 the unit letter takes the place of the
        // decimal mark.
        o.decimalMark = ',';
        const qrn::Picture pic = qrn::buildPicture(s, setup, {}, o);
        const auto lines = labelLines(pic, k);
        EXPECT_EQ(texts(lines), c.lines);
        // An assertion and not an expectation, because the loop indexes changed by line.
        ASSERT_EQ(lines.size(), c.changed.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i]->changed, c.changed[i]) << "line " << i;
            EXPECT_EQ(lines[i]->bold, c.bold && i == 1) << "line " << i;
        }
        EXPECT_EQ(lines[0]->role, Prim::RefText);
        EXPECT_EQ(lines[1]->role, Prim::ValueText);
    }

    // The width test shows the widest template, in series or not.
    qrn::PictureOptions wide;
    wide.widthTest = true;
    const qrn::Picture pic = qrn::buildPicture(s, qrn::defaultSetup(s), {}, wide);
    // The setup is the default one, so the real label is "4k7"; the template replaces it with the
    // five characters of "475k*" and adds the second line that an in-series value does not have.
    // The pot also gets a taper word and the inductor a winding line.
    EXPECT_EQ(texts(labelLines(pic, 0)), (std::vector<std::string>{"R1", "475k*", "470k"}));
    EXPECT_EQ(texts(labelLines(pic, 1)), (std::vector<std::string>{"P1", "475k revlog*", "470k"}));
    EXPECT_EQ(texts(labelLines(pic, 2)), (std::vector<std::string>{"L1", "475mH*", "470mH", "475\u2126"}));
    EXPECT_EQ(texts(labelLines(pic, 3)), (std::vector<std::string>{"C1", "475n*", "470n"}));
}

TEST(PictureSymbols, RightLabelsKeepClearOfASwitchContactOnTheirPin)
{
    // R2 hangs from the contact p2 of K1 at (24, 0), rotated upward; "right" labels start at least
    // 1.7 right of the contact, clear of its position box.
    const qrn::Schematic s = load(kSelector, [](json& d) { symbol(d, "R2")["labels"] = "right"; });
    const qrn::Picture pic = picture(s);
    const auto lines = labelLines(pic, s.findComponent("R2"));
    // Without this an empty list would pass, as the loop would check nothing.
    ASSERT_FALSE(lines.empty());
    // The usual gap would start the text at 24 + 0.585 + 0.4 = 24.985, inside the position box
    // that spans 24.75 to 25.55. Starting at 24 + 1.7 = 25.7 also clears the larger click region,
    // which ends there.
    for (const Prim* p : lines) EXPECT_NEAR(p->box.x0, 25.7, 1e-9);
}

TEST(PictureSymbols, SwitchPositionBoxesHitsAndBlade)
{
    // Two positions, pitch 6, common below: the contacts at (18, 0) and (24, 0), common (21, 3).
    const qrn::Schematic s = load(kSelector, [](json& d) {
        // Shortening the list moves the common from (27, 3) to (21, 3), as it lies midway between
        // the first and last contact.
        component(d, "K1")["positions"] = json::array({"p1", "p2"});
    });
    const int k = s.findComponent("K1");
    const qrn::Picture pic = picture(s);
    const auto boxes = ofComponent(pic, k, Prim::PositionBox);
    ASSERT_EQ(boxes.size(), 2u);
    // A box is 0.8 square, starts 0.75 right of its contact and is centred on the contact row. The
    // click region below is the same box grown by 0.15 on each side.
    expectBox(boxes[0]->box, {18.75, -0.4, 19.55, 0.4}, "box 1");
    expectBox(boxes[1]->box, {24.75, -0.4, 25.55, 0.4}, "box 2");
    std::vector<const qrn::Picture::Hit*> hits;
    // Positions in hits count from 1, so 0 and below mean that the region is not a position.
    // Positions in primitives count from 0: the same first contact is position 1 in its hit and 0
    // on the blade.
    for (const auto& h : pic.hits)
        if (h.position > 0)
            hits.push_back(&h);
    ASSERT_EQ(hits.size(), 2u);
    expectBox(hits[0]->box, {18.6, -0.55, 19.7, 0.55}, "hit 1");
    expectBox(hits[1]->box, {24.6, -0.55, 25.7, 0.55}, "hit 2");
    EXPECT_EQ(hits[0]->position, 1);
    EXPECT_EQ(hits[1]->position, 2);
    EXPECT_EQ(hits[0]->slot, 0);
    EXPECT_EQ(hits[0]->component, k);

    const auto blades = ofComponent(pic, k, Prim::Blade);
    ASSERT_EQ(blades.size(), 1u);
    expectPt(blades[0]->points[0], {21, 3}, "blade from the common");
    // The blade runs diagonally from (21, 3) towards (18, 0), so stopping 0.3 short costs 0.3 x
    // 0.707 = 0.212 on each axis.
    expectPt(blades[0]->points[1], {18.212, 0.212}, "blade stops 0.3 short of contact 1");
    EXPECT_EQ(blades[0]->position, 0);
    EXPECT_TRUE(blades[0]->inactive) << "contact 1 leads to a dead point";

    const auto commons = ofComponent(pic, k, Prim::Common);
    ASSERT_EQ(commons.size(), 1u);
    EXPECT_TRUE(commons[0]->filled);
    EXPECT_FALSE(commons[0]->inactive);
    const auto refs = ofComponent(pic, k, Prim::RefText);
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0]->text, "K1");
    EXPECT_NEAR(refs[0]->box.x0, 21.8, 1e-9) << "horizontal switches label to the right of the common";
}

TEST(PictureSymbols, SwitchFlagsFollowDisabledPositionsAndCarrying)
{
    const qrn::Schematic s = load(kSelector);
    const int k = s.findComponent("K1");
    qrn::Setup setup = qrn::defaultSetup(s);
    // The setup counts positions from 1, so this selects the second contact, which the blade
    // primitive reports as position 1.
    setup.switches[0] = 2;
    ASSERT_EQ(qrn::togglePosition(s, setup, 0, 1), qrn::kToggleDone);
    // Position 3 is the open one, and it can be switched off like the connected ones.
    ASSERT_EQ(qrn::togglePosition(s, setup, 0, 3), qrn::kToggleDone);
    ASSERT_EQ(qrn::togglePosition(s, setup, 0, 4), qrn::kToggleDone);
    const qrn::Picture pic = qrn::buildPicture(s, setup, {}, {});
    std::vector<bool> contactInactive, enabled, locked;
    for (const Prim* p : ofComponent(pic, k, Prim::Contact)) contactInactive.push_back(p->inactive);
    // The primitives come in position order, which lets the flags be compared as whole lists,
    // position 1 first.
    for (const Prim* p : ofComponent(pic, k, Prim::PositionBox)) {
        enabled.push_back(p->enabled);
        locked.push_back(p->locked);
    }
    EXPECT_EQ(contactInactive, (std::vector<bool>{true, false, true, true}));
    EXPECT_EQ(enabled, (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(locked, (std::vector<bool>{false, true, false, false})) << "the last enabled position is locked";
    const auto blades = ofComponent(pic, k, Prim::Blade);
    ASSERT_EQ(blades.size(), 1u);
    EXPECT_EQ(blades[0]->position, 1);
    EXPECT_FALSE(blades[0]->inactive) << "position 2 reaches R2 and the output";

    // Standing on the open third contact: the blade goes there, dimmed, since it joins nothing.
    qrn::Setup open = qrn::defaultSetup(s);
    // Contact 3 is at 18 + 2 x 6 = 30, right of the common at 27, so the blade leans the other way
    // and ends at 30 - 0.212 = 29.788.
    open.switches[0] = 3;
    const qrn::Picture openPic = qrn::buildPicture(s, open, {}, {});
    const auto openBlade = ofComponent(openPic, k, Prim::Blade);
    ASSERT_EQ(openBlade.size(), 1u);
    EXPECT_EQ(openBlade[0]->position, 2);
    EXPECT_TRUE(openBlade[0]->inactive);
    expectPt(openBlade[0]->points[1], {29.788, 0.212}, "0.3 short of the open contact");
}

TEST(PictureSymbols, DossierNumbersSelectedPositionsAndDrawsSingleUseSwitchesAsWiring)
{
    qrn::PictureOptions o;
    o.dossier = true;
    const qrn::Schematic s = load(kSelector);
    const int k = s.findComponent("K1");

    // Positions 2 and 4 carry: numbered "1" and "2", the blade on the first of them.
    const qrn::Picture pic = picture(s, o);
    const auto numbers = ofComponent(pic, k, Prim::PositionNumber);
    // The printed number counts the carrying positions only, while the position field keeps the
    // place in the full row: number "2" is on position 3, the fourth contact.
    ASSERT_EQ(numbers.size(), 2u);
    EXPECT_EQ(numbers[0]->text, "1");
    EXPECT_EQ(numbers[0]->position, 1);
    EXPECT_EQ(numbers[1]->text, "2");
    EXPECT_EQ(numbers[1]->position, 3);
    // Contacts above the common: the number sits left of and above the contact.
    EXPECT_NEAR((numbers[0]->box.x0 + numbers[0]->box.x1) / 2, 22.9, 1e-9);
    // Contact 2 is at (24, 0), so the number's centre lies 1.1 to the left and 1.0 above; y grows
    // downward, hence the minus sign.
    EXPECT_NEAR((numbers[0]->box.y0 + numbers[0]->box.y1) / 2, -1.0, 1e-9);
    // Only the two carrying contacts are drawn; the dead one and the open one are left out, and so
    // are the boxes for switching positions on and off.
    EXPECT_EQ(ofComponent(pic, k, Prim::Contact).size(), 2u);
    EXPECT_TRUE(ofComponent(pic, k, Prim::PositionBox).empty());
    const auto blades = ofComponent(pic, k, Prim::Blade);
    ASSERT_EQ(blades.size(), 1u);
    EXPECT_EQ(blades[0]->position, 1);

    // Position 4 disabled: only position 2 carries, and the switch becomes a plain connection.
    qrn::Setup setup = qrn::defaultSetup(s);
    ASSERT_EQ(qrn::togglePosition(s, setup, 0, 4), qrn::kToggleDone);
    // From here on this local hides the helper function of the same name.
    const qrn::Picture single = qrn::buildPicture(s, setup, {}, o);
    // Not even the reference text may remain, so no primitive at all names the switch.
    for (const Prim& p : single.prims) EXPECT_NE(p.component, k) << "role " << p.role;
    std::vector<const Prim*> fixed;
    // A wire of the schematic carries its own index, so -1 picks out the connection that stands in
    // for the switch.
    for (const Prim* p : withRole(single, Prim::WireLine))
        if (p->wire == -1)
            fixed.push_back(p);
    ASSERT_EQ(fixed.size(), 1u);
    // The connection follows the grid with one right angle, unlike the diagonal blade, and needs
    // three points for it.
    ASSERT_EQ(fixed[0]->points.size(), 3u);
    expectPt(fixed[0]->points[0], {27, 3}, "from the common");
    expectPt(fixed[0]->points[1], {27, 0}, "corner under the contact row");
    expectPt(fixed[0]->points[2], {24, 0}, "to contact 2");
}

}  // namespace
