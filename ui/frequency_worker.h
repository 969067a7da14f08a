#pragma once

// The front panel's switch frequencies and control activity, computed off the message thread.
// Searching the response or the poles of every switch position takes far too long for a click, so
// the editor posts the circuit as heard to this thread and picks the answer up at a later tick.
// Only the latest request counts: one posted while an older one still waits replaces it, and a
// generation number lets the editor drop an answer that a newer request has made stale.

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <vector>

#include "core/schematic.h"
#include "core/setup.h"

namespace ui {

class FrequencyWorker : public juce::Thread {
public:
    struct Result {
        // Five lists, one per switch slot: the frequency in Hz of positions 1 to n of the switch
        // control in that slot (0 where a position shows none); empty for a slot without a switch.
        std::vector<std::vector<double>> frequencies;
        std::vector<bool> active;  // one per control, in the description's order
    };

    FrequencyWorker();
    // Asks the thread to leave, wakes it and waits at most 4 s. A computation in progress is not
    // interrupted: the thread leaves at the top of its next pass.
    ~FrequencyWorker() override;

    // Message thread: replaces any waiting request and wakes the thread.
    void post(std::shared_ptr<const qrn::Schematic> schematic, const qrn::Setup& setup, int generation);
    // Message thread: takes the latest result not yet taken, with the generation it answers.
    bool take(Result& out, int& generation);

    // What one request gives, computed on the calling thread (the worker's pass, and tests).
    static Result compute(const qrn::Schematic& schematic, const qrn::Setup& setup);

    // Results published since the start; read by tests to see that a replaced request was never
    // computed.
    int published() const { return publishedCount.load(); }

    void run() override;

private:
    juce::CriticalSection lock;  // guards every member below but publishedCount
    std::shared_ptr<const qrn::Schematic> requestSchematic;
    qrn::Setup requestSetup;
    int requestGeneration = -1;
    int resultGeneration = -1;
    bool pending = false;
    bool fresh = false;
    Result result;
    std::atomic<int> publishedCount{0};

    JUCE_DECLARE_NON_COPYABLE(FrequencyWorker)
};

}  // namespace ui
