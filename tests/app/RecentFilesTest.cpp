/*
 * Checks the recent-files list, first in memory and then through the profile, and the window
 * rectangle and folder saved at shut-down. The cases that write the profile write it once more at
 * the end, because other tests read the same entries.
 */
#include "app/RecentFiles.h"

#include "app/StartUp.h"
#include "foundation/helpers/Settings.h"

#include <gtest/gtest.h>

namespace
{

using Paths = std::vector<std::string>;

TEST(RecentFiles, NewestFirstOnceEachAtMostFour)
{
    CRecentFiles files;
    for (const char* p : {"/a.md3", "/b.geo", "/c.md3", "/d.md3", "/e.md3"})
        files.Add(p);
    // Five paths go into four places, so /a.md3, the oldest, drops out.
    EXPECT_EQ(files.Paths(), (Paths{"/e.md3", "/d.md3", "/c.md3", "/b.geo"}));
    // Adding a path already held moves it to the front; the others keep their order and /b.geo is
    // not pushed out of the full list.
    files.Add("/c.md3");
    EXPECT_EQ(files.Paths(), (Paths{"/c.md3", "/e.md3", "/d.md3", "/b.geo"}));
    files.Remove("/e.md3");
    EXPECT_EQ(files.Paths(), (Paths{"/c.md3", "/d.md3", "/b.geo"}));
}

TEST(RecentFiles, KeptInTheProfileAsFile1ToFile4)
{
    CRecentFiles files;
    files.Add("/data/old.geo");
    files.Add("/My Data/new.md3");
    ASSERT_TRUE(files.Save());
    EXPECT_EQ(GetProfileString("Recent File List", "File1", "?"), "/My Data/new.md3");
    EXPECT_EQ(GetProfileString("Recent File List", "File2", "?"), "/data/old.geo");
    // With "?" as the default, an empty result shows that Save wrote the unused place as an empty
    // entry.
    EXPECT_EQ(GetProfileString("Recent File List", "File3", "?"), "");
    CRecentFiles again;
    again.Load();
    EXPECT_EQ(again.Paths(), (Paths{"/My Data/new.md3", "/data/old.geo"}));
    CRecentFiles().Save(); // empties the list for the other tests
}

TEST(ShutDownProfile, WindowAndFolderUnderGeneral)
{
    ASSERT_TRUE(SaveShutDownProfile(WindowRect{12, 34, 900, 700}, "/survey/site"));
    EXPECT_EQ(GetProfileInt("general", "WindowX", -1), 12);
    EXPECT_EQ(GetProfileInt("general", "WindowY", -1), 34);
    EXPECT_EQ(GetProfileInt("general", "WindowW", -1), 900);
    EXPECT_EQ(GetProfileInt("general", "WindowH", -1), 700);
    EXPECT_EQ(GetProfileString("General", "CurrentFolderPath", ""), "/survey/site");
    // What the next start reads back.
    const WindowRect r = ReadWindowRect();
    EXPECT_EQ(r.x, 12);
    EXPECT_EQ(r.height, 700);
    SaveShutDownProfile(WindowRect{}, "");
}

} // namespace
