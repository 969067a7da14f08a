#pragma once

// The editor's window as a decision: from the room the screen gives, the zoom the settings ask for,
// the size the user chose and the views shown, the zoom in force, the window's size and resize
// limits, whether the content scrolls, every view's rectangle, and where the Standalone's window
// goes on the screen. Plain values in, plain values out: the editor only applies the plan, so that
// every screen and every sequence of starts, zooms and views is testable without a display.
// Window pixels are whole numbers; the layout inside stays in content units (pixels / zoom).

#include <juce_graphics/juce_graphics.h>

#include <atomic>

#include "ui/layout.h"

namespace ui {

// The zooms offered, in per cent, smallest first.
inline constexpr int kZooms[] = {100, 125, 150};

// The zoom asked, process-wide as the palette and the language are: a zoom chosen in one editor
// (and written to the settings at once) is every editor's, each taking it at its next tick; an
// editor opened later reads it from the settings and sets it. 0 until an editor has read them.
extern std::atomic<int> askedZoom;

// The window's size when the settings remember none.
using qrn::kDefaultWindowHeight;
using qrn::kDefaultWindowWidth;

// Where the editor lies on the desktop.
struct ScreenPlace {
    // The user area of the display that holds most of the window; empty when no display is known
    // (then nothing caps the window).
    juce::Rectangle<int> userArea;
    // What the window manager draws around the window (title bar and borders), and what the
    // window itself puts around the editor (its own title bar or banner, its borders).
    juce::BorderSize<int> frame;
    juce::BorderSize<int> banner;
    // The editor's own window (the Standalone's), which may be moved back onto the screen; a
    // host's window is the host's to place, and the editor has only the room right of and below
    // where it lies (`editorAt`, its top-left on the screen).
    bool movable = true;
    juce::Point<int> editorAt;
};

struct WindowInput {
    ScreenPlace screen;
    // The layout's input; its width and height are the plan's to decide.
    LayoutInput layout;
    int askedZoom = 100;  // the settings' zoom (clamped to 100..150)
    // The zoom in force as the last plan decided it. It is kept while the room and the zoom asked
    // stay what they were, so that a view shown or hidden, the splitter or the window resized never
    // change it; a new screen or another zoom asked decide it afresh. Zoom 0: nothing decided yet.
    struct Decided {
        int zoom = 0;
        int askedZoom = 0;
        juce::Rectangle<int> room;
    };
    Decided previous;
    // The window's size the user chose, in window pixels whatever the zoom; 0 or less takes the
    // default size.
    int chosenWidth = kDefaultWindowWidth;
    int chosenHeight = kDefaultWindowHeight;
    int scrollBar = 8;  // the scroll bars' thickness in window pixels
};

struct WindowPlan {
    int zoom = 100;                // in force
    bool limited = false;          // below the zoom asked, the screen being too small for it
    WindowInput::Decided decided;  // what the next plan's `previous` is
    juce::Rectangle<int> room;     // the editor's room on the screen (empty: unknown, no limit)
    int width = 0, height = 0;     // the editor's size
    // The resize limits: the scaled minimum, capped by the room, up to the room.
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    // The content does not fit the window that way, and scrolls in it.
    bool scrollsAcross = false, scrollsDown = false;
    // The scrolled area's size in window pixels (the scaled content, never below its minimum).
    int scrolledWidth = 0, scrolledHeight = 0;
    // The layout at the content's size (content units).
    LayoutInput layoutInput;
    LayoutResult layout;
};

// The room the editor has: the user area less the frame and the banner; in a host's window only
// what lies right of and below the editor. Empty without a user area.
juce::Rectangle<int> editorRoom(const ScreenPlace& screen);

// The largest offered zoom, not above the one asked, at which a content of minimum size
// `minimum` (content units) fits `room`; 100 when none does. Any zoom asked fits an unknown room.
int fittingZoom(int askedZoom, juce::Point<float> minimum, juce::Rectangle<int> room);

// The whole plan. The zoom in force is the previous one when it still holds, else the fitting zoom
// for the layout's minimum; the window is the chosen size within the limits, whatever the zoom.
WindowPlan planWindow(const WindowInput& input);

// Whether a size the editor did not set itself is the user's (a drag) or the host's choice: only
// within the resize limits of the plan in force. A window manager passes transient sizes through
// while it maps the window (seen under openbox, under load: 128 x 128 between the window's showing
// and its first configure), which no drag can reach; taken as chosen, such a size would shrink the
// window to its minimum and be stored for every start after.
bool isChosenSize(const WindowPlan& plan, int width, int height);

// The plan for a window that has `width` x `height` though the plan asked another size (a host
// that kept its own window, answered with another size or late): the content fills that window
// at the zoom in force where its minimum fits, else at the largest offered zoom that fits (then
// `limited` when below the zoom asked), and scrolls where even 100 % does not. The limits and
// what is decided stay the asked plan's, so that a larger window gives the zoom in force back.
WindowPlan planInSize(const WindowInput& input, int width, int height);

// The window's size as it moves with events, over plain values. The size the user chose (window
// pixels, unrounded so that a zoom there and back gives the window back to the pixel) is what the
// plan sizes the window from; only the user's gestures store it. The size last asked of the
// window is asked once: a window that answers with another size is laid out as it is, never
// asked again for the same size, so that an editor and its host never pull the window back and
// forth.
struct WindowState {
    double chosenWidth = kDefaultWindowWidth;
    double chosenHeight = kDefaultWindowHeight;
    juce::Point<int> asked;  // {0, 0}: nothing asked yet
    bool store = false;      // the chosen size is the user's new one, for the settings
};

struct WindowEvent {
    enum class Kind {
        asked,         // the editor asked the window for `size` (a new plan's)
        zoomChosen,    // the user chose a zoom in this editor: the window scales from `zoomBefore`
        zoomFollowed,  // another editor's zoom reached this one: it scales, but it is not its choice
        sized,         // the window took `size` without this editor setting it
    };
    Kind kind = Kind::asked;
    juce::Point<int> size;
    int zoomBefore = 100, zoomAfter = 100;  // the zoom in force before and after, per cent
    // `sized`: the user drags the window (its frame in the editor's own window, or a drag in
    // progress in a host's), and whether the window is the editor's own (the Standalone's) rather
    // than a host's.
    bool byUser = false;
    bool ownWindow = true;
};

// The next state; `inForce` is the plan the window was last sized by (isChosenSize).
WindowState step(WindowState state, const WindowEvent& event, const WindowPlan& inForce);

// Whether the editor asks the window for the plan's size: only for a size not yet asked.
bool asksWindow(const WindowState& state, const WindowPlan& plan);

// Where the editor's own window goes so that, with its frame, it lies on the screen: `window` is
// its bounds on the screen without the frame, `frame` the window manager's. The window is moved
// only when it sticks out, and then by the least that brings it in (its top left kept on the
// screen when it is larger). A move by exactly the frame's size is what a window manager
// (openbox) takes for a client making up for its frame and ignores: such a move goes one pixel
// further where there is room.
juce::Point<int> placeOnScreen(juce::Rectangle<int> window, juce::BorderSize<int> frame, juce::Rectangle<int> userArea);

}  // namespace ui
