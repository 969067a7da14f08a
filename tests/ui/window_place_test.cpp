// Where the Standalone's window lies, for every reason it is placed: as it opens (where it was
// left, else centred), after a zoom (where it was centred), after a move or a growth (on the screen
// with its frame, one pixel further where openbox would ignore the move) and while the window
// manager maps it (the place it opened at, at the size asked where the window system reported
// one from before the window was sized).

#include <gtest/gtest.h>

#include "ui/window_place.h"

namespace {

using Why = ui::PlaceAsk::Why;

// Openbox's frames: 21 above and 1 around on a 1024 x 600 screen, 24 above on a 1920 x 1080 one
// whose panel takes 28 pixels at the top.
const juce::BorderSize<int> kOpenbox{21, 1, 1, 1};
const juce::BorderSize<int> kOpenboxTall{24, 1, 1, 1};
const juce::Rectangle<int> kSmall{0, 0, 1024, 600};
const juce::Rectangle<int> kLarge{0, 28, 1920, 1052};
const juce::Rectangle<int> kLaptop{0, 0, 1366, 740};

// The ask of the window at `window` on `area`: what moved or zoomed windows and the mapped one
// need besides is given after.
ui::PlaceAsk ask(Why why, juce::Rectangle<int> window, juce::Rectangle<int> area, juce::BorderSize<int> frame = {},
                 std::optional<juce::Point<int>> place = std::nullopt, juce::Point<int> size = {},
                 juce::Point<int> asked = {})
{
    ui::PlaceAsk a;
    a.why = why;
    a.window = window;
    a.userArea = area;
    a.frame = frame;
    a.place = place;
    a.size = size;
    a.asked = asked;
    if (why == Why::mapping)
        a.minimum = {1010, 422};
    return a;
}

ui::PlaceAsk opens(std::optional<juce::Point<int>> saved, juce::Point<int> size)
{
    return ask(Why::opens, {0, 0, size.x, size.y}, kLaptop, {}, saved);
}

ui::PlaceAsk moved(juce::Rectangle<int> window, juce::BorderSize<int> frame)
{
    return ask(Why::moved, window, kSmall, frame);
}

ui::PlaceAsk zoomed(juce::Rectangle<int> before, juce::Point<int> size)
{
    return ask(Why::zoomed, before, kLarge, kOpenboxTall, std::nullopt, size);
}

// Opened at 183, 70 on the laptop's screen.
ui::PlaceAsk mapping(juce::Rectangle<int> window, juce::Point<int> asked)
{
    return ask(Why::mapping, window, kLaptop, kOpenbox, juce::Point<int>(183, 70), {}, asked);
}

TEST(WindowPlace, TheWindowLiesWhereEachReasonToPlaceItSaysWithItsTitleBarOnTheScreen)
{
    struct Case {
        const char* what;
        ui::PlaceAsk ask;
        juce::Rectangle<int> expected;
    };
    const Case cases[] = {
        // Opening: where it was left, moved onto the user area; centred the first time.
        {"opens: no place left, centred", opens(std::nullopt, {1000, 600}), {183, 70, 1000, 600}},
        {"opens where it was left", opens(juce::Point<int>(60, 40), {1000, 600}), {60, 40, 1000, 600}},
        {"opens: left too far right and down", opens(juce::Point<int>(900, 500), {1000, 600}), {366, 140, 1000, 600}},
        {"opens: left above and left of the area", opens(juce::Point<int>(-50, -20), {1000, 600}), {0, 0, 1000, 600}},
        {"opens larger than the area: its top left on it",
         opens(juce::Point<int>(200, 100), {1400, 800}),
         {0, 0, 1400, 800}},

        // Moved or grown: kept on the screen with the frame.
        {"at the corner: one past the frame's offset, which openbox ignores",
         moved({0, 0, 1000, 500}, kOpenbox),
         {1, 22, 1000, 500}},
        {"a pixel above: brought in", moved({-1, -14, 1022, 578}, kOpenbox), {1, 21, 1022, 578}},
        {"on the screen: left alone", moved({100, 50, 800, 500}, kOpenbox), {100, 50, 800, 500}},
        {"pushed back from the bottom right", moved({300, 300, 800, 500}, kOpenbox), {223, 99, 800, 500}},
        {"no room below: one to the right", moved({0, 0, 1000, 578}, kOpenbox), {2, 21, 1000, 578}},
        {"without a frame", moved({-40, -40, 800, 500}, {}), {0, 0, 800, 500}},
        {"larger than the screen: top left kept on", moved({50, 50, 1200, 700}, kOpenbox), {1, 21, 1200, 700}},

        // Resized by a zoom: where it was centred, on the screen.
        {"centred, grows and stays centred", zoomed({410, 300, 1100, 640}, {1375, 800}), {273, 220, 1375, 800}},
        {"centred, shrinks back", zoomed({273, 220, 1375, 800}, {1100, 640}), {410, 300, 1100, 640}},
        {"near the right edge: grows and is kept on the screen",
         zoomed({800, 300, 1100, 640}, {1650, 960}),
         {269, 119, 1650, 960}},
        {"near the top-left corner: kept below the panel with its frame",
         zoomed({0, 60, 1100, 640}, {1650, 960}),
         {1, 52, 1650, 960}},
        {"larger than the screen: its top left on the screen",
         zoomed({400, 300, 1100, 640}, {2000, 1100}),
         {1, 52, 2000, 1100}},

        // Mapped: the place it opened at held; a size from before it was sized takes the one asked.
        {"mapping moved it to the corner: the place it opened at",
         mapping({0, 0, 1000, 630}, {1000, 630}),
         {183, 70, 1000, 630}},
        {"reported 128 x 128: the size asked", mapping({0, 0, 128, 128}, {1000, 630}), {183, 70, 1000, 630}},
        {"128 x 128, nothing asked yet: as it is", mapping({0, 0, 128, 128}, {}), {183, 70, 128, 128}},
        {"below the minimum one way only: a size someone gave",
         mapping({0, 0, 683, 768}, {1000, 630}),
         {183, 70, 683, 768}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto placed = ui::windowPlace(c.ask);
        EXPECT_EQ(placed.toString(), c.expected.toString());
        if (c.ask.why == Why::moved || c.ask.why == Why::zoomed) {
            const auto outer = c.ask.frame.addedTo(placed);
            const auto& area = c.ask.userArea;
            if (outer.getWidth() <= area.getWidth() && outer.getHeight() <= area.getHeight())
                EXPECT_TRUE(area.contains(outer)) << outer.toString();
            else
                EXPECT_EQ(outer.getPosition(), area.getPosition()) << outer.toString();
        }
    }
}

TEST(WindowPlace, WithoutADisplayTheWindowIsLeftWhereItIs)
{
    auto ask = moved({-40, -40, 800, 500}, kOpenbox);
    ask.userArea = {};
    EXPECT_EQ(ui::windowPlace(ask), ask.window);
}

}  // namespace
