#pragma once

// The switch tables of the dossier: for each switch control, the switch components it turns and,
// for every position the documented circuit can really use, the part that position connects and
// the frequency the front panel shows for it. A control whose switches are never used gets no
// table; one used in a single position is flagged, and the dossier prints it as a part fitted for
// good. Pure; builds network structures, so call it once per dossier.

#include <string>
#include <vector>

#include "core/schematic.h"
#include "core/setup.h"

namespace qrn {

struct SwitchRow {
    int row = 0;             // running number in the table, from 1
    int position = 0;        // switch position, from 1
    std::string parts;       // "C3 47 nF, R7 10 kΩ": one part per switch component at most
    double frequency = 0.0;  // Hz, 0 when the control defines none
};

struct SwitchTable {
    int slot = -1;  // switch slot, 0-based
    std::string label;
    std::string section;
    std::string refs;  // the control's used switch components, in element order
    std::vector<SwitchRow> rows;
    bool singlePosition = false;  // every used switch component is used in one position only
};

// One table per used switch control, in description order; `mark` is the decimal mark of the
// values.
std::vector<SwitchTable> switchTables(const Schematic& schematic, const Setup& setup, char mark);

}  // namespace qrn
