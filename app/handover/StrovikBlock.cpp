/*
 * Lays out the path and the document value as little-endian bytes, whatever the machine's own byte
 * order, for the plotting program to pick up. The shared form composes them through the raw form
 * and copies out just those two fields. EnsureStrovikBlock has to succeed first, because a write
 * needs a block open for writing at full size.
 */
#include "app/handover/StrovikBlock.h"

#include "platform/Encoding.h"
#include "platform/SharedMemory.h"

#include <cstring>

bool StrovikBlockPathFits(const std::string& path)
{
    return Utf8ToUtf16(path).size() <= kStrovikBlockMaxPathUnits;
}

bool WriteStrovikBlock(unsigned char* block, size_t size, int32_t documentValue, const std::string& path)
{
    if (block == nullptr || size < kStrovikBlockSize)
        return false;
    const std::u16string text = Utf8ToUtf16(path);
    if (text.size() > kStrovikBlockMaxPathUnits)
        return false;
    unsigned char* out = block + kStrovikBlockPathOffset;
    // One step past the text writes the terminator; the longest path, 1279 units, then ends
    // exactly at byte 2680.
    for (size_t n = 0; n <= text.size(); ++n) {
        const char16_t c = n < text.size() ? text[n] : u'\0';
        out[2 * n] = static_cast<unsigned char>(c & 0xFF);
        out[2 * n + 1] = static_cast<unsigned char>(c >> 8);
    }
    const uint32_t word = static_cast<uint32_t>(documentValue);
    for (int b = 0; b < 4; ++b)
        block[b] = static_cast<unsigned char>(word >> (8 * b));
    return true;
}

bool WriteStrovikBlock(const CSharedMemory& block, int32_t documentValue, const std::string& path,
                       std::string* problem)
{
    if (!StrovikBlockPathFits(path)) {
        if (problem != nullptr)
            *problem = "the path does not fit the block";
        return false;
    }
    // Composed in memory of our own, then only the two fields are written.
    unsigned char bytes[kStrovikBlockSize] = {};
    WriteStrovikBlock(bytes, sizeof bytes, documentValue, path);
    const size_t pathBytes = (Utf8ToUtf16(path).size() + 1) * 2;
    // The chain stops at the first failure, so the document value stays as it was when the path
    // could not be written.
    return block.Size() >= kStrovikBlockSize &&
           block.Write(kStrovikBlockPathOffset, bytes + kStrovikBlockPathOffset, pathBytes, problem) &&
           block.Write(0, bytes, 4, problem);
}

bool EnsureStrovikBlock(CSharedMemory& block, const std::string& name, std::string* problem)
{
    if (block.IsWritable() && block.Size() >= kStrovikBlockSize && block.StillWhole())
        return true;
    // Created again under the name, the object regains its full size before it is written.
    block.Close();
    return block.Create(name, kStrovikBlockSize, problem);
}
