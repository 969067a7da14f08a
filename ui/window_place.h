#pragma once

// Where the Standalone's window lies on the screen, decided in one place for every reason it is
// placed: as it opens (where it was left, else centred), after a zoom resized it (where it was
// centred), after it moved or grew (on the screen with the window manager's frame), and while the
// window manager maps it (the place it opened at held, at the size the editor asked). A host's
// window is the host's to place. The Standalone's window and the editor's window class apply it.

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace ui {

struct PlaceAsk {
    enum class Why {
        opens,    // made at `window`'s size: at `place` (where it was left) or centred without one
        zoomed,   // `window` was its bounds before a zoom gave it `size`
        moved,    // it lies at `window`, framed by `frame` (it moved, grew, or opened framed)
        mapping,  // the window manager maps it at `window`: held at `place`, the place it opened at
    };
    Why why = Why::moved;
    // Its bounds on the screen without the window manager's frame.
    juce::Rectangle<int> window;
    juce::Point<int> size;                  // zoomed: its size after the zoom
    std::optional<juce::Point<int>> place;  // opens: where it was left; mapping: where it opened
    juce::BorderSize<int> frame;            // the window manager's, where known
    juce::Rectangle<int> userArea;          // empty: no display known, the window is left alone
    // mapping: the window's minimum size and the size last asked of it (its frame of title bar and
    // notice included); {0, 0} where nothing was asked yet.
    juce::Point<int> minimum;
    juce::Point<int> asked;
};

// The window's bounds on the screen, without the frame. Kept on the screen means moved by the
// least that brings it in with its frame (its top left kept on the screen when it is larger). A
// move by exactly the frame's size is what a window manager (openbox) takes for a client making up
// for its frame and ignores: such a move goes one pixel further where there is room. While the
// window manager maps the window, a size below the minimum both ways is one the window system
// reported from before the window was sized (128 x 128): the window takes the size asked.
juce::Rectangle<int> windowPlace(const PlaceAsk& ask);

}  // namespace ui
