// Through Xlib as JUCE loads it at run time (nothing more is linked). X's headers come in only here
// and in the Standalone's window name.

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

#if JUCE_LINUX || JUCE_BSD
// The event loop's own entry to a connection's reader (what a plug-in's wrapper calls for a host).
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

#include "plugin/window_viewable.h"

namespace plugin {

#if JUCE_LINUX || JUCE_BSD

WindowWatch::~WindowWatch()
{
    if (ownDisplay != nullptr)
        juce::X11Symbols::getInstance()->xCloseDisplay(static_cast<::Display*>(ownDisplay));
}

bool WindowWatch::viewable(juce::ComponentPeer& peer)
{
    const auto window = reinterpret_cast<::Window>(peer.getNativeHandle());
    if (window == 0 || juce::XWindowSystem::getInstance()->getDisplay() == nullptr)
        return true;
    auto* x = juce::X11Symbols::getInstance();
    if (ownDisplay == nullptr && !openFailed) {
        // The display JUCE opened (it reads the same variable).
        const char* name = std::getenv("DISPLAY");
        ownDisplay = x->xOpenDisplay(name != nullptr && *name != '\0' ? name : ":0.0");
        openFailed = ownDisplay == nullptr;
    }
    if (ownDisplay == nullptr)
        return true;
    XWindowAttributes attributes{};
    if (x->xGetWindowAttributes(static_cast<::Display*>(ownDisplay), window, &attributes) == 0)
        return true;
    return attributes.map_state == IsViewable;
}

void WindowWatch::handOverQueuedInput(juce::ComponentPeer&)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (display == nullptr)
        return;
    auto* x = juce::X11Symbols::getInstance();
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        if (x->xEventsQueued(display, QueuedAlready) == 0)
            return;
    }
    // JUCE's own reader of the connection takes them, as a message of its own: after whatever else
    // runs in this turn of the loop (another timer may ask the server too), and never inside a caller
    // that the input could delete. Making the socket readable instead (an event sent to oneself)
    // loses the race against the next question that reads it.
    juce::MessageManager::callAsync([] {
        auto* shown = juce::XWindowSystem::getInstanceWithoutCreating();
        auto* connection = shown != nullptr ? shown->getDisplay() : nullptr;
        if (connection == nullptr)
            return;
        auto* symbols = juce::X11Symbols::getInstance();
        int fd = -1;
        {
            const juce::XWindowSystemUtilities::ScopedXLock lock;
            if (symbols->xEventsQueued(connection, QueuedAlready) == 0)
                return;
            fd = symbols->xConnectionNumber(connection);
        }
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(fd);
    });
}

#else

WindowWatch::~WindowWatch() = default;

bool WindowWatch::viewable(juce::ComponentPeer&) { return true; }

void WindowWatch::handOverQueuedInput(juce::ComponentPeer&) {}

#endif

}  // namespace plugin
