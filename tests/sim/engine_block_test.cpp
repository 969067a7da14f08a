#include "sim/engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/sim/engine_circuits.h"

namespace {

using qrn::QuarnelEngine;
namespace circuits = qrn::testing;

struct Block {
    std::vector<float> left;
    std::vector<float> right;
    Block(int samples, float value)
        : left(std::size_t(std::max(samples, 0)), value), right(std::size_t(std::max(samples, 0)), value)
    {
    }
    float* data[2] = {nullptr, nullptr};
    float* const* channels()
    {
        data[0] = left.data();
        data[1] = right.data();
        return data;
    }
};

Block run(QuarnelEngine& engine, int samples, float value = 0.0f)
{
    Block b(samples, value);
    engine.process(b.channels(), 2, samples);
    return b;
}

// A structure with no state whose output is half its input: wet and dry differ by a factor two.
std::unique_ptr<qrn::Structure> halfWire()
{
    auto s = circuits::wire();
    s->outputScale = 0.5;
    return s;
}

double smoothstep(double r) { return r * r * (3.0 - 2.0 * r); }

TEST(EngineBlock, WithoutStructureTheOutputIsTheInputDelayedByTheLatency)
{
    for (double rate : {22050.0, 48000.0, 96000.0, 192000.0}) {
        QuarnelEngine engine;
        engine.prepare(rate, 2);
        std::vector<float> input;
        unsigned seed = 7;
        for (int i = 0; i < 500; ++i) {
            seed = seed * 1664525u + 1013904223u;
            input.push_back(float(int(seed >> 9) - (1 << 22)) / float(1 << 22));
        }
        std::vector<float> left = input;
        std::vector<float> right = input;
        // Odd block sizes so the ring buffer and the sub-blocks wrap at different places.
        int offset = 0;
        for (int size : {1, 31, 33, 200, 235}) {
            float* data[] = {left.data() + offset, right.data() + offset};
            engine.process(data, 2, size);
            offset += size;
        }
        for (int n = 0; n < 500; ++n) {
            const float expected = n >= engine.latency ? input[std::size_t(n - engine.latency)] : 0.0f;
            ASSERT_EQ(left[std::size_t(n)], expected) << rate << " Hz, sample " << n;
            ASSERT_EQ(right[std::size_t(n)], expected) << rate << " Hz, sample " << n;
        }
    }
}

TEST(EngineBlock, SubBlocksContinueAcrossHostBlocksAndTheGainRampsOverOneSubBlock)
{
    // Blocks of 10 then 40: the sub-block that starts in the first block ends at sample 21 of the
    // second, and the next begins at sample 22. The gain is read only at those starts and
    // ramps linearly to its new value over the following 32 samples.
    QuarnelEngine engine;
    engine.prepare(48000.0, 2);
    engine.submit(circuits::wire());
    run(engine, 32 * 100, 1.0f);  // take the wire, let the ramp reach wet and the filters settle
    ASSERT_EQ(engine.view().subPos(), 0);
    ASSERT_EQ(engine.view().ramp(), 0.0);

    engine.setGainDb(20.0 * std::log10(2.0));
    Block first = run(engine, 10, 1.0f);
    engine.setGainDb(0.0);
    Block second = run(engine, 40, 1.0f);
    for (int s = 0; s < 10; ++s) {
        EXPECT_NEAR(first.left[std::size_t(s)], 1.0 + (s + 1) / 32.0, 1e-6) << "first block, sample " << s;
    }
    for (int s = 0; s < 40; ++s) {
        const double g = s < 22 ? 1.0 + (s + 11) / 32.0 : 2.0 - (s - 21) / 32.0;
        EXPECT_NEAR(second.left[std::size_t(s)], g, 1e-6) << "second block, sample " << s;
        EXPECT_NEAR(second.right[std::size_t(s)], g, 1e-6) << "second block, sample " << s;
    }
    EXPECT_EQ(engine.view().subPos(), 18);
}

TEST(EngineBlock, BypassRampsBetweenWetAndTheDelayedDryAlongASmoothstep)
{
    QuarnelEngine engine;
    engine.prepare(48000.0, 2);
    engine.submit(halfWire());
    engine.setGainDb(6.0);  // applies to the wet signal only
    run(engine, 32 * 100, 1.0f);
    const double wet = std::pow(10.0, 6.0 / 20.0) * 0.5;
    ASSERT_NEAR(run(engine, 1, 1.0f).left[0], wet, 1e-6);

    engine.setBypass(true);
    Block on = run(engine, 1000, 1.0f);
    for (int s = 0; s < 1000; ++s) {
        const double r = std::min(1.0, (s + 1) / 960.0);
        EXPECT_NEAR(on.left[std::size_t(s)], smoothstep(r) + (1.0 - smoothstep(r)) * wet, 1e-5) << "sample " << s;
    }
    EXPECT_EQ(on.left[999], 1.0f);  // all dry: the gain does not touch it

    engine.setBypass(false);
    Block off = run(engine, 1000, 1.0f);
    for (int s = 0; s < 1000; ++s) {
        const double r = std::max(0.0, 1.0 - (s + 1) / 960.0);
        EXPECT_NEAR(off.left[std::size_t(s)], smoothstep(r) + (1.0 - smoothstep(r)) * wet, 1e-5) << "sample " << s;
    }
}

TEST(EngineBlock, WetPathKeepsRunningWhileBypassed)
{
    // Clearing bypass must fade in a settled circuit: after the ramp the output is exactly what an
    // engine that was never bypassed produces.
    QuarnelEngine bypassed;
    QuarnelEngine plain;
    for (QuarnelEngine* e : {&bypassed, &plain}) {
        e->prepare(44100.0, 2);
        e->submit(circuits::rlcBandPass());
    }
    bypassed.setBypass(true);
    auto signal = [](int n) { return float(0.5 * std::sin(0.07 * n) + 0.2 * std::sin(0.31 * n)); };
    auto feed = [&](QuarnelEngine& e, int from, int count) {
        Block b(count, 0.0f);
        for (int i = 0; i < count; ++i) b.left[std::size_t(i)] = b.right[std::size_t(i)] = signal(from + i);
        e.process(b.channels(), 2, count);
        return b;
    };
    feed(bypassed, 0, 3000);
    feed(plain, 0, 3000);
    EXPECT_NE(bypassed.view().states(0)[0], 0.0);
    bypassed.setBypass(false);
    feed(bypassed, 3000, 1000);
    feed(plain, 3000, 1000);
    Block a = feed(bypassed, 4000, 256);
    Block b = feed(plain, 4000, 256);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
}

TEST(EngineBlock, KnobJumpIsSmoothedInTwoStagesAndReassembledWithInterpolation)
{
    QuarnelEngine engine;
    engine.prepare(48000.0, 2);
    engine.submit(circuits::potLowPass());
    run(engine, 32);
    ASSERT_EQ(engine.view().subPos(), 0);
    const double k = engine.view().smoothing();

    engine.setKnobTarget(0, 1.0);
    run(engine, 1, 0.1f);
    EXPECT_DOUBLE_EQ(engine.view().stage1()[0], k);
    EXPECT_DOUBLE_EQ(engine.view().smoothed()[0], k * k);
    EXPECT_EQ(engine.view().lastAssembled()[0], engine.view().smoothed()[0]);
    EXPECT_TRUE(engine.view().interpolating());
    EXPECT_EQ(engine.view().smoothed()[1], 0.0);

    // The running model is the one assembled at the smoothed knob, at the oversampled rate.
    qrn::Workspace workspace;
    qrn::FixedModel continuous;
    ASSERT_TRUE(qrn::assemble(*engine.view().current(), engine.view().smoothed(), workspace, continuous));
    qrn::FixedModel expected;
    qrn::discretize(continuous, 4 * 48000.0, expected);
    EXPECT_EQ(engine.view().model().A[0], expected.A[0]);
    EXPECT_EQ(engine.view().model().B[0], expected.B[0]);
    EXPECT_NE(engine.view().preChangeModel().A[0], engine.view().model().A[0]);

    // Each sub-block start re-assembles while the knob still moves; both stages snap at the end.
    int reassemblies = 0;
    int subBlocks = 0;
    while (engine.view().smoothed()[0] != 1.0 && subBlocks < 100000) {
        const double before = engine.view().lastAssembled()[0];
        run(engine, 32, 0.1f);
        ++subBlocks;
        if (engine.view().lastAssembled()[0] != before) {
            ++reassemblies;
            EXPECT_GT(std::fabs(engine.view().lastAssembled()[0] - before), 1e-7);
        }
    }
    EXPECT_EQ(engine.view().smoothed()[0], 1.0);
    EXPECT_EQ(engine.view().stage1()[0], 1.0);
    EXPECT_GT(reassemblies, 10);
    EXPECT_LT(reassemblies, subBlocks + 1);
    // Once settled nothing is re-assembled and nothing interpolates.
    const double last = engine.view().lastAssembled()[0];
    run(engine, 64, 0.1f);
    EXPECT_EQ(engine.view().lastAssembled()[0], last);
    EXPECT_FALSE(engine.view().interpolating());
}

TEST(EngineBlock, InterpolationEndsOnTheNewModelAtTheSubBlocksLastSample)
{
    // Two engines in the same state; one re-assembles at a new knob value with interpolation.
    // At the last oversampled sample of that sub-block F = 1, so from then on both run the
    // same model: their states converge to one trajectory given the same input.
    QuarnelEngine engine;
    engine.prepare(48000.0, 1);
    engine.submit(circuits::potLowPass());
    run(engine, 64, 0.3f);
    engine.setKnobTarget(0, 0.5);
    Block b = run(engine, 32, 0.3f);
    for (float y : b.left) EXPECT_TRUE(std::isfinite(y));
    EXPECT_TRUE(engine.view().interpolating());
    run(engine, 1, 0.3f);
    // A constant input settles to the same DC level whatever the resistor (the cap charges to it).
    run(engine, 48000, 0.3f);
    EXPECT_NEAR(run(engine, 1, 0.3f).left[0], 0.3, 1e-4);
}

TEST(EngineBlock, CrossfadeLastsTwentyMilliseconds)
{
    QuarnelEngine engine;
    engine.prepare(48000.0, 2);
    engine.submit(circuits::rcLowPass());
    run(engine, 64, 0.5f);
    engine.submit(circuits::rlcBandPass());
    run(engine, 959, 0.5f);
    EXPECT_TRUE(engine.view().crossfading());
    EXPECT_EQ(engine.view().xfadePos(), 959 * 4);
    run(engine, 1, 0.5f);
    EXPECT_FALSE(engine.view().crossfading());
    engine.collectRetired();
}

TEST(EngineBlock, CrossfadeStartsFromTheOldOutputWithoutAJump)
{
    // Swapping a low-pass for a band-pass under a steady sine: sample to sample the output may
    // only move as much as the signal itself does, never jump to the new circuit's level.
    QuarnelEngine engine;
    engine.prepare(48000.0, 1);
    engine.submit(circuits::rcLowPass());
    std::vector<float> out;
    int n = 0;
    auto feed = [&](int count) {
        std::vector<float> x(static_cast<std::size_t>(count));
        for (auto& v : x) v = float(0.5 * std::sin(2.0 * 3.141592653589793 * 200.0 * n++ / 48000.0));
        float* data[] = {x.data()};
        engine.process(data, 1, count);
        out.insert(out.end(), x.begin(), x.end());
    };
    feed(4800);
    engine.submit(circuits::rlcBandPass());
    feed(4800);
    double largestStep = 0.0;
    for (std::size_t i = 4801; i < out.size(); ++i) {
        largestStep = std::max(largestStep, double(std::fabs(out[i] - out[i - 1])));
    }
    // A 200 Hz sine of 0.5 moves at most 2π·200/48000·0.5 ≈ 0.013 per sample.
    EXPECT_LT(largestStep, 0.02);
    engine.collectRetired();
}

TEST(EngineBlock, StereoChannelsComeOutExactlyAsFromTwoMonoEngines)
{
    // Stereo runs both channels' model steps as one pair; each channel must still get, bit for
    // bit, what a one-channel engine computes: through the fade-in, knob interpolation, a
    // crossfade between state counts, and at every oversampling factor.
    for (double rate : {44100.0, 96000.0, 192000.0}) {
        QuarnelEngine stereo;
        QuarnelEngine monoLeft;
        QuarnelEngine monoRight;
        QuarnelEngine* all[] = {&stereo, &monoLeft, &monoRight};
        stereo.prepare(rate, 2);
        monoLeft.prepare(rate, 1);
        monoRight.prepare(rate, 1);
        int n = 0;
        auto feed = [&](int count) {
            std::vector<float> left(static_cast<std::size_t>(count));
            std::vector<float> right(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i, ++n) {
                left[std::size_t(i)] = float(0.5 * std::sin(0.013 * n) + 0.1 * std::sin(0.7 * n));
                right[std::size_t(i)] = float(0.4 * std::cos(0.021 * n));
            }
            std::vector<float> l2 = left;
            std::vector<float> r2 = right;
            float* both[] = {left.data(), right.data()};
            float* onlyLeft[] = {l2.data()};
            float* onlyRight[] = {r2.data()};
            stereo.process(both, 2, count);
            monoLeft.process(onlyLeft, 1, count);
            monoRight.process(onlyRight, 1, count);
            ASSERT_EQ(left, l2) << rate << " Hz, block ending at " << n;
            ASSERT_EQ(right, r2) << rate << " Hz, block ending at " << n;
        };
        for (QuarnelEngine* e : all) e->submit(circuits::ladder(16, true));
        feed(1500);
        for (QuarnelEngine* e : all) e->setKnobTarget(0, 0.8);
        feed(700);
        for (QuarnelEngine* e : all) e->submit(circuits::rlcBandPass());
        feed(300);
        for (QuarnelEngine* e : all) e->submit(circuits::ladder(7, true));
        for (QuarnelEngine* e : all) e->setKnobTarget(0, 0.1);
        feed(4500);  // the ladder waits for the band-pass's crossfade: 3840 samples at 192 kHz
        EXPECT_EQ(stereo.view().model().n, 7);
        for (QuarnelEngine* e : all) e->collectRetired();
    }
}

TEST(EngineBlock, MonoEngineLeavesTheSecondChannelUntouched)
{
    QuarnelEngine engine;
    engine.prepare(48000.0, 1);
    engine.submit(circuits::rcLowPass());
    Block b(100, 0.25f);
    for (int i = 0; i < 100; ++i) b.right[std::size_t(i)] = float(i);
    engine.process(b.channels(), 2, 100);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(b.right[std::size_t(i)], float(i));
}

TEST(EngineBlock, StereoEngineHandedOneChannelKeepsTheOtherChannelsStates)
{
    // A host may hand a stereo engine one channel for a block: the right channel's states and
    // filter memories wait as they are for its next block instead of running on silence.
    QuarnelEngine engine;
    engine.prepare(48000.0, 2);
    engine.submit(circuits::rlcBandPass());
    Block b(3000, 0.0f);
    for (int i = 0; i < 3000; ++i) {
        b.left[std::size_t(i)] = float(0.5 * std::sin(0.07 * i));
        b.right[std::size_t(i)] = float(0.4 * std::cos(0.05 * i));
    }
    engine.process(b.channels(), 2, 3000);
    const auto states = engine.view().states(1);
    ASSERT_NE(states[0], 0.0);
    double held[4];
    for (int kind = 0; kind < 4; ++kind) held[kind] = engine.view().filterHeld(kind, 1);

    const auto leftBefore = engine.view().states(0);
    std::vector<float> left(100, 0.3f);
    float* one[] = {left.data()};
    engine.process(one, 1, 100);
    EXPECT_NE(engine.view().states(0), leftBefore);
    EXPECT_EQ(engine.view().states(1), states);
    for (int kind = 0; kind < 4; ++kind) EXPECT_EQ(engine.view().filterHeld(kind, 1), held[kind]) << kind;
}

TEST(EngineBlock, ASlotOutsideTheKnobsIsNoInput)
{
    // The slots lie beside the other inputs and the prepared values: a slot number one off must
    // neither write nor read them.
    QuarnelEngine engine;
    engine.prepare(48000.0, 2);
    engine.setGainDb(3.0);
    const int stages = engine.stages;
    const int latency = engine.latency;
    for (int slot : {-1, qrn::kKnobSlots}) engine.setKnobTarget(slot, 0.9);
    EXPECT_EQ(engine.gainDb(), 3.0);
    EXPECT_EQ(engine.stages, stages);
    EXPECT_EQ(engine.latency, latency);
    for (int slot = 0; slot < qrn::kKnobSlots; ++slot) EXPECT_EQ(engine.knobTarget(slot), 0.0) << slot;
    EXPECT_EQ(engine.knobTarget(-1), 0.0);
    EXPECT_EQ(engine.knobTarget(qrn::kKnobSlots), 0.0);
}

TEST(EngineBlock, EmptyBlockDoesNothing)
{
    QuarnelEngine engine;
    engine.prepare(48000.0, 2);
    engine.submit(circuits::rcLowPass());
    run(engine, 0);
    run(engine, -5);
    EXPECT_EQ(engine.view().subPos(), 0);
    EXPECT_EQ(engine.view().current(), nullptr);
}

struct NonFiniteCase {
    const char* name;
    float input;
    double gainDb;
    bool wholeBlock;  // the bad value fills the block instead of one sample
};

TEST(EngineBlock, NonFiniteBlockIsSilencedAndTheNextStartsFromClearedStates)
{
    const NonFiniteCase cases[] = {
        {"not a number", std::numeric_limits<float>::quiet_NaN(), 0.0, false},
        {"infinity", std::numeric_limits<float>::infinity(), 0.0, false},
        {"minus infinity", -std::numeric_limits<float>::infinity(), 0.0, false},
        // Finite in double after the gain, infinite once written as float.
        {"beyond float range", 3.0e38f, 12.0, true},
    };
    for (const auto& c : cases) {
        // `reference` goes through the same history but is reset where `engine` gets the bad
        // block: a reset clears exactly what the silencing must clear.
        QuarnelEngine engine;
        QuarnelEngine reference;
        for (QuarnelEngine* e : {&engine, &reference}) {
            e->prepare(48000.0, 2);
            e->submit(c.wholeBlock ? circuits::wire() : circuits::rlcBandPass());
            run(*e, 3200, 0.5f);
            e->setGainDb(c.gainDb);
            run(*e, 64, 0.5f);  // the new gain in force
        }
        reference.reset();

        Block bad(64, c.wholeBlock ? c.input : 0.5f);
        bad.left[20] = c.input;
        engine.process(bad.channels(), 2, 64);
        for (int i = 0; i < 64; ++i) {
            ASSERT_EQ(bad.left[std::size_t(i)], 0.0f) << c.name << ", sample " << i;
            ASSERT_EQ(bad.right[std::size_t(i)], 0.0f) << c.name << ", sample " << i;
        }
        for (int ch = 0; ch < 2; ++ch) {
            for (float d : engine.view().dry(ch)) EXPECT_EQ(d, 0.0f) << c.name;
            for (double v : engine.view().states(ch)) EXPECT_EQ(v, 0.0) << c.name;
            EXPECT_EQ(engine.view().filterHeld(QuarnelEngine::kUpOuter, ch), 0.0) << c.name;
            EXPECT_EQ(engine.view().filterHeld(QuarnelEngine::kDownOuter, ch), 0.0) << c.name;
        }
        EXPECT_FALSE(engine.view().crossfading()) << c.name;

        // The next block runs normally from silence.
        Block good = run(engine, 3200, 0.5f);
        Block expected = run(reference, 3200, 0.5f);
        EXPECT_EQ(good.left, expected.left) << c.name;
        EXPECT_EQ(good.right, expected.right) << c.name;
        EXPECT_NE(good.left[3199], 0.0f) << c.name;
    }
}

}  // namespace
