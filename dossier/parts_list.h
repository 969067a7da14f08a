#pragma once

// The bill of materials of the dossier: one row per distinct part (kind and printed value), with
// the designators in natural order and whether the value belongs to the series chosen for its
// kind. Only what the circuit can really use is listed: the parts of the export selection, over
// the current setup and every single-switch variant of it. Switches are listed by the switch
// tables instead. Pure; builds network structures, so call it once per dossier.

#include <map>
#include <string>
#include <vector>

#include "core/schematic.h"
#include "core/setup.h"
#include "dossier/dossier_input.h"

namespace qrn {

struct PartRow {
    int kind = 0;              // Kind of the row's parts
    std::vector<int> members;  // component indices in natural designator order; the quantity
    std::string refs;          // their designators joined with ", "
    std::string value;         // "47 kΩ log", "10 mH, résistance interne 1,2 Ω"
    std::string series;        // the series column
    bool offSeries = false;    // the value lies outside its kind's series
};

// Natural designator order: prefix (everything before the trailing digits) byte-wise first, then
// the trailing number (-1 without one). R2 < R10, C3 < R1, R9 < RV1, RA < RA1.
bool refLess(const std::string& a, const std::string& b);

// Rows sorted by kind (resistors, pots, capacitors, inductors), then by value, each row in the
// order of its first part. `texts` holds the dossier texts by key (French built-in fallback),
// `mark` the decimal mark.
std::vector<PartRow> partsList(const Schematic& schematic, const Setup& setup, const DossierSeries& series,
                               const std::map<std::string, std::string>& texts, char mark);

}  // namespace qrn
