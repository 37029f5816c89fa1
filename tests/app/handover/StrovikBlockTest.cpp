#include "app/handover/StrovikBlock.h"

#include "platform/ByteBlock.h"
#include "platform/SharedMemory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// The whole block as it stands.
std::string Bytes(const CSharedMemory& block)
{
    CByteBlock bytes;
    EXPECT_TRUE(block.ReadAll(bytes));
    return std::string(bytes.View());
}

TEST(StrovikBlock, WritesValueAndUtf16PathAt120)
{
    std::vector<unsigned char> block(kStrovikBlockSize, 0xEE);
    ASSERT_TRUE(WriteStrovikBlock(block.data(), block.size(), 1, "/d/\xC3\xA9.geo"));
    // Built by hand: int32 1, bytes 4..119 untouched, "/d/é.geo" as UTF-16LE and its zero.
    std::vector<unsigned char> expected(kStrovikBlockSize, 0xEE);
    const unsigned char head[4] = {1, 0, 0, 0};
    std::copy(head, head + 4, expected.begin());
    const unsigned char path[] = {'/', 0, 'd', 0, '/', 0, 0xE9, 0, '.', 0, 'g', 0, 'e', 0, 'o', 0, 0, 0};
    std::copy(path, path + sizeof path, expected.begin() + 120);
    EXPECT_EQ(block, expected);
}

TEST(StrovikBlock, PathOfMoreThan1279UnitsIsRefusedWithTheBlockUntouched)
{
    std::vector<unsigned char> block(kStrovikBlockSize, 0xEE);
    EXPECT_EQ(kStrovikBlockMaxPathUnits, 1279u);
    const std::string fits(1279, 'a'), over(1280, 'a');
    EXPECT_TRUE(StrovikBlockPathFits(fits));
    EXPECT_FALSE(StrovikBlockPathFits(over));
    EXPECT_FALSE(WriteStrovikBlock(block.data(), block.size(), 1, over));
    EXPECT_EQ(block, std::vector<unsigned char>(kStrovikBlockSize, 0xEE));
    ASSERT_TRUE(WriteStrovikBlock(block.data(), block.size(), 1, fits));
    // The terminator takes the block's last two bytes.
    EXPECT_EQ(block[kStrovikBlockSize - 4], 'a');
    EXPECT_EQ(block[kStrovikBlockSize - 2], 0);
    EXPECT_EQ(block[kStrovikBlockSize - 1], 0);
    // A two-unit character counts as two.
    std::string pairs;
    for (int n = 0; n < 640; ++n)
        pairs += "\xF0\x9F\x98\x80";
    EXPECT_FALSE(StrovikBlockPathFits(pairs));
}

TEST(StrovikBlock, SmallerBlockIsRefused)
{
    std::vector<unsigned char> block(kStrovikBlockSize - 1, 0);
    EXPECT_FALSE(WriteStrovikBlock(block.data(), block.size(), 1, "/x"));
    EXPECT_FALSE(WriteStrovikBlock(nullptr, kStrovikBlockSize, 1, "/x"));
}

TEST(StrovikBlock, EnsureCreatesTheUsersBlockOnceAndKeepsIt)
{
    const std::string name = "/QuellionTestStrovikBlock" + std::to_string(::getpid());
    CSharedMemory block;
    ASSERT_TRUE(EnsureStrovikBlock(block, name));
    ASSERT_TRUE(block.IsWritable());
    EXPECT_EQ(block.Size(), kStrovikBlockSize);
    // A stamp of ours in the object tells whether the next call made it afresh.
    ASSERT_TRUE(block.Write(2000, "kept", 4));
    ASSERT_TRUE(EnsureStrovikBlock(block, name));
    ASSERT_TRUE(WriteStrovikBlock(block, 1, "/p"));
    CSharedMemory reader;
    ASSERT_TRUE(reader.OpenReadOnly(name, kStrovikBlockSize));
    const std::string bytes = Bytes(reader);
    EXPECT_EQ(bytes.substr(2000, 4), "kept") << "an open block is kept";
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x01\0\0\0", 4));
    EXPECT_EQ(bytes.substr(120, 6), std::string("/\0p\0\0\0", 6));
    EXPECT_EQ(bytes.substr(4, 116), std::string(116, '\0')) << "nothing else is written";
    CSharedMemory::Unlink(name);
}

// Another process truncating the block must not turn the next hand-over into a bus error: the
// block is sized and mapped again, and the whole path lands in it.
TEST(StrovikBlock, EnsureRestoresABlockAnotherProcessShrank)
{
    const std::string name = "/QuellionTestStrovikShrunk" + std::to_string(::getpid());
    CSharedMemory block;
    ASSERT_TRUE(EnsureStrovikBlock(block, name));
    for (off_t shrunk : {off_t{0}, off_t{100}, off_t{kStrovikBlockSize - 1}}) {
        SCOPED_TRACE(shrunk);
        const int fd = ::shm_open(name.c_str(), O_RDWR, 0);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, shrunk), 0);
        ::close(fd);
        EXPECT_FALSE(block.StillWhole());
        std::string problem;
        ASSERT_TRUE(EnsureStrovikBlock(block, name, &problem)) << problem;
        EXPECT_TRUE(block.StillWhole());
        const std::string path = "/" + std::string(kStrovikBlockMaxPathUnits - 1, 'q');
        ASSERT_TRUE(WriteStrovikBlock(block, 7, path, &problem)) << problem;
        CSharedMemory reader;
        ASSERT_TRUE(reader.OpenReadOnly(name, kStrovikBlockSize));
        const std::string bytes = Bytes(reader);
        EXPECT_EQ(bytes[0], 7);
        EXPECT_EQ(bytes[kStrovikBlockSize - 4], 'q');
        EXPECT_EQ(bytes[kStrovikBlockSize - 2], 0);
    }
    CSharedMemory::Unlink(name);
}

// Shrunk between the check that made it and the write, the block is not written (a write
// through a mapping would end the program with a bus error; one past the end would grow it
// again with zeros) and the hand-over says why.
TEST(StrovikBlock, ABlockShrunkBeforeTheWriteIsNotWritten)
{
    const std::string name = "/QuellionTestStrovikGap" + std::to_string(::getpid());
    CSharedMemory block;
    ASSERT_TRUE(EnsureStrovikBlock(block, name));
    for (off_t shrunk : {off_t{0}, off_t{100}, off_t{kStrovikBlockSize - 1}}) {
        SCOPED_TRACE(shrunk);
        const int fd = ::shm_open(name.c_str(), O_RDWR, 0);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, shrunk), 0);
        std::string problem;
        EXPECT_FALSE(WriteStrovikBlock(block, 7, "/p", &problem));
        EXPECT_EQ(problem, "shared memory was made smaller by another program");
        struct stat st {
        };
        ASSERT_EQ(::fstat(fd, &st), 0);
        EXPECT_EQ(st.st_size, shrunk) << "the block was grown again";
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kStrovikBlockSize)), 0);
        ::close(fd);
    }
    CSharedMemory::Unlink(name);
}

} // namespace
