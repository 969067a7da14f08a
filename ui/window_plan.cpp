#include "ui/window_plan.h"

#include <algorithm>
#include <cmath>

namespace ui {
namespace {

int scaledUp(float units, float scale) { return static_cast<int>(std::ceil(units * scale)); }

// One coordinate of a window kept on the area: moved by the least that brings it in, its start
// kept on the area when it is longer.
constexpr int kNoLimit = 10000;

int keptOn(int start, int length, int areaStart, int areaLength)
{
    if (length >= areaLength)
        return areaStart;
    return std::clamp(start, areaStart, areaStart + areaLength - length);
}

}  // namespace

std::atomic<int> askedZoom{0};

juce::Rectangle<int> editorRoom(const ScreenPlace& screen)
{
    const auto area = screen.userArea;
    if (area.isEmpty())
        return {};
    const int aroundWidth = screen.frame.getLeftAndRight() + screen.banner.getLeftAndRight();
    const int aroundHeight = screen.frame.getTopAndBottom() + screen.banner.getTopAndBottom();
    juce::Rectangle<int> room{area.getX(), area.getY(), std::max(0, area.getWidth() - aroundWidth),
                              std::max(0, area.getHeight() - aroundHeight)};
    // A window that fills the room exactly could only be moved onto the screen by its frame's
    // offset, which a window manager (openbox) ignores (placeOnScreen): one pixel is kept spare.
    if (screen.movable && screen.frame.getTop() > 0)
        room.setHeight(std::max(0, room.getHeight() - 1));
    if (!screen.movable) {
        const auto at = screen.editorAt;
        room.setWidth(std::max(0, std::min(room.getWidth(), area.getRight() - std::max(at.x, area.getX()))));
        room.setHeight(std::max(0, std::min(room.getHeight(), area.getBottom() - std::max(at.y, area.getY()))));
    }
    return room;
}

int fittingZoom(int askedZoom, juce::Point<float> minimum, juce::Rectangle<int> room)
{
    const int asked = std::clamp(askedZoom, kZooms[0], kZooms[std::size(kZooms) - 1]);
    if (room.isEmpty())
        return asked;
    int zoom = kZooms[0];
    for (int z : kZooms) {
        const float scale = static_cast<float>(z) / 100.0f;
        if (z <= asked && scaledUp(minimum.x, scale) <= room.getWidth() &&
            scaledUp(minimum.y, scale) <= room.getHeight())
            zoom = z;
    }
    return zoom;
}

namespace {

// The scrolling and the layout of a plan whose zoom and window size are decided.
void fillWindow(WindowPlan& plan, const WindowInput& in, const LayoutResult& minimum)
{
    const float scale = static_cast<float>(plan.zoom) / 100.0f;
    const int fullWidth = scaledUp(minimum.minWidth, scale);
    const int fullHeight = scaledUp(minimum.minHeight, scale);

    // A scroll bar takes its room from the window, which may make the other one needed.
    int visibleWidth = plan.width;
    int visibleHeight = plan.height;
    bool across = false, down = false;
    for (int pass = 0; pass < 2; ++pass) {
        across = visibleWidth - (down ? in.scrollBar : 0) < fullWidth;
        down = visibleHeight - (across ? in.scrollBar : 0) < fullHeight;
    }
    visibleWidth -= down ? in.scrollBar : 0;
    visibleHeight -= across ? in.scrollBar : 0;
    plan.scrollsAcross = across;
    plan.scrollsDown = down;
    plan.scrolledWidth = across ? fullWidth : visibleWidth;
    plan.scrolledHeight = down ? fullHeight : visibleHeight;

    plan.layoutInput = in.layout;
    plan.layoutInput.width = std::max(static_cast<float>(visibleWidth) / scale, minimum.minWidth);
    plan.layoutInput.height = std::max(static_cast<float>(visibleHeight) / scale, minimum.minHeight);
    plan.layout = computeLayout(plan.layoutInput);
}

}  // namespace

WindowPlan planWindow(const WindowInput& in)
{
    WindowPlan plan;
    plan.room = editorRoom(in.screen);

    // The minimum does not depend on the content's size.
    const auto minimum = computeLayout(in.layout);
    const int asked = std::clamp(in.askedZoom, kZooms[0], kZooms[std::size(kZooms) - 1]);
    const auto& previous = in.previous;
    const bool keep = previous.zoom > 0 && previous.askedZoom == asked && previous.room == plan.room;
    plan.zoom = keep ? previous.zoom : fittingZoom(asked, {minimum.minWidth, minimum.minHeight}, plan.room);
    plan.decided = {plan.zoom, asked, plan.room};
    plan.limited = plan.zoom < asked;
    const float scale = static_cast<float>(plan.zoom) / 100.0f;

    // The window never outgrows the room; where the room is smaller than the scaled minimum, the
    // minimum gives way to it and the content scrolls.
    const int fullWidth = scaledUp(minimum.minWidth, scale);
    const int fullHeight = scaledUp(minimum.minHeight, scale);
    const bool known = !plan.room.isEmpty();
    const int roomWidth = known ? plan.room.getWidth() : kNoLimit;
    const int roomHeight = known ? plan.room.getHeight() : kNoLimit;
    // A host places its window where it likes and may give it more than the room right of and
    // below the editor: the editor takes that window whole rather than leave a band of it empty.
    plan.maxWidth = in.screen.movable ? roomWidth : kNoLimit;
    plan.maxHeight = in.screen.movable ? roomHeight : kNoLimit;
    plan.minWidth = std::min(fullWidth, roomWidth);
    plan.minHeight = std::min(fullHeight, roomHeight);

    // The chosen size is the window's whatever the zoom: a zoom reached because the screen is
    // too small for the one asked gives the window that zoom gets when asked.
    const int chosenWidth = in.chosenWidth > 0 ? in.chosenWidth : kDefaultWindowWidth;
    const int chosenHeight = in.chosenHeight > 0 ? in.chosenHeight : kDefaultWindowHeight;
    plan.width = std::clamp(chosenWidth, plan.minWidth, roomWidth);
    plan.height = std::clamp(chosenHeight, plan.minHeight, roomHeight);

    fillWindow(plan, in, minimum);
    return plan;
}

WindowPlan planInSize(const WindowInput& in, int width, int height)
{
    auto plan = planWindow(in);
    if (plan.width == width && plan.height == height)
        return plan;
    const auto minimum = computeLayout(in.layout);
    const int asked = std::clamp(in.askedZoom, kZooms[0], kZooms[std::size(kZooms) - 1]);
    plan.zoom = fittingZoom(plan.zoom, {minimum.minWidth, minimum.minHeight}, {0, 0, width, height});
    plan.limited = plan.zoom < asked;
    plan.width = width;
    plan.height = height;
    fillWindow(plan, in, minimum);
    return plan;
}

WindowState step(WindowState state, const WindowEvent& event, const WindowPlan& inForce)
{
    using Kind = WindowEvent::Kind;
    switch (event.kind) {
    case Kind::asked: state.asked = event.size; break;
    case Kind::zoomChosen:
    case Kind::zoomFollowed:
        if (event.zoomBefore > 0 && event.zoomAfter != event.zoomBefore) {
            state.chosenWidth = state.chosenWidth * event.zoomAfter / event.zoomBefore;
            state.chosenHeight = state.chosenHeight * event.zoomAfter / event.zoomBefore;
            state.store = state.store || event.kind == Kind::zoomChosen;
        }
        break;
    case Kind::sized:
        if (event.byUser && isChosenSize(inForce, event.size.x, event.size.y)) {
            state.chosenWidth = event.size.x;
            state.chosenHeight = event.size.y;
            state.asked = event.size;
            state.store = true;
        } else if (event.ownWindow) {
            // The editor's own window took a size no one chose (a window manager's passing one):
            // it is asked for the planned size again.
            state.asked = {};
        }
        // A host's window is the host's: laid out as it is, nothing asked again.
        break;
    }
    return state;
}

bool asksWindow(const WindowState& state, const WindowPlan& plan)
{
    return state.asked != juce::Point<int>(plan.width, plan.height);
}

bool isChosenSize(const WindowPlan& plan, int width, int height)
{
    return width >= plan.minWidth && width <= plan.maxWidth && height >= plan.minHeight && height <= plan.maxHeight;
}

juce::Point<int> placeOnScreen(juce::Rectangle<int> window, juce::BorderSize<int> frame, juce::Rectangle<int> userArea)
{
    if (userArea.isEmpty())
        return window.getPosition();
    const auto outer = frame.addedTo(window);
    juce::Rectangle<int> inside{keptOn(outer.getX(), outer.getWidth(), userArea.getX(), userArea.getWidth()),
                                keptOn(outer.getY(), outer.getHeight(), userArea.getY(), userArea.getHeight()),
                                outer.getWidth(), outer.getHeight()};
    if (inside.getPosition() == outer.getPosition())
        return window.getPosition();
    const auto by = inside.getPosition() - outer.getPosition();
    if (by == juce::Point<int>(frame.getLeft(), frame.getTop())) {
        if (inside.getBottom() < userArea.getBottom())
            inside.translate(0, 1);
        else if (inside.getRight() < userArea.getRight())
            inside.translate(1, 0);
    }
    return window.getPosition() + (inside.getPosition() - outer.getPosition());
}

}  // namespace ui
