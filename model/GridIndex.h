// Grid indices computed from coordinates that come from files (log positions, elevations):
// truncated toward zero like the suite's int conversions, but a value beyond int (or NaN) gives
// the nearest int limit, which lies outside every grid, instead of undefined behaviour.
#pragma once

#include <cmath>
#include <limits>

inline int TruncateToGridIndex(double value)
{
    if (std::isnan(value))
        return std::numeric_limits<int>::min();
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}
