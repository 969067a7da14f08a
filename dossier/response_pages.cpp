/*
 * Draws the response graphs, stacked down portrait pages, with a title, legend, grid, curves and
 * subtitle for each. curvePages computes a graph's curves first, because the scale depends on
 * them, then lays out the legend to learn the height before deciding on a page break. The curves
 * sit in one flat list, family by family, and are drawn in that same order. The running y passes
 * from the caption to each graph and on to the next one.
 */
#include "dossier/dossier_pages.h"
#include "dossier/graph_plan.h"
#include "dossier/graph_plot.h"
#include "dossier/number_text.h"
#include "sim/curve.h"

namespace qrn {

namespace {

// Equal steps of 0.175, the strengths a family of exactly five curves gets in the plot.
constexpr double kStrengths[] = {0.3, 0.475, 0.65, 0.825, 1.0};

// One legend entry; width includes the swatches and the gap after the text.
struct CurveItem {
    std::string text;
    Rgb hue;
    double width = 0.0;
};

// Fills rows from left to right and starts a new one when the next entry would pass the right
// margin. The hue comes from the family's index, which must match the index used for its curves.
// Needs an open page, for its width and for measuring.
std::vector<std::vector<CurveItem>> legendRows(Pdf& pdf, const GraphPlan& graph)
{
    const double room = pdf.pageWidth - 112;
    std::vector<std::vector<CurveItem>> rows;
    double used = 0.0;
    for (std::size_t s = 0; s < graph.series.size(); ++s) {
        const SeriesPlan& family = graph.series[s];
        CurveItem item;
        item.text = family.range.empty() ? family.label : family.label + "  (" + family.range + ")";
        item.hue = hueOf(s);
        // 38 is the 22 points before the text plus 16 of white after it.
        item.width = pdf.width(kFontTypewriter, 8.5, item.text) + 38;
        if (rows.empty() || (!rows.back().empty() && used + item.width > room)) {
            rows.emplace_back();
            used = 0.0;
        }
        rows.back().push_back(std::move(item));
        used += item.width;
    }
    return rows;
}

// Moves y down by 12 for each row, so the caller continues below the legend.
void drawLegend(Pdf& pdf, const std::vector<std::vector<CurveItem>>& rows, double& y)
{
    const double ph = pdf.pageHeight;
    for (const std::vector<CurveItem>& row : rows) {
        double x = 56;
        for (const CurveItem& item : row) {
            // Five swatches from pale to full: the family's curves in plotting order.
            for (std::size_t i = 0; i < std::size(kStrengths); ++i) {
                const Rgb c = shade(item.hue, kStrengths[i]);
                HPDF_Page_SetRGBFill(pdf.page, static_cast<HPDF_REAL>(c.r), static_cast<HPDF_REAL>(c.g),
                                     static_cast<HPDF_REAL>(c.b));
                // The rectangle is given by its lower left corner, which lies on the text's
                // baseline. The fifth swatch ends at 4 * 3.4 + 3 = 16.6, short of the text at 22.
                HPDF_Page_Rectangle(pdf.page, static_cast<HPDF_REAL>(x + 3.4 * static_cast<double>(i)),
                                    static_cast<HPDF_REAL>(ph - (y + 10)), 3, 7);
                HPDF_Page_Fill(pdf.page);
            }
            pdf.colourText(kFontTypewriter, 8.5, x + 22, y + 10, item.text, -1, item.hue.r, item.hue.g, item.hue.b);
            x += item.width;
        }
        y += 12;
    }
}

}  // namespace

void curvePages(Pdf& pdf, DossierContext& dossier)
{
    const std::vector<GraphPlan> graphs = planGraphs(dossier.schematic, dossier.setup, dossier.texts,
                                                     dossier.input.decimal);
    // The vertical centre is the input gain with its sign turned: a gain of 20 dB centres the
    // graph on -20 dB.
    const double centre = -dossier.input.gainDb;
    const char decimal = dossier.input.decimal;

    double y = 56;
    for (std::size_t g = 0; g < graphs.size(); ++g) {
        const GraphPlan& graph = graphs[g];
        // The responses come first, in plotting order: a boost or a cut beyond the chosen scale
        // widens this graph's.
        std::vector<Curve> responses;
        for (const SeriesPlan& family : graph.series)
            for (const Setup& setup : family.setups)
                responses.push_back(curve(dossier.schematic, setup, curveFrequencies()));
        const GraphScale scale = graphScale(centre, dossier.input.scaleDb, responses);

        // The first page is opened here, so a plan without graphs adds no page and no tag.
        if (g == 0) {
            pdf.newPage(false);
            dossier.result.pageTags.push_back("courbes");
            const double w = pdf.pageWidth;
            pdf.text(kFontTypewriterBold, 16, 56, 72, dossier.texts("dossier.curves"), -1, 0, 0);
            pdf.rule(0.8, 0, 56, w - 56, 80);
            // The centre as the scale's labels write it.
            const std::vector<std::string> caption = pdf.wrap(
                kFontTypewriter, 8.5,
                dossier.texts("dossier.curves.caption", numberText(centre, scale.decimals, decimal)), w - 112);
            for (std::size_t k = 0; k < caption.size(); ++k)
                pdf.text(kFontTypewriter, 8.5, 56, 96 + 11.0 * static_cast<double>(k), caption[k], -1, 0.3, 0);
            y = 96 + 11.0 * static_cast<double>(caption.size()) + 8;
        }
        // Measured before the break test, which needs the number of rows. The rows stay valid
        // after a break because both pages are portrait A4.
        std::vector<std::vector<CurveItem>> rows = legendRows(pdf, graph);
        // 224 is the height below y apart from the legend, with a one-line title: 14 + 2 for the
        // title, 10 above the box, 150 for the box and 48 after it. The first graph is not tested,
        // as it has just opened its page.
        if (g > 0 && y + 12.0 * static_cast<double>(rows.size()) + 224 > pdf.pageHeight - 54) {
            pdf.newPage(false);
            dossier.result.pageTags.push_back("courbes (suite)");
            y = 56;
        }
        const double w = pdf.pageWidth;

        const std::vector<std::string> title = pdf.wrap(kFontTypewriterBold, 11, graph.title, w - 112);
        for (std::size_t k = 0; k < title.size(); ++k)
            pdf.text(kFontTypewriterBold, 11, 56, y + 10 + 14.0 * static_cast<double>(k), title[k], -1, 0, 0);
        y += 14.0 * static_cast<double>(title.size()) + 2;

        drawLegend(pdf, rows, y);

        // Starting at 90 with a width of w - 146, the box ends at the right margin, w - 56.
        const Graph box{90, y + 10, w - 146, 150, scale};
        drawGrid(pdf, box, decimal, dossier.texts);
        ++dossier.result.graphCount;

        // Runs on across the families; the loops must visit them in the order in which the
        // responses were computed.
        std::size_t next = 0;
        for (std::size_t s = 0; s < graph.series.size(); ++s) {
            const std::size_t n = graph.series[s].setups.size();
            for (std::size_t j = 0; j < n; ++j) {
                // Three curves get 0.3, 0.65 and 1.0. A single curve takes full strength, which
                // also avoids dividing by n - 1 = 0. The last curve of a family is drawn thicker.
                const double t = n >= 2 ? 0.3 + 0.7 * static_cast<double>(j) / static_cast<double>(n - 1) : 1.0;
                drawCurve(pdf, box, responses[next++], shade(hueOf(s), t), j + 1 == n ? 1.1 : 0.8);
                ++dossier.result.curveCount;
            }
        }

        const double bottom = box.y + box.h;
        pdf.text(kFontTypewriter, 8, 90, bottom + 30, graph.subtitle, -1, 0.3, 0);
        y = bottom + 48;
    }
}

}  // namespace qrn
