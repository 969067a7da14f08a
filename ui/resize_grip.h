#pragma once

// The editor window's own bottom-right resize corner: three diagonal strokes that light up under
// the mouse. The whole 22 x 22 square takes the mouse, not only the strokes. It keeps itself in
// its parent's corner, placed as it joins the parent and whenever the parent's size changes: an
// editor that already had its size when the grip joined it, and is given that same size back by
// its host (JUCE's LV2 wrapper does so), gets no resize that would place it.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ui {

class ResizeGrip : public juce::ResizableCornerComponent {
public:
    ResizeGrip(juce::Component* window, juce::ComponentBoundsConstrainer* constrainer);

    void paint(juce::Graphics& g) override;
    bool hitTest(int x, int y) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void parentHierarchyChanged() override;
    void parentSizeChanged() override;

    static constexpr int kSize = 22;

    // Called when the user lets go of the grip: a host's window may have kept another size than
    // the one dragged, without a word to the editor.
    std::function<void()> onReleased;

private:
    void keepToCorner();
};

}  // namespace ui
