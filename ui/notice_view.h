#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui {

// A short message laid over the bottom of the content, saying what an action did where nothing
// else would show it: a project saved and where, a dossier written and where. It goes by itself
// after a few seconds, or at a click. It takes no keyboard focus and hides nothing for long.
class NoticeView : public juce::Component, private juce::Timer {
public:
    static constexpr int kShownMs = 8000;
    static constexpr float kMaxWidth = 640.0f;

    NoticeView();
    ~NoticeView() override;

    // Shows the text, wrapped to at most kMaxWidth (a long path breaks between any characters),
    // centred near the bottom of `area`, in the parent's coordinates; a notice still shown is
    // replaced.
    void show(const juce::String& text, juce::Rectangle<int> area);
    const juce::String& text() const { return shownText; }

    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

private:
    void timerCallback() override;
    juce::TextLayout layoutFor(float width) const;

    juce::String shownText;
};

}  // namespace ui
