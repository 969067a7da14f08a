/*
 * Turns component values and parse results into the text a pop-over shows, and gives its text
 * field, frame and button their look. Colours come from the palette of the component at hand, or
 * from one passed in. errorText writes its limits through readableValue, and popoverApplyBounds
 * measures with the font textButton draws with, so a change to one side of either pair reaches the
 * other.
 */
#include "ui/popover_style.h"

#include "ui/fonts.h"
#include "ui/palette.h"
#include "ui/strings.h"

#include <algorithm>
#include <cmath>

namespace ui {

juce::String readableValue(qrn::Kind kind, double x)
{
    auto& strings = Strings::get();
    if (!std::isfinite(x))
        return strings.lookup("unit.infinite");

    // Groups of three decades: -4 pico ... 0 none ... 2 mega. A mega value never moves on to giga:
    // 1e9 ohm reads 1000 MΩ, the largest load reads 1000000 MΩ.
    static const char* const kPrefixes[] = {"p", "n", "\u00b5", "m", "", "k", "M"};
    int group = 0;
    // For 4700, log10 is about 3.67 and a third of it 1.22, so the group is 1 and m is 4.7. Zero
    // has no logarithm and stays in group 0. Below 1e-12 the clamp holds at pico: 1e-14 gives m =
    // 0.01.
    if (x > 0.0)
        group = std::clamp(static_cast<int>(std::floor(std::log10(x) / 3.0)), -4, 2);
    double m = x / std::pow(10.0, 3.0 * group);
    // 999.6 would print as 1000 at no decimals: it reads 1 with the next prefix instead.
    if (group < 2 && m >= 999.5) {
        m /= 1000.0;
        ++group;
    }

    // Three significant figures: 470 takes no decimals, 47.0 one, 4.70 two.
    const int decimals = m >= 100.0 ? 0 : m >= 10.0 ? 1 : 2;
    auto digits = strings.number(m, decimals);
    // Zeros are dropped only behind a decimal mark: 4.70 becomes 4.7 and 4.00 becomes 4, while 100
    // keeps its zeros.
    if (digits.containsChar(',') || digits.containsChar('.')) {
        while (digits.endsWithChar('0')) digits = digits.dropLastCharacters(1);
        if (digits.endsWithChar(',') || digits.endsWithChar('.'))
            digits = digits.dropLastCharacters(1);
    }

    const char* unit = kind == qrn::Kind::Capacitor ? "F" : kind == qrn::Kind::Inductor ? "H" : "\u03a9";
    return digits + juce::String::charToString(0x00a0) + juce::String::fromUTF8(kPrefixes[group + 4]) +
           juce::String::fromUTF8(unit);
}

void styleField(juce::TextEditor& field)
{
    // The field must already sit inside the editor: outside it, paletteOf falls back to memory 0's
    // accent pair.
    const auto& p = paletteOf(field);
    field.setFont(fonts::mono(13.0f));
    field.setColour(juce::TextEditor::backgroundColourId, p[Slot::panel]);
    field.setColour(juce::TextEditor::textColourId, p[Slot::text]);
    field.setColour(juce::TextEditor::outlineColourId, p[Slot::outline]);
    field.setColour(juce::TextEditor::focusedOutlineColourId, p[Slot::accentDark]);
    field.setColour(juce::TextEditor::highlightColourId, p[Slot::accentDark].withAlpha(static_cast<juce::uint8>(0x73)));
    field.setColour(juce::CaretComponent::caretColourId, p[Slot::accent]);
    // The field keeps whatever it already shows in the new text colour too, so that a palette
    // changed since the last opening does not leave old-coloured text behind.
    field.applyColourToAllText(p[Slot::text], true);
    field.setIndents(8, 4);
    field.setJustification(juce::Justification::centredLeft);
}

void useOhmSign(juce::TextEditor& field)
{
    const juce::juce_wchar omega = 0x03a9, ohm = 0x2126;
    const auto text = field.getText();
    if (!text.containsChar(omega))
        return;
    // setText can move the caret, so it is put back; one character replaces one, so the index
    // still fits. Passing false sends no change message, so a text-change callback can call this
    // without setting off another.
    const int caret = field.getCaretPosition();
    field.setText(text.replaceCharacter(omega, ohm), false);
    field.setCaretPosition(caret);
}

juce::String errorText(qrn::ParseError status, qrn::Kind kind, qrn::Limits limits)
{
    auto& strings = Strings::get();
    switch (status) {
    case qrn::ParseError::tooLarge: return strings.tr("value.error.large", readableValue(kind, limits.max));
    case qrn::ParseError::tooSmall: return strings.tr("value.error.small", readableValue(kind, limits.min));
    case qrn::ParseError::unreadable:
        return strings.lookup(kind == qrn::Kind::Pot ? "value.error.unreadablePot" : "value.error.unreadable");
    case qrn::ParseError::ok:
    case qrn::ParseError::empty: break;
    }
    return {};
}

void textButton(juce::Graphics& g, juce::Component& component, juce::Rectangle<float> r, const juce::String& text,
                bool hovered, bool enabled)
{
    const auto& p = paletteOf(component);
    if (enabled) {
        g.setColour(hovered ? p[Slot::accent] : p[Slot::accentDark]);
        g.fillRoundedRectangle(r, 5.0f);
    } else {
        g.setColour(p[Slot::outline]);
        // The half-pixel inset keeps the 1 px stroke inside the rectangle.
        g.drawRoundedRectangle(r.getX() + 0.5f, r.getY() + 0.5f, r.getWidth() - 1.0f, r.getHeight() - 1.0f, 5.0f, 1.0f);
    }
    drawText(g, text, fonts::sans(11.5f), r.reduced(6.0f, 0.0f), juce::Justification::centred,
             enabled ? p[Slot::textOnAccent] : p[Slot::faintText], Fit::ellipsis);
}

void drawPopoverFrame(juce::Graphics& g, juce::Rectangle<float> bounds, const Palette& p)
{
    // Of the bounds, only the width and height count: the frame is drawn from the graphics origin.
    const float w = bounds.getWidth(), h = bounds.getHeight();
    juce::Path panel;
    panel.addRoundedRectangle(0.5f, 0.5f, w - 1.0f, h - 1.0f, 8.0f);
    // The shadow goes first so that the panel's fill covers its inner part.
    juce::DropShadow(juce::Colours::black.withAlpha(static_cast<juce::uint8>(0x73)), 14, {0, 4}).drawForPath(g, panel);
    g.setColour(p[Slot::raised]);
    g.fillPath(panel);
    g.setColour(p[Slot::outline]);
    g.drawRoundedRectangle(1.0f, 1.0f, w - 2.0f, h - 2.0f, 8.0f, 1.0f);
}

juce::Rectangle<float> popoverApplyBounds(float w, float h)
{
    // textButton takes 6 off each side for its text, so 16 of these 28 stay spare and the word is
    // not shortened. With h = 200 the button runs from 164 to 188, 12 above the bottom edge.
    const float width = textWidth(Strings::get().lookup("value.apply"), fonts::sans(11.5f)) + 28.0f;
    return {w - 12.0f - width, h - 36.0f, width, 24.0f};
}

}  // namespace ui
