/*
 * Checks the companion's profile file from two sides: through its typed getters and writers, and
 * through the raw bytes on disk. The tests use the real path in the config folder, so the fixture
 * removes whatever stands there before and after each test. They fix the exact text that a write
 * produces, how a hand-made file is read and then normalised, and which writes are refused. The
 * last two guard against lost values, first when the present file cannot be read and then when two
 * processes write together.
 */
#include "companion/CompanionProfile.h"

#include "platform/AtomicFile.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

std::string ProfileBytes()
{
    std::string bytes;
    ReadWholeFile(CompanionProfilePath(), bytes);
    return bytes;
}

class CompanionProfile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Takes a file, a FIFO or a folder alike, since one test puts each of them at this path;
        // the error_code overload does not throw on failure.
        std::error_code ec;
        std::filesystem::remove_all(CompanionProfilePath(), ec);
    }
    void TearDown() override { SetUp(); }
};

} // namespace

TEST_F(CompanionProfile, IsAnIniFileNamedAfterTheProgramInTheConfigFolder)
{
    EXPECT_EQ(CompanionProfilePath(), JoinPath(ConfigFolder(), "Brannock.ini"));
}

TEST_F(CompanionProfile, AbsentValuesKeepTheCallersDefault)
{
    // The getters work in place: the variable brings the default in and must come back untouched
    // when the name is absent.
    std::string text = "https://default.example/check";
    int number = 42;
    GetProfileStringValue("sPasswordURL", text);
    GetProfileIntValue("Count", number);
    EXPECT_EQ(text, "https://default.example/check");
    EXPECT_EQ(number, 42);
    EXPECT_FALSE(std::filesystem::exists(CompanionProfilePath()));
}

TEST_F(CompanionProfile, WritesRewriteTheWholeFileInSectionGeneral)
{
    ASSERT_TRUE(WriteProfileStringValue("sPasswordURL", "https://a.example/p.php"));
    EXPECT_EQ(ProfileBytes(), "[General]\r\nsPasswordURL=https://a.example/p.php\r\n");
    ASSERT_TRUE(WriteProfileIntValue("Count", -7));
    // Names match without regard to case, so this replaces the first entry; its old spelling and
    // its place before Count are kept.
    ASSERT_TRUE(WriteProfileStringValue("SPASSWORDURL", "https://b.example/q.php"));
    EXPECT_EQ(ProfileBytes(), "[General]\r\nsPasswordURL=https://b.example/q.php\r\nCount=-7\r\n");
    std::string text;
    int number = 0;
    GetProfileStringValue("sPasswordURL", text);
    GetProfileIntValue("count", number);
    EXPECT_EQ(text, "https://b.example/q.php");
    EXPECT_EQ(number, -7);
    // No temporary file is left beside it; the writers' lock file stays, empty.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(ConfigFolder())) {
        const std::string name = entry.path().filename().string();
        if (name.find("Brannock") != std::string::npos)
            files.push_back(name);
    }
    // Directory order is unspecified, so sort before comparing; the dot sorts ahead of the letter
    // B.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{".Brannock.ini.lock", "Brannock.ini"}));
    EXPECT_EQ(std::filesystem::file_size(JoinPath(ConfigFolder(), ".Brannock.ini.lock")), 0u);
}

TEST_F(CompanionProfile, HandWrittenFileIsReadAndDamagedLinesAreSkipped)
{
    ASSERT_TRUE(EnsureFolder(ConfigFolder()));
    // Mixes both line endings and puts an entry before any section. The "nul" piece has an
    // explicit length of 8 because a plain literal would end at its zero byte and lose the rest.
    ASSERT_TRUE(WriteFileAtomically(CompanionProfilePath(),
                                    std::string("orphan=1\n"
                                                "[Other]\r\nsPasswordURL=https://other.example\r\n"
                                                "[ general ]\n"
                                                "garbage without equals\n"
                                                "[broken\n") +
                                        std::string("nul=a\0b\n", 8) +
                                        "; a comment\n"
                                        "=novalue\n"
                                        "  sPasswordURL =  https://c.example/x?a=b  \n"
                                        "Number=12abc\n"
                                        "Word=abc\n"));
    // "kept" is the caller's default, so it marks a line that was not taken. The URL row shows
    // that [Other] is not consulted, outer spaces go, and the split is at the first equals sign,
    // leaving "?a=b" whole.
    const struct {
        const char* name;
        const char* text;
    } texts[] = {
        {"sPasswordURL", "https://c.example/x?a=b"},
        {"orphan", "kept"},
        {"nul", "kept"},
        {"garbage without equals", "kept"},
    };
    for (const auto& c : texts) {
        std::string text = "kept";
        GetProfileStringValue(c.name, text);
        EXPECT_EQ(text, c.text) << c.name;
    }
    // Leading digits count, so "12abc" gives 12; "abc" is present but has none and gives 0, not
    // the default 5.
    int number = 5, word = 5;
    GetProfileIntValue("Number", number);
    GetProfileIntValue("Word", word);
    EXPECT_EQ(number, 12);
    EXPECT_EQ(word, 0);

    ASSERT_TRUE(WriteProfileIntValue("Word", 3));
    // The rewrite drops the damaged lines and the orphan, keeps the other section and the comment,
    // and ends each line with CR LF. Word changes in place, while Number keeps its text "12abc".
    EXPECT_EQ(ProfileBytes(), "[Other]\r\nsPasswordURL=https://other.example\r\n"
                              "[general]\r\n; a comment\r\nsPasswordURL=https://c.example/x?a=b\r\n"
                              "Number=12abc\r\nWord=3\r\n");
}

TEST_F(CompanionProfile, TextThatCannotBeOneLineIsRefusedAndTheFileKept)
{
    ASSERT_TRUE(WriteProfileStringValue("sPasswordURL", "https://a.example"));
    const std::string before = ProfileBytes();
    // A line break in the value would make "Injected=1" an entry of its own on the next read.
    EXPECT_FALSE(WriteProfileStringValue("sPasswordURL", "https://a.example\r\nInjected=1"));
    EXPECT_FALSE(WriteProfileStringValue("bad=name", "x"));
    EXPECT_FALSE(WriteProfileStringValue("", "x"));
    EXPECT_EQ(ProfileBytes(), before);
}

// A profile that is there but cannot be read whole would lose every other value if it were
// rewritten with the one: the write is refused and the file stays as it was.
TEST_F(CompanionProfile, AProfileThatCannotBeReadIsNeverRewritten)
{
    const std::string path = CompanionProfilePath();
    const std::string head = "[General]\r\nsQuellionServer=https://kept.example\r\n";
    std::string large = head;
    // Adds comment lines of 102 bytes (2 + 98 + 2) until the size passes 1,048,576, so that size
    // alone is the reason for refusal.
    while (large.size() <= (size_t(1) << 20))
        large += "; " + std::string(98, 'x') + "\r\n";
    const struct {
        const char* what;
        void (*make)(const std::string& path, const std::string& bytes);
        std::string bytes;
        bool needsNonRoot;
    } cases[] = {
        {"larger than 1 MiB", [](const std::string& p, const std::string& b) { WriteFileAtomically(p, b); },
         large, false},
        {"a FIFO", [](const std::string& p, const std::string&) { mkfifo(p.c_str(), 0600); }, "", false},
        {"a folder", [](const std::string& p, const std::string&) { std::filesystem::create_directory(p); },
         "", false},
        {"not readable by its owner",
         [](const std::string& p, const std::string& b) {
             WriteFileAtomically(p, b);
             chmod(p.c_str(), 0);
         },
         head, true},
    };
    for (const auto& c : cases) {
        if (c.needsNonRoot && geteuid() == 0)
            continue; // root reads it anyway
        SetUp();
        ASSERT_TRUE(EnsureFolder(ConfigFolder()));
        c.make(path, c.bytes);
        // Replacing the file by a rename would put another inode at the path, so an equal inode
        // number shows it was left alone.
        struct stat before {
        };
        ASSERT_EQ(lstat(path.c_str(), &before), 0) << c.what;
        EXPECT_FALSE(WriteProfileStringValue("sPasswordURL", "https://new.example")) << c.what;
        struct stat after {
        };
        ASSERT_EQ(lstat(path.c_str(), &after), 0) << c.what;
        EXPECT_EQ(after.st_ino, before.st_ino) << c.what;
        EXPECT_EQ(after.st_mode, before.st_mode) << c.what;
        if (S_ISREG(after.st_mode)) {
            chmod(path.c_str(), 0600);
            std::string bytes;
            ASSERT_TRUE(ReadWholeFile(path, bytes)) << c.what;
            // Not EXPECT_EQ, which would print over a megabyte on failure.
            EXPECT_TRUE(bytes == c.bytes) << c.what;
        }
    }
}

// Two programs writing their values at once: each write reads, changes one value and replaces
// the file, so writers that did not take turns would lose each other's values.
TEST_F(CompanionProfile, TwoProcessesWritingAtOnceLoseNoValue)
{
    constexpr int kEach = 60;
    // A starting gate: both processes block on this pipe until the parent writes two bytes, one
    // for each, so their writes overlap.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    auto work = [&](const std::string& prefix) {
        char byte = 0;
        if (read(go[0], &byte, 1) != 1)
            return -1;
        int failed = 0;
        for (int i = 0; i < kEach; ++i)
            failed += WriteProfileStringValue(prefix + std::to_string(i), std::to_string(i)) ? 0 : 1;
        return failed;
    };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit code, since its test assertions would not reach the
    // parent; _exit skips the test runner's own shutdown.
    if (child == 0)
        _exit(work("child_") == 0 ? 0 : 1);
    ASSERT_EQ(write(go[1], "gg", 2), 2);
    const int parentFailed = work("parent_");
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(go[0]);
    close(go[1]);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(parentFailed, 0);
    int missing = 0;
    for (const char* who : {"child_", "parent_"})
        for (int i = 0; i < kEach; ++i) {
            std::string text;
            GetProfileStringValue(who + std::to_string(i), text);
            missing += text == std::to_string(i) ? 0 : 1;
        }
    EXPECT_EQ(missing, 0);
}
