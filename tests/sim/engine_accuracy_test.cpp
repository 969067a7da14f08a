/*
 * Compares the running engine with the analogue response of the same circuits, using steady sines.
 * A cosine is pushed through the engine in blocks, a least squares fit turns the settled part of
 * the output into a complex amplitude, and this is set against the response computed from the
 * assembled continuous model. A plain wire measures the resampling chain, first as a reference to
 * divide out and then as a subject of its own.
 */
#include "sim/engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "tests/sim/engine_circuits.h"

namespace {

using qrn::QuarnelEngine;
namespace circuits = qrn::testing;
using Complex = std::complex<double>;

constexpr double kPi = std::numbers::pi;

// Amplitude and phase of a steady sine in y, fitted by least squares on cos and sin.
Complex phasor(const std::vector<float>& y, double frequency, double rate, int from)
{
    double cc = 0, ss = 0, cs = 0, yc = 0, ys = 0;
    for (std::size_t n = std::size_t(from); n < y.size(); ++n) {
        const double c = std::cos(2.0 * kPi * frequency * double(n) / rate);
        const double s = std::sin(2.0 * kPi * frequency * double(n) / rate);
        cc += c * c;
        ss += s * s;
        cs += c * s;
        yc += y[n] * c;
        ys += y[n] * s;
    }
    const double det = cc * ss - cs * cs;
    const double a = (yc * ss - ys * cs) / det;  // y ≈ a·cos + b·sin = Re((a − j·b)·e^{jωn})
    const double b = (ys * cc - yc * cs) / det;
    // With this sign a delayed output has a negative argument: cos(ωn − φ) gives a = cos φ, b =
    // sin φ and so e^(−jφ).
    return {a, -b};
}

// Returns the output for a cosine of amplitude 0.5, so callers must divide by 0.5 or by a
// reference made the same way. Processing happens in place, and the last block may be shorter:
// 33075 samples make 64 blocks of 512 and one of 307.
std::vector<float> sineThrough(std::unique_ptr<qrn::Structure> structure, double rate, double frequency, int samples)
{
    QuarnelEngine engine;
    engine.prepare(rate, 1);
    engine.submit(std::move(structure));
    std::vector<float> x(static_cast<std::size_t>(samples));
    for (int n = 0; n < samples; ++n) x[std::size_t(n)] = float(0.5 * std::cos(2.0 * kPi * frequency * n / rate));
    for (int offset = 0; offset < samples; offset += 512) {
        float* data[] = {x.data() + offset};
        engine.process(data, 1, std::min(512, samples - offset));
    }
    return x;
}

Complex continuousResponse(const qrn::Structure& structure, double frequency)
{
    qrn::Workspace workspace;
    qrn::FixedModel fixed;
    const qrn::KnobPositions knobs{};
    // A fatal assertion needs a function returning void, so a failed assembly is recorded here and
    // the test carries on.
    EXPECT_TRUE(qrn::assemble(structure, knobs, workspace, fixed));
    qrn::ContinuousModel model;
    model.n = fixed.n;
    for (int j = 0; j < fixed.n; ++j) {
        // The fixed model stores rows kMaxStates apart, while the continuous model is filled as a
        // packed n by n matrix, so elements are copied one at a time.
        for (int k = 0; k < fixed.n; ++k) model.A.push_back(fixed.A[std::size_t(j * qrn::kMaxStates + k)]);
        model.B.push_back(fixed.B[std::size_t(j)]);
        model.C.push_back(fixed.C[std::size_t(j)]);
    }
    model.D = fixed.D;
    return qrn::response(model, frequency);
}

TEST(EngineAccuracy, SteadySineMatchesTheCircuitResponseAtTheWarpedFrequency)
{
    // The engine's only departure from the analogue circuit is the bilinear transform at the
    // oversampled rate, which maps f to (fs'/π)·tan(π·f/fs'); the resampling chain is the same
    // for every circuit and is divided out by running a plain wire through it.
    for (double rate : {44100.0, 48000.0}) {
        const double oversampled = 4.0 * rate;
        for (double f : {50.0, 300.0, 1000.0, 1600.0, 3000.0, 6000.0, 10000.0}) {
            const int samples = int(rate * 0.75);
            // The fit uses 0.4 s to 0.75 s, after the transient has died away. At 50 Hz that is
            // 17.5 cycles, which the least squares fit handles.
            const int from = int(rate * 0.4);
            const Complex reference = phasor(sineThrough(circuits::wire(), rate, f, samples), f, rate, from);
            for (int which = 0; which < 2; ++which) {
                auto structure = which == 0 ? circuits::rcLowPass() : circuits::rlcBandPass();
                // For 10 kHz at a 44.1 kHz rate the oversampled rate is 176.4 kHz, and the
                // analogue circuit is evaluated at about 10107 Hz.
                const double warped = oversampled / kPi * std::tan(kPi * f / oversampled);
                // Must come before the measurement, which moves the structure into the engine and
                // leaves the pointer empty.
                const Complex expected = continuousResponse(*structure, warped);
                const Complex measured = phasor(sineThrough(std::move(structure), rate, f, samples), f, rate, from) /
                                         reference;
                const double levelError = 20.0 * std::log10(std::abs(measured) / std::abs(expected));
                // Taking the argument of the quotient avoids a false 360 degree error when the two
                // phases lie on either side of ±180.
                const double phaseError = std::arg(measured / expected) * 180.0 / kPi;
                EXPECT_LT(std::fabs(levelError), 0.05)
                    << (which == 0 ? "low-pass" : "band-pass") << " at " << f << " Hz, " << rate << " Hz";
                EXPECT_LT(std::fabs(phaseError), 0.1)
                    << (which == 0 ? "low-pass" : "band-pass") << " at " << f << " Hz, " << rate << " Hz";
            }
        }
    }
}

TEST(EngineAccuracy, ResamplingChainIsTransparentInTheAudioBand)
{
    // The wire alone: unit level up to 20 kHz and a phase that is the latency's delay at 1 kHz.
    const double rate = 48000.0;
    for (double f : {100.0, 1000.0, 10000.0, 18000.0}) {
        const auto y = sineThrough(circuits::wire(), rate, f, 36000);
        const Complex p = phasor(y, f, rate, 12000) / 0.5;
        EXPECT_NEAR(20.0 * std::log10(std::abs(p)), 0.0, 0.01) << f << " Hz";
    }
    const Complex at1k = phasor(sineThrough(circuits::wire(), rate, 1000.0, 36000), 1000.0, rate, 12000);
    // One sample at 1 kHz is 2π/48, or 7.5 degrees, so a delay of 4 samples reads as -30 degrees.
    // The period is 48 samples, so delays below 24 are unambiguous. The amplitude of 0.5 does not
    // affect the argument.
    const double delaySamples = -std::arg(at1k) / (2.0 * kPi * 1000.0 / rate);
    EXPECT_NEAR(delaySamples, 4.0, 0.5);
}

}  // namespace
