// The named block "GeneralDataForQuellion" through which the 2D plotting program learns where
// the flat .geo file lies: 2680 bytes, little-endian; int32 document value at byte 0, the
// file's full path as zero-terminated UTF-16LE text at byte 120, nothing else written. The
// document creates it at start-up and a hand-over that finds none creates it the same way; both
// write it through here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CSharedMemory;

inline constexpr const char* kStrovikBlockName = "/GeneralDataForQuellion";
inline constexpr size_t kStrovikBlockSize = 2680;
inline constexpr size_t kStrovikBlockPathOffset = 120;
// UTF-16 units of the path that fit before the block's end with the terminator.
inline constexpr size_t kStrovikBlockMaxPathUnits = (kStrovikBlockSize - kStrovikBlockPathOffset) / 2 - 1;

// True when the path's UTF-16 form fits the block.
bool StrovikBlockPathFits(const std::string& path);

// Writes the path with its terminator, then the document value. False, with the block
// untouched, when the block is smaller than kStrovikBlockSize or the path does not fit.
bool WriteStrovikBlock(unsigned char* block, size_t size, int32_t documentValue, const std::string& path);
// The same into the shared block itself, the path first and the value last, each written only
// after the block's size is checked again. False, with `problem` saying why, when the path does
// not fit or the block is not open for writing or was shrunk by another program.
bool WriteStrovikBlock(const CSharedMemory& block, int32_t documentValue, const std::string& path,
                       std::string* problem = nullptr);

// Creates the block under `name` (mode 0600, read/write) unless `block` is open for writing
// already and still whole; a block another program shrank is created and sized again. False, with
// `problem` saying why, when it cannot be created.
bool EnsureStrovikBlock(CSharedMemory& block, const std::string& name = kStrovikBlockName,
                        std::string* problem = nullptr);
