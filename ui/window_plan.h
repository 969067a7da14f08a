#pragma once

// The editor's window as a decision: from the room the screen gives, the zoom the settings ask for,
// the size the user chose and the views shown, the zoom in force, the window's size and resize
// limits, whether the content scrolls and every view's rectangle (where the Standalone's window
// goes on the screen is ui::windowPlace). Plain values in, plain values out: the editor only
// applies the plan, so that every screen and every sequence of starts, zooms and views is testable
// without a display.
// Window pixels are whole numbers; the layout inside stays in content units (pixels / zoom).

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <optional>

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
    // What lies around the editor in the top-level window on the screen: the window manager's
    // title bar and borders (`frame`), and what the window itself puts around the editor
    // (`banner`: the Standalone's title bar and notice, a host's own bars and borders). The
    // window, these included, must fit the user area wherever it lies.
    juce::BorderSize<int> frame;
    juce::BorderSize<int> banner;
    // The editor's own window (the Standalone's), which may be moved back onto the screen and is
    // never larger than the room; a host's window is the host's to place and size.
    bool movable = true;
};

inline bool operator==(const ScreenPlace& a, const ScreenPlace& b)
{
    return a.userArea == b.userArea && a.frame == b.frame && a.banner == b.banner && a.movable == b.movable;
}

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
    // The top bar and the view bar stay in place, at the window's width; only the views between
    // them (the front panel with the snapshot panel, the response and schematic views) scroll, in
    // `viewsArea` (window pixels, below the top bar and above the view bar).
    int barHeight = 0, viewBarHeight = 0;
    juce::Rectangle<int> viewsArea;
    // The views do not fit their area that way, and scroll in it.
    bool scrollsAcross = false, scrollsDown = false;
    // The scrolled views' size in window pixels (the scaled views, never below their minimum).
    int scrolledWidth = 0, scrolledHeight = 0;
    // The layout at the content's size (content units): the views, and the two bars' room above
    // and below them. The scrolled views are its band from the top bar's bottom to the view bar's
    // top.
    LayoutInput layoutInput;
    LayoutResult layout;
    // The layout at the window's size (content units): the top bar's zones and the view bar.
    LayoutResult bars;
};

// The room the editor has: the user area less the frame and the banner, wherever the window lies
// (a host's window moved does not resize the editor). Empty without a user area.
juce::Rectangle<int> editorRoom(const ScreenPlace& screen);

// The largest offered zoom, not above the one asked, at which a content of minimum size
// `minimum` (content units) fits `room`; 100 when none does. Any zoom asked fits an unknown room.
int fittingZoom(int askedZoom, juce::Point<float> minimum, juce::Rectangle<int> room);

// The window's one minimum (content units), the same with the snapshot panel open or closed and
// with the controls shown or hidden: the views between the bars scroll, so the window needs only
// the room of the response and schematic views (the controls alone when nothing else is shown).
// Two minimums, the panel's and the controls', let a window that could be made 1032 x 522 with
// the panel open jump to 768 px high as it closed.
juce::Point<float> windowMinimum(const LayoutInput& layout);

// The content's minimum the zoom is fitted to: the views as they are without the snapshot panel,
// so that the zoom the screen allows does not change as the panel opens or closes.
juce::Point<float> fitMinimum(const LayoutInput& layout);

// The whole plan. The zoom in force is the previous one when it still holds, else the fitting zoom
// for the window's minimum; the window is the chosen size within the limits, whatever the zoom.
WindowPlan planWindow(const WindowInput& input);

// Whether a size the editor did not set itself is one a person can have chosen: only within the
// resize limits of the plan in force. A window manager passes transient sizes through while it
// maps the window (seen under openbox, under load: 128 x 128 between the window's showing and its
// first configure), which no drag can reach; taken as chosen, such a size would shrink the window
// to its minimum and be stored for every start after.
bool isChosenSize(const WindowPlan& plan, int width, int height);

// Whether a host's window holds the editor at a size it only passes through while it maps and lays
// out its window: below the minimum of the plan in force (Ardour's LV2 window is 200 x 200 for a
// moment). Such a window is neither filled nor measured: Ardour's, read then, lay a pixel higher and
// further left in the host's window than it settles, and the room so measured made the host's
// window a pixel taller than the screen.
bool passingHostSize(juce::Point<int> size, const WindowPlan& inForce);

// The plan for a window that has `width` x `height` though the plan asked another size (a host
// that kept its own window, answered with another size or late): the content fills that window
// at the zoom in force where its minimum fits, else at the largest offered zoom that fits (then
// `limited` when below the zoom asked), and scrolls where even 100 % does not. The limits and
// what is decided stay the asked plan's, so that a larger window gives the zoom in force back.
WindowPlan planInSize(const WindowInput& input, int width, int height);

// The window as a state machine: `next = step(state, event)`. The state holds everything the
// window's size depends on (the screen's user area and the frame around the editor, the views and
// the snapshot panel, the zoom asked and the one in force, the size the user chose, the size last
// asked of the window and the size the window has); the events are every source of a size; the
// step says what the editor does (its effects), and the editor keeps no copy of the state.
//
// The size the user chose (window pixels, unrounded so that a zoom there and back gives the window
// back to the pixel) is what the plan sizes the window from; only the user's gestures (the grip,
// the window manager's frame of the editor's own window, a zoom chosen here) change it and store
// it. A plan's size is asked of the window once: a window that answers with another size is laid
// out as it is, never asked again for the same size, so that an editor and its host never pull
// the window back and forth. A host's window the editor finds at another size than its own (its
// first window, a reopened or restored one, a host that answers late or never) is filled.
struct WindowState {
    // The plan's input: the screen, the views and the panel, the zoom asked, the zoom decided (as
    // the last plan left it) and the chosen size rounded (kept in step with `chosen*` below).
    WindowInput input;
    double chosenWidth = kDefaultWindowWidth;
    double chosenHeight = kDefaultWindowHeight;
    juce::Point<int> asked;   // {0, 0}: nothing asked yet
    juce::Point<int> window;  // the editor's size as the window gave it; {0, 0}: none yet
    // The host's window around the editor where it differs from the editor's own (its size less
    // what the host draws around the editor), as last seen; {0, 0}: none seen.
    juce::Point<int> hostWindow;
    // The editor sized itself in a host's window and the host has not answered yet.
    bool awaitingHost = false;
    // The user sized the window with the grip. A host's window may refuse the size dragged (one
    // that keeps its first size as its minimum): the size it then gives, the one the user sees,
    // is the one kept, not the one the host refused.
    bool gripped = false;
    // The window manager left the window below its minimum both ways, and the planned size was
    // asked again: left so small once more, the window takes its minimum.
    bool askedAgainSmall = false;
    // The editor's own window opened unframed and the window manager is mapping it: what it
    // reports meanwhile may be the window as it was before a size asked (128 x 128, the size asked
    // before the frame was known) or its own clamp of such a size (to the minimum it was told, to
    // the screen), applied after the size asked on a loaded machine. Such sizes are laid out as
    // they are and judged once the window manager's answers are due (`late`).
    bool mapping = false;
    // The plan the window was last sized by (its limits and zoom), and the plan for the window as
    // it is, which the editor lays out.
    WindowPlan inForce;
    WindowPlan shown;
};

struct WindowEvent {
    enum class Kind {
        opened,         // the editor opens: `chosen` (the stored size), `screen`, `layout`, `zoom`
        grip,           // the user dragged the editor's own grip: `size`
        windowManager,  // the window manager sized the editor's own window: `size` (the frame, a
                        // maximise, a tiling manager, a snap; or a passing size while it maps it,
                        // below the minimum both ways, awaited until `late`; any size while
                        // it maps the window, awaited likewise)
        host,           // a host's window gave the editor `size` (an answer, late or not, a drag
                        // of the host's frame): the host's, laid out as it is, stored only after
                        // the user's grip (a size dragged that the host refused)
        hostWindow,     // the host's window around the editor seen at `size` (its first window, a
                        // reopened or restored one, a host that never sized the editor): filled up
                        // to the room, the rest asked away; below the minimum, a passing size;
                        // smaller than the size the editor asked of it, awaited until `late`
        zoomChosen,     // the user chose `zoom` in this editor: the window scales, stored
        zoomFollowed,   // another editor's `zoom` reached this one: it scales, not stored
        views,          // a view shown or hidden, the splitter, the texts' widths: `layout`
        panel,          // the snapshot panel opened or closed: `layout`
        screen,         // the window's place changed: `screen` (framed, banner, another display)
    };
    Kind kind = Kind::views;
    juce::Point<int> size;
    juce::Point<double> chosen;
    int zoom = 100;
    LayoutInput layout;
    ScreenPlace screen;
    bool late = false;  // the window looked at again once its answer was due (lookAgain)
};

// What the editor does after a step, in this order.
struct WindowEffects {
    bool limits = false;                     // sets the resize limits of `inForce`
    std::optional<juce::Point<int>> resize;  // sizes itself (asks its window for that size)
    bool store = false;                      // the chosen size goes to the settings
    bool place = false;                      // its own window is kept on the screen
    bool lookAgain = false;                  // the window is looked at again a moment later (`late`)
};

struct WindowStep {
    WindowState state;
    WindowEffects effects;
};

WindowStep step(WindowState state, const WindowEvent& event);

// Where a size the editor's component was given came from.
struct SizeSource {
    bool ownSizing = false;     // the editor sizes itself (a step's effects being applied)
    bool constructing = false;  // the editor is being made: it opens at the size stored
    bool gripHeld = false;      // the editor's own resize grip is being dragged
    bool ownWindow = true;      // the window around the editor is its own (the Standalone's), not a host's
};

// The event a size is: the user's drag of the grip, the window manager's size of the editor's own
// window, or a host's answer; none for a size the editor gave itself, whose step is already taken.
std::optional<WindowEvent::Kind> sizeEvent(const SizeSource& source);

// The chosen size as the settings keep it, in whole pixels.
juce::Point<int> storedSize(const WindowState& state);

}  // namespace ui
