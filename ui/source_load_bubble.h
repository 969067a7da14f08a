#pragma once

#include "ui/shown_field.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ui {

// The pop-over that edits the source resistance (the output resistance of what drives the
// circuit) and the load resistance (the input resistance of what it drives). While both fields
// read, the circuit is heard with them (onPreview); Apply, or Return, hands them over.
//
// The editor opens it: it makes the fields (makeFields) and styles them, writes the current source
// and load, validates with textChanged while the panel is still hidden, then places and shows it.
// The fields go when it hides.
class SourceLoadBubble : public juce::Component {
public:
    std::function<void(double source, double load)> onApply;
    // Candidate values to hear; two null pointers end the preview.
    std::function<void(const double* source, const double* load)> onPreview;
    ShownField sourceField;
    ShownField loadField;
    double source = 0.0;  // ohm
    double load = 1e6;    // ohm, +infinity for no load
    bool valid = false;
    bool hover = false;   // the pointer is over Apply
    juce::String status;  // error line

    SourceLoadBubble();
    ~SourceLoadBubble() override;

    // Makes both fields; fields already there keep their texts.
    void makeFields();
    void textChanged();
    juce::Rectangle<float> applyBounds() const;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

private:
    void returnPressed();
    void escapePressed();
    void apply();
    void endPreview();
};

}  // namespace ui
