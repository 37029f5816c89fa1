/*
 * Checks that a password turned into stored text with a key file comes back unchanged, and that a
 * bad text, key file or key folder is refused. Each test starts from an emptied folder of its own
 * and makes its key by a first ProtectString call. It then changes one thing, such as a mode, an
 * owner or a character, and looks at the results of ProtectString and UnprotectString. The tests
 * on refusals therefore start from a matching pair of key and text where they can, so that the one
 * change explains the refusal. Checks that need a foreign owner run only as root.
 */
#include "platform/ProtectedString.h"

#include "platform/AtomicFile.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

// The folder is named after the running test and emptied first, so a key left by an earlier run
// can't stand in for one the test expects to be made.
std::string TestFolder()
{
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string folder = JoinPath(JoinPath(HomeFolder(), "protected-tests"), name);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    EnsureFolder(folder);
    return folder;
}

// With the error code overload, a path that can't be examined counts as not there instead of
// throwing.
bool Exists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// Mode bits of the path itself, not of a link's target. The mask 07777 keeps the sticky and set-id
// bits, which the 01777 case needs; a missing path gives 0.
unsigned Mode(const std::string& path)
{
    struct stat st {
    };
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST(ProtectedString, TextsRoundTripAndTheStoredFormNeverHoldsThePassword)
{
    std::string key = JoinPath(TestFolder(), "settings.key");
    // The explicit length 11 counts "zero", the zero byte and "inside" (4 + 1 + 6); without it the
    // string would stop at the zero byte. The last case sits exactly at the size limit.
    const std::string cases[] = {
        "hunter2",
        "",
        "p\xc3\xa4ssw\xc3\xb6rd \xe5\xaf\x86\xe7\xa0\x81",
        std::string("zero\0inside", 11),
        std::string(kMaxProtectedTextBytes, 'x'),
    };
    for (const std::string& clear : cases) {
        std::string stored;
        ASSERT_TRUE(ProtectString(clear, stored, key)) << clear.size();
        // The empty text has to be left out, because searching for an empty string finds it at
        // position 0 of whatever is stored.
        if (clear.size() >= 4) {
            EXPECT_EQ(stored.find(clear.substr(0, 4)), std::string::npos) << clear.substr(0, 20);
        }
        EXPECT_EQ(
            stored.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
            std::string::npos);
        // Starting from "stale" matters for the empty password: an output left untouched would
        // otherwise pass as a correct result.
        std::string back = "stale";
        ASSERT_TRUE(UnprotectString(stored, back, key)) << clear.size();
        EXPECT_EQ(back, clear);
    }
    // A fresh nonce each time: the same password never gives the same stored text.
    std::string a;
    std::string b;
    ASSERT_TRUE(ProtectString("hunter2", a, key));
    ASSERT_TRUE(ProtectString("hunter2", b, key));
    EXPECT_NE(a, b);
}

TEST(ProtectedString, KeyFileIsMadeOnceWithMode0600AndKeptAfterwards)
{
    // Neither "not" nor "yet" exists, so the first ProtectString has to make the folders as well
    // as the key.
    std::string folder = JoinPath(TestFolder(), "not/yet");
    std::string key = JoinPath(folder, "settings.key");
    std::string stored;
    ASSERT_TRUE(ProtectString("secret", stored, key));
    struct stat st {
    };
    ASSERT_EQ(stat(key.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    std::string first;
    ASSERT_TRUE(ReadWholeFile(key, first));

    std::string again;
    // A second key here would make the text stored before it unreadable, so the key's bytes are
    // compared and the first text is opened again.
    ASSERT_TRUE(ProtectString("other", again, key));
    std::string second;
    ASSERT_TRUE(ReadWholeFile(key, second));
    EXPECT_EQ(first, second);
    std::string clear;
    EXPECT_TRUE(UnprotectString(stored, clear, key));
    // No temporary file is left beside the key.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename(), "settings.key");
}

TEST(ProtectedString, TextFromAnotherKeyOrDamagedReadsAsAbsent)
{
    std::string folder = TestFolder();
    std::string key = JoinPath(folder, "settings.key");
    std::string otherKey = JoinPath(folder, "other.key");
    std::string stored;
    ASSERT_TRUE(ProtectString("hunter2", stored, key));
    // This call is made for its side effect: other.key must exist as a valid key, or the first
    // case below would be refused for a missing key and not for the wrong one.
    std::string otherStored;
    ASSERT_TRUE(ProtectString("x", otherStored, otherKey));

    std::string flipped = stored;
    // Swapping to 'B' when the character is already 'A' guarantees a real change. Length and
    // alphabet stay as they were, so the form of the text does not give the damage away.
    flipped[stored.size() / 2] = flipped[stored.size() / 2] == 'A' ? 'B' : 'A';
    const struct {
        const char* what;
        std::string stored;
        const std::string& keyFile;
    } cases[] = {
        {"another user's key", stored, otherKey},
        {"one character changed", flipped, key},
        {"cut short", stored.substr(0, stored.size() - 4), key},
        {"one more character", stored + "A", key},
        {"not base64", "!!!! not base64 !!!!", key},
        {"clear text", "hunter2", key},
        {"empty", "", key},
        {"shorter than nonce and tag", "AAAAAAAAAAAAAAAAAAAA", key},
        {"far too long", std::string(200000, 'A'), key},
    };
    for (const auto& c : cases) {
        // A failed read must also empty the output, so that a caller who ignores the result does
        // not go on with an old password.
        std::string clear = "stale";
        EXPECT_FALSE(UnprotectString(c.stored, clear, c.keyFile)) << c.what;
        EXPECT_EQ(clear, "") << c.what;
    }
}

TEST(ProtectedString, ReadingNeverMakesAKeyAndABadKeyFileIsRefused)
{
    std::string folder = TestFolder();
    std::string key = JoinPath(folder, "settings.key");
    std::string stored;
    ASSERT_TRUE(ProtectString("hunter2", stored, key));

    std::string missing = JoinPath(folder, "missing.key");
    std::string clear;
    EXPECT_FALSE(UnprotectString(stored, clear, missing));
    // A key made during a read could not open text stored under another one, so a missing key
    // stays missing.
    EXPECT_FALSE(Exists(missing));

    std::string shortKey = JoinPath(folder, "short.key");
    // 16 bytes is half of the 32 that a key file holds.
    ASSERT_TRUE(WriteFileAtomically(shortKey, std::string(16, 'k')));
    std::string link = JoinPath(folder, "link.key");
    // The link leads to the very key that opens the text, so being a link is the only ground for
    // refusing it.
    ASSERT_EQ(symlink(key.c_str(), link.c_str()), 0);
    for (const std::string& bad : {shortKey, link, folder}) {
        EXPECT_FALSE(UnprotectString(stored, clear, bad)) << bad;
        std::string out = "stale";
        EXPECT_FALSE(ProtectString("hunter2", out, bad)) << bad;
        EXPECT_EQ(out, "");
    }
    std::string tooLong;
    // One byte over the limit that the round-trip test accepts.
    EXPECT_FALSE(ProtectString(std::string(kMaxProtectedTextBytes + 1, 'x'), tooLong, key));
}

// A FIFO in place of the key file would hold a read until someone writes to it.
TEST(ProtectedString, AFifoInPlaceOfTheKeyIsRefusedWithoutWaiting)
{
    std::string key = JoinPath(TestFolder(), "settings.key");
    ASSERT_EQ(mkfifo(key.c_str(), 0600), 0);
    // The calls run on a thread of their own, since a blocked open or read would otherwise hang
    // the whole test program. Both share the three seconds allowed below.
    auto calls = std::async(std::launch::async, [&] {
        std::string stored;
        std::string clear;
        bool protect = ProtectString("hunter2", stored, key);
        bool unprotect =
            UnprotectString("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", clear, key);
        return protect || unprotect;
    });
    // Taken before the loop below starts releasing the FIFO; afterwards a call that had hung would
    // look finished too.
    bool returned = calls.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
    // Unblock whatever waits on the FIFO so that the test can end.
    while (calls.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        // A non-blocking open for writing fails while nobody has the FIFO open for reading, so a
        // negative result just means another round. When it succeeds, closing it again gives the
        // waiting reader an end of file. The loop repeats because each of the two calls may block
        // in turn, and the future's destructor would itself wait for the thread.
        int writer = open(key.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            close(writer);
    }
    EXPECT_TRUE(returned) << "a key read waited on the FIFO";
    EXPECT_FALSE(calls.get());
}

// The key's folder decides who could have put a key of their own there (or a FIFO, or a link):
// one that others may write, or that is someone else's, is refused; the user's own is made 0700.
TEST(ProtectedString, AKeyFolderOthersCouldWriteIsRefusedAndTheUsersOwnIsMadePrivate)
{
    std::string base = TestFolder();
    const struct {
        const char* what;
        mode_t mode;
        bool foreignOwner;
        bool usable;
        unsigned modeAfter;
    } cases[] = {
        {"own, readable by others", 0755, false, true, 0700},
        {"own, private", 0700, false, true, 0700},
        {"writable by the group", 0770, false, false, 0770},
        {"writable by all", 0777, false, false, 0777},
        {"writable by all, sticky", 01777, false, false, 01777},
        {"another user's", 0700, true, false, 0700},
    };
    for (const auto& c : cases) {
        if (c.foreignOwner && geteuid() != 0)
            continue; // only root can make a folder that belongs to someone else
        std::string folder = JoinPath(base, c.what);
        ASSERT_TRUE(EnsureFolder(folder));
        // chmod sets the exact bits whatever the umask is, which the group and others' write cases
        // depend on.
        ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
        if (c.foreignOwner) {
            ASSERT_EQ(chown(folder.c_str(), 54321, 54321), 0);
        }
        std::string key = JoinPath(folder, "settings.key");
        std::string stored;
        EXPECT_EQ(ProtectString("hunter2", stored, key), c.usable) << c.what;
        EXPECT_EQ(Exists(key), c.usable) << c.what << ": a key is made only in a usable folder";
        // A usable folder is tightened, for example from 0755 to 0700, while a refused one keeps
        // its mode, so 0770 stays 0770.
        EXPECT_EQ(Mode(folder), c.modeAfter) << c.what;
        // The refused folder is made private and our own for a moment, to get a real key and a
        // text that matches it, and then put back. The refusal that follows can then only come
        // from the folder.
        if (!c.usable) {
            // A key already there is not read either.
            ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
            if (c.foreignOwner) {
                ASSERT_EQ(chown(folder.c_str(), geteuid(), getegid()), 0);
            }
            ASSERT_TRUE(ProtectString("hunter2", stored, key));
            ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
            if (c.foreignOwner) {
                ASSERT_EQ(chown(folder.c_str(), 54321, 54321), 0);
            }
            std::string clear;
            EXPECT_FALSE(UnprotectString(stored, clear, key)) << c.what;
            EXPECT_EQ(clear, "");
        }
    }
}

// A key that others may write could be one they know; a key of another user is not ours.
TEST(ProtectedString, AKeyFileOthersCanWriteOrOfAnotherUserIsRefused)
{
    std::string folder = TestFolder();
    std::string key = JoinPath(folder, "settings.key");
    std::string stored;
    ASSERT_TRUE(ProtectString("hunter2", stored, key));
    std::string clear;
    // Write permission for the group, for others, and for both; each alone is enough to refuse the
    // key for storing as well as for reading.
    for (mode_t mode : {mode_t(0620), mode_t(0602), mode_t(0666)}) {
        ASSERT_EQ(chmod(key.c_str(), mode), 0);
        EXPECT_FALSE(UnprotectString(stored, clear, key)) << std::oct << mode;
        std::string again;
        EXPECT_FALSE(ProtectString("x", again, key)) << std::oct << mode;
    }
    // The mode is put right first, so that in the next check only the owner is wrong.
    ASSERT_EQ(chmod(key.c_str(), 0600), 0);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(key.c_str(), 54321, 54321), 0);
        EXPECT_FALSE(UnprotectString(stored, clear, key));
        ASSERT_EQ(chown(key.c_str(), geteuid(), getegid()), 0);
    }
    // With mode and owner restored the old text opens again, which shows that the refusals did not
    // replace or alter the key.
    EXPECT_TRUE(UnprotectString(stored, clear, key));
    EXPECT_EQ(clear, "hunter2");
}

TEST(ProtectedString, AKeyFileOthersCanReadIsMadePrivateAgain)
{
    std::string key = JoinPath(TestFolder(), "settings.key");
    std::string stored;
    ASSERT_TRUE(ProtectString("hunter2", stored, key));
    // Unlike write permission, read permission for others is repaired and not refused.
    // UnprotectString is the only call before the mode is checked, so reading alone must bring
    // 0644 back to 0600.
    ASSERT_EQ(chmod(key.c_str(), 0644), 0);
    std::string clear;
    EXPECT_TRUE(UnprotectString(stored, clear, key));
    struct stat st {
    };
    ASSERT_EQ(stat(key.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// Both programs may make the key at the same moment; whichever wins, every process ends up using
// the one key on disk.
TEST(ProtectedString, ProcessesMakingTheKeyAtOnceAllUseTheSameKey)
{
    std::string folder = TestFolder();
    std::string key = JoinPath(folder, "settings.key");
    constexpr int kChildren = 6;
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    // All children are forked before a byte is written to the pipe, so they wait in read and are
    // released together to race for the key.
    for (int i = 0; i < kChildren; ++i) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        // The child leaves through _exit on each path, so it never returns into the test framework
        // it was forked from. The codes 2, 3 and 4 tell which step failed.
        if (pid == 0) {
            char byte = 0;
            if (read(go[0], &byte, 1) != 1)
                _exit(2);
            std::string stored;
            if (!ProtectString("secret" + std::to_string(i), stored, key))
                _exit(3);
            _exit(WriteFileAtomically(JoinPath(folder, "out" + std::to_string(i)), stored) ? 0 : 4);
        }
        children.push_back(pid);
    }
    // One byte for each child: a child takes a single byte and goes on.
    ASSERT_EQ(write(go[1], std::string(kChildren, 'g').data(), kChildren), kChildren);
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    close(go[0]);
    close(go[1]);
    for (int i = 0; i < kChildren; ++i) {
        std::string stored;
        ASSERT_TRUE(ReadWholeFile(JoinPath(folder, "out" + std::to_string(i)), stored));
        std::string clear;
        // A child that had used a key of its own which lost the race would have left a text that
        // the key on disk can't open. For i = 3, out3 must give back "secret3".
        EXPECT_TRUE(UnprotectString(stored, clear, key)) << i;
        EXPECT_EQ(clear, "secret" + std::to_string(i));
    }
}

// The place matters to existing users: with the key looked for elsewhere, texts already stored
// would read as absent.
TEST(ProtectedString, TheUsersKeyLivesInTheConfigFolder)
{
    EXPECT_EQ(DefaultProtectionKeyFile(), JoinPath(ConfigFolder(), "settings.key"));
}

} // namespace
