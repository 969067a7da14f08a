/*
 * Turns top-down layout coordinates into libharu calls and keeps a copy of the page's font, size
 * and character spacing to skip repeated operators. text and colourText differ only in the fill
 * they hand to show, which sets the style, aligns and draws. Drawing and measuring both pass the
 * text through shown, so a width refers to the characters that are really printed. wrap and
 * shortenToFit build on width, which itself changes the style of the current page. A page must
 * therefore be opened with newPage before anything is drawn or measured.
 */
#include "dossier/pdf_frame.h"

#include "dossier/ttf_memory.h"

#include <algorithm>
#include <cmath>

namespace qrn {

namespace {

// Sizes and spacings closer than this count as unchanged.
constexpr double kSame = 1e-9;

// The line feed is absent because wrap splits on it beforehand. A no-break space is not matched
// either, so it holds its words together.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

void Pdf::newPage(bool isLandscape)
{
    page = HPDF_AddPage(doc);
    HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_A4, isLandscape ? HPDF_PAGE_LANDSCAPE : HPDF_PAGE_PORTRAIT);
    pageWidth = HPDF_Page_GetWidth(page);
    pageHeight = HPDF_Page_GetHeight(page);
    pages.push_back(page);
    landscape.push_back(isLandscape);
    // A new libharu page starts without a font and with spacing 0. Index -1 matches no slot and
    // forces the font out at the next use, whatever size is remembered; a stale index would leave
    // the page without one.
    fontIndex = -1;
    charSpace = 0.0;
    HPDF_Page_SetLineCap(page, HPDF_ROUND_END);
    HPDF_Page_SetLineJoin(page, HPDF_ROUND_JOIN);
}

// The font is used directly as an index into fonts, so it must be a valid slot.
void Pdf::setFont(int font, double size)
{
    if (font != fontIndex || std::fabs(size - fontSize) > kSame) {
        HPDF_Page_SetFontAndSize(page, fonts[static_cast<std::size_t>(font)], static_cast<HPDF_REAL>(size));
        fontIndex = font;
        fontSize = size;
    }
}

void Pdf::text(int font, double size, double x, double y, const std::string& text, int align, double gray,
               double spacing)
{
    if (text.empty())
        return;
    show(font, size, x, y, text, align, spacing,
         [this, gray] { HPDF_Page_SetGrayFill(page, static_cast<HPDF_REAL>(gray)); });
}

void Pdf::colourText(int font, double size, double x, double y, const std::string& text, int align, double red,
                     double green, double blue)
{
    if (text.empty())
        return;
    // The colours are captured by value; show runs the fill once the style is set.
    show(font, size, x, y, text, align, 0.0, [=, this] {
        HPDF_Page_SetRGBFill(page, static_cast<HPDF_REAL>(red), static_cast<HPDF_REAL>(green),
                             static_cast<HPDF_REAL>(blue));
    });
}

template <typename Fill>
void Pdf::show(int font, double size, double x, double y, const std::string& text, int align, double spacing, Fill fill)
{
    const std::string drawnText = shown(font, text);
    setFont(font, size);
    // Must precede the measurement below, because libharu's text width includes the current
    // character spacing.
    if (std::fabs(spacing - charSpace) > kSame) {
        HPDF_Page_SetCharSpace(page, static_cast<HPDF_REAL>(spacing));
        charSpace = spacing;
    }
    const double w = HPDF_Page_TextWidth(page, drawnText.c_str());
    // With x = 262 and a width of 10, align 1 starts the text at 252 and align 0 at 257.
    if (align > 0)
        x -= w;
    else if (align == 0)
        x -= w / 2.0;
    // Set for every line and not remembered: drawLegend changes the fill directly on the page, so
    // a remembered colour could be out of date.
    fill();
    if (drawn != nullptr) {
        const auto at = static_cast<std::size_t>(std::find(pages.begin(), pages.end(), page) - pages.begin());
        drawn->push_back({at, drawnText});
    }
    HPDF_Page_BeginText(page);
    HPDF_Page_TextOut(page, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(pageHeight - y), drawnText.c_str());
    HPDF_Page_EndText(page);
}

double Pdf::width(int font, double size, const std::string& text)
{
    if (text.empty())
        return 0.0;
    setFont(font, size);
    // Spacing left by an earlier line would widen the result. The next spaced line sets its own
    // again.
    if (std::fabs(charSpace) > kSame) {
        HPDF_Page_SetCharSpace(page, 0);
        charSpace = 0.0;
    }
    return HPDF_Page_TextWidth(page, shown(font, text).c_str());
}

std::vector<std::string> Pdf::wrap(int font, double size, const std::string& text, double maxWidth)
{
    std::vector<std::string> lines;
    if (text.empty())
        return lines;
    std::size_t start = 0;
    // One pass per paragraph. A text ending in a line feed gives a last empty line: start then
    // equals the text's size, which substr accepts.
    for (;;) {
        const std::size_t end = text.find('\n', start);
        const std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string line;
        std::size_t i = 0;
        while (i < paragraph.size()) {
            while (i < paragraph.size() && isSpace(paragraph[i])) ++i;
            std::size_t j = i;
            while (j < paragraph.size() && !isSpace(paragraph[j])) ++j;
            // Only white space was left at the end of the paragraph.
            if (j == i)
                break;
            const std::string word = paragraph.substr(i, j - i);
            i = j;
            // Words are rejoined with one space, so runs of white space shrink. The test for an
            // empty line lets an overlong word through whole.
            const std::string candidate = line.empty() ? word : line + " " + word;
            if (!line.empty() && width(font, size, candidate) > maxWidth) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
        }
        lines.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

std::string Pdf::adapt(int font, std::string text)
{
    // The monospaced families draw the ohm sign; Jost and Courier Prime have the Greek letter.
    if (font == kFontMono || font == kFontMonoMedium)
        text = replaceAll(std::move(text), "\u03A9", "\u2126");
    else
        text = replaceAll(std::move(text), "\u2126", "\u03A9");
    return replaceAll(std::move(text), "\u202F", "\u00A0");
}

// Decodes the UTF-8 by hand to ask the font about one code point at a time. Without a loaded font
// there is nothing to ask, and the adapted text is returned as it is.
std::string Pdf::shown(int font, const std::string& text) const
{
    std::string adapted = adapt(font, text);
    const HPDF_Font f = fonts[static_cast<std::size_t>(font)];
    if (f == nullptr)
        return adapted;
    const char* substitute = QRN_HPDF_HasGlyph(f, 0xFFFD) ? "\uFFFD" : "?";
    std::string out;
    out.reserve(adapted.size());
    for (std::size_t i = 0; i < adapted.size();) {
        const auto lead = static_cast<unsigned char>(adapted[i]);
        // The lead byte gives the sequence length; 0 marks a stray continuation byte. For C3 A9, n
        // is 2 and code starts at 3, then becomes (3 << 6) | 0x29 = 0xE9.
        const std::size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        unsigned long code = n == 1 ? lead : n == 2 ? (lead & 0x1Fu) : n == 3 ? (lead & 0x0Fu) : (lead & 0x07u);
        bool whole = n != 0 && i + n <= adapted.size();
        for (std::size_t k = 1; whole && k < n; ++k) {
            const auto c = static_cast<unsigned char>(adapted[i + k]);
            whole = (c & 0xC0) == 0x80;
            code = (code << 6) | (c & 0x3Fu);
        }
        if (whole && QRN_HPDF_HasGlyph(f, code))
            out.append(adapted, i, n);
        else
            out += substitute;
        // A broken sequence gives one substitute for its lead byte; what follows is read afresh.
        i += whole ? n : 1;
    }
    return out;
}

// Needs to run outside a text object, which holds because show closes its own before returning.
void Pdf::rule(double lineWidth, double gray, double x1, double x2, double y)
{
    HPDF_Page_SetLineWidth(page, static_cast<HPDF_REAL>(lineWidth));
    HPDF_Page_SetGrayStroke(page, static_cast<HPDF_REAL>(gray));
    HPDF_Page_MoveTo(page, static_cast<HPDF_REAL>(x1), static_cast<HPDF_REAL>(pageHeight - y));
    HPDF_Page_LineTo(page, static_cast<HPDF_REAL>(x2), static_cast<HPDF_REAL>(pageHeight - y));
    HPDF_Page_Stroke(page);
}

std::string shortenToFit(Pdf& pdf, int font, double size, std::string text, double room)
{
    if (text.size() < 4 || pdf.width(font, size, text) <= room)
        return text;
    // Cutting goes on until the cut text fits together with its ellipsis: stopping as soon as the
    // bare cut text fits would, in a monospaced font, always end without the ellipsis.
    while (!text.empty()) {
        while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
        // The continuation bytes are gone, so this removes the lead byte or a plain ASCII
        // character. If even the ellipsis is too wide, the text empties and the ellipsis is
        // returned alone.
        if (!text.empty())
            text.pop_back();
        if (pdf.width(font, size, text + "\u2026") <= room)
            break;
    }
    return text + "\u2026";
}

void Pdf::onError(HPDF_STATUS errorNo, HPDF_STATUS detailNo, void* userData)
{
    auto* pdf = static_cast<Pdf*>(userData);
    // Number and detail are stored together, so they describe the same error.
    if (pdf != nullptr && pdf->errorNo == 0) {
        pdf->errorNo = errorNo;
        pdf->errorDetail = detailNo;
    }
}

}  // namespace qrn
