// The window's plan on the screens people have (1024 x 600 to 2560 x 1440), at each zoom, with
// each set of views and the splitter at both ends, and through the sequences that used to move the
// window: starts in a row, views hidden and shown, a zoom there and back, a larger screen. The
// window lies on the screen, no view is laid out below its minimum, the content scrolls only where
// it does not fit, the same stored size gives the same window, and a zoom the screen forces gives
// the window that zoom gets when asked.

#include "headless.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/description_reader.h"
#include "core/setup.h"
#include "ui/facade.h"
#include "ui/window_plan.h"

namespace {

using ui::WindowInput;
using ui::WindowPlan;

std::vector<ui::FacadeSection> sectionsOf(const std::string& file)
{
    std::ifstream in(std::string(QRN_SOURCE_DIR) + "/resources/" + file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const auto read = qrn::loadSchematic(text.str());
    EXPECT_TRUE(read.ok) << file << ": " << read.error;
    return ui::facadeSections(read.schematic, qrn::defaultSetup(read.schematic));
}

// The kit has the widest and tallest front panel of the built-ins; a brick a narrow one, whose
// minimum width is the window's own.
const std::vector<ui::FacadeSection>& kitSections()
{
    static const auto sections = sectionsOf("quarnelkit.json");
    return sections;
}
const std::vector<ui::FacadeSection>& brick()
{
    static const auto sections = sectionsOf("briquecloche.json");
    return sections;
}

struct Screen {
    int width, height;
};
const Screen kScreens[] = {{1024, 600}, {1280, 720}, {1366, 768}, {1600, 900}, {1920, 1080}, {2560, 1440}};

struct Views {
    bool controls, response, schematic;
    const char* name;
};
const Views kViewSets[] = {
    {true, true, false, "controls and response"},
    {true, true, true, "all three"},
    {false, true, true, "response and schematic"},
    {true, false, false, "controls"},
    {false, false, true, "schematic"},
    {true, false, true, "controls and schematic"},
};

// The Standalone's window under a window manager: a title bar of 24 px with 1-px borders drawn by
// the window manager, the window's own 30-px title bar above the editor; a panel of 28 px at the
// top of the screen.
ui::ScreenPlace standalone(Screen screen)
{
    ui::ScreenPlace place;
    place.userArea = {0, 28, screen.width, screen.height - 28};
    place.frame = {24, 1, 1, 1};
    place.banner = {30, 0, 0, 0};
    return place;
}

WindowInput inputFor(Screen screen, int zoom, const std::vector<ui::FacadeSection>& sections, Views views,
                     float share = 0.45f)
{
    WindowInput in;
    in.screen = standalone(screen);
    in.layout.sections = sections;
    in.layout.showControls = views.controls;
    in.layout.showResponse = views.response;
    in.layout.showSchematic = views.schematic;
    in.layout.schematicShare = share;
    in.askedZoom = zoom;
    return in;
}

std::string describe(Screen screen, int zoom, const Views& views)
{
    return std::to_string(screen.width) + "x" + std::to_string(screen.height) + " at " + std::to_string(zoom) + " %, " +
           views.name;
}

// What every plan must hold, whatever led to it.
void expectSound(const WindowInput& in, const WindowPlan& plan)
{
    const auto& area = in.screen.userArea;
    const auto around = [&](bool across) {
        return across ? in.screen.frame.getLeftAndRight() + in.screen.banner.getLeftAndRight()
                      : in.screen.frame.getTopAndBottom() + in.screen.banner.getTopAndBottom();
    };
    // The window, its frame and banner included, fits the screen; the limits never let the user
    // drag it larger, nor keep it above the room.
    EXPECT_LE(plan.width + around(true), area.getWidth());
    EXPECT_LE(plan.height + around(false), area.getHeight());
    EXPECT_LE(plan.maxWidth, plan.room.getWidth());
    EXPECT_LE(plan.maxHeight, plan.room.getHeight() + 1);  // the pixel kept spare for placing it
    EXPECT_LE(plan.minWidth, plan.width);
    EXPECT_LE(plan.minHeight, plan.height);
    EXPECT_LE(plan.width, plan.maxWidth);
    EXPECT_LE(plan.height, plan.maxHeight);

    // The zoom is one offered, not above the one asked.
    EXPECT_LE(plan.zoom, in.askedZoom);
    EXPECT_TRUE(plan.zoom == 100 || plan.zoom == 125 || plan.zoom == 150) << plan.zoom;
    EXPECT_EQ(plan.limited, plan.zoom < in.askedZoom);

    // The content is laid out whole or wider, at its minimum height or more: every view keeps its
    // minimum height.
    const auto& l = plan.layout;
    EXPECT_GE(plan.layoutInput.width, l.wholeWidth);
    EXPECT_GE(plan.layoutInput.height, l.minHeight);
    const bool both = in.layout.showResponse && in.layout.showSchematic;
    if (in.layout.showResponse) {
        EXPECT_GE(l.responseArea.getHeight(), both ? 160.0f : 200.0f) << l.responseArea.toString();
    }
    if (in.layout.showSchematic) {
        EXPECT_GE(l.schematicArea.getHeight(), 160.0f) << l.schematicArea.toString();
    }
    for (const auto& section : l.sections) {
        EXPECT_GE(section.bounds.getX(), 0.0f);
        EXPECT_LE(section.bounds.getRight(), plan.layoutInput.width);
    }
    EXPECT_LE(l.viewBarArea.getBottom(), plan.layoutInput.height);

    // The top bar and the view bar stay in place, as wide as the window; the views between them
    // scroll down exactly where their area is lower than their scaled minimum, across exactly where
    // it is narrower than they are whole, and the scrolled area covers what their area shows.
    const float scale = static_cast<float>(plan.zoom) / 100.0f;
    EXPECT_EQ(plan.viewsArea.getY(), plan.barHeight);
    EXPECT_EQ(plan.viewsArea.getBottom(), plan.height - plan.viewBarHeight);
    EXPECT_EQ(plan.viewsArea.getWidth(), plan.width);
    EXPECT_FLOAT_EQ(plan.bars.bar.getWidth() * scale, static_cast<float>(plan.width));
    EXPECT_LE(plan.bars.menu.getRight() * scale, static_cast<float>(plan.width));
    EXPECT_LE(plan.bars.viewBarArea.getBottom() * scale, static_cast<float>(plan.height) + 0.01f);
    const int fullWidth = static_cast<int>(std::ceil(l.minWidth * scale));
    const int fullHeight = static_cast<int>(std::ceil((l.minHeight - ui::kTopBarHeight - ui::kViewBarHeight) * scale));
    const int wholeWidth = static_cast<int>(std::ceil(l.wholeWidth * scale));
    const int wholeHeight = static_cast<int>(
        std::ceil((l.wholeHeight - ui::kTopBarHeight - ui::kViewBarHeight) * scale));
    const int bar = in.scrollBar;
    const int areaWidth = plan.viewsArea.getWidth(), areaHeight = plan.viewsArea.getHeight();
    EXPECT_EQ(plan.scrollsAcross, areaWidth - (plan.scrollsDown ? bar : 0) < wholeWidth);
    if (plan.scrollsAcross) {
        EXPECT_EQ(plan.scrolledWidth, fullWidth);
    }
    EXPECT_EQ(plan.scrollsDown, areaHeight - (plan.scrollsAcross ? bar : 0) < wholeHeight);
    if (plan.scrollsDown) {
        EXPECT_EQ(plan.scrolledHeight, fullHeight);
    }
    EXPECT_GE(plan.scrolledWidth, areaWidth - (plan.scrollsDown ? bar : 0));
    EXPECT_GE(plan.scrolledHeight, areaHeight - (plan.scrollsAcross ? bar : 0));
    if (!plan.scrollsAcross && !plan.scrollsDown) {
        EXPECT_EQ(plan.scrolledWidth, areaWidth);
        EXPECT_EQ(plan.scrolledHeight, areaHeight);
    }

    // A zoom decided afresh is below the one asked only where the one above it does not fit.
    if (plan.limited && in.previous.zoom == 0) {
        const float next = static_cast<float>(plan.zoom + 25) / 100.0f;
        EXPECT_TRUE(std::ceil(l.minWidth * next) > plan.room.getWidth() ||
                    std::ceil(l.minHeight * next) > plan.room.getHeight());
    }
}

TEST(WindowPlan, EveryScreenZoomViewSetAndSplitterEndGivesASoundWindow)
{
    for (const auto& screen : kScreens)
        for (int zoom : ui::kZooms)
            for (const auto& views : kViewSets)
                for (float share : {0.05f, 0.95f})
                    for (const auto* sections : {&kitSections(), &brick()}) {
                        SCOPED_TRACE(describe(screen, zoom, views) + ", share " + std::to_string(share) +
                                     (sections == &kitSections() ? ", kit" : ", brick"));
                        const auto in = inputFor(screen, zoom, *sections, views, share);
                        expectSound(in, ui::planWindow(in));
                    }
}

// The views scroll exactly where something of them lies beyond what their area shows: across at
// every width from the window's minimum to 1100 (or 100 more), down at every height around the
// content's minimum (at 1024 x 600, a window 1008 to 1015 wide whose views scrolled down showed a
// bar across over 1 to 8 px of margin; a window up to 12 px lower than the content showed a bar
// down over the gap above the view bar alone).
TEST(WindowPlan, NoBarWithNothingBeyondTheView)
{
    const Views views[] = {kViewSets[0], kViewSets[1], kViewSets[2], kViewSets[3]};
    for (const auto* sections : {&kitSections(), &brick()})
        for (int zoom : ui::kZooms)
            for (const auto& v : views)
                for (bool stored : {false, true}) {
                    auto in = inputFor({1024, 600}, zoom, *sections, v);
                    in.screen = {};  // no room: every zoom and size is the one asked
                    in.layout.showStored = stored;
                    const auto minimum = ui::planWindow(in);
                    const float scale = static_cast<float>(minimum.zoom) / 100.0f;
                    const int full = static_cast<int>(std::ceil(ui::computeLayout(in.layout).minHeight * scale));
                    std::vector<juce::Point<int>> sizes;
                    for (int height :
                         {minimum.minHeight, minimum.minHeight + 40, std::max(600, minimum.minHeight + 80)})
                        for (int width = minimum.minWidth; width <= std::max(1100, minimum.minWidth + 100); ++width)
                            sizes.push_back({width, height});
                    for (int height = std::max(minimum.minHeight, full - 24); height <= full + 4; ++height)
                        for (int width : {minimum.minWidth, minimum.minWidth + 8, minimum.minWidth + 400})
                            sizes.push_back({width, height});
                    for (const auto size : sizes) {
                        in.chosenWidth = size.x;
                        in.chosenHeight = size.y;
                        const auto plan = ui::planWindow(in);
                        ASSERT_EQ(plan.width, size.x);
                        ASSERT_EQ(plan.height, size.y);
                        const int visibleWidth = plan.viewsArea.getWidth() - (plan.scrollsDown ? in.scrollBar : 0);
                        const int visibleHeight = plan.viewsArea.getHeight() - (plan.scrollsAcross ? in.scrollBar : 0);
                        // What the views draw, in content units from the views' top (the top bar's
                        // bottom) and the content's left.
                        float right = 0.0f, bottom = 0.0f;
                        std::vector<juce::Rectangle<float>> drawn{plan.layout.storedPanel, plan.layout.responseArea,
                                                                  plan.layout.schematicArea};
                        for (const auto& section : plan.layout.sections) drawn.push_back(section.bounds);
                        for (const auto& r : drawn)
                            if (!r.isEmpty()) {
                                right = std::max(right, r.getRight());
                                bottom = std::max(bottom, r.getBottom() - ui::kTopBarHeight);
                            }
                        const auto where = describe({1024, 600}, zoom, v) + (stored ? ", snapshot panel" : "") + ", " +
                                           size.toString().toStdString() + ": views drawn to " + std::to_string(right) +
                                           " x " + std::to_string(bottom) + ", visible " +
                                           std::to_string(visibleWidth) + " x " + std::to_string(visibleHeight);
                        ASSERT_EQ(plan.scrollsAcross, right * scale > static_cast<float>(visibleWidth)) << where;
                        ASSERT_EQ(plan.scrollsDown, bottom * scale > static_cast<float>(visibleHeight)) << where;
                    }
                }
}

TEST(WindowPlan, TheSplitterMovesWithinTheRoomThereIsAndKeepsBothViews)
{
    // Dragged to the top, then to the bottom, as the splitter reports it; then laid out again.
    for (const auto& screen : kScreens)
        for (int zoom : ui::kZooms) {
            const Views views{true, true, true, "all three"};
            SCOPED_TRACE(describe(screen, zoom, views));
            auto in = inputFor(screen, zoom, kitSections(), views);
            const auto first = ui::planWindow(in);
            float schematic[2] = {0.0f, 0.0f};
            for (int end = 0; end < 2; ++end) {
                const auto share = ui::splitterShare(first.layout, end == 0 ? -5000.0f : 5000.0f);
                ASSERT_TRUE(share.has_value());
                in.layout.schematicShare = *share;
                in.previous = first.decided;
                const auto plan = ui::planWindow(in);
                expectSound(in, plan);
                EXPECT_EQ(plan.zoom, first.zoom);
                schematic[end] = plan.layout.schematicArea.getHeight();
            }
            // Where the two views have more than their minimums, the splitter moves the line.
            const float band = first.layout.viewsHeight - ui::kSplitterHeight;
            if (band > 330.0f) {
                EXPECT_GT(schematic[0], schematic[1] + 10.0f) << "the splitter does nothing";
            }
        }
}

TEST(WindowPlan, AZoomTheScreenForcesGivesTheWindowThatZoomGetsWhenAsked)
{
    for (const auto& screen : kScreens)
        for (int zoom : ui::kZooms)
            for (const auto& views : kViewSets)
                for (const auto& stored : {juce::Point<int>{1280, 800}, juce::Point<int>{1100, 640}}) {
                    SCOPED_TRACE(describe(screen, zoom, views) + ", stored " + stored.toString().toStdString());
                    auto in = inputFor(screen, zoom, kitSections(), views);
                    in.chosenWidth = stored.x;
                    in.chosenHeight = stored.y;
                    const auto forced = ui::planWindow(in);
                    in.askedZoom = forced.zoom;
                    const auto asked = ui::planWindow(in);
                    EXPECT_EQ(asked.zoom, forced.zoom);
                    EXPECT_EQ(juce::Point<int>(forced.width, forced.height),
                              juce::Point<int>(asked.width, asked.height));
                    EXPECT_EQ(forced.scrollsDown, asked.scrollsDown);
                }
}

TEST(WindowPlan, TheSameStoredSizeGivesTheSameWindowStartAfterStart)
{
    // Each start reads the size the last one left (the window's own) and opens from nothing
    // decided; three starts in a row give one window, at every zoom, forced or not.
    for (const auto& screen : kScreens)
        for (int zoom : ui::kZooms)
            for (const auto& views : kViewSets)
                for (const auto& stored :
                     {juce::Point<int>{1280, 800}, juce::Point<int>{600, 300}, juce::Point<int>{3000, 2000}}) {
                    SCOPED_TRACE(describe(screen, zoom, views) + ", stored " + stored.toString().toStdString());
                    auto in = inputFor(screen, zoom, kitSections(), views);
                    in.chosenWidth = stored.x;
                    in.chosenHeight = stored.y;
                    const auto first = ui::planWindow(in);
                    for (int start = 0; start < 3; ++start) {
                        in.chosenWidth = first.width;
                        in.chosenHeight = first.height;
                        const auto again = ui::planWindow(in);
                        EXPECT_EQ(again.zoom, first.zoom) << "start " << start;
                        EXPECT_EQ(juce::Point<int>(again.width, again.height),
                                  juce::Point<int>(first.width, first.height))
                            << "start " << start;
                    }
                }
}

TEST(WindowPlan, OnlyASizeWithinTheLimitsIsTheUsersChoice)
{
    // A window manager passes a transient size through while it maps the window (128 x 128 under
    // openbox); taken as chosen, it shrank the window to its minimum at every start after.
    for (const auto& screen : kScreens)
        for (int zoom : ui::kZooms) {
            SCOPED_TRACE(describe(screen, zoom, kViewSets[0]));
            const auto plan = ui::planWindow(inputFor(screen, zoom, kitSections(), kViewSets[0]));
            struct Case {
                int width, height;
                bool chosen;
            };
            const Case cases[] = {
                {plan.width, plan.height, true},         {plan.minWidth, plan.minHeight, true},
                {plan.maxWidth, plan.maxHeight, true},   {128, 128, false},
                {plan.minWidth - 1, plan.height, false}, {plan.width, plan.minHeight - 1, false},
                {plan.maxWidth + 1, plan.height, false}, {plan.width, plan.maxHeight + 1, false},
            };
            for (const auto& c : cases)
                EXPECT_EQ(ui::isChosenSize(plan, c.width, c.height), c.chosen) << c.width << " x " << c.height;
        }
}

TEST(WindowPlan, HidingAndShowingAViewKeepsTheZoomAndTheWindow)
{
    for (const auto& screen : kScreens)
        for (int zoom : ui::kZooms)
            for (const auto* sections : {&kitSections(), &brick()})
                for (int hidden = 0; hidden < 3; ++hidden) {
                    const Views views{true, true, true, "all three"};
                    SCOPED_TRACE(describe(screen, zoom, views) + (sections == &kitSections() ? ", kit" : ", brick") +
                                 ", view " + std::to_string(hidden) + " hidden");
                    auto in = inputFor(screen, zoom, *sections, views);
                    const auto before = ui::planWindow(in);
                    bool* shown[] = {&in.layout.showControls, &in.layout.showResponse, &in.layout.showSchematic};
                    for (int step = 0; step < 2; ++step) {
                        *shown[hidden] = !*shown[hidden];
                        in.previous = before.decided;
                        in.chosenWidth = before.width;
                        in.chosenHeight = before.height;
                        const auto plan = ui::planWindow(in);
                        expectSound(in, plan);
                        EXPECT_EQ(plan.zoom, before.zoom) << "step " << step;
                        // Hiding gives the room to the views that remain: the window keeps its size.
                        if (step == 0) {
                            EXPECT_EQ(plan.width, before.width);
                            EXPECT_EQ(plan.height, before.height);
                        }
                        if (step == 1) {
                            EXPECT_EQ(juce::Point<int>(plan.width, plan.height),
                                      juce::Point<int>(before.width, before.height));
                            EXPECT_EQ(plan.scrollsDown, before.scrollsDown);
                            EXPECT_EQ(plan.scrollsAcross, before.scrollsAcross);
                        }
                    }
                }
}

TEST(WindowPlan, AZoomThereAndBackAndALargerScreen)
{
    for (const auto& screen : kScreens) {
        SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
        auto in = inputFor(screen, 100, kitSections(), {true, true, false, "controls and response"});
        in.chosenWidth = 1100;
        in.chosenHeight = 640;
        const auto at100 = ui::planWindow(in);
        auto previous = at100.decided;
        for (int zoom : {150, 125, 100}) {
            in.askedZoom = zoom;
            in.previous = previous;
            const auto plan = ui::planWindow(in);
            expectSound(in, plan);
            previous = plan.decided;
            if (zoom == 100) {
                EXPECT_EQ(juce::Point<int>(plan.width, plan.height), juce::Point<int>(at100.width, at100.height));
            }
        }

        // Moved to a large screen, the zoom asked comes back.
        in.askedZoom = 150;
        in.previous = previous;
        const auto here = ui::planWindow(in);
        in.screen = standalone({2560, 1440});
        in.previous = here.decided;
        const auto there = ui::planWindow(in);
        expectSound(in, there);
        EXPECT_EQ(there.zoom, 150);
    }
}

TEST(WindowPlan, TheSnapshotPanelTakesItsRoomFromTheViewsNeverFromTheWindowOrTheTopBar)
{
    // On every screen and zoom, with the views people use and a chosen window (the default, and a
    // narrow one of 1074 x 522), opening the panel (which shows the controls when they were
    // hidden) keeps the window and its zoom; the top bar keeps the window's width, and the views
    // scroll across where the panel makes them wider.
    const Views views[] = {kViewSets[0], kViewSets[1], kViewSets[2], kViewSets[4]};
    const juce::Point<int> chosen[] = {{1280, 800}, {1074, 522}};
    for (const auto screen : kScreens)
        for (int zoom : ui::kZooms)
            for (const auto v : views)
                for (const auto size : chosen) {
                    SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height) + " at " +
                                 std::to_string(zoom) + " %, " + v.name + ", chosen " + size.toString().toStdString());
                    auto in = inputFor(screen, zoom, kitSections(), v);
                    in.chosenWidth = size.x;
                    in.chosenHeight = size.y;
                    const auto closed = ui::planWindow(in);
                    // The editor keeps the window it has when the panel opens.
                    in.previous = closed.decided;
                    in.chosenWidth = closed.width;
                    in.chosenHeight = closed.height;
                    in.layout.showControls = true;
                    in.layout.showStored = true;
                    const auto open = ui::planWindow(in);
                    expectSound(in, open);
                    EXPECT_EQ(open.zoom, closed.zoom);
                    EXPECT_EQ(juce::Point<int>(open.width, open.height), juce::Point<int>(closed.width, closed.height));
                    EXPECT_EQ(open.viewsArea, closed.viewsArea);
                    EXPECT_FLOAT_EQ(open.bars.bar.getWidth(), closed.bars.bar.getWidth());
                    EXPECT_EQ(open.bars.menu, closed.bars.menu);
                    const float scale = static_cast<float>(open.zoom) / 100.0f;
                    EXPECT_GT(open.layout.storedPanel.getWidth(), 0.0f);
                    if (open.layout.sections.back().bounds.getRight() * scale > static_cast<float>(open.width)) {
                        EXPECT_TRUE(open.scrollsAcross);
                    }
                }
}

TEST(WindowPlan, TheRoomLeavesWhatLiesAroundTheEditorWhereverTheWindowLies)
{
    struct Case {
        const char* what;
        ui::ScreenPlace place;
        juce::Rectangle<int> room;
    };
    const auto place = [](juce::BorderSize<int> frame, juce::BorderSize<int> banner, bool movable) {
        ui::ScreenPlace p;
        p.userArea = {0, 0, 1366, 768};
        p.frame = frame;
        p.banner = banner;
        p.movable = movable;
        return p;
    };
    const Case cases[] = {
        {"nothing around", place({}, {}, true), {0, 0, 1366, 768}},
        // One pixel spare, for the window manager's frame (ui::windowPlace).
        {"a frame and a title bar", place({24, 1, 1, 1}, {30, 0, 0, 0}, true), {0, 0, 1364, 712}},
        // A host's bar of 34 px and the window manager's title bar of 25 px around the editor,
        // measured from the outermost window: the editor fitted to the screen alone made a window
        // 827 px high on a 768 px screen.
        {"a host's bars and frame", place({59, 1, 1, 1}, {}, false), {0, 0, 1364, 708}},
        {"a host's window without anything around", place({}, {}, false), {0, 0, 1366, 768}},
        {"no display", ui::ScreenPlace{}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ui::editorRoom(c.place), c.room) << c.what;

    // No display known: nothing caps the window, and the zoom asked holds.
    WindowInput in;
    in.askedZoom = 150;
    in.chosenWidth = 3000;
    in.chosenHeight = 2000;
    in.layout.sections = kitSections();
    const auto plan = ui::planWindow(in);
    EXPECT_EQ(plan.zoom, 150);
    EXPECT_EQ(plan.width, 3000);
    EXPECT_FALSE(plan.scrollsAcross || plan.scrollsDown);
}

// A host's window on a 1920 x 1080 screen, at its top left unless said: the host places and
// frames it.
WindowInput inHost(int zoom, int chosenWidth, int chosenHeight)
{
    WindowInput in;
    in.screen.userArea = {0, 0, 1920, 1080};
    in.screen.movable = false;
    in.layout.sections = kitSections();
    in.layout.showControls = true;
    in.layout.showResponse = true;
    in.askedZoom = zoom;
    in.chosenWidth = chosenWidth;
    in.chosenHeight = chosenHeight;
    return in;
}

TEST(WindowPlan, TheContentFillsTheWindowAHostGivesAtTheLargestZoomThatFits)
{
    const auto minimum = ui::computeLayout(inHost(100, 0, 0).layout);
    const auto scaled = [&](int zoom, int extra) {
        return juce::Point<int>(static_cast<int>(std::ceil(minimum.minWidth * static_cast<float>(zoom) / 100.0f)),
                                static_cast<int>(std::ceil(minimum.minHeight * static_cast<float>(zoom) / 100.0f))) +
               juce::Point<int>(extra, extra);
    };
    struct Case {
        const char* what;
        int zoom;
        juce::Point<int> asked, got;
        int drawn;  // the zoom the content is drawn at
        bool scrolls;
    };
    const Case cases[] = {
        {"given what was asked", 125, {1325, 900}, {1325, 900}, 125, false},
        {"a larger window (a host that placed it off the room)", 125, {1325, 900}, {1599, 980}, 125, false},
        {"a smaller one, still room for the zoom", 125, {1599, 980}, scaled(125, 0), 125, false},
        {"one pixel short of the zoom's minimum", 125, {1325, 900}, scaled(125, -1), 100, false},
        {"no room for 150, room for 125", 150, {1590, 1080}, scaled(125, 10), 125, false},
        {"below the minimum at 100", 125, {1325, 900}, scaled(100, -40), 100, true},
        {"a host that kept 1060 x 720 at 100", 100, {1325, 900}, {1060, 720}, 100, false},
        // The host gave the window more than the screen holds: the editor takes it whole.
        {"a window larger than the room", 125, {1325, 900}, {2100, 1200}, 125, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": asked " + c.asked.toString().toStdString() + ", got " +
                     c.got.toString().toStdString());
        const auto in = inHost(c.zoom, c.asked.x, c.asked.y);
        const auto asked = ui::planWindow(in);
        ASSERT_EQ(juce::Point<int>(asked.width, asked.height), c.asked);
        const auto plan = ui::planInSize(in, c.got.x, c.got.y);
        EXPECT_EQ(plan.zoom, c.drawn);
        EXPECT_EQ(plan.limited, c.drawn < c.zoom);
        EXPECT_EQ(juce::Point<int>(plan.width, plan.height), c.got);
        EXPECT_EQ(plan.scrollsAcross || plan.scrollsDown, c.scrolls);
        // The content fills the window: no band of the host's window is left beside or below it.
        const float scale = static_cast<float>(plan.zoom) / 100.0f;
        const int bar = in.scrollBar;
        EXPECT_GE(static_cast<int>(std::ceil(plan.layoutInput.width * scale)) + (plan.scrollsDown ? bar : 0), c.got.x);
        EXPECT_GE(static_cast<int>(std::ceil(plan.layoutInput.height * scale)) + (plan.scrollsAcross ? bar : 0),
                  c.got.y);
        EXPECT_GE(plan.layoutInput.width, plan.layout.wholeWidth);
        EXPECT_GE(plan.layoutInput.height, plan.layout.minHeight);
        // The window the host gave is within the limits (a host's wrapper holds the editor within
        // them): a host's window larger than the room is taken whole, never held at the room's size.
        EXPECT_TRUE(c.got.x < plan.minWidth || c.got.y < plan.minHeight ||
                    (c.got.x <= plan.maxWidth && c.got.y <= plan.maxHeight))
            << "limits " << plan.maxWidth << " x " << plan.maxHeight;
        // What is decided stays the zoom asked where the room allows it, for a larger window later.
        EXPECT_EQ(plan.decided.zoom, asked.zoom);
    }
}

// ---- The window as a state machine: every source of a size as a sequence of events ----

using EventKind = ui::WindowEvent::Kind;

ui::LayoutInput kitViews(bool panel = false)
{
    ui::LayoutInput layout;
    layout.sections = kitSections();
    layout.showControls = true;
    layout.showResponse = true;
    layout.showStored = panel;
    return layout;
}

// The editor before its window shows: the screen's user area known, nothing around it yet.
ui::ScreenPlace unshown(Screen screen)
{
    ui::ScreenPlace place;
    place.userArea = {0, 0, screen.width, screen.height};
    return place;
}

// A host's window: the host's bar and the window manager's title bar `above` the editor, borders
// of 1 px.
ui::ScreenPlace inHostsWindow(Screen screen, int above)
{
    auto place = unshown(screen);
    place.frame = {above, 1, 1, 1};
    place.movable = false;
    return place;
}

// A host's window before the window manager has framed it: room taken for a title bar and a host's
// bar above, borders and a handle below, as the editor takes it until it can measure them.
ui::ScreenPlace unmeasuredHost(Screen screen)
{
    auto place = unshown(screen);
    place.frame = {80, 2, 10, 2};
    place.movable = false;
    return place;
}

// The Standalone's window framed by the window manager (a title bar of 24 px, borders of 1 px),
// its own title bar of 30 px above the editor, on a screen without a panel.
ui::ScreenPlace framed(Screen screen)
{
    auto place = unshown(screen);
    place.frame = {24, 1, 1, 1};
    place.banner = {30, 0, 0, 0};
    return place;
}

// The same window maximised: the window manager draws its title bar only.
ui::ScreenPlace maximisedFrame(Screen screen)
{
    auto place = framed(screen);
    place.frame = {24, 0, 0, 0};
    return place;
}

ui::WindowEvent opened(double width, double height, int zoom, ui::ScreenPlace screen)
{
    ui::WindowEvent e;
    e.kind = EventKind::opened;
    e.chosen = {width, height};
    e.zoom = zoom;
    e.screen = screen;
    e.layout = kitViews();
    return e;
}
ui::WindowEvent sized(EventKind kind, int width, int height)
{
    ui::WindowEvent e;
    e.kind = kind;
    e.size = {width, height};
    return e;
}
ui::WindowEvent late(int width, int height)
{
    auto e = sized(EventKind::hostWindow, width, height);
    e.late = true;
    return e;
}
ui::WindowEvent lateWindowManager(int width, int height)
{
    auto e = sized(EventKind::windowManager, width, height);
    e.late = true;
    return e;
}
ui::WindowEvent zoomed(EventKind kind, int zoom)
{
    ui::WindowEvent e;
    e.kind = kind;
    e.zoom = zoom;
    return e;
}
ui::WindowEvent placed(ui::ScreenPlace screen)
{
    ui::WindowEvent e;
    e.kind = EventKind::screen;
    e.screen = screen;
    return e;
}
ui::WindowEvent panel(bool open)
{
    ui::WindowEvent e;
    e.kind = EventKind::panel;
    e.layout = kitViews(open);
    return e;
}

struct Run {
    ui::WindowState state;
    int resizes = 0;  // how many times the editor sized itself
    bool stored = false;
};

Run run(const std::vector<ui::WindowEvent>& events)
{
    Run r;
    for (const auto& event : events) {
        const auto next = ui::step(r.state, event);
        r.state = next.state;
        r.resizes += next.effects.resize ? 1 : 0;
        r.stored = r.stored || next.effects.store;
    }
    return r;
}

// What holds after every sequence: the content fills the window it has (no band of a host's
// window beside or below it), and the window with what lies around it fits the screen unless a
// host gave it more.
void expectFilledAndOnScreen(const ui::WindowState& state, bool onScreen)
{
    const auto& shown = state.shown;
    EXPECT_EQ(juce::Point<int>(shown.width, shown.height), state.window);
    const float scale = static_cast<float>(shown.zoom) / 100.0f;
    const int bar = state.input.scrollBar;
    EXPECT_GE(static_cast<int>(std::ceil(shown.layoutInput.width * scale)) + (shown.scrollsDown ? bar : 0),
              state.window.x);
    EXPECT_GE(static_cast<int>(std::ceil(shown.layoutInput.height * scale)) + (shown.scrollsAcross ? bar : 0),
              state.window.y);
    EXPECT_EQ(shown.viewsArea.getBottom() + shown.viewBarHeight, state.window.y) << "the view bar cut";
    if (onScreen) {
        const auto& s = state.input.screen;
        EXPECT_LE(state.window.x + s.frame.getLeftAndRight() + s.banner.getLeftAndRight(), s.userArea.getWidth());
        EXPECT_LE(state.window.y + s.frame.getTopAndBottom() + s.banner.getTopAndBottom(), s.userArea.getHeight());
        EXPECT_LE(state.inForce.minWidth, state.window.x);
        EXPECT_LE(state.inForce.minHeight, state.window.y);
    }
}

TEST(WindowStep, EverySourceOfASizeGivesTheWindowItsPlanAndTheLayoutFillsIt)
{
    const Screen desktop{1920, 1080}, tall{2400, 1000}, laptop{1366, 768};
    // The Standalone's limits on the laptop's screen.
    const auto limits = run({opened(1280, 800, 100, framed(laptop))}).state.inForce;
    const int minWidth = limits.minWidth, minHeight = limits.minHeight;
    struct Case {
        const char* what;
        std::vector<ui::WindowEvent> events;
        juce::Point<int> window;  // the window's size at the end
        int zoom;                 // the zoom the content is drawn at
        juce::Point<int> chosen;  // the size the settings keep
        bool stored;
        int resizes;
        bool onScreen = true;
    };
    const Case cases[] = {
        // Hosts: the first window, a reopened one, a restart, late answers and none.
        {"reopened at 125 % in a host's window restored at 1918 x 946",
         {opened(1600, 1000, 125, unshown(desktop)), placed(inHostsWindow(desktop, 58)),
          sized(EventKind::hostWindow, 1918, 946)},
         {1918, 946},
         125,
         {1600, 1000},
         false,
         2},
        {"restarted in a host that answers late with its own 1340 x 900",
         {opened(1060, 720, 100, unshown(desktop)), placed(inHostsWindow(desktop, 58)),
          sized(EventKind::host, 1340, 900)},
         {1340, 900},
         100,
         {1060, 720},
         false,
         1},
        {"a host that never sizes the editor, its window seen at 1340 x 900",
         {opened(1060, 720, 100, unshown(desktop)), placed(inHostsWindow(desktop, 58)),
          sized(EventKind::hostWindow, 1340, 900), sized(EventKind::hostWindow, 1340, 900)},
         {1340, 900},
         100,
         {1060, 720},
         false,
         2},
        {"a host's window seen while it maps it is no size",
         {opened(1060, 720, 100, unshown(desktop)), placed(inHostsWindow(desktop, 58)),
          sized(EventKind::hostWindow, 1, 1)},
         {1060, 720},
         100,
         {1060, 720},
         false,
         1},
        {"restarted in a host's window the host kept at 1920 x 1000, larger than the screen holds with its bars",
         {opened(1600, 1000, 125, unshown(tall)), placed(inHostsWindow(tall, 54)),
          sized(EventKind::hostWindow, 1920, 1000)},
         {1920, 945},
         125,
         {1600, 1000},
         false,
         3},
        {"a host's window seen below the minimum while the host maps it is no size",
         {opened(1600, 1000, 125, unshown(tall)), placed(inHostsWindow(tall, 54)),
          sized(EventKind::hostWindow, 200, 200)},
         {1600, 945},
         125,
         {1600, 1000},
         false,
         2},
        {"the room measured once framed, the host's window seen before it grew to it: awaited, not filled",
         {opened(1600, 1000, 100, unmeasuredHost(tall)), sized(EventKind::hostWindow, 1600, 910),
          placed(inHostsWindow(tall, 54)), sized(EventKind::hostWindow, 1600, 910)},
         {1600, 945},
         100,
         {1600, 1000},
         false,
         2},
        {"restarted in a wider host's window, seen before it grew to the room measured",
         {opened(1600, 1000, 100, unmeasuredHost(tall)), sized(EventKind::hostWindow, 200, 200),
          placed(inHostsWindow(tall, 54)), sized(EventKind::hostWindow, 1650, 910),
          sized(EventKind::hostWindow, 1650, 945)},
         {1650, 945},
         100,
         {1600, 1000},
         false,
         3},
        {"a host that never takes the size asked has its window filled once its answer is due",
         {opened(1600, 1000, 100, unmeasuredHost(tall)), placed(inHostsWindow(tall, 54)),
          sized(EventKind::hostWindow, 1600, 910), late(1600, 910)},
         {1600, 910},
         100,
         {1600, 1000},
         false,
         3},
        {"a host's answer ends the wait: a smaller window seen after it is filled",
         {opened(1600, 1000, 100, unmeasuredHost(tall)), placed(inHostsWindow(tall, 54)),
          sized(EventKind::host, 1600, 945), sized(EventKind::hostWindow, 1500, 900)},
         {1500, 900},
         100,
         {1600, 1000},
         false,
         3},
        {"restarted on a 1000 px screen with the host's bars 58 px above the editor",
         {opened(1600, 1000, 100, unshown(tall)), placed(inHostsWindow(tall, 58))},
         {1600, 941},
         100,
         {1600, 1000},
         false,
         2},
        {"a laptop's screen in a host with its bars: the zoom and the window leave them room",
         {opened(1280, 800, 125, unshown(laptop)), placed(inHostsWindow(laptop, 59))},
         {1280, 708},
         100,
         {1280, 800},
         false,
         2},
        {"a host that gives a window larger than the screen has it filled",
         {opened(1325, 900, 125, inHostsWindow(desktop, 58)), sized(EventKind::host, 2100, 1200)},
         {2100, 1200},
         125,
         {1325, 900},
         false,
         1,
         false},
        {"asked once: the same answer again asks nothing",
         {opened(1325, 900, 125, inHostsWindow(desktop, 58)), sized(EventKind::host, 1599, 980),
          sized(EventKind::host, 1599, 980), panel(true), panel(false)},
         {1599, 980},
         125,
         {1325, 900},
         false,
         1},
        {"an answer below the minimum is laid out as it is, the views scrolling",
         {opened(1060, 720, 100, inHostsWindow(desktop, 58)), sized(EventKind::host, 600, 300)},
         {600, 300},
         100,
         {1060, 720},
         false,
         1,
         false},
        {"the grip in a host's window is the user's choice",
         {opened(1060, 720, 100, inHostsWindow(desktop, 58)), sized(EventKind::grip, 1200, 760)},
         {1200, 760},
         100,
         {1200, 760},
         true,
         1},
        // A host's window that keeps its first size as its minimum (Qtractor's) refuses a grip
        // dragged below it: the size it gives back, or keeps around the editor, is the one shown
        // and the one kept, so that the editor reopens as it was seen.
        {"a grip dragged below a host's minimum, the host giving its size back",
         {opened(1200, 760, 100, inHostsWindow(desktop, 58)), sized(EventKind::grip, 1100, 700),
          sized(EventKind::host, 1200, 760)},
         {1200, 760},
         100,
         {1200, 760},
         true,
         1},
        {"a grip dragged below a host's minimum, the host keeping its window around the editor",
         {opened(1200, 760, 100, inHostsWindow(desktop, 58)), sized(EventKind::grip, 1100, 700),
          sized(EventKind::hostWindow, 1200, 760)},
         {1200, 760},
         100,
         {1200, 760},
         true,
         2},
        {"a host's answer below the minimum after the grip is laid out, not kept",
         {opened(1200, 760, 100, inHostsWindow(desktop, 58)), sized(EventKind::grip, 1100, 700),
          sized(EventKind::host, 600, 300)},
         {600, 300},
         100,
         {1100, 700},
         true,
         1,
         false},
        // Zooms, here and in another editor.
        {"a zoom the user chose scales the window and is stored",
         {opened(1060, 720, 100, inHostsWindow(desktop, 58)), zoomed(EventKind::zoomChosen, 125)},
         {1325, 900},
         125,
         {1325, 900},
         true,
         2},
        {"another editor's zoom scales the window but is not stored",
         {opened(1060, 720, 100, inHostsWindow(desktop, 58)), zoomed(EventKind::zoomFollowed, 125)},
         {1325, 900},
         125,
         {1325, 900},
         false,
         2},
        {"a zoom there and back gives the window back to the pixel",
         {opened(1060, 720, 100, inHostsWindow(desktop, 58)), zoomed(EventKind::zoomChosen, 125),
          zoomed(EventKind::zoomChosen, 150), zoomed(EventKind::zoomChosen, 100)},
         {1060, 720},
         100,
         {1060, 720},
         true,
         4},
        // The window manager and the Standalone's window.
        {"the window manager sizes the Standalone to 1200 x 700 on a 1366 x 768 screen",
         {opened(1366, 768, 100, framed(laptop)), sized(EventKind::windowManager, 1200, 700)},
         {1200, 700},
         100,
         {1200, 700},
         true,
         1},
        {"maximised",
         {opened(1060, 720, 100, framed(laptop)), placed(maximisedFrame(laptop)),
          sized(EventKind::windowManager, 1366, 714)},
         {1366, 714},
         100,
         {1366, 714},
         true,
         1},
        {"a size reported while the window manager maps the window is laid out as it is, nothing asked",
         {opened(1280, 800, 100, framed(laptop)), sized(EventKind::windowManager, 128, 128)},
         {128, 128},
         100,
         {1280, 800},
         false,
         1,
         false},
        {"the size the window manager applies after it is the window's",
         {opened(1280, 800, 100, framed(laptop)), sized(EventKind::windowManager, 128, 128),
          sized(EventKind::windowManager, 1280, 712)},
         {1280, 712},
         100,
         {1280, 712},
         true,
         1},
        {"128 x 128 still so when looked at again: the planned size asked again, the chosen one kept",
         {opened(1280, 800, 100, framed(laptop)), sized(EventKind::windowManager, 128, 128),
          lateWindowManager(128, 128)},
         {1280, 712},
         100,
         {1280, 800},
         false,
         2},
        {"a window manager that ignores the limits: 900 x 300 again after the size asked again gives the minimum",
         {opened(1280, 800, 100, framed(laptop)), sized(EventKind::windowManager, 900, 300),
          lateWindowManager(900, 300), sized(EventKind::windowManager, 900, 300), lateWindowManager(900, 300)},
         {minWidth, minHeight},
         100,
         {minWidth, minHeight},
         false,
         3},
        {"a size of its own in between: a later passing size is asked away again",
         {opened(1280, 800, 100, framed(laptop)), sized(EventKind::windowManager, 128, 128),
          lateWindowManager(128, 128), sized(EventKind::windowManager, 1200, 700),
          sized(EventKind::windowManager, 128, 128), lateWindowManager(128, 128)},
         {1200, 700},
         100,
         {1200, 700},
         true,
         3},
        {"a look again that finds the window at a size of its own keeps nothing",
         {opened(1280, 800, 100, framed(laptop)), lateWindowManager(1280, 712)},
         {1280, 712},
         100,
         {1280, 800},
         false,
         1},
        {"a snap to the screen's left half: the minimum width, the height asked, kept as the user's",
         {opened(1280, 800, 100, framed(laptop)), sized(EventKind::windowManager, 683 - 2, 768 - 26 - 30)},
         {minWidth, 768 - 26 - 30},
         100,
         {minWidth, 768 - 26 - 30},
         true,
         2},
        {"a tile lower than the minimum: the width asked, the minimum height",
         {opened(1280, 800, 100, framed(laptop)), sized(EventKind::windowManager, 1200, 300)},
         {1200, minHeight},
         100,
         {1200, minHeight},
         true,
         2},
        {"beyond the screen is no one's size: the planned one is asked again",
         {opened(1280, 800, 100, framed(laptop)), sized(EventKind::windowManager, 1400, 900)},
         {1280, 712},
         100,
         {1280, 800},
         false,
         2},
        {"framed after it opened, the window keeps the size it had where it fits",
         {opened(1280, 800, 100, unshown(laptop)), placed(framed(laptop))},
         {1280, 712},
         100,
         {1280, 768},
         true,
         2},
        // While the window manager maps the window it opened unframed, what it reports may be
        // from before the sizes asked, applied after them on a loaded machine.
        {"while it maps, its clamp to the screen of the height asked before the frame, reported last, is asked away",
         {opened(1280, 800, 100, unshown(laptop)), placed(framed(laptop)), sized(EventKind::windowManager, 1280, 768),
          sized(EventKind::windowManager, 1280, 713), lateWindowManager(1280, 713)},
         {1280, 712},
         100,
         {1280, 768},
         true,
         4},
        {"while it maps, a passing size framed, then clamped to the minimum: the planned size, the chosen one kept",
         {opened(1280, 800, 100, unshown(laptop)), sized(EventKind::windowManager, 128, 128), placed(framed(laptop)),
          sized(EventKind::windowManager, minWidth, minHeight), lateWindowManager(minWidth, minHeight)},
         {1280, 712},
         100,
         {1280, 800},
         false,
         3},
        {"while it maps, the size asked reported last: nothing asked again",
         {opened(1280, 800, 100, unshown(laptop)), placed(framed(laptop)), sized(EventKind::windowManager, 1280, 768),
          sized(EventKind::windowManager, 1280, 712), lateWindowManager(1280, 712)},
         {1280, 712},
         100,
         {1280, 768},
         true,
         3},
        {"a tile given while it maps is followed once the planned size asked again is refused",
         {opened(1280, 800, 100, unshown(laptop)), placed(framed(laptop)), sized(EventKind::windowManager, 1200, 600),
          lateWindowManager(1200, 600), sized(EventKind::windowManager, 1200, 600)},
         {1200, 600},
         100,
         {1200, 600},
         true,
         3},
        {"the panel opened and closed at the minimum keeps the window",
         {opened(1280, 800, 100, framed(laptop)), sized(EventKind::windowManager, 1040, 530), panel(true), panel(false),
          panel(true)},
         {1040, 530},
         100,
         {1040, 530},
         true,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = run(c.events);
        EXPECT_EQ(r.state.window, c.window);
        EXPECT_EQ(r.state.shown.zoom, c.zoom);
        EXPECT_EQ(ui::storedSize(r.state), c.chosen);
        EXPECT_EQ(r.stored, c.stored);
        EXPECT_EQ(r.resizes, c.resizes);
        expectFilledAndOnScreen(r.state, c.onScreen);
    }
}

TEST(WindowStep, OnlyTheEditorsOwnWindowIsLookedAtAgainOnceShown)
{
    // Shown, the editor's own window is looked at again once the window manager's answers are due;
    // a host's window has its own look again (awaited answers), which this one would have filled
    // back to the size asked over the host's.
    const Screen laptop{1366, 768};
    const struct {
        const char* what;
        ui::ScreenPlace atOpen, shown;
        bool looksAgain;
    } cases[] = {
        {"its own window framed", unshown(laptop), framed(laptop), true},
        {"its own window shown without a window manager", unshown(laptop), unshown(laptop), true},
        {"found in a host's window", unshown(laptop), inHostsWindow(laptop, 58), false},
        {"opened in a window already framed", framed(laptop), framed(laptop), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = run({opened(1280, 800, 100, c.atOpen)});
        EXPECT_EQ(ui::step(before.state, placed(c.shown)).effects.lookAgain, c.looksAgain);
    }
}

TEST(WindowStep, OneMinimumWithThePanelOpenOrClosedAndTheSameZoomTheScreenAllows)
{
    for (const auto& screen : kScreens)
        for (int zoom : ui::kZooms)
            for (const auto& views : kViewSets) {
                SCOPED_TRACE(describe(screen, zoom, views));
                auto open = opened(1280, 800, zoom, framed(screen));
                open.layout.showControls = views.controls;
                open.layout.showResponse = views.response;
                open.layout.showSchematic = views.schematic;
                auto state = ui::step({}, open).state;
                const auto closed = state.inForce;
                // At the minimum, the panel opened and closed leaves the window and its limits.
                state = ui::step(state, sized(EventKind::windowManager, closed.minWidth, closed.minHeight)).state;
                for (bool shown : {true, false}) {
                    auto change = panel(shown);
                    change.layout = open.layout;
                    change.layout.showStored = shown;
                    change.layout.showControls = change.layout.showControls || shown;
                    const auto next = ui::step(state, change);
                    state = next.state;
                    EXPECT_FALSE(next.effects.resize.has_value());
                    EXPECT_EQ(state.window, juce::Point<int>(closed.minWidth, closed.minHeight));
                    EXPECT_EQ(state.inForce.minWidth, closed.minWidth);
                    EXPECT_EQ(state.inForce.minHeight, closed.minHeight);
                }
                // The zoom the screen allows, decided afresh, is the same with the panel open.
                auto in = inputFor(screen, zoom, kitSections(), views);
                const auto withoutPanel = ui::planWindow(in);
                in.layout.showStored = true;
                in.layout.showControls = true;
                if (views.controls) {
                    EXPECT_EQ(ui::planWindow(in).zoom, withoutPanel.zoom);
                }
            }
}

// A size the editor did not give itself is the user's grip, the window manager's or a host's; one
// it gave itself (its step already taken) or the one it opens at is no event: taken as the window
// manager's, the size asked would be stored as the user's at every open.
TEST(WindowStep, ASizeIsTheEventOfWhereItCameFrom)
{
    struct Case {
        const char* what;
        ui::SizeSource source;
        std::optional<EventKind> expected;
    };
    const Case cases[] = {
        {"the grip dragged in the editor's own window", {false, false, true, true}, EventKind::grip},
        {"the grip dragged in a host's window", {false, false, true, false}, EventKind::grip},
        {"the window manager sized the editor's own window", {false, false, false, true}, EventKind::windowManager},
        {"a host sized its window", {false, false, false, false}, EventKind::host},
        {"the editor sized itself", {true, false, false, true}, std::nullopt},
        {"the editor sized itself, the grip held", {true, false, true, false}, std::nullopt},
        {"the editor is being made", {false, true, false, false}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ui::sizeEvent(c.source), c.expected);
    }
}

}  // namespace
