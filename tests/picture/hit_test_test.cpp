// Which region a pointer position finds. Priority errors make a click on a switch position toggle
// the component under it, or a click on a wire's lever open the value editor of a nearby part.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture/hit_test.h"
#include "picture/picture.h"
#include "tests/picture/picture_fixtures.h"

namespace {

using qrn::Box;
using qrn::Picture;
using qrn::Pt;

Picture::Hit componentHit(int c, Box box)
{
    Picture::Hit h;
    h.component = c;
    h.box = box;
    return h;
}

Picture::Hit wireHit(int w, Box box, std::vector<std::pair<Pt, Pt>> segments)
{
    Picture::Hit h;
    h.wire = w;
    h.box = box;
    h.segments = std::move(segments);
    return h;
}

Picture::Hit position(int c, int p, Box box)
{
    Picture::Hit h;
    h.component = c;
    h.slot = 0;
    h.position = p;
    h.box = box;
    return h;
}

Picture::Hit fieldHit(int f, Box box)
{
    Picture::Hit h;
    h.field = f;
    h.box = box;
    return h;
}

TEST(HitTest, PriorityOverOverlappingRegions)
{
    // Listed in the least favoured order, so that list order cannot explain the result: a title
    // field under everything, a large component, a wire from (0, 5) to (20, 5) with its lever box
    // around (10, 5), and a position box inside the component.
    Picture pic;
    pic.hits = {fieldHit(0, {-10, -10, 30, 30}), componentHit(3, {0, 0, 20, 10}),
                wireHit(1, {9, 4, 11, 6}, {{{0, 5}, {20, 5}}}), position(3, 2, {14, 1, 16, 3})};
    struct Case {
        const char* name;
        Pt p;
        double tolerance;
        int want;
    };
    const std::vector<Case> cases = {
        {"position over component and field", {15, 2}, 0.5, 3},
        {"position box edge", {16, 3}, 0.0, 3},
        {"wire box over component", {10, 5.9}, 0.0, 2},
        {"wire segment within tolerance over component", {3, 5.4}, 0.5, 2},
        {"exactly at tolerance above the segment", {3, 4.5}, 0.5, 2},
        {"slightly beyond tolerance", {3, 4.49}, 0.5, 1},
        {"box grown by the tolerance, far from the segment", {11.4, 6.4}, 0.5, 2},
        {"zero tolerance finds no segment", {3, 5}, 0.0, 1},
        {"component over field", {1, 9}, 0.5, 1},
        {"field alone", {25, 25}, 0.5, 0},
        {"nothing", {40, 40}, 0.5, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(qrn::hitTest(pic, c.p, c.tolerance), c.want) << c.name;
    EXPECT_EQ(qrn::hitTest(Picture{}, {0, 0}, 1.0), -1) << "a picture without hits";
}

TEST(HitTest, FirstRegionOfASortWinsAndNonPositiveIsNoPosition)
{
    Picture pic;
    Picture::Hit noPosition = position(4, 0, {0, 0, 2, 2});  // position 0: not a position hit
    pic.hits = {componentHit(1, {0, 0, 4, 4}), componentHit(2, {0, 0, 4, 4}), noPosition};
    EXPECT_EQ(qrn::hitTest(pic, {1, 1}, 0.1), 0);
    pic.hits = {noPosition, componentHit(2, {0, 0, 4, 4})};
    EXPECT_EQ(qrn::hitTest(pic, {1, 1}, 0.1), 1) << "position 0 is neither a position nor a component hit";
}

TEST(HitTest, SegmentThatOnlyTouchesTheSquaresCornerMisses)
{
    // A vertical segment along x = 1 passing the square [0, 1] x [0, 1] only at its corner point.
    Picture pic;
    pic.hits = {wireHit(0, {50, 50, 51, 51}, {{{1, 1}, {1, 3}}})};
    EXPECT_EQ(qrn::hitTest(pic, {0.5, 0.5}, 0.5), -1);
    EXPECT_EQ(qrn::hitTest(pic, {0.5, 1.5}, 0.5), 0) << "running along the square's edge counts";
    pic.hits = {wireHit(0, {50, 50, 51, 51}, {{{-3, -3}, {3, 3}}})};
    EXPECT_EQ(qrn::hitTest(pic, {0.2, -0.2}, 0.5), 0) << "a diagonal crossing the square";
}

TEST(HitTest, OnABuiltPicture)
{
    using namespace picture_fixtures;
    const qrn::Schematic s = load(kSelector, [](json& d) { picture_fixtures::wire(d, "w2")["openable"] = true; });
    const Picture pic = picture(s);
    auto found = [&](Pt p) { return qrn::hitTest(pic, p, 0.3); };
    // Position 2's box beside its contact, inside K1's component box.
    const int i = found({25.15, 0});
    ASSERT_GE(i, 0);
    EXPECT_EQ(pic.hits[static_cast<std::size_t>(i)].position, 2);
    // The lever of w2 from (36, -4) to (24, -4): its middle at (30, -4).
    const int w = found({30, -3.8});
    ASSERT_GE(w, 0);
    EXPECT_EQ(pic.hits[static_cast<std::size_t>(w)].wire, s.findWire("w2"));
    // R1's body.
    const int r = found({2, 0.3});
    ASSERT_GE(r, 0);
    EXPECT_EQ(pic.hits[static_cast<std::size_t>(r)].component, s.findComponent("R1"));
    EXPECT_EQ(pic.hits[static_cast<std::size_t>(r)].position, -1);
}

}  // namespace
