#include "platform/AtomicFile.h"

#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

namespace
{

std::string Folder(const std::string& name)
{
    std::string folder = JoinPath(JoinPath(HomeFolder(), "atomic"), name);
    std::filesystem::remove_all(folder);
    EnsureFolder(folder);
    return folder;
}

size_t EntryCount(const std::string& folder)
{
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++n;
    }
    return n;
}

std::string Contents(const std::string& path)
{
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes));
    return bytes;
}

// Lowers the file-size limit for the scope, so that writes past it fail as on a full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = m_saved;
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int);
};

TEST(AtomicFileWriter, CommitReplacesTheTargetAndLeavesNoTemporaryFile)
{
    std::string folder = Folder("commit");
    std::string path = JoinPath(folder, "model.md3");
    ASSERT_TRUE(WriteFileAtomically(path, "old"));
    CAtomicFileWriter w(path);
    ASSERT_TRUE(w.IsOpen());
    EXPECT_TRUE(w.Write("new "));
    EXPECT_TRUE(w.Write(std::string("bytes\0", 6)));
    EXPECT_EQ(Contents(path), "old"); // nothing visible before the commit
    ASSERT_TRUE(w.Commit());
    EXPECT_EQ(Contents(path), std::string("new bytes\0", 10));
    EXPECT_EQ(EntryCount(folder), 1u);
    EXPECT_FALSE(w.Commit());
}

TEST(AtomicFileWriter, AnAbandonedWriteKeepsTheOldFile)
{
    std::string folder = Folder("abandon");
    std::string path = JoinPath(folder, "a.txt");
    ASSERT_TRUE(WriteFileAtomically(path, "old"));
    {
        CAtomicFileWriter w(path);
        w.Write("half of the new");
    }
    EXPECT_EQ(Contents(path), "old");
    EXPECT_EQ(EntryCount(folder), 1u);
}

TEST(AtomicFileWriter, AWriteThatFailsKeepsTheOldFile)
{
    std::string folder = Folder("fail");
    std::string path = JoinPath(folder, "a.bin");
    ASSERT_TRUE(WriteFileAtomically(path, "old contents"));
    std::string big(1 << 20, 'x');
    bool committed = true;
    {
        FileSizeLimit limit(4096);
        CAtomicFileWriter w(path);
        ASSERT_TRUE(w.IsOpen());
        w.Write(big);
        w.Write(big);
        committed = w.Commit();
    }
    EXPECT_FALSE(committed);
    EXPECT_EQ(Contents(path), "old contents");
    EXPECT_EQ(EntryCount(folder), 1u);
}

TEST(AtomicFileWriter, AFolderThatDoesNotExistGivesNoWriter)
{
    std::string path = JoinPath(JoinPath(Folder("missing"), "absent"), "a.txt");
    CAtomicFileWriter w(path);
    EXPECT_FALSE(w.IsOpen());
    EXPECT_FALSE(w.Write("x"));
    EXPECT_FALSE(w.Commit());
    EXPECT_FALSE(WriteFileAtomically(path, "x"));
}

TEST(AtomicFileWriter, SavesAFileWhoseNameNearlyFillsTheNameLimit)
{
    std::string folder = Folder("long");
    std::string path = JoinPath(folder, std::string(250, 'n'));
    ASSERT_TRUE(WriteFileAtomically(path, "old"));
    ASSERT_TRUE(WriteFileAtomically(path, "new"));
    EXPECT_EQ(Contents(path), "new");
    EXPECT_EQ(EntryCount(folder), 1u);
}

TEST(AtomicFileWriter, KeepsThePermissionsOfTheFileItReplaces)
{
    std::string path = JoinPath(Folder("mode"), "a.txt");
    ASSERT_TRUE(WriteFileAtomically(path, "old"));
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(WriteFileAtomically(path, "new"));
    struct stat st {
    };
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(ReadWholeFile, RefusesFilesAboveTheLimitAndLeavesTheBuffer)
{
    std::string path = JoinPath(Folder("read"), "a.txt");
    ASSERT_TRUE(WriteFileAtomically(path, "0123456789"));
    std::string bytes = "kept";
    EXPECT_FALSE(ReadWholeFile(path, bytes, 9));
    EXPECT_EQ(bytes, "kept");
    EXPECT_TRUE(ReadWholeFile(path, bytes, 10));
    EXPECT_EQ(bytes, "0123456789");
    EXPECT_FALSE(ReadWholeFile(path + ".absent", bytes));
    EXPECT_FALSE(ReadWholeFile(Folder("read"), bytes)); // a folder is no file
}

TEST(ReadWholeFile, ReadsWholeFilesIntoOneBlockOfTheirSize)
{
    // Sizes around the old 64 KB steps, and a file that reports no size.
    for (size_t size : {size_t(0), size_t(1), size_t(65535), size_t(65536), size_t(65537), size_t(300001)}) {
        SCOPED_TRACE(size);
        std::string content(size, '\0');
        for (size_t i = 0; i < size; ++i)
            content[i] = static_cast<char>('a' + i % 23);
        std::string path = JoinPath(Folder("whole"), "f.bin");
        ASSERT_TRUE(WriteFileAtomically(path, content));
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(path, bytes));
        EXPECT_EQ(bytes, content);
        EXPECT_LE(bytes.capacity(), size + 32); // no block grown by doubling
        EXPECT_FALSE(size > 0 && ReadWholeFile(path, bytes, size - 1));
    }
    std::string status;
    ASSERT_TRUE(ReadWholeFile("/proc/self/status", status));
    EXPECT_NE(status.find("VmRSS"), std::string::npos);
}

} // namespace
