// An owned block of bytes as a file reader fills it: made uninitialised, and a large block is
// mapped in huge pages where the system allows and faulted in with one call, so that reading a
// file into it costs about the copy from the page cache rather than a page fault per 4 KiB.
// Move-only; the bytes stay where they are until the block is resized or goes.
#pragma once

#include <cstddef>
#include <string_view>

class CByteBlock
{
public:
    CByteBlock() = default;
    ~CByteBlock() { Release(); }
    CByteBlock(CByteBlock&& other) noexcept;
    CByteBlock& operator=(CByteBlock&& other) noexcept;
    CByteBlock(const CByteBlock&) = delete;
    CByteBlock& operator=(const CByteBlock&) = delete;

    char* Data() { return m_data; }
    const char* Data() const { return m_data; }
    size_t Size() const { return m_size; }
    std::string_view View() const { return {m_data, m_size}; }
    // Makes the block `size` bytes long, keeping its first bytes; new bytes are uninitialised.
    // False (the block unchanged) when there is not enough memory.
    bool Resize(size_t size);

private:
    void Release();

    char* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
    bool m_mapped = false; // from mmap, not from the heap
};

// Asks that the untouched pages of a large array about to be filled (a vector just reserved)
// come as huge pages where the system allows, so that filling it costs no page fault per 4 KiB.
// A hint: without it, or for a small array, nothing changes.
void AdviseHugePages(void* data, size_t bytes);
