/*
 * Finds the eigenvalues of a real square matrix, given row by row, without eigenvectors. The
 * matrix is checked and copied, then balanced, reduced to Hessenberg form and iterated on by QR,
 * each stage working in place on the same storage with steps that keep the spectrum. The order
 * matters: QR relies on the Hessenberg shape, and the reduction leaves multipliers in the lower
 * part that balancing would take for matrix entries. The values come back in the order of their
 * diagonal positions, not sorted, and an empty list means bad input or no convergence.
 */
#include "sim/eigen.h"

#include <cmath>
#include <cstddef>
#include <utility>

namespace qrn {
namespace {

// 1-based square storage: the classic formulation of these routines counts from 1, and keeping
// its indices makes the deflation and bulge-chasing bounds easy to check against it.
class Matrix1 {
public:
    // One extra row and column, so that index n is valid; row 0 and column 0 hold no matrix
    // entries.
    explicit Matrix1(int n) : n_(n), data_(static_cast<std::size_t>((n + 1) * (n + 1)), 0.0) {}
    double& operator()(int i, int j) { return data_[static_cast<std::size_t>(i * (n_ + 1) + j)]; }

private:
    int n_;
    std::vector<double> data_;
};

// A zero sign counts as positive, so the result is zero only when the magnitude is.
double signOf(double magnitude, double sign) { return sign >= 0.0 ? std::fabs(magnitude) : -std::fabs(magnitude); }

// Scales rows and columns by powers of two so that each row and column carry comparable norms.
// Powers of two keep the scaling exact, so the spectrum is untouched while QR sees a matrix
// whose rounding errors no longer swamp its small entries.
void balance(Matrix1& a, int n)
{
    constexpr double radix = 2.0;
    constexpr double radixSquared = radix * radix;
    bool changed = true;
    while (changed) {
        changed = false;
        for (int i = 1; i <= n; ++i) {
            double c = 0.0;
            double r = 0.0;
            for (int j = 1; j <= n; ++j) {
                if (j != i) {
                    c += std::fabs(a(j, i));
                    r += std::fabs(a(i, j));
                }
            }
            // With one norm at zero no factor could bring the two together, and the scaling loops
            // below would not end.
            if (c == 0.0 || r == 0.0)
                continue;
            double f = 1.0;
            const double s = c + r;
            // Scaling by f multiplies the column by f and divides the row by it, so c is tracked
            // with the square and the common division by f comes later. With c = 1 and r = 64, f
            // reaches 8 and c 64; the new sum is 128 / 8 = 16 instead of 65.
            while (c < r / radix) {
                f *= radix;
                c *= radixSquared;
            }
            while (c > r * radix) {
                f /= radix;
                c /= radixSquared;
            }
            // Only a gain of more than 5 % counts as a change, which keeps the outer loop from
            // going on for tiny improvements.
            if ((c + r) / f < 0.95 * s) {
                changed = true;
                const double g = 1.0 / f;
                // The row takes 1/f and the column f, so the diagonal entry gets both and keeps
                // its value.
                for (int j = 1; j <= n; ++j) a(i, j) *= g;
                for (int j = 1; j <= n; ++j) a(j, i) *= f;
            }
        }
    }
}

// Gaussian similarity reduction to upper Hessenberg form with pivoting. The multipliers are left
// below the subdiagonal; the QR stage never reads them.
void reduceToHessenberg(Matrix1& a, int n)
{
    for (int m = 2; m < n; ++m) {
        double x = 0.0;
        int pivotRow = m;
        for (int j = m; j <= n; ++j) {
            // The largest entry as pivot keeps the multipliers at 1 or below in magnitude, which
            // limits the growth of rounding errors.
            if (std::fabs(a(j, m - 1)) > std::fabs(x)) {
                x = a(j, m - 1);
                pivotRow = j;
            }
        }
        if (pivotRow != m) {
            // Rows and columns are swapped with the same indices, as a row swap alone would change
            // the eigenvalues. Columns left of m - 1 hold only old multipliers here and can stay.
            for (int j = m - 1; j <= n; ++j) std::swap(a(pivotRow, j), a(m, j));
            for (int j = 1; j <= n; ++j) std::swap(a(j, pivotRow), a(j, m));
        }
        if (x != 0.0) {
            for (int i = m + 1; i <= n; ++i) {
                double y = a(i, m - 1);
                if (y == 0.0)
                    continue;
                y /= x;
                a(i, m - 1) = y;
                for (int j = m; j <= n; ++j) a(i, j) -= y * a(m, j);
                // The column step is the inverse of the row step above, which makes the pair a
                // similarity transform.
                for (int j = 1; j <= n; ++j) a(j, m) += y * a(j, i);
            }
        }
    }
}

// Francis double-shift QR on the Hessenberg matrix, deflating from the bottom. Returns false when
// one root or pair has not split off after the iteration limit.
bool hessenbergQr(Matrix1& a, int n, std::vector<double>& wr, std::vector<double>& wi)
{
    constexpr int kIterationLimit = 60;
    double anorm = 0.0;
    // Starts at the subdiagonal so that the leftover multipliers do not count towards the norm.
    for (int i = 1; i <= n; ++i)
        for (int j = (i - 1 > 1 ? i - 1 : 1); j <= n; ++j) anorm += std::fabs(a(i, j));

    int nn = n;
    // The sum of the shifts taken off the diagonal so far. It has to be added back to each root as
    // it splits off.
    double t = 0.0;
    while (nn >= 1) {
        int its = 0;
        int l = 1;
        do {
            for (l = nn; l >= 2; --l) {
                double s = std::fabs(a(l - 1, l - 1)) + std::fabs(a(l, l));
                if (s == 0.0)
                    s = anorm;
                // An entry counts as zero when adding it to its diagonal neighbours no longer
                // changes their sum in floating point. If none qualifies, l ends at 1 and the
                // whole block is active.
                if (std::fabs(a(l, l - 1)) + s == s) {
                    a(l, l - 1) = 0.0;
                    break;
                }
            }
            double x = a(nn, nn);
            if (l == nn) {
                wr[static_cast<std::size_t>(nn)] = x + t;
                wi[static_cast<std::size_t>(nn)] = 0.0;
                --nn;
                // In a do-while this jumps to the condition, which is false because l is the old
                // nn. The outer loop then starts on the smaller block with a new iteration count.
                continue;
            }
            double y = a(nn - 1, nn - 1);
            double w = a(nn, nn - 1) * a(nn - 1, nn);
            if (l == nn - 1) {
                // The last 2x2 block is solved directly, with roots x + p plus or minus the square
                // root of q. For rows 2 1 and 1 2, p = 0 and q = 1, so z = 1 and the roots are 3
                // and 1. A negative q gives a conjugate pair.
                const double p = 0.5 * (y - x);
                const double q = p * p + w;
                double z = std::sqrt(std::fabs(q));
                x += t;
                const auto lo = static_cast<std::size_t>(nn - 1);
                const auto hi = static_cast<std::size_t>(nn);
                if (q >= 0.0) {
                    z = p + signOf(z, p);
                    wr[lo] = wr[hi] = x + z;
                    if (z != 0.0)
                        wr[hi] = x - w / z;
                    wi[lo] = wi[hi] = 0.0;
                } else {
                    wr[lo] = wr[hi] = x + p;
                    wi[lo] = -z;
                    wi[hi] = z;
                }
                nn -= 2;
                continue;
            }
            if (its == kIterationLimit)
                return false;
            if (its == 10 || its == 20 || its == 40) {
                // Exceptional shift: breaks the cycles that the Wilkinson-style shifts can fall into
                // (a permutation-like block), at the cost of a few wasted sweeps.
                t += x;
                for (int i = 1; i <= nn; ++i) a(i, i) -= x;
                // Reaching this point means l < nn - 1, so the block has at least three rows and
                // nn - 2 is a valid index. The substitute shifts have the sum 1.5 s and the
                // product s * s.
                const double s = std::fabs(a(nn, nn - 1)) + std::fabs(a(nn - 1, nn - 2));
                y = x = 0.75 * s;
                w = -0.4375 * s * s;
            }
            ++its;

            // Look for two consecutive small subdiagonal elements so the step can start below l.
            int m = nn - 2;
            double p = 0.0, q = 0.0, r = 0.0, z = 0.0;
            for (; m >= l; --m) {
                z = a(m, m);
                r = x - z;
                double s = y - z;
                // p, q and r are the first column of the double-shift product, divided by a(m + 1,
                // m). That entry is not zero, because the search for l did not accept it as
                // negligible. Scaling by their sum guards against overflow.
                p = (r * s - w) / a(m + 1, m) + a(m, m + 1);
                q = a(m + 1, m + 1) - z - r - s;
                r = a(m + 2, m + 1);
                s = std::fabs(p) + std::fabs(q) + std::fabs(r);
                p /= s;
                q /= s;
                r /= s;
                if (m == l)
                    break;
                const double u = std::fabs(a(m, m - 1)) * (std::fabs(q) + std::fabs(r));
                const double v = std::fabs(p) *
                                 (std::fabs(a(m - 1, m - 1)) + std::fabs(z) + std::fabs(a(m + 1, m + 1)));
                if (u + v == v)
                    break;
            }
            // Clears old multipliers and remains of earlier sweeps, because the chase reads these
            // places as part of the bulge.
            for (int i = m + 2; i <= nn; ++i) {
                a(i, i - 2) = 0.0;
                if (i != m + 2)
                    a(i, i - 3) = 0.0;
            }
            // Chase the bulge down the active block with 3x3 Householder reflections.
            for (int k = m; k <= nn - 1; ++k) {
                // The first reflection uses the shift column found above; later ones take the
                // bulge left in column k - 1. The last has only two elements, hence r = 0.
                if (k != m) {
                    p = a(k, k - 1);
                    q = a(k + 1, k - 1);
                    r = 0.0;
                    if (k != nn - 1)
                        r = a(k + 2, k - 1);
                    x = std::fabs(p) + std::fabs(q) + std::fabs(r);
                    if (x != 0.0) {
                        p /= x;
                        q /= x;
                        r /= x;
                    }
                }
                // Given the sign of p, so that p + s below adds magnitudes and cannot cancel to
                // zero.
                const double s = signOf(std::sqrt(p * p + q * q + r * r), p);
                if (s == 0.0)
                    continue;
                if (k == m) {
                    if (l != m)
                        a(k, k - 1) = -a(k, k - 1);
                } else {
                    // The old column is reflected into a single entry, and the factor x undoes the
                    // scaling of p, q and r.
                    a(k, k - 1) = -s * x;
                }
                p += s;
                x = p / s;
                y = q / s;
                z = r / s;
                q /= p;
                r /= p;
                // Rows are updated only up to nn and columns only from l: entries outside the
                // active block do not affect the remaining eigenvalues.
                for (int j = k; j <= nn; ++j) {
                    p = a(k, j) + q * a(k + 1, j);
                    if (k != nn - 1) {
                        p += r * a(k + 2, j);
                        a(k + 2, j) -= p * z;
                    }
                    a(k + 1, j) -= p * y;
                    a(k, j) -= p * x;
                }
                // Row k + 3 is the lowest that this column step can fill, which is where the bulge
                // moves next.
                const int mmin = nn < k + 3 ? nn : k + 3;
                for (int i = l; i <= mmin; ++i) {
                    p = x * a(i, k) + y * a(i, k + 1);
                    if (k != nn - 1) {
                        p += z * a(i, k + 2);
                        a(i, k + 2) -= p * r;
                    }
                    a(i, k + 1) -= p * q;
                    a(i, k) -= p;
                }
            }
        } while (l < nn - 1);
    }
    return true;
}

}  // namespace

std::vector<std::complex<double>> eigenvalues(std::vector<double> a, int n)
{
    // n is tested first, so a negative value never reaches the casts.
    if (n < 1 || a.size() != static_cast<std::size_t>(n) * static_cast<std::size_t>(n))
        return {};
    Matrix1 m(n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const double v = a[static_cast<std::size_t>(i * n + j)];
            // An infinity would keep the scaling loop in balance() running for ever.
            if (!std::isfinite(v))
                return {};
            m(i + 1, j + 1) = v;
        }
    }
    balance(m, n);
    if (n >= 3)
        reduceToHessenberg(m, n);
    std::vector<double> wr(static_cast<std::size_t>(n + 1), 0.0);
    std::vector<double> wi(static_cast<std::size_t>(n + 1), 0.0);
    // Roots already found are dropped too, so a caller never gets a partial list.
    if (!hessenbergQr(m, n, wr, wi))
        return {};
    std::vector<std::complex<double>> result;
    result.reserve(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) result.emplace_back(wr[static_cast<std::size_t>(i)], wi[static_cast<std::size_t>(i)]);
    return result;
}

}  // namespace qrn
