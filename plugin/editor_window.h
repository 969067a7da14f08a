#pragma once

// What the window system says of an editor's window, asked on a connection of the editor's own
// (plugin::WindowQueries) at the rates the display sets: whether it maps the window, where the
// windows around the editor's lie, and whether anything the editor's room on the screen follows
// changed since it was last looked at. One per editor; message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "plugin/native_window.h"
#include "ui/repaint_rules.h"

namespace plugin {

class WindowWatch {
public:
    // The editor and every parent visible on a window, and the window system mapping that window:
    // asked of the window system at every call while the display sleeps (`awake` false), every
    // few calls while it runs (a minimised window, or one a host closed around the editor, is not
    // mapped). The windows around the editor's are asked at the same rate (a host may resize its
    // window without a word to JUCE). `ownWindow`: the editor's window is its own (the
    // Standalone's), not a host's.
    ui::OnScreen onScreen(const juce::Component& editor, bool awake, bool ownWindow);
    // Asks where the windows around the editor's lie, where JUCE knows no frame (a host's window,
    // or before the window manager framed the editor's own) or in a host's window; forgets it
    // elsewhere.
    void askNative(const juce::Component& editor, bool ownWindow);
    // The editor shows on a window the window system maps, as last asked: JUCE's isShowing() asks
    // JUCE's own connection whether the window is minimised at every call, a round trip that reads
    // the input JUCE waits for.
    bool shown(const juce::Component& editor) const;
    // Whether anything the room on the screen follows changed since the last call, all of it known
    // without asking the window system (the windows around the editor's as last asked).
    bool roomMayHaveChanged(const juce::Component& editor);
    // The room is looked at afresh at the next call (the display woke).
    void forgetRoom() { roomInputs.reset(); }

    // The windows around the editor's, as last asked; none where not needed or off X11.
    const std::optional<NativeWindow>& native() const { return nativeWindow; }
    // How many times the room was found changed, for the tests: at rest, never.
    int roomChecks() const { return checks; }

private:
    // What the room on the screen follows.
    struct RoomInputs {
        juce::Rectangle<int> window;
        juce::Point<int> inset;
        juce::BorderSize<int> frame;
        bool framed = false;
        juce::Rectangle<int> userArea;
        bool shown = false;
        bool viewable = true;
        std::optional<NativeWindow> native;
        bool operator==(const RoomInputs&) const = default;
    };

    WindowQueries queries;
    bool viewable = true;
    int viewableAge = 0;
    std::optional<NativeWindow> nativeWindow;
    std::optional<RoomInputs> roomInputs;
    int checks = 0;
};

// The window that holds the editor (the Standalone's, a host's wrapper): the undo keys heard there,
// and its moves, after which it is placed on the screen once they have settled. A window the
// window system has just focused gives the keys to its own top component, not to the editor inside
// it, and a key no focused child takes climbs only up to that component; so the editor listens
// there too (a text field being edited keeps its own undo keys: it takes them before they climb).
class TopWindow : private juce::KeyListener, private juce::ComponentListener {
public:
    explicit TopWindow(std::function<bool(const juce::KeyPress&)> keys) : onKey(std::move(keys)) {}
    ~TopWindow() override { follow(nullptr); }
    TopWindow(const TopWindow&) = delete;
    TopWindow& operator=(const TopWindow&) = delete;

    // Follows the window that now holds `editor`; none while the editor is on the desktop itself
    // (it hears its keys itself) or in no window.
    void follow(const juce::Component& editor);
    // The window is to be placed on the screen (it opened, grew or moved).
    void placeWanted() { pending = true; }
    // A placing is wanted, and the window has not moved for half a second (a drag, a tool, a snap
    // settled).
    bool placeDue(juce::uint32 now) const { return pending && (movedAt == 0 || now - movedAt >= 500); }
    void placed() { pending = false; }

    // The editor sizes the window itself while the setter lives (a step's effects applied): the
    // framework fits the window into new limits at once, and a size asked may come back at once,
    // no event of their own.
    [[nodiscard]] juce::ScopedValueSetter<bool> sizing() { return juce::ScopedValueSetter<bool>(ownSizing, true); }
    bool sizingItself() const { return ownSizing; }

    // The window is to be looked at again `ms` from `now`: a host's window seen smaller than the
    // size the editor asked of it (a host that has not answered by then has its window filled as it
    // is), the editor's own window reported below its minimum.
    void lookAgain(juce::uint32 now, juce::uint32 ms) { lookAgainAt = std::max(1u, now + ms); }
    // Whether that moment has come (once: it is then forgotten).
    bool lookAgainDue(juce::uint32 now)
    {
        if (lookAgainAt == 0 || static_cast<juce::int32>(now - lookAgainAt) < 0)
            return false;
        lookAgainAt = 0;
        return true;
    }

private:
    void follow(juce::Component* top);
    bool keyPressed(const juce::KeyPress& key, juce::Component*) override { return onKey(key); }
    void componentMovedOrResized(juce::Component&, bool moved, bool) override;

    std::function<bool(const juce::KeyPress&)> onKey;
    juce::Component::SafePointer<juce::Component> window;
    juce::uint32 movedAt = 0;
    bool pending = true;
    juce::uint32 lookAgainAt = 0;  // 0: none awaited
    bool ownSizing = false;
};

// The display's ticks: they come with the blanks of the window's screen while the display is awake
// (at the rate ui::tickAtVBlank keeps), the slow watch steps in while no blank comes, and a sleeping
// display steps at the first blank after a wake is asked. While its ticks come with the blanks they
// run the processor's housekeeping in place of the processor's own timer. One per editor; message
// thread only.
class DisplayTicks {
public:
    // `keepsHouse(on)` tells the processor whether these ticks keep its house from now on.
    explicit DisplayTicks(std::function<void(bool)> keepsHouse) : houseKept(std::move(keepsHouse)) {}
    ~DisplayTicks() { stop(); }
    DisplayTicks(const DisplayTicks&) = delete;
    DisplayTicks& operator=(const DisplayTicks&) = delete;

    // The blanks of `editor`'s screen call `blank` from now on.
    void attach(juce::Component& editor, std::function<void()> blank)
    {
        vblank = juce::VBlankAttachment(&editor, std::move(blank));
    }
    // No blank comes any more, and the processor keeps its own house again.
    void stop()
    {
        vblank = {};
        releaseHouse();
    }

    // Whether a blank at `nowMs` runs a step of the display.
    bool stepAtBlank(bool awake, double nowMs) const { return awake ? ui::tickAtVBlank(nowMs - lastMs) : wakeAsked; }
    // Whether the slow watch runs a step at `nowMs` (no blank ticked for too long, or asleep).
    bool watchSteps(bool awake, double nowMs) const { return ui::watchSteps(awake, nowMs - lastMs); }
    // The next blank finds whether the window shows, and brings every view up to date.
    void wake() { wakeAsked = true; }
    // A step runs: the wake asked is answered.
    void stepping() { wakeAsked = false; }
    // The display ticked at `nowMs`.
    void ticked(double nowMs)
    {
        lastMs = nowMs;
        ++count;
    }
    // The ticks run so far, for the tests.
    int ticks() const { return count; }

    void claimHouse()
    {
        if (!keepsHouse) {
            keepsHouse = true;
            houseKept(true);
        }
    }
    void releaseHouse()
    {
        if (keepsHouse) {
            keepsHouse = false;
            houseKept(false);
        }
    }
    bool keepingHouse() const { return keepsHouse; }

private:
    std::function<void(bool)> houseKept;
    bool keepsHouse = false;
    double lastMs = -1.0e9;
    bool wakeAsked = false;
    int count = 0;
    juce::VBlankAttachment vblank;
};

}  // namespace plugin
