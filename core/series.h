#pragma once

// Preferred-value series: the E series of IEC 60063, a short list of usual values, and the free
// choice. The mantissa lists are built once per process and shared read-only, so the message
// thread and the frequency worker may query them at the same time.

#include <cstdint>
#include <vector>

#include "core/schematic.h"
#include "core/values.h"

namespace qrn {

enum class Series : std::int32_t { E6 = 0, E12 = 1, E24 = 2, E48 = 3, E96 = 4, usuelles = 5, libre = 6 };

// The series of each kind of component; switches have none.
struct SeriesSet {
    Series resistors = Series::E24;
    Series capacitors = Series::E12;
    Series inductors = Series::libre;
    Series pots = Series::usuelles;
};

// The series chosen for a kind of component; a switch has none (libre).
Series seriesOf(const SeriesSet& set, Kind kind);

struct SeriesProposals {
    bool nearestOk = false;  // nearest lies within the limits
    double lower = 0.0;
    double nearest = 0.0;
    double upper = 0.0;
    bool hasLower = false;
    bool hasUpper = false;
};

// "E6" ... "E96", "usuelles", and "libre" for libre and any value out of range.
const char* seriesName(Series series);

// Ascending mantissas in [1, 10); empty for libre and any value out of range.
const std::vector<double>& seriesMantissas(Series series);

// The double nearest 10^d (0 or +infinity beyond the range of double), whatever the locale.
double powerOfTen(int d);

// Within 0.1 % of a series value. Always true for libre; never for a value that is zero,
// negative or not finite otherwise.
bool inSeries(double value, Series series);

// The nearest series value (given even outside the limits, then nearestOk is false) and the
// series values next below and above the value within the limits, more than 0.1 % away from it.
SeriesProposals proposals(double value, Series series, Limits limits);

// The next series value up (direction > 0) or down (direction < 0) within the limits; the value
// itself when there is none or the direction is 0.
double stepSeries(double value, Series series, int direction, Limits limits);

// The value snapped to the series: unchanged when within 0.1 % of a series value or when the
// nearest series value lies outside the limits.
double nearestInSeries(double value, Series series, Limits limits);

// (value / reference - 1) * 100.
double deviationPercent(double reference, double value);

// "lin", "log", "revlog": the short word of a taper in value texts.
const char* taperWord(Taper taper);

}  // namespace qrn
