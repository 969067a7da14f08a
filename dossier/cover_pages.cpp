#include <algorithm>
#include <cmath>

#include "dossier/dossier_pages.h"
#include "dossier/logo_path.h"
#include "picture/picture.h"

namespace qrn {

namespace {

constexpr const char* kDash = "\u2014";

HPDF_REAL pdfReal(double v) { return static_cast<HPDF_REAL>(v); }

// The maker's logo, 62 points high at the top left; returns where the heading column starts.
double drawLogo(Pdf& pdf, const std::string& svg)
{
    SvgPath path;
    if (!parseLogo(svg, path) || !(path.height > 0.0) || !(path.width >= 0.0))
        return 56.0;
    const double s = 62.0 / path.height;
    const double h = pdf.pageHeight;
    auto px = [&](const SvgPoint& p) { return pdfReal(56.0 + (p.x + path.dx) * s); };
    auto py = [&](const SvgPoint& p) { return pdfReal(h - (56.0 + (p.y + path.dy) * s)); };
    HPDF_Page_SetGrayFill(pdf.page, 0);
    for (const SvgCommand& c : path.commands) {
        switch (c.op) {
        case 'M': HPDF_Page_MoveTo(pdf.page, px(c.p1), py(c.p1)); break;
        case 'L': HPDF_Page_LineTo(pdf.page, px(c.p1), py(c.p1)); break;
        case 'C': HPDF_Page_CurveTo(pdf.page, px(c.p1), py(c.p1), px(c.p2), py(c.p2), px(c.p3), py(c.p3)); break;
        default: HPDF_Page_ClosePath(pdf.page); break;
        }
    }
    HPDF_Page_Fill(pdf.page);
    return 56.0 + s * path.width + 16.0;
}

// A cover field: its label over at most two lines of value. Returns the lines the value needs,
// 3 standing for more than two, so that a long site pushes the rows below it down.
int field(Pdf& pdf, double x, double y, double w, const std::string& label, const std::string& value)
{
    pdf.text(kFontSans, 8.5, x, y, label, -1, 0.45, 0.6);
    const std::vector<std::string> lines = pdf.wrap(kFontSans, 12.5, value.empty() ? kDash : value, w - 12);
    if (!lines.empty())
        pdf.text(kFontSans, 12.5, x, y + 17, lines[0], -1, 0, 0);
    if (lines.size() > 1)
        pdf.text(kFontSans, 12.5, x, y + 32, lines[1], -1, 0, 0);
    return static_cast<int>(std::min<std::size_t>(lines.size(), 3));
}

// Schematic line widths in grid units, by role.
double polylineBase(int role)
{
    switch (role) {
    case Prim::Blade: return 0.15;
    case Prim::TitleRule: return 0.06;
    case Prim::LinkDash: return 0.08;
    default: return 0.11;
    }
}

double roleGray(int role)
{
    switch (role) {
    case Prim::TerminalLabel:
    case Prim::PositionNumber:
    case Prim::TitleFieldLabel:
    case Prim::TitleProduct: return 0.4;
    default: return 0.0;
    }
}

// Where a grid point lands on the page, in top-down points.
struct Fit {
    double k = 0.0;
    double ox = 0.0;
    double oy = 0.0;
    double x0 = 0.0;
    double y0 = 0.0;

    double x(double gx) const { return ox + (gx - x0) * k; }
    double y(double gy) const { return oy + (gy - y0) * k; }
};

// A dashed polyline. libharu 2.3 takes whole-point dash lengths of 1 to 100, too coarse for a
// dash of 0.6 grid units on a small drawing, so the line is stroked in a frame scaled up by m,
// where whole units are 1/m point.
void dashedPolyline(Pdf& pdf, const Fit& fit, const Prim& prim, double lineWidth, double gray)
{
    const double on = 0.6 * fit.k;
    const double off = 0.5 * fit.k;
    const double m = std::min(10.0, 100.0 / std::max(on, off));
    const HPDF_UINT16 pattern[2] = {
        static_cast<HPDF_UINT16>(std::clamp(std::lround(on * m), 1L, 100L)),
        static_cast<HPDF_UINT16>(std::clamp(std::lround(off * m), 1L, 100L)),
    };
    HPDF_Page page = pdf.page;
    HPDF_Page_GSave(page);
    HPDF_Page_Concat(page, pdfReal(1.0 / m), 0, 0, pdfReal(1.0 / m), 0, 0);
    HPDF_Page_SetLineWidth(page, pdfReal(lineWidth * m));
    HPDF_Page_SetGrayStroke(page, pdfReal(gray));
    HPDF_Page_SetDash(page, pattern, 2, 0);
    for (std::size_t i = 0; i < prim.points.size(); ++i) {
        const HPDF_REAL x = pdfReal(fit.x(prim.points[i].x) * m);
        const HPDF_REAL y = pdfReal((pdf.pageHeight - fit.y(prim.points[i].y)) * m);
        if (i == 0)
            HPDF_Page_MoveTo(page, x, y);
        else
            HPDF_Page_LineTo(page, x, y);
    }
    HPDF_Page_Stroke(page);
    // Restoring the graphics state drops the dash pattern along with the scaled frame.
    HPDF_Page_GRestore(page);
}

void drawPrim(Pdf& pdf, const Fit& fit, const Prim& prim)
{
    HPDF_Page page = pdf.page;
    const double h = pdf.pageHeight;
    const double k = fit.k;
    const double gray = roleGray(prim.role);
    switch (prim.kind) {
    case Prim::Polyline: {
        if (prim.points.size() < 2)
            return;
        const double lineWidth = std::max(k * polylineBase(prim.role), 0.3);
        if (prim.dashed) {
            dashedPolyline(pdf, fit, prim, lineWidth, gray);
            return;
        }
        HPDF_Page_SetLineWidth(page, pdfReal(lineWidth));
        HPDF_Page_SetGrayStroke(page, pdfReal(gray));
        HPDF_Page_MoveTo(page, pdfReal(fit.x(prim.points[0].x)), pdfReal(h - fit.y(prim.points[0].y)));
        for (std::size_t i = 1; i < prim.points.size(); ++i)
            HPDF_Page_LineTo(page, pdfReal(fit.x(prim.points[i].x)), pdfReal(h - fit.y(prim.points[i].y)));
        HPDF_Page_Stroke(page);
        return;
    }
    case Prim::Polygon: {
        if (prim.points.size() < 3)
            return;
        HPDF_Page_SetGrayFill(page, pdfReal(gray));
        HPDF_Page_MoveTo(page, pdfReal(fit.x(prim.points[0].x)), pdfReal(h - fit.y(prim.points[0].y)));
        for (std::size_t i = 1; i < prim.points.size(); ++i)
            HPDF_Page_LineTo(page, pdfReal(fit.x(prim.points[i].x)), pdfReal(h - fit.y(prim.points[i].y)));
        HPDF_Page_ClosePath(page);
        HPDF_Page_Fill(page);
        return;
    }
    case Prim::Circle:
        HPDF_Page_SetLineWidth(page, pdfReal(std::max(0.11 * k, 0.3)));
        HPDF_Page_SetGrayStroke(page, pdfReal(gray));
        HPDF_Page_SetGrayFill(page, pdfReal(prim.filled ? gray : 1.0));
        HPDF_Page_Circle(page, pdfReal(fit.x(prim.centre.x)), pdfReal(h - fit.y(prim.centre.y)),
                         pdfReal(prim.radius * k));
        HPDF_Page_FillStroke(page);
        return;
    case Prim::Rect: {
        HPDF_Page_SetLineWidth(page, pdfReal(std::max(0.08 * k, 0.3)));
        HPDF_Page_SetGrayStroke(page, pdfReal(gray));
        const double left = fit.x(prim.box.x0);
        const double bottom = fit.y(prim.box.y1);
        HPDF_Page_Rectangle(page, pdfReal(left), pdfReal(h - bottom), pdfReal(fit.x(prim.box.x1) - left),
                            pdfReal(bottom - fit.y(prim.box.y0)));
        HPDF_Page_Stroke(page);
        return;
    }
    case Prim::Text: {
        // The picture estimates text widths the same way for the view and the dossier, so every
        // text starts at its box's left edge whatever its alignment.
        const int font = prim.role == Prim::RefText || prim.bold ? kFontMonoMedium : kFontMono;
        const double size = prim.size * k;
        const double middle = fit.y((prim.box.y0 + prim.box.y1) / 2.0);
        pdf.text(font, size, fit.x(prim.box.x0), middle + 0.35 * size, prim.text, -1, gray, 0);
        return;
    }
    default: return;
    }
}

}  // namespace

void coverPage(Pdf& pdf, DossierContext& dossier)
{
    const DossierInput& in = dossier.input;
    const Texts& texts = dossier.texts;
    pdf.newPage(false);
    dossier.result.pageTags.push_back("garde");
    const double w = pdf.pageWidth;

    const double column = drawLogo(pdf, in.logoSvg);
    pdf.text(kFontSansMedium, 15, column, 86, "QUARNEL", -1, 0, 3);
    pdf.text(kFontSans, 10.5, column, 104, "ORVELL", -1, 0, 2.6);
    pdf.text(kFontSans, 10, w - 56, 86, texts("dossier.document"), 1, 0.35, 1.2);
    pdf.text(kFontSans, 9, w - 56, 102, in.product, 1, 0.5, 0);
    pdf.rule(0.8, 0, 56, w - 56, 136);

    const std::vector<std::string> title = pdf.wrap(kFontSansMedium, 26, dossier.footerTitle, w - 112);
    for (std::size_t k = 0; k < title.size(); ++k)
        pdf.text(kFontSansMedium, 26, 56, 230 + 33.0 * static_cast<double>(k), title[k], -1, 0, 0);
    double y = 230 + 33.0 * static_cast<double>(title.size()) + 8;

    for (const std::string& line : pdf.wrap(kFontSans, 13, in.titleBlock.description, w - 112)) {
        pdf.text(kFontSans, 13, 56, y, line, -1, 0.25, 0);
        y += 18;
    }

    const double t = std::max(470.0, y + 30);
    pdf.rule(0.4, 0.6, 56, w - 56, t - 18);
    const double c = (w - 112) / 2;
    const TitleBlockText& labels = in.titleText;
    field(pdf, 56, t, c, labels.authorLabel, in.titleBlock.author);
    field(pdf, 56 + c, t, c, labels.companyLabel, in.titleBlock.company);
    const int siteLines = field(pdf, 56, t + 50, 2 * c, labels.siteLabel, in.titleBlock.site);
    const double t3 = t + 50 + (siteLines - 1) * 15.0 + 50;
    field(pdf, 56, t3, c, labels.schematicLabel, dossier.schematic.name);
    field(pdf, 56 + c, t3, c, labels.revisionLabel, dossier.revision);
    field(pdf, 56, t3 + 50, c, labels.createdLabel, labels.created);
    field(pdf, 56 + c, t3 + 50, c, labels.revisedLabel, labels.revised);
    field(pdf, 56, t3 + 100, 2 * c, texts("dossier.sourceLoad"), dossier.sourceLoad);
}

void schematicPage(Pdf& pdf, DossierContext& dossier)
{
    const DossierInput& in = dossier.input;
    PictureOptions options;
    options.inputLabel = dossier.texts("dossier.input");
    options.outputLabel = dossier.texts("dossier.output");
    options.decimalMark = in.decimal;
    options.widthTest = false;
    options.titleBlock = in.titleText;
    options.titleBlock.show = true;
    // The title cell shows what the cover and the footers show: without a title of the user's, the
    // circuit's name, never an empty cell.
    if (options.titleBlock.title.empty())
        options.titleBlock.title = dossier.footerTitle;
    options.titleBlock.schematic = dossier.schematic.name;
    options.titleBlock.product = in.product;
    options.symbolScale = 1.3;
    options.labelSize = 1.0;
    options.dossier = true;
    // Nothing is dimmed: the dossier mode draws what any switch variant uses.
    const Picture picture = buildPicture(dossier.schematic, dossier.setup, {}, options);

    const double gw = picture.bounds.x1 - picture.bounds.x0;
    const double gh = picture.bounds.y1 - picture.bounds.y0;
    pdf.newPage(gw >= gh);
    dossier.result.pageTags.push_back("schema");

    const double pw = pdf.pageWidth;
    const double ph = pdf.pageHeight;
    Fit fit;
    fit.k = std::min((pw - 56) / gw, (ph - 76) / gh);
    // A description without drawing has nothing to fit: its page stays empty but for the footer.
    if (!std::isfinite(fit.k) || !(fit.k > 0.0))
        return;
    fit.ox = (pw - gw * fit.k) / 2;
    fit.oy = 28 + (ph - 76 - gh * fit.k) / 2;
    fit.x0 = picture.bounds.x0;
    fit.y0 = picture.bounds.y0;
    for (const Prim& prim : picture.prims) drawPrim(pdf, fit, prim);
}

}  // namespace qrn
