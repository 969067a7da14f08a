#include "sim/halfband.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

using Complex = std::complex<double>;

// The transfer function the two allpass chains are meant to realise at the higher rate:
// H(z) = ½·(A(z²) + z⁻¹·B(z²)), each section (c + z⁻²)/(1 + c·z⁻²).
Complex halfbandResponse(const std::vector<double>& coefs, double fraction)
{
    const Complex z = std::polar(1.0, 2.0 * std::numbers::pi * fraction);
    const Complex z2inv = 1.0 / (z * z);
    Complex a = 1.0;
    Complex b = 1.0;
    for (std::size_t i = 0; i < coefs.size(); ++i) {
        const Complex section = (coefs[i] + z2inv) / (1.0 + coefs[i] * z2inv);
        (i % 2 == 0 ? a : b) *= section;
    }
    return 0.5 * (a + b / z);
}

struct OrderCase {
    double transition;
    std::size_t coefficients;
};

TEST(HalfbandDesign, EngineTransitionsGiveTheExpectedOrders)
{
    const OrderCase cases[] = {
        {0.0416667, 7},  // outer stage at 48 kHz: order 15
        {0.0232426, 8},  // outer stage at 44.1 kHz: order 17
        {0.145833, 4},   // inner stage at 48 kHz: order 9
        {0.136621, 4},   // inner stage at 44.1 kHz: order 9
        {0.01, 10},      // order 21
        {0.24, 3},       // order 7
    };
    for (const auto& c : cases) {
        const auto coefs = qdsp::halfbandCoefficients(c.transition, 80.0);
        EXPECT_EQ(coefs.size(), c.coefficients) << "transition " << c.transition;
        for (std::size_t i = 0; i < coefs.size(); ++i) {
            EXPECT_GT(coefs[i], 0.0) << "transition " << c.transition << " index " << i;
            EXPECT_LT(coefs[i], 1.0) << "transition " << c.transition << " index " << i;
            if (i > 0) {
                EXPECT_GT(coefs[i], coefs[i - 1]) << "transition " << c.transition << " index " << i;
            }
        }
    }
}

TEST(HalfbandDesign, ShallowDesignKeepsOneSectionOnPathAOnly)
{
    // 20 dB over a wide band asks for order 1 or 3: one coefficient, path B passes through.
    const auto coefs = qdsp::halfbandCoefficients(0.24, 20.0);
    ASSERT_EQ(coefs.size(), 1u);
    qdsp::HalfbandIIR stage;
    stage.design(0.24, 20.0);
    double first = 0.0;
    double second = 0.0;
    stage.up(0.75, first, second);
    EXPECT_DOUBLE_EQ(second, 0.75);
    EXPECT_DOUBLE_EQ(first, coefs[0] * 0.75);
}

TEST(HalfbandDesign, StopbandReachesEightyDecibelsAndPassbandStaysFlat)
{
    for (double transition : {0.0416667, 0.0232426, 0.145833, 0.136621, 0.01, 0.24}) {
        const auto coefs = qdsp::halfbandCoefficients(transition, 80.0);
        const double stopStart = 0.25 + transition / 2.0;
        const double passEnd = 0.25 - transition / 2.0;
        double worstStop = -1000.0;
        double worstPass = 0.0;
        for (int i = 0; i <= 2000; ++i) {
            const double stopF = stopStart + (0.5 - stopStart) * i / 2000.0;
            worstStop = std::max(worstStop, 20.0 * std::log10(std::abs(halfbandResponse(coefs, stopF))));
            const double passF = passEnd * i / 2000.0;
            worstPass = std::max(worstPass, std::abs(20.0 * std::log10(std::abs(halfbandResponse(coefs, passF)))));
        }
        EXPECT_LE(worstStop, -80.0) << "transition " << transition;
        EXPECT_LE(worstPass, 1e-3) << "transition " << transition;
    }
}

TEST(HalfbandDesign, UpSamplingRealisesTwiceTheHalfbandFilter)
{
    // The recurrences must implement the transfer function the coefficients were designed for:
    // the up-sampled impulse is 2·H applied to a zero-stuffed impulse.
    qdsp::HalfbandIIR stage;
    stage.design(0.0416667, 80.0);
    std::vector<double> h;
    for (int n = 0; n < 2048; ++n) {
        double first = 0.0;
        double second = 0.0;
        stage.up(n == 0 ? 1.0 : 0.0, first, second);
        h.push_back(first);
        h.push_back(second);
    }
    for (double fraction : {0.0, 0.01, 0.1, 0.2, 0.26, 0.3, 0.45}) {
        Complex measured = 0.0;
        for (std::size_t n = 0; n < h.size(); ++n) {
            measured += h[n] * std::polar(1.0, -2.0 * std::numbers::pi * fraction * double(n));
        }
        const Complex expected = 2.0 * halfbandResponse(stage.coefficients(), fraction);
        EXPECT_NEAR(measured.real(), expected.real(), 1e-9) << "fraction " << fraction;
        EXPECT_NEAR(measured.imag(), expected.imag(), 1e-9) << "fraction " << fraction;
    }
}

}  // namespace
