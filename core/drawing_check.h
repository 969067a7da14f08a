#pragma once

// The drawing check: the last step of reading a description that has a drawing.
// It completes the points from the symbol pins that land on them and refuses
// drawings that cannot be drawn as a clean schematic.

#include <string>

namespace qrn {

struct Schematic;

// Returns "" when the drawing is accepted, else one French message. Writes the
// x, y and placed of points that only a symbol pin places, and nothing else.
// A description without a drawing is accepted at once.
std::string checkDrawingGeometry(Schematic& schematic);

}  // namespace qrn
