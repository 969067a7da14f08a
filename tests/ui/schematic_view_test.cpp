// The schematic view on the kit: the fitted and stored views (edges, centring, clamping), wheel
// zoom around the pointer, scrolling, and clicks that act only when the press and the release find
// the same clickable region without a pan in between; the toolbar's buttons, the tooltips and
// their placement, and the drawing itself rendered for a look.

#include "headless.h"
#include "schematic_fixture.h"
#include "view_events.h"

#include "core/setup.h"
#include "picture/hit_test.h"
#include "ui/schematic_view.h"
#include "ui/strings.h"
#include "u8_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

using Hit = qrn::Picture::Hit;
using ui::Slot;

// The mouse helpers below default to the left button; the middle and right ones are there to show
// that neither of them clicks.
const juce::ModifierKeys kLeft = juce::ModifierKeys::leftButtonModifier;
const juce::ModifierKeys kMiddle = juce::ModifierKeys::middleButtonModifier;
const juce::ModifierKeys kRight = juce::ModifierKeys::rightButtonModifier;

// Test rig around one view: every callback appends to log, boxes or stored, and the helpers call
// the view's mouse handlers directly, so a test sends events and then compares the records. The
// callbacks capture this, so a View has to stay where it was built and must not be copied or
// moved.
struct View {
    const qrn::Schematic& kit = qrn_test::kitDescription();
    ui::SchematicView view;
    // One entry per click callback, in call order. Tests clear it between steps, so an expected
    // list covers only the clicks since the last clear.
    std::vector<std::string> log;
    // Filled only by component and title field clicks, so its entries do not line up with those of
    // log; tests look at the last one.
    std::vector<juce::Rectangle<float>> boxes;
    // Each view the drawing reported through onViewChanged; its size tells how many times the view
    // was stored.
    std::vector<qrn::SchematicView> stored;

    explicit View(int w = 1100, int h = 560, std::optional<qrn::Setup> setup = {})
    {
        // The language is shared by the whole process and the tooltip tests compare French texts,
        // so each View sets it again before building its picture.
        ui::Strings::get().setLanguage("fr");
        view.setBounds(0, 0, w, h);
        view.onViewChanged = [this](const qrn::SchematicView& v) { stored.push_back(v); };
        // This w is the wire's index in the kit and hides the width of the same name.
        view.onWireClicked = [this](int w) { log.push_back("wire " + std::to_string(w)); };
        view.onPositionClicked = [this](int s, int p) {
            log.push_back("position " + std::to_string(s) + " " + std::to_string(p));
        };
        // The id is logged instead of the index, so that an expected entry reads "component R1"
        // whatever the order of the kit.
        view.onComponentClicked = [this](int c, juce::Rectangle<float> box) {
            log.push_back("component " + kit.components[static_cast<size_t>(c)].id);
            boxes.push_back(box);
        };
        view.onUndo = [this] { log.push_back("undo"); };
        view.onRedo = [this] { log.push_back("redo"); };
        view.onSeriesMode = [this](bool on) { log.push_back(on ? "series" : "exact"); };
        view.onTitleFieldClicked = [this](int f, juce::Rectangle<float> box) {
            log.push_back("field " + std::to_string(f));
            boxes.push_back(box);
        };
        // The picture is made by rebuild() from the description and the setup, so both have to be
        // in place before the call. A test that changes either later and looks at the regions has
        // to rebuild again.
        view.schematic = &kit;
        view.setup = setup ? *setup : qrn::defaultSetup(kit);
        view.rebuild();
    }

    // A region is known everywhere in these tests by its index in this list: find, pointOn,
    // screenBox, isClickable and hoverHit all speak of the same number. It is not a wire's or a
    // component's index in the kit.
    const std::vector<Hit>& hits() const { return view.picture.hits; }

    // Returns the first match in picture order. A miss is recorded as a failure without ending the
    // test, and gives -1.
    int find(const std::function<bool(const Hit&)>& wanted) const
    {
        for (size_t i = 0; i < hits().size(); ++i)
            if (wanted(hits()[i]))
                return static_cast<int>(i);
        ADD_FAILURE() << "no such region";
        return -1;
    }
    int componentRegion(const std::string& id) const
    {
        const int c = kit.findComponent(id);
        // A switch has regions for its positions besides its body. Positions count from 1, so
        // position < 1 leaves those boxes out, and wire < 0 leaves out wires.
        return find([c](const Hit& h) { return h.component == c && h.position < 1 && h.wire < 0; });
    }
    int wireRegion() const
    {
        return find([](const Hit& h) { return h.wire >= 0; });
    }
    int positionRegion(int slot, int position) const
    {
        return find([=](const Hit& h) { return h.slot == slot && h.position == position; });
    }
    int fieldRegion(int field) const
    {
        return find([=](const Hit& h) { return h.field == field; });
    }

    // A point of the view where the hit test finds that region (the regions overlap: a wire's
    // tolerance or a position box may cover part of a component's box).
    juce::Point<float> pointOn(int index) const
    {
        const auto box = view.screenBox(index);
        const auto area = view.drawingArea();
        // Nine fractions each way give 81 candidates. The centre comes first, then the rest of the
        // middle row, then rows further and further out, so the point found tends to lie well
        // inside the box.
        const float fractions[] = {0.5f, 0.4f, 0.6f, 0.3f, 0.7f, 0.2f, 0.8f, 0.1f, 0.9f};
        for (float fy : fractions)
            for (float fx : fractions) {
                const juce::Point<float> p{box.getX() + fx * box.getWidth(), box.getY() + fy * box.getHeight()};
                // A grid unit is 10 px at zoom 1, so the 6 px tolerance is divided by the pixels
                // per unit: at zoom 1.5 it is 6 / 15 = 0.4 units. Requiring exactly this index
                // rejects points that another region covers.
                if (area.contains(p) &&
                    qrn::hitTest(view.picture, view.toGrid(p), 6.0 / (10.0 * view.effectiveZoom())) == index)
                    return p;
            }
        // A wire region: walk its segments.
        const auto& hit = hits()[static_cast<size_t>(index)];
        // A wire is thin and may bend, so the candidates in its box can all miss it. The middle of
        // a segment lies on the wire itself; it is in grid units and has to be mapped to the view
        // before the same two checks.
        for (const auto& [a, b] : hit.segments) {
            const auto p = view.toView({(a.x + b.x) / 2.0, (a.y + b.y) / 2.0});
            if (area.contains(p) &&
                qrn::hitTest(view.picture, view.toGrid(p), 6.0 / (10.0 * view.effectiveZoom())) == index)
                return p;
        }
        ADD_FAILURE() << "no point on region " << index;
        return {};
    }

    void press(juce::Point<float> at, juce::ModifierKeys mods = kLeft)
    {
        view.mouseDown(qrn_test::mouseAt(view, at.x, at.y, at.x, at.y, mods));
    }
    void drag(juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = kLeft)
    {
        // mouseAt takes the present position first and the press position second. from therefore
        // has to repeat the point given to press, or the event would describe another gesture.
        view.mouseDrag(qrn_test::mouseAt(view, to.x, to.y, from.x, from.y, mods));
    }
    void release(juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = kLeft)
    {
        view.mouseUp(qrn_test::mouseAt(view, to.x, to.y, from.x, from.y, mods));
    }
    void click(juce::Point<float> at, juce::ModifierKeys mods = kLeft)
    {
        // No drag event is sent in between, so nothing here can start a pan.
        press(at, mods);
        release(at, at, mods);
    }
    void move(juce::Point<float> at) { view.mouseMove(qrn_test::mouseAt(view, at.x, at.y)); }
    void wheel(juce::Point<float> at, float dx, float dy, juce::ModifierKeys mods = {}, bool smooth = false)
    {
        // Value-initialised, so the flags of the wheel event not set below are false instead of
        // indeterminate.
        juce::MouseWheelDetails d{};
        d.deltaX = dx;
        d.deltaY = dy;
        d.isSmooth = smooth;
        view.mouseWheelMove(qrn_test::mouseAt(view, at.x, at.y, at.x, at.y, mods), d);
    }
};

void expectNear(juce::Point<float> a, juce::Point<float> b, const char* what)
{
    // View positions are floats, hence a tolerance of a thousandth of a pixel instead of equality.
    EXPECT_NEAR(a.x, b.x, 1e-3) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3) << what;
}

TEST(SchematicView, FitsTheDrawingEdgeFirstWhenLargerAndCentredWhenSmaller)
{
    View v;
    const auto b = v.view.picture.bounds;
    ASSERT_FALSE(b.empty());
    // The area leaves 1 px at the left, right and bottom and 30 px at the top for the toolbar:
    // 1100 - 2 = 1098 and 560 - 30 - 1 = 529. Less 24 px each way, this gives the 1074 and 505 of
    // the fit below.
    EXPECT_EQ(v.view.drawingArea(), juce::Rectangle<float>(1, 30, 1098, 529));

    // Fitted zoom from the area less 24 px, within 0.8 .. 1.6.
    const double expected = std::clamp(std::min(1074.0 / (10.0 * (b.x1 - b.x0)), 505.0 / (10.0 * (b.y1 - b.y0))), 0.8,
                                       1.6);
    EXPECT_DOUBLE_EQ(v.view.effectiveZoom(), expected);
    expectNear(v.view.toView({(b.x0 + b.x1) / 2.0, (b.y0 + b.y1) / 2.0}), v.view.drawingArea().getCentre(), "centred");

    // Too small an area for the drawing at 0.8: its top-left corner sits at the area's corner.
    View small(400, 250);
    // The area is 398 by 219 px here. At 0.8 a grid unit is 8 px, so the check at the corner holds
    // only while the kit is at least 49.75 units wide and 27.4 high; a smaller drawing would be
    // centred.
    EXPECT_DOUBLE_EQ(small.view.effectiveZoom(), 0.8);
    expectNear(small.view.toView({b.x0, b.y0}), {1.0f, 30.0f}, "top-left");

    // A huge area stops at 1.6, centred.
    View huge(4000, 3000);
    EXPECT_DOUBLE_EQ(huge.view.effectiveZoom(), 1.6);
    expectNear(huge.view.toView({(b.x0 + b.x1) / 2.0, (b.y0 + b.y1) / 2.0}), huge.view.drawingArea().getCentre(),
               "huge");

    // Grid and view positions map both ways.
    const juce::Point<float> p{321.0f, 210.0f};
    // The other tests turn pixels into grid positions and back through these two functions, so
    // they depend on this inverse.
    expectNear(v.view.toView(v.view.toGrid(p)), p, "round trip");
}

TEST(SchematicView, StoredViewsAreClampedToTheDrawing)
{
    View v;
    const auto b = v.view.picture.bounds;
    // Far off to the right and below at zoom 3: the drawing's right and bottom edges meet the area's.
    v.view.storeView(5.0, {b.x1 + 100.0, b.y1 + 100.0});
    // The requested 5.0 is cut to the largest zoom. At 30 px per unit the area shows 1098 / 30 =
    // 36.6 units, so the centre is pulled back to 18.3 units left of the drawing's right edge.
    EXPECT_DOUBLE_EQ(v.view.view.zoom, 3.0);
    const auto area = v.view.drawingArea();
    expectNear(v.view.toView({b.x1, b.y1}), area.getBottomRight(), "bottom-right");
    // One call to storeView gives one report, and it carries the clamped view, not the requested
    // one.
    ASSERT_EQ(v.stored.size(), 1u);
    EXPECT_EQ(v.stored.back(), v.view.view);

    // At 0.8 the kit is narrower than the area: it stays centred whatever the request.
    v.view.storeView(0.1, {b.x0 - 500.0, b.y0 - 500.0});
    // The request of 0.1 is raised to the smallest zoom, and the centre asked for is dropped on
    // both axes because the whole drawing fits in the area.
    EXPECT_DOUBLE_EQ(v.view.view.zoom, 0.8);
    EXPECT_DOUBLE_EQ(v.view.view.x, (b.x0 + b.x1) / 2.0);
    EXPECT_DOUBLE_EQ(v.view.view.y, (b.y0 + b.y1) / 2.0);
}

TEST(SchematicView, ScrollingInFitModeKeepsTheFittedZoomAndShowsTheFitButton)
{
    View v;
    // In fit mode the stored zoom is 0 and effectiveZoom() works out the real one, so the fitted
    // value has to be read before the scroll.
    const double fitted = v.view.effectiveZoom();
    const auto inside = v.view.drawingArea().getCentre();
    v.wheel(inside, 0.0f, -0.05f);
    // The first scroll leaves fit mode by storing the zoom that was in effect, so the drawing
    // moves without changing size.
    EXPECT_DOUBLE_EQ(v.view.view.zoom, fitted);
    ASSERT_EQ(v.stored.size(), 1u);
    const auto fit = v.view.fitButtonBounds();
    v.move(fit.getCentre());
    EXPECT_TRUE(v.view.fitHovered);

    // The fit button returns to fit mode.
    v.click(fit.getCentre());
    // A default SchematicView, with its zoom of 0, stands for fit mode; the return to it is
    // reported like any other change.
    EXPECT_EQ(v.view.view, qrn::SchematicView{});
    EXPECT_EQ(v.stored.back(), qrn::SchematicView{});
    // The pointer has not left the button's place, but hovering is worked out again only on a
    // move, so one is sent before the check.
    v.move(fit.getCentre());
    EXPECT_FALSE(v.view.fitHovered);  // hidden again

    // A wheel outside the drawing area does nothing.
    v.wheel({50.0f, 10.0f}, 0.0f, -1.0f);
    // Still 0: y = 10 is in the toolbar, and a wheel that acted would have stored a zoom.
    EXPECT_EQ(v.view.view.zoom, 0.0);
}

TEST(SchematicView, WheelZoomKeepsThePointUnderThePointerAndStopsAtItsLimits)
{
    View v;
    const auto b = v.view.picture.bounds;
    // From a stored zoom in the middle of the drawing, where the centre need not be clamped.
    v.view.storeView(1.5, {(b.x0 + b.x1) / 2.0, (b.y0 + b.y1) / 2.0});
    // Away from the centre on purpose: at the centre itself, zooming around the pointer and
    // zooming around the middle of the area would give the same result.
    const auto at = v.view.drawingArea().getCentre() + juce::Point<float>(40.0f, 25.0f);
    const auto before = v.view.toGrid(at);
    v.wheel(at, 0.0f, 0.1f, juce::ModifierKeys::ctrlModifier);
    // The exponent is four times the wheel amount, so 0.25 of wheel zooms by 1.25. Here 0.1 gives
    // 1.25^0.4, about 1.093, and the zoom goes from 1.5 to about 1.64.
    EXPECT_NEAR(v.view.view.zoom, 1.5 * std::pow(1.25, 0.4), 1e-7);  // the wheel amount is a float
    const auto after = v.view.toGrid(at);
    EXPECT_NEAR(after.x, before.x, 1e-9);
    EXPECT_NEAR(after.y, before.y, 1e-9);

    // At the rate above a whole unit would be 1.25^4, about 2.44, so the limit is met early and
    // the remaining events show that the zoom stays exactly on it.
    for (int i = 0; i < 20; ++i) v.wheel(at, 0.0f, 1.0f, juce::ModifierKeys::ctrlModifier);
    EXPECT_DOUBLE_EQ(v.view.view.zoom, 3.0);
    // The command key has to zoom as well. JUCE makes it the same flag as Ctrl on Windows and
    // Linux, and a separate one on macOS.
    for (int i = 0; i < 20; ++i) v.wheel(at, 0.0f, -1.0f, juce::ModifierKeys::commandModifier);
    EXPECT_DOUBLE_EQ(v.view.view.zoom, 0.8);

    // A pinch too; a double click returns to fit.
    v.view.mouseMagnify(qrn_test::mouseAt(v.view, at.x, at.y), 1.5f);
    // The loop above left the zoom at its lower limit, so a pinch by 1.5 gives 0.8 * 1.5 = 1.2.
    EXPECT_DOUBLE_EQ(v.view.view.zoom, 1.2);
    v.view.mouseDoubleClick(qrn_test::mouseAt(v.view, at.x, at.y));
    EXPECT_EQ(v.view.view.zoom, 0.0);
}

TEST(SchematicView, WheelScrollsVerticallyHorizontallyAndSmoothly)
{
    View v;
    const auto b = v.view.picture.bounds;
    const qrn::Pt start{(b.x0 + b.x1) / 2.0, (b.y0 + b.y1) / 2.0};
    const auto centre = v.view.drawingArea().getCentre();
    struct Case {
        float dx, dy;
        juce::ModifierKeys mods;
        bool smooth;
        // Positive pixels move the drawing right and down.
        float pixelsX, pixelsY;  // the scroll, 400 px per unit of wheel
    };
    // An ordinary wheel scrolls along one axis only: the third case has dx larger than dy, so its
    // vertical part is dropped. A smooth wheel keeps both. Shift turns the vertical amount into a
    // horizontal one: 0.05 * 400 = 20 px.
    const Case cases[] = {
        {0.0f, -0.05f, {}, false, 0.0f, -20.0f},                               // down
        {0.0f, 0.05f, juce::ModifierKeys::shiftModifier, false, 20.0f, 0.0f},  // shift: sideways
        {0.1f, 0.05f, {}, false, 40.0f, 0.0f},                                 // mostly horizontal
        {0.05f, -0.05f, {}, true, 20.0f, -20.0f},                              // trackpad: both
    };
    for (const auto& c : cases) {
        // Each case starts again from the middle, at the largest zoom, where the drawing has the
        // most room to move before clamping would cut the scroll short.
        v.view.storeView(3.0, start);  // 30 px per grid unit
        v.wheel(centre, c.dx, c.dy, c.mods, c.smooth);
        // The centre moves against the drawing, hence the minus sign. In the first case -20 px at
        // 30 px per unit raises view.y by 0.667.
        EXPECT_NEAR(v.view.view.x - start.x, -c.pixelsX / 30.0, 1e-6) << c.dx << " " << c.dy;
        EXPECT_NEAR(v.view.view.y - start.y, -c.pixelsY / 30.0, 1e-6) << c.dx << " " << c.dy;
    }
}

TEST(SchematicView, ClickActsOnlyWhenPressAndReleaseFindTheSameRegionWithoutAPan)
{
    View v;
    const int wire = v.wireRegion();
    const auto on = v.pointOn(wire);
    // The callback reports the wire's index in the kit, while wire above is the index of its
    // region in the picture; the expected log needs the former.
    const int w8 = v.kit.findWire("w8");

    v.click(on);
    EXPECT_EQ(v.log, (std::vector<std::string>{"wire " + std::to_string(w8)}));
    // The release also has to forget the press, or a later release could be matched with this one.
    EXPECT_FALSE(v.view.pressedInArea);
    EXPECT_EQ(v.view.pressedHit, -1);

    // 4 px of trembling is still a click (the hit tolerance keeps the wire under the pointer).
    v.log.clear();
    const auto near = on + juce::Point<float>(0.0f, 4.0f);
    v.press(on);
    v.drag(on, near);
    EXPECT_FALSE(v.view.panning);
    v.release(on, near);
    EXPECT_EQ(v.log, (std::vector<std::string>{"wire " + std::to_string(w8)}));

    // 5 px starts a pan: the drawing moves and nothing is clicked.
    v.log.clear();
    v.view.storeView(2.0, v.view.centre());
    const auto before = v.view.centre();
    // A 3-4-5 triangle: the distance is exactly 5 px while neither axis reaches it, so this also
    // shows that the threshold is on the straight distance.
    const auto far = on + juce::Point<float>(3.0f, 4.0f);
    v.press(on);
    v.drag(on, far);
    EXPECT_TRUE(v.view.panning);
    // At zoom 2 a grid unit is 20 px. The drawing follows the pointer by 3 px to the right and 4
    // px down, so the centre moves by -0.15 and -0.2: the pixels spent reaching the threshold
    // count too.
    EXPECT_NEAR(v.view.centre().x, before.x - 3.0 / 20.0, 1e-5);
    EXPECT_NEAR(v.view.centre().y, before.y - 4.0 / 20.0, 1e-5);
    v.release(on, far);
    EXPECT_TRUE(v.log.empty());
    EXPECT_FALSE(v.view.panning);
    // Assigned directly and not through storeView, so nothing is added to stored.
    v.view.view = {};  // back to the fitted view

    // The middle button pans at once, and never clicks.
    const auto again = v.pointOn(wire);
    v.press(again, kMiddle);
    EXPECT_TRUE(v.view.panning);
    // With no region remembered from the press, the release on the wire has nothing to match.
    EXPECT_EQ(v.view.pressedHit, -1);
    v.release(again, again, kMiddle);
    v.click(again, kRight);
    EXPECT_TRUE(v.log.empty());

    // Pressed on the wire, released on a component: nothing.
    const auto component = v.pointOn(v.componentRegion("R1"));
    v.press(again);
    v.release(again, component);
    // Pressed in the toolbar and released on the wire: nothing either.
    v.press({200.0f, 10.0f});
    // The toolbar ends at y = 30, so this press is outside the drawing area. A release over a
    // clickable region is not enough by itself.
    v.release({200.0f, 10.0f}, again);
    EXPECT_TRUE(v.log.empty());
}

TEST(SchematicView, EachClickableRegionReportsItself)
{
    auto setup = qrn::defaultSetup(qrn_test::kitDescription());
    // K301 keeps only position 1: that one is locked.
    const int k301 = qrn_test::componentIndex(qrn_test::kitDescription(), "K301");
    // Slots are the numbers by which the setup's switches and disabled positions are indexed, so
    // the slot is looked up from the control that has K301 among its elements.
    int slot = -1;
    for (const auto& control : qrn_test::kitDescription().controls)
        for (int e : control.elements)
            if (e == k301 && control.isSwitch)
                slot = control.slot;
    ASSERT_GE(slot, 0);
    // Entry p - 1 belongs to position p: only position 1 stays enabled. This has to be done before
    // the View is built, since the constructor copies the setup and draws the regions from it.
    setup.disabled[static_cast<size_t>(slot)] = {false, true, true, true};
    View v(1100, 560, setup);

    const int r1 = v.componentRegion("R1");
    v.click(v.pointOn(r1));
    ASSERT_EQ(v.log, (std::vector<std::string>{"component R1"}));
    // The box passed on is the region's box in view coordinates.
    EXPECT_EQ(v.boxes.back(), v.view.screenBox(r1));

    v.log.clear();
    // Position 2 is disabled but still reacts, since a click is how it is enabled again. Only the
    // last enabled position is locked.
    v.click(v.pointOn(v.positionRegion(slot, 2)));
    EXPECT_EQ(v.log, (std::vector<std::string>{"position " + std::to_string(slot) + " 2"}));

    // The last enabled position and a switch's body are not clickable.
    v.log.clear();
    const int locked = v.positionRegion(slot, 1);
    EXPECT_TRUE(v.hits()[static_cast<size_t>(locked)].locked);
    EXPECT_FALSE(v.view.isClickable(locked));
    v.click(v.pointOn(locked));
    const int body = v.componentRegion("K301");
    EXPECT_FALSE(v.view.isClickable(body));
    v.click(v.pointOn(body));
    EXPECT_TRUE(v.log.empty());

    const int title = v.fieldRegion(0);
    v.click(v.pointOn(title));
    EXPECT_EQ(v.log, (std::vector<std::string>{"field 0"}));
    EXPECT_EQ(v.boxes.back(), v.view.screenBox(title));

    // Pointing hand over what clicks, normal cursor over what does not.
    v.move(v.pointOn(r1));
    EXPECT_EQ(v.view.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));
    v.move(v.pointOn(body));
    EXPECT_EQ(v.view.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));
}

TEST(SchematicView, ToolbarButtonsActOnlyWhenTheyMeanSomething)
{
    View v;
    const auto undo = v.view.undoButtonBounds().getCentre();
    // The point for redo is worked out from the fit button: 90 px left of its left edge, which is
    // 10 px inside a button whose right edge is 80 px from it.
    const auto redo = v.view.fitButtonBounds().getCentre() -
                      juce::Point<float>(v.view.fitButtonBounds().getWidth() / 2.0f + 90.0f, 0.0f);
    const auto exact = v.view.modeBounds(0).getCentre();
    const auto series = v.view.modeBounds(1).getCentre();

    // Toolbar layout: fit 20 px from the right, redo 80 px left of it, undo 6 px left of redo, the
    // switch 14 px left of undo.
    EXPECT_FLOAT_EQ(v.view.fitButtonBounds().getRight(), 1080.0f);
    EXPECT_FLOAT_EQ(v.view.undoButtonBounds().getY(), 6.0f);
    EXPECT_FLOAT_EQ(v.view.undoButtonBounds().getHeight(), 19.0f);
    EXPECT_FLOAT_EQ(v.view.modeBounds(1).getRight(), v.view.undoButtonBounds().getX() - 14.0f);
    EXPECT_FLOAT_EQ(v.view.modeBounds(0).getRight(), v.view.modeBounds(1).getX());

    // Nothing can be undone or redone yet and the exact values are already selected, so none of
    // the three clicks may report anything.
    for (auto at : {undo, redo, exact}) v.click(at);
    v.move(undo);
    // A button that cannot act still registers the hover; only the cursor shows that a click would
    // do nothing.
    EXPECT_EQ(v.view.toolbarHover, ui::SchematicView::ToolbarHover::undo);
    EXPECT_EQ(v.view.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));
    EXPECT_TRUE(v.log.empty());

    v.view.canUndo = v.view.canRedo = true;
    for (auto at : {undo, redo, series}) v.click(at);
    v.move(redo);
    EXPECT_EQ(v.view.toolbarHover, ui::SchematicView::ToolbarHover::redo);
    EXPECT_EQ(v.view.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));
    // The callback only logs, so the test sets the mode itself before it checks that the selected
    // side is inert.
    v.view.setup.seriesMode = true;
    v.click(series);  // already selected
    v.click(exact);
    // The first three entries come from the loop. The second click on series adds none, and exact
    // reports again now that the other mode is selected.
    EXPECT_EQ(v.log, (std::vector<std::string>{"undo", "redo", "series", "exact"}));

    // The fit button is not there in fit mode: a click on its place does nothing.
    v.stored.clear();
    v.click(v.view.fitButtonBounds().getCentre());
    EXPECT_TRUE(v.stored.empty());
}

TEST(SchematicView, TooltipsTellWhatAClickWouldDo)
{
    auto setup = qrn::defaultSetup(qrn_test::kitDescription());
    const auto& kit = qrn_test::kitDescription();
    const int r1 = qrn_test::componentIndex(kit, "R1");
    // A name given by the user; the tooltip shows it first, with the kit's own name in brackets.
    setup.refs[static_cast<size_t>(r1)] = "R7";
    View v(1100, 560, setup);
    const auto nbspless = [](const juce::String& s) { return s; };

    v.move(v.pointOn(v.componentRegion("R1")));
    EXPECT_EQ(nbspless(v.view.tooltip), u8("R7 (R1 à l'origine) — Bras série du diviseur"));

    v.move(v.pointOn(v.wireRegion()));
    EXPECT_EQ(v.view.tooltip, u8("Médium en service — fermé ; un clic l'ouvre"));

    int slot = -1;
    for (const auto& control : kit.controls)
        if (control.isSwitch && !control.elements.empty() &&
            kit.components[static_cast<size_t>(control.elements[0])].id == "K301")
            slot = control.slot;
    ASSERT_GE(slot, 0);
    v.move(v.pointOn(v.positionRegion(slot, 2)));
    EXPECT_EQ(v.view.tooltip, u8("K301, position 2 : active ; un clic la désactive"));

    v.view.setup.disabled[static_cast<size_t>(slot)] = {false, true};
    // Neither a move nor a rebuild is needed: the text is made again from the region still hovered
    // and the present setup.
    v.view.updateTooltip();
    EXPECT_EQ(v.view.tooltip, u8("K301, position 2 : désactivée ; un clic la réactive"));

    v.move(v.pointOn(v.fieldRegion(2)));
    EXPECT_TRUE(v.view.tooltip.isEmpty());

    // Leaving the view drops the hover.
    v.view.mouseExit(qrn_test::mouseAt(v.view, -1.0f, -1.0f));
    EXPECT_EQ(v.view.hoverHit, -1);
    EXPECT_TRUE(v.view.tooltip.isEmpty());

    // Placement: below right of the pointer, flipped near the far edges, never past the inner margin.
    v.view.hoverHit = v.componentRegion("R1");
    const auto placeAt = [&](juce::Point<float> p) {
        v.view.hoverPoint = p;
        v.view.updateTooltip();
        return v.view.tooltipBox;
    };
    const auto box = placeAt({300.0f, 200.0f});
    // The normal offset is 14 px right and 18 px down: 300 + 14 and 200 + 18.
    EXPECT_EQ(box.getPosition(), juce::Point<float>(314.0f, 218.0f));
    const auto size = box.getBottomRight() - box.getPosition();
    const auto flipped = placeAt({1090.0f, 550.0f});
    // Flipped, the box ends 14 px left of the pointer and 10 px above it, so its corner also
    // depends on its size, which is taken from the first placement.
    EXPECT_EQ(flipped.getPosition(), juce::Point<float>(1090.0f - 14.0f - size.x, 550.0f - 10.0f - size.y));
    // The offset alone would give y = 18, over the toolbar. The inner margin is 4 px inside the
    // drawing area, so y is raised to 30 + 4 = 34, while x = 14 is already past 1 + 4 = 5.
    EXPECT_EQ(placeAt({0.0f, 0.0f}).getPosition(), juce::Point<float>(14.0f, 34.0f));

    // A view too small for the tooltip: it keeps to the inner margin's top-left corner.
    v.view.setSize(200, 60);
    EXPECT_EQ(placeAt({100.0f, 40.0f}).getPosition(), juce::Point<float>(5.0f, 34.0f));
}

TEST(SchematicView, NoDescriptionOrNoDrawingShowsNothingToClick)
{
    View v;
    v.view.schematic = nullptr;
    v.view.rebuild();
    EXPECT_TRUE(v.view.picture.prims.empty());
    EXPECT_TRUE(v.view.picture.bounds.empty());
    // Without a drawing there are no bounds to fit, so the zoom falls back to 1 and the mapping
    // between grid and view stays defined.
    EXPECT_DOUBLE_EQ(v.view.effectiveZoom(), 1.0);
    const auto centre = v.view.drawingArea().getCentre();
    v.click(centre);
    v.wheel(centre, 0.0f, 1.0f, juce::ModifierKeys::ctrlModifier);
    v.wheel(centre, 0.0f, 1.0f);
    // Neither the zooming wheel nor the plain one may leave fit mode here, otherwise a view stored
    // for nothing would be kept when a drawing arrives.
    EXPECT_EQ(v.view.view.zoom, 0.0);
    EXPECT_TRUE(v.stored.empty());

    // The toolbar's buttons are not drawn, so they do not act either.
    v.view.canUndo = true;
    v.click(v.view.undoButtonBounds().getCentre());
    EXPECT_TRUE(v.log.empty());
    qrn_test::renderScaled(v.view, "schematic_none", 1.0f);

    // A copy, since the kit is const and shared by the tests.
    auto bare = qrn_test::kitDescription();
    bare.drawing.present = false;
    v.view.schematic = &bare;
    v.view.rebuild();
    EXPECT_TRUE(v.view.picture.hits.empty());
}

TEST(SchematicView, PrimitivesTakeTheColourOfTheirStateAndRole)
{
    using qrn::Prim;
    struct Case {
        const char* what;
        int role;
        bool open, changed, inactive, enabled;
        Slot slot;
        int alpha;  // -1: the slot's own
    };
    // Each row sets only the flags that matter to its role. An open wire is error only if the user
    // opened it; a changed lever keeps its colour even without signal; a changed value without
    // signal keeps the hue at alpha 140, while a changed symbol without signal goes faint.
    const Case cases[] = {
        {"wire opened by the user", Prim::WireLine, true, true, false, false, Slot::error, -1},
        {"wire open by default", Prim::WireLine, true, false, false, false, Slot::faintText, -1},
        {"wire closed by the user", Prim::WireLine, false, true, false, false, Slot::changed, -1},
        {"lever closed by the user", Prim::Lever, false, true, true, false, Slot::changed, -1},
        {"changed value", Prim::ValueText, false, true, false, false, Slot::changed, -1},
        {"changed value carrying no signal", Prim::ValueText, false, true, true, false, Slot::changed, 140},
        {"unchanged value carrying no signal", Prim::ValueText, false, false, true, false, Slot::faintText, -1},
        {"changed symbol carrying no signal", Prim::SymbolStroke, false, true, true, false, Slot::faintText, -1},
        {"plain wire", Prim::WireLine, false, false, false, false, Slot::text, 199},
        {"blade", Prim::Blade, false, false, false, false, Slot::accent, -1},
        {"node label", Prim::PointLabel, false, false, false, false, Slot::accent, -1},
        {"reference", Prim::RefText, false, false, false, false, Slot::secondaryText, -1},
        {"link dashes", Prim::LinkDash, false, false, false, false, Slot::secondaryText, -1},
        {"enabled position", Prim::PositionBox, false, false, false, true, Slot::accentDark, -1},
        {"disabled position", Prim::PositionBox, false, false, false, false, Slot::faintText, -1},
        {"value", Prim::ValueText, false, false, false, false, Slot::text, -1},
        {"other reading", Prim::AltValueText, false, false, false, false, Slot::faintText, -1},
        {"title rules", Prim::TitleRule, false, false, false, false, Slot::text, 115},
        {"title value", Prim::TitleFieldValue, false, false, false, false, Slot::text, -1},
        {"title label", Prim::TitleFieldLabel, false, false, false, false, Slot::secondaryText, -1},
        {"product", Prim::TitleProduct, false, false, false, false, Slot::faintText, -1},
        {"junction", Prim::Junction, false, false, false, false, Slot::text, 199},
    };
    const auto& palette = ui::table(1, 1);
    for (const auto& c : cases) {
        qrn::Prim prim;
        prim.role = c.role;
        prim.open = c.open;
        prim.changed = c.changed;
        prim.inactive = c.inactive;
        prim.enabled = c.enabled;
        auto expected = palette[c.slot];
        // With -1 the palette's own alpha is kept; the other numbers replace it.
        if (c.alpha >= 0)
            expected = expected.withAlpha(static_cast<juce::uint8>(c.alpha));
        EXPECT_EQ(ui::SchematicView::primitiveColour(prim, palette), expected) << c.what;
    }
}

TEST(SchematicView, Renders)
{
    auto setup = qrn::defaultSetup(qrn_test::kitDescription());
    const auto& kit = qrn_test::kitDescription();
    // A changed value, the openable wire opened and a disabled position, as the user leaves them.
    setup.values[static_cast<size_t>(qrn_test::componentIndex(kit, "R1"))] = 6800.0;
    setup.values[static_cast<size_t>(qrn_test::componentIndex(kit, "C102"))] = 1.3e-8;
    // The setup is completed before the View below takes its copy, so the constructor's rebuild
    // already draws these states.
    qrn::toggleWire(kit, setup, kit.findWire("w8"));
    int slot = -1;
    for (const auto& control : kit.controls)
        if (control.isSwitch && !control.elements.empty() &&
            kit.components[static_cast<size_t>(control.elements[0])].id == "K301")
            slot = control.slot;
    qrn::togglePosition(kit, setup, slot, 3);
    setup.switches[static_cast<size_t>(slot)] = 2;

    View v(1200, 620, setup);
    v.view.titleBlock.title = "Égaliseur de démonstration";
    v.view.titleBlock.created = "2024-03-07";
    v.view.canUndo = true;
    // The title block was filled in after the constructor had built the picture, so the picture is
    // made again.
    v.view.rebuild();
    v.move(v.pointOn(v.componentRegion("R1")));
    qrn_test::render(v.view, "schematic_fit");

    // pointOn gives pixels of the fitted view. They are turned into a grid position before the
    // zoom changes, which puts K301 in the middle of the enlarged drawing.
    v.view.storeView(2.0, v.view.toGrid(v.pointOn(v.componentRegion("K301"))));
    v.move(v.pointOn(v.positionRegion(slot, 3)));
    qrn_test::render(v.view, "schematic_zoomed");
    // The palette is shared by the whole process and is set back to 0 after the picture, so that
    // later tests do not depend on this one. The language is restored below for the same reason.
    ui::setCurrentPalette(1);
    qrn_test::render(v.view, "schematic_zoomed_ambre");
    ui::setCurrentPalette(0);

    View english(900, 480);
    // The constructor sets French and builds the picture, so the language is changed after it and
    // the picture rebuilt.
    ui::Strings::get().setLanguage("en");
    english.view.setup.seriesMode = true;
    english.view.rebuild();
    const auto image = qrn_test::render(english.view, "schematic_english");
    ui::Strings::get().setLanguage("fr");
    // The middle of the 900 by 480 view: a nearly opaque pixel there shows that something was
    // painted.
    EXPECT_GT(image.getPixelAt(450, 240).getAlpha(), 200);
}

}  // namespace

namespace {

// A mouse event over the view at `ms` on the events' clock.
juce::MouseEvent eventAt(juce::Component& c, juce::Point<float> at, double ms)
{
    const auto time = juce::Time(static_cast<juce::int64>(ms));
    // The same position and time serve for the present state and for the press, with no clicks and
    // no drag: a pointer that only hovers or turns the wheel.
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, {},
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &c, &c, time, at, time, 0, false);
}

// The page the view lies in, which takes the wheel the view leaves it.
struct Page : juce::Component {
    // Only counts, so a test can tell whether the view passed the wheel on or kept it.
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++scrolled; }
    int scrolled = 0;
};

TEST(SchematicView, AWheelThatScrollsThePageKeepsScrollingItUntilItPauses)
{
    View v;
    Page page;
    // The view has to be a child of the page, since a wheel event it leaves alone goes up to its
    // parent.
    page.addAndMakeVisible(v.view);
    // Shared state: the test notes the page's wheel events in it, and the view reads it to decide
    // whose gesture a wheel event belongs to.
    ui::WheelGesture gesture;
    v.view.wheelGesture = &gesture;
    const auto inside = v.view.drawingArea().getCentre();
    juce::MouseWheelDetails down{};
    down.deltaY = -0.2f;
    struct Case {
        const char* what;
        std::vector<double> pageWheel;  // the page's wheel events before the pointer came on
        double entered, wheel;
        bool pageScrolls;
    };
    // In the first case the wheel comes 60 ms after the page's last event, so it continues that
    // gesture. In the second it comes kGapMs + 100 ms after the event at 1060, which is past the
    // gap. In the third the page had no wheel event at all.
    const Case cases[] = {
        {"the page's gesture goes on over the drawing", {1000.0, 1060.0, 1120.0}, 1150.0, 1180.0, true},
        {"the gesture paused, the drawing pans",
         {1000.0, 1060.0},
         1100.0,
         1100.0 + ui::WheelGesture::kGapMs + 60.0,
         false},
        {"the pointer rested on the drawing before the wheel", {}, 1000.0, 2000.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts with no gesture and the same stored view, so the previous case's
        // events cannot decide this one.
        gesture = {};
        page.scrolled = 0;
        v.view.storeView(2.0, {0.0, 0.0});
        // Read back after storing, because storeView may clamp the requested centre.
        const auto before = v.view.view;
        for (double t : c.pageWheel) gesture.note(t);
        v.view.mouseEnter(eventAt(v.view, inside, c.entered));
        v.view.mouseWheelMove(eventAt(v.view, inside, c.wheel), down);
        EXPECT_EQ(page.scrolled, c.pageScrolls ? 1 : 0);
        // Exactly one of the two reacts: either the page counts the event and the view is
        // unchanged, or the view moves and the page sees nothing.
        EXPECT_EQ(v.view.view == before, c.pageScrolls) << "the drawing panned";
    }
    page.removeChildComponent(&v.view);
}

}  // namespace
