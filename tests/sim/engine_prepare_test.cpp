/*
 * Checks what prepare and reset derive from the sample rate, channel count and current settings,
 * before any audio has run. Prepare picks the oversampling, latency, fade lengths and filters, and
 * rebuilds the model of a structure already taken. Reset then jumps knobs, gain and the bypass
 * ramp to their targets, so playback starts without a glide. Structures are taken with
 * takeIncoming where a test needs a model without processing samples.
 */
#include "sim/engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/sim/engine_circuits.h"

namespace {

// Values expected at one host rate. The factor is 2 to the power of stages, and the latency is in
// host samples.
struct RateCase {
    double rate;
    int factor;
    int stages;
    int latency;
};

TEST(EnginePrepare, OversamplingAndLatencyFollowTheSampleRate)
{
    // The rows sit on both sides of each change: four times up to 50 kHz, twice from 88.2 to 100
    // kHz, none from 176.4 kHz. Latency also varies within one factor, being 5 samples at 32 kHz
    // but 4 at 44.1 kHz.
    const RateCase cases[] = {
        {22050.0, 4, 2, 5}, {32000.0, 4, 2, 5}, {44100.0, 4, 2, 4},  {48000.0, 4, 2, 4},  {50000.0, 4, 2, 4},
        {88200.0, 2, 1, 2}, {96000.0, 2, 1, 2}, {100000.0, 2, 1, 2}, {176400.0, 1, 0, 0}, {192000.0, 1, 0, 0},
    };
    for (const auto& c : cases) {
        qrn::QuarnelEngine engine;
        engine.prepare(c.rate, 2);
        EXPECT_EQ(engine.factor, c.factor) << c.rate << " Hz";
        EXPECT_EQ(engine.stages, c.stages) << c.rate << " Hz";
        EXPECT_EQ(engine.latency, c.latency) << c.rate << " Hz";
        // The units differ: the crossfade is counted in oversampled steps, 4 × 882 = 3528 at 44.1
        // kHz, while the ramp moves per host sample, by 1/882. Smoothing is a coefficient for a
        // 32-sample step with a 15 ms time constant.
        EXPECT_EQ(engine.view().xfadeLen(), static_cast<int>(std::lround(c.factor * 0.02 * c.rate))) << c.rate << " Hz";
        EXPECT_DOUBLE_EQ(engine.view().rampStep(), 1.0 / (0.02 * c.rate)) << c.rate << " Hz";
        EXPECT_DOUBLE_EQ(engine.view().smoothing(), 1.0 - std::exp(-32.0 / (0.015 * c.rate))) << c.rate << " Hz";
        // The extra entry keeps the dry line from being empty at 176.4 and 192 kHz, where the
        // latency is zero.
        ASSERT_EQ(engine.view().dry(0).size(), static_cast<std::size_t>(c.latency + 1)) << c.rate << " Hz";
        ASSERT_EQ(engine.view().dry(1).size(), static_cast<std::size_t>(c.latency + 1)) << c.rate << " Hz";
    }
}

TEST(EnginePrepare, FortyEightKilohertzStereo)
{
    qrn::QuarnelEngine engine;
    engine.prepare(48000.0, 2);
    EXPECT_EQ(engine.channels, 2);
    EXPECT_EQ(engine.latency, 4);
    EXPECT_EQ(engine.view().xfadeLen(), 3840);
    EXPECT_DOUBLE_EQ(engine.view().rampStep(), 1.0 / 960.0);
    EXPECT_NEAR(engine.view().smoothing(), 0.04347, 1e-5);
    // Outer stage at 48 kHz: order 15; inner: order 9. Every channel and direction is designed.
    for (int ch = 0; ch < 2; ++ch) {
        EXPECT_EQ(engine.view().filterSections(qrn::QuarnelEngine::kUpOuter), 7u);
        EXPECT_EQ(engine.view().filterSections(qrn::QuarnelEngine::kDownOuter), 7u);
        EXPECT_EQ(engine.view().filterSections(qrn::QuarnelEngine::kUpInner), 4u);
        EXPECT_EQ(engine.view().filterSections(qrn::QuarnelEngine::kDownInner), 4u);
    }
}

TEST(EnginePrepare, ChannelCountIsClampedToMonoOrStereo)
{
    const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {2, 2}, {6, 2}, {-3, 1}};
    for (auto [asked, expected] : cases) {
        qrn::QuarnelEngine engine;
        engine.prepare(44100.0, asked);
        EXPECT_EQ(engine.channels, expected) << asked << " channels";
    }
}

TEST(EnginePrepare, ProcessBeforePrepareLeavesTheBlockAlone)
{
    // A host that calls process before prepare must not make the engine read an empty dry line.
    qrn::QuarnelEngine engine;
    // A structure is waiting, so an unchanged block cannot be explained by the engine having
    // nothing to play.
    engine.submit(qrn::testing::rcLowPass());
    std::vector<float> left = {0.5f, -0.25f, 1.0f};
    std::vector<float> right = {0.1f, 0.2f, 0.3f};
    float* data[] = {left.data(), right.data()};
    engine.process(data, 2, 3);
    EXPECT_EQ(left, (std::vector<float>{0.5f, -0.25f, 1.0f}));
    EXPECT_EQ(right, (std::vector<float>{0.1f, 0.2f, 0.3f}));
}

TEST(EnginePrepare, ResetStartsWetWithAStructureAndDryWithout)
{
    qrn::QuarnelEngine engine;
    engine.prepare(48000.0, 2);
    // A ramp of 1 is fully dry and 0 fully wet.
    EXPECT_EQ(engine.view().ramp(), 1.0);

    engine.submit(qrn::testing::rcLowPass());
    engine.takeIncoming();
    ASSERT_NE(engine.view().current(), nullptr);
    engine.setKnobTarget(0, 0.3);
    engine.setGainDb(6.0);
    engine.reset();
    // Both smoothing stages and the knob value last used for assembly must land on 0.3 together; a
    // lagging one would make the knob glide after reset. Equal previous and current gains, about
    // 1.995 for 6 dB, likewise leave no gain ramp.
    EXPECT_EQ(engine.view().ramp(), 0.0);
    EXPECT_EQ(engine.view().smoothed()[0], 0.3);
    EXPECT_EQ(engine.view().stage1()[0], 0.3);
    EXPECT_EQ(engine.view().lastAssembled()[0], 0.3);
    EXPECT_DOUBLE_EQ(engine.view().gainNow(), std::pow(10.0, 6.0 / 20.0));
    EXPECT_EQ(engine.view().gainPrev(), engine.view().gainNow());
    EXPECT_EQ(engine.view().model().n, 1);

    engine.setBypass(true);
    engine.reset();
    EXPECT_EQ(engine.view().ramp(), 1.0);
}

TEST(EnginePrepare, PrepareAgainReassemblesAtTheNewRate)
{
    qrn::QuarnelEngine engine;
    engine.prepare(48000.0, 2);
    engine.submit(qrn::testing::rcLowPass());
    engine.takeIncoming();
    const double a48 = engine.view().model().A[0];
    // 48 kHz runs the model at 192 kHz; 88.2 kHz at 2x runs it at 176.4 kHz.
    engine.prepare(88200.0, 1);
    EXPECT_EQ(engine.view().model().n, 1);
    EXPECT_NE(engine.view().model().A[0], a48);
    qrn::FixedModel continuous;
    qrn::Workspace workspace;
    // Rebuilds the model independently from the same structure and knob values. Exact equality
    // holds because both follow the same calculation, and the inequality above rules out a matrix
    // left over from 48 kHz.
    ASSERT_TRUE(qrn::assemble(*engine.view().current(), engine.view().smoothed(), workspace, continuous));
    qrn::FixedModel expected;
    qrn::discretize(continuous, 176400.0, expected);
    EXPECT_EQ(engine.view().model().A[0], expected.A[0]);
}

}  // namespace
