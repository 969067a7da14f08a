#pragma once

// The assembly and discretisation as they were before the knob reduction: every call eliminates
// the whole MNA system. The benchmarks' baseline, beside the current qrn::assemble.

#include "sim/model.h"

namespace qrn::baseline {

bool baselineAssemble(const Structure& structure, const KnobPositions& knobs, Workspace& workspace,
                      FixedModel& model) noexcept;
void baselineDiscretize(const FixedModel& model, double rate, FixedModel& out) noexcept;

}  // namespace qrn::baseline
