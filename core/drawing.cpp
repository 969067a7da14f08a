/*
 * Turns symbol placements into pin positions and body boxes on the grid, and wires into polylines,
 * computing afresh on each call and storing nothing. Switches are laid out directly in grid
 * coordinates from their pitch and common side. The other parts are laid out along a local axis
 * that starts at the first pin, and one transform carries both pins and body to the grid, so the
 * two stay aligned. Wire lines copy point positions, so the points must be placed before a line is
 * asked for.
 */
#include "core/drawing.h"

#include <algorithm>
#include <cmath>

#include "core/schematic.h"

namespace qrn {

Box Box::united(const Box& other) const
{
    // Without the two tests a default box would pull the union to the origin: Box{} with {5, 5, 8,
    // 8} would give {0, 0, 8, 8}.
    if (empty())
        return other;
    if (other.empty())
        return *this;
    return {std::min(x0, other.x0), std::min(y0, other.y0), std::max(x1, other.x1), std::max(y1, other.y1)};
}

namespace {

// A local body rectangle: u along the symbol from its first pin, v across it.
struct LocalBody {
    double u0, u1, v0, v1;
};

// Bodies are centred between the end pins, at u = 2, or u = 3 for the longer inductor. The cap on
// a resistor or pot stops it at u = 0.5 to 3.5, short of its end pins at 0 and 4, however large s
// is.
LocalBody localBody(Kind kind, double s)
{
    switch (kind) {
    case Kind::Capacitor: {
        const double h = 0.7 * std::min(1.1, s);
        return {2.0 - 0.25 * s, 2.0 + 0.25 * s, -h, h};
    }
    case Kind::Inductor: {
        // The coil's humps sit on one side of the axis; only the wire's
        // thickness reaches the other side.
        const double k = std::min(1.15, s);
        return {3.0 - 2.0 * k, 3.0 + 2.0 * k, -0.55 * k, 0.05};
    }
    case Kind::Resistor:
    case Kind::Pot:
    default: {
        const double half = std::min(1.5, s);
        return {2.0 - half, 2.0 + half, -0.45 * s, 0.45 * s};
    }
    }
}

// Mirror first, then turn clockwise on screen (y grows downward), then move to the anchor.
Pt place(const Symbol& sym, double u, double v)
{
    if (sym.mirror)
        u = -u;
    // Example: a mirrored pot at (10, 10) with rotation 90 has its wiper at local (2, 2), which
    // becomes (-2, 2), then (-2, -2), and lands on (8, 8).
    double x = u;
    double y = v;
    switch (sym.rotation) {
    case 90:
        x = -v;
        y = u;
        break;
    case 180:
        x = -u;
        y = -v;
        break;
    case 270:
        x = v;
        y = -u;
        break;
    default: break;
    }
    return {sym.x + x, sym.y + y};
}

Box boxAround(const Pt& a, const Pt& b)
{
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The common is pin 0, so contact i is pin i + 1. With 4 contacts at pitch 5 the common is offset
// by floor(7.5) = 7 along the row.
SymbolGeometry switchGeometry(const Symbol& sym, const Component& comp)
{
    const int n = static_cast<int>(comp.positions.size());
    const double p = sym.pitch;
    const double c = sym.commonSide;
    // The common sits opposite the middle of the contact row, snapped to the grid.
    const double o = std::floor((n - 1) * p * 0.5);

    SymbolGeometry g;
    g.pins.reserve(static_cast<std::size_t>(n) + 1);
    if (sym.vertical)
        g.pins.push_back({sym.x + 3.0 * c, sym.y + o});
    else
        g.pins.push_back({sym.x + o, sym.y + 3.0 * c});
    for (int i = 0; i < n; ++i) {
        if (sym.vertical)
            g.pins.push_back({sym.x, sym.y + i * p});
        else
            g.pins.push_back({sym.x + i * p, sym.y});
    }

    Box b{g.pins[0].x, g.pins[0].y, g.pins[0].x, g.pins[0].y};
    for (const Pt& q : g.pins) {
        b.x0 = std::min(b.x0, q.x);
        b.y0 = std::min(b.y0, q.y);
        b.x1 = std::max(b.x1, q.x);
        b.y1 = std::max(b.y1, q.y);
    }
    g.box = {b.x0 - 0.45, b.y0 - 0.45, b.x1 + 0.45, b.y1 + 0.45};
    return g;
}

}  // namespace

SymbolGeometry symbolGeometry(const Schematic& schematic, int symbol, double scale)
{
    const Symbol& sym = schematic.drawing.symbols[static_cast<std::size_t>(symbol)];
    const Component& comp = schematic.components[static_cast<std::size_t>(sym.component)];
    if (comp.kind == Kind::Switch)
        return switchGeometry(sym, comp);

    SymbolGeometry g;
    switch (comp.kind) {
    case Kind::Inductor: g.pins = {place(sym, 0, 0), place(sym, 6, 0)}; break;
    case Kind::Pot: g.pins = {place(sym, 0, 0), place(sym, 2, 2), place(sym, 4, 0)}; break;
    default: g.pins = {place(sym, 0, 0), place(sym, 4, 0)}; break;
    }
    const LocalBody body = localBody(comp.kind, scale);
    // Turning or mirroring can swap which corner is the smaller one, so boxAround sorts the
    // coordinates again.
    g.box = boxAround(place(sym, body.u0, body.v0), place(sym, body.u1, body.v1));
    return g;
}

std::vector<Pt> wirePolyline(const Schematic& schematic, const Wire& wire)
{
    std::vector<Pt> line;
    line.reserve(wire.path.size() + 2);
    const Point& from = schematic.points[static_cast<std::size_t>(wire.from)];
    const Point& to = schematic.points[static_cast<std::size_t>(wire.to)];
    line.push_back({from.x, from.y});
    for (const auto& [x, y] : wire.path) line.push_back({x, y});
    line.push_back({to.x, to.y});
    return line;
}

}  // namespace qrn
