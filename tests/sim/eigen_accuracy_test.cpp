#include "sim/eigen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Complex = std::complex<double>;
using Matrix = std::vector<double>;

Matrix multiply(const Matrix& a, const Matrix& b, int n)
{
    Matrix c(static_cast<std::size_t>(n * n), 0.0);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k)
            for (int j = 0; j < n; ++j)
                c[static_cast<std::size_t>(i * n + j)] += a[static_cast<std::size_t>(i * n + k)] *
                                                          b[static_cast<std::size_t>(k * n + j)];
    return c;
}

std::string describe(const std::vector<Complex>& values)
{
    std::ostringstream out;
    for (const Complex& v : values) out << " (" << v.real() << ", " << v.imag() << ")";
    return out.str();
}

// Every expected eigenvalue must be matched by a distinct computed one within 1e-9 relative
// (absolute near 0), whatever order the deflation produced them in.
void expectSpectrum(const std::vector<Complex>& got, std::vector<Complex> expected, const std::string& name)
{
    SCOPED_TRACE(name + ": got" + describe(got));
    ASSERT_EQ(got.size(), expected.size());
    std::vector<bool> taken(got.size(), false);
    for (const Complex& e : expected) {
        std::size_t best = got.size();
        double bestDistance = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < got.size(); ++i) {
            if (!taken[i] && std::abs(got[i] - e) < bestDistance) {
                bestDistance = std::abs(got[i] - e);
                best = i;
            }
        }
        ASSERT_LT(best, got.size());
        taken[best] = true;
        EXPECT_LE(bestDistance, 1e-9 * std::max(1.0, std::abs(e)))
            << "expected (" << e.real() << ", " << e.imag() << ")";
    }
}

struct SpectrumCase {
    std::string name;
    int n;
    Matrix a;
    std::vector<Complex> expected;
};

// A dense rotation about the axis (1, 2, 2)/3 by 0.7 rad: eigenvalues 1 and e^(±0.7j).
SpectrumCase rotationCase()
{
    const double theta = 0.7;
    const double c = std::cos(theta), s = std::sin(theta), k = 1.0 - c;
    const double x = 1.0 / 3.0, y = 2.0 / 3.0, z = 2.0 / 3.0;
    Matrix r = {c + x * x * k,     x * y * k - z * s, x * z * k + y * s, y * x * k + z * s, c + y * y * k,
                y * z * k - x * s, z * x * k - y * s, z * y * k + x * s, c + z * z * k};
    return {"rotation", 3, r, {1.0, Complex(c, s), Complex(c, -s)}};
}

// Companion matrix of (x - 1)(x - 2)(x - 3)(x + 4)(x² + 2x + 5), the coefficients expanded here
// from the factors so the fixture cannot disagree with its roots.
SpectrumCase companionCase()
{
    const std::vector<std::vector<double>> factors = {{1, -1}, {1, -2}, {1, -3}, {1, 4}, {1, 2, 5}};
    std::vector<double> poly = {1.0};  // highest power first
    for (const auto& f : factors) {
        std::vector<double> next(poly.size() + f.size() - 1, 0.0);
        for (std::size_t i = 0; i < poly.size(); ++i)
            for (std::size_t j = 0; j < f.size(); ++j) next[i + j] += poly[i] * f[j];
        poly = next;
    }
    const int n = static_cast<int>(poly.size()) - 1;
    Matrix a(static_cast<std::size_t>(n * n), 0.0);
    for (int j = 0; j < n; ++j) a[static_cast<std::size_t>(j)] = -poly[static_cast<std::size_t>(j + 1)];
    for (int i = 1; i < n; ++i) a[static_cast<std::size_t>(i * n + i - 1)] = 1.0;
    return {"companion", n, a, {1.0, 2.0, 3.0, -4.0, Complex(-1.0, 2.0), Complex(-1.0, -2.0)}};
}

// A dense non-normal matrix with eigenvalues 0.1, 0.7, 2.5, 9 and -3.3: an upper triangular T
// conjugated by the all-ones lower triangular S, whose inverse is I minus the shift.
Matrix denseWithKnownSpectrum()
{
    const int n = 5;
    const Matrix t = {0.1, 3.7,  -2.2, 5.1, 0.3, 0.0, 0.7, 4.9, -1.3, 2.2, 0.0, 0.0, 2.5,
                      2.7, -0.6, 0.0,  0.0, 0.0, 9.0, 1.9, 0.0, 0.0,  0.0, 0.0, -3.3};
    Matrix s(25, 0.0), sInverse(25, 0.0);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j <= i; ++j) s[static_cast<std::size_t>(i * n + j)] = 1.0;
        sInverse[static_cast<std::size_t>(i * n + i)] = 1.0;
        if (i > 0)
            sInverse[static_cast<std::size_t>(i * n + i - 1)] = -1.0;
    }
    return multiply(multiply(s, t, n), sInverse, n);
}
const std::vector<Complex> kKnownSpectrum = {0.1, 0.7, 2.5, 9.0, -3.3};

// D M D⁻¹ with D = diag(2⁻³⁰, 2³⁰, 2⁻³⁰, 2³⁰, 1): entries up to 2⁶⁰ beside entries of 2⁻⁶⁰.
// The same spectrum, but without balancing the sweeps work to an absolute accuracy of about
// eps·2⁶⁰ and return 4.5 and -4.5 for 0.1 and 0.7.
SpectrumCase badlyScaledCase()
{
    const int n = 5;
    Matrix m = denseWithKnownSpectrum();
    const int exponents[5] = {-30, 30, -30, 30, 0};
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            m[static_cast<std::size_t>(i * n + j)] = std::ldexp(m[static_cast<std::size_t>(i * n + j)],
                                                                exponents[i] - exponents[j]);
    return {"badly scaled", n, m, kKnownSpectrum};
}

TEST(EigenvaluesAccuracy, KnownSpectra)
{
    const std::vector<SpectrumCase> cases = {
        {"1x1", 1, {-5.0}, {-5.0}},
        {"diagonal", 4, {3, 0, 0, 0, 0, -1e-3, 0, 0, 0, 0, 7e4, 0, 0, 0, 0, 0.5}, {3.0, -1e-3, 7e4, 0.5}},
        {"zero matrix", 3, Matrix(9, 0.0), {0.0, 0.0, 0.0}},
        rotationCase(),
        companionCase(),
        {"dense non-normal", 5, denseWithKnownSpectrum(), kKnownSpectrum},
        badlyScaledCase(),
        // Cyclic permutation: every eigenvalue on the unit circle, the case that stalls plain
        // shifted QR and needs the exceptional shifts.
        {"cyclic permutation",
         4,
         {0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0},
         {1.0, -1.0, Complex(0, 1), Complex(0, -1)}},
        // Defective: a Jordan block of 3 conjugated by [[1, 0], [1, 1]]; one eigenvector only.
        {"defective 2x2", 2, {2, 1, -1, 4}, {3.0, 3.0}},
        // Defective block under a decoupled complex pair (1 ± 2j); the zero coupling below the
        // diagonal must deflate exactly rather than smear the double root.
        {"defective block",
         4,
         {1, -2, 5, 7, 2, 1, -3, 1, 0, 0, 2, 1, 0, 0, -1, 4},
         {Complex(1, 2), Complex(1, -2), 3.0, 3.0}},
        // A stiff circuit-like state matrix: poles spread over six decades.
        {"stiff lower bidiagonal", 3, {-1e-2, 0, 0, 1e3, -1e2, 0, 0, 1e5, -1e4}, {-1e-2, -1e2, -1e4}},
    };
    for (const SpectrumCase& c : cases) expectSpectrum(qrn::eigenvalues(c.a, c.n), c.expected, c.name);
}

TEST(EigenvaluesAccuracy, ComplexPairComesNegativeImaginaryFirst)
{
    const auto values = qrn::eigenvalues({0.0, -1.0, 1.0, 0.0}, 2);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0], Complex(0.0, -1.0));
    EXPECT_EQ(values[1], Complex(0.0, 1.0));
}

TEST(EigenvaluesAccuracy, SeriesRlcPolesMatchClosedForm)
{
    // States (capacitor voltage, inductor current) of a series RLC driven by a source:
    // A = [[0, 1/C], [-1/L, -R/L]], poles -α ± jω_d with α = R/2L, ω_d = √(1/LC - α²).
    const double r = 100.0, l = 0.1, c = 1e-6;
    const double alpha = r / (2 * l);
    const double omegaD = std::sqrt(1.0 / (l * c) - alpha * alpha);
    const auto values = qrn::eigenvalues({0.0, 1.0 / c, -1.0 / l, -r / l}, 2);
    expectSpectrum(values, {Complex(-alpha, omegaD), Complex(-alpha, -omegaD)}, "series RLC");
}

TEST(EigenvaluesAccuracy, UnusableInputGivesEmptyList)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        Matrix a;
        int n;
    };
    const Case cases[] = {
        {"n = 0", {}, 0},
        {"negative n", {1.0}, -1},
        {"too few values", {1, 2, 3}, 2},
        {"too many values", {1, 2, 3, 4, 5}, 2},
        {"infinity", {1, 2, inf, 4}, 2},
        {"minus infinity", {-inf}, 1},
        {"not a number", {1, 0, 0, 0, nan, 0, 0, 0, 1}, 3},
    };
    for (const Case& c : cases) EXPECT_TRUE(qrn::eigenvalues(c.a, c.n).empty()) << c.name;
}

}  // namespace
