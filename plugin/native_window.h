#pragma once

// Where a window lies among the windows of the display, as the window system knows it: a host's
// window and the window manager's frame around it are no JUCE components, and JUCE says nothing of
// them.

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace plugin {

struct NativeWindow {
    // The outermost window holding the peer's window (the window manager's frame, else the
    // application's top-level window), on the screen, in the desktop's logical pixels.
    juce::Rectangle<int> outer;
    // The peer's own window's place on the screen, read with `outer` (the framework's own idea of
    // an embedded window's place lags behind the window manager's moves of the frame around it).
    juce::Point<int> inner;
    // The peer's window lies inside another application's window (a host's), whose size this is.
    bool embedded = false;
    juce::Point<int> embedder;
    // The window manager's frame around the top-level window that holds the peer's (zero without a
    // window manager): what lies below and right of a host's window, which the editor's place in
    // the outermost window does not tell (openbox's handle below is 5 px, its borders 1 px).
    juce::BorderSize<int> manager;
    // That window is framed by a window manager: until it is, what lies around it is not yet known.
    bool framed = false;
};

// Read from the X server through JUCE's own connection; nothing off X11 or without a window.
std::optional<NativeWindow> nativeWindow(juce::ComponentPeer& peer);

}  // namespace plugin
