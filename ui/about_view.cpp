#include "ui/about_view.h"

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

}  // namespace

AboutView::AboutView()
{
    setName("AboutView");
    setWantsKeyboardFocus(true);
}

AboutView::~AboutView() = default;

void AboutView::open()
{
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
    const float w = textWidth(Strings::get().lookup("prefs.close"), fonts::sans(12.0f)) + 32.0f;
    return {card.getRight() - 26.0f - w, card.getBottom() - 26.0f - 28.0f, w, 28.0f};
}

void AboutView::paint(juce::Graphics& g)
{
    const auto& p = currentPalette();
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

    drawText(g, texts.lookup("about.windowTitle"), fonts::sans(14.0f, true, 1.0f), {cx, cy + 20.0f, 508.0f, 22.0f},
             left, p[Slot::text], Fit::ellipsis);
    drawText(g, "QUARNEL", fonts::sans(20.0f, false, 4.0f), {cx, cy + 60.0f, 508.0f, 28.0f}, left, p[Slot::text],
             Fit::ellipsis);
    drawText(g, Strings::replaceArgs(texts.lookup("about.version"), kVersion, kRevision), fonts::sans(12.5f),
             {cx, cy + 92.0f, 508.0f, 18.0f}, left, p[Slot::secondaryText], Fit::ellipsis);
    drawText(g, "Orvell", fonts::sans(12.5f), {cx, cy + 112.0f, 508.0f, 18.0f}, left, p[Slot::secondaryText],
             Fit::ellipsis);

    const auto button = closeBounds();
    g.setColour(closeHovered ? p[Slot::accent] : p[Slot::accentDark]);
    g.fillRoundedRectangle(button, 5.0f);
    drawText(g, texts.lookup("prefs.close"), fonts::sans(12.0f), button.reduced(6.0f, 0.0f),
             juce::Justification::centred, p[Slot::textOnAccent]);
}

void AboutView::mouseMove(const juce::MouseEvent& e)
{
    const bool over = closeBounds().contains(e.position);
    if (over != closeHovered) {
        closeHovered = over;
        repaint();
    }
    setMouseCursor(over ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void AboutView::mouseUp(const juce::MouseEvent& e)
{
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
        return true;
    }
    return false;
}

}  // namespace ui
