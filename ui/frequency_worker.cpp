/*
 * Computes switch frequencies and control activity on a background thread, with one place for a
 * waiting request and one for a finished result, both under the same lock. post fills the first
 * and wakes run, which copies the request, calls compute and fills the second for take to collect.
 * The constructor does not start the thread; a request posted before it runs stays waiting.
 */
#include "ui/frequency_worker.h"

#include "sim/switch_frequency.h"

namespace ui {

FrequencyWorker::FrequencyWorker() : juce::Thread(juce::CharPointer_UTF8("Quarnel, fr\xc3\xa9quences des crans")) {}

FrequencyWorker::~FrequencyWorker()
{
    // The exit flag is set before the wake-up, so the loop in run finds it as soon as its wait
    // ends.
    signalThreadShouldExit();
    notify();
    stopThread(4000);
}

void FrequencyWorker::post(std::shared_ptr<const qrn::Schematic> schematic, const qrn::Setup& setup, int generation)
{
    {
        const juce::ScopedLock hold(lock);
        requestSchematic = std::move(schematic);
        requestSetup = setup;
        requestGeneration = generation;
        pending = true;
    }
    notify();
}

bool FrequencyWorker::take(Result& out, int& generation)
{
    const juce::ScopedLock hold(lock);
    // Without a new result, both output arguments keep their values.
    if (!fresh)
        return false;
    out = result;
    generation = resultGeneration;
    fresh = false;
    return true;
}

FrequencyWorker::Result FrequencyWorker::compute(const qrn::Schematic& schematic, const qrn::Setup& setup)
{
    Result r;
    r.frequencies.resize(qrn::kSwitchSlots);
    r.active = qrn::controlActivity(schematic, setup);
    for (const auto& control : schematic.controls) {
        if (!control.isSwitch || control.positionCount < 1)
            continue;
        if (control.slot < 0 || control.slot >= qrn::kSwitchSlots)
            continue;
        // Positions are appended in order, so position p is found at index p - 1.
        auto& list = r.frequencies[static_cast<std::size_t>(control.slot)];
        for (int p = 1; p <= control.positionCount; ++p)
            list.push_back(qrn::switchFrequency(schematic, setup, control.slot, p));
    }
    return r;
}

void FrequencyWorker::run()
{
    while (!threadShouldExit()) {
        std::shared_ptr<const qrn::Schematic> schematic;
        qrn::Setup setup;
        int generation = -1;
        bool taken = false;
        {
            const juce::ScopedLock hold(lock);
            if (pending) {
                schematic = requestSchematic;
                setup = requestSetup;
                generation = requestGeneration;
                // Cleared under the same lock as the copy, so a request posted later sets it again
                // and is not lost.
                pending = false;
                taken = true;
            }
        }

        // A null schematic uses up its request without publishing anything, and the thread goes
        // back to waiting.
        if (taken && schematic != nullptr) {
            // Computed without the lock: the editor never waits for the analysis.
            Result computed = compute(*schematic, setup);
            {
                const juce::ScopedLock hold(lock);
                result = std::move(computed);
                resultGeneration = generation;
                fresh = true;
                publishedCount.fetch_add(1);
            }
            continue;  // a request posted meanwhile is taken at once
        }

        // The event resets itself when the wait ends, and a notify that came first ends it at once.
        wait(-1);
    }
}

}  // namespace ui
