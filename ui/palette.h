#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

namespace ui {

// The role of each of a palette's 18 colours; the value is the slot's number in the palette.
enum class Slot : int {
    windowBackground = 0,
    panel = 1,          // views and panels, text fields, alert windows
    raised = 2,         // surfaces above a panel: menus, pop-overs, cards, buttons, boxes
    outline = 3,        // outlines and separators
    grid = 4,           // the response graph's grid lines
    text = 5,           // main text; a knob's pointer
    secondaryText = 6,  // labels, captions, chevrons
    faintText = 7,      // disabled items, scale texts, inactive parts
    accent = 8,         // memory B changes the accent pair
    accentDark = 9,
    textOnAccent = 10,
    changed = 11,  // what the schematic shows as changed from the description
    referenceCurve = 12,
    phaseCurve = 13,
    knobBody = 14,
    track = 15,    // knob, slider and meter tracks; the clip light unlit
    warning = 16,  // the clip light lit, the warning icon
    error = 17,    // error texts; a wire the user opened
};

// A named interface colour set addressed by slot.
struct Palette {
    static constexpr int kSlots = 18;
    juce::String name;  // "graphite" or "ambre"
    std::array<juce::Colour, kSlots> colours;

    juce::Colour operator[](Slot slot) const { return colours[static_cast<size_t>(slot)]; }
};

// Palette 0 "graphite" or 1 "ambre", memory 0 A or 1 B (B changes the accent pair, accent and accentDark).
// Built once on first use.
const Palette& table(int palette, int memory);

// The palette in force, process-wide: every plug-in instance in a host paints with it. The editor
// writes it (through setCurrentPalette, which stores 0 or 1 only); an editor takes a change at its
// next tick.
extern std::atomic<int> current;

void setCurrentPalette(int palette);

// The memory is an instance's own: each editor's look and feel holds its instance's memory and
// the process's palette as it last took them (QuarnelLookAndFeel::palette). A component paints
// with the palette of the look and feel it inherits; outside any editor, table(current, 0).
const Palette& paletteOf(const juce::Component& component);

// The contrast ratio of two opaque colours, as WCAG defines it (1 to 21).
double contrastRatio(juce::Colour a, juce::Colour b);

// The contrast a text's colour needs on its background, as opaque colours, for a text `pixels`
// high to read at 4.5:1 as drawn: the antialiased strokes of small text never reach their full
// colour (a file dialog's 11-px size and date, on colours of 4.81:1, read 3.8:1 and 4.2:1 at their
// strongest pixel). 4.5 from 18 px up, rising to 7 at 12 px and below (11-px text on 7:1 colours
// reads 5.1:1 and more).
double contrastForText(float pixels);

// `background` darkened (or lightened, for a dark text) by the least that gives `text` on it the
// contrast `ratio`: a selection's colour under a row's text.
juce::Colour backgroundFor(juce::Colour background, juce::Colour text, double ratio);

// paletteOf by slot, for paint code that names one colour at a time:
// `const auto colour = inks(*this);` then `colour(Slot::text)`.
inline auto inks(const juce::Component& component)
{
    return [&palette = paletteOf(component)](Slot slot) { return palette[slot]; };
}

}  // namespace ui
