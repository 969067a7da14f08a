#pragma once

// How loud a click is, and the runs of switch changes that the quick-change tests of the engine
// and of the processor play through the kit. A step in a signal shows in its third difference at
// about the step's size, while a sine of frequency f and amplitude a gives only a·(2πf/fs)³
// there (about 71 dB below a at 500 Hz and 48 kHz), and a crossfade's smooth curve less still:
// the largest third difference over a stretch is the largest step in it.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <numbers>
#include <vector>

namespace qrn::testing {

// The largest |y[n] − 3y[n−1] + 3y[n−2] − y[n−3]| for n in [begin, end), in dB against `reference`
// (the input sine's amplitude, say).
inline double largestStepDb(const std::vector<float>& y, std::size_t begin, std::size_t end, double reference)
{
    double largest = 0.0;
    for (std::size_t n = std::max<std::size_t>(begin, 3); n < std::min(end, y.size()); ++n) {
        const double d = double(y[n]) - 3.0 * double(y[n - 1]) + 3.0 * double(y[n - 2]) - double(y[n - 3]);
        largest = std::max(largest, std::fabs(d));
    }
    return largest > 0.0 ? 20.0 * std::log10(largest / reference) : -400.0;
}

// The level at `frequency` over the ten periods that end before sample `end` (a whole number of
// samples at 44.1, 48 and 96 kHz for 500 Hz), in dB against `reference`.
inline double levelDb(const std::vector<float>& y, std::size_t end, double frequency, double rate, double reference)
{
    const std::size_t window = std::size_t(std::lround(10.0 * rate / frequency));
    double s = 0.0;
    double c = 0.0;
    for (std::size_t n = end - window; n < end; ++n) {
        const double phase = 2.0 * std::numbers::pi * frequency * double(n) / rate;
        s += double(y[n]) * std::sin(phase);
        c += double(y[n]) * std::cos(phase);
    }
    return 20.0 * std::log10(2.0 * std::hypot(s, c) / double(window) / reference);
}

// The quick-change runs: a 500 Hz sine of amplitude 0.25 in, the first change `firstSeconds` in,
// the next ones `spacingMs` apart, the run going on `afterSeconds` past the last (times in
// samples); what came out (one channel) and the switch position playing at the end.
constexpr double kChangeSine = 500.0;
constexpr double kChangeAmplitude = 0.25;

inline float changeInput(std::size_t n, double rate)
{
    return float(kChangeAmplitude * std::sin(2.0 * std::numbers::pi * kChangeSine * double(n) / rate));
}

struct ChangeRun {
    std::size_t first = 0;
    std::vector<std::size_t> at;
    std::size_t total = 0;
    std::vector<float> out;
    int playing = 0;
};

inline ChangeRun changeRun(double rate, std::size_t changes, double spacingMs, double firstSeconds, double afterSeconds)
{
    ChangeRun r;
    r.first = std::size_t(firstSeconds * rate);
    for (std::size_t k = 0; k < changes; ++k)
        r.at.push_back(r.first + std::size_t(std::lround(double(k) * spacingMs * rate / 1000.0)));
    r.total = r.at.back() + std::size_t(afterSeconds * rate);
    r.out.resize(r.total);
    return r;
}

// The largest step from a little before the first change to the end, against the input sine.
inline double changeStepDb(const ChangeRun& r, double rate)
{
    return largestStepDb(r.out, r.first - std::size_t(0.01 * rate), r.out.size(), kChangeAmplitude);
}

// The sine's level over the ten periods before the first change and at the end, against the input's.
inline double levelBeforeDb(const ChangeRun& r, double rate)
{
    return levelDb(r.out, r.first, kChangeSine, rate, kChangeAmplitude);
}
inline double levelAtEndDb(const ChangeRun& r, double rate)
{
    return levelDb(r.out, r.out.size(), kChangeSine, rate, kChangeAmplitude);
}

// The loudest step of a single change between any two positions of a sequence, each taken in
// the sequence's order: what a run that joins or skips some of the sequence's changes may reach.
inline double loudestSingleChangeDb(const std::vector<int>& positions, const std::function<double(int, int)>& stepDb)
{
    double loudest = -400.0;
    for (std::size_t a = 0; a < positions.size(); ++a) {
        for (std::size_t b = a + 1; b < positions.size(); ++b)
            loudest = std::max(loudest, stepDb(positions[a], positions[b]));
    }
    return loudest;
}

}  // namespace qrn::testing
