#include "sim/engine.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <type_traits>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace qrn {

namespace {

constexpr int kImpulseLength = 4096;
constexpr double kAttenuationDb = 80.0;
// A hand-over from one structure to the next, and the bypass's move between wet and dry, each
// last this long: short enough to follow a click on a switch, long enough not to click.
constexpr double kCrossfadeSeconds = 0.02;
constexpr double kBypassRampSeconds = 0.02;
// The smoothed knobs must have moved this far since the last assembly for a sub-block to
// assemble again; below it the change would not show in the output.
constexpr double kReassemblyDistance = 1e-7;

double clampTransition(double t) { return std::clamp(t, 0.01, 0.24); }

using Pair = QuarnelEngine::Pair;
using StepModel = QuarnelEngine::StepModel;

// The model step for a state count N known at compile time, so that every loop has a fixed length
// and unrolls, on the rows of both channels (lane c = channel c; see QuarnelEngine::rows).
// v_j = B_j·(u_prev + u) + Σ_k A_jk·r_k, the A terms added in order of k; y = D·u + Σ_j C_j·v_j.
// The new states are kept apart until all are formed, then replace the old ones; u becomes the
// row's last input.
template <int N>
struct Step {
    static void states(const StepModel& m, const Pair* r, Pair s, Pair* v)
    {
        for (int j = 0; j < N; ++j) {
            const Pair* a = m.a + QuarnelEngine::coefIndex(N, j, 0);
            Pair sum = m.b[j] * s;
            for (int k = 0; k < N; ++k) sum += a[2 * k] * r[k];
            v[j] = sum;
        }
    }

    static Pair run(const StepModel& m, Pair* r, Pair u)
    {
        Pair v[N > 0 ? N : 1];
        states(m, r, r[kMaxStates] + u, v);
        Pair y = m.d * u;
        for (int j = 0; j < N; ++j) y += m.c[j] * v[j];
        for (int j = 0; j < N; ++j) r[j] = v[j];
        r[kMaxStates] = u;
        return y;
    }

    // Interpolated coefficients: v_j = v_pre + F·(v_cur − v_pre), both formed on the same old row;
    // y = (D_pre + F·(D_cur − D_pre))·u + Σ_j (C_pre,j + F·(C_cur,j − C_pre,j))·v_j.
    static Pair blend(const StepModel& pre, const StepModel& cur, Pair* r, Pair u, double fraction)
    {
        const Pair f = {fraction, fraction};
        const Pair s = r[kMaxStates] + u;
        Pair vPre[N > 0 ? N : 1];
        Pair vCur[N > 0 ? N : 1];
        states(pre, r, s, vPre);
        states(cur, r, s, vCur);
        Pair y = (pre.d + f * (cur.d - pre.d)) * u;
        for (int j = 0; j < N; ++j) {
            const Pair v = vPre[j] + f * (vCur[j] - vPre[j]);
            y += (pre.c[j] + f * (cur.c[j] - pre.c[j])) * v;
            r[j] = v;
        }
        r[kMaxStates] = u;
        return y;
    }
};

#if defined(__x86_64__)
// Where the processor has AVX2 and FMA, one 256-bit register holds states 2q and 2q + 1 of both
// channels, which is also how they lie in the rows: the new states are stored back as they come
// out, without shuffling. Each multiply-add is fused (one rounding instead of two); the terms are
// still summed in the order of the definition, and every lane does the same operations, so both
// channels of a stereo run equal a mono run to the bit. A state count that is odd pairs its last
// state with zero coefficients; the lane that this gives is written to the unused row element N.
// The loop over k is the outer one: each old state is broadcast once and feeds the N/2
// independent sums, whose coefficients come straight from memory.
template <int N>
struct FusedStep {
    static constexpr int kQuads = (N + 1) / 2;

    __attribute__((target("avx2,fma"))) static __m256d quad(const Pair* p)
    {
        return _mm256_loadu_pd(reinterpret_cast<const double*>(p));
    }
    __attribute__((target("avx2,fma"))) static __m256d both(Pair p)
    {
        const __m128d h = reinterpret_cast<const __m128d&>(p);
        return _mm256_set_m128d(h, h);
    }
    __attribute__((target("avx2,fma"))) static Pair halves(__m256d y)
    {
        const __m128d sum = _mm_add_pd(_mm256_castpd256_pd128(y), _mm256_extractf128_pd(y, 1));
        return reinterpret_cast<const Pair&>(sum);
    }

    __attribute__((target("avx2,fma"))) static void states(const StepModel& m, const Pair* r, __m256d s, __m256d* v)
    {
        // Fully unrolled, so that the sums stay in registers: a loop kept rolled would hold them
        // in stack slots, and every multiply-add would wait for a store and a reload.
#pragma GCC unroll 16
        for (int q = 0; q < kQuads; ++q) v[q] = _mm256_mul_pd(quad(m.b + 2 * q), s);
#pragma GCC unroll 16
        for (int k = 0; k < N; ++k) {
            const __m256d rk = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(r + k));
#pragma GCC unroll 16
            for (int q = 0; q < kQuads; ++q) v[q] = _mm256_fmadd_pd(quad(m.a + q * 2 * N + 2 * k), rk, v[q]);
        }
    }

    // The states of both models on the same row, four of each model's sums at a time over all k:
    // each old state is broadcast once per group for both models, and the eight sums of a group
    // stay in registers (all sixteen of both models would not fit).
    __attribute__((target("avx2,fma"))) static void statesOfBoth(const StepModel& pre, const StepModel& cur,
                                                                 const Pair* r, __m256d s, __m256d* vPre, __m256d* vCur)
    {
        constexpr int kGroup = 4;
#pragma GCC unroll 2
        for (int g = 0; g < kQuads; g += kGroup) {
#pragma GCC unroll 4
            for (int i = 0; i < kGroup; ++i) {
                const int q = g + i;
                if (q >= kQuads)
                    break;
                vPre[q] = _mm256_mul_pd(quad(pre.b + 2 * q), s);
                vCur[q] = _mm256_mul_pd(quad(cur.b + 2 * q), s);
            }
#pragma GCC unroll 16
            for (int k = 0; k < N; ++k) {
                const __m256d rk = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(r + k));
#pragma GCC unroll 4
                for (int i = 0; i < kGroup; ++i) {
                    const int q = g + i;
                    if (q >= kQuads)
                        break;
                    vPre[q] = _mm256_fmadd_pd(quad(pre.a + q * 2 * N + 2 * k), rk, vPre[q]);
                    vCur[q] = _mm256_fmadd_pd(quad(cur.a + q * 2 * N + 2 * k), rk, vCur[q]);
                }
            }
        }
    }

    __attribute__((target("avx2,fma"))) static Pair run(const StepModel& m, Pair* r, Pair u)
    {
        if constexpr (N == 0) {
            r[kMaxStates] = u;
            return m.d * u;
        } else {
            __m256d v[kQuads];
            states(m, r, both(r[kMaxStates] + u), v);
            __m256d y = _mm256_mul_pd(quad(m.c), v[0]);
#pragma GCC unroll 16
            for (int q = 1; q < kQuads; ++q) y = _mm256_fmadd_pd(quad(m.c + 2 * q), v[q], y);
#pragma GCC unroll 16
            for (int q = 0; q < kQuads; ++q) _mm256_storeu_pd(reinterpret_cast<double*>(r + 2 * q), v[q]);
            r[kMaxStates] = u;
            const __m128d du = _mm_mul_pd(reinterpret_cast<const __m128d&>(m.d), reinterpret_cast<const __m128d&>(u));
            const Pair sum = halves(y);
            const __m128d out = _mm_add_pd(du, reinterpret_cast<const __m128d&>(sum));
            return reinterpret_cast<const Pair&>(out);
        }
    }

    __attribute__((target("avx2,fma"))) static Pair blend(const StepModel& pre, const StepModel& cur, Pair* r, Pair u,
                                                          double fraction)
    {
        const __m128d f2 = _mm_set1_pd(fraction);
        const __m128d dPre = reinterpret_cast<const __m128d&>(pre.d);
        const __m128d dCur = reinterpret_cast<const __m128d&>(cur.d);
        const __m128d d = _mm_fmadd_pd(f2, _mm_sub_pd(dCur, dPre), dPre);
        const __m128d du = _mm_mul_pd(d, reinterpret_cast<const __m128d&>(u));
        if constexpr (N == 0) {
            r[kMaxStates] = u;
            return reinterpret_cast<const Pair&>(du);
        } else {
            const __m256d f = _mm256_set1_pd(fraction);
            const __m256d s = both(r[kMaxStates] + u);
            __m256d vPre[kQuads];
            __m256d vCur[kQuads];
            statesOfBoth(pre, cur, r, s, vPre, vCur);
            __m256d y = _mm256_setzero_pd();
#pragma GCC unroll 16
            for (int q = 0; q < kQuads; ++q) {
                const __m256d v = _mm256_fmadd_pd(f, _mm256_sub_pd(vCur[q], vPre[q]), vPre[q]);
                const __m256d cPre = quad(pre.c + 2 * q);
                const __m256d c = _mm256_fmadd_pd(f, _mm256_sub_pd(quad(cur.c + 2 * q), cPre), cPre);
                y = _mm256_fmadd_pd(c, v, y);
                _mm256_storeu_pd(reinterpret_cast<double*>(r + 2 * q), v);
            }
            r[kMaxStates] = u;
            const Pair sum = halves(y);
            const __m128d out = _mm_add_pd(du, reinterpret_cast<const __m128d&>(sum));
            return reinterpret_cast<const Pair&>(out);
        }
    }
};

bool fusedStepsAvailable()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}
#endif

using StepFn = Pair (*)(const StepModel&, Pair*, Pair);
using BlendFn = Pair (*)(const StepModel&, const StepModel&, Pair*, Pair, double);

// One entry per state count 0 to 16.
template <int... N>
constexpr std::array<StepFn, sizeof...(N)> stepTable(std::integer_sequence<int, N...>)
{
    return {&Step<N>::run...};
}
template <int... N>
constexpr std::array<BlendFn, sizeof...(N)> blendTable(std::integer_sequence<int, N...>)
{
    return {&Step<N>::blend...};
}

using Counts = std::make_integer_sequence<int, kMaxStates + 1>;

#if defined(__x86_64__)
template <int... N>
constexpr std::array<StepFn, sizeof...(N)> fusedStepTable(std::integer_sequence<int, N...>)
{
    return {&FusedStep<N>::run...};
}
template <int... N>
constexpr std::array<BlendFn, sizeof...(N)> fusedBlendTable(std::integer_sequence<int, N...>)
{
    return {&FusedStep<N>::blend...};
}
const bool kFused = fusedStepsAvailable();
const std::array<StepFn, kMaxStates + 1> kStep = kFused ? fusedStepTable(Counts{}) : stepTable(Counts{});
const std::array<BlendFn, kMaxStates + 1> kBlend = kFused ? fusedBlendTable(Counts{}) : blendTable(Counts{});
#else
constexpr bool kFused = false;
constexpr std::array<StepFn, kMaxStates + 1> kStep = stepTable(Counts{});
constexpr std::array<BlendFn, kMaxStates + 1> kBlend = blendTable(Counts{});
#endif

}  // namespace

QuarnelEngine::QuarnelEngine() : workspace(std::make_unique<Workspace>()), fixedModel(std::make_unique<FixedModel>())
{
    for (auto& slot : retired) slot.store(nullptr);
    for (auto& p : submittedPositions) p.store(0);
    for (auto& t : knobTargets) t.store(0.0);
}

QuarnelEngine::~QuarnelEngine()
{
    delete incoming.exchange(nullptr);
    delete current;
    current = nullptr;
    collectRetired();
}

void QuarnelEngine::prepare(double fs, int numChannels)
{
    sampleRate = fs;
    channels = numChannels >= 2 ? 2 : 1;
    stages = fs <= 50000.0 ? 2 : (fs <= 100000.0 ? 1 : 0);
    factor = 1 << stages;

    const double outer = clampTransition(0.25 - 20000.0 / (2.0 * fs));
    const double inner = clampTransition(0.25 - 20000.0 / (4.0 * fs));
    filters[kUpOuter].design(outer, kAttenuationDb);
    filters[kDownOuter].design(outer, kAttenuationDb);
    filters[kUpInner].design(inner, kAttenuationDb);
    filters[kDownInner].design(inner, kAttenuationDb);

    // Latency: the group delay at 1 kHz of the resampling chain alone, measured on one-channel
    // filters of the same designs (each lane of the running ones computes exactly what they do).
    qdsp::HalfbandIIR upOuter, upInner, downInner, downOuter;
    upOuter.design(outer, kAttenuationDb);
    upInner.design(inner, kAttenuationDb);
    downInner.design(inner, kAttenuationDb);
    downOuter.design(outer, kAttenuationDb);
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
            upInner.up(a, u0, u1);
            upInner.up(b, u2, u3);
            const double p = downInner.down(u0, u1);
            const double q = downInner.down(u2, u3);
            h[n] = downOuter.down(p, q);
        }
    }
    auto at = [&](double f) {
        std::complex<double> sum = 0.0;
        for (int n = 0; n < kImpulseLength; ++n) {
            sum += h[n] * std::polar(1.0, -2.0 * std::numbers::pi * f * n / fs);
        }
        return sum;
    };
    const std::complex<double> ratio = at(1001.0) / at(999.0);
    const double dphi = std::atan2(ratio.imag(), ratio.real());
    const long measured = std::lround(-dphi * fs / (4.0 * std::numbers::pi));
    latency = measured < 0 ? 0 : static_cast<int>(measured);

    knobs.prepare(fs, kSubBlock);
    xfadeLen = std::max(1, static_cast<int>(std::lround(factor * kCrossfadeSeconds * fs)));
    rampStep = 1.0 / (kBypassRampSeconds * fs);
    for (auto& line : dry) line.assign(static_cast<std::size_t>(latency) + 1, 0.0f);
    reset();
}

void QuarnelEngine::reset()
{
    std::fill(std::begin(rows), std::end(rows), Pair{});
    std::fill(std::begin(prevRows), std::end(prevRows), Pair{});
    for (auto& f : filters) f.reset();
    for (auto& line : dry) std::fill(line.begin(), line.end(), 0.0f);
    writeIdx = 0;
    crossfading = false;
    xfadePos = 0;
    interpolating = false;
    subPos = 0;
    knobs.jumpTo(loadKnobTargets());
    gainNow = gainPrev = std::pow(10.0, gainTargetDb.load() / 20.0);
    ramp = (bypassOn.load() || current == nullptr) ? 1.0 : 0.0;
    if (current != nullptr)
        reassemble();
}

void QuarnelEngine::reassemble()
{
    if (current == nullptr)
        return;
    assembleCurrent();
}

void QuarnelEngine::assembleCurrent()
{
    if (assemble(*current, knobs.positions(), *workspace, *fixedModel)) {
        discretize(*fixedModel, factor * sampleRate, model);
    } else {
        model = FixedModel{};
    }
    lastAssembled = knobs.positions();
    load(model, stepCurrent);
}

void QuarnelEngine::setKnobTarget(int slot, double position)
{
    if (slot >= 0 && slot < kKnobSlots)
        knobTargets[std::size_t(slot)].store(position);
}

void QuarnelEngine::setGainDb(double db) { gainTargetDb.store(db); }
void QuarnelEngine::setBypass(bool on) { bypassOn.store(on); }
void QuarnelEngine::setOfflineRendering(bool on) { offline.store(on); }

double QuarnelEngine::knobTarget(int slot) const
{
    return slot >= 0 && slot < kKnobSlots ? knobTargets[std::size_t(slot)].load() : 0.0;
}

double QuarnelEngine::gainDb() const { return gainTargetDb.load(); }
bool QuarnelEngine::bypassed() const { return bypassOn.load(); }
bool QuarnelEngine::offlineRendering() const { return offline.load(); }

KnobPositions QuarnelEngine::loadKnobTargets() const
{
    KnobPositions targets{};
    for (int i = 0; i < kKnobSlots; ++i) targets[std::size_t(i)] = knobTargets[std::size_t(i)].load();
    return targets;
}

void QuarnelEngine::submit(std::unique_ptr<Structure> structure)
{
    if (!structure)
        return;
    // The knob-free part is eliminated and solved here, off the audio thread, once per structure,
    // at the knob targets of the moment: a turning knob then costs the audio thread a system of
    // two unknowns per moved pot section.
    if (structure->ok && !structure->reduction)
        prepareKnobReduction(*structure, loadKnobTargets());
    // Positions first: whoever sees the structure must also see what it was built for.
    for (int i = 0; i < kSwitchSlots; ++i) submittedPositions[i].store(structure->switchPositions[i]);
    delete incoming.exchange(structure.release());
}

std::array<int, kSwitchSlots> QuarnelEngine::latestPositions() const
{
    std::array<int, kSwitchSlots> positions{};
    for (int i = 0; i < kSwitchSlots; ++i) positions[i] = submittedPositions[i].load();
    return positions;
}

void QuarnelEngine::collectRetired()
{
    for (auto& slot : retired) delete slot.exchange(nullptr);
}

void QuarnelEngine::retire(Structure* structure)
{
    if (structure == nullptr)
        return;
    for (auto& slot : retired) {
        Structure* expected = nullptr;
        if (slot.compare_exchange_strong(expected, structure))
            return;
    }
}

void QuarnelEngine::takeIncoming()
{
    // A structure that arrives while a crossfade runs waits in the slot until the crossfade ends,
    // and a newer one replaces it there. Restarting the crossfade from the model that fades in
    // would drop the older model while it still makes part of what is heard: a step as large as
    // that part, an audible click. Waiting, a ramp through several positions crossfades from one
    // whole model to another, 20 ms each, and skips what it passed by in between.
    if (crossfading || incoming.load() == nullptr)
        return;
    auto hasFreeSlot = [this] {
        for (auto& slot : retired) {
            if (slot.load() == nullptr)
                return true;
        }
        return false;
    };
    if (!hasFreeSlot()) {
        if (!offline.load())
            return;
        collectRetired();
    }
    Structure* incomingStructure = incoming.exchange(nullptr);
    if (incomingStructure == nullptr)
        return;
    if (!incomingStructure->ok) {
        retire(incomingStructure);
        return;
    }

    interpolating = false;
    previousModel = model;
    stepPrevious = stepCurrent;
    std::copy(std::begin(rows), std::end(rows), std::begin(prevRows));

    Structure* old = current;
    current = incomingStructure;
    retire(old);
    assembleCurrent();

    // Capacitor and inductor states carry over by element id, so a switch that leaves most of
    // the circuit alone does not restart its filters from zero.
    // Both channels at once: each lane carries its channel's value.
    std::fill(std::begin(rows), std::end(rows), Pair{});
    rows[kMaxStates] = prevRows[kMaxStates];
    if (model.n > 0 && previousModel.n > 0) {
        for (int i = 0; i < model.n; ++i) {
            for (int j = 0; j < previousModel.n; ++j) {
                if (previousModel.ids[j] == model.ids[i]) {
                    rows[i] = prevRows[j];
                    break;
                }
            }
        }
    }
    crossfading = old != nullptr;
    xfadePos = 0;
}

void QuarnelEngine::beginSubBlock()
{
    takeIncoming();
    gainPrev = gainNow;
    gainNow = std::pow(10.0, gainTargetDb.load() / 20.0);
    knobs.step(loadKnobTargets());
    interpolating = false;
    if (current == nullptr)
        return;

    const KnobPositions& smoothed = knobs.positions();
    double moved = 0.0;
    for (int i = 0; i < kKnobSlots; ++i) moved = std::max(moved, std::fabs(smoothed[i] - lastAssembled[i]));
    if (moved > kReassemblyDistance) {
        preChangeModel = model;
        stepPreChange = stepCurrent;
        assembleCurrent();
        interpolating = preChangeModel.n == model.n;
    }
}

void QuarnelEngine::load(const FixedModel& from, StepModel& to)
{
    const int n = std::clamp(from.n, 0, kMaxStates);
    to = StepModel{};  // the unused lanes of an odd state count must hold zeros
    to.n = n;
    for (int j = 0; j < n; ++j) {
        for (int k = 0; k < n; ++k) {
            const double a = from.A[std::size_t(j * kMaxStates + k)];
            to.a[coefIndex(n, j, k)] = Pair{a, a};
        }
        to.b[j] = Pair{from.B[std::size_t(j)], from.B[std::size_t(j)]};
        to.c[j] = Pair{from.C[std::size_t(j)], from.C[std::size_t(j)]};
    }
    to.d = Pair{from.D, from.D};
}

QuarnelEngine::Pair QuarnelEngine::stepStereo(const StepModel& m, Pair* rowPairs, Pair u)
{
    return kStep[std::size_t(m.n)](m, rowPairs, u);
}

bool QuarnelEngine::fusedSteps() { return kFused; }

template <int Channels>
void QuarnelEngine::processWet(const double* x, double* out)
{
    static_assert(Channels == 1 || Channels == 2, "the engine runs one or two channels");
    // One sample of the channels that run: both in the lanes of a pair, or channel 0 alone.
    using Value = std::conditional_t<Channels == 2, Pair, double>;
    auto up = [this](int kind, Value in, Value& first, Value& second) {
        if constexpr (Channels == 2)
            filters[kind].up(in, first, second);
        else
            filters[kind].upOne(0, in, first, second);
    };
    auto down = [this](int kind, Value x0, Value x1) -> Value {
        if constexpr (Channels == 2)
            return filters[kind].down(x0, x1);
        else
            return filters[kind].downOne(0, x0, x1);
    };

    Value u[4] = {};
    if constexpr (Channels == 2)
        u[0] = Pair{x[0], x[1]};
    else
        u[0] = x[0];
    if (stages == 1) {
        up(kUpOuter, u[0], u[0], u[1]);
    } else if (stages == 2) {
        Value a{};
        Value b{};
        up(kUpOuter, u[0], a, b);
        up(kUpInner, a, u[0], u[1]);
        up(kUpInner, b, u[2], u[3]);
    }

    // Channel 0 alone: its lane is copied into lane 0 of a scratch pair of rows, beside zeros, and
    // stepped with the same steps, whose lanes never mix; so a mono engine computes exactly what
    // each channel of a stereo one does, and the other channel's states stay as they are.
    Pair* r = rows;
    Pair* rPrev = prevRows;
    alignas(32) Pair laneRows[Channels == 1 ? kRowSize : 1];
    alignas(32) Pair lanePrevRows[Channels == 1 ? kRowSize : 1];
    if constexpr (Channels == 1) {
        for (int k = 0; k < kRowSize; ++k) {
            laneRows[k] = Pair{rows[k][0], 0.0};
            lanePrevRows[k] = Pair{prevRows[k][0], 0.0};
        }
        r = laneRows;
        rPrev = lanePrevRows;
    }

    const double span = double(kSubBlock * factor);
    const StepFn step = kStep[std::size_t(stepCurrent.n)];
    for (int i = 0; i < factor; ++i) {
        Pair in;
        if constexpr (Channels == 2)
            in = u[i];
        else
            in = Pair{u[i], 0.0};
        Pair y = interpolating ? kBlend[std::size_t(stepCurrent.n)](stepPreChange, stepCurrent, r, in,
                                                                    (subPos * factor + i + 1) / span)
                               : step(stepCurrent, r, in);
        if (crossfading) {
            const Pair yOld = kStep[std::size_t(stepPrevious.n)](stepPrevious, rPrev, in);
            const double w = std::min(1.0, double(xfadePos + i + 1) / double(xfadeLen));
            const double sm = w * w * (3.0 - 2.0 * w);
            y = sm * y + (1.0 - sm) * yOld;
        }
        if constexpr (Channels == 2)
            u[i] = y;
        else
            u[i] = y[0];
    }

    if constexpr (Channels == 1) {
        for (int k = 0; k < kRowSize; ++k) {
            rows[k][0] = laneRows[k][0];
            prevRows[k][0] = lanePrevRows[k][0];
        }
    }

    Value o;
    if (stages == 0) {
        o = u[0];
    } else if (stages == 1) {
        o = down(kDownOuter, u[0], u[1]);
    } else {
        const Value p = down(kDownInner, u[0], u[1]);
        const Value q = down(kDownInner, u[2], u[3]);
        o = down(kDownOuter, p, q);
    }
    if constexpr (Channels == 2) {
        out[0] = o[0];
        out[1] = o[1];
    } else {
        out[0] = o;
    }
}

void QuarnelEngine::process(float* const* channelData, int numChannels, int numSamples)
{
    // Before `prepare` there is no dry line to read: leave the block as the host gave it.
    if (numSamples <= 0 || channelData == nullptr || dry[0].empty() || dry[1].empty())
        return;
    const int processed = std::clamp(std::min(channels, numChannels), 0, 2);
    const int length = latency + 1;
    bool nonFinite = false;

    for (int s = 0; s < numSamples; ++s) {
        if (subPos == 0)
            beginSubBlock();
        const double g = gainPrev + (gainNow - gainPrev) * (subPos + 1) / double(kSubBlock);

        const double target = (bypassOn.load() || current == nullptr) ? 1.0 : 0.0;
        if (target > ramp) {
            ramp = ramp + rampStep < target ? ramp + rampStep : target;
        } else {
            ramp = ramp - rampStep > target ? ramp - rampStep : target;
        }

        if (processed > 0) {
            // (writeIdx + length − latency) mod length, without a division per sample.
            const int readIdx = writeIdx + 1 < length ? writeIdx + 1 : writeIdx + 1 - length;
            const double sm = ramp * ramp * (3.0 - 2.0 * ramp);
            double wet[2] = {0.0, 0.0};
            if (current != nullptr) {
                if (processed == 2) {
                    const double x[2] = {channelData[0][s], channelData[1][s]};
                    processWet<2>(x, wet);
                } else {
                    const double x[1] = {channelData[0][s]};
                    processWet<1>(x, wet);
                }
            }
            for (int c = 0; c < processed; ++c) {
                float* samples = channelData[c];
                const float x = samples[s];
                dry[c][writeIdx] = x;
                const double d = dry[c][readIdx];
                const double y = sm * d + (1.0 - sm) * wet[c] * g;
                // Tested after the conversion: a finite double beyond the float range would
                // otherwise reach the host as an infinity.
                const float written = static_cast<float>(y);
                samples[s] = written;
                if (!std::isfinite(written))
                    nonFinite = true;
            }
        }

        if (crossfading) {
            xfadePos += factor;
            if (xfadePos >= xfadeLen)
                crossfading = false;
        }
        writeIdx = writeIdx + 1 < length ? writeIdx + 1 : 0;
        subPos = subPos + 1 < kSubBlock ? subPos + 1 : 0;
    }

    if (nonFinite) {
        for (int c = 0; c < processed; ++c) std::fill(channelData[c], channelData[c] + numSamples, 0.0f);
        silence();
    }
}

void QuarnelEngine::silence()
{
    // After a non-finite block: the next block starts from silence. Models, knobs, gains and
    // ramps stay, so a circuit that blew up on one bad input sample plays on from clean states.
    std::fill(std::begin(rows), std::end(rows), Pair{});
    std::fill(std::begin(prevRows), std::end(prevRows), Pair{});
    for (auto& f : filters) f.reset();
    for (auto& line : dry) std::fill(line.begin(), line.end(), 0.0f);
    crossfading = false;
}

}  // namespace qrn
