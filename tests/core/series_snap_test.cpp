/*
 * Checks component value series from the mantissa tables upward: first the tables and names, then
 * membership within 0.1 %, then the proposals, stepping and snapping that choose a value from a
 * series. Tables hold one decade of ascending mantissas, and the choosing functions scale them to
 * the decade of the value, crossing into the next or previous decade where needed. Limits bound
 * what may be chosen, and libre stands for no series at all, so its values pass through unchanged.
 * The last test calls the table lookup from several threads, because the tables are shared by
 * reference.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "core/series.h"

namespace qrn {
namespace {

constexpr Limits kResistorLimits{1, 1e7};
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(SeriesTables, SizesBoundsAndOrder)
{
    struct {
        Series series;
        std::size_t size;
        double first, last;
    } const cases[] = {
        {Series::E6, 6, 1.0, 6.8},     {Series::E12, 12, 1.0, 8.2},   {Series::E24, 24, 1.0, 9.1},
        {Series::E48, 48, 1.00, 9.53}, {Series::E96, 96, 1.00, 9.76}, {Series::usuelles, 6, 1.0, 5.0},
    };
    for (const auto& c : cases) {
        const std::vector<double>& m = seriesMantissas(c.series);
        SCOPED_TRACE(seriesName(c.series));
        // A fatal check, since front() and back() on an empty table would be undefined behaviour.
        ASSERT_EQ(m.size(), c.size);
        EXPECT_EQ(m.front(), c.first);
        EXPECT_EQ(m.back(), c.last);
        for (std::size_t i = 1; i < m.size(); ++i) EXPECT_LT(m[i - 1], m[i]) << "not ascending at " << i;
    }
    // An empty table is how both libre and a number outside the enumeration say that there is
    // nothing to choose from.
    EXPECT_TRUE(seriesMantissas(Series::libre).empty());
    EXPECT_TRUE(seriesMantissas(static_cast<Series>(42)).empty());

    // Every value of a coarser series is in the finer one of the same family.
    for (double v : seriesMantissas(Series::E6)) EXPECT_TRUE(inSeries(v, Series::E12)) << v;
    for (double v : seriesMantissas(Series::E12)) EXPECT_TRUE(inSeries(v, Series::E24)) << v;
    for (double v : seriesMantissas(Series::E48)) EXPECT_TRUE(inSeries(v, Series::E96)) << v;

    const std::vector<double> usual = {1, 2, 2.2, 2.5, 4.7, 5};
    EXPECT_EQ(seriesMantissas(Series::usuelles), usual);
    // Spot checks against typos in the typed tables.
    EXPECT_EQ(seriesMantissas(Series::E24)[15], 4.3);
    // Indexes count from 0, so this is the 48th entry, the last of the lower half of E96.
    EXPECT_EQ(seriesMantissas(Series::E96)[47], 3.09);
    EXPECT_EQ(seriesMantissas(Series::E96)[67], 4.99);
    EXPECT_EQ(seriesMantissas(Series::E48)[24], 3.16);
}

TEST(SeriesTables, NamesAndTaperWords)
{
    EXPECT_STREQ(seriesName(Series::E6), "E6");
    EXPECT_STREQ(seriesName(Series::E48), "E48");
    EXPECT_STREQ(seriesName(Series::usuelles), "usuelles");
    EXPECT_STREQ(seriesName(Series::libre), "libre");
    // Numbers outside the enumeration are named libre, in line with the empty table they get.
    EXPECT_STREQ(seriesName(static_cast<Series>(9)), "libre");
    EXPECT_STREQ(seriesName(static_cast<Series>(-1)), "libre");
    EXPECT_STREQ(taperWord(Taper::lin), "lin");
    EXPECT_STREQ(taperWord(Taper::log10A), "log");
    EXPECT_STREQ(taperWord(Taper::revlog10A), "revlog");
    EXPECT_STREQ(taperWord(static_cast<Taper>(7)), "revlog");
}

TEST(SeriesMembership, WithinOneTenthOfAPercent)
{
    // The band around 4700 is 4.7 wide on each side, from 4695.3 to 4704.7, so 4704 and 4696 are
    // in while 4705 and 4695 are out. A real series rejects zero, negative and non-finite values;
    // libre accepts even NaN.
    struct {
        double value;
        Series series;
        bool in;
    } const cases[] = {
        {4700, Series::E12, true},        {4704, Series::E12, true},   {4705, Series::E12, false},
        {4696, Series::E12, true},        {4695, Series::E12, false},  {0, Series::E24, false},
        {-4700, Series::E24, false},      {kNaN, Series::E24, false},  {kInf, Series::E24, false},
        {0, Series::libre, true},         {kNaN, Series::libre, true}, {5000, Series::usuelles, true},
        {2.5e-9, Series::usuelles, true}, {4.99e3, Series::E96, true}, {4.99e3, Series::E48, false},
        {1e-12, Series::E6, true},        {9.1e6, Series::E24, true},  {1e7, Series::E6, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(inSeries(c.value, c.series), c.in) << c.value << " in " << seriesName(c.series);
}

TEST(SeriesProposals, NearestLowerAndUpper)
{
    // Lower and upper are the neighbours on either side, not the value itself: 4700 is in E12, so
    // they are 3900 and 5600.
    const SeriesProposals at4700 = proposals(4700, Series::E12, kResistorLimits);
    EXPECT_TRUE(at4700.nearestOk);
    EXPECT_DOUBLE_EQ(at4700.nearest, 4700);
    ASSERT_TRUE(at4700.hasLower);
    ASSERT_TRUE(at4700.hasUpper);
    EXPECT_DOUBLE_EQ(at4700.lower, 3900);
    EXPECT_DOUBLE_EQ(at4700.upper, 5600);

    // Below the limits the nearest value is still named, but flagged.
    const SeriesProposals below = proposals(0.5, Series::E24, kResistorLimits);
    EXPECT_DOUBLE_EQ(below.nearest, 0.51);
    EXPECT_FALSE(below.nearestOk);
    EXPECT_FALSE(below.hasLower);
    ASSERT_TRUE(below.hasUpper);
    // Upper is the first candidate inside the limits, so 0.51 to 0.91 are passed over and 1.0 is
    // proposed. Nothing below 0.5 reaches the lower limit of 1, hence no lower value.
    EXPECT_DOUBLE_EQ(below.upper, 1.0);

    // A decade boundary: the candidates span three decades.
    const SeriesProposals decade = proposals(1000, Series::E12, kResistorLimits);
    EXPECT_DOUBLE_EQ(decade.lower, 820);
    EXPECT_DOUBLE_EQ(decade.upper, 1200);
    const SeriesProposals top = proposals(9999, Series::E12, kResistorLimits);
    EXPECT_DOUBLE_EQ(top.nearest, 10000);
    EXPECT_DOUBLE_EQ(top.lower, 8200);
    EXPECT_DOUBLE_EQ(top.upper, 12000);  // 10000 is within 0.1 %: not a step away

    // Equal ratio distance between 2 and 2.5 does not happen; between 1 and 2 in the usual list
    // the geometric middle is sqrt(2): just below it goes down, just above goes up.
    EXPECT_DOUBLE_EQ(proposals(1.414, Series::usuelles, {0.1, 100}).nearest, 1.0);
    EXPECT_DOUBLE_EQ(proposals(1.415, Series::usuelles, {0.1, 100}).nearest, 2.0);

    // A value without a decade yields no proposal, and nearest stays 0, so callers must look at
    // the flags before using the numbers.
    for (double bad : {0.0, -1.0, kNaN, kInf}) {
        const SeriesProposals none = proposals(bad, Series::E12, kResistorLimits);
        EXPECT_FALSE(none.nearestOk || none.hasLower || none.hasUpper) << bad;
        EXPECT_EQ(none.nearest, 0.0);
    }
    const SeriesProposals free = proposals(4700, Series::libre, kResistorLimits);
    EXPECT_FALSE(free.nearestOk || free.hasLower || free.hasUpper);
}

TEST(SeriesStepping, StaysWithinTheLimits)
{
    // A step that would pass a limit leaves the value where it is, and the limits themselves can
    // be reached: 9.1e6 goes up to 1e7, then stays. A value off the series moves to the adjacent
    // member in the given direction, so 5000 goes to 5600 or 4700. Direction 0 changes nothing.
    struct {
        double value;
        Series series;
        int direction;
        Limits limits;
        double expected;
    } const cases[] = {
        {9.1e6, Series::E24, +1, kResistorLimits, 1e7},   {1e7, Series::E24, +1, kResistorLimits, 1e7},
        {1e7, Series::E24, -1, kResistorLimits, 9.1e6},   {1, Series::E24, -1, kResistorLimits, 1},
        {4700, Series::E12, +1, kResistorLimits, 5600},   {4700, Series::E12, -1, kResistorLimits, 3900},
        {4700, Series::E12, 0, kResistorLimits, 4700},    {5000, Series::E12, +1, kResistorLimits, 5600},
        {5000, Series::E12, -1, kResistorLimits, 4700},   {4700, Series::libre, +1, kResistorLimits, 4700},
        {4700, Series::libre, -1, kResistorLimits, 4700}, {100e3, Series::usuelles, +1, {100, 1e7}, 200e3},
        {2.2e-9, Series::E6, -1, {1e-12, 1e-3}, 1.5e-9},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(stepSeries(c.value, c.series, c.direction, c.limits), c.expected)
            << c.value << " " << seriesName(c.series) << " dir " << c.direction;
}

TEST(SeriesSnapping, NearestKeepsInSeriesFiguresAndNeverLeavesTheLimits)
{
    // When the nearest member lies outside the limits the input comes back unchanged, even if it
    // is itself outside, as with 0.5. An input above the limit still snaps if its nearest member
    // is allowed: 1.04e7 becomes 1e7. Ratios decide here too: 1.9e-8 is 1.27 times 1.5e-8 but only
    // 1.16 times below 2.2e-8.
    struct {
        double value;
        Series series;
        Limits limits;
        double expected;
    } const cases[] = {
        {5000, Series::E12, kResistorLimits, 4700},
        {5000, Series::usuelles, kResistorLimits, 5000},
        {4704, Series::E12, kResistorLimits, 4704},  // already within 0.1 %: exact figure kept
        {4705, Series::E12, kResistorLimits, 4700},
        {0.5, Series::E24, kResistorLimits, 0.5},  // nearest 0.51 lies below the limits
        {1.2e7, Series::E12, kResistorLimits, 1.2e7},
        {1.04e7, Series::E6, kResistorLimits, 1e7},
        {33333, Series::libre, kResistorLimits, 33333},
        {1.9e-8, Series::E6, {1e-12, 1e-3}, 2.2e-8},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(nearestInSeries(c.value, c.series, c.limits), c.expected)
            << c.value << " " << seriesName(c.series);
    // NaN is returned as it came; it needs its own check because it never equals itself, so a
    // table row could not match.
    EXPECT_TRUE(std::isnan(nearestInSeries(kNaN, Series::E12, kResistorLimits)));
}

TEST(SeriesSnapping, DeviationPercent)
{
    // The change is relative to the first argument and signed: (4700 - 5000) / 5000 gives -6 %.
    EXPECT_NEAR(deviationPercent(5000, 4700), -6.0, 1e-12);
    EXPECT_NEAR(deviationPercent(4700, 5600), 19.148936170212767, 1e-12);
    EXPECT_EQ(deviationPercent(4700, 4700), 0.0);
}

TEST(SeriesTablesThreads, ConcurrentFirstUseBuildsOneTable)
{
    // The message thread and the frequency worker may both be first to ask.
    std::vector<const std::vector<double>*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] {
            seen[i] = &seriesMantissas(Series::E48);
            EXPECT_TRUE(inSeries(4.99e3, Series::E96));
        });
    // Joining first makes the writes visible to the checks below and keeps seen alive while
    // threads use it.
    for (std::thread& t : threads) t.join();
    for (const auto* table : seen) {
        // Addresses are compared, not contents: two equal copies of the table would fail.
        EXPECT_EQ(table, seen[0]);
        EXPECT_EQ(table->size(), 48u);
    }
}

}  // namespace
}  // namespace qrn
