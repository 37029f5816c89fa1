/*
 * Sizes the four level arrays together, so their lengths always match the count set with them.
 */
#include "foundation/shell/ColorScale.h"

bool CColorScale::Allocate(int32_t count)
{
    if (count < 0 || count > kMaxLevels)
        return false;
    auto size = static_cast<size_t>(count);
    levelValues.assign(size, 0.0f);
    red.assign(size, 0);
    green.assign(size, 0);
    blue.assign(size, 0);
    // assign keeps a larger old capacity; this asks for it back.
    levelValues.shrink_to_fit();
    red.shrink_to_fit();
    green.shrink_to_fit();
    blue.shrink_to_fit();
    n = count;
    return true;
}
