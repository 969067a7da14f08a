#pragma once

// The editor window's own bottom-right resize corner: three diagonal strokes that light up under
// the mouse. The whole 22 x 22 square takes the mouse, not only the strokes.

#include <juce_gui_basics/juce_gui_basics.h>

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

    static constexpr int kSize = 22;
};

}  // namespace ui
