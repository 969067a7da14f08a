#pragma once

// The memory a circuit starts from. Its gain is the compensation gain that the simulation computes
// for the default setup, which is why this lives above sim/ and not with the records in core/.

#include "core/schematic.h"
#include "core/session.h"

namespace qrn {

// A circuit's memory at its defaults: the default setup, the compensation gain of that very
// setup, no snapshots.
Montage defaultMontage(const Schematic& schematic);

// A circuit's session entry as it is made on its first visit: both memories at its defaults, never
// empty ones, so that the memory not in use is always one that can be made live.
SchematicMemories firstVisit(const Schematic& schematic);

}  // namespace qrn
