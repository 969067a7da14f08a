#pragma once

#include "ui/shown_field.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ui {

// The about panel: a 560 x 392 card centred over the whole content area, dimming the editor behind
// it, that names the product, its version and its maker, gives the licence notice (copyright, no
// warranty, where the licence is) and the works of others it is built on, with a close button. A
// second button turns the card to the third-party notices (the fonts' and libraries' licences, as
// the bundles carry them) and back. The editor gives it the content's bounds before open() and
// hides it again from onClose.
class AboutView : public juce::Component {
public:
    static constexpr float kWidth = 560.0f;
    static constexpr float kHeight = 392.0f;

    std::function<void()> onClose;  // close button, click outside the card, Return or Escape
    bool closeHovered = false;
    bool noticesHovered = false;
    // The third-party notices, read-only; shown instead of the licence notice while showingNotices,
    // and only then made.
    ShownField noticesText;

    AboutView();
    ~AboutView() override;

    // Shows the panel in front of everything, with the keyboard focus, on its first page.
    void open();
    juce::Rectangle<float> cardBounds() const;
    juce::Rectangle<float> closeBounds() const;
    // The button that turns to the third-party notices, and back.
    juce::Rectangle<float> noticesBounds() const;
    void showNotices(bool show);
    bool showingNotices() const { return noticesText.exists(); }
    // The licence notice and the credits laid out in the text column, and the room each has there.
    juce::TextLayout licenceLayout() const;
    juce::TextLayout creditsLayout() const;
    static constexpr float kLicenceTop = 140.0f;
    static constexpr float kLicenceRoom = 112.0f;
    static constexpr float kCreditsTop = 278.0f;
    static constexpr float kCreditsRoom = 40.0f;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;
    void visibilityChanged() override;
};

}  // namespace ui
