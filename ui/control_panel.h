#pragma once

// The circuit's front panel: one titled section view per section of the description, holding a
// knob for every knob control and a column of position cells for every switch control, with a
// link button between two neighbouring columns whose switches can be linked. Knobs are bound to
// their host parameters with change gestures; a click on a cell asks for that switch position (the
// plug-in sets the switch's host parameter and its linked partner's); the link button asks to link
// or unlink. The editor wires those calls, feeds positions, link states, frequencies and activity
// at every update and places the views from its layout. Message thread only.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/schematic.h"
#include "ui/layout.h"
#include "ui/repaint_rules.h"
#include "ui/wheel_gesture.h"

namespace ui {

// What the panel's views ask of the plug-in; an empty call is skipped.
struct PanelCalls {
    // The host parameter a knob is bound to, by its id ("knob1" .. "knob6"); null for none, and
    // the knob is left out.
    std::function<juce::RangedAudioParameter*(const juce::String& id)> knobParameter;
    // A position chosen in a switch's column: the switch slot 0..4 and the position.
    std::function<void(int switchSlot, int position)> onPositionChosen;
    // A link button released on itself: the link index and the state asked for.
    std::function<void(int link, bool on)> onLinkToggled;
    // The window's wheel gesture, which tells a knob whether the wheel is its own; null: every
    // wheel event over a knob turns it.
    WheelGesture* wheel = nullptr;
    // The window's display: a knob a host moves repaints only while it runs; null: always.
    const DisplayGate* display = nullptr;
};

// A text an item of the front panel draws (its name, a scale end, its value), in the item's own
// coordinates: the box the text takes as drawn, and the font it is drawn in.
struct Caption {
    juce::String text;
    juce::Font font;
    juce::Rectangle<float> box;
};

// The room an item leaves on each side of its captions: two neighbours' captions keep twice that
// apart, so that two names never read as one ("FREQ BOOST" beside "FREQ CUT").
inline constexpr float kCaptionMargin = 4.0f;

class Knob : public juce::Component {
public:
    // Bound to `parameter` (a knob's, 0..1); the knob's value is the parameter's from the start.
    Knob(juce::RangedAudioParameter& parameter, const qrn::Control& control);

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    // Turns the knob, unless the pointer came onto it while the page was being scrolled by the
    // same wheel gesture: then the page goes on scrolling.
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    // The name above the knob, the two scale ends and the value, as painted.
    std::vector<Caption> captions() const;

    juce::ParameterAttachment attachment;
    WheelGesture* wheelGesture = nullptr;
    const DisplayGate* display = nullptr;
    double enteredMs = 0.0;  // when the pointer last came onto the knob
    juce::String label;
    juce::String scaleLow, scaleHigh;  // drawn at the two ends of the arc
    float value = 0.0f;                // the host parameter's, changed only by the attachment
    float neutral = 0.0f;
    float defaultValue = 0.0f;
    float dragStart = 0.0f;
    bool dragging = false;
    bool inactive = false;
    int slot = 0;

private:
    juce::RangedAudioParameter& parameter;
    void setDuringGesture(float newValue);
};

class FreqColumn : public juce::Component {
public:
    FreqColumn(const qrn::Control& control, const FacadeItem& item);

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;

    // The name above the column, as painted.
    std::vector<Caption> captions() const;

    // The cell of a shown position in the column's coordinates (empty when it is not shown), and
    // the shown position under a point (-1 for none).
    juce::Rectangle<float> cellOf(int position) const;
    int positionAt(juce::Point<float> point) const;

    std::function<void(int switchSlot, int position)> onPositionChosen;
    juce::String label;
    int switchIndex = 0;  // the switch's slot 0..4
    int position = 1;     // effective position, written by the editor's update
    int hover = -1;
    bool inactive = false;
    std::vector<int> positions;       // shown, ascending
    std::vector<double> frequencies;  // Hz, entry p-1 for position p
};

class LinkButton : public juce::Component {
public:
    explicit LinkButton(int link);

    void paint(juce::Graphics& g) override;
    void mouseUp(const juce::MouseEvent& e) override;

    std::function<void(int link, bool on)> onLinkToggled;
    int link = -1;
    bool linked = true;  // written by the editor's update from the setup
};

class SectionView : public juce::Component {
public:
    // Builds the section's knobs, columns and link buttons from `section` (read from
    // `schematic`), each visible and each given its share of `calls`. The view itself stays hidden
    // until the layout shows it.
    SectionView(const PanelCalls& calls, const qrn::Schematic& schematic, const FacadeSection& section);

    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;

    // The section's rectangle and its children's, from the layout (content coordinates; each
    // rounded as every child of the window is).
    void place(const LayoutResult::Section& area);

    // Every caption of the section's items, in the section's coordinates.
    std::vector<Caption> captions() const;

    // Repaints what shows link `i` (its button and the dashed line between its two columns' cells,
    // drawn over the children): a position of either column or the link's state changed.
    void repaintLink(std::size_t i);
    // The same for every link whose pair holds `column`.
    void repaintLinksOf(const FreqColumn* column);

    std::vector<Knob*> knobs;
    std::vector<FreqColumn*> columns;
    std::vector<LinkButton*> linkButtons;
    std::vector<std::pair<FreqColumn*, FreqColumn*>> linkPairs;  // one per link button
    juce::String title;
    std::vector<std::unique_ptr<juce::Component>> children;  // owns every knob, column and button
    std::vector<juce::Component*> items;                     // knobs and columns in item order
};

}  // namespace ui
