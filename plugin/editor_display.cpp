// Whether the editor's display runs. At rest nothing changes and the ticks repaint nothing; while
// the window is not on the screen the ticks stop altogether, so that an editor a host keeps alive
// behind a closed window, or a minimised Standalone, costs its host nothing.

#include "plugin/editor.h"

ui::OnScreen QuarnelEditor::onScreen() { return watch.onScreen(*this, display.awake, inOwnWindow()); }

void QuarnelEditor::askNativeWindow() { watch.askNative(*this, inOwnWindow()); }

bool QuarnelEditor::shownOnScreen() const { return watch.shown(*this); }

void QuarnelEditor::timerCallback()
{
    if (display.awake)
        followSettingsFile();
    if (clock.watchSteps(display.awake, juce::Time::getMillisecondCounterHiRes())) {
        // Running without blanks: the processor's own timer keeps its house meanwhile.
        clock.releaseHouse();
        displayStep(false);
    }
}

void QuarnelEditor::onVBlank()
{
    if (clock.stepAtBlank(display.awake, juce::Time::getMillisecondCounterHiRes()))
        displayStep(true);
}

void QuarnelEditor::displayStep(bool atVBlank)
{
    clock.stepping();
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
        watch.forgetRoom();
    }
    if (atVBlank)
        clock.claimHouse();
    clock.ticked(juce::Time::getMillisecondCounterHiRes());
    tick();
}

void QuarnelEditor::sleepDisplay()
{
    display.awake = false;
    clock.releaseHouse();
}

void QuarnelEditor::wakeDisplay()
{
    // The next blank finds whether the window shows, and brings every view up to date.
    clock.wake();
}
