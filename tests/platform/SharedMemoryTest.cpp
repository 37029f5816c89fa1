/*
 * Exercises CSharedMemory against real POSIX shared-memory objects and judges the outcome from
 * outside where it can, through shm_open, fstat and lstat. A test that needs an object takes its
 * name from CScopedName, which unlinks that name at the end of its scope. The usual path is Create
 * and Write by one object, then OpenReadOnly and ReadAll by another on the same name. The other
 * tests put something unfit under the name (too small, writable by others, a FIFO, another user's
 * object) and expect false, a telling problem text and an object that is not open.
 */
#include "platform/SharedMemory.h"

#include "platform/ByteBlock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// A name no other test run uses, removed again when the test ends.
class CScopedName
{
public:
    CScopedName()
    {
        // The process id keeps two runs apart and the counter keeps names within one run apart, so
        // process 42 starts with "/quellion-shm-test-42-0".
        static std::atomic<int> counter{0};
        m_name = "/quellion-shm-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    }
    // The result is ignored because the name may never have been created or may already be gone.
    ~CScopedName() { CSharedMemory::Unlink(m_name); }
    const std::string& Name() const { return m_name; }

private:
    std::string m_name;
};

// Where glibc keeps the objects, so a test can put something else under an object's name.
const char* const kShmFolder = "/dev/shm";

} // namespace

TEST(SharedMemory, CreateThenOpenReadOnlySeesTheWrittenBytes)
{
    CScopedName name;
    CSharedMemory writer;
    ASSERT_TRUE(writer.Create(name.Name(), 8192));
    ASSERT_TRUE(writer.IsWritable());
    char first = 1;
    // The byte starts as 1, so the 0 expected next can only come from Read.
    ASSERT_TRUE(writer.Read(100, &first, 1));
    EXPECT_EQ(first, 0) << "a new object reads as zeros";
    ASSERT_TRUE(writer.Write(100, "hand-over", 9));

    CSharedMemory reader;
    std::string problem;
    ASSERT_TRUE(reader.OpenReadOnly(name.Name(), 8192, &problem)) << problem;
    EXPECT_FALSE(reader.IsWritable());
    EXPECT_FALSE(reader.Write(0, "x", 1, &problem));
    EXPECT_EQ(reader.Size(), 8192u);
    CByteBlock bytes;
    ASSERT_TRUE(reader.ReadAll(bytes, &problem)) << problem;
    ASSERT_EQ(bytes.Size(), 8192u);
    EXPECT_EQ(bytes.View().substr(100, 9), "hand-over");
    EXPECT_EQ(bytes.View().substr(0, 100), std::string(100, '\0'));
}

TEST(SharedMemory, CreatedObjectIsPrivateToTheUser)
{
    CScopedName name;
    CSharedMemory writer;
    ASSERT_TRUE(writer.Create(name.Name(), 4096));
    // Opened without CSharedMemory, so that the mode and owner come from the kernel and not from
    // the class under test.
    int fd = ::shm_open(name.Name().c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    struct stat st {
    };
    ASSERT_EQ(::fstat(fd, &st), 0);
    ::close(fd);
    // The mask drops the file type bits of st_mode and leaves the permissions: read and write for
    // the owner, nothing for group and others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_uid, ::geteuid());
}

TEST(SharedMemory, OpenReadOnly_RefusesMissingSmallAndForeignWritableObjects)
{
    std::string problem;
    CSharedMemory reader;
    {
        CScopedName missing;
        EXPECT_FALSE(reader.OpenReadOnly(missing.Name(), 4096, &problem));
        EXPECT_FALSE(reader.IsOpen());
    }
    {
        CScopedName small;
        CSharedMemory writer;
        ASSERT_TRUE(writer.Create(small.Name(), 4096));
        // One byte more than the 4096 the object holds, the closest size that must be refused.
        EXPECT_FALSE(reader.OpenReadOnly(small.Name(), 4097, &problem));
        EXPECT_NE(problem.find("smaller"), std::string::npos);
        EXPECT_FALSE(reader.IsOpen());
    }
    // Write permission for the group alone, for others alone, and for both: one such bit is enough
    // to be refused.
    for (mode_t mode : {mode_t(0620), mode_t(0602), mode_t(0666)}) {
        CScopedName open;
        int fd = ::shm_open(open.Name().c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, 4096), 0);
        // The mode passed to shm_open is cut by the umask, which could remove the very bits under
        // test; fchmod sets them regardless.
        ASSERT_EQ(::fchmod(fd, mode), 0);
        ::close(fd);
        EXPECT_FALSE(reader.OpenReadOnly(open.Name(), 4096, &problem)) << std::oct << mode;
        EXPECT_NE(problem.find("writable"), std::string::npos);
    }
}

TEST(SharedMemory, RefusesNamesThatAreNotSingleComponents)
{
    CSharedMemory memory;
    // In order: no name, nothing after the slash, no leading slash, and a second slash inside the
    // name.
    for (const char* name : {"", "/", "OrvandelData", "/a/b"}) {
        EXPECT_FALSE(memory.Create(name, 4096)) << name;
        EXPECT_FALSE(memory.OpenReadOnly(name, 4096)) << name;
    }
}

TEST(SharedMemory, CreateReopensTheUsersOwnObjectAtTheNewSize)
{
    CScopedName name;
    CSharedMemory first;
    ASSERT_TRUE(first.Create(name.Name(), 4096));
    const char seven = 7;
    ASSERT_TRUE(first.Write(10, &seven, 1));
    // Close gives up the object but leaves its name, so the next Create meets an existing object.
    first.Close();
    CSharedMemory second;
    // Growing from 4096 to 16384 bytes must keep the old content: byte 10 still reads 7, which a
    // freshly made object would not give.
    ASSERT_TRUE(second.Create(name.Name(), 16384));
    char kept = 0;
    ASSERT_TRUE(second.Read(10, &kept, 1));
    EXPECT_EQ(kept, 7);
    CSharedMemory reader;
    EXPECT_TRUE(reader.OpenReadOnly(name.Name(), 16384));
}

TEST(SharedMemory, UnlinkRemovesTheName)
{
    CScopedName name;
    CSharedMemory writer;
    ASSERT_TRUE(writer.Create(name.Name(), 4096));
    EXPECT_TRUE(CSharedMemory::Unlink(name.Name()));
    EXPECT_FALSE(CSharedMemory::Unlink(name.Name()));
    CSharedMemory reader;
    EXPECT_FALSE(reader.OpenReadOnly(name.Name(), 4096));
    char zero = 1;
    // Unlinking takes away only the name; POSIX keeps the memory until the last mapping of it is
    // gone.
    EXPECT_TRUE(writer.Read(0, &zero, 1)) << "an open object stays usable";
    EXPECT_EQ(zero, 0);
}

// Anyone may put a FIFO under the block's name; opening one for reading would wait for a writer
// for ever. The call must come back at once, refusing what is not a plain object.
TEST(SharedMemory, AFifoUnderTheNameIsRefusedWithoutWaiting)
{
    struct stat folder {
    };
    if (::stat(kShmFolder, &folder) != 0 || !S_ISDIR(folder.st_mode))
        GTEST_SKIP() << "no " << kShmFolder << " on this machine";
    CScopedName name;
    std::string path = std::string(kShmFolder) + name.Name();
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);

    // Both calls meet the same FIFO, one after the other, so the check after the loop covers them
    // together.
    for (bool create : {false, true}) {
        std::string problem;
        CSharedMemory memory;
        // The call runs on its own thread so its wait can be timed. The async policy is needed: a
        // deferred task would not start until get().
        auto opened = std::async(std::launch::async, [&] {
            return create ? memory.Create(name.Name(), 4096, &problem)
                          : memory.OpenReadOnly(name.Name(), 4096, &problem);
        });
        bool returned = opened.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
        if (!returned) {
            // Let the blocked open go on, so the test can end.
            int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
            // A non-blocking open for writing fails when nobody is reading the FIFO, so there may
            // be nothing to close.
            if (writer >= 0)
                ::close(writer);
        }
        EXPECT_TRUE(returned) << (create ? "Create" : "OpenReadOnly") << " waited on the FIFO";
        // get() also waits for the call to end, after which memory and problem may be read from
        // this thread.
        EXPECT_FALSE(opened.get());
        EXPECT_FALSE(memory.IsOpen());
        EXPECT_NE(problem.find("not a shared-memory object"), std::string::npos) << problem;
    }
    struct stat st {
    };
    // lstat looks at the entry itself, so a replaced or removed FIFO would show here.
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO is left as it was";
}

// Root may hand an object to another user, so the owner check is tried for real there.
TEST(SharedMemory, AnObjectOfAnotherUserIsNeitherReadNorReused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give an object to another user";
    CScopedName name;
    int fd = ::shm_open(name.Name().c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 4096), 0);
    // Mode 0600 rules out the writable-by-others refusal, and root passes permission checks, so
    // the owner is what remains to refuse.
    ASSERT_EQ(::fchown(fd, 54321, 54321), 0);
    ::close(fd);
    std::string problem;
    CSharedMemory memory;
    EXPECT_FALSE(memory.OpenReadOnly(name.Name(), 4096, &problem));
    EXPECT_NE(problem.find("another user"), std::string::npos) << problem;
    EXPECT_FALSE(memory.Create(name.Name(), 4096, &problem));
    EXPECT_NE(problem.find("another user"), std::string::npos) << problem;
    EXPECT_FALSE(memory.IsOpen());
}
