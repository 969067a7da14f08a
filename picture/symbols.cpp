// The symbol stage of the picture: component strokes, switches with their contacts, position boxes
// and blades, the label blocks beside the symbols, and the component hit regions.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "core/series.h"
#include "core/value_text.h"
#include "core/values.h"
#include "picture/picture_builder.h"

namespace qrn::picture_detail {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEps = 1e-9;

// The symbol's local frame: u along the pin axis from the first pin, v across it; the same frame
// as the symbol geometry, so strokes meet the pins that the drawing check placed.
struct Frame {
    const Symbol& sym;

    // Mirroring reverses u only, so the first pin stays at the symbol's origin and the body
    // extends the other way. For a symbol at (10, 5) with rotation 90, at(4, 0) gives (10, 9),
    // straight below. A rotation other than 90, 180 or 270 counts as 0.
    Pt at(double u, double v) const
    {
        const double s = sym.mirror ? -1.0 : 1.0;
        switch (sym.rotation) {
        case 90: return {sym.x - v, sym.y + s * u};
        case 180: return {sym.x - s * u, sym.y - v};
        case 270: return {sym.x + v, sym.y - s * u};
        default: return {sym.x + s * u, sym.y + v};
        }
    }
};

struct Line {
    int role;
    std::string text;
    double size;
};

// The point on the segment that lies shortBy before its end: from (0, 0) to (5, 0) with 0.3 gives
// (4.7, 0). Coinciding points return the end itself, which avoids dividing by zero.
Pt towards(Pt from, Pt to, double shortBy)
{
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    const double len = std::hypot(dx, dy);
    if (len <= 0.0)
        return to;
    return {to.x - shortBy * dx / len, to.y - shortBy * dy / len};
}

bool near(Pt a, Pt b) { return std::abs(a.x - b.x) <= kEps && std::abs(a.y - b.y) <= kEps; }

std::string decimal(int n)
{
    char buf[16];
    const auto end = std::to_chars(buf, buf + sizeof buf, n).ptr;
    return std::string(buf, end);
}

// An index past the end reads as false, so an empty list flags nothing.
bool has(const std::vector<bool>& flags, std::size_t i) { return i < flags.size() && flags[i]; }

// Draws the body of a two-pin part or a pot in the local frame. The pins stay at fixed u (0 and 4,
// or 0 and 6 for an inductor) while the body grows with the scale around the middle; the leads
// fill the rest, so they still meet the pins at another scale.
void addStrokes(Builder& b, int c, const Frame& f)
{
    const Component& comp = b.schematic.components[static_cast<std::size_t>(c)];
    const double S = b.options.symbolScale;
    const bool inactive = b.dimmed(c);
    auto stroke = [&](std::vector<Pt> points) -> Prim& {
        Prim& p = b.line(Prim::SymbolStroke, std::move(points));
        p.component = c;
        p.inactive = inactive;
        return p;
    };
    const double W = 0.45 * S;
    switch (comp.kind) {
    case Kind::Capacitor: {
        // Half the gap between the plates. At scale 1 the plates stand at u 1.8 and 2.2 and reach
        // from v -0.7 to 0.7; their height stops growing at scale 1.1.
        const double g = 0.2 * S;
        const double P = 0.7 * std::min(1.1, S);
        stroke({f.at(0, 0), f.at(2 - g, 0)});
        stroke({f.at(2 + g, 0), f.at(4, 0)});
        stroke({f.at(2 - g, -P), f.at(2 - g, P)});
        stroke({f.at(2 + g, -P), f.at(2 + g, P)});
        break;
    }
    case Kind::Inductor: {
        // The width of one of the four loops, which together are centred on u 3. The cap of 1.15
        // keeps the coil within u 0.7 to 5.3, so a lead remains at each end.
        const double J = std::min(1.15, S);
        const double u0 = 3 - 2 * J;
        stroke({f.at(0, 0), f.at(u0, 0)});
        stroke({f.at(3 + 2 * J, 0), f.at(6, 0)});
        std::vector<Pt> coil;
        coil.reserve(36);
        for (int k = 0; k < 4; ++k) {
            // Each loop is a half circle of 9 points bulging towards negative v. It ends where the
            // next one starts, so the 36 points form one unbroken line.
            const double centre = u0 + (k + 0.5) * J;
            for (int j = 0; j <= 8; ++j)
                coil.push_back(f.at(centre - (J / 2) * std::cos(j * kPi / 8), -(J / 2) * std::sin(j * kPi / 8)));
        }
        stroke(std::move(coil));
        break;
    }
    case Kind::Resistor:
    case Kind::Pot: {
        // Half the body's length: at scale 1 the body spans u 1 to 3, and the cap of 1.5 leaves a
        // lead of at least 0.5 on each side.
        const double h = std::min(1.5, S);
        stroke({f.at(0, 0), f.at(2 - h, 0)});
        stroke({f.at(2 + h, 0), f.at(4, 0)});
        stroke({f.at(2 - h, -W), f.at(2 + h, -W), f.at(2 + h, W), f.at(2 - h, W), f.at(2 - h, -W)});
        if (comp.kind != Kind::Pot)
            break;
        // The wiper's shaft ends inside the arrow head. At scale 1 it stops at v 1.0, while the
        // head runs from 1.1 to its tip at 0.5, just short of the body's edge at 0.45.
        stroke({f.at(2, 2), f.at(2, W + 0.55)});
        // Finish with this reference before adding another primitive: prims is a vector, and
        // growing it can move its elements.
        Prim& head = b.add(Prim::Polygon, Prim::SymbolStroke);
        head.points = {f.at(2, W + 0.05), f.at(1.7, W + 0.65), f.at(2.3, W + 0.65)};
        head.component = c;
        head.inactive = inactive;
        head.filled = true;
        // A pot wired as a variable resistor: the wiper is tied to the end it shares a point with.
        if (comp.pins.size() >= 3) {
            // Pin 1 is the wiper, pin 0 the end at u 0 and pin 2 the end at u 4. With all three on
            // one point only the link to pin 2 is drawn.
            if (comp.pins[1] == comp.pins[2])
                stroke({f.at(2, 2), f.at(4, 2), f.at(4, 0)});
            else if (comp.pins[1] == comp.pins[0])
                stroke({f.at(2, 2), f.at(0, 2), f.at(0, 0)});
        }
        break;
    }
    default: break;
    }
}

// Builds the lines of text beside a symbol (designator, value, the other reading, winding
// resistance), then places them by the symbol's label word. L is the text height; clearanceX is
// the x of a pin shared with a switch contact and counts only when hasClearance is set.
void addLabelBlock(Builder& b, int c, const Symbol& sym, const SymbolGeometry& g, double L, const std::string& ref,
                   double clearanceX, bool hasClearance)
{
    const Schematic& s = b.schematic;
    const Setup& setup = b.setup;
    const Component& comp = s.components[static_cast<std::size_t>(c)];
    const auto ci = static_cast<std::size_t>(c);

    // The setup's lists may be shorter than the component list; a component past their end keeps
    // the description's value.
    const double v = ci < setup.values.size() ? setup.values[ci] : comp.value;
    const Taper taper = ci < setup.tapers.size() ? setup.tapers[ci] : comp.taper;
    const double dcr = ci < setup.dcr.size() ? setup.dcr[ci] : comp.dcr;

    bool changed = false;
    if (!b.dossier) {
        // The tolerance is relative from 1 upwards: a value of 475000 must move by more than
        // 4.75e-7 to count as changed.
        changed = std::abs(v - comp.value) > std::max(std::abs(comp.value), 1.0) * 1e-12 ||
                  (comp.kind == Kind::Pot && taper != comp.taper) ||
                  (comp.kind == Kind::Inductor && std::abs(dcr - comp.dcr) > 1e-9);
    }

    const char mark = b.options.decimalMark;
    std::string main = formatSchematicValue(comp, v, taper, mark);
    std::string second;
    bool offSeries = false;
    // The dossier shows the stored value alone, without star, second reading or bold.
    if (!b.dossier) {
        const Series series = seriesOf(b.options.series, comp.kind);
        if (!inSeries(v, series)) {
            offSeries = true;
            const double nearest = nearestInSeries(v, series, limitsFor(comp.kind));
            // The short form drops a pot's taper word: the full line already says it.
            Component shortForm = comp;
            if (shortForm.kind == Kind::Pot)
                shortForm.kind = Kind::Resistor;
            // The star marks the stored value, whichever line shows it.
            if (setup.seriesMode) {
                // With E12 and a stored 475k, series mode shows 470k first and 475k* below it;
                // otherwise 475k* comes first and 470k second.
                main = formatSchematicValue(comp, nearest, taper, mark);
                second = formatSchematicValue(shortForm, v, taper, mark) + "*";
            } else {
                main += "*";
                second = formatSchematicValue(shortForm, nearest, taper, mark);
            }
        }
    }
    std::string winding;
    if (comp.kind == Kind::Inductor && dcr > 0.0)
        winding = formatSchematicDcr(dcr);

    if (b.options.widthTest) {
        // The templates are set after the real texts, so the second reading takes up room even for
        // a value in its series. A winding line is widened only where the component already has
        // one.
        switch (comp.kind) {
        case Kind::Resistor:
            main = "475k*";
            second = "470k";
            break;
        case Kind::Capacitor:
            main = "475n*";
            second = "470n";
            break;
        case Kind::Inductor:
            main = "475mH*";
            second = "470mH";
            if (!winding.empty())
                winding = "475\u2126";
            break;
        case Kind::Pot:
            main = "475k revlog*";
            second = "470k";
            break;
        default: break;
        }
    }

    std::vector<Line> lines{{Prim::RefText, ref, L}, {Prim::ValueText, std::move(main), L}};
    if (!second.empty())
        lines.push_back({Prim::AltValueText, std::move(second), 0.8 * L});
    if (!winding.empty())
        lines.push_back({Prim::ValueText, std::move(winding), L});

    const Box& box = g.box;
    const double xc = (box.x0 + box.x1) / 2.0;
    const double yc = (box.y0 + box.y1) / 2.0;
    const int n = static_cast<int>(lines.size());
    const double step = 1.2 * L;
    const std::string& word = sym.labels;
    const bool inactive = b.dimmed(c);
    for (int i = 0; i < n; ++i) {
        Pt anchor;
        int align = -1;
        if (word == "split" && (sym.rotation == 0 || sym.rotation == 180)) {
            anchor = i == 0 ? Pt{xc, box.y0 - 0.25 - L / 2} : Pt{xc, box.y1 + 0.25 + L / 2 + (i - 1) * step};
            align = 0;
        } else if (word == "split") {
            if (i == 0) {
                anchor = {box.x0 - 0.4, yc};
                align = 1;
            } else {
                // The lines after the designator are centred on the symbol's middle as a block:
                // with three lines in all and L = 1, they lie at -0.6 and +0.6.
                anchor = {box.x1 + 0.4, yc + (i - 1 - (n - 2) / 2.0) * step};
                align = -1;
            }
        } else if (word == "above") {
            // Stacks upwards so that the last line stays next to the symbol and the designator is
            // on top.
            anchor = {xc, box.y0 - 0.25 - L / 2 - (n - 1 - i) * step};
            align = 0;
        } else if (word == "below") {
            anchor = {xc, box.y1 + 0.25 + L / 2 + i * step};
            align = 0;
        } else if (word == "right") {
            // Clear of a switch contact sharing the symbol's pin, whose position box sits beside it.
            const double x = hasClearance ? std::max(box.x1 + 0.4, clearanceX + 1.7) : box.x1 + 0.4;
            // A position box beside a contact ends 1.55 to its right and its hit region 1.7, so
            // text starting at clearanceX + 1.7 covers neither.
            anchor = {x, yc + (i - (n - 1) / 2.0) * step};
            align = -1;
        } else {
            // Any other word, an empty one included, puts the block on the left, its lines ending
            // 0.4 before the box.
            anchor = {box.x0 - 0.4, yc + (i - (n - 1) / 2.0) * step};
            align = 1;
        }
        const Line& line = lines[static_cast<std::size_t>(i)];
        Prim& p = b.text(line.role, line.text, line.size, anchor, align);
        // The box already says where the text lies; consumers draw label lines from its left edge.
        p.align = -1;
        p.component = c;
        p.inactive = inactive;
        // One flag serves the value and winding lines alike, so a change to either marks both. The
        // designator and the other reading are never marked.
        p.changed = changed && i > 0 && line.role != Prim::AltValueText;
        p.bold = offSeries && i == 1;
    }
}

// Draws a switch from its geometry, where pin 0 is the common and pin k + 1 the contact of
// position k. With fewer pins than that needs, nothing is drawn. The dossier shows only the chosen
// positions, numbered; otherwise each position gets a contact, a clickable box and a hit region.
void addSwitch(Builder& b, int c, const Symbol& sym, const SymbolGeometry& g, double L, const std::string& ref)
{
    const Schematic& s = b.schematic;
    const Component& comp = s.components[static_cast<std::size_t>(c)];
    const auto ci = static_cast<std::size_t>(c);
    const int slot = b.slotOf(c);
    const int n = static_cast<int>(comp.positions.size());
    if (g.pins.size() < static_cast<std::size_t>(n) + 1)
        return;
    const Pt common = g.pins[0];
    auto contactOf = [&](int k) { return g.pins[static_cast<std::size_t>(k) + 1]; };

    const std::vector<bool>& disabled = effectiveDisabled(s, b.setup, slot);
    // Stands in when the selection has no entry for this switch, so that no position counts as
    // chosen.
    const std::vector<bool> none;
    const std::vector<bool>& chosen = ci < b.selection.positions.size() ? b.selection.positions[ci] : none;
    int numbered = 0;
    for (int k = 0; k < n; ++k) {
        const Pt contact = contactOf(k);
        if (!b.dossier) {
            const bool off = has(disabled, static_cast<std::size_t>(k));
            Prim& dot = b.circle(Prim::Contact, contact, 0.3);
            dot.component = c;
            dot.position = k;
            dot.inactive = off;
            // The box's centre lies 1.15 below the contact of a vertical switch, and 1.15 to the
            // right of it otherwise.
            const Pt centre = sym.vertical ? Pt{contact.x, contact.y + 1.15} : Pt{contact.x + 1.15, contact.y};
            Prim& box = b.add(Prim::Rect, Prim::PositionBox);
            box.box = {centre.x - 0.4, centre.y - 0.4, centre.x + 0.4, centre.y + 0.4};
            box.component = c;
            box.position = k;
            box.enabled = !off;
            // isLastActive and the hit region count positions from 1, Prim::position from 0.
            box.locked = isLastActive(s, b.setup, slot, k + 1);
            Picture::Hit hit;
            hit.component = c;
            hit.slot = slot;
            hit.position = k + 1;
            hit.locked = box.locked;
            hit.box = {box.box.x0 - 0.15, box.box.y0 - 0.15, box.box.x1 + 0.15, box.box.y1 + 0.15};
            b.positionHits.push_back(std::move(hit));
        } else if (has(chosen, static_cast<std::size_t>(k))) {
            Prim& dot = b.circle(Prim::Contact, contact, 0.3);
            dot.component = c;
            dot.position = k;
            // Counts chosen positions only, so the numbers have no gaps: if positions 0 and 2 are
            // chosen, they read 1 and 2.
            ++numbered;
            // The number moves away from the common, to the side of the contact that the blade
            // does not come from.
            const Pt anchor = sym.vertical ? Pt{contact.x + (contact.x > common.x ? 1.0 : -1.0), contact.y - 1.1}
                                           : Pt{contact.x - 1.1, contact.y + (contact.y > common.y ? 1.0 : -1.0)};
            Prim& number = b.text(Prim::PositionNumber, decimal(numbered), 0.9, anchor, 0);
            number.component = c;
            number.position = k;
        }
    }

    int bladeTo = -1;
    bool bladeInactive = false;
    if (!b.dossier) {
        bladeTo = b.currentPosition[ci];
        const int edge = b.switchEdge[ci];
        // The blade is dimmed when its switch has no edge in the point graph or that edge carries
        // no signal. In the dossier it is never dimmed.
        bladeInactive = edge < 0 || !b.edgeCarries(edge);
    } else {
        // The dossier has no current position to show, so the blade points to the first chosen
        // one.
        for (int k = 0; k < n && bladeTo < 0; ++k)
            if (has(chosen, static_cast<std::size_t>(k)))
                bladeTo = k;
    }
    if (bladeTo >= 0 && bladeTo < n) {
        // Stops 0.3 before the contact's centre, which is the contact's radius, so the blade
        // touches the ring without entering it.
        Prim& blade = b.line(Prim::Blade, {common, towards(common, contactOf(bladeTo), 0.3)});
        blade.component = c;
        blade.position = bladeTo;
        blade.inactive = bladeInactive;
    }

    // Added after the blade so that the filled dot covers the blade's start.
    Prim& dot = b.circle(Prim::Common, common, 0.22);
    dot.filled = true;
    dot.component = c;

    Pt anchor{common.x, common.y + 1.0};
    int align = 0;
    // An explicit position for the designator takes precedence over the label word. Without
    // either, it is centred 1.0 below the common.
    if (sym.hasRefAt) {
        anchor = {sym.refAtX, sym.refAtY};
        align = -1;
    } else if (sym.labels == "right") {
        anchor = {common.x + 0.8, common.y};
        align = -1;
    } else if (sym.labels == "left") {
        anchor = {common.x - 0.8, common.y};
        align = 1;
    } else if (sym.labels == "above") {
        anchor = {common.x, common.y - 1.0};
    }
    b.text(Prim::RefText, ref, L, anchor, align).component = c;
}

// A switch that only one position of the circuit uses is, for the dossier, plain wiring.
void addFixedConnection(Builder& b, int c, const Symbol& sym, const SymbolGeometry& g)
{
    const auto ci = static_cast<std::size_t>(c);
    if (ci >= b.selection.positions.size() || g.pins.empty())
        return;
    const std::vector<bool>& chosen = b.selection.positions[ci];
    const Pt common = g.pins[0];
    for (std::size_t k = 0; k < chosen.size() && k + 1 < g.pins.size(); ++k) {
        if (!chosen[k])
            continue;
        const Pt contact = g.pins[k + 1];
        // The connection bends once at a right angle. For a switch that is not vertical, with its
        // common at (0, 0) and a contact at (4, 3), it goes down to (0, 3) and then across.
        const Pt corner = sym.vertical ? Pt{contact.x, common.y} : Pt{common.x, contact.y};
        std::vector<Pt> points{common};
        // When common and contact share an x or a y, the corner can fall on one of them; it is
        // then left out to avoid a doubled point.
        if (!near(corner, common) && !near(corner, contact))
            points.push_back(corner);
        points.push_back(contact);
        b.line(Prim::WireLine, std::move(points));
    }
}

}  // namespace

// Goes through the drawing's symbols in order, so later ones are drawn over earlier ones. Outside
// the dossier, currentPosition and switchEdge must already hold an entry per component, since
// addSwitch indexes them unchecked, and the point graph and live flags must be ready. In the
// dossier, the selection must be filled first.
void addSymbols(Builder& b)
{
    const Schematic& s = b.schematic;
    const double L = b.options.labelSize * s.drawing.textScale;

    // Points where a switch contact lies: a label block placed "right" keeps clear of its position box.
    std::vector<bool> contactPoint(s.points.size(), false);
    for (const Component& comp : s.components)
        if (comp.kind == Kind::Switch)
            for (int p : comp.positions)
                if (p >= 0 && static_cast<std::size_t>(p) < contactPoint.size())
                    contactPoint[static_cast<std::size_t>(p)] = true;

    for (std::size_t i = 0; i < s.drawing.symbols.size(); ++i) {
        const Symbol& sym = s.drawing.symbols[i];
        const int c = sym.component;
        if (c < 0 || static_cast<std::size_t>(c) >= s.components.size())
            continue;
        const Component& comp = s.components[static_cast<std::size_t>(c)];
        // The same scale as addStrokes uses, so that labels and hit region fit the strokes as
        // drawn.
        const SymbolGeometry g = symbolGeometry(s, static_cast<int>(i), b.options.symbolScale);
        const std::string& ref = refOf(s, b.setup, c);
        // Marks where this component's primitives begin, so that the loop at the end looks at its
        // own texts only.
        const std::size_t start = b.picture.prims.size();

        bool hasClearance = false;
        double clearanceX = 0.0;
        for (int pin : comp.pins) {
            if (pin < 0 || static_cast<std::size_t>(pin) >= s.points.size())
                continue;
            const Point& point = s.points[static_cast<std::size_t>(pin)];
            // A point that is not placed has no usable x. If several pins share a point with a
            // contact, the last one decides.
            if (contactPoint[static_cast<std::size_t>(pin)] && point.placed) {
                hasClearance = true;
                clearanceX = point.x;
            }
        }

        const bool isSwitch = comp.kind == Kind::Switch;
        if (b.dossier) {
            // Tested before the component selection, so a single-use switch becomes wiring
            // whatever that list says; it gets no designator and no hit region.
            if (isSwitch && has(b.selection.singleUse, static_cast<std::size_t>(c))) {
                addFixedConnection(b, c, sym, g);
                continue;
            }
            if (!has(b.selection.components, static_cast<std::size_t>(c)))
                continue;
        }

        if (isSwitch) {
            addSwitch(b, c, sym, g, L, ref);
        } else {
            addStrokes(b, c, Frame{sym});
            addLabelBlock(b, c, sym, g, L, ref, clearanceX, hasClearance);
        }

        Picture::Hit hit;
        hit.component = c;
        hit.box = g.box;
        // Widens the region to take in the texts, so that pointing at a label also finds the
        // component.
        for (std::size_t p = start; p < b.picture.prims.size(); ++p)
            if (b.picture.prims[p].kind == Prim::Text)
                hit.box = hit.box.united(b.picture.prims[p].box);
        b.componentHits.push_back(std::move(hit));
    }
}

}  // namespace qrn::picture_detail
