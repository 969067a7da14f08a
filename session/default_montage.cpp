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

}  // namespace qrn
