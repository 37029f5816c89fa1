/*
 * Turns requested extents into an element count fit to allocate, or throws when the block would be
 * too large.
 */
#include "foundation/helpers/NumericArrays.h"

#include <cstdint>
#include <new>

void AllocationFailure()
{
    throw std::bad_alloc();
}

size_t numeric_detail::CheckedCount(int64_t a, int64_t b, int64_t c, size_t elementSize)
{
    // Tested before the casts below, which would turn a negative extent into a huge unsigned
    // value.
    if (a <= 0 || b <= 0 || c <= 0)
        return 0;
    uint64_t count = 0;
    uint64_t bytes = 0;
    if (__builtin_mul_overflow(static_cast<uint64_t>(a), static_cast<uint64_t>(b), &count) ||
        __builtin_mul_overflow(count, static_cast<uint64_t>(c), &count) ||
        __builtin_mul_overflow(count, static_cast<uint64_t>(elementSize), &bytes) ||
        bytes > static_cast<uint64_t>(PTRDIFF_MAX))
        AllocationFailure();
    return static_cast<size_t>(count);
}
