/*
 * Draws one response graph on a PDF page: the grid with its labels and frame, and curves over it.
 * Positions are worked out top-down in points and turned to PDF's bottom-up axis by subtracting
 * from the page height at each direct libharu call. The grid and the curves share the mapping of
 * xOf and yOf, so a curve reads correctly against the lines. The grid leaves its line width and
 * grey set on the page, while a curve restores the state it found.
 */
#include "dossier/graph_plot.h"

#include <algorithm>
#include <cmath>

#include "dossier/number_text.h"

namespace qrn {

namespace {

HPDF_REAL real(double v) { return static_cast<HPDF_REAL>(v); }

struct FrequencyLine {
    double hz;
    const char* label;
};

constexpr FrequencyLine kFrequencyLines[] = {
    {20, "20"},   {50, "50"},   {100, "100"}, {200, "200"},   {500, "500"},
    {1000, "1k"}, {2000, "2k"}, {5000, "5k"}, {10000, "10k"}, {20000, "20k"},
};

}  // namespace

// The box spans three decades, hence log(1000): 200 Hz lies log(10) / log(1000) = 1/3 of the way
// across. Nothing is clamped, so 19 Hz falls just left of the box.
double Graph::xOf(double hz) const { return x + w * std::log(hz / 20.0) / std::log(1000.0); }

// With centre 0 and half range 12, +6 dB lies at h * (12 - 6) / 24, a quarter of the way down. The
// half range must not be zero.
double Graph::yOf(double db) const
{
    return y + h * ((scale.centreDb + scale.halfRangeDb) - db) / (2.0 * scale.halfRangeDb);
}

Rgb shade(Rgb hue, double strength)
{
    return {1.0 - strength * (1.0 - hue.r), 1.0 - strength * (1.0 - hue.g), 1.0 - strength * (1.0 - hue.b)};
}

const Rgb& hueOf(std::size_t index) { return kHues[index % kHues.size()]; }

void drawGrid(Pdf& pdf, const Graph& graph, char decimal, const Texts& texts)
{
    HPDF_Page page = pdf.page;
    const double ph = pdf.pageHeight;
    const double bottom = graph.y + graph.h;

    for (const FrequencyLine& line : kFrequencyLines) {
        const double x = graph.xOf(line.hz);
        HPDF_Page_SetLineWidth(page, 0.3f);
        HPDF_Page_SetGrayStroke(page, 0.82f);
        HPDF_Page_MoveTo(page, real(x), real(ph - graph.y));
        HPDF_Page_LineTo(page, real(x), real(ph - bottom));
        HPDF_Page_Stroke(page);
        pdf.text(kFontTypewriter, 7.5, x, bottom + 10, line.label, 0, 0.35, 0);
    }

    const GraphScale& scale = graph.scale;
    for (const double v : scale.steps) {
        const bool middle = std::fabs(v) < 1e-9;
        const double y = graph.yOf(scale.centreDb + v);
        pdf.rule(middle ? 0.6 : 0.3, middle ? 0.55 : 0.82, graph.x, graph.x + graph.w, y);
        pdf.text(kFontTypewriter, 7.5, graph.x - 5, y + 2.6, numberText(scale.centreDb + v, scale.decimals, decimal), 1,
                 0.35, 0);
    }

    pdf.text(kFontTypewriter, 7.5, graph.x - 12, bottom + 10, texts("dossier.unit.db"), 1, 0.35, 0);
    pdf.text(kFontTypewriter, 7.5, graph.x + graph.w, bottom + 20, texts("dossier.unit.hz"), 1, 0.35, 0);

    HPDF_Page_SetLineWidth(page, 0.6f);
    HPDF_Page_SetGrayStroke(page, 0.25f);
    // PDF rectangles start at their lower left corner, hence the flipped bottom edge. Stroked
    // last, the frame covers the ends of the grid lines.
    HPDF_Page_Rectangle(page, real(graph.x), real(ph - bottom), real(graph.w), real(graph.h));
    HPDF_Page_Stroke(page);
}

void drawCurve(Pdf& pdf, const Graph& graph, const Curve& curve, Rgb colour, double lineWidth)
{
    if (!curve.ok)
        return;
    HPDF_Page page = pdf.page;
    const double ph = pdf.pageHeight;
    // A clip can't be widened again within the same graphics state, so the save and restore pair
    // keeps it from cutting off later drawing.
    HPDF_Page_GSave(page);
    HPDF_Page_Rectangle(page, real(graph.x), real(ph - (graph.y + graph.h)), real(graph.w), real(graph.h));
    HPDF_Page_Clip(page);
    HPDF_Page_EndPath(page);
    HPDF_Page_SetLineWidth(page, real(lineWidth));
    HPDF_Page_SetRGBStroke(page, real(colour.r), real(colour.g), real(colour.b));
    bool started = false;
    const std::size_t n = std::min(curve.frequencies.size(), curve.magnitudes.size());
    for (std::size_t i = 0; i < n; ++i) {
        const double f = curve.frequencies[i];
        // The margin past 20 Hz and 20 kHz lets the clip cut the curve at the box edges. Written
        // as a negation, the test also drops a NaN frequency.
        if (!(f >= 19.0 && f <= 21000.0))
            continue;
        const double x = graph.xOf(f);
        // A not-a-number level lands on the bottom edge's hold, like a zero response.
        double y = graph.yOf(curve.magnitudes[i]);
        y = std::isnan(y) ? graph.y + graph.h + 50.0 : std::clamp(y, graph.y - 50.0, graph.y + graph.h + 50.0);
        if (!started)
            HPDF_Page_MoveTo(page, real(x), real(ph - y));
        else
            HPDF_Page_LineTo(page, real(x), real(ph - y));
        started = true;
    }
    // A path with no point would be an empty stroke, which libharu refuses outside a path.
    if (started)
        HPDF_Page_Stroke(page);
    HPDF_Page_GRestore(page);
}

double levelAtKilohertz(const Curve& curve)
{
    const std::vector<double>& f = curve.frequencies;
    const std::vector<double>& m = curve.magnitudes;
    const std::size_t n = std::min(f.size(), m.size());
    if (n < 2)
        return 0.0;
    // Needs ascending frequencies. With -2 dB at 500 Hz and -4 dB at 2000 Hz, log(2) / log(4) =
    // 0.5 gives -3 dB.
    for (std::size_t i = 1; i < n; ++i)
        if (f[i] >= 1000.0)
            return m[i - 1] + (m[i] - m[i - 1]) * std::log(1000.0 / f[i - 1]) / std::log(f[i] / f[i - 1]);
    return m[n - 1];
}

}  // namespace qrn
