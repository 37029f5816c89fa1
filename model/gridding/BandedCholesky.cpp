/*
 * Factorises a symmetric positive definite band in place, then solves with the factor in two
 * triangular sweeps. SolveBandCholesky checks storage first and touches the right-hand side only
 * once the factorisation has succeeded. SolveFactoredBand divides by the stored diagonals
 * untested, so it needs a band whose factorisation returned 0.
 */
#include "model/gridding/BandedCholesky.h"

#include <algorithm>
#include <cmath>

namespace
{

// The smallest pivot taken as positive.
constexpr double kMinPivot = 1e-10;

} // namespace

template <typename T> int FactorBandCholesky(T* band, int64_t n, int64_t m)
{
    const int64_t width = m + 1;
    // Row r is finished when its turn comes: every earlier row has already subtracted its share
    // from it (right-looking order, so the inner loops run along contiguous rows).
    for (int64_t r = 0; r < n; ++r) {
        T* __restrict ur = band + r * width;
        const double pivot = ur[0];
        // Negated so that a NaN pivot fails too.
        if (!(pivot > kMinPivot))
            return -2;
        const T diagonal = static_cast<T>(std::sqrt(pivot));
        ur[0] = diagonal;

        // Shortens the last rows: with n = 5, m = 2, row 3 has reach min(4, 5) - 3 = 1.
        const int64_t reach = std::min(n - 1, r + m) - r; // columns r + 1 .. r + reach
        for (int64_t d = 1; d <= reach; ++d)
            ur[d] /= diagonal;
        // Subtracts U(r, r+d) U(r, r+d+e) from A(r+d, r+d+e); src starts at column r + d, level
        // with the diagonal of ut.
        for (int64_t d = 1; d <= reach; ++d) {
            const T c = ur[d];
            T* __restrict ut = band + (r + d) * width;
            const T* __restrict src = ur + d;
            const int64_t count = reach - d + 1;
            for (int64_t e = 0; e < count; ++e)
                ut[e] -= c * src[e];
        }
    }
    return 0;
}

template <typename T> void SolveFactoredBand(const T* band, int64_t n, int64_t m, T* x)
{
    const int64_t width = m + 1;
    // Solves U^T y = b; row r of U is column r of U^T, so each finished y is subtracted from later
    // entries.
    for (int64_t r = 0; r < n; ++r) {
        const T* ur = band + r * width;
        x[r] /= ur[0];
        const T xr = x[r];
        const int64_t reach = std::min(n - 1, r + m) - r;
        for (int64_t d = 1; d <= reach; ++d)
            x[r + d] -= ur[d] * xr;
    }
    // Solves U x = y from the last row up, as each row needs the later unknowns.
    for (int64_t r = n - 1; r >= 0; --r) {
        const T* ur = band + r * width;
        const int64_t reach = std::min(n - 1, r + m) - r;
        T sum = x[r];
        for (int64_t d = 1; d <= reach; ++d)
            sum -= ur[d] * x[r + d];
        x[r] = sum / ur[0];
    }
}

template int FactorBandCholesky<float>(float*, int64_t, int64_t);
template int FactorBandCholesky<double>(double*, int64_t, int64_t);
template void SolveFactoredBand<float>(const float*, int64_t, int64_t, float*);
template void SolveFactoredBand<double>(const double*, int64_t, int64_t, double*);

int SolveBandCholesky(std::vector<float>& band, int64_t n, int64_t m, std::vector<float>& rhs)
{
    // Testing m < 0 first keeps the divisor m + 1 positive; dividing avoids overflow in n (m + 1).
    if (n <= 0 || m < 0 || static_cast<int64_t>(band.size()) / (m + 1) < n ||
        static_cast<int64_t>(rhs.size()) < n)
        return -2;
    if (FactorBandCholesky(band.data(), n, m) < 0)
        return -2;
    SolveFactoredBand(band.data(), n, m, rhs.data());
    return 0;
}
