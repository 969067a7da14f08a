/*
 * Remembers when the current gesture began and last moved, and compares a control's entry time
 * with it.
 */
#include "ui/wheel_gesture.h"

namespace ui {

double WheelGesture::note(double ms)
{
    // A clock that steps back also begins a gesture.
    if (!any || ms - last >= kGapMs || ms < last)
        started = ms;
    any = true;
    last = ms;
    return started;
}

bool WheelGesture::controlTakes(double enteredMs, double ms) { return enteredMs < note(ms); }

}  // namespace ui
