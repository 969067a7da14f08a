#pragma once

// The short value texts written beside component symbols, in the component-marking style where
// the multiplier letter stands in place of the decimal mark (470, 4R7, 4k7, 2n2, 4µ7), and the
// width estimate of a monospaced text. Pure functions, independent of the process locale.
//
// Zero and negative values (-infinity included) are written as 0. A value that is not a number or
// +infinity has no sensible marking: its number is written "?" (a resistor "?", a pot "? log",
// an inductor "?H", a winding resistance "?Ω").

#include <string>
#include <string_view>

#include "core/schematic.h"

namespace qrn {

// The text of a value for the component's kind: resistors and pots in marking style (a pot with
// its taper word), capacitors in marking style up to 1 F and with the decimal mark and "F" from
// 1 F, inductors with the decimal mark and the unit ("4,7mH"), switches empty.
std::string formatSchematicValue(const Component& component, double value, Taper taper, char decimalMark);

// The same with the component's own taper.
std::string formatSchematicValue(const Component& component, double value, char decimalMark);

// A winding resistance in marking style followed by the ohm sign U+2126: "4R7Ω", "120Ω".
std::string formatSchematicDcr(double ohms);

// Width of a text in a monospaced font whose advance is 0.6 of its size: one advance per code
// point of the UTF-8 text.
double monoWidth(std::string_view text, double size);

}  // namespace qrn
