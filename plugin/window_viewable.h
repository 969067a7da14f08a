#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace plugin {

// What an editor asks the window system about its window, without stealing JUCE's input.
//
// JUCE reads its X connection only when the connection's socket becomes readable, and then takes
// what Xlib queued. Any request that waits for a reply on that connection (a window's attributes,
// the pointer, a sync) makes Xlib read every event that came before the reply into its queue: the
// socket is empty again, and a key press or a click read that way waits, unhandled, until other
// traffic arrives. A painting editor brings such traffic many times a second; one at rest does not.
// So the editor asks on a connection of its own, on which it selects no events, and hands JUCE any
// events that others' requests left queued.
class WindowWatch {
public:
    WindowWatch() = default;
    ~WindowWatch();
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    // Whether the window system maps the peer's window and every window it lies in (X11's
    // "viewable"): a host that closes the editor's window without destroying the editor unmaps its
    // own window around it, which JUCE's peer does not know. True off X11 and when it cannot be
    // asked.
    bool viewable(juce::ComponentPeer& peer);

    // Events already read from JUCE's connection but not handled make the connection readable
    // again (an event sent to the peer's own window, which JUCE ignores), so that JUCE takes them
    // now. Costs no round trip; does nothing while none wait.
    static void handOverQueuedInput(juce::ComponentPeer& peer);

private:
    void* ownDisplay = nullptr;  // Xlib's Display, opened on first use
    bool openFailed = false;
};

}  // namespace plugin
