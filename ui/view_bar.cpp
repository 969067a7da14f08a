/*
 * Draws a strip of three toggles and a draggable divider, and turns mouse events on them into
 * callbacks. Painting, hovering and releasing all take a toggle's rectangle from toggleBounds(),
 * so what is drawn and what is hit agree. ViewBar reads `shown` only to paint, so a click changes
 * nothing on screen until its owner writes that array. Splitter needs the press before the drag,
 * because pressY anchors the centre it reports.
 */
#include "ui/view_bar.h"

#include "ui/fonts.h"
#include "ui/palette.h"
#include "ui/strings.h"

#include <algorithm>

namespace ui {
namespace {

// Indexed by View's values: the order has to follow that enum, or a label lands on another view's
// toggle.
const char* const kToggleKeys[View::kCount] = {"view.controls", "view.response", "view.schematic"};

// Shared by measuring and painting, so a label fits the width computed for it.
juce::Font toggleFont() { return fonts::sans(11.0f, true, 2.5f); }

}  // namespace

ViewBar::ViewBar() { setName("ViewBar"); }

ViewBar::~ViewBar() = default;

juce::Rectangle<float> ViewBar::toggleBounds(int i) const
{
    const auto font = toggleFont();
    float widths[View::kCount];
    // The 16 is the 14 px before the text, where the dot sits, plus 2 px spare after it.
    for (int t = 0; t < View::kCount; ++t) widths[t] = textWidth(Strings::get().lookup(kToggleKeys[t]), font) + 16.0f;
    // Centred as a group, even when that starts left of the bar.
    float x = (static_cast<float>(getWidth()) - (widths[0] + widths[1] + widths[2] + 72.0f)) / 2.0f;
    // An index out of range gets the nearest toggle's bounds instead of reading past `widths`.
    const int index = std::clamp(i, 0, View::kCount - 1);
    // With three widths of 80 in a bar of 912, the group takes 240 + 72 = 312 and starts at 300;
    // toggle 1 then starts at 416.
    for (int t = 0; t < index; ++t) x += widths[t] + 36.0f;
    return {x, 0.0f, widths[index], static_cast<float>(getHeight())};
}

void ViewBar::paint(juce::Graphics& g)
{
    const auto& p = paletteOf(*this);
    g.fillAll(p[Slot::panel]);
    if (getWidth() > 0) {
        g.setColour(p[Slot::outline]);
        g.fillRect(0, 0, getWidth(), 1);
    }

    const auto font = toggleFont();
    for (int i = 0; i < View::kCount; ++i) {
        const auto r = toggleBounds(i);
        const float dy = r.getY() + r.getHeight() / 2.0f - 3.0f;
        // A shown view's toggle is lit and stays lit under the mouse; a hidden one brightens.
        const auto colour = shown[i] ? p[Slot::accent] : hoverToggle == i ? p[Slot::text] : p[Slot::secondaryText];
        g.setColour(colour);
        // The ring is inset by half its 1 px stroke, so its outer edge matches the 6 px filled
        // dot.
        if (shown[i])
            g.fillEllipse(r.getX(), dy, 6.0f, 6.0f);
        else
            g.drawEllipse(r.getX() + 0.5f, dy + 0.5f, 5.0f, 5.0f, 1.0f);
        drawText(g, Strings::get().lookup(kToggleKeys[i]), font,
                 {r.getX() + 14.0f, r.getY(), std::max(r.getWidth() - 14.0f, 0.0f), r.getHeight()},
                 juce::Justification::centredLeft, colour);
    }
}

void ViewBar::mouseMove(const juce::MouseEvent& e)
{
    // Stays -1 in the gaps between toggles, which restores the normal cursor.
    int hovered = -1;
    for (int i = 0; i < View::kCount; ++i)
        if (toggleBounds(i).contains(e.position))
            hovered = i;
    if (hovered != hoverToggle) {
        hoverToggle = hovered;
        repaint();
    }
    setMouseCursor(hovered >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void ViewBar::mouseExit(const juce::MouseEvent&)
{
    if (hoverToggle != -1) {
        hoverToggle = -1;
        repaint();
    }
}

void ViewBar::mouseUp(const juce::MouseEvent& e)
{
    // The release decides, wherever the press was: a press dragged onto another toggle reports that one.
    for (int i = 0; i < View::kCount; ++i)
        if (toggleBounds(i).contains(e.position) && onToggle)
            onToggle(i);
}

Splitter::Splitter()
{
    setName("Splitter");
    setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
}

Splitter::~Splitter() = default;

void Splitter::paint(juce::Graphics& g)
{
    const auto& p = paletteOf(*this);
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    g.setColour(isMouseOverOrDragging() ? p[Slot::secondaryText] : p[Slot::outline]);
    g.fillRoundedRectangle(w / 2.0f - 18.0f, h / 2.0f - 1.5f, 36.0f, 3.0f, 1.5f);
}

void Splitter::mouseDown(const juce::MouseEvent& e) { pressY = e.position.y; }

void Splitter::mouseDrag(const juce::MouseEvent& e)
{
    auto* parent = getParentComponent();
    if (!onDrag || parent == nullptr)
        return;
    // Where the centre would be if the splitter followed the mouse from the point pressed.
    const auto inParent = parent->getLocalPoint(this, e.position);
    // Measured in the parent because the splitter may itself move during the drag. Height 8,
    // pressed at 2, mouse now at 312 in the parent: 4 + 312 - 2 = 314.
    onDrag(static_cast<float>(getHeight()) / 2.0f + inParent.y - pressY);
}

void Splitter::mouseUp(const juce::MouseEvent&)
{
    // Can come without any onDrag before it, after a plain click.
    if (onDragEnd)
        onDragEnd();
}

// paint() picks its colour from the mouse state, so entering and leaving must redraw.
void Splitter::mouseEnter(const juce::MouseEvent&) { repaint(); }

void Splitter::mouseExit(const juce::MouseEvent&) { repaint(); }

}  // namespace ui
