#include "ui/placement.h"

#include <algorithm>
#include <cmath>

namespace ui {
namespace {

// One coordinate kept within [start, end) with the margin where the length leaves room for it:
// moved by the least that brings it in; a length above the room gets the room.
struct Span {
    int start, length;
};
Span keptWithin(float wanted, int length, int start, int end)
{
    const int room = std::max(0, end - start - 2 * kPopoverMargin);
    if (length > room) {
        // Too long for the margins: as much as the part shows, margins first given up.
        const int shown = std::min(length, end - start);
        const int lead = std::max(0, (end - start - shown) / 2);
        return {start + lead, shown};
    }
    const int low = start + kPopoverMargin;
    const int high = end - kPopoverMargin - length;
    return {std::clamp(static_cast<int>(std::floor(wanted)), low, high), length};
}

}  // namespace

Placed placePopover(juce::Rectangle<float> anchor, juce::Point<int> size, Anchoring how, juce::Rectangle<int> visible)
{
    const float w = static_cast<float>(size.x), h = static_cast<float>(size.y);
    const float right = static_cast<float>(visible.getRight() - kPopoverMargin);
    const float bottom = static_cast<float>(visible.getBottom() - kPopoverMargin);
    float x = 0.0f, y = 0.0f;
    switch (how) {
    case Anchoring::beside:
        x = anchor.getRight() + 10.0f;
        if (x + w > right)
            x = anchor.getX() - 10.0f - w;
        y = anchor.getY() - 8.0f;
        break;
    case Anchoring::below:
        x = anchor.getX();
        y = anchor.getBottom() + 6.0f;
        if (y + h > bottom)
            y = anchor.getY() - 6.0f - h;
        break;
    case Anchoring::centred:
        x = anchor.getCentreX() - w / 2.0f;
        y = anchor.getCentreY() - h / 2.0f;
        break;
    }
    const auto across = keptWithin(x, size.x, visible.getX(), visible.getRight());
    const auto down = keptWithin(y, size.y, visible.getY(), visible.getBottom());
    return {{across.start, down.start, across.length, down.length}, across.length < size.x || down.length < size.y};
}

namespace {

// The card's part on the screen along one side, whatever the scroll: inside the margins where it
// scrolls (the card and its margins fill the panel then), else the card centred, its fractions
// left outside.
struct CardSpan {
    bool scrolls;
    int panel, start, end;
};
CardSpan cardSpan(int visible, int card)
{
    const int withMargins = card + 2 * kPopoverMargin;
    if (visible < withMargins)
        return {true, withMargins, kPopoverMargin, visible - kPopoverMargin};
    const float start = static_cast<float>(visible - card) / 2.0f;
    return {false, visible, static_cast<int>(std::ceil(start)),
            static_cast<int>(std::floor(start + static_cast<float>(card)))};
}

}  // namespace

PanelPlan planPanel(juce::Point<int> visible, juce::Point<int> card, int bar)
{
    const auto across = cardSpan(visible.x, card.x);
    const auto down = cardSpan(visible.y, card.y);
    PanelPlan plan;
    plan.size = {across.panel, down.panel};
    plan.scrollsDown = down.scrolls;
    plan.scrollsAcross = across.scrolls;
    // Each bar stops short of the corners, and of the other bar where both are shown.
    if (down.scrolls) {
        const int top = down.start + kCardCorner;
        const int bottom = down.end - std::max(kCardCorner, across.scrolls ? kPanelBarInset + bar : 0);
        plan.downBar = {across.end - kPanelBarInset - bar, top, bar, std::max(0, bottom - top)};
    }
    if (across.scrolls) {
        const int left = across.start + kCardCorner;
        const int right = across.end - std::max(kCardCorner, down.scrolls ? kPanelBarInset + bar : 0);
        plan.acrossBar = {left, down.end - kPanelBarInset - bar, std::max(0, right - left), bar};
    }
    return plan;
}

}  // namespace ui
