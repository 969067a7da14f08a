#include "ui/window_plan.h"

#include <algorithm>
#include <cmath>

namespace ui {
namespace {

int scaledUp(float units, float scale) { return static_cast<int>(std::ceil(units * scale)); }

// One coordinate of a window kept on the area: moved by the least that brings it in, its start
// kept on the area when it is longer.
constexpr int kNoLimit = 10000;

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
    // offset, which a window manager (openbox) ignores (ui::windowPlace): one pixel is kept spare.
    if (screen.movable && screen.frame.getTop() > 0)
        room.setHeight(std::max(0, room.getHeight() - 1));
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

juce::Point<float> windowMinimum(const LayoutInput& layout)
{
    auto without = layout;
    without.showStored = false;
    without.showControls = false;
    // The last view standing is never hidden: the controls alone stay counted.
    if (!without.showResponse && !without.showSchematic)
        without.showControls = true;
    const auto minimum = computeLayout(without);
    return {minimum.minWidth, minimum.minHeight};
}

juce::Point<float> fitMinimum(const LayoutInput& layout)
{
    auto without = layout;
    without.showStored = false;
    if (!without.showControls && !without.showResponse && !without.showSchematic)
        without.showControls = true;
    const auto minimum = computeLayout(without);
    return {minimum.minWidth, minimum.minHeight};
}

namespace {

// The bars, the scrolling and the layout of a plan whose zoom and window size are decided;
// `contentMin` is the content's minimum, the snapshot panel included.
void fillWindow(WindowPlan& plan, const WindowInput& in, const LayoutResult& contentMin)
{
    const float scale = static_cast<float>(plan.zoom) / 100.0f;

    // The bars, whole pixels at every zoom offered (52 and 40 units times 1, 1.25 or 1.5).
    plan.barHeight = scaledUp(kTopBarHeight, scale);
    plan.viewBarHeight = scaledUp(kViewBarHeight, scale);
    plan.viewsArea = {0, plan.barHeight, plan.width, std::max(0, plan.height - plan.barHeight - plan.viewBarHeight)};

    // The views' full size in window pixels: the content's minimum less the two bars.
    const float barsUnits = kTopBarHeight + kViewBarHeight;
    const int fullWidth = scaledUp(contentMin.minWidth, scale);
    const int fullHeight = scaledUp(std::max(0.0f, contentMin.minHeight - barsUnits), scale);

    // The views scroll only where something of them would be cut (their margins give way first),
    // and then to their full size, margins included.
    const int wholeWidth = std::min(scaledUp(contentMin.wholeWidth, scale), fullWidth);
    const int wholeHeight = std::min(scaledUp(std::max(0.0f, contentMin.wholeHeight - barsUnits), scale), fullHeight);
    const auto scroll = viewsScroll({plan.viewsArea.getWidth(), plan.viewsArea.getHeight()}, {wholeWidth, wholeHeight},
                                    in.scrollBar);
    plan.scrollsAcross = scroll.across;
    plan.scrollsDown = scroll.down;
    plan.scrolledWidth = scroll.across ? fullWidth : scroll.visibleWidth;
    plan.scrolledHeight = scroll.down ? fullHeight : scroll.visibleHeight;

    plan.layoutInput = in.layout;
    const float visibleUnits = static_cast<float>(scroll.visibleWidth) / scale;
    plan.layoutInput.width = scroll.across ? contentMin.minWidth : std::max(visibleUnits, contentMin.wholeWidth);
    plan.layoutInput.height = std::max(static_cast<float>(scroll.visibleHeight) / scale + barsUnits,
                                       contentMin.minHeight);
    plan.layout = computeLayout(plan.layoutInput);

    auto bars = in.layout;
    bars.width = static_cast<float>(plan.width) / scale;
    bars.height = static_cast<float>(plan.height) / scale;
    plan.bars = computeLayout(bars);
}

}  // namespace

WindowPlan planWindow(const WindowInput& in)
{
    WindowPlan plan;
    plan.room = editorRoom(in.screen);

    // The minimums do not depend on the content's size.
    const auto windowMin = windowMinimum(in.layout);
    const auto contentMin = computeLayout(in.layout);
    const int asked = std::clamp(in.askedZoom, kZooms[0], kZooms[std::size(kZooms) - 1]);
    const auto& previous = in.previous;
    const bool keep = previous.zoom > 0 && previous.askedZoom == asked && previous.room == plan.room;
    plan.zoom = keep ? previous.zoom : fittingZoom(asked, fitMinimum(in.layout), plan.room);
    plan.decided = {plan.zoom, asked, plan.room};
    plan.limited = plan.zoom < asked;
    const float scale = static_cast<float>(plan.zoom) / 100.0f;

    // The window never outgrows the room; where the room is smaller than the scaled minimum, the
    // minimum gives way to it and the views scroll.
    const int fullWidth = scaledUp(windowMin.x, scale);
    const int fullHeight = scaledUp(windowMin.y, scale);
    const bool known = !plan.room.isEmpty();
    const int roomWidth = known ? plan.room.getWidth() : kNoLimit;
    const int roomHeight = known ? plan.room.getHeight() : kNoLimit;
    // A host places its window where it likes and may give it more than the room right of and
    // below the editor: the editor takes that window whole rather than leave a band of it empty.
    plan.maxWidth = in.screen.movable ? roomWidth : kNoLimit;
    // The pixel the room keeps spare for placing the window is no limit: a window manager that
    // maximises the window gives it all.
    const int spare = known && in.screen.movable && in.screen.frame.getTop() > 0 ? 1 : 0;
    plan.maxHeight = in.screen.movable ? roomHeight + spare : kNoLimit;
    plan.minWidth = std::min(fullWidth, roomWidth);
    plan.minHeight = std::min(fullHeight, roomHeight);

    // The chosen size is the window's whatever the zoom: a zoom reached because the screen is
    // too small for the one asked gives the window that zoom gets when asked.
    const int chosenWidth = in.chosenWidth > 0 ? in.chosenWidth : kDefaultWindowWidth;
    const int chosenHeight = in.chosenHeight > 0 ? in.chosenHeight : kDefaultWindowHeight;
    plan.width = std::clamp(chosenWidth, plan.minWidth, roomWidth);
    plan.height = std::clamp(chosenHeight, plan.minHeight, roomHeight);

    fillWindow(plan, in, contentMin);
    return plan;
}

WindowPlan planInSize(const WindowInput& in, int width, int height)
{
    auto plan = planWindow(in);
    if (plan.width == width && plan.height == height)
        return plan;
    const int asked = std::clamp(in.askedZoom, kZooms[0], kZooms[std::size(kZooms) - 1]);
    plan.zoom = fittingZoom(plan.zoom, fitMinimum(in.layout), {0, 0, width, height});
    plan.limited = plan.zoom < asked;
    plan.width = width;
    plan.height = height;
    fillWindow(plan, in, computeLayout(in.layout));
    return plan;
}

namespace {

int whole(double pixels) { return static_cast<int>(std::nearbyint(pixels)); }

}  // namespace

std::optional<WindowEvent::Kind> sizeEvent(const SizeSource& source)
{
    using Kind = WindowEvent::Kind;
    if (source.ownSizing || source.constructing)
        return std::nullopt;
    if (source.gripHeld)
        return Kind::grip;
    return source.ownWindow ? Kind::windowManager : Kind::host;
}

juce::Point<int> storedSize(const WindowState& state) { return {whole(state.chosenWidth), whole(state.chosenHeight)}; }

WindowStep step(WindowState state, const WindowEvent& event)
{
    using Kind = WindowEvent::Kind;
    WindowEffects effects;
    const auto choose = [&](juce::Point<int> size) {
        state.chosenWidth = size.x;
        state.chosenHeight = size.y;
        state.asked = size;
        effects.store = true;
    };
    const auto before = state.inForce;
    bool followed = false;  // the window's size is followed (within the limits), nothing else asked
    bool clamped = false;   // the window was given less than its minimum, which it asks for
    switch (event.kind) {
    case Kind::opened:
        state.input.screen = event.screen;
        state.input.layout = event.layout;
        state.input.askedZoom = event.zoom;
        state.chosenWidth = event.chosen.x > 0.0 ? event.chosen.x : kDefaultWindowWidth;
        state.chosenHeight = event.chosen.y > 0.0 ? event.chosen.y : kDefaultWindowHeight;
        state.mapping = event.screen.movable && event.screen.frame.isEmpty();
        break;
    case Kind::grip:
        state.mapping = false;
        state.window = event.size;
        if (isChosenSize(before, event.size.x, event.size.y)) {
            choose(event.size);
            state.gripped = true;
        }
        break;
    case Kind::windowManager: {
        // Any size from the minimum up to the whole user area, the title bars above the editor
        // counted, is followed as it is and kept as the user's: a window manager gives no window
        // larger than the screen (a maximised one has it all, without the borders it had and the
        // pixel the room keeps spare); a size beyond the screen is no one's. A window manager keeps
        // a window within the limits it is told; one that does not (a snap to half the screen, a
        // tile) has the window take its minimum in the sides it made too small, kept as the
        // user's where the other side is a size someone chose. Below the minimum both ways, it is
        // most likely a size the window system reports while the window manager maps the window
        // (the window as it was before the editor sized it, 128 x 128, read before the window
        // manager applied the sizes asked since): answered at once, the answer carried that stale
        // place and put the window in the screen's corner, and stored, it shrank the window at
        // every start after. It is laid out as it is and looked at again a moment later: still so
        // small then, the planned size is asked again; refused, the window takes its minimum,
        // which is not stored.
        if (!event.screen.userArea.isEmpty())
            state.input.screen = event.screen;
        const auto& area = state.input.screen.userArea;
        const auto& s = state.input.screen;
        // The window manager's title bar without the borders, which a maximised window loses (and
        // which the frame last read may still count).
        const int titleBar = std::max(0, s.frame.getTop() - s.frame.getLeft());
        const juce::Point<int> taken{std::max(event.size.x, before.minWidth), std::max(event.size.y, before.minHeight)};
        const bool fits = area.isEmpty() ? taken.x <= before.maxWidth && taken.y <= before.maxHeight
                                         : taken.x + s.banner.getLeftAndRight() <= area.getWidth() &&
                                               taken.y + titleBar + s.banner.getTopAndBottom() <= area.getHeight();
        const bool narrow = event.size.x < before.minWidth, low = event.size.y < before.minHeight;
        // A look again awaits only a window that was mapping or left below its minimum both ways:
        // one at a size of its own by then was followed as it came.
        if (event.late && !state.mapping && !(narrow && low))
            break;
        state.window = event.size;
        if (state.mapping && fits) {
            // While the window manager maps the window, the order of what it reports is not the
            // order of what was asked (openbox clamped a 128 x 128 from before the editor sized the
            // window to its minimum, and the 768 px asked before the frame was known to the screen,
            // after the size planned since): laid out as it is, nothing kept, and looked at once
            // the answers are due. Not at the size asked then, the planned size is asked once more;
            // a window manager that gives its own size again (a tile) has it followed as usual. A
            // size beyond the screen is no one's, now as later: asked away at once.
            if (!event.late) {
                effects.lookAgain = true;
                break;
            }
            state.mapping = false;
            if (event.size != state.asked) {
                state.asked = {};
                state.askedAgainSmall = narrow && low;
            }
            break;
        }
        clamped = taken != event.size;
        if (fits && !(narrow && low)) {
            choose(taken);
            followed = true;
            state.askedAgainSmall = false;
        } else if (fits && !event.late) {
            effects.lookAgain = true;
        } else if (fits && !state.askedAgainSmall) {
            // Still so small when looked at again: the window as it was before the editor sized
            // it, which the window manager applied after the size asked (openbox on a loaded
            // machine left a window at 128 x 128 that had shown at 1280 x 800, and the minimum it
            // took was not the size stored). The planned size is asked once more, the chosen size
            // kept.
            state.askedAgainSmall = true;
            state.asked = {};
        } else if (fits) {
            state.chosenWidth = taken.x;
            state.chosenHeight = taken.y;
            followed = true;
        } else {
            state.asked = {};  // no one's size: the planned one is asked again
        }
        break;
    }
    case Kind::host:
        state.window = event.size;
        state.awaitingHost = false;  // the host's answer
        if (state.gripped && isChosenSize(before, event.size.x, event.size.y))
            choose(event.size);
        break;
    case Kind::hostWindow: {
        // Below the minimum, a size the host passes through while it maps its window (Ardour's
        // LV2 window is 200 x 200 for a moment). Beyond the room, a window the host restored at a
        // size the screen no longer holds (kept from before its bars were counted, or from a
        // larger screen): the editor asks for what fits, as a host follows the editor's size (left
        // filled, its view bar lay below the screen); a host that answers with its own size again
        // has it laid out as it is.
        state.hostWindow = event.size;
        if (passingHostSize(event.size, before))
            break;
        // Smaller than the size the editor asked of it: a host that has not answered yet (Ardour's
        // grows through the window manager a few turns later; filled, the ask was taken back and
        // the editor stayed at the room guessed before the frame was measured). Looked at again a
        // moment later, and filled as it is then.
        if (state.awaitingHost && !event.late && (event.size.x < state.window.x || event.size.y < state.window.y)) {
            effects.lookAgain = true;
            break;
        }
        state.awaitingHost = false;
        auto target = event.size;
        if (!before.room.isEmpty())
            target = {std::min(target.x, before.room.getWidth()), std::min(target.y, before.room.getHeight())};
        if (target != state.window) {
            state.window = target;
            effects.resize = target;
            if (state.gripped && isChosenSize(before, target.x, target.y))
                choose(target);
        }
        break;
    }
    case Kind::zoomChosen:
    case Kind::zoomFollowed: {
        state.input.askedZoom = event.zoom;
        const int zoomBefore = before.zoom;
        const int zoomAfter = planWindow(state.input).zoom;
        if (zoomBefore > 0 && zoomAfter != zoomBefore) {
            state.chosenWidth = state.chosenWidth * zoomAfter / zoomBefore;
            state.chosenHeight = state.chosenHeight * zoomAfter / zoomBefore;
            effects.store = event.kind == Kind::zoomChosen;
        }
        break;
    }
    case Kind::views:
    case Kind::panel: state.input.layout = event.layout; break;
    case Kind::screen:
        state.input.screen = event.screen;
        // Shown, framed: what the window manager reports from now on is judged once its answers
        // are due, even if it reports nothing more (or there is no window manager to frame it).
        // An editor found in a host's window has no window of its own to map.
        state.mapping = state.mapping && event.screen.movable;
        if (state.mapping)
            effects.lookAgain = true;
        // The editor's own window whose room changed under it (framed after it opened, the
        // notice came or went, another display) keeps its size where that still fits rather than
        // growing back, and the settings keep that size, so that the next start opens it so. A
        // host's window is the host's to size: its place changes the room, not the size chosen.
        // While the window manager maps the window, only the size asked is the window's: a size
        // it reported meanwhile (128 x 128) would shrink the chosen size to the minimum.
        if (event.screen.movable && editorRoom(event.screen) != before.room && state.window.x > 0 &&
            (!state.mapping || state.window == state.asked) &&
            (state.window.x < whole(state.chosenWidth) || state.window.y < whole(state.chosenHeight))) {
            state.chosenWidth = std::min(state.chosenWidth, static_cast<double>(state.window.x));
            state.chosenHeight = std::min(state.chosenHeight, static_cast<double>(state.window.y));
            effects.store = true;
        }
        break;
    }

    // The plan for the new state, its size asked of the window once.
    state.input.chosenWidth = whole(state.chosenWidth);
    state.input.chosenHeight = whole(state.chosenHeight);
    const auto plan = planWindow(state.input);
    state.input.previous = plan.decided;
    effects.limits = plan.minWidth != before.minWidth || plan.minHeight != before.minHeight ||
                     plan.maxWidth != before.maxWidth || plan.maxHeight != before.maxHeight;
    const juce::Point<int> planned{plan.width, plan.height};
    if (followed) {
        state.asked = planned;
        if (clamped && state.window != planned) {
            effects.resize = planned;
            state.window = planned;
        }
    }
    if (state.asked != planned) {
        state.asked = planned;
        if (state.window != planned) {
            effects.resize = planned;
            state.window = planned;
        }
    }
    state.inForce = plan;
    // The content fills the window it has, which a host may have sized otherwise.
    state.shown = state.window.x > 0 ? planInSize(state.input, state.window.x, state.window.y) : plan;
    effects.place = effects.resize.has_value() && state.input.screen.movable;
    if (effects.resize && !state.input.screen.movable)
        state.awaitingHost = true;
    return {state, effects};
}

bool passingHostSize(juce::Point<int> size, const WindowPlan& inForce)
{
    return size.x < inForce.minWidth || size.y < inForce.minHeight;
}

bool isChosenSize(const WindowPlan& plan, int width, int height)
{
    return width >= plan.minWidth && width <= plan.maxWidth && height >= plan.minHeight && height <= plan.maxHeight;
}

}  // namespace ui
