// The display's ticks: a blank runs a step while the display is awake once a display period has
// nearly passed since the last tick, and while it sleeps only after a wake was asked; the slow
// watch steps while asleep or when no blank ticked for a watch period; the processor hears once
// that the ticks keep its house, and once that they stopped.

#include <gtest/gtest.h>

#include <vector>

#include "plugin/editor_window.h"

namespace {

TEST(DisplayTicks, ABlankStepsAnAwakeDisplayByTheTimeSinceItsLastTickAndASleepingOneOnlyWhenWoken)
{
    struct Case {
        const char* what;
        bool awake;
        bool woken;
        double sinceTickMs;
        bool blankSteps;
        bool watchSteps;
    };
    const Case cases[] = {
        {"awake, just ticked", true, false, 1.0, false, false},
        {"awake, half a display period", true, false, 16.0, false, false},
        {"awake, a display period", true, false, 34.0, true, false},
        {"awake, a wake asked changes nothing", true, true, 1.0, false, false},
        {"awake, no blank for a watch period", true, false, 600.0, true, true},
        {"asleep, long since", false, false, 5000.0, false, true},
        {"asleep and woken", false, true, 1.0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        plugin::DisplayTicks ticks{[](bool) {}};
        ticks.ticked(1000.0);
        if (c.woken)
            ticks.wake();
        EXPECT_EQ(ticks.stepAtBlank(c.awake, 1000.0 + c.sinceTickMs), c.blankSteps);
        EXPECT_EQ(ticks.watchSteps(c.awake, 1000.0 + c.sinceTickMs), c.watchSteps);
    }
}

TEST(DisplayTicks, AStepAnswersTheWakeAndTheTicksAreCounted)
{
    plugin::DisplayTicks ticks{[](bool) {}};
    ticks.wake();
    ticks.stepping();
    EXPECT_FALSE(ticks.stepAtBlank(false, 0.0)) << "a step ran: the next blank of a sleeping display waits";
    ticks.ticked(10.0);
    ticks.ticked(50.0);
    EXPECT_EQ(ticks.ticks(), 2);
    EXPECT_FALSE(ticks.stepAtBlank(true, 60.0)) << "counted from the last tick";
}

TEST(DisplayTicks, TheProcessorHearsEachChangeOfWhoKeepsItsHouseOnceAndItsHouseBackWhenTheTicksStop)
{
    std::vector<bool> heard;
    {
        plugin::DisplayTicks ticks{[&](bool on) { heard.push_back(on); }};
        ticks.releaseHouse();
        ticks.claimHouse();
        ticks.claimHouse();
        EXPECT_TRUE(ticks.keepingHouse());
        ticks.releaseHouse();
        ticks.releaseHouse();
        ticks.claimHouse();
        ticks.stop();
        EXPECT_FALSE(ticks.keepingHouse());
        ticks.claimHouse();
    }  // taken apart keeping it: gives it back
    EXPECT_EQ(heard, (std::vector<bool>{true, false, true, false, true, false}));
}

}  // namespace
