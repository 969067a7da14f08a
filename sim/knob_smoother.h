#pragma once

#include <cmath>

#include "sim/structure.h"

namespace qrn {

// Eases every knob from where it is towards its target, one step per engine sub-block, through two
// one-pole stages in series. Why two: a single one-pole sets off at full speed the moment a target
// jumps (a host's automation step, a memory recall), so the circuit's coefficients, re-assembled at
// each sub-block, would change most in the very first one. Two stages in series glide like a
// critically damped second-order system that starts and ends at zero speed: the first sub-block
// after a jump moves the knob by k² of the step instead of k, and the coefficients interpolated
// within each sub-block follow a path without a corner.
class KnobSmoother {
public:
    // Each stage's time constant: a jump from end to end is heard as a quick turn, not a click,
    // and automation still follows closely.
    static constexpr double kTimeConstantSeconds = 0.015;
    // Once both stages are this close to the target they take it exactly, so that a knob at rest
    // stops costing a re-assembly per sub-block.
    static constexpr double kSnapDistance = 1e-9;

    // One step every `samplesPerStep` samples at `sampleRate`.
    void prepare(double sampleRate, int samplesPerStep)
    {
        k = 1.0 - std::exp(-double(samplesPerStep) / (kTimeConstantSeconds * sampleRate));
    }

    // Both stages at the targets at once (a reset: there is nothing to glide from).
    void jumpTo(const KnobPositions& targets) { first = second = targets; }

    void step(const KnobPositions& targets)
    {
        for (std::size_t i = 0; i < targets.size(); ++i) {
            const double t = targets[i];
            first[i] += (t - first[i]) * k;
            second[i] += (first[i] - second[i]) * k;
            if (std::fabs(t - second[i]) < kSnapDistance && std::fabs(t - first[i]) < kSnapDistance) {
                first[i] = t;
                second[i] = t;
            }
        }
    }

    // Where the knobs are: the second stage's output.
    const KnobPositions& positions() const { return second; }
    const KnobPositions& firstStage() const { return first; }
    // The share of the remaining distance each stage covers per step.
    double coefficient() const { return k; }

private:
    KnobPositions first{};
    KnobPositions second{};
    double k = 0.0;
};

}  // namespace qrn
