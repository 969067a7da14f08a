/*
 * Plays audio through a circuit held as a discrete state-space model, working in place on the
 * host's buffers. The submit method parks a structure in an atomic slot; the audio path picks it
 * up at a sub-block boundary, assembles and discretises it, and repacks the result for the step
 * functions. For a host sample, process runs the wet path (upsample, model steps, downsample) and
 * mixes it with a delayed dry copy. Step functions are chosen by state count from tables indexed
 * by n. Old and new models run side by side during a structure crossfade, while knob moves
 * interpolate coefficients across one sub-block. The prepare method must come first, since it
 * sizes the dry lines and designs the filters.
 */
#include "bench/baseline/engine_baseline.h"
#include "bench/baseline/model_baseline.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <type_traits>
#include <utility>

namespace qrn::baseline {

namespace {

// Host samples of impulse response kept for the latency measurement in prepare; whatever rings on
// beyond this length is left out of the phase sum.
constexpr int kImpulseLength = 4096;
constexpr double kAttenuationDb = 80.0;

double clampTransition(double t) { return std::clamp(t, 0.01, 0.24); }

using Pair = QuarnelEngine::Pair;
using StepModel = QuarnelEngine::StepModel;

// The model step for a state count N known at compile time, so that every loop has a fixed length
// and unrolls. V is double (one row, lane 0 of the coefficients) or Pair (both rows at once).
// v_j = B_j·(u_prev + u) + Σ_k A_jk·r_k, the A terms added in order of k; y = D·u + Σ_j C_j·v_j.
template <int N, typename V>
struct Step {
    // Lane 0 is enough for the one-row case because load writes the same number into both lanes.
    static V coef(const Pair& p) {
        if constexpr (std::is_same_v<V, double>) {
            return p[0];
        } else {
            return p;
        }
    }

    // The new states into v, from the old row r and s = u_prev + u.
    static void states(const StepModel& m, const V* r, V s, V* v) {
        for (int j = 0; j < N; ++j) {
            // Row j starts at coefIndex(N, j, 0) and its entries lie two apart, because rows are
            // interleaved in pairs. With N = 3, row 1 occupies entries 1, 3, 5 and row 2 occupies
            // 6, 8, 10.
            const Pair* a = m.a + QuarnelEngine::coefIndex(N, j, 0);
            V sum = coef(m.b[j]) * s;
            for (int k = 0; k < N; ++k) sum += coef(a[2 * k]) * r[k];
            // The result goes to v and not back into r: later rows still need the old states, so v
            // and r must not overlap.
            v[j] = sum;
        }
    }

    static V run(const StepModel& m, V* r, V s, V u) {
        // The tables include N = 0, a circuit without states, and C++ has no zero-length arrays,
        // hence the one unused element.
        V v[N > 0 ? N : 1];
        states(m, r, s, v);
        V y = coef(m.d) * u;
        // The output is formed from the new states, which already contain the current input
        // through s, so y belongs to the same instant as u.
        for (int j = 0; j < N; ++j) y += coef(m.c[j]) * v[j];
        for (int j = 0; j < N; ++j) r[j] = v[j];
        return y;
    }

    // Interpolated coefficients: v_j = v_pre + F·(v_cur − v_pre), both formed on the same old row;
    // y = (D_pre + F·(D_cur − D_pre))·u + Σ_j (C_pre,j + F·(C_cur,j − C_pre,j))·v_j.
    static V blend(const StepModel& pre, const StepModel& cur, V* r, V s, V u, V f) {
        V vPre[N > 0 ? N : 1];
        V vCur[N > 0 ? N : 1];
        // Both candidate state vectors must be complete before the loop below starts overwriting
        // r.
        states(pre, r, s, vPre);
        states(cur, r, s, vCur);
        V y = (coef(pre.d) + f * (coef(cur.d) - coef(pre.d))) * u;
        for (int j = 0; j < N; ++j) {
            // With f = 0.25, a state that is 2.0 under pre and 4.0 under cur becomes 2.5. That
            // blended value feeds the output and is also what the next step starts from.
            const V v = vPre[j] + f * (vCur[j] - vPre[j]);
            y += (coef(pre.c[j]) + f * (coef(cur.c[j]) - coef(pre.c[j]))) * v;
            r[j] = v;
        }
        return y;
    }
};

// A one-channel row is used in place; the two rows of a pair are gathered into lanes and the new
// states scattered back, a cost of order n next to the n² of the step.
template <int N>
double stepOne(const StepModel& m, double* row, double u) {
    // The slot after the states holds the previous input, which the trapezoidal rule adds to the
    // present one. It is only read here; the caller stores u there after the step.
    return Step<N, double>::run(m, row, row[kMaxStates] + u, u);
}

template <int N>
Pair stepTwo(const StepModel& m, double* row0, double* row1, Pair u) {
    Pair r[N > 0 ? N : 1];
    for (int k = 0; k < N; ++k) r[k] = Pair{row0[k], row1[k]};
    // Gathers the two previous inputs as well, so that lane 0 carries row0 and lane 1 carries row1
    // through the whole step.
    const Pair y = Step<N, Pair>::run(m, r, Pair{row0[kMaxStates], row1[kMaxStates]} + u, u);
    for (int k = 0; k < N; ++k) {
        row0[k] = r[k][0];
        row1[k] = r[k][1];
    }
    return y;
}

template <int N>
double blendOne(const StepModel& pre, const StepModel& cur, double* row, double u, double f) {
    return Step<N, double>::blend(pre, cur, row, row[kMaxStates] + u, u, f);
}

template <int N>
Pair blendTwo(const StepModel& pre, const StepModel& cur, double* row0, double* row1, Pair u, double f) {
    Pair r[N > 0 ? N : 1];
    for (int k = 0; k < N; ++k) r[k] = Pair{row0[k], row1[k]};
    // The fraction is common to both channels, so it is spread over both lanes.
    const Pair y = Step<N, Pair>::blend(pre, cur, r, Pair{row0[kMaxStates], row1[kMaxStates]} + u, u, Pair{f, f});
    for (int k = 0; k < N; ++k) {
        row0[k] = r[k][0];
        row1[k] = r[k][1];
    }
    return y;
}

#if defined(__x86_64__)
// Where the processor has AVX, a 256-bit register holds two states of both channels, so one
// multiply and one add serve four lanes. Each lane still does exactly the multiplies and adds of
// the one-channel step, in the same order (AVX without FMA: nothing is fused), so the output is
// the same to the bit; only the number of instructions changes. Chosen once at start-up.
using Quad = double __attribute__((vector_size(32)));

__attribute__((target("avx"))) inline Quad loadQuad(const Pair* p) {
    Quad q;
    // Copying bytes instead of dereferencing a Quad pointer avoids a 32-byte alignment
    // requirement; an array of Pair guarantees just 16.
    __builtin_memcpy(&q, p, sizeof q);
    return q;
}

// States 2q and 2q + 1 in one register: their coefficients lie side by side (see coefIndex), and
// a state count that is odd pairs its last state with zero coefficients whose result is dropped.
template <int N>
__attribute__((target("avx"))) inline void wideStates(const StepModel& m, const Pair* r, Pair s, Pair* v) {
    Quad rq[N > 0 ? N : 1];
    // Old state k is repeated as (row0, row1, row0, row1), to meet coefficients laid out as
    // (A_2q,k twice, A_2q+1,k twice). Lanes 0 and 1 therefore build state 2q and lanes 2 and 3
    // build state 2q + 1.
    for (int k = 0; k < N; ++k) rq[k] = Quad{r[k][0], r[k][1], r[k][0], r[k][1]};
    const Quad sq = {s[0], s[1], s[0], s[1]};
    for (int q = 0; 2 * q < N; ++q) {
        const Pair* a = m.a + QuarnelEngine::coefIndex(N, 2 * q, 0);
        // With N odd, the last pass also reads b[N] and the padding row of a. Both lie inside the
        // arrays because kMaxStates is even, and load has zeroed them.
        Quad sum = loadQuad(m.b + 2 * q) * sq;
        for (int k = 0; k < N; ++k) sum += loadQuad(a + 2 * k) * rq[k];
        v[2 * q] = Pair{sum[0], sum[1]};
        // For N = 3 the pass q = 1 computes states 2 and 3; state 3 does not exist, and v has no
        // room for it.
        if (2 * q + 1 < N) v[2 * q + 1] = Pair{sum[2], sum[3]};
    }
}

// Wide counterpart of stepTwo with the same signature, so either can fill the same table. It
// contains AVX instructions and may be reached only after wideStepsAvailable has returned true.
template <int N>
__attribute__((target("avx"))) Pair stepTwoWide(const StepModel& m, double* row0, double* row1, Pair u) {
    Pair r[N > 0 ? N : 1];
    for (int k = 0; k < N; ++k) r[k] = Pair{row0[k], row1[k]};
    Pair v[N > 0 ? N : 1];
    wideStates<N>(m, r, Pair{row0[kMaxStates], row1[kMaxStates]} + u, v);
    Pair y = m.d * u;
    // The output sum stays in 128-bit pairs and in order of j, as in Step::run; adding states two
    // at a time would change the rounding.
    for (int j = 0; j < N; ++j) y += m.c[j] * v[j];
    for (int j = 0; j < N; ++j) {
        row0[j] = v[j][0];
        row1[j] = v[j][1];
    }
    return y;
}

template <int N>
__attribute__((target("avx"))) Pair blendTwoWide(const StepModel& pre, const StepModel& cur, double* row0,
                                                 double* row1, Pair u, double fraction) {
    Pair r[N > 0 ? N : 1];
    for (int k = 0; k < N; ++k) r[k] = Pair{row0[k], row1[k]};
    const Pair s = Pair{row0[kMaxStates], row1[kMaxStates]} + u;
    const Pair f = {fraction, fraction};
    Pair vPre[N > 0 ? N : 1];
    Pair vCur[N > 0 ? N : 1];
    // Both models start from the gathered copy r, so the rows can be overwritten in the loop below
    // without disturbing either result.
    wideStates<N>(pre, r, s, vPre);
    wideStates<N>(cur, r, s, vCur);
    Pair y = (pre.d + f * (cur.d - pre.d)) * u;
    for (int j = 0; j < N; ++j) {
        const Pair v = vPre[j] + f * (vCur[j] - vPre[j]);
        y += (pre.c[j] + f * (cur.c[j] - pre.c[j])) * v;
        row0[j] = v[0];
        row1[j] = v[1];
    }
    return y;
}

bool wideStepsAvailable() {
    // This runs while namespace-scope constants are being initialised, so the processor data is
    // set up explicitly before it is queried.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}
#endif

// One entry per state count 0 to 16.
template <int... N>
constexpr auto stepOneTable(std::integer_sequence<int, N...>) { return std::array{&stepOne<N>...}; }
template <int... N>
constexpr auto stepTwoTable(std::integer_sequence<int, N...>) { return std::array{&stepTwo<N>...}; }
template <int... N>
constexpr auto blendOneTable(std::integer_sequence<int, N...>) { return std::array{&blendOne<N>...}; }
template <int... N>
constexpr auto blendTwoTable(std::integer_sequence<int, N...>) { return std::array{&blendTwo<N>...}; }

using Counts = std::make_integer_sequence<int, kMaxStates + 1>;
// The position in the table equals the state count, so lookup needs no offset: entry 0 handles a
// purely resistive circuit and entry kMaxStates the largest one.
constexpr auto kStepOne = stepOneTable(Counts{});
constexpr auto kBlendOne = blendOneTable(Counts{});

#if defined(__x86_64__)
template <int... N>
constexpr auto stepTwoWideTable(std::integer_sequence<int, N...>) { return std::array{&stepTwoWide<N>...}; }
template <int... N>
constexpr auto blendTwoWideTable(std::integer_sequence<int, N...>) { return std::array{&blendTwoWide<N>...}; }
// Must stay above the two tables below: dynamic initialisation within a source file follows the
// order of definition, and they read this flag.
const bool kWide = wideStepsAvailable();
const auto kStepTwo = kWide ? stepTwoWideTable(Counts{}) : stepTwoTable(Counts{});
const auto kBlendTwo = kWide ? blendTwoWideTable(Counts{}) : blendTwoTable(Counts{});
#else
constexpr auto kStepTwo = stepTwoTable(Counts{});
constexpr auto kBlendTwo = blendTwoTable(Counts{});
#endif

}  // namespace

QuarnelEngine::QuarnelEngine()
    : workspace(std::make_unique<Workspace>()), fixedModel(std::make_unique<FixedModel>()) {
    // Null is what marks a retire slot as free, both for retire and for the search in
    // takeIncoming.
    for (auto& slot : retired) slot.store(nullptr);
    for (auto& p : submittedPositions) p.store(0);
    for (auto& t : potTargets) t.store(0.0);
}

// A structure is owned by the incoming slot, by current or by a retire slot, and the three are
// released in turn. Because current is deleted without synchronisation, audio processing must have
// ended before this runs.
QuarnelEngine::~QuarnelEngine() {
    delete incoming.exchange(nullptr);
    delete current;
    current = nullptr;
    collectRetired();
}

void QuarnelEngine::prepare(double fs, int numChannels) {
    sampleRate = fs;
    channels = numChannels >= 2 ? 2 : 1;
    // Aims at a similar internal rate for the usual host rates: 48000 Hz gets two stages (4x) and
    // 96000 Hz one stage (2x), both reaching 192000 Hz, while 192000 Hz runs directly.
    stages = fs <= 50000.0 ? 2 : (fs <= 100000.0 ? 1 : 0);
    factor = 1 << stages;

    // The width is the distance from 20 kHz, as a fraction of the stage's higher rate, to the
    // half-band centre at 0.25. At 48000 Hz that gives 0.25 − 20000/96000 ≈ 0.042 here and about
    // 0.146 for the inner stage, which runs twice as fast and can be less steep.
    const double outer = clampTransition(0.25 - 20000.0 / (2.0 * fs));
    const double inner = clampTransition(0.25 - 20000.0 / (4.0 * fs));
    for (int ch = 0; ch < 2; ++ch) {
        filters[kUpOuter][ch].design(outer, kAttenuationDb);
        filters[kDownOuter][ch].design(outer, kAttenuationDb);
        filters[kUpInner][ch].design(inner, kAttenuationDb);
        filters[kDownInner][ch].design(inner, kAttenuationDb);
    }

    // Latency: the group delay at 1 kHz of the resampling chain alone, measured on copies so the
    // running filters keep their designs untouched.
    qdsp::HalfbandIIR upOuter = filters[kUpOuter][0];
    qdsp::HalfbandIIR upInner = filters[kUpInner][0];
    qdsp::HalfbandIIR downInner = filters[kDownInner][0];
    qdsp::HalfbandIIR downOuter = filters[kDownOuter][0];
    // The copies bring along whatever state the originals held, and leftovers from earlier audio
    // would be added to the impulse response.
    upOuter.reset();
    upInner.reset();
    downInner.reset();
    downOuter.reset();
    std::vector<double> h(kImpulseLength);
    for (int n = 0; n < kImpulseLength; ++n) {
        const double x = n == 0 ? 1.0 : 0.0;
        if (stages == 0) {
            h[n] = x;
        } else if (stages == 1) {
            double a = 0.0, b = 0.0;
            upOuter.up(x, a, b);
            h[n] = downOuter.down(a, b);
        } else {
            double a = 0.0, b = 0.0, u0 = 0.0, u1 = 0.0, u2 = 0.0, u3 = 0.0;
            upOuter.up(x, a, b);
            // The inner stages run twice per host sample, first for a and then for b. They carry
            // state, so this order must match the one in processWet or the measured delay would
            // belong to another chain.
            upInner.up(a, u0, u1);
            upInner.up(b, u2, u3);
            const double p = downInner.down(u0, u1);
            const double q = downInner.down(u2, u3);
            h[n] = downOuter.down(p, q);
        }
    }
    // Evaluates the frequency response of h at f Hz by a direct Fourier sum.
    auto at = [&](double f) {
        std::complex<double> sum = 0.0;
        for (int n = 0; n < kImpulseLength; ++n) {
            sum += h[n] * std::polar(1.0, -2.0 * std::numbers::pi * f * n / fs);
        }
        return sum;
    };
    // Dividing the responses 2 Hz apart yields the phase difference directly, with no unwrapping
    // of the two separate phases.
    const std::complex<double> ratio = at(1001.0) / at(999.0);
    const double dphi = std::atan2(ratio.imag(), ratio.real());
    // Group delay is −dphi/(2π·2 Hz) seconds, times fs for samples. A 5-sample delay at 48000 Hz
    // gives dphi ≈ −0.001309, and 0.001309 · 48000/(4π) = 5.
    const long measured = std::lround(-dphi * fs / (4.0 * std::numbers::pi));
    latency = measured < 0 ? 0 : static_cast<int>(measured);

    // One-pole coefficient for a 15 ms time constant, applied once per sub-block; the 32 has to
    // equal kSubBlock. At 48000 Hz it is 1 − exp(−32/720) ≈ 0.0435.
    smoothing = 1.0 - std::exp(-32.0 / (0.015 * fs));
    // Counted in oversampled steps, whereas rampStep is per host sample. At 48000 Hz both last 20
    // ms: 3840 steps at 4x, and 960 host samples.
    xfadeLen = std::max(1, static_cast<int>(std::lround(factor * 0.02 * fs)));
    rampStep = 1.0 / (0.02 * fs);
    for (auto& line : dry) line.assign(static_cast<std::size_t>(latency) + 1, 0.0f);
    // Comes last because reset rebuilds the model from factor and sampleRate and clears the dry
    // lines sized just above.
    reset();
}

void QuarnelEngine::reset() {
    for (int ch = 0; ch < 2; ++ch) {
        std::fill(std::begin(states[ch]), std::end(states[ch]), 0.0);
        std::fill(std::begin(prevStates[ch]), std::end(prevStates[ch]), 0.0);
        for (auto& kind : filters) kind[ch].reset();
        std::fill(dry[ch].begin(), dry[ch].end(), 0.0f);
    }
    writeIdx = 0;
    crossfading = false;
    xfadePos = 0;
    interpolating = false;
    subPos = 0;
    for (int i = 0; i < kKnobSlots; ++i) {
        // Knobs jump to their targets without a glide. This must precede reassemble, which builds
        // the model from smoothed.
        stage1[i] = smoothed[i] = potTargets[i].load();
    }
    gainNow = gainPrev = std::pow(10.0, gainDb.load() / 20.0);
    // Starts the dry/wet ramp at its resting place, 1 for dry and 0 for wet, so no fade is heard
    // after a reset.
    ramp = (bypass.load() || current == nullptr) ? 1.0 : 0.0;
    if (current != nullptr) reassemble();
}

void QuarnelEngine::reassemble() {
    if (current == nullptr) return;
    assembleCurrent();
}

void QuarnelEngine::assembleCurrent() {
    // Assembly goes into a separate scratch model because a failure can leave it partly written.
    // The playing model then becomes a default-constructed one instead of a mixture.
    if (baselineAssemble(*current, smoothed, *workspace, *fixedModel)) {
        baselineDiscretize(*fixedModel, factor * sampleRate, model);
    } else {
        model = FixedModel{};
    }
    // Recorded after a failure too, so beginSubBlock does not retry the same knob positions on
    // each sub-block.
    lastAssembled = smoothed;
    load(model, stepCurrent);
}

void QuarnelEngine::submit(std::unique_ptr<Structure> structure) {
    if (!structure) return;
    // Positions first: whoever sees the structure must also see what it was built for.
    for (int i = 0; i < kSwitchSlots; ++i) submittedPositions[i].store(structure->switchPositions[i]);
    // A structure still waiting is replaced and freed here, on the submitting thread, so of
    // several quick submissions the audio thread sees just the newest.
    delete incoming.exchange(structure.release());
}

std::array<int, kSwitchSlots> QuarnelEngine::latestPositions() const {
    std::array<int, kSwitchSlots> positions{};
    for (int i = 0; i < kSwitchSlots; ++i) positions[i] = submittedPositions[i].load();
    return positions;
}

void QuarnelEngine::collectRetired() {
    for (auto& slot : retired) delete slot.exchange(nullptr);
}

void QuarnelEngine::retire(Structure* structure) {
    if (structure == nullptr) return;
    for (auto& slot : retired) {
        // Must be set to null again for each slot, since a failed compare-exchange overwrites it
        // with the pointer found there.
        Structure* expected = nullptr;
        if (slot.compare_exchange_strong(expected, structure)) return;
    }
}

void QuarnelEngine::takeIncoming() {
    if (incoming.load() == nullptr) return;
    auto hasFreeSlot = [this] {
        for (auto& slot : retired) {
            if (slot.load() == nullptr) return true;
        }
        return false;
    };
    // A free slot is secured before anything is taken, because the swap below has one structure to
    // dispose of. If there is none, the incoming structure stays where it is and is tried again at
    // the next sub-block.
    if (!hasFreeSlot()) {
        if (!offlineRendering.load()) return;
        collectRetired();
    }
    // Takes whatever is in the slot now, which may be newer than what the first load saw.
    Structure* incomingStructure = incoming.exchange(nullptr);
    if (incomingStructure == nullptr) return;
    if (!incomingStructure->ok) {
        // A rejected structure goes through the retire slots as well, so freeing it is left to
        // another thread; the current circuit plays on.
        retire(incomingStructure);
        return;
    }

    interpolating = false;
    // The outgoing model and its states are saved before current changes, so it can keep running
    // for the crossfade. A fade already in progress is cut short: its older model is overwritten
    // here.
    previousModel = model;
    stepPrevious = stepCurrent;
    std::copy(&states[0][0], &states[0][0] + 2 * kRowSize, &prevStates[0][0]);

    Structure* old = current;
    current = incomingStructure;
    // From here on another thread may free old at any moment, so the code below merely compares
    // the pointer with null.
    retire(old);
    assembleCurrent();

    // Capacitor and inductor states carry over by element id, so a switch that leaves most of
    // the circuit alone does not restart its filters from zero.
    for (int ch = 0; ch < 2; ++ch) {
        double* row = states[ch];
        std::fill(row, row + kRowSize, 0.0);
        // Both models hear the same signal, so the previous input remains valid for the new one
        // and the first trapezoidal step has no jump.
        row[kMaxStates] = prevStates[ch][kMaxStates];
        if (model.n > 0 && previousModel.n > 0) {
            for (int i = 0; i < model.n; ++i) {
                for (int j = 0; j < previousModel.n; ++j) {
                    if (previousModel.ids[j] == model.ids[i]) {
                        row[i] = prevStates[ch][j];
                        break;
                    }
                }
            }
        }
    }
    // The first structure has nothing to fade from; the dry/wet ramp brings it in instead.
    crossfading = old != nullptr;
    xfadePos = 0;
}

void QuarnelEngine::beginSubBlock() {
    takeIncoming();
    gainPrev = gainNow;
    gainNow = std::pow(10.0, gainDb.load() / 20.0);
    for (int i = 0; i < kKnobSlots; ++i) {
        const double t = potTargets[i].load();
        // Two one-pole filters in series: the second follows the output of the first, so the knob
        // starts moving gently rather than with a sudden slope.
        stage1[i] += (t - stage1[i]) * smoothing;
        smoothed[i] += (stage1[i] - smoothed[i]) * smoothing;
        // The approach is exponential, so once both stages are within 1e-9 they are set to the
        // target and the movement ends.
        if (std::fabs(t - smoothed[i]) < 1e-9 && std::fabs(t - stage1[i]) < 1e-9) {
            stage1[i] = t;
            smoothed[i] = t;
        }
    }
    interpolating = false;
    if (current == nullptr) return;

    double moved = 0.0;
    for (int i = 0; i < kKnobSlots; ++i) moved = std::max(moved, std::fabs(smoothed[i] - lastAssembled[i]));
    // Compared with the positions last assembled, not with the previous sub-block, so slow moves
    // add up: at 4e-8 per sub-block the third one reaches 1.2e-7 and triggers a rebuild.
    if (moved > 1e-7) {
        preChangeModel = model;
        stepPreChange = stepCurrent;
        assembleCurrent();
        // Blending pairs states by index and needs equal counts. If they differ, for instance
        // after a failed assembly, the new model takes effect at once.
        interpolating = preChangeModel.n == model.n;
    }
}

void QuarnelEngine::load(const FixedModel& from, StepModel& to) {
    const int n = std::clamp(from.n, 0, kMaxStates);
    to = StepModel{};  // the unused lanes of an odd state count must hold zeros
    to.n = n;
    for (int j = 0; j < n; ++j) {
        for (int k = 0; k < n; ++k) {
            const double a = from.A[std::size_t(j * kMaxStates + k)];
            // Repacks from a fixed row stride of kMaxStates to the tight paired layout. For n = 2
            // the order becomes A00, A10, A01, A11.
            to.a[coefIndex(n, j, k)] = Pair{a, a};
        }
        to.b[j] = Pair{from.B[std::size_t(j)], from.B[std::size_t(j)]};
        to.c[j] = Pair{from.C[std::size_t(j)], from.C[std::size_t(j)]};
    }
    to.d = Pair{from.D, from.D};
}

double QuarnelEngine::step(const StepModel& m, double* row, double u) {
    // No range check: load has clamped n to the table's range.
    return kStepOne[std::size_t(m.n)](m, row, u);
}

void QuarnelEngine::stepStereo(const StepModel& m, double* row0, double* row1, Pair u, Pair& y) {
    y = kStepTwo[std::size_t(m.n)](m, row0, row1, u);
}

double QuarnelEngine::stepInterpolated(const StepModel& pre, const StepModel& cur, double* row, double u,
                                       double f) {
    // The count of cur selects the function for both models, so pre must have the same n; the
    // interpolating flag guarantees this for the calls in this class.
    return kBlendOne[std::size_t(cur.n)](pre, cur, row, u, f);
}

void QuarnelEngine::stepInterpolatedStereo(const StepModel& pre, const StepModel& cur, double* row0,
                                           double* row1, Pair u, double f, Pair& y) {
    y = kBlendTwo[std::size_t(cur.n)](pre, cur, row0, row1, u, f);
}

void QuarnelEngine::processWet(int channel, double x, double& out) {
    double u[4] = {x, 0.0, 0.0, 0.0};
    if (stages == 1) {
        filters[kUpOuter][channel].up(x, u[0], u[1]);
    } else if (stages == 2) {
        double a = 0.0, b = 0.0;
        filters[kUpOuter][channel].up(x, a, b);
        filters[kUpInner][channel].up(a, u[0], u[1]);
        filters[kUpInner][channel].up(b, u[2], u[3]);
    }

    double* row = states[channel];
    double* prevRow = prevStates[channel];
    const double span = double(kSubBlock * factor);
    for (int i = 0; i < factor; ++i) {
        const double in = u[i];
        // The fraction grows by one step per oversampled sample. At 4x it runs from 1/128 to (31·4
        // + 3 + 1)/128 = 1, so the sub-block ends exactly on the new model and the next can use it
        // plainly.
        double y = interpolating
                       ? stepInterpolated(stepPreChange, stepCurrent, row, in, (subPos * factor + i + 1) / span)
                       : step(stepCurrent, row, in);
        row[kMaxStates] = in;
        if (crossfading) {
            // The outgoing model gets the same input but advances on its own row, with its
            // coefficients fixed as they were at the switch.
            const double yOld = step(stepPrevious, prevRow, in);
            prevRow[kMaxStates] = in;
            const double w = std::min(1.0, double(xfadePos + i + 1) / double(xfadeLen));
            // Smoothstep flattens both ends of the fade: w = 0.25 gives 0.15625 and w = 0.5 gives
            // 0.5.
            const double sm = w * w * (3.0 - 2.0 * w);
            y = sm * y + (1.0 - sm) * yOld;
        }
        u[i] = y;
    }

    if (stages == 0) {
        out = u[0];
    } else if (stages == 1) {
        out = filters[kDownOuter][channel].down(u[0], u[1]);
    } else {
        // The inner filter takes the samples in time order, in two pairs, before the outer one
        // joins the halves.
        const double p = filters[kDownInner][channel].down(u[0], u[1]);
        const double q = filters[kDownInner][channel].down(u[2], u[3]);
        out = filters[kDownOuter][channel].down(p, q);
    }
}

void QuarnelEngine::processWetStereo(double x0, double x1, double& out0, double& out1) {
    double u[2][4] = {{x0, 0.0, 0.0, 0.0}, {x1, 0.0, 0.0, 0.0}};
    for (int ch = 0; ch < 2; ++ch) {
        if (stages == 1) {
            filters[kUpOuter][ch].up(u[ch][0], u[ch][0], u[ch][1]);
        } else if (stages == 2) {
            double a = 0.0, b = 0.0;
            filters[kUpOuter][ch].up(u[ch][0], a, b);
            filters[kUpInner][ch].up(a, u[ch][0], u[ch][1]);
            filters[kUpInner][ch].up(b, u[ch][2], u[ch][3]);
        }
    }

    const double span = double(kSubBlock * factor);
    for (int i = 0; i < factor; ++i) {
        // Turns the per-channel buffers into one pair per time step; lane 0 is channel 0
        // throughout.
        const Pair in = {u[0][i], u[1][i]};
        Pair y;
        if (interpolating) {
            stepInterpolatedStereo(stepPreChange, stepCurrent, states[0], states[1], in,
                                   (subPos * factor + i + 1) / span, y);
        } else {
            stepStereo(stepCurrent, states[0], states[1], in, y);
        }
        // Stored after the step, which still needed the earlier input, and before the next one,
        // which will read this value.
        states[0][kMaxStates] = in[0];
        states[1][kMaxStates] = in[1];
        if (crossfading) {
            Pair yOld;
            stepStereo(stepPrevious, prevStates[0], prevStates[1], in, yOld);
            prevStates[0][kMaxStates] = in[0];
            prevStates[1][kMaxStates] = in[1];
            const double w = std::min(1.0, double(xfadePos + i + 1) / double(xfadeLen));
            const double sm = w * w * (3.0 - 2.0 * w);
            y = sm * y + (1.0 - sm) * yOld;
        }
        u[0][i] = y[0];
        u[1][i] = y[1];
    }

    double* out[2] = {&out0, &out1};
    for (int ch = 0; ch < 2; ++ch) {
        if (stages == 0) {
            *out[ch] = u[ch][0];
        } else if (stages == 1) {
            *out[ch] = filters[kDownOuter][ch].down(u[ch][0], u[ch][1]);
        } else {
            const double p = filters[kDownInner][ch].down(u[ch][0], u[ch][1]);
            const double q = filters[kDownInner][ch].down(u[ch][2], u[ch][3]);
            *out[ch] = filters[kDownOuter][ch].down(p, q);
        }
    }
}

void QuarnelEngine::process(float* const* channelData, int numChannels, int numSamples) {
    // Before `prepare` there is no dry line to read: leave the block as the host gave it.
    if (numSamples <= 0 || channelData == nullptr || dry[0].empty() || dry[1].empty()) return;
    // Channels beyond those prepared are left untouched. With none to process, the loop still
    // advances ramps, knobs and positions.
    const int processed = std::clamp(std::min(channels, numChannels), 0, 2);
    const int length = latency + 1;
    bool nonFinite = false;

    for (int s = 0; s < numSamples; ++s) {
        // The position survives between calls, so sub-blocks do not depend on the host's block
        // size: after a 48-sample block, subPos stands at 16.
        if (subPos == 0) beginSubBlock();
        // Glides linearly over the sub-block, from 1/32 of the way at subPos 0 to exactly gainNow
        // at subPos 31.
        const double g = gainPrev + (gainNow - gainPrev) * (subPos + 1) / double(kSubBlock);

        const double target = (bypass.load() || current == nullptr) ? 1.0 : 0.0;
        if (target > ramp) {
            // Moves by at most rampStep and stops on the target, so the ramp stays within 0 and 1.
            ramp = ramp + rampStep < target ? ramp + rampStep : target;
        } else {
            ramp = ramp - rampStep > target ? ramp - rampStep : target;
        }

        if (processed > 0) {
            // (writeIdx + length − latency) mod length, without a division per sample.
            const int readIdx = writeIdx + 1 < length ? writeIdx + 1 : writeIdx + 1 - length;
            const double sm = ramp * ramp * (3.0 - 2.0 * ramp);
            double wet[2] = {0.0, 0.0};
            // The circuit runs during bypass too, which keeps its states and filters current for
            // the return. Both wet samples are computed before the loop below overwrites the
            // input.
            if (current != nullptr) {
                if (processed == 2) {
                    processWetStereo(channelData[0][s], channelData[1][s], wet[0], wet[1]);
                } else {
                    processWet(0, double(channelData[0][s]), wet[0]);
                }
            }
            for (int c = 0; c < processed; ++c) {
                float* samples = channelData[c];
                const float x = samples[s];
                // Written before the read because with zero latency the line has a single slot and
                // both indices point at it.
                dry[c][writeIdx] = x;
                const double d = dry[c][readIdx];
                const double y = sm * d + (1.0 - sm) * wet[c] * g;
                // Tested after the conversion: a finite double beyond the float range would
                // otherwise reach the host as an infinity.
                const float written = static_cast<float>(y);
                samples[s] = written;
                if (!std::isfinite(written)) nonFinite = true;
            }
        }

        if (crossfading) {
            // Advanced once per host sample, after the channels have been processed, so they share
            // the same fade weights.
            xfadePos += factor;
            if (xfadePos >= xfadeLen) crossfading = false;
        }
        writeIdx = writeIdx + 1 < length ? writeIdx + 1 : 0;
        subPos = subPos + 1 < kSubBlock ? subPos + 1 : 0;
    }

    if (nonFinite) {
        // The whole block is muted, including samples computed before the bad one.
        for (int c = 0; c < processed; ++c) std::fill(channelData[c], channelData[c] + numSamples, 0.0f);
        silence();
    }
}

void QuarnelEngine::silence() {
    // After a non-finite block: the next block starts from silence. Models, knobs, gains and
    // ramps stay, so a circuit that blew up on one bad input sample plays on from clean states.
    for (int ch = 0; ch < 2; ++ch) {
        std::fill(std::begin(states[ch]), std::end(states[ch]), 0.0);
        std::fill(std::begin(prevStates[ch]), std::end(prevStates[ch]), 0.0);
        for (auto& kind : filters) kind[ch].reset();
        std::fill(dry[ch].begin(), dry[ch].end(), 0.0f);
    }
    // The outgoing model's states have just been cleared, so the fade is dropped and the current
    // model carries on alone.
    crossfading = false;
}

}  // namespace qrn::baseline
