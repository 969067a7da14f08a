#include "sim/halfband.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<double> runUpThenDown(qdsp::HalfbandIIR& up, qdsp::HalfbandIIR& down, const std::vector<double>& input) {
    std::vector<double> out;
    for (double x : input) {
        double a = 0.0;
        double b = 0.0;
        up.up(x, a, b);
        out.push_back(down.down(a, b));
    }
    return out;
}

TEST(HalfbandStage, UndesignedStagePassesSamplesThrough) {
    qdsp::HalfbandIIR stage;
    double first = 0.0;
    double second = 0.0;
    stage.up(0.3, first, second);
    EXPECT_EQ(first, 0.3);
    EXPECT_EQ(second, 0.3);
    // down averages x0 with the previous call's x1, starting from 0.
    EXPECT_EQ(stage.down(1.0, 5.0), 0.5);
    EXPECT_EQ(stage.down(2.0, 7.0), 3.5);
    EXPECT_EQ(stage.held, 7.0);
}

TEST(HalfbandStage, UpThenDownHasUnitGainAtDc) {
    qdsp::HalfbandIIR up;
    qdsp::HalfbandIIR down;
    up.design(0.0416667, 80.0);
    down.design(0.0416667, 80.0);
    std::vector<double> impulse(4096, 0.0);
    impulse[0] = 1.0;
    double sum = 0.0;
    for (double y : runUpThenDown(up, down, impulse)) {
        sum += y;
    }
    EXPECT_NEAR(sum, 1.0, 1e-9);
}

TEST(HalfbandStage, ResetAfterProcessingBehavesLikeAFreshDesign) {
    qdsp::HalfbandIIR used;
    used.design(0.136621, 80.0);
    std::vector<double> noise;
    unsigned seed = 12345;
    for (int i = 0; i < 300; ++i) {
        seed = seed * 1664525u + 1013904223u;
        noise.push_back(double(seed >> 8) / double(1u << 24) - 0.5);
    }
    qdsp::HalfbandIIR usedDown = used;
    runUpThenDown(used, usedDown, noise);
    used.reset();
    usedDown.reset();
    EXPECT_EQ(used.upX.size(), used.coefs.size());
    EXPECT_EQ(used.held, 0.0);

    qdsp::HalfbandIIR fresh;
    fresh.design(0.136621, 80.0);
    qdsp::HalfbandIIR freshDown = fresh;
    EXPECT_EQ(runUpThenDown(used, usedDown, noise), runUpThenDown(fresh, freshDown, noise));
}

TEST(HalfbandStage, CopyCarriesTheRunningState) {
    // The engine measures its latency on copies: a copy must continue exactly where the original is.
    qdsp::HalfbandIIR a;
    a.design(0.0232426, 80.0);
    double f = 0.0;
    double s = 0.0;
    a.up(1.0, f, s);
    a.down(0.2, 0.4);
    qdsp::HalfbandIIR b = a;
    double fa = 0.0, sa = 0.0, fb = 0.0, sb = 0.0;
    a.up(-0.5, fa, sa);
    b.up(-0.5, fb, sb);
    EXPECT_EQ(fa, fb);
    EXPECT_EQ(sa, sb);
    EXPECT_EQ(a.down(0.1, 0.3), b.down(0.1, 0.3));
}

}  // namespace
