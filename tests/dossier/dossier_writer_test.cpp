// The dossier writer's frame: its refusals with their French texts, fonts from memory or from
// files, the parts pages continuing as needed, the bytes handed back or written, and the drawing
// helpers every page relies on (wrapping, per-font character substitutions).

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/description_reader.h"
#include "dossier/dossier_writer.h"
#include "dossier/pdf_frame.h"
#include "dossier/ttf_memory.h"
#include "sim/model_test_circuits.h"

namespace {

using qrn::DossierInput;
using qrn::DossierResult;

// The order is the font slot order. The fixture below puts file k in pdf.fonts[k] and the tests
// then pick a font by a constant such as kFontTypewriter, so moving an entry would change which
// face is measured.
const std::array<const char*, 6> kFontFiles = {
    "Jost-Regular.ttf",       "Jost-Medium.ttf",          "IBMPlexMono-Regular.ttf",
    "IBMPlexMono-Medium.ttf", "CourierPrime-Regular.ttf", "CourierPrime-Bold.ttf",
};

// QRN_SOURCE_DIR is a string the build must define; it lets the tests find their resources from
// whatever folder they are run in.
std::string fontPath(const char* name) { return std::string(QRN_SOURCE_DIR) + "/resources/fonts/" + name; }

// Binary mode keeps fonts and PDFs byte for byte. A file that cannot be opened gives an empty
// string, not an error.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A function that returns a value cannot use ASSERT, so a failed load is reported here and the
// calling test still goes on.
std::shared_ptr<const qrn::Schematic> kit()
{
    const qrn::LoadResult r = qrn::loadSchematicFile(std::string(QRN_SOURCE_DIR) + "/resources/quarnelkit.json");
    EXPECT_TRUE(r.ok) << r.error;
    return std::make_shared<const qrn::Schematic>(r.schematic);
}

DossierInput input(std::shared_ptr<const qrn::Schematic> schematic)
{
    DossierInput in;
    // The setup is taken first: once the pointer is moved on the next line, the parameter is null
    // and could not be dereferenced.
    in.setup = qrn::defaultSetup(*schematic);
    in.schematic = std::move(schematic);
    // KitDossierInMemory expects the document's information strings to carry the product name
    // without this version number.
    in.product = "Quarnel 5.9.7";
    for (const char* name : kFontFiles) in.fontData.push_back(readFile(fontPath(name)));
    return in;
}

// Four hexadecimal digits per character: "Q", 0x51, gives 0051. The high byte is fixed at 00, so
// only ASCII text comes out right. The caller adds the FEFF mark.
std::string utf16Hex(const std::string& ascii)
{
    static const char* digits = "0123456789ABCDEF";
    std::string hex;
    for (const char c : ascii) {
        hex += "00";
        hex += digits[(c >> 4) & 0xF];
        hex += digits[c & 0xF];
    }
    return hex;
}

// Tags must match in full, so counting "composants" leaves out the "composants (suite)" pages.
std::size_t count(const std::vector<std::string>& tags, const std::string& tag)
{
    return static_cast<std::size_t>(std::count(tags.begin(), tags.end(), tag));
}

TEST(DossierWriter, WithoutDescriptionNothingIsMade)
{
    // A marker value: a refusal must leave the caller's string as it was, not empty it.
    std::string bytes = "untouched";
    const DossierResult r = qrn::writeDossier(DossierInput{}, "", &bytes);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "aucun sch\u00E9ma");
    EXPECT_TRUE(r.pageTags.empty());
    EXPECT_EQ(bytes, "untouched");
}

TEST(DossierWriter, KitDossierInMemory)
{
    const DossierInput in = input(kit());
    std::string bytes;
    const DossierResult r = qrn::writeDossier(in, "", &bytes);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.error.empty());
    // Searching backwards from position 0 can only match at the very start, so this checks that
    // the document begins with the PDF header.
    EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
    EXPECT_NE(bytes.find("%%EOF"), std::string::npos);
    EXPECT_EQ(count(r.pageTags, "composants"), 1u);
    EXPECT_EQ(r.landscape.size(), r.pageTags.size());
    EXPECT_GT(r.partCount, 10);
    EXPECT_GT(r.switchTableCount, 0);
    // With UTF-8 encodings on, libharu writes the information strings as UTF-16 in hexadecimal.
    EXPECT_NE(bytes.find("/Creator <FEFF" + utf16Hex("Quarnel") + ">"), std::string::npos);
    // The closing bracket is part of the searched text, so anything following the expected name in
    // the string would fail the test.
    EXPECT_NE(bytes.find("/Producer <FEFF" + utf16Hex("Quarnel, libHaru 2.3.0") + ">"), std::string::npos);
    // The six fonts travel inside the document.
    std::size_t embedded = 0;
    for (std::size_t at = bytes.find("/FontFile2"); at != std::string::npos; at = bytes.find("/FontFile2", at + 1))
        ++embedded;
    EXPECT_EQ(embedded, 6u);
}

TEST(DossierWriter, FontsFromFilesUnlessSixInMemory)
{
    DossierInput in = input(kit());
    for (std::size_t k = 0; k < kFontFiles.size(); ++k) in.fontPaths[k] = fontPath(kFontFiles[k]);
    in.fontData.pop_back();  // five in memory: ignored, the paths are read
    DossierResult r = qrn::writeDossier(in, "", nullptr);
    EXPECT_TRUE(r.ok) << r.error;

    // Five fonts still stand in memory, which is not enough, and now no path is left either. The
    // message stops after its colon because the path it would name is empty.
    in.fontPaths = {};
    r = qrn::writeDossier(in, "", nullptr);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "police introuvable : ");
    EXPECT_TRUE(r.pageTags.empty());
    EXPECT_EQ(r.partCount, 0);

    // Slot 0 is good, slot 1 is not a font and slots 2 to 5 are still empty. Naming slot 1 shows
    // that the first failure is the one reported.
    in.fontPaths[0] = fontPath(kFontFiles[0]);
    in.fontPaths[1] = std::string(QRN_SOURCE_DIR) + "/resources/quarnelkit.json";  // exists, not a font
    r = qrn::writeDossier(in, "", nullptr);
    EXPECT_EQ(r.error, "police illisible : " + in.fontPaths[1]);
}

TEST(DossierWriter, UnreadableFontInMemoryIsNamedByItsRank)
{
    DossierInput in = input(kit());
    // Only the first 4000 bytes are kept, so the data starts like a font but is cut short. Index 2
    // is reported as the third, since the message counts from one.
    in.fontData[2] = in.fontData[2].substr(0, 4000);
    const DossierResult r = qrn::writeDossier(in, "", nullptr);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "police illisible, la 3e en m\u00E9moire");
    EXPECT_TRUE(r.pageTags.empty());
}

TEST(DossierWriter, FileIsWrittenOrTheFailureNamed)
{
    const DossierInput in = input(kit());
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qrn_dossier_writer_test";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "dossier.pdf").string();
    {
        // The inner block closes this stream, and so flushes it, before the writer opens the same
        // path.
        std::ofstream old(path);
        old << "an older, longer file that must be replaced whole, not overwritten in part";
    }
    std::string bytes;
    DossierResult r = qrn::writeDossier(in, path, &bytes);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(readFile(path), bytes);

    // The folder "missing" is never created, so the file cannot be opened for writing.
    const std::string nowhere = (dir / "missing" / "dossier.pdf").string();
    // The successful call above filled this string, so it is marked again before the call that
    // must fail.
    bytes = "untouched";
    r = qrn::writeDossier(in, nowhere, &bytes);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "le fichier n'a pas pu \u00EAtre \u00E9crit : " + nowhere);
    EXPECT_EQ(bytes, "untouched");
    EXPECT_FALSE(r.pageTags.empty());  // the pages were made before the write failed
    EXPECT_GT(r.partCount, 0);
    std::filesystem::remove_all(dir);
}

// Eighty resistors in a chain: more rows than one page holds.
TEST(DossierWriter, LongPartsListContinuesOnFurtherPages)
{
    qrn::testing::CircuitBuilder b;
    std::string from = "in";
    for (int i = 1; i <= 80; ++i) {
        // The chain runs in to n1, n1 to n2 and so on up to n79 to out, so the last resistor
        // closes on the output node.
        const std::string to = i == 80 ? "out" : "n" + std::to_string(i);
        b.resistor("R" + std::to_string(i), from, to, 100.0 * i);
        from = to;
    }
    // This one ties the output to ground and brings the list to the 81 parts counted below.
    b.resistor("R81", "out", "gnd", 1e6);
    b.s.name = "Cha\u00EEne";
    DossierInput in = input(std::make_shared<const qrn::Schematic>(b.s));
    in.titleBlock.title = std::string(400, 'x');  // a footer far too long for its room
    const DossierResult r = qrn::writeDossier(in, "", nullptr);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.partCount, 81);
    EXPECT_EQ(count(r.pageTags, "composants"), 1u);
    EXPECT_GE(count(r.pageTags, "composants (suite)"), 1u);
    // The first continuation page must come directly after the parts page, with no other page
    // between them. The iterator is checked against end() before it is advanced.
    const auto first = std::find(r.pageTags.begin(), r.pageTags.end(), "composants");
    ASSERT_NE(first, r.pageTags.end());
    EXPECT_EQ(*(first + 1), "composants (suite)");
    EXPECT_EQ(r.switchTableCount, 0);
}

// A document with the six fonts, for the drawing helpers.
class Frame : public ::testing::Test {
protected:
    // The order matters: libharu knows the "UTF-8" encoder only after UTF encodings are switched
    // on, and both the current encoder and the fonts ask for it by name.
    void SetUp() override
    {
        // The second argument is handed back to the error handler on each call, which is how it
        // reaches this fixture's pdf.
        pdf.doc = HPDF_New(&qrn::Pdf::onError, &pdf);
        HPDF_UseUTFEncodings(pdf.doc);
        HPDF_SetCurrentEncoder(pdf.doc, "UTF-8");
        for (std::size_t k = 0; k < kFontFiles.size(); ++k) {
            // The bytes go into a member, so they stay alive until after TearDown has freed the
            // document.
            fonts[k] = readFile(fontPath(kFontFiles[k]));
            const char* name = QRN_HPDF_LoadTTFontFromMemory(pdf.doc, fonts[k].data(),
                                                             static_cast<HPDF_UINT>(fonts[k].size()), HPDF_TRUE);
            // A fatal failure in SetUp makes GoogleTest skip the test body, so no test measures
            // with a missing font; TearDown still runs.
            ASSERT_NE(name, nullptr);
            pdf.fonts[k] = HPDF_GetFont(pdf.doc, name, "UTF-8");
        }
        // The tests start with one portrait page already open, which is the first entry in the
        // landscape list checked below.
        pdf.newPage(false);
    }
    void TearDown() override { HPDF_Free(pdf.doc); }

    std::array<std::string, 6> fonts;
    qrn::Pdf pdf;
};

TEST_F(Frame, PagesAreA4InBothOrientations)
{
    // A4 is 210 by 297 mm; at 72 points to the inch, 210 / 25.4 * 72 gives 595.276 and 297 gives
    // 841.89.
    EXPECT_NEAR(pdf.pageWidth, 595.276, 0.01);
    EXPECT_NEAR(pdf.pageHeight, 841.89, 0.01);
    pdf.newPage(true);
    EXPECT_NEAR(pdf.pageWidth, 841.89, 0.01);
    EXPECT_NEAR(pdf.pageHeight, 595.276, 0.01);
    EXPECT_EQ(pdf.landscape, (std::vector<bool>{false, true}));
    EXPECT_EQ(pdf.errorNo, 0u);
}

TEST_F(Frame, WrapKeepsParagraphsAndLongWords)
{
    using Lines = std::vector<std::string>;
    // An empty text gives no line at all, while the blank line inside the next text is kept as an
    // empty one.
    EXPECT_EQ(pdf.wrap(qrn::kFontTypewriter, 10, "", 100), Lines{});
    EXPECT_EQ(pdf.wrap(qrn::kFontTypewriter, 10, "a\n\nb", 100), (Lines{"a", "", "b"}));
    // Courier Prime at 10 points: six points a character, so 100 points hold 16 characters.
    EXPECT_EQ(pdf.wrap(qrn::kFontTypewriter, 10, "aaaa bbbb cccc dddd eeee", 100),
              (Lines{"aaaa bbbb cccc", "dddd eeee"}));
    // The middle word has 27 characters, about 162 points against a room of 100. It is neither cut
    // nor dropped but overflows on a line of its own.
    EXPECT_EQ(pdf.wrap(qrn::kFontTypewriter, 10, "x averyveryverylongwordindeed y", 100),
              (Lines{"x", "averyveryverylongwordindeed", "y"}));
    // A no-break space holds a number to its unit.
    EXPECT_EQ(pdf.wrap(qrn::kFontTypewriter, 10, "aaaaaaaaaa 4,7\u00A0k\u03A9", 100),
              (Lines{"aaaaaaaaaa", "4,7\u00A0k\u03A9"}));
    // Runs of spaces and tabs become one space and those at both ends vanish; the room is wide
    // enough that no wrapping interferes.
    EXPECT_EQ(pdf.wrap(qrn::kFontTypewriter, 10, "  spaced \t out  ", 1000), (Lines{"spaced out"}));
}

TEST_F(Frame, WidthIsMeasuredWithoutSpacing)
{
    // The last argument is the letter spacing, which stays set on the page after the text is
    // drawn. Were it counted in the measure below, ten characters would come out some 30 points
    // too wide.
    pdf.text(qrn::kFontSans, 10, 56, 100, "QUARNEL", -1, 0, 3);
    EXPECT_EQ(pdf.charSpace, 3.0);
    const double w = pdf.width(qrn::kFontTypewriter, 10, "0123456789");
    EXPECT_NEAR(w, 59.9, 0.15);
    // Measuring leaves the spacing at zero and does not restore the 3 set before.
    EXPECT_EQ(pdf.charSpace, 0.0);
    EXPECT_EQ(pdf.width(qrn::kFontTypewriter, 10, ""), 0.0);
}

TEST_F(Frame, EmptyTextChangesNothing)
{
    pdf.text(qrn::kFontSans, 10, 56, 100, "", -1, 0, 2);
    // The font index still has its starting value: an empty text returns before it selects a font
    // or sets the spacing.
    EXPECT_EQ(pdf.fontIndex, -1);
    EXPECT_EQ(pdf.charSpace, 0.0);
}

// A character the slot's font has no glyph for would print as nothing at all; the reader must
// see that something stood there. The measure takes the substitute too, so wrapping stays true.
TEST_F(Frame, MissingGlyphsShowASubstitute)
{
    struct Case {
        int slot;
        std::string text;
        std::string shown;
    };
    // Each missing character becomes one question mark, so two missing ideographs give two. The
    // broken sequence is written as two literals because "\xC3b" would be read as one longer
    // hexadecimal escape.
    const Case cases[] = {
        {qrn::kFontSansMedium, "Cloche \u2192 test \u2713 \u2248 \u65E5\u672C", "Cloche ? test ? \u2248 ??"},
        {qrn::kFontTypewriter, "\u00E9 \u00B5 \u03A9 \u2212 \u00A0\u2014\u2026",
         "\u00E9 \u00B5 \u03A9 \u2212 \u00A0\u2014\u2026"},
        {qrn::kFontMono, "4,7 k\u03A9", "4,7 k\u2126"},  // adapted first
        {qrn::kFontTypewriter,
         "a\xC3"
         "b",
         "a?b"},                                      // a broken sequence
        {qrn::kFontTypewriter, "\U0001F600!", "?!"},  // beyond two-byte codes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pdf.shown(c.slot, c.text), c.shown) << c.text;
        EXPECT_EQ(pdf.width(c.slot, 10, c.text), pdf.width(c.slot, 10, c.shown)) << c.text;
    }
}

TEST(PdfAdapt, OhmSignsPerFontSlot)
{
    // The ohm sign U+2126, the Greek omega U+03A9 and a narrow no-break space. The two mono slots
    // turn both symbols into the ohm sign, the other slots into the omega, and each slot widens
    // the space to U+00A0.
    const std::string both = "\u2126 \u03A9\u202F";
    for (int slot = 0; slot < qrn::kDossierFonts; ++slot) {
        const bool mono = slot == qrn::kFontMono || slot == qrn::kFontMonoMedium;
        EXPECT_EQ(qrn::Pdf::adapt(slot, both), mono ? "\u2126 \u2126\u00A0" : "\u03A9 \u03A9\u00A0") << "slot " << slot;
    }
}

}  // namespace

namespace {

// Courier Prime at 10 points: 5.99 points a character.
TEST_F(Frame, ShortenedTextsEndInAnEllipsisAndKeepWholeCharacters)
{
    struct Case {
        std::string text;
        double room;
        std::string expected;
    };
    // In the fourth case, four letters and the ellipsis take 29.95 of 30 points. Those letters are
    // two bytes each and the minus signs three, so a cut at any byte could leave half a character.
    // The third case keeps its 18 points in a room of 1, so a result can be wider than its room.
    const Case cases[] = {
        {"abcdefghijklmnop", 60, "abcdefghi\u2026"},  // nine letters and the ellipsis: 59.9 points
        {"abcdefghij", 60, "abcdefghij"},             // fits as it is
        {"abc", 1, "abc"},                            // three bytes or fewer are never cut
        {"\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9", 30, "\u00E9\u00E9\u00E9\u00E9\u2026"},
        {"a\u2212\u2212\u2212\u2212\u2212", 24, "a\u2212\u2212\u2026"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qrn::shortenToFit(pdf, qrn::kFontTypewriter, 10, c.text, c.room), c.expected) << c.text;
}

}  // namespace
