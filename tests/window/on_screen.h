#pragma once

// The editor as the Standalone shows it: inside a desktop window of its own on the X display the
// test runs under (own_display.sh), with JUCE's message loop pumped between a person's actions.

#include "processor_fixture.h"

#include "plugin/editor.h"
#include "ui/prefs.h"
#include "x_input.h"

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

namespace juce {
// JUCE's own message pump step (its modal loops are off in this build): true when it ran one.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}  // namespace juce

namespace qrn_test {

// Runs the message loop (X events, timers, posted messages) for about `ms` milliseconds.
inline void pump(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        while (juce::dispatchNextMessageOnSystemQueue(true)) {}
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Runs the message loop until `done` holds, or gives up after `ms` milliseconds.
inline bool pumpUntil(const std::function<bool()>& done, int ms = 3000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        pump(10);
    }
    return true;
}

// The main display's user area: the screen the test runs in, less any panel.
inline juce::Rectangle<int> userArea()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
}

inline void writeSettings(const juce::String& json)
{
    const auto file = ui::Prefs::file();
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE(file.replaceWithText(json));
}

inline void removeSettings() { ui::Prefs::file().deleteFile(); }

// A window manager (openbox) on the test's display, for the tests that need a frame around the
// window: on a bare display a window has none. `running` once it has taken the display.
struct WindowManager {
    WindowManager()
    {
        running = process.start("openbox --sm-disable", 0) &&
                  pumpUntil([] { return x::windowManagerRunning(); }, 10000);
    }
    ~WindowManager()
    {
        // Gone before the next one starts: two on one display fight over it.
        process.kill();
        process.waitForProcessToFinish(5000);
        pumpUntil([] { return !x::windowManagerRunning(); }, 5000);
    }
    juce::ChildProcess process;
    bool running = false;
};
inline constexpr const char* kNoWindowManager = "openbox did not start (scripts/setup.sh installs it)";

// The window manager for a whole test program, for the programs whose every test runs framed:
// register it once with ::testing::AddGlobalTestEnvironment.
struct WindowManagerForAll : ::testing::Environment {
    void SetUp() override
    {
        manager = std::make_unique<WindowManager>();
        ASSERT_TRUE(manager->running) << kNoWindowManager;
    }
    void TearDown() override { manager.reset(); }
    std::unique_ptr<WindowManager> manager;
};

// A processor and its editor in a window as the Standalone makes one: a document window with a
// title bar of its own drawing above the editor, that owns the editor as its content and follows
// its size. With `nativeTitleBar` the window manager draws the title bar and the frame instead.
struct OnScreen {
    explicit OnScreen(std::unique_ptr<QuarnelProcessor> p, bool nativeTitleBar = false) : processor(std::move(p))
    {
        x::tolerateErrors();
        window = std::make_unique<juce::DocumentWindow>("Quarnel", juce::Colours::black, 0);
        window->setUsingNativeTitleBar(nativeTitleBar);
        if (!nativeTitleBar)
            window->setTitleBarHeight(30);
        editor = new QuarnelEditor(*processor);
        window->setContentOwned(editor, true);
        window->setTopLeftPosition(0, 0);
        window->setVisible(true);
        window->toFront(true);
        pumpUntil([this] { return window->isShowing() && window->getPeer() != nullptr; });
        pump(300);
    }

    ~OnScreen()
    {
        window.reset();
        pump(50);
    }

    // A point of the editor (window pixels) on the screen.
    juce::Point<int> onScreen(juce::Point<int> local) const { return editor->localPointToGlobal(local); }

    std::unique_ptr<QuarnelProcessor> processor;
    std::unique_ptr<juce::DocumentWindow> window;
    QuarnelEditor* editor = nullptr;
};

// The window with its frame once the window manager has framed it and it has settled: the window
// and the editor have held their place and size for longer than the editor waits before it looks
// again at a size the window manager reported (a size from before the editor sized the window,
// applied late on a loaded machine, is asked away by then).
inline juce::Rectangle<int> framedWindow(const OnScreen& screen)
{
    const auto handle = reinterpret_cast<unsigned long>(screen.window->getPeer()->getNativeHandle());
    x::Framed f;
    pumpUntil([&] {
        f = x::framed(handle);
        return f.top > 0;
    });
    const auto now = [&] { return std::pair{screen.window->getScreenBounds(), screen.editor->getBounds()}; };
    auto last = now();
    auto stillSince = juce::Time::getMillisecondCounter();
    pumpUntil(
        [&] {
            if (const auto seen = now(); seen != last) {
                last = seen;
                stillSince = juce::Time::getMillisecondCounter();
            }
            return juce::Time::getMillisecondCounter() - stillSince >= 700;
        },
        5000);
    f = x::framed(handle);
    return {f.x - f.left, f.y - f.top, f.width + f.left + f.right, f.height + f.top + f.bottom};
}

}  // namespace qrn_test
