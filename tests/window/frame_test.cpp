// The window under a window manager, which draws a title bar and borders around it: the window is
// dragged by that title bar, so a window kept on the screen by its own edges alone, with the title
// bar above the screen, could no longer be moved. The frame must stay within the user area too.
// On a bare display a window has no frame, so this runs its own window manager (openbox).

#include "on_screen.h"

namespace {

using qrn_test::OnScreen;
using qrn_test::pump;
using qrn_test::pumpUntil;
using qrn_test::userArea;
namespace x = qrn_test::x;

// The window with the frame the window manager drew around it, as the X server places them.
juce::Rectangle<int> frameOnScreen(const juce::DocumentWindow& window, x::Framed& f)
{
    f = x::framed(reinterpret_cast<unsigned long>(window.getPeer()->getNativeHandle()));
    return {f.x - f.left, f.y - f.top, f.width + f.left + f.right, f.height + f.top + f.bottom};
}

TEST(WindowFrame, TheTitleBarStaysOnTheScreenWhenTheWindowGrows)
{
    qrn_test::WindowManager manager;
    ASSERT_TRUE(manager.running) << qrn_test::kNoWindowManager;

    qrn_test::writeSettings(R"({"format": 1, "zoom": 100, "width": 1100, "height": 640})");
    OnScreen screen(qrn_test::kitProcessor(), true);
    auto& editor = *screen.editor;
    x::Framed f;
    ASSERT_TRUE(pumpUntil([&] {
        frameOnScreen(*screen.window, f);
        return f.top > 0;
    })) << "the window manager drew no frame";
    const auto area = userArea();

    // The window placed at each corner, then made larger than the room left there (as the host, a
    // dragged grip or a zoom does): it is moved back so that its frame, title bar included, lies
    // on the screen.
    const juce::Point<int> corners[] = {{0, 0}, {area.getRight() - 200, area.getBottom() - 200}, {0, 300}};
    for (const auto& corner : corners) {
        SCOPED_TRACE("placed at " + corner.toString().toStdString());
        editor.setSize(1100, 600);
        pump(200);
        screen.window->setTopLeftPosition(corner);
        pump(300);
        editor.setSize(1300, 760);
        pump(600);
        const auto outer = frameOnScreen(*screen.window, f);
        EXPECT_TRUE(area.contains(outer))
            << "window and frame at " << outer.toString() << ", user area " << area.toString() << ", frame " << f.left
            << " " << f.right << " " << f.top << " " << f.bottom;
    }
    qrn_test::removeSettings();
}

}  // namespace
