/*
 * Checks that Allocate sizes the level and colour arrays together with n, and that a refused count
 * leaves the existing levels alone.
 */
#include "foundation/shell/ColorScale.h"

#include <gtest/gtest.h>

namespace
{

TEST(ColorScale, AllocateReplacesTheFourArraysEachTime)
{
    CColorScale scale;
    // The counts shrink, reach zero and grow again, so arrays that only ever grew would fail the
    // size checks.
    for (int n : {36, 29, 0, 74, 1, 36}) {
        ASSERT_TRUE(scale.Allocate(n));
        EXPECT_EQ(scale.n, n);
        EXPECT_EQ(scale.levelValues.size(), static_cast<size_t>(n));
        EXPECT_EQ(scale.red.size(), static_cast<size_t>(n));
        EXPECT_EQ(scale.green.size(), static_cast<size_t>(n));
        EXPECT_EQ(scale.blue.size(), static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            scale.levelValues[i] = static_cast<float>(i);
            scale.blue[i] = 255;
        }
    }
}

TEST(ColorScale, AllocateRefusesACountItCannotTakeAndKeepsTheLevels)
{
    CColorScale scale;
    ASSERT_TRUE(scale.Allocate(3));
    scale.levelValues = {1, 2, 3};
    scale.coloursSet = 1;
    // Tries both sides of the accepted range and the lowest int; the old n and values must survive
    // each refusal.
    for (int n : {-1, CColorScale::kMaxLevels + 1, INT32_MIN}) {
        EXPECT_FALSE(scale.Allocate(n));
        EXPECT_EQ(scale.n, 3);
        EXPECT_EQ(scale.levelValues, (std::vector<float>{1, 2, 3}));
    }
    EXPECT_EQ(scale.coloursSet, 1); // flags are the caller's
}

} // namespace
