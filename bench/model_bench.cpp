// Cost of the analysis path (build, compile, a 512-point curve) and of the audio-thread path
// (assembly and discretisation, beside the assembly as it was) on an equaliser-sized circuit: 38
// components, 16 capacitors and inductors, four pots and a switch. Targets on one core: a curve
// under 2 ms, one assembly and discretisation with one pot moving under 3 us. Then the editor worker's whole answer on
// a circuit of the same size with four 6-position switches: the frequency of every position and the activity of every
// control, under 100 ms.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/baseline/model_baseline.h"
#include "bench/bench_circuits.h"
#include "sim/curve.h"
#include "sim/model.h"
#include "sim/structure.h"
#include "sim/switch_frequency.h"

namespace {

using qrn::bench::equaliserSizedCircuit;
using qrn::testing::CircuitBuilder;

void fullCurve(benchmark::State& state)
{
    const CircuitBuilder c = equaliserSizedCircuit();
    const qrn::Setup st = c.setup(600, 100000);
    for (auto _ : state) {
        qrn::Curve curve = qrn::curve(c.s, st, qrn::curveFrequencies());
        if (!curve.ok || curve.phases.size() != 512)
            state.SkipWithError(curve.error.c_str());
        benchmark::DoNotOptimize(curve);
    }
}
BENCHMARK(fullCurve)->Unit(benchmark::kMicrosecond);

void buildAndCompile(benchmark::State& state)
{
    const CircuitBuilder c = equaliserSizedCircuit();
    const qrn::Setup st = c.setup(600, 100000);
    for (auto _ : state) {
        qrn::Compiled compiled = qrn::compile(c.s, st);
        benchmark::DoNotOptimize(compiled);
    }
}
BENCHMARK(buildAndCompile)->Unit(benchmark::kMicrosecond);

// path 0: the assembly as it was, eliminating the whole MNA system at each call (bench/baseline);
// path 1: the engine's, on a structure whose knob-free part it eliminated once (target 3 us).
void assembleAndDiscretize(benchmark::State& state)
{
    const bool reduced = state.range(0) != 0;
    const CircuitBuilder c = equaliserSizedCircuit();
    const auto structure = qrn::buildStructure(c.s, c.setup(600, 100000));
    if (!structure->ok || structure->reactiveElements.size() != 16) {
        state.SkipWithError("the circuit must build with 16 states");
        return;
    }
    qrn::KnobPositions knobs{0.3, 0.5, 0.7, 0.2, 0.0, 0.0};
    if (reduced) {
        qrn::prepareKnobReduction(*structure, knobs);
        if (!structure->reduction) {
            state.SkipWithError("the circuit does not reduce");
            return;
        }
    }
    auto workspace = std::make_unique<qrn::Workspace>();
    qrn::FixedModel model;
    qrn::FixedModel discrete;
    int i = 0;
    for (auto _ : state) {
        knobs[0] = 0.001 * (i++ % 1000);  // as the smoothed knobs move
        bool ok;
        if (reduced) {
            ok = qrn::assemble(*structure, knobs, *workspace, model);
            qrn::discretize(model, 48000.0 * 4, discrete);
        } else {
            ok = qrn::baseline::baselineAssemble(*structure, knobs, *workspace, model);
            qrn::baseline::baselineDiscretize(model, 48000.0 * 4, discrete);
        }
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(discrete);
    }
    state.counters["terminals"] = structure->terminalCount;
}
BENCHMARK(assembleAndDiscretize)->ArgName("path")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The two halves of the reduced path apart.
void assembleOnly(benchmark::State& state)
{
    const CircuitBuilder c = equaliserSizedCircuit();
    const auto structure = qrn::buildStructure(c.s, c.setup(600, 100000));
    qrn::KnobPositions knobs{0.3, 0.5, 0.7, 0.2, 0.0, 0.0};
    qrn::prepareKnobReduction(*structure, knobs);
    auto workspace = std::make_unique<qrn::Workspace>();
    qrn::FixedModel model;
    int i = 0;
    for (auto _ : state) {
        knobs[0] = 0.001 * (i++ % 1000);
        const bool ok = qrn::assemble(*structure, knobs, *workspace, model);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(model);
    }
}
BENCHMARK(assembleOnly)->Unit(benchmark::kMicrosecond);

void discretizeOnly(benchmark::State& state)
{
    const CircuitBuilder c = equaliserSizedCircuit();
    const auto structure = qrn::buildStructure(c.s, c.setup(600, 100000));
    auto workspace = std::make_unique<qrn::Workspace>();
    qrn::FixedModel model;
    qrn::FixedModel discrete;
    qrn::assemble(*structure, qrn::KnobPositions{0.3, 0.5, 0.7, 0.2, 0.0, 0.0}, *workspace, model);
    for (auto _ : state) {
        qrn::discretize(model, 48000.0 * 4, discrete);
        benchmark::DoNotOptimize(discrete);
    }
}
BENCHMARK(discretizeOnly)->Unit(benchmark::kMicrosecond);

// What the editor's worker computes for one request: every position of every switch, then the
// control activity.
void switchFrequenciesAndActivity(benchmark::State& state)
{
    const CircuitBuilder c = qrn::bench::fourSwitchEqualiser();
    const qrn::Setup st = c.setup(600, 100000);
    const auto structure = qrn::buildStructure(c.s, st);
    if (!structure->ok || c.s.components.size() != 38) {
        state.SkipWithError("the four-switch circuit must build with 38 components");
        return;
    }
    int found = 0;
    for (auto _ : state) {
        found = 0;
        for (int slot = 0; slot < 4; ++slot)
            for (int position = 1; position <= 6; ++position) {
                const double f = qrn::switchFrequency(c.s, st, slot, position);
                found += f > 0.0 ? 1 : 0;
                benchmark::DoNotOptimize(f);
            }
        const std::vector<bool> active = qrn::controlActivity(c.s, st);
        benchmark::DoNotOptimize(active);
    }
    state.counters["positionsFound"] = found;
    if (found != 24)
        state.SkipWithError("some switch position measured no frequency");
}
BENCHMARK(switchFrequenciesAndActivity)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
