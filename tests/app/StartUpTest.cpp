/*
 * Checks what is settled at start: the geometry mode from the command line, the window rectangle
 * held within its limits, and the current folder. The first two cases are plain tables of input
 * and result. The last two go through stored settings, so each first clears the entries it depends
 * on and clears them again afterwards.
 */
#include "app/StartUp.h"

#include "foundation/helpers/Settings.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

TEST(StartUp, GeometryModeFromArguments_Table)
{
    struct Case {
        std::vector<std::string> arguments;
        int current;
        int expected;
    };
    // The current mode is 5 in the first row because a 0 there could not tell a reset from a mode
    // left unchanged.
    const Case cases[] = {
        {{}, 5, 0},                                                // no command line
        {{"model.geo", "GEOMETRY_3D_GRID"}, 0, 3},                 // the hand-over form
        {{"model.geo", "GEOMETRY_3D_RANDOM"}, 0, 2},               //
        {{"model.geo", "xGEOMETRY_3D_RANDOMx"}, 0, 2},             // a substring test
        {{"a", "b", "GEOMETRY_3D_GRID"}, 0, 0},                    // only the second counts
        {{"a", "geometry_3d_grid"}, 0, 0},                         // case-sensitive
        {{"a", "GEOMETRY_3D_RANDOM_GEOMETRY_3D_GRID"}, 0, 3},      // the grid word first
        {{"a"}, 2, 2},                                             // one argument: unchanged
        {{"a", "other"}, 2, 2},                                    // neither word: unchanged
        {{"/home/u/My Data/a.geo", "GEOMETRY_3D_GRID"}, 0, 3},     // a quoted path stays one
        {{"a", std::string(300, 'x') + "GEOMETRY_3D_GRID"}, 0, 3}, // a long token is tested whole
    };
    // The failure message names the second argument, the one searched; the size check keeps the
    // rows with fewer than two from being indexed past their end.
    for (const Case& c : cases)
        EXPECT_EQ(GeometryModeFromArguments(c.arguments, c.current), c.expected)
            << (c.arguments.size() > 1 ? c.arguments[1] : std::string("<fewer than two>"));
}

TEST(StartUp, ClampWindowRect_Table)
{
    struct Case {
        WindowRect in, out;
    };
    // The rows pin x and y to 0..200, the width to 768..2000 and the height to 537..2000. Each
    // value is held on its own: a height of 536 becomes 537 while the width of 768 beside it
    // stays.
    const Case cases[] = {
        {{0, 0, 810, 580}, {0, 0, 810, 580}},
        {{-20, 0, 500, 580}, {0, 0, 768, 580}},
        {{201, 250, 2001, 5000}, {200, 200, 2000, 2000}},
        {{5, 5, 768, 536}, {5, 5, 768, 537}},
        {{200, -1, 767, 537}, {200, 0, 768, 537}},
    };
    for (const Case& c : cases) {
        const WindowRect r = ClampWindowRect(c.in);
        EXPECT_EQ(r.x, c.out.x);
        EXPECT_EQ(r.y, c.out.y);
        EXPECT_EQ(r.width, c.out.width);
        EXPECT_EQ(r.height, c.out.height);
    }
}

TEST(StartUp, ReadWindowRect_DefaultsAndClampedProfileValues)
{
    const std::string key = "Software\\Quellion Applications\\Strovik3D\\General";
    // The entries are deleted, not set to 0, since a stored 0 would be clamped instead of giving
    // way to the defaults of 810 x 580.
    for (const char* name : {"WindowX", "WindowY", "WindowW", "WindowH"})
        CSettingsStore::Instance().DeleteValue(key, name);
    WindowRect r = ReadWindowRect();
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.width, 810);
    EXPECT_EQ(r.height, 580);
    // Written under "General", read under "general": one section.
    ASSERT_TRUE(WriteProfileInt("General", "WindowX", -20));
    ASSERT_TRUE(WriteProfileInt("General", "WindowW", 500));
    ASSERT_TRUE(WriteProfileInt("General", "WindowH", 5000));
    // Stored values pass the same limits as in the table: -20 rises to 0, 500 to 768, and 5000
    // falls to 2000.
    r = ReadWindowRect();
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.width, 768);
    EXPECT_EQ(r.height, 2000);
    for (const char* name : {"WindowX", "WindowY", "WindowW", "WindowH"})
        CSettingsStore::Instance().DeleteValue(key, name);
}

TEST(StartUp, DetermineCurrentFolder_SharedThenProfileThenDefault)
{
    // An empty string counts as not set in both places, which leaves the Data folder under the
    // home folder.
    ASSERT_TRUE(SetAppRegistryString("CurrentFolderPath", ""));
    ASSERT_TRUE(WriteProfileString("General", "CurrentFolderPath", ""));
    EXPECT_EQ(DetermineCurrentFolder(), JoinPath(HomeFolder(), "Data"));

    ASSERT_TRUE(WriteProfileString("General", "CurrentFolderPath", "/survey/profile"));
    EXPECT_EQ(DetermineCurrentFolder(), "/survey/profile");

    // The profile still holds /survey/profile here, so the result shows that the shared value wins
    // over it.
    ASSERT_TRUE(SetAppRegistryString("CurrentFolderPath", "/survey/shared"));
    EXPECT_EQ(DetermineCurrentFolder(), "/survey/shared");

    SetAppRegistryString("CurrentFolderPath", "");
    WriteProfileString("General", "CurrentFolderPath", "");
}

} // namespace
