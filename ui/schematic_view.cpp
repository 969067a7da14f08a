/*
 * Draws the schematic with its toolbar and tooltip, and turns mouse input into pans, zooms and
 * callbacks. rebuild() makes the picture, shapes to paint plus hit regions, from the schematic and
 * the setup; painting, hit testing and the tooltip read that picture, and hits are named by their
 * index in it. While the view's zoom is not above 0 the drawing is fitted, its scale and centre
 * worked out from the component's size; panning or zooming stores an explicit view instead. Clicks
 * on the circuit do not alter it here, they only reach the callbacks.
 */
#include "ui/schematic_view.h"

#include "picture/hit_test.h"
#include "picture/title_block.h"
#include "sim/structure.h"
#include "ui/fonts.h"
#include "ui/palette.h"
#include "ui/strings.h"
#include "ui/utf8_text.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace ui {
namespace {

constexpr float kToolbarHeight = 30.0f;
constexpr double kFitMargin = 24.0;  // 12 px on every side of the area
// At zoom 1 a grid unit is 10 px, so an explicit zoom gives 8 to 30 px a unit, while fitting stops
// at 16 px so that a small circuit is not blown up.
constexpr double kMinZoom = 0.8;
constexpr double kMaxFittedZoom = 1.6;
constexpr double kMaxZoom = 3.0;
// Reach of the pointer around a region in screen pixels; hitTolerance() turns it into grid units.
constexpr double kHitPixels = 6.0;
constexpr int kPanThreshold = 5;
constexpr double kWheelZoomBase = 1.25;
// Pixels scrolled for a wheel delta of 1: a delta of 0.1 moves the drawing 40 px.
constexpr float kWheelScroll = 400.0f;
constexpr float kTooltipWidth = 300.0f;

juce::Font toolbarFont() { return fonts::sans(11.0f); }

float labelWidth(const char* key) { return textWidth(Strings::get().lookup(key), toolbarFont()); }

// The picture takes the mark as a single char, so an empty text or a mark outside ASCII falls back
// to the comma.
char decimalMark()
{
    const auto text = Strings::get().lookup("number.decimal");
    const auto c = text.isEmpty() ? juce::juce_wchar(',') : text[0];
    return c > 0 && c < 128 ? static_cast<char>(c) : ',';
}

// updateTooltip() measures with this layout and paint() draws with it, so the box and its text
// wrap at the same places. The colour has no effect on the size.
juce::TextLayout tooltipLayout(const juce::String& text, juce::Colour colour)
{
    juce::AttributedString s;
    s.setWordWrap(juce::AttributedString::byWord);
    s.setJustification(juce::Justification::topLeft);
    s.append(text, fonts::sans(12.0f), colour);
    juce::TextLayout layout;
    layout.createLayout(s, kTooltipWidth);
    return layout;
}

// These four tests are exclusive and cover each hit: a wire comes first, then a position (counted
// from 1), then a title field, and a component is what remains. A hit with wire -1, position 0 and
// field 2 is a field.
bool isPositionRegion(const qrn::Picture::Hit& h) { return h.wire < 0 && h.position >= 1; }
bool isWireRegion(const qrn::Picture::Hit& h) { return h.wire >= 0; }
bool isFieldRegion(const qrn::Picture::Hit& h) { return h.wire < 0 && h.position < 1 && h.field >= 0; }
bool isComponentRegion(const qrn::Picture::Hit& h) { return h.wire < 0 && h.position < 1 && h.field < 0; }

}  // namespace

// The first rule that applies wins.
juce::Colour SchematicView::primitiveColour(const qrn::Prim& prim, const Palette& p)
{
    using qrn::Prim;
    const auto alpha = [](juce::Colour c, int a) { return c.withAlpha(static_cast<juce::uint8>(a)); };
    // Open comes before the changed and inactive tests, so an open wire keeps its own colours:
    // error when the user's change opened it, faint otherwise.
    if (prim.open)
        return prim.changed ? p[Slot::error] : p[Slot::faintText];
    // Only these roles and the value text below show a change; another changed shape goes on to
    // the ordinary rules.
    if (prim.changed && (prim.role == Prim::WireLine || prim.role == Prim::Lever || prim.role == Prim::WireLabel))
        return p[Slot::changed];
    if (prim.changed && prim.role == Prim::ValueText)
        return prim.inactive ? alpha(p[Slot::changed], 140) : p[Slot::changed];
    // From here on an inactive part is faint whatever its role; the changed cases above have
    // already returned.
    if (prim.inactive)
        return p[Slot::faintText];
    switch (prim.role) {
    case Prim::Blade:
    case Prim::PointLabel: return p[Slot::accent];
    case Prim::LinkDash:
    case Prim::RefText:
    case Prim::TerminalLabel:
    case Prim::WireLabel:
    case Prim::PositionNumber:
    case Prim::TitleFieldLabel: return p[Slot::secondaryText];
    case Prim::PositionBox: return prim.enabled ? p[Slot::accentDark] : p[Slot::faintText];
    case Prim::ValueText: return p[Slot::text];
    case Prim::AltValueText:
    case Prim::TitleProduct: return p[Slot::faintText];
    case Prim::TitleRule: return alpha(p[Slot::text], 115);
    case Prim::TitleFieldValue: return p[Slot::text];
    default: break;
    }
    // Roles without a case of their own, wire lines and levers among them, take the text colour at
    // 199 of 255, about 78 %.
    return alpha(p[Slot::text], 199);
}

SchematicView::SchematicView() { setName("SchematicView"); }

SchematicView::~SchematicView() = default;

// ---- geometry ------------------------------------------------------------------------------------

juce::Rectangle<float> SchematicView::drawingArea() const
{
    // Keeps 1 px free at the left, right and bottom for the panel's outline: a 400 x 300 view
    // gives 398 x 269 at (1, 30). The limits at 0 keep a tiny component from producing a negative
    // size.
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    return {1.0f, kToolbarHeight, std::max(w - 2.0f, 0.0f), std::max(std::max(h - kToolbarHeight, 0.0f) - 1.0f, 0.0f)};
}

double SchematicView::fittedZoom() const
{
    const auto& b = picture.bounds;
    const auto area = drawingArea();
    const double aw = area.getWidth() - kFitMargin, ah = area.getHeight() - kFitMargin;
    // Leaves before the divisions below when there is no drawing or no room for one.
    if (b.empty() || aw <= 0.0 || ah <= 0.0)
        return 1.0;
    // The tighter axis decides: a 30 x 20 unit drawing in a 398 x 269 area gives min(374 / 300,
    // 245 / 200) = 1.225. When the lower limit applies the drawing can be larger than the area,
    // which centre() allows for.
    const double z = std::min(aw / (10.0 * (b.x1 - b.x0)), ah / (10.0 * (b.y1 - b.y0)));
    return std::clamp(z, kMinZoom, kMaxFittedZoom);
}

double SchematicView::effectiveZoom() const
{
    return view.zoom > 0.0 ? std::clamp(view.zoom, kMinZoom, kMaxZoom) : fittedZoom();
}

qrn::Pt SchematicView::centre() const
{
    if (view.zoom > 0.0)
        return {view.x, view.y};
    // Fit mode, each axis alone: a drawing larger than the area shows its left or top edge at the
    // area's edge; a smaller one is centred.
    const auto& b = picture.bounds;
    const auto area = drawingArea();
    const double s = 10.0 * effectiveZoom();
    // With an extent of 269 px at 8 px a unit, a drawing from 0 to 40 needs 320 px, so the centre
    // is 134.5 / 8 = 16.8 and unit 0 falls on the area's edge. At 6 units long it would be centred
    // at 3.
    const auto axis = [s](double extent, double lo, double hi) {
        return extent < (hi - lo) * s ? lo + extent / 2.0 / s : (lo + hi) / 2.0;
    };
    return {axis(area.getWidth(), b.x0, b.x1), axis(area.getHeight(), b.y0, b.y1)};
}

// The inverse of toView(): the middle of the area shows centre(), and distances from it are
// divided by the pixels per unit. At zoom 1.2, a point 24 px to the right of the middle lies 2
// units to the right of centre().
qrn::Pt SchematicView::toGrid(juce::Point<float> position) const
{
    const auto c = drawingArea().getCentre();
    const double s = 10.0 * effectiveZoom();
    const auto g = centre();
    return {g.x + (position.x - c.x) / s, g.y + (position.y - c.y) / s};
}

juce::Point<float> SchematicView::toView(qrn::Pt grid) const
{
    const auto c = drawingArea().getCentre();
    const double s = 10.0 * effectiveZoom();
    const auto g = centre();
    return {static_cast<float>(s * (grid.x - g.x) + c.x), static_cast<float>(s * (grid.y - g.y) + c.y)};
}

juce::Rectangle<float> SchematicView::screenBox(int hit) const
{
    // An index that is not in the present picture gives an empty rectangle instead of reading past
    // the list.
    if (hit < 0 || hit >= static_cast<int>(picture.hits.size()))
        return {};
    const auto& box = picture.hits[static_cast<size_t>(hit)].box;
    return juce::Rectangle<float>(toView({box.x0, box.y0}), toView({box.x1, box.y1}));
}

// Dividing by the scale keeps the reach at 6 px on screen: at zoom 1.5 it is 6 / 15 = 0.4 unit.
double SchematicView::hitTolerance() const { return kHitPixels / (10.0 * effectiveZoom()); }

int SchematicView::hitAt(juce::Point<float> position) const
{
    // The area is tested first, so a region scrolled up behind the toolbar cannot be hit there.
    if (!drawingArea().contains(position) || picture.bounds.empty())
        return -1;
    return qrn::hitTest(picture, toGrid(position), hitTolerance());
}

bool SchematicView::showsDrawing() const { return schematic != nullptr && !picture.bounds.empty(); }

// ---- toolbar -------------------------------------------------------------------------------------

juce::Rectangle<float> SchematicView::fitButtonBounds() const
{
    // The toolbar is laid out from right to left, each item placed from its right-hand neighbour,
    // with widths that follow the translated labels. This place is computed the same way while the
    // button is hidden, so the others do not shift when it appears.
    const float width = labelWidth("schematic.fit") + 18.0f;
    return {static_cast<float>(getWidth()) - 20.0f - width, 6.0f, width, 19.0f};
}

juce::Rectangle<float> SchematicView::redoButtonBounds() const
{
    // The 80 px between redo and fit hold the zoom percentage.
    const float width = labelWidth("schematic.redo") + 18.0f;
    return {fitButtonBounds().getX() - 80.0f - width, 6.0f, width, 19.0f};
}

juce::Rectangle<float> SchematicView::undoButtonBounds() const
{
    const float width = labelWidth("schematic.undo") + 18.0f;
    return {redoButtonBounds().getX() - 6.0f - width, 6.0f, width, 19.0f};
}

juce::Rectangle<float> SchematicView::modeBounds(int segment) const
{
    // Segment 0 is exact and 1 is series. They touch without a gap, so their union in
    // paintToolbar() is one unbroken box.
    const float seriesWidth = labelWidth("schematic.mode.series") + 16.0f;
    const float seriesX = undoButtonBounds().getX() - 14.0f - seriesWidth;
    if (segment == 1)
        return {seriesX, 6.0f, seriesWidth, 19.0f};
    const float exactWidth = labelWidth("schematic.mode.exact") + 16.0f;
    return {seriesX - exactWidth, 6.0f, exactWidth, 19.0f};
}

// ---- view changes --------------------------------------------------------------------------------

void SchematicView::storeView(double zoom, qrn::Pt newCentre)
{
    // Pans and zooms both end here. The zoom stored is above 0, so this is also where fit mode
    // ends; limits are applied before the view is stored, and the callback receives the limited
    // values rather than those asked for.
    const auto& b = picture.bounds;
    const double z = std::clamp(zoom, kMinZoom, kMaxZoom);
    const auto area = drawingArea();
    const double hx = area.getWidth() / 2.0 / (10.0 * z);
    const double hy = area.getHeight() / 2.0 / (10.0 * z);
    // A drawing narrower than the area stays centred; a wider one may not leave a gap at its edges.
    const auto axis = [](double v, double half, double lo, double hi) {
        // With half the area worth 20 units and a drawing from 0 to 100, the centre is held
        // between 20 and 80; from a half of 50 on, it is fixed at 50. That comparison also keeps
        // the clamp's low bound below its high one.
        return 2.0 * half >= hi - lo ? (lo + hi) / 2.0 : std::clamp(v, lo + half, hi - half);
    };
    view.zoom = z;
    view.x = axis(newCentre.x, hx, b.x0, b.x1);
    view.y = axis(newCentre.y, hy, b.y0, b.y1);
    // The box is rebuilt here because its limits and text do not depend on the zoom, but the
    // repaint must show both in step.
    updateTooltip();
    repaint();
    if (onViewChanged)
        onViewChanged(view);
}

void SchematicView::scrollBy(juce::Point<float> pixels)
{
    // The drawing moves under a pointer that may stay still, so the region found earlier no longer
    // counts; the next mouse move looks it up again.
    hoverHit = -1;
    updateTooltip();
    if (picture.bounds.empty())
        return;
    const double s = 10.0 * effectiveZoom();
    const auto c = centre();
    // The centre moves against the pixels, so the drawing follows the hand: 30 px to the right at
    // zoom 1.5 takes 2 units off the centre's x. Passing the effective zoom turns a fitted view
    // into an explicit one without a jump in scale.
    storeView(effectiveZoom(), {c.x - pixels.x / s, c.y - pixels.y / s});
}

void SchematicView::zoomAround(juce::Point<float> position, double factor)
{
    if (picture.bounds.empty())
        return;
    const double z = effectiveZoom();
    const double next = std::clamp(z * factor, kMinZoom, kMaxZoom);
    // The grid point under the pointer stays under it.
    const auto f = toGrid(position);
    const auto c = centre();
    // The distance from the pointer to the centre scales by z / next: 4 units at zoom 1 become 2
    // at zoom 2, 40 px in both cases. The edge limits in storeView() may still shift the point.
    // The zoom is limited before this, otherwise a wheel turned at the limit would move the
    // centre.
    storeView(next, {f.x - (f.x - c.x) * z / next, f.y - (f.y - c.y) * z / next});
}

void SchematicView::returnToFit()
{
    // Drops the stored zoom and centre, so the scale follows the component's size again; the
    // callback hears of it as it does of a pan.
    view = {};
    updateTooltip();
    repaint();
    if (onViewChanged)
        onViewChanged(view);
}

// ---- picture and tooltip -------------------------------------------------------------------------

qrn::TitleBlockText titleBlockText(const qrn::TitleBlock& block)
{
    const auto& strings = Strings::get();
    return qrn::titleBlockText(
        block, [&strings](std::string_view key) { return strings.lookup(key).toStdString(); },
        [&strings](const std::string& iso) { return strings.date(iso).toStdString(); });
}

void SchematicView::rebuild()
{
    // Emptied first, so a circuit without a drawing leaves empty bounds, which the painting, hit
    // testing and view changes test for. Hit indexes taken from the former picture do not carry
    // over to the new one. This method neither repaints nor refreshes the tooltip.
    picture = {};
    if (schematic == nullptr || !schematic->drawing.present)
        return;

    // Needed only for which components are in use in this setup, so that the picture can dim the
    // rest.
    const auto structure = qrn::buildStructure(*schematic, setup);

    auto& strings = Strings::get();
    const auto text = [&strings](const char* key) { return strings.lookup(key).toStdString(); };
    qrn::PictureOptions options;
    options.inputLabel = text("schematic.input");
    options.outputLabel = text("schematic.output");
    options.decimalMark = decimalMark();
    options.widthTest = false;
    options.series.resistors = series[0];
    options.series.capacitors = series[1];
    options.series.inductors = series[2];

    auto& tb = options.titleBlock;
    // This replaces the whole title block, so the name and the product text have to be set after
    // it.
    tb = titleBlockText(titleBlock);
    tb.schematic = schematic->name;
    tb.product = productText.toStdString();
    options.symbolScale = 1.3;
    options.labelSize = 1.0;
    options.dossier = false;

    // A circuit that does not build dims nothing: the drawing is still worth showing whole.
    static const std::vector<bool> none;
    const auto& used = structure != nullptr && structure->ok ? structure->usedComponents : none;
    picture = qrn::buildPicture(*schematic, setup, used, options);
}

void SchematicView::updateTooltip()
{
    // Both are cleared first and the text is set only at the end of a branch, so an early return
    // leaves no tooltip and paint() draws none.
    tooltip = {};
    tooltipBox = {};
    if (schematic == nullptr || hoverHit < 0 || hoverHit >= static_cast<int>(picture.hits.size()))
        return;

    auto& strings = Strings::get();
    const auto& hit = picture.hits[static_cast<size_t>(hoverHit)];
    const auto& components = schematic->components;
    const auto dash = juce::String::fromUTF8(" \u2014 ");
    if (isWireRegion(hit)) {
        if (hit.wire >= static_cast<int>(schematic->wires.size()))
            return;
        const auto& wire = schematic->wires[static_cast<size_t>(hit.wire)];
        const bool open = qrn::wireOpen(*schematic, setup, hit.wire);
        tooltip = fromUtf8(wire.label) + dash + strings.lookup(open ? "schematic.wire.open" : "schematic.wire.closed");
    } else if (isPositionRegion(hit)) {
        if (hit.component < 0 || hit.component >= static_cast<int>(components.size()))
            return;
        const char* key = "schematic.position.on";
        // A locked position is one that isClickable() refuses, so its own text takes precedence
        // over on or off.
        if (hit.locked)
            key = "schematic.position.last";
        else {
            const auto& disabled = qrn::effectiveDisabled(*schematic, setup, hit.slot);
            // Positions count from 1 and the list from 0: position 3 reads entry 2. A position
            // beyond the end of the list counts as enabled.
            const auto bit = static_cast<size_t>(hit.position - 1);
            if (bit < disabled.size() && disabled[bit])
                key = "schematic.position.off";
        }
        // The description's designator: a switch keeps its own.
        tooltip = Strings::replaceArgs(strings.lookup(key),
                                       fromUtf8(components[static_cast<size_t>(hit.component)].ref),
                                       juce::String(hit.position));
    } else if (isFieldRegion(hit)) {
        // Title fields have no tooltip; the mark under the pointer is their only hover sign.
        return;
    } else {
        if (hit.component < 0 || hit.component >= static_cast<int>(components.size()))
            return;
        const auto& record = components[static_cast<size_t>(hit.component)];
        // The name shown on the drawing can differ from the description's; when it does, the
        // tooltip gives both.
        const auto& shown = qrn::refOf(*schematic, setup, hit.component);
        tooltip = shown == record.ref ? fromUtf8(shown)
                                      : Strings::replaceArgs(strings.lookup("schematic.originalRef"), fromUtf8(shown),
                                                             fromUtf8(record.ref));
        if (!record.description.empty())
            tooltip << dash << fromUtf8(record.description);
    }

    if (tooltip.isEmpty())
        return;
    const auto layout = tooltipLayout(tooltip, paletteOf(*this)[Slot::text]);
    // The additions are the padding that paint() trims off again, 10 px at each side and 6 px
    // above and below; the two must change together.
    const juce::Point<float> size{std::ceil(layout.getWidth()) + 20.0f, std::ceil(layout.getHeight()) + 12.0f};
    const auto area = drawingArea();
    // These limits hold the box 4 px inside the drawing area, whose corner is at (1, 30).
    const juce::Point<float> lo{5.0f, 34.0f};
    const juce::Point<float> hi{std::max(area.getWidth() - 8.0f, 0.0f) + 5.0f,
                                std::max(area.getHeight() - 8.0f, 0.0f) + 34.0f};
    // Places the box on one axis, after the pointer if it fits and before it if not. With the
    // pointer at 300, a width of 120 and a limit of 395, 314 + 120 is too far, so it goes to 300 -
    // 14 - 120 = 166. A box larger than the room starts at the low limit.
    const auto place = [](float p, float below, float above, float extent, float low, float high) {
        float v = p + below;
        if (v + extent > high)
            v = p - above - extent;  // flip to the other side of the pointer
        return v < low ? low : std::min(v, std::max(high - extent, low));
    };
    tooltipBox = {place(hoverPoint.x, 14.0f, 14.0f, size.x, lo.x, hi.x),
                  place(hoverPoint.y, 18.0f, 10.0f, size.y, lo.y, hi.y), size.x, size.y};
}

// Asked by both the cursor choice and the click itself, so the pointing hand appears over just the
// regions that a click acts on.
bool SchematicView::isClickable(int index) const
{
    if (index < 0 || index >= static_cast<int>(picture.hits.size()))
        return false;
    const auto& hit = picture.hits[static_cast<size_t>(index)];
    if (isWireRegion(hit))
        return true;
    if (isPositionRegion(hit))
        return !hit.locked;
    if (isFieldRegion(hit))
        return true;
    // A switch's body: its positions are what the user clicks.
    return schematic != nullptr && hit.component >= 0 &&
           hit.component < static_cast<int>(schematic->components.size()) &&
           schematic->components[static_cast<size_t>(hit.component)].kind != qrn::Kind::Switch;
}

// ---- mouse ---------------------------------------------------------------------------------------

void SchematicView::mouseMove(const juce::MouseEvent& e)
{
    const auto pos = e.position;
    const bool toolbar = showsDrawing();

    // The fit button exists only with an explicit zoom; paintToolbar() and mouseUp() apply the
    // same condition.
    const bool overFit = toolbar && view.zoom > 0.0 && fitButtonBounds().contains(pos);
    if (overFit != fitHovered) {
        fitHovered = overFit;
        repaint();
    }

    auto over = ToolbarHover::none;
    if (toolbar) {
        // A disabled undo or redo is recorded as hovered too; the cursor test below and the
        // painting check whether it is enabled.
        if (undoButtonBounds().contains(pos))
            over = ToolbarHover::undo;
        else if (redoButtonBounds().contains(pos))
            over = ToolbarHover::redo;
        else if (modeBounds(0).contains(pos))
            over = ToolbarHover::exactSegment;
        else if (modeBounds(1).contains(pos))
            over = ToolbarHover::seriesSegment;
    }
    if (over != toolbarHover) {
        toolbarHover = over;
        repaint();
    }

    const int index = hitAt(pos);
    // The tooltip follows the pointer inside a region, but moves of half a pixel or less are
    // ignored, and so are moves over empty ground, to spare repaints.
    const bool same = index == hoverHit && (index == -1 || pos.getDistanceFrom(hoverPoint) <= 0.5f);
    if (!same) {
        hoverHit = index;
        hoverPoint = pos;
        updateTooltip();
        repaint();
    }

    const bool pointing = isClickable(index) || over == ToolbarHover::exactSegment ||
                          over == ToolbarHover::seriesSegment || (over == ToolbarHover::undo && canUndo) ||
                          (over == ToolbarHover::redo && canRedo) || overFit;
    setMouseCursor(pointing ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void SchematicView::mouseExit(const juce::MouseEvent&)
{
    // Nothing was highlighted, so no repaint is needed.
    if (hoverHit == -1 && !fitHovered && toolbarHover == ToolbarHover::none)
        return;
    hoverHit = -1;
    fitHovered = false;
    toolbarHover = ToolbarHover::none;
    updateTooltip();
    repaint();
}

void SchematicView::mouseDown(const juce::MouseEvent& e)
{
    lastMouse = e.position;
    // A press on the toolbar starts neither a pan nor a region click; its buttons act on release,
    // from the release position alone.
    if (!drawingArea().contains(e.position)) {
        pressedInArea = false;
        panning = false;
        pressedHit = -1;
        return;
    }
    pressedInArea = true;
    // The middle button pans at once. With another button the drag has to pass the threshold
    // first, and only the left one remembers a region to click.
    panning = e.mods.isMiddleButtonDown();
    pressedHit = e.mods.isLeftButtonDown() && !picture.bounds.empty()
                     ? qrn::hitTest(picture, toGrid(e.position), hitTolerance())
                     : -1;
    if (panning)
        setMouseCursor(juce::MouseCursor::DraggingHandCursor);
}

void SchematicView::mouseDrag(const juce::MouseEvent& e)
{
    if (!pressedInArea)
        return;
    if (!panning) {
        // A hand that trembles during a click must not turn it into a pan: 5 px first.
        if (juce::roundToInt(e.position.getDistanceFrom(lastMouse)) < kPanThreshold)
            return;
        // Stays set until the release, so coming back near the starting point neither stops the
        // pan nor turns it into a click.
        panning = true;
    }
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
    // The first step covers the whole distance from the press.
    scrollBy(e.position - lastMouse);
    // Updated only once panning has begun; until then it remains the press position that the
    // threshold is measured from.
    lastMouse = e.position;
}

void SchematicView::mouseUp(const juce::MouseEvent& e)
{
    setMouseCursor(juce::MouseCursor::NormalCursor);
    // The press is copied into locals and reset before a callback can run, so none of the returns
    // below leaves a half-finished gesture behind.
    const bool panned = panning;
    panning = false;
    pressedInArea = false;
    const int pressed = pressedHit;
    pressedHit = -1;
    // JUCE still lists the released button in the event's modifiers, which is how a left click is
    // told from the others.
    if (panned || !e.mods.isLeftButtonDown())
        return;

    const auto pos = e.position;
    if (showsDrawing()) {
        if (view.zoom > 0.0 && fitButtonBounds().contains(pos)) {
            returnToFit();
            return;
        }
        // A disabled button returns as well, so the click ends here.
        if (undoButtonBounds().contains(pos)) {
            if (canUndo && onUndo)
                onUndo();
            return;
        }
        if (redoButtonBounds().contains(pos)) {
            if (canRedo && onRedo)
                onRedo();
            return;
        }
        for (int segment = 0; segment < 2; ++segment)
            if (modeBounds(segment).contains(pos)) {
                const bool wanted = segment == 1;
                // Clicking the segment already selected calls nothing. The mode is not changed
                // here: the callback receives the wanted one.
                if (wanted != setup.seriesMode && onSeriesMode)
                    onSeriesMode(wanted);
                return;
            }
    }

    // A click acts only when the press and the release find the same region.
    if (!isClickable(pressed) || !drawingArea().contains(pos) || hitAt(pos) != pressed)
        return;
    // The index is known to be in range, since isClickable() has checked it against the present
    // picture.
    const auto& hit = picture.hits[static_cast<size_t>(pressed)];
    if (isWireRegion(hit)) {
        if (onWireClicked)
            onWireClicked(hit.wire);
    } else if (isPositionRegion(hit)) {
        if (onPositionClicked)
            onPositionClicked(hit.slot, hit.position);
    } else if (isFieldRegion(hit)) {
        // The box is passed in this component's pixels, at the present zoom and scroll.
        if (onTitleFieldClicked)
            onTitleFieldClicked(hit.field, screenBox(pressed));
    } else if (onComponentClicked) {
        onComponentClicked(hit.component, screenBox(pressed));
    }
}

void SchematicView::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (drawingArea().contains(e.position) && view.zoom > 0.0)
        returnToFit();
}

// Kept for the wheel handler, which compares it with the wheel event's own time, both in
// milliseconds from the events.
void SchematicView::mouseEnter(const juce::MouseEvent& e) { enteredMs = double(e.eventTime.toMilliseconds()); }

void SchematicView::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The gesture object decides from the time the pointer came in whether this view or the page
    // behind scrolls. Without such an object the view takes the wheel itself.
    if (wheelGesture != nullptr && !wheelGesture->controlTakes(enteredMs, double(e.eventTime.toMilliseconds()))) {
        Component::mouseWheelMove(e, wheel);  // to the page
        return;
    }
    if (!drawingArea().contains(e.position))
        return;
    // Undoes the system's reversed scrolling, so the sign means the same in all the branches
    // below.
    const float m = wheel.isReversed ? -1.0f : 1.0f;
    // Zooming is exponential, so equal turns cancel: a delta of 0.25 multiplies by 1.25 and -0.25
    // by 0.8. Otherwise a smooth device scrolls both axes, while a stepped wheel scrolls one:
    // sideways with Shift or a mainly horizontal delta, using deltaY when deltaX is 0.
    if (e.mods.isCtrlDown() || e.mods.isCommandDown())
        zoomAround(e.position, std::pow(kWheelZoomBase, 4.0 * m * wheel.deltaY));
    else if (wheel.isSmooth)
        scrollBy({kWheelScroll * m * wheel.deltaX, kWheelScroll * m * wheel.deltaY});
    else if (e.mods.isShiftDown() || std::abs(wheel.deltaX) > std::abs(wheel.deltaY))
        scrollBy({kWheelScroll * m * (wheel.deltaX != 0.0f ? wheel.deltaX : wheel.deltaY), 0.0f});
    else
        scrollBy({0.0f, kWheelScroll * m * wheel.deltaY});
}

void SchematicView::mouseMagnify(const juce::MouseEvent& e, float scaleFactor)
{
    // A pinch already gives a factor, so it multiplies the zoom directly: 1.1 takes 1.0 to 1.1.
    if (drawingArea().contains(e.position))
        zoomAround(e.position, scaleFactor);
}

// The tooltip's limits come from the area's size. A fitted view needs nothing here because its
// scale is computed on demand, and a stored view is left as it is.
void SchematicView::resized() { updateTooltip(); }

// ---- painting ------------------------------------------------------------------------------------

void SchematicView::paint(juce::Graphics& g)
{
    const auto& p = paletteOf(*this);
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    g.setColour(p[Slot::panel]);
    g.fillRoundedRectangle(0.0f, 0.0f, w, h, 8.0f);
    g.setColour(p[Slot::outline]);
    g.drawRoundedRectangle(0.5f, 0.5f, w - 1.0f, h - 1.0f, 8.0f, 1.0f);

    auto& strings = Strings::get();
    drawText(g, strings.lookup("schematic.title"), fonts::sans(11.0f, true, 2.5f), {20.0f, 11.0f, 160.0f, 16.0f},
             juce::Justification::centredLeft, p[Slot::secondaryText]);

    const auto area = drawingArea();
    if (!showsDrawing()) {
        // The message is centred in the area; when the toolbar leaves no height, it falls back to
        // a fixed place near the top.
        const float y = area.getHeight() > 0.0f ? kToolbarHeight + (area.getHeight() - 18.0f) / 2.0f : 21.0f;
        drawText(g, strings.lookup("schematic.none"), fonts::sans(12.0f),
                 {21.0f, y, std::max(area.getWidth() - 40.0f, 0.0f), 18.0f}, juce::Justification::centred,
                 p[Slot::faintText], Fit::ellipsis);
        return;
    }

    paintToolbar(g);

    g.saveState();
    // Keeps the drawing, which can be larger than the area, off the toolbar and the outline. The
    // tooltip is drawn last, over the picture and under the same clip, which is lifted again by
    // restoreState().
    g.reduceClipRegion(area.toNearestInt());
    paintPicture(g);
    if (tooltip.isNotEmpty() && tooltipBox.getWidth() > 0.0f && tooltipBox.getHeight() > 0.0f) {
        g.setColour(p[Slot::raised]);
        g.fillRoundedRectangle(tooltipBox, 6.0f);
        g.setColour(p[Slot::outline]);
        g.drawRoundedRectangle(tooltipBox.reduced(0.5f), 6.0f, 1.0f);
        const auto textArea =
            tooltipBox.withTrimmedLeft(10.0f).withTrimmedRight(10.0f).withTrimmedTop(6.0f).withTrimmedBottom(6.0f);
        tooltipLayout(tooltip, p[Slot::text]).draw(g, textArea);
    }
    g.restoreState();
}

void SchematicView::paintToolbar(juce::Graphics& g)
{
    const auto& p = paletteOf(*this);
    auto& strings = Strings::get();
    const auto fit = fitButtonBounds();

    // Shows the effective zoom, so the percentage is also right in fit mode; the no-break space
    // keeps the number and its sign together.
    const auto zoomText = juce::String(juce::roundToInt(effectiveZoom() * 100.0)) + juce::String::charToString(0x00a0) +
                          "%";
    drawText(g, zoomText, fonts::mono(11.0f), {fit.getX() - 70.0f, 6.0f, 60.0f, 19.0f},
             juce::Justification::centredRight, p[Slot::secondaryText]);

    // Exact/series switch.
    const auto exact = modeBounds(0), seriesSegment = modeBounds(1);
    const auto both = exact.getUnion(seriesSegment);
    g.setColour(p[Slot::raised]);
    g.fillRoundedRectangle(both, 5.0f);
    g.setColour(p[Slot::outline]);
    g.drawRoundedRectangle(both.reduced(0.5f), 5.0f, 1.0f);
    const auto selected = setup.seriesMode ? seriesSegment : exact;
    g.setColour(p[Slot::accentDark]);
    g.fillRoundedRectangle(selected.reduced(1.5f), 4.0f);
    for (int segment = 0; segment < 2; ++segment) {
        const bool isSelected = (segment == 1) == setup.seriesMode;
        const bool hovered = toolbarHover == (segment == 0 ? ToolbarHover::exactSegment : ToolbarHover::seriesSegment);
        const auto colour = isSelected ? p[Slot::textOnAccent] : hovered ? p[Slot::text] : p[Slot::secondaryText];
        drawText(g, strings.lookup(segment == 0 ? "schematic.mode.exact" : "schematic.mode.series"),
                 fonts::sans(11.0f, isSelected), modeBounds(segment).reduced(4.0f, 0.0f), juce::Justification::centred,
                 colour);
    }

    // Shared by the three buttons. Being disabled takes precedence over being hovered, so an
    // unavailable undo does not light up.
    const auto button = [&](juce::Rectangle<float> r, const char* key, bool enabled, bool hovered) {
        g.setColour(!enabled ? p[Slot::outline] : hovered ? p[Slot::accent] : p[Slot::accentDark]);
        g.drawRoundedRectangle(r.reduced(0.5f), 5.0f, 1.0f);
        drawText(g, strings.lookup(key), toolbarFont(), r.reduced(6.0f, 0.0f), juce::Justification::centred,
                 enabled ? p[Slot::accent] : p[Slot::faintText]);
    };
    button(undoButtonBounds(), "schematic.undo", canUndo, toolbarHover == ToolbarHover::undo);
    button(redoButtonBounds(), "schematic.redo", canRedo, toolbarHover == ToolbarHover::redo);
    if (view.zoom > 0.0)
        button(fit, "schematic.fit", true, fitHovered);
}

void SchematicView::paintPicture(juce::Graphics& g) const
{
    using qrn::Prim;
    const auto& p = paletteOf(*this);
    const float s = static_cast<float>(10.0 * effectiveZoom());
    // Lines are 0.12 unit wide but at least 1 px: at zoom 0.8 the 0.96 px is raised to 1, at 1.5
    // they are 1.8 px.
    const float lineWidth = std::max(0.12f * s, 1.0f);

    // Painted before the shapes, so the mark lies under the drawing.
    paintHoverMark(g, p, s);
    // The list's order is the stacking order: an unfilled circle or box covers what was painted
    // before it, so reordering the shapes would let wires show through.
    for (const auto& prim : picture.prims) {
        const auto colour = primitiveColour(prim, p);
        switch (prim.kind) {
        case Prim::Polyline:
        case Prim::Polygon: paintPath(g, prim, colour, s, lineWidth); break;
        case Prim::Circle: paintCircle(g, prim, colour, p, s, lineWidth); break;
        case Prim::Rect: paintRect(g, prim, colour, p, s, lineWidth); break;
        case Prim::Text: paintLabel(g, prim, colour, s); break;
        default: break;
        }
    }
}

// Components (a switch's body too) and title-block fields are marked under the pointer; wires and
// positions are not.
void SchematicView::paintHoverMark(juce::Graphics& g, const Palette& p, float s) const
{
    if (hoverHit < 0 || hoverHit >= static_cast<int>(picture.hits.size()))
        return;
    const auto& hit = picture.hits[static_cast<size_t>(hoverHit)];
    if (isComponentRegion(hit) || isFieldRegion(hit)) {
        g.setColour(p[Slot::accent].withAlpha(static_cast<juce::uint8>(20)));
        // The margin and corner are in grid units times the scale, so the mark keeps its
        // proportions at each zoom.
        g.fillRoundedRectangle(screenBox(hoverHit).expanded(0.25f * s), 0.3f * s);
    }
}

juce::Rectangle<float> SchematicView::viewBox(const qrn::Box& b) const
{
    return juce::Rectangle<float>(toView({b.x0, b.y0}), toView({b.x1, b.y1}));
}

// A polyline, stroked (dashed when open, a switch blade thicker), or a polygon, filled.
void SchematicView::paintPath(juce::Graphics& g, const qrn::Prim& prim, juce::Colour colour, float s,
                              float lineWidth) const
{
    using qrn::Prim;
    // front() below needs at least one point.
    if (prim.points.empty())
        return;
    juce::Path path;
    path.startNewSubPath(toView(prim.points.front()));
    for (size_t i = 1; i < prim.points.size(); ++i) path.lineTo(toView(prim.points[i]));
    g.setColour(colour);
    if (prim.kind == Prim::Polygon) {
        path.closeSubPath();
        g.fillPath(path);
        return;
    }
    const juce::PathStrokeType stroke(prim.role == Prim::Blade ? 1.5f * lineWidth : lineWidth,
                                      juce::PathStrokeType::mitered, juce::PathStrokeType::rounded);
    if (prim.dashed) {
        // The dashes scale with the drawing: 4.5 px on and 3 px off at zoom 1.
        const float dashes[2] = {0.45f * s, 0.3f * s};
        juce::Path dashed;
        stroke.createDashedStroke(dashed, path, dashes, 2);
        // The dashed stroke is already an outline of the dashes, so it is filled, not stroked
        // again.
        g.fillPath(dashed);
    } else {
        g.strokePath(path, stroke);
    }
}

void SchematicView::paintCircle(juce::Graphics& g, const qrn::Prim& prim, juce::Colour colour, const Palette& p,
                                float s, float lineWidth) const
{
    const auto c = toView(prim.centre);
    const float r = static_cast<float>(prim.radius) * s;
    const juce::Rectangle<float> disc{c.x - r, c.y - r, 2.0f * r, 2.0f * r};
    if (prim.filled) {
        g.setColour(colour);
        g.fillEllipse(disc);
    } else {
        // The disc hides the wire under an open contact or terminal.
        g.setColour(p[Slot::panel]);
        g.fillEllipse(disc);
        g.setColour(colour);
        g.drawEllipse(disc, lineWidth);
    }
}

// A box: an enabled switch position filled with its tick, a disabled one only outlined, any
// other box on the panel's colour with its outline.
void SchematicView::paintRect(juce::Graphics& g, const qrn::Prim& prim, juce::Colour colour, const Palette& p, float s,
                              float lineWidth) const
{
    using qrn::Prim;
    const auto r = viewBox(prim.box);
    const float corner = 0.15f * s;
    if (prim.role == Prim::PositionBox && prim.enabled) {
        // A locked position keeps its fill and tick but fades to 115 of 255, about 45 %, to show
        // that it cannot be switched off.
        g.setColour(prim.locked ? colour.withAlpha(static_cast<juce::uint8>(115)) : colour);
        g.fillRoundedRectangle(r, corner);
        juce::Path tick;
        // The tick's three points are fractions of the box: in one of 10 x 10 px they are (2.2,
        // 5.2), (4.3, 7.5) and (8, 2.5).
        tick.startNewSubPath(r.getX() + 0.22f * r.getWidth(), r.getY() + 0.52f * r.getHeight());
        tick.lineTo(r.getX() + 0.43f * r.getWidth(), r.getY() + 0.75f * r.getHeight());
        tick.lineTo(r.getX() + 0.8f * r.getWidth(), r.getY() + 0.25f * r.getHeight());
        g.setColour(p[Slot::textOnAccent]);
        g.strokePath(tick, juce::PathStrokeType(std::max(0.1f * s, 1.0f), juce::PathStrokeType::curved,
                                                juce::PathStrokeType::rounded));
    } else {
        if (prim.role != Prim::PositionBox) {
            g.setColour(p[Slot::panel]);
            g.fillRoundedRectangle(r, corner);
        }
        g.setColour(colour);
        g.drawRoundedRectangle(r, corner, lineWidth);
    }
}

void SchematicView::paintLabel(juce::Graphics& g, const qrn::Prim& prim, juce::Colour colour, float s) const
{
    using qrn::Prim;
    // The size is in grid units, so the text grows and shrinks with the drawing.
    const auto font = fonts::mono(static_cast<float>(prim.size) * s, prim.role == Prim::RefText || prim.bold);
    auto r = viewBox(prim.box);
    // Gives the text room beyond its box, half a pixel at each side and a fifth of the height
    // above and below: 20 px become 28.
    r = r.expanded(0.5f, 0.2f * r.getHeight());
    drawText(g, fromUtf8(prim.text), font, r, juce::Justification::centredLeft, colour);
}

}  // namespace ui
