// The window layout as tables: top-bar zones at the compact/wide boundary and as the free room
// grows, front-panel widths and heights, link-button placement, the split between the response
// and schematic views, the minimum size and the splitter drag.

#include "ui/layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using ui::FacadeItem;
using ui::FacadeSection;
using ui::LayoutInput;
using ui::LayoutResult;
using Rect = juce::Rectangle<float>;

// A knob whose control index equals its slot, with no positions and no link (-1). The tests repeat
// the same slot freely, since the expected sizes follow from the kind of item and its number of
// positions.
FacadeItem knob(int slot) { return {slot, false, slot, {}, -1}; }

// A switch column showing positions 1 to `positions`. Its control index starts at 10, so it
// differs from that of a knob of the same small slot. `link` is the index of the link the column
// leads, or -1; only the first column of a linked pair carries it, as `facadeSections` writes it.
FacadeItem column(int slot, int positions, int link = -1)
{
    FacadeItem item{10 + slot, true, slot, {}, link};
    // Positions are numbered from 1, so a count of 0 leaves the list empty: a column with no
    // cells.
    for (int p = 1; p <= positions; ++p) item.positions.push_back(p);
    return item;
}

std::string show(const Rect& r)
{
    return "(" + std::to_string(r.getX()) + ", " + std::to_string(r.getY()) + ", " + std::to_string(r.getWidth()) +
           ", " + std::to_string(r.getHeight()) + ")";
}

// Compares the four values one by one and prints the whole actual rectangle each time, so a single
// failure shows both the value that moved and where the zone lies. The tolerance of 1e-3 absorbs
// float rounding in zones built from long sums such as `r3 - 284 - sl - 30`.
void expectRect(const Rect& actual, Rect expected, const std::string& what)
{
    EXPECT_NEAR(actual.getX(), expected.getX(), 1e-3) << what << " " << show(actual);
    EXPECT_NEAR(actual.getY(), expected.getY(), 1e-3) << what << " " << show(actual);
    EXPECT_NEAR(actual.getWidth(), expected.getWidth(), 1e-3) << what << " " << show(actual);
    EXPECT_NEAR(actual.getHeight(), expected.getHeight(), 1e-3) << what << " " << show(actual);
}

// The default measured widths give cw 84, lw 30, sw 86, tw 192, mx 268: the wide bar has no room
// to spare at W = 84 + 30 + 86 + 268 + 784 = 1252.
constexpr float kNoRoomWidth = 1252.0f;

// At 1200 the wide bar is 52 units short of `kNoRoomWidth`. The missing room counts as none:
// slider and meter stay at their smallest wide widths, 62 and 56, instead of shrinking further.
TEST(TopBarLayout, CompactBelow1200AndWideFrom1200)
{
    struct Case {
        float width;
        bool compact;
        float meter, value, preset, slider;
    };
    const Case cases[] = {
        {1199.0f, true, 40.0f, 84.0f, 120.0f, 0.0f},
        {1200.0f, false, 56.0f, 76.0f, 188.0f, 62.0f},
    };
    for (const auto& c : cases) {
        LayoutInput in;
        in.width = c.width;
        const auto out = ui::computeLayout(in);
        SCOPED_TRACE("width " + std::to_string(c.width));
        EXPECT_EQ(out.compact, c.compact);
        EXPECT_FLOAT_EQ(out.meter.getWidth(), c.meter);
        EXPECT_FLOAT_EQ(out.gainValue.getWidth(), c.value);
        EXPECT_FLOAT_EQ(out.preset.getWidth(), c.preset);
        EXPECT_FLOAT_EQ(out.gainSlider.getWidth(), c.slider);
        // The compact bar drops the gain slider altogether and keeps the value box, which is wider
        // there (84 against 76).
        EXPECT_TRUE(c.compact ? out.gainSlider.isEmpty() : !out.gainSlider.isEmpty());
    }
}

TEST(TopBarLayout, FreeRoomGoesToSliderThenMeterThenCircuitMenu)
{
    struct Case {
        float room;
        float slider, meter, circuit;
    };
    // The slider takes 65 % of the free room up to 248 and the meter takes the rest up to 168.
    // With 100 units that is 62 + 65 = 127 and 56 + 35 = 91. With 298 the slider's 193.7 is cut to
    // the 186 it can still grow, and the other 112 fill the meter exactly. From there on every
    // further unit goes to the circuit menu: 1000 - 298 = 702.
    const Case cases[] = {
        {0.0f, 62.0f, 56.0f, 160.0f},
        {100.0f, 127.0f, 91.0f, 160.0f},
        {298.0f, 248.0f, 168.0f, 160.0f},
        {1000.0f, 248.0f, 168.0f, 160.0f + 702.0f},
    };
    for (const auto& c : cases) {
        LayoutInput in;
        in.width = kNoRoomWidth + c.room;
        const auto out = ui::computeLayout(in);
        SCOPED_TRACE("room " + std::to_string(c.room));
        EXPECT_NEAR(out.gainSlider.getWidth(), c.slider, 1e-3);
        EXPECT_NEAR(out.meter.getWidth(), c.meter, 1e-3);
        EXPECT_NEAR(out.schematic.getWidth(), c.circuit, 1e-3);
    }
}

// The expected zones are rebuilt from the right edge leftwards, so an error in one width also
// shows in the zones to its left. Logo and titles are fixed from the left, and the circuit menu
// fills what remains between both groups.
TEST(TopBarLayout, ZonesOfTheWideBarAt1280)
{
    LayoutInput in;  // 1280 wide: 28 units of room, slider 62 + 18.2, meter 56 + 9.8
    const auto out = ui::computeLayout(in);
    // Same split as in the free-room test, written as the meter receiving what the slider leaves,
    // so that both add up to 28.
    const float sl = 62.0f + 0.65f * 28.0f;
    const float m = 56.0f + (28.0f - 0.65f * 28.0f);
    // Right edges, going left: r0 of the meter, r1 of the memories, r2 of the compensate button,
    // r3 of the gain value. Each step subtracts the zone's width and the gap after it, for example
    // 60 + 12 = 72 from r1 to r2.
    const float r0 = 1280.0f - 66.0f, r1 = r0 - m - 16.0f, r2 = r1 - 72.0f, r3 = r2 - 84.0f - 12.0f;
    expectRect(out.bar, {0, 0, 1280, 52}, "bar");
    expectRect(out.menu, {1240, 12, 24, 28}, "menu");
    expectRect(out.clip, {1220, 20, 12, 12}, "clip");
    expectRect(out.meter, {r0 - m, 16, m, 18}, "meter");
    expectRect(out.memories, {r1 - 60, 12, 60, 28}, "memories");
    expectRect(out.compensate, {r2 - 84, 12, 84, 28}, "compensate");
    expectRect(out.gainValue, {r3 - 76, 12, 76, 28}, "gain value");
    expectRect(out.gainSlider, {r3 - 80 - sl, 16, sl, 20}, "gain slider");
    expectRect(out.gainLabel, {r3 - 84 - sl - 30, 12, 30, 28}, "gain label");
    expectRect(out.preset, {r3 - 284 - sl - 30, 12, 188, 28}, "preset");
    expectRect(out.stored, {out.preset.getX() - 16 - 86, 12, 86, 28}, "snapshots button");
    expectRect(out.logo, {12, 10, 32, 32}, "logo");
    expectRect(out.title, {56, 8, 192, 20}, "title");
    expectRect(out.maker, {56, 28, 192, 14}, "maker");
    // The menu starts at mx = 268 and stops 40 short of the snapshots button. Here that gives 468
    // - 40 - 268 = 160, its width while slider and meter are still growing.
    expectRect(out.schematic, {268, 12, out.stored.getX() - 40 - 268, 28}, "circuit menu");
}

TEST(TopBarLayout, MeasuredTextsWidenTheirZones)
{
    LayoutInput in;
    in.width = 1100.0f;          // compact
    in.compensateWidth = 80.4f;  // ceil 81 + 24 = 105 > 84
    in.gainLabelWidth = 40.2f;   // ceil 41 + 2 = 43
    in.storedWidth = 70.0f;      // 96
    in.titleWidth = 300.0f;      // tw 302, mx 378
    const auto out = ui::computeLayout(in);
    EXPECT_FLOAT_EQ(out.compensate.getWidth(), 105.0f);
    EXPECT_FLOAT_EQ(out.gainLabel.getWidth(), 43.0f);
    EXPECT_FLOAT_EQ(out.stored.getWidth(), 96.0f);
    EXPECT_FLOAT_EQ(out.title.getWidth(), 302.0f);
    // The title starts at 56 and is followed by a gap of 20: 56 + 302 + 20 = 378.
    EXPECT_FLOAT_EQ(out.schematic.getX(), 378.0f);
    // A circuit menu without room is empty, never negative.
    in.titleWidth = 900.0f;
    // With a title this long the menu's start, 56 + 902 + 20 = 978, lies to the right of where it
    // would have to end, so the plain difference would be negative.
    EXPECT_FLOAT_EQ(ui::computeLayout(in).schematic.getWidth(), 0.0f);
}

// A section is 32 wide plus 104 for each knob, 72 for a column and 144 for a column of more than
// eight positions. The height is 70 above the cells, 25 for each row, 6 below them (30 with a link
// button) and 20 at the bottom.
TEST(FrontPanelLayout, ItemWidthsRowsAndControlsHeight)
{
    struct Case {
        const char* what;
        std::vector<FacadeItem> items;
        float sectionWidth;
        float controlsHeight;
    };
    // The rows count for at least 150, that is six of them. The floor applies to the rows and not
    // to the total: the linked columns need only 3 * 25 = 75, and still reach 150 + 70 + 30 + 20 =
    // 270. Ten positions stand in two columns of five rows, 125, and are raised to 150 as well.
    const Case cases[] = {
        {"two knobs and a seven-position column",
         {knob(0), knob(1), column(0, 7)},
         312.0f,
         175.0f + 70.0f + 6.0f + 20.0f},
        {"a ten-position column is wide and counts five rows", {column(0, 10)}, 32.0f + 144.0f, 150.0f + 96.0f},
        {"eight positions stay one column", {column(0, 8)}, 32.0f + 72.0f, 200.0f + 96.0f},
        {"nine positions take two columns of five", {column(0, 9)}, 32.0f + 144.0f, 150.0f + 96.0f},
        {"a column without positions counts no row", {column(0, 0)}, 104.0f, 246.0f},
        {"a section without items", {}, 32.0f, 246.0f},
        {"a link adds the link row", {column(0, 3, 0), column(1, 3)}, 176.0f, 150.0f + 70.0f + 30.0f + 20.0f},
    };
    for (const auto& c : cases) {
        LayoutInput in;
        in.sections = {FacadeSection{"S", c.items}};
        const auto out = ui::computeLayout(in);
        SCOPED_TRACE(c.what);
        ASSERT_EQ(out.sections.size(), 1u);
        EXPECT_FLOAT_EQ(out.sections[0].bounds.getWidth(), c.sectionWidth);
        EXPECT_FLOAT_EQ(out.controlsHeight, c.controlsHeight);
        // The panel starts at 64 and is followed by a gap of 12, hence 76.
        EXPECT_FLOAT_EQ(out.viewsTop, c.controlsHeight + 76.0f);
    }
}

// Items start 16 inside their section and touch each other; (1280 - 356) / 2 = 462 places the
// first section.
TEST(FrontPanelLayout, SectionsAreCentredAndItemsFollowEachOther)
{
    LayoutInput in;
    in.sections = {FacadeSection{"A", {knob(0), column(0, 3)}}, FacadeSection{"B", {knob(1)}}};
    const auto out = ui::computeLayout(in);
    // Widths 208 and 136, 12 apart: 356 wide, centred in 1280.
    ASSERT_EQ(out.sections.size(), 2u);
    // Taken from the result, because the table above already checks the height; this test is about
    // positions, and that sections and items all share the one height.
    const float h = out.controlsHeight;
    expectRect(out.sections[0].bounds, {462, 64, 208, h}, "first section");
    expectRect(out.sections[1].bounds, {682, 64, 136, h}, "second section");
    ASSERT_EQ(out.sections[0].items.size(), 2u);
    expectRect(out.sections[0].items[0], {478, 64, 104, h}, "knob");
    expectRect(out.sections[0].items[1], {582, 64, 72, h}, "column");
    expectRect(out.sections[1].items[0], {698, 64, 104, h}, "second knob");
    EXPECT_TRUE(out.storedPanel.isEmpty());

    // An odd leftover is rounded down; a panel wider than the window starts left of it.
    in.width = 1281.0f;
    // (1281 - 356) / 2 = 462.5 becomes 462, which keeps the panel on whole units.
    EXPECT_FLOAT_EQ(ui::computeLayout(in).sections[0].bounds.getX(), 462.0f);
    in.width = 300.0f;
    // (300 - 356) / 2 = -28: without the snapshot panel the start is not held at the left edge, so
    // both sides are cut alike.
    EXPECT_FLOAT_EQ(ui::computeLayout(in).sections[0].bounds.getX(), -28.0f);
}

TEST(FrontPanelLayout, LinkButtonSitsBetweenItsColumnsBelowTheTallerOne)
{
    LayoutInput in;
    in.sections = {FacadeSection{"A", {column(0, 3, 0), column(1, 5), knob(0)}}};
    const auto out = ui::computeLayout(in);
    ASSERT_EQ(out.sections.size(), 1u);
    const auto& s = out.sections[0];
    ASSERT_EQ(s.links.size(), 1u);
    const float x0 = s.items[0].getX(), x1 = s.items[1].getX();
    // The cells lie 6 inside a column and are 60 wide, so the pair spans x0 + 6 to x1 + 66; the
    // button, 52 wide, is centred on that span. Its top is 8 below the last row of the taller
    // column: 64 + 70 + 5 * 25 + 8 = 267.
    expectRect(s.links[0], {((x0 + 6) + (x1 + 66)) / 2 - 26, 142 + 25 * 5, 52, 18}, "link button");
}

TEST(FrontPanelLayout, SnapshotPanelSitsLeftOfTheSections)
{
    struct Case {
        const char* what;
        bool controls;
        bool sections;
        float minWidth;
        bool panel;
    };
    const Case cases[] = {
        {"with sections", true, true, 1000.0f, true},
        {"without sections the panel alone counts 220", true, false, 1000.0f, true},
        {"hidden with the controls", false, true, 1000.0f, false},
    };
    for (const auto& c : cases) {
        LayoutInput in;
        in.showStored = true;
        in.showControls = c.controls;
        if (c.sections)
            in.sections = {FacadeSection{"A", {knob(0)}}};
        const auto out = ui::computeLayout(in);
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(out.minWidth, c.minWidth);
        if (c.panel)
            expectRect(out.storedPanel, {20, 64, 220, out.controlsHeight}, "snapshot panel");
        else
            EXPECT_TRUE(out.storedPanel.isEmpty());
        // The sections are centred in the room the snapshot panel leaves: from 252 (20 + 220 + 12)
        // to the right margin of 20. The knob's section therefore starts at 252 + 436 = 688.
        if (c.controls && c.sections) {
            // 136 wide: 252 + (1280 - 272 - 136) / 2
            EXPECT_FLOAT_EQ(out.sections[0].bounds.getX(), 688.0f);
        }
        if (!c.controls) {
            EXPECT_TRUE(out.sections.empty());
        }
    }
    // A panel too wide for the window starts at 252, not further left.
    LayoutInput wide;
    wide.showStored = true;
    // Twelve knobs make 32 + 12 * 104 = 1280, more than the 1008 available. Centring alone would
    // push the section under the snapshot panel.
    wide.sections = {FacadeSection{"A", std::vector<FacadeItem>(12, knob(0))}};
    EXPECT_FLOAT_EQ(ui::computeLayout(wide).sections[0].bounds.getX(), 252.0f);
}

TEST(ViewsLayout, ResponseAndSchematicShareTheBand)
{
    // H - 52 - viewsTop = 448 with the controls hidden (viewsTop 64): H = 564, S = 436.
    struct Case {
        float share;
        float schematic;
    };
    // The share applies to S, the band without the 12 of the splitter: 0.45 * 436 = 196.2. Each
    // view keeps at least 160, so 0.95 stops at 436 - 160 = 276 and the two small shares stop at
    // 160.
    const Case cases[] = {{0.45f, 196.2f}, {0.95f, 276.0f}, {0.05f, 160.0f}, {0.01f, 160.0f}};
    for (const auto& c : cases) {
        LayoutInput in;
        in.height = 564.0f;
        in.showControls = false;
        in.showSchematic = true;
        in.schematicShare = c.share;
        const auto out = ui::computeLayout(in);
        SCOPED_TRACE("share " + std::to_string(c.share));
        EXPECT_FLOAT_EQ(out.viewsTop, 64.0f);
        EXPECT_FLOAT_EQ(out.viewsHeight, 448.0f);
        const float resp = 436.0f - c.schematic;
        expectRect(out.responseArea, {20, 64, 1240, resp}, "response");
        expectRect(out.splitterArea, {20, 64 + resp, 1240, 12}, "splitter");
        expectRect(out.schematicArea, {20, 64 + resp + 12, 1240, c.schematic}, "schematic");
        expectRect(out.viewBarArea, {0, 524, 1280, 40}, "view bar");
    }
    // Below 320 units the 160 floors give way to the plain share.
    LayoutInput small;
    // Leaves S = 200, where two views of 160 cannot both fit; the schematic gets 0.05 * 200 = 10.
    small.height = 64.0f + 52.0f + 12.0f + 200.0f;
    small.showControls = false;
    small.showSchematic = true;
    small.schematicShare = 0.05f;
    EXPECT_NEAR(ui::computeLayout(small).schematicArea.getHeight(), 10.0f, 1e-4);
}

TEST(ViewsLayout, OneViewTakesTheWholeBandAndHiddenViewsHaveNoArea)
{
    struct Case {
        bool response, schematic;
    };
    for (const auto c : {Case{true, false}, Case{false, true}, Case{false, false}}) {
        LayoutInput in;
        in.showResponse = c.response;
        in.showSchematic = c.schematic;
        const auto out = ui::computeLayout(in);
        // A single view also takes the splitter's 12. The 52 below the band are the view bar's 40
        // and the gap of 12 above it.
        const Rect band{20, out.viewsTop, 1240, 800 - 52 - out.viewsTop};
        SCOPED_TRACE(std::to_string(c.response) + std::to_string(c.schematic));
        if (c.response)
            expectRect(out.responseArea, band, "response");
        else
            EXPECT_TRUE(out.responseArea.isEmpty());
        if (c.schematic)
            expectRect(out.schematicArea, band, "schematic");
        else
            EXPECT_TRUE(out.schematicArea.isEmpty());
        EXPECT_TRUE(out.splitterArea.isEmpty());
    }
}

TEST(MinimumSize, FollowsTheViewsShownAndTheFrontPanel)
{
    // One knob: controls height 246.
    struct Case {
        bool controls, response, schematic;
        float minHeight;
    };
    // 116 is the 64 above the content plus the 52 at the bottom. The response alone needs 200 and
    // the schematic alone 160; together they need 160 each and 12 for the splitter. The 12 after
    // the panel counts only if a view follows it.
    const Case cases[] = {
        {true, true, false, 116 + 246 + 12 + 200}, {true, true, true, 116 + 246 + 12 + 160 + 12 + 160},
        {true, false, false, 116 + 246},           {false, true, false, 116 + 200},
        {false, false, true, 116 + 160},           {false, true, true, 116 + 160 + 12 + 160},
    };
    for (const auto& c : cases) {
        LayoutInput in;
        in.sections = {FacadeSection{"A", {knob(0)}}};
        in.showControls = c.controls;
        in.showResponse = c.response;
        in.showSchematic = c.schematic;
        SCOPED_TRACE(std::to_string(c.controls) + std::to_string(c.response) + std::to_string(c.schematic));
        EXPECT_FLOAT_EQ(ui::computeLayout(in).minHeight, c.minHeight);
        // Whole down to the gap above the view bar: the last view ends there.
        EXPECT_FLOAT_EQ(ui::computeLayout(in).wholeHeight, c.minHeight - 12.0f);
        // Lays the window out again at exactly its minimum height, to show that the lowest thing
        // visible ends right at the gap above the view bar: the last view, or the front panel when
        // no view is shown.
        in.height = c.minHeight;
        const auto laid = ui::computeLayout(in);
        float bottom = laid.sections.empty() || !c.controls ? 0.0f : laid.sections[0].bounds.getBottom();
        for (const auto& r : {laid.responseArea, laid.schematicArea})
            if (!r.isEmpty())
                bottom = std::max(bottom, r.getBottom());
        EXPECT_FLOAT_EQ(bottom, c.minHeight - ui::kViewBarHeight - 12.0f);
    }

    // The minimum width is 1000 for a narrow panel; a panel of 1200 (five knobs and nine columns)
    // gives 1240, shown or not.
    LayoutInput in;
    std::vector<FacadeItem> items(5, knob(0));
    for (int i = 0; i < 9; ++i) items.push_back(column(0, 3));
    in.sections = {FacadeSection{"A", items}};
    EXPECT_FLOAT_EQ(ui::computeLayout(in).minWidth, 1240.0f);
    in.showControls = false;
    // Hiding the controls must not lower the minimum width, or the window could be made too narrow
    // for the panel when it is shown again.
    EXPECT_FLOAT_EQ(ui::computeLayout(in).minWidth, 1240.0f);
    EXPECT_FLOAT_EQ(ui::computeLayout(LayoutInput{}).minWidth, 1000.0f);
}

// The front panel is whole down to its own width, centred; beside the snapshot panel, down to the
// snapshot panel's room and its own, its right margin given up; never wider than the minimum.
TEST(MinimumSize, TheViewsAreWholeDownToTheirPanelsWithoutTheirMargins)
{
    std::vector<FacadeItem> items(5, knob(0));
    for (int i = 0; i < 9; ++i) items.push_back(column(0, 3));
    struct Case {
        const char* name;
        std::vector<FacadeSection> sections;
        bool stored;
        float whole;
    };
    const Case cases[] = {
        {"a 1200 panel", {FacadeSection{"A", items}}, false, 1200.0f},
        {"a 1200 panel beside the snapshot panel", {FacadeSection{"A", items}}, true, 252.0f + 1200.0f},
        {"one knob: the panel's 136", {FacadeSection{"A", {knob(0)}}}, false, 136.0f},
        {"no section, the snapshot panel alone", {}, true, 240.0f},
    };
    for (const auto& c : cases) {
        LayoutInput in;
        in.sections = c.sections;
        in.showStored = c.stored;
        const auto whole = ui::computeLayout(in);
        EXPECT_FLOAT_EQ(whole.wholeWidth, c.whole) << c.name;
        EXPECT_LE(whole.wholeWidth, whole.minWidth) << c.name;
        // Laid out that narrow, every panel lies inside.
        in.width = whole.wholeWidth;
        const auto laid = ui::computeLayout(in);
        for (const auto& section : laid.sections) {
            EXPECT_GE(section.bounds.getX(), 0.0f) << c.name;
            EXPECT_LE(section.bounds.getRight(), in.width) << c.name;
        }
        EXPECT_LE(laid.storedPanel.getRight(), in.width) << c.name;
    }
}

// The views scroll down where their area is lower than they need, across only where it is
// narrower than they are whole; a bar takes its room from the area and may make the other needed.
TEST(ViewsScroll, ABarOnlyWhereSomethingWouldBeCut)
{
    struct Case {
        const char* name;
        juce::Point<int> area, whole;
        bool across, down;
        int visibleWidth, visibleHeight;
    };
    // At 976 the bar down leaves 968, just enough; at 975 it leaves 967, so a bar across follows
    // and the height falls to 391. The other way round, 405 - 8 = 397 is below 400 and calls for a
    // bar down, while 408 - 8 = 400 does not.
    const Case cases[] = {
        {"fits", {1100, 500}, {968, 400}, false, false, 1100, 500},
        {"exactly whole", {968, 400}, {968, 400}, false, false, 968, 400},
        {"lower: a bar down, its room taken from the margins", {976, 399}, {968, 400}, false, true, 968, 399},
        {"a bar down that cuts the views: a bar across too", {975, 399}, {968, 400}, true, true, 967, 391},
        {"narrower: a bar across", {967, 500}, {968, 400}, true, false, 967, 492},
        {"a bar across that makes a bar down needed", {967, 405}, {968, 400}, true, true, 959, 397},
        {"a bar across that leaves the height", {967, 408}, {968, 400}, true, false, 967, 400},
    };
    for (const auto& c : cases) {
        const auto scroll = ui::viewsScroll(c.area, c.whole, 8);
        EXPECT_EQ(scroll.across, c.across) << c.name;
        EXPECT_EQ(scroll.down, c.down) << c.name;
        EXPECT_EQ(scroll.visibleWidth, c.visibleWidth) << c.name;
        EXPECT_EQ(scroll.visibleHeight, c.visibleHeight) << c.name;
    }
}

TEST(SplitterDrag, ShareFollowsTheDividerWithinItsLimits)
{
    LayoutInput in;
    in.height = 564.0f;
    in.showControls = false;
    in.showSchematic = true;
    const auto layout = ui::computeLayout(in);  // viewsTop 64, viewsHeight 448, S 436
    struct Case {
        float y;
        float share;
    };
    // `y` is the middle of the divider: taking off the band's top at 64 and half the splitter, 6,
    // gives the response height. At 270 that is 200, which leaves 236 of 436 to the schematic. The
    // limits are the same 160 floors that `computeLayout` applies, so the divider stays where the
    // drag put it.
    const Case cases[] = {
        {64 + 6 + 200, (436.0f - 200.0f) / 436.0f},
        {64 + 6 + 100, (436.0f - 160.0f) / 436.0f},  // the response keeps 160
        {64 + 6 + 400, 160.0f / 436.0f},             // the schematic keeps 160
    };
    for (const auto& c : cases) {
        const auto share = ui::splitterShare(layout, c.y);
        ASSERT_TRUE(share.has_value()) << c.y;
        EXPECT_NEAR(*share, c.share, 1e-6) << c.y;
    }
    LayoutResult none;
    // A band of 12 is used up by the splitter. S is then 0 and no share can be computed, so the
    // drag yields no value instead of dividing by zero.
    none.viewsHeight = 12.0f;
    EXPECT_FALSE(ui::splitterShare(none, 100.0f).has_value());
}

TEST(ChildBounds, RoundHalfToEven)
{
    // Each value is rounded by itself, the size not being derived from rounded edges: the right
    // edge at 3.0 would give a width of 3, while 2.5 alone gives 2. The ties show the rule: 0.5
    // goes to 0, but 1.5 and 2.5 both go to 2.
    const auto r = ui::roundedForChild({0.5f, 1.5f, 2.5f, 196.2f});
    EXPECT_EQ(r, juce::Rectangle<int>(0, 2, 2, 196));
}

}  // namespace
