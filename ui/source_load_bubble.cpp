/*
 * Edits a source and a load resistance in two text fields and lets the pair be heard before it is
 * applied. Each edit goes through textChanged, which parses both fields together, sets the error
 * line and either previews the pair or ends the preview. Return and a release over Apply both
 * parse once more, then call apply; Escape only hides the bubble and ends the preview. Hiding
 * drops the fields through visibilityChanged, so the code that runs after it works from the
 * members source and load, not from the texts.
 */
#include "ui/source_load_bubble.h"

#include "core/values.h"
#include "ui/fonts.h"
#include "ui/palette.h"
#include "ui/popover_style.h"
#include "ui/strings.h"

namespace ui {
namespace {

// The source is an output resistance of 0 to 10 kΩ; the load at least kMinLoadResistance, up to
// 1 TΩ or no load at all.
constexpr qrn::Limits kSourceLimits{0.0, 10000.0};
// Both limits serve the parser and the error text. The ranges painted beside the fields are
// separate interface texts and do not follow a change made here.
constexpr qrn::Limits kLoadLimits{500.0, 1e12};

}  // namespace

SourceLoadBubble::SourceLoadBubble()
{
    setName("SourceLoadBubble");
    setWantsKeyboardFocus(true);
    // Setting the size runs resized, which gives both fields their places before either exists.
    setSize(330, 172);
}

SourceLoadBubble::~SourceLoadBubble() = default;

void SourceLoadBubble::makeFields()
{
    // Return and Escape may close the bubble, which drops the field whose callback runs: they hand
    // over to a member at once.
    for (auto* slot : {&sourceField, &loadField}) {
        auto& field = slot->make(*this);
        field.onTextChange = [this] { textChanged(); };
        field.onReturnKey = [this] { returnPressed(); };
        field.onEscapeKey = [this] { escapePressed(); };
    }
}

void SourceLoadBubble::returnPressed()
{
    // Parses the present texts again, so that valid, source and load belong to what the fields
    // hold now.
    textChanged();
    if (valid && isVisible())
        apply();
}

void SourceLoadBubble::escapePressed()
{
    if (!isVisible())
        return;
    // Hiding destroys both fields, the one whose key press led here included; from here on only
    // the bubble's own members are used.
    setVisible(false);
    endPreview();
}

void SourceLoadBubble::textChanged()
{
    auto& strings = Strings::get();
    for (auto* field : {sourceField.get(), loadField.get()})
        if (field != nullptr)
            useOhmSign(*field);
    const auto s = qrn::parseResistance(sourceField.text().toStdString(), kSourceLimits.min, kSourceLimits.max, false);
    const auto l = qrn::parseResistance(loadField.text().toStdString(), kLoadLimits.min, kLoadLimits.max, true);
    valid = s.status == qrn::ParseError::ok && l.status == qrn::ParseError::ok;

    status = {};
    if (s.status != qrn::ParseError::ok)
        status = strings.lookup("sl.source") + " : " + errorText(s.status, qrn::Kind::Resistor, kSourceLimits);
    else if (l.status != qrn::ParseError::ok)
        status = strings.lookup("sl.load") + " : " + errorText(l.status, qrn::Kind::Resistor, kLoadLimits);
    // An empty field is plainly unfinished: no message for it, nor for the other one meanwhile.
    if (s.status == qrn::ParseError::empty || l.status == qrn::ParseError::empty)
        status = {};

    // The two values change only as a pair: while either text fails, the last pair that parsed
    // stays in source and load, and valid keeps apply from using it.
    if (valid) {
        source = s.value;
        load = l.value;
        if (onPreview)
            onPreview(&source, &load);
    } else {
        endPreview();
    }
    repaint();
}

juce::Rectangle<float> SourceLoadBubble::applyBounds() const
{
    return popoverApplyBounds(static_cast<float>(getWidth()), static_cast<float>(getHeight()));
}

void SourceLoadBubble::apply()
{
    // The preview ends before the values are handed over, so the null pointers never follow an
    // applied pair. The callback comes last, with nothing of the bubble used after it.
    setVisible(false);
    endPreview();
    if (onApply)
        onApply(source, load);
}

void SourceLoadBubble::endPreview()
{
    if (onPreview)
        onPreview(nullptr, nullptr);
}

void SourceLoadBubble::mouseMove(const juce::MouseEvent& e)
{
    const bool over = applyBounds().contains(e.position);
    setMouseCursor(over ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    if (over != hover) {
        hover = over;
        repaint();
    }
}

void SourceLoadBubble::mouseUp(const juce::MouseEvent& e)
{
    if (!applyBounds().contains(e.position))
        return;
    textChanged();
    if (valid && isVisible())
        apply();
}

void SourceLoadBubble::paint(juce::Graphics& g)
{
    auto& strings = Strings::get();
    const auto& p = paletteOf(*this);
    drawPopoverFrame(g, getLocalBounds().toFloat(), p);

    drawText(g, strings.lookup("sl.title"), fonts::sans(12.5f, true), {12.0f, 12.0f, 306.0f, 18.0f},
             juce::Justification::centredLeft, p[Slot::text], Fit::ellipsis);

    const struct {
        const ShownField& field;
        const char* label;
        const char* range;
    } rows[] = {{sourceField, "sl.source", "sl.sourceRange"}, {loadField, "sl.load", "sl.loadRange"}};
    for (const auto& row : rows) {
        const auto f = row.field.getBounds().toFloat();
        drawText(g, strings.lookup(row.label), fonts::sans(11.5f), {12.0f, f.getY(), 76.0f, f.getHeight()},
                 juce::Justification::centredLeft, p[Slot::secondaryText], Fit::ellipsis);
        // With the field at 92 and 110 wide, the range text starts at 92 + 110 + 8 = 210 and has
        // 108 left up to 318.
        const float x = f.getRight() + 8.0f;
        drawText(g, strings.lookup(row.range), fonts::sans(10.5f), {x, f.getY(), 318.0f - x, f.getHeight()},
                 juce::Justification::centredLeft, p[Slot::faintText], Fit::ellipsis);
    }

    if (status.isNotEmpty())
        drawText(g, status, fonts::sans(11.0f),
                 {12.0f, static_cast<float>(loadField.getBounds().getBottom()) + 6.0f, 306.0f, 16.0f},
                 juce::Justification::centredLeft, p[Slot::error], Fit::ellipsis);

    textButton(g, *this, applyBounds(), strings.lookup("value.apply"), hover, valid);
}

void SourceLoadBubble::resized()
{
    sourceField.setBounds(92, 42, 110, 26);
    loadField.setBounds(92, 76, 110, 26);
}

void SourceLoadBubble::visibilityChanged()
{
    if (isVisible())
        return;
    // The kept places outlive the fields, but the texts do not: makeFields must run again before
    // the next showing.
    sourceField.drop();
    loadField.drop();
}

}  // namespace ui
