// The level scale of the dossier's graphs: the half range (the chosen scale, never below 3 dB,
// widened so that every curve shows whole), its level lines and its labels' decimals. A wrong
// range clips a kit's boost or cut off the page; crowded lines put labels over each other.

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "dossier/graph_scale.h"

namespace {

qrn::Curve response(std::vector<double> hz, std::vector<double> db)
{
    qrn::Curve c;
    c.ok = true;
    c.frequencies = std::move(hz);
    c.magnitudes = std::move(db);
    return c;
}

TEST(GraphScale, RangeIsTheChoiceWidenedToShowEveryCurveWhole)
{
    const qrn::Curve failed;  // not computed: draws nothing, asks for nothing
    struct Case {
        const char* name;
        int chosen;
        double centre;
        std::vector<qrn::Curve> curves;
        double halfRange;
    };
    const Case cases[] = {
        {"no curve", 12, 0, {}, 12},
        {"inside", 12, -14.5, {response({100, 1000}, {-26.5, -2.5})}, 12},
        {"touching the frame by a rounding", 12, 0, {response({1000}, {12.0000005})}, 12},
        {"a boost of 13.2 dB", 12, 0, {response({100, 1000}, {0, 13.2})}, 18},
        {"a cut of 25 dB", 12, 0, {response({100, 1000}, {-25, 0})}, 36},
        {"a scale below 4 dB takes 3", 2, 0, {response({1000}, {2.5})}, 3},
        {"the smallest scale widened", 3, 0, {response({1000}, {4})}, 6},
        {"a chosen 9 dB", 9, 0, {response({1000}, {10})}, 12},
        {"a zero response", 12, 0, {response({1000}, {-400})}, qrn::kWidestHalfRangeDb},
        {"a level that is no number", 12, 0, {response({1000}, {std::nan("")})}, 12},
        {"no zoom in", 24, 0, {response({1000}, {1})}, 24},
        {"points outside the band", 12, 0, {response({10, 1000, 30000}, {-60, 0, 60})}, 12},
        {"a failed curve", 12, 0, {failed, response({1000}, {-1})}, 12},
        {"the worst of several", 6, -3, {response({1000}, {2}), response({1000}, {-21})}, 18},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qrn::graphScale(c.centre, c.chosen, c.curves).halfRangeDb, c.halfRange) << c.name;
}

TEST(GraphScale, LinesEvery3DbUpTo6DbThenEvery6ThenEvery12)
{
    struct Case {
        int chosen;
        std::vector<double> steps;
    };
    const Case cases[] = {
        {3, {-3, 0, 3}},
        {6, {-6, -3, 0, 3, 6}},
        {9, {-9, -3, 3, 9}},  // no middle line
        {12, {-12, -6, 0, 6, 12}},
        {24, {-24, -18, -12, -6, 0, 6, 12, 18, 24}},
        {36, {-36, -24, -12, 0, 12, 24, 36}},  // a widened graph keeps its labels apart
    };
    for (const Case& c : cases) EXPECT_EQ(qrn::graphScale(0, c.chosen, {}).steps, c.steps) << "scale " << c.chosen;
    EXPECT_EQ(qrn::graphScale(0, 12, {response({1000}, {30})}).steps,
              (std::vector<double>{-36, -24, -12, 0, 12, 24, 36}))
        << "the lines follow the widened range";
}

TEST(GraphScale, LabelsTakeADecimalOnlyForACentreBetweenWholeDecibels)
{
    struct Case {
        double centre;
        int decimals;
    };
    const Case cases[] = {{0, 0}, {-6, 0}, {14.5, 1}, {-0.3, 1}, {-2.0000001, 0}, {3.99, 1}};
    for (const Case& c : cases) {
        const qrn::GraphScale scale = qrn::graphScale(c.centre, 12, {});
        EXPECT_EQ(scale.decimals, c.decimals) << c.centre;
        EXPECT_EQ(scale.centreDb, c.centre);
    }
}

}  // namespace
