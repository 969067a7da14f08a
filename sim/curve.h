#pragma once

// Frequency responses for display and measurement, and the make-up gain of a setup. Pure
// functions: each call compiles its own model; the only shared data is the frequency list.

#include <string>
#include <vector>

namespace qrn {

struct Schematic;
struct Setup;

struct Curve {
    std::vector<double> frequencies;  // Hz
    std::vector<double> magnitudes;   // dB; -400 where the response is exactly zero
    std::vector<double> phases;       // degrees, unwrapped from point to point
    bool ok = false;
    std::string error;  // the compile error (French) when ok is false
};

// 512 frequencies spaced evenly on a log axis from 10 Hz to 30 kHz, built once.
const std::vector<double>& curveFrequencies();

Curve curve(const Schematic& schematic, const Setup& setup, const std::vector<double>& frequencies);

// 31 levels in dB from 20 Hz to 20 kHz (floor -300 dB), or an empty list when the circuit does not
// compile. Coarse on purpose: the control-activity analysis calls it for many variants.
std::vector<double> quickResponse(const Schematic& schematic, const Setup& setup);

// The gain that brings the level at 1 kHz, every knob at its default, back to 0 dB; -24 to +48.
double compensationGainDb(const Schematic& schematic, const Setup& setup);

}  // namespace qrn
