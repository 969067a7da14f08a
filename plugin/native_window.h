#pragma once

// Where an editor's window lies among the windows of the display, and whether it is shown, as the
// window system knows it: a host's window and the window manager's frame around it are no JUCE
// components, and JUCE says nothing of them.
//
// JUCE reads its X connection only when the connection's socket becomes readable, and then takes
// what Xlib queued. Any request that waits for a reply on that connection (a window's attributes,
// its parent, a property, a sync) makes Xlib read every event that came before the reply into its
// queue: the socket is empty again, and a key press or a click read that way waits, unhandled,
// until other traffic arrives, which at rest never comes. So an editor asks on a connection of its
// own, on which it selects no events; what the framework's own requests leave queued is handed to
// JUCE's reader (handOverQueuedInput).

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
    bool operator==(const NativeWindow&) const = default;
};

// One editor's connection to the X server, opened on first use and closed with it (one per editor:
// a host runs many instances in one process). Every question costs round trips: asked on events and
// at a low rate, never at every tick.
class WindowQueries {
public:
    WindowQueries() = default;
    ~WindowQueries();
    WindowQueries(const WindowQueries&) = delete;
    WindowQueries& operator=(const WindowQueries&) = delete;

    // Whether the window system maps the peer's window and every window it lies in (X11's
    // "viewable"): a minimised window is not, nor one a host closed around the editor without
    // destroying it, which JUCE's peer does not know. True off X11 and when it cannot be asked.
    bool viewable(juce::ComponentPeer& peer);

    // The peer's window among the display's windows; nothing off X11 or without a window.
    std::optional<NativeWindow> nativeWindow(juce::ComponentPeer& peer);

    // How many questions went to the server, for the tests: at rest, none.
    int questionCount() const { return questions; }

    // Events the framework's own requests read from JUCE's connection but left unhandled are taken
    // by JUCE's reader in the next turn of the message loop (never inside the caller, which the input
    // could delete). Costs no round trip; does nothing while none wait.
    static void handOverQueuedInput();

private:
    void* connection();  // Xlib's Display, null when it cannot be opened
    void* ownDisplay = nullptr;
    bool openFailed = false;
    int questions = 0;
};

}  // namespace plugin
