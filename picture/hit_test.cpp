#include "picture/hit_test.h"

#include <algorithm>
#include <cmath>

namespace qrn {

namespace {

bool contains(const Box& b, Pt p) { return b.x0 <= p.x && p.x <= b.x1 && b.y0 <= p.y && p.y <= b.y1; }

// Liang-Barsky on one axis; false when the segment misses the slab.
bool clipAxis(double a, double d, double lo, double hi, double& t0, double& t1)
{
    if (std::abs(d) < 1e-15)
        return !(a - lo < 0.0 || hi - a < 0.0);
    const double ta = (a - lo) / -d;
    const double tb = (hi - a) / d;
    const double enter = d > 0.0 ? ta : tb;
    const double leave = d > 0.0 ? tb : ta;
    if (enter > t1 || leave < t0)
        return false;
    t0 = std::max(t0, enter);
    t1 = std::min(t1, leave);
    return true;
}

// The segment runs through the box for more than a point: a segment merely touching a corner of
// the tolerance square is not a hit.
bool crosses(Pt a, Pt b, const Box& box)
{
    double t0 = 0.0;
    double t1 = 1.0;
    if (!clipAxis(a.x, b.x - a.x, box.x0, box.x1, t0, t1))
        return false;
    if (!clipAxis(a.y, b.y - a.y, box.y0, box.y1, t0, t1))
        return false;
    return t1 - t0 > 1e-9;
}

}  // namespace

int hitTest(const Picture& picture, Pt p, double tolerance)
{
    const auto& hits = picture.hits;
    const int n = static_cast<int>(hits.size());
    for (int i = 0; i < n; ++i)
        if (hits[i].position > 0 && contains(hits[i].box, p))
            return i;

    const Box square{p.x - tolerance, p.y - tolerance, p.x + tolerance, p.y + tolerance};
    for (int i = 0; i < n; ++i) {
        const Picture::Hit& h = hits[i];
        if (h.wire < 0)
            continue;
        const Box grown{h.box.x0 - tolerance, h.box.y0 - tolerance, h.box.x1 + tolerance, h.box.y1 + tolerance};
        if (contains(grown, p))
            return i;
        for (const auto& [a, b] : h.segments)
            if (crosses(a, b, square))
                return i;
    }

    for (int i = 0; i < n; ++i)
        if (hits[i].component >= 0 && hits[i].position < 0 && contains(hits[i].box, p))
            return i;
    for (int i = 0; i < n; ++i)
        if (hits[i].field >= 0 && contains(hits[i].box, p))
            return i;
    return -1;
}

}  // namespace qrn
