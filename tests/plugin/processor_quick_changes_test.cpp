// Switch automation faster than the 20 ms crossfade through the whole processor, in an offline
// render (the structures built and taken on the audio thread, as when a host exports): the kit
// with its mid band boosted, a 500 Hz sine, the mid FREQ parameter stepped through its positions a
// few milliseconds apart. No step may be louder than a single change's, and the last position
// plays once the automation stops.

#include "tests/plugin/processor_fixture.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "tests/sim/quick_changes.h"

namespace {

using qrn::testing::ChangeRun;
using qrn_test::kitProcessor;
using qrn_test::setParameter;

constexpr double kFirstChangeSeconds = 0.25;
constexpr double kAfterSeconds = 0.2;

// The automation sets positions[k] k × spacing after the first change; the host hands it to the
// processor at the first block start at or after that moment.
ChangeRun render(double rate, int block, const std::vector<int>& positions, double spacingMs)
{
    auto p = kitProcessor();
    int slot = -1;
    for (const qrn::Control& c : p->currentDescription()->controls) {
        if (c.parameter == "switch2")
            slot = c.slot;
    }
    setParameter(*p, "knob3", 1.0f);  // mid LEVEL fully up
    setParameter(*p, "switch2", float(positions[0]));
    p->setNonRealtime(true);
    p->prepareToPlay(rate, block);

    ChangeRun r = qrn::testing::changeRun(rate, positions.size() - 1, spacingMs, kFirstChangeSeconds, kAfterSeconds);

    juce::AudioBuffer<float> buffer(2, block);
    juce::MidiBuffer midi;
    std::size_t next = 0;
    for (std::size_t start = 0; start < r.total; start += std::size_t(block)) {
        while (next < r.at.size() && r.at[next] <= start) setParameter(*p, "switch2", float(positions[++next]));
        for (int i = 0; i < block; ++i) {
            const float x = qrn::testing::changeInput(start + std::size_t(i), rate);
            buffer.setSample(0, i, x);
            buffer.setSample(1, i, x);
        }
        p->processBlock(buffer, midi);
        const std::size_t n = std::min<std::size_t>(std::size_t(block), r.total - start);
        std::copy(buffer.getReadPointer(0), buffer.getReadPointer(0) + n, r.out.begin() + long(start));
    }
    const auto engine = p->view().engine().view();
    r.playing = engine.current() != nullptr ? engine.current()->switchPositions[std::size_t(slot)] : 0;
    return r;
}

TEST(ProcessorQuickChanges, OfflineSwitchAutomationClicksNoLouderThanASingleChange)
{
    const std::vector<int> sequences[] = {{1, 2, 3}, {1, 2, 3, 4}};
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        for (int block : {32, 256, 1024}) {
            for (const std::vector<int>& positions : sequences) {
                const double singleStep = qrn::testing::loudestSingleChangeDb(positions, [&](int a, int b) {
                    return qrn::testing::changeStepDb(render(rate, block, {a, b}, 0.0), rate);
                });
                for (double spacing : {2.0, 5.0, 10.0, 20.0}) {
                    std::ostringstream where;
                    where << positions.size() - 1 << " changes " << spacing << " ms apart, " << rate
                          << " Hz, blocks of " << block;
                    const ChangeRun r = render(rate, block, positions, spacing);
                    const double step = qrn::testing::changeStepDb(r, rate);
                    EXPECT_LE(step, singleStep + 3.0) << where.str() << ": single change " << singleStep << " dB";
                    EXPECT_LE(step, qrn::testing::levelBeforeDb(r, rate) - 50.0) << where.str();
                    EXPECT_EQ(r.playing, positions.back()) << where.str();
                }
            }
        }
    }
}

}  // namespace
