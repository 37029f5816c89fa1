/*
 * Checks a cache of finished pictures held in slots of three camera indices. A picture is found
 * only under its own indices and at its own width and height, and a memory budget decides how many
 * stay. The tests store small blank images and read the cache's counts back, so the order of the
 * Store and Find calls matters: a Find that hits also renews a picture's age.
 */
#include "app/drawing/SceneImageCache.h"

#include <gtest/gtest.h>

namespace
{

CCairoDC Image(int width, int height)
{
    return CCairoDC::Image(width, height, 1.0);
}

TEST(SceneImageCache, ASlotKeepsItsSizeAndAnotherSizeMisses)
{
    CSceneImageCache cache;
    EXPECT_EQ(cache.Find(10, 0, 0, 64, 48), nullptr);
    ASSERT_TRUE(cache.Store(10, 0, 0, Image(64, 48)));
    EXPECT_NE(cache.Find(10, 0, 0, 64, 48), nullptr);
    EXPECT_EQ(cache.Find(10, 0, 0, 80, 48), nullptr); // the window was resized
    EXPECT_EQ(cache.Find(10, 0, 0, 64, 60), nullptr);

    // The new size's picture takes the slot.
    ASSERT_TRUE(cache.Store(10, 0, 0, Image(80, 48)));
    EXPECT_EQ(cache.Find(10, 0, 0, 64, 48), nullptr);
    EXPECT_NE(cache.Find(10, 0, 0, 80, 48), nullptr);
    EXPECT_EQ(cache.PictureCount(), 1u);
    // Four bytes a pixel: 80 * 4 * 48 = 15360. The replaced picture no longer counts.
    EXPECT_EQ(cache.MemoryBytes(), 80u * 4 * 48);
}

TEST(SceneImageCache, SlotsAreTheThreeCameraIndices)
{
    CSceneImageCache cache;
    // The second slot holds the highest indices accepted. (3, 0, 1) and (3, 1, 0) would fall
    // together if two indices were swapped or added up.
    const int slots[][3] = {{0, 0, 0}, {19, 59, 59}, {3, 0, 1}, {3, 1, 0}, {4, 0, 0}};
    for (const auto& s : slots)
        ASSERT_TRUE(cache.Store(s[0], s[1], s[2], Image(8, 8)));
    EXPECT_EQ(cache.PictureCount(), std::size(slots));
    const int outside[][3] = {{20, 0, 0}, {-1, 0, 0}, {0, 60, 0}, {0, 0, 60}, {0, -1, 0}};
    for (const auto& s : outside) {
        EXPECT_FALSE(cache.Store(s[0], s[1], s[2], Image(8, 8)));
        EXPECT_EQ(cache.Find(s[0], s[1], s[2], 8, 8), nullptr);
    }
    // Only images: no device, or a recording, is refused.
    EXPECT_FALSE(cache.Store(0, 0, 2, CCairoDC()));
    EXPECT_FALSE(cache.Store(0, 0, 2, CCairoDC::Recording(8, 8, 1.0)));
    EXPECT_EQ(cache.PictureCount(), std::size(slots));
    cache.Clear();
    EXPECT_EQ(cache.PictureCount(), 0u);
    EXPECT_EQ(cache.MemoryBytes(), 0u);
    EXPECT_EQ(cache.Find(19, 59, 59, 8, 8), nullptr);
}

TEST(SceneImageCache, BudgetDropsTheLeastRecentlyUsedFirst)
{
    CSceneImageCache cache;
    // 16 * 4 * 16 = 1024 bytes a picture, so the budget of 3072 holds exactly three.
    const size_t one = 16u * 4 * 16;
    cache.SetMemoryBudget(3 * one);
    for (int a = 0; a < 3; ++a)
        ASSERT_TRUE(cache.Store(10, 0, a, Image(16, 16)));
    ASSERT_NE(cache.Find(10, 0, 0, 16, 16), nullptr); // azimuth 1 is now the oldest
    ASSERT_TRUE(cache.Store(10, 0, 3, Image(16, 16)));
    EXPECT_EQ(cache.PictureCount(), 3u);
    EXPECT_EQ(cache.MemoryBytes(), 3 * one);
    EXPECT_NE(cache.Find(10, 0, 0, 16, 16), nullptr);
    EXPECT_EQ(cache.Find(10, 0, 1, 16, 16), nullptr);
    EXPECT_NE(cache.Find(10, 0, 2, 16, 16), nullptr);
    EXPECT_NE(cache.Find(10, 0, 3, 16, 16), nullptr);

    // A picture larger than the whole budget is still kept, alone.
    ASSERT_TRUE(cache.Store(11, 0, 0, Image(64, 64)));
    EXPECT_EQ(cache.PictureCount(), 1u);
    EXPECT_NE(cache.Find(11, 0, 0, 64, 64), nullptr);

    // Even a budget of 0 leaves the last picture in place.
    cache.SetMemoryBudget(0);
    EXPECT_EQ(cache.PictureCount(), 1u);
}

} // namespace
