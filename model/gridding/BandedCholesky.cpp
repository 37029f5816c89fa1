#include "model/gridding/BandedCholesky.h"

#include <algorithm>
#include <cmath>

namespace
{

// The smallest pivot taken as positive.
constexpr double kMinPivot = 1e-10;

} // namespace

int SolveBandCholesky(std::vector<float>& band, int64_t n, int64_t m, std::vector<float>& rhs)
{
    const int64_t width = m + 1;
    if (n <= 0 || m < 0 || static_cast<int64_t>(band.size()) / width < n ||
        static_cast<int64_t>(rhs.size()) < n)
        return -2;

    // Row r is finished when its turn comes: every earlier row has already subtracted its share
    // from it (right-looking order, so the inner loops run along contiguous rows).
    float* a = band.data();
    float* y = rhs.data();
    for (int64_t r = 0; r < n; ++r) {
        float* __restrict ur = a + r * width;
        const double pivot = ur[0];
        if (!(pivot > kMinPivot))
            return -2;
        const float diagonal = static_cast<float>(std::sqrt(pivot));
        ur[0] = diagonal;
        y[r] /= diagonal;

        const int64_t reach = std::min(n - 1, r + m) - r; // columns r + 1 .. r + reach
        for (int64_t d = 1; d <= reach; ++d)
            ur[d] /= diagonal;
        const float yr = y[r];
        for (int64_t d = 1; d <= reach; ++d) {
            const float c = ur[d];
            float* __restrict ut = a + (r + d) * width;
            const float* __restrict src = ur + d;
            const int64_t count = reach - d + 1;
            for (int64_t e = 0; e < count; ++e)
                ut[e] -= c * src[e];
            y[r + d] -= c * yr;
        }
    }

    for (int64_t r = n - 1; r >= 0; --r) {
        const float* ur = a + r * width;
        const int64_t reach = std::min(n - 1, r + m) - r;
        float sum = y[r];
        for (int64_t d = 1; d <= reach; ++d)
            sum -= ur[d] * y[r + d];
        y[r] = sum / ur[0];
    }
    return 0;
}
