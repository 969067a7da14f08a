/*
 * Builds the interface fonts from embedded data and measures, fits and draws single lines of text
 * with them. Measuring and drawing both swap ohm and omega to suit the font first, so textWidth
 * describes the same glyphs that drawText puts down. The typefaces are loaded once, on first use,
 * and shared by every font made here, which lets isMono recognise a font by its typeface pointer.
 * For a narrow space, fontToFit chooses the font and drawText can then shorten what is still too
 * wide.
 */
#include "ui/fonts.h"

#include <BinaryData.h>

#include <algorithm>
#include <cmath>

namespace ui {
namespace {

struct Faces {
    juce::Typeface::Ptr sans, sansMedium, mono, monoMedium;

    Faces()
        : sans(load(BinaryData::JostRegular_ttf, BinaryData::JostRegular_ttfSize)),
          sansMedium(load(BinaryData::JostMedium_ttf, BinaryData::JostMedium_ttfSize)),
          mono(load(BinaryData::IBMPlexMonoRegular_ttf, BinaryData::IBMPlexMonoRegular_ttfSize)),
          monoMedium(load(BinaryData::IBMPlexMonoMedium_ttf, BinaryData::IBMPlexMonoMedium_ttfSize))
    {
    }

    static juce::Typeface::Ptr load(const char* data, int size)
    {
        return juce::Typeface::createSystemTypefaceFor(data, static_cast<size_t>(size));
    }
};

const Faces& faces()
{
    // Initialised by the first call, which C++ makes thread-safe. A second set of faces would
    // break isMono, which compares addresses.
    static const Faces instance;
    return instance;
}

// U+2126 OHM SIGN and U+03A9 GREEK CAPITAL LETTER OMEGA look alike, but each font draws only one
// of them well: IBM Plex Mono has the ohm sign, Jost the omega. Callers may write either.
juce::String withOhmFor(const juce::String& text, const juce::Font& font)
{
    const juce::juce_wchar ohm = 0x2126, omega = 0x03a9;
    return fonts::isMono(font) ? text.replaceCharacter(omega, ohm) : text.replaceCharacter(ohm, omega);
}

// Measures exactly the characters given, without the ohm and omega swap; callers pass text already
// converted by withOhmFor.
float widthOf(const juce::String& text, const juce::Font& font)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox(0, -1, true).getWidth();
}

}  // namespace

namespace fonts {

juce::Font sans(float size, bool medium, float tracking)
{
    juce::Font font(medium ? faces().sansMedium : faces().sans);
    font = font.withPointHeight(size);
    // Tracking 0.6 at size 12 gives a factor of 0.05. Practically zero tracking skips the division
    // and keeps the default spacing.
    if (std::abs(tracking) > 0.000001f)
        font.setExtraKerningFactor(tracking / size);
    return font;
}

juce::Font mono(float size, bool medium)
{
    juce::Font font(medium ? faces().monoMedium : faces().mono);
    return font.withPointHeight(size);
}

bool isMono(const juce::Font& font)
{
    const auto* face = font.getTypefacePtr().get();
    return face != nullptr && (face == faces().mono.get() || face == faces().monoMedium.get());
}

}  // namespace fonts

float textWidth(const juce::String& text, const juce::Font& font) { return widthOf(withOhmFor(text, font), font); }

juce::Font fontToFit(const juce::String& text, const juce::Font& font, float width)
{
    if (textWidth(text, font) <= width)
        return font;
    auto tight = font;
    tight.setExtraKerningFactor(0.0f);
    const float w = textWidth(text, tight);
    if (w <= width || w <= 0.0f)
        return tight;
    // With a text 100 wide, a width of 90 gives a scale of 0.899; a width of 50 gives 0.4995,
    // which is raised to 0.8 and leaves the text about 80 wide.
    constexpr float kNarrowest = 0.8f;
    // Glyph widths scale with the horizontal scale; a hair less than the exact ratio absorbs
    // rounding in the layout.
    tight.setHorizontalScale(std::max(kNarrowest, 0.999f * width / w));
    return tight;
}

juce::Rectangle<float> drawText(juce::Graphics& g, const juce::String& text, const juce::Font& font,
                                juce::Rectangle<float> r, juce::Justification justification, juce::Colour colour,
                                Fit fit)
{
    auto shown = withOhmFor(text, font);
    float w = widthOf(shown, font);

    if (fit == Fit::ellipsis && w > r.getWidth()) {
        const juce::String ellipsis = juce::String::charToString(0x2026);
        auto t = shown;
        // Drops one character at a time and measures each candidate with its ellipsis. If nothing
        // fits, t ends up empty and the ellipsis is drawn alone, even where it is wider than r.
        while (t.isNotEmpty()) {
            if (widthOf(t.trimEnd() + ellipsis, font) <= r.getWidth())
                break;
            t = t.dropLastCharacters(1);
        }
        // Spaces and separators before the cut go too, so "Bass, tr" cut after the comma reads
        // "Bass…". The width is then measured again because the alignment below depends on it.
        shown = t.trimEnd().trimCharactersAtEnd(",;:") + ellipsis;
        w = widthOf(shown, font);
    }

    float x = r.getX();
    if (justification.testFlags(juce::Justification::horizontallyCentred))
        x = r.getX() + r.getWidth() / 2.0f - w / 2.0f;
    else if (justification.testFlags(juce::Justification::right))
        x = r.getX() + r.getWidth() - w;

    const float ascent = font.getAscent();
    const float descent = font.getDescent();
    // Centres the ascent and descent around the middle of r, then lifts the line slightly. With
    // ascent 10, descent 4 and r from 0 to 20, the baseline is 10 + 3 - 0.6 = 12.4.
    const float baseline = r.getY() + r.getHeight() / 2.0f + (ascent - descent) / 2.0f - 0.15f * descent;

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(font, shown, x, baseline);
    g.setColour(colour);
    glyphs.draw(g);
    if (shown.isEmpty())
        return {};
    return glyphs.getBoundingBox(0, -1, false);
}

void drawChevron(juce::Graphics& g, juce::Point<float> centre, juce::Colour colour)
{
    // The tip is at y + 2 because y grows downwards; the line spans 8 by 4 units before its stroke
    // width.
    juce::Path path;
    path.startNewSubPath(centre.x - 4.0f, centre.y - 2.0f);
    path.lineTo(centre.x, centre.y + 2.0f);
    path.lineTo(centre.x + 4.0f, centre.y - 2.0f);
    g.setColour(colour);
    g.strokePath(path, juce::PathStrokeType(1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

}  // namespace ui
