#pragma once

// What the editor repaints at its display tick, and whether it ticks at all: plain decisions the
// views and the editor apply. A part is repainted only when what it would draw differs from what it
// last drew, and nothing is drawn or laid out while the window is not on the screen.

#include <juce_graphics/juce_graphics.h>

#include <limits>
#include <optional>

namespace ui {

// ---- Level meters ----

// The share of the meter's length lit at a level in dB: -60 dB and below show nothing, 0 dB and
// above the whole length.
float meterFill(float db);

// Whether a meter drawn at `drawnDb` must be drawn again to show `nowDb`, on a meter `length` units
// long: only when its lit length moves by a visible amount (a quarter of a unit), so that a steady
// level, or any level below the meter's bottom, paints nothing.
bool meterMoved(float drawnDb, float nowDb, float length);

// ---- The top bar's texts ----

// What the top bar shows of the plug-in's state in its zones.
struct BarState {
    std::optional<juce::String> circuitName;
    double source = 0.0;
    double load = std::numeric_limits<double>::infinity();
    int memory = 0;
};

// The zones whose drawing differs between two states.
struct BarChanges {
    bool circuit = false;
    bool sourceLoad = false;
    bool memory = false;
    bool any() const { return circuit || sourceLoad || memory; }
};
BarChanges barChanges(const BarState& drawn, const BarState& now);

// The whole pixels to repaint for a zone given in a component's units, a margin of `margin` units
// around it for antialiased edges, kept within the component's `bounds`; empty for an empty zone.
juce::Rectangle<int> zoneToRepaint(juce::Rectangle<float> zone, juce::Rectangle<int> bounds, float margin = 2.0f);

// ---- Whether the display runs ----

// Where the editor's window stands on the screen, as the editor reads it at a tick.
struct OnScreen {
    bool showing = false;   // the editor and every parent visible, on a window
    bool viewable = false;  // the window system maps the window and every window it lies in (not
                            // minimised, not closed by a host)
};

// What the editor's timer does at a tick.
struct DisplayTick {
    bool catchUp = false;  // first tick since the window showed again: bring every part up to date
    bool awake = false;    // the display runs: each tick pulls the plug-in's state and repaints what
                           // changed, at the display's rate; else the timer only watches
};

// Whether the window's display runs, as the editor last found it: a view that repaints itself on
// its own (a host moving a parameter) asks it first, so that nothing is drawn into a window that is
// not on the screen; the editor repaints every view once when the window shows again.
struct DisplayGate {
    bool awake = true;
};

// Whether a view that repaints itself should: without a gate, always.
inline bool drawsNow(const DisplayGate* gate) { return gate == nullptr || gate->awake; }

// `wasAwake`: whether the last tick found the window on the screen.
DisplayTick displayTick(const OnScreen& screen, bool wasAwake);

// The display's rate while the window is on the screen, and the slow watch's, which finds the
// window showing again while it is not (an expose of the window wakes it sooner).
inline constexpr int kDisplayHz = 30;
inline constexpr int kWatchHz = 2;

// The display's ticks ride the vertical blanks of the window's screen, which the window system
// wakes the program for anyway, rather than a timer of their own that would wake it as often again:
// a blank is the moment for a tick once most of a display period (1000 / kDisplayHz ms) has
// passed since the last one. So the ticks come at about kDisplayHz whatever the screen's refresh
// rate, and at every blank of a screen slower than that.
bool tickAtVBlank(double sinceLastTickMs);

// Whether the slow watch runs a step of the display itself: always while the display sleeps (to
// find the window shown again), and while it runs only when no blank brought a tick for a whole
// watch period (a window whose blanks do not come).
bool watchSteps(bool awake, double sinceLastTickMs);

}  // namespace ui
