/*
 * Draws the corner grip and keeps it placed in its parent, while JUCE's corner component does the
 * dragging. The mouse handlers let the base class act first and then repaint, because the strokes'
 * colour depends on whether the mouse is over the grip or dragging it.
 */
#include "ui/resize_grip.h"

#include "ui/palette.h"

namespace ui {

ResizeGrip::ResizeGrip(juce::Component* window, juce::ComponentBoundsConstrainer* constrainer)
    : juce::ResizableCornerComponent(window, constrainer)
{
    setName("ResizeGrip");
}

void ResizeGrip::paint(juce::Graphics& g)
{
    const auto& palette = paletteOf(*this);
    g.setColour(palette[isMouseOverOrDragging() ? Slot::secondaryText : Slot::faintText]);
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    // Each stroke joins two points 4 px in from the edges: in the 22 px square, k = 6 runs from
    // (12, 18) to (18, 12).
    for (const float k : {6.0f, 10.0f, 14.0f}) g.drawLine(w - 4.0f - k, h - 4.0f, w - 4.0f, h - 4.0f - k, 1.2f);
}

bool ResizeGrip::hitTest(int, int) { return true; }

void ResizeGrip::mouseEnter(const juce::MouseEvent& e)
{
    juce::ResizableCornerComponent::mouseEnter(e);
    repaint();
}

void ResizeGrip::mouseExit(const juce::MouseEvent& e)
{
    juce::ResizableCornerComponent::mouseExit(e);
    repaint();
}

void ResizeGrip::mouseDown(const juce::MouseEvent& e)
{
    juce::ResizableCornerComponent::mouseDown(e);
    repaint();
}

void ResizeGrip::mouseUp(const juce::MouseEvent& e)
{
    juce::ResizableCornerComponent::mouseUp(e);
    repaint();
    // Comes after the base class has ended its drag.
    if (onReleased)
        onReleased();
}

void ResizeGrip::parentHierarchyChanged() { keepToCorner(); }

void ResizeGrip::parentSizeChanged() { keepToCorner(); }

void ResizeGrip::keepToCorner()
{
    if (const auto* parent = getParentComponent())
        setBounds(parent->getWidth() - kSize, parent->getHeight() - kSize, kSize, kSize);
}

}  // namespace ui
