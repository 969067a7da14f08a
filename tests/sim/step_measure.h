#pragma once

// How loud a click is. A step in a signal shows in its third difference at about the step's size,
// while a sine of frequency f and amplitude a gives only a·(2πf/fs)³ there (about 71 dB below a at
// 500 Hz and 48 kHz), and a crossfade's smooth curve less still: the largest third difference
// over a stretch is the largest step in it.

#include <algorithm>
#include <cmath>
#include <cstddef>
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

}  // namespace qrn::testing
