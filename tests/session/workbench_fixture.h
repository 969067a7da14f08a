#pragma once

// A workbench over the small bench circuit of tests/core/bench_description.h and the same circuit
// under another id (knobs in slots 0 and 2, switches in slots 0, 1 and 3, the first two linked),
// and host parameter values to hand it.

#include <memory>
#include <string>

#include "session/workbench.h"
#include "tests/session/json_fixtures.h"

namespace qrn::fixtures {

inline std::shared_ptr<const Schematic> shared(const Schematic& s) { return std::make_shared<const Schematic>(s); }

// "bench" current, "other" second in the menu.
inline Workbench twoCircuits() { return Workbench(DescriptionList{shared(bench()), shared(other())}); }

// Host parameters at the setup's positions with the given gain.
inline ParameterValues valuesOf(const Setup& setup, double gain)
{
    ParameterValues v;
    v.knobs = setup.knobs;
    v.switches = setup.switches;
    v.gain = gain;
    return v;
}

// What the host holds after the workbench's writes, starting from `values`.
inline ParameterValues afterWrites(ParameterValues values, const ParameterWrites& writes)
{
    for (const ParameterWrite& w : writes) {
        switch (w.target) {
        case ParameterWrite::Target::knob: values.knobs[std::size_t(w.slot)] = w.value; break;
        case ParameterWrite::Target::switchPosition: values.switches[std::size_t(w.slot)] = int(w.value); break;
        case ParameterWrite::Target::gain: values.gain = w.value; break;
        }
    }
    return values;
}

}  // namespace qrn::fixtures
