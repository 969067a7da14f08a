#pragma once

// Everything the audio thread may meet, as one scenario: blocks of 0, 1, 31, 33 and 4096 samples,
// a first structure fading in, knob sweeps with re-assembly and interpolation, hand-overs with
// crossfades (one arriving during a crossfade, which waits for its end), a failed structure, one
// that fails to assemble, bypass and gain changes, non-finite input and full retire slots. `watched` runs one `process`
// call; the caller brackets it with whatever checks the audio thread (allocation counters, RTSan).

#include <cmath>
#include <limits>
#include <vector>

#include "sim/engine.h"
#include "tests/sim/engine_circuits.h"

namespace qrn::testing {

template <typename Watched>
void runAudioScenario(QuarnelEngine& engine, int channels, Watched watched)
{
    std::vector<float> left(4096);
    std::vector<float> right(4096);
    long n = 0;
    auto block = [&](int samples, float poison = 0.0f) {
        for (int i = 0; i < samples; ++i) {
            left[std::size_t(i)] = right[std::size_t(i)] = float(0.4 * std::sin(0.05 * double(n++)));
        }
        if (poison != 0.0f && samples > 0)
            left[std::size_t(samples / 2)] = poison;
        float* data[] = {left.data(), right.data()};
        watched([&] { engine.process(data, channels, samples); });
    };

    const int sizes[] = {0, 1, 31, 33, 4096};
    engine.submit(ladder(16, true));
    for (int size : sizes) block(size);
    for (int i = 0; i < 40; ++i) {
        engine.setKnobTarget(0, (i % 10) / 10.0);
        engine.setKnobTarget(3, 1.0 - (i % 7) / 7.0);
        block(sizes[i % 5]);
    }

    engine.submit(ladder(5));
    block(33);
    engine.submit(rlcBandPass());  // arrives during the crossfade and waits
    block(31);
    engine.submit(failed({1, 1, 0, 0, 0}));
    block(4096);
    auto singular = emptyNetwork(2);
    singular->conductance.assign(4, 0.0);  // floating nodes and no source: no solution
    singular->sourceTerminal = -1;
    addReactive(*singular, 0, 1, 1e-6, true, 3);
    engine.submit(std::move(singular));
    block(1);
    engine.submit(ladder(8, true));
    for (int size : sizes) block(size);

    engine.setBypass(true);
    engine.setGainDb(-12.0);
    block(1);
    block(4096);
    engine.setBypass(false);
    engine.setGainDb(6.0);
    block(33);

    block(31, std::numeric_limits<float>::quiet_NaN());
    block(33, std::numeric_limits<float>::infinity());
    block(4096);

    // Nobody collects: the slots fill up and the audio thread must wait rather than free.
    for (int i = 0; i < 10; ++i) {
        engine.submit(rcLowPass());
        block(32);
    }
}

}  // namespace qrn::testing
