// The window on a small laptop's screen (the virtual screen is 1366 x 768): whatever the stored
// size, the zoom or the views shown, the window never exceeds the display's user area, so that
// the meters, the main menu and the view bar stay on screen.

#include "on_screen.h"

namespace {

using qrn_test::OnScreen;
using qrn_test::pump;
using qrn_test::userArea;

// The window, the main menu button and the view bar all lie on the display.
void expectOnScreen(OnScreen& screen, const char* what)
{
    SCOPED_TRACE(what);
    auto& editor = *screen.editor;
    const auto area = userArea();
    EXPECT_LE(screen.window->getWidth(), area.getWidth());
    EXPECT_LE(screen.window->getHeight(), area.getHeight());
    EXPECT_TRUE(area.contains(screen.window->getBounds())) << "window at " << screen.window->getBounds().toString();
    EXPECT_TRUE(area.contains(editor.getScreenBounds())) << editor.getScreenBounds().toString();
    const auto menu = editor.topBar.localAreaToGlobal(editor.topBar.layout.menu.getSmallestIntegerContainer());
    EXPECT_TRUE(area.contains(menu)) << "main menu at " << menu.toString();
    // At 150 % a child's edge may fall half a pixel out, rounded to a whole one on the screen.
    EXPECT_TRUE(area.expanded(1).contains(editor.viewBar.getScreenBounds()))
        << "view bar at " << editor.viewBar.getScreenBounds().toString();
    // The user cannot drag it larger than the screen either.
    EXPECT_LE(editor.getConstrainer()->getMaximumWidth(), area.getWidth());
    EXPECT_LE(editor.getConstrainer()->getMaximumHeight(), area.getHeight());
}

TEST(ScreenRoom, TheWindowStaysInsideASmallScreenAtEveryZoom)
{
    ASSERT_EQ(userArea().getWidth(), 1366) << "run under own_display.sh 1366x768x24";
    // The default size is taller than the screen, at 125 % all the more, with the drawing shown.
    qrn_test::writeSettings(R"({"format": 1, "zoom": 125, "width": 1280, "height": 800,
                                "views": {"controls": true, "response": true, "schematic": true}})");
    OnScreen screen(qrn_test::kitProcessor());
    auto& editor = *screen.editor;
    expectOnScreen(screen, "opened at 125 %");

    // Zooming through the preferences as the user does.
    editor.openPreferences();
    for (const auto& [option, zoom] : {std::pair{2, 150}, std::pair{0, 100}, std::pair{1, 125}}) {
        editor.preferencesView.choose(2, option);
        pump(200);
        EXPECT_EQ(editor.view().prefs.zoom, zoom);
        expectOnScreen(screen, ("zoom " + std::to_string(zoom)).c_str());
    }
    editor.preferencesView.onClose();
    pump(100);

    // Hiding and showing a view grows the window back only as far as the screen allows.
    for (int view : {ui::View::response, ui::View::controls}) {
        editor.toggleView(view);
        pump(100);
        editor.toggleView(view);
        pump(100);
        expectOnScreen(screen, ("after showing view " + std::to_string(view) + " again").c_str());
    }

    // A size asked by the host beyond the screen is brought back, the window moved away from the
    // corner moved back onto the screen, not only made smaller.
    screen.window->setTopLeftPosition(300, 200);
    pump(100);
    editor.setSize(3000, 2000);
    pump(200);
    expectOnScreen(screen, "after the host asked for 3000 x 2000");
    qrn_test::removeSettings();
}

TEST(ScreenRoom, WhereTheScreenAllowsTheMinimumSizeStillHolds)
{
    qrn_test::writeSettings(R"({"format": 1, "zoom": 100, "width": 600, "height": 300})");
    OnScreen screen(qrn_test::benchProcessor());
    auto& editor = *screen.editor;
    // The window's one minimum: the front panel scrolls (ui::windowMinimum).
    const auto minimum = ui::windowMinimum(editor.windowState().input.layout);
    EXPECT_GE(editor.getWidth(), static_cast<int>(std::ceil(minimum.x)));
    EXPECT_GE(editor.getHeight(), static_cast<int>(std::ceil(minimum.y)));
    expectOnScreen(screen, "small stored size");
    qrn_test::removeSettings();
}

TEST(ScreenRoom, InAHostsWindowTheEditorAsksOnlyTheScreensRoomAndFillsWhatItIsGiven)
{
    // A host's window (here a plain component on the desktop, as a plug-in wrapper is) lies where
    // the host put it: the editor cannot move it, and what it asks fits the screen with what lies
    // around it, wherever the host put it (the host's window moved does not resize the editor).
    // What the host gives is the host's: the editor fills it whole (held at the room, it left a
    // band of the host's window empty) and stores none of it.
    qrn_test::writeSettings(R"({"format": 1, "zoom": 150, "width": 1280, "height": 800})");
    qrn_test::x::tolerateErrors();
    auto processor = qrn_test::kitProcessor();
    juce::Component wrapper;
    wrapper.setBounds(40, 100, 100, 100);
    wrapper.addToDesktop(0);
    wrapper.setVisible(true);
    auto editor = std::make_unique<QuarnelEditor>(*processor);
    wrapper.addAndMakeVisible(*editor);
    wrapper.setSize(editor->getWidth(), editor->getHeight());
    pump(200);
    const auto area = userArea();
    const int zoom = editor->view().zoom;
    const auto asked = editor->getScreenBounds();
    EXPECT_LE(asked.getHeight(), area.getHeight()) << asked.toString();
    EXPECT_LE(asked.getWidth(), area.getWidth()) << asked.toString();

    // The host gives more than the screen holds below the window.
    const juce::Rectangle<int> given{0, 0, editor->getWidth() + 400, editor->getHeight() + 400};
    editor->setSize(given.getWidth(), given.getHeight());
    pump(200);
    EXPECT_EQ(editor->getLocalBounds(), given);
    // The bars and the views between them fill the window given.
    const auto bar = editor->view().topBar.getBoundsInParent();
    const auto viewBar = editor->viewBar.getBoundsInParent();
    EXPECT_EQ(editor->view().scroller.getBounds(),
              given.withTrimmedTop(bar.getHeight()).withTrimmedBottom(viewBar.getHeight()));
    EXPECT_EQ(bar.getWidth(), given.getWidth());
    EXPECT_EQ(viewBar.getBottom(), given.getBottom());
    EXPECT_EQ(editor->view().zoom, zoom);
    EXPECT_EQ(juce::Point<int>(editor->view().prefs.width, editor->view().prefs.height), juce::Point<int>(1280, 800));

    // The host moves its window nearer the screen's corner: the room shrinks, but the window the
    // host gave stays the editor's, and the stored size stays the user's.
    wrapper.setTopLeftPosition(300, 200);
    pump(300);
    EXPECT_EQ(editor->getLocalBounds(), given);
    EXPECT_EQ(juce::Point<int>(editor->view().prefs.width, editor->view().prefs.height), juce::Point<int>(1280, 800));
    wrapper.removeChildComponent(editor.get());
    editor.reset();
    qrn_test::removeSettings();
}

}  // namespace
