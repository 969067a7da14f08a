// Through JUCE's own connection to the X server (JUCE loads Xlib at run time: nothing more is
// linked). X's headers come in only here and in the Standalone's window name.

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "plugin/window_viewable.h"

namespace plugin {

bool windowViewable(juce::ComponentPeer& peer)
{
#if JUCE_LINUX || JUCE_BSD
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    const auto window = reinterpret_cast<::Window>(peer.getNativeHandle());
    if (display == nullptr || window == 0)
        return true;
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    XWindowAttributes attributes{};
    if (juce::X11Symbols::getInstance()->xGetWindowAttributes(display, window, &attributes) == 0)
        return true;
    return attributes.map_state == IsViewable;
#else
    juce::ignoreUnused(peer);
    return true;
#endif
}

}  // namespace plugin
