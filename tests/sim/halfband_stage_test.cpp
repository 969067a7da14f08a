/*
 * Runs the halfband filters sample by sample and checks what they return and what state they keep.
 * up turns one sample into two at the higher rate and down turns two back into one, so a round
 * trip keeps the sample count. Both remember earlier samples, so a result depends on the calls
 * before it. Comparisons between two stages are exact, without a tolerance, because both sides
 * must have the same design, state and input history.
 */
#include "sim/halfband.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Both stages are changed by the run and keep their state on return, so a second call continues
// the signal instead of starting over. Each pair from up goes straight into down: 300 inputs give
// 300 outputs.
std::vector<double> runUpThenDown(qdsp::HalfbandIIR& up, qdsp::HalfbandIIR& down, const std::vector<double>& input)
{
    std::vector<double> out;
    for (double x : input) {
        double a = 0.0;
        double b = 0.0;
        up.up(x, a, b);
        out.push_back(down.down(a, b));
    }
    return out;
}

TEST(HalfbandStage, UndesignedStagePassesSamplesThrough)
{
    qdsp::HalfbandIIR stage;
    double first = 0.0;
    double second = 0.0;
    stage.up(0.3, first, second);
    EXPECT_EQ(first, 0.3);
    EXPECT_EQ(second, 0.3);
    // down averages x0 with the previous call's x1, starting from 0.
    EXPECT_EQ(stage.down(1.0, 5.0), 0.5);
    // (2.0 + 5.0) / 2 = 3.5, where the 5.0 comes from the call before; the 7.0 passed here has to
    // wait and is what held() returns next.
    EXPECT_EQ(stage.down(2.0, 7.0), 3.5);
    EXPECT_EQ(stage.held(), 7.0);
}

TEST(HalfbandStage, UpThenDownHasUnitGainAtDc)
{
    qdsp::HalfbandIIR up;
    qdsp::HalfbandIIR down;
    up.design(0.0416667, 80.0);
    down.design(0.0416667, 80.0);
    // The sum of an impulse response is the gain at DC. 4096 samples give the recursive tail time
    // to fade well below the tolerance.
    std::vector<double> impulse(4096, 0.0);
    impulse[0] = 1.0;
    double sum = 0.0;
    for (double y : runUpThenDown(up, down, impulse)) {
        sum += y;
    }
    EXPECT_NEAR(sum, 1.0, 1e-9);
}

TEST(HalfbandStage, ResetAfterProcessingBehavesLikeAFreshDesign)
{
    qdsp::HalfbandIIR used;
    used.design(0.136621, 80.0);
    std::vector<double> noise;
    unsigned seed = 12345;
    for (int i = 0; i < 300; ++i) {
        // Unsigned overflow wraps, so the sequence is repeatable. With a 32-bit unsigned the upper
        // 24 bits, scaled and shifted, land in [-0.5, 0.5).
        seed = seed * 1664525u + 1013904223u;
        noise.push_back(double(seed >> 8) / double(1u << 24) - 0.5);
    }
    qdsp::HalfbandIIR usedDown = used;
    // The output is dropped: this run only leaves state behind in both stages for reset to clear.
    runUpThenDown(used, usedDown, noise);
    used.reset();
    usedDown.reset();
    EXPECT_EQ(used.held(), 0.0);

    qdsp::HalfbandIIR fresh;
    fresh.design(0.136621, 80.0);
    qdsp::HalfbandIIR freshDown = fresh;
    EXPECT_EQ(runUpThenDown(used, usedDown, noise), runUpThenDown(fresh, freshDown, noise));
}

TEST(HalfbandStage, CopyCarriesTheRunningState)
{
    // The engine measures its latency on copies: a copy must continue exactly where the original is.
    qdsp::HalfbandIIR a;
    a.design(0.0232426, 80.0);
    double f = 0.0;
    double s = 0.0;
    a.up(1.0, f, s);
    // down runs as well, so the copy is taken with samples gone through both directions rather
    // than from a stage at rest.
    a.down(0.2, 0.4);
    qdsp::HalfbandIIR b = a;
    double fa = 0.0, sa = 0.0, fb = 0.0, sb = 0.0;
    a.up(-0.5, fa, sa);
    b.up(-0.5, fb, sb);
    EXPECT_EQ(fa, fb);
    EXPECT_EQ(sa, sb);
    EXPECT_EQ(a.down(0.1, 0.3), b.down(0.1, 0.3));
}

// The stereo stage runs both channels in one register: each channel must still get, bit for bit,
// what a one-channel stage computes, whether the two run as a pair or one lane runs alone (a
// one-channel engine), in every design the engine uses, the odd section count included, and
// undesigned.
TEST(HalfbandStage, StereoStageGivesEachChannelTheOneChannelStagesOutput)
{
    struct Design {
        double transition;
        bool designed;
    };
    // The last entry skips design altogether; its 0.1 only labels failure messages.
    for (const Design d : {Design{0.0417, true}, Design{0.1458, true}, Design{0.24, true}, Design{0.1, false}}) {
        qdsp::HalfbandIIR up[2], down[2];
        qdsp::HalfbandStereo upPair, downPair;
        if (d.designed) {
            for (int ch = 0; ch < 2; ++ch) {
                up[ch].design(d.transition, 80.0);
                down[ch].design(d.transition, 80.0);
            }
            upPair.design(d.transition, 80.0);
            downPair.design(d.transition, 80.0);
            ASSERT_EQ(upPair.sections(), up[0].sections());
        }
        unsigned seed = 11;
        // The seed is captured by reference, so each call moves the sequence on. Values lie in
        // [-1, 1): an upper part of 0 gives -1, and 1 << 23 gives 0.
        auto noise = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return double(int(seed >> 8) - (1 << 23)) / double(1 << 23);
        };
        for (int n = 0; n < 2000; ++n) {
            const double x[2] = {noise(), noise()};
            double ref[2][2];
            double out[2];
            // The one-channel stages advance exactly once per sample and channel, whichever branch
            // follows, so they stay in step with the stereo stages.
            for (int ch = 0; ch < 2; ++ch) {
                up[ch].up(x[ch], ref[ch][0], ref[ch][1]);
                out[ch] = down[ch].down(ref[ch][0], ref[ch][1]);
            }
            // Pairs most of the time, each lane alone now and then.
            if (n % 7 == 3) {
                // Running one lane must leave the other lane's state alone. If it did not, the
                // second lane here or a later paired sample would differ from the reference.
                for (int ch = 0; ch < 2; ++ch) {
                    double first = 0.0, second = 0.0;
                    upPair.upOne(ch, x[ch], first, second);
                    ASSERT_EQ(first, ref[ch][0]) << d.transition << ", sample " << n << ", channel " << ch;
                    ASSERT_EQ(second, ref[ch][1]) << d.transition << ", sample " << n << ", channel " << ch;
                    ASSERT_EQ(downPair.downOne(ch, first, second), out[ch]) << d.transition << ", sample " << n;
                }
            } else {
                qdsp::HalfbandStereo::Pair first, second;
                upPair.up(qdsp::HalfbandStereo::Pair{x[0], x[1]}, first, second);
                const qdsp::HalfbandStereo::Pair y = downPair.down(first, second);
                for (int ch = 0; ch < 2; ++ch) {
                    ASSERT_EQ(first[ch], ref[ch][0]) << d.transition << ", sample " << n << ", channel " << ch;
                    ASSERT_EQ(second[ch], ref[ch][1]) << d.transition << ", sample " << n << ", channel " << ch;
                    ASSERT_EQ(y[ch], out[ch]) << d.transition << ", sample " << n << ", channel " << ch;
                }
            }
        }
        for (int ch = 0; ch < 2; ++ch) EXPECT_EQ(downPair.held(ch), down[ch].held());
    }
}

}  // namespace
