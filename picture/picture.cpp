/*
 * Turns a schematic and its setup into drawing primitives, hit regions and bounds. buildPicture
 * passes one Builder through a fixed order of steps: prepare works out positions, live points and
 * graph edges, the add steps append primitives, and the extent is measured once they are all
 * there. PointGraph decides whether an edge carries signal, from the live points on either side of
 * it. A dossier picture leaves out what the export selection does not hold, while the other kind
 * draws every wire and marks the open, changed or inactive ones. carryingEdges offers the same
 * graph test to callers that have their own edges.
 */
#include "picture/picture.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/value_text.h"
#include "picture/picture_builder.h"

namespace qrn {

namespace picture_detail {

// An edge with an end outside the points is left out of the adjacency but keeps its number, so
// callers can go on using their own edge indices. An edge from a point to itself is listed once.
PointGraph::PointGraph(int pointCount, const std::vector<PointEdge>& edges)
    : edges_(edges), adjacency_(static_cast<std::size_t>(std::max(pointCount, 0)))
{
    for (std::size_t e = 0; e < edges_.size(); ++e) {
        const PointEdge& edge = edges_[e];
        if (!valid(edge.a) || !valid(edge.b))
            continue;
        adjacency_[static_cast<std::size_t>(edge.a)].push_back(static_cast<int>(e));
        if (edge.b != edge.a)
            adjacency_[static_cast<std::size_t>(edge.b)].push_back(static_cast<int>(e));
    }
    label_.assign(adjacency_.size(), -1);
    stack_.reserve(adjacency_.size());
}

// Walks depth first from `start` as if `skipEdge` were missing, labels each point reached and
// returns how many of them are live. Points already labelled are not entered, so the caller must
// clear label_ before the first fill of a query. label_ and stack_ are scratch space shared by all
// queries: one graph must not be queried from two threads at once.
int PointGraph::fill(int start, int label, int skipEdge, const std::vector<bool>& live) const
{
    auto isLive = [&](int p) { return static_cast<std::size_t>(p) < live.size() && live[static_cast<std::size_t>(p)]; };
    int count = 0;
    label_[static_cast<std::size_t>(start)] = label;
    if (isLive(start))
        ++count;
    stack_.clear();
    stack_.push_back(start);
    while (!stack_.empty()) {
        const int p = stack_.back();
        stack_.pop_back();
        for (int e : adjacency_[static_cast<std::size_t>(p)]) {
            if (e == skipEdge)
                continue;
            const PointEdge& edge = edges_[static_cast<std::size_t>(e)];
            const int q = edge.a == p ? edge.b : edge.a;
            if (label_[static_cast<std::size_t>(q)] != -1)
                continue;
            label_[static_cast<std::size_t>(q)] = label;
            if (isLive(q))
                ++count;
            stack_.push_back(q);
        }
    }
    return count;
}

// An edge outside any cycle carries when there is a live point on both sides of it. Example: in
// the chain 0-1-2 with only 0 and 1 live, edge 0-1 counts one live point on each side and carries;
// edge 1-2 finds none at 2 and does not.
bool PointGraph::carries(int edge, const std::vector<bool>& live) const
{
    if (edge < 0 || edge >= static_cast<int>(edges_.size()))
        return false;
    const PointEdge& e = edges_[static_cast<std::size_t>(edge)];
    if (!valid(e.a) || !valid(e.b))
        return false;
    std::fill(label_.begin(), label_.end(), -1);
    const int fromA = fill(e.a, 0, edge, live);
    // On a cycle both ends stay joined without the edge: it carries when the part holds two live
    // points, since current can then flow around the loop through it.
    if (label_[static_cast<std::size_t>(e.b)] == 0)
        return fromA >= 2;
    if (fromA == 0)
        return false;
    return fill(e.b, 1, edge, live) >= 1;
}

// Counts the bytes that do not continue a UTF-8 sequence (continuation bytes have the form
// 10xxxxxx). "10 kΩ" takes 6 bytes and counts 5.
int codePoints(std::string_view text)
{
    int n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

// The anchor is at mid-height of the text. A negative align puts it at the left end, a positive
// one at the right end, and 0 in the middle.
Box textBox(Pt anchor, double size, std::string_view text, int align)
{
    const double width = monoWidth(text, size);
    const double x0 = align < 0 ? anchor.x : align > 0 ? anchor.x - width : anchor.x - width / 2.0;
    return {x0, anchor.y - size / 2.0, x0 + width, anchor.y + size / 2.0};
}

// Outside the dossier an empty `used` list means that every component is in use, not that none is.
bool Builder::inUse(int component) const
{
    const auto c = static_cast<std::size_t>(component);
    if (dossier)
        return c < selection.components.size() && selection.components[c];
    return used.empty() || (c < used.size() && used[c]);
}

bool Builder::dimmed(int component) const { return !dossier && !inUse(component); }

// The component's switch slot, or -1 when it belongs to no control.
int Builder::slotOf(int component) const
{
    const auto c = static_cast<std::size_t>(component);
    if (c >= schematic.controlOfComponent.size())
        return -1;
    const int control = schematic.controlOfComponent[c];
    if (control < 0 || control >= static_cast<int>(schematic.controls.size()))
        return -1;
    return schematic.controls[static_cast<std::size_t>(control)].slot;
}

// The reference points into the growing list of primitives: finish setting its fields before
// adding the next one, which may move them all.
Prim& Builder::add(int kind, int role)
{
    Prim& p = picture.prims.emplace_back();
    p.kind = kind;
    p.role = role;
    return p;
}

Prim& Builder::line(int role, std::vector<Pt> points)
{
    Prim& p = add(Prim::Polyline, role);
    p.points = std::move(points);
    return p;
}

Prim& Builder::circle(int role, Pt centre, double radius)
{
    Prim& p = add(Prim::Circle, role);
    p.centre = centre;
    p.radius = radius;
    return p;
}

Prim& Builder::text(int role, std::string text, double size, Pt anchor, int align)
{
    Prim& p = add(Prim::Text, role);
    // Measured before the move on the next line, which leaves `text` without its contents.
    p.box = textBox(anchor, size, text, align);
    p.text = std::move(text);
    p.size = size;
    p.align = align;
    return p;
}

}  // namespace picture_detail

namespace {

using picture_detail::Builder;

constexpr double kEps = 1e-9;
constexpr double kPi = 3.14159265358979323846;
constexpr double kSmallText = 0.9;

// Fills the Builder state that the add steps read. The selection has to come first, because in a
// dossier inUse answers from it and the live points depend on inUse.
void prepare(Builder& b)
{
    const Schematic& s = b.schematic;
    if (b.dossier)
        b.selection = exportSelection(s, b.setup);

    const std::size_t nc = s.components.size();
    // Zero-based, to index Component::positions directly: effective position 3 is stored as 2.
    // Other components keep -1.
    b.currentPosition.assign(nc, -1);
    for (std::size_t c = 0; c < nc; ++c)
        if (s.components[c].kind == Kind::Switch)
            b.currentPosition[c] = effectivePosition(s, b.setup, b.slotOf(static_cast<int>(c))) - 1;

    b.live.assign(s.points.size(), false);
    auto setLive = [&](int p) {
        if (p >= 0 && static_cast<std::size_t>(p) < b.live.size())
            b.live[static_cast<std::size_t>(p)] = true;
    };
    setLive(s.input);
    setLive(s.output);
    setLive(s.ground);
    for (std::size_t p = 0; p < s.points.size(); ++p)
        if (s.points[p].ground)
            b.live[p] = true;
    // Switches only join points and make none live; otherwise a contact leading nowhere would seem
    // to carry signal.
    for (std::size_t c = 0; c < nc; ++c) {
        const Component& comp = s.components[c];
        if (comp.kind == Kind::Switch || !b.inUse(static_cast<int>(c)))
            continue;
        for (int pin : comp.pins) setLive(pin);
    }

    std::vector<PointEdge> edges;
    b.wireEdge.assign(s.wires.size(), -1);
    for (std::size_t w = 0; w < s.wires.size(); ++w) {
        if (wireOpen(b.schematic, b.setup, static_cast<int>(w)))
            continue;
        b.wireEdge[w] = static_cast<int>(edges.size());
        edges.push_back({s.wires[w].from, s.wires[w].to});
    }
    // Only the contact of the current position becomes an edge, unlike in exportSelection, where
    // all enabled contacts do. A switch set to an unconnected position (-1) keeps no edge.
    b.switchEdge.assign(nc, -1);
    for (std::size_t c = 0; c < nc; ++c) {
        const Component& comp = s.components[c];
        const int k = b.currentPosition[c];
        if (comp.kind != Kind::Switch || k < 0 || k >= static_cast<int>(comp.positions.size()))
            continue;
        const int contact = comp.positions[static_cast<std::size_t>(k)];
        if (contact == -1)
            continue;
        b.switchEdge[c] = static_cast<int>(edges.size());
        edges.push_back({comp.common, contact});
    }
    // Built last, since wireEdge and switchEdge hold indices into the complete edge list.
    b.graph = picture_detail::PointGraph(static_cast<int>(s.points.size()), edges);
}

// Any word other than "right" and "centre", the empty one included, aligns left.
int alignOfWord(const std::string& word)
{
    if (word == "right")
        return 1;
    if (word == "centre")
        return 0;
    return -1;
}

void addWireLabel(Builder& b, int w, bool open, bool changed)
{
    const Wire& wire = b.schematic.wires[static_cast<std::size_t>(w)];
    if (!wire.hasLabelAt)
        return;
    Prim& p = b.text(Prim::WireLabel, wire.label, kSmallText, {wire.labelX, wire.labelY}, alignOfWord(wire.labelAlign));
    p.wire = w;
    p.open = open;
    p.changed = changed;
}

// An openable wire is cut in the middle of its longest segment, where a lever (two circles and,
// when closed, an arc bridging them) shows the switch that the user clicks.
void addOpenableWire(Builder& b, int w, const std::vector<Pt>& line, bool open, bool changed, bool inactive)
{
    // Lengths are |dx| + |dy|, which is exact for horizontal and vertical segments, and kEps lets
    // the first of equally long ones win. Example: for (0,0), (4,0), (4,10) the lengths are 4 and
    // 10, so k is 1, the middle (4,5) and the direction (0,1).
    std::size_t k = 0;
    double best = -1.0;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const double len = std::abs(line[i + 1].x - line[i].x) + std::abs(line[i + 1].y - line[i].y);
        if (len > best + kEps) {
            best = len;
            k = i;
        }
    }
    // Needs a line of at least two points, which addWires checks before calling.
    const Pt a = line[k];
    const Pt z = line[k + 1];
    const Pt mid{(a.x + z.x) / 2.0, (a.y + z.y) / 2.0};
    // When all points coincide, `best` is 0 and dividing by it would give no direction, so the
    // lever is laid out horizontally.
    const Pt d = best > 0.0 ? Pt{(z.x - a.x) / best, (z.y - a.y) / best} : Pt{1.0, 0.0};
    auto along = [&](double t) { return Pt{mid.x + t * d.x, mid.y + t * d.y}; };

    auto flag = [&](Prim& p) -> Prim& {
        p.wire = w;
        p.inactive = inactive;
        p.open = open;
        p.changed = changed;
        return p;
    };
    // Each half stops 0.98 from the middle, which is the outer rim of its circle: centre at 0.7
    // plus radius 0.28.
    std::vector<Pt> first(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(k) + 1);
    first.push_back(along(-0.98));
    std::vector<Pt> second{along(0.98)};
    second.insert(second.end(), line.begin() + static_cast<std::ptrdiff_t>(k) + 1, line.end());
    flag(b.line(Prim::WireLine, std::move(first))).dashed = open;
    flag(b.line(Prim::WireLine, std::move(second))).dashed = open;
    const Pt c0 = along(-0.7);
    const Pt c1 = along(0.7);
    flag(b.circle(Prim::Lever, c0, 0.28));
    flag(b.circle(Prim::Lever, c1, 0.28));

    const bool horizontal = std::abs(d.y) < 0.5;
    if (!open) {
        std::vector<Pt> arc;
        arc.reserve(11);
        for (int i = 0; i <= 10; ++i) {
            // The angle runs from 0.12 to 0.88 of a half turn on a radius of 0.7. For a wire
            // running towards greater x, the arc starts at (-0.65, +0.26) from the middle, just
            // within the rim of the first circle, peaks at (0, +0.7) and ends within the second.
            // Horizontal wires bulge towards greater y, vertical ones towards smaller x.
            const double t = (0.12 + 0.076 * i) * kPi;
            const double c = 0.7 * std::cos(t);
            const double s = 0.7 * std::sin(t);
            if (horizontal)
                arc.push_back(d.x >= 0.0 ? Pt{mid.x - c, mid.y + s} : Pt{mid.x + c, mid.y + s});
            else
                arc.push_back(d.y >= 0.0 ? Pt{mid.x - s, mid.y - c} : Pt{mid.x - s, mid.y + c});
        }
        flag(b.line(Prim::Lever, std::move(arc)));
    }

    Picture::Hit hit;
    hit.wire = w;
    // The box takes in the arc's area even when the wire is open and no arc is drawn, so the
    // clickable area stays the same after a click.
    const Box circles{std::min(c0.x, c1.x) - 0.5, std::min(c0.y, c1.y) - 0.5, std::max(c0.x, c1.x) + 0.5,
                      std::max(c0.y, c1.y) + 0.5};
    const Box arcBox = horizontal ? Box{mid.x - 0.7, mid.y, mid.x + 0.7, mid.y + 0.9}
                                  : Box{mid.x - 0.9, mid.y - 0.7, mid.x, mid.y + 0.7};
    hit.box = circles.united(arcBox);
    // The whole uncut line is recorded, so the wire can be hit along its full length, the gap at
    // the lever included.
    for (std::size_t i = 0; i + 1 < line.size(); ++i) hit.segments.emplace_back(line[i], line[i + 1]);
    b.wireHits.push_back(std::move(hit));
}

// In a dossier, selected wires are drawn plain, without lever, state or hit region. Otherwise each
// wire is drawn with its state, and the openable ones get a lever and a hit region.
void addWires(Builder& b)
{
    const Schematic& s = b.schematic;
    for (std::size_t wi = 0; wi < s.wires.size(); ++wi) {
        const int w = static_cast<int>(wi);
        const Wire& wire = s.wires[wi];
        std::vector<Pt> line = wirePolyline(s, wire);
        if (b.dossier) {
            if (wi >= b.selection.wires.size() || !b.selection.wires[wi])
                continue;
            b.line(Prim::WireLine, std::move(line)).wire = w;
            addWireLabel(b, w, false, false);
            continue;
        }
        const bool open = wireOpen(b.schematic, b.setup, w);
        const bool changed = open != wire.initiallyOpen;
        // An open wire has no edge to ask about: it shows as open, not as inactive.
        const bool inactive = open ? false : !b.edgeCarries(b.wireEdge[wi]);
        if (wire.openable && line.size() >= 2) {
            addOpenableWire(b, w, line, open, changed, inactive);
        } else {
            Prim& p = b.line(Prim::WireLine, std::move(line));
            p.wire = w;
            p.inactive = inactive;
            p.open = open;
            p.changed = changed;
            p.dashed = open;
        }
        addWireLabel(b, w, open, changed);
    }
}

bool selected(const std::vector<bool>& flags, std::size_t i) { return i < flags.size() && flags[i]; }

// Draws grounds, terminals, junction dots and node names. The connections are counted first, and
// in a dossier only the selected ones count: a point joining two wires and a resistor pin has 3
// and gets a dot, but loses it when one of the wires is left out.
void addPoints(Builder& b)
{
    const Schematic& s = b.schematic;
    const ExportSelection& sel = b.selection;
    std::vector<int> connections(s.points.size(), 0);
    auto count = [&](int p) {
        if (p >= 0 && static_cast<std::size_t>(p) < connections.size())
            ++connections[static_cast<std::size_t>(p)];
    };
    for (std::size_t w = 0; w < s.wires.size(); ++w) {
        if (b.dossier && !selected(sel.wires, w))
            continue;
        count(s.wires[w].from);
        count(s.wires[w].to);
    }
    for (std::size_t c = 0; c < s.components.size(); ++c) {
        const Component& comp = s.components[c];
        if (comp.kind == Kind::Switch) {
            if (b.dossier && !selected(sel.components, c) && !selected(sel.singleUse, c))
                continue;
            // Outside the dossier every connected contact counts, not just the current one, so the
            // dots do not come and go as a switch is turned.
            count(comp.common);
            for (std::size_t k = 0; k < comp.positions.size(); ++k) {
                if (comp.positions[k] == -1)
                    continue;
                if (b.dossier && (c >= sel.positions.size() || !selected(sel.positions[c], k)))
                    continue;
                count(comp.positions[k]);
            }
            continue;
        }
        if (b.dossier && !selected(sel.components, c))
            continue;
        // A pot wired as a variable resistor has its wiper on one of its ends: one connection there.
        const bool rheostat = comp.kind == Kind::Pot && comp.pins.size() >= 3 &&
                              (comp.pins[1] == comp.pins[0] || comp.pins[1] == comp.pins[2]);
        for (std::size_t i = 0; i < comp.pins.size(); ++i)
            if (!(rheostat && i == 1))
                count(comp.pins[i]);
    }

    for (std::size_t pi = 0; pi < s.points.size(); ++pi) {
        if (b.dossier && !selected(sel.points, pi))
            continue;
        const Point& point = s.points[pi];
        const double x = point.x;
        const double y = point.y;
        if (point.ground) {
            b.line(Prim::SymbolStroke, {{x, y}, {x, y + 0.8}});
            b.line(Prim::SymbolStroke, {{x - 0.7, y + 0.8}, {x + 0.7, y + 0.8}});
            b.line(Prim::SymbolStroke, {{x - 0.42, y + 1.1}, {x + 0.42, y + 1.1}});
            b.line(Prim::SymbolStroke, {{x - 0.16, y + 1.4}, {x + 0.16, y + 1.4}});
        }
        const int p = static_cast<int>(pi);
        // A terminal's own circle takes the place of a junction dot, however many connections meet
        // there.
        if (p == s.input || p == s.output) {
            b.circle(Prim::Terminal, {x, y}, 0.38);
            const std::string& label = p == s.input ? b.options.inputLabel : b.options.outputLabel;
            const std::string& side = point.terminal;
            if (side == "w")
                b.text(Prim::TerminalLabel, label, kSmallText, {x - 0.8, y}, 1);
            else if (side == "e")
                b.text(Prim::TerminalLabel, label, kSmallText, {x + 0.8, y}, -1);
            else if (side == "n")
                b.text(Prim::TerminalLabel, label, kSmallText, {x, y - 1.1}, 0);
            else
                b.text(Prim::TerminalLabel, label, kSmallText, {x, y + 1.1}, 0);
        } else if (connections[pi] >= 3) {
            b.circle(Prim::Junction, {x, y}, 0.26).filled = true;
        }
        if (!point.node.empty()) {
            // Offsets from the point in grid units; the alignment makes the text run away from the
            // point instead of across it.
            static const struct {
                const char* side;
                double dx, dy;
                int align;
            } kSides[] = {{"n", 0, -0.95, 0}, {"ne", 0.35, -0.8, -1}, {"e", 0.6, 0, -1}, {"se", 0.35, 0.8, -1},
                          {"s", 0, 0.95, 0},  {"sw", -0.35, 0.8, 1},  {"w", -0.6, 0, 1}};
            double dx = -0.35, dy = -0.8;  // "nw" and any other word
            int align = 1;
            for (const auto& side : kSides)
                if (point.nodeSide == side.side) {
                    dx = side.dx;
                    dy = side.dy;
                    align = side.align;
                }
            b.text(Prim::PointLabel, point.node, kSmallText, {x + dx, y + dy}, align);
        }
    }
}

// The index of the component's symbol in the drawing, or -1 when it has none.
int symbolOf(const Schematic& s, int component)
{
    const auto c = static_cast<std::size_t>(component);
    return c < s.drawing.symbolOfComponent.size() ? s.drawing.symbolOfComponent[c] : -1;
}

// Draws the dashed line between two linked switches, but only while the link is set. In a dossier
// both switches must be selected; one used in a single position is not enough.
void addLinkDashes(Builder& b)
{
    const Schematic& s = b.schematic;
    for (const LinkDrawing& drawing : s.drawing.links) {
        const int link = s.linkOfSwitch(b.slotOf(drawing.first));
        if (!linkIsSet(s, b.setup, link))
            continue;
        if (b.dossier && (!selected(b.selection.components, static_cast<std::size_t>(drawing.first)) ||
                          !selected(b.selection.components, static_cast<std::size_t>(drawing.second))))
            continue;
        const int first = symbolOf(s, drawing.first);
        const int second = symbolOf(s, drawing.second);
        if (first < 0 || second < 0)
            continue;
        // The dashes join the commons where the drawing check saw them, whatever the picture's scale.
        std::vector<Pt> points{symbolGeometry(s, first, kDefaultSymbolScale).pins.front()};
        points.insert(points.end(), drawing.path.begin(), drawing.path.end());
        points.push_back(symbolGeometry(s, second, kDefaultSymbolScale).pins.front());
        Prim& p = b.line(Prim::LinkDash, std::move(points));
        p.dashed = true;
    }
}

Box primBox(const Prim& p)
{
    switch (p.kind) {
    case Prim::Rect:
    case Prim::Text: return p.box;
    case Prim::Circle:
        return {p.centre.x - p.radius, p.centre.y - p.radius, p.centre.x + p.radius, p.centre.y + p.radius};
    case Prim::Polyline:
    case Prim::Polygon: {
        if (p.points.empty())
            return {};
        Box box{p.points[0].x, p.points[0].y, p.points[0].x, p.points[0].y};
        for (const Pt& q : p.points) {
            box.x0 = std::min(box.x0, q.x);
            box.y0 = std::min(box.y0, q.y);
            box.x1 = std::max(box.x1, q.x);
            box.y1 = std::max(box.y1, q.y);
        }
        // The margin of 0.1 gives straight lines an area: one from (2,5) to (8,5) yields x 1.9 to
        // 8.1 and y 4.9 to 5.1.
        return {box.x0 - 0.1, box.y0 - 0.1, box.x1 + 0.1, box.y1 + 0.1};
    }
    default: return {};
    }
}

Box grown(const Box& b, double by) { return {b.x0 - by, b.y0 - by, b.x1 + by, b.y1 + by}; }

// Strict overlap on all four sides: touching the corner area is not touching it.
bool overlaps(const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

bool touches(const Prim& p, const Box& area)
{
    switch (p.kind) {
    case Prim::Circle:
    case Prim::Rect:
    case Prim::Text: return overlaps(primBox(p), area);
    case Prim::Polyline:
    case Prim::Polygon:
        // Segment by segment: a long wire passing around the corner leaves it free.
        for (std::size_t i = 0; i < p.points.size(); ++i) {
            const Pt& a = p.points[i];
            // The last point is paired with itself, so that a line of a single point is tested
            // too.
            const Pt& z = i + 1 < p.points.size() ? p.points[i + 1] : a;
            const Box seg{std::min(a.x, z.x) - 0.1, std::min(a.y, z.y) - 0.1, std::max(a.x, z.x) + 0.1,
                          std::max(a.y, z.y) + 0.1};
            if (overlaps(seg, area))
                return true;
        }
        return false;
    default: return false;
    }
}

// Puts the title block in the lower right corner of the content when the content is large enough
// and no primitive reaches into that area, otherwise below it. Example: content from (0,0) to
// (100,40) gives a corner area from (41,21) to (103,43); if that is free the block starts at
// (44,24), if not at (44,43). pic.content must be set beforehand.
void placeTitleBlock(Builder& b)
{
    // A copy, so the measurements cannot change while the title block is being added.
    const Box c = b.picture.content;
    const Box corner{c.x1 - 59.0, c.y1 - 19.0, c.x1 + 3.0, c.y1 + 3.0};
    bool inCorner = c.x1 - c.x0 >= 59.0 && c.y1 - c.y0 >= 19.0;
    for (std::size_t i = 0; inCorner && i < b.picture.prims.size(); ++i)
        if (touches(b.picture.prims[i], corner))
            inCorner = false;
    b.picture.titleInCorner = inCorner;
    const double left = c.x1 - 56.0;
    const double top = inCorner ? c.y1 - 16.0 : c.y1 + 3.0;
    picture_detail::addTitleBlock(b, left, top, b.options.titleBlock, b.options.widthTest);
}

}  // namespace

// Without a drawing the result is an empty Picture. The order of the steps is also the order of
// the primitives in the list.
Picture buildPicture(const Schematic& schematic, const Setup& setup, const std::vector<bool>& used,
                     const PictureOptions& options)
{
    if (!schematic.drawing.present)
        return {};
    Builder b(schematic, setup, used, options);
    prepare(b);
    addWires(b);
    picture_detail::addSymbols(b);
    addPoints(b);
    addLinkDashes(b);

    Picture& pic = b.picture;
    if (!b.dossier) {
        // Within one sort of region hitTest takes the first in the list, so the order inside each
        // group matters. A dossier picture receives none of these regions.
        pic.hits = std::move(b.componentHits);
        pic.hits.insert(pic.hits.end(), std::make_move_iterator(b.wireHits.begin()),
                        std::make_move_iterator(b.wireHits.end()));
        pic.hits.insert(pic.hits.end(), std::make_move_iterator(b.positionHits.begin()),
                        std::make_move_iterator(b.positionHits.end()));
    }

    // Measured before the title block is added, because the block is placed relative to this
    // extent and must not be part of it.
    Box content;
    for (const Prim& p : pic.prims) content = content.united(primBox(p));
    pic.content = content.empty() ? Box{} : content;

    if (options.titleBlock.show) {
        placeTitleBlock(b);
        pic.bounds = grown(pic.content.united(pic.titleBox), 1.0);
    } else {
        pic.bounds = grown(pic.content, 1.0);
    }
    // The picture is a member of the local Builder, so without the explicit move it would be
    // copied on return.
    return std::move(b.picture);
}

// One flag per edge, in the order of `edges`. The graph is built once, but each edge clears the
// labels and walks it anew, so the cost grows with the number of edges times the size of the
// graph.
std::vector<bool> carryingEdges(int pointCount, const std::vector<bool>& live, const std::vector<PointEdge>& edges)
{
    const picture_detail::PointGraph graph(pointCount, edges);
    std::vector<bool> carrying(edges.size(), false);
    for (std::size_t e = 0; e < edges.size(); ++e) carrying[e] = graph.carries(static_cast<int>(e), live);
    return carrying;
}

}  // namespace qrn
