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
        windowViewable = windowWatch.viewable(*peer);
        viewableAge = kViewableEvery;
    }
    --viewableAge;
    screen.viewable = windowViewable;
    return screen;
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
    if (roomInputs == now)
        return false;
    roomInputs = now;
    ++roomChecks;
    return true;
}

void QuarnelEditor::timerCallback()
{
    // Whatever this tick or anything since the last one asked JUCE's X connection may have left the
    // input queued there: JUCE takes it at once rather than at the next paint, which at rest never
    // comes.
    const juce::ScopeGuard handOver{[this] {
        if (auto* peer = getPeer())
            plugin::WindowWatch::handOverQueuedInput(*peer);
    }};
    const auto next = ui::displayTick(onScreen(), display.awake);
    if (!next.awake) {
        if (display.awake || getTimerInterval() != 1000 / ui::kWatchHz)
            sleepDisplay();
        // Nobody edits a hidden window: its unsaved settings go out at once.
        if (settingsDirty)
            saveSettings();
        return;
    }
    if (next.catchUp) {
        display.awake = true;
        startTimerHz(ui::kDisplayHz);
        // The levels heard while hidden are past: the meters start again from what plays now.
        for (int channel = 0; channel < 2; ++channel) processorRef.takePeak(channel);
        // What changed while nothing was drawn (a knob or the gain a host moved) shows at once, and
        // the room on the screen is worked out again.
        repaint();
        roomInputs.reset();
    }
    tick();
}

void QuarnelEditor::sleepDisplay()
{
    display.awake = false;
    startTimerHz(ui::kWatchHz);
}

void QuarnelEditor::wakeDisplay()
{
    // The next tick finds whether the window shows, and brings every view up to date.
    const int displayMs = 1000 / ui::kDisplayHz;
    if (getTimerInterval() != displayMs)
        startTimer(displayMs);
}
