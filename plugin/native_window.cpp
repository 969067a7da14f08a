// Through Xlib as JUCE loads it at run time (nothing more is linked), on a connection of the
// editor's own. X's headers come in only here and in the Standalone's window name.

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
// The event loop's own entry to a connection's reader (what a plug-in's wrapper calls for a host).
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

#include "plugin/native_window.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace plugin {

#if JUCE_LINUX || JUCE_BSD

WindowQueries::~WindowQueries()
{
    if (ownDisplay != nullptr)
        juce::X11Symbols::getInstance()->xCloseDisplay(static_cast<::Display*>(ownDisplay));
}

void* WindowQueries::connection()
{
    // Only where JUCE itself reaches a display, and the one it opened (it reads the same variable).
    if (juce::XWindowSystem::getInstance()->getDisplay() == nullptr)
        return nullptr;
    if (ownDisplay == nullptr && !openFailed) {
        const char* name = std::getenv("DISPLAY");
        ownDisplay = juce::X11Symbols::getInstance()->xOpenDisplay(name != nullptr && *name != '\0' ? name : ":0.0");
        openFailed = ownDisplay == nullptr;
    }
    return ownDisplay;
}

bool WindowQueries::viewable(juce::ComponentPeer& peer)
{
    const auto window = reinterpret_cast<::Window>(peer.getNativeHandle());
    auto* display = static_cast<::Display*>(window != 0 ? connection() : nullptr);
    if (display == nullptr)
        return true;
    ++questions;
    XWindowAttributes attributes{};
    if (juce::X11Symbols::getInstance()->xGetWindowAttributes(display, window, &attributes) == 0)
        return true;
    return attributes.map_state == IsViewable;
}

std::optional<NativeWindow> WindowQueries::nativeWindow(juce::ComponentPeer& peer)
{
    const auto window = reinterpret_cast<::Window>(peer.getNativeHandle());
    auto* display = static_cast<::Display*>(window != 0 ? connection() : nullptr);
    if (display == nullptr)
        return std::nullopt;
    ++questions;
    auto& x = *juce::X11Symbols::getInstance();
    const auto parentOf = [&](::Window w, ::Window& root) -> std::optional<::Window> {
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (x.xQueryTree(display, w, &root, &parent, &children, &count) == 0)
            return std::nullopt;
        if (children != nullptr)
            x.xFree(children);
        return parent;
    };
    const auto boundsOf = [&](::Window w) -> std::optional<juce::Rectangle<int>> {
        XWindowAttributes attributes;
        if (x.xGetWindowAttributes(display, w, &attributes) == 0)
            return std::nullopt;
        return juce::Rectangle<int>(attributes.x, attributes.y, attributes.width, attributes.height);
    };
    const auto sizeOf = [&](::Window w) -> std::optional<juce::Point<int>> {
        if (const auto bounds = boundsOf(w))
            return bounds->getBottomRight() - bounds->getPosition();
        return std::nullopt;
    };

    // Up from the peer's window to the root, the window below the root being the outermost.
    ::Window root = 0;
    const auto first = parentOf(window, root);
    if (!first)
        return std::nullopt;
    // A window's property named `atom`: its type (None where the window has none) and, where its
    // items are 32-bit, the first `count` of them.
    struct Property {
        ::Atom type = None;
        std::array<long, 4> items{};
        unsigned long read = 0;
    };
    const auto property = [&](::Window w, const char* atom, long count) {
        Property p;
        const ::Atom name = x.xInternAtom(display, atom, True);
        if (name == None)
            return p;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (x.xGetWindowProperty(display, w, name, 0, std::min<long>(count, 4), False, AnyPropertyType, &p.type,
                                 &format, &items, &after, &data) != Success)
            p.type = None;
        if (p.type != None && format == 32 && data != nullptr) {
            // Format 32 comes as longs, whatever their width.
            p.read = std::min<unsigned long>(items, p.items.size());
            std::copy_n(reinterpret_cast<const long*>(data), p.read, p.items.begin());
        }
        if (data != nullptr)
            x.xFree(data);
        return p;
    };
    // A top-level window the window manager reparented into its frame carries WM_STATE; a window
    // a host embedded in its own does not.
    const auto managed = [&](::Window w) { return property(w, "WM_STATE", 1).type != None; };
    // The frame the window manager announces around a window it manages: left, right, top, bottom.
    const auto frameExtents = [&](::Window w) -> std::optional<juce::BorderSize<int>> {
        const auto p = property(w, "_NET_FRAME_EXTENTS", 4);
        if (p.type != XA_CARDINAL || p.read != 4)
            return std::nullopt;
        const auto side = [](long e) { return static_cast<int>(std::clamp<long>(e, 0, 1 << 16)); };
        return juce::BorderSize<int>{side(p.items[2]), side(p.items[0]), side(p.items[3]), side(p.items[1])};
    };
    NativeWindow found;
    found.embedded = *first != root && !managed(window);
    if (found.embedded)
        if (const auto size = sizeOf(*first))
            found.embedder = *size;
    ::Window outer = window;
    ::Window inside = window;  // the window below the outermost on the way up
    for (auto parent = *first; parent != root && parent != 0;) {
        inside = outer;
        outer = parent;
        const auto next = parentOf(parent, root);
        if (!next)
            return std::nullopt;
        parent = *next;
    }
    int atX = 0, atY = 0;
    ::Window child = 0;
    if (x.xTranslateCoordinates(display, outer, root, 0, 0, &atX, &atY, &child) == 0)
        return std::nullopt;
    int innerX = 0, innerY = 0;
    if (x.xTranslateCoordinates(display, window, root, 0, 0, &innerX, &innerY, &child) == 0)
        return std::nullopt;
    const auto outerSize = sizeOf(outer);
    if (!outerSize)
        return std::nullopt;
    const double scale = peer.getPlatformScaleFactor() > 0.0 ? peer.getPlatformScaleFactor() : 1.0;
    const auto logical = [scale](int v) { return static_cast<int>(std::lround(v / scale)); };
    found.outer = {logical(atX), logical(atY), logical(outerSize->x), logical(outerSize->y)};
    found.inner = {logical(innerX), logical(innerY)};
    found.embedder = {logical(found.embedder.x), logical(found.embedder.y)};
    // The outermost window is the window manager's frame when the one inside it is a managed
    // top-level window: the frame is what surrounds that window.
    found.framed = inside != outer && managed(inside);
    if (!found.framed)
        return found;
    // The frame the window manager announces. Its geometry, read window by window, is not one
    // moment: while the host's window grows, openbox resizes its frame before the window inside,
    // and a frame read between the two was 31 px deeper below than it is (the editor shrank to
    // the room that left, then grew back).
    if (const auto extents = frameExtents(inside)) {
        found.manager = {logical(extents->getTop()), logical(extents->getLeft()), logical(extents->getBottom()),
                         logical(extents->getRight())};
    } else if (const auto client = boundsOf(inside)) {
        // A window manager that announces nothing: its frame as its windows lie.
        found.manager = {logical(client->getY()), logical(client->getX()),
                         logical(std::max(0, outerSize->y - client->getBottom())),
                         logical(std::max(0, outerSize->x - client->getRight()))};
    }
    return found;
}

void WindowQueries::handOverQueuedInput()
{
    const auto queued = [] {
        auto* shown = juce::XWindowSystem::getInstanceWithoutCreating();
        auto* display = shown != nullptr ? shown->getDisplay() : nullptr;
        if (display == nullptr)
            return -1;
        // After reading: a reply waited for through XCB leaves the events read with it in XCB's own
        // queue, which Xlib's count of what it queued does not see. The reading takes what is there
        // without waiting and asks the server nothing.
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        auto* x = juce::X11Symbols::getInstance();
        return x->xEventsQueued(display, QueuedAfterReading) > 0 ? x->xConnectionNumber(display) : -1;
    };
    if (queued() < 0)
        return;
    // As a message of its own: after whatever else runs in this turn of the loop, and never inside
    // a caller the input could delete. Making the socket readable instead (an event sent to oneself)
    // loses the race against the next request that reads it.
    juce::MessageManager::callAsync([queued] {
        if (const int fd = queued(); fd >= 0)
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(fd);
    });
}

#else

WindowQueries::~WindowQueries() = default;

void* WindowQueries::connection() { return nullptr; }

bool WindowQueries::viewable(juce::ComponentPeer&) { return true; }

std::optional<NativeWindow> WindowQueries::nativeWindow(juce::ComponentPeer&) { return std::nullopt; }

void WindowQueries::handOverQueuedInput() {}

#endif

}  // namespace plugin
