/*
 * Solves dense linear systems in place by forward elimination with row exchanges, then back
 * substitution; the vector entry checks the sizes and passes on to the pointer one, which relies
 * on its caller for them.
 */
#include "sim/solver.h"

#include <cmath>
#include <utility>

namespace qrn {

bool solveRaw(double* a, double* b, int n, int m)
{
    if (n <= 0)
        return true;

    for (int w = 0; w < n; ++w) {
        int p = w;
        double best = std::fabs(a[w * n + w]);
        for (int i = w + 1; i < n; ++i) {
            const double mag = std::fabs(a[i * n + w]);
            if (mag > best) {  // strictly larger: the upper row keeps a tie
                best = mag;
                p = i;
            }
        }
        const double pivot = a[p * n + w];
        // A NaN on the diagonal stays the pivot, since no comparison with it is true, and is
        // refused here. By then earlier columns have already changed a and b, so a failed system
        // cannot be reused.
        if (pivot == 0.0 || std::isnan(pivot))
            return false;

        if (p != w) {
            for (int j = 0; j < n; ++j) std::swap(a[w * n + j], a[p * n + j]);
            for (int k = 0; k < m; ++k) std::swap(b[w * m + k], b[p * m + k]);
        }

        const double* rowW = a + w * n;
        const double* rhsW = b + w * m;
        for (int i = w + 1; i < n; ++i) {
            double* rowI = a + i * n;
            const double f = rowI[w] / rowW[w];
            if (f == 0.0)
                continue;
            for (int j = w; j < n; ++j) rowI[j] -= f * rowW[j];
            double* rhsI = b + i * m;
            for (int k = 0; k < m; ++k) rhsI[k] -= f * rhsW[k];
        }
    }

    // Runs upwards because row i needs the finished solution of the rows below it. The divisions
    // are by pivots already checked to be non-zero.
    for (int i = n - 1; i >= 0; --i) {
        const double* rowI = a + i * n;
        for (int k = 0; k < m; ++k) {
            double s = b[i * m + k];
            for (int j = i + 1; j < n; ++j) s -= rowI[j] * b[j * m + k];
            b[i * m + k] = s / rowI[i];
        }
    }
    return true;
}

bool solve(std::vector<double>& a, std::vector<double>& b, int n, int m)
{
    if (n <= 0)
        return true;
    if (static_cast<long long>(a.size()) < static_cast<long long>(n) * n ||
        static_cast<long long>(b.size()) < static_cast<long long>(n) * (m > 0 ? m : 0))
        return false;
    return solveRaw(a.data(), b.data(), n, m);
}

}  // namespace qrn
