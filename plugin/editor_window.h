#pragma once

// The editor's window and display (plugin::EditorWindow) and its parts: what the window system says
// of the editor's window, asked on a connection of the editor's own (plugin::WindowQueries) at the
// rates the display sets (whether it maps the window, where the windows around the editor's lie, and
// whether anything the editor's room on the screen follows changed since it was last looked at);
// the window that holds the editor; the display's ticks. At rest nothing changes and the ticks
// repaint nothing; while the window is not on the screen the ticks stop altogether, so that an
// editor a host keeps alive behind a closed window, or a minimised Standalone, costs its host
// nothing. One of each per editor; message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "plugin/native_window.h"
#include "ui/layout.h"
#include "ui/repaint_rules.h"
#include "ui/window_plan.h"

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

// The editor's window and display: the window's state (ui::step) and the application of each step's
// effects to the editor's component, the events the window system's sizes and places are, where
// the Standalone's window lies (ui::windowPlace), the native window's questions, the display's
// ticks and its watch. The editor lays out the views and keeps them in step with the processor; it
// is asked through the hooks. One per editor; message thread only.
class EditorWindow {
public:
    struct Hooks {
        // An event's inputs: the layout's (its size is the plan's) and the zoom the settings ask.
        std::function<ui::LayoutInput()> layoutInput;
        std::function<int()> askedZoom;
        // The editor's resize limits, set before it is sized; then the windows around it told.
        std::function<void(const ui::WindowPlan& inForce)> setLimits;
        std::function<void()> limitsChanged;
        // The chosen size goes to the settings.
        std::function<void(juce::Point<int> size)> store;
        // The views laid out as the window now is (the plan for the window as it is).
        std::function<void(const ui::WindowPlan& shown)> layOut;
        // The window moved on the screen: the open panels dim the part it now shows.
        std::function<void()> placePanels;
        // The undo keys heard in the window that holds the editor.
        std::function<bool(const juce::KeyPress&)> keys;
        // The display: the ticks keep the processor's house from now on or no longer; it shows
        // again after a pause (what changed meanwhile is caught up); it stopped (nothing shows);
        // one tick of it.
        std::function<void(bool)> keepsHouse;
        std::function<void()> caughtUp;
        std::function<void()> stopped;
        std::function<void()> tick;
    };

    EditorWindow(juce::Component& editor, Hooks hooks);
    ~EditorWindow() { stop(); }
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

    // The editor opens at `chosen`, the size the settings keep; the scroll bars' thickness counts
    // in the plan.
    void open(juce::Point<double> chosen, int scrollBar);
    // The display's blanks come from now on; they stop, and the processor keeps its own house.
    void start();
    void stop() { clock.stop(); }

    // The events the editor has: a view or the panel, a zoom chosen or followed.
    void follow(ui::WindowEvent::Kind kind) { follow(event(kind)); }
    // The editor's component was given its size (its resized()): the step of where the size came
    // from, and the window placed once the window around the editor has taken it.
    void sized(bool gripHeld, bool constructing);
    // The user let go of the editor's grip: a host's window is looked at as it now is.
    void gripReleased();
    // The editor has another window around it (its parentHierarchyChanged()).
    void hierarchyChanged(bool constructing);
    // The window's part of a display tick: the room on the screen and the host's window followed,
    // a look again that is due, a placing that is due.
    void tick();

    // The Standalone's window's bounds before a zoom; empty in a host's window.
    juce::Rectangle<int> ownWindowBounds() const;
    // A zoom that resized the Standalone's window leaves it where it was centred, on the screen;
    // whether it was placed.
    bool placeAfterZoom(juce::Rectangle<int> before);
    // Moves the Standalone's window onto its display, frame and title bar included, once the
    // window manager has framed it; a host's window is the host's to place.
    void keepOnScreen();

    // The display: a step of it (a blank or the watch runs it), the slow watch, the window shown
    // again (an expose: the next blank finds it showing).
    void displayStep(bool atVBlank);
    void watchStep();
    void exposed()
    {
        if (!gate.awake)
            clock.wake();
    }
    bool keepingHouse() const { return clock.keepingHouse(); }
    // Whether the display runs; the views ask it before repainting on their own.
    const ui::DisplayGate& display() const { return gate; }

    // Where the editor lies on the desktop, as the window's plan takes it: the user area of the
    // display that holds most of the window (the main display before it is shown), the window
    // manager's frame, what the window puts around the editor (its title bar or banner), and
    // whether the window is the editor's own to move.
    ui::ScreenPlace screenPlace() const;
    // The host's window around the editor, less what the host draws around it, where it differs
    // from the editor's own size (a window the host reopened or restored at its own size, a host
    // that never sized the editor); {0, 0} in the editor's own window.
    juce::Point<int> hostWindowSize() const;
    // Whether the window around the editor is its own (the Standalone's, or none yet) rather than a
    // host's: a size a host's window takes is the host's, not the user's choice.
    bool inOwnWindow() const;
    // The display that holds most of the window (the main display before it is shown); null
    // without any display.
    const juce::Displays::Display* windowDisplay() const;
    // The part of the window the screen shows, in content units at the zoom in force.
    juce::Rectangle<int> visiblePart() const;

    // The window's state, read-only; the counts for the tests (layouts run, rooms worked out
    // again, display ticks).
    const ui::WindowState& state() const { return window; }
    int relayoutCount() const { return relayouts; }
    int roomCheckCount() const { return watch.roomChecks(); }
    int displayTicks() const { return clock.ticks(); }

private:
    // One step of the window's state machine, its effects applied in their order and the views
    // laid out as the window now is.
    void follow(ui::WindowEvent event);
    // An event of `kind`, the windows around the editor's asked afresh.
    ui::WindowEvent event(ui::WindowEvent::Kind kind);
    // The host's window around the editor is framed by the window manager and laid out by the host
    // (past the sizes it passes through while it maps it), as last asked: what lies around the
    // editor can be measured, and needs asking only at the slow rate.
    bool hostWindowSettled() const;
    bool shown() const { return watch.shown(editor); }

    juce::Component& editor;
    Hooks hooks;
    // Everything the window's size depends on, moved by ui::step only (follow).
    ui::WindowState window;
    int relayouts = 0;
    ui::DisplayGate gate;
    WindowWatch watch;
    TopWindow topWindow;
    JUCE_DECLARE_WEAK_REFERENCEABLE(EditorWindow)
    // Last, so that no blank reaches an editor being taken apart; while they come with the blanks,
    // the editor's ticks run the processor's housekeeping (its own timer stopped).
    DisplayTicks clock;
};

}  // namespace plugin
