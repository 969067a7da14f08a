/*
 * Drives the preferences panel with synthetic mouse and key events, direct calls and text put into
 * its fields, and checks its layout, its reports and its painting. Panel wraps the view and
 * records its two callbacks; the tests read those records, the view's own prefs and the list from
 * choices(). The coordinates follow from a card 560 wide and 502 high, centred in the view.
 * Language, palette and the folder of language files are shared by the whole process, so tests
 * that depend on them set them or put them back.
 */
#include "headless.h"
#include "view_events.h"

#include "ui/fonts.h"
#include "ui/palette.h"
#include "ui/preferences_view.h"
#include "ui/strings.h"
#include "u8_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using ui::Slot;

// A panel over a 1024 x 700 content area, shown with its fields as the editor opens it, with its
// callbacks recorded.
struct Panel {
    ui::PreferencesView view;
    std::vector<ui::Prefs> changes;
    // onClose only counts here and the view stays shown, which lets one test close the same panel
    // several times.
    int closes = 0;

    Panel()
    {
        // The expected labels are French and the language lives in the shared Strings, so it is
        // set here and does not depend on what an earlier test left.
        ui::Strings::get().setLanguage("fr");
        // The card's corner comes out at (1024 - 560) / 2 = 232 and (700 - 502) / 2 = 99.
        view.setBounds(0, 0, 1024, 700);
        view.onChange = [this](const ui::Prefs& prefs) { changes.push_back(prefs); };
        view.onClose = [this] { ++closes; };
        // Showing the view does not make the fields: once a hide has removed them,
        // setVisible(true) alone gives a panel without fields.
        view.makeFields();
        view.setVisible(true);
    }

    // Looks a choice up in a fresh list and gives null when there is none. The pointer leads into
    // a static list that the next call replaces, for every Panel, so use it or copy from it before
    // calling again.
    const ui::PreferencesView::Choice* find(int row, int option) const
    {
        static std::vector<ui::PreferencesView::Choice> list;
        list = view.choices();
        for (const auto& c : list)
            if (c.row == row && c.option == option)
                return &c;
        return nullptr;
    }

    // Clicks the middle of a choice through mouseUp, so the hit test is covered along with the
    // change. The assertion returns from this helper alone; the calling test goes on after a
    // failure.
    void clickChoice(int row, int option)
    {
        const auto* c = find(row, option);
        ASSERT_NE(c, nullptr) << row << "/" << option;
        const auto centre = c->bounds.getCentre();
        view.mouseUp(qrn_test::mouseAt(view, centre.x, centre.y));
    }
};

TEST(PreferencesView, IsCentredWithItsFieldsAtWholePixels)
{
    Panel panel;
    EXPECT_EQ(panel.view.getName(), "PreferencesView");
    EXPECT_TRUE(panel.view.getWantsKeyboardFocus());
    // Fields start 176 right of the card's edge, as the choices do, and end where the close button
    // ends: 408 + 358 = 766 = 232 + 534.
    EXPECT_EQ(panel.view.authorField->getBounds(), juce::Rectangle<int>(408, 401, 358, 28));
    EXPECT_EQ(panel.view.companyField->getBounds(), juce::Rectangle<int>(408, 435, 358, 28));
    EXPECT_EQ(panel.view.contactField->getBounds(), juce::Rectangle<int>(408, 469, 358, 28));

    // An odd size puts the card at half pixels; the fields are rounded, the choices are not.
    panel.view.setBounds(0, 0, 1025, 701);
    // (1025 - 560) / 2 + 176 = 408.5. A tolerance of half a pixel admits 408 and 409, so the
    // direction of rounding is left open.
    EXPECT_LE(std::abs(panel.view.authorField->getX() - 408.5), 0.5);
    EXPECT_LE(std::abs(panel.view.authorField->getY() - 401.5), 0.5);
    const auto* first = panel.find(1, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->bounds.getX(), 232.5f + 176.0f);
    EXPECT_FLOAT_EQ(first->bounds.getY(), 99.5f + 66.0f + 34.0f);

    const auto close = panel.view.closeBounds();
    const float t = ui::textWidth(u8("Fermer"), ui::fonts::sans(12.0f));
    // The button sits 26 in from the card's right and bottom edges: 560 - 534 and 502 - 476.
    EXPECT_FLOAT_EQ(close.getRight(), 232.5f + 534.0f);
    EXPECT_FLOAT_EQ(close.getBottom(), 99.5f + 476.0f);
    EXPECT_FLOAT_EQ(close.getWidth(), t + 32.0f);
    EXPECT_FLOAT_EQ(close.getHeight(), 28.0f);
}

TEST(PreferencesView, ListsTheSixRowsWithTheSettingsSelected)
{
    Panel panel;
    // The record is written directly, without a click, so choices() has to work out the selection
    // from the current prefs.
    panel.view.prefs.palette = 1;
    panel.view.prefs.zoom = 125;
    panel.view.prefs.resistors = 96;
    panel.view.prefs.capacitors = 6;
    panel.view.prefs.inductors = 12;

    struct Row {
        int row;
        std::vector<const char*> texts;
        int selected;
    };
    // The last column is the index of the selected option, not its value: a zoom of 125 is option
    // 1 of 100, 125 and 150. Row 0 is checked apart because its length depends on the language
    // files found.
    const Row rows[] = {
        {1, {"Graphite", "Ambre"}, 1},
        {2, {"100\u00a0%", "125\u00a0%", "150\u00a0%"}, 1},
        {3, {"E12", "E24", "E48", "E96"}, 3},
        {4, {"E6", "E12", "E24"}, 0},
        {5, {"libres", "E12"}, 1},
    };
    const auto all = panel.view.choices();
    for (const auto& r : rows) {
        std::vector<ui::PreferencesView::Choice> row;
        for (const auto& c : all)
            if (c.row == r.row)
                row.push_back(c);
        // Stops the test on a wrong count, since the loop below indexes the expected texts by the
        // row's size.
        ASSERT_EQ(row.size(), r.texts.size()) << "row " << r.row;
        // Walks the row from its left edge: a choice is as wide as its text plus 22, and the next
        // one begins 6 after it.
        float x = 232.0f + 176.0f;
        for (size_t i = 0; i < row.size(); ++i) {
            EXPECT_EQ(row[i].text, u8(r.texts[i])) << "row " << r.row;
            EXPECT_EQ(row[i].option, static_cast<int>(i));
            EXPECT_EQ(row[i].selected, static_cast<int>(i) == r.selected) << "row " << r.row << " option " << i;
            EXPECT_FLOAT_EQ(row[i].bounds.getX(), x);
            EXPECT_FLOAT_EQ(row[i].bounds.getY(), 99.0f + 66.0f + 34.0f * static_cast<float>(r.row));
            EXPECT_FLOAT_EQ(row[i].bounds.getWidth(), ui::textWidth(row[i].text, ui::fonts::sans(12.0f)) + 22.0f);
            EXPECT_FLOAT_EQ(row[i].bounds.getHeight(), 24.0f);
            x += row[i].bounds.getWidth() + 6.0f;
        }
    }

    // The language row: French (built in) and the embedded English, French selected.
    std::vector<ui::PreferencesView::Choice> languages;
    for (const auto& c : all)
        if (c.row == 0)
            languages.push_back(c);
    ASSERT_GE(languages.size(), 2u);
    EXPECT_EQ(languages[0].text, u8("Français"));
    EXPECT_TRUE(languages[0].selected);
    EXPECT_EQ(languages[1].text, "English");
    EXPECT_FALSE(languages[1].selected);
}

TEST(PreferencesView, AChoiceHandsOverTheWholeRecordOnlyWhenItChangesSomething)
{
    Panel panel;
    panel.view.prefs.author = "Ada";

    panel.clickChoice(3, 1);  // E24, already the resistors' series
    EXPECT_TRUE(panel.changes.empty()) << "the selected choice calls nothing";

    // Option 1 of the inductors is E12, stored as 12; option 0 is stored as 0.
    panel.clickChoice(5, 1);
    ASSERT_EQ(panel.changes.size(), 1u);
    EXPECT_EQ(panel.changes.back().inductors, 12);
    EXPECT_EQ(panel.changes.back().author, "Ada") << "the whole record, not the one field";
    EXPECT_TRUE(panel.find(5, 1)->selected);
    EXPECT_FALSE(panel.find(5, 0)->selected);

    panel.clickChoice(5, 0);
    ASSERT_EQ(panel.changes.size(), 2u);
    EXPECT_EQ(panel.changes.back().inductors, 0);

    panel.clickChoice(0, 1);
    ASSERT_EQ(panel.changes.size(), 3u);
    EXPECT_EQ(panel.changes.back().language, "en");

    struct Case {
        int row, option;
        int ui::Prefs::*field;
        int expected;
    };
    // Each case differs from the value in force before it, as an option already selected would
    // report nothing: the capacitors go from 12 to 6, then from 6 to 24.
    const Case cases[] = {
        {1, 1, &ui::Prefs::palette, 1},    {2, 2, &ui::Prefs::zoom, 150},      {3, 3, &ui::Prefs::resistors, 96},
        {4, 0, &ui::Prefs::capacitors, 6}, {4, 2, &ui::Prefs::capacitors, 24},
    };
    for (const auto& c : cases) {
        const auto before = panel.changes.size();
        // Calls choose directly, so these cases test the mapping from option to value without the
        // layout.
        panel.view.choose(c.row, c.option);
        ASSERT_EQ(panel.changes.size(), before + 1) << c.row << "/" << c.option;
        EXPECT_EQ(panel.changes.back().*(c.field), c.expected) << c.row << "/" << c.option;
    }

    const auto before = panel.view.prefs;
    for (auto [row, option] : {std::pair{0, 99}, {1, 2}, {2, 3}, {3, -1}, {4, 3}, {6, 0}, {-1, 0}})
        panel.view.choose(row, option);
    // Three clicks and five cases changed something, which makes 8.
    EXPECT_EQ(panel.changes.size(), 8u) << "options outside the rows change nothing";
    EXPECT_TRUE(panel.view.prefs == before);
}

TEST(PreferencesView, FieldsReportTheirTrimmedTexts)
{
    Panel panel;
    // Sets the text silently and runs the change callback by hand, because the editor's own report
    // is posted and would wait for the message loop.
    auto type = [&](juce::TextEditor& field, const char* text) {
        field.setText(u8(text), false);
        field.onTextChange();
    };
    type(*panel.view.authorField, "A");
    type(*panel.view.authorField, "Ad");
    ASSERT_EQ(panel.changes.size(), 2u);
    EXPECT_EQ(panel.changes.back().author, "Ad");
    // Trimmed, this equals the stored text, so there is nothing to report. Writing the trimmed
    // text back into the editor would make it impossible to type a space between two words.
    type(*panel.view.authorField, "Ad ");
    EXPECT_EQ(panel.changes.size(), 2u) << "a trailing blank changes nothing";
    EXPECT_EQ(panel.view.authorField.text(), "Ad ") << "the field keeps what was typed";

    type(*panel.view.companyField, "  Ateliers Orvell ");
    type(*panel.view.contactField, "orvell.example");
    ASSERT_EQ(panel.changes.size(), 4u);
    EXPECT_EQ(panel.changes.back().company, u8("Ateliers Orvell"));
    EXPECT_EQ(panel.changes.back().contact, "orvell.example");

    // Return commits and keeps the panel open; Escape in a field closes it.
    panel.view.contactField->setText("orvell.example/x", false);
    panel.view.contactField->onReturnKey();
    EXPECT_EQ(panel.changes.back().contact, "orvell.example/x");
    EXPECT_EQ(panel.closes, 0);
    panel.view.contactField->onEscapeKey();
    EXPECT_EQ(panel.closes, 1);
}

TEST(PreferencesView, HidingTakesTheTypedTextsAndRemovesTheFields)
{
    // The field reports a change through a posted message, which goes with the field: a panel
    // hidden before it arrives (another panel opening) must still take the text.
    Panel panel;
    // No change callback runs here, so the hide itself has to read the field and trim it.
    panel.view.companyField->setText(" Orvell ", false);
    panel.view.setVisible(false);
    ASSERT_EQ(panel.changes.size(), 1u);
    EXPECT_EQ(panel.changes.back().company, "Orvell");
    EXPECT_EQ(panel.view.getNumChildComponents(), 0);
    for (const auto* field : {&panel.view.authorField, &panel.view.companyField, &panel.view.contactField})
        EXPECT_FALSE(field->exists());

    // Without fields there is no text to take: the settings' texts stay.
    panel.view.setVisible(true);
    // Reading the absent fields as empty texts would wipe the company on this second hide.
    panel.view.setVisible(false);
    EXPECT_EQ(panel.changes.size(), 1u);
    EXPECT_EQ(panel.view.prefs.company, "Orvell");
}

TEST(PreferencesView, ClosesOnEscapeOutsideClicksAndTheCloseButton)
{
    Panel panel;
    auto& view = panel.view;
    // Escape counts only without modifiers. Returning false leaves the key to JUCE's other
    // handlers.
    EXPECT_FALSE(view.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE(view.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(panel.closes, 0);

    // Text typed without a change report is committed by the closing.
    view.authorField->setText("Ada", false);
    EXPECT_TRUE(view.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_EQ(panel.closes, 1);
    ASSERT_EQ(panel.changes.size(), 1u);
    EXPECT_EQ(panel.changes.back().author, "Ada");

    view.mouseUp(qrn_test::mouseAt(view, 240.0f, 460.0f));  // an empty part of the card
    view.mouseUp(qrn_test::mouseAt(view, 232.0f, 99.0f));   // its top-left corner, inside
    EXPECT_EQ(panel.closes, 1);
    view.mouseUp(qrn_test::mouseAt(view, 231.5f, 300.0f));  // just left of the card
    EXPECT_EQ(panel.closes, 2);
    // The card covers y from 99 up to, but not including, 99 + 502 = 601.
    view.mouseUp(qrn_test::mouseAt(view, 500.0f, 601.0f));  // the bottom edge lies outside
    EXPECT_EQ(panel.closes, 3);
    // The button lies inside the card, so this close comes from the button's own hit test and not
    // from the rule for clicks outside.
    const auto close = view.closeBounds().getCentre();
    view.mouseUp(qrn_test::mouseAt(view, close.x, close.y));
    EXPECT_EQ(panel.closes, 4);
    EXPECT_EQ(panel.changes.size(), 1u) << "closing again commits nothing new";
}

TEST(PreferencesView, HoverFollowsTheChoiceAndTheCloseButton)
{
    Panel panel;
    auto& view = panel.view;
    const auto zoom = panel.find(2, 2)->bounds;
    view.mouseMove(qrn_test::mouseAt(view, zoom.getX(), zoom.getY()));  // left and top edges count
    EXPECT_EQ(view.hoverRow, 2);
    EXPECT_EQ(view.hoverOption, 2);
    view.mouseMove(qrn_test::mouseAt(view, zoom.getRight(), zoom.getCentreY()));  // the right edge does not
    // -1 in both means that no choice is under the mouse.
    EXPECT_EQ(view.hoverRow, -1);
    EXPECT_EQ(view.hoverOption, -1);
    const auto close = view.closeBounds().getCentre();
    view.mouseMove(qrn_test::mouseAt(view, close.x, close.y));
    EXPECT_TRUE(view.closeHover);
    view.mouseMove(qrn_test::mouseAt(view, 10.0f, 10.0f));
    EXPECT_FALSE(view.closeHover);
}

TEST(PreferencesView, ALanguageListWiderThanTheCardRunsPastItsEdge)
{
    const auto folder = ui::Strings::get().folder();
    ASSERT_TRUE(folder.createDirectory());
    for (int i = 0; i < 8; ++i)
        folder.getChildFile("lang" + juce::String(i) + ".json")
            .replaceWithText(u8("{\"language\":\"Langue numéro ") + juce::String(i) + "\",\"code\":\"x" +
                             juce::String(i) + "\",\"strings\":{}}");
    Panel panel;
    // Ends up as the right edge of the last language, since the choices are listed from left to
    // right.
    float right = 0.0f;
    int count = 0;
    for (const auto& c : panel.view.choices())
        if (c.row == 0) {
            right = c.bounds.getRight();
            EXPECT_FLOAT_EQ(c.bounds.getY(), 99.0f + 66.0f) << "never wrapped";
            ++count;
        }
    // French and English plus the eight files written above.
    EXPECT_EQ(count, 10);
    EXPECT_GT(right, 232.0f + 560.0f);
    qrn_test::render(panel.view, "preferences_view_languages");
    // Left in place, the made-up languages would turn up in later tests.
    folder.deleteRecursively();
}

TEST(PreferencesView, PaintsInBothPalettes)
{
    Panel panel;
    panel.view.prefs.author = "Ada";
    panel.view.authorField->setText("Ada", false);
    // Option 2 of row 3 is E48 while the default E24 is selected, so the hover is painted on an
    // unselected choice.
    panel.view.hoverRow = 3;
    panel.view.hoverOption = 2;
    for (int palette = 0; palette < 2; ++palette) {
        // The colours come from the process-wide palette; the panel's own prefs stay at palette 0
        // in both rounds.
        ui::setCurrentPalette(palette);
        const auto image = qrn_test::render(panel.view, "preferences_view_" + juce::String(palette));
        const auto& p = ui::table(palette, 0);
        EXPECT_EQ(image.getPixelAt(240, 240).getARGB(), p[Slot::raised].getARGB()) << "the card";
        const auto dim = image.getPixelAt(5, 5);
        // 0x73 is 115 of 255, about 45 % opaque. The components cannot be negative, so a sum of 0
        // below means pure black.
        EXPECT_EQ(dim.getAlpha(), 0x73) << "the dimmed surroundings";
        EXPECT_EQ(dim.getRed() + dim.getGreen() + dim.getBlue(), 0);
    }
    ui::setCurrentPalette(0);
}

}  // namespace
