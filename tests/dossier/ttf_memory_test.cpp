// TrueType fonts loaded from memory into a libharu document: the six dossier fonts embed, measure
// text as their metrics say, keep libharu's subset tags in order, load once when given twice, and
// garbage is refused through the document's error handler without a crash.

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <hpdf.h>
#include <hpdf_doc.h>
#include <hpdf_list.h>

#include "dossier/ttf_memory.h"

namespace {

const std::array<const char*, 6> kEmbeddedFonts = {
    "Jost-Regular.ttf",       "Jost-Medium.ttf",          "IBMPlexMono-Regular.ttf",
    "IBMPlexMono-Medium.ttf", "CourierPrime-Regular.ttf", "CourierPrime-Bold.ttf",
};

std::string readFont(const char* name)
{
    std::ifstream in(std::string(QRN_SOURCE_DIR) + "/resources/fonts/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Errors {
    int calls = 0;
    HPDF_STATUS first = 0;
};

void onError(HPDF_STATUS errorNo, HPDF_STATUS, void* user)
{
    auto* errors = static_cast<Errors*>(user);
    if (errors->calls++ == 0)
        errors->first = errorNo;
}

// A document set up as the dossier sets its own up, freed at the end of each test.
class Document : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : kEmbeddedFonts) {
            fonts.push_back(readFont(name));
            ASSERT_GT(fonts.back().size(), 10000u) << name << " missing: run scripts/setup.sh";
        }
        pdf = HPDF_New(onError, &errors);
        ASSERT_NE(pdf, nullptr);
        HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL);
        HPDF_UseUTFEncodings(pdf);
        HPDF_SetCurrentEncoder(pdf, "UTF-8");
    }
    void TearDown() override { HPDF_Free(pdf); }

    const char* load(const std::string& bytes)
    {
        return QRN_HPDF_LoadTTFontFromMemory(pdf, bytes.data(), static_cast<HPDF_UINT>(bytes.size()), HPDF_TRUE);
    }

    std::string save()
    {
        if (HPDF_SaveToStream(pdf) != HPDF_OK)
            return {};
        std::string bytes(HPDF_GetStreamSize(pdf), '\0');
        HPDF_UINT32 done = 0;
        while (done < bytes.size()) {
            HPDF_UINT32 n = static_cast<HPDF_UINT32>(bytes.size()) - done;
            const HPDF_STATUS status = HPDF_ReadFromStream(pdf, reinterpret_cast<HPDF_BYTE*>(&bytes[done]), &n);
            if (n == 0 || (status != HPDF_OK && status != HPDF_STREAM_EOF))
                break;
            done += n;
        }
        bytes.resize(done);
        return bytes;
    }

    std::vector<std::string> fonts;
    Errors errors;
    HPDF_Doc pdf = nullptr;
};

std::size_t occurrences(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST_F(Document, SixFontsEmbedAndMeasureText)
{
    std::vector<HPDF_Font> handles;
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        const char* name = load(fonts[i]);
        ASSERT_NE(name, nullptr) << kEmbeddedFonts[i];
        HPDF_Font font = HPDF_GetFont(pdf, name, "UTF-8");
        ASSERT_NE(font, nullptr) << kEmbeddedFonts[i];
        handles.push_back(font);
    }
    EXPECT_EQ(pdf->fontdef_list->count, 6u);

    HPDF_Page page = HPDF_AddPage(pdf);
    HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
    const std::string sample = "R\u00E9sistances 4,7\u00A0k\u03A9 \u2212 100\u00A0nF";
    for (std::size_t i = 0; i < handles.size(); ++i) {
        HPDF_Page_SetFontAndSize(page, handles[i], 10);
        // The two monospaced families give every character one advance (libharu rounds it to
        // thousandths of the size: 600 for Plex, 599 for Courier Prime).
        // IBM Plex Mono Medium ends on an empty glyph: measuring it seeks to the very end of the
        // font data, which a memory stream exactly as long as the font cannot do.
        if (i >= 2) {
            const double digits = HPDF_Page_TextWidth(page, "0123456789");
            EXPECT_NEAR(digits, 60.0, 0.15) << kEmbeddedFonts[i];
            EXPECT_NEAR(HPDF_Page_TextWidth(page, sample.c_str()), digits * 27 / 10, 0.01) << kEmbeddedFonts[i];
        } else {
            const double w = HPDF_Page_TextWidth(page, sample.c_str());
            EXPECT_GT(w, 27 * 10 * 0.3) << kEmbeddedFonts[i];
            EXPECT_LT(w, 27 * 10 * 0.8) << kEmbeddedFonts[i];
            // Wide letters are wider than narrow ones: the font's own metrics are in use.
            EXPECT_GT(HPDF_Page_TextWidth(page, "MMMM"), 1.5 * HPDF_Page_TextWidth(page, "iiii")) << kEmbeddedFonts[i];
        }
        HPDF_Page_BeginText(page);
        HPDF_Page_TextOut(page, 56, 800 - 20 * static_cast<HPDF_REAL>(i), sample.c_str());
        HPDF_Page_EndText(page);
    }
    EXPECT_EQ(errors.calls, 0) << "libharu error 0x" << std::hex << errors.first;

    const std::string bytes = save();
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
    EXPECT_NE(bytes.find("%%EOF", bytes.size() - 8), std::string::npos);
    EXPECT_EQ(occurrences(bytes, "/FontFile2"), 6u);
    const char* tags[] = {"/HPDFAA+Jost-Regular",       "/HPDFAB+Jost-Medium",  "/HPDFAC+IBMPlexMono",
                          "/HPDFAD+IBMPlexMono-Medium", "/HPDFAE+CourierPrime", "/HPDFAF+CourierPrime-Bold"};
    for (const char* tag : tags) EXPECT_NE(bytes.find(tag), std::string::npos) << tag;
}

TEST_F(Document, SameFontTwiceLoadsOnceAndTakesOneTag)
{
    const char* first = load(fonts[0]);
    ASSERT_NE(first, nullptr);
    const std::string firstName = first;
    const char* again = load(fonts[0]);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(std::string(again), firstName);
    EXPECT_EQ(pdf->fontdef_list->count, 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pdf->ttfont_tag), 6), "HPDFAA");
    EXPECT_EQ(errors.calls, 0);

    ASSERT_NE(load(fonts[4]), nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pdf->ttfont_tag), 6), "HPDFAB");
}

TEST_F(Document, TagCarriesPastZ)
{
    std::copy_n("HPDFAZ", 6, pdf->ttfont_tag);
    ASSERT_NE(load(fonts[1]), nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pdf->ttfont_tag), 6), "HPDFBA");
}

TEST_F(Document, WithoutEmbeddingNoTagIsTaken)
{
    const char* name = QRN_HPDF_LoadTTFontFromMemory(pdf, fonts[2].data(), static_cast<HPDF_UINT>(fonts[2].size()),
                                                     HPDF_FALSE);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(pdf->ttfont_tag[0], 0);
}

TEST_F(Document, GarbageAndTruncatedFontsAreRefused)
{
    std::mt19937 random(7);
    std::string noise(20000, '\0');
    std::generate(noise.begin(), noise.end(), [&] { return static_cast<char>(random() & 0xFF); });
    std::string header = fonts[0].substr(0, 12);  // a valid offset table with nothing behind it
    std::string zeros(4096, '\0');

    const std::string refused[] = {
        noise,
        fonts[0].substr(0, 1000),
        fonts[0].substr(0, fonts[0].size() / 2),
        header,
        zeros,
        std::string("\x00\x01\x00\x00\xFF\xFF", 6),  // a TrueType version with 65535 tables
        "not a font",
    };
    for (const std::string& bytes : refused) {
        errors = {};
        EXPECT_EQ(load(bytes), nullptr) << bytes.size() << " bytes";
        EXPECT_GT(errors.calls, 0) << bytes.size() << " bytes: the error handler was not told";
        HPDF_ResetError(pdf);
    }
    EXPECT_EQ(pdf->fontdef_list->count, 0u);
    EXPECT_EQ(pdf->ttfont_tag[0], 0);

    // The document still takes a good font afterwards.
    EXPECT_NE(load(fonts[3]), nullptr);
}

TEST_F(Document, NothingToLoadIsRefusedSilently)
{
    EXPECT_EQ(QRN_HPDF_LoadTTFontFromMemory(pdf, nullptr, 100, HPDF_TRUE), nullptr);
    EXPECT_EQ(QRN_HPDF_LoadTTFontFromMemory(pdf, fonts[0].data(), 0, HPDF_TRUE), nullptr);
    EXPECT_EQ(QRN_HPDF_LoadTTFontFromMemory(nullptr, fonts[0].data(), 100, HPDF_TRUE), nullptr);
    EXPECT_EQ(errors.calls, 0);
}

// libharu 2.3.0's ToUnicode map is an encoding CMap (a cidrange) that PDF readers reject, so search
// and copy fall back on guesses. The map written in its place sends each code (the character's
// UTF-16 value under the UTF-8 encoder) to itself, in blocks of at most 100 ranges whose ends differ
// in their last byte only.
TEST_F(Document, ToUnicodeMapsAreValidBfRanges)
{
    HPDF_SetCompressionMode(pdf, HPDF_COMP_NONE);
    for (std::size_t k = 0; k < fonts.size(); ++k) {
        const HPDF_Font font = HPDF_GetFont(pdf, load(fonts[k]), "UTF-8");
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(QRN_HPDF_WriteToUnicode(font), HPDF_OK) << kEmbeddedFonts[k];
    }
    EXPECT_NE(QRN_HPDF_WriteToUnicode(HPDF_GetFont(pdf, "Helvetica", nullptr)), HPDF_OK) << "not a TrueType font";
    EXPECT_NE(QRN_HPDF_WriteToUnicode(nullptr), HPDF_OK);
    const std::string bytes = save();
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(errors.calls, 0);
    EXPECT_EQ(bytes.find("begincidrange"), std::string::npos);

    std::size_t maps = 0;
    for (std::size_t at = bytes.find("begincmap"); at != std::string::npos; at = bytes.find("begincmap", at + 1)) {
        ++maps;
        const std::size_t end = bytes.find("endcmap", at);
        ASSERT_NE(end, std::string::npos);
        std::istringstream map(bytes.substr(at, end - at));
        std::vector<std::pair<unsigned, unsigned>> ranges;
        std::string previous;
        for (std::string word; map >> word; previous = word) {
            if (word != "beginbfrange")
                continue;
            const std::size_t count = std::stoul(previous);  // the operand stands before its operator
            EXPECT_LE(count, 100u);
            std::size_t entries = 0;
            for (std::string lo, hi, dst; map >> lo && lo != "endbfrange"; ++entries) {
                map >> hi >> dst;
                const unsigned a = std::stoul(lo.substr(1, 4), nullptr, 16);
                const unsigned b = std::stoul(hi.substr(1, 4), nullptr, 16);
                EXPECT_EQ(lo, dst) << "each code stands for itself";
                EXPECT_LE(a, b);
                EXPECT_EQ(a >> 8, b >> 8) << lo << " " << hi << " crosses a last-byte boundary";
                ranges.emplace_back(a, b);
            }
            EXPECT_EQ(entries, count);
        }
        const auto covers = [&](unsigned code) {
            return std::any_of(ranges.begin(), ranges.end(),
                               [&](auto r) { return r.first <= code && code <= r.second; });
        };
        for (const unsigned code : {0x41u, 0xE9u, 0xB5u, 0x2212u})
            EXPECT_TRUE(covers(code)) << "map " << maps << " lacks U+" << std::hex << code;
        EXPECT_FALSE(covers(0xD800)) << "a surrogate is no character";
    }
    EXPECT_EQ(maps, fonts.size());
}

}  // namespace
