#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ui {

namespace fonts {

// The interface's sans-serif font (Jost, embedded): point height `size`, Medium or Regular, and
// `tracking` as extra letter spacing in points (an extra kerning factor of tracking / size).
juce::Font sans(float size, bool medium = false, float tracking = 0.0f);
// The monospaced font for values and figures (IBM Plex Mono, embedded).
juce::Font mono(float size, bool medium = false);
// The font's typeface is one of the two IBM Plex Mono faces.
bool isMono(const juce::Font& font);

}  // namespace fonts

enum class Fit {
    none = 0,      // draw the text whole, even past the rectangle
    ellipsis = 1,  // shorten it with "…" until it fits
};

// The width of a text laid out as one line in the font, white space included.
float textWidth(const juce::String& text, const juce::Font& font);

// The font to draw a label in a narrow space with: the font itself when the text fits `width`,
// else without its letter spacing, and then narrowed (down to 80 % of its width) until it fits. A
// text still too wide after that is the caller's to shorten.
juce::Font fontToFit(const juce::String& text, const juce::Font& font, float width);

// Draws one line of text in r, centred vertically; shortened with an ellipsis when asked and too
// wide. Returns the bounds of the glyphs drawn (white space excluded) so that a caller can place
// marks after the text. Only the horizontal flags of the justification count.
juce::Rectangle<float> drawText(juce::Graphics& g, const juce::String& text, const juce::Font& font,
                                juce::Rectangle<float> r, juce::Justification justification, juce::Colour colour,
                                Fit fit = Fit::none);

// A small chevron pointing down, centred at `centre`.
void drawChevron(juce::Graphics& g, juce::Point<float> centre, juce::Colour colour);

}  // namespace ui
