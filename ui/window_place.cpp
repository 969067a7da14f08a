/*
 * Turns one placement request into window bounds. windowPlace() first derives a position and size
 * from the reason asked, then onScreen() shifts the framed window into the user area, one axis at
 * a time through keptOn(). Centring at opening and mapping return early and skip that shift.
 */
#include "ui/window_place.h"

#include <algorithm>

namespace ui {
namespace {

int keptOn(int start, int length, int areaStart, int areaLength)
{
    // Also keeps the clamp's upper limit from falling below its lower one. Otherwise, a length of
    // 300 at 1800 in an area of 0 to 1920 moves to 1620.
    if (length >= areaLength)
        return areaStart;
    return std::clamp(start, areaStart, areaStart + areaLength - length);
}

juce::Point<int> onScreen(juce::Rectangle<int> window, juce::BorderSize<int> frame, juce::Rectangle<int> userArea)
{
    const auto outer = frame.addedTo(window);
    juce::Rectangle<int> inside{keptOn(outer.getX(), outer.getWidth(), userArea.getX(), userArea.getWidth()),
                                keptOn(outer.getY(), outer.getHeight(), userArea.getY(), userArea.getHeight()),
                                outer.getWidth(), outer.getHeight()};
    if (inside.getPosition() == outer.getPosition())
        return window.getPosition();
    const auto by = inside.getPosition() - outer.getPosition();
    // Window at (0, 0), frame 4 left and 24 top, area from (0, 0): the outer corner moves from
    // (-4, -24) by exactly (4, 24), so the window lands at (4, 25) if there is room below.
    if (by == juce::Point<int>(frame.getLeft(), frame.getTop())) {
        if (inside.getBottom() < userArea.getBottom())
            inside.translate(0, 1);
        else if (inside.getRight() < userArea.getRight())
            inside.translate(1, 0);
    }
    // The shift found for the framed rectangle is applied to the unframed one.
    return window.getPosition() + (inside.getPosition() - outer.getPosition());
}

}  // namespace

juce::Rectangle<int> windowPlace(const PlaceAsk& ask)
{
    using Why = PlaceAsk::Why;
    auto window = ask.window;
    switch (ask.why) {
    case Why::opens:
        // Not framed yet: the frame is not known before the window manager has mapped the window.
        if (!ask.place) {
            const auto centre = ask.userArea.getCentre();
            return window.withPosition(centre.x - window.getWidth() / 2, centre.y - window.getHeight() / 2);
        }
        window.setPosition(*ask.place);
        break;
    case Why::zoomed: {
        const auto centre = window.getCentre();
        window = {centre.x - ask.size.x / 2, centre.y - ask.size.y / 2, ask.size.x, ask.size.y};
        break;
    }
    case Why::moved: break;
    case Why::mapping:
        if (ask.place)
            window.setPosition(*ask.place);
        if (window.getWidth() < ask.minimum.x && window.getHeight() < ask.minimum.y && ask.asked.x > 0 &&
            ask.asked.y > 0)
            window.setSize(ask.asked.x, ask.asked.y);
        // The place it opened at is the one decided, kept as it is.
        return window;
    }
    // Without this, keptOn() would find every length too large for an empty area and pull the
    // window to the area's corner.
    if (ask.userArea.isEmpty())
        return window;
    return window.withPosition(onScreen(window, ask.frame, ask.userArea));
}

}  // namespace ui
