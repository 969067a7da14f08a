/*
 * Draws the bill of materials and, below it, the switch tables, on portrait pages of the dossier.
 * partsPages opens the first page and passes one Flow through both drawing functions, whose y is
 * the only layout position they share. The parts come first because they set that y, and the
 * switch section carries on from where they stop. Both functions compare the height they need with
 * the page bottom before drawing and open a continuation page when it is short. The part and table
 * counts go into the dossier's result on the way.
 */
#include <algorithm>
#include <charconv>

#include "dossier/dossier_pages.h"
#include "dossier/number_text.h"
#include "dossier/parts_list.h"
#include "dossier/switch_tables.h"

namespace qrn {

namespace {

// Rows stop 70 points above the bottom edge, leaving room for the footer.
constexpr double kBottomMargin = 70.0;
constexpr double kRowStep = 12.5;
// The least white between a text and the column to its right.
constexpr double kColumnGap = 12.0;

// The 16 characters hold the longest 32-bit int, 11 characters with its sign. to_chars writes no
// terminating null, so the string is built from the end pointer.
std::string count(int n)
{
    char buffer[16];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, n);
    return std::string(buffer, r.ptr);
}

// Whatever is not a resistor, pot or capacitor falls to the inductor heading, so a further kind in
// the rows needs its own case here.
const char* groupKey(int kind)
{
    switch (static_cast<Kind>(kind)) {
    case Kind::Resistor: return "dossier.kind.resistor";
    case Kind::Pot: return "dossier.kind.pot";
    case Kind::Capacitor: return "dossier.kind.capacitor";
    default: return "dossier.kind.inductor";
    }
}

// Holds references, so the Pdf and the context must outlive it. y is the baseline of the next
// line, measured down from the top of the page.
struct Flow {
    Pdf& pdf;
    DossierContext& dossier;
    double y = 0.0;

    // Read from the current page at each call: an A4 portrait page about 842 points high gives
    // about 772.
    double bottom() const { return pdf.pageHeight - kBottomMargin; }

    // A continuation page: portrait, column heads not repeated.
    void breakPage()
    {
        // The tag is pushed together with the page, which keeps pageTags in step with the pages.
        pdf.newPage(false);
        dossier.result.pageTags.push_back("composants (suite)");
        y = 56.0;
    }
};

void partsList(Flow& flow)
{
    Pdf& pdf = flow.pdf;
    DossierContext& d = flow.dossier;
    const double w = pdf.pageWidth;

    pdf.text(kFontTypewriterBold, 16, 56, 72, d.texts("dossier.parts"), -1, 0, 0);
    pdf.rule(0.8, 0, 56, w - 56, 80);

    // The qualified name reaches the function that builds the rows; unqualified, it would first
    // find the drawing function around it.
    const std::vector<PartRow> rows = qrn::partsList(d.schematic, d.setup, d.input.series, d.input.texts,
                                                     d.input.decimal);

    pdf.text(kFontTypewriterBold, 9.5, 56, 96, d.texts("dossier.parts.refs"), -1, 0, 0);
    pdf.text(kFontTypewriterBold, 9.5, 262, 96, d.texts("dossier.parts.qty"), 1, 0, 0);
    pdf.text(kFontTypewriterBold, 9.5, 278, 96, d.texts("dossier.parts.value"), -1, 0, 0);
    pdf.text(kFontTypewriterBold, 9.5, 438, 96, d.texts("dossier.parts.series"), -1, 0, 0);
    pdf.rule(0.5, 0, 56, w - 56, 101);

    flow.y = 114.0;
    int total = 0;
    // Rows arrive sorted by kind, so a kind that differs from the previous row's starts a group.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const PartRow& row = rows[r];
        if (r == 0 || row.kind != rows[r - 1].kind) {
            // 40 points cover the gap of 6, the heading's 15 and a one-line row's 12.5 + 6,
            // together 39.5, so such a row stays under its heading.
            if (flow.y + 40 > flow.bottom())
                flow.breakPage();
            if (r > 0)
                flow.y += 6;
            pdf.text(kFontTypewriterBold, 10, 56, flow.y, d.texts(groupKey(row.kind)), -1, 0, 0);
            flow.y += 15;
        }
        // Texts start at 64, 278 and 438; the wrap widths end them at 240, 428 and the right
        // margin, short of the next column.
        const std::vector<std::string> refs = pdf.wrap(kFontTypewriter, 9.5, row.refs, 176);
        const std::vector<std::string> value = pdf.wrap(kFontTypewriter, 9.5, row.value, 150);
        const std::vector<std::string> series = pdf.wrap(kFontTypewriter, 9.5, row.series, w - 56 - 438);
        // The tallest cell sets the row height: three lines need 3 * 12.5 + 6 = 43.5 points, and
        // the row moves as a whole if they are not there.
        const std::size_t n = std::max({refs.size(), value.size(), series.size()});
        if (flow.y + static_cast<double>(n) * kRowStep + 6 > flow.bottom())
            flow.breakPage();
        const int seriesFont = row.offSeries ? kFontTypewriterBold : kFontTypewriter;
        for (std::size_t k = 0; k < n; ++k) {
            if (k < refs.size())
                pdf.text(kFontTypewriter, 9.5, 64, flow.y, refs[k], -1, 0, 0);
            if (k == 0)
                pdf.text(kFontTypewriter, 9.5, 262, flow.y, count(static_cast<int>(row.members.size())), 1, 0, 0);
            if (k < value.size())
                pdf.text(kFontTypewriter, 9.5, 278, flow.y, value[k], -1, 0, 0);
            if (k < series.size())
                pdf.text(seriesFont, 9.5, 438, flow.y, series[k], -1, 0, 0);
            flow.y += kRowStep;
        }
        // y already stands on the next baseline, so the line falls 4 points below the row's last
        // text (12.5 - 8.5).
        pdf.rule(0.25, 0.75, 56, w - 56, flow.y - 8.5);
        flow.y += 2;
        // Counts components, not rows: a row with three designators adds 3.
        total += static_cast<int>(row.members.size());
    }
    pdf.text(kFontTypewriter, 9.5, 56, flow.y + 6, d.texts("dossier.parts.total", count(total)), -1, 0.3, 0);
    d.result.partCount = total;
}

void switchTables(Flow& flow)
{
    Pdf& pdf = flow.pdf;
    DossierContext& d = flow.dossier;
    const char mark = d.input.decimal;
    const std::string hz = d.texts("dossier.unit.hz");
    const std::string khz = d.texts("dossier.unit.khz");

    const std::vector<SwitchTable> tables = qrn::switchTables(d.schematic, d.setup, mark);

    double ys = flow.y + 34;
    // 114 is the 58 points down to the first entry plus 56, enough for a table of two rows (2 *
    // 12.5 + 30 = 55), so the heading does not stand alone above it.
    if (flow.y + 114 > flow.bottom()) {
        flow.breakPage();
        ys = 56;
    }
    const double w = pdf.pageWidth;
    pdf.text(kFontTypewriterBold, 13, 56, ys, d.texts("dossier.switches"), -1, 0, 0);
    pdf.rule(0.5, 0, 56, w - 56, ys + 6);

    flow.y = ys + 24;
    for (const SwitchTable& table : tables) {
        const std::string name = table.section + " \u2014 " + table.label;
        if (table.singlePosition && table.rows.size() == 1) {
            // A switch that can stand in one position only is a part fitted for good. Its sentence
            // names the parts and can be long: it wraps short of the frequency at the right.
            const SwitchRow& row = table.rows.front();
            const std::string frequency = frequencyText(row.frequency, mark, hz, khz);
            const double room = w - 56 - pdf.width(kFontTypewriter, 9.5, frequency) - kColumnGap - 56;
            const std::vector<std::string> lines = pdf.wrap(kFontTypewriterBold, 10,
                                                            d.texts("dossier.switches.fixed", name, row.parts), room);
            // The floor of 1 keeps the unsigned subtraction from wrapping when there are no lines.
            // Three lines give 25 extra points.
            const double extra = kRowStep * static_cast<double>(std::max<std::size_t>(lines.size(), 1) - 1);
            if (flow.y + 24 + extra > flow.bottom())
                flow.breakPage();
            for (std::size_t k = 0; k < lines.size(); ++k)
                pdf.text(kFontTypewriterBold, 10, 56, flow.y + kRowStep * static_cast<double>(k), lines[k], -1, 0, 0);
            pdf.text(kFontTypewriter, 9.5, w - 56, flow.y, frequency, 1, 0, 0);
            flow.y += 22 + extra;
        } else {
            // A table is never split over two pages.
            if (flow.y + static_cast<double>(table.rows.size()) * kRowStep + 30 > flow.bottom())
                flow.breakPage();
            pdf.text(kFontTypewriterBold, 10, 56, flow.y, name + " (" + table.refs + ")", -1, 0, 0);
            flow.y += 14;
            pdf.text(kFontTypewriter, 8.5, 64, flow.y, d.texts("dossier.switches.position"), -1, 0.4, 0);
            pdf.text(kFontTypewriter, 8.5, 126, flow.y, d.texts("dossier.switches.parts"), -1, 0.4, 0);
            pdf.text(kFontTypewriter, 8.5, w - 56, flow.y, d.texts("dossier.switches.freq"), 1, 0.4, 0);
            flow.y += 13;
            for (const SwitchRow& row : table.rows) {
                // Prints the running row number, not the switch position: if only positions 1 and
                // 3 are used, they show as 1 and 2.
                pdf.text(kFontTypewriter, 9.5, 78, flow.y, count(row.row), 1, 0, 0);
                pdf.text(kFontTypewriter, 9.5, 126, flow.y, row.parts, -1, 0, 0);
                pdf.text(kFontTypewriter, 9.5, w - 56, flow.y, frequencyText(row.frequency, mark, hz, khz), 1, 0, 0);
                flow.y += kRowStep;
            }
            flow.y += 10;
        }
        ++d.result.switchTableCount;
    }
}

}  // namespace

// The page must exist before the flow is used, since bottom() and the column widths read its size.
void partsPages(Pdf& pdf, DossierContext& dossier)
{
    pdf.newPage(false);
    dossier.result.pageTags.push_back("composants");
    Flow flow{pdf, dossier};
    partsList(flow);
    switchTables(flow);
}

}  // namespace qrn
