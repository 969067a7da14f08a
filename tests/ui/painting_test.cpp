/*
 * Checks the colour tables, fonts, text drawing and chevron of the ui namespace by calling them
 * directly and reading back values, text widths or pixels. The text tests share one fixture that
 * draws into an off-screen image and compares the returned rectangle with widths from
 * ui::textWidth, so measuring and drawing have to agree. Expected positions are worked out from
 * those measured widths rather than written as constants, which keeps them valid if the font's
 * metrics change. The palette in force is global state, whereas each fixture test gets its own
 * image and font.
 */
#include "headless.h"

#include "ui/fonts.h"
#include "ui/palette.h"
#include "u8_text.h"

#include <gtest/gtest.h>

namespace {

using ui::Slot;

TEST(Palettes, HoldTheirEighteenColoursAndMemoryBChangesOnlyTheAccentPair)
{
    // Entries stand in the order of the Slot values, because the loop below casts its index to
    // Slot. Reordering the enum means reordering both arrays.
    const juce::uint32 graphite[] = {0xff141619, 0xff1b1e22, 0xff202429, 0xff2b3036, 0xff262a30, 0xffdde1e6,
                                     0xff8a929b, 0xff5d646d, 0xff5cc2c9, 0xff3e8f95, 0xff141619, 0xffe3a64a,
                                     0xff7a828c, 0xffa294d8, 0xff262a30, 0xff343a41, 0xffe0605a, 0xffd9705f};
    const juce::uint32 ambre[] = {0xff17140f, 0xff1e1a15, 0xff25211b, 0xff352e26, 0xff2b261f, 0xffece5da,
                                  0xffa39886, 0xff6e6457, 0xffe3a64a, 0xffae7a30, 0xff17140f, 0xff5cc2c9,
                                  0xff8d8476, 0xffb4a3e0, 0xff2b261f, 0xff3b342b, 0xffe0605a, 0xffd9705f};
    struct Case {
        int palette, memory;
        const char* name;
        const juce::uint32* argb;
        juce::uint32 accent, accentDark;
    };
    const Case cases[] = {
        {0, 0, "graphite", graphite, 0xff5cc2c9, 0xff3e8f95},
        {0, 1, "graphite", graphite, 0xff6fa8e4, 0xff47739f},
        {1, 0, "ambre", ambre, 0xffe3a64a, 0xffae7a30},
        {1, 1, "ambre", ambre, 0xffd8c45a, 0xff9f8f38},
    };
    for (const auto& c : cases) {
        const auto& p = ui::table(c.palette, c.memory);
        EXPECT_EQ(p.name, c.name);
        for (int i = 0; i < ui::Palette::kSlots; ++i) {
            const auto slot = static_cast<Slot>(i);
            // The two accent slots take their colour from the case and the other slots from the
            // array. Both memories can therefore share one array: graphite expects accent
            // 0xff5cc2c9 in memory 0 and 0xff6fa8e4 in memory 1, with everything else equal.
            const auto expected = slot == Slot::accent ? c.accent : slot == Slot::accentDark ? c.accentDark : c.argb[i];
            EXPECT_EQ(p[slot].getARGB(), expected) << c.palette << "/" << c.memory << " slot " << i;
        }
    }
    // Compares addresses, not contents: a table rebuilt or copied on each call would fail here.
    EXPECT_EQ(&ui::table(0, 0), &ui::table(0, 0)) << "built once";
}

TEST(Palettes, InForceHoldOnlyZeroOrOne)
{
    // Out-of-range numbers are stored as the nearest valid index, 7 as 1 and -3 as 0. The second
    // call also leaves palette 0 in force for whatever runs next in the same process.
    ui::setCurrentPalette(7);
    EXPECT_EQ(ui::current.load(), 1);
    ui::setCurrentPalette(-3);
    EXPECT_EQ(ui::current.load(), 0);
}

TEST(Fonts, AreTheEmbeddedFacesAtTheirPointHeight)
{
    const auto sans = ui::fonts::sans(13.0f);
    const auto sansMedium = ui::fonts::sans(13.0f, true);
    const auto mono = ui::fonts::mono(11.0f);
    const auto monoMedium = ui::fonts::mono(11.0f, true);
    EXPECT_TRUE(sans.getTypefaceName().startsWith("Jost")) << sans.getTypefaceName();
    EXPECT_TRUE(mono.getTypefaceName().startsWith("IBM Plex Mono")) << mono.getTypefaceName();
    // Medium must come from a typeface of its own, not from the regular face with a style applied.
    EXPECT_NE(sans.getTypefacePtr(), sansMedium.getTypefacePtr());
    EXPECT_NE(mono.getTypefacePtr(), monoMedium.getTypefacePtr());
    // JUCE's plain font height is a different measure from its height in points, so the size asked
    // for is checked against the latter.
    EXPECT_NEAR(sans.getHeightInPoints(), 13.0f, 0.01f);
    EXPECT_NEAR(mono.getHeightInPoints(), 11.0f, 0.01f);
    EXPECT_TRUE(ui::fonts::isMono(mono));
    EXPECT_TRUE(ui::fonts::isMono(monoMedium));
    EXPECT_FALSE(ui::fonts::isMono(sans));
    EXPECT_FALSE(ui::fonts::isMono(juce::Font(12.0f)));
}

TEST(Fonts, TrackingBecomesExtraKerningAboveAThreshold)
{
    EXPECT_EQ(ui::fonts::sans(13.0f, false, 0.0f).getExtraKerningFactor(), 0.0f);
    // Divided by the height this would be a tiny but non-zero factor, about 0.00000004. It has to
    // become exactly 0, or the two fonts on the next line would compare unequal.
    EXPECT_EQ(ui::fonts::sans(13.0f, false, 0.0000005f).getExtraKerningFactor(), 0.0f);
    EXPECT_TRUE(ui::fonts::sans(13.0f, false, 0.0f) == ui::fonts::sans(13.0f, false, 0.0000005f));
    // Tracking is given in the same unit as the height and divided by it: 0.6 / 12 = 0.05. The
    // next case, -1 / 10 = -0.1, shows that the threshold goes by magnitude, so negative tracking
    // is kept.
    EXPECT_FLOAT_EQ(ui::fonts::sans(12.0f, true, 0.6f).getExtraKerningFactor(), 0.05f);
    EXPECT_FLOAT_EQ(ui::fonts::sans(10.0f, false, -1.0f).getExtraKerningFactor(), -0.1f);
    EXPECT_GT(ui::textWidth("SCHEMA", ui::fonts::sans(12.0f, true, 2.0f)),
              ui::textWidth("SCHEMA", ui::fonts::sans(12.0f, true, 0.0f)));
}

TEST(Fonts, OhmSignAndOmegaAreExchangedForTheFont)
{
    const auto ohm = u8("4,7 k\u2126");
    const auto omega = u8("4,7 k\u03a9");
    for (const auto& font : {ui::fonts::sans(13.0f), ui::fonts::mono(13.0f)})
        EXPECT_FLOAT_EQ(ui::textWidth(ohm, font), ui::textWidth(omega, font)) << font.getTypefaceName();

    // The exchange is what makes the sans widths agree: Jost draws the two characters apart.
    juce::GlyphArrangement withOhm, withOmega;
    // Lays the strings out with JUCE directly, without ui::textWidth, to get the widths the font
    // itself gives each character.
    withOhm.addLineOfText(ui::fonts::sans(13.0f), ohm, 0, 0);
    withOmega.addLineOfText(ui::fonts::sans(13.0f), omega, 0, 0);
    if (withOhm.getBoundingBox(0, -1, true).getWidth() == withOmega.getBoundingBox(0, -1, true).getWidth())
        GTEST_SKIP() << "Jost draws both alike";
    // Pins the direction for the sans: the ohm sign measures as wide as a plain omega, not the
    // other way round.
    EXPECT_FLOAT_EQ(ui::textWidth(ohm, ui::fonts::sans(13.0f)), withOmega.getBoundingBox(0, -1, true).getWidth());
}

// The image is declared before the graphics context because members are built in order and the
// context draws into that image.
class DrawText : public ::testing::Test {
protected:
    juce::Image image{juce::Image::ARGB, 600, 60, true};
    juce::Graphics g{image};
    juce::Font font = ui::fonts::sans(14.0f);
    const juce::String ellipsis = juce::String::charToString(0x2026);

    // The rectangle starts at x = 100 and spans y = 10 to 40, which is where the 100, 300 and 25
    // in the tests come from. The result is the box of the text as drawn, which may be wider than
    // the rectangle.
    juce::Rectangle<float> draw(const juce::String& text, float width, juce::Justification j, ui::Fit fit)
    {
        return ui::drawText(g, text, font, {100.0f, 10.0f, width, 30.0f}, j, juce::Colours::white, fit);
    }
};

TEST_F(DrawText, TextThatFitsIsNeverChanged)
{
    const juce::String text = "Source et charge";
    const float w = ui::textWidth(text, font);
    for (const auto fit : {ui::Fit::none, ui::Fit::ellipsis}) {
        const auto r = draw(text, w + 1.0f, juce::Justification::centredLeft, fit);
        EXPECT_NEAR(r.getX(), 100.0f, 0.01f);
        EXPECT_NEAR(r.getWidth(), w, 0.01f);
    }
    // With no slack at all, this fails if the width test is "at least as wide" instead of "wider".
    const auto exact = draw(text, w, juce::Justification::centredLeft, ui::Fit::ellipsis);
    EXPECT_NEAR(exact.getWidth(), w, 0.01f) << "exactly as wide is not too wide";
}

TEST_F(DrawText, PlacesTheTextByTheHorizontalFlagsOnly)
{
    const juce::String text = "GAIN";
    const float w = ui::textWidth(text, font);
    // The rectangle's centre is 100 + 200 / 2 = 200, and the text starts half its width to the
    // left of that.
    EXPECT_NEAR(draw(text, 200.0f, juce::Justification::centred, ui::Fit::none).getX(), 100.0f + 100.0f - w / 2, 0.01f);
    EXPECT_NEAR(draw(text, 200.0f, juce::Justification::centredRight, ui::Fit::none).getRight(), 300.0f, 0.01f);
    EXPECT_NEAR(draw(text, 200.0f, juce::Justification::topLeft, ui::Fit::none).getX(), 100.0f, 0.01f);

    // Every line is centred vertically the same way, whatever the vertical flags.
    const auto top = draw(text, 200.0f, juce::Justification::topLeft, ui::Fit::none);
    const auto bottom = draw(text, 200.0f, juce::Justification::bottomLeft, ui::Fit::none);
    EXPECT_FLOAT_EQ(top.getY(), bottom.getY());
    // The box of the glyphs need not be centred exactly on the line, hence the tolerance of half a
    // font height.
    EXPECT_NEAR(top.getCentreY(), 25.0f, font.getHeight() / 2);
}

TEST_F(DrawText, TooWideWithoutFitRunsPastTheLeftEdgeWhenRightJustified)
{
    const juce::String text = "Vers une entrée instrument";
    const float w = ui::textWidth(text, font);
    // The right edge stays at 100 + w / 2, so the left edge falls at 100 - w / 2, outside the
    // rectangle.
    const auto r = draw(text, w / 2, juce::Justification::centredRight, ui::Fit::none);
    EXPECT_LT(r.getX(), 100.0f);
    EXPECT_NEAR(r.getRight(), 100.0f + w / 2, 0.01f);
    EXPECT_NEAR(r.getWidth(), w, 0.01f);
}

TEST_F(DrawText, ShortenedTextLosesTrailingBlanksAndPunctuationBeforeTheEllipsis)
{
    const juce::String text = "Alpha beta; gamma delta";
    // Room for "Alpha beta;…" but not for "Alpha beta; g…": shortening stops after "; ".
    const float room = ui::textWidth("Alpha beta;" + ellipsis, font) + 0.01f;
    // A precondition of the test: if one more letter fitted, the cut would fall after "g" and no
    // punctuation would be left to strip.
    ASSERT_LT(room, ui::textWidth("Alpha beta; g" + ellipsis, font));
    const auto r = draw(text, room, juce::Justification::centredLeft, ui::Fit::ellipsis);
    // The cut leaves "Alpha beta; ", from which the blank and then the semicolon go, so the result
    // is narrower than the room allows.
    EXPECT_NEAR(r.getWidth(), ui::textWidth("Alpha beta" + ellipsis, font), 0.01f);
    EXPECT_LT(r.getWidth(), ui::textWidth("Alpha beta;" + ellipsis, font) - 0.5f);
    EXPECT_LE(r.getWidth(), room);

    // Shortened text is placed by its new width.
    const auto right = draw(text, room, juce::Justification::centredRight, ui::Fit::ellipsis);
    EXPECT_NEAR(right.getRight(), 100.0f + room, 0.01f);
}

TEST_F(DrawText, TheEllipsisAloneWhenNothingElseFits)
{
    const auto r = draw("Condensateurs", 1.0f, juce::Justification::centredLeft, ui::Fit::ellipsis);
    EXPECT_NEAR(r.getWidth(), ui::textWidth(ellipsis, font), 0.01f);
    EXPECT_GT(r.getWidth(), 1.0f) << "drawn even though wider than the rectangle";
}

TEST_F(DrawText, DrawsVisibleGlyphsAndReturnsNothingForEmptyText)
{
    EXPECT_TRUE(draw({}, 100.0f, juce::Justification::centredLeft, ui::Fit::ellipsis).isEmpty());
    // Blanks have a width but no ink, and they too must give an empty rectangle.
    EXPECT_TRUE(draw("   ", 100.0f, juce::Justification::centredLeft, ui::Fit::none).isEmpty());

    const auto r = draw("QUARNEL", 300.0f, juce::Justification::centredLeft, ui::Fit::none);
    int lit = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() > 0) {
                ++lit;
                // The image starts transparent and the two calls above leave no ink, so each lit
                // pixel belongs to this text. The extra pixel around the box allows for
                // antialiased edges.
                EXPECT_TRUE(r.expanded(1.0f).contains(static_cast<float>(x), static_cast<float>(y))) << x << "," << y;
            }
    EXPECT_GT(lit, 50);
}

TEST(Fonts, ALabelIsSetTighterAndNarrowerToFitBeforeAnyShortening)
{
    const auto label = ui::fonts::sans(12.0f, true, 1.2f);
    struct Case {
        const char* text;
        float width;
        bool unchanged;
        bool fits;
    };
    const Case cases[] = {
        {"FREQ", 68.0f, true, true},                                   // fits as it is: the font is not touched
        {"FREQ BOOST", 68.0f, false, true},                            // the kit's switch column: fits once tightened
        {"A LABEL FAR TOO LONG FOR ANY COLUMN", 68.0f, false, false},  // left to the ellipsis
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto font = ui::fontToFit(c.text, label, c.width);
        // Equality with the label means that neither kerning nor horizontal scale was touched.
        EXPECT_EQ(font == label, c.unchanged);
        EXPECT_EQ(ui::textWidth(c.text, font) <= c.width, c.fits);
        // The squeeze stops at 80 % of the normal width even if the text is still too wide, as in
        // the last case; the height never gives way.
        EXPECT_GE(font.getHorizontalScale(), 0.8f);
        EXPECT_FLOAT_EQ(font.getHeight(), label.getHeight());
    }
}

TEST(Chevron, IsStrokedDownwardsAroundItsCentre)
{
    juce::Image image(juce::Image::ARGB, 20, 20, true);
    {
        // The inner scope ends the graphics context before the pixels are read, so that pending
        // drawing has reached the image.
        juce::Graphics g(image);
        ui::drawChevron(g, {10.0f, 10.0f}, juce::Colours::red);
    }
    EXPECT_GT(image.getPixelAt(10, 12).getAlpha(), 100) << "the tip, below the centre";
    EXPECT_GT(image.getPixelAt(6, 8).getAlpha(), 100);
    EXPECT_GT(image.getPixelAt(14, 8).getAlpha(), 100);
    // A filled triangle or a chevron pointing up would leave ink here; the arms run from 2 above
    // the centre to the tip 2 below it.
    EXPECT_EQ(image.getPixelAt(10, 6).getAlpha(), 0) << "open above the tip";
    EXPECT_EQ(image.getPixelAt(2, 10).getAlpha(), 0);
}

}  // namespace
