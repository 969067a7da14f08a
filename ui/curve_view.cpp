/*
 * Draws the response graph and turns mouse input into changes of its public state. No geometry is
 * stored: it is worked out from the component's size on each call, so the painting steps and the
 * mouse handlers agree because they ask the same functions. paint builds one Axes value that maps
 * Hz and dB to pixels and hands it to the steps that need it, while scaleLabels and edgeMarks
 * build their own from the same plot and scale. A click or a menu choice edits layers and then
 * goes through layersChanged, which repaints and notifies. The data members are plain fields, so
 * whoever fills them has to request the repaint.
 */
#include "ui/curve_view.h"

#include "ui/fonts.h"
#include "ui/palette.h"
#include "ui/strings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <optional>

namespace ui {

// Indexed by layer number 0 to 2. Layer 3 has no entry here, so layerLabel has to answer it before
// it reaches the array.
const char* const kLayerKeys[3] = {"layer.curve", "layer.reference", "layer.phase"};

namespace {

// Axes takes its origin from these two constants, not from its plot rectangle, so plotBounds must
// keep using them as its left and top.
constexpr float kPlotLeft = 44.0f;
constexpr float kPlotTop = 40.0f;
// ln(20000 / 20), which brings ln(hz / 20) to 0..1 across the plot. mouseMove goes the other way
// with pow(1000, t), so a different span has to change in both places.
constexpr double kLn1000 = 6.907755278982137;  // 20 Hz to 20 kHz is three decades

// Keep this ascending, with the ends of the axis first and last: scaleLabels takes those two
// entries out and places them before the others.
constexpr double kGridHz[] = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};

juce::Colour layerColour(const Palette& p, int layer)
{
    switch (layer) {
    case 1: return p[Slot::referenceCurve];
    case 2: return p[Slot::phaseCurve];
    default: return p[Slot::accent];  // the curve, and the other curve, which strokeLayer fades
    }
}

// Must map the layer numbers to the same flags as toggleLayer, or a click would flip another layer
// than the one whose box shows the state.
bool layerOn(const CurveView::Layers& layers, int layer)
{
    switch (layer) {
    case 0: return layers.curve;
    case 1: return layers.reference;
    case 2: return layers.phase;
    default: return layers.other;
    }
}

void toggleLayer(CurveView::Layers& layers, int layer)
{
    switch (layer) {
    case 0: layers.curve = !layers.curve; break;
    case 1: layers.reference = !layers.reference; break;
    case 2: layers.phase = !layers.phase; break;
    default: layers.other = !layers.other; break;
    }
}

juce::Font labelFont() { return fonts::sans(11.0f); }

// A dashed line is drawn as the filled outline of its dashes.
void fillDashed(juce::Graphics& g, const juce::Path& path, std::array<float, 2> dashes,
                const juce::PathStrokeType& stroke, juce::Colour colour)
{
    juce::Path dashed;
    stroke.createDashedStroke(dashed, path, dashes.data(), int(dashes.size()));
    g.setColour(colour);
    g.fillPath(dashed);
}

}  // namespace

CurveView::CurveView() { setName("CurveView"); }

CurveView::~CurveView() = default;

// The width gives up 44 px on the left and 40 on the right for the phase labels, the height 40
// above and 22 below for the frequencies: a 600 x 300 view has a 516 x 238 plot. The floor of 10
// also keeps mouseMove from dividing by a width of zero.
juce::Rectangle<float> CurveView::plotBounds() const
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    return {kPlotLeft, kPlotTop, std::max(w - 84.0f, 10.0f), std::max(h - 62.0f, 10.0f)};
}

// The right edge stays 24 px from the view's. paintScaleBox and showScaleMenu repeat these
// numbers, and layerBoxes counts from them, so the box can only be moved by changing all of them
// together.
juce::Rectangle<float> CurveView::scaleBox() const
{
    return {static_cast<float>(getWidth()) - 104.0f, 8.0f, 80.0f, 22.0f};
}

juce::String CurveView::layerLabel(int layer) const
{
    if (layer == 3)
        return Strings::get().lookup(otherIsExact ? "layer.exact" : "layer.series");
    return Strings::get().lookup(kLayerKeys[layer]);
}

// The widths are measured first because the row is aligned to the right: its start is known only
// once the total is. In an 800 px view with a total of 400 the row runs from 264 to 664, and the
// scale box begins at 696. The widths follow the label texts, so the boxes shift with the language
// and with hasOther.
std::vector<CurveView::LayerBox> CurveView::layerBoxes() const
{
    std::vector<int> order{0};
    if (hasOther)
        order.push_back(3);
    order.push_back(1);
    order.push_back(2);

    const auto font = labelFont();
    std::vector<float> widths;
    float total = 0.0f;
    for (int layer : order) {
        // The 39 px cover what paintLayerBoxes puts before the text, the check square and the
        // stroke sample up to x 37, plus 2 px to spare behind it.
        widths.push_back(textWidth(layerLabel(layer), font) + 39.0f);
        total += widths.back();
    }
    // One gap fewer than boxes. Layer 0 is in the order whatever the state, so the unsigned
    // subtraction cannot wrap.
    total += 18.0f * static_cast<float>(order.size() - 1);

    std::vector<LayerBox> boxes;
    float x = static_cast<float>(getWidth()) - 136.0f - total;
    for (size_t i = 0; i < order.size(); ++i) {
        boxes.push_back({{x, 8.0f, widths[i], 22.0f}, order[i]});
        x += widths[i] + 18.0f;
    }
    return boxes;
}

// Used for the curves and for the samples in the layer boxes, so a change of style here keeps the
// two alike.
void CurveView::strokeLayer(juce::Graphics& g, const juce::Path& path, int layer, juce::Colour colour)
{
    using Stroke = juce::PathStrokeType;
    switch (layer) {
    case 0:
        g.setColour(colour);
        g.strokePath(path, Stroke(2.6f, Stroke::curved, Stroke::rounded));
        break;
    case 1: fillDashed(g, path, {5.0f, 4.0f}, Stroke(1.4f, Stroke::curved, Stroke::butt), colour); break;
    // The round caps add half the line width at both ends of a dash, so the 1.2 px dashes come out
    // about 2.3 px long with gaps of about 2.1.
    case 2: fillDashed(g, path, {1.2f, 3.2f}, Stroke(1.1f, Stroke::curved, Stroke::rounded), colour); break;
    default: {
        // Scales the alpha instead of setting it, so a colour that is already faded stays fainter:
        // 255 becomes 140, and the 115 of an unchecked layer's sample becomes 63.
        const int alpha = std::min(255, juce::roundToInt(colour.getAlpha() * 0.55));
        g.setColour(colour.withAlpha(static_cast<juce::uint8>(alpha)));
        g.strokePath(path, Stroke(1.3f, Stroke::curved, Stroke::rounded));
        break;
    }
    }
}

// A label step is twice its line step, so each label sits on a line. The scales offered by the
// menu, 6, 12, 18 and 24, are whole multiples of both steps, which puts a line and a label on 0 dB
// and on both ends.
void CurveView::gridSteps(int scaleDb, double& lineStep, double& labelStep)
{
    if (scaleDb < 7) {
        lineStep = 1.5;
        labelStep = 3.0;
    } else if (scaleDb <= 18) {
        lineStep = 3.0;
        labelStep = 6.0;
    } else {
        lineStep = 6.0;
        labelStep = 12.0;
    }
}

// Non-finite values and points outside the plot are passed over so that they cannot stretch the
// scale; with no usable point the result is 90. A largest magnitude of 170 gives 180, 200 gives
// 360 and 400 gives 720.
double CurveView::phaseRange(const Data& data)
{
    double largest = 0.0;
    const size_t n = std::min(data.frequencies.size(), data.phase.size());
    for (size_t i = 0; i < n; ++i) {
        const double f = data.frequencies[i];
        const double v = data.phase[i];
        if (f >= 20.0 && f <= 20000.0 && std::isfinite(v))
            largest = std::max(largest, std::abs(v));
    }
    if (largest <= 90.0)
        return 90.0;
    if (largest <= 180.0)
        return 180.0;
    return std::ceil(largest / 360.0) * 360.0;
}

// Expects ascending frequencies, since it stops at the first point at or above hz. Outside the
// data the nearest end value is held. Between 100 Hz at 0 dB and 1000 Hz at 6 dB, a request for
// 316.2 Hz has t = 0.5 and returns 3 dB.
double CurveView::levelAt(const Data& data, double hz)
{
    const auto& f = data.frequencies;
    const auto& v = data.curve;
    // A curve longer than the frequency list is accepted and its surplus ignored; a shorter one
    // counts as no curve. The indexing below relies on this.
    if (f.size() < 2 || v.size() < f.size())
        return 0.0;
    if (f.front() >= hz)
        return v.front();
    for (size_t i = 1; i < f.size(); ++i) {
        if (f[i] < hz)
            continue;
        const double span = std::log(f[i]) - std::log(f[i - 1]);
        // Two points at one frequency (or a frequency that is not positive) leave nothing to
        // interpolate: the later point stands.
        if (!(span > 0.0) || !std::isfinite(span))
            return v[i];
        const double t = (std::log(hz) - std::log(f[i - 1])) / span;
        return v[i - 1] + (v[i] - v[i - 1]) * t;
    }
    return v[f.size() - 1];
}

// Keeps three significant digits. The limits lie where rounding would carry into another digit:
// 999.5 Hz is written as 1.00 kHz rather than 1000 Hz, and 9.995 kHz drops to one decimal to give
// 10.0 rather than 10.00.
juce::String CurveView::cursorText(double hz, double db)
{
    const auto& texts = Strings::get();
    juce::String frequency;
    if (hz >= 999.5) {
        const double k = hz / 1000.0;
        frequency = texts.number(k, k >= 9.995 ? 1 : 2) + " " + texts.lookup("unit.khz");
    } else {
        frequency = texts.number(hz, hz >= 99.95 ? 0 : hz >= 9.995 ? 1 : 2) + " " + texts.lookup("unit.hz");
    }
    const auto level = texts.signedNumber(db, 1) + " " + texts.lookup("unit.db");
    return Strings::replaceArgs(texts.lookup("curve.cursor"), frequency, level);
}

// Where a frequency and a level fall in the plot during one paint: 20 Hz to 20 kHz across, the
// scale's +dB to -dB down, and the phase extent that the phase layer stretches over the same height.
struct CurveView::Axes {
    juce::Rectangle<float> plot;
    // Half the height of the scale. y divides by twice this value, so it must not be zero.
    double scaleDb = 12.0;
    double phaseRange = 90.0;

    // hz must be positive. 632.5 Hz lands in the middle; a frequency below 20 Hz gets a position
    // left of the plot, which curvePath uses to run the line past the edge.
    float x(double hz) const { return kPlotLeft + plot.getWidth() * static_cast<float>(std::log(hz / 20.0) / kLn1000); }
    float y(double v) const
    {
        // With a scale of 12, +12 dB is the top, 6 dB a quarter of the way down and -12 dB the
        // bottom. Levels beyond the scale fall outside the plot, and callers clip or clamp them.
        return kPlotTop + plot.getHeight() * static_cast<float>((scaleDb - v) / (2.0 * scaleDb));
    }
};

// Later steps cover earlier ones: the grid has to come before the curves, and the edge marks and
// the cursor readout after them to stay legible.
void CurveView::paint(juce::Graphics& g)
{
    const auto& p = paletteOf(*this);
    const Axes axes{plotBounds(), static_cast<double>(layers.scaleDb), phaseRange(data)};
    paintFrame(g, p);
    paintTitle(g, p);
    paintLayerBoxes(g, p);
    paintScaleBox(g, p);
    paintLevelGrid(g, p, axes);
    paintFrequencyGrid(g, p, axes);
    paintScaleLabels(g, p);
    paintCurves(g, p, axes);
    paintEdgeMarks(g, p);
    // The lower limit also rejects the 0 that stands for no cursor. The readout needs valid curve
    // data but not the curve layer itself, so it appears with that layer switched off too.
    if (cursorHz >= 20.0 && cursorHz <= 20000.0 && data.curveValid)
        paintCursor(g, p, axes);
}

void CurveView::paintFrame(juce::Graphics& g, const Palette& p) const
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour(p[Slot::panel]);
    g.fillRoundedRectangle(bounds, 8.0f);
    g.setColour(p[Slot::outline]);
    // Inset by half a pixel so that the 1 px line covers whole pixels and is not cut off at the
    // component's edge.
    g.drawRoundedRectangle(bounds.reduced(0.5f), 8.0f, 1.0f);
}

void CurveView::paintTitle(juce::Graphics& g, const Palette& p) const
{
    drawText(g, Strings::get().lookup("curve.title"), fonts::sans(11.0f, true, 2.5f), {20.0f, 11.0f, 160.0f, 16.0f},
             juce::Justification::centredLeft, p[Slot::secondaryText]);
}

// Each layer's box: a check square, a sample of the stroke and the label.
void CurveView::paintLayerBoxes(juce::Graphics& g, const Palette& p) const
{
    for (const auto& lb : layerBoxes()) {
        const auto& b = lb.box;
        const auto colour = layerColour(p, lb.layer);
        const bool on = layerOn(layers, lb.layer);
        // Centres the 11 px square in the box's height: 8 + 11 - 5.5 puts its top at 13.5.
        const float sx = b.getX(), sy = b.getY() + b.getHeight() / 2.0f - 5.5f;
        g.setColour(colour);
        if (on)
            g.fillRoundedRectangle(sx, sy, 11.0f, 11.0f, 2.0f);
        g.drawRoundedRectangle(sx + 0.5f, sy + 0.5f, 10.0f, 10.0f, 2.0f, 1.0f);
        juce::Path sample;
        sample.startNewSubPath(b.getX() + 17.0f, b.getCentreY());
        sample.lineTo(b.getX() + 33.0f, b.getCentreY());
        // An unchecked layer fades only its sample, to about 45 % alpha; the outline of its square
        // keeps the full colour.
        strokeLayer(g, sample, lb.layer, on ? colour : colour.withAlpha(static_cast<juce::uint8>(0x73)));
        drawText(g, layerLabel(lb.layer), labelFont(),
                 {b.getX() + 37.0f, b.getY(), b.getWidth() - 37.0f, b.getHeight()}, juce::Justification::centredLeft,
                 p[Slot::secondaryText]);
    }
}

void CurveView::paintScaleBox(juce::Graphics& g, const Palette& p) const
{
    const auto w = static_cast<float>(getWidth());
    g.setColour(p[Slot::raised]);
    g.fillRoundedRectangle(w - 104.0f, 8.0f, 80.0f, 22.0f, 4.0f);
    g.setColour(p[Slot::outline]);
    g.drawRoundedRectangle(w - 103.5f, 8.5f, 79.0f, 21.0f, 4.0f, 1.0f);
    drawText(g, Strings::get().tr("curve.scale", juce::String(layers.scaleDb)), fonts::mono(11.0f),
             {w - 98.0f, 8.0f, 54.0f, 22.0f}, juce::Justification::centred, p[Slot::text]);
    drawChevron(g, {w - 38.0f, 19.0f}, p[Slot::secondaryText]);
}

namespace {

// The levels that carry a label, in the order they are placed: 0 dB, the two ends of the scale,
// then the others from the middle outwards, so that a short plot keeps the most telling ones.
std::vector<double> labelledLevels(double scaleDb, double labelStep)
{
    // A scale of 18 with a step of 6 gives 0, 18, -18, 6, -6, 12, -12.
    std::vector<double> levels{0.0};
    // The small addition keeps a quotient that falls a hair short of a whole number from losing
    // the outermost pair.
    const int steps = static_cast<int>(std::floor(scaleDb / labelStep + 1e-9));
    if (steps > 0) {
        levels.push_back(steps * labelStep);
        levels.push_back(-steps * labelStep);
    }
    for (int i = 1; i < steps; ++i) {
        levels.push_back(i * labelStep);
        levels.push_back(-i * labelStep);
    }
    return levels;
}

}  // namespace

// Placement is first come, first kept, so the order of the calls to place is the order of
// priority: levels, then frequencies, then phase. A new box is tested against those kept from all
// the scales, not just its own.
std::vector<CurveView::ScaleLabel> CurveView::scaleLabels() const
{
    const auto& texts = Strings::get();
    const Axes axes{plotBounds(), static_cast<double>(layers.scaleDb), phaseRange(data)};
    double lineStep = 0.0, labelStep = 0.0;
    gridSteps(layers.scaleDb, lineStep, labelStep);
    const auto font = fonts::mono(10.0f);
    const float textHeight = font.getHeight();

    std::vector<ScaleLabel> kept;
    // Drops the label silently if its box overlaps a kept one. Boxes that merely touch both stay.
    const auto place = [&](ScaleLabel::Axis axis, const juce::String& text, juce::Rectangle<float> box) {
        for (const auto& other : kept)
            if (other.box.intersects(box))
                return;
        kept.push_back({axis, text, box});
    };
    // Zero is caught before signedNumber so that it is written without a sign.
    const auto signedText = [&](double v) { return std::abs(v) < 1e-9 ? juce::String("0") : texts.signedNumber(v, 0); };
    const auto levels = labelledLevels(axes.scaleDb, labelStep);

    // Levels on the left, their right edge 8 px left of the plot.
    for (double v : levels) {
        const auto text = signedText(v);
        const float w = textWidth(text, font);
        place(ScaleLabel::level, text, {kPlotLeft - 8.0f - w, axes.y(v) - textHeight / 2.0f, w, textHeight});
    }
    // Frequencies below the plot, centred on their lines: the two ends first, then left to right.
    std::vector<double> frequencies{kGridHz[0], kGridHz[std::size(kGridHz) - 1]};
    // Adds the inner entries only, as both ends are already in the list.
    frequencies.insert(frequencies.end(), std::begin(kGridHz) + 1, std::end(kGridHz) - 1);
    // The middle of the 22 px strip that plotBounds leaves below the plot.
    const float below = kPlotTop + axes.plot.getHeight() + 11.0f;
    for (double hz : frequencies) {
        const auto text = hz < 1000.0 ? juce::String(juce::roundToInt(hz))
                                      : texts.tr("axis.kilo", juce::String(juce::roundToInt(hz / 1000.0)));
        const float w = textWidth(text, font);
        place(ScaleLabel::frequency, text, {axes.x(hz) - w / 2.0f, below - textHeight / 2.0f, w, textHeight});
    }
    // The phase scale on the right, at the level labels' heights.
    if (layers.phase && data.curveValid) {
        for (double v : levels) {
            // Converts a level to the phase at the same height: on a scale of 12 with a range of
            // 180, the 6 dB label's height reads 90 degrees. paintCurves applies the inverse
            // factor to the phase curve, and the two must stay in step for the scale to fit the
            // line.
            const auto text = signedText(v / axes.scaleDb * axes.phaseRange) + texts.lookup("unit.degree");
            const float w = textWidth(text, font);
            place(ScaleLabel::phase, text,
                  {kPlotLeft + axes.plot.getWidth() + 6.0f, axes.y(v) - textHeight / 2.0f, w, textHeight});
        }
    }
    return kept;
}

// The level lines across the plot, the 0 dB line stronger.
void CurveView::paintLevelGrid(juce::Graphics& g, const Palette& p, const Axes& axes) const
{
    const double sd = axes.scaleDb;
    double lineStep = 0.0, labelStep = 0.0;
    gridSteps(layers.scaleDb, lineStep, labelStep);
    // Counts up from the bottom, so the 0 dB line is met only because the scale is a whole
    // multiple of the step: from -12 in steps of 3 it is the fifth line. The tolerance keeps the
    // top line if the sum ends slightly above the scale.
    for (double v = -sd; v <= sd + 1e-9; v += lineStep) {
        const float y = axes.y(v);
        const bool zero = std::abs(v) < 1e-9;
        g.setColour(zero ? p[Slot::outline] : p[Slot::grid]);
        // Rounded to a whole pixel so that the line stays sharp instead of spreading over two
        // rows.
        g.fillRect(kPlotLeft, static_cast<float>(juce::roundToInt(y)), axes.plot.getWidth(), 1.0f);
    }
}

void CurveView::paintFrequencyGrid(juce::Graphics& g, const Palette& p, const Axes& axes) const
{
    for (double hz : kGridHz) {
        g.setColour(p[Slot::grid]);
        g.fillRect(static_cast<float>(juce::roundToInt(axes.x(hz))), kPlotTop, 1.0f, axes.plot.getHeight());
    }
}

// The scales' labels, the phase scale in the phase colour.
void CurveView::paintScaleLabels(juce::Graphics& g, const Palette& p) const
{
    const auto font = fonts::mono(10.0f);
    // The boxes are widened for drawing only; centred text stays where scaleLabels measured it.
    for (const auto& label : scaleLabels())
        drawText(g, label.text, font, label.box.expanded(4.0f, 0.0f), juce::Justification::centred,
                 label.axis == ScaleLabel::phase ? p[Slot::phaseCurve] : p[Slot::faintText]);
}

// A curve's points from 18 Hz to 22 kHz, a little beyond the plot so that the line reaches its
// edges; each level times factor, held within four times the scale.
juce::Path CurveView::curvePath(const std::vector<double>& values, double factor, const Axes& axes) const
{
    const double sd = axes.scaleDb;
    juce::Path path;
    bool started = false;
    const size_t n = std::min(values.size(), data.frequencies.size());
    for (size_t i = 0; i < n; ++i) {
        const double f = data.frequencies[i];
        const double v = values[i];
        // A skipped point leaves no gap, as the next lineTo joins its neighbours. Written as a
        // negated range so that a NaN frequency is skipped too.
        if (!(f >= 18.0 && f <= 22000.0) || !std::isfinite(v))
            continue;
        // Bounds the coordinates while still letting the line leave the plot steeply: on a scale
        // of 12, -300 dB becomes -48 dB, one and a half plot heights below the bottom.
        const double clamped = std::clamp(v * factor, -4.0 * sd, 4.0 * sd);
        const juce::Point<float> pt{axes.x(f), axes.y(clamped)};
        if (!started)
            path.startNewSubPath(pt);
        else
            path.lineTo(pt);
        started = true;
    }
    return path;
}

// The curves, clipped to the plot; the response last so that it lies on top.
void CurveView::paintCurves(juce::Graphics& g, const Palette& p, const Axes& axes) const
{
    // Restores the clip region on return; without it the edge marks and the cursor would be cut to
    // the plot as well.
    juce::Graphics::ScopedSaveState saved(g);
    g.reduceClipRegion(axes.plot.toNearestInt());
    // The phase has no validity flag of its own and shares the curve's. The factor draws degrees
    // as dB: with a scale of 12 and a range of 180, 90 degrees is drawn at 6 dB.
    if (layers.phase && data.curveValid)
        strokeLayer(g, curvePath(data.phase, axes.scaleDb / axes.phaseRange, axes), 2, p[Slot::phaseCurve]);
    if (layers.reference && data.referenceValid)
        strokeLayer(g, curvePath(data.reference, 1.0, axes), 1, p[Slot::referenceCurve]);
    // There is no validity flag for this layer either; hasOther decides, and an empty vector
    // simply gives an empty path.
    if (hasOther && layers.other)
        strokeLayer(g, curvePath(data.other, 1.0, axes), 3, p[Slot::accent]);
    if (layers.curve && data.curveValid)
        strokeLayer(g, curvePath(data.curve, 1.0, axes), 0, p[Slot::accent]);
}

// Works in two passes: the first collects the runs in Hz and dB, the second gives each its bar,
// text and label in pixels. The marks come out left to right as long as the frequencies ascend.
std::vector<CurveView::EdgeMark> CurveView::edgeMarks() const
{
    std::vector<EdgeMark> marks;
    if (!layers.curve || !data.curveValid)
        return marks;
    // The phase range is a filler here, since only levels and frequencies are placed.
    const Axes axes{plotBounds(), static_cast<double>(layers.scaleDb), 90.0};
    const double s = axes.scaleDb;
    const auto& f = data.frequencies;
    const auto& v = data.curve;
    const std::size_t n = std::min(f.size(), v.size());

    // Runs of points beyond the same edge; a point inside the scale, or one that is not finite,
    // ends a run.
    std::optional<EdgeMark> run;
    const auto close = [&] {
        if (run)
            marks.push_back(*run);
        run.reset();
    };
    for (std::size_t i = 0; i < n; ++i) {
        if (!(f[i] >= 20.0 && f[i] <= 20000.0) || !std::isfinite(v[i])) {
            close();
            continue;
        }
        // Strict comparisons, so a level exactly on the scale's end counts as inside.
        const bool above = v[i] > s, below = v[i] < -s;
        // A jump straight from one edge to the other also ends the run, and the same point then
        // opens the next. On a scale of 12, the levels 13, 14, -15 give two marks, +14 and -15.
        if (run && (!(above || below) || run->above != above))
            close();
        if (!above && !below)
            continue;
        if (!run) {
            run = EdgeMark{};
            run->above = above;
            run->fromHz = f[i];
            run->levelDb = v[i];
            run->atHz = f[i];
        }
        run->toHz = f[i];
        // Strict again, so among equal extremes the first one sets atHz and with it the label's
        // position.
        if (above ? v[i] > run->levelDb : v[i] < run->levelDb) {
            run->levelDb = v[i];
            run->atHz = f[i];
        }
    }
    // Saves a run that lasts up to the final point.
    close();

    const auto& texts = Strings::get();
    const auto font = fonts::mono(10.0f);
    const auto plot = axes.plot;
    for (auto& mark : marks) {
        // At least 6 px wide, so that a single point beyond the scale still shows.
        float x0 = axes.x(mark.fromHz), x1 = axes.x(mark.toHz);
        if (x1 - x0 < 6.0f) {
            const float c = (x0 + x1) / 2.0f;
            x0 = c - 3.0f;
            x1 = c + 3.0f;
        }
        // Cut after the widening, so a lone point at 20 Hz keeps the right half of its bar, 3 px.
        x0 = std::max(x0, plot.getX());
        x1 = std::min(x1, plot.getRight());
        const float edge = mark.above ? plot.getY() : plot.getBottom() - 3.0f;
        mark.bar = {x0, edge, std::max(0.0f, x1 - x0), 3.0f};
        mark.text = texts.signedNumber(mark.levelDb, 1) + " " + texts.lookup("unit.db");
        const float w = textWidth(mark.text, font) + 12.0f;
        // Centres the label on the furthest level but holds it 2 px inside the plot. The max in
        // the upper limit matters when the label is wider than the plot: std::clamp must not be
        // given a high bound below its low one.
        const float x = std::clamp(axes.x(mark.atHz) - w / 2.0f, plot.getX() + 2.0f,
                                   std::max(plot.getX() + 2.0f, plot.getRight() - 2.0f - w));
        const float y = mark.above ? plot.getY() + 6.0f : plot.getBottom() - 6.0f - 18.0f;
        mark.label = {x, y, w, 18.0f};
    }
    return marks;
}

void CurveView::paintEdgeMarks(juce::Graphics& g, const Palette& p) const
{
    for (const auto& mark : edgeMarks()) {
        g.setColour(p[Slot::accent]);
        g.fillRect(mark.bar);
        // A small arrow pointing out of the plot, at the label.
        const float cx = mark.label.getCentreX();
        // The arrow fills the space between bar and label: at the top edge its tip lies 3 px below
        // the edge and its base 5.5 px. It follows the label's centre, which the clamp may have
        // moved away from atHz.
        const float tip = mark.above ? mark.bar.getBottom() : mark.bar.getY();
        const float base = mark.above ? mark.label.getY() - 0.5f : mark.label.getBottom() + 0.5f;
        juce::Path arrow;
        arrow.addTriangle(cx, tip, cx - 4.0f, base, cx + 4.0f, base);
        g.fillPath(arrow);
        g.setColour(p[Slot::raised]);
        g.fillRoundedRectangle(mark.label, 3.0f);
        g.setColour(p[Slot::accent]);
        g.drawRoundedRectangle(mark.label.reduced(0.5f), 3.0f, 1.0f);
        drawText(g, mark.text, fonts::mono(10.0f), mark.label.reduced(6.0f, 0.0f), juce::Justification::centred,
                 p[Slot::text]);
    }
}

// The cursor line, a dot on the curve and the readout beside it, kept inside the plot.
void CurveView::paintCursor(juce::Graphics& g, const Palette& p, const Axes& axes) const
{
    const float plotW = axes.plot.getWidth(), plotH = axes.plot.getHeight();
    const double level = levelAt(data, cursorHz);
    const float x = axes.x(cursorHz);
    // Only the dot is held at the plot's edge; the readout still gives the true level.
    const float y = std::clamp(axes.y(level), kPlotTop, kPlotTop + plotH);

    const float dashes[] = {2.0f, 3.0f};
    g.setColour(p[Slot::secondaryText]);
    g.drawDashedLine({x, kPlotTop, x, kPlotTop + plotH}, dashes, 2, 1.0f);

    const juce::Rectangle<float> dot{x - 4.0f, y - 4.0f, 8.0f, 8.0f};
    g.setColour(p[Slot::windowBackground]);
    g.fillEllipse(dot);
    g.setColour(p[Slot::text]);
    g.drawEllipse(dot, 1.5f);

    const auto label = cursorText(cursorHz, level);
    const auto font = fonts::mono(11.0f);
    const float bw = textWidth(label, font) + 18.0f;
    // Moves to the left of the cursor when the right side is too narrow: with the plot ending at
    // 560, a 130 px box at x = 450 would reach 590, so it starts at 310. The next line drops the
    // box below the dot in the same way near the top.
    const float bx = x + 10.0f + bw > kPlotLeft + plotW ? x - 10.0f - bw : x + 10.0f;
    const float by = y - 34.0f < kPlotTop ? y + 10.0f : y - 34.0f;
    const juce::Rectangle<float> box{bx, by, bw, 24.0f};
    g.setColour(p[Slot::raised]);
    g.fillRoundedRectangle(box, 4.0f);
    g.setColour(p[Slot::outline]);
    g.drawRoundedRectangle(box.reduced(0.5f), 4.0f, 1.0f);
    drawText(g, label, font, box.reduced(8.0f, 0.0f), juce::Justification::centred, p[Slot::text]);
}

void CurveView::mouseMove(const juce::MouseEvent& e)
{
    const auto plot = plotBounds();
    const auto pos = e.position;
    double hz = 0.0;
    // The inverse of Axes::x: the left edge gives 20 Hz and the middle 632.5 Hz. The right and
    // bottom edges are excluded, so neighbouring pixels outside the plot clear the cursor.
    if (pos.x >= plot.getX() && pos.y >= plot.getY() && pos.x < plot.getRight() && pos.y < plot.getBottom())
        hz = 20.0 * std::pow(1000.0, static_cast<double>((pos.x - kPlotLeft) / plot.getWidth()));
    // Moving straight up or down leaves the frequency as it is and costs no repaint, because the
    // readout depends on nothing else.
    if (std::abs(hz - cursorHz) > 1e-9) {
        cursorHz = hz;
        repaint();
    }

    bool overControl = scaleBox().contains(pos);
    for (const auto& lb : layerBoxes()) overControl = overControl || lb.box.contains(pos);
    setMouseCursor(overControl ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void CurveView::mouseExit(const juce::MouseEvent&)
{
    if (cursorHz > 0.0) {
        cursorHz = 0.0;
        repaint();
    }
}

// Both ways of changing layers by mouse end here. The listener is optional and is called after
// layers holds the new state; code that writes to layers directly does not trigger it.
void CurveView::layersChanged()
{
    repaint();
    if (onLayersChanged)
        onLayersChanged(layers);
}

// Acts on where the button is released, wherever it was pressed. The first layer box hit ends the
// search.
void CurveView::mouseUp(const juce::MouseEvent& e)
{
    for (const auto& lb : layerBoxes())
        if (lb.box.contains(e.position)) {
            toggleLayer(layers, lb.layer);
            layersChanged();
            return;
        }
    if (scaleBox().contains(e.position))
        showScaleMenu();
}

void CurveView::showScaleMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel(&getLookAndFeel());
    // The item ids are the dB values themselves, which lets the callback store its result
    // unchanged. 0 means the menu was dismissed, so it cannot serve as a scale.
    for (int id : {6, 12, 18, 24})
        menu.addItem(id, Strings::get().tr("curve.scale", juce::String(id)), true, id == layers.scaleDb);

    const juce::Rectangle<int> area{juce::roundToInt(static_cast<float>(getWidth()) - 104.0f), 8, 80, 22};
    const auto options = juce::PopupMenu::Options()
                             .withParentComponent(getTopLevelComponent())
                             .withTargetComponent(this)
                             .withTargetScreenArea(localAreaToGlobal(area));
    // The menu outlives this call, and the view may be deleted while it is open; the SafePointer
    // then reads null and the choice is dropped.
    menu.showMenuAsync(options, [view = juce::Component::SafePointer<CurveView>(this)](int result) {
        if (view == nullptr || result <= 0)
            return;
        view->layers.scaleDb = result;
        view->layersChanged();
    });
}

}  // namespace ui
