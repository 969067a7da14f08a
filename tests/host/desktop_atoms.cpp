// Kept apart from the test's JUCE code: Xlib's macros (None, Bool, Status) clash with JUCE's names.

#include <X11/Xlib.h>

namespace qrn_test {

// A bare Xvfb runs no window manager, so the atoms a window manager defines do not exist yet;
// JUCE's windows look some of them up without creating them and then use them (WM_STATE: the
// X server answers BadAtom and Xlib ends the program). A host runs under a window manager: the
// atoms are created here as one would, once, before JUCE opens its display. The connection stays
// open until the program ends: Xvfb resets, and forgets the atoms, when its last client leaves.
void createWindowManagerAtoms()
{
    static Display* const display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return;
    const char* const names[] = {
        "WM_STATE",
        "WM_PROTOCOLS",
        "WM_TAKE_FOCUS",
        "WM_DELETE_WINDOW",
        "WM_CHANGE_STATE",
        "_NET_WM_PING",
        "_NET_WM_STATE",
        "_NET_WM_STATE_HIDDEN",
        "_NET_WM_WINDOW_TYPE",
        "_NET_WM_WINDOW_TYPE_NORMAL",
        "_NET_FRAME_EXTENTS",
        "_NET_WORKAREA",
        "_MOTIF_WM_HINTS",
    };
    for (const char* name : names) XInternAtom(display, name, False);
    XSync(display, False);
}

}  // namespace qrn_test
