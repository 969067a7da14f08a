#pragma once

// What the front panel shows beside a circuit's controls: the frequency that each switch position
// selects (a bell's centre, a shelf's corner, a filter's cut-off), measured on the simulated
// circuit as the control's frequency definition says, and whether turning each control changes
// anything in the current setup.
//
// Pure and reentrant: the editor's worker thread and the message thread (the dossier) call them at
// once on the same immutable description. Each call compiles its own copies of the circuit; the
// only shared data are the two frequency grids, built once on first use.

#include <vector>

namespace qrn {

struct Schematic;
struct Setup;

// The frequency in Hz that `position` (from 1) of the switch control in `switchSlot` (0 to 4)
// shows, or 0 when there is none: no such control or position, no frequency definition, a circuit
// that does not compile, or an effect too small to locate. The switch is measured as if free: a
// link it belongs to and the disabled positions are ignored, and every knob stands at its default.
double switchFrequency(const Schematic& schematic, const Setup& setup, int switchSlot, int position);

// One flag per control, in the description's `controls` order: true when turning the knob or
// switching the switch changes something. Every flag is true when the setup's circuit does not
// build, so that nothing is greyed out on a guess.
std::vector<bool> controlActivity(const Schematic& schematic, const Setup& setup);

}  // namespace qrn
