/*
 * Builds a circuit's starting memories from its default setup, with the gain computed from that
 * setup.
 */
#include "session/default_montage.h"

#include "core/setup.h"
#include "sim/curve.h"

namespace qrn {

Montage defaultMontage(const Schematic& schematic)
{
    Montage m;
    m.setup = defaultSetup(schematic);
    m.gain = compensationGainDb(schematic, m.setup);
    return m;
}

SchematicMemories firstVisit(const Schematic& schematic)
{
    SchematicMemories entry;
    entry.memories[0] = defaultMontage(schematic);
    // A copy, so the gain is computed once.
    entry.memories[1] = entry.memories[0];
    return entry;
}

}  // namespace qrn
