#pragma once

#include "ui/shown_field.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

namespace ui {

// The pop-over that edits one field of the title block drawn in the schematic. The two date fields
// are typed in the language's date pattern and handed over as ISO dates; an empty date is valid
// (the dossier export fills it in later).
//
// The editor opens it: it sets field and label, makes textField (makeField), styles it, restricts
// its length, writes the field's text, computes valid, then places and shows it. The field goes
// when it hides.
class TextBubble : public juce::Component {
public:
    std::function<void(int field, const juce::String& text)> onApply;
    ShownField textField;
    juce::String label;
    int field = -1;      // 0 title ... 5 revision, 6 created, 7 revised
    bool hover = false;  // the pointer is over Apply
    bool valid = true;
    std::string isoDate;  // the date read from a date field, "YYYY-MM-DD", or empty

    TextBubble();
    ~TextBubble() override;

    // Makes the field; one already there keeps its text.
    void makeField();
    bool isDateField() const { return field == 6 || field == 7; }
    // Fields 0..5 are always valid; a date field when its text reads as a date (or is blank).
    void validate();
    void applyTyped();
    juce::Rectangle<float> applyBounds() const;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

private:
    void escapePressed();
};

}  // namespace ui
