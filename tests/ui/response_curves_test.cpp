// The response view's curves on the built-in kit: the other curve offered only for values outside
// their series and on the right side of the series mode, the reference of the default values, the
// output gain added to every level but not to the phase, a previewed candidate heard in place of
// the applied values, and the keys that decide when anything is recomputed.

#include "headless.h"

#include "ui/response_curves.h"

#include <BinaryData.h>

#include "core/description_reader.h"
#include "core/setup.h"

#include <cmath>

namespace {

std::shared_ptr<const qrn::Schematic> kit()
{
    static const auto description = [] {
        auto read = qrn::loadSchematic(
            std::string(BinaryData::quarnelkit_json, static_cast<std::size_t>(BinaryData::quarnelkit_jsonSize)));
        EXPECT_TRUE(read.ok) << read.error;
        return std::make_shared<const qrn::Schematic>(std::move(read.schematic));
    }();
    return description;
}

int firstOf(const qrn::Schematic& s, qrn::Kind kind)
{
    for (std::size_t i = 0; i < s.components.size(); ++i)
        if (s.components[i].kind == kind)
            return static_cast<int>(i);
    return -1;
}

// The kit with its first resistor moved off every series (4.71 times its value is no E24 value).
qrn::Setup offSeries(const qrn::Schematic& s, bool seriesMode)
{
    auto setup = qrn::defaultSetup(s);
    setup.values[static_cast<std::size_t>(firstOf(s, qrn::Kind::Resistor))] *= 1.0371;
    setup.seriesMode = seriesMode;
    return setup;
}

double largestDifference(const std::vector<double>& a, const std::vector<double>& b)
{
    EXPECT_EQ(a.size(), b.size());
    double d = 0.0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) d = std::max(d, std::abs(a[i] - b[i]));
    return d;
}

const qrn::SeriesSet kSeries{};

TEST(ResponseCurves, KitAtItsDefaultsHasCurveAndReferenceButNoOther)
{
    const auto s = kit();
    const auto setup = qrn::defaultSetup(*s);
    ASSERT_FALSE(qrn::anyOutOfSeries(*s, setup, kSeries));
    const auto r = ui::computeResponseCurves(*s, setup, kSeries, 0.0, true);
    ASSERT_TRUE(r.curveValid);
    EXPECT_EQ(r.frequencies.size(), 512u);
    EXPECT_EQ(r.curve.size(), 512u);
    EXPECT_EQ(r.phase.size(), 512u);
    EXPECT_FALSE(r.hasOther);
    EXPECT_TRUE(r.other.empty());
    ASSERT_TRUE(r.referenceValid);
    // The default values are the reference.
    EXPECT_LT(largestDifference(r.curve, r.reference), 1e-9);
}

TEST(ResponseCurves, OtherCurveIsTheValuesTakenTheOtherWay)
{
    const auto s = kit();
    struct Case {
        bool seriesMode;
        bool otherIsExact;
    };
    for (const auto c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.seriesMode ? "series mode on" : "series mode off");
        const auto setup = offSeries(*s, c.seriesMode);
        ASSERT_TRUE(qrn::anyOutOfSeries(*s, setup, kSeries));
        const auto r = ui::computeResponseCurves(*s, setup, kSeries, 0.0, false);
        ASSERT_TRUE(r.curveValid);
        ASSERT_TRUE(r.hasOther);
        EXPECT_EQ(r.otherIsExact, c.otherIsExact);
        EXPECT_GT(largestDifference(r.curve, r.other), 1e-4);  // the off-series value is audible

        // The same setup with the series mode inverted swaps the two curves.
        auto flipped = setup;
        flipped.seriesMode = !setup.seriesMode;
        const auto f = ui::computeResponseCurves(*s, flipped, kSeries, 0.0, false);
        ASSERT_TRUE(f.hasOther);
        EXPECT_LT(largestDifference(r.curve, f.other), 1e-9);
        EXPECT_LT(largestDifference(r.other, f.curve), 1e-9);
    }

    // Snapped, the heard curve is that of the default kit (the value snaps back to its own).
    const auto snapped = ui::computeResponseCurves(*s, offSeries(*s, true), kSeries, 0.0, false);
    const auto defaults = ui::computeResponseCurves(*s, qrn::defaultSetup(*s), kSeries, 0.0, false);
    EXPECT_LT(largestDifference(snapped.curve, defaults.curve), 1e-9);

    // With the resistors free, the same value is in its series: no other curve.
    qrn::SeriesSet free = kSeries;
    free.resistors = qrn::Series::libre;
    EXPECT_FALSE(ui::computeResponseCurves(*s, offSeries(*s, true), free, 0.0, false).hasOther);
}

TEST(ResponseCurves, GainShiftsEveryLevelButNotThePhase)
{
    const auto s = kit();
    const auto setup = offSeries(*s, false);
    const auto flat = ui::computeResponseCurves(*s, setup, kSeries, 0.0, true);
    const auto raised = ui::computeResponseCurves(*s, setup, kSeries, 6.0, true);
    ASSERT_TRUE(raised.curveValid && raised.referenceValid && raised.hasOther);
    for (std::size_t i = 0; i < flat.curve.size(); ++i) {
        EXPECT_DOUBLE_EQ(raised.curve[i], flat.curve[i] + 6.0) << i;
        EXPECT_DOUBLE_EQ(raised.other[i], flat.other[i] + 6.0) << i;
        EXPECT_DOUBLE_EQ(raised.reference[i], flat.reference[i] + 6.0) << i;
        EXPECT_DOUBLE_EQ(raised.phase[i], flat.phase[i]) << i;
    }
}

TEST(ResponseCurves, ReferenceKeepsTheDefaultValuesWithTheSetupsPositions)
{
    const auto s = kit();
    auto setup = qrn::defaultSetup(*s);
    setup.values[static_cast<std::size_t>(firstOf(*s, qrn::Kind::Resistor))] *= 3.3;
    setup.knobs[0] = 0.1;
    const auto r = ui::computeResponseCurves(*s, setup, kSeries, 0.0, true);
    ASSERT_TRUE(r.referenceValid);
    EXPECT_GT(largestDifference(r.curve, r.reference), 1e-3);

    auto positionsOnly = qrn::defaultSetup(*s);
    positionsOnly.knobs[0] = 0.1;
    const auto expected = ui::computeResponseCurves(*s, positionsOnly, kSeries, 0.0, false);
    EXPECT_LT(largestDifference(r.reference, expected.curve), 1e-9);

    // Off, nothing is computed or shown.
    const auto off = ui::computeResponseCurves(*s, setup, kSeries, 0.0, false);
    EXPECT_FALSE(off.referenceValid);
    EXPECT_TRUE(off.reference.empty());
}

TEST(ResponseCurves, CircuitThatDoesNotBuildGivesEmptyData)
{
    const auto s = kit();
    auto setup = qrn::defaultSetup(*s);
    for (auto& v : setup.values) v = std::nan("");
    const auto r = ui::computeResponseCurves(*s, setup, kSeries, 0.0, true);
    EXPECT_FALSE(r.curveValid);
    EXPECT_FALSE(r.referenceValid);  // never without the heard curve
    EXPECT_FALSE(r.hasOther);
    EXPECT_TRUE(r.frequencies.empty() && r.curve.empty() && r.phase.empty() && r.reference.empty());
}

TEST(UpdateKeys, EveryInputOfACurveChangesItsKey)
{
    const auto s = kit();
    const auto setup = qrn::defaultSetup(*s);
    const auto base = ui::curveKey(s.get(), 3, 1.5, true, setup, 24, 12, 0);
    EXPECT_EQ(base, ui::curveKey(s.get(), 3, 1.5, true, setup, 24, 12, 0));

    // A preview changes the heard circuit's values, terminals or series mode.
    auto knob = setup;
    knob.knobs[2] += 0.001;
    auto position = setup;
    position.switches[1] += 1;
    auto value = setup;
    value.values[0] *= 1.0001;
    auto nearest = setup;
    nearest.values[0] = std::nextafter(nearest.values[0], 1e300);
    auto source = setup;
    source.source += 1.0;
    auto load = setup;
    load.load *= 2.0;
    auto series = setup;
    series.seriesMode = !series.seriesMode;
    struct Case {
        const char* what;
        ui::CurveKey key;
    };
    const Case changed[] = {
        {"another description", ui::curveKey(nullptr, 3, 1.5, true, setup, 24, 12, 0)},
        {"an edit", ui::curveKey(s.get(), 4, 1.5, true, setup, 24, 12, 0)},
        {"the gain", ui::curveKey(s.get(), 3, 1.51, true, setup, 24, 12, 0)},
        {"the reference", ui::curveKey(s.get(), 3, 1.5, false, setup, 24, 12, 0)},
        {"a knob", ui::curveKey(s.get(), 3, 1.5, true, knob, 24, 12, 0)},
        {"a switch", ui::curveKey(s.get(), 3, 1.5, true, position, 24, 12, 0)},
        {"a value", ui::curveKey(s.get(), 3, 1.5, true, value, 24, 12, 0)},
        {"a value by its last bit", ui::curveKey(s.get(), 3, 1.5, true, nearest, 24, 12, 0)},
        {"the source", ui::curveKey(s.get(), 3, 1.5, true, source, 24, 12, 0)},
        {"the load", ui::curveKey(s.get(), 3, 1.5, true, load, 24, 12, 0)},
        {"the series mode", ui::curveKey(s.get(), 3, 1.5, true, series, 24, 12, 0)},
        {"the resistors' series", ui::curveKey(s.get(), 3, 1.5, true, setup, 48, 12, 0)},
        {"the capacitors' series", ui::curveKey(s.get(), 3, 1.5, true, setup, 24, 6, 0)},
        {"the inductors' series", ui::curveKey(s.get(), 3, 1.5, true, setup, 24, 12, 12)},
        // The three series side by side are not one number: 24, 12, 0 is not 2, 41, 20.
        {"the series moved between the three", ui::curveKey(s.get(), 3, 1.5, true, setup, 2, 41, 20)},
    };
    for (const auto& c : changed) EXPECT_NE(c.key, base) << c.what;

    // A value that is not a number is still the same input at the next tick: its curve is not
    // computed again and again.
    auto unknown = setup;
    unknown.values[0] = std::nan("");
    EXPECT_EQ(ui::curveKey(s.get(), 3, 1.5, true, unknown, 24, 12, 0),
              ui::curveKey(s.get(), 3, 1.5, true, unknown, 24, 12, 0));
}

TEST(UpdateKeys, RequestKeyFollowsEffectivePositionsAndTheHeardValuesAndPictureKeyStoredOnes)
{
    const auto s = kit();
    const auto setup = qrn::defaultSetup(*s);
    const auto request = ui::requestKey(*s, 0, setup, 24, 12, 0);
    EXPECT_EQ(request.positions, (std::vector<int>{3, 3, 3, 3}));
    EXPECT_EQ(request, ui::requestKey(*s, 0, setup, 24, 12, 0));
    EXPECT_EQ(ui::pictureKey(s.get(), 0, setup), ui::pictureKey(s.get(), 0, setup));

    auto moved = setup;
    moved.switches[0] = 1;
    auto previewed = setup;
    previewed.values[1] *= 2.2;
    EXPECT_NE(ui::requestKey(*s, 0, moved, 24, 12, 0), request);
    EXPECT_NE(ui::requestKey(*s, 0, previewed, 24, 12, 0), request);
    EXPECT_NE(ui::requestKey(*s, 1, setup, 24, 12, 0), request);
    EXPECT_NE(ui::requestKey(*s, 0, setup, 24, 12, 12), request);
    EXPECT_NE(ui::pictureKey(s.get(), 0, moved), ui::pictureKey(s.get(), 0, setup));
    EXPECT_NE(ui::pictureKey(s.get(), 1, setup), ui::pictureKey(s.get(), 0, setup));
    EXPECT_NE(ui::pictureKey(nullptr, 0, setup), ui::pictureKey(s.get(), 0, setup));

    // A stored position beyond the switch's range is heard clamped: the worker's inputs do not
    // change, the picture's do.
    auto beyond = setup;
    beyond.switches[0] = 12;
    auto last = setup;
    last.switches[0] = s->controls[static_cast<std::size_t>(s->switchControl(0))].positionCount;
    EXPECT_EQ(ui::requestKey(*s, 0, beyond, 24, 12, 0), ui::requestKey(*s, 0, last, 24, 12, 0));
    EXPECT_NE(ui::pictureKey(s.get(), 0, beyond), ui::pictureKey(s.get(), 0, last));
}

}  // namespace
