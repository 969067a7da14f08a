#pragma once

// The memory a circuit starts from. Its gain is the compensation gain that the simulation computes
// for the default setup, which is why this lives above sim/ and not with the records in core/.

#include "core/schematic.h"
#include "core/session.h"

namespace qrn {

// A circuit's memory at its defaults: the default setup, the compensation gain of that very
// setup, no snapshots.
Montage defaultMontage(const Schematic& schematic);

}  // namespace qrn
