#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace plugin::standalone {

// Gives the window's name to the window manager as UTF-8 (_NET_WM_NAME and _NET_WM_ICON_NAME):
// JUCE writes only WM_NAME, which window managers may read in another encoding, losing the
// em dash of "<file>.quarnel — Quarnel". Does nothing off X11.
void setUtf8WindowName(juce::ComponentPeer& peer, const juce::String& name);

// The window's size limits, in the window's own pixels without the window manager's frame; zero:
// none (a maximum of zero leaves the window as large as the window manager allows).
struct SizeLimits {
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    bool operator==(const SizeLimits&) const = default;
};

// The limits as window managers read them (WM_NORMAL_HINTS), with the size and place the framework
// gives there (user specified, so that the window opens where it was put). The framework's own
// hints carry the limits only for a window with the window manager's title bar, and its every move
// or resize of the window writes the hints again without them: they are written again after each.
// Does nothing off X11.
void publishSizeLimits(juce::ComponentPeer& peer, SizeLimits limits);

}  // namespace plugin::standalone
