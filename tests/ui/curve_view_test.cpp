/*
 * Checks the response graph twice over: by the numbers it computes and by the pixels it paints.
 * The first kind sets the view's fields by hand, or feeds small data sets to its static functions,
 * and compares boxes, readings, marks and labels. The second goes mostly through a helper that
 * renders the view and repeats the plot's mapping from level and frequency to pixels, so that a
 * probe lands on a known place. Language and palette are shared by the whole program, so tests
 * that read texts set French first, and those that switch either put it back.
 */
#include "headless.h"
#include "view_events.h"

#include "ui/fonts.h"
#include "ui/palette.h"
#include "ui/look_and_feel.h"
#include "ui/curve_view.h"
#include "ui/strings.h"
#include "u8_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using ui::Slot;

// A flat curve of `db` over the shared response grid's range.
ui::CurveView::Data flat(double db)
{
    ui::CurveView::Data data;
    for (int i = 0; i < 64; ++i) {
        // Spreads 64 points evenly in log frequency from 10 Hz to 30 kHz, beyond both ends of the
        // 20 Hz to 20 kHz plot. Each step multiplies by the 63rd root of 3000, about 1.14.
        data.frequencies.push_back(10.0 * std::pow(3000.0, i / 63.0));
        data.curve.push_back(db);
        data.phase.push_back(0.0);
        data.reference.push_back(0.0);
        data.other.push_back(db);
    }
    // The vectors alone are not enough: a curve whose flag is off gets no edge marks, as a case
    // further down shows.
    data.curveValid = true;
    data.referenceValid = true;
    return data;
}

// Compares the three colour channels and ignores alpha. Callers pass a wide tolerance for
// antialiased lines; where a colour must be absent, a wider tolerance makes the check stricter.
bool nearCurve(juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

// Creating one switches the shared strings to French. Nothing is restored at the end of its scope,
// so the language stays French for what runs next.
struct French {
    French() { ui::Strings::get().setLanguage("fr"); }
};

TEST(CurveView, LayerBoxesEndThirtyTwoPixelsLeftOfTheScaleBox)
{
    French french;
    ui::CurveView view;
    EXPECT_EQ(view.getName(), "CurveView");
    view.setBounds(0, 0, 900, 300);
    // The expected widths are measured with this font, so it has to be the one the view uses for
    // its layer labels.
    const auto font = ui::fonts::sans(11.0f);
    struct Case {
        bool hasOther;
        bool exact;
        std::vector<int> layers;
        std::vector<const char*> labels;
    };
    // The other curve is layer 3 but stands second, so a position in the list is not a layer
    // number. Its label depends on which kind of values it shows.
    const Case cases[] = {
        {false, false, {0, 1, 2}, {"Courbe", "Référence", "Phase"}},
        {true, false, {0, 3, 1, 2}, {"Courbe", "Valeurs de série", "Référence", "Phase"}},
        {true, true, {0, 3, 1, 2}, {"Courbe", "Valeurs exactes", "Référence", "Phase"}},
    };
    for (const auto& c : cases) {
        view.hasOther = c.hasOther;
        view.otherIsExact = c.exact;
        const auto boxes = view.layerBoxes();
        // The sizes are asserted first, since the loop indexes both lists.
        ASSERT_EQ(boxes.size(), c.layers.size());
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].layer, c.layers[i]);
            // A box is its label's width plus 39 px, which takes in the check square at its left.
            EXPECT_FLOAT_EQ(boxes[i].box.getWidth(), ui::textWidth(u8(c.labels[i]), font) + 39.0f) << c.labels[i];
            EXPECT_FLOAT_EQ(boxes[i].box.getY(), 8.0f);
            EXPECT_FLOAT_EQ(boxes[i].box.getHeight(), 22.0f);
            // Neighbouring boxes are 18 px apart; the first has none before it.
            if (i > 0) {
                EXPECT_FLOAT_EQ(boxes[i].box.getX(), boxes[i - 1].box.getRight() + 18.0f);
            }
        }
        // The row's right end stays at 900 - 136 = 764 however many boxes there are, so a fourth
        // one pushes the others to the left.
        EXPECT_FLOAT_EQ(boxes.back().box.getRight(), 900.0f - 136.0f);
    }
}

TEST(CurveView, GridStepsFollowTheScale)
{
    struct Case {
        int scale;
        double line, label;
    };
    // A label stands at every second line: on the 12 dB scale lines come each 3 dB and labels each
    // 6. The 18 dB scale shares those steps.
    const Case cases[] = {{6, 1.5, 3}, {12, 3, 6}, {18, 3, 6}, {24, 6, 12}};
    for (const auto& c : cases) {
        // Both start at 0, which no row expects, so an output left unset fails.
        double line = 0, label = 0;
        ui::CurveView::gridSteps(c.scale, line, label);
        EXPECT_EQ(line, c.line) << c.scale;
        EXPECT_EQ(label, c.label) << c.scale;
    }
}

TEST(CurveView, PhaseRangeCoversTheAudibleBandOnly)
{
    struct Case {
        std::vector<double> hz, degrees;
        double range;
        const char* what;
    };
    // The largest phase, sign dropped, picks 90, then 180, then a multiple of 360: 725 degrees
    // needs three turns, 1080. A limit met exactly stays in its range, while 90.5 already moves to
    // 180.
    const Case cases[] = {
        {{}, {}, 90, "no frequencies"},
        {{100, 1000}, {-90, 45}, 90, "exactly 90"},
        {{100, 1000}, {10, -90.5}, 180, "just above 90"},
        {{100, 1000}, {180, 0}, 180, "exactly 180"},
        {{100, 1000}, {200, 0}, 360, "200 gives a whole turn"},
        {{100, 1000}, {0, -725}, 1080, "next multiple of 360"},
        {{10, 100, 25000}, {500, 30, -900}, 90, "outside 20 Hz to 20 kHz ignored"},
        {{100, 1000}, {std::nan(""), 30}, 90, "not finite ignored"},
    };
    for (const auto& c : cases) {
        // Only frequencies and phase are filled, so the range must not depend on the curve's
        // values or on its valid flag.
        ui::CurveView::Data data;
        data.frequencies = c.hz;
        data.phase = c.degrees;
        EXPECT_EQ(ui::CurveView::phaseRange(data), c.range) << c.what;
    }
}

TEST(CurveView, LevelUnderTheCursorIsInterpolatedInLogFrequency)
{
    ui::CurveView::Data data;
    // Data that cannot be interpolated reads as 0 dB: no points, a single point, or fewer levels
    // than frequencies. The last case would otherwise read past the end of the curve.
    EXPECT_EQ(ui::CurveView::levelAt(data, 1000), 0.0) << "no points";
    data.frequencies = {1000};
    data.curve = {7};
    EXPECT_EQ(ui::CurveView::levelAt(data, 1000), 0.0) << "one point reads 0";
    data.frequencies = {100, 1000, 10000};
    data.curve = {0, 10};
    EXPECT_EQ(ui::CurveView::levelAt(data, 500), 0.0) << "fewer values than frequencies";
    // From here on the data is complete, with a rise and then a fall, so a mix-up of neighbouring
    // segments would show.
    data.curve = {0, 10, -10};
    EXPECT_DOUBLE_EQ(ui::CurveView::levelAt(data, 50), 0.0) << "below the first point";
    // The root of 100 x 1000 is about 316 Hz, the middle of that decade in log frequency. The
    // level is half-way from 0 to 10, so 5 dB; linear interpolation would give about 2.4.
    EXPECT_NEAR(ui::CurveView::levelAt(data, std::sqrt(100.0 * 1000.0)), 5.0, 1e-9) << "half-way in log frequency";
    EXPECT_DOUBLE_EQ(ui::CurveView::levelAt(data, 1000), 10.0);
    // 5000 Hz lies log10(5), about 0.699, of the way from 1 to 10 kHz. The level drops by 20 dB
    // over that decade, so it reads about -3.98 dB.
    EXPECT_NEAR(ui::CurveView::levelAt(data, 5000), 10.0 - 20.0 * std::log10(5.0), 1e-9);
    EXPECT_DOUBLE_EQ(ui::CurveView::levelAt(data, 20000), -10.0) << "beyond the last point";
}

TEST(CurveView, CursorReadoutPicksUnitAndDecimals)
{
    struct Case {
        const char* language;
        double hz, db;
        const char* text;
    };
    // Frequencies keep three significant digits and the unit is chosen after rounding: 999.5 reads
    // as 1,00 kHz, 999.4 as 999 Hz. A level that rounds to zero has no sign, others carry a plus
    // or the true minus sign. The last row shows a half rounded away from zero and the English
    // decimal point.
    const Case cases[] = {
        {"fr", 1000, 0, "1,00 kHz  0,0 dB"},          {"fr", 999.5, 3.04, "1,00 kHz  +3,0 dB"},
        {"fr", 999.4, -3.06, "999 Hz  \u22123,1 dB"}, {"fr", 9995, -0.04, "10,0 kHz  0,0 dB"},
        {"fr", 99.94, 12, "99,9 Hz  +12,0 dB"},       {"fr", 20, 0, "20,0 Hz  0,0 dB"},
        {"fr", 9.99, 0, "9,99 Hz  0,0 dB"},           {"en", 1234.5, -1.25, "1.23 kHz  \u22121.3 dB"},
    };
    for (const auto& c : cases) {
        ui::Strings::get().setLanguage(c.language);
        EXPECT_EQ(ui::CurveView::cursorText(c.hz, c.db), u8(c.text)) << c.hz << " Hz " << c.db << " dB";
    }
    // The last row leaves the language in English, and it is shared, so French is put back for the
    // tests that follow.
    ui::Strings::get().setLanguage("fr");
}

TEST(CurveView, MouseOverThePlotSetsTheCursorFrequency)
{
    ui::CurveView view;
    view.setBounds(0, 0, 800, 400);  // plot 716 x 338 at (44, 40)
    // The plot's top left corner counts as inside and stands for 20 Hz.
    view.mouseMove(qrn_test::mouseAt(view, 44.0f, 40.0f));
    EXPECT_NEAR(view.cursorHz, 20.0, 1e-9);
    // 358 px is half the plot's width of 716. On a log scale from 20 Hz to 20 kHz, the middle is
    // 20 times the root of 1000, about 632 Hz.
    view.mouseMove(qrn_test::mouseAt(view, 44.0f + 358.0f, 200.0f));
    EXPECT_NEAR(view.cursorHz, 20.0 * std::sqrt(1000.0), 1e-6);
    view.mouseMove(qrn_test::mouseAt(view, 44.0f + 716.0f, 200.0f));  // the right edge lies outside
    EXPECT_EQ(view.cursorHz, 0.0);
    // One pixel above the plot's top at 40. A cursor frequency of 0 means that there is no cursor.
    view.mouseMove(qrn_test::mouseAt(view, 100.0f, 39.0f));
    EXPECT_EQ(view.cursorHz, 0.0);
    // Brings the cursor back first, so the exit below has something to clear.
    view.mouseMove(qrn_test::mouseAt(view, 100.0f, 100.0f));
    EXPECT_GT(view.cursorHz, 20.0);
    view.mouseExit(qrn_test::mouseAt(view, -1.0f, 100.0f));
    EXPECT_EQ(view.cursorHz, 0.0);
}

TEST(CurveView, ClickingALayerBoxTogglesItAndReportsTheLayers)
{
    French french;
    ui::CurveView view;
    view.setBounds(0, 0, 900, 300);
    // With the other curve present there are four boxes, and the indices used below count on that:
    // 1 is the other curve and 3 is the phase.
    view.hasOther = true;
    std::vector<ui::CurveView::Layers> reports;
    // Each report is kept as a copy, so the count of calls and the state at each one can both be
    // checked.
    view.onLayersChanged = [&](const ui::CurveView::Layers& layers) { reports.push_back(layers); };

    const auto boxes = view.layerBoxes();
    auto click = [&](juce::Point<float> p) { view.mouseUp(qrn_test::mouseAt(view, p.x, p.y)); };
    click(boxes[3].box.getCentre());  // phase, off at first
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports.back().phase);
    EXPECT_TRUE(view.layers.phase);
    // The second report must still have the phase on: a report carries the state of the whole set,
    // not just the layer clicked. The other curve was on at first, so this click turns it off.
    click(boxes[1].box.getCentre());  // the other curve
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_FALSE(reports.back().other);
    EXPECT_TRUE(reports.back().phase);
    // The scale travels with the layers, and toggling one must leave it at its starting 12 dB.
    EXPECT_EQ(reports.back().scaleDb, 12);

    // The gap is 18 px wide, so 9 px past a box is its middle; y 19 is the boxes' mid-height.
    // Clicks there and on the plot must neither toggle nor report.
    click({boxes[0].box.getRight() + 9.0f, 19.0f});  // the gap between two boxes
    click({300.0f, 150.0f});                         // the plot
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_TRUE(view.layers.curve);
}

// Renders a view once, when built, and keeps the image for probing. yOf and xOf repeat the view's
// mapping on their own, so a change to the plot's margins has to be made here too.
struct Painted {
    ui::CurveView view;
    juce::Image image;
    // Expected colours come from the first palette and memory, so the image must be rendered while
    // palette 0 is in force.
    const ui::Palette& p = ui::table(0, 0);

    Painted(int w, int h, ui::CurveView::Data data, int scale, const char* name, double cursorHz = 0.0)
    {
        ui::Strings::get().setLanguage("fr");
        view.setBounds(0, 0, w, h);
        view.data = std::move(data);
        view.layers.scaleDb = scale;
        // The cursor is set directly instead of through a mouse event. The default of 0 paints no
        // readout.
        view.cursorHz = cursorHz;
        image = qrn_test::render(view, name);
    }
    float yOf(double v) const
    {
        // 62 px of the height lie outside the plot, 40 of them above it. In a 400 px high view the
        // plot is 338 px, so 0 dB falls at 40 + 169 = 209.
        const float plotH = static_cast<float>(view.getHeight()) - 62.0f;
        return 40.0f + plotH * static_cast<float>((view.layers.scaleDb - v) / (2.0 * view.layers.scaleDb));
    }
    float xOf(double hz) const
    {
        // 84 px of the width lie outside, 44 of them on the left. In an 800 px wide view the plot
        // is 716 px, and 70 Hz falls at about x 174.
        const float plotW = static_cast<float>(view.getWidth()) - 84.0f;
        return 44.0f + plotW * static_cast<float>(std::log(hz / 20.0) / std::log(1000.0));
    }
};

TEST(CurveView, LevelGridOfTheWidestScale)
{
    // Empty data leaves the grid bare, so no curve can cover the pixels compared below.
    ui::CurveView::Data none;
    Painted painted(800, 400, none, 24, "response_grid_24");
    const int x = juce::roundToInt(painted.xOf(70.0));  // between two frequency lines
    // Steps of 3 dB take in the lines, 6 dB apart on this scale, and the places half-way between
    // them, which must show the plain panel. The line at 0 dB has its own colour.
    for (double v = -24; v <= 24; v += 3) {
        const int y = juce::roundToInt(painted.yOf(v));
        const bool line = std::fmod(std::abs(v), 6.0) == 0.0;
        const auto expected = v == 0 ? painted.p[Slot::outline] : line ? painted.p[Slot::grid] : painted.p[Slot::panel];
        EXPECT_EQ(painted.image.getPixelAt(x, y).getARGB(), expected.getARGB()) << v << " dB";
    }
}

TEST(CurveView, CurvesAreClampedAndClippedToThePlot)
{
    // A 150 px high view: the plot is 88 px high, so +14 dB on the 12 dB scale falls 7 px above
    // the plot's top, inside the view: only the clip keeps it from being drawn there.
    const int x = 300;
    {
        Painted above(800, 150, flat(14.0), 12, "response_clipped");
        const int y = juce::roundToInt(above.yOf(14.0));
        // Makes sure the probe really lies above the plot, whose top is at 40; here y comes to
        // about 33. If the layout changed, the check below could pass without proving anything.
        ASSERT_LT(y, 40);
        EXPECT_FALSE(nearCurve(above.image.getPixelAt(x, y), above.p[Slot::accent], 40));
    }
    {
        Painted inside(800, 150, flat(6.0), 12, "response_inside");
        // The counterpart: +6 dB lies within the scale, a quarter of the way down at 40 + 22 = 62,
        // and must be painted there. It shows that the probe can find a curve at all.
        const int y = juce::roundToInt(inside.yOf(6.0));
        EXPECT_TRUE(nearCurve(inside.image.getPixelAt(x, y), inside.p[Slot::accent], 20));
    }
}

// A curve of `db` with a stretch of `inside` dB from `from` to `to` Hz (a bump or a dip).
ui::CurveView::Data bump(double db, double from, double to, double inside)
{
    auto data = flat(db);
    for (std::size_t i = 0; i < data.frequencies.size(); ++i)
        if (data.frequencies[i] >= from && data.frequencies[i] <= to)
            data.curve[i] = inside;
    return data;
}

TEST(CurveView, ACurveBeyondTheScaleIsMarkedAtTheEdgeItLeavesByWithItsLevel)
{
    French french;
    // The expected texts are typed with a plain hyphen, which is replaced by this minus sign
    // before comparing.
    const auto minus = juce::String::charToString(static_cast<juce::juce_wchar>(0x2212));
    auto withNaN = flat(20.0);
    // Point 32 of the grid lies near 584 Hz. Its neighbours, near 514 and 663 Hz, are where the
    // two stretches expected further down end and begin again.
    withNaN.curve[32] = std::nan("");
    auto invalid = flat(20.0);
    invalid.curveValid = false;
    // What one mark should say: the edge the curve leaves by, the frequencies it is beyond the
    // scale, and the level written beside it.
    struct Mark {
        bool above;
        double fromHz, toHz;
        const char* text;
    };
    struct Case {
        const char* name;
        ui::CurveView::Data data;
        int scale;
        bool curveOn;
        std::vector<Mark> marks;
    };
    // A level equal to the scale is still within it, so 12 dB on 12 gives no mark. The data
    // reaches from 10 Hz to 30 kHz, yet a curve beyond the scale throughout is marked from 20 Hz
    // to 20 kHz, the plot's own range.
    const Case cases[] = {
        {"the kit at +1.2 dB past the compensation: above all along",
         flat(13.2),
         12,
         true,
         {{true, 20.0, 20000.0, "+13,2 dB"}}},
        {"far above (100 dB on 12)", flat(100.0), 12, true, {{true, 20.0, 20000.0, "+100,0 dB"}}},
        {"at -10 dB on the 6 dB scale: below all along", flat(-10.0), 6, true, {{false, 20.0, 20000.0, "-10,0 dB"}}},
        {"within the scale: no mark", flat(6.0), 12, true, {}},
        {"at the scale's edge exactly: no mark", flat(12.0), 12, true, {}},
        {"a bump above between 1 and 2 kHz",
         bump(0.0, 1000.0, 2000.0, 15.5),
         12,
         true,
         {{true, 1000.0, 2000.0, "+15,5 dB"}}},
        {"beyond both edges: one mark each, left to right",
         bump(-30.0, 20.0, 200.0, 30.0),
         24,
         true,
         {{true, 20.0, 200.0, "+30,0 dB"}, {false, 200.0, 20000.0, "-30,0 dB"}}},
        {"a point that is not a number splits the stretch",
         withNaN,
         12,
         true,
         {{true, 20.0, 540.0, "+20,0 dB"}, {true, 620.0, 20000.0, "+20,0 dB"}}},
        {"the curve layer off: no mark", flat(20.0), 12, false, {}},
        {"no valid curve: no mark", invalid, 12, true, {}},
    };
    for (const auto& c : cases) {
        ui::CurveView view;
        view.setBounds(0, 0, 900, 300);
        view.data = c.data;
        view.layers.scaleDb = c.scale;
        view.layers.curve = c.curveOn;
        const auto plot = view.plotBounds();
        const auto marks = view.edgeMarks();
        // Stops the test on a wrong count, because the loop indexes both lists. The marks are
        // compared in order, from left to right.
        ASSERT_EQ(marks.size(), c.marks.size()) << c.name;
        for (std::size_t i = 0; i < marks.size(); ++i) {
            const auto& m = marks[i];
            const auto& e = c.marks[i];
            EXPECT_EQ(m.above, e.above) << c.name;
            // The stretch's ends lie on the data's grid, within one step (x 1.14) of the expected.
            EXPECT_GE(m.fromHz, e.fromHz / 1.14) << c.name;
            EXPECT_LE(m.fromHz, e.fromHz * 1.14) << c.name;
            EXPECT_GE(m.toHz, e.toHz / 1.14) << c.name;
            EXPECT_LE(m.toHz, e.toHz * 1.14) << c.name;
            EXPECT_EQ(m.text, juce::String::fromUTF8(e.text).replace("-", minus)) << c.name;
            // The bar lies along the edge the curve leaves by, and the label inside the plot.
            EXPECT_FLOAT_EQ(e.above ? m.bar.getY() : m.bar.getBottom(), e.above ? plot.getY() : plot.getBottom())
                << c.name;
            // Even a short stretch must have a bar wide enough to be seen.
            EXPECT_GE(m.bar.getWidth(), 6.0f) << c.name;
            // The bar and the label must stay within the plot, also for a stretch that reaches one
            // of its sides.
            EXPECT_TRUE(plot.contains(m.bar)) << c.name << ": bar " << m.bar.toString();
            EXPECT_TRUE(plot.contains(m.label)) << c.name << ": label " << m.label.toString();
        }
    }
}

TEST(CurveView, TheEdgeMarksArePainted)
{
    // The graph of a curve beyond the scale is not empty: its edge shows the curve's colour.
    struct Case {
        double db;
        bool top;
    };
    // The +6 dB row is the control: within the scale the same probe must not meet the curve's
    // colour.
    for (const auto c : {Case{20.0, true}, Case{-20.0, false}, Case{6.0, true}}) {
        Painted painted(800, 300, flat(c.db), 12, c.db > 0 ? "response_edge_above" : "response_edge_below");
        const auto plot = painted.view.plotBounds();
        const int x = juce::roundToInt(painted.xOf(70.0));
        // Probes the second row of pixels from the edge on either side. The rectangle's bottom
        // lies just past its last row, hence 2 back from it and 1 down from the top.
        const int y = c.top ? juce::roundToInt(plot.getY()) + 1 : juce::roundToInt(plot.getBottom()) - 2;
        const bool beyond = std::abs(c.db) > 12.0;
        EXPECT_EQ(nearCurve(painted.image.getPixelAt(x, y), painted.p[Slot::accent], 20), beyond) << c.db << " dB";
    }
}

TEST(CurveView, LayerCheckSquaresShowWhichLayersAreOn)
{
    ui::CurveView::Data none;
    Painted painted(900, 300, none, 12, "response_boxes");
    for (const auto& lb : painted.view.layerBoxes()) {
        // 5.5 px in from the box's left at mid-height falls inside the check square, before the
        // label begins.
        const auto centre = juce::Point<float>(lb.box.getX() + 5.5f, lb.box.getCentreY()).toInt();
        const auto pixel = painted.image.getPixelAt(centre.x, centre.y);
        // The phase starts off: an empty square.
        const auto expected = lb.layer == 2   ? painted.p[Slot::panel]
                              : lb.layer == 1 ? painted.p[Slot::referenceCurve]
                                              : painted.p[Slot::accent];
        EXPECT_EQ(pixel.getARGB(), expected.getARGB()) << lb.layer;
    }
}

TEST(CurveView, ReadoutFlipsAwayFromTheRightAndTopEdges)
{
    // Flat at 0 dB, cursor near the right edge: the box sits left of the cursor and above the dot.
    {
        // The inverse of xOf: 700 of the plot's 716 px puts the cursor at x 744, 16 px before the
        // right edge, too close for a box on that side.
        const double hz = 20.0 * std::pow(1000.0, 700.0 / 716.0);
        Painted right(800, 400, flat(0.0), 12, "response_readout_right", hz);
        const int x = juce::roundToInt(right.xOf(hz));
        const int y = juce::roundToInt(right.yOf(0.0));
        // The same height is probed 13 px to either side of the cursor: the box's fill must be on
        // the left and the bare panel on the right.
        EXPECT_EQ(right.image.getPixelAt(x - 13, y - 28).getARGB(), right.p[Slot::raised].getARGB());
        EXPECT_EQ(right.image.getPixelAt(x + 13, y - 28).getARGB(), right.p[Slot::panel].getARGB());
        EXPECT_EQ(right.image.getPixelAt(x, y).getARGB(), right.p[Slot::windowBackground].getARGB())
            << "the dot's centre";
    }
    // At +12 dB the dot is on the plot's top edge: the box goes below it, right of the cursor.
    {
        // 156 px into the plot puts the cursor at x 200, with plenty of room to its right, so only
        // the top edge forces the box to move.
        const double hz = 20.0 * std::pow(1000.0, 156.0 / 716.0);
        Painted top(800, 400, flat(12.0), 12, "response_readout_top", hz);
        const int x = juce::roundToInt(top.xOf(hz));
        // The dot is at y 40, so 28 px lower is inside the flipped box; the line below checks that
        // the box is not on the left as well.
        EXPECT_EQ(top.image.getPixelAt(x + 13, 40 + 28).getARGB(), top.p[Slot::raised].getARGB());
        EXPECT_NE(top.image.getPixelAt(x - 13, 40 + 28).getARGB(), top.p[Slot::raised].getARGB());
    }
}

TEST(CurveView, PaintsEveryLayerInBothPalettesAndMemories)
{
    auto data = flat(0.0);
    for (size_t i = 0; i < data.frequencies.size(); ++i) {
        const double f = data.frequencies[i];
        // t is 0 at 1 kHz, so the curve peaks there at 9 dB, the other at 8.2 and the reference at
        // 4, while the phase crosses zero.
        const double t = std::log(f / 1000.0);
        data.curve[i] = 9.0 * std::exp(-t * t);
        data.other[i] = 8.2 * std::exp(-t * t * 1.2);
        data.reference[i] = 4.0 * std::exp(-t * t);
        data.phase[i] = -60.0 * t * std::exp(-t * t / 2.0);
    }
    ui::CurveView view;
    view.setBounds(0, 0, 900, 360);
    view.data = data;
    view.hasOther = true;
    view.layers.phase = true;
    view.cursorHz = 2500.0;
    // The memory is the window's: its look and feel's.
    ui::QuarnelLookAndFeel window;
    view.setLookAndFeel(&window);
    for (int palette = 0; palette < 2; ++palette)
        for (int memory = 0; memory < 2; ++memory) {
            // The palette is changed for the whole program and the memory for this window alone;
            // the view is expected to take its colours from both.
            ui::setCurrentPalette(palette);
            window.setMemory(memory);
            const auto image = qrn_test::render(view, "response_" + juce::String(palette) + juce::String(memory));
            const auto& p = ui::table(palette, memory);
            EXPECT_EQ(image.getPixelAt(450, 300).getARGB(), p[Slot::panel].getARGB());
            // The peak is computed from the plot's size: 816 px of width give an x near 506, and 9
            // dB on the 12 dB scale is an eighth of 298 px below the top, about y 77. The
            // tolerance is wide because the line is antialiased and no grid point lies exactly at
            // 1 kHz.
            EXPECT_TRUE(nearCurve(
                image.getPixelAt(juce::roundToInt(44.0f + 816.0f * std::log(1000.0f / 20.0f) / std::log(1000.0f)),
                                 juce::roundToInt(40.0f + 298.0f * (12.0f - 9.0f) / 24.0f)),
                p[Slot::accent], 40))
                << "the curve's peak at 1 kHz";
        }
    // JUCE requires that no component still uses a look and feel when it is destroyed.
    view.setLookAndFeel(nullptr);
    // Other tests compare with the colours of palette 0, so it is put back.
    ui::setCurrentPalette(0);
}

}  // namespace

namespace {

TEST(CurveView, ScaleLabelsNeverOverlapHowEverSmallThePlot)
{
    French french;
    ui::CurveView view;
    view.data = flat(0.0);
    // Turned on so that the phase axis has labels too and competes with the level and frequency
    // ones for room.
    view.layers.phase = true;
    struct Case {
        int width, height;
        std::size_t fewestLevels;  // the level labels that must be kept at least
    };
    // 62 px of the view's height lie outside the plot: the shortest ones leave it 10 px.
    const Case cases[] = {{984, 20, 1}, {984, 100, 3}, {984, 180, 5}, {984, 400, 5}, {300, 180, 5}, {120, 60, 1}};
    for (const auto& c : cases) {
        // Each size is tried with each scale, since the scale decides how many level labels ask
        // for a place.
        for (int scale : {6, 12, 18, 24}) {
            view.layers.scaleDb = scale;
            view.setBounds(0, 0, c.width, c.height);
            const auto labels = view.scaleLabels();
            SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", scale " +
                         std::to_string(scale));
            std::size_t levels = 0;
            bool zero = false, phase = false;
            for (std::size_t i = 0; i < labels.size(); ++i) {
                // Levels are counted by their axis, not their text, because a phase label may also
                // read "0".
                levels += labels[i].axis == ui::CurveView::ScaleLabel::level ? 1 : 0;
                zero = zero || (labels[i].axis == ui::CurveView::ScaleLabel::level && labels[i].text == "0");
                phase = phase || labels[i].axis == ui::CurveView::ScaleLabel::phase;
                // Starting at i + 1 compares each pair once and never a box with itself.
                for (std::size_t j = i + 1; j < labels.size(); ++j)
                    EXPECT_FALSE(labels[i].box.intersects(labels[j].box))
                        << labels[i].text << " over " << labels[j].text;
            }
            // The 0 dB label must survive at the smallest size, which holds only if it is placed
            // before the labels that could push it out.
            EXPECT_TRUE(zero) << "0 dB comes first";
            EXPECT_TRUE(phase);
            EXPECT_GE(levels, c.fewestLevels);
        }
    }
    // With room, every level and frequency label is there; of the phase labels, the lowest one
    // touches the 20 kHz label below the plot's corner and gives way to it.
    view.layers.scaleDb = 12;
    // At this size the plot is 900 px wide and 238 px high.
    view.setBounds(0, 0, 984, 300);
    int counts[3] = {0, 0, 0};
    // The axis value serves as the index, so the three kinds of label must number from 0 to 2.
    for (const auto& label : view.scaleLabels()) ++counts[label.axis];
    // On the 12 dB scale labels stand each 6 dB: +12, +6, 0, -6 and -12.
    EXPECT_EQ(counts[ui::CurveView::ScaleLabel::level], 5);
    EXPECT_EQ(counts[ui::CurveView::ScaleLabel::frequency], 10);
    EXPECT_EQ(counts[ui::CurveView::ScaleLabel::phase], 4);
    // Drawn where they were: a level label ends 8 px left of the plot, centred on its line.
    const auto zero = view.scaleLabels()[0];
    // The first label in the list is the 0 dB one, which shows the order of placing directly.
    EXPECT_EQ(zero.text, "0");
    // The plot starts at x 44, so a label ending 8 px before it ends at 36.
    EXPECT_FLOAT_EQ(zero.box.getRight(), 36.0f);
    // The scale is symmetrical, so the 0 dB line is the middle of the plot.
    EXPECT_FLOAT_EQ(zero.box.getCentreY(), view.plotBounds().getCentreY());
}

}  // namespace
