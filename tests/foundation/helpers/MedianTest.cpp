#include "foundation/helpers/Median.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{

TEST(MedianValue, TakesTheRankFromAllValuesAndChoosesOnlyValidOnes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        std::vector<float> values;
        float expected;
    } cases[] = {
        {{3, 1, 2}, 2},
        {{4, 1, 3, 2}, 3}, // even n: the upper middle value
        {{-1e8f, 5}, 5},
        {{}, -100000},
        {{7}, 7},
        {{2, 2, 1}, 2},
        {{1, 2}, 2},
        {{-100000, 7}, 7}, // -100000 itself is missing
        {{nan, 1, 2}, 1},
        // n counts the missing values too: the rank is that of all n values.
        {{-1e8f, -1e8f, 1, 2, 3}, 1},
        {{-1e8f, -1e8f, 5}, -100000},
        {{-1e8f, -1e8f}, -100000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MedianValue(c.values.data(), static_cast<int>(c.values.size())), c.expected)
            << "n=" << c.values.size();
}

TEST(MedianValue, NegativeCountOrNoValuesGiveMissing)
{
    float v = 1.0f;
    EXPECT_EQ(MedianValue(&v, -3), kMedianMissing);
    EXPECT_EQ(MedianValue(nullptr, 3), kMedianMissing);
}

} // namespace
