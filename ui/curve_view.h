#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace ui {

struct Palette;

// The label keys of the curve, reference and phase layers; the fourth layer's label depends on
// which "other" curve the editor shows.
extern const char* const kLayerKeys[3];

// The response graph: magnitude in dB over 20 Hz to 20 kHz (logarithmic), with up to four layers
// (the response as heard, the "other" curve with exact or series values, the reference of the
// description's default setup, the phase), a scale of ±6 to ±24 dB and a readout that follows the
// mouse. It computes nothing: the editor fills `data` and decides whether the other layer is
// offered; the view reports layer and scale changes through onLayersChanged.
class CurveView : public juce::Component {
public:
    struct Data {
        std::vector<double> frequencies;  // Hz
        std::vector<double> curve;        // dB
        std::vector<double> phase;        // degrees
        std::vector<double> reference;    // dB
        bool curveValid = false;
        bool referenceValid = false;
        std::vector<double> other;  // dB
    };

    struct Layers {
        bool curve = true;
        bool reference = true;
        bool phase = false;
        int scaleDb = 12;  // 6, 12, 18 or 24
        bool other = true;
    };

    struct LayerBox {
        juce::Rectangle<float> box;
        int layer = 0;  // 0 curve, 1 reference, 2 phase, 3 other
    };

    // One label of the graph's scales as it is drawn: its text and the box of its glyphs.
    struct ScaleLabel {
        enum Axis { level, frequency, phase };
        Axis axis = level;
        juce::String text;
        juce::Rectangle<float> box;
    };

    // A stretch of the curve beyond the scale, shown at the edge it leaves the plot by so that the
    // graph is never silently empty: a bar along that edge over the stretch's frequencies, and the
    // furthest level it reaches in a label beside the edge.
    struct EdgeMark {
        bool above = true;  // leaves by the top (above +scale), else by the bottom
        double fromHz = 0.0, toHz = 0.0;
        double levelDb = 0.0;          // the furthest level of the stretch
        double atHz = 0.0;             // where it reaches it
        juce::Rectangle<float> bar;    // along the plot's edge
        juce::Rectangle<float> label;  // inside the plot, by the edge
        juce::String text;             // e.g. "+13,2 dB"
    };

    std::function<void(const Layers&)> onLayersChanged;
    Data data;
    bool hasOther = false;
    bool otherIsExact = false;
    Layers layers;
    double cursorHz = 0.0;  // 0 while the mouse is not over the plot

    CurveView();
    ~CurveView() override;

    // The layer check boxes in the order curve, other (when offered), reference, phase; the row ends
    // 32 px left of the scale box.
    std::vector<LayerBox> layerBoxes() const;
    // Strokes a path in a layer's style; the other layer (3) takes the colour at 55 % of its alpha.
    static void strokeLayer(juce::Graphics& g, const juce::Path& path, int layer, juce::Colour colour);

    // The plot rectangle: left 44, top 40, at least 10 x 10.
    juce::Rectangle<float> plotBounds() const;
    juce::Rectangle<float> scaleBox() const;
    // Grid steps of a scale: the spacing of the level lines and of their labels, in dB.
    static void gridSteps(int scaleDb, double& lineStep, double& labelStep);
    // The phase extent that fills the plot: 90, 180 or a multiple of 360 degrees, from the largest
    // phase magnitude between 20 Hz and 20 kHz.
    static double phaseRange(const Data& data);
    // The curve's level at a frequency, interpolated in log frequency; 0 with fewer than two points.
    static double levelAt(const Data& data, double hz);
    // The cursor readout, e.g. "1,00 kHz  +3,2 dB".
    static juce::String cursorText(double hz, double db);
    // The labels of the level, frequency and (with the phase layer) phase scales that are drawn: a
    // label whose box would overlap one kept before it is left out, so that a short or narrow plot
    // shows fewer labels instead of labels on top of each other. 0 dB and the ends come first.
    std::vector<ScaleLabel> scaleLabels() const;

    // The curve's stretches beyond the scale between 20 Hz and 20 kHz, left to right, each with
    // its bar and label placed in the plot; none while the curve layer is off or the curve invalid.
    std::vector<EdgeMark> edgeMarks() const;

    void paint(juce::Graphics& g) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    struct Axes;

    juce::String layerLabel(int layer) const;
    void showScaleMenu();
    void layersChanged();

    // The painting steps, in the order they are drawn.
    void paintFrame(juce::Graphics& g, const Palette& p) const;
    void paintTitle(juce::Graphics& g, const Palette& p) const;
    void paintLayerBoxes(juce::Graphics& g, const Palette& p) const;
    void paintScaleBox(juce::Graphics& g, const Palette& p) const;
    void paintLevelGrid(juce::Graphics& g, const Palette& p, const Axes& axes) const;
    void paintFrequencyGrid(juce::Graphics& g, const Palette& p, const Axes& axes) const;
    void paintScaleLabels(juce::Graphics& g, const Palette& p) const;
    void paintCurves(juce::Graphics& g, const Palette& p, const Axes& axes) const;
    void paintEdgeMarks(juce::Graphics& g, const Palette& p) const;
    void paintCursor(juce::Graphics& g, const Palette& p, const Axes& axes) const;
    juce::Path curvePath(const std::vector<double>& values, double factor, const Axes& axes) const;
};

}  // namespace ui
