#pragma once

#include <cstddef>
#include <vector>

namespace qdsp {

// Coefficients of a polyphase IIR half-band filter made of two chains of first-order allpass
// sections: the classical elliptic design for such allpass pairs. `transition` is the width of
// the transition band as a fraction of the higher sample rate (centred on a quarter of it),
// `attenuationDb` the stopband attenuation. Even indices belong to path A, odd ones to path B.
std::vector<double> halfbandCoefficients(double transition, double attenuationDb);

// One 2x stage: H(z) = ½·(A(z²) + z⁻¹·B(z²)) at the higher rate. `up` and `down` keep separate
// states, so one object could serve both directions; only `design` (and copying) allocates.
class HalfbandIIR {
public:
    std::vector<double> coefs;
    std::vector<double> upX;
    std::vector<double> upY;
    std::vector<double> downX;
    std::vector<double> downY;
    double held = 0.0;  // second input of the previous `down`, due on path B one call later

    void design(double transition, double attenuationDb);
    void reset();

    // One lower-rate sample in, two higher-rate samples out, `first` the earlier.
    void up(double x, double& first, double& second)
    {
        if (coefs.empty()) {
            first = x;
            second = x;
            return;
        }
        double a = x;
        double b = x;
        run(upX.data(), upY.data(), a, b);
        first = a;
        second = b;
    }

    // Two higher-rate samples in, `x0` the earlier, one lower-rate sample out.
    double down(double x0, double x1)
    {
        const double previous = held;
        held = x1;
        if (coefs.empty()) {
            return (x0 + previous) * 0.5;
        }
        double a = x0;
        double b = previous;
        run(downX.data(), downY.data(), a, b);
        return (a + b) * 0.5;
    }

private:
    // Section i with coefficient c maps x to y = c·(x − y1) + x1 and keeps x1 := x, y1 := y. The
    // sections run in index order, even ones on path A and odd ones on path B; the two path values
    // stay in registers, so each path is one short chain of dependent operations per sample.
    void run(double* px, double* py, double& a, double& b) const
    {
        const std::size_t count = coefs.size();
        const double* c = coefs.data();
        std::size_t i = 0;
        for (; i + 1 < count; i += 2) {
            const double ya = c[i] * (a - py[i]) + px[i];
            px[i] = a;
            py[i] = ya;
            a = ya;
            const double yb = c[i + 1] * (b - py[i + 1]) + px[i + 1];
            px[i + 1] = b;
            py[i + 1] = yb;
            b = yb;
        }
        if (i < count) {
            const double ya = c[i] * (a - py[i]) + px[i];
            px[i] = a;
            py[i] = ya;
            a = ya;
        }
    }
};

// The same stage for two channels at once: lane 0 is the left channel, lane 1 the right, held
// side by side in one 128-bit register (GCC and Clang vector extensions: SSE2 on x86-64, NEON on
// arm64). Each lane does exactly the operations of `HalfbandIIR`, in the same order and with the
// same coefficients, so each channel's output is the one-channel filter's to the bit; the two
// independent dependency chains just share the instructions.
class HalfbandStereo {
public:
    using Pair = double __attribute__((vector_size(16)));

    void design(double transition, double attenuationDb);
    void reset();
    std::size_t sections() const { return coefs.size(); }
    // The second input of the previous `down` on one channel, due on path B one call later.
    double held(int channel) const { return held_[channel & 1]; }

    void up(Pair x, Pair& first, Pair& second)
    {
        if (coefs.empty()) {
            first = x;
            second = x;
            return;
        }
        Pair a = x;
        Pair b = x;
        run(memory.data(), a, b);
        first = a;
        second = b;
    }

    Pair down(Pair x0, Pair x1)
    {
        const Pair previous = held_;
        held_ = x1;
        if (coefs.empty()) {
            return (x0 + previous) * 0.5;
        }
        Pair a = x0;
        Pair b = previous;
        run(memory.data() + coefs.size(), a, b);
        return (a + b) * 0.5;
    }

    // One channel alone, its lane only (the other channel's memory is left as it is): for a
    // one-channel engine, with the arithmetic of the pair.
    void upOne(int channel, double x, double& first, double& second)
    {
        if (coefs.empty()) {
            first = x;
            second = x;
            return;
        }
        double a = x;
        double b = x;
        runOne(memory.data(), channel & 1, a, b);
        first = a;
        second = b;
    }

    double downOne(int channel, double x0, double x1)
    {
        const int lane = channel & 1;
        const double previous = held_[lane];
        held_[lane] = x1;
        if (coefs.empty()) {
            return (x0 + previous) * 0.5;
        }
        double a = x0;
        double b = previous;
        runOne(memory.data() + coefs.size(), lane, a, b);
        return (a + b) * 0.5;
    }

private:
    // Per section, its last input and its last output: {x1, y1} of both channels, as two pairs.
    struct Memory {
        Pair x;
        Pair y;
    };

    void run(Memory* memory, Pair& a, Pair& b) const
    {
        const std::size_t count = coefs.size();
        const double* c = coefs.data();
        std::size_t i = 0;
        for (; i + 1 < count; i += 2) {
            Memory& ma = memory[i];
            const Pair ya = c[i] * (a - ma.y) + ma.x;
            ma.x = a;
            ma.y = ya;
            a = ya;
            Memory& mb = memory[i + 1];
            const Pair yb = c[i + 1] * (b - mb.y) + mb.x;
            mb.x = b;
            mb.y = yb;
            b = yb;
        }
        if (i < count) {
            Memory& ma = memory[i];
            const Pair ya = c[i] * (a - ma.y) + ma.x;
            ma.x = a;
            ma.y = ya;
            a = ya;
        }
    }

    void runOne(Memory* memory, int lane, double& a, double& b) const
    {
        const std::size_t count = coefs.size();
        const double* c = coefs.data();
        std::size_t i = 0;
        for (; i + 1 < count; i += 2) {
            Memory& ma = memory[i];
            const double ya = c[i] * (a - ma.y[lane]) + ma.x[lane];
            ma.x[lane] = a;
            ma.y[lane] = ya;
            a = ya;
            Memory& mb = memory[i + 1];
            const double yb = c[i + 1] * (b - mb.y[lane]) + mb.x[lane];
            mb.x[lane] = b;
            mb.y[lane] = yb;
            b = yb;
        }
        if (i < count) {
            Memory& ma = memory[i];
            const double ya = c[i] * (a - ma.y[lane]) + ma.x[lane];
            ma.x[lane] = a;
            ma.y[lane] = ya;
            a = ya;
        }
    }

    std::vector<double> coefs;
    std::vector<Memory> memory;  // the sections of `up`, then those of `down`
    Pair held_{};
};

}  // namespace qdsp
