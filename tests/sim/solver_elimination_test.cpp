#include "sim/solver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

TEST(DenseSolver, SolvesSeveralRightHandSidesAtOnce)
{
    // A needs a row exchange at the first column (a zero in the corner).
    std::vector<double> a = {0, 2, 1, 1, 1, 1, 2, 1, 3};
    // Columns: A * (1,2,3) and A * (-1,0,4).
    std::vector<double> b = {7, 4, 6, 3, 13, 10};
    ASSERT_TRUE(qrn::solve(a, b, 3, 2));
    const double expect[3][2] = {{1, -1}, {2, 0}, {3, 4}};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 2; ++k) EXPECT_NEAR(b[i * 2 + k], expect[i][k], 1e-12) << "row " << i << " column " << k;
}

TEST(DenseSolver, RefusesOnlyExactlyZeroOrNotANumberPivots)
{
    std::vector<double> zero(9, 0.0), rhs(3, 1.0);
    EXPECT_FALSE(qrn::solve(zero, rhs, 3, 1));

    std::vector<double> nanDiag = {std::numeric_limits<double>::quiet_NaN(), 0, 0, 1};
    std::vector<double> nanRhs = {1, 1};
    EXPECT_FALSE(qrn::solve(nanDiag, nanRhs, 2, 1));

    // Singular in the usual sense: the second pivot cancels exactly to zero.
    std::vector<double> dependent = {1, 2, 2, 4};
    std::vector<double> depRhs = {1, 2};
    EXPECT_FALSE(qrn::solve(dependent, depRhs, 2, 1));

    // Tiny but not zero: no relative threshold may refuse it.
    std::vector<double> tiny = {1e-300, 0, 0, 1e-300};
    std::vector<double> tinyRhs = {1e-300, 2e-300};
    ASSERT_TRUE(qrn::solve(tiny, tinyRhs, 2, 1));
    EXPECT_DOUBLE_EQ(tinyRhs[0], 1.0);
    EXPECT_DOUBLE_EQ(tinyRhs[1], 2.0);
}

TEST(DenseSolver, UpperRowWinsAPivotTieOfOppositeSigns)
{
    // Rows 1 and 2 tie at |2| under a zero corner; the eliminated A shows which one was picked.
    std::vector<double> a = {0, 1, 0, 2, 0, 1, -2, 3, 0};
    std::vector<double> b = {1, 3, 1};
    ASSERT_TRUE(qrn::solveRaw(a.data(), b.data(), 3, 1));
    // Row 0 of the eliminated A must be the old row 1 (2, 0, 1).
    EXPECT_EQ(a[0], 2.0);
    EXPECT_EQ(a[1], 0.0);
    EXPECT_EQ(a[2], 1.0);
    // And the solution is still right: x = (1, 1, 1).
    EXPECT_NEAR(b[0], 1.0, 1e-12);
    EXPECT_NEAR(b[1], 1.0, 1e-12);
    EXPECT_NEAR(b[2], 1.0, 1e-12);
}

TEST(DenseSolver, RowWithZeroFactorIsLeftUntouched)
{
    // Row 1 holds -0.0 under the first pivot, so its factor is exactly zero. Subtracting 0 * row 0
    // anyway would turn that -0.0 into +0.0: the sign bit shows whether the row was touched.
    std::vector<double> a = {4, 1, -0.0, 3};
    std::vector<double> b = {5, 3};
    ASSERT_TRUE(qrn::solveRaw(a.data(), b.data(), 2, 1));
    EXPECT_TRUE(std::signbit(a[2]));
    EXPECT_EQ(a[3], 3.0);
    EXPECT_NEAR(b[0], 1.0, 1e-15);
    EXPECT_NEAR(b[1], 1.0, 1e-15);
}

TEST(DenseSolver, NoRightHandSideOnlyEliminates)
{
    std::vector<double> a = {2, 1, 1, 3};
    std::vector<double> b;
    EXPECT_TRUE(qrn::solve(a, b, 2, 0));
    EXPECT_EQ(a[0], 2.0);
    EXPECT_NEAR(a[3], 2.5, 1e-15);

    std::vector<double> singular = {1, 1, 1, 1};
    EXPECT_FALSE(qrn::solve(singular, b, 2, 0));

    std::vector<double> none;
    EXPECT_TRUE(qrn::solve(none, none, 0, 3));
}

TEST(DenseSolver, RandomSystemsAgreeWithTheirConstruction)
{
    // Well-conditioned random systems up to the largest assembly size.
    unsigned state = 12345u;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return (static_cast<double>(state >> 8) / 16777216.0) * 2.0 - 1.0;
    };
    for (int n : {1, 5, 17, 81}) {
        const int m = 3;
        std::vector<double> a(n * n), x(n * m), b(n * m, 0.0);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) a[i * n + j] = next() + (i == j ? n : 0.0);
        for (double& v : x) v = next();
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < m; ++k)
                for (int j = 0; j < n; ++j) b[i * m + k] += a[i * n + j] * x[j * m + k];
        ASSERT_TRUE(qrn::solve(a, b, n, m)) << "n = " << n;
        for (int i = 0; i < n * m; ++i) EXPECT_NEAR(b[i], x[i], 1e-10) << "n = " << n << " entry " << i;
    }
}

}  // namespace
