// The blocks that hold a value or a flag for every cell of a grid run to tens of megabytes. A
// fresh block is not zeroed when it is made, since every filler writes each element (a file's
// cells, a build's fill): zeroing first would fault in and clear the whole block only for it to
// be overwritten. Filling and copying run on every core, so that the page faults of a fresh
// block are taken by every core too.
#pragma once

#include "platform/WorkerPool.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// std::allocator, except that an element made without a value is left uninitialised.
template <typename T> struct CUninitialisedAllocator : std::allocator<T> {
    using value_type = T;
    template <typename U> struct rebind {
        using other = CUninitialisedAllocator<U>;
    };
    CUninitialisedAllocator() = default;
    template <typename U> CUninitialisedAllocator(const CUninitialisedAllocator<U>&) noexcept {}

    template <typename U> void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

template <typename T> using CellBlock = std::vector<T, CUninitialisedAllocator<T>>;
using CellValueBlock = CellBlock<float>;

namespace cell_blocks
{
constexpr size_t kPiece = size_t{1} << 18; // elements (bytes, for a copy) a worker takes at a time

// Calls piece(begin, end) over [0, count) in pieces, on every core once there is more than one.
template <typename Piece> void InPieces(size_t count, const Piece& piece)
{
    const size_t pieces = (count + kPiece - 1) / kPiece;
    if (pieces <= 1) {
        piece(size_t{0}, count);
        return;
    }
    ParallelFor(pieces, [&](size_t n, unsigned) { piece(n * kPiece, std::min(count, (n + 1) * kPiece)); });
}
} // namespace cell_blocks

template <typename T> void FillOnEveryCore(T* data, size_t count, const T& value)
{
    cell_blocks::InPieces(count,
                          [&](size_t begin, size_t end) { std::fill(data + begin, data + end, value); });
}

// Copies `bytes` bytes, which may start anywhere (a file's cells lie at any offset).
inline void CopyOnEveryCore(void* to, const void* from, size_t bytes)
{
    if (bytes == 0)
        return; // an empty block's data may be null, which memcpy may not be given
    char* t = static_cast<char*>(to);
    const char* f = static_cast<const char*>(from);
    cell_blocks::InPieces(bytes,
                          [&](size_t begin, size_t end) { std::memcpy(t + begin, f + begin, end - begin); });
}
