/*
 * Lets one title block field be typed, checked and handed over. Each change of text runs validate,
 * which keeps valid and isoDate in step with the field, and paint chooses the hint and the look of
 * the Apply button from them. Return and a click on Apply both end in applyTyped. Hiding the
 * bubble drops the field in visibilityChanged, so its text has to be read before that.
 */
#include "ui/text_bubble.h"

#include "ui/fonts.h"
#include "ui/palette.h"
#include "ui/popover_style.h"
#include "ui/strings.h"

namespace ui {

TextBubble::TextBubble()
{
    setName("TextBubble");
    setWantsKeyboardFocus(true);
    setSize(420, 118);
}

TextBubble::~TextBubble() = default;

void TextBubble::makeField()
{
    // Return and Escape may close the bubble, which drops the field whose callback runs: they hand
    // over to a member at once.
    auto& made = textField.make(*this);
    made.onTextChange = [this] {
        validate();
        repaint();
    };
    made.onReturnKey = [this] { applyTyped(); };
    made.onEscapeKey = [this] { escapePressed(); };
}

void TextBubble::escapePressed()
{
    if (isVisible())
        setVisible(false);
}

void TextBubble::validate()
{
    if (isDateField()) {
        // parseDate clears isoDate before it reads, so a refused text leaves no earlier date
        // behind.
        valid = Strings::get().parseDate(textField.text(), isoDate);
    } else {
        valid = true;
        isoDate.clear();
    }
}

void TextBubble::applyTyped()
{
    if (!isVisible())
        return;
    // Checked afresh, so the outcome does not depend on a change callback having run for the
    // latest text. A date that cannot be read leaves the bubble open.
    validate();
    repaint();
    if (!valid)
        return;
    // Taken before the bubble hides: the field goes with it.
    const auto typed = isDateField() ? juce::String::fromUTF8(isoDate.c_str()) : textField.text().trim();
    // Hidden before the callback runs, so onApply finds the bubble closed and may open it for
    // another field.
    setVisible(false);
    if (onApply)
        onApply(field, typed);
}

juce::Rectangle<float> TextBubble::applyBounds() const
{
    return popoverApplyBounds(static_cast<float>(getWidth()), static_cast<float>(getHeight()));
}

void TextBubble::mouseMove(const juce::MouseEvent& e)
{
    const bool over = applyBounds().contains(e.position);
    setMouseCursor(over ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    if (over != hover) {
        hover = over;
        repaint();
    }
}

void TextBubble::mouseUp(const juce::MouseEvent& e)
{
    if (applyBounds().contains(e.position))
        applyTyped();
}

void TextBubble::paint(juce::Graphics& g)
{
    auto& strings = Strings::get();
    const auto& p = paletteOf(*this);
    const float w = static_cast<float>(getWidth());
    drawPopoverFrame(g, getLocalBounds().toFloat(), p);

    drawText(g, strings.tr("titleblock.bubble", label), fonts::sans(12.5f, true), {12.0f, 12.0f, w - 24.0f, 18.0f},
             juce::Justification::centredLeft, p[Slot::text], Fit::ellipsis);

    const auto apply = applyBounds();
    juce::String hint;
    auto colour = p[Slot::secondaryText];
    if (!isDateField())
        hint = strings.lookup("titleblock.hint");
    else if (!valid) {
        hint = strings.lookup("titleblock.dateError");
        colour = p[Slot::error];
    } else if (textField.text().trim().isNotEmpty())
        hint = strings.tr("titleblock.dateHint", strings.lookup("date.format"));
    else
        hint = strings.lookup("titleblock.dateAuto");
    // The text starts at 12 and is 22 px narrower than the button's left edge, so it ends 10 px
    // short of the button.
    drawText(g, hint, fonts::sans(11.0f), {12.0f, apply.getY(), apply.getX() - 22.0f, 24.0f},
             juce::Justification::centredLeft, colour, Fit::ellipsis);

    textButton(g, *this, apply, strings.lookup("value.apply"), hover, valid);
}

void TextBubble::resized() { textField.setBounds(12, 38, getWidth() - 24, 26); }

void TextBubble::visibilityChanged()
{
    if (!isVisible())
        textField.drop();
}

}  // namespace ui
