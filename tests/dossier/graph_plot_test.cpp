// The graph box's axes, hues and the 1 kHz reading of a response, and curves that
// never draw outside their box or leave libharu in error.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dossier/graph_plot.h"

namespace {

using qrn::Graph;

// The x axis is logarithmic: three decades from 20 Hz to 20 kHz over 400 points, so 632.46 Hz, the
// square root of 20 × 20000, falls at 90 + 200 = 290. The y axis grows downwards at 150 / 24 =
// 6.25 points per dB, which puts the centre of -6.5 dB at 100 + 75 = 175.
TEST(GraphPlot, AxesRunFrom20HzTo20kHzAndAroundTheCentre)
{
    const Graph g{90, 100, 400, 150, {-6.5, 12, {}, 1}};
    EXPECT_DOUBLE_EQ(g.xOf(20), 90);
    EXPECT_NEAR(g.xOf(20000), 490, 1e-9);
    EXPECT_NEAR(g.xOf(632.455532), 290, 1e-6);  // the geometric middle
    EXPECT_DOUBLE_EQ(g.yOf(5.5), 100);          // centre + half range at the top edge
    EXPECT_DOUBLE_EQ(g.yOf(-6.5), 175);
    EXPECT_DOUBLE_EQ(g.yOf(-18.5), 250);
}

TEST(GraphPlot, ShadesRunFromWhiteToTheHue)
{
    const qrn::Rgb hue = qrn::kHues[1];
    struct Case {
        double strength;
        qrn::Rgb colour;
    };
    // Half strength is the midpoint between white and the hue in each channel, so a red of 0.82
    // gives (1 + 0.82) / 2 = 0.91.
    const Case cases[] = {{1.0, hue}, {0.0, {1, 1, 1}}, {0.5, {0.91, 0.70, 0.525}}};
    for (const Case& c : cases) {
        const qrn::Rgb got = qrn::shade(hue, c.strength);
        EXPECT_NEAR(got.r, c.colour.r, 1e-12) << c.strength;
        EXPECT_NEAR(got.g, c.colour.g, 1e-12) << c.strength;
        EXPECT_NEAR(got.b, c.colour.b, 1e-12) << c.strength;
    }
    EXPECT_EQ(qrn::hueOf(9), qrn::kHues[1]) << "hues repeat after eight families";
}

TEST(GraphPlot, LevelAtOneKilohertz)
{
    struct Case {
        const char* name;
        std::vector<double> f;
        std::vector<double> m;
        double level;
    };
    // In the first case 1000 Hz lies halfway between 500 and 2000 Hz on a log axis, so the level
    // is (-10 - 30) / 2 = -20; a linear axis would give about -16.7. A curve needs two points to
    // be read: a single one gives 0 even when it sits at 1 kHz.
    const Case cases[] = {
        {"between two points, on a log axis", {100, 500, 2000}, {0, -10, -30}, -20},
        {"on a point", {100, 1000, 2000}, {-1, -7, -9}, -7},
        {"the first point is never the answer", {1000, 2000}, {-4, -6}, -4},
        {"all below 1 kHz: the last level", {100, 200, 400}, {-1, -2, -3}, -3},
        {"one point", {1000}, {-5}, 0},
        {"none", {}, {}, 0},
    };
    for (const Case& c : cases) {
        qrn::Curve curve;
        curve.ok = true;
        curve.frequencies = c.f;
        curve.magnitudes = c.m;
        EXPECT_NEAR(qrn::levelAtKilohertz(curve), c.level, 1e-9) << c.name;
    }
}

// A document without fonts: the curves need none, and its only stream is the page's content.
class Plot : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The second argument is what libharu hands back to the error handler, so the handler can
        // reach this object, whose errorNo the tests read.
        pdf.doc = HPDF_New(&qrn::Pdf::onError, &pdf);
        pdf.newPage(false);
    }
    void TearDown() override { HPDF_Free(pdf.doc); }

    // Saves the document to memory and cuts out the first stream as text. A document without a
    // stream gives an empty string, which fails both callers because each looks for the clip
    // operator W.
    std::string content()
    {
        EXPECT_EQ(HPDF_SaveToStream(pdf.doc), HPDF_OK);
        std::string bytes(HPDF_GetStreamSize(pdf.doc), '\0');
        std::size_t done = 0;
        while (done < bytes.size()) {
            // n goes in as the room left and comes out as the bytes read, so a short read just
            // takes another turn.
            HPDF_UINT32 n = static_cast<HPDF_UINT32>(bytes.size() - done);
            HPDF_ReadFromStream(pdf.doc, reinterpret_cast<HPDF_BYTE*>(&bytes[done]), &n);
            if (n == 0)
                break;
            done += n;
        }
        // "stream" ends its line with CR LF or LF; the first one opens the page's content.
        std::size_t from = bytes.find("stream");
        const std::size_t to = bytes.find("endstream", from);
        if (from == std::string::npos || to == std::string::npos)
            return {};
        from = bytes.find('\n', from) + 1;
        return bytes.substr(from, to - from);
    }

    // The points of the path operators "x y m" and "x y l" of a page, in order.
    static double number(const std::string& word)
    {
        double v = 0.0;
        std::from_chars(word.data(), word.data() + word.size(), v);
        return v;
    }

    // PDF operands come before their operator, so a word is stored only after it has been tested:
    // at the "m" of "90 541.89 m" the last two stored words are x and y.
    static std::vector<std::pair<double, double>> pathPoints(const std::string& page)
    {
        std::istringstream in(page);
        std::vector<std::pair<double, double>> points;
        std::vector<std::string> words;
        for (std::string word; in >> word;) {
            if ((word == "m" || word == "l") && words.size() >= 2)
                points.emplace_back(number(words[words.size() - 2]), number(words.back()));
            words.push_back(word);
        }
        return points;
    }

    qrn::Pdf pdf;
};

TEST_F(Plot, CurvesOutsideTheBandOrFailedDrawNothingAndRaiseNoError)
{
    const Graph g{90, 100, 400, 150, {0, 12, {}, 0}};
    qrn::Curve failed;
    // These points lie inside the band and the box, so only the unset ok flag can keep this curve
    // from being drawn.
    failed.frequencies = {100, 1000};
    failed.magnitudes = {0, 0};
    qrn::Curve outside;
    outside.ok = true;
    // 18.9 and 21001 Hz sit just past the limits; the next test has 19 and 21000 Hz drawn.
    outside.frequencies = {5, 10, 18.9, 21001, 30000};
    outside.magnitudes = {0, 0, 0, 0, 0};
    qrn::drawCurve(pdf, g, failed, qrn::kHues[0], 1.0);
    qrn::drawCurve(pdf, g, outside, qrn::kHues[0], 1.0);
    EXPECT_EQ(pdf.errorNo, 0u) << "an empty path must not be stroked";
    const std::string page = content();
    EXPECT_EQ(std::count(page.begin(), page.end(), 'W'), 1)
        << "the failed curve drew nothing, the other only its clip:\n"
        << page;
    EXPECT_TRUE(pathPoints(page).empty()) << page;
}

TEST_F(Plot, LevelsFarOutsideAreHeldJustBeyondTheClippedBox)
{
    const Graph g{90, 100, 400, 150, {0, 12, {}, 0}};
    qrn::Curve curve;
    curve.ok = true;
    curve.frequencies = {19, 20, 632.455532, 20000, 21000};
    curve.magnitudes = {0, -400, 0, 400, std::nan("")};
    qrn::drawCurve(pdf, g, curve, qrn::kHues[2], 1.1);
    EXPECT_EQ(pdf.errorNo, 0u);
    const std::string page = content();
    EXPECT_NE(page.find("W\nn"), std::string::npos) << "clipped to the box:\n" << page;
    // Page height 841.89: the box spans 591.89 to 741.89 upwards, the middle line at 666.89.
    const double h = 841.89;
    // Levels of ±400 dB are held 50 points beyond the box, at 250 + 50 = 300 and 100 - 50 = 50
    // from the top of the page. The NaN lands at the lower limit too, so no invalid number reaches
    // the path.
    const std::pair<double, double> expected[] = {
        {g.xOf(19), h - 175}, {90, h - 300}, {290, h - 175}, {490, h - 50}, {g.xOf(21000), h - 300},
    };
    const auto points = pathPoints(page);
    ASSERT_EQ(points.size(), std::size(expected)) << page;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The tolerance allows for coordinates that have been through the page's decimal text.
        EXPECT_NEAR(points[i].first, expected[i].first, 0.01) << "point " << i;
        EXPECT_NEAR(points[i].second, expected[i].second, 0.01) << "point " << i;
    }
}

}  // namespace
