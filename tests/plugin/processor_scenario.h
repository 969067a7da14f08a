#pragma once

// The processor as a host runs it: the block routine on an audio thread of its own for thousands
// of blocks (stereo, varying sizes, now and then the bypassed routine), while this thread (the
// message thread) moves switches and knobs, bypass and gain as automation would, commits edits
// and ticks the timer, which rebuilds, hands structures over and frees the retired ones.
// `watched` runs one block call; the caller brackets it with whatever checks the audio thread.

#include <atomic>
#include <cmath>
#include <thread>

#include "plugin/processor.h"
#include "tests/plugin/processor_fixture.h"

namespace qrn_test {

inline juce::String switchIdOf(int slot) { return "switch" + juce::String(slot + 1); }

template <typename Watched>
int runThreadedScenario(QuarnelProcessor& p, int blocks, Watched watched)
{
    p.prepareToPlay(48000.0, 512);
    std::atomic<bool> done{false};

    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, 512);
        juce::MidiBuffer midi;
        const int sizes[] = {512, 1, 33, 256, 0, 480};
        long n = 0;
        for (int b = 0; b < blocks; ++b) {
            const int size = sizes[b % 6];
            buffer.setSize(2, size, false, false, true);  // never grows: 512 is the largest
            for (int i = 0; i < size; ++i) {
                const float x = float(0.5 * std::sin(0.031 * double(n++)));
                buffer.setSample(0, i, x);
                buffer.setSample(1, i, -x);
            }
            watched([&] {
                if (b % 97 == 50) p.processBlockBypassed(buffer, midi);
                else p.processBlock(buffer, midi);
            });
        }
        done.store(true);
    });

    int tick = 0;
    while (!done.load()) {
        setParameter(p, switchIdOf(tick % 4), float(1 + tick % 3));
        setParameter(p, "knob" + juce::String(1 + tick % 6), float(tick % 11) / 10.0f);
        setParameter(p, "gain", float(tick % 13) - 6.0f);
        if (tick % 7 == 0) setParameter(p, "bypass", float((tick / 7) % 2));
        if (tick % 5 == 0) ++p.editCounter;  // a committed edit
        p.timerCallback();
        ++tick;
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    audio.join();
    p.timerCallback();
    return tick;
}

}  // namespace qrn_test
