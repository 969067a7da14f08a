#include "plugin/editor_window.h"

#include "ui/window_place.h"

#include <cmath>

namespace plugin {
namespace {

// The window system is asked whether the window is mapped every this many display ticks (about
// four times a second), and at every watch.
constexpr int kViewableEvery = 8;

// What a host's window is taken to put around the editor before it shows, when it cannot be
// measured: a title bar and a host's bar above, borders and a window manager's handle below
// (Ardour under openbox puts 54 px above and 5 below). A host's window grows to the size the
// editor asks but never shrinks to it (Ardour's keeps the size it was made at): made at a size the
// measured room no longer holds, it stayed larger than the screen. Taken too large, the window is
// made a little smaller and grows to the room once shown.
const juce::BorderSize<int> kUnshownHostFrame{80, 2, 10, 2};

// How long a host is given to take the size the editor asked of its window before the window is
// filled as it is (Ardour's grows through the window manager, some turns of its loop later).
constexpr juce::uint32 kHostAnswerMs = 500;

bool visibleUpToTheWindow(const juce::Component& editor)
{
    for (const juce::Component* c = &editor; c != nullptr; c = c->getParentComponent())
        if (!c->isVisible())
            return false;
    return true;
}

}  // namespace

ui::OnScreen WindowWatch::onScreen(const juce::Component& editor, bool awake, bool ownWindow)
{
    ui::OnScreen screen;
    auto* peer = visibleUpToTheWindow(editor) ? editor.getPeer() : nullptr;
    if (peer == nullptr) {
        viewableAge = 0;
        return screen;
    }
    screen.showing = true;
    if (!awake || viewableAge <= 0) {
        viewable = queries.viewable(*peer);
        if (viewable)
            askNative(editor, ownWindow);
        viewableAge = kViewableEvery;
    }
    --viewableAge;
    screen.viewable = viewable;
    return screen;
}

void WindowWatch::askNative(const juce::Component& editor, bool ownWindow)
{
    auto* peer = editor.getPeer();
    const bool needed = peer != nullptr && (!peer->getFrameSizeIfPresent() || !ownWindow);
    nativeWindow = needed ? queries.nativeWindow(*peer) : std::nullopt;
}

bool WindowWatch::shown(const juce::Component& editor) const
{
    return visibleUpToTheWindow(editor) && editor.getPeer() != nullptr && viewable;
}

bool WindowWatch::roomMayHaveChanged(const juce::Component& editor)
{
    RoomInputs now;
    const auto* top = editor.getTopLevelComponent();
    now.window = top->getScreenBounds();
    // Shown or not, as far as known without the window system; a window shown again after a
    // minimise is taken afresh by the display's catch-up.
    now.shown = top->isOnDesktop() && top->isVisible();
    now.inset = top->getLocalPoint(&editor, juce::Point<int>());
    if (auto* peer = top->getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent()) {
            now.frame = *frame;
            now.framed = true;
        }
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(now.window))
        now.userArea = display->userArea;
    now.viewable = viewable;
    now.native = nativeWindow;
    if (roomInputs == now)
        return false;
    roomInputs = now;
    ++checks;
    return true;
}

void TopWindow::follow(const juce::Component& editor)
{
    auto* top = editor.getTopLevelComponent();
    follow(top == &editor ? nullptr : top);
}

void TopWindow::follow(juce::Component* top)
{
    if (top == window.getComponent())
        return;
    if (window != nullptr) {
        window->removeKeyListener(this);
        window->removeComponentListener(this);
    }
    window = top;
    if (top != nullptr) {
        top->addKeyListener(this);
        top->addComponentListener(this);
    }
}

void TopWindow::componentMovedOrResized(juce::Component&, bool moved, bool)
{
    if (!moved)
        return;
    pending = true;
    movedAt = juce::Time::getMillisecondCounter();
}

EditorWindow::EditorWindow(juce::Component& component, Hooks given)
    : editor(component),
      hooks(std::move(given)),
      topWindow([this](const juce::KeyPress& key) { return hooks.keys != nullptr && hooks.keys(key); }),
      clock([this](bool on) {
          if (hooks.keepsHouse)
              hooks.keepsHouse(on);
      })
{
}

void EditorWindow::open(juce::Point<double> chosen, int scrollBar)
{
    window.input.scrollBar = scrollBar;
    auto opened = event(ui::WindowEvent::Kind::opened);
    opened.chosen = chosen;
    follow(opened);
}

void EditorWindow::start()
{
    clock.attach(editor, [this] {
        if (clock.stepAtBlank(gate.awake, juce::Time::getMillisecondCounterHiRes()))
            displayStep(true);
    });
}

ui::WindowEvent EditorWindow::event(ui::WindowEvent::Kind kind)
{
    watch.askNative(editor, inOwnWindow());
    ui::WindowEvent e;
    e.kind = kind;
    e.size = {editor.getWidth(), editor.getHeight()};
    e.zoom = hooks.askedZoom ? hooks.askedZoom() : 100;
    if (hooks.layoutInput)
        e.layout = hooks.layoutInput();
    e.screen = screenPlace();
    return e;
}

void EditorWindow::follow(ui::WindowEvent e)
{
    ++relayouts;
    const auto next = ui::step(window, e);
    window = next.state;
    const auto& effects = next.effects;
    {
        const auto own = topWindow.sizing();
        if (effects.limits && hooks.setLimits)
            hooks.setLimits(window.inForce);
        if (effects.resize && (editor.getWidth() != effects.resize->x || editor.getHeight() != effects.resize->y))
            editor.setSize(effects.resize->x, effects.resize->y);
    }
    if (effects.limits && hooks.limitsChanged)
        hooks.limitsChanged();
    if (effects.place)
        topWindow.placeWanted();
    if (effects.lookAgain)
        topWindow.lookAgain(juce::Time::getMillisecondCounter(), kHostAnswerMs);
    if (effects.store && hooks.store)
        hooks.store(ui::storedSize(window));
    // A window that did not take the size (held by a host's wrapper, or by the limits) is laid out
    // as it is.
    if (editor.getWidth() != window.window.x || editor.getHeight() != window.window.y) {
        follow(event(ui::WindowEvent::Kind::host));
        return;
    }
    if (hooks.layOut)
        hooks.layOut(window.shown);
}

void EditorWindow::sized(bool gripHeld, bool constructing)
{
    if (const auto kind = ui::sizeEvent({topWindow.sizingItself(), constructing, gripHeld, inOwnWindow()}))
        follow(event(*kind));
    if (constructing)
        return;
    topWindow.placeWanted();
    // The window around the editor takes the new size after this call returns.
    juce::MessageManager::callAsync([self = juce::WeakReference<EditorWindow>(this)] {
        if (self != nullptr)
            self->keepOnScreen();
    });
}

void EditorWindow::gripReleased()
{
    // A host may keep its window at another size than the one dragged without a word to the
    // editor (Qtractor keeps its window's first size as its minimum, and leaves the editor's own
    // window as the drag left it): the editor fills the host's window as it now is, and that size,
    // the one shown, is kept.
    if (inOwnWindow())
        return;
    auto seen = event(ui::WindowEvent::Kind::hostWindow);
    seen.size = hostWindowSize();
    seen.late = true;
    if (seen.size.x > 0)
        follow(seen);
}

void EditorWindow::hierarchyChanged(bool constructing)
{
    // A new window around the editor leaves it a different room on the screen.
    if (!constructing)
        follow(event(ui::WindowEvent::Kind::screen));
    topWindow.placeWanted();
    topWindow.follow(editor);
}

void EditorWindow::tick()
{
    // The window's place changed under it (the window manager framed it after it opened, the
    // Standalone's notice came or went, it moved to another display), or the host's window around
    // it is not its size (a window reopened or restored at the host's size). Looked at only when
    // something they follow changed, known without asking the window system at this tick; only
    // until the window manager framed the window (a moment after it opens) are the windows around
    // it asked at every tick.
    if (auto* peer = editor.getPeer();
        peer != nullptr && shown() && (inOwnWindow() ? !peer->getFrameSizeIfPresent() : !hostWindowSettled()))
        watch.askNative(editor, inOwnWindow());
    if (watch.roomMayHaveChanged(editor)) {
        // A window moved on the screen shows another part of itself: an open panel dims that part.
        if (hooks.placePanels)
            hooks.placePanels();
        if (!(screenPlace() == window.input.screen))
            follow(event(ui::WindowEvent::Kind::screen));
        if (const auto host = hostWindowSize(); host != window.hostWindow) {
            auto seen = event(ui::WindowEvent::Kind::hostWindow);
            seen.size = host;
            follow(seen);
        }
    }
    // A host's window that has not taken the size asked of it by now is the host's answer; the
    // editor's own window is judged as it is now (the step says what it awaited).
    if (topWindow.lookAgainDue(juce::Time::getMillisecondCounter())) {
        if (inOwnWindow()) {
            auto seen = event(ui::WindowEvent::Kind::windowManager);
            seen.late = true;
            follow(seen);
        } else {
            auto seen = event(ui::WindowEvent::Kind::hostWindow);
            seen.size = hostWindowSize();
            seen.late = true;
            if (seen.size.x > 0 && seen.size != window.window)
                follow(seen);
        }
    }
    if (topWindow.placeDue(juce::Time::getMillisecondCounter()))
        keepOnScreen();
}

juce::Rectangle<int> EditorWindow::ownWindowBounds() const
{
    const auto* own = dynamic_cast<const juce::ResizableWindow*>(editor.getTopLevelComponent());
    return own != nullptr ? own->getBounds() : juce::Rectangle<int>();
}

bool EditorWindow::placeAfterZoom(juce::Rectangle<int> before)
{
    auto* own = dynamic_cast<juce::ResizableWindow*>(editor.getTopLevelComponent());
    if (own == nullptr || !own->isOnDesktop() ||
        (own->getWidth() == before.getWidth() && own->getHeight() == before.getHeight()))
        return false;
    const auto* display = windowDisplay();
    if (display == nullptr)
        return false;
    ui::PlaceAsk zoomed;
    zoomed.why = ui::PlaceAsk::Why::zoomed;
    zoomed.window = before;
    zoomed.size = {own->getWidth(), own->getHeight()};
    if (auto* peer = own->getPeer())
        if (const auto known = peer->getFrameSizeIfPresent())
            zoomed.frame = *known;
    zoomed.userArea = display->userArea;
    own->setTopLeftPosition(ui::windowPlace(zoomed).getPosition());
    return true;
}

void EditorWindow::keepOnScreen()
{
    auto* own = dynamic_cast<juce::ResizableWindow*>(editor.getTopLevelComponent());
    if (own == nullptr) {
        topWindow.placed();  // a host's window: the host places it
        return;
    }
    if (!own->isOnDesktop() || !shown())
        return;
    auto* peer = own->getPeer();
    if (peer == nullptr)
        return;
    // Until the window manager has framed the window, its title bar's height is unknown: the
    // window is placed at a later tick.
    const auto frame = peer->getFrameSizeIfPresent();
    if (!frame)
        return;
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(own->getBounds());
    if (display == nullptr)
        return;
    topWindow.placed();
    ui::PlaceAsk moved;
    moved.why = ui::PlaceAsk::Why::moved;
    moved.window = own->getBounds();
    moved.frame = *frame;
    moved.userArea = display->userArea;
    const auto at = ui::windowPlace(moved).getPosition();
    if (at != own->getPosition())
        own->setTopLeftPosition(at);
}

void EditorWindow::watchStep()
{
    if (clock.watchSteps(gate.awake, juce::Time::getMillisecondCounterHiRes())) {
        // Running without blanks: the processor's own timer keeps its house meanwhile.
        clock.releaseHouse();
        displayStep(false);
    }
}

void EditorWindow::displayStep(bool atVBlank)
{
    clock.stepping();
    // Whatever the framework's own requests on its X connection left queued there since the last
    // step (its focus checks, a window shown) JUCE takes now rather than at the next paint, which
    // at rest never comes.
    const juce::ScopeGuard handOver{[] { WindowQueries::handOverQueuedInput(); }};
    const auto next = ui::displayTick(watch.onScreen(editor, gate.awake, inOwnWindow()), gate.awake);
    if (!next.awake) {
        if (gate.awake) {
            gate.awake = false;
            clock.releaseHouse();
        }
        if (hooks.stopped)
            hooks.stopped();
        return;
    }
    if (next.catchUp) {
        gate.awake = true;
        if (hooks.caughtUp)
            hooks.caughtUp();
        // The room on the screen is worked out again.
        watch.forgetRoom();
    }
    if (atVBlank)
        clock.claimHouse();
    clock.ticked(juce::Time::getMillisecondCounterHiRes());
    if (hooks.tick)
        hooks.tick();
}

const juce::Displays::Display* EditorWindow::windowDisplay() const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const juce::Displays::Display* best = displays.getPrimaryDisplay();
    if (best == nullptr || !shown())
        return best;
    // The display that holds most of the window; on a tie the later one.
    const auto screen = editor.getScreenBounds();
    int bestArea = -1;
    for (const auto& display : displays.displays) {
        const auto overlap = display.totalArea.getIntersection(screen);
        const int area = overlap.getWidth() * overlap.getHeight();
        if (area >= bestArea) {
            bestArea = area;
            best = &display;
        }
    }
    return best;
}

bool EditorWindow::hostWindowSettled() const
{
    const auto& native = watch.native();
    return native && native->framed && !ui::passingHostSize(native->embedder, window.inForce);
}

ui::ScreenPlace EditorWindow::screenPlace() const
{
    const auto& native = watch.native();
    ui::ScreenPlace place;
    const auto* display = windowDisplay();
    if (display == nullptr)
        return place;
    place.userArea = display->userArea;
    // What lies around the editor in its window (the Standalone's title and banner, a host's
    // wrapper), read from the editor's place in its window, not from their sizes: while the editor
    // resizes, the window still has its old size. The border right and below is taken as wide as
    // the one on the left.
    const auto* top = editor.getTopLevelComponent();
    if (top != nullptr && top != &editor) {
        const auto inset = top->getLocalPoint(&editor, juce::Point<int>());
        place.banner = {std::max(0, inset.y), std::max(0, inset.x), std::max(0, inset.x), std::max(0, inset.x)};
    }
    const bool hostsWindow = top != nullptr && top != &editor &&
                             dynamic_cast<const juce::ResizableWindow*>(top) == nullptr;
    auto* peer = editor.getPeer();
    if (hostsWindow) {
        // What the host and the window manager draw around the editor's window, measured from the
        // outermost window on the screen (a host's bar above the editor made a window 827 px high
        // of an editor fitted to a 768 px screen); guessed until the window manager has framed
        // the host's window (a title bar missed while it maps it stays) and the host has laid it
        // out (ui::passingHostSize). The framework's frame of a window embedded in a host's is
        // known at once and empty, so the measure comes first.
        place.frame = kUnshownHostFrame;
        if (native && native->embedded && hostWindowSettled() && shown()) {
            const auto inner = native->inner;
            const int left = std::max(0, inner.x - native->outer.getX());
            // Right and below, the host's border as wide as on the left, then the window manager's.
            const int border = std::max(0, left - native->manager.getLeft());
            place.frame = {std::max(0, inner.y - native->outer.getY()), left, native->manager.getBottom() + border,
                           native->manager.getRight() + border};
        } else if (native && !native->embedded && peer != nullptr) {
            // A host's component on the desktop of its own.
            if (const auto frame = peer->getFrameSizeIfPresent())
                place.frame = *frame;
            else
                place.frame = {};
        }
    } else if (peer != nullptr) {
        if (const auto frame = peer->getFrameSizeIfPresent())  // unknown until framed
            place.frame = *frame;
    }
    // A host's window is the host's to place, with its own bars above the editor; the
    // Standalone's window is moved onto the screen instead (keepOnScreen).
    place.movable = !hostsWindow && (!shown() || dynamic_cast<const juce::ResizableWindow*>(top) != nullptr);
    return place;
}

bool EditorWindow::inOwnWindow() const
{
    // Known from the start, before the window shows: a host's wrapper holds the editor from then.
    return editor.getParentComponent() == nullptr ||
           dynamic_cast<const juce::ResizableWindow*>(editor.getTopLevelComponent()) != nullptr;
}

juce::Point<int> EditorWindow::hostWindowSize() const
{
    const auto& native = watch.native();
    auto* top = editor.getTopLevelComponent();
    if (top == &editor || inOwnWindow() || !shown())
        return {};
    // The window a host embedded the editor's window in (a plug-in wrapper's window inside the
    // host's), else the host's window the editor lies in, less what lies around the editor there.
    juce::Point<int> size{top->getWidth(), top->getHeight()};
    if (native && native->embedded)
        size = native->embedder;
    const auto inset = top->getLocalPoint(&editor, juce::Point<int>());
    return {size.x - std::max(0, inset.x) * 2, size.y - std::max(0, inset.y) - std::max(0, inset.x)};
}

juce::Rectangle<int> EditorWindow::visiblePart() const
{
    const auto& native = watch.native();
    auto part = editor.getLocalBounds();
    if (shown())
        if (const auto* display = windowDisplay()) {
            // In a host's window the framework's idea of the editor's place lags behind the window
            // manager's moves of the frame around it: the window system's own place of the peer's
            // window, as last asked, says by how much.
            auto area = display->userArea;
            if (native && native->embedded)
                if (const auto* top = editor.getTopLevelComponent(); top->getPeer() != nullptr) {
                    const auto lag = native->inner - top->getScreenPosition();
                    area = area.translated(-lag.x, -lag.y);
                }
            part = part.getIntersection(editor.getLocalArea(nullptr, area));
        }
    // In content units, whole units inside the part shown.
    const float s = static_cast<float>(window.shown.zoom) / 100.0f;
    const int x = static_cast<int>(std::ceil(static_cast<float>(part.getX()) / s));
    const int y = static_cast<int>(std::ceil(static_cast<float>(part.getY()) / s));
    const int right = static_cast<int>(std::floor(static_cast<float>(part.getRight()) / s));
    const int bottom = static_cast<int>(std::floor(static_cast<float>(part.getBottom()) / s));
    return {x, y, std::max(0, right - x), std::max(0, bottom - y)};
}

}  // namespace plugin
