#pragma once

// What the three pop-over editors (component value, source and load, title-block field) share:
// the way a value reads in them, the look of their text fields, their parse-error messages and
// their push button.

#include "core/schematic.h"
#include "core/values.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui {

struct Palette;

// A value as the user reads it: up to three significant figures, an SI prefix from p to M, a
// no-break space and the unit of the kind ("4,7 kΩ", "2,2 nF", "100 mH"); the language's decimal
// mark, trailing zeros dropped. Infinity reads as the text of "unit.infinite".
juce::String readableValue(qrn::Kind kind, double x);

// The pop-over text-field look: monospaced 13 for the text typed from now on, palette colours,
// indents and a centred-left justification. The opener calls it before writing the field.
void styleField(juce::TextEditor& field);

// The fields are monospaced, and the monospaced font has the ohm sign U+2126 but no Greek omega
// U+03A9, which readableValue writes and a keyboard may type: a field's omegas become ohm signs,
// the caret staying where it was. Both read the same to the value parsers.
void useOhmSign(juce::TextEditor& field);

// The message of a failed parse: too large or too small naming the limit, unreadable with an
// example of what reads (a pot's example shows the taper words); ok and empty give no message.
juce::String errorText(qrn::ParseError status, qrn::Kind kind, qrn::Limits limits);

// The pop-overs' push button: filled in the accent colour when enabled (the brighter one under the
// mouse), only outlined when disabled.
void textButton(juce::Graphics& g, juce::Component& component, juce::Rectangle<float> r, const juce::String& text,
                bool hovered, bool enabled);

// The frame every pop-over draws first: a shadow, the panel and its outline, corner 8.
void drawPopoverFrame(juce::Graphics& g, juce::Rectangle<float> bounds, const Palette& palette);

// The Apply button of a pop-over of width w and height h: as wide as its text plus 28, 24 high,
// its right edge 12 px from the panel's right edge and its top 36 px above the bottom edge.
juce::Rectangle<float> popoverApplyBounds(float w, float h);

}  // namespace ui
