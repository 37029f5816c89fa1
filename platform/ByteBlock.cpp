#include "platform/ByteBlock.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <utility>

namespace
{

constexpr size_t kHugePage = size_t(2) << 20;
// Below this a block comes from the heap, which reuses its pages.
constexpr size_t kMapAbove = size_t(1) << 20;

#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23; // Linux 5.14; older kernels refuse it and fault lazily
#endif

// A mapping of `length` (a multiple of kHugePage) that starts on a huge-page boundary, or null.
char* MapAligned(size_t length)
{
    if (length > SIZE_MAX - kHugePage)
        return nullptr;
    void* raw = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kHugePage - 1) & ~(uintptr_t(kHugePage) - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    const uintptr_t end = start + length + kHugePage;
    if (end > aligned + length)
        munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
    char* block = reinterpret_cast<char*>(aligned);
    // Both are hints: without huge pages the block still faults in at once, and without either
    // it is an ordinary mapping.
    madvise(block, length, MADV_HUGEPAGE);
    madvise(block, length, MADV_POPULATE_WRITE);
    return block;
}

} // namespace

void AdviseHugePages(void* data, size_t bytes)
{
    const auto start = reinterpret_cast<uintptr_t>(data);
    if (data == nullptr || bytes < 2 * kHugePage || start > UINTPTR_MAX - bytes)
        return;
    // Only whole huge pages inside the array: the advice must not reach memory of others.
    const uintptr_t first = (start + kHugePage - 1) & ~(uintptr_t(kHugePage) - 1);
    const uintptr_t last = (start + bytes) & ~(uintptr_t(kHugePage) - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

CByteBlock::CByteBlock(CByteBlock&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_capacity(std::exchange(other.m_capacity, 0)), m_mapped(std::exchange(other.m_mapped, false))
{
}

CByteBlock& CByteBlock::operator=(CByteBlock&& other) noexcept
{
    if (this != &other) {
        Release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_mapped = std::exchange(other.m_mapped, false);
    }
    return *this;
}

void CByteBlock::Release()
{
    if (m_data != nullptr) {
        if (m_mapped)
            munmap(m_data, m_capacity);
        else
            std::free(m_data);
    }
    m_data = nullptr;
    m_size = m_capacity = 0;
    m_mapped = false;
}

bool CByteBlock::Resize(size_t size)
{
    if (size <= m_capacity) {
        m_size = size;
        return true;
    }
    // A block that grows in steps (a file read in pieces) doubles, so that its bytes are copied
    // a bounded number of times.
    const size_t want = m_size > 0 ? std::max(size, std::min(m_capacity, SIZE_MAX / 4) * 2) : size;
    char* block = nullptr;
    size_t capacity = want;
    bool mapped = false;
    if (want > kMapAbove) {
        capacity = want > SIZE_MAX - kHugePage ? 0 : (want + kHugePage - 1) & ~(kHugePage - 1);
        block = capacity == 0 ? nullptr : MapAligned(capacity);
        mapped = block != nullptr;
    } else {
        block = static_cast<char*>(std::malloc(want));
    }
    if (block == nullptr)
        return false;
    if (m_size > 0)
        std::memcpy(block, m_data, m_size);
    Release();
    m_data = block;
    m_size = size;
    m_capacity = capacity;
    m_mapped = mapped;
    return true;
}
