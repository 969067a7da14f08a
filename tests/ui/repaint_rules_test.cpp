// What the display tick repaints and whether it ticks: a meter only when its lit length moves
// visibly, the top bar's zones only where their state changed, and nothing while the window is off
// the screen, with one catch-up when it shows again.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/repaint_rules.h"

namespace {

// The lit length maps -60 to 0 dB onto the meter's length and clamps levels outside. At a length
// of 120 one dB is 2 units, so a step of 0.1 dB moves it by 0.2 and is not painted, while 0.125 dB
// moves it by 0.25 and is.
TEST(RepaintRules, AMeterPaintsOnlyWhenItsLitLengthMovesVisibly)
{
    struct Case {
        const char* what;
        float drawn, now, length;
        bool moved;
    };
    // Comparisons with NaN are false, so it needs a rule of its own: it counts as an empty meter,
    // and going from there to -120 dB moves nothing.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"a steady level", -12.0f, -12.0f, 120.0f, false},
        {"silence falling below the bottom", -61.5f, -63.0f, 120.0f, false},
        {"the floor of silence", -120.0f, -120.0f, 120.0f, false},
        {"from the bottom to just below it", -60.0f, -100.0f, 120.0f, false},
        {"a step smaller than a quarter unit", -12.0f, -12.1f, 120.0f, false},
        {"a step of a quarter unit", -12.0f, -12.125f, 120.0f, true},
        {"a fall of 1.5 dB", -3.0f, -4.5f, 120.0f, true},
        {"a sound starting", -120.0f, -20.0f, 120.0f, true},
        {"above full scale stays full", 0.0f, 6.0f, 120.0f, false},
        {"into full scale", -1.0f, 3.0f, 120.0f, true},
        {"a meter not laid out", -40.0f, -3.0f, 0.0f, false},
        {"a NaN level shows empty", nan, -120.0f, 120.0f, false},
        {"from a NaN to a level", nan, -6.0f, 120.0f, true},
    };
    for (const auto& c : cases) EXPECT_EQ(ui::meterMoved(c.drawn, c.now, c.length), c.moved) << c.what;
}

TEST(RepaintRules, TheTopBarRepaintsOnlyTheZonesWhoseStateChanged)
{
    const ui::BarState base{juce::String("Kit"), 600.0, 10000.0, 0};
    struct Case {
        const char* what;
        ui::BarState now;
        // One flag for each zone, so a case also shows which zones must be left alone.
        bool circuit, sourceLoad, memory;
    };
    // NaN is unequal to every number, itself included, so it counts as a change.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"nothing changed", base, false, false, false},
        {"another circuit", {juce::String("Pultec"), 600.0, 10000.0, 0}, true, false, false},
        {"the circuit gone", {std::nullopt, 600.0, 10000.0, 0}, true, false, false},
        {"another source", {juce::String("Kit"), 50.0, 10000.0, 0}, false, true, false},
        {"another load", {juce::String("Kit"), 600.0, std::numeric_limits<double>::infinity(), 0}, false, true, false},
        {"a NaN load is drawn again", {juce::String("Kit"), 600.0, nan, 0}, false, true, false},
        {"memory B", {juce::String("Kit"), 600.0, 10000.0, 1}, false, false, true},
        {"everything", {juce::String("Other"), 1.0, 2.0, 1}, true, true, true},
    };
    for (const auto& c : cases) {
        const auto changes = ui::barChanges(base, c.now);
        EXPECT_EQ(changes.circuit, c.circuit) << c.what;
        EXPECT_EQ(changes.sourceLoad, c.sourceLoad) << c.what;
        EXPECT_EQ(changes.memory, c.memory) << c.what;
        EXPECT_EQ(changes.any(), c.circuit || c.sourceLoad || c.memory) << c.what;
    }
}

// The zone is widened to whole pixels, grown by 2 on each side and cut to the component. In the
// first case x runs from 10.5 to 30.5, which becomes 10 to 31 and then 8 to 33, a width of 25. An
// empty zone has to be caught before that, as the margin alone would make it 4 wide.
TEST(RepaintRules, AZoneIsRepaintedAsWholePixelsWithItsMarginWithinTheComponent)
{
    struct Case {
        const char* what;
        juce::Rectangle<float> zone;
        juce::Rectangle<int> expected;
    };
    const juce::Rectangle<int> bounds{0, 0, 200, 40};
    const Case cases[] = {
        {"inside", {10.5f, 10.0f, 20.0f, 5.25f}, {8, 8, 25, 10}},
        {"at the left edge", {0.0f, 0.0f, 10.0f, 40.0f}, {0, 0, 12, 40}},
        {"past the right edge", {190.0f, 5.0f, 30.0f, 10.0f}, {188, 3, 12, 14}},
        {"empty", {50.0f, 5.0f, 0.0f, 10.0f}, {}},
        {"negative", {50.0f, 5.0f, -4.0f, 10.0f}, {}},
        {"outside", {300.0f, 5.0f, 10.0f, 10.0f}, {}},
    };
    for (const auto& c : cases) {
        const auto area = ui::zoneToRepaint(c.zone, bounds);
        // Empty rectangles can differ in position and still mean no repaint, so two empty ones
        // count as equal.
        EXPECT_TRUE(area == c.expected || (area.isEmpty() && c.expected.isEmpty()))
            << c.what << ": " << area.toString() << " for " << c.expected.toString();
    }
}

// The display is awake when both flags of the screen state are set. The catch-up belongs to the
// one step from asleep to awake, which is why the previous state is passed in.
TEST(RepaintRules, TheDisplayTicksOnlyWhileTheWindowIsOnTheScreenAndCatchesUpOnceWhenItShows)
{
    struct Case {
        const char* what;
        ui::OnScreen screen;
        bool wasAwake;
        bool catchUp, awake;
    };
    const Case cases[] = {
        {"shown, as before", {true, true}, true, false, true},
        {"shown again", {true, true}, false, true, true},
        {"hidden", {false, false}, true, false, false},
        {"minimised", {true, false}, true, false, false},
        {"still hidden", {false, false}, false, false, false},
        {"the host unmapped its window", {true, false}, true, false, false},
        {"the host's window still unmapped", {true, false}, false, false, false},
    };
    for (const auto& c : cases) {
        const auto tick = ui::displayTick(c.screen, c.wasAwake);
        EXPECT_EQ(tick.catchUp, c.catchUp) << c.what;
        EXPECT_EQ(tick.awake, c.awake) << c.what;
    }
}

TEST(RepaintRules, TheDisplayTicksAtAboutItsRateOnTheBlanksOfAnyScreen)
{
    // Blanks of a screen at each refresh rate, a millisecond of jitter either way; the ticks taken
    // over a second.
    struct Case {
        double refreshHz;
        int fewest, most;
    };
    const Case cases[] = {
        {24.0, 24, 24},                   // slower than the display: every blank
        {30.0, 30, 30},  {60.0, 30, 30},  // every second blank
        {100.0, 25, 34},                  // Xvfb's and JUCE's fallback: every third, now and then every fourth
        {120.0, 30, 30}, {144.0, 28, 29}, {240.0, 28, 35},
    };
    for (const auto& c : cases) {
        const double period = 1000.0 / c.refreshHz;
        // Far enough in the past for the first blank to tick.
        double last = -1.0e9;
        int ticks = 0;
        for (int blank = 0; blank < int(c.refreshHz + 0.5); ++blank) {
            // Neighbouring blanks come up to 2 ms closer together than the period: at 30 Hz, 31.3
            // ms instead of 33.3. As 30 ticks are expected there, the rule cannot insist on the
            // full 33.3 ms.
            const double jitter = (blank % 3 == 0 ? 1.0 : blank % 3 == 1 ? -1.0 : 0.0);
            const double now = blank * period + jitter;
            if (ui::tickAtVBlank(now - last)) {
                // Moves only when a tick is taken, so skipped blanks add up: at 60 Hz one blank,
                // about 17 ms, is too soon and two, about 33 ms, are enough.
                last = now;
                ++ticks;
            }
        }
        EXPECT_GE(ticks, c.fewest) << c.refreshHz << " Hz";
        EXPECT_LE(ticks, c.most) << c.refreshHz << " Hz";
    }
}

// Asleep, the watch steps in whatever the time since the last tick. Awake, it lets a gap of 120 ms
// pass and steps in at 500 ms, so a late blank does not set it off. The case with 1.0e9 stands for
// a last tick set far in the past, before the display has ticked at all.
TEST(RepaintRules, TheWatchStepsInWhileTheDisplaySleepsOrNoBlankBringsItsTicks)
{
    struct Case {
        const char* what;
        bool awake;
        double sinceLastTickMs;
        bool steps;
    };
    const Case cases[] = {
        {"asleep", false, 10.0, true},
        {"asleep a long while", false, 5000.0, true},
        {"running on the blanks", true, 33.0, false},
        {"a blank a little late", true, 120.0, false},
        {"no blank for a watch period", true, 500.0, true},
        {"no blank ever (never ticked)", true, 1.0e9, true},
    };
    for (const auto& c : cases) EXPECT_EQ(ui::watchSteps(c.awake, c.sinceLastTickMs), c.steps) << c.what;
}

}  // namespace
