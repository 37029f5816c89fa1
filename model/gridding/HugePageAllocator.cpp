#include "model/gridding/HugePageAllocator.h"

#include <cstdlib>
#include <sys/mman.h>

namespace
{

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Blocks from half a huge page on are rounded up to whole ones: at most 1 MiB more each, and
// the arrays of a grid of a few hundred nodes a side are mostly that large.
constexpr std::size_t kSmallest = kHugePage / 2;

} // namespace

namespace huge_pages
{

void* Allocate(std::size_t bytes)
{
    if (bytes < kSmallest) {
        void* block = std::malloc(bytes == 0 ? 1 : bytes);
        if (block == nullptr)
            throw std::bad_alloc();
        return block;
    }
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    if (rounded < bytes)
        throw std::bad_alloc();
    void* block = std::aligned_alloc(kHugePage, rounded);
    if (block == nullptr)
        throw std::bad_alloc();
    // Advice only: refused where huge pages are off.
    madvise(block, rounded, MADV_HUGEPAGE);
    return block;
}

void Free(void* block, std::size_t) noexcept
{
    std::free(block);
}

} // namespace huge_pages
