// Conversion of a computed index or logical coordinate to int32 the way C's cast truncates
// toward zero, but defined for every input: NaN gives 0 and values beyond the range are pinned
// to its ends, so a wild input gives a far-off index instead of undefined behaviour.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

inline int32_t TruncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// The same for a grid index computed from coordinates that come from files: NaN gives the int
// minimum, which lies outside every grid, so a position that is not a number lands nowhere.
inline int32_t TruncateToGridIndex(double value)
{
    return std::isnan(value) ? std::numeric_limits<int32_t>::min() : TruncateToInt(value);
}
