/*
 * Accepts or refuses a drawing by running a fixed chain of checks, where the first failure ends
 * the run with its message. Pins are placed first, because they give coordinates to points that
 * have none and yield the symbol geometry used by the later steps. The point check then indexes
 * points by position, the open-contact check looks contacts up in that index, and wire lines are
 * built only once every point has a position. Wires, wire pairs, symbols and link lines are tested
 * last against these shared tables. Points placed before a refusal keep their new coordinates.
 */
#include "core/drawing_check.h"

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "core/drawing.h"
#include "core/json_reading.h"
#include "core/number_writer.h"
#include "core/schematic.h"

namespace qrn {

namespace {

// Coordinates closer than this count as equal, and shared lengths up to this count as mere
// contact.
constexpr double kEps = 1e-9;
// Symbol boxes are shrunk by this much so that bodies which only touch, or
// whose antialiased edges just meet, are not taken for a collision.
constexpr double kShrink = 0.05;

// A grid position as the messages write it; a -0 coordinate reads as 0.
std::string at(const Pt& p) { return "(" + generalText(p.x + 0.0) + ", " + generalText(p.y + 0.0) + ")"; }
std::string at(double x, double y) { return at(Pt{x, y}); }

using json_reading::guillemets;

bool coincide(const Pt& a, const Pt& b) { return std::abs(a.x - b.x) < kEps && std::abs(a.y - b.y) < kEps; }
// A zero-length segment is both vertical and horizontal, so callers that need a direction refuse
// coinciding ends first.
bool isVertical(const Pt& a, const Pt& b) { return std::abs(a.x - b.x) < kEps; }
bool isHorizontal(const Pt& a, const Pt& b) { return std::abs(a.y - b.y) < kEps; }

// Ends included, widened by the tolerance.
bool liesOn(const Pt& p, const Pt& a, const Pt& b)
{
    if (isVertical(a, b))
        return std::abs(p.x - a.x) < kEps && p.y >= std::min(a.y, b.y) - kEps && p.y <= std::max(a.y, b.y) + kEps;
    if (isHorizontal(a, b))
        return std::abs(p.y - a.y) < kEps && p.x >= std::min(a.x, b.x) - kEps && p.x <= std::max(a.x, b.x) + kEps;
    // An oblique segment holds no point here; checkWires has already refused such a segment before
    // it asks.
    return false;
}

// Length shared by two intervals whose ends may come in either order: 0 when they only touch,
// negative when there is a gap. Example: 0..6 and 10..4 give min(6, 10) - max(0, 4) = 2.
double overlap(double a0, double a1, double b0, double b1)
{
    return std::min(std::max(a0, a1), std::max(b0, b1)) - std::max(std::min(a0, a1), std::min(b0, b1));
}

// Two boxes meeting at x = 5 end up at 4.95 and 5.05, so the strict comparisons in checkSymbols
// see no overlap.
Box shrunk(const Box& b) { return {b.x0 + kShrink, b.y0 + kShrink, b.x1 - kShrink, b.y1 - kShrink}; }

// Liang–Barsky: the parameter length of the part of p0..p1 inside the box.
bool crosses(const Pt& p0, const Pt& p1, const Box& box)
{
    // t0..t1 is the stretch of the segment not yet ruled out, as fractions of its length; each
    // axis can only narrow it.
    double t0 = 0.0;
    double t1 = 1.0;
    const double from[2] = {p0.x, p0.y};
    const double d[2] = {p1.x - p0.x, p1.y - p0.y};
    const double lo[2] = {box.x0, box.y0};
    const double hi[2] = {box.x1, box.y1};
    for (int axis = 0; axis < 2; ++axis) {
        // The segment runs parallel to this pair of sides, so dividing by d would be meaningless.
        // It is either outside for its whole length or not limited by this axis; lying exactly on
        // a side counts as inside.
        if (std::abs(d[axis]) < 1e-15) {
            if (from[axis] - lo[axis] < 0 || hi[axis] - from[axis] < 0)
                return false;
            continue;
        }
        // ta is where the segment's line meets the low side and tb where it meets the high side.
        // Travelling towards smaller coordinates meets the high side first, hence the swap below.
        const double ta = (from[axis] - lo[axis]) / -d[axis];
        const double tb = (hi[axis] - from[axis]) / d[axis];
        const double enter = d[axis] > 0 ? ta : tb;
        const double leave = d[axis] > 0 ? tb : ta;
        if (enter > t1 || leave < t0)
            return false;
        t0 = std::max(t0, enter);
        t1 = std::min(t1, leave);
    }
    // A segment that only grazes a corner leaves zero length and does not count. From (0, 0) to
    // (10, 0), a box spanning x 2..4 and y -1..1 leaves 0.2..0.4, which is a crossing.
    return t1 - t0 > kEps;
}

// Good for one run: the checks append to the member tables and index them in step with the
// description's lists, so a second run would misalign them. The description must outlive the
// object, which keeps a reference to it.
class Check {
public:
    explicit Check(Schematic& s) : s_(s), placer_(s.points.size(), -1) {}

    std::string run()
    {
        std::string why;
        if (!(why = placePins()).empty())
            return why;
        if (!(why = checkPoints()).empty())
            return why;
        if (!(why = checkOpenContacts()).empty())
            return why;
        // This has to follow checkPoints, since the lines copy point coordinates and an unplaced
        // point would contribute meaningless ones.
        for (const Wire& w : s_.wires) lines_.push_back(wirePolyline(s_, w));
        if (!(why = checkWires()).empty())
            return why;
        if (!(why = checkWirePairs()).empty())
            return why;
        if (!(why = checkSymbols()).empty())
            return why;
        return checkLinkLines();
    }

private:
    const std::string& componentId(int c) const { return s_.components[static_cast<std::size_t>(c)].id; }

    // The first pin to land on an unplaced point fixes its position; any later pin must coincide
    // with it. If one part's pin puts a point at (4, 0) and another part's pin for the same point
    // falls at (4, 2), the second is refused and the message names the first part.
    std::string placePin(int point, const Pt& pin, int component, const std::string& pinName)
    {
        Point& p = s_.points[static_cast<std::size_t>(point)];
        if (!p.placed) {
            p.x = pin.x;
            p.y = pin.y;
            p.placed = true;
            placer_[static_cast<std::size_t>(point)] = component;
            return {};
        }
        if (coincide(pin, {p.x, p.y}))
            return {};
        const int placer = placer_[static_cast<std::size_t>(point)];
        const std::string source = placer < 0 ? std::string("sa position donnée")
                                              : "la broche de " + guillemets(componentId(placer)) + " qui l'a placé";
        return "Dessin : " + pinName + " de " + guillemets(componentId(component)) + " tombe en " + at(pin) +
               ", mais le point " + guillemets(p.id) + " est en " + at(p.x, p.y) + ", d'après " + source + ".";
    }

    std::string placePins()
    {
        const auto& symbols = s_.drawing.symbols;
        geometry_.reserve(symbols.size());
        std::string why;
        for (std::size_t m = 0; m < symbols.size(); ++m) {
            // One entry is added per symbol, in symbol order, so the later checks can use
            // geometry_[m] for symbols[m].
            geometry_.push_back(symbolGeometry(s_, static_cast<int>(m), kDefaultSymbolScale));
            const SymbolGeometry& g = geometry_.back();
            const int c = symbols[m].component;
            const Component& comp = s_.components[static_cast<std::size_t>(c)];
            if (comp.kind == Kind::Switch) {
                if (!(why = placePin(comp.common, g.pins[0], c, "le commun")).empty())
                    return why;
                for (std::size_t i = 0; i < comp.positions.size(); ++i) {
                    // A negative position is an open contact: it has no point to place, but still
                    // occupies its pin in the geometry, so the i + 1 numbering does not shift.
                    if (comp.positions[i] < 0)
                        continue;
                    const std::string name = "le contact " + decimalText(i + 1);
                    if (!(why = placePin(comp.positions[i], g.pins[i + 1], c, name)).empty())
                        return why;
                }
                continue;
            }
            const bool pot = comp.kind == Kind::Pot;
            if (!(why = placePin(comp.pins[0], g.pins[0], c, "la broche 1")).empty())
                return why;
            // A pot wired as a variable resistor has its wiper on an end point,
            // which the end pin already places.
            const bool wiperOnEnd = pot && (comp.pins[1] == comp.pins[0] || comp.pins[1] == comp.pins[2]);
            // Placing the wiper here would refuse a valid drawing: for a pot at (0, 0) the wiper
            // pin is drawn at (2, 2), while its point already sits on an end pin at (0, 0) or (4,
            // 0).
            if (!wiperOnEnd) {
                if (!(why = placePin(comp.pins[1], g.pins[1], c, pot ? "le curseur" : "la broche 2")).empty())
                    return why;
            }
            if (pot && !(why = placePin(comp.pins[2], g.pins[2], c, "la broche 3")).empty())
                return why;
        }
        return {};
    }

    std::string checkPoints()
    {
        for (std::size_t i = 0; i < s_.points.size(); ++i) {
            const Point& p = s_.points[i];
            if (!p.placed)
                return "Dessin : le point " + guillemets(p.id) +
                       " n'a pas de position ; donner « x » et « y », ou y faire tomber une broche.";
            // try_emplace leaves an existing entry untouched, so on a clash it->second is still
            // the earlier point and the message can name both.
            const auto [it, fresh] = pointAt_.try_emplace({p.x, p.y}, static_cast<int>(i));
            if (!fresh)
                return "Dessin : les points " + guillemets(s_.points[static_cast<std::size_t>(it->second)].id) +
                       " et " + guillemets(p.id) + " sont au même endroit, " + at(p.x, p.y) + ".";
        }
        return {};
    }

    // Needs the position index filled by checkPoints. An open contact falling on a point would
    // look connected, so it is refused; the accepted ones are collected for checkWires.
    std::string checkOpenContacts()
    {
        const auto& symbols = s_.drawing.symbols;
        for (std::size_t m = 0; m < symbols.size(); ++m) {
            const Component& comp = s_.components[static_cast<std::size_t>(symbols[m].component)];
            if (comp.kind != Kind::Switch)
                continue;
            for (std::size_t i = 0; i < comp.positions.size(); ++i) {
                if (comp.positions[i] >= 0)
                    continue;
                const Pt& contact = geometry_[m].pins[i + 1];
                const auto it = pointAt_.find({contact.x, contact.y});
                if (it != pointAt_.end())
                    return "Dessin : la coupure " + decimalText(i + 1) + " de " + guillemets(comp.id) +
                           " tombe sur le point " + guillemets(s_.points[static_cast<std::size_t>(it->second)].id) +
                           ".";
                openContacts_.push_back(contact);
            }
        }
        return {};
    }

    std::string checkWires()
    {
        for (std::size_t w = 0; w < s_.wires.size(); ++w) {
            const Wire& wire = s_.wires[w];
            const std::vector<Pt>& line = lines_[w];
            const std::string who = "Fil " + guillemets(wire.id) + " : ";
            // Index of the last segment. A line has at least its two end points, so the
            // subtraction cannot wrap; 4 points give 3 segments and last = 2.
            const std::size_t last = line.size() - 2;
            for (std::size_t k = 0; k + 1 < line.size(); ++k) {
                const Pt& p0 = line[k];
                const Pt& p1 = line[k + 1];
                // This also catches a wire without bends whose two ends are the same point. The
                // direction tests below rely on the segment having a length.
                if (coincide(p0, p1))
                    return who + "deux coudes successifs au même endroit, " + at(p0) + ".";
                if (std::abs(p0.x - p1.x) > kEps && std::abs(p0.y - p1.y) > kEps)
                    return who + "le segment de " + at(p0) + " à " + at(p1) + " n'est ni horizontal ni vertical.";
                if (k + 2 < line.size()) {
                    const Pt& p2 = line[k + 2];
                    const bool horizontal = isHorizontal(p0, p1);
                    // Only two segments in the same direction can double back. Going (0, 0), (6,
                    // 0), (4, 0) shares 2 with the first segment and is refused; continuing to (9,
                    // 0) instead shares 0 and passes.
                    if (horizontal == isHorizontal(p1, p2)) {
                        const double back = horizontal ? overlap(p1.x, p2.x, p0.x, p1.x)
                                                       : overlap(p1.y, p2.y, p0.y, p1.y);
                        if (back > kEps)
                            return who + "le tracé revient sur lui-même en " + at(p1) + ".";
                    }
                }
                for (std::size_t j = 0; j < s_.points.size(); ++j) {
                    const int pj = static_cast<int>(j);
                    // An end point is exempt only on the segment that starts or finishes there. A
                    // wire that passes over its own end point on another segment is refused like
                    // any other.
                    if ((k == 0 && pj == wire.from) || (k == last && pj == wire.to))
                        continue;
                    const Point& p = s_.points[j];
                    if (liesOn({p.x, p.y}, p0, p1))
                        return who + "il passe sur le point " + guillemets(p.id) + ", en " + at(p.x, p.y) +
                               ", sans s'y arrêter ; un fil ne relie que ses deux extrémités.";
                }
                for (const Pt& contact : openContacts_)
                    if (liesOn(contact, p0, p1))
                        return who + "il passe sur un contact de coupure, en " + at(contact) + ".";
            }
        }
        return {};
    }

    // Refuses only wires that share a stretch of the same straight line. Perpendicular crossings
    // and contact at a single point give no shared length and pass; on one row, x 0..6 and x 4..9
    // share 2 and are refused.
    std::string checkWirePairs()
    {
        for (std::size_t a = 0; a < lines_.size(); ++a) {
            for (std::size_t b = a + 1; b < lines_.size(); ++b) {
                const auto& la = lines_[a];
                const auto& lb = lines_[b];
                for (std::size_t i = 0; i + 1 < la.size(); ++i) {
                    for (std::size_t j = 0; j + 1 < lb.size(); ++j) {
                        const Pt &a0 = la[i], &a1 = la[i + 1], &b0 = lb[j], &b1 = lb[j + 1];
                        double shared = 0.0;
                        if (isHorizontal(a0, a1) && isHorizontal(b0, b1) && std::abs(a0.y - b0.y) < kEps)
                            shared = overlap(a0.x, a1.x, b0.x, b1.x);
                        else if (isVertical(a0, a1) && isVertical(b0, b1) && std::abs(a0.x - b0.x) < kEps)
                            shared = overlap(a0.y, a1.y, b0.y, b1.y);
                        if (shared > kEps)
                            return "Fils " + guillemets(s_.wires[a].id) + " et " + guillemets(s_.wires[b].id) +
                                   " : ils se superposent.";
                    }
                }
            }
        }
        return {};
    }

    // Tests each body, at the default symbol scale, against all wire segments and then against the
    // symbols after it in the list, so a pair is compared once.
    std::string checkSymbols()
    {
        const auto& symbols = s_.drawing.symbols;
        for (std::size_t m = 0; m < symbols.size(); ++m) {
            const Box box = shrunk(geometry_[m].box);
            const std::string& id = componentId(symbols[m].component);
            for (std::size_t w = 0; w < lines_.size(); ++w) {
                const auto& line = lines_[w];
                for (std::size_t k = 0; k + 1 < line.size(); ++k) {
                    const Pt& p0 = line[k];
                    const Pt& p1 = line[k + 1];
                    // A wire that leaves one of this symbol's pins may run along its body.
                    bool touchesPin = false;
                    for (const Pt& pin : geometry_[m].pins)
                        if (coincide(pin, p0) || coincide(pin, p1))
                            touchesPin = true;
                    // The exemption covers just the segment ending on the pin. The wire's other
                    // segments are still tested, so it cannot leave a pin and come back through
                    // the body.
                    if (touchesPin)
                        continue;
                    if (crosses(p0, p1, box))
                        return "Fil " + guillemets(s_.wires[w].id) + " : il traverse le symbole de " + guillemets(id) +
                               ".";
                }
            }
            // Both boxes are shrunk before comparison, so bodies must overlap by more than 0.1 on
            // both axes to be refused.
            for (std::size_t n = m + 1; n < symbols.size(); ++n) {
                const Box other = shrunk(geometry_[n].box);
                if (box.x0 < other.x1 && box.y0 < other.y1 && other.x0 < box.x1 && other.y0 < box.y1)
                    return "Dessin : les symboles de " + guillemets(id) + " et de " +
                           guillemets(componentId(symbols[n].component)) + " se chevauchent.";
            }
        }
        return {};
    }

    // A link line runs from the common of one switch, through the bends, to the common of the
    // other. It must have distinct successive corners and straight segments, but unlike a wire it
    // may pass over points, wires and symbols. Both switches must have a symbol, since the table
    // lookups are not guarded against -1.
    std::string checkLinkLines()
    {
        const Drawing& d = s_.drawing;
        for (const LinkDrawing& link : d.links) {
            const int first = d.symbolOfComponent[static_cast<std::size_t>(link.first)];
            const int second = d.symbolOfComponent[static_cast<std::size_t>(link.second)];
            std::vector<Pt> line;
            line.push_back(geometry_[static_cast<std::size_t>(first)].pins[0]);
            line.insert(line.end(), link.path.begin(), link.path.end());
            line.push_back(geometry_[static_cast<std::size_t>(second)].pins[0]);
            const std::string who = "Dessin, le tireté de " + guillemets(componentId(link.first)) + " : ";
            for (std::size_t k = 0; k + 1 < line.size(); ++k) {
                const Pt& p0 = line[k];
                const Pt& p1 = line[k + 1];
                if (coincide(p0, p1))
                    return who + "deux coudes au même endroit.";
                if (std::abs(p0.x - p1.x) > kEps && std::abs(p0.y - p1.y) > kEps)
                    return who + "un segment n'est ni horizontal ni vertical.";
            }
        }
        return {};
    }

    Schematic& s_;
    std::vector<int> placer_;  // component whose pin placed each point; -1: given by the description
    // Parallel to the drawing's symbols, filled by placePins.
    std::vector<SymbolGeometry> geometry_;
    std::map<std::pair<double, double>, int> pointAt_;  // exact position -> first point there
    std::vector<Pt> openContacts_;
    // Parallel to the description's wires, filled by run once the points are placed.
    std::vector<std::vector<Pt>> lines_;
};

}  // namespace

// Modifies the description even when it refuses, so after a message the caller should discard it
// and not read its points.
std::string checkDrawingGeometry(Schematic& schematic)
{
    if (!schematic.drawing.present)
        return {};
    return Check(schematic).run();
}

}  // namespace qrn
