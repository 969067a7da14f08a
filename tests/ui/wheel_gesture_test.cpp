// Who takes the wheel: a knob that the pointer came onto while the page was scrolling under it
// leaves the wheel to the page until the gesture ends; one the pointer rested on before takes it.

#include <gtest/gtest.h>

#include "ui/wheel_gesture.h"

namespace {

TEST(WheelGesture, AControlTakesTheWheelOnlyWhenThePointerRestedOnItBeforeTheGestureBegan)
{
    struct Case {
        const char* what;
        std::vector<double> pageWheel;  // wheel events the page took before, in ms
        double entered;                 // when the pointer came onto the control
        double wheel;                   // the wheel event over the control
        bool takes;
    };
    const Case cases[] = {
        {"rested, then a new gesture", {}, 1000.0, 1500.0, true},
        {"entered during the page's gesture", {1000.0, 1060.0, 1120.0}, 1180.0, 1180.0, false},
        {"entered during it, the gesture going on", {1000.0, 1060.0, 1120.0, 1180.0}, 1180.0, 1240.0, false},
        {"entered during it, then a pause", {1000.0, 1060.0}, 1100.0, 1100.0 + 60.0 + ui::WheelGesture::kGapMs, true},
        {"rested, the page's gesture long over", {100.0, 160.0}, 500.0, 2000.0, true},
        {"entered at the wheel's own time", {}, 1500.0, 1500.0, false},
    };
    for (const auto& c : cases) {
        ui::WheelGesture gesture;
        for (double t : c.pageWheel) gesture.note(t);
        EXPECT_EQ(gesture.controlTakes(c.entered, c.wheel), c.takes) << c.what;
    }
}

TEST(WheelGesture, ClicksCloserThanTheGapAreOneGesture)
{
    ui::WheelGesture gesture;
    EXPECT_EQ(gesture.note(1000.0), 1000.0);
    EXPECT_EQ(gesture.note(1000.0 + ui::WheelGesture::kGapMs - 1.0), 1000.0);
    EXPECT_EQ(gesture.note(2000.0), 2000.0);
    EXPECT_EQ(gesture.note(1500.0), 1500.0) << "a clock gone backwards starts a new gesture";
}

}  // namespace
