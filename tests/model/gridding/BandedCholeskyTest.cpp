/*
 * Compares the band Cholesky solver with plain Gaussian elimination on random matrices. A helper
 * builds each matrix twice, in full and as a band, so both methods solve the same system, first in
 * single and then in double precision. The remaining tests check that a pivot too small to divide
 * by, or storage too short for the stated size, is answered with -2.
 */
#include "model/gridding/BandedCholesky.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{

// A random symmetric positive definite band matrix (diagonally dominant), dense and as its band.
struct BandCase {
    // The number of variables; m below is the number of diagonals above the main one.
    int64_t n;
    int64_t m;
    std::vector<double> dense;
    // Only the upper half is kept, m + 1 values per row: element (r, r + d) is at r * (m + 1) + d,
    // with the diagonal at d = 0. Places that would fall past the last column stay 0.
    std::vector<float> band;
};

// The same n, m and seed give the same matrix again, which the double-precision check relies on.
BandCase MakeBand(int64_t n, int64_t m, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    BandCase c{n, m, std::vector<double>(static_cast<size_t>(n * n), 0.0),
               std::vector<float>(static_cast<size_t>(n * (m + 1)), 0.0f)};
    for (int64_t r = 0; r < n; ++r)
        for (int64_t d = 1; d <= m && r + d < n; ++d) {
            const float v = u(rng);
            c.band[static_cast<size_t>(r * (m + 1) + d)] = v;
            c.dense[static_cast<size_t>(r * n + r + d)] = v;
            c.dense[static_cast<size_t>((r + d) * n + r)] = v;
        }
    for (int64_t r = 0; r < n; ++r) {
        // The diagonal is at least 2m, and the at most 2m other elements of a row, each no larger
        // than 1 in size, cannot add up to more.
        const float v = static_cast<float>(2 * m + 1) + u(rng);
        c.band[static_cast<size_t>(r * (m + 1))] = v;
        c.dense[static_cast<size_t>(r * n + r)] = v;
    }
    return c;
}

// Gaussian elimination in double precision.
std::vector<double> DenseSolve(std::vector<double> a, std::vector<double> b)
{
    // Rows are not exchanged, so the pivots must not vanish; the dominant diagonal from MakeBand
    // sees to that. Both arguments are copies because elimination overwrites them.
    const size_t n = b.size();
    for (size_t k = 0; k < n; ++k)
        for (size_t r = k + 1; r < n; ++r) {
            const double f = a[r * n + k] / a[k * n + k];
            for (size_t s = k; s < n; ++s)
                a[r * n + s] -= f * a[k * n + s];
            b[r] -= f * b[k];
        }
    std::vector<double> x(n);
    for (size_t k = n; k-- > 0;) {
        double sum = b[k];
        for (size_t s = k + 1; s < n; ++s)
            sum -= a[k * n + s] * x[s];
        x[k] = sum / a[k * n + k];
    }
    return x;
}

TEST(SolveBandCholesky, MatchesADenseDoubleSolveOnRandomBandMatrices)
{
    // The sizes include a single variable, a full matrix (m = n - 1) and a band wider than the
    // matrix (m = 20 for 7 variables).
    const struct {
        int64_t n;
        int64_t m;
    } cases[] = {{1, 0}, {5, 1}, {12, 4}, {30, 8}, {40, 39}, {64, 10}, {7, 20}};
    unsigned seed = 1;
    for (const auto& c : cases) {
        BandCase bc = MakeBand(c.n, c.m, seed++);
        std::vector<double> b(static_cast<size_t>(c.n));
        for (int64_t r = 0; r < c.n; ++r)
            b[static_cast<size_t>(r)] = std::sin(static_cast<double>(r)) * 10.0;
        std::vector<float> rhs(b.begin(), b.end());
        const std::vector<double> expected = DenseSolve(bc.dense, b);
        // rhs goes in as the right-hand side and comes back as the solution.
        ASSERT_EQ(SolveBandCholesky(bc.band, c.n, c.m, rhs), 0) << "n=" << c.n << " m=" << c.m;
        for (int64_t r = 0; r < c.n; ++r)
            EXPECT_NEAR(rhs[static_cast<size_t>(r)], expected[static_cast<size_t>(r)], 1e-4)
                << "n=" << c.n << " m=" << c.m << " r=" << r;

        // The same factorisation in double precision, as the multigrid's coarsest grid uses it.
        BandCase dc = MakeBand(c.n, c.m, seed - 1);
        // seed - 1 is the seed used above, so this is the same matrix made afresh and the expected
        // solution still holds.
        std::vector<double> band(dc.band.begin(), dc.band.end());
        std::vector<double> x = b;
        // The factor replaces the band in place, so it must succeed before SolveFactoredBand may
        // use it.
        ASSERT_EQ(FactorBandCholesky(band.data(), c.n, c.m), 0) << "n=" << c.n << " m=" << c.m;
        SolveFactoredBand(band.data(), c.n, c.m, x.data());
        for (int64_t r = 0; r < c.n; ++r)
            EXPECT_NEAR(x[static_cast<size_t>(r)], expected[static_cast<size_t>(r)], 1e-10)
                << "double n=" << c.n << " m=" << c.m << " r=" << r;
    }
}

TEST(SolveBandCholesky, PivotNotAboveTheLimitFails)
{
    // [[1, 1], [1, 1]] is singular: the second pivot is 0.
    std::vector<float> band = {1.0f, 1.0f, 1.0f, 0.0f};
    std::vector<float> rhs = {1.0f, 1.0f};
    // The first pivot is 1 and the second is 1 - 1 * 1 = 0.
    EXPECT_EQ(SolveBandCholesky(band, 2, 1, rhs), -2);

    // Indefinite, and a pivot of exactly 1e-10 is not above the limit.
    std::vector<float> negative = {-1.0f};
    std::vector<float> one = {1.0f};
    EXPECT_EQ(SolveBandCholesky(negative, 1, 0, one), -2);
    std::vector<float> tiny = {1e-10f * 0.99f};
    EXPECT_EQ(SolveBandCholesky(tiny, 1, 0, one), -2);
    std::vector<double> singular = {1.0, 1.0, 1.0, 0.0};
    EXPECT_EQ(FactorBandCholesky(singular.data(), 2, 1), -2);
}

TEST(SolveBandCholesky, RefusesStorageSmallerThanTheMatrix)
{
    // Three rows of two values need six; this is one short. The second call has the full band but
    // two right-hand values for three variables.
    std::vector<float> band(5, 1.0f);
    std::vector<float> rhs(3, 1.0f);
    EXPECT_EQ(SolveBandCholesky(band, 3, 1, rhs), -2); // needs 6 band floats
    std::vector<float> band6(6, 1.0f);
    std::vector<float> rhs2(2, 1.0f);
    EXPECT_EQ(SolveBandCholesky(band6, 3, 1, rhs2), -2);
}

} // namespace
