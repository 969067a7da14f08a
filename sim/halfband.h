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
    void up(double x, double& first, double& second) {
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
    double down(double x0, double x1) {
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
    void run(double* px, double* py, double& a, double& b) const {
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

}  // namespace qdsp
