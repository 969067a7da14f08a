#pragma once

// Where things open: a pop-over or a panel inside the editor's window, by what opened it when it
// fits in the part of the window the screen shows, else moved inside it, never across one of its
// edges. Plain decisions, tested as tables; the editor applies them to the value, title-block and
// source-and-load editors, the preferences and the about panel.

#include <juce_graphics/juce_graphics.h>

namespace ui {

// How a pop-over stands to its anchor (the box of what was clicked).
enum class Anchoring {
    beside,   // 10 right of the anchor, or 10 left of it where the right has no room; its top 8 above the anchor's
    below,    // 6 below the anchor, or 6 above it where below has no room; its left edge on the anchor's
    centred,  // in the middle of the anchor (a panel over the visible part)
};

struct Placed {
    juce::Rectangle<int> bounds;
    // Larger than the visible part, less the margins: it takes the room there is and scrolls
    // within itself.
    bool scrolls = false;
};

// Pop-overs keep this far from the visible part's edges where it leaves the room.
inline constexpr int kPopoverMargin = 8;

// A pop-over of `size` opened by `anchor`, placed within `visible`, the part of the window the
// screen shows (all in one coordinate system; the result's corners truncated to whole units).
Placed placePopover(juce::Rectangle<float> anchor, juce::Point<int> size, Anchoring how, juce::Rectangle<int> visible);

// A panel (the preferences, the about card) over `visible`, the part of the window the screen
// shows: it dims that whole part and holds its `card` in the middle. Along a side where the card
// with its margins does not fit, the panel is as long as them and scrolls; its scroll bar then lies
// inside the card's edge, clear of its rounded corners, in the card's part that stays on the
// screen whatever the scroll: a bar at the window's edge would lie on the dimmed views, far from
// what it scrolls.
struct PanelPlan {
    juce::Point<int> size;  // the panel's: the part shown, or the card with its margins where larger
    bool scrollsDown = false, scrollsAcross = false;
    // The bars, in the part shown's coordinates (its top left at 0, 0); empty where it does not scroll.
    juce::Rectangle<int> downBar, acrossBar;
};

// A panel's bar lies this far inside its card's edge, and keeps clear of its corners' radius.
inline constexpr int kPanelBarInset = 4;
inline constexpr int kCardCorner = 10;

// `visible` and `card` are sizes (content units), `bar` the scroll bars' thickness.
PanelPlan planPanel(juce::Point<int> visible, juce::Point<int> card, int bar);

}  // namespace ui
