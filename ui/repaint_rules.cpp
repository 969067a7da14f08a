#include "ui/repaint_rules.h"

#include <algorithm>
#include <cmath>

namespace ui {

float meterFill(float db)
{
    if (!(db > -60.0f))
        return 0.0f;  // a NaN shows nothing too
    return std::min(1.0f, (db + 60.0f) / 60.0f);
}

bool meterMoved(float drawnDb, float nowDb, float length)
{
    return std::abs(meterFill(drawnDb) - meterFill(nowDb)) * std::max(length, 0.0f) >= 0.25f;
}

BarChanges barChanges(const BarState& drawn, const BarState& now)
{
    BarChanges changes;
    changes.circuit = drawn.circuitName != now.circuitName;
    // The same values are the same text; a NaN never equals itself and is drawn again.
    changes.sourceLoad = !(drawn.source == now.source) || !(drawn.load == now.load);
    changes.memory = drawn.memory != now.memory;
    return changes;
}

juce::Rectangle<int> zoneToRepaint(juce::Rectangle<float> zone, juce::Rectangle<int> bounds, float margin)
{
    if (!(zone.getWidth() > 0.0f && zone.getHeight() > 0.0f))
        return {};
    const auto grown = zone.expanded(margin).getSmallestIntegerContainer();
    return grown.getIntersection(bounds);
}

bool tickAtVBlank(double sinceLastTickMs)
{
    // A blank late by a millisecond or two still takes the tick; one early by half a period does not.
    constexpr double kSlackMs = 4.5;
    return sinceLastTickMs >= 1000.0 / kDisplayHz - kSlackMs;
}

bool watchSteps(bool awake, double sinceLastTickMs) { return !awake || sinceLastTickMs >= 1000.0 / kWatchHz; }

DisplayTick displayTick(const OnScreen& screen, bool wasAwake)
{
    DisplayTick tick;
    tick.awake = screen.showing && screen.viewable;
    tick.catchUp = tick.awake && !wasAwake;
    return tick;
}

}  // namespace ui
