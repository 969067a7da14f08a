#pragma once

#include <cstddef>
#include <type_traits>
#include <vector>

namespace qdsp {

// Coefficients of a polyphase IIR half-band filter made of two chains of first-order allpass
// sections: the classical elliptic design for such allpass pairs. `transition` is the width of
// the transition band as a fraction of the higher sample rate (centred on a quarter of it),
// `attenuationDb` the stopband attenuation. Even indices belong to path A, odd ones to path B.
std::vector<double> halfbandCoefficients(double transition, double attenuationDb);

// One 2x stage: H(z) = ½·(A(z²) + z⁻¹·B(z²)) at the higher rate. `up` and `down` keep separate
// states, so one object could serve both directions; only `design` (and copying) allocates.
//
// `Channels` is 1 or 2. Two channels run at once side by side in one 128-bit register, lane 0 the
// left channel, lane 1 the right (GCC and Clang vector extensions: SSE2 on x86-64, NEON on arm64).
// Every lane does exactly the operations of the one-channel stage, in the same order and with the
// same coefficients (the one section recurrence below is written once for both), so each channel's
// output is the one-channel filter's to the bit; the two independent dependency chains just share
// the instructions.
template <int Channels>
class HalfbandStage {
    static_assert(Channels == 1 || Channels == 2, "a half-band stage runs one or two channels");

public:
    using Pair = double __attribute__((vector_size(16)));
    // One sample of every channel.
    using Value = std::conditional_t<Channels == 1, double, Pair>;

    void design(double transition, double attenuationDb);
    void reset();
    std::size_t sections() const { return coefs.size(); }
    const std::vector<double>& coefficients() const { return coefs; }
    // The second input of the previous `down` on one channel, due on path B one call later.
    double held(int channel = 0) const
    {
        if constexpr (Channels == 1)
            return held_;
        else
            return held_[channel & 1];
    }

    // One lower-rate sample in, two higher-rate samples out, `first` the earlier.
    void up(Value x, Value& first, Value& second) { upIn(AllLanes{}, x, first, second); }
    // Two higher-rate samples in, `x0` the earlier, one lower-rate sample out.
    Value down(Value x0, Value x1) { return downIn(AllLanes{}, x0, x1); }

    // Two channels: one of them alone, its lane only (the other channel's memory is left as it
    // is), for a one-channel engine, with the arithmetic of the pair.
    void upOne(int channel, double x, double& first, double& second)
    {
        static_assert(Channels == 2, "one lane of a two-channel stage");
        upIn(OneLane{channel & 1}, x, first, second);
    }
    double downOne(int channel, double x0, double x1)
    {
        static_assert(Channels == 2, "one lane of a two-channel stage");
        return downIn(OneLane{channel & 1}, x0, x1);
    }

private:
    // Per section, its last input and its last output: {x1, y1} of every channel.
    struct Memory {
        Value x;
        Value y;
    };

    // How a section (and `held_`) is reached: all channels at once, or one lane of two.
    struct AllLanes {
        static Value get(const Value& v) { return v; }
        static void set(Value& v, Value x) { v = x; }
    };
    struct OneLane {
        int lane;
        double get(const Value& v) const { return v[lane]; }
        void set(Value& v, double x) const { v[lane] = x; }
    };

    template <typename Lanes, typename V>
    void upIn(Lanes lanes, V x, V& first, V& second)
    {
        if (coefs.empty()) {
            first = x;
            second = x;
            return;
        }
        V a = x;
        V b = x;
        run(memory.data(), lanes, a, b);
        first = a;
        second = b;
    }

    template <typename Lanes, typename V>
    V downIn(Lanes lanes, V x0, V x1)
    {
        const V previous = lanes.get(held_);
        lanes.set(held_, x1);
        if (coefs.empty()) {
            return (x0 + previous) * 0.5;
        }
        V a = x0;
        V b = previous;
        run(memory.data() + coefs.size(), lanes, a, b);
        return (a + b) * 0.5;
    }

    // Section i with coefficient c maps x to y = c·(x − y1) + x1 and keeps x1 := x, y1 := y. The
    // sections run in index order, even ones on path A and odd ones on path B; the two path values
    // stay in registers, so each path is one short chain of dependent operations per sample.
    template <typename Lanes, typename V>
    static void section(double c, Memory& m, Lanes lanes, V& v)
    {
        const V y = c * (v - lanes.get(m.y)) + lanes.get(m.x);
        lanes.set(m.x, v);
        lanes.set(m.y, y);
        v = y;
    }

    template <typename Lanes, typename V>
    void run(Memory* m, Lanes lanes, V& a, V& b) const
    {
        const std::size_t count = coefs.size();
        const double* c = coefs.data();
        std::size_t i = 0;
        for (; i + 1 < count; i += 2) {
            section(c[i], m[i], lanes, a);
            section(c[i + 1], m[i + 1], lanes, b);
        }
        if (i < count)
            section(c[i], m[i], lanes, a);
    }

    std::vector<double> coefs;
    std::vector<Memory> memory;  // the sections of `up`, then those of `down`
    Value held_{};
};

using HalfbandIIR = HalfbandStage<1>;
using HalfbandStereo = HalfbandStage<2>;

}  // namespace qdsp
