#pragma once

// The numbers the dossier prints: fixed-point numbers with the dossier's decimal mark and a true
// minus sign, component values with an SI prefix and their unit, frequencies to two significant
// digits. Independent of the process locale and of the interface's text service; pure, any thread.
// A number and its unit are always joined by a no-break space (U+00A0) so that a table cell never
// breaks between them.

#include <string>

#include "core/schematic.h"

namespace qrn {

// |x| with exactly `decimals` digits after the mark (classic-locale rounding, no grouping), with
// U+2212 in front of a negative value unless it prints as zero.
std::string numberText(double x, int decimals, char mark);

// "4,7 kΩ", "100 nF", "4,7 mH": prefixes G to p, at most three significant digits with trailing
// zeros after the mark dropped; "∞" for a value that is not finite. Ω for every kind but
// capacitors (F) and inductors (H).
std::string engineeringValue(Kind kind, double x, char mark);

// "460 Hz", "1,2 kHz", "12,3 kHz", "120 kHz"; "—" for anything but a positive finite frequency.
std::string frequencyText(double hz, char mark, const std::string& hzUnit, const std::string& khzUnit);

}  // namespace qrn
