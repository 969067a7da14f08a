// The Standalone's window on small screens under a window manager (CTest runs this at 1366 x 768
// and at 1024 x 600, with openbox started here): a zoom the screen forces gives the window that
// zoom gets when asked, starts in a row give one window, hiding and showing a view keeps the zoom
// and the window, the title bar lies on the screen at every start, and the wheel scrolls the page
// without turning a knob that passes under the pointer.

#include "on_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace {

using qrn_test::framedWindow;
using qrn_test::OnScreen;
using qrn_test::pump;
using qrn_test::pumpUntil;
using qrn_test::userArea;
namespace x = qrn_test::x;

const auto* const manager = ::testing::AddGlobalTestEnvironment(new qrn_test::WindowManagerForAll);

void settings(int zoom, const char* views = R"("controls": true, "response": true, "schematic": false)")
{
    qrn_test::writeSettings(juce::String(R"({"format": 1, "width": 1280, "height": 800, "zoom": )") +
                            juce::String(zoom) + R"(, "views": {)" + views + "}}");
}

struct Opened {
    int zoom = 0;
    juce::Rectangle<int> size;
};

Opened openAndClose()
{
    OnScreen screen(qrn_test::kitProcessor(), true);
    framedWindow(screen);
    return {screen.editor->view().zoom, screen.editor->getLocalBounds()};
}

TEST(SmallScreen, AZoomTheScreenForcesGivesTheWindowThatZoomGetsWhenAsked)
{
    for (int asked : {125, 150}) {
        SCOPED_TRACE("zoom asked " + std::to_string(asked));
        settings(asked);
        const auto forced = openAndClose();
        if (forced.zoom == asked)
            continue;
        settings(forced.zoom);
        const auto direct = openAndClose();
        EXPECT_EQ(direct.zoom, forced.zoom);
        EXPECT_EQ(forced.size.toString(), direct.size.toString());
    }
    qrn_test::removeSettings();
}

TEST(SmallScreen, StartsInARowGiveOneWindow)
{
    for (int zoom : {100, 125}) {
        SCOPED_TRACE("zoom " + std::to_string(zoom));
        settings(zoom);
        const auto first = openAndClose();
        for (int start = 2; start <= 4; ++start) {
            const auto again = openAndClose();
            EXPECT_EQ(again.size.toString(), first.size.toString()) << "start " << start;
            EXPECT_EQ(again.zoom, first.zoom) << "start " << start;
        }
    }
    qrn_test::removeSettings();
}

// No scroll bar where the window holds the content's minimum at the zoom in force.
void expectScrollBarsOnlyWhereNeeded(const QuarnelEditor& editor)
{
    const auto v = editor.view();
    const float scale = static_cast<float>(v.zoom) / 100.0f;
    const bool wide = editor.getWidth() >= static_cast<int>(std::ceil(v.layout.minWidth * scale));
    const bool tall = editor.getHeight() >= static_cast<int>(std::ceil(v.layout.minHeight * scale));
    if (wide && tall) {
        EXPECT_FALSE(v.scroller.canScrollVertically()) << "a scroll bar down with the content in the window";
        EXPECT_FALSE(v.scroller.canScrollHorizontally()) << "a scroll bar across with the content in the window";
    }
    // The top bar is whole in the content, never cut.
    EXPECT_GE(v.topBar.getHeight(), 52);
}

TEST(SmallScreen, HidingAndShowingAViewKeepsTheZoomAndTheWindow)
{
    for (int zoom : {100, 125}) {
        settings(zoom);
        OnScreen screen(qrn_test::kitProcessor(), true);
        auto& editor = *screen.editor;
        framedWindow(screen);
        const int inForce = editor.view().zoom;
        const auto opened = editor.getLocalBounds();
        for (int view : {ui::View::controls, ui::View::response, ui::View::schematic}) {
            SCOPED_TRACE("zoom " + std::to_string(zoom) + ", view " + std::to_string(view));
            editor.toggleView(view);
            pump(300);
            EXPECT_EQ(editor.view().zoom, inForce);
            expectScrollBarsOnlyWhereNeeded(editor);
            editor.toggleView(view);
            pump(300);
            EXPECT_EQ(editor.view().zoom, inForce);
            if (view != ui::View::schematic) {
                EXPECT_EQ(editor.getLocalBounds().toString(), opened.toString());
            }
            expectScrollBarsOnlyWhereNeeded(editor);
        }
    }
    qrn_test::removeSettings();
}

// The kit with its three views at 100 %, once the window manager has framed the window.
std::unique_ptr<OnScreen> threeViews()
{
    settings(100, R"("controls": true, "response": true, "schematic": true)");
    auto screen = std::make_unique<OnScreen>(qrn_test::kitProcessor(), true);
    framedWindow(*screen);
    return screen;
}

TEST(SmallScreen, TheSplitterMovesWithinTheRoomAndEachViewKeepsItsMinimumOrTheContentScrolls)
{
    const auto screen = threeViews();
    auto& editor = *screen->editor;
    const auto& scroller = editor.view().scroller;
    const auto window = editor.getScreenBounds();
    int schematic[2] = {0, 0};
    for (int end = 0; end < 2; ++end) {
        SCOPED_TRACE(end == 0 ? "splitter dragged up" : "splitter dragged down");
        const auto grip = editor.splitter.getScreenBounds().getCentre();
        x::drag(grip.x, grip.y, grip.x, end == 0 ? window.getY() : window.getBottom() - 1);
        pump(300);
        schematic[end] = editor.schematicView.getHeight();
        EXPECT_GE(editor.curveView.getHeight(), 160);
        EXPECT_GE(editor.schematicView.getHeight(), 160);
        // Unless the content scrolls, the whole schematic (its title block at the bottom) is in view.
        if (!scroller.canScrollVertically()) {
            EXPECT_LE(editor.schematicView.getScreenBounds().getBottom(), window.getBottom());
        }
    }
    const float band = editor.view().layout.viewsHeight - ui::kSplitterHeight;
    if (band > 330.0f) {
        EXPECT_GT(schematic[0], schematic[1] + 10) << "the splitter did not move";
    }
    qrn_test::removeSettings();
}

TEST(SmallScreen, TheTitleBarLiesOnTheScreenAtEveryStart)
{
    settings(100);
    const auto area = userArea();
    for (int start = 1; start <= 7; ++start) {
        OnScreen screen(qrn_test::kitProcessor(), true);
        const auto outer = framedWindow(screen);
        EXPECT_TRUE(area.contains(outer)) << "start " << start << ": window and frame at " << outer.toString();
    }
    qrn_test::removeSettings();
}

TEST(SmallScreen, TheWheelScrollsThePageAndLeavesTheKnobsThatPassUnderThePointer)
{
    const auto screen = threeViews();
    auto& editor = *screen->editor;
    const auto& scroller = editor.view().scroller;
    if (!scroller.canScrollVertically())
        GTEST_SKIP() << "the content fits this screen: nothing to scroll";
    const auto* knob = editor.view().knob(0);
    ASSERT_NE(knob, nullptr);

    // The pointer in the gap between the top bar and the front panel, above the first knob.
    const auto knobArea = knob->getScreenBounds();
    const auto bar = editor.view().topBar.getScreenBounds();
    const juce::Point<int> gap{knobArea.getCentreX(), (bar.getBottom() + knobArea.getY()) / 2};
    ASSERT_LT(gap.y, knobArea.getY());
    x::moveTo(gap.x, gap.y);
    pump(400);
    const float value = knob->value;
    for (int click = 0; click < 12; ++click) {
        x::wheel(1);
        pump(60);
    }
    pump(200);
    EXPECT_GT(scroller.getViewPositionY(), 0) << "the page did not scroll under the pointer";
    EXPECT_FLOAT_EQ(knob->value, value) << "a knob that passed under the pointer took the wheel";

    // A knob the pointer rests on before the wheel begins takes it. Scrolled back into view first:
    // the views scroll under the top bar, which stays in place and would take the pointer.
    editor.scroller.setViewPosition(0, 0);
    pump(200);
    const auto on = knob->getScreenBounds().getCentre();
    x::moveTo(on.x, on.y);
    pump(500);
    x::wheel(-1);
    pump(200);
    EXPECT_NE(knob->value, value) << "the knob under the resting pointer did not turn";
    qrn_test::removeSettings();
}

// ---- The window manager sizes and moves the window ----

// The window's X id, and the editor's own room on this screen.
unsigned long xWindow(const OnScreen& screen)
{
    return reinterpret_cast<unsigned long>(screen.window->getPeer()->getNativeHandle());
}

// The window as the person sees it: the editor fills the window's client area, the view bar at its
// bottom, and the window with its frame on the screen.
void expectFilledAndOnScreen(const OnScreen& screen)
{
    auto& editor = *screen.editor;
    const auto client = screen.window->getLocalBounds();
    EXPECT_EQ(editor.getBounds(), client) << "the editor does not fill the window";
    EXPECT_EQ(editor.getLocalArea(&editor.viewBar, editor.viewBar.getLocalBounds()).getBottom(), editor.getHeight())
        << "the view bar is not at the window's bottom";
    const auto f = x::framed(xWindow(screen));
    const juce::Rectangle<int> outer{f.x - f.left, f.y - f.top, f.width + f.left + f.right,
                                     f.height + f.top + f.bottom};
    EXPECT_TRUE(userArea().contains(outer))
        << "window and frame at " << outer.toString() << " on " << userArea().toString();
}

// A resizable window, as the Standalone's is, framed.
std::unique_ptr<OnScreen> resizable()
{
    settings(100);
    auto screen = std::make_unique<OnScreen>(qrn_test::kitProcessor(), true);
    screen->window->setResizable(true, false);
    framedWindow(*screen);
    return screen;
}

TEST(SmallScreen, TheWindowManagersSizeIsFollowedAndKeptAndTheWindowStaysOnTheScreen)
{
    const auto screen = resizable();
    auto& editor = *screen->editor;
    const auto room = editor.screenRoom();
    const auto& limits = editor.windowState().inForce;
    struct Case {
        const char* what;
        juce::Point<int> size;
    };
    // A size a tiling manager or a tool asks (1200 x 700 on 1366 x 768), the minimum, the room.
    const Case cases[] = {
        {"a size below the screen's",
         {std::max(limits.minWidth, room.getWidth() - 166), std::max(limits.minHeight, room.getHeight() - 12)}},
        {"the minimum", {limits.minWidth, limits.minHeight}},
        {"the whole room", {room.getWidth(), room.getHeight()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        x::windowSize(xWindow(*screen), c.size.x, c.size.y);
        pumpUntil([&] { return editor.getWidth() == c.size.x && editor.getHeight() == c.size.y; });
        pump(800);
        EXPECT_EQ(juce::Point<int>(editor.getWidth(), editor.getHeight()), c.size);
        expectFilledAndOnScreen(*screen);
        EXPECT_EQ(ui::storedSize(editor.windowState()), c.size) << "the size is not the chosen one";
    }
    qrn_test::removeSettings();
}

TEST(SmallScreen, AWindowMovedOrMaximisedByTheWindowManagerStaysOnTheScreenAndFilled)
{
    const auto screen = resizable();
    auto& editor = *screen->editor;
    // Moved 34 px down: its bottom and the view bar would lie below the screen.
    x::windowMove(xWindow(*screen), 0, userArea().getY() + 34);
    pump(1500);
    expectFilledAndOnScreen(*screen);

    x::maximise(xWindow(*screen), true);
    pump(1500);
    expectFilledAndOnScreen(*screen);
    EXPECT_EQ(ui::storedSize(editor.windowState()), juce::Point<int>(editor.getWidth(), editor.getHeight()));
    x::maximise(xWindow(*screen), false);
    pump(1500);
    expectFilledAndOnScreen(*screen);
    qrn_test::removeSettings();
}

TEST(SmallScreen, OneMinimumWithTheSnapshotPanelOpenOrClosedAndThePanelKeepsTheWindowAtIt)
{
    const auto screen = resizable();
    auto& editor = *screen->editor;
    const auto limitsOf = [&] {
        const auto& plan = editor.windowState().inForce;
        return juce::Rectangle<int>(plan.minWidth, plan.minHeight, plan.maxWidth, plan.maxHeight);
    };
    const auto closed = limitsOf();
    x::windowSize(xWindow(*screen), closed.getX(), closed.getY());
    pumpUntil([&] { return editor.getWidth() == closed.getX() && editor.getHeight() == closed.getY(); });
    pump(500);
    const auto atMinimum = editor.getBounds();
    const auto place = screen->window->getScreenPosition();
    for (int toggle = 0; toggle < 4; ++toggle) {
        SCOPED_TRACE(toggle % 2 == 0 ? "panel opened" : "panel closed");
        editor.toggleSnapshots();
        pump(500);
        EXPECT_EQ(limitsOf(), closed);
        EXPECT_EQ(editor.getBounds(), atMinimum);
        EXPECT_EQ(screen->window->getScreenPosition(), place) << "the window moved";
        expectFilledAndOnScreen(*screen);
    }
    qrn_test::removeSettings();
}

// ---- Scroll bars where they belong ----

// What the views draw (the front panel's sections, the snapshot panel, the response and schematic
// views), in the scrolled content's coordinates (the scroller's, less the scroll).
juce::Rectangle<int> viewsDrawn(QuarnelEditor& editor)
{
    juce::Rectangle<int> all;
    std::vector<juce::Component*> drawn{&editor.curveView, &editor.schematicView, &editor.storedView};
    for (auto* child : editor.content.getChildren())
        if (std::find(drawn.begin(), drawn.end(), child) == drawn.end() && child != &editor.splitter)
            drawn.push_back(child);
    for (auto* view : drawn)
        if (view->isVisible())
            all = all.getUnion(editor.scroller.getLocalArea(view, view->getLocalBounds()));
    return all + editor.scroller.getViewPosition();
}

// A bar only where something of the views lies beyond what their area shows: across at every
// width from the window's minimum to 1100 (as far as the screen allows), at its least height and a
// taller one, with the snapshot panel closed and open (at 1024 x 600 a window 1008 to 1015 wide
// showed one over 1 to 8 px of empty margin); down at every height around the content's minimum
// (a window up to 12 px lower showed one over the gap above the view bar alone).
TEST(SmallScreen, NoBarWithNothingBeyondTheView)
{
    const auto screen = resizable();
    auto& editor = *screen->editor;
    auto& scroller = editor.scroller;
    const auto room = editor.screenRoom();
    const auto expectBarsWhereCut = [&](int width, int height, bool stored) {
        x::windowSize(xWindow(*screen), width, height);
        ASSERT_TRUE(pumpUntil([&] { return editor.getWidth() == width && editor.getHeight() == height; }))
            << width << " x " << height << " not taken";
        pump(20);
        // The bars the person sees (the framework's canScrollHorizontally compares with the
        // scroller's whole width, the bar down's room included).
        const bool across = scroller.getHorizontalScrollBar().isVisible();
        const bool down = scroller.getVerticalScrollBar().isVisible();
        const auto drawn = viewsDrawn(editor);
        const int visibleWidth = scroller.getMaximumVisibleWidth();
        const int visibleHeight = scroller.getMaximumVisibleHeight();
        const auto where = std::string(stored ? "snapshot panel open, " : "") + std::to_string(width) + " x " +
                           std::to_string(height) + ": views drawn to " + drawn.toString().toStdString() + ", " +
                           std::to_string(visibleWidth) + " x " + std::to_string(visibleHeight) + " visible";
        ASSERT_EQ(across, drawn.getRight() > visibleWidth) << where;
        ASSERT_EQ(down, drawn.getBottom() > visibleHeight) << where;
    };
    for (bool stored : {false, true}) {
        if (stored)
            editor.toggleSnapshots();
        pump(300);
        const auto& limits = editor.windowState().inForce;
        const int last = std::min(std::max(1100, limits.minWidth), room.getWidth());
        for (int height : {limits.minHeight, std::min(limits.minHeight + 120, room.getHeight())})
            for (int width = limits.minWidth; width <= last; ++width) {
                expectBarsWhereCut(width, height, stored);
                if (::testing::Test::HasFatalFailure())
                    return;
            }
        // The content's own minimum height, in window pixels.
        const float scale = static_cast<float>(editor.view().zoom) / 100.0f;
        const int full = static_cast<int>(std::ceil(editor.view().layout.minHeight * scale));
        for (int height = std::max(limits.minHeight, full - 16); height <= std::min(full + 4, room.getHeight());
             ++height) {
            expectBarsWhereCut(limits.minWidth, height, stored);
            if (::testing::Test::HasFatalFailure())
                return;
        }
        std::printf("%s: widths %d to %d, heights %d to %d\n", stored ? "snapshot panel open" : "closed",
                    limits.minWidth, last, std::max(limits.minHeight, full - 16), std::min(full + 4, room.getHeight()));
    }
    qrn_test::removeSettings();
}

// The preferences at the window's least size: the card does not fit, the panel scrolls, its bar
// inside the card's right edge, and everything under the dimming is dimmed: the page's own scroll
// bar, the view bar (the panel's bar lay at the window's edge, 215 px from the card, undimmed, over
// the view bar and the grip, and the page's bar showed undimmed beside it).
TEST(SmallScreen, ThePreferencesBarLiesInsideTheCardAndEverythingUnderTheDimmingIsDimmed)
{
    const auto screen = resizable();
    auto& editor = *screen->editor;
    const auto& limits = editor.windowState().inForce;
    x::windowSize(xWindow(*screen), limits.minWidth, limits.minHeight);
    ASSERT_TRUE(
        pumpUntil([&] { return editor.getWidth() == limits.minWidth && editor.getHeight() == limits.minHeight; }));
    pump(500);
    editor.openPreferences();
    pump(500);
    auto& holder = editor.preferencesScroller;
    ASSERT_TRUE(holder.canScrollVertically()) << "the card fits the window: nothing scrolls";
    const auto& bar = holder.downBar();
    ASSERT_TRUE(bar.isShowing());
    const auto& panel = editor.preferencesView;
    const auto cardInPanel = juce::Rectangle<float>(ui::PreferencesView::kWidth, ui::PreferencesView::kHeight)
                                 .withCentre(panel.getLocalBounds().toFloat().getCentre());
    const auto barInEditor = editor.getLocalArea(&bar, bar.getLocalBounds());
    for (int scroll : {0, 1 << 20}) {
        holder.setViewPosition(0, scroll);
        pump(200);
        const auto cardNow = editor.getLocalArea(&panel, cardInPanel).getSmallestIntegerContainer();
        EXPECT_TRUE(cardNow.contains(barInEditor)) << "scroll " << scroll << ": the bar at " << barInEditor.toString()
                                                   << ", the card at " << cardNow.toString();
    }
    EXPECT_LT(barInEditor.getRight(), editor.getWidth() - 100) << "the bar at the window's edge";
    EXPECT_TRUE(bar.getCurrentRangeStart() > 0.0) << "the bar does not follow the view";
    // The person's drag of the bar's thumb scrolls the panel.
    holder.setViewPosition(0, 0);
    pump(200);
    const auto thumb = bar.getScreenBounds();
    x::drag(thumb.getCentreX(), thumb.getY() + 6, thumb.getCentreX(), thumb.getBottom() + 40);
    pump(300);
    EXPECT_GT(holder.getViewPositionY(), 0) << "the bar's thumb dragged down did not scroll the panel";
    editor.preferencesView.setVisible(false);
    pump(300);

    // Every pixel outside the card (and its shadow, which only darkens) is dimmed: darker than it
    // was by the dimming's share, the page's scroll bar and the view bar included, at the least
    // size and at one where the card fits but the page still scrolls. The grip, above everything,
    // stays whole to resize the window.
    const int fitting = std::min(editor.screenRoom().getHeight(), 560);
    int checked = 0;
    for (int height : {limits.minHeight, fitting}) {
        SCOPED_TRACE("height " + std::to_string(height));
        x::windowSize(xWindow(*screen), limits.minWidth, height);
        ASSERT_TRUE(pumpUntil([&] { return editor.getHeight() == height; }));
        pump(500);
        if (!editor.view().scroller.canScrollVertically())
            continue;  // no page bar to dim at this height
        ++checked;
        const auto area = editor.getScreenBounds();
        const auto before = x::grab(area.getX(), area.getY(), area.getWidth(), area.getHeight());
        editor.openPreferences();
        pump(500);
        const auto after = x::grab(area.getX(), area.getY(), area.getWidth(), area.getHeight());
        ASSERT_EQ(after.size(), before.size());
        const auto grip = editor.resizeGrip != nullptr ? editor.resizeGrip->getBounds() : juce::Rectangle<int>();
        const auto cardNow = juce::Rectangle<float>(ui::PreferencesView::kWidth, ui::PreferencesView::kHeight)
                                 .withCentre(panel.getLocalBounds().toFloat().getCentre());
        const auto card = editor.getLocalArea(&panel, cardNow).getSmallestIntegerContainer().expanded(1);
        int undimmed = 0;
        juce::Point<int> firstUndimmed;
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x) {
                if (card.contains(x, y) || grip.contains(x, y))
                    continue;
                const auto i = static_cast<std::size_t>(y * area.getWidth() + x);
                bool dimmed = true;
                for (int shift : {0, 8, 16}) {
                    const int was = static_cast<int>((before[i] >> shift) & 0xff);
                    const int now = static_cast<int>((after[i] >> shift) & 0xff);
                    dimmed = dimmed && now <= was * 60 / 100 + 2;
                }
                if (!dimmed && undimmed++ == 0)
                    firstUndimmed = {x, y};
            }
        EXPECT_EQ(undimmed, 0) << "first at " << firstUndimmed.toString() << " in a " << area.getWidth() << " x "
                               << area.getHeight() << " window";
        editor.preferencesView.setVisible(false);
        pump(300);
    }
    EXPECT_GE(checked, 1);
    qrn_test::removeSettings();
}

}  // namespace
