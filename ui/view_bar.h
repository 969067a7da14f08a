#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ui {

// The three views below the top bar, by their index in the view bar's toggles, in `ViewBar::shown`
// and in what `ViewBar::onToggle` reports.
struct View {
    enum : int { controls = 0, response = 1, schematic = 2 };
    static constexpr int kCount = 3;
};

// The strip along the bottom of the window with three toggles that show or hide the control panel,
// the response view and the schematic view. It only reports clicks: the editor decides (it never
// hides the last visible view) and writes `shown` back at its next layout.
class ViewBar : public juce::Component {
public:
    std::function<void(int)> onToggle;  // a View index
    bool shown[View::kCount] = {true, true, false};
    int hoverToggle = -1;

    ViewBar();
    ~ViewBar() override;

    // Toggle i: its label's width plus 16, the three centred as a group 36 px apart, full height.
    juce::Rectangle<float> toggleBounds(int i) const;

    void paint(juce::Graphics& g) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
};

// The divider between the response view and the schematic view when both are shown. It reports
// where its centre would be if it followed the mouse; the editor turns that into the share of the
// height and clamps it.
class Splitter : public juce::Component {
public:
    std::function<void(float)> onDrag;  // the divider's new centre y in the parent's coordinates
    std::function<void()> onDragEnd;
    float pressY = 0.0f;  // y of the press in the splitter's own coordinates

    Splitter();
    ~Splitter() override;

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
};

}  // namespace ui
