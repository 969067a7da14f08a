/*
 * Renders the dossier in memory with libharu, then hands the bytes to a file, to the caller or to
 * both. The fonts are loaded first, the page writers then run in page order on one shared Pdf and
 * DossierContext, and the footers come last because they print the page total. Errors of libharu
 * are looked up in the Pdf's errorNo, once after the setup and once after the drawing. A failure
 * returns early with its message in the result and ok still false.
 */
#include "dossier/dossier_writer.h"

#include <charconv>
#include <cmath>
#include <fstream>

#include <hpdf_version.h>

#include "core/number_writer.h"
#include "dossier/dossier_pages.h"
#include "dossier/number_text.h"
#include "dossier/ttf_memory.h"

namespace qrn {

namespace {

// Frees the document on every way out, an exception included.
struct DocumentGuard {
    // The guard is built after the check for a null document. The Pdf is declared before it and so
    // is destroyed after HPDF_Free has run, which keeps the pointer given to HPDF_New valid until
    // then.
    HPDF_Doc doc;
    ~DocumentGuard() { HPDF_Free(doc); }
};

// "0x%04X (%u)": upper-case hexadecimal, four digits at least, then the detail in decimal.
std::string errorCode(unsigned long number, unsigned long detail)
{
    // Holds the 16 digits of a 64-bit number with room to spare; to_chars writes no terminator, so
    // the string is cut at the returned end.
    char buffer[24];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, number, 16);
    std::string hex(buffer, r.ptr);
    for (char& c : hex)
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
    // 161 with detail 2 comes here as "A1", is padded to "00A1" and ends as "0x00A1 (2)".
    if (hex.size() < 4)
        hex.insert(0, 4 - hex.size(), '0');
    return "0x" + hex + " (" + decimalText(detail) + ")";
}

// Loads the six fonts in slot order; the first failure gives its message.
bool loadFonts(Pdf& pdf, const DossierInput& input, std::string& error)
{
    // Chosen once for the whole set, so the slots never mix fonts from memory with fonts from
    // files.
    const bool fromMemory = input.fontData.size() == kDossierFonts;
    for (int k = 0; k < kDossierFonts; ++k) {
        const auto slot = static_cast<std::size_t>(k);
        const char* name = nullptr;
        if (fromMemory) {
            const std::string& data = input.fontData[slot];
            name = QRN_HPDF_LoadTTFontFromMemory(pdf.doc, data.data(), static_cast<HPDF_UINT>(data.size()), HPDF_TRUE);
            if (name == nullptr) {
                error = "police illisible, la " + decimalText(static_cast<unsigned long>(k + 1)) + "e en mémoire";
                return false;
            }
        } else {
            const std::string& path = input.fontPaths[slot];
            // Opened only to tell a missing file from one that libharu cannot load, which has its
            // own message below.
            if (!std::ifstream(path, std::ios::binary).is_open()) {
                error = "police introuvable : " + path;
                return false;
            }
            name = HPDF_LoadTTFontFromFile(pdf.doc, path.c_str(), HPDF_TRUE);
            if (name == nullptr) {
                error = "police illisible : " + path;
                return false;
            }
        }
        pdf.fonts[slot] = HPDF_GetFont(pdf.doc, name, "UTF-8");
        if (pdf.fonts[slot] == nullptr || QRN_HPDF_WriteToUnicode(pdf.fonts[slot]) != HPDF_OK) {
            error = "police inutilisable : " + (fromMemory ? std::string() : input.fontPaths[slot]);
            return false;
        }
    }
    return true;
}

// Goes back over the finished pages, so it must follow the last page writer: a page added later
// would have no footer and make the printed total wrong.
void drawFooters(Pdf& pdf, DossierContext& dossier)
{
    const std::string total = decimalText(pdf.pages.size());
    for (std::size_t i = 0; i < pdf.pages.size(); ++i) {
        pdf.page = pdf.pages[i];
        pdf.pageWidth = HPDF_Page_GetWidth(pdf.page);
        pdf.pageHeight = HPDF_Page_GetHeight(pdf.page);
        // Font and character spacing belong to a page, while pdf still holds those of the page
        // drawn before. No slot has the number -1, and the spacing is set to 0 both on the page
        // and in pdf so that the two agree.
        pdf.fontIndex = -1;
        HPDF_Page_SetCharSpace(pdf.page, 0);
        pdf.charSpace = 0.0;
        const double w = pdf.pageWidth;
        const double h = pdf.pageHeight;

        pdf.rule(0.3, 0.6, 28, w - 28, h - 31);
        const std::string right = dossier.texts("dossier.produced", dossier.input.product) + "  \u00B7  " +
                                  dossier.texts("dossier.page", decimalText(i + 1), total);
        pdf.text(kFontTypewriter, 7.5, w - 28, h - 20, right, 1, 0.35, 0);

        // 28 points of margin on each side and 24 between the two texts.
        const double room = w - 80 - pdf.width(kFontTypewriter, 7.5, right);
        // Only the left text gives way, which is why the right one is built and measured first. On
        // a page 595 points wide with 200 points of right text, 595 - 80 - 200 leaves 315.
        const std::string left = shortenToFit(
            pdf, kFontTypewriter, 7.5, dossier.texts("dossier.footer", dossier.footerTitle, dossier.revision), room);
        pdf.text(kFontTypewriter, 7.5, 28, h - 20, left, -1, 0.35, 0);
    }
}

// The rendered document copied out of libharu's stream; false unless every byte came back.
bool readBack(HPDF_Doc doc, std::string& buffer)
{
    buffer.assign(HPDF_GetStreamSize(doc), '\0');
    std::size_t done = 0;
    while (done < buffer.size()) {
        // Goes in as the bytes still wanted and comes back as the bytes delivered.
        HPDF_UINT32 n = static_cast<HPDF_UINT32>(buffer.size() - done);
        const HPDF_STATUS status = HPDF_ReadFromStream(doc, reinterpret_cast<HPDF_BYTE*>(&buffer[done]), &n);
        // The last piece may arrive together with HPDF_STREAM_EOF and still counts. Stopping at
        // zero bytes keeps a stream that ends early from looping for ever.
        if (n == 0 || (status != HPDF_OK && status != HPDF_STREAM_EOF))
            break;
        done += n;
    }
    return done == buffer.size();
}

}  // namespace

DossierResult writeDossier(const DossierInput& input, const std::string& path, std::string* bytes)
{
    return writeDossierDrawn(input, path, bytes, nullptr);
}

DossierResult writeDossierDrawn(const DossierInput& input, const std::string& path, std::string* bytes,
                                std::vector<DrawnText>* drawn)
{
    DossierResult result;
    if (!input.schematic) {
        result.error = "aucun schéma";
        return result;
    }
    const Schematic& schematic = *input.schematic;

    Pdf pdf;
    pdf.drawn = drawn;
    pdf.doc = HPDF_New(&Pdf::onError, &pdf);
    if (pdf.doc == nullptr) {
        result.error = "libHaru n'a pas pu créer le document";
        return result;
    }
    const DocumentGuard guard{pdf.doc};

    HPDF_SetCompressionMode(pdf.doc, HPDF_COMP_ALL);
    // Needed before loadFonts, which asks HPDF_GetFont for the "UTF-8" encoding.
    HPDF_UseUTFEncodings(pdf.doc);
    HPDF_SetCurrentEncoder(pdf.doc, "UTF-8");

    if (!loadFonts(pdf, input, result.error))
        return result;

    // The producer names the library that really wrote the document.
    HPDF_SetInfoAttr(pdf.doc, HPDF_INFO_CREATOR, "Quarnel");
    HPDF_SetInfoAttr(pdf.doc, HPDF_INFO_PRODUCER, "Quarnel, libHaru " HPDF_VERSION_TEXT);
    if (pdf.errorNo != 0) {
        result.error = "libHaru, erreur " + decimalText(pdf.errorNo);
        return result;
    }

    DossierContext dossier{input, schematic, input.setup, Texts{&input.texts}, {}, {}, {}, result};
    // This setup is a copy, the input being const, so the caller's series mode stays as it was.
    dossier.setup.seriesMode = false;
    dossier.revision = input.titleBlock.revision.empty() ? "\u2014" : input.titleBlock.revision;
    dossier.footerTitle = input.titleBlock.title.empty() ? schematic.name : input.titleBlock.title;
    // An infinite load has no value to format and takes a text of its own.
    dossier.sourceLoad = dossier.texts("dossier.source") + " " +
                         engineeringValue(Kind::Resistor, dossier.setup.source, input.decimal) + ", " +
                         dossier.texts("dossier.load") + " " +
                         (std::isfinite(dossier.setup.load)
                              ? engineeringValue(Kind::Resistor, dossier.setup.load, input.decimal)
                              : dossier.texts("dossier.loadInfinite"));

    // The order of these calls is the order of the pages, and so of pageTags.
    coverPage(pdf, dossier);
    schematicPage(pdf, dossier);
    partsPages(pdf, dossier);
    curvePages(pdf, dossier);
    if (!input.storedSettings.empty())
        snapshotPage(pdf, dossier);
    notesPage(pdf, dossier);

    drawFooters(pdf, dossier);
    result.landscape = pdf.landscape;

    // The page writers return nothing, so an error while drawing shows up only here, before the
    // document is rendered.
    if (pdf.errorNo != 0) {
        result.error = "libHaru, erreur " + errorCode(pdf.errorNo, pdf.errorDetail);
        return result;
    }
    if (HPDF_SaveToStream(pdf.doc) != HPDF_OK) {
        result.error = "libHaru n'a pas pu rendre le document";
        return result;
    }
    std::string buffer;
    if (!readBack(pdf.doc, buffer)) {
        result.error = "le document n'a pas pu être lu en mémoire";
        return result;
    }
    // A failed open makes the write do nothing and leaves the stream failed, so the single test
    // after close covers opening, writing and flushing.
    if (!path.empty()) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        out.close();
        if (!out) {
            result.error = "le fichier n'a pas pu être écrit : " + path;
            return result;
        }
    }
    // Comes after the file is written, because the move empties the buffer and a failure must
    // leave the caller's bytes untouched.
    if (bytes != nullptr)
        *bytes = std::move(buffer);
    result.ok = true;
    return result;
}

}  // namespace qrn
