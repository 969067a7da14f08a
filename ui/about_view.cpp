/*
 * Draws the about card over a dimmed editor and runs its two pages. There is no separate page
 * flag: the notices page is up exactly while noticesText holds a field, so showNotices() switches
 * pages by making or dropping it, and painting, button labels and clicks all ask showingNotices().
 * The rectangles are worked out afresh from the current size by painting and mouse handling alike,
 * so what is drawn and what is hit agree. The view never hides itself; it calls onClose and leaves
 * that to its owner.
 */
#include "ui/about_view.h"

#include <BinaryData.h>

#include "core/version.h"
#include "ui/fonts.h"
#include "ui/palette.h"
#include "ui/strings.h"

#include <algorithm>

namespace ui {
namespace {

// The product's version and its development revision, as the about panel names them.
constexpr const char* kVersion = qrn::kProductVersion;
constexpr const char* kRevision = qrn::kBuildVersion;

// Distance from the card's top to the notices field. resized() also takes it off the field's
// height, so changing it moves the top edge while the bottom edge stays put.
constexpr float kNoticesTop = 56.0f;

// A paragraph of the text column, wrapped between words.
juce::TextLayout paragraph(const char* key, juce::Colour colour)
{
    // The wrap width is 560 - 52 = 508, the card less a 26 margin on each side, and matches the
    // 508 wide boxes in paint(). Height is not limited here: a longer translation simply gives a
    // taller layout, to be held against kLicenceRoom or kCreditsRoom.
    juce::AttributedString text;
    text.setWordWrap(juce::AttributedString::WordWrap::byWord);
    text.setJustification(juce::Justification::topLeft);
    text.setLineSpacing(2.0f);
    text.append(Strings::get().lookup(key), fonts::sans(11.5f), colour);
    juce::TextLayout layout;
    layout.createLayout(text, AboutView::kWidth - 52.0f);
    return layout;
}

}  // namespace

AboutView::AboutView()
{
    setName("AboutView");
    // Without this the panel could not take the keyboard focus that open() asks for, and
    // keyPressed() would not hear Return or Escape.
    setWantsKeyboardFocus(true);
}

AboutView::~AboutView() = default;

void AboutView::open()
{
    // Going back to the first page comes first, because a panel that is already visible gets no
    // visibility change from setVisible(true) and would stay on the notices.
    showNotices(false);
    setVisible(true);
    toFront(true);
    repaint();
}

juce::Rectangle<float> AboutView::cardBounds() const
{
    // Not rounded: a content area smaller than the card puts it at negative coordinates, centred.
    return {(static_cast<float>(getWidth()) - kWidth) / 2.0f, (static_cast<float>(getHeight()) - kHeight) / 2.0f,
            kWidth, kHeight};
}

juce::Rectangle<float> AboutView::closeBounds() const
{
    const auto card = cardBounds();
    // The button grows with its translated label, 16 of padding on each side, and keeps its right
    // edge 26 inside the card. Vertically it runs from 338 to 366 of the card's 392.
    const float w = textWidth(Strings::get().lookup("prefs.close"), fonts::sans(12.0f)) + 32.0f;
    return {card.getRight() - 26.0f - w, card.getBottom() - 26.0f - 28.0f, w, 28.0f};
}

juce::Rectangle<float> AboutView::noticesBounds() const
{
    const auto card = cardBounds();
    const auto& texts = Strings::get();
    // The label depends on the page, so this rectangle can change width when the page turns; the
    // left edge stays fixed.
    const auto label = texts.lookup(showingNotices() ? "about.back" : "about.notices");
    const float w = textWidth(label, fonts::sans(12.0f)) + 32.0f;
    return {card.getX() + 26.0f, card.getBottom() - 26.0f - 28.0f, w, 28.0f};
}

void AboutView::showNotices(bool show)
{
    if (!show) {
        noticesText.drop();
        repaint();
        return;
    }
    // Asked before make(), since afterwards a field exists either way. Text, font and callback are
    // set up once per field; the colours and the caret are set on every call.
    const bool made = !noticesText.exists();
    auto& notices = noticesText.make(*this);
    if (made) {
        notices.setMultiLine(true, true);
        notices.setReadOnly(true);
        notices.setScrollbarsShown(true);
        notices.setCaretVisible(false);
        notices.setFont(fonts::mono(11.0f));
        notices.setText(
            juce::String::fromUTF8(BinaryData::THIRDPARTYNOTICES_txt, BinaryData::THIRDPARTYNOTICES_txtSize),
            juce::dontSendNotification);
        // Closing drops the field whose callback runs: nothing of the callback's runs after onClose.
        notices.onEscapeKey = [this] {
            if (onClose)
                onClose();
        };
    }
    const auto& p = paletteOf(*this);
    notices.setColour(juce::TextEditor::backgroundColourId, p[Slot::panel]);
    notices.setColour(juce::TextEditor::textColourId, p[Slot::text]);
    notices.setColour(juce::TextEditor::outlineColourId, p[Slot::outline]);
    notices.setColour(juce::TextEditor::focusedOutlineColourId, p[Slot::outline]);
    // A text editor's text colour applies to text inserted later, so the notices already in the
    // field need this call to take the current palette.
    notices.applyColourToAllText(p[Slot::text]);
    notices.moveCaretToTop(false);
    repaint();
}

void AboutView::visibilityChanged()
{
    // Dropping the field here means that hiding the panel by whatever route also ends the notices
    // page.
    if (!isVisible())
        noticesText.drop();
}

void AboutView::resized()
{
    const auto card = cardBounds();
    // The field ends 14 above the buttons: 392 - 56 - 26 - 28 - 14 = 268 high, so it runs from 56
    // to 324 and the buttons start at 338.
    noticesText.setBounds(juce::Rectangle<float>(card.getX() + 26.0f, card.getY() + kNoticesTop, kWidth - 52.0f,
                                                 kHeight - kNoticesTop - 26.0f - 28.0f - 14.0f)
                              .toNearestInt());
}

juce::TextLayout AboutView::licenceLayout() const
{
    return paragraph("about.licence", paletteOf(*this)[Slot::secondaryText]);
}

juce::TextLayout AboutView::creditsLayout() const
{
    return paragraph("about.credits", paletteOf(*this)[Slot::secondaryText]);
}

void AboutView::paint(juce::Graphics& g)
{
    const auto& p = paletteOf(*this);
    const auto& texts = Strings::get();
    const auto card = cardBounds();
    const float cx = card.getX() + 26.0f, cy = card.getY();
    const auto left = juce::Justification::centredLeft;

    g.fillAll(juce::Colours::black.withAlpha(static_cast<juce::uint8>(115)));
    juce::DropShadow(juce::Colours::black.withAlpha(static_cast<juce::uint8>(128)), 18, {0, 6})
        .drawForRectangle(g, card.toNearestInt());
    g.setColour(p[Slot::raised]);
    g.fillRoundedRectangle(card, 10.0f);
    g.setColour(p[Slot::outline]);
    g.drawRoundedRectangle(card.getX() + 0.5f, card.getY() + 0.5f, kWidth - 1.0f, kHeight - 1.0f, 10.0f, 1.0f);

    // Both buttons are drawn before the pages part, as each page needs them.
    const auto button = closeBounds();
    g.setColour(closeHovered ? p[Slot::accent] : p[Slot::accentDark]);
    g.fillRoundedRectangle(button, 5.0f);
    drawText(g, texts.lookup("prefs.close"), fonts::sans(12.0f), button.reduced(6.0f, 0.0f),
             juce::Justification::centred, p[Slot::textOnAccent]);
    const auto notices = noticesBounds();
    g.setColour(noticesHovered ? p[Slot::accent] : p[Slot::outline]);
    g.drawRoundedRectangle(notices.reduced(0.5f), 5.0f, 1.0f);
    drawText(g, texts.lookup(showingNotices() ? "about.back" : "about.notices"), fonts::sans(12.0f),
             notices.reduced(6.0f, 0.0f), juce::Justification::centred, p[Slot::text]);

    if (showingNotices()) {
        drawText(g, texts.lookup("about.notices"), fonts::sans(14.0f, true, 1.0f), {cx, cy + 20.0f, 508.0f, 22.0f},
                 left, p[Slot::text], Fit::ellipsis);
        // The field is a child component and paints itself over the card, so only the heading is
        // drawn for this page.
        return;
    }
    drawText(g, texts.lookup("about.windowTitle"), fonts::sans(14.0f, true, 1.0f), {cx, cy + 20.0f, 508.0f, 22.0f},
             left, p[Slot::text], Fit::ellipsis);
    drawText(g, "QUARNEL", fonts::sans(20.0f, false, 4.0f), {cx, cy + 60.0f, 508.0f, 28.0f}, left, p[Slot::text],
             Fit::ellipsis);
    drawText(g, Strings::replaceArgs(texts.lookup("about.version"), kVersion, kRevision), fonts::sans(12.5f),
             {cx, cy + 92.0f, 508.0f, 18.0f}, left, p[Slot::secondaryText], Fit::ellipsis);
    drawText(g, "Orvell", fonts::sans(12.5f), {cx, cy + 112.0f, 508.0f, 18.0f}, left, p[Slot::secondaryText],
             Fit::ellipsis);

    licenceLayout().draw(g, {cx, cy + kLicenceTop, 508.0f, kLicenceRoom});
    drawText(g, texts.lookup("about.creditsTitle"), fonts::sans(11.0f, true, 2.0f),
             {cx, cy + kCreditsTop - 22.0f, 508.0f, 20.0f}, left, p[Slot::secondaryText], Fit::ellipsis);
    creditsLayout().draw(g, {cx, cy + kCreditsTop, 508.0f, kCreditsRoom});
}

void AboutView::mouseMove(const juce::MouseEvent& e)
{
    const bool over = closeBounds().contains(e.position);
    const bool overNotices = noticesBounds().contains(e.position);
    // Repaints only when a hover state flips, not on every pointer move.
    if (over != closeHovered || overNotices != noticesHovered) {
        closeHovered = over;
        noticesHovered = overNotices;
        repaint();
    }
    setMouseCursor(over || overNotices ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void AboutView::mouseUp(const juce::MouseEvent& e)
{
    // Tested first and left at once, so turning the page can never also close the panel. After
    // that, a release outside the card or on the close button closes it, and one elsewhere on the
    // card does nothing.
    if (noticesBounds().contains(e.position)) {
        showNotices(!showingNotices());
        return;
    }
    if ((!cardBounds().contains(e.position) || closeBounds().contains(e.position)) && onClose)
        onClose();
}

bool AboutView::keyPressed(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const bool plain = !mods.isShiftDown() && !mods.isCtrlDown() && !mods.isAltDown() && !mods.isCommandDown();
    const int code = key.getKeyCode();
    if (plain && (code == juce::KeyPress::returnKey || code == juce::KeyPress::escapeKey)) {
        if (onClose)
            onClose();
        // The key counts as used even when onClose is empty. With a modifier held it is passed on
        // instead.
        return true;
    }
    return false;
}

}  // namespace ui
