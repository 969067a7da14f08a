#pragma once

// Who takes the mouse wheel. Wheel clicks less than kGapMs apart are one gesture; a control
// (a knob) takes the wheel only when the pointer came onto it before the gesture began, so that a
// page scrolled by the wheel does not turn the knobs that pass under the pointer. One per window:
// every view of it notes the wheel events it sees.

namespace ui {

class WheelGesture {
public:
    static constexpr double kGapMs = 300.0;

    // Notes a wheel event at `ms` (milliseconds, the events' own clock) and returns when its
    // gesture began.
    double note(double ms);

    // Whether a control the pointer came onto at `enteredMs` takes the wheel event at `ms`.
    bool controlTakes(double enteredMs, double ms);

private:
    bool any = false;
    double started = 0.0;
    double last = 0.0;
};

}  // namespace ui
