// Cost of the real-time engine on the audio thread: steady-state processing of the built-in kit
// and of circuits with 2 to 16 states at 48 and 96 kHz, stereo, in 512-sample host blocks, at rest
// and with a knob moving all the time (a re-assembly with coefficient interpolation at every
// 32-sample sub-block). Every case runs twice in the same program: on the engine (path 1) and on
// the engine as it was before its stereo filters, fused steps and knob reduction (path 0, in
// bench/baseline), so that each speed-up is a ratio measured in one run. Beside them, the
// per-sample model step that dominates that cost, in both engines' forms and as a plain scalar
// loop of the same arithmetic.
//
// Counters: "time/frame" is the CPU time per host sample frame (both channels), "xRealtime" the
// seconds of audio processed per second of one core. Targets at 48 kHz stereo: the kit at least
// 250x real time at rest and 150x with a knob moving; 16 states at least 100x at rest and 40x with
// a knob moving (25x at 96 kHz); the cost rises with the state count.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "bench/baseline/engine_baseline.h"
#include "bench/bench_circuits.h"
#include "core/description_reader.h"
#include "core/setup.h"
#include "sim/engine.h"
#include "sim/model.h"
#include "sim/structure.h"
#include "tests/sim/engine_circuits.h"

namespace {

using qrn::QuarnelEngine;

// The processor turns denormals off on the audio thread; a decaying circuit would otherwise
// measure the slow path of the FPU instead of the engine.
void denormalsOff()
{
#if defined(__SSE__)
    _mm_setcsr(_mm_getcsr() | 0x8040);  // flush to zero, denormals are zero
#endif
}

// The kit as the plug-in ships it, at its default setup.
std::unique_ptr<qrn::Structure> kitStructure()
{
    const qrn::LoadResult kit = qrn::loadSchematicFile(std::string(QRN_RESOURCES_DIR) + "/quarnelkit.json");
    if (!kit.ok)
        return std::make_unique<qrn::Structure>();
    return qrn::buildStructure(kit.schematic, qrn::defaultSetup(kit.schematic));
}

// 0 states: the kit. 2 to 8 states: RC/RL ladders with a pot on knob slot 0 as their first series
// element. 16 states: the equaliser-sized circuit through the structure builder, whose knob slot 0
// turns a log pot, so that assembly solves a network of realistic size.
std::unique_ptr<qrn::Structure> circuitWithStates(int states)
{
    if (states == 0)
        return kitStructure();
    if (states == 16) {
        const auto c = qrn::bench::equaliserSizedCircuit();
        return qrn::buildStructure(c.s, c.setup(600, 100000));
    }
    return qrn::testing::ladder(states, true);
}

void setCounters(benchmark::State& state, double rate)
{
    const double frames = double(state.iterations());
    state.counters["time/frame"] = benchmark::Counter(frames,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["xRealtime"] = benchmark::Counter(frames / rate, benchmark::Counter::kIsRate);
}

// What the benchmark reads of either engine to check that it measures what it should.
struct Probe {
    bool settled;
    double lastAssembled;
};
Probe probe(const QuarnelEngine& engine)
{
    const auto v = engine.view();
    return {v.current() != nullptr && !v.crossfading() && v.ramp() == 0.0, v.lastAssembled()[0]};
}
Probe probe(const qrn::baseline::QuarnelEngine& engine)
{
    return {engine.current != nullptr && !engine.crossfading && engine.ramp == 0.0, engine.lastAssembled[0]};
}

// Knob slot 0 of either engine: the baseline's targets are public atomics.
void turnKnob(QuarnelEngine& engine, double position) { engine.setKnobTarget(0, position); }
void turnKnob(qrn::baseline::QuarnelEngine& engine, double position) { engine.potTargets[0].store(position); }

// One iteration is one 512-sample stereo host block.
template <typename Engine>
void runEngine(benchmark::State& state)
{
    denormalsOff();
    const int states = int(state.range(0));
    const double rate = double(state.range(1));
    const bool knobMoving = state.range(2) != 0;
    constexpr int kBlock = 512;

    auto structure = circuitWithStates(states);
    if (!structure->ok || (states > 0 && int(structure->reactiveElements.size()) != states)) {
        state.SkipWithError(("the circuit does not build with the asked state count: " + structure->error).c_str());
        return;
    }
    const int stateCount = int(structure->reactiveElements.size());
    auto engine = std::make_unique<Engine>();
    engine->prepare(rate, 2);
    turnKnob(*engine, 0.5);
    engine->submit(std::move(structure));

    std::vector<float> source(kBlock * 64);
    for (std::size_t n = 0; n < source.size(); ++n)
        source[n] = float(0.3 * std::sin(0.031 * double(n)) + 0.1 * std::sin(0.47 * double(n)));
    std::vector<float> left(kBlock), right(kBlock);
    float* data[] = {left.data(), right.data()};
    std::size_t offset = 0;
    double phase = 0.0;
    auto block = [&]() {
        std::copy(source.begin() + long(offset), source.begin() + long(offset + kBlock), left.begin());
        std::copy(source.begin() + long(offset), source.begin() + long(offset + kBlock), right.begin());
        offset = (offset + kBlock) % source.size();
        if (knobMoving) {
            phase += 0.05;
            turnKnob(*engine, 0.5 + 0.45 * std::sin(phase));
        }
        engine->process(data, 2, kBlock);
    };

    // One second to take the structure, fade it in and settle, so only the steady state counts.
    for (int i = 0; i < int(rate) / kBlock; ++i) block();
    if (!probe(*engine).settled) {
        state.SkipWithError("the engine did not settle on the circuit");
        return;
    }
    if (knobMoving) {
        // The knob must really cost a re-assembly at every sub-block: check one block's worth.
        int reassemblies = 0;
        for (int sub = 0; sub < kBlock / QuarnelEngine::kSubBlock; ++sub) {
            const double before = probe(*engine).lastAssembled;
            std::copy(source.begin(), source.begin() + QuarnelEngine::kSubBlock, left.begin());
            std::copy(source.begin(), source.begin() + QuarnelEngine::kSubBlock, right.begin());
            turnKnob(*engine, 0.5 + 0.45 * std::sin(phase += 0.05 / 16));
            engine->process(data, 2, QuarnelEngine::kSubBlock);
            reassemblies += probe(*engine).lastAssembled != before ? 1 : 0;
        }
        if (reassemblies != kBlock / QuarnelEngine::kSubBlock) {
            state.SkipWithError("the moving knob does not re-assemble at every sub-block");
            return;
        }
    }

    for (auto _ : state) {
        block();
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        benchmark::ClobberMemory();
    }
    const double frames = double(state.iterations()) * kBlock;
    state.counters["time/frame"] = benchmark::Counter(frames,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["xRealtime"] = benchmark::Counter(frames / rate, benchmark::Counter::kIsRate);
    state.counters["n"] = stateCount;
    if (!std::isfinite(left[0]) || !std::isfinite(right[0]))
        state.SkipWithError("non-finite output");
}

// path 0: the engine as it was; path 1: the engine. states 0 is the kit.
void engineProcess(benchmark::State& state)
{
    if (state.range(3) == 0)
        runEngine<qrn::baseline::QuarnelEngine>(state);
    else
        runEngine<QuarnelEngine>(state);
}
BENCHMARK(engineProcess)
    ->ArgNames({"states", "rate", "knob", "path"})
    ->ArgsProduct({{0, 16}, {48000, 96000}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);
// The cost against the state count, at rest at 48 kHz.
BENCHMARK(engineProcess)
    ->ArgNames({"states", "rate", "knob", "path"})
    ->ArgsProduct({{2, 4, 6, 8}, {48000}, {0}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// The discrete model of a circuit at 48 kHz x 4, as the engine runs it.
qrn::FixedModel discreteModel(int states)
{
    const auto structure = circuitWithStates(states);
    qrn::Workspace workspace;
    qrn::FixedModel continuous;
    qrn::FixedModel discrete;
    if (structure->ok && qrn::assemble(*structure, qrn::KnobPositions{0.5, 0.5, 0.5, 0.5, 0, 0}, workspace, continuous))
        qrn::discretize(continuous, 4 * 48000.0, discrete);
    return discrete;
}

// The baseline: the model step written as the plain loops of its definition, n known only at
// run time.
double scalarStep(const qrn::FixedModel& m, double* row, double u)
{
    const int n = m.n;
    double v[qrn::kMaxStates];
    const double s = row[qrn::kMaxStates] + u;
    for (int j = 0; j < n; ++j) {
        double sum = m.B[std::size_t(j)] * s;
        for (int k = 0; k < n; ++k) sum += m.A[std::size_t(j * qrn::kMaxStates + k)] * row[k];
        v[j] = sum;
    }
    double y = m.D * u;
    for (int j = 0; j < n; ++j) y += m.C[std::size_t(j)] * v[j];
    for (int j = 0; j < n; ++j) row[j] = v[j];
    row[qrn::kMaxStates] = u;
    return y;
}

std::vector<double> stepInput()
{
    std::vector<double> u(4096);
    for (std::size_t n = 0; n < u.size(); ++n)
        u[n] = 0.3 * std::sin(0.0077 * double(n)) + 0.05 * std::sin(0.11 * double(n));
    return u;
}

// One iteration is the model work of one host frame at 48 kHz stereo: four oversampled steps on
// each of two channels.
void modelStepScalar(benchmark::State& state)
{
    denormalsOff();
    const qrn::FixedModel m = discreteModel(int(state.range(0)));
    if (m.n != int(state.range(0))) {
        state.SkipWithError("no model");
        return;
    }
    const std::vector<double> u = stepInput();
    double rows[2][qrn::kMaxStates + 1] = {};
    std::size_t i = 0;
    double sum = 0.0;
    for (auto _ : state) {
        for (int o = 0; o < 4; ++o) {
            const double x = u[i++ & 4095];
            sum += scalarStep(m, rows[0], x);
            sum += scalarStep(m, rows[1], -x);
        }
    }
    benchmark::DoNotOptimize(sum);
    setCounters(state, 48000.0);
}
BENCHMARK(modelStepScalar)->ArgName("states")->Arg(2)->Arg(4)->Arg(6)->Arg(8)->Arg(16);

// The engine's step as it was: both channels gathered into lanes from separate rows and
// scattered back, multiplies and adds apart.
void modelStepBaseline(benchmark::State& state)
{
    denormalsOff();
    using Baseline = qrn::baseline::QuarnelEngine;
    const qrn::FixedModel m = discreteModel(int(state.range(0)));
    if (m.n != int(state.range(0))) {
        state.SkipWithError("no model");
        return;
    }
    auto step = std::make_unique<Baseline::StepModel>();
    Baseline::load(m, *step);
    const std::vector<double> u = stepInput();
    double rows[2][qrn::kMaxStates + 1] = {};
    std::size_t i = 0;
    double sum = 0.0;
    for (auto _ : state) {
        for (int o = 0; o < 4; ++o) {
            const double x = u[i++ & 4095];
            Baseline::Pair y;
            Baseline::stepStereo(*step, rows[0], rows[1], Baseline::Pair{x, -x}, y);
            rows[0][qrn::kMaxStates] = x;
            rows[1][qrn::kMaxStates] = -x;
            sum += y[0] + y[1];
        }
    }
    benchmark::DoNotOptimize(sum);
    setCounters(state, 48000.0);
}
BENCHMARK(modelStepBaseline)->ArgName("states")->Arg(2)->Arg(4)->Arg(6)->Arg(8)->Arg(16);

void modelStepEngine(benchmark::State& state)
{
    denormalsOff();
    const qrn::FixedModel m = discreteModel(int(state.range(0)));
    if (m.n != int(state.range(0))) {
        state.SkipWithError("no model");
        return;
    }
    auto step = std::make_unique<QuarnelEngine::StepModel>();
    QuarnelEngine::load(m, *step);
    const std::vector<double> u = stepInput();
    alignas(32) QuarnelEngine::Pair rows[qrn::kMaxStates + 1] = {};
    std::size_t i = 0;
    double sum = 0.0;
    for (auto _ : state) {
        for (int o = 0; o < 4; ++o) {
            const double x = u[i++ & 4095];
            const QuarnelEngine::Pair y = QuarnelEngine::stepStereo(*step, rows, QuarnelEngine::Pair{x, -x});
            sum += y[0] + y[1];
        }
    }
    benchmark::DoNotOptimize(sum);
    setCounters(state, 48000.0);
    state.SetLabel(QuarnelEngine::fusedSteps() ? "fused multiply-add" : "multiply then add");
}
BENCHMARK(modelStepEngine)->ArgName("states")->Arg(2)->Arg(4)->Arg(6)->Arg(8)->Arg(16);

}  // namespace

BENCHMARK_MAIN();
