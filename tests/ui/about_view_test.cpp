/*
 * Drives the about view by calling its mouse and key handlers directly, then reads back its
 * geometry, page flag, hover flag, texts and rendered pixels. Most checks go through a small
 * fixture that sizes the view and counts close requests; a close is only counted, so one view can
 * go on receiving events afterwards. The interface language is state shared by the tests through
 * Strings::get(), so it is set before a view is built, and tests that switch it put French back at
 * the end. Literal coordinates assume the fixture's default size.
 */
#include "headless.h"
#include "view_events.h"

#include "ui/about_view.h"
#include "ui/fonts.h"
#include "ui/palette.h"
#include "ui/strings.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ui::Slot;

// Holds a view and the number of times it asked to close. The onClose callback captures this, so
// an About must stay at the address where it was built.
struct About {
    ui::AboutView view;
    int closes = 0;

    // At the default 1024 x 700 the 560 x 392 card starts at x = (1024 - 560) / 2 = 232 and y =
    // (700 - 392) / 2 = 154. The fixed points in the tests below rest on these numbers.
    explicit About(int w = 1024, int h = 700)
    {
        view.setBounds(0, 0, w, h);
        view.onClose = [this] { ++closes; };
    }
    // Sends only the release, with no press before it, so the view has to decide from the release
    // position alone.
    void releaseAt(float x, float y) { view.mouseUp(qrn_test::mouseAt(view, x, y)); }
};

TEST(AboutView, CardIsCentredAndItsCloseButtonFollowsTheLabel)
{
    for (const char* language : {"fr", "en"}) {
        ui::Strings::get().setLanguage(language);
        About about;
        EXPECT_EQ(about.view.getName(), "AboutView");
        EXPECT_TRUE(about.view.getWantsKeyboardFocus());
        EXPECT_EQ(about.view.cardBounds(), juce::Rectangle<float>(232, 154, 560, 392));
        const auto close = about.view.closeBounds();
        // The label's width differs between languages, so it is measured in the button's font; the
        // button adds 32 to it and keeps its right edge 26 inside the card, at 766.
        const float label = ui::textWidth(ui::Strings::get().lookup("prefs.close"), ui::fonts::sans(12.0f));
        EXPECT_FLOAT_EQ(close.getWidth(), label + 32.0f) << language;
        EXPECT_FLOAT_EQ(close.getHeight(), 28.0f);
        EXPECT_FLOAT_EQ(close.getRight(), 232.0f + 560.0f - 26.0f) << language;
        EXPECT_FLOAT_EQ(close.getBottom(), 154.0f + 392.0f - 26.0f);
    }
    ui::Strings::get().setLanguage("fr");

    // A view smaller than the card gives negative origins: (500 - 560) / 2 = -30 and (301 - 392) /
    // 2 = -45.5. The odd height is what exposes any rounding.
    About small(500, 301);
    EXPECT_EQ(small.view.cardBounds(), juce::Rectangle<float>(-30.0f, -45.5f, 560.0f, 392.0f)) << "not rounded";
    const auto image = qrn_test::render(small.view, "about_small");
    EXPECT_EQ(image.getPixelAt(250, 150).getARGB(), ui::table(0, 0)[Slot::raised].getARGB());
}

TEST(AboutView, ClosesOnAReleaseOutsideTheCardOrOnTheButton)
{
    About about;
    about.releaseAt(300.0f, 230.0f);  // the product name
    // The left and top edges belong to the card, while the right and bottom ones do not: y = 154
    // is inside, and y = 154 + 392 = 546 below is outside.
    about.releaseAt(232.0f, 154.0f);  // the card's corner
    EXPECT_EQ(about.closes, 0);
    about.releaseAt(231.0f, 300.0f);  // one pixel left of the card
    EXPECT_EQ(about.closes, 1);
    about.releaseAt(500.0f, 546.0f);  // the bottom edge lies outside
    EXPECT_EQ(about.closes, 2);
    const auto close = about.view.closeBounds().getCentre();
    about.releaseAt(close.x, close.y);
    EXPECT_EQ(about.closes, 3);
}

TEST(AboutView, ReturnAndEscapeCloseOnlyWithoutModifiers)
{
    About about;
    using K = juce::KeyPress;
    struct Case {
        K key;
        bool used;
        const char* what;
    };
    const Case cases[] = {
        {K(K::escapeKey), true, "escape"},
        {K(K::returnKey), true, "return"},
        {K(K::escapeKey, juce::ModifierKeys::commandModifier, 0), false, "command escape"},
        {K(K::returnKey, juce::ModifierKeys::shiftModifier, 0), false, "shift return"},
        {K(K::escapeKey, juce::ModifierKeys::altModifier, 0), false, "alt escape"},
        {K(K::spaceKey), false, "space"},
    };
    int expected = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(about.view.keyPressed(c.key), c.used) << c.what;
        // The expected count accumulates over the cases: it reaches 2 after the plain escape and
        // return, then must stay there for the keys that are refused.
        expected += c.used ? 1 : 0;
        EXPECT_EQ(about.closes, expected) << c.what;
    }
}

TEST(AboutView, TheLicenceNoticeFitsItsRoomInBothLanguages)
{
    struct Case {
        const char* language;
        std::vector<const char*> says;  // copyright, the licence and its version, no warranty, where it is
    };
    const Case cases[] = {
        {"fr", {"Copyright", "licence publique générale GNU", "version 3", "SANS AUCUNE GARANTIE", "LICENSE"}},
        {"en", {"Copyright", "GNU General Public License", "version 3", "WITHOUT ANY WARRANTY", "LICENSE"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        ui::Strings::get().setLanguage(c.language);
        About about;
        const auto licence = ui::Strings::get().lookup("about.licence");
        // The French phrases contain accented letters, so the bytes must be decoded as UTF-8
        // before the search.
        for (const char* part : c.says) EXPECT_TRUE(licence.contains(juce::String::fromUTF8(part))) << part;
        // Each paragraph drawn whole in its room, clear of the next and of the buttons.
        EXPECT_LE(about.view.licenceLayout().getHeight(), ui::AboutView::kLicenceRoom);
        EXPECT_LE(ui::AboutView::kLicenceTop + ui::AboutView::kLicenceRoom + 24.0f, ui::AboutView::kCreditsTop);
        EXPECT_LE(about.view.creditsLayout().getHeight(), ui::AboutView::kCreditsRoom);
        // The credits offsets count from the card's top. With the card at y = 154 and the button's
        // top at 520 - 28 = 492, the credits must end within 338 of that top.
        EXPECT_LE(about.view.cardBounds().getY() + ui::AboutView::kCreditsTop + ui::AboutView::kCreditsRoom,
                  about.view.closeBounds().getY());
        // The two buttons side by side on either page.
        for (const bool notices : {false, true}) {
            // Both button widths can depend on their labels, so the gap of more than 12 is checked
            // for each page in each language.
            about.view.showNotices(notices);
            EXPECT_LT(about.view.noticesBounds().getRight() + 12.0f, about.view.closeBounds().getX());
        }
        qrn_test::render(about.view, juce::String("about_notices_") + c.language);
    }
    ui::Strings::get().setLanguage("fr");
}

TEST(AboutView, TheNoticesButtonShowsEveryThirdPartyLicenceAndTurnsBack)
{
    About about;
    about.view.open();
    about.view.resized();
    EXPECT_FALSE(about.view.showingNotices());
    // Taken once on the first page and reused for the later presses, so the button must still
    // cover this point while the notices are showing.
    const auto button = about.view.noticesBounds().getCentre();
    about.releaseAt(button.x, button.y);
    EXPECT_TRUE(about.view.showingNotices());
    EXPECT_EQ(about.closes, 0);
    EXPECT_TRUE(about.view.cardBounds().contains(about.view.noticesText->getBounds().toFloat()));

    // Every font's licence with its copyright notice, and every library's copyright file, whole.
    const auto notices = about.view.noticesText.text();
    const auto resources = juce::File(QRN_SOURCE_DIR).getChildFile("resources");
    for (const char* part :
         {"fonts/Jost-OFL.txt", "fonts/IBMPlexMono-OFL.txt", "fonts/CourierPrime-OFL.txt", "licences/juce.txt",
          "licences/libharu.txt", "licences/nlohmann-json.txt", "licences/pugixml.txt"}) {
        // Line endings are reduced to a bare newline, so a checkout with Windows line endings
        // still matches the embedded text.
        const auto text = resources.getChildFile(part).loadFileAsString().replace("\r\n", "\n");
        // A file that cannot be read loads as empty text, which would be found in any string and
        // let the next check pass for nothing.
        ASSERT_TRUE(text.isNotEmpty()) << part;
        EXPECT_TRUE(notices.contains(text)) << part;
    }

    about.releaseAt(button.x, button.y);
    EXPECT_FALSE(about.view.showingNotices());
    // Goes back to the notices first; otherwise open() would have no page to reset and the last
    // check would prove nothing.
    about.releaseAt(button.x, button.y);
    about.view.open();
    EXPECT_FALSE(about.view.showingNotices()) << "a new opening starts on the first page";
}

TEST(AboutView, CloseButtonLightsUnderThePointer)
{
    ui::Strings::get().setLanguage("fr");
    About about;
    const auto& p = ui::table(0, 0);
    const auto close = about.view.closeBounds();
    // A point 4 in from the button's left edge samples its fill instead of the label, since the
    // button is 32 wider than its text.
    const juce::Point<int> corner{juce::roundToInt(close.getX()) + 4, juce::roundToInt(close.getY()) + 8};

    auto image = qrn_test::render(about.view, "about");
    EXPECT_EQ(image.getPixelAt(corner.x, corner.y).getARGB(), p[Slot::accentDark].getARGB());
    about.view.mouseMove(qrn_test::mouseAt(about.view, close.getCentreX(), close.getCentreY()));
    EXPECT_TRUE(about.view.closeHovered);
    image = qrn_test::render(about.view, "about_hover");
    EXPECT_EQ(image.getPixelAt(corner.x, corner.y).getARGB(), p[Slot::accent].getARGB());
    // Leaving the button must clear the flag as well; (10, 10) lies outside the card altogether.
    about.view.mouseMove(qrn_test::mouseAt(about.view, 10.0f, 10.0f));
    EXPECT_FALSE(about.view.closeHovered);

    ui::Strings::get().setLanguage("en");
    qrn_test::render(about.view, "about_en");
    ui::Strings::get().setLanguage("fr");
}

}  // namespace
