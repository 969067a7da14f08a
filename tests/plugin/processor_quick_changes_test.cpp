// Switch automation faster than the 20 ms crossfade through the whole processor, in an offline
// render (the structures built and taken on the audio thread, as when a host exports): the kit
// with its mid band boosted, a 500 Hz sine, the mid FREQ parameter stepped through its positions a
// few milliseconds apart. No step may be louder than a single change's, and the last position
// plays once the automation stops.

#include "tests/plugin/processor_fixture.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <vector>

#include "tests/sim/step_measure.h"

namespace {

using qrn::testing::largestStepDb;
using qrn::testing::levelDb;
using qrn_test::kitProcessor;
using qrn_test::setParameter;

constexpr double kSine = 500.0;
constexpr double kAmplitude = 0.25;
constexpr double kFirstChangeSeconds = 0.25;
constexpr double kAfterSeconds = 0.2;

struct Rendered {
    std::vector<float> out;  // the left channel
    std::size_t firstChange = 0;
    int playing = 0;  // the mid FREQ position of the structure playing at the end
};

// The automation sets positions[k] k × spacing after the first change; the host hands it to the
// processor at the first block start at or after that moment.
Rendered render(double rate, int block, const std::vector<int>& positions, double spacingMs)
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

    Rendered r;
    r.firstChange = std::size_t(kFirstChangeSeconds * rate);
    std::vector<std::size_t> changeAt;
    for (std::size_t k = 1; k < positions.size(); ++k)
        changeAt.push_back(r.firstChange + std::size_t(std::lround(double(k - 1) * spacingMs * rate / 1000.0)));
    const std::size_t total = changeAt.back() + std::size_t(kAfterSeconds * rate);
    r.out.resize(total);

    juce::AudioBuffer<float> buffer(2, block);
    juce::MidiBuffer midi;
    std::size_t next = 0;
    for (std::size_t start = 0; start < total; start += std::size_t(block)) {
        while (next < changeAt.size() && changeAt[next] <= start) setParameter(*p, "switch2", float(positions[++next]));
        for (int i = 0; i < block; ++i) {
            const double t = double(start + std::size_t(i)) / rate;
            const float x = float(kAmplitude * std::sin(2.0 * std::numbers::pi * kSine * t));
            buffer.setSample(0, i, x);
            buffer.setSample(1, i, x);
        }
        p->processBlock(buffer, midi);
        const std::size_t n = std::min<std::size_t>(std::size_t(block), total - start);
        std::copy(buffer.getReadPointer(0), buffer.getReadPointer(0) + n, r.out.begin() + long(start));
    }
    const auto engine = p->view().engine().view();
    r.playing = engine.current() != nullptr ? engine.current()->switchPositions[std::size_t(slot)] : 0;
    return r;
}

double stepOf(const Rendered& r, double rate)
{
    return largestStepDb(r.out, r.firstChange - std::size_t(0.01 * rate), r.out.size(), kAmplitude);
}

// The sine's level over the ten periods before the first change, against the input's.
double heardDb(const Rendered& r, double rate) { return levelDb(r.out, r.firstChange, kSine, rate, kAmplitude); }

TEST(ProcessorQuickChanges, OfflineSwitchAutomationClicksNoLouderThanASingleChange)
{
    const std::vector<int> sequences[] = {{1, 2, 3}, {1, 2, 3, 4}};
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        for (int block : {32, 256, 1024}) {
            for (const std::vector<int>& positions : sequences) {
                double singleStep = -400.0;
                for (std::size_t a = 0; a < positions.size(); ++a) {
                    for (std::size_t b = a + 1; b < positions.size(); ++b)
                        singleStep = std::max(singleStep,
                                              stepOf(render(rate, block, {positions[a], positions[b]}, 0.0), rate));
                }
                for (double spacing : {2.0, 5.0, 10.0, 20.0}) {
                    std::ostringstream where;
                    where << positions.size() - 1 << " changes " << spacing << " ms apart, " << rate
                          << " Hz, blocks of " << block;
                    const Rendered r = render(rate, block, positions, spacing);
                    const double step = stepOf(r, rate);
                    EXPECT_LE(step, singleStep + 3.0) << where.str() << ": single change " << singleStep << " dB";
                    EXPECT_LE(step, heardDb(r, rate) - 50.0) << where.str();
                    EXPECT_EQ(r.playing, positions.back()) << where.str();
                }
            }
        }
    }
}

}  // namespace
