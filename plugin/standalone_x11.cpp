// The window's name for window managers, as UTF-8, through JUCE's own connection to the X server
// (JUCE loads Xlib at run time: nothing more is linked). X's headers come in only here.

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "plugin/standalone_x11.h"
#include "plugin/native_window.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace plugin::standalone {

#if JUCE_LINUX || JUCE_BSD
namespace {

// The X connection and the window of a peer; either is null (0) before the peer has its window.
std::pair<::Display*, ::Window> nativeWindow(juce::ComponentPeer& peer)
{
    return {juce::XWindowSystem::getInstance()->getDisplay(), reinterpret_cast<::Window>(peer.getNativeHandle())};
}

}  // namespace
#endif

void setUtf8WindowName(juce::ComponentPeer& peer, const juce::String& name)
{
#if JUCE_LINUX || JUCE_BSD
    const auto [display, window] = nativeWindow(peer);
    if (display == nullptr || window == 0)
        return;
    auto& x = *juce::X11Symbols::getInstance();
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        const ::Atom utf8 = x.xInternAtom(display, "UTF8_STRING", False);
        const char* bytes = name.toRawUTF8();
        const int length = static_cast<int>(std::strlen(bytes));
        for (const char* property : {"_NET_WM_NAME", "_NET_WM_ICON_NAME"})
            x.xChangeProperty(display, window, x.xInternAtom(display, property, False), utf8, 8, PropModeReplace,
                              reinterpret_cast<const unsigned char*>(bytes), length);
        x.xFlush(display);
    }
    // The atoms' round trips read whatever input had come for JUCE (the window manager's answer to
    // a window just shown, a click) into Xlib's queue, where JUCE would not look for it.
    WindowQueries::handOverQueuedInput();
#else
    juce::ignoreUnused(peer, name);
#endif
}

void publishSizeLimits(juce::ComponentPeer& peer, SizeLimits limits)
{
#if JUCE_LINUX || JUCE_BSD
    const auto [display, window] = nativeWindow(peer);
    if (display == nullptr || window == 0)
        return;
    auto& x = *juce::X11Symbols::getInstance();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* hints = x.xAllocSizeHints();
    if (hints == nullptr)
        return;
    // The framework's window pixels are the X server's times the platform's scale.
    const double scale = peer.getPlatformScaleFactor();
    const auto physical = [scale](int v) { return std::max(1, static_cast<int>(std::lround(v * scale))); };
    const auto bounds = peer.getBounds();
    hints->flags = USSize | USPosition;
    hints->x = physical(bounds.getX());
    hints->y = physical(bounds.getY());
    hints->width = physical(bounds.getWidth());
    hints->height = physical(bounds.getHeight());
    if (limits.minWidth > 0 && limits.minHeight > 0) {
        hints->flags |= PMinSize;
        hints->min_width = physical(limits.minWidth);
        hints->min_height = physical(limits.minHeight);
    }
    if (limits.maxWidth > 0 && limits.maxHeight > 0) {
        hints->flags |= PMaxSize;
        hints->max_width = std::max(hints->min_width, physical(limits.maxWidth));
        hints->max_height = std::max(hints->min_height, physical(limits.maxHeight));
    }
    x.xSetWMNormalHints(display, window, hints);
    x.xFree(hints);
    x.xFlush(display);
#else
    juce::ignoreUnused(peer, limits);
#endif
}

}  // namespace plugin::standalone
