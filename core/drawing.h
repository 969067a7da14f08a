#pragma once

// The drawing part of a circuit description: where each component's symbol sits
// on the integer grid, and the geometry derived from it on demand.
//
// This header must not include core/schematic.h: the description record holds a
// Drawing by value, so schematic.h includes this file.

#include <string>
#include <vector>

namespace qrn {

struct Schematic;
struct Wire;

// A grid point; x to the right, y downward.
struct Pt {
    double x = 0.0;
    double y = 0.0;

    bool operator==(const Pt&) const = default;
};

// An axis-aligned rectangle. Empty when it has no area (a single point is empty).
struct Box {
    double x0 = 0.0;  // left
    double y0 = 0.0;  // top
    double x1 = 0.0;  // right
    double y1 = 0.0;  // bottom

    bool empty() const { return x0 >= x1 || y0 >= y1; }

    // The smallest box holding both; an empty box contributes nothing.
    Box united(const Box& other) const;

    bool operator==(const Box&) const = default;
};

// Where one component's symbol is drawn.
struct Symbol {
    int component = -1;
    double x = 0.0;  // anchor: the first pin (a switch's first contact)
    double y = 0.0;
    int rotation = 0;  // 0, 90, 180, 270, clockwise on screen; 0 for a switch
    bool mirror = false;
    std::string labels;  // label placement word, interpreted by the picture
    // Switch only.
    bool vertical = false;
    int commonSide = +1;  // -1: common left or above; +1: right or below
    int pitch = 6;        // grid distance between neighbouring contacts
    bool hasRefAt = false;
    double refAtX = 0.0;
    double refAtY = 0.0;

    bool operator==(const Symbol&) const = default;
};

// A dashed line between the symbols of two linked switches.
struct LinkDrawing {
    int first = -1;        // component index of the first switch, as named
    int second = -1;       // component index of the second switch
    std::vector<Pt> path;  // bends, possibly none

    bool operator==(const LinkDrawing&) const = default;
};

struct Drawing {
    bool present = false;
    std::vector<Symbol> symbols;
    std::vector<int> symbolOfComponent;  // one per component
    std::vector<LinkDrawing> links;
    double textScale = 1.0;

    bool operator==(const Drawing&) const = default;
};

// The pins of a drawn symbol in component pin order (a switch's common first,
// then one contact per position, open ones included) and its body box, labels
// not included.
struct SymbolGeometry {
    std::vector<Pt> pins;
    Box box;

    bool operator==(const SymbolGeometry&) const = default;
};

// The symbol scale that the drawing check and the renumbering use, and the
// picture's default.
inline constexpr double kDefaultSymbolScale = 1.3;

// Geometry of symbol `symbol` of the description's drawing. `scale` sizes the
// bodies of resistors, capacitors, inductors and pots; switches ignore it.
SymbolGeometry symbolGeometry(const Schematic& schematic, int symbol, double scale);

// The wire's "from" point, its bends in order, then its "to" point, at the
// points' current positions.
std::vector<Pt> wirePolyline(const Schematic& schematic, const Wire& wire);

}  // namespace qrn
