#include "platform/Paths.h"

#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

std::string TestFolder()
{
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string folder = JoinPath(JoinPath(HomeFolder(), "paths-tests"), name);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    EnsureFolder(folder);
    return folder;
}

// Mode bits of the path itself (a link is not followed); 0 when it does not exist.
unsigned Mode(const std::string& path)
{
    struct stat st {
    };
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// What each kind of folder gives, and the mode it is left with. Others' read and search rights
// are taken; a folder that others could write (or someone else's) is refused and left alone,
// since files in it may not be the user's.
TEST(PreparePrivateFolder, AcceptsTheUsersOwnFolderMadePrivateAndRefusesOneOthersCouldWrite)
{
    std::string base = TestFolder();
    enum Kind { Folder, Missing, File, LinkToFolder };
    const struct {
        const char* what;
        Kind kind;
        mode_t mode;
        bool foreignOwner;
        bool create;
        bool accepted;
        unsigned modeAfter; // of the folder (the link's target for a link)
    } cases[] = {
        {"own 0700", Folder, 0700, false, false, true, 0700},
        {"own 0755", Folder, 0755, false, false, true, 0700},
        {"own 0711", Folder, 0711, false, false, true, 0700},
        {"own setgid 2750", Folder, 02750, false, false, true, 0700},
        {"writable by the group", Folder, 0770, false, false, false, 0770},
        {"writable by others", Folder, 0703, false, false, false, 0703},
        {"writable by all, sticky", Folder, 01777, false, false, false, 01777},
        {"another user's", Folder, 0700, true, false, false, 0700},
        {"another user's, made", Folder, 0755, true, true, false, 0755},
        {"missing, not made", Missing, 0, false, false, false, 0},
        {"missing, made", Missing, 0, false, true, true, 0700},
        {"a file", File, 0600, false, true, false, 0600},
        {"a link to an own folder", LinkToFolder, 0755, false, false, true, 0700},
        {"a link to a folder all may write", LinkToFolder, 0777, false, false, false, 0777},
    };
    for (const auto& c : cases) {
        if (c.foreignOwner && geteuid() != 0)
            continue; // only root can make a folder that belongs to someone else
        std::string path = JoinPath(base, c.what);
        std::string target = path;
        switch (c.kind) {
        case Folder:
            ASSERT_TRUE(EnsureFolder(path));
            break;
        case Missing:
            path = JoinPath(path, "and below");
            target = path;
            break;
        case File:
            ASSERT_TRUE(WriteFileAtomically(path, "x"));
            break;
        case LinkToFolder:
            target = path + " (target)";
            ASSERT_TRUE(EnsureFolder(target));
            ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
            break;
        }
        if (c.kind != Missing) {
            ASSERT_EQ(::chmod(target.c_str(), c.mode), 0) << c.what;
        }
        if (c.foreignOwner) {
            ASSERT_EQ(::chown(target.c_str(), 54321, 54321), 0);
        }
        EXPECT_EQ(PreparePrivateFolder(path, c.create), c.accepted) << c.what;
        EXPECT_EQ(Mode(target), c.modeAfter) << c.what;
    }
}

} // namespace
