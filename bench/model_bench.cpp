// Cost of the analysis path (build, compile, a 512-point curve) and of the audio-thread path
// (assembly and discretisation) on an equaliser-sized circuit: 38 components, 16 capacitors and
// inductors, four pots and a switch. Targets on one core: a curve under 2 ms, one assembly and
// discretisation under 50 us.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "sim/curve.h"
#include "sim/model.h"
#include "sim/structure.h"
#include "tests/sim/model_test_circuits.h"

namespace {

using qrn::Taper;
using qrn::testing::CircuitBuilder;

CircuitBuilder equaliserSizedCircuit()
{
    CircuitBuilder c;
    c.resistor("R0", "in", "bus", 1000);
    c.resistor("R99", "bus", "gnd", 100000);
    // Eight parallel-resonant shunts hanging on the bus.
    for (int i = 0; i < 8; ++i) {
        const std::string n = "n" + std::to_string(i);
        c.resistor("RS" + std::to_string(i), "bus", n, 470 + 220 * i);
        c.inductor("L" + std::to_string(i), n, "gnd", 0.5 / (1 << i), 2.0 + i);
        c.capacitor("C" + std::to_string(i), n, "gnd", 1e-7 * (1 + i));
    }
    c.pot("P1", "bus", "w1", "gnd", 10000, Taper::Log10A, 0);
    c.pot("P2", "bus", "w2", "gnd", 25000, Taper::Lin, 1);
    c.pot("P3", "n0", "w3", "n1", 50000, Taper::Revlog10A, 2);
    c.pot("P4", "n2", "w4", "n3", 100000, Taper::Lin, 3);
    for (int i = 1; i <= 4; ++i)
        c.resistor("RW" + std::to_string(i), "w" + std::to_string(i), "out", 10000);
    c.resistor("RO", "out", "gnd", 10000);
    c.switchComponent("S1", "out", {"o1", "o2"}, 0);
    c.resistor("RO1", "o1", "gnd", 4700);
    c.resistor("RO2", "o2", "gnd", 22000);
    return c;
}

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

void assembleAndDiscretize(benchmark::State& state)
{
    const CircuitBuilder c = equaliserSizedCircuit();
    const auto structure = qrn::buildStructure(c.s, c.setup(600, 100000));
    if (!structure->ok || structure->reactiveElements.size() != 16) {
        state.SkipWithError("the circuit must build with 16 states");
        return;
    }
    auto workspace = std::make_unique<qrn::Workspace>();
    qrn::FixedModel model;
    qrn::FixedDiscrete discrete;
    qrn::KnobPositions knobs{0.3, 0.5, 0.7, 0.2, 0.0, 0.0};
    int i = 0;
    for (auto _ : state) {
        knobs[0] = 0.001 * (i++ % 1000);  // as the smoothed knobs move
        const bool ok = qrn::assemble(*structure, knobs, *workspace, model);
        qrn::discretize(model, 48000.0 * 4, discrete);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(discrete);
    }
    state.counters["terminals"] = structure->terminalCount;
}
BENCHMARK(assembleAndDiscretize)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
