#pragma once

// The engine as it was before its stereo filters, fused steps, knob reduction and private
// insides, kept unchanged so that the benchmark measures the current engine against it in one
// run. Its structures are never reduced, so each knob move eliminates the whole MNA system.
//
// The real-time engine: runs the current network structure on the host's audio, oversampled
// 1x, 2x or 4x through half-band stages. Structures arrive from other threads through one atomic
// incoming slot and leave through eight atomic retire slots, so the audio thread never allocates,
// frees or locks; models are fixed-size members assembled into preallocated scratch storage.

#include <array>
#include <atomic>
#include <memory>
#include <vector>

#include "sim/halfband.h"
#include "sim/model.h"
#include "sim/structure.h"

namespace qrn::baseline {

class QuarnelEngine {
public:
    static constexpr int kRetireSlots = 8;
    static constexpr int kSubBlock = 32;  // host samples between knob, gain and structure updates
    static constexpr int kRowSize = kMaxStates + 1;  // the states, then the last input sample

    // Order of the four half-band stages of a channel in `filters`.
    enum FilterKind { kUpOuter = 0, kUpInner = 1, kDownInner = 2, kDownOuter = 3 };

    QuarnelEngine();
    ~QuarnelEngine();
    QuarnelEngine(const QuarnelEngine&) = delete;
    QuarnelEngine& operator=(const QuarnelEngine&) = delete;

    // Message side, while no audio runs: allocates.
    void prepare(double sampleRate, int numChannels);
    void reset();
    void reassemble();

    // Any thread. Takes ownership; a null structure does nothing.
    void submit(std::unique_ptr<Structure> structure);
    std::array<int, kSwitchSlots> latestPositions() const;
    // Frees the retired structures. Each slot is emptied by an atomic exchange, so the message
    // thread's timer and an offline-rendering thread may both call it.
    void collectRetired();

    // Audio thread: never allocates, frees or locks (unless `offlineRendering` is set, see there).
    void takeIncoming();
    void retire(Structure* structure);
    void process(float* const* channelData, int numChannels, int numSamples);
    void beginSubBlock();
    void processWet(int channel, double x, double& out);

    double sampleRate = 48000.0;
    int channels = 2;
    int factor = 4;
    int stages = 2;
    int latency = 0;

    // Written by `submit` (any thread), taken by the audio thread; the slot owns what it holds.
    std::atomic<Structure*> incoming{nullptr};
    // Filled only by the audio thread (compare-exchange from null), emptied only by
    // `collectRetired` and the destructor (exchange with null).
    std::array<std::atomic<Structure*>, kRetireSlots> retired;
    Structure* current = nullptr;  // audio thread only
    std::array<std::atomic<int>, kSwitchSlots> submittedPositions;

    std::unique_ptr<Workspace> workspace;
    std::unique_ptr<FixedModel> fixedModel;
    FixedModel model{};
    FixedModel previousModel{};
    FixedModel preChangeModel{};
    bool interpolating = false;

    alignas(32) double states[2][kRowSize] = {};
    alignas(32) double prevStates[2][kRowSize] = {};
    bool crossfading = false;
    int xfadePos = 0;
    int xfadeLen = 1;

    qdsp::HalfbandIIR filters[4][2];

    // Written by the processor before each block, read by the audio thread once per sub-block.
    std::array<std::atomic<double>, kKnobSlots> potTargets;
    KnobPositions smoothed{};
    KnobPositions stage1{};
    KnobPositions lastAssembled{};
    double smoothing = 0.0;

    std::atomic<double> gainDb{0.0};  // written by the processor, read once per sub-block
    double gainNow = 1.0;
    double gainPrev = 1.0;
    std::atomic<bool> bypass{false};  // written by the processor, read once per host sample
    double ramp = 1.0;
    double rampStep = 0.0;
    int subPos = 0;

    std::vector<float> dry[2];
    int writeIdx = 0;

    // Written by the processor while the host renders offline. The message thread's timer may
    // not run during an offline render, so the retire slots would stay full and the engine would
    // go on playing a stale circuit; while this is set the audio thread empties the slots itself
    // when it finds them full (freeing is allowed when rendering offline).
    std::atomic<bool> offlineRendering{false};

    // Both channels run the same model, so a step works on the pair (left, right) held in one
    // SIMD register: every coefficient is loaded once for both channels, and each lane does
    // exactly the arithmetic of a one-channel step, in the same order. GCC and Clang vector
    // extensions: SSE2 on x86-64, NEON on arm64; on an x86-64 processor with AVX, two states of
    // both channels share one 256-bit register (chosen at start-up, same results to the bit).
    using Pair = double __attribute__((vector_size(16)));

    // A running model in the layout the step wants: every coefficient duplicated into both lanes,
    // A by rows taken two at a time, their coefficients interleaved (coefIndex), so that a small
    // model is also a compact one and two states' coefficients can be read as one. Public, like
    // the steps below, so that the benchmark can set them beside a plain scalar loop.
    static constexpr int coefIndex(int n, int j, int k) { return (j / 2) * 2 * n + 2 * k + j % 2; }
    struct StepModel {
        int n = 0;
        Pair a[kMaxStates * kMaxStates]{};
        Pair b[kMaxStates]{};
        Pair c[kMaxStates]{};
        Pair d{};
    };

    static void load(const FixedModel& from, StepModel& to);
    // One step on one row (lane 0 of the coefficients); the row's last input is left to the caller.
    static double step(const StepModel& m, double* row, double u);
    // The same step on the rows of both channels at once.
    static void stepStereo(const StepModel& m, double* row0, double* row1, Pair u, Pair& y);
    // Steps with coefficients interpolated from `pre` to `cur` at fraction f (same state count).
    static double stepInterpolated(const StepModel& pre, const StepModel& cur, double* row, double u,
                                   double f);
    static void stepInterpolatedStereo(const StepModel& pre, const StepModel& cur, double* row0,
                                       double* row1, Pair u, double f, Pair& y);

private:
    void assembleCurrent();
    void silence();
    // processWet of both channels in one pass: the same filters, steps and crossfade, with the
    // model steps of the two channels paired.
    void processWetStereo(double x0, double x1, double& out0, double& out1);

    StepModel stepCurrent;
    StepModel stepPrevious;
    StepModel stepPreChange;
};

}  // namespace qrn::baseline
