// The cover's layout: the heading column beside the logo (or at the margin without one), the
// description below a title of any number of lines, the fields pushed down by a long title block,
// and a site of three lines or more moving the rows below it.

#include <algorithm>
#include <charconv>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "dossier/dossier_pages.h"
#include "dossier/ttf_memory.h"
#include "dossier_fixture.h"

namespace {

using Position = std::pair<double, double>;  // x, and y down from the top edge

class Cover : public ::testing::Test {
protected:
    void SetUp() override
    {
        pdf.doc = HPDF_New(&qrn::Pdf::onError, &pdf);
        HPDF_UseUTFEncodings(pdf.doc);
        HPDF_SetCurrentEncoder(pdf.doc, "UTF-8");
        const std::vector<std::string>& fonts = dossier_fixture::fonts();
        for (std::size_t k = 0; k < fonts.size(); ++k) {
            const char* name = QRN_HPDF_LoadTTFontFromMemory(pdf.doc, fonts[k].data(),
                                                             static_cast<HPDF_UINT>(fonts[k].size()), HPDF_TRUE);
            ASSERT_NE(name, nullptr);
            pdf.fonts[k] = HPDF_GetFont(pdf.doc, name, "UTF-8");
        }
        in = dossier_fixture::input(dossier_fixture::builtIn("briquecloche.json"));
    }
    void TearDown() override { HPDF_Free(pdf.doc); }

    // Draws the cover and returns where each text line starts, in drawing order.
    std::vector<Position> cover()
    {
        qrn::DossierResult result;
        qrn::DossierContext context{in, *in.schematic, in.setup, qrn::Texts{&in.texts}, "A", "", "Source", result};
        context.footerTitle = in.titleBlock.title.empty() ? in.schematic->name : in.titleBlock.title;
        qrn::coverPage(pdf, context);
        EXPECT_EQ(result.pageTags, std::vector<std::string>{"garde"});
        EXPECT_EQ(pdf.errorNo, 0u);
        EXPECT_EQ(HPDF_SaveToStream(pdf.doc), HPDF_OK);
        std::string bytes(HPDF_GetStreamSize(pdf.doc), '\0');
        std::size_t done = 0;
        while (done < bytes.size()) {
            HPDF_UINT32 n = static_cast<HPDF_UINT32>(bytes.size() - done);
            HPDF_ReadFromStream(pdf.doc, reinterpret_cast<HPDF_BYTE*>(&bytes[done]), &n);
            if (n == 0)
                break;
            done += n;
        }
        // Uncompressed, each line is "BT", "x y Td", the glyphs, "ET".
        std::vector<Position> out;
        for (std::size_t at = bytes.find("BT\n"); at != std::string::npos; at = bytes.find("BT\n", at + 3)) {
            const char* p = bytes.data() + at + 3;
            const char* end = bytes.data() + bytes.size();
            double x = 0.0;
            double y = 0.0;
            const auto rx = std::from_chars(p, end, x);
            const auto ry = std::from_chars(rx.ptr + 1, end, y);
            if (rx.ec == std::errc() && ry.ec == std::errc() && std::string(ry.ptr, 4) == " Td\n")
                out.emplace_back(x, pdf.pageHeight - y);
        }
        return out;
    }

    static bool has(const std::vector<Position>& lines, Position at)
    {
        return std::any_of(lines.begin(), lines.end(), [at](const Position& p) {
            return std::abs(p.first - at.first) < 0.01 && std::abs(p.second - at.second) < 0.01;
        });
    }

    qrn::Pdf pdf;
    qrn::DossierInput in;
};

TEST_F(Cover, HeadingColumnStartsBesideTheLogoOrAtTheMargin)
{
    struct Case {
        const char* name;
        std::string svg;
        double column;
    };
    const Case cases[] = {
        {"no logo", "", 56},
        {"unreadable", "<svg viewBox=\"0 0 100 50\"><rect/></svg>", 56},
        {"no height", "<svg viewBox=\"0 0 100 0\"><path d=\"M0 0 L100 0 Z\"/></svg>", 56},
        // 62 points high: 1.24 points a unit, 124 wide, then 16 of gap.
        {"a logo twice as wide as high", "<svg viewBox=\"0 0 100 50\"><path d=\"M0 0 L100 0 L100 50 Z\"/></svg>", 196},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        in.logoSvg = c.svg;
        const std::vector<Position> lines = cover();
        EXPECT_TRUE(has(lines, {c.column, 86})) << "QUARNEL";
        EXPECT_TRUE(has(lines, {c.column, 104})) << "ORVELL";
    }
}

// The smallest number of repeated words that wraps to `lines` lines, measured as the cover does.
std::string wrappingTo(qrn::Pdf& pdf, int font, double size, double width, const std::string& word, std::size_t lines)
{
    std::string text = word;
    while (pdf.wrap(font, size, text, width).size() < lines) text += " " + word;
    return text;
}

TEST_F(Cover, LongTitleAndSitePushTheRowsDown)
{
    struct Case {
        const char* name;
        std::size_t titleLines;
        std::size_t siteLines;
        double description;   // baseline of the description's first line
        double schematicRow;  // top of the schematic and revision row
    };
    const Case cases[] = {
        {"one line of title, one of site", 1, 1, 271, 570},
        {"three lines of title push the description down by 66", 3, 1, 337, 570},
        {"a site of two lines", 1, 2, 271, 585},
        {"a site of three lines draws two and moves the rows by 30", 1, 3, 271, 600},
        {"a site of five lines moves them by 30 too", 1, 5, 271, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        pdf.newPage(false);  // a page to measure on; the cover comes after it
        const double w = pdf.pageWidth;
        in.titleBlock.title = wrappingTo(pdf, qrn::kFontSansMedium, 26, w - 112, "Titre", c.titleLines);
        in.titleBlock.site = wrappingTo(pdf, qrn::kFontSans, 12.5, w - 112 - 12, "Adresse", c.siteLines);
        in.titleBlock.description = "Une ligne.";
        const std::vector<Position> lines = cover();
        EXPECT_TRUE(has(lines, {56, c.description})) << "description";
        EXPECT_TRUE(has(lines, {56, 470})) << "the fields stay at 470 below a short head";
        EXPECT_TRUE(has(lines, {56, 537})) << "first line of the site";
        EXPECT_EQ(has(lines, {56, 552}), c.siteLines > 1) << "second line of the site";
        EXPECT_FALSE(has(lines, {56, 567})) << "never a third line of site";
        EXPECT_TRUE(has(lines, {56, c.schematicRow})) << "schematic label";
        EXPECT_TRUE(has(lines, {56, c.schematicRow + 100})) << "source and load label";
    }
}

TEST_F(Cover, ALongDescriptionMovesTheFields)
{
    in.titleBlock.title = "Court";
    in.titleBlock.description.clear();
    for (int k = 0; k < 24; ++k) in.titleBlock.description += "Une longue description qui prend de la place. ";
    const std::vector<Position> lines = cover();
    // Title at 230, description from 271 by 18 a line: n lines end at 271 + 18 n; t = that + 30.
    int n = 0;
    while (has(lines, {56, 271 + 18.0 * n})) ++n;
    const double t = 271 + 18.0 * n + 30;
    ASSERT_GT(t, 470) << n << " lines of description";
    EXPECT_TRUE(has(lines, {56, t})) << "author label";
    EXPECT_FALSE(has(lines, {56, 470}));
}

}  // namespace
