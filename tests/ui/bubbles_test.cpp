// The source-and-load and title-block pop-overs: source and load read with their ranges and exact
// messages (an empty field silences both), infinity only for the load, the preview and the apply
// order; dates typed in the language's pattern, checked and handed over as ISO dates.

#include "headless.h"
#include "schematic_fixture.h"
#include "view_events.h"

#include "ui/fonts.h"
#include "ui/palette.h"
#include "ui/popover_style.h"
#include "ui/source_load_bubble.h"
#include "ui/strings.h"
#include "ui/text_bubble.h"
#include "u8_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {
using ui::Slot;

// Given to open() as the load, this makes the field show the infinity sign; the log writes it back
// as "inf".
constexpr double kInf = std::numeric_limits<double>::infinity();

// The expected texts write "~" so that a no-break space can be seen in the table. A message that
// really held a tilde could not be expected through this.
juce::String withNbsp(const char* text) { return u8(text).replace("~", juce::String::charToString(0x00a0)); }

// Compares red, green and blue one by one and ignores alpha. The channels are promoted to int
// before the subtraction, so a darker first colour gives a negative difference for abs and does
// not wrap round.
bool near(juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

// The area of a painted pop-over holds only `ink` over the panel's fill: every pixel lies between
// the fill and `ink` (antialiased edges), and some pixel reaches `ink`.
::testing::AssertionResult paintedIn(const juce::Image& image, juce::Rectangle<int> area, juce::Colour ink)
{
    // The fill is looked up at each call from the palette in force, so the check follows a palette
    // change made between two renderings.
    const auto fill = ui::table(ui::current.load(), 0)[Slot::raised];
    // The ink may be darker or lighter than the fill, hence the min and max. With a fill of 30 and
    // an ink of 200 a channel passes from 28 to 202. Each channel is judged alone.
    const auto between = [](int v, int a, int b) { return v >= std::min(a, b) - 2 && v <= std::max(a, b) + 2; };
    bool reached = false;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x) {
            // One pixel outside the range ends the scan at once, so the failure names the first
            // stray pixel, row by row from the top.
            const auto c = image.getPixelAt(x, y);
            if (!between(c.getRed(), fill.getRed(), ink.getRed()) ||
                !between(c.getGreen(), fill.getGreen(), ink.getGreen()) ||
                !between(c.getBlue(), fill.getBlue(), ink.getBlue()))
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << c.toDisplayString(true)
                                                     << ", not between the fill and " << ink.toDisplayString(true);
            // Thin antialiased strokes may not cover a whole pixel, so coming within 16 of the ink
            // on each channel counts as reaching it.
            reached = reached || near(c, ink, 16);
        }
    // Without this an empty area would pass, since bare fill also lies between the fill and the
    // ink.
    if (!reached)
        return ::testing::AssertionFailure() << "nothing in " << ink.toDisplayString(true) << " in " << area.toString();
    return ::testing::AssertionSuccess();
}

// Nothing is painted in the area: it is the panel's fill throughout.
::testing::AssertionResult blank(const juce::Image& image, juce::Rectangle<int> area)
{
    const auto fill = ui::table(ui::current.load(), 0)[Slot::raised];
    // The tolerance is 2 per channel, the same slack that paintedIn allows, so an area cannot be
    // blank here and hold stray ink there by mere rounding.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (!near(image.getPixelAt(x, y), fill, 2))
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << " is " << image.getPixelAt(x, y).toDisplayString(true);
    return ::testing::AssertionSuccess();
}

// The field callbacks that JUCE would call from its posted messages, called directly.
void type(juce::TextEditor& field, const juce::String& text)
{
    // The false keeps setText from sending its own change message, so the direct call below is the
    // one notification. The field and its callback must exist by then, which means open() comes
    // first: calling an empty std::function throws.
    field.setText(text, false);
    field.onTextChange();
}

// Holds a bubble whose two callbacks write into one shared log, so a test can check the order of
// previews and applies as well as their values. The callbacks capture this, so the object must
// stay where it was built.
struct SourceLoad {
    ui::SourceLoadBubble bubble;
    std::vector<std::string> log;

    SourceLoad()
    {
        // The language belongs to the shared strings, not to the bubble. The expected messages and
        // the "Appliquer" label are French, so it is set before any field is filled.
        ui::Strings::get().setLanguage("fr");
        // Two null pointers mean that the preview is over, and two values mean a new preview. A
        // single null would break that rule; it is logged as "half preview", a text no expectation
        // contains.
        bubble.onPreview = [this](const double* s, const double* l) {
            if (s == nullptr && l == nullptr)
                log.push_back("end");
            else if (s != nullptr && l != nullptr)
                log.push_back("preview " + text(*s) + " " + text(*l));
            else
                log.push_back("half preview");
        };
        bubble.onApply = [this](double s, double l) { log.push_back("apply " + text(s) + " " + text(l)); };
    }

    // Values are logged as whole ohms: 1200.0 gives "1200". Infinity needs its own branch because
    // lround has no defined result for it.
    static std::string text(double v) { return std::isinf(v) ? "inf" : std::to_string(std::lround(v)); }

    // As the editor opens it, hidden while it validates.
    void open(double source, double load)
    {
        bubble.setVisible(false);
        // The fields have to be made before they are styled and filled, since the lines below
        // dereference them.
        bubble.makeFields();
        ui::styleField(*bubble.sourceField);
        ui::styleField(*bubble.loadField);
        // The no-break space is taken out of the readable value, so the field holds what a user
        // would type: 47000 becomes "47k" followed directly by the unit.
        const auto plain = [](double v) {
            return ui::readableValue(qrn::Kind::Resistor, v).removeCharacters(juce::String::charToString(0x00a0));
        };
        bubble.sourceField->setText(plain(source), false);
        bubble.loadField->setText(std::isinf(load) ? u8("∞") : plain(load), false);
        // setText was told not to notify, so the texts are read here by hand; this is what brings
        // valid, status and load up to date with the opening values.
        bubble.textChanged();
        bubble.setVisible(true);
        // Entries logged while opening are dropped, so a test sees just what its own actions
        // cause.
        log.clear();
    }
};

TEST(SourceLoadBubble, OpensWithTheSetupsValuesReadyToApply)
{
    SourceLoad b;
    EXPECT_EQ(b.bubble.getName(), "SourceLoadBubble");
    // The positions probed further down rest on this size: 318, for instance, is the width of 330
    // less a 12 px margin.
    EXPECT_EQ(b.bubble.getBounds(), juce::Rectangle<int>(0, 0, 330, 172));
    EXPECT_TRUE(b.bubble.getWantsKeyboardFocus());

    b.open(600.0, kInf);
    EXPECT_EQ(b.bubble.sourceField->getBounds(), juce::Rectangle<int>(92, 42, 110, 26));
    EXPECT_EQ(b.bubble.loadField->getBounds(), juce::Rectangle<int>(92, 76, 110, 26));
    // Written with the omega of readableValue, shown with the ohm sign the field's font has.
    EXPECT_EQ(b.bubble.sourceField.text(), u8("600\u2126"));
    EXPECT_EQ(b.bubble.loadField.text(), u8("∞"));
    EXPECT_TRUE(b.bubble.valid);
    EXPECT_TRUE(b.bubble.status.isEmpty());

    // The same bubble is opened a second time, with new fields. Zero is a valid source, the lowest
    // one.
    b.open(0.0, 47000.0);
    EXPECT_EQ(b.bubble.sourceField.text(), u8("0\u2126"));
    EXPECT_EQ(b.bubble.loadField.text(), u8("47k\u2126"));
    EXPECT_TRUE(b.bubble.valid);
    // The stored load is in plain ohms, with the multiplier applied: "47k" reads as 47000.
    EXPECT_DOUBLE_EQ(b.bubble.load, 47000.0);
}

TEST(SourceLoadBubble, FieldsAreReadWithTheirRangesAndMessages)
{
    // One row gives the two typed texts and the outcome expected once both have been read
    // together.
    struct Case {
        const char* source;
        const char* load;
        bool valid;
        const char* status;   // '~' stands for the no-break space
        const char* preview;  // the last preview call
    };
    // The accepted limits show in the messages: a source of at most 10 kΩ, and a load from 500 Ω
    // to 1000000 MΩ. So 10.5k, which is 10500, is too large a source, while 499 is just too small
    // a load.
    const Case cases[] = {
        {"600", "∞", true, "", "preview 600 inf"},
        {"600", "inf", true, "", "preview 600 inf"},
        {"600", "infini", true, "", "preview 600 inf"},
        {"1k2", "10k", true, "", "preview 1200 10000"},
        {"0", "500", true, "", "preview 0 500"},
        {"600", "499", false, "Charge : Trop petit : au moins 500~Ω", "end"},
        {"10.5k", "1M", false, "Source : Trop grand : au plus 10~kΩ", "end"},
        {"inf", "1M", false, "Source : Trop grand : au plus 10~kΩ", "end"},  // no infinite source
        {"abc", "1M", false, "Source : Illisible : par exemple 4k7, 47n, 2,2u, 100mH", "end"},
        {"600", "5000000M", false, "Charge : Trop grand : au plus 1000000~MΩ", "end"},
        {"abc", "xyz", false, "Source : Illisible : par exemple 4k7, 47n, 2,2u, 100mH", "end"},  // source first
        {"", "abc", false, "", "end"},  // an empty field silences both
        {"abc", "", false, "", "end"},
    };
    for (const auto& c : cases) {
        // Each row gets a fresh bubble, so a status or preview left by one row cannot make the
        // next one pass.
        SourceLoad b;
        b.open(600.0, 1e6);
        // The source is changed silently and the load with a notification, so the bubble reads
        // both new texts in one go. Rows with a bad source also show that a change in the load
        // field reads the source again.
        b.bubble.sourceField->setText(u8(c.source), false);
        type(*b.bubble.loadField, u8(c.load));
        EXPECT_EQ(b.bubble.valid, c.valid) << c.source << " / " << c.load;
        EXPECT_EQ(b.bubble.status, withNbsp(c.status)) << c.source << " / " << c.load;
        // An ASSERT, because back() on an empty log is undefined; it leaves the test here.
        ASSERT_FALSE(b.log.empty());
        // A pair that does not read is expected to end the preview, so the graph would not keep
        // showing the last good values.
        EXPECT_EQ(b.log.back(), c.preview) << c.source << " / " << c.load;

        // Return applies only what reads.
        b.log.clear();
        // Return is pressed in the source field although the load was typed last: it applies the
        // pair, not just its own field.
        b.bubble.sourceField->onReturnKey();
        EXPECT_EQ(b.bubble.isVisible(), !c.valid) << c.source << " / " << c.load;
        if (c.valid) {
            // Return gives three entries: one that is not checked here, then the end, then the
            // apply. The size is asserted first because the lines below index the log.
            ASSERT_EQ(b.log.size(), 3u);
            EXPECT_EQ(b.log[1], "end");  // the preview ends before the edit lands
            // "preview" has 7 letters, so substr(7) of "preview 600 inf" leaves " 600 inf" and the
            // expected entry is "apply 600 inf". The applied values must equal the previewed ones.
            EXPECT_EQ(b.log[2], "apply" + std::string(c.preview).substr(7));
        } else {
            // rfind from position 0 can match only at the start, so this asks that no entry begins
            // with "apply". Other entries, such as a further "end", are allowed.
            for (const auto& line : b.log) EXPECT_EQ(line.rfind("apply", 0), std::string::npos);
        }
    }
}

TEST(SourceLoadBubble, EscapeEndsThePreviewAndApplyButtonApplies)
{
    SourceLoad b;
    b.open(600.0, kInf);
    type(*b.bubble.sourceField, "150");
    // Escape goes to the field that was not edited; either field can close the bubble. The exact
    // log below also proves that nothing was applied.
    b.bubble.loadField->onEscapeKey();
    EXPECT_FALSE(b.bubble.isVisible());
    EXPECT_EQ(b.log, (std::vector<std::string>{"preview 150 inf", "end"}));

    b.open(600.0, kInf);
    const auto apply = b.bubble.applyBounds();
    // The button keeps 12 px free on the right (330 - 12 = 318) and below: its top is at 136, and
    // with 24 px of height it ends at 160 of 172.
    EXPECT_EQ(apply.getRight(), 318.0f);
    EXPECT_EQ(apply.getY(), 172.0f - 36.0f);
    EXPECT_EQ(apply.getHeight(), 24.0f);
    // The width follows the word in the current language plus 28 px, so it is measured with the
    // same font instead of being written as a number.
    EXPECT_FLOAT_EQ(apply.getWidth(), ui::textWidth(u8("Appliquer"), ui::fonts::sans(11.5f)) + 28.0f);

    b.bubble.mouseMove(qrn_test::mouseAt(b.bubble, apply.getCentreX(), apply.getCentreY()));
    EXPECT_TRUE(b.bubble.hover);
    // A move away from the button has to clear the highlight again, not just a move onto it set
    // it.
    b.bubble.mouseMove(qrn_test::mouseAt(b.bubble, 20.0f, 20.0f));
    EXPECT_FALSE(b.bubble.hover);
    // At y 150 the click is level with the button, which spans 136 to 160, so the horizontal test
    // alone must refuse it.
    b.bubble.mouseUp(qrn_test::mouseAt(b.bubble, 20.0f, 150.0f));  // beside the button: nothing
    EXPECT_TRUE(b.bubble.isVisible());
    b.bubble.mouseUp(qrn_test::mouseAt(b.bubble, apply.getCentreX(), apply.getCentreY()));
    EXPECT_FALSE(b.bubble.isVisible());
    // open() emptied the log, so the preview here comes from the click itself, which reads the
    // fields again before it ends the preview and applies.
    EXPECT_EQ(b.log, (std::vector<std::string>{"preview 600 inf", "end", "apply 600 inf"}));
}

TEST(SourceLoadBubble, PaintsTitleRowsErrorAndApplyInTheirPaletteColours)
{
    SourceLoad b;
    const auto& p = ui::table(ui::current.load(), 0);
    b.open(600.0, kInf);
    qrn_test::renderScaled(b.bubble, "source_load_2x", 2.0f);
    // The probes below use this unscaled image, where one pixel is one unit of the bubble's
    // coordinates; they would miss on the doubled one.
    auto image = qrn_test::render(b.bubble, "source_load");
    // The button's left edge is fractional because its width is that of a text. Rounding outwards
    // keeps the whole button inside the integer rectangle.
    const auto apply = b.bubble.applyBounds().getSmallestIntegerContainer();

    // The frame: the panel's fill, and a lighter outline along its edge.
    EXPECT_EQ(image.getPixelAt(20, 150).getARGB(), p[Slot::raised].getARGB()) << "fill";
    // This is the middle of the top edge (330 / 2 = 165), well away from the corners. The check
    // needs a palette whose outline is lighter than its raised fill.
    const auto edge = image.getPixelAt(165, 1);
    EXPECT_TRUE(edge.getRed() > p[Slot::raised].getRed() && edge.getGreen() > p[Slot::raised].getGreen() &&
                edge.getBlue() > p[Slot::raised].getBlue())
        << "outline " << edge.toDisplayString(true);
    EXPECT_TRUE(paintedIn(image, {12, 12, 306, 18}, p[Slot::text])) << "title";
    // The label strip runs from 12 to 88 and stops 4 px before the field at 92. The range strip
    // starts 8 px after the field's right edge of 202 and ends at 318, so it is 108 px wide.
    for (const auto* field : {b.bubble.sourceField.get(), b.bubble.loadField.get()}) {
        const auto f = field->getBounds();
        EXPECT_TRUE(paintedIn(image, {12, f.getY(), 76, f.getHeight()}, p[Slot::secondaryText])) << "label";
        EXPECT_TRUE(
            paintedIn(image, {f.getRight() + 8, f.getY(), 318 - f.getRight() - 8, f.getHeight()}, p[Slot::faintText]))
            << "range";
    }
    // The error line sits between the load field, which ends at 102, and the button at 136: the
    // strip covers 108 to 124.
    EXPECT_TRUE(blank(image, {12, b.bubble.loadField->getBottom() + 6, 306, 16})) << "no error line";
    // Four pixels in from the left is past the button's edge but still before its word, so the
    // probe meets the background alone.
    EXPECT_TRUE(near(image.getPixelAt(apply.getX() + 4, apply.getCentreY()), p[Slot::accentDark], 2))
        << "Apply, enabled";

    // One below the lowest load of 500: the bubble now has an error to show and its button is
    // disabled.
    type(*b.bubble.loadField, "499");
    qrn_test::renderScaled(b.bubble, "source_load_error_2x", 2.0f);
    image = qrn_test::render(b.bubble, "source_load_error");
    EXPECT_TRUE(paintedIn(image, {12, b.bubble.loadField->getBottom() + 6, 306, 16}, p[Slot::error])) << "error line";
    EXPECT_TRUE(near(image.getPixelAt(apply.getX() + 4, apply.getCentreY()), p[Slot::raised], 2))
        << "Apply, disabled: outlined";
    // Trimming 8 px at the sides and 4 px above and below leaves the outline out of the scan,
    // which accepts no colour but those from the fill to the text's ink.
    EXPECT_TRUE(paintedIn(image, apply.withTrimmedLeft(8).withTrimmedRight(8).reduced(0, 4), p[Slot::faintText]))
        << "Apply's text, disabled";
}

// Holds a bubble for one title-block field and records what it applies as "field:text", so a wrong
// field number fails as plainly as a wrong text. As above, the callback captures this and the
// object must not move.
struct Text {
    ui::TextBubble bubble;
    std::vector<std::string> applied;

    Text()
    {
        ui::Strings::get().setLanguage("fr");
        bubble.onApply = [this](int field, const juce::String& t) {
            applied.push_back(std::to_string(field) + ":" + t.toStdString());
        };
    }

    // As the editor opens it for a field of the title block.
    void open(int field, const std::string& value)
    {
        // Both tables are indexed by the field number, so they must keep the same order and field
        // must lie from 0 to 7.
        static const char* const keys[] = {"titleblock.title",   "titleblock.description", "titleblock.author",
                                           "titleblock.company", "titleblock.site",        "titleblock.revision",
                                           "titleblock.created", "titleblock.revised"};
        static const int lengths[] = {120, 240, 120, 120, 120, 12, 20, 20};
        auto& strings = ui::Strings::get();
        bubble.field = field;
        bubble.label = strings.lookup(keys[field]);
        bubble.makeField();
        ui::styleField(*bubble.textField);
        bubble.textField->applyFontToAllText(ui::fonts::sans(13.0f));
        bubble.textField->setInputRestrictions(lengths[field]);
        // Fields 6 and 7 are dates: the stored ISO value is turned into the language's pattern, so
        // 2024-03-07 is shown as 07/03/2024 in French. The others are shown as they are.
        const auto text = field >= 6 ? strings.date(value) : juce::String::fromUTF8(value.c_str());
        // The text is cut to the field's length as well, so a stored revision longer than 12
        // characters opens with its first 12.
        bubble.textField->setText(text.substring(0, lengths[field]), false);
        // The silent setText triggers no check, so it is asked for here; otherwise valid could
        // still describe an earlier opening.
        bubble.validate();
        bubble.setVisible(true);
        applied.clear();
    }
};

TEST(TextBubble, PlainFieldsApplyTheirTrimmedText)
{
    Text b;
    EXPECT_EQ(b.bubble.getName(), "TextBubble");
    EXPECT_EQ(b.bubble.getBounds(), juce::Rectangle<int>(0, 0, 420, 118));
    b.open(0, "Égaliseur");
    // The field spans the bubble's width less 12 px on each side: 420 - 24 = 396.
    EXPECT_EQ(b.bubble.textField->getBounds(), juce::Rectangle<int>(12, 38, 396, 26));
    EXPECT_EQ(b.bubble.textField.text(), u8("Égaliseur"));
    EXPECT_TRUE(b.bubble.valid);
    // The outer spaces are dropped on applying, and those between the words stay.
    type(*b.bubble.textField, u8("  Égaliseur trois bandes  "));
    b.bubble.textField->onReturnKey();
    EXPECT_FALSE(b.bubble.isVisible());
    EXPECT_EQ(b.applied, (std::vector<std::string>{"0:Égaliseur trois bandes"}));

    // Escape applies nothing; a hidden bubble applies nothing either.
    b.open(5, "A");
    type(*b.bubble.textField, "B");
    b.bubble.textField->onEscapeKey();
    EXPECT_FALSE(b.bubble.isVisible());
    // The hidden bubble still has "B" in its field. Applying it now must do nothing, so a late
    // call cannot undo an Escape.
    b.bubble.applyTyped();
    EXPECT_TRUE(b.applied.empty());
}

TEST(TextBubble, DatesAreTypedInTheLanguagesPatternAndAppliedAsIsoDates)
{
    struct Case {
        const char* typed;
        bool valid;
        const char* applied;  // empty when nothing is applied
    };
    // The rows pin the order of day and month and the calendar: 29/02/2024 exists because 2024 is
    // a leap year, 31/02 never does, and 12/13 fails because the month would be 13. Blank text is
    // valid and applies an empty date.
    const Case cases[] = {
        {"29/02/2024", true, "6:2024-02-29"},
        {"31/02/2024", false, ""},
        {"1/3/24", true, "6:2024-03-01"},  // a two-digit year is 2000 plus the year
        {"12/13/2024", false, ""},
        {"01/01/1899", false, ""},
        {"", true, "6:"},  // no date: the dossier export fills it in
        {"   ", true, "6:"},
        {"demain", false, ""},
    };
    for (const auto& c : cases) {
        Text b;
        b.open(6, "2024-03-07");
        EXPECT_EQ(b.bubble.textField.text(), "07/03/2024");
        type(*b.bubble.textField, u8(c.typed));
        EXPECT_EQ(b.bubble.valid, c.valid) << c.typed;
        b.bubble.textField->onReturnKey();
        // A refused date keeps the bubble open, so the typed text can be corrected.
        EXPECT_EQ(b.bubble.isVisible(), !c.valid) << c.typed;
        if (c.valid)
            EXPECT_EQ(b.applied, (std::vector<std::string>{c.applied})) << c.typed;
        else
            EXPECT_TRUE(b.applied.empty()) << c.typed;
    }

    // The Apply button goes the same way.
    Text b;
    // Field 7 is the second date; an empty one is valid from the start.
    b.open(7, "");
    EXPECT_TRUE(b.bubble.valid);
    type(*b.bubble.textField, "5/6/2025");
    const auto apply = b.bubble.applyBounds();
    EXPECT_EQ(apply.getRight(), 408.0f);
    b.bubble.mouseUp(qrn_test::mouseAt(b.bubble, apply.getCentreX(), apply.getCentreY()));
    // 5/6/2025 is the 5th of June, so the ISO form swaps the two numbers and pads them.
    EXPECT_EQ(b.applied, (std::vector<std::string>{"7:2025-06-05"}));
}

TEST(TextBubble, PaintsTitleHintAndApplyInTheirPaletteColours)
{
    Text b;
    const auto& p = ui::table(ui::current.load(), 0);
    // Taken once, before any field is opened, and used for each rendering below: the button must
    // not move between plain and date fields.
    const auto apply = b.bubble.applyBounds();
    const juce::Rectangle<int> title{12, 12, 396, 18};
    // The hint shares the button's row. Starting at 12 with a width of the button's left less 22,
    // it ends 10 px before the button.
    const auto hint =
        juce::Rectangle<float>(12.0f, apply.getY(), apply.getX() - 22.0f, 24.0f).getSmallestIntegerContainer();
    // Probes the button 4 px in from its left edge at mid-height, clear of both the outline and
    // the word.
    const auto applyInside = [&](const juce::Image& image) {
        return image.getPixelAt(juce::roundToInt(apply.getX()) + 4, juce::roundToInt(apply.getCentreY()));
    };

    b.open(1, "Égaliseur passif trois bandes, médium et aigu sur un nœud commun");
    qrn_test::renderScaled(b.bubble, "text_plain_2x", 2.0f);
    auto image = qrn_test::render(b.bubble, "text_plain");
    EXPECT_TRUE(paintedIn(image, title, p[Slot::text])) << "title";
    EXPECT_TRUE(paintedIn(image, hint, p[Slot::secondaryText])) << "hint";
    EXPECT_TRUE(near(applyInside(image), p[Slot::accentDark], 2)) << "Apply, enabled";

    // An empty date is valid, so its hint must be in the ordinary hint colour and not in the error
    // one.
    b.open(6, "");
    qrn_test::renderScaled(b.bubble, "text_date_empty_2x", 2.0f);
    image = qrn_test::render(b.bubble, "text_date_empty");
    EXPECT_TRUE(paintedIn(image, hint, p[Slot::secondaryText])) << "the automatic date's hint";

    type(*b.bubble.textField, "31/02/2024");
    // The pointer is put on the button while the date is wrong, to show that being disabled wins
    // over the highlight.
    b.bubble.mouseMove(qrn_test::mouseAt(b.bubble, apply.getCentreX(), apply.getCentreY()));
    qrn_test::renderScaled(b.bubble, "text_date_error_2x", 2.0f);
    image = qrn_test::render(b.bubble, "text_date_error");
    EXPECT_TRUE(paintedIn(image, hint, p[Slot::error])) << "the date error";
    EXPECT_TRUE(near(applyInside(image), p[Slot::raised], 2)) << "Apply, disabled: outlined even under the pointer";

    // The pointer has not moved since, so the highlight must appear as soon as the date reads: the
    // brighter accent and not the dark one.
    type(*b.bubble.textField, "1/3/2024");
    qrn_test::renderScaled(b.bubble, "text_date_ok_2x", 2.0f);
    image = qrn_test::render(b.bubble, "text_date_ok");
    EXPECT_TRUE(paintedIn(image, hint, p[Slot::secondaryText])) << "the date pattern's hint";
    EXPECT_TRUE(near(applyInside(image), p[Slot::accent], 2)) << "Apply, enabled under the pointer";
}

}  // namespace
