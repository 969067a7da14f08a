#pragma once

// A person's keyboard and mouse on the X display the test runs under, through XTest: the events
// reach the windows as real ones do, through the X server and its focus, not by calling a view's
// handler. And the person's eyes: what the screen shows. Kept apart from JUCE's headers, which
// X's macros (KeyPress, None) would break.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace qrn_test::x {

// Lets a failed X request pass as a window manager's absence makes some (JUCE asks for atoms only a
// window manager creates). A host or JUCE's own application installs such a handler; a test
// program must do it itself, before the first window.
void tolerateErrors();

// True once a window manager announces itself on the display (_NET_SUPPORTING_WM_CHECK).
bool windowManagerRunning();

// A top-level window as the window system shows it: its client area on the root window and the
// frame the window manager draws around it (_NET_FRAME_EXTENTS; zeros when none is announced).
struct Framed {
    int x = 0, y = 0, width = 0, height = 0;
    int left = 0, right = 0, top = 0, bottom = 0;
};
// `window` is the X window id (a JUCE peer's native handle).
Framed framed(unsigned long window);

// The top-level windows the window manager manages (_NET_CLIENT_LIST), oldest first.
std::vector<unsigned long> clientWindows();

// Asks the window manager to minimise a top-level window, as its title bar's button does.
void minimise(unsigned long window);

// A window's text property as the window manager reads it: its bytes and the name of its type
// ("UTF8_STRING", "STRING"); both empty when the window has no such property.
struct TextProperty {
    std::string bytes;
    std::string type;
};
TextProperty textProperty(unsigned long window, const char* name);

// A window's size hints as the window manager reads them (WM_NORMAL_HINTS): its minimum and maximum
// size (zeros where the hints hold none) and whether its place is the user's.
struct SizeHints {
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    bool userPosition = false;
};
SizeHints sizeHints(unsigned long window);

// Presses the keys in order, then releases them in reverse: {"Control_L", "Shift_L", "z"}. Names
// are X keysym names.
void chord(std::initializer_list<const char*> keys);
// Types lower-case letters, one key each.
void type(const char* letters);
void moveTo(int x, int y);
// A left click at a screen point.
void click(int x, int y);
// A left-button drag from one screen point to another.
void drag(int x0, int y0, int x1, int y1);
// Turns the mouse wheel where the pointer is: clicks above 0 towards the user (the page goes
// down), below 0 away.
void wheel(int clicks);

// What a window manager is asked by a client or a tool (xdotool windowsize, windowmove, a
// maximise): the window's size, its place (the frame's top left), its maximised state.
void windowSize(unsigned long window, int width, int height);
void windowMove(unsigned long window, int x, int y);
void maximise(unsigned long window, bool on);
// Asks the window manager to give a top-level window the focus, as a taskbar does.
void activate(unsigned long window);
// A tool's move and size of a window's frame at once (_NET_MOVERESIZE_WINDOW, as wmctrl -e and
// the snaps of a desktop's tools ask it): the frame's top left, the window's size.
void moveResize(unsigned long window, int x, int y, int width, int height);

// A host's own top-level window for a plug-in's editor, as Ardour makes one: a window the window
// manager frames, the host's bar `bar` px high at its top, and below it the child window the
// editor's window is embedded in (`embedding`, its X id for the framework's native parent). Both
// are painted `background` (0xRRGGBB) where no editor covers them.
struct HostTopLevel {
    unsigned long window = 0, embedding = 0;
    int bar = 0;
};
HostTopLevel makeHostWindow(int x, int y, int width, int height, int bar, std::uint32_t background);
// The editor asks the host for `width` x `height`. The host takes it, with its bar, as its
// window's minimum (the window manager then keeps the window whole, and the user cannot drag it
// smaller) and grows its window to it, but never shrinks it: Ardour's window, as any GTK window,
// keeps its size when what it holds asks for less. Gives the embedding window's new size.
struct Size {
    int width = 0, height = 0;
};
Size askHostWindow(const HostTopLevel& host, int width, int height);
// The host places its embedding window in its own (a host laying its window out).
void placeEmbedding(const HostTopLevel& host, int x, int y, int width, int height);
void destroyHostWindow(const HostTopLevel& host);

// A host's window framed by hand, as a window manager frames one, caught at one moment: the frame
// at `frameX`, `frameY` on the root, `frameWidth` x `frameHeight`, the host's window inside it at
// `clientX`, `clientY`, `clientWidth` x `clientHeight` with WM_STATE (a managed window), and the
// frame announced as `extents` (_NET_FRAME_EXTENTS: left, right, top, bottom; none when empty).
// The frame is override-redirect: a window manager running on the display leaves it alone. The
// host's bar and embedding window as makeHostWindow's.
struct HandFramed {
    unsigned long frame = 0;
    HostTopLevel host;
};
HandFramed frameByHand(int frameX, int frameY, int frameWidth, int frameHeight, int clientX, int clientY,
                       int clientWidth, int clientHeight, int bar, const std::vector<long>& extents);
void destroyHandFramed(const HandFramed& framed);

// What the screen shows in a rectangle, as the X server holds it (every window's last paint):
// opaque RGB pixels 0xffRRGGBB, row after row. Empty when the rectangle lies off the screen.
std::vector<std::uint32_t> grab(int x, int y, int width, int height);

}  // namespace qrn_test::x
