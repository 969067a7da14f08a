// What opens inside the Standalone's window stays within reach on a laptop's screen (CTest runs
// this at 1366 x 768, 1024 x 600 and 1920 x 1080, with openbox started here): the pop-overs and
// panels open in the part of the window the screen shows, the top bar stays in place when the
// page scrolls to its bottom and while the snapshot panel is open, the panel leaves the window's
// size alone and no scroll offset behind, and a zoom change keeps the window where it was centred.

#include "on_screen.h"

#include <memory>
#include <string>

namespace {

using qrn_test::framedWindow;
using qrn_test::OnScreen;
using qrn_test::pump;
using qrn_test::pumpUntil;
using qrn_test::userArea;
namespace x = qrn_test::x;

// Registered while the program's globals are initialised, which is before any test runs, as
// googletest requires of a global environment. The pointer is not read again; it gives the call a
// place at namespace scope. Googletest owns the object, so nothing here may delete it.
const auto* const manager = ::testing::AddGlobalTestEnvironment(new qrn_test::WindowManagerForAll);

// Members of a JSON object without their braces: settings() puts them between the braces of
// "views".
const char* const kThreeViews = R"("controls": true, "response": true, "schematic": true)";

// The text of views goes into the JSON unescaped, so it must be a valid list of members by itself.
// Called with 1280, 800 and no zoom, it writes a width of 1280, a height of 800 and a zoom of 100.
void settings(int width, int height, const char* views, int zoom = 100)
{
    qrn_test::writeSettings(juce::String(R"({"format": 1, "width": )") + juce::String(width) + R"(, "height": )" +
                            juce::String(height) + R"(, "zoom": )" + juce::String(zoom) + R"(, "views": {)" + views +
                            "}}");
}

// The settings are written before the window is built, so that they are in place when the editor
// starts. The window lives as long as the returned pointer: a test keeps it in a local for as long
// as it uses references into the editor.
std::unique_ptr<OnScreen> opened(int width, int height, const char* views)
{
    settings(width, height, views);
    auto screen = std::make_unique<OnScreen>(qrn_test::kitProcessor(), true);
    framedWindow(*screen);
    return screen;
}

// The part of the editor the screen shows, on the screen.
juce::Rectangle<int> visiblePart(const QuarnelEditor& editor)
{
    // Both rectangles are in screen coordinates. A window that reaches past the user area is cut
    // at its edge: an editor 1280 wide shows at most 1024 pixels on an area of that width.
    return editor.getScreenBounds().getIntersection(userArea());
}

juce::Rectangle<int> onScreen(const juce::Component& c, juce::Rectangle<float> local)
{
    // Rounds outwards, so a zone whose right edge falls at 100.2 counts as reaching 101, and a
    // containment check on the result never passes on a fraction of a pixel cut off.
    return c.localAreaToGlobal(local).getSmallestIntegerContainer();
}

// A top bar's zone (content units) on the screen.
juce::Rectangle<int> zone(const ui::TopBar& bar, juce::Rectangle<float> r) { return onScreen(bar, r); }

// The ASSERT in here ends only this helper, not the test that called it. The caller goes on with
// its own checks after such a failure.
void expectTopBarWithinReach(const QuarnelEditor& editor, const std::string& when)
{
    const auto visible = visiblePart(editor);
    const auto& bar = editor.view().topBar;
    ASSERT_TRUE(bar.isShowing()) << when;
    const std::pair<const char*, juce::Rectangle<float>> zones[] = {
        {"logo", bar.layout.logo},      {"circuit", bar.layout.schematic}, {"gain", bar.layout.gainValue},
        {"A/B", bar.layout.memories},   {"snapshots", bar.layout.stored},  {"meters", bar.layout.meter},
        {"main menu", bar.layout.menu},
    };
    // A zone must lie wholly inside the visible part; one that merely overlaps it fails.
    for (const auto& [name, r] : zones)
        EXPECT_TRUE(visible.contains(zone(bar, r)))
            << when << ": the top bar's " << name << " at " << zone(bar, r).toString() << ", the window shows "
            << visible.toString();
    const auto& viewBar = editor.viewBar;
    EXPECT_TRUE(visible.contains(viewBar.getScreenBounds()))
        << when << ": the view bar at " << viewBar.getScreenBounds().toString();
}

// Small boxes at the corners and edges of a view's part that the window shows, in the view's
// own coordinates: what a click there reports.
std::vector<juce::Rectangle<float>> anchorsIn(const QuarnelEditor& editor, const juce::Component& view)
{
    // The scroller's bounds cut away what is scrolled out of sight, so the boxes depend on the
    // scroll position and have to be worked out again after each scroll.
    const auto shown = view.getScreenBounds().getIntersection(editor.view().scroller.getScreenBounds());
    std::vector<juce::Rectangle<float>> boxes;
    // The minimum of 40 keeps the arithmetic below from going negative: less the margin of 2 on
    // each side, at least 36 remains, more than the 24 by 16 of a box. Too small a part gives no
    // boxes, and the caller has to notice that.
    if (shown.getWidth() < 40 || shown.getHeight() < 40)
        return boxes;
    const auto inner = shown.reduced(2);
    for (float fx : {0.0f, 0.5f, 1.0f})
        for (float fy : {0.0f, 0.5f, 1.0f}) {
            // The fraction is taken of the room left over beside the box, so the last box ends at
            // the edge and not beyond it. With an inner width of 36 the boxes start 0, 6 and 12
            // pixels in, and the last ends at 36.
            const juce::Point<int> at{inner.getX() + juce::roundToInt(fx * float(inner.getWidth() - 24)),
                                      inner.getY() + juce::roundToInt(fy * float(inner.getHeight() - 16))};
            // A null source component means screen coordinates, which are turned into the view's
            // own here.
            boxes.push_back(view.getLocalArea(nullptr, juce::Rectangle<int>(at.x, at.y, 24, 16)).toFloat());
        }
    return boxes;
}

TEST(WithinReach, PopOversOpenInThePartOfTheWindowTheScreenShows)
{
    const auto screen = opened(1280, 800, kThreeViews);
    auto& editor = *screen->editor;
    // Taken once for the whole test: scrolling moves the page inside the window, not the window
    // itself.
    const auto visible = visiblePart(editor);

    // The schematic as the page shows it at its top, and scrolled to its bottom.
    int opened = 0;
    // 100000 is far past the page's end; the viewport limits it to the last position it can scroll
    // to.
    for (int y : {0, 100000}) {
        editor.scroller.setViewPosition(0, y);
        pump(100);
        for (const auto& box : anchorsIn(editor, editor.schematicView)) {
            const auto name = "scrolled to " + std::to_string(y) + ", anchor " + box.toString().toStdString();
            ++opened;
            editor.openValueEditor(0, box);
            pump(50);
            ASSERT_TRUE(editor.valueBubble.isShowing()) << name;
            EXPECT_TRUE(visible.contains(editor.valueBubble.getScreenBounds()))
                << name << ": the value editor at " << editor.valueBubble.getScreenBounds().toString()
                << ", the window shows " << visible.toString();
            // Closed before the next editor opens on the same box, so each one is placed without
            // the other in the way.
            editor.closePopovers();

            editor.openTitleEditor(0, box);
            pump(50);
            EXPECT_TRUE(visible.contains(editor.textBubble.getScreenBounds()))
                << name << ": the text editor at " << editor.textBubble.getScreenBounds().toString()
                << ", the window shows " << visible.toString();
            editor.closePopovers();
        }
    }
    // Without this the test would pass having checked nothing, should anchorsIn() find too little
    // of the schematic at both scroll positions.
    ASSERT_GT(opened, 0) << "no part of the schematic in view";

    // The source-and-load editor below the top bar's box, the page scrolled or not.
    for (bool scrolledDown : {false, true}) {
        if (scrolledDown)
            editor.scroller.setViewPosition(0, 100000);
        pump(100);
        const auto& bar = editor.view().topBar;
        editor.openSourceLoadEditor(bar.layout.preset);
        pump(50);
        EXPECT_TRUE(visible.contains(editor.sourceLoadBubble.getScreenBounds()))
            << (scrolledDown ? "scrolled down" : "at the top") << ": the source-and-load editor at "
            << editor.sourceLoadBubble.getScreenBounds().toString() << ", the window shows " << visible.toString();
        editor.closePopovers();
    }
    qrn_test::removeSettings();
}

TEST(WithinReach, ThePanelsCloseButtonsLieInThePartOfTheWindowTheScreenShows)
{
    const auto screen = opened(1280, 800, kThreeViews);
    auto& editor = *screen->editor;
    for (bool scrolledDown : {false, true}) {
        const std::string when = scrolledDown ? "scrolled down" : "at the top";
        if (scrolledDown)
            editor.scroller.setViewPosition(0, 100000);
        pump(100);
        const auto visible = visiblePart(editor);

        // The close button's bounds are local to the panel and are read as the argument is passed;
        // their place on the screen is worked out after the pump, once the panel has had time to
        // settle. Hiding the panel at the end leaves the next one to open alone.
        const auto closeShows = [&](const char* panel, juce::Component& view, auto closeBounds) {
            pump(100);
            const auto close = onScreen(view, closeBounds);
            EXPECT_TRUE(visible.contains(close)) << when << ": the " << panel << "'s close button at "
                                                 << close.toString() << ", the window shows " << visible.toString();
            view.setVisible(false);
        };
        editor.openPreferences();
        closeShows("preferences", editor.preferencesView, editor.preferencesView.closeBounds());
        editor.openAbout();
        closeShows("about panel", editor.aboutView, editor.aboutView.closeBounds());
    }
    qrn_test::removeSettings();
}

TEST(WithinReach, TheTopBarStaysInPlaceWhenThePageScrollsToItsBottom)
{
    const auto screen = opened(1280, 800, kThreeViews);
    auto& editor = *screen->editor;
    // Scrolls as far as possible both ways, so a bar that moved with the page in either direction
    // would be noticed.
    editor.scroller.setViewPosition(100000, 100000);
    pump(200);
    expectTopBarWithinReach(editor, "scrolled to the bottom");
    qrn_test::removeSettings();
}

TEST(WithinReach, TheSnapshotPanelTakesItsRoomFromTheViews)
{
    const char* const views[] = {kThreeViews, R"("controls": false, "response": true, "schematic": true)",
                                 R"("controls": true, "response": true, "schematic": false)"};
    for (const char* shown : views) {
        SCOPED_TRACE(shown);
        // Belongs to the loop's body, so each window is destroyed before the settings for the next
        // one are written.
        const auto screen = opened(1280, 800, shown);
        auto& editor = *screen->editor;
        const auto size = editor.getLocalBounds();
        // A screen narrower than the views' minimum scrolls them across whatever the panel does.
        const bool across = editor.view().scroller.canScrollHorizontally();

        editor.toggleSnapshots();
        pump(400);
        ASSERT_TRUE(editor.storedView.isVisible());
        // Local bounds start at 0, 0, so this compares sizes only and a window that merely moved
        // would pass. Comparing as text makes the failure message readable.
        EXPECT_EQ(editor.getLocalBounds().toString(), size.toString()) << "the window's size changed";
        EXPECT_EQ(editor.view().topBar.getScreenBounds().getWidth(), editor.getScreenBounds().getWidth())
            << "the top bar is not as wide as the window";
        expectTopBarWithinReach(editor, "the snapshot panel open");
        // Only the panel's top left corner is required to be visible; its far edges may lie
        // outside.
        EXPECT_TRUE(visiblePart(editor).contains(editor.storedView.getScreenBounds().getTopLeft()))
            << "the snapshot panel's top left at " << editor.storedView.getScreenBounds().toString();

        // Closed: the panel's room goes back to the views, with no offset left behind.
        while (editor.storedView.isVisible() || !editor.view().prefs.controls) editor.toggleSnapshots();
        // The loop above can toggle more than once: it ends only with the panel hidden and the
        // controls shown, even for the setting that started without controls.
        pump(400);
        EXPECT_EQ(editor.getLocalBounds().toString(), size.toString()) << "the window's size changed at closing";
        EXPECT_EQ(editor.view().scroller.getViewPositionX(), 0) << "the page stayed scrolled sideways";
        // Compared with the state before opening, not with false, since a narrow screen scrolls
        // across from the start.
        EXPECT_EQ(editor.view().scroller.canScrollHorizontally(), across) << "a scroll bar across was left";
    }
    qrn_test::removeSettings();
}

TEST(WithinReach, AWidthChosenByTheUserIsKeptWhenTheSnapshotPanelOpens)
{
    // Kept 8 pixels narrower than the user area where 1074 would not fit: an area 1024 wide gives
    // 1016.
    const int chosen = std::min(1074, userArea().getWidth() - 8);
    const auto screen = opened(chosen, 700, kThreeViews);
    auto& editor = *screen->editor;
    // The reference is the size the editor really took on opening, not the one asked for.
    const auto size = editor.getLocalBounds();
    editor.toggleSnapshots();
    pump(400);
    EXPECT_EQ(editor.getLocalBounds().toString(), size.toString());
    editor.toggleSnapshots();
    pump(400);
    EXPECT_EQ(editor.getLocalBounds().toString(), size.toString());
    qrn_test::removeSettings();
}

TEST(WithinReach, AfterAZoomChangeTheWindowStaysWhereItWasCentred)
{
    const auto screen = opened(1100, 640, R"("controls": true, "response": true, "schematic": false)");
    auto& editor = *screen->editor;
    const auto area = userArea();
    // The window centred on the screen by the user.
    auto outer = framedWindow(*screen);
    // The window is moved by the distance between two centres, which spares working out the
    // frame's thickness. With the frame centred at 600, 400 and the area at 683, 384, it moves by
    // 83 and -16.
    screen->window->setTopLeftPosition(screen->window->getPosition() + area.getCentre() - outer.getCentre());
    pump(500);
    // Measured again after the move, because the centre the window really reached is the reference
    // for every zoom step.
    outer = framedWindow(*screen);
    const auto centre = outer.getCentre();
    // The reference stays the same through all the steps, so small shifts that add up from one
    // zoom change to the next show as well.
    for (int zoom : {125, 150, 100, 150, 100}) {
        SCOPED_TRACE("zoom " + std::to_string(zoom));
        // A copy, so that applySettings() receives the current preferences with nothing but the
        // zoom changed.
        auto prefs = editor.view().prefs;
        prefs.zoom = zoom;
        editor.applySettings(prefs);
        pump(800);
        outer = framedWindow(*screen);
        EXPECT_TRUE(area.contains(outer)) << "the window at " << outer.toString();
        // The centre can only be held while the framed window fits the area. The tolerance of 2
        // pixels leaves room for rounding when odd sizes are halved.
        if (outer.getWidth() <= area.getWidth() && outer.getHeight() <= area.getHeight()) {
            EXPECT_NEAR(outer.getCentreX(), centre.x, 2) << "the window at " << outer.toString();
            EXPECT_NEAR(outer.getCentreY(), centre.y, 2) << "the window at " << outer.toString();
        }
    }
    qrn_test::removeSettings();
}

}  // namespace
