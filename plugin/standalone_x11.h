#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace plugin::standalone {

// Gives the window's name to the window manager as UTF-8 (_NET_WM_NAME and _NET_WM_ICON_NAME):
// JUCE writes only WM_NAME, which window managers may read in another encoding, losing the
// em dash of "<file>.quarnel — Quarnel". Does nothing off X11.
void setUtf8WindowName(juce::ComponentPeer& peer, const juce::String& name);

}  // namespace plugin::standalone
