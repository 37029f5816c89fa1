#include "model/CellFlagBlock.h"

#include <gtest/gtest.h>

namespace
{

// Every record the classification and the distance mask can leave (state 0..2, each face and the
// mask 0 or 1) comes back word for word, and the mask alone can be read and changed without
// touching the rest.
TEST(CellFlagBlock, EveryRecordComesBackWordForWord)
{
    CCellFlagBlock block;
    block.Reset(3 * 128);
    size_t c = 0;
    for (int32_t state = 0; state <= 2; ++state)
        for (int bits = 0; bits < 128; ++bits, ++c) {
            const CGridCellFlags record{state,           bits & 1,        (bits >> 1) & 1, (bits >> 2) & 1,
                                        (bits >> 3) & 1, (bits >> 4) & 1, (bits >> 5) & 1, (bits >> 6) & 1};
            block.Set(c, record);
        }
    c = 0;
    for (int32_t state = 0; state <= 2; ++state)
        for (int bits = 0; bits < 128; ++bits, ++c) {
            SCOPED_TRACE(testing::Message() << "state " << state << " bits " << bits);
            const CGridCellFlags f = block.Get(c);
            const int32_t words[8] = {f.state,     f.faceUp,     f.faceDown,  f.faceJMinus,
                                      f.faceJPlus, f.faceIMinus, f.faceIPlus, f.masked};
            EXPECT_EQ(words[0], state);
            for (int w = 1; w < 8; ++w)
                EXPECT_EQ(words[w], (bits >> (w - 1)) & 1) << "word " << w;
            EXPECT_EQ(block.Masked(c), f.masked);

            block.SetMasked(c, 1 - f.masked);
            CGridCellFlags flipped = f;
            flipped.masked = 1 - f.masked;
            const CGridCellFlags g = block.Get(c);
            EXPECT_EQ(CCellFlagBlock::Pack(g), CCellFlagBlock::Pack(flipped));
            EXPECT_EQ(g.state, state);
            EXPECT_EQ(g.masked, flipped.masked);
        }
}

TEST(CellFlagBlock, ResetClearsEveryRecordOfAReusedOrNewBlock)
{
    CCellFlagBlock block;
    // The large sizes are cleared in pieces on several cores, the last piece a short one.
    const size_t large = (size_t{1} << 18) * 3 + 7;
    for (size_t count : {size_t{5}, size_t{5}, size_t{9}, size_t{0}, size_t{3}, large, large, size_t{4}}) {
        SCOPED_TRACE(count);
        for (size_t c = 0; c < block.size(); ++c)
            block.Set(c, {2, 1, 1, 1, 1, 1, 1, 1});
        block.Reset(count);
        ASSERT_EQ(block.size(), count);
        size_t set = 0;
        for (size_t c = 0; c < count; ++c)
            set += CCellFlagBlock::Pack(block.Get(c)) != 0 || block.Masked(c) != 0 ? 1 : 0;
        EXPECT_EQ(set, 0u);
    }
}

} // namespace
