#include "core/schematic.h"

#include <algorithm>
#include <cmath>

namespace qrn {

namespace {

template <typename List, typename Pred>
int firstIndex(const List& list, Pred pred)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (pred(list[i]))
            return static_cast<int>(i);
    return -1;
}

// The log10A law as two straight segments meeting at (0.5, 0.1): the usual approximation of an
// audio-taper track, exact at both ends.
double logLaw(double x) noexcept { return x <= 0.5 ? 0.2 * x : 0.1 + 1.8 * (x - 0.5); }

double clampUnit(double x) noexcept
{
    if (std::isnan(x))
        return 0.0;
    return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x);
}

}  // namespace

int Schematic::findComponent(const std::string& wanted) const
{
    return firstIndex(components, [&](const Component& c) { return c.id == wanted; });
}

int Schematic::findWire(const std::string& wanted) const
{
    return firstIndex(wires, [&](const Wire& w) { return w.id == wanted; });
}

int Schematic::findPoint(const std::string& wanted) const
{
    return firstIndex(points, [&](const Point& p) { return p.id == wanted; });
}

int Schematic::knobControl(int slot) const
{
    return firstIndex(controls, [&](const Control& c) { return !c.isSwitch && c.slot == slot; });
}

int Schematic::switchControl(int slot) const
{
    return firstIndex(controls, [&](const Control& c) { return c.isSwitch && c.slot == slot; });
}

int Schematic::linkOfSwitch(int slot) const
{
    return firstIndex(links, [&](const Link& l) { return l.slotA == slot || l.slotB == slot; });
}

std::vector<std::vector<int>> Schematic::controlsBySection() const
{
    std::vector<std::vector<int>> lists(std::max<std::size_t>(1, sections.size()));
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const auto found = std::find(sections.begin(), sections.end(), controls[i].section);
        // A section missing from the list can only come from a hand-made record: keep the control
        // visible in the first section rather than dropping it.
        const std::size_t k = found == sections.end() ? 0 : static_cast<std::size_t>(found - sections.begin());
        lists[k].push_back(static_cast<int>(i));
    }
    for (auto& list : lists)
        std::stable_sort(list.begin(), list.end(), [&](int a, int b) { return controls[a].order < controls[b].order; });
    return lists;
}

double taperValue(Taper taper, double rotation) noexcept
{
    const double x = clampUnit(rotation);
    switch (taper) {
    case Taper::lin: return x;
    case Taper::revlog10A: return 1.0 - logLaw(clampUnit(1.0 - x));
    default: return logLaw(x);
    }
}

}  // namespace qrn
