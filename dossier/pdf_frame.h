#pragma once

// The dossier's drawing frame over libharu, shared by the page writers: the document with its six
// fonts, the current page and its size, one-line text in top-down coordinates, measuring and
// wrapping, and the first error libharu reported. Layout numbers are points with y measured down
// from the page's top edge, baselines included; the frame turns y into libharu's height - y.
//
// The current font, size and character spacing are remembered per page, so that drawing many
// rows in one style issues the font and spacing operators once.

#include <array>
#include <string>
#include <vector>

#include <hpdf.h>

#include "dossier/dossier_input.h"
#include "dossier/texts.h"

namespace qrn {

// One line as it was drawn: its page (from 0) and its text after the font's substitutions. Kept
// only when a test asks for it, to compare with what a PDF reader extracts.
struct DrawnText {
    std::size_t page = 0;
    std::string text;
};

struct Pdf {
    HPDF_Doc doc = nullptr;
    HPDF_Page page = nullptr;
    // Of the current page, read back from libharu. Named apart from width(), the text measure.
    double pageWidth = 0.0;
    double pageHeight = 0.0;
    std::array<HPDF_Font, kDossierFonts> fonts{};
    std::vector<HPDF_Page> pages;
    std::vector<bool> landscape;
    HPDF_STATUS errorNo = 0;  // the first error libharu reported, 0 for none
    HPDF_STATUS errorDetail = 0;
    int fontIndex = -1;  // set on the current page, -1 for none
    double fontSize = 0.0;
    double charSpace = 0.0;
    std::vector<DrawnText>* drawn = nullptr;  // null unless a test reads the lines back

    // An A4 page, portrait or landscape, made current with round caps and joins.
    void newPage(bool landscape);

    // One line; align -1 starts at x, 0 centres on x, 1 ends at x. y is the baseline from the top,
    // gray the fill level (0 black). An empty text issues nothing.
    void text(int font, double size, double x, double y, const std::string& text, int align, double gray,
              double charSpace);

    // The same line filled in a colour (red, green, blue from 0 to 1), without spacing.
    void colourText(int font, double size, double x, double y, const std::string& text, int align, double red,
                    double green, double blue);

    // Width in points, measured at character spacing 0.
    double width(int font, double size, const std::string& text);

    // Lines no wider than maxWidth where words allow: paragraphs at line feeds (an empty one gives
    // an empty line), words at white space; a word wider than the width stays whole on its line.
    // An empty text gives no line.
    std::vector<std::string> wrap(int font, double size, const std::string& text, double maxWidth);

    // The text as the slot's font can show it: the monospaced slots draw the ohm sign U+2126, the
    // others the Greek capital omega U+03A9; a narrow no-break space becomes a no-break space.
    static std::string adapt(int font, std::string text);

    // The text as it is drawn and measured: adapted, then every character the slot's font has no
    // glyph for (and every broken UTF-8 sequence) replaced by a visible substitute, U+FFFD where
    // the font has it, else "?". A missing glyph would otherwise print as nothing at all.
    std::string shown(int font, const std::string& text) const;

    // A horizontal line from x1 to x2 at y.
    void rule(double lineWidth, double gray, double x1, double x2, double y);

    // libharu's error handler, user data the Pdf: keeps the first error; libharu carries on.
    static void onError(HPDF_STATUS errorNo, HPDF_STATUS detailNo, void* userData);

private:
    void setFont(int font, double size);
    template <typename Fill>
    void show(int font, double size, double x, double y, const std::string& text, int align, double spacing, Fill fill);
};

// The text, or when it is wider than the room (and has 4 bytes or more) the longest beginning of
// it, cut at whole UTF-8 characters, that fits with "…" after it.
std::string shortenToFit(Pdf& pdf, int font, double size, std::string text, double room);

// What every page writer works from: the input, the setup as printed (series mode off), the text
// lookup, the three texts shared by several pages, and the result whose tags and counts the pages
// fill.
struct DossierContext {
    const DossierInput& input;
    const Schematic& schematic;
    Setup setup;
    Texts texts;
    std::string revision;     // the title block's revision, "—" when empty
    std::string footerTitle;  // the title block's title, else the description's name
    std::string sourceLoad;   // "Source 0 Ω, charge 1 MΩ"
    DossierResult& result;
};

}  // namespace qrn
