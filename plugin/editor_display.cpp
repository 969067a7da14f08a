// Whether the editor's display runs. At rest nothing changes and the ticks repaint nothing; while
// the window is not on the screen the ticks stop altogether, so that an editor a host keeps alive
// behind a closed window, or a minimised Standalone, costs its host nothing.

#include "plugin/editor.h"

namespace {

// The window system is asked whether the window is mapped every this many display ticks (about
// four times a second), and at every watch.
constexpr int kViewableEvery = 8;

}  // namespace

ui::OnScreen QuarnelEditor::onScreen()
{
    // The editor and every parent visible on a window (a host may hide the editor inside its own);
    // then the window system is asked, every few ticks only, whether it maps the window: a
    // minimised window, or one a host closed around the editor, is not mapped.
    ui::OnScreen screen;
    bool visible = true;
    for (const juce::Component* c = this; c != nullptr && visible; c = c->getParentComponent())
        visible = c->isVisible();
    auto* peer = visible ? getPeer() : nullptr;
    if (peer == nullptr) {
        viewableAge = 0;
        return screen;
    }
    screen.showing = true;
    if (!display.awake || viewableAge <= 0) {
        windowViewable = windowQueries.viewable(*peer);
        // A host may resize its window around the editor's without a word to JUCE: its size is
        // asked at the same rate, while the window shows.
        if (windowViewable)
            askNativeWindow();
        viewableAge = kViewableEvery;
    }
    --viewableAge;
    screen.viewable = windowViewable;
    return screen;
}

void QuarnelEditor::askNativeWindow()
{
    // Needed only where JUCE knows no frame (a host's window, or before the window manager framed
    // the Standalone's) and for a host's window's size.
    auto* peer = getPeer();
    const bool needed = peer != nullptr && (!peer->getFrameSizeIfPresent() || !inOwnWindow());
    native = needed ? windowQueries.nativeWindow(*peer) : std::nullopt;
}

bool QuarnelEditor::shownOnScreen() const
{
    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        if (!c->isVisible())
            return false;
    return getPeer() != nullptr && windowViewable;
}

bool QuarnelEditor::roomMayHaveChanged()
{
    RoomInputs now;
    const auto* top = getTopLevelComponent();
    now.window = top->getScreenBounds();
    // Shown or not, as far as known without the window system; a window shown again after a
    // minimise is taken afresh by the display's catch-up.
    now.shown = top->isOnDesktop() && top->isVisible();
    now.inset = top->getLocalPoint(this, juce::Point<int>());
    if (auto* peer = top->getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent()) {
            now.frame = *frame;
            now.framed = true;
        }
    if (const auto* shown = juce::Desktop::getInstance().getDisplays().getDisplayForRect(now.window))
        now.userArea = shown->userArea;
    now.viewable = windowViewable;
    now.native = native;
    if (roomInputs == now)
        return false;
    roomInputs = now;
    ++roomChecks;
    return true;
}

void QuarnelEditor::timerCallback()
{
    if (display.awake)
        followSettingsFile();
    if (ui::watchSteps(display.awake, juce::Time::getMillisecondCounterHiRes() - lastTickMs)) {
        // Running without blanks: the processor's own timer keeps its house meanwhile.
        releaseHousekeeping();
        displayStep(false);
    }
}

void QuarnelEditor::onVBlank()
{
    if (display.awake ? ui::tickAtVBlank(juce::Time::getMillisecondCounterHiRes() - lastTickMs) : wakeAsked)
        displayStep(true);
}

void QuarnelEditor::displayStep(bool atVBlank)
{
    wakeAsked = false;
    // Whatever the framework's own requests on its X connection left queued there since the last
    // step (its focus checks, a window shown) JUCE takes now rather than at the next paint, which
    // at rest never comes.
    const juce::ScopeGuard handOver{[] { plugin::WindowQueries::handOverQueuedInput(); }};
    const auto next = ui::displayTick(onScreen(), display.awake);
    if (!next.awake) {
        if (display.awake)
            sleepDisplay();
        // Nobody edits a hidden window: its unsaved settings go out at once.
        if (settingsDirty)
            saveSettings();
        return;
    }
    if (next.catchUp) {
        display.awake = true;
        // The levels heard while hidden are past: the meters start again from what plays now.
        for (int channel = 0; channel < 2; ++channel) processorRef.takePeak(channel);
        // What changed while nothing was drawn (a knob or the gain a host moved) shows at once, and
        // the room on the screen is worked out again.
        repaint();
        roomInputs.reset();
    }
    if (atVBlank)
        claimHousekeeping();
    lastTickMs = juce::Time::getMillisecondCounterHiRes();
    tick();
}

void QuarnelEditor::claimHousekeeping()
{
    if (!keepsHouse) {
        keepsHouse = true;
        processorRef.displayKeepsHouse(true);
    }
}

void QuarnelEditor::releaseHousekeeping()
{
    if (keepsHouse) {
        keepsHouse = false;
        processorRef.displayKeepsHouse(false);
    }
}

void QuarnelEditor::sleepDisplay()
{
    display.awake = false;
    releaseHousekeeping();
}

void QuarnelEditor::wakeDisplay()
{
    // The next blank finds whether the window shows, and brings every view up to date.
    wakeAsked = true;
}
