#include "plugin/editor_window.h"

namespace plugin {
namespace {

// The window system is asked whether the window is mapped every this many display ticks (about
// four times a second), and at every watch.
constexpr int kViewableEvery = 8;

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

}  // namespace plugin
