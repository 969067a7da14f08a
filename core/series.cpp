/*
 * Finds where a component value sits in a preferred-value series and moves it to a neighbouring
 * entry. seriesMantissas supplies one decade, around scales it to three decades about the value,
 * and proposals picks from those the nearest entry and the ones below and above. stepSeries and
 * nearestInSeries choose among these proposals, while inSeries tests the same candidates for a
 * match. The libre series has no mantissas, and that empty list is what lets its values through
 * unchanged.
 */
#include "core/series.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace qrn {
namespace {

// IEC 60063, three significant figures for E96; E48 is every second E96 value.
constexpr double kE24[24] = {1.0, 1.1, 1.2, 1.3, 1.5, 1.6, 1.8, 2.0, 2.2, 2.4, 2.7, 3.0,
                             3.3, 3.6, 3.9, 4.3, 4.7, 5.1, 5.6, 6.2, 6.8, 7.5, 8.2, 9.1};

constexpr double kE96[96] = {1.00, 1.02, 1.05, 1.07, 1.10, 1.13, 1.15, 1.18, 1.21, 1.24, 1.27, 1.30, 1.33, 1.37,
                             1.40, 1.43, 1.47, 1.50, 1.54, 1.58, 1.62, 1.65, 1.69, 1.74, 1.78, 1.82, 1.87, 1.91,
                             1.96, 2.00, 2.05, 2.10, 2.15, 2.21, 2.26, 2.32, 2.37, 2.43, 2.49, 2.55, 2.61, 2.67,
                             2.74, 2.80, 2.87, 2.94, 3.01, 3.09, 3.16, 3.24, 3.32, 3.40, 3.48, 3.57, 3.65, 3.74,
                             3.83, 3.92, 4.02, 4.12, 4.22, 4.32, 4.42, 4.53, 4.64, 4.75, 4.87, 4.99, 5.11, 5.23,
                             5.36, 5.49, 5.62, 5.76, 5.90, 6.04, 6.19, 6.34, 6.49, 6.65, 6.81, 6.98, 7.15, 7.32,
                             7.50, 7.68, 7.87, 8.06, 8.25, 8.45, 8.66, 8.87, 9.09, 9.31, 9.53, 9.76};

// The series values of three decades around the value, ascending.
std::vector<double> around(double value, Series series)
{
    std::vector<double> out;
    const std::vector<double>& mantissas = seriesMantissas(series);
    // Written as !(value > 0.0) so that NaN is caught too; the logarithm and the cast to int below
    // need a positive finite value.
    if (!(value > 0.0) || !std::isfinite(value) || mantissas.empty())
        return out;
    // 4700 gives k = 3, so the scales are 100, 1000 and 10000. The extra decade on each side
    // supplies the neighbours at a decade's edge: below 1000 in E6 comes 680, above 6800 comes
    // 10000.
    const int k = static_cast<int>(std::floor(std::log10(value)));
    out.reserve(3 * mantissas.size());
    for (int d = k - 1; d <= k + 1; ++d) {
        const double scale = powerOfTen(d);
        for (double m : mantissas) out.push_back(m * scale);
    }
    // proposals keeps the last entry below the value and the first one above it, so it relies on
    // ascending order.
    std::sort(out.begin(), out.end());
    return out;
}

bool withinTolerance(double value, const std::vector<double>& candidates)
{
    // The deviation is relative to the candidate: against 4700, 4704 passes (0.085 %) and 4706
    // fails (0.13 %). An empty list gives false.
    for (double c : candidates)
        if (std::fabs(value / c - 1.0) < 0.001)
            return true;
    return false;
}

}  // namespace

// pow() need not be correctly rounded, and a candidate a few ulps off would miss the 0.1 % tests
// only by luck, but it would change which of two equidistant values wins. from_chars reads "1e<d>"
// exactly and does not depend on the locale.
Series seriesOf(const SeriesSet& set, Kind kind)
{
    switch (kind) {
    case Kind::Resistor: return set.resistors;
    case Kind::Capacitor: return set.capacitors;
    case Kind::Inductor: return set.inductors;
    case Kind::Pot: return set.pots;
    default: return Series::libre;
    }
}

double powerOfTen(int d)
{
    char text[16] = {};
    text[0] = '1';
    text[1] = 'e';
    const auto end = std::to_chars(text + 2, text + sizeof text, d).ptr;
    double out = 0.0;
    const auto result = std::from_chars(text, end, out);
    // from_chars leaves out untouched when the number does not fit a double, so the sign of the
    // exponent decides between zero and infinity here.
    if (result.ec == std::errc::result_out_of_range)
        return d < 0 ? 0.0 : HUGE_VAL;
    return out;
}

const char* seriesName(Series series)
{
    switch (series) {
    case Series::E6: return "E6";
    case Series::E12: return "E12";
    case Series::E24: return "E24";
    case Series::E48: return "E48";
    case Series::E96: return "E96";
    case Series::usuelles: return "usuelles";
    default: return "libre";
    }
}

const std::vector<double>& seriesMantissas(Series series)
{
    // Function-local statics: each list is built exactly once, even under concurrent first calls,
    // and lives until the process ends.
    static const std::vector<double> e6 = {1.0, 1.5, 2.2, 3.3, 4.7, 6.8};
    static const std::vector<double> e12 = {1.0, 1.2, 1.5, 1.8, 2.2, 2.7, 3.3, 3.9, 4.7, 5.6, 6.8, 8.2};
    static const std::vector<double> e24(std::begin(kE24), std::end(kE24));
    static const std::vector<double> e96(std::begin(kE96), std::end(kE96));
    // Takes the even indices of e96 (1.00, 1.05, 1.10 and so on), so it has to stay below the
    // definition of e96.
    static const std::vector<double> e48 = [] {
        std::vector<double> out;
        for (std::size_t i = 0; i < e96.size(); i += 2) out.push_back(e96[i]);
        return out;
    }();
    static const std::vector<double> usual = {1.0, 2.0, 2.2, 2.5, 4.7, 5.0};
    // The function returns a reference, so even the empty answer needs an object that outlives the
    // call.
    static const std::vector<double> none;

    switch (series) {
    case Series::E6: return e6;
    case Series::E12: return e12;
    case Series::E24: return e24;
    case Series::E48: return e48;
    case Series::E96: return e96;
    case Series::usuelles: return usual;
    default: return none;
    }
}

bool inSeries(double value, Series series)
{
    // Tested first because around has no candidates for libre, and withinTolerance would then
    // answer false.
    if (seriesMantissas(series).empty())
        return true;
    return withinTolerance(value, around(value, series));
}

SeriesProposals proposals(double value, Series series, Limits limits)
{
    SeriesProposals out;
    const std::vector<double> candidates = around(value, series);
    if (candidates.empty())
        return out;

    // Distance is measured on a logarithmic scale, so ratios count. In E6, 1.23 goes to 1.5
    // although 1.0 is closer by subtraction, because the boundary lies at sqrt(1.5), about 1.225.
    // The strict comparison leaves an exact tie with the lower entry.
    double best = HUGE_VAL;
    for (double c : candidates) {
        const double distance = std::fabs(std::log(c / value));
        if (distance < best) {
            best = distance;
            out.nearest = c;
        }
    }

    // Widened by one part in a billion so that an entry equal to a limit is not rejected because
    // mantissa times scale came out slightly beyond it.
    const double lo = limits.min * 0.999999999;
    const double hi = limits.max * 1.000000001;
    out.nearestOk = lo <= out.nearest && out.nearest <= hi;

    for (double c : candidates) {
        // An entry the value already sits on is skipped, otherwise stepping would stay in place:
        // from 4701 in E12 the neighbours are 3900 and 5600, not 4700.
        const bool apart = std::fabs(c / value - 1.0) >= 0.001;
        if (!apart || c < lo || c > hi)
            continue;
        if (c < value) {
            out.lower = c;  // ascending: the last one kept is the largest
            out.hasLower = true;
        } else if (c > value && !out.hasUpper) {
            out.upper = c;
            out.hasUpper = true;
        }
    }
    return out;
}

double stepSeries(double value, Series series, int direction, Limits limits)
{
    // A value between two entries moves to the adjacent one, not past it: 4000 in E12 goes up to
    // 4700 and down to 3900.
    const SeriesProposals p = proposals(value, series, limits);
    if (direction > 0 && p.hasUpper)
        return p.upper;
    if (direction < 0 && p.hasLower)
        return p.lower;
    return value;
}

double nearestInSeries(double value, Series series, Limits limits)
{
    // Keeps a value already on the series exactly as entered, so 4702 stays 4702 in E12, while
    // 5000 becomes 4700.
    if (inSeries(value, series))
        return value;
    const SeriesProposals p = proposals(value, series, limits);
    return p.nearestOk ? p.nearest : value;
}

// The result is signed: 4700 against a reference of 5000 gives -6. The reference is the divisor
// and must not be zero.
double deviationPercent(double reference, double value) { return (value / reference - 1.0) * 100.0; }

const char* taperWord(Taper taper)
{
    switch (taper) {
    case Taper::lin: return "lin";
    case Taper::log10A: return "log";
    default: return "revlog";
    }
}

}  // namespace qrn
