#pragma once

#include "ui/palette.h"
#include "ui/prefs.h"
#include "ui/shown_field.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace ui {

// The preferences panel: laid over the whole content area, it dims everything behind it and shows a
// centred 560 x 502 card where the user picks the language, palette, zoom and preferred-value series
// and types the author, company and contact texts of new title blocks.
//
// It works on its own copy of the settings. Every choice or text edit that changes the copy hands
// the whole record to the editor through onChange at once; there is no cancel, closing (onClose)
// reverts nothing.
class PreferencesView : public juce::Component {
public:
    // One clickable choice of a row, rebuilt whenever needed.
    struct Choice {
        int row = 0;
        int option = 0;  // index within the row
        juce::Rectangle<float> bounds;
        juce::String text;
        bool selected = false;
    };

    static constexpr float kWidth = 560.0f;
    static constexpr float kHeight = 502.0f;

    std::function<void(const Prefs&)> onChange;
    // The panel closed (its button, a click outside the card, Escape in it or in a field), with
    // the fields' texts already handed over.
    std::function<void()> onClose;
    Prefs prefs;
    // The zoom in force when the screen is too small for the one chosen (0 when it is not): the
    // zoom row then says so beside its choices.
    int limitedZoom = 0;
    // Made (makeFields) and filled by the editor each time it opens the panel; they go when it hides,
    // their texts handed over first.
    ShownField authorField, companyField, contactField;
    int hoverRow = -1;
    int hoverOption = -1;
    bool closeHover = false;

    PreferencesView();
    ~PreferencesView() override;

    // Makes the three fields, in their tab order; fields already there keep their texts.
    void makeFields();
    // Every choice of the six rows (language, palette, zoom, resistors, capacitors, inductors), placed
    // for the current size. The language row asks the text service for its list each time.
    std::vector<Choice> choices() const;
    // Applies option `option` of row `row`; calls onChange only when the settings changed.
    void choose(int row, int option);
    // Paints the three fields in `palette`, the text already in them included: when the panel
    // opens, and again while it is open whenever the palette or the memory changes.
    void colourFields(const Palette& palette);
    // Takes the three fields' texts, trimmed; nothing while they do not exist.
    void fieldChanged();
    juce::Rectangle<float> closeBounds() const;
    // Where the zoom row's note is drawn: right of its choices, to the card's inner edge.
    juce::Rectangle<float> zoomNoteBounds() const;
    // The note, e.g. "Limitée à 100 % par l'écran"; empty when the zoom is not limited.
    juce::String zoomNote() const;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;
    void visibilityChanged() override;

private:
    juce::Point<float> panelOrigin() const;
    void close();
};

}  // namespace ui
