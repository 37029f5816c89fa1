// Allocator of the gridder's large working arrays (the equations, the multigrid levels and
// vectors, tens of bytes a grid node). A block of 1 MiB or more is rounded up to whole 2 MiB
// pages, aligned to them and advised as transparent huge pages, so that first touching it costs
// one page fault per 2 MiB rather than one per 4 KiB: on a grid's first level those faults
// otherwise cost about as much as the solve.
// Where the system offers no huge pages the advice is ignored and the block is an ordinary one.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace huge_pages
{
void* Allocate(std::size_t bytes);
void Free(void* block, std::size_t bytes) noexcept;
} // namespace huge_pages

template <typename T> class CHugePageAllocator
{
public:
    using value_type = T;

    CHugePageAllocator() = default;
    template <typename U> CHugePageAllocator(const CHugePageAllocator<U>&) noexcept {}

    T* allocate(std::size_t count)
    {
        if (count > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T*>(huge_pages::Allocate(count * sizeof(T)));
    }
    void deallocate(T* block, std::size_t count) noexcept { huge_pages::Free(block, count * sizeof(T)); }

    template <typename U> bool operator==(const CHugePageAllocator<U>&) const noexcept { return true; }
};

// A vector in that storage.
template <typename T> using GridVector = std::vector<T, CHugePageAllocator<T>>;
