#pragma once

// The real-time engine: runs the current network structure on the host's audio, oversampled
// 1x, 2x or 4x through half-band stages. Structures arrive from other threads through one atomic
// incoming slot and leave through eight atomic retire slots, so the audio thread never allocates,
// frees or locks; models are fixed-size members assembled into preallocated scratch storage. A
// new structure crossfades in over 20 ms; one that arrives meanwhile waits for the crossfade's
// end, the latest of them winning.

#include <array>
#include <atomic>
#include <memory>
#include <vector>

#include "sim/halfband.h"
#include "sim/knob_smoother.h"
#include "sim/model.h"
#include "sim/structure.h"

namespace qrn {

class QuarnelEngine {
public:
    static constexpr int kRetireSlots = 8;
    static constexpr int kSubBlock = 32;             // host samples between knob, gain and structure updates
    static constexpr int kRowSize = kMaxStates + 1;  // the states, then the last input sample

    // Order of the four half-band stages in `filters`.
    enum FilterKind { kUpOuter = 0, kUpInner = 1, kDownInner = 2, kDownOuter = 3 };

    QuarnelEngine();
    ~QuarnelEngine();
    QuarnelEngine(const QuarnelEngine&) = delete;
    QuarnelEngine& operator=(const QuarnelEngine&) = delete;

    // Message side, while no audio runs: allocates.
    void prepare(double sampleRate, int numChannels);
    void reset();
    void reassemble();

    // Any thread. Takes ownership; a null structure does nothing. A structure still waiting in the
    // incoming slot (the audio thread takes one only between crossfades) is freed by this call.
    void submit(std::unique_ptr<Structure> structure);
    std::array<int, kSwitchSlots> latestPositions() const;
    // Frees the retired structures. Each slot is emptied by an atomic exchange, so the message
    // thread's timer and an offline-rendering thread may both call it.
    void collectRetired();

    // Audio thread: never allocates, frees or locks (unless offline rendering is set, see there).
    void takeIncoming();
    void process(float* const* channelData, int numChannels, int numSamples);

    // The inputs of the audio path, each an atomic of its own: a block may start with a new gain
    // and the old knobs, never with a torn value. The processor writes them on the audio thread
    // before each block, and on the message thread when it is built, when it prepares and when it
    // sets the host parameters itself. The audio thread reads the knob targets and the gain once
    // per sub-block and the bypass once per host sample; `reset` (message side) and `submit` (any
    // thread) also read the knob targets, to start from them.
    // Knob positions 0 to 1 by slot; a slot outside 0 to kKnobSlots - 1 is no knob and is ignored.
    void setKnobTarget(int slot, double position);
    void setGainDb(double db);  // the wet signal's gain
    void setBypass(bool on);    // ramps to the delayed dry signal; the wet path keeps running
    // Written by the processor on the audio thread before each block, read there: set while the
    // host renders offline. The message thread's timer may not run during an offline render, so
    // the retire slots would stay full and the engine would go on playing a stale circuit; while
    // this is set the audio thread empties the slots itself when it finds them full (freeing is
    // allowed when rendering offline).
    void setOfflineRendering(bool on);
    double knobTarget(int slot) const;  // 0 for a slot that is no knob
    double gainDb() const;
    bool bypassed() const;
    bool offlineRendering() const;

    // Both channels run the same model, so a step works on the pair (left, right) held in one
    // SIMD register: every coefficient is loaded once for both channels, and each lane does
    // exactly the arithmetic of a one-channel step. GCC and Clang vector extensions: SSE2 on
    // x86-64, NEON on arm64; on an x86-64 processor with AVX2 and FMA, two states of both channels
    // share one 256-bit register and each multiply-add is fused (chosen at start-up, see
    // engine.cpp).
    using Pair = double __attribute__((vector_size(16)));

    // A running model in the layout the step wants: every coefficient duplicated into both lanes,
    // A by rows taken two at a time, their coefficients interleaved (coefIndex), so that a small
    // model is also a compact one and two states' coefficients can be read as one. Public, like
    // the step below, so that the benchmark can set them beside a plain scalar loop.
    static constexpr int coefIndex(int n, int j, int k) { return (j / 2) * 2 * n + 2 * k + j % 2; }
    struct alignas(32) StepModel {
        int n = 0;
        Pair a[kMaxStates * kMaxStates]{};
        Pair b[kMaxStates]{};
        Pair c[kMaxStates]{};
        Pair d{};
    };

    static void load(const FixedModel& from, StepModel& to);
    // One model step on both channels' rows, lane c holding channel c: state k in rows[k], the
    // last input in rows[kMaxStates]; the new states and u replace them.
    static Pair stepStereo(const StepModel& m, Pair* rows, Pair u);
    // Whether the steps fuse their multiply-adds (x86-64 with AVX2 and FMA): their results then
    // differ from the unfused ones in the last bits, the same way on both channels and in mono.
    static bool fusedSteps();

    // Set by `prepare`; the processor reads `latency` right after it.
    double sampleRate = 48000.0;
    int channels = 2;
    int factor = 4;
    int stages = 2;
    int latency = 0;

    // A read-only look at what the audio thread keeps to itself, for tests of behaviour that does
    // not show in the output (hand-over, smoothing, crossfade). Read it only while no other
    // thread runs `process`.
    class View {
    public:
        explicit View(const QuarnelEngine& engine) : e(engine) {}
        const Structure* current() const { return e.current; }
        const Structure* incoming() const { return e.incoming.load(); }
        int occupiedRetireSlots() const
        {
            int count = 0;
            for (const auto& slot : e.retired) count += slot.load() != nullptr ? 1 : 0;
            return count;
        }
        const FixedModel& model() const { return e.model; }
        const FixedModel& previousModel() const { return e.previousModel; }
        const FixedModel& preChangeModel() const { return e.preChangeModel; }
        bool interpolating() const { return e.interpolating; }
        bool crossfading() const { return e.crossfading; }
        int xfadePos() const { return e.xfadePos; }
        int xfadeLen() const { return e.xfadeLen; }
        // A channel's row: its states, then the last input at kMaxStates.
        std::array<double, kRowSize> states(int channel) const { return row(e.rows, channel); }
        std::array<double, kRowSize> prevStates(int channel) const { return row(e.prevRows, channel); }
        const KnobPositions& smoothed() const { return e.knobs.positions(); }
        const KnobPositions& stage1() const { return e.knobs.firstStage(); }
        const KnobPositions& lastAssembled() const { return e.lastAssembled; }
        // Assemblies that eliminated the whole network instead of updating the knob reduction.
        long fullAssemblies() const { return e.workspace->fullSolves; }
        double smoothing() const { return e.knobs.coefficient(); }
        double gainNow() const { return e.gainNow; }
        double gainPrev() const { return e.gainPrev; }
        double ramp() const { return e.ramp; }
        double rampStep() const { return e.rampStep; }
        int subPos() const { return e.subPos; }
        const std::vector<float>& dry(int channel) const { return e.dry[channel & 1]; }
        std::size_t filterSections(int kind) const { return e.filters[kind].sections(); }
        double filterHeld(int kind, int channel) const { return e.filters[kind].held(channel); }

    private:
        static std::array<double, kRowSize> row(const Pair* rows, int channel)
        {
            std::array<double, kRowSize> r{};
            for (int k = 0; k < kRowSize; ++k) r[std::size_t(k)] = rows[k][channel & 1];
            return r;
        }
        const QuarnelEngine& e;
    };
    View view() const { return View(*this); }

private:
    void assembleCurrent();
    void silence();
    void retire(Structure* structure);
    void beginSubBlock();
    // The wet path of one host sample: up-sampling, `factor` model steps (interpolated while a
    // knob moves, crossfaded after a hand-over), down-sampling. With two channels they run in the
    // two lanes; with one, channel 0 runs alone in lane 0 with the same arithmetic and lane 1's
    // states and filter memories stay as they are (a stereo engine handed one channel).
    template <int Channels>
    void processWet(const double* x, double* out);

    // The inputs, written and read as setKnobTarget and the functions after it say.
    std::array<std::atomic<double>, kKnobSlots> knobTargets;
    std::atomic<double> gainTargetDb{0.0};
    std::atomic<bool> bypassOn{false};
    std::atomic<bool> offline{false};
    KnobPositions loadKnobTargets() const;

    // Written by `submit` (any thread), taken by the audio thread; the slot owns what it holds.
    std::atomic<Structure*> incoming{nullptr};
    // Filled only by the audio thread (compare-exchange from null), emptied only by
    // `collectRetired` and the destructor (exchange with null).
    std::array<std::atomic<Structure*>, kRetireSlots> retired;
    Structure* current = nullptr;  // audio thread only
    std::array<std::atomic<int>, kSwitchSlots> submittedPositions;

    std::unique_ptr<Workspace> workspace;
    std::unique_ptr<FixedModel> fixedModel;  // continuous, as assembled
    // Discrete, at the oversampled rate: the model heard, the previous structure's (whose states
    // carry over), and the one from before the knobs' last re-assembly (interpolated from).
    FixedModel model{};
    FixedModel previousModel{};
    FixedModel preChangeModel{};
    bool interpolating = false;

    // The rows of both channels side by side, lane c holding channel c: element k is state k,
    // element kMaxStates the last input sample. `prevRows` runs `previousModel` during a crossfade.
    alignas(32) Pair rows[kRowSize] = {};
    alignas(32) Pair prevRows[kRowSize] = {};
    bool crossfading = false;
    int xfadePos = 0;
    int xfadeLen = 1;

    // By kind (FilterKind), both channels in one.
    qdsp::HalfbandStereo filters[4];

    KnobSmoother knobs;
    KnobPositions lastAssembled{};

    double gainNow = 1.0;
    double gainPrev = 1.0;
    double ramp = 1.0;
    double rampStep = 0.0;
    int subPos = 0;

    std::vector<float> dry[2];
    int writeIdx = 0;

    StepModel stepCurrent;
    StepModel stepPrevious;
    StepModel stepPreChange;
};

}  // namespace qrn
