#include "sim/engine.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace qrn {

namespace {

constexpr int kStride = kMaxStates;
constexpr int kImpulseLength = 4096;
constexpr double kAttenuationDb = 80.0;

// A power of two at least n, so that a handful of fixed loop lengths covers every model.
int widthFor(int n) {
    if (n <= 0) return 0;
    if (n <= 2) return 2;
    if (n <= 4) return 4;
    if (n <= 8) return 8;
    return 16;
}

double clampTransition(double t) { return std::clamp(t, 0.01, 0.24); }

// v = b·(u_prev + u) + Σ_k A[.][k]·row[k], added in order of k for every state; the padding
// columns and rows are zero, so they add exact zeros.
template <int W>
inline void stateUpdate(const double* at, const double* b, const double* row, double s, double* v) {
    for (int j = 0; j < W; ++j) v[j] = b[j] * s;
    for (int k = 0; k < W; ++k) {
        const double rk = row[k];
        const double* col = at + k * kStride;
        for (int j = 0; j < W; ++j) v[j] += col[j] * rk;
    }
}

template <int W>
inline double stepFixed(const double* at, const double* b, const double* c, double d, double* row, double u) {
    alignas(32) double v[W];
    stateUpdate<W>(at, b, row, row[kMaxStates] + u, v);
    double y = d * u;
    for (int j = 0; j < W; ++j) y += c[j] * v[j];
    for (int j = 0; j < W; ++j) row[j] = v[j];
    return y;
}

template <int W>
inline double stepBlend(const double* atPre, const double* bPre, const double* cPre, double dPre,
                        const double* atCur, const double* bCur, const double* cCur, double dCur,
                        double* row, double u, double f) {
    alignas(32) double vPre[W];
    alignas(32) double vCur[W];
    const double s = row[kMaxStates] + u;
    stateUpdate<W>(atPre, bPre, row, s, vPre);
    stateUpdate<W>(atCur, bCur, row, s, vCur);
    double y = (dPre + f * (dCur - dPre)) * u;
    for (int j = 0; j < W; ++j) {
        const double v = vPre[j] + f * (vCur[j] - vPre[j]);
        y += (cPre[j] + f * (cCur[j] - cPre[j])) * v;
        row[j] = v;
    }
    return y;
}

}  // namespace

QuarnelEngine::QuarnelEngine()
    : workspace(std::make_unique<Workspace>()), fixedModel(std::make_unique<FixedModel>()) {
    for (auto& slot : retired) slot.store(nullptr);
    for (auto& p : submittedPositions) p.store(0);
    for (auto& t : potTargets) t.store(0.0);
}

QuarnelEngine::~QuarnelEngine() {
    delete incoming.exchange(nullptr);
    delete current;
    current = nullptr;
    collectRetired();
}

void QuarnelEngine::prepare(double fs, int numChannels) {
    sampleRate = fs;
    channels = numChannels >= 2 ? 2 : 1;
    stages = fs <= 50000.0 ? 2 : (fs <= 100000.0 ? 1 : 0);
    factor = 1 << stages;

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

    smoothing = 1.0 - std::exp(-32.0 / (0.015 * fs));
    xfadeLen = std::max(1, static_cast<int>(std::lround(factor * 0.02 * fs)));
    rampStep = 1.0 / (0.02 * fs);
    for (auto& line : dry) line.assign(static_cast<std::size_t>(latency) + 1, 0.0f);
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
    for (int i = 0; i < kKnobCount; ++i) {
        stage1[i] = smoothed[i] = potTargets[i].load();
    }
    gainNow = gainPrev = std::pow(10.0, gainDb.load() / 20.0);
    ramp = (bypass.load() || current == nullptr) ? 1.0 : 0.0;
    if (current != nullptr) reassemble();
}

void QuarnelEngine::reassemble() {
    if (current == nullptr) return;
    assembleCurrent();
}

void QuarnelEngine::assembleCurrent() {
    if (assemble(*current, smoothed, *workspace, *fixedModel)) {
        discretize(*fixedModel, factor * sampleRate, model);
    } else {
        model = FixedDiscrete{};
    }
    lastAssembled = smoothed;
    load(model, stepCurrent);
}

void QuarnelEngine::submit(std::unique_ptr<Structure> structure) {
    if (!structure) return;
    // Positions first: whoever sees the structure must also see what it was built for.
    for (int i = 0; i < kSwitchCount; ++i) submittedPositions[i].store(structure->switchPositions[i]);
    delete incoming.exchange(structure.release());
}

std::array<int, kSwitchCount> QuarnelEngine::latestPositions() const {
    std::array<int, kSwitchCount> positions{};
    for (int i = 0; i < kSwitchCount; ++i) positions[i] = submittedPositions[i].load();
    return positions;
}

void QuarnelEngine::collectRetired() {
    for (auto& slot : retired) delete slot.exchange(nullptr);
}

void QuarnelEngine::retire(Structure* structure) {
    if (structure == nullptr) return;
    for (auto& slot : retired) {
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
    if (!hasFreeSlot()) {
        if (!offlineRendering.load()) return;
        collectRetired();
    }
    Structure* incomingStructure = incoming.exchange(nullptr);
    if (incomingStructure == nullptr) return;
    if (!incomingStructure->ok) {
        retire(incomingStructure);
        return;
    }

    interpolating = false;
    previousModel = model;
    stepPrevious = stepCurrent;
    std::copy(&states[0][0], &states[0][0] + 2 * kRowSize, &prevStates[0][0]);

    Structure* old = current;
    current = incomingStructure;
    retire(old);
    assembleCurrent();

    // Capacitor and inductor states carry over by element id, so a switch that leaves most of
    // the circuit alone does not restart its filters from zero.
    for (int ch = 0; ch < 2; ++ch) {
        double* row = states[ch];
        std::fill(row, row + kRowSize, 0.0);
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
    crossfading = old != nullptr;
    xfadePos = 0;
}

void QuarnelEngine::beginSubBlock() {
    takeIncoming();
    gainPrev = gainNow;
    gainNow = std::pow(10.0, gainDb.load() / 20.0);
    for (int i = 0; i < kKnobCount; ++i) {
        const double t = potTargets[i].load();
        stage1[i] += (t - stage1[i]) * smoothing;
        smoothed[i] += (stage1[i] - smoothed[i]) * smoothing;
        if (std::fabs(t - smoothed[i]) < 1e-9 && std::fabs(t - stage1[i]) < 1e-9) {
            stage1[i] = t;
            smoothed[i] = t;
        }
    }
    interpolating = false;
    if (current == nullptr) return;

    double moved = 0.0;
    for (int i = 0; i < kKnobCount; ++i) moved = std::max(moved, std::fabs(smoothed[i] - lastAssembled[i]));
    if (moved > 1e-7) {
        preChangeModel = model;
        stepPreChange = stepCurrent;
        assembleCurrent();
        interpolating = preChangeModel.n == model.n;
    }
}

void QuarnelEngine::load(const FixedDiscrete& from, StepModel& to) {
    const int n = std::clamp(from.n, 0, kMaxStates);
    to.n = n;
    to.width = widthFor(n);
    to.at.fill(0.0);
    to.b.fill(0.0);
    to.c.fill(0.0);
    for (int j = 0; j < n; ++j) {
        for (int k = 0; k < n; ++k) to.at[k * kStride + j] = from.A[j * kStride + k];
        to.b[j] = from.B[j];
        to.c[j] = from.C[j];
    }
    to.d = from.D;
}

double QuarnelEngine::step(const StepModel& m, double* row, double u) {
    const double* at = m.at.data();
    const double* b = m.b.data();
    const double* c = m.c.data();
    switch (m.width) {
        case 2: return stepFixed<2>(at, b, c, m.d, row, u);
        case 4: return stepFixed<4>(at, b, c, m.d, row, u);
        case 8: return stepFixed<8>(at, b, c, m.d, row, u);
        case 16: return stepFixed<16>(at, b, c, m.d, row, u);
        default: return m.d * u;
    }
}

double QuarnelEngine::stepInterpolated(const StepModel& pre, const StepModel& cur, double* row, double u,
                                       double f) {
    const double* a0 = pre.at.data();
    const double* b0 = pre.b.data();
    const double* c0 = pre.c.data();
    const double* a1 = cur.at.data();
    const double* b1 = cur.b.data();
    const double* c1 = cur.c.data();
    switch (cur.width) {
        case 2: return stepBlend<2>(a0, b0, c0, pre.d, a1, b1, c1, cur.d, row, u, f);
        case 4: return stepBlend<4>(a0, b0, c0, pre.d, a1, b1, c1, cur.d, row, u, f);
        case 8: return stepBlend<8>(a0, b0, c0, pre.d, a1, b1, c1, cur.d, row, u, f);
        case 16: return stepBlend<16>(a0, b0, c0, pre.d, a1, b1, c1, cur.d, row, u, f);
        default: return (pre.d + f * (cur.d - pre.d)) * u;
    }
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
        double y = interpolating
                       ? stepInterpolated(stepPreChange, stepCurrent, row, in, (subPos * factor + i + 1) / span)
                       : step(stepCurrent, row, in);
        row[kMaxStates] = in;
        if (crossfading) {
            const double yOld = step(stepPrevious, prevRow, in);
            prevRow[kMaxStates] = in;
            const double w = std::min(1.0, double(xfadePos + i + 1) / double(xfadeLen));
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
        const double p = filters[kDownInner][channel].down(u[0], u[1]);
        const double q = filters[kDownInner][channel].down(u[2], u[3]);
        out = filters[kDownOuter][channel].down(p, q);
    }
}

void QuarnelEngine::process(float* const* channelData, int numChannels, int numSamples) {
    // Before `prepare` there is no dry line to read: leave the block as the host gave it.
    if (numSamples <= 0 || channelData == nullptr || dry[0].empty() || dry[1].empty()) return;
    const int processed = std::clamp(std::min(channels, numChannels), 0, 2);
    const int length = latency + 1;
    bool nonFinite = false;

    for (int s = 0; s < numSamples; ++s) {
        if (subPos == 0) beginSubBlock();
        const double g = gainPrev + (gainNow - gainPrev) * (subPos + 1) / double(kSubBlock);

        const double target = (bypass.load() || current == nullptr) ? 1.0 : 0.0;
        if (target > ramp) {
            ramp = ramp + rampStep < target ? ramp + rampStep : target;
        } else {
            ramp = ramp - rampStep > target ? ramp - rampStep : target;
        }

        if (processed > 0) {
            const int readIdx = (writeIdx + length - latency) % length;
            const double sm = ramp * ramp * (3.0 - 2.0 * ramp);
            for (int c = 0; c < processed; ++c) {
                float* samples = channelData[c];
                const float x = samples[s];
                dry[c][writeIdx] = x;
                const double d = dry[c][readIdx];
                double wet = 0.0;
                if (current != nullptr) processWet(c, double(x), wet);
                const double y = sm * d + (1.0 - sm) * wet * g;
                // Tested after the conversion: a finite double beyond the float range would
                // otherwise reach the host as an infinity.
                const float written = static_cast<float>(y);
                samples[s] = written;
                if (!std::isfinite(written)) nonFinite = true;
            }
        }

        if (crossfading) {
            xfadePos += factor;
            if (xfadePos >= xfadeLen) crossfading = false;
        }
        writeIdx = (writeIdx + 1) % length;
        subPos = (subPos + 1) % kSubBlock;
    }

    if (nonFinite) {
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
    crossfading = false;
}

}  // namespace qrn
