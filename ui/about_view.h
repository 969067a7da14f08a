#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ui {

// The about panel: a 560 x 392 card centred over the whole content area, dimming the editor behind
// it, that names the product, its version and its maker, with a close button. The editor gives it
// the content's bounds before open() and hides it again from onClose.
class AboutView : public juce::Component {
public:
    static constexpr float kWidth = 560.0f;
    static constexpr float kHeight = 392.0f;

    std::function<void()> onClose;  // close button, click outside the card, Return or Escape
    bool closeHovered = false;

    AboutView();
    ~AboutView() override;

    // Shows the panel in front of everything, with the keyboard focus.
    void open();
    juce::Rectangle<float> cardBounds() const;
    juce::Rectangle<float> closeBounds() const;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
};

}  // namespace ui
