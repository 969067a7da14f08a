#pragma once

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
    void up(double x, double& first, double& second) {
        const std::size_t count = coefs.size();
        if (count == 0) {
            first = x;
            second = x;
            return;
        }
        double paths[2] = {x, x};
        const double* c = coefs.data();
        double* x1 = upX.data();
        double* y1 = upY.data();
        for (std::size_t i = 0; i < count; ++i) {
            double& v = paths[i & 1];
            const double y = c[i] * (v - y1[i]) + x1[i];
            x1[i] = v;
            y1[i] = y;
            v = y;
        }
        first = paths[0];
        second = paths[1];
    }

    // Two higher-rate samples in, `x0` the earlier, one lower-rate sample out.
    double down(double x0, double x1) {
        const double previous = held;
        held = x1;
        const std::size_t count = coefs.size();
        if (count == 0) {
            return (x0 + previous) * 0.5;
        }
        double paths[2] = {x0, previous};
        const double* c = coefs.data();
        double* px = downX.data();
        double* py = downY.data();
        for (std::size_t i = 0; i < count; ++i) {
            double& v = paths[i & 1];
            const double y = c[i] * (v - py[i]) + px[i];
            px[i] = v;
            py[i] = y;
            v = y;
        }
        return (paths[0] + paths[1]) * 0.5;
    }
};

}  // namespace qdsp
