/*
 * Turns a circuit and its setup into levels in dB by compiling a model once per call and asking it
 * for the response at each frequency. The full curve adds phase and carries an offset from point
 * to point, so its frequencies need to come in order. The coarse list and the make-up gain use
 * magnitudes alone. A circuit that does not compile gives an error text, an empty list or a gain
 * of 0 dB, depending on the function.
 */
#include "sim/curve.h"

#include <cmath>
#include <complex>

#include "core/schematic.h"
#include "core/setup.h"
#include "sim/model.h"

namespace qrn {

const std::vector<double>& curveFrequencies()
{
    static const std::vector<double> frequencies = [] {
        std::vector<double> list(512);
        // The first point is 10 Hz and the last 10 * 3000 = 30000 Hz, each about 1.6 % above the
        // one before.
        for (int i = 0; i < 512; ++i) list[static_cast<size_t>(i)] = 10.0 * std::pow(3000.0, i / 511.0);
        return list;
    }();
    return frequencies;
}

Curve curve(const Schematic& schematic, const Setup& setup, const std::vector<double>& frequencies)
{
    Curve result;
    const Compiled compiled = compile(schematic, setup);
    if (!compiled.ok) {
        result.error = compiled.error;
        return result;
    }
    result.frequencies.reserve(frequencies.size());
    result.magnitudes.reserve(frequencies.size());
    result.phases.reserve(frequencies.size());

    double offset = 0.0;
    double previous = 0.0;
    bool first = true;
    for (double f : frequencies) {
        const std::complex<double> h = response(compiled.model, f);
        const double theta = std::atan2(h.imag(), h.real()) * 180.0 / M_PI;
        double p = theta + offset;
        if (std::isnan(theta)) {
            // A frequency where the model is singular has no phase; holding the previous one keeps
            // the unwrapping of the points after it intact.
            p = first ? 0.0 : previous;
        } else if (!first) {
            while (p - previous > 180.0) {
                offset -= 360.0;
                p = theta + offset;
            }
            // With 170 before and a new angle of -175, the step is -345, so the offset grows by
            // 360 and the point becomes 185. The offset stays for the points that follow.
            while (p - previous < -180.0) {
                offset += 360.0;
                p = theta + offset;
            }
        }
        const double m = std::hypot(h.real(), h.imag());
        result.frequencies.push_back(f);
        // The test is also false for NaN, so a singular point gets -400 too.
        result.magnitudes.push_back(m > 0.0 ? 20.0 * std::log10(m) : -400.0);
        result.phases.push_back(p);
        previous = p;
        first = false;
    }
    result.ok = true;
    return result;
}

std::vector<double> quickResponse(const Schematic& schematic, const Setup& setup)
{
    const Compiled compiled = compile(schematic, setup);
    if (!compiled.ok)
        return {};
    std::vector<double> levels(31);
    for (int i = 0; i <= 30; ++i) {
        // Ten steps per decade: 20 Hz at i = 0, 200 Hz at 10 and 20 kHz at 30.
        const double f = 20.0 * std::pow(1000.0, i / 30.0);
        const double m = std::abs(response(compiled.model, f));
        // std::max would pass a NaN through; a singular point reads as the floor.
        levels[static_cast<size_t>(i)] = 20.0 * std::log10(m > 1e-15 ? m : 1e-15);
    }
    return levels;
}

double compensationGainDb(const Schematic& schematic, const Setup& setup)
{
    // Only the knobs are reset, and on a copy, so the gain does not move with a knob but still
    // depends on the switches.
    Setup atDefaults = setup;
    for (const Control& control : schematic.controls)
        if (!control.isSwitch && control.slot >= 0 && control.slot < kKnobSlots)
            atDefaults.knobs[static_cast<size_t>(control.slot)] = control.defaultValue;
    const Compiled compiled = compile(schematic, atDefaults);
    if (!compiled.ok)
        return 0.0;
    const double m = std::abs(response(compiled.model, 1000.0));
    // Written as a negation so that NaN takes this way out as well as zero.
    if (!(m > 0.0))
        return 48.0;
    const double level = 20.0 * std::log10(m);
    if (level < -200.0 || !std::isfinite(level))
        return 48.0;
    // A level of -6 dB gives +6, while +30 dB is held at -24.
    const double gain = -level;
    return gain < -24.0 ? -24.0 : (gain > 48.0 ? 48.0 : gain);
}

}  // namespace qrn
