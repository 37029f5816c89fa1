/*
 * Checks that a resizable byte buffer keeps its contents through growth, shrinkage, moves and
 * refused sizes, and that huge-page advice leaves an array's bytes as they were. The block tests
 * write a pattern with Fill and read it back with Holds, so a matching pair of calls must use the
 * same seed.
 */
#include "platform/ByteBlock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Each byte depends on its absolute index, so ranges filled by separate calls join into one
// pattern that a single Holds can check. With seed 1, bytes 0, 1 and 36 are 1, 8 and 2. The
// pattern repeats every 251 bytes, which divides no power of two, so data shifted by a whole page
// would not match.
void Fill(CByteBlock& block, size_t from, size_t to, int seed)
{
    for (size_t i = from; i < to; ++i)
        block.Data()[i] = static_cast<char>((i * 7 + static_cast<size_t>(seed)) % 251);
}

bool Holds(const CByteBlock& block, size_t from, size_t to, int seed)
{
    for (size_t i = from; i < to; ++i)
        if (block.Data()[i] != static_cast<char>((i * 7 + static_cast<size_t>(seed)) % 251))
            return false;
    return true;
}

TEST(ByteBlock, KeepsItsBytesAcrossGrowingShrinkingAndMoving)
{
    // Steps across the heap/mapping boundary and the huge-page size, up and down.
    const size_t small = 1000, mid = (size_t(1) << 20) + 1, large = (size_t(5) << 20) + 3;
    CByteBlock block;
    EXPECT_EQ(block.Size(), 0u);
    EXPECT_TRUE(block.View().empty());
    ASSERT_TRUE(block.Resize(small));
    Fill(block, 0, small, 1);
    ASSERT_TRUE(block.Resize(mid));
    EXPECT_TRUE(Holds(block, 0, small, 1));
    Fill(block, small, mid, 1);
    ASSERT_TRUE(block.Resize(large));
    EXPECT_EQ(block.Size(), large);
    EXPECT_TRUE(Holds(block, 0, mid, 1));
    Fill(block, mid, large, 1);
    ASSERT_TRUE(block.Resize(small));
    EXPECT_EQ(block.View().size(), small);
    ASSERT_TRUE(block.Resize(large)); // within what it has: the old bytes are still there
    EXPECT_TRUE(Holds(block, 0, large, 1));

    CByteBlock moved(std::move(block));
    EXPECT_EQ(block.Size(), 0u);
    EXPECT_EQ(moved.Size(), large);
    EXPECT_TRUE(Holds(moved, 0, large, 1));
    CByteBlock other;
    ASSERT_TRUE(other.Resize(small));
    // The seed differs from the moved block's, so bytes left from the old contents would fail the
    // check after the assignment.
    Fill(other, 0, small, 2);
    other = std::move(moved);
    EXPECT_EQ(other.Size(), large);
    EXPECT_TRUE(Holds(other, 0, large, 1));
}

TEST(ByteBlock, AnImpossibleSizeIsRefusedAndTheBlockKept)
{
    CByteBlock block;
    ASSERT_TRUE(block.Resize(16));
    Fill(block, 0, 16, 3);
    // Rounding SIZE_MAX or SIZE_MAX - 5 up to a page multiple would wrap to 0, which must not pass
    // as a small request.
    for (size_t size : {SIZE_MAX, SIZE_MAX - 5, SIZE_MAX / 2 + 1}) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(block.Resize(size));
        EXPECT_EQ(block.Size(), 16u);
        EXPECT_TRUE(Holds(block, 0, 16, 3));
    }
}

} // namespace

namespace
{

TEST(AdviseHugePages, LeavesWhatAnArrayHoldsAndIgnoresSmallOrMissingArrays)
{
    // Unaligned and odd sizes: the advice must keep to whole huge pages inside the array and
    // never drop bytes already written.
    for (size_t bytes : {size_t(0), size_t(100), (size_t(4) << 20) - 1, (size_t(9) << 20) + 13}) {
        SCOPED_TRACE(bytes);
        // The spare byte lets the advised range start at offset 1 and keeps that pointer valid
        // when bytes is 0.
        std::vector<char> array(bytes + 1);
        for (size_t i = 0; i < array.size(); ++i)
            array[i] = static_cast<char>(i % 253);
        AdviseHugePages(array.data() + 1, bytes);
        bool same = true;
        for (size_t i = 0; i < array.size(); ++i)
            same = same && array[i] == static_cast<char>(i % 253);
        EXPECT_TRUE(same);
    }
    AdviseHugePages(nullptr, size_t(8) << 20);
}

} // namespace
