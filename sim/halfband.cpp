#include "sim/halfband.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qdsp {

namespace {

// Theta-function series converge very fast for the small nomes of half-band designs; the cap
// only guards against a runaway loop on a nome that is not a number.
constexpr int kMaxSeriesTerms = 1000;
constexpr double kSeriesEnd = 1e-30;

}  // namespace

std::vector<double> halfbandCoefficients(double transition, double attenuationDb)
{
    const double pi = std::numbers::pi;
    const double t = std::tan((1.0 - 2.0 * transition) * pi / 4.0);
    const double k = t * t;
    const double kp = std::pow(1.0 - k * k, 0.25);
    const double e = 0.5 * (1.0 - kp) / (1.0 + kp);
    const double e4 = e * e * e * e;
    const double q = e * (1.0 + e4 * (2.0 + e4 * (15.0 + 150.0 * e4)));
    double a = std::pow(10.0, -attenuationDb / 10.0);
    a = a / (1.0 - a);

    const double ratio = std::ceil(std::log(a * a / 16.0) / std::log(q));
    // A nome or attenuation outside the design's range gives no finite order: fall back to the
    // smallest filter rather than converting garbage to int.
    int order = (std::isfinite(ratio) && ratio < 1000.0 && ratio > -1000.0) ? static_cast<int>(ratio) : 3;
    order |= 1;
    if (order < 4) {
        order = 3;
    }

    const int count = (order - 1) / 2;
    std::vector<double> coefs(static_cast<std::size_t>(count));
    const double q4 = std::pow(q, 0.25);
    for (int i = 0; i < count; ++i) {
        const double c = i + 1;
        double num = 0.0;
        for (int m = 0; m < kMaxSeriesTerms; ++m) {
            const double sign = (m & 1) ? -1.0 : 1.0;
            const double term = sign * std::pow(q, double(m) * (m + 1)) * std::sin((2.0 * m + 1.0) * c * pi / order);
            num += term;
            if (std::fabs(term) <= kSeriesEnd) {
                break;
            }
        }
        double den = 0.5;
        for (int m = 1; m < kMaxSeriesTerms; ++m) {
            const double sign = (m & 1) ? -1.0 : 1.0;
            const double term = sign * std::pow(q, double(m) * m) * std::cos(2.0 * m * c * pi / order);
            den += term;
            if (std::fabs(term) <= kSeriesEnd) {
                break;
            }
        }
        const double ww = q4 * num / den;
        const double w = ww * ww;
        const double b = std::sqrt((1.0 - w / k) * (1.0 - k * w)) / (1.0 + w);
        coefs[static_cast<std::size_t>(i)] = (1.0 - b) / (1.0 + b);
    }
    return coefs;
}

template <int Channels>
void HalfbandStage<Channels>::design(double transition, double attenuationDb)
{
    coefs = halfbandCoefficients(transition, attenuationDb);
    memory.assign(2 * coefs.size(), Memory{});
    held_ = Value{};
}

template <int Channels>
void HalfbandStage<Channels>::reset()
{
    std::fill(memory.begin(), memory.end(), Memory{});
    held_ = Value{};
}

template void HalfbandStage<1>::design(double, double);
template void HalfbandStage<1>::reset();
template void HalfbandStage<2>::design(double, double);
template void HalfbandStage<2>::reset();

}  // namespace qdsp
