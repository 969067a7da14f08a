#pragma once

// Editing limits of component values and the parsers of the value texts that users type.
// Everything here is a pure function: no state, no locale, no exceptions.

#include <cstdint>
#include <string_view>

#include "core/schematic.h"

namespace qrn {

// In the unit of the kind: ohm, farad or henry.
struct Limits {
    double min = 0.0;
    double max = 0.0;
};

enum class ParseError : std::int32_t { ok = 0, empty = 1, unreadable = 2, tooSmall = 3, tooLarge = 4 };

struct ParsedValue {
    ParseError status = ParseError::empty;
    // The number read, also when it is out of range; 0 for empty and unreadable texts and for an
    // infinity that is not allowed.
    double value = 0.0;
    // Set as soon as a pot's taper word is found, whatever the final status.
    bool hasTaper = false;
    Taper taper = Taper::lin;
};

// The range an edit may give a component of this kind (0..0 for a switch and unknown kinds).
// Stricter than what the description reader accepts: a pot starts at 100 ohm.
Limits limitsFor(Kind kind);

// Winding resistance of an inductor: 0 to 10000 ohm.
Limits dcrLimits();

// Every range test below allows a relative slack of 1e-9 on both sides, so a value typed at a
// limit is never refused for a rounding error: below min * 0.999999999 is too small, above
// max * 1.000000001 too large.

// A component value of that kind: "4k7", "4,7 kΩ", "100nF", "2mH", and for a pot an optional
// taper word at either end ("100k log", "revlog 1M"). Either "." or "," is a decimal mark; a
// multiplier letter may stand in place of it. No sign, no exponent.
ParsedValue parseValue(Kind kind, std::string_view text);

// An inductor's winding resistance in ohms; zero means none.
ParsedValue parseDcr(std::string_view text);

// A source or load resistance in ohms; with allowInfinite, "inf", "infini", "infinite" and "∞"
// give +infinity (no load).
ParsedValue parseResistance(std::string_view text, double min, double max, bool allowInfinite);

}  // namespace qrn
