// The component value pop-over on the kit: values read as typed with the exact messages of refused
// input, series proposals and their deviations, a pot's taper, an inductor's winding resistance,
// the preview that follows typing and hovering, and Return, Escape, Apply and reset, each ending
// the preview before the edit is handed over. Also the shared texts of the pop-overs.

#include "headless.h"
#include "schematic_fixture.h"
#include "view_events.h"

#include "core/setup.h"
#include "core/value_text.h"
#include "ui/popover_style.h"
#include "ui/strings.h"
#include "ui/value_bubble.h"
#include "u8_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using qrn::Kind;
using qrn::ParseError;
using qrn::Series;

// A value bubble opened the way the editor opens it, with every callback written into a log.
struct OpenBubble {
    const qrn::Schematic& kit = qrn_test::kitDescription();
    ui::ValueBubble bubble;
    std::vector<std::string> log;
    std::vector<double> previewed;  // the component's value in each previewed setup

    OpenBubble()
    {
        ui::Strings::get().setLanguage("fr");
        bubble.onPreview = [this](const qrn::Setup* s) {
            if (s == nullptr) {
                log.push_back("end");
                return;
            }
            log.push_back("preview");
            previewed.push_back(s->values[static_cast<size_t>(bubble.component)]);
        };
        bubble.onApply = [this](int c, double v, qrn::Taper t, double dcr) {
            log.push_back("apply " + std::to_string(c) + " " +
                          qrn::formatSchematicValue(kit.components[static_cast<size_t>(c)], v, t, ',') + " dcr " +
                          std::to_string(static_cast<int>(std::lround(dcr))));
        };
        bubble.onReset = [this](int c) { log.push_back("reset " + std::to_string(c)); };
    }

    void open(const std::string& id, qrn::Setup setup,
              std::array<Series, 3> series = {Series::E24, Series::E12, Series::libre})
    {
        bubble.setVisible(false);
        const int c = qrn_test::componentIndex(kit, id);
        const auto& record = kit.components[static_cast<size_t>(c)];
        bubble.schematic = &kit;
        bubble.setup = setup;
        bubble.component = c;
        bubble.series = series;
        bubble.kind = record.kind;
        const auto i = static_cast<size_t>(c);
        bubble.taper = i < setup.tapers.size() ? setup.tapers[i] : record.taper;
        bubble.dcr = i < setup.dcr.size() ? setup.dcr[i] : record.dcr;
        bubble.makeFields();
        ui::styleField(*bubble.valueField);
        if (bubble.dcrField.exists())
            ui::styleField(*bubble.dcrField);
        const bool libre = (record.kind == Kind::Resistor && series[0] == Series::libre) ||
                           (record.kind == Kind::Capacitor && series[1] == Series::libre) ||
                           (record.kind == Kind::Inductor && series[2] == Series::libre);
        const int a = record.kind == Kind::Pot ? 126 : libre ? 92 : 126;
        const int b = record.kind == Kind::Inductor || record.kind == Kind::Pot ? 34 : 0;
        bubble.setSize(330, a + b + 36);
        bubble.writeField(setup.values[i], bubble.taper);
        if (record.kind == Kind::Inductor) {
            bubble.writing = true;
            bubble.dcrField->setText(u8(qrn::formatSchematicDcr(bubble.dcr).c_str()), false);
            bubble.writing = false;
        }
        bubble.textChanged();
        bubble.setVisible(true);
        log.clear();
        previewed.clear();
    }

    void open(const std::string& id) { open(id, qrn::defaultSetup(kit)); }

    // The field's own notifications are posted messages, which these tests do not dispatch: the
    // callbacks that JUCE would call are called here directly.
    void type(juce::TextEditor& field, const char* text)
    {
        field.setText(u8(text), false);
        field.onTextChange();
    }
    void type(const char* text) { type(*bubble.valueField, text); }

    void key(int code)
    {
        if (code == juce::KeyPress::returnKey)
            bubble.valueField->onReturnKey();
        else if (code == juce::KeyPress::escapeKey)
            bubble.valueField->onEscapeKey();
    }

    juce::Point<float> centreOf(int zone) const
    {
        for (float y = 0; y < static_cast<float>(bubble.getHeight()); y += 1.0f)
            for (float x = 0; x < 330.0f; x += 1.0f)
                if (bubble.hitAt({x, y}) == zone)
                    return {x + 3.0f, y + 3.0f};
        ADD_FAILURE() << "no zone " << zone;
        return {};
    }
    void moveTo(int zone)
    {
        const auto p = centreOf(zone);
        bubble.mouseMove(qrn_test::mouseAt(bubble, p.x, p.y));
    }
    void click(int zone)
    {
        const auto p = centreOf(zone);
        bubble.mouseUp(qrn_test::mouseAt(bubble, p.x, p.y));
    }
};

TEST(PopoverTexts, ReadableValuesTakeAPrefixThreeFiguresAndTheLanguagesMark)
{
    const juce::String nbsp = juce::String::charToString(0x00a0);
    struct Case {
        const char* language;
        Kind kind;
        double x;
        const char* expected;  // '~' stands for the no-break space
    };
    const Case cases[] = {
        {"fr", Kind::Resistor, 4700.0, "4,7~kΩ"},
        {"fr", Kind::Capacitor, 2.2e-9, "2,2~nF"},
        {"fr", Kind::Inductor, 0.1, "100~mH"},
        {"fr", Kind::Resistor, 0.0, "0~Ω"},
        {"fr", Kind::Capacitor, 1e-15, "0~pF"},
        {"fr", Kind::Resistor, 999.6, "1~kΩ"},  // would print as 1000 without a prefix change
        {"fr", Kind::Resistor, 999.4, "999~Ω"},
        {"fr", Kind::Resistor, 1e9, "1000~MΩ"},  // no giga: mega stays
        {"fr", Kind::Resistor, 1e12, "1000000~MΩ"},
        {"fr", Kind::Pot, 10000.0, "10~kΩ"},
        {"fr", Kind::Resistor, 1.5, "1,5~Ω"},
        {"fr", Kind::Capacitor, 4.7e-6, "4,7~µF"},
        {"fr", Kind::Resistor, 12.34, "12,3~Ω"},
        {"en", Kind::Resistor, 4700.0, "4.7~kΩ"},
        {"en", Kind::Inductor, 2.25e-3, "2.25~mH"},
    };
    for (const auto& c : cases) {
        ui::Strings::get().setLanguage(c.language);
        EXPECT_EQ(ui::readableValue(c.kind, c.x), u8(c.expected).replace("~", nbsp)) << c.language << " " << c.x;
    }
    ui::Strings::get().setLanguage("fr");
    EXPECT_EQ(ui::readableValue(Kind::Resistor, std::numeric_limits<double>::infinity()), u8("∞"));
    EXPECT_EQ(ui::readableValue(Kind::Resistor, std::nan("")), u8("∞"));
}

TEST(PopoverTexts, ParseErrorsNameTheLimitOrShowAnExample)
{
    const juce::String nbsp = juce::String::charToString(0x00a0);
    struct Case {
        const char* language;
        ParseError status;
        Kind kind;
        const char* expected;
    };
    const Case cases[] = {
        {"fr", ParseError::tooLarge, Kind::Resistor, "Trop grand : au plus 10~MΩ"},
        {"fr", ParseError::tooSmall, Kind::Resistor, "Trop petit : au moins 1~Ω"},
        {"fr", ParseError::tooSmall, Kind::Capacitor, "Trop petit : au moins 1~pF"},
        {"fr", ParseError::unreadable, Kind::Resistor, "Illisible : par exemple 4k7, 47n, 2,2u, 100mH"},
        {"fr", ParseError::unreadable, Kind::Pot, "Illisible : par exemple 10k, 10k log, 47k revlog"},
        {"fr", ParseError::ok, Kind::Resistor, ""},
        {"fr", ParseError::empty, Kind::Resistor, ""},
        {"en", ParseError::tooLarge, Kind::Resistor, "Too large: at most 10~MΩ"},
        {"en", ParseError::tooSmall, Kind::Inductor, "Too small: at least 1~µH"},
        {"en", ParseError::unreadable, Kind::Resistor, "Unreadable: for example 4k7, 47n, 2.2u, 100mH"},
        {"en", ParseError::unreadable, Kind::Pot, "Unreadable: for example 10k, 10k log, 47k revlog"},
    };
    for (const auto& c : cases) {
        ui::Strings::get().setLanguage(c.language);
        EXPECT_EQ(ui::errorText(c.status, c.kind, qrn::limitsFor(c.kind)), u8(c.expected).replace("~", nbsp))
            << c.language << " status " << static_cast<int>(c.status) << " kind " << static_cast<int>(c.kind);
    }
    ui::Strings::get().setLanguage("fr");
}

TEST(ValueBubble, OpeningShowsTheSetupsValueWithoutStartingAPreviewOfItsOwn)
{
    OpenBubble b;
    EXPECT_EQ(b.bubble.getName(), "ValueBubble");
    EXPECT_TRUE(b.bubble.getWantsKeyboardFocus());
    auto setup = qrn::defaultSetup(b.kit);
    setup.values[static_cast<size_t>(qrn_test::componentIndex(b.kit, "R1"))] = 6800.0;
    b.open("R1", setup);
    EXPECT_EQ(b.bubble.valueField.text(), "6k8");
    EXPECT_TRUE(b.bubble.valid);
    EXPECT_EQ(b.bubble.status, u8("= 6,8\u00a0kΩ"));
    EXPECT_TRUE(b.log.empty());

    // Another component next: its own line, proposals and Apply state at once.
    b.open("C101");
    EXPECT_EQ(b.bubble.valueField.text(), "18n");
    EXPECT_EQ(b.bubble.status, u8("= 18\u00a0nF"));
    EXPECT_DOUBLE_EQ(b.bubble.proposals.nearest, 18e-9);
    EXPECT_TRUE(b.bubble.valid);
}

TEST(ValueBubble, TypedValueIsReadProposedAndHeard)
{
    OpenBubble b;
    b.open("R1");
    b.type("4k7");
    EXPECT_TRUE(b.bubble.valid);
    EXPECT_FALSE(b.bubble.hasError);
    EXPECT_EQ(b.bubble.status, u8("= 4,7\u00a0kΩ"));
    EXPECT_TRUE(b.bubble.proposals.hasLower && b.bubble.proposals.nearestOk && b.bubble.proposals.hasUpper);
    EXPECT_NEAR(b.bubble.proposals.lower, 4300.0, 1e-9);
    EXPECT_NEAR(b.bubble.proposals.nearest, 4700.0, 1e-9);
    EXPECT_NEAR(b.bubble.proposals.upper, 5100.0, 1e-9);
    ASSERT_EQ(b.log, (std::vector<std::string>{"preview"}));
    EXPECT_DOUBLE_EQ(b.previewed.back(), 4700.0);
    // The preview changes only the candidate: the base setup stays the one of the opening.
    EXPECT_DOUBLE_EQ(b.bubble.setup.values[static_cast<size_t>(b.bubble.component)], 7500.0);

    b.type("4.8k");
    EXPECT_EQ(b.bubble.status, u8("= 4,8\u00a0kΩ   hors série"));
    EXPECT_NEAR(b.bubble.proposals.nearest, 4700.0, 1e-9);
    EXPECT_DOUBLE_EQ(b.previewed.back(), 4800.0);

    // "," reads as a decimal mark too, and a typed omega reads and shows as the ohm sign.
    b.type("2,2k\u03a9");
    EXPECT_TRUE(b.bubble.valid);
    EXPECT_DOUBLE_EQ(b.bubble.value, 2200.0);
    EXPECT_EQ(b.bubble.valueField.text(), u8("2,2k\u2126"));
}

TEST(ValueBubble, RefusedInputShowsItsMessageClearsTheProposalsAndEndsThePreview)
{
    struct Case {
        const char* id;
        const char* text;
        const char* status;  // '~' stands for the no-break space
    };
    const Case cases[] = {
        {"R1", "0.5", "Trop petit : au moins 1~Ω"},
        {"R1", "20M", "Trop grand : au plus 10~MΩ"},
        {"R1", "abc", "Illisible : par exemple 4k7, 47n, 2,2u, 100mH"},
        {"C101", "2m", "Trop grand : au plus 1~mF"},
        {"C101", "0.1p", "Trop petit : au moins 1~pF"},
        {"P101", "50", "Trop petit : au moins 100~Ω"},
        {"P101", "10k logx", "Illisible : par exemple 10k, 10k log, 47k revlog"},
        {"R1", "", ""},  // empty: no message, but no Apply either
        {"R1", "   ", ""},
    };
    for (const auto& c : cases) {
        OpenBubble b;
        b.open(c.id);
        b.type(c.text);
        EXPECT_FALSE(b.bubble.valid) << c.id << " '" << c.text << "'";
        EXPECT_EQ(b.bubble.status, u8(c.status).replace("~", juce::String::charToString(0x00a0))) << c.text;
        EXPECT_EQ(b.bubble.hasError, std::string(c.status).size() > 0) << c.text;
        EXPECT_FALSE(b.bubble.proposals.hasLower || b.bubble.proposals.nearestOk || b.bubble.proposals.hasUpper);
        EXPECT_EQ(b.log, (std::vector<std::string>{"end"})) << c.text;

        // Neither Return nor Apply nor a proposal lands anything.
        b.key(juce::KeyPress::returnKey);
        b.click(ui::ValueBubble::applyZone);
        b.click(ui::ValueBubble::nearestZone);
        EXPECT_TRUE(b.bubble.isVisible()) << c.text;
        for (const auto& line : b.log) EXPECT_EQ(line.rfind("apply", 0), std::string::npos) << c.text;
    }
}

TEST(ValueBubble, InductorNeedsAReadableWindingResistance)
{
    OpenBubble b;
    b.open("L101", qrn::defaultSetup(b.kit), {Series::E24, Series::E12, Series::E12});
    EXPECT_EQ(b.bubble.getHeight(), 196);
    EXPECT_EQ(b.bubble.dcrField.text(), u8("95\u2126"));  // the ohm sign of value texts
    EXPECT_EQ(b.bubble.dcrField->getBounds(), juce::Rectangle<int>(198, 126, 120, 26));
    EXPECT_TRUE(b.bubble.valid);
    EXPECT_DOUBLE_EQ(b.bubble.dcr, 95.0);

    // An empty winding resistance blocks Apply without a word, and is not heard.
    b.type(*b.bubble.dcrField, "");
    EXPECT_FALSE(b.bubble.valid);
    EXPECT_TRUE(b.bubble.status.isEmpty());
    EXPECT_EQ(b.log.back(), "end");

    b.type(*b.bubble.dcrField, "20k");
    EXPECT_FALSE(b.bubble.valid);
    EXPECT_EQ(b.bubble.status, u8("Résistance de fil : Trop grand : au plus 10\u00a0kΩ"));

    // The value's own message wins.
    b.type("50H");
    EXPECT_EQ(b.bubble.status, u8("Trop grand : au plus 10\u00a0H"));

    b.type("100m");
    b.type(*b.bubble.dcrField, "47");
    EXPECT_TRUE(b.bubble.valid);
    EXPECT_DOUBLE_EQ(b.bubble.dcr, 47.0);
    b.key(juce::KeyPress::returnKey);
    EXPECT_FALSE(b.bubble.isVisible());
    EXPECT_EQ(b.log.back(), "apply " + std::to_string(b.bubble.component) + " 100mH dcr 47");

    // Without a series the winding resistance takes the proposals' row, in a shorter panel.
    b.open("L101", qrn::defaultSetup(b.kit), {Series::E24, Series::E12, Series::libre});
    EXPECT_EQ(b.bubble.getHeight(), 162);
    EXPECT_EQ(b.bubble.dcrField->getBounds(), juce::Rectangle<int>(198, 92, 120, 26));
    EXPECT_EQ(b.bubble.hitAt(b.bubble.dcrField.getBounds().getCentre().toFloat()), 0);
}

TEST(ValueBubble, PotTaperFollowsTheTypedWordAndTheButtons)
{
    OpenBubble b;
    b.open("P101");
    EXPECT_EQ(b.bubble.getHeight(), 196);
    EXPECT_EQ(b.bubble.valueField.text(), "10k lin");
    b.type("47k revlog");
    EXPECT_TRUE(b.bubble.valid);
    EXPECT_EQ(b.bubble.taper, qrn::Taper::revlog10A);
    EXPECT_EQ(b.bubble.status, u8("= 47\u00a0kΩ revlog"));

    b.click(ui::ValueBubble::linZone);
    EXPECT_EQ(b.bubble.taper, qrn::Taper::lin);
    EXPECT_EQ(b.bubble.valueField.text(), "47k lin");
    EXPECT_DOUBLE_EQ(b.bubble.value, 47000.0);

    // While the text does not read, a taper button starts from the setup's value.
    b.type("nonsense");
    b.click(ui::ValueBubble::logZone);
    EXPECT_EQ(b.bubble.valueField.text(), "10k log");
    EXPECT_TRUE(b.bubble.valid);

    b.click(ui::ValueBubble::applyZone);
    EXPECT_FALSE(b.bubble.isVisible());
    ASSERT_GE(b.log.size(), 2u);
    EXPECT_EQ(b.log[b.log.size() - 2], "end");
    EXPECT_EQ(b.log.back(), "apply " + std::to_string(b.bubble.component) + " 10k log dcr 0");
}

TEST(ValueBubble, ReturnAndEscapeCloseTheBubble)
{
    OpenBubble b;
    b.open("R1");
    b.type("5k6");
    b.key(juce::KeyPress::returnKey);
    EXPECT_FALSE(b.bubble.isVisible());
    // Return reads the text once more (heard again), then the preview ends before the edit lands.
    EXPECT_EQ(b.log, (std::vector<std::string>{"preview", "preview", "end",
                                               "apply " + std::to_string(b.bubble.component) + " 5k6 dcr 0"}));

    b.open("R1");
    b.type("5k6");
    b.key(juce::KeyPress::escapeKey);
    EXPECT_FALSE(b.bubble.isVisible());
    EXPECT_EQ(b.log, (std::vector<std::string>{"preview", "end"}));

    // A hidden bubble has no field, and a key pressed just before it hid goes with the field: the
    // field reports keys through posted messages.
    EXPECT_FALSE(b.bubble.valueField.exists());
    b.open("R1");
    b.type("5k6");
    b.log.clear();
    b.bubble.valueField->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    b.bubble.setVisible(false);
    while (juce::dispatchNextMessageOnSystemQueue(true)) {}
    EXPECT_FALSE(b.bubble.valueField.exists());
    EXPECT_TRUE(b.log.empty());
}

TEST(ValueBubble, ProposalsApplyWhenAvailableAndResetRestoresTheDescription)
{
    OpenBubble b;
    b.open("R1");
    b.type("4.8k");
    b.click(ui::ValueBubble::upperZone);
    EXPECT_FALSE(b.bubble.isVisible());
    EXPECT_EQ(b.log.back(), "apply " + std::to_string(b.bubble.component) + " 5k1 dcr 0");

    // At the lower limit there is nothing below: the lower box ignores clicks.
    b.open("R1");
    b.type("1");
    EXPECT_TRUE(b.bubble.valid);
    EXPECT_FALSE(b.bubble.proposals.hasLower);
    b.log.clear();
    b.click(ui::ValueBubble::lowerZone);
    EXPECT_TRUE(b.bubble.isVisible());
    EXPECT_TRUE(b.log.empty());

    // Reset works whether the text reads or not.
    b.type("garbage");
    b.log.clear();
    b.click(ui::ValueBubble::resetZone);
    EXPECT_FALSE(b.bubble.isVisible());
    EXPECT_EQ(b.log, (std::vector<std::string>{"end", "reset " + std::to_string(b.bubble.component)}));
}

TEST(ValueBubble, HoveringAProposalPreviewsItAndLeavingReturnsToTheTypedValue)
{
    OpenBubble b;
    b.open("R1");
    b.type("4k7");
    b.moveTo(ui::ValueBubble::upperZone);
    EXPECT_EQ(b.bubble.hover, ui::ValueBubble::upperZone);
    EXPECT_DOUBLE_EQ(b.previewed.back(), 5100.0);
    b.moveTo(ui::ValueBubble::lowerZone);
    EXPECT_DOUBLE_EQ(b.previewed.back(), 4300.0);
    const auto count = b.previewed.size();
    b.moveTo(ui::ValueBubble::lowerZone);  // same zone: nothing new
    EXPECT_EQ(b.previewed.size(), count);
    b.bubble.mouseExit(qrn_test::mouseAt(b.bubble, -5.0f, -5.0f));
    EXPECT_EQ(b.bubble.hover, 0);
    EXPECT_DOUBLE_EQ(b.previewed.back(), 4700.0);
}

TEST(ValueBubble, WheelStepsOneSeriesValuePerThresholdCrossing)
{
    OpenBubble b;
    b.open("R1");  // 7k5, an E24 value
    const auto inField = b.bubble.valueField.getBounds().getCentre().toFloat();
    const auto wheel = [&](float dy, juce::Point<float> at) {
        juce::MouseWheelDetails d{};
        d.deltaY = dy;
        b.bubble.mouseWheelMove(qrn_test::mouseAt(b.bubble, at.x, at.y), d);
    };
    wheel(0.05f, inField);
    EXPECT_EQ(b.bubble.valueField.text(), "7k5");
    wheel(0.05f, inField);
    EXPECT_EQ(b.bubble.valueField.text(), "8k2");
    EXPECT_FLOAT_EQ(b.bubble.wheelSum, 0.0f);
    wheel(3.0f, inField);  // a flick is one step
    EXPECT_EQ(b.bubble.valueField.text(), "9k1");
    wheel(-1.0f, inField);
    EXPECT_EQ(b.bubble.valueField.text(), "8k2");
    EXPECT_DOUBLE_EQ(b.previewed.back(), 8200.0);
    wheel(-1.0f, {20.0f, 150.0f});  // outside the field: ignored
    EXPECT_EQ(b.bubble.valueField.text(), "8k2");

    // Without a series the value only comes back in its canonical form.
    b.open("R1", qrn::defaultSetup(b.kit), {Series::libre, Series::E12, Series::libre});
    EXPECT_EQ(b.bubble.getHeight(), 128);
    EXPECT_FALSE(b.bubble.showsProposals());
    b.type("7.50k");
    wheel(1.0f, inField);
    EXPECT_EQ(b.bubble.valueField.text(), "7k5");

    // Closed, the field is gone: a wheel that still reaches the bubble writes and previews nothing.
    b.bubble.setVisible(false);
    const auto heard = b.previewed.size();
    wheel(1.0f, inField);
    EXPECT_FALSE(b.bubble.valueField.exists());
    EXPECT_EQ(b.previewed.size(), heard);
}

TEST(ValueBubble, RendersEachKind)
{
    OpenBubble b;
    b.bubble.setBounds(0, 0, 330, 162);
    b.open("R1");
    b.type("4.8k");
    b.moveTo(ui::ValueBubble::nearestZone);
    qrn_test::render(b.bubble, "value_resistor");
    qrn_test::renderScaled(b.bubble, "value_resistor_2x", 2.0f);

    b.open("P302");
    b.moveTo(ui::ValueBubble::logZone);
    qrn_test::render(b.bubble, "value_pot");
    qrn_test::renderScaled(b.bubble, "value_pot_2x", 2.0f);

    b.open("L201", qrn::defaultSetup(b.kit), {Series::E24, Series::E12, Series::E12});
    qrn_test::render(b.bubble, "value_inductor");
    qrn_test::renderScaled(b.bubble, "value_inductor_2x", 2.0f);

    b.open("C301");
    b.type("3m");
    const auto image = qrn_test::render(b.bubble, "value_error");
    qrn_test::renderScaled(b.bubble, "value_error_2x", 2.0f);
    // The panel is painted: its middle is the panel's colour, not transparent.
    EXPECT_GT(image.getPixelAt(165, 80).getAlpha(), 200);
}

}  // namespace
