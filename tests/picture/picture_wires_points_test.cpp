// The frame of the picture: wires and their levers, which wires carry signal, points with their
// terminals, labels and junction dots, link dashes, hit order, content box and bounds. A wrong
// lever position puts the clickable region off the drawn switch; a wrong carrying test dims live
// wiring or leaves dead ends looking live.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/setup.h"
#include "picture/picture.h"
#include "tests/picture/picture_fixtures.h"

namespace {

using namespace picture_fixtures;
using qrn::Box;
using qrn::Prim;
using qrn::Pt;

// Points are compared in drawing order, so a line with the right points in reverse fails. The
// index loop relies on the size check: ASSERT_EQ returns from this helper when the counts differ.
// It does not end the calling test, which goes on with its next check.
void expectLine(const Prim& p, const std::vector<Pt>& want, const std::string& what)
{
    ASSERT_EQ(p.points.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) expectPt(p.points[i], want[i], what + " point " + std::to_string(i));
}

// The result points into pic.prims, so the picture must outlive it. Matches keep the order of
// pic.prims, which is why callers can take [0] as the first piece or circle along the path and [1]
// as the second.
std::vector<const Prim*> ofWire(const qrn::Picture& pic, int wire, int role, int kind)
{
    std::vector<const Prim*> out;
    for (const Prim& p : pic.prims)
        if (p.wire == wire && p.role == role && p.kind == kind)
            out.push_back(&p);
    return out;
}

// The title block is switched on in both rounds, so the empty title box and texts show that a
// missing drawing wins over that option.
TEST(PictureFrame, DescriptionWithoutDrawingGivesEmptyPictureInBothModes)
{
    const qrn::Schematic s = load(kGraph, [](json& d) { d.erase("drawing"); });
    for (bool dossier : {false, true}) {
        qrn::PictureOptions o;
        o.dossier = dossier;
        o.titleBlock.show = true;
        const qrn::Picture p = picture(s, o);
        EXPECT_TRUE(p.prims.empty());
        EXPECT_TRUE(p.hits.empty());
        EXPECT_EQ(p.bounds, Box{});
        EXPECT_EQ(p.content, Box{});
        EXPECT_EQ(p.titleBox, Box{});
        EXPECT_TRUE(p.titleTexts.empty());
    }
}

// The openable wire is cut in the middle of its longest segment, where two circles and (closed)
// an arc form the lever; the hit region covers the lever and the arc's side.
struct LeverCase {
    const char* name;
    // Together, base and patch make the description: patch edits the JSON of base before it is
    // loaded, and an empty patch leaves it as it is.
    const char* base;
    const char* wire;
    Patch patch;
    int openSetting;  // -1: description's state, 0 closed, 1 open in the setup
    // One expected set of flags for the wire's lines, circles and arc alike. changed means that
    // the setup's state differs from the description's, so a wire closed in the setup but
    // initially open is changed without being open.
    bool open, changed, inactive;
    // The two pieces run in path order from the wire's "from" end. Each stops at the rim of its
    // circle, not at the centre: with the centre at 10.3 and a radius of 0.28, the first piece
    // ends at 10.02.
    std::vector<Pt> piece1, piece2;
    Pt circle1, circle2;
    // The arc belongs to a circle of radius 0.7 around the middle of the cut segment. For the
    // segment from 8 to 14 that middle is 11, which puts the circles at 10.3 and 11.7 and the
    // arc's middle point at (11, 0.7).
    std::vector<Pt> arc;  // first, middle, last point; empty when no arc
    // The box reaches 1.2 from the lever's middle along the wire, 0.9 on the arc's side and 0.5 on
    // the other. For a middle at (11, 0) that gives 9.8 to 12.2 in x and -0.5 to 0.9 in y, with y
    // growing downwards.
    Box hit;
    // The wire's whole path, one pair per straight segment, without the gap that the lever cuts
    // into the drawn line.
    std::vector<std::pair<Pt, Pt>> segments;
};

TEST(PictureFrame, OpenableWireLeverTable)
{
    // Open and closed cases expect the same pieces, circles and hit box; only the arc goes when
    // the wire opens.
    const std::vector<LeverCase> cases = {
        {"closed, left to right",
         kLever,
         "w2",
         {},
         -1,
         false,
         false,
         false,
         {{8, 0}, {10.02, 0}},
         {{11.98, 0}, {14, 0}},
         {10.3, 0},
         {11.7, 0},
         {{10.349, 0.258}, {11, 0.7}, {11.651, 0.258}},
         {9.8, -0.5, 12.2, 0.9},
         {{{8, 0}, {14, 0}}}},
        {"opened in the setup",
         kLever,
         "w2",
         {},
         1,
         true,
         true,
         false,
         {{8, 0}, {10.02, 0}},
         {{11.98, 0}, {14, 0}},
         {10.3, 0},
         {11.7, 0},
         {},
         {9.8, -0.5, 12.2, 0.9},
         {{{8, 0}, {14, 0}}}},
        {"initially open, closed in the setup",
         kLever,
         "w2",
         [](json& d) { wire(d, "w2")["initial"] = "open"; },
         0,
         false,
         true,
         false,
         {{8, 0}, {10.02, 0}},
         {{11.98, 0}, {14, 0}},
         {10.3, 0},
         {11.7, 0},
         {{10.349, 0.258}, {11, 0.7}, {11.651, 0.258}},
         {9.8, -0.5, 12.2, 0.9},
         {{{8, 0}, {14, 0}}}},
        {"right to left: arc starts near the path's start, below",
         kLever,
         "w2",
         [](json& d) {
             // Swapping the ends reverses the order of pieces, circles and arc points, but the arc
             // stays below the wire: its side does not turn with the path's direction.
             wire(d, "w2")["from"] = "out";
             wire(d, "w2")["to"] = "b";
         },
         -1,
         false,
         false,
         false,
         {{14, 0}, {11.98, 0}},
         {{10.02, 0}, {8, 0}},
         {11.7, 0},
         {10.3, 0},
         {{11.651, 0.258}, {11, 0.7}, {10.349, 0.258}},
         {9.8, -0.5, 12.2, 0.9},
         {{{14, 0}, {8, 0}}}},
        {"vertical dead end: arc on the left, dimmed",
         kGraph,
         "w3",
         [](json& d) { wire(d, "w3")["openable"] = true; },
         -1,
         false,
         false,
         true,
         {{10, 0}, {10, 2.02}},
         {{10, 3.98}, {10, 6}},
         {10, 2.3},
         {10, 3.7},
         {{9.742, 2.349}, {9.3, 3}, {9.742, 3.651}},
         {9.1, 1.8, 10.5, 4.2},
         {{{10, 0}, {10, 6}}}},
        {"two equal segments: the first takes the lever",
         kGraph,
         "w3",
         [](json& d) {
             // The bend at (10, 3) and the end at (13, 3) make two segments of length 3. The lever
             // goes to the middle of the first, (10, 1.5), and the second piece then has to carry
             // the bend as well as the end point.
             wire(d, "w3")["openable"] = true;
             wire(d, "w3")["path"] = json::array({json::array({10, 3})});
             point(d, "d")["x"] = 13;
             point(d, "d")["y"] = 3;
         },
         -1,
         false,
         false,
         true,
         {{10, 0}, {10, 0.52}},
         {{10, 2.48}, {10, 3}, {13, 3}},
         {10, 0.8},
         {10, 2.2},
         {{9.742, 0.849}, {9.3, 1.5}, {9.742, 2.151}},
         {9.1, 0.3, 10.5, 2.7},
         {{{10, 0}, {10, 3}}, {{10, 3}, {13, 3}}}},
    };
    for (const LeverCase& c : cases) {
        SCOPED_TRACE(c.name);
        const qrn::Schematic s = load(c.base, c.patch);
        const int w = s.findWire(c.wire);
        qrn::Setup setup = qrn::defaultSetup(s);
        // For -1 the default setup is used untouched. Otherwise the list first gets an entry for
        // each wire, filled with the description's states, so that only the wire under test
        // departs from them and the indexed write below stays in range.
        if (c.openSetting >= 0) {
            setup.openWires.resize(s.wires.size(), false);
            for (std::size_t i = 0; i < s.wires.size(); ++i) setup.openWires[i] = s.wires[i].initiallyOpen;
            setup.openWires[static_cast<std::size_t>(w)] = c.openSetting == 1;
        }
        // The first empty argument is the list of used components, and an empty list counts as all
        // in use. A wire can therefore be inactive here only because of where it leads.
        const qrn::Picture pic = qrn::buildPicture(s, setup, {}, {});

        const auto pieces = ofWire(pic, w, Prim::WireLine, Prim::Polyline);
        // Two pieces are expected in the open and the closed state alike, since the line is cut
        // around the lever in both. The assert also guards the indexing that follows.
        ASSERT_EQ(pieces.size(), 2u);
        expectLine(*pieces[0], c.piece1, "piece 1");
        expectLine(*pieces[1], c.piece2, "piece 2");
        const auto circles = ofWire(pic, w, Prim::Lever, Prim::Circle);
        ASSERT_EQ(circles.size(), 2u);
        expectPt(circles[0]->centre, c.circle1, "circle 1");
        expectPt(circles[1]->centre, c.circle2, "circle 2");
        EXPECT_DOUBLE_EQ(circles[0]->radius, 0.28);
        const auto arcs = ofWire(pic, w, Prim::Lever, Prim::Polyline);
        if (c.arc.empty()) {
            EXPECT_TRUE(arcs.empty());
        } else {
            ASSERT_EQ(arcs.size(), 1u);
            // Eleven points make ten chords, so index 5 is the exact middle of the arc and index
            // 10 its end.
            ASSERT_EQ(arcs[0]->points.size(), 11u);
            expectPt(arcs[0]->points[0], c.arc[0], "arc start");
            expectPt(arcs[0]->points[5], c.arc[1], "arc middle");
            expectPt(arcs[0]->points[10], c.arc[2], "arc end");
        }
        // All three groups must agree on the state flags. Dashing is the exception: it applies to
        // the wire's own line, and only while the wire is open.
        for (const auto* group : {&pieces, &circles, &arcs})
            for (const Prim* p : *group) {
                EXPECT_EQ(p->open, c.open);
                EXPECT_EQ(p->changed, c.changed);
                EXPECT_EQ(p->inactive, c.inactive);
                EXPECT_EQ(p->dashed, p->role == Prim::WireLine && c.open) << "levers are never dashed";
            }

        const qrn::Picture::Hit* hit = nullptr;
        for (const auto& h : pic.hits)
            if (h.wire == w)
                hit = &h;
        // Asserted because the checks below read through the pointer, which stays null when no hit
        // names this wire.
        ASSERT_NE(hit, nullptr);
        expectBox(hit->box, c.hit, "hit box");
        ASSERT_EQ(hit->segments.size(), c.segments.size());
        for (std::size_t i = 0; i < c.segments.size(); ++i) {
            expectPt(hit->segments[i].first, c.segments[i].first, "segment start");
            expectPt(hit->segments[i].second, c.segments[i].second, "segment end");
        }
    }
}

TEST(PictureFrame, LoopBetweenLivePointsCarriesAndDeadEndIsDimmed)
{
    const qrn::Schematic s = load(kGraph);
    // Looks a wire up by its id and expects one uncut line, so it suits only wires drawn without a
    // lever. The returned pointer is valid as long as the picture passed in.
    auto wireLine = [&](const qrn::Picture& pic, const char* id) {
        const auto lines = ofWire(pic, s.findWire(id), Prim::WireLine, Prim::Polyline);
        EXPECT_EQ(lines.size(), 1u) << id;
        return lines.empty() ? nullptr : lines[0];
    };

    // Every component in use: w1 and w2 form a loop between two live points, w3 leads nowhere.
    const qrn::Picture all = picture(s);
    EXPECT_FALSE(wireLine(all, "w1")->inactive);
    EXPECT_FALSE(wireLine(all, "w2")->inactive);
    EXPECT_TRUE(wireLine(all, "w3")->inactive);
    for (const Prim& p : all.prims) {
        if (p.role == Prim::SymbolStroke) {
            EXPECT_FALSE(p.inactive) << "an empty used list dims no symbol";
        }
    }

    // R2 out of use: b is no longer live, so the loop holds one live point and carries nothing.
    const qrn::Picture someUsed = picture(s, {}, {true, false, true});
    EXPECT_TRUE(wireLine(someUsed, "w1")->inactive);
    EXPECT_TRUE(wireLine(someUsed, "w2")->inactive);
    for (const Prim* p : ofComponent(someUsed, s.findComponent("R2"), Prim::SymbolStroke)) EXPECT_TRUE(p->inactive);
    for (const Prim* p : ofComponent(someUsed, s.findComponent("R1"), Prim::SymbolStroke)) EXPECT_FALSE(p->inactive);
    for (const Prim* p : ofComponent(someUsed, s.findComponent("R2"), Prim::RefText)) EXPECT_TRUE(p->inactive);

    // An open wire is never dimmed: it is shown open, not dead.
    qrn::Setup setup = qrn::defaultSetup(s);
    // The list is sized to the wires before one entry is set. w3 is a dead end and would be dimmed
    // when closed, as checked above, so this case shows that the open state takes precedence over
    // dimming.
    setup.openWires.assign(s.wires.size(), false);
    setup.openWires[static_cast<std::size_t>(s.findWire("w3"))] = true;
    const qrn::Picture opened = qrn::buildPicture(s, setup, {}, {});
    const Prim* w3 = wireLine(opened, "w3");
    EXPECT_TRUE(w3->open);
    EXPECT_TRUE(w3->dashed);
    EXPECT_TRUE(w3->changed);
    EXPECT_FALSE(w3->inactive);
}

TEST(PictureFrame, CarryingEdgesOnABareGraph)
{
    // 0 - 1 - 2 with a second edge 0 - 1 (a loop) and a spur 2 - 3; live points 0 and 2.
    const std::vector<qrn::PointEdge> edges = {{0, 1}, {0, 1}, {1, 2}, {2, 3}, {4, 4}, {0, 9}};
    const std::vector<bool> live = {true, false, true, false, false};
    const std::vector<bool> got = qrn::carryingEdges(5, live, edges);
    EXPECT_EQ(got, (std::vector<bool>{true, true, true, false, false, false}));
    // A loop whose part holds a single live point carries nothing.
    EXPECT_EQ(qrn::carryingEdges(3, {true, false, false}, {{0, 1}, {1, 0}}), (std::vector<bool>{false, false}));
}

TEST(PictureFrame, TerminalAndPointLabelBoxes)
{
    // The worked values: "ENTRÉE" (6 code points) left of (0, 0), "B1" on side "se" of (8, 0).
    const qrn::Picture pic = picture(load(kLever));
    const auto terminals = withRole(pic, Prim::TerminalLabel);
    ASSERT_EQ(terminals.size(), 2u);
    EXPECT_EQ(terminals[0]->text, "ENTR\u00C9E");
    // Each code point is 0.54 wide: 6 x 0.54 = 3.24, from -4.04 to -0.8, where 0.8 is the gap to
    // the point. É takes two bytes in UTF-8, so counting bytes would give 7 x 0.54 = 3.78 and a
    // box that is too wide.
    expectBox(terminals[0]->box, {-4.04, -0.45, -0.8, 0.45}, "input label");
    EXPECT_EQ(terminals[0]->align, 1);
    const auto labels = withRole(pic, Prim::PointLabel);
    ASSERT_EQ(labels.size(), 1u);
    expectBox(labels[0]->box, {8.35, 0.35, 9.43, 1.25}, "point label");

    // The reader accepts four terminal sides and eight label sides; a record built otherwise may
    // carry any word, which is drawn like the default.
    struct Side {
        const char* word;
        Box box;
    };
    // The gap is 0.8 beside the point but 0.65 above and below it, where the box is centred: half
    // of 3.24 is 1.62. An unknown word falls back to the same box as "s".
    const Side terminalSides[] = {
        {"w", {-4.04, -0.45, -0.8, 0.45}}, {"e", {0.8, -0.45, 4.04, 0.45}},      {"n", {-1.62, -1.55, 1.62, -0.65}},
        {"s", {-1.62, 0.65, 1.62, 1.55}},  {"other", {-1.62, 0.65, 1.62, 1.55}},
    };
    // Point labels sit closer than terminal labels: 0.6 to the sides, 0.5 above and below, and
    // 0.35 in both directions on the diagonals. An unknown word falls back to "nw" here, not to
    // "s".
    const Side labelSides[] = {
        {"w", {6.32, -0.45, 7.4, 0.45}},  {"e", {8.6, -0.45, 9.68, 0.45}},    {"n", {7.46, -1.4, 8.54, -0.5}},
        {"s", {7.46, 0.5, 8.54, 1.4}},    {"ne", {8.35, -1.25, 9.43, -0.35}}, {"se", {8.35, 0.35, 9.43, 1.25}},
        {"sw", {6.57, 0.35, 7.65, 1.25}}, {"nw", {6.57, -1.25, 7.65, -0.35}}, {"other", {6.57, -1.25, 7.65, -0.35}},
    };
    // Each round edits a fresh copy of the loaded record, so sides do not add up between rounds,
    // and the point indices found once stay valid. Writing to the record directly is what lets
    // "other" get past the reader.
    const qrn::Schematic base = load(kLever);
    const int in = base.findPoint("in");
    const int b = base.findPoint("b");
    for (const Side& side : terminalSides) {
        SCOPED_TRACE(side.word);
        qrn::Schematic s = base;
        s.points[static_cast<std::size_t>(in)].terminal = side.word;
        // The temporary picture lives until the end of this full expression, so the pointer taken
        // from it is still valid while expectBox runs. Storing that pointer for a later statement
        // would leave it dangling.
        expectBox(withRole(picture(s), Prim::TerminalLabel)[0]->box, side.box, "terminal");
    }
    for (const Side& side : labelSides) {
        SCOPED_TRACE(side.word);
        qrn::Schematic s = base;
        s.points[static_cast<std::size_t>(b)].nodeSide = side.word;
        expectBox(withRole(picture(s), Prim::PointLabel)[0]->box, side.box, "point label");
    }
}

TEST(PictureFrame, EmptyTextsFollowTheirRules)
{
    qrn::PictureOptions o;
    o.inputLabel.clear();
    // Removing "node" leaves b without label text, while w1 gets a label position but no text.
    // With the cleared input label, this covers the three kinds of empty text at once.
    const qrn::Schematic s = load(kLever, [](json& d) {
        point(d, "b").erase("node");
        wire(d, "w1")["labelAt"] = json::array({6, -5});
    });
    const qrn::Picture pic = picture(s, o);
    const auto terminals = withRole(pic, Prim::TerminalLabel);
    ASSERT_EQ(terminals.size(), 2u) << "an empty terminal label is still emitted";
    EXPECT_EQ(terminals[0]->text, "");
    EXPECT_TRUE(withRole(pic, Prim::PointLabel).empty()) << "an empty point label is left out";
    const auto wireLabels = withRole(pic, Prim::WireLabel);
    ASSERT_EQ(wireLabels.size(), 1u) << "a wire with a label position gets its label even when empty";
    EXPECT_EQ(wireLabels[0]->wire, s.findWire("w1"));
}

TEST(PictureFrame, WireLabelAlignmentAndFlags)
{
    const qrn::Schematic s = load(kLever, [](json& d) {
        wire(d, "w2")["label"] = "Pont";
        wire(d, "w2")["labelAt"] = json::array({11, -2});
        wire(d, "w2")["labelAlign"] = "centre";
    });
    qrn::Setup setup = qrn::defaultSetup(s);
    // Asserted because the flags checked below depend on the toggle having taken effect: it turns
    // the closed w2 into one that is both open and changed.
    ASSERT_TRUE(qrn::toggleWire(s, setup, s.findWire("w2")));
    const qrn::Picture pic = qrn::buildPicture(s, setup, {}, {});
    const auto labels = withRole(pic, Prim::WireLabel);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->align, 0);
    // Four code points are 4 x 0.54 = 2.16 wide, so the box reaches 1.08 to each side of x = 11
    // and 0.45 above and below y = -2.
    expectBox(labels[0]->box, {9.92, -2.45, 12.08, -1.55}, "centred on (11, -2), 4 code points");
    EXPECT_TRUE(labels[0]->open);
    EXPECT_TRUE(labels[0]->changed);
    EXPECT_FALSE(labels[0]->inactive);
}

TEST(PictureFrame, JunctionDotsWhereThreeConnectionsMeetButNotAtTerminals)
{
    // Returns the centres by value, so the result can outlive the temporary pictures passed in
    // below.
    auto junctions = [](const qrn::Picture& pic) {
        std::vector<Pt> out;
        for (const Prim* p : withRole(pic, Prim::Junction)) {
            EXPECT_TRUE(p->filled);
            EXPECT_DOUBLE_EQ(p->radius, 0.26);
            out.push_back(p->centre);
        }
        return out;
    };
    // a: R1, w1, w2; b: w1, w2, w3, R2.
    EXPECT_EQ(junctions(picture(load(kGraph))), (std::vector<Pt>{{4, 0}, {10, 0}}));
    // With b as the output, its four connections no longer earn a dot. The terminal circle takes
    // that place, second in order after the input's.
    const qrn::Picture asOutput = picture(load(kGraph, [](json& d) { d["schematic"]["output"] = "b"; }));
    EXPECT_EQ(junctions(asOutput), (std::vector<Pt>{{4, 0}}));
    ASSERT_EQ(withRole(asOutput, Prim::Terminal).size(), 2u);
    EXPECT_EQ(withRole(asOutput, Prim::Terminal)[1]->centre, (Pt{10, 0}));
}

TEST(PictureFrame, GroundMarkStrokes)
{
    const qrn::Picture pic = picture(load(kLever));
    std::vector<const Prim*> marks;
    // The ground mark shares its role with the strokes of component symbols; component -1 is what
    // tells them apart.
    for (const Prim* p : withRole(pic, Prim::SymbolStroke))
        if (p->component == -1)
            marks.push_back(p);
    ASSERT_EQ(marks.size(), 4u);
    // The stem drops 0.8 from the ground point at (14, 4). The bars follow 0.3 apart, centred on x
    // = 14, with half widths of 0.7, 0.42 and 0.16.
    expectLine(*marks[0], {{14, 4}, {14, 4.8}}, "stem");
    expectLine(*marks[1], {{13.3, 4.8}, {14.7, 4.8}}, "bar 1");
    expectLine(*marks[2], {{13.58, 5.1}, {14.42, 5.1}}, "bar 2");
    expectLine(*marks[3], {{13.84, 5.4}, {14.16, 5.4}}, "bar 3");
}

TEST(PictureFrame, LinkDashFollowsTheSetupsLinkState)
{
    // The electrical link names the controls switch1 and switch2, whereas the drawn link names the
    // elements K1 and K2, so the builder has to match the two through the controls. The drawn path
    // holds only the bends.
    const char* base = R"({"format": 1,
      "points": [{"id": "in", "x": 0, "y": 0}, {"id": "gnd", "x": 40, "y": 40},
                 {"id": "c1"}, {"id": "p1"}, {"id": "c2"}, {"id": "q1"}],
      "schematic": {"id": "t", "input": "in", "output": "c2", "ground": "gnd"},
      "wires": [{"id": "w1", "from": "in", "to": "p1"}],
      "components": [{"id": "K1", "type": "switch", "common": "c1", "positions": ["p1", null]},
                     {"id": "K2", "type": "switch", "common": "c2", "positions": ["q1", null]}],
      "controls": [{"parameter": "switch1", "elements": ["K1"]}, {"parameter": "switch2", "elements": ["K2"]}],
      "links": [{"switches": ["switch1", "switch2"], "initial": "unlinked"}],
      "drawing": {"symbols": [{"component": "K1", "x": 0, "y": 10}, {"component": "K2", "x": 20, "y": 10}],
                  "links": [{"switches": ["K1", "K2"], "path": [[3, 16], [23, 16]]}]}})";
    const qrn::Schematic s = load(base);
    qrn::Setup setup = qrn::defaultSetup(s);
    EXPECT_TRUE(withRole(qrn::buildPicture(s, setup, {}, {}), Prim::LinkDash).empty());

    qrn::setLink(s, setup, 0, true);
    const qrn::Picture linked = qrn::buildPicture(s, setup, {}, {});
    const auto dashes = withRole(linked, Prim::LinkDash);
    ASSERT_EQ(dashes.size(), 1u);
    // The ends are not in the description's path. The builder adds them at the switches' commons,
    // here 3 right of and 3 below each symbol's anchor: (0, 10) gives (3, 13) and (20, 10) gives
    // (23, 13).
    expectLine(*dashes[0], {{3, 13}, {3, 16}, {23, 16}, {23, 13}}, "common to common through the bends");
    EXPECT_TRUE(dashes[0]->dashed);
    EXPECT_EQ(dashes[0]->component, -1);

    // Initially linked in the description, unlinked in the setup: nothing.
    const qrn::Schematic on = load(base, [](json& d) { d["links"][0].erase("initial"); });
    qrn::Setup off = qrn::defaultSetup(on);
    qrn::setLink(on, off, 0, false);
    EXPECT_TRUE(withRole(qrn::buildPicture(on, off, {}, {}), Prim::LinkDash).empty());
}

TEST(PictureFrame, HitsComeComponentsThenWiresThenPositions)
{
    const qrn::Schematic s = load(kSelector, [](json& d) { wire(d, "w2")["openable"] = true; });
    const qrn::Picture pic = picture(s);
    std::string order;
    // Position is tested first, so a position hit counts as P whatever else it names. Real
    // positions are above 0, and the remaining hits are told apart by whether they name a wire.
    for (const auto& h : pic.hits) order += h.position > 0 ? 'P' : h.wire >= 0 ? 'W' : 'C';
    EXPECT_EQ(order, "CCCCCWPPPP");
    // Component hits in symbol order.
    std::vector<int> components;
    // Position hits are skipped, because one that also names its component would add an extra
    // entry to the list.
    for (const auto& h : pic.hits)
        if (h.position < 0 && h.component >= 0)
            components.push_back(h.component);
    std::vector<int> symbolOrder;
    for (const auto& sym : s.drawing.symbols) symbolOrder.push_back(sym.component);
    EXPECT_EQ(components, symbolOrder);
}

TEST(PictureFrame, ContentBoxAndBounds)
{
    const qrn::Picture pic = picture(load(kLever));
    // The left edge, -4.04, is that of the input label, so text boxes count towards the content
    // and not just lines and circles. The bounds add a margin of 1 on each side.
    expectBox(pic.content, {-4.04, -4.1, 18.04, 5.5}, "content");
    expectBox(pic.bounds, {-5.04, -5.1, 19.04, 6.5}, "bounds");
    for (const Prim& p : pic.prims) {
        if (p.kind == Prim::Circle) {
            // The tolerance absorbs floating-point rounding when a circle touches the edge of the
            // content box.
            EXPECT_GE(p.centre.x - p.radius, pic.content.x0 - 1e-9);
            EXPECT_LE(p.centre.y + p.radius, pic.content.y1 + 1e-9);
        }
    }
}

TEST(PictureFrame, DossierModeDrawsTheSelectionWithoutSetupFlagsOrHits)
{
    // An openable wire and a changed value are set up on purpose: without them the checks for
    // levers and changed flags would pass even if dossier mode ignored nothing.
    const qrn::Schematic s = load(kGraph, [](json& d) { wire(d, "w2")["openable"] = true; });
    qrn::Setup setup = qrn::defaultSetup(s);
    setup.values[static_cast<std::size_t>(s.findComponent("R1"))] = 1234.0;  // off series and changed
    qrn::PictureOptions o;
    o.dossier = true;
    const qrn::Picture pic = qrn::buildPicture(s, setup, {}, o);
    EXPECT_TRUE(pic.hits.empty());
    for (const Prim& p : pic.prims) {
        EXPECT_FALSE(p.inactive || p.open || p.changed || p.bold) << "role " << p.role;
        EXPECT_NE(p.role, Prim::Lever) << "the dossier draws an openable wire as a plain wire";
        EXPECT_NE(p.role, Prim::AltValueText);
    }
    // The dead end w3 and its point d are left out; the loop stays.
    std::vector<int> wires;
    for (const Prim* p : withRole(pic, Prim::WireLine)) wires.push_back(p->wire);
    // Comparing the full list also shows that the openable w2 is drawn as one uncut line; two
    // pieces would list its index twice.
    EXPECT_EQ(wires, (std::vector<int>{0, 1}));
    for (const Prim& p : pic.prims) {
        if (p.kind == Prim::Circle) {
            EXPECT_FALSE(p.centre == (Pt{10, 6}));
        }
    }
}

}  // namespace
