#include "foundation/helpers/Median.h"

#include <algorithm>
#include <functional>
#include <vector>

float MedianValue(const float* values, int n)
{
    if (values == nullptr || n <= 0)
        return kMedianMissing;
    // Taking the largest untaken valid value (n - 1) / 2 + 1 times is a descending sort of the
    // valid values indexed at that rank.
    std::vector<float> valid;
    valid.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        if (values[i] > kMedianMissing)
            valid.push_back(values[i]);
    size_t rank = static_cast<size_t>((n - 1) / 2);
    if (rank >= valid.size())
        return kMedianMissing;
    std::nth_element(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(rank), valid.end(),
                     std::greater<float>());
    return valid[rank];
}
