#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace plugin {

// Whether the window system maps the peer's window and every window it lies in (X11's
// "viewable"): a host that closes the editor's window without destroying the editor unmaps its own
// window around it, which JUCE's peer does not know. True off X11 and when it cannot be asked.
bool windowViewable(juce::ComponentPeer& peer);

}  // namespace plugin
