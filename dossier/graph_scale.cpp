#include "dossier/graph_scale.h"

#include <algorithm>
#include <cmath>

namespace qrn {

namespace {

// A curve that touches the frame by a rounding's worth is inside.
constexpr double kTouch = 1e-6;

// How far the curves reach from the centre, over the points the graphs draw.
double reachOf(double centreDb, const std::vector<Curve>& curves)
{
    double reach = 0.0;
    for (const Curve& c : curves) {
        if (!c.ok)
            continue;
        const std::size_t n = std::min(c.frequencies.size(), c.magnitudes.size());
        for (std::size_t i = 0; i < n; ++i) {
            const double f = c.frequencies[i];
            const double m = c.magnitudes[i];
            if (f >= 19.0 && f <= 21000.0 && std::isfinite(m))
                reach = std::max(reach, std::fabs(m - centreDb));
        }
    }
    return reach;
}

double halfRangeFor(int scaleDb, double reach)
{
    double range = scaleDb < 4 ? 3.0 : static_cast<double>(scaleDb);
    while (reach > range + kTouch && range < kWidestHalfRangeDb) {
        const double step = range < 24.0 ? 6.0 : 12.0;
        range = std::min(kWidestHalfRangeDb, (std::floor(range / step + kTouch) + 1.0) * step);
    }
    return range;
}

std::vector<double> levelSteps(double halfRangeDb)
{
    // Past 24 dB a line every 6 dB would crowd the box's 150 points with labels.
    const double step = halfRangeDb <= 6.0 ? 3.0 : halfRangeDb <= 24.0 ? 6.0 : 12.0;
    std::vector<double> steps;
    for (double v = -halfRangeDb; v <= halfRangeDb + 1e-9; v += step) steps.push_back(v);
    return steps;
}

}  // namespace

GraphScale graphScale(double centreDb, int scaleDb, const std::vector<Curve>& curves)
{
    GraphScale scale;
    scale.centreDb = centreDb;
    scale.halfRangeDb = halfRangeFor(scaleDb, reachOf(centreDb, curves));
    scale.steps = levelSteps(scale.halfRangeDb);
    scale.decimals = std::fabs(centreDb - std::round(centreDb)) > kTouch ? 1 : 0;
    return scale;
}

}  // namespace qrn
