#pragma once

#include "core/schematic.h"
#include "core/series.h"
#include "core/setup.h"
#include "core/values.h"
#include "ui/shown_field.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace ui {

struct Palette;

// The pop-over that edits one resistor, capacitor, inductor or pot: the typed value read as the
// user types, the series values around it, a pot's taper, an inductor's winding resistance and the
// description's own value. While a candidate is typed or a proposal hovered, the circuit is heard
// with it (onPreview); nothing reaches the circuit before Apply.
//
// The editor opens it: it fills schematic, setup, component, kind, series, taper and dcr, makes the
// fields (makeFields) and styles them, sizes the panel, writes the value with writeField and
// validates with textChanged while the panel is still hidden, then places and shows it. The fields
// go when it hides.
class ValueBubble : public juce::Component {
public:
    std::function<void(int component, double value, qrn::Taper taper, double dcr)> onApply;
    std::function<void(int component)> onReset;
    // A setup to hear, or null to end the preview.
    std::function<void(const qrn::Setup*)> onPreview;

    const qrn::Schematic* schematic = nullptr;  // not owned; kept alive by the processor
    qrn::Setup setup;                           // the current setup at opening; base of every preview
    int component = -1;
    qrn::Kind kind = qrn::Kind::Resistor;
    // Resistors, capacitors, inductors; pots always use usuelles, other kinds libre.
    std::array<qrn::Series, 3> series{qrn::Series::E24, qrn::Series::E12, qrn::Series::libre};
    ShownField valueField;
    ShownField dcrField;  // an inductor's only
    double value = 0.0;
    double dcr = 0.0;
    qrn::Taper taper = qrn::Taper::lin;
    bool valid = false;
    bool hasError = false;
    juce::String status;  // an error message, "= " and the value read, or empty
    qrn::SeriesProposals proposals;
    int hover = 0;  // zone under the mouse, 0 none
    bool writing = false;
    float wheelSum = 0.0f;

    // Hit zones.
    enum Zone {
        lowerZone = 1,
        nearestZone = 2,
        upperZone = 3,
        linZone = 11,
        logZone = 12,
        revlogZone = 13,
        resetZone = 20,
        applyZone = 21,
    };

    ValueBubble();
    ~ValueBubble() override;

    // Makes the value field, and the winding resistance's for an inductor (the kind set first); a
    // field already there keeps its text.
    void makeFields();

    // The series that applies to the component's kind.
    qrn::Series kindSeries() const;
    // The proposal row is shown for a pot, and for a resistor, capacitor or inductor whose series
    // is not libre.
    bool showsProposals() const;

    void writeField(double newValue, qrn::Taper newTaper);
    void textChanged();
    void preview(double candidate, qrn::Taper candidateTaper, double candidateDcr);

    juce::Rectangle<float> applyBounds() const;
    int hitAt(juce::Point<float> point) const;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

private:
    void returnPressed();
    void escapePressed();
    void applyValue(double v);
    double setupValue() const;
    juce::Rectangle<float> zoneBounds(int zone) const;

    // The painting steps, in the order they are drawn.
    void paintHeading(juce::Graphics& g, const Palette& p) const;
    void paintProposals(juce::Graphics& g, const Palette& p, const qrn::Component& record) const;
    void paintTapers(juce::Graphics& g, const Palette& p) const;
    void paintOrigin(juce::Graphics& g, const Palette& p, const qrn::Component& record) const;
};

}  // namespace ui
