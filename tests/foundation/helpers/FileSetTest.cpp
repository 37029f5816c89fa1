/*
 * Checks CFileSet, which holds up to four open files by index and closes those still open when it
 * is destroyed, and CTopographyBuffer, which takes points until its fixed capacity is reached and
 * then refuses more.
 */
#include "foundation/helpers/FileSet.h"
#include "foundation/helpers/TopographyBuffer.h"

#include "platform/AtomicFile.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Creates the folder as well, so a path from here can be opened at once.
std::string TempPath(const std::string& name)
{
    std::string folder = JoinPath(HomeFolder(), "fileset");
    EnsureFolder(folder);
    return JoinPath(folder, name);
}

TEST(CFileSet, DestructionClosesTheFilesStillOpen)
{
    const std::string a = TempPath("a.bin");
    const std::string d = TempPath("d.bin");
    {
        // The set must be gone before the files are read back, because written bytes may wait in a
        // buffer until the file is closed.
        CFileSet set;
        ASSERT_TRUE(set.Open(0, a));
        ASSERT_TRUE(set.Open(3, d));
        EXPECT_FALSE(set.IsOpen(1));
        set.File(0)->Write("first");
        set.File(3)->Write("fourth");
    }
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(a, bytes));
    EXPECT_EQ(bytes, "first");
    ASSERT_TRUE(ReadWholeFile(d, bytes));
    EXPECT_EQ(bytes, "fourth");
}

TEST(CFileSet, RefusesIndicesOutsideTheFourAndFilesThatCannotBeCreated)
{
    CFileSet set;
    EXPECT_FALSE(set.Open(4, TempPath("x.bin")));
    EXPECT_FALSE(set.Open(-1, TempPath("x.bin")));
    EXPECT_EQ(set.File(4), nullptr);
    // The parent folder is not created, so the file cannot be either. The slot stays empty, and
    // closing it therefore returns false.
    EXPECT_FALSE(set.Open(1, JoinPath(TempPath("missing-folder"), "x.bin")));
    EXPECT_FALSE(set.Close(1));
    ASSERT_TRUE(set.Open(2, TempPath("c.bin")));
    EXPECT_TRUE(set.Close(2));
    EXPECT_FALSE(set.IsOpen(2));
}

TEST(CTopographyBuffer, TakesRecordsUpToItsCapacity)
{
    CTopographyBuffer buffer(2);
    EXPECT_TRUE(buffer.Append(1, 2, 3));
    EXPECT_TRUE(buffer.Append(4, 5, 6));
    // A refused point leaves the size and the earlier points as they were.
    EXPECT_FALSE(buffer.Append(7, 8, 9));
    ASSERT_EQ(buffer.Size(), 2u);
    EXPECT_EQ(buffer[1].z, 6.0f);
    EXPECT_EQ(CTopographyBuffer().Capacity(), 10000u);
}

} // namespace
