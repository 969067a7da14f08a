/*
 * Acts as the user and as a host on an X display, over one connection shared by all the functions
 * and opened on first use. Keys, buttons and motion go in through XTest; requests to the window
 * manager go out as Xlib calls or as client messages to the root window; readings come back from
 * properties, geometry and the root's pixels. Input and host-window functions end in XSync, so the
 * server has processed their requests on return. Requests to the window manager are only flushed:
 * the caller must wait for their effect itself.
 */
#include "x_input.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace qrn_test::x {
namespace {

// The first call opens the connection and later calls return the same one. A display that cannot
// be opened ends the program here, so callers use the result without a null check.
Display* display()
{
    static Display* const d = [] {
        Display* opened = XOpenDisplay(nullptr);
        if (opened == nullptr) {
            std::fprintf(stderr, "x_input: no X display (run under tests/window/own_display.sh)\n");
            std::abort();
        }
        return opened;
    }();
    return d;
}

// Goes from name to keysym to the keycode in the current keyboard mapping. A keycode stands for a
// key, not a character: where "a" and "A" share a key both give the same code, and a capital needs
// Shift held as well. A keysym that no key carries gives 0.
unsigned int codeOf(const char* name)
{
    const KeySym sym = XStringToKeysym(name);
    return XKeysymToKeycode(display(), sym);
}

// Xlib's default handler prints the error and exits the program; returning from this one lets the
// failed call report its failure to the caller instead.
int ignore(Display*, XErrorEvent*) { return 0; }

}  // namespace

// The handler belongs to the process, not to a connection: it replaces an earlier one and also
// covers connections that other libraries open. A lost connection is a different kind of error and
// still ends the program.
void tolerateErrors() { XSetErrorHandler(ignore); }

void minimise(unsigned long window)
{
    // Sends the window manager a request through the root window, so nothing happens when none is
    // running.
    XIconifyWindow(display(), static_cast<Window>(window), DefaultScreen(display()));
    XFlush(display());
}

namespace {

// The CARDINAL values of a window property, empty when it is not set.
std::vector<long> cardinals(Window window, const char* name)
{
    std::vector<long> values;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom atom = XInternAtom(display(), name, False);
    // The length counts 32-bit units, so at most the first 16 values are read. A request for a
    // window that no longer exists fails and leaves the list empty, provided the error handler
    // returns.
    if (XGetWindowProperty(display(), window, atom, 0, 16, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        // Xlib hands over format 32 data as an array of C longs, even where a long has 64 bits,
        // hence the cast to long and not to a 32-bit type. Other formats give an empty list.
        if (format == 32)
            for (unsigned long i = 0; i < count; ++i) values.push_back(reinterpret_cast<long*>(data)[i]);
        XFree(data);
    }
    return values;
}

}  // namespace

TextProperty textProperty(unsigned long window, const char* name)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    TextProperty result;
    const Atom atom = XInternAtom(display(), name, False);
    // 4096 units of 32 bits make up to 16384 bytes. With format 8 the count is in bytes, so it
    // serves directly as the string's length.
    if (XGetWindowProperty(display(), window, atom, 0, 4096, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && format == 8) {
        // Taking the length from the count keeps zero bytes inside the value, as in a property
        // holding several strings one after another.
        result.bytes.assign(reinterpret_cast<const char*>(data), count);
        if (char* typeName = XGetAtomName(display(), type)) {
            result.type = typeName;
            XFree(typeName);
        }
    }
    // Freed apart from the reading above, because a property of another format is skipped there
    // but its data was allocated all the same.
    if (data != nullptr)
        XFree(data);
    return result;
}

std::vector<unsigned long> clientWindows()
{
    std::vector<unsigned long> windows;
    for (const long id : cardinals(DefaultRootWindow(display()), "_NET_CLIENT_LIST"))
        windows.push_back(static_cast<unsigned long>(id));
    return windows;
}

SizeHints sizeHints(unsigned long window)
{
    SizeHints result;
    XSizeHints* hints = XAllocSizeHints();
    long supplied = 0;
    // The call gives 0 when the window has no such property, and the result keeps its defaults.
    // Otherwise the flags say which fields were set, so a field is copied only under its flag.
    if (hints != nullptr && XGetWMNormalHints(display(), static_cast<Window>(window), hints, &supplied) != 0) {
        if ((hints->flags & PMinSize) != 0) {
            result.minWidth = hints->min_width;
            result.minHeight = hints->min_height;
        }
        if ((hints->flags & PMaxSize) != 0) {
            result.maxWidth = hints->max_width;
            result.maxHeight = hints->max_height;
        }
        // USPosition marks a place the user chose; a place set by the program has a flag of its
        // own, PPosition, and does not count here.
        result.userPosition = (hints->flags & USPosition) != 0;
    }
    if (hints != nullptr)
        XFree(hints);
    return result;
}

bool windowManagerRunning()
{
    // The root's property names the window manager's check window, which names itself: a window
    // manager killed leaves the root's property behind, naming a window gone with its connection
    // (the next test's openbox was taken as running while it still started, and the first click on
    // a window shown meanwhile was lost).
    tolerateErrors();
    const auto check = cardinals(DefaultRootWindow(display()), "_NET_SUPPORTING_WM_CHECK");
    if (check.empty())
        return false;
    // When the window named by the root is gone, this request fails; the handler installed above
    // lets it pass and the list comes back empty, which reads as no window manager. That handler
    // stays in place after the call.
    const auto self = cardinals(static_cast<Window>(check[0]), "_NET_SUPPORTING_WM_CHECK");
    return !self.empty() && self[0] == check[0];
}

Framed framed(unsigned long window)
{
    Framed f;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display(), window, &attributes) == 0)
        return f;
    Window child = 0;
    // The attributes give a position relative to the parent, which is the frame once a window
    // manager has reparented the window. Translating the client's own 0, 0 to the root gives its
    // place on the screen. A client at 105, 130 with a left extent of 5 and a top one of 30 has
    // its frame's corner at 100, 100.
    XTranslateCoordinates(display(), window, DefaultRootWindow(display()), 0, 0, &f.x, &f.y, &child);
    f.width = attributes.width;
    f.height = attributes.height;
    const auto extents = cardinals(window, "_NET_FRAME_EXTENTS");
    if (extents.size() == 4) {
        f.left = static_cast<int>(extents[0]);
        f.right = static_cast<int>(extents[1]);
        f.top = static_cast<int>(extents[2]);
        f.bottom = static_cast<int>(extents[3]);
    }
    return f;
}

// Looks up all the codes before the first press, then sends the events. For Control_L, Shift_L, z
// the releases run z, Shift_L, Control_L, so the modifiers are still down when the letter goes up.
// The final sync waits for the server, not for the application to handle the keys.
void chord(std::initializer_list<const char*> keys)
{
    std::vector<unsigned int> codes;
    for (const char* name : keys) codes.push_back(codeOf(name));
    for (const auto code : codes) XTestFakeKeyEvent(display(), code, True, CurrentTime);
    for (auto it = codes.rbegin(); it != codes.rend(); ++it) XTestFakeKeyEvent(display(), *it, False, CurrentTime);
    XSync(display(), False);
}

void type(const char* letters)
{
    for (const char* c = letters; *c != '\0'; ++c) {
        // A letter is its own keysym name, which is what chord expects; a space or a comma has a
        // longer name and cannot be typed this way. Each key is released before the next, so a
        // doubled letter gives two strokes.
        const char name[2] = {*c, '\0'};
        chord({name});
    }
}

void moveTo(int x, int y)
{
    // Screen -1 means the one the pointer is on; x and y are absolute on its root window.
    XTestFakeMotionEvent(display(), -1, x, y, CurrentTime);
    XSync(display(), False);
}

void click(int x, int y)
{
    // Button events carry no position: they land where the pointer is, so the move must come
    // first.
    moveTo(x, y);
    XTestFakeButtonEvent(display(), 1, True, CurrentTime);
    XTestFakeButtonEvent(display(), 1, False, CurrentTime);
    XSync(display(), False);
}

// Presses at the start, moves in eighths and releases at the end. Multiplying before dividing
// makes the last step land exactly on the target: from 100 to 110, step 1 gives 100 + 10 / 8 = 101
// and step 8 gives 110.
void drag(int x0, int y0, int x1, int y1)
{
    moveTo(x0, y0);
    XTestFakeButtonEvent(display(), 1, True, CurrentTime);
    XSync(display(), False);
    // In steps, as a hand moves: a single jump may reach the window as one motion event only.
    for (int step = 1; step <= 8; ++step)
        XTestFakeMotionEvent(display(), -1, x0 + (x1 - x0) * step / 8, y0 + (y1 - y0) * step / 8, CurrentTime);
    XTestFakeButtonEvent(display(), 1, False, CurrentTime);
    XSync(display(), False);
}

void wheel(int clicks)
{
    // X reports the wheel as buttons 4 (up) and 5 (down), one press and release a click.
    const unsigned button = clicks < 0 ? 4 : 5;
    // The sign only picks the button and the size gives the count: -3 sends button 4 three times,
    // and 0 sends nothing.
    for (int i = 0; i < (clicks < 0 ? -clicks : clicks); ++i) {
        XTestFakeButtonEvent(display(), button, True, CurrentTime);
        XTestFakeButtonEvent(display(), button, False, CurrentTime);
    }
    XSync(display(), False);
}

std::vector<std::uint32_t> grab(int x, int y, int width, int height)
{
    std::vector<std::uint32_t> pixels;
    XSync(display(), False);
    XImage* image = XGetImage(display(), DefaultRootWindow(display()), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    // A rectangle reaching off the screen is an X error, and null comes back only if the handler
    // returns, so tolerateErrors must have been called before.
    if (image == nullptr)
        return pixels;
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            pixels.push_back(0xff000000u | static_cast<std::uint32_t>(XGetPixel(image, column, row) & 0xffffff));
    // Frees the pixel data together with the image structure.
    XDestroyImage(image);
    return pixels;
}

void windowSize(unsigned long window, int width, int height)
{
    // For a managed top-level window the server passes this on to the window manager, which may
    // adjust the size or apply it later; windowMove works the same way.
    XResizeWindow(display(), static_cast<Window>(window), static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFlush(display());
}

void windowMove(unsigned long window, int x, int y)
{
    XMoveWindow(display(), static_cast<Window>(window), x, y);
    XFlush(display());
}

void maximise(unsigned long window, bool on)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = static_cast<Window>(window);
    e.xclient.message_type = XInternAtom(display(), "_NET_WM_STATE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = on ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
    e.xclient.data.l[1] = static_cast<long>(XInternAtom(display(), "_NET_WM_STATE_MAXIMIZED_VERT", False));
    e.xclient.data.l[2] = static_cast<long>(XInternAtom(display(), "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    e.xclient.data.l[3] = 1;  // a normal application's request
    // The message goes to the root window with the masks a window manager listens on; the window
    // to change is named only inside the event. Both directions travel in one message, so they
    // change together.
    XSendEvent(display(), DefaultRootWindow(display()), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(display());
}

void activate(unsigned long window)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = static_cast<Window>(window);
    e.xclient.message_type = XInternAtom(display(), "_NET_ACTIVE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2;  // from a pager or a taskbar: no focus-stealing rule holds it back
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display(), DefaultRootWindow(display()), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(display());
}

// The first value comes to 0x2f00: bits 8 to 11 (0xf00) say that x, y, width and height are all
// given, 2 at bit 12 (0x2000) names the source, and the low byte 0 leaves the gravity to the
// window.
void moveResize(unsigned long window, int x, int y, int width, int height)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = static_cast<Window>(window);
    e.xclient.message_type = XInternAtom(display(), "_NET_MOVERESIZE_WINDOW", False);
    e.xclient.format = 32;
    // The window's own gravity, x, y, width and height given, from a pager or a tool (2).
    e.xclient.data.l[0] = (1L << 8) | (1L << 9) | (1L << 10) | (1L << 11) | (2L << 12);
    e.xclient.data.l[1] = x;
    e.xclient.data.l[2] = y;
    e.xclient.data.l[3] = width;
    e.xclient.data.l[4] = height;
    XSendEvent(display(), DefaultRootWindow(display()), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(display());
}

HostTopLevel makeHostWindow(int x, int y, int width, int height, int bar, std::uint32_t background)
{
    Display* d = display();
    HostTopLevel host;
    host.bar = bar;
    const auto w = static_cast<unsigned>(width);
    const auto h = static_cast<unsigned>(height);
    // The bar is added to the height asked for: 400 x 300 with a bar of 30 makes a 400 x 330
    // window, with the embedding window 400 x 300 at 0, 30.
    host.window = XCreateSimpleWindow(d, DefaultRootWindow(d), x, y, w, h + static_cast<unsigned>(bar), 0, 0,
                                      background);
    host.embedding = XCreateSimpleWindow(d, static_cast<Window>(host.window), 0, bar, w, h, 0, 0, background);
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = PMinSize;
    hints->min_width = width;
    hints->min_height = height + bar;
    // Set before the window is mapped, so that the window manager finds the minimum when it first
    // frames the window. No position flag is set, so it may choose the place itself.
    XSetWMNormalHints(d, static_cast<Window>(host.window), hints);
    XFree(hints);
    XMapWindow(d, static_cast<Window>(host.embedding));
    XMapWindow(d, static_cast<Window>(host.window));
    // Once the server has made the windows, their ids can be used over another connection, such as
    // the editor framework's own.
    XSync(d, False);
    return host;
}

Size askHostWindow(const HostTopLevel& host, int width, int height)
{
    Display* d = display();
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = PMinSize;
    hints->min_width = width;
    hints->min_height = height + host.bar;
    XSetWMNormalHints(d, static_cast<Window>(host.window), hints);
    XFree(hints);
    XWindowAttributes now{};
    XGetWindowAttributes(d, static_cast<Window>(host.embedding), &now);
    // Each axis grows on its own. With the embedding at 600 x 400 and a bar of 30, asking for 500
    // x 450 sets a minimum of 500 x 480, gives an embedding of 600 x 450 and a window of 600 x
    // 480.
    const Size grown{std::max(width, now.width), std::max(height, now.height)};
    const auto w = static_cast<unsigned>(grown.width);
    XResizeWindow(d, static_cast<Window>(host.embedding), w, static_cast<unsigned>(grown.height));
    XResizeWindow(d, static_cast<Window>(host.window), w, static_cast<unsigned>(grown.height + host.bar));
    XSync(d, False);
    return grown;
}

void placeEmbedding(const HostTopLevel& host, int x, int y, int width, int height)
{
    // The place is relative to the host's window and the bar is not added: y must be at least
    // host.bar to stay below it. The host's window keeps its size.
    XMoveResizeWindow(display(), static_cast<Window>(host.embedding), x, y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
    XSync(display(), False);
}

void destroyHostWindow(const HostTopLevel& host)
{
    // Takes the embedding window and whatever is still inside it along; the ids in `host` are dead
    // afterwards.
    XDestroyWindow(display(), static_cast<Window>(host.window));
    XSync(display(), False);
}

HandFramed frameByHand(int frameX, int frameY, int frameWidth, int frameHeight, int clientX, int clientY,
                       int clientWidth, int clientHeight, int bar, const std::vector<long>& extents)
{
    Display* d = display();
    const auto side = [](int v) { return static_cast<unsigned>(v); };
    XSetWindowAttributes unmanaged{};
    unmanaged.override_redirect = True;
    HandFramed framed;
    framed.frame = XCreateWindow(d, DefaultRootWindow(d), frameX, frameY, side(frameWidth), side(frameHeight), 0,
                                 CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect, &unmanaged);
    auto& host = framed.host;
    host.bar = bar;
    host.window = XCreateSimpleWindow(d, static_cast<Window>(framed.frame), clientX, clientY, side(clientWidth),
                                      side(clientHeight), 0, 0, 0);
    // Here the client height includes the bar, unlike the height makeHostWindow takes: 330 with a
    // bar of 30 leaves 300 for the embedding. It must be greater than the bar, as X refuses a
    // window of no height.
    host.embedding = XCreateSimpleWindow(d, static_cast<Window>(host.window), 0, bar, side(clientWidth),
                                         side(clientHeight - bar), 0, 0, 0);
    // An array of longs, because Xlib expects that for format 32 whatever the size of a long.
    const long normalState[2] = {1, 0};  // NormalState, no icon window
    const Atom state = XInternAtom(d, "WM_STATE", False);
    XChangeProperty(d, static_cast<Window>(host.window), state, state, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(normalState), 2);
    if (!extents.empty())
        XChangeProperty(d, static_cast<Window>(host.window), XInternAtom(d, "_NET_FRAME_EXTENTS", False), XA_CARDINAL,
                        32, PropModeReplace, reinterpret_cast<const unsigned char*>(extents.data()),
                        static_cast<int>(extents.size()));
    // Mapped from the inside out: nothing shows until the frame is mapped, and then all three
    // appear together.
    XMapWindow(d, static_cast<Window>(host.embedding));
    XMapWindow(d, static_cast<Window>(host.window));
    XMapWindow(d, static_cast<Window>(framed.frame));
    XSync(d, False);
    return framed;
}

void destroyHandFramed(const HandFramed& framed)
{
    // The host's window and its embedding are inside the frame and go with it, so
    // destroyHostWindow must not follow for the same host.
    XDestroyWindow(display(), static_cast<Window>(framed.frame));
    XSync(display(), False);
}

}  // namespace qrn_test::x
