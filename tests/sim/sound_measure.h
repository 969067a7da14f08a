#pragma once

// What the engine makes of a circuit, beside what the response view draws of it. The view draws
// the analogue circuit (qrn::curve); the audio is the same circuit discretised bilinearly at the
// oversampled rate, behind the half-band resampling. An impulse goes through the real engine once
// its knobs have settled, and its response is read at chosen frequencies by a discrete Fourier
// sum: the engine is linear and time-invariant once settled, so that is its level for a steady
// sine at each frequency, all frequencies from one run.

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "core/schematic.h"
#include "core/setup.h"
#include "sim/curve.h"
#include "sim/engine.h"
#include "sim/structure.h"

namespace qrn::testing {

// The built-in descriptions by resource name, in the circuit menu's order.
constexpr const char* kBuiltins[] = {"quarnelkit",   "briquepassebas",    "briquepassehaut",   "briquecreux",
                                     "briquecloche", "briqueplateauaigu", "briqueplateaugrave"};

// A setup to measure, with the name a failure or a table row gives it.
struct Variant {
    Setup setup;
    std::string name;
};

struct SoundLevels {
    bool ok = false;
    std::string error;       // the structure's refusal (French)
    std::vector<double> db;  // the engine's level at each frequency, gain 0 dB
    // The share of the response's energy in its last tenth: the read holds only when the response
    // has died away within the record, so this must be tiny (below 1e-9 or so).
    double tail = 0.0;
    int factor = 1;  // the engine's oversampling at this rate
};

// `heard` is the setup as the processor hands it to the structure builder (qrn::heardSetup);
// `seconds` the length of the recorded response, long enough for the circuit's lowest resonance
// to die away (see `tail`).
inline SoundLevels engineLevels(const Schematic& schematic, const Setup& heard, double rate,
                                const std::vector<double>& frequencies, double seconds = 3.0)
{
    SoundLevels out;
    auto structure = buildStructure(schematic, heard);
    if (!structure->ok) {
        out.error = structure->error;
        return out;
    }
    // Built with the knobs at the description's defaults, then turned to the setup's, as a user
    // does: the engine then assembles at knob positions away from those it reduced the network at.
    const Setup defaults = defaultSetup(schematic);
    auto engine = std::make_unique<QuarnelEngine>();
    engine->prepare(rate, 1);
    out.factor = engine->factor;
    for (int i = 0; i < kKnobSlots; ++i) engine->setKnobTarget(i, defaults.knobs[std::size_t(i)]);
    engine->setGainDb(0.0);
    engine->submit(std::move(structure));
    for (int i = 0; i < kKnobSlots; ++i) engine->setKnobTarget(i, heard.knobs[std::size_t(i)]);

    // Half a second of silence lets the first structure in and the knob smoothing (two stages of
    // 15 ms) land exactly on its targets.
    constexpr int kBlock = 512;
    std::vector<float> block(kBlock);
    const int settle = int(0.5 * rate);
    for (int done = 0; done < settle; done += kBlock) {
        std::fill(block.begin(), block.end(), 0.0f);
        float* data[] = {block.data()};
        engine->process(data, 1, kBlock);
    }
    std::vector<float> y(std::size_t(seconds * rate));
    y[0] = 1.0f;
    for (std::size_t done = 0; done < y.size(); done += kBlock) {
        float* data[] = {y.data() + done};
        engine->process(data, 1, int(std::min<std::size_t>(kBlock, y.size() - done)));
    }

    double total = 0.0;
    double tail = 0.0;
    for (std::size_t n = 0; n < y.size(); ++n) {
        const double e = double(y[n]) * double(y[n]);
        total += e;
        if (n >= y.size() - y.size() / 10)
            tail += e;
    }
    out.tail = total > 0.0 ? tail / total : 0.0;

    for (double f : frequencies) {
        const double w = 2.0 * std::numbers::pi * f / rate;
        const std::complex<double> turn = std::polar(1.0, -w);
        std::complex<double> sum = 0.0;
        std::complex<double> phase = 1.0;
        for (std::size_t n = 0; n < y.size(); ++n) {
            // The rotation drifts over a million steps; it restarts exactly every 4096.
            if (n % 4096 == 0)
                phase = std::polar(1.0, -w * double(n));
            sum += double(y[n]) * phase;
            phase *= turn;
        }
        const double m = std::abs(sum);
        out.db.push_back(m > 0.0 ? 20.0 * std::log10(m) : -400.0);
    }
    out.ok = true;
    return out;
}

// Octave bands by their nominal centres, 31.5 Hz to 16 kHz; the exact centres are 1 kHz times
// powers of two and the edges lie half an octave either side.
struct OctaveBand {
    const char* name;
    double centre;
};
inline constexpr OctaveBand kOctaveBands[] = {
    {"31.5", 1000.0 / 32}, {"63", 1000.0 / 16}, {"125", 1000.0 / 8}, {"250", 1000.0 / 4}, {"500", 1000.0 / 2},
    {"1k", 1000.0},        {"2k", 2000.0},      {"4k", 4000.0},      {"8k", 8000.0},      {"16k", 16000.0},
};
inline constexpr int kOctaveBandCount = int(std::size(kOctaveBands));

// `perBand` frequencies spaced evenly on a log axis across a band, both edges included; the top
// band stops at 20 kHz, the end of the audio band.
inline std::vector<double> bandFrequencies(const OctaveBand& band, int perBand)
{
    const double lo = band.centre / std::numbers::sqrt2;
    const double hi = std::min(band.centre * std::numbers::sqrt2, 20000.0);
    std::vector<double> out;
    for (int i = 0; i < perBand; ++i) out.push_back(lo * std::pow(hi / lo, double(i) / double(perBand - 1)));
    return out;
}

}  // namespace qrn::testing
