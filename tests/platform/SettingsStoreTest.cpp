#include "platform/SettingsStore.h"

#include "platform/AtomicFile.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <linux/fs.h>
#include <optional>
#include <string>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

const char* const kKey = "SOFTWARE\\Quellion Applications";

// A folder of its own for each test below the test program's QUELLION_HOME.
std::string TestFolder()
{
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string folder = JoinPath(JoinPath(HomeFolder(), "store-tests"), name);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    EnsureFolder(folder);
    return folder;
}

unsigned Mode(const std::string& path)
{
    struct stat st {
    };
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

std::vector<std::string> RawRows(const std::string& path, const std::string& sql);

// Size of a file, 0 when it does not exist.
long long FileSize(const std::string& path)
{
    struct stat st {
    };
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}

bool SameValue(const CSettingValue& a, const CSettingValue& b)
{
    return a.type == b.type && a.data == b.data && a.dword == b.dword;
}

// Writes `count` distinct values "<prefix><i>" = "<i>"; the number of failed writes.
int WriteMany(CSettingsStore& store, const std::string& prefix, int count)
{
    int failed = 0;
    for (int i = 0; i < count; ++i)
        failed +=
            store.SetValue(kKey, prefix + std::to_string(i), CSettingValue::Text(std::to_string(i))) ? 0 : 1;
    return failed;
}

void ExpectAllPresent(CSettingsStore& store, const std::string& prefix, int count)
{
    int missing = 0;
    for (int i = 0; i < count; ++i) {
        std::optional<CSettingValue> v = store.GetValue(kKey, prefix + std::to_string(i));
        missing += (v && v->type == CSettingType::Text && v->data == std::to_string(i)) ? 0 : 1;
    }
    EXPECT_EQ(missing, 0) << prefix;
}

TEST(SettingsStore, EachTypeRoundTripsAndAWriteReplacesTheEarlierValue)
{
    CSettingsStore store(JoinPath(TestFolder(), "settings.db"));
    const struct {
        const char* name;
        CSettingValue value;
    } cases[] = {
        {"text", CSettingValue::Text("450.000000")},
        {"empty text", CSettingValue::Text("")},
        {"unicode text", CSettingValue::Text("\xe5\x9c\xb0\xe7\x9b\xa4 \xf0\x9f\x98\x80")},
        {"dword 0", CSettingValue::Dword(0)},
        {"dword max", CSettingValue::Dword(0xffffffffu)},
        {"binary", CSettingValue::Binary(std::string("\0\x01\xff\0", 4))},
        {"empty binary", CSettingValue::Binary("")},
        {"", CSettingValue::Text("the key's default value")},
    };
    for (const auto& c : cases)
        ASSERT_TRUE(store.SetValue(kKey, c.name, c.value)) << c.name;
    for (const auto& c : cases) {
        std::optional<CSettingValue> got = store.GetValue(kKey, c.name);
        ASSERT_TRUE(got.has_value()) << c.name;
        EXPECT_TRUE(SameValue(*got, c.value)) << c.name;
    }
    // A later write of another type replaces the value whole.
    ASSERT_TRUE(store.SetValue(kKey, "text", CSettingValue::Dword(7)));
    std::optional<CSettingValue> got = store.GetValue(kKey, "text");
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(SameValue(*got, CSettingValue::Dword(7)));
    EXPECT_FALSE(store.GetValue(kKey, "never written").has_value());
    EXPECT_FALSE(store.GetValue("SOFTWARE\\No Such Key", "text").has_value());
}

TEST(SettingsStore, NamesIgnoreCaseAndEmptyPathComponentsAsTheRegistryDoes)
{
    CSettingsStore store(JoinPath(TestFolder(), "settings.db"));
    ASSERT_TRUE(store.SetValue("Software\\Quellion Applications\\Strovik3D\\General", "CellSizeX",
                               CSettingValue::Text("1.0")));
    const char* spellings[] = {"SOFTWARE\\QUELLION APPLICATIONS\\strovik3d\\general",
                               "\\Software\\\\Quellion Applications\\Strovik3D\\General\\"};
    for (const char* key : spellings) {
        std::optional<CSettingValue> got = store.GetValue(key, "cellsizex");
        ASSERT_TRUE(got.has_value()) << key;
        EXPECT_EQ(got->data, "1.0");
    }
    // Writing under another spelling replaces the one value.
    ASSERT_TRUE(store.SetValue("software\\quellion applications\\strovik3d\\GENERAL", "CELLSIZEX",
                               CSettingValue::Text("2.0")));
    EXPECT_EQ(store.EnumValues("Software\\Quellion Applications\\Strovik3D\\General").size(), 1u);
    // The profile is a subkey of the shared key.
    EXPECT_TRUE(store.KeyExists(kKey));
    EXPECT_TRUE(store.KeyExists("Software\\Quellion Applications\\Strovik3D"));
}

TEST(SettingsStore, DeleteKeyTakesItsSubkeysButNoKeyThatMerelySharesItsPrefix)
{
    CSettingsStore store(JoinPath(TestFolder(), "settings.db"));
    const char* doomed[] = {"A\\B", "A\\B\\C", "a\\b\\c\\d"};
    const char* kept[] = {"A", "A\\BC", "A\\B]x", "A\\B C", "AB"};
    for (const char* key : doomed)
        ASSERT_TRUE(store.SetValue(key, "v", CSettingValue::Text(key)));
    for (const char* key : kept)
        ASSERT_TRUE(store.SetValue(key, "v", CSettingValue::Text(key)));

    ASSERT_TRUE(store.DeleteKey("a\\B"));
    for (const char* key : doomed) {
        EXPECT_FALSE(store.KeyExists(key)) << key;
        EXPECT_FALSE(store.GetValue(key, "v").has_value()) << key;
    }
    for (const char* key : kept) {
        std::optional<CSettingValue> got = store.GetValue(key, "v");
        ASSERT_TRUE(got.has_value()) << key;
        EXPECT_EQ(got->data, key);
    }
    // Deleting what is not there is no error.
    EXPECT_TRUE(store.DeleteKey("A\\B"));
}

TEST(SettingsStore, DeleteKeyWithoutSubkeysLeavesAKeyThatHasSome)
{
    CSettingsStore store(JoinPath(TestFolder(), "settings.db"));
    for (const char* key : {"P\\Q", "P\\Q\\R", "P\\QS", "P\\Q]x"})
        ASSERT_TRUE(store.SetValue(key, "v", CSettingValue::Text(key)));
    EXPECT_FALSE(store.DeleteKeyWithoutSubkeys("p\\q"));
    EXPECT_TRUE(store.GetValue("P\\Q", "v").has_value());
    EXPECT_TRUE(store.GetValue("P\\Q\\R", "v").has_value());
    // A key whose names merely share the prefix are no subkeys of it.
    EXPECT_TRUE(store.DeleteKeyWithoutSubkeys("P\\Q\\R"));
    EXPECT_FALSE(store.KeyExists("P\\Q\\R"));
    EXPECT_TRUE(store.DeleteKeyWithoutSubkeys("P\\Q"));
    EXPECT_FALSE(store.KeyExists("P\\Q"));
    EXPECT_TRUE(store.GetValue("P\\QS", "v").has_value());
    EXPECT_TRUE(store.GetValue("P\\Q]x", "v").has_value());
    EXPECT_FALSE(store.DeleteKeyWithoutSubkeys("P\\Absent"));
}

TEST(SettingsStore, CreateKeyMakesTheParentsAndDeleteValueLeavesTheKey)
{
    CSettingsStore store(JoinPath(TestFolder(), "settings.db"));
    EXPECT_FALSE(store.KeyExists(kKey));
    ASSERT_TRUE(store.CreateKey("SOFTWARE\\Quellion Applications\\Strovik3D\\General"));
    EXPECT_TRUE(store.KeyExists("SOFTWARE"));
    EXPECT_TRUE(store.KeyExists(kKey));
    EXPECT_TRUE(store.EnumValues(kKey).empty());

    ASSERT_TRUE(store.SetValue(kKey, "Language", CSettingValue::Text("1")));
    ASSERT_TRUE(store.DeleteValue(kKey, "language"));
    EXPECT_FALSE(store.GetValue(kKey, "Language").has_value());
    EXPECT_TRUE(store.KeyExists(kKey));
}

TEST(SettingsStore, EnumValuesListsTheKeysOwnValuesByName)
{
    CSettingsStore store(JoinPath(TestFolder(), "settings.db"));
    ASSERT_TRUE(store.SetValue(kKey, "b", CSettingValue::Dword(2)));
    ASSERT_TRUE(store.SetValue(kKey, "a", CSettingValue::Text("1")));
    ASSERT_TRUE(store.SetValue(kKey, "c", CSettingValue::Binary("3")));
    ASSERT_TRUE(store.SetValue("SOFTWARE\\Quellion Applications\\Sub", "z", CSettingValue::Text("sub")));
    auto values = store.EnumValues(kKey);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].first, "a");
    EXPECT_TRUE(SameValue(values[0].second, CSettingValue::Text("1")));
    EXPECT_EQ(values[1].first, "b");
    EXPECT_TRUE(SameValue(values[1].second, CSettingValue::Dword(2)));
    EXPECT_EQ(values[2].first, "c");
    EXPECT_TRUE(SameValue(values[2].second, CSettingValue::Binary("3")));
    EXPECT_TRUE(store.EnumValues("SOFTWARE\\Nothing").empty());
}

// Value names are built from file content ("SOIL_COLOR_%s_RED"): they must stay data.
TEST(SettingsStore, HostileNamesAreStoredAsDataNeverAsSqlOrPaths)
{
    std::string folder = TestFolder();
    CSettingsStore store(JoinPath(folder, "settings.db"));
    ASSERT_TRUE(store.SetValue(kKey, "keep", CSettingValue::Text("kept")));
    const char* names[] = {"SOIL_COLOR_x'); DROP TABLE vals; --_RED", "SOIL_COLOR_\" OR 1=1 --_GREEN",
                           "SOIL_COLOR_../../escape_BLUE", "SOIL_COLOR_%s%n%d_RED", "?1 ?2 :name @x $y"};
    for (const char* name : names)
        ASSERT_TRUE(store.SetValue(kKey, name, CSettingValue::Text(name))) << name;
    ASSERT_TRUE(store.SetValue("SOFTWARE\\x'); DROP TABLE keys; --\\..\\..", "v", CSettingValue::Text("k")));
    for (const char* name : names) {
        std::optional<CSettingValue> got = store.GetValue(kKey, name);
        ASSERT_TRUE(got.has_value()) << name;
        EXPECT_EQ(got->data, name);
    }
    EXPECT_EQ(store.GetValue(kKey, "keep")->data, "kept");
    EXPECT_EQ(store.EnumValues(kKey).size(), std::size(names) + 1);
    // Nothing but the store's own files appeared.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().rfind("settings.db", 0), 0u) << entry.path();
}

TEST(SettingsStore, RefusesPathsNamesAndValuesBeyondTheRegistryLimits)
{
    CSettingsStore store(JoinPath(TestFolder(), "settings.db"));
    const struct {
        const char* what;
        std::string key;
        std::string name;
        size_t valueBytes;
    } cases[] = {
        {"empty key path", "", "v", 1},
        {"key path of separators only", "\\\\", "v", 1},
        {"key component too long", "A\\" + std::string(CSettingsStore::kMaxKeyComponentBytes + 1, 'k'), "v",
         1},
        {"key path too long", std::string(CSettingsStore::kMaxKeyPathBytes + 1, '\\') + "A", "v", 1},
        {"zero in key path", std::string("A\0B", 3), "v", 1},
        {"zero in name", kKey, std::string("n\0m", 3), 1},
        {"name too long", kKey, std::string(CSettingsStore::kMaxNameBytes + 1, 'n'), 1},
        {"value too large", kKey, "v", CSettingsStore::kMaxValueBytes + 1},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(store.SetValue(c.key, c.name, CSettingValue::Text(std::string(c.valueBytes, 'x'))))
            << c.what;
        EXPECT_FALSE(store.GetValue(c.key, c.name).has_value()) << c.what;
    }
    EXPECT_TRUE(store.EnumValues(kKey).empty());
    // The limits themselves are accepted.
    EXPECT_TRUE(store.SetValue(kKey, std::string(CSettingsStore::kMaxNameBytes, 'n'),
                               CSettingValue::Text(std::string(CSettingsStore::kMaxValueBytes, 'x'))));
}

TEST(SettingsStore, FileIsPrivateToTheUserAndItsFolderToo)
{
    std::string folder = JoinPath(TestFolder(), "new/config");
    std::string path = JoinPath(folder, "settings.db");
    {
        CSettingsStore store(path);
        ASSERT_TRUE(store.SetValue(kKey, "v", CSettingValue::Text("1")));
        EXPECT_EQ(Mode(path), 0600u);
        EXPECT_EQ(Mode(path + "-wal"), 0600u);
        EXPECT_EQ(Mode(folder), 0700u);
    }
    // A store file that someone made readable is made private again when opened.
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    CSettingsStore store(path);
    EXPECT_TRUE(store.GetValue(kKey, "v").has_value());
    EXPECT_EQ(Mode(path), 0600u);
}

// The store's folder decides who could have put a file of their own in the store's place (a
// prepared database, a FIFO, a link): one that others may write, or someone else's, is refused;
// the user's own is made 0700.
TEST(SettingsStore, AFolderOthersCouldWriteIsRefusedAndTheUsersOwnIsMadePrivate)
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
        {"writable by the group", 0775, false, false, 0775},
        {"writable by all, sticky", 01777, false, false, 01777},
        {"another user's", 0700, true, false, 0700},
    };
    for (const auto& c : cases) {
        if (c.foreignOwner && geteuid() != 0)
            continue; // only root can make a folder that belongs to someone else
        std::string folder = JoinPath(base, c.what);
        ASSERT_TRUE(EnsureFolder(folder));
        ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
        if (c.foreignOwner) {
            ASSERT_EQ(chown(folder.c_str(), 54321, 54321), 0);
        }
        std::string path = JoinPath(folder, "settings.db");
        CSettingsStore store(path, 50);
        EXPECT_EQ(store.SetValue(kKey, "v", CSettingValue::Text("1")), c.usable) << c.what;
        EXPECT_EQ(store.GetValue(kKey, "v").has_value(), c.usable) << c.what;
        EXPECT_EQ(std::filesystem::exists(path), c.usable) << c.what;
        EXPECT_EQ(Mode(folder), c.modeAfter) << c.what;
    }
}

// Stores that cannot be used and are not damaged store files: they stay as they are.
TEST(SettingsStore, UnusableStoreReadsAsAbsentAndIsLeftAsItWas)
{
    std::string folder = TestFolder();
    // A store whose file is a folder, and one whose folder is a file.
    std::string isFolder = JoinPath(folder, "folder.db");
    ASSERT_TRUE(EnsureFolder(isFolder));
    std::string blocker = JoinPath(folder, "plain-file");
    ASSERT_TRUE(WriteFileAtomically(blocker, "x"));
    // A valid database of another program.
    std::string foreign = JoinPath(folder, "foreign.db");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(foreign.c_str(), &db), SQLITE_OK);
        sqlite3_exec(db, "CREATE TABLE vals(x); CREATE TABLE keys(y);", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    ::testing::internal::CaptureStderr();
    for (const std::string& path : {isFolder, JoinPath(blocker, "settings.db"), foreign}) {
        CSettingsStore store(path, 50);
        EXPECT_FALSE(store.IsAvailable()) << path;
        EXPECT_FALSE(store.GetValue(kKey, "v").has_value()) << path;
        EXPECT_FALSE(store.SetValue(kKey, "v", CSettingValue::Text("1"))) << path;
        EXPECT_FALSE(store.CreateKey(kKey)) << path;
        EXPECT_FALSE(store.KeyExists(kKey)) << path;
        EXPECT_FALSE(store.DeleteKey(kKey)) << path;
        EXPECT_TRUE(store.EnumValues(kKey).empty()) << path;
        CSettingsBatch batch(store);
        EXPECT_FALSE(store.SetValue(kKey, "in batch", CSettingValue::Text("1"))) << path;
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(RawRows(foreign, "SELECT name FROM sqlite_master ORDER BY name"),
              (std::vector<std::string>{"keys", "vals"}));
    std::string after;
    ASSERT_TRUE(ReadWholeFile(blocker, after));
    EXPECT_EQ(after, "x");
}

// A store file that is not a database, or is damaged, would read as empty for ever: it is moved
// aside under a name with the date and time, byte for byte, a fresh store starts, and standard
// error says so once. Damage found only when a page is read costs that one call.
TEST(SettingsStore, ADamagedStoreIsMovedAsideAndAFreshOneStarts)
{
    std::string base = TestFolder();
    std::string garbage(8192, '\0');
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 7919u) >> 3);
    // A healthy store of several pages (4096 bytes each), to be damaged below.
    std::string healthy;
    {
        std::string path = JoinPath(base, "healthy.db");
        CSettingsStore store(path);
        ASSERT_EQ(WriteMany(store, std::string(200, 'n'), 100), 0);
        ASSERT_TRUE(store.SetValue(kKey, "v", CSettingValue::Text("old")));
    }
    ASSERT_TRUE(ReadWholeFile(JoinPath(base, "healthy.db"), healthy));
    ASSERT_GT(healthy.size(), 5u * 4096);
    std::string schemaTorn = healthy;
    for (size_t i = 100; i < 4096; ++i)
        schemaTorn[i] = garbage[i];
    std::string pagesTorn = healthy.substr(0, 4096) + garbage + garbage + healthy.substr(4096 + 2 * 8192);
    pagesTorn.resize(healthy.size(), '\x5a');

    const struct {
        const char* what;
        std::string bytes;
        int callsLost;
    } cases[] = {
        {"not a database", garbage, 0},
        {"schema page torn", schemaTorn, 0},
        {"value pages torn", pagesTorn, 1},
    };
    for (const auto& c : cases) {
        std::string folder = JoinPath(base, c.what);
        ASSERT_TRUE(EnsureFolder(folder));
        std::string path = JoinPath(folder, "settings.db");
        ASSERT_TRUE(WriteFileAtomically(path, c.bytes));
        ::testing::internal::CaptureStderr();
        {
            CSettingsStore store(path, 50);
            int lost = 0;
            while (lost < 3 && !store.SetValue(kKey, "v", CSettingValue::Text("new")))
                ++lost;
            EXPECT_EQ(lost, c.callsLost) << c.what;
            ASSERT_TRUE(store.GetValue(kKey, "v").has_value()) << c.what;
        }
        {
            CSettingsStore again(path);
            EXPECT_EQ(again.GetValue(kKey, "v")->data, "new") << c.what;
        }
        std::string said = ::testing::internal::GetCapturedStderr();

        std::vector<std::string> aside;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            std::string name = entry.path().filename().string();
            if (name.rfind("settings.db.damaged-", 0) == 0)
                aside.push_back(name);
        }
        ASSERT_EQ(aside.size(), 1u) << c.what;
        // "settings.db.damaged-YYYYMMDD-HHMMSS"
        const std::string stamp = aside[0].substr(std::string("settings.db.damaged-").size());
        EXPECT_EQ(stamp.size(), 15u) << aside[0];
        EXPECT_EQ(stamp.find_first_not_of("0123456789-"), std::string::npos) << aside[0];
        EXPECT_EQ(stamp.find('-'), 8u) << aside[0];
        std::string kept;
        ASSERT_TRUE(ReadWholeFile(JoinPath(folder, aside[0]), kept));
        EXPECT_TRUE(kept == c.bytes) << c.what << ": the damaged file was not kept as it was";

        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find(path), std::string::npos) << said;
        EXPECT_NE(said.find(aside[0]), std::string::npos) << said;
    }
}

TEST(SettingsStore, LockedStoreReadsAsAbsentAndWorksAgainOnceReleased)
{
    std::string path = JoinPath(TestFolder(), "settings.db");
    {
        CSettingsStore writer(path);
        ASSERT_TRUE(writer.SetValue(kKey, "v", CSettingValue::Text("before")));
    }
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder,
                           "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"
                           "UPDATE vals SET data = 'held' WHERE name = 'v';",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);

    CSettingsStore store(path, 20);
    EXPECT_FALSE(store.GetValue(kKey, "v").has_value());
    EXPECT_FALSE(store.SetValue(kKey, "w", CSettingValue::Text("1")));

    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    std::optional<CSettingValue> got = store.GetValue(kKey, "v");
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->data, "held");
    EXPECT_TRUE(store.SetValue(kKey, "w", CSettingValue::Text("1")));
}

TEST(SettingsStore, WritesWaitForAnotherWriterAndReadsGoOnMeanwhile)
{
    std::string path = JoinPath(TestFolder(), "settings.db");
    CSettingsStore store(path);
    ASSERT_TRUE(store.SetValue(kKey, "v", CSettingValue::Text("1")));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    // Readers are not blocked by a writer; the write goes through once the other commits.
    EXPECT_TRUE(store.GetValue(kKey, "v").has_value());
    EXPECT_TRUE(store.SetValue(kKey, "w", CSettingValue::Text("2")));
    release.join();
    sqlite3_close(other);
    EXPECT_EQ(store.GetValue(kKey, "w")->data, "2");
}

TEST(SettingsStore, ThreadsWritingAtOnceLoseNoValue)
{
    std::string path = JoinPath(TestFolder(), "settings.db");
    constexpr int kThreads = 8;
    constexpr int kEach = 500;
    CSettingsStore shared(path);
    std::vector<std::thread> threads;
    std::vector<int> failures(2 * kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        // Half share one store object, half have a connection of their own.
        threads.emplace_back(
            [&, t] { failures[t] = WriteMany(shared, "shared" + std::to_string(t) + "_", kEach); });
        threads.emplace_back([&, t] {
            CSettingsStore own(path);
            failures[kThreads + t] = WriteMany(own, "own" + std::to_string(t) + "_", kEach);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int f : failures)
        EXPECT_EQ(f, 0);
    CSettingsStore check(path);
    for (int t = 0; t < kThreads; ++t) {
        ExpectAllPresent(check, "shared" + std::to_string(t) + "_", kEach);
        ExpectAllPresent(check, "own" + std::to_string(t) + "_", kEach);
    }
    EXPECT_EQ(check.EnumValues(kKey).size(), size_t(2 * kThreads * kEach));
}

// Both programs write the shared key; here two processes make the store file and write to it at
// the same moment, one value at a time and in batches.
TEST(SettingsStore, TwoProcessesWritingAtOnceLoseNoValue)
{
    std::string path = JoinPath(TestFolder(), "settings.db");
    constexpr int kEach = 500;
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    auto work = [&](const std::string& prefix) {
        char byte = 0;
        if (read(go[0], &byte, 1) != 1) // both start when the parent writes two bytes
            return -1;
        CSettingsStore store(path);
        int failed = WriteMany(store, prefix + "single_", kEach);
        for (int b = 0; b < 5; ++b) {
            CSettingsBatch batch(store);
            failed += WriteMany(store, prefix + "batch" + std::to_string(b) + "_", kEach / 5);
        }
        return failed;
    };
    if (child == 0) {
        int failed = work("child_");
        _exit(failed == 0 ? 0 : 1);
    }
    ASSERT_EQ(write(go[1], "gg", 2), 2);
    int parentFailed = work("parent_");
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(go[0]);
    close(go[1]);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(parentFailed, 0);

    CSettingsStore check(path);
    for (const char* who : {"child_", "parent_"}) {
        ExpectAllPresent(check, std::string(who) + "single_", kEach);
        for (int b = 0; b < 5; ++b)
            ExpectAllPresent(check, std::string(who) + "batch" + std::to_string(b) + "_", kEach / 5);
    }
    EXPECT_EQ(check.EnumValues(kKey).size(), size_t(4 * kEach));
}

TEST(SettingsStore, BatchCommitsOnceAtItsEndAndNestedBatchesJoinTheOuterOne)
{
    std::string path = JoinPath(TestFolder(), "settings.db");
    CSettingsStore store(path);
    CSettingsStore other(path);
    ASSERT_TRUE(store.SetValue(kKey, "v", CSettingValue::Text("old")));
    {
        CSettingsBatch outer(store);
        ASSERT_EQ(WriteMany(store, "profile_", 1000), 0);
        {
            CSettingsBatch inner(store);
            ASSERT_TRUE(store.SetValue(kKey, "v", CSettingValue::Text("new")));
        }
        // Written values are visible inside the batch, and to nobody else before its end.
        EXPECT_EQ(store.GetValue(kKey, "v")->data, "new");
        EXPECT_EQ(other.GetValue(kKey, "v")->data, "old");
        EXPECT_FALSE(other.GetValue(kKey, "profile_999").has_value());
    }
    EXPECT_EQ(other.GetValue(kKey, "v")->data, "new");
    ExpectAllPresent(other, "profile_", 1000);
}

// A batch of one program (the profile at exit, many metadata blocks) must not make a write of the
// other one wait past its time-out and be lost: a batch lets other writers in at intervals well
// within their wait.
TEST(SettingsStore, ALongBatchDoesNotShutOutAnotherWriter)
{
    std::string path = JoinPath(TestFolder(), "settings.db");
    CSettingsStore batcher(path);
    CSettingsStore other(path, 1000);
    ASSERT_TRUE(other.SetValue(kKey, "seed", CSettingValue::Text("0")));
    std::atomic<int> batchWrites{0};
    std::atomic<bool> done{false};
    int batchFailures = 0;
    std::thread batch([&] {
        CSettingsBatch inOne(batcher);
        auto start = std::chrono::steady_clock::now();
        while (!done && std::chrono::steady_clock::now() - start < std::chrono::seconds(8)) {
            int i = batchWrites;
            batchFailures +=
                batcher.SetValue(kKey, "batch" + std::to_string(i), CSettingValue::Text(std::to_string(i)))
                    ? 0
                    : 1;
            batchWrites = i + 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(1)); // the work between the writes
        }
    });
    while (batchWrites < 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    bool stored = other.SetValue(kKey, "other", CSettingValue::Text("1"));
    done = true;
    batch.join();
    EXPECT_TRUE(stored) << "the write waited behind the batch and was lost";
    EXPECT_EQ(batchFailures, 0);
    ExpectAllPresent(other, "batch", batchWrites);
}

TEST(SettingsStore, ReopenMovesTheStoreToAnotherFile)
{
    std::string folder = TestFolder();
    CSettingsStore store(JoinPath(folder, "a.db"));
    ASSERT_TRUE(store.SetValue(kKey, "v", CSettingValue::Text("a")));
    store.Reopen(JoinPath(folder, "b.db"));
    EXPECT_EQ(store.Path(), JoinPath(folder, "b.db"));
    EXPECT_FALSE(store.GetValue(kKey, "v").has_value());
    ASSERT_TRUE(store.SetValue(kKey, "v", CSettingValue::Text("b")));
    store.Reopen(JoinPath(folder, "a.db"));
    EXPECT_EQ(store.GetValue(kKey, "v")->data, "a");
}

TEST(SettingsStore, TheProcessStoreLivesInTheConfigFolder)
{
    EXPECT_EQ(CSettingsStore::DefaultPath(), JoinPath(ConfigFolder(), "settings.db"));
    EXPECT_EQ(&CSettingsStore::Instance(), &CSettingsStore::Instance());
    EXPECT_EQ(CSettingsStore::Instance().Path(), CSettingsStore::DefaultPath());
}

TEST(SettingsStore, NothingTouchesTheFileBeforeTheFirstGetOrSet)
{
    std::string folder = JoinPath(TestFolder(), "not yet");
    std::string path = JoinPath(folder, "settings.db");
    CSettingsStore store(path);
    {
        CSettingsBatch emptyBatch(store);
    }
    EXPECT_FALSE(store.IsOpen());
    EXPECT_FALSE(std::filesystem::exists(folder)) << "an empty batch made the store";
    EXPECT_FALSE(store.GetValue(kKey, "v").has_value());
    EXPECT_TRUE(store.IsOpen());
    EXPECT_TRUE(std::filesystem::exists(path));
    store.Reopen(JoinPath(folder, "other.db"));
    EXPECT_FALSE(store.IsOpen());
    EXPECT_FALSE(std::filesystem::exists(JoinPath(folder, "other.db")));
}

// Each write adds to the store's log until a checkpoint copies it back; a store that is closed
// leaves no log behind, even while the other program keeps the file open.
TEST(SettingsStore, ClosingCheckpointsTheLogWhileAnotherConnectionStaysOpen)
{
    std::string path = JoinPath(TestFolder(), "settings.db");
    {
        CSettingsStore first(path);
        ASSERT_TRUE(first.SetValue(kKey, "first", CSettingValue::Text("1")));
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "SELECT count(*) FROM vals", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        CSettingsStore store(path);
        ASSERT_EQ(WriteMany(store, "v", 200), 0);
        EXPECT_GT(FileSize(path + "-wal"), 0);
    }
    EXPECT_EQ(FileSize(path + "-wal"), 0);
    sqlite3_close(other);
    CSettingsStore check(path);
    ExpectAllPresent(check, "v", 200);
}

// Set in the exiting child only: a static object's destructor that writes after the store's own
// step at exit (it was made before the process's store, so it is destroyed after that step).
std::string g_lateWriterPath;
struct CLateWriter {
    ~CLateWriter()
    {
        if (g_lateWriterPath.empty())
            return;
        CSettingsStore& store = CSettingsStore::Instance();
        store.SetValue(kKey, "late",
                       CSettingValue::Text(store.IsOpen() ? "store still open" : "after the close"));
    }
} g_lateWriter;

TEST(SettingsStore, TheProcessStoreIsClosedAtExitAndLateWritesStillArrive)
{
    std::string path = JoinPath(TestFolder(), "settings.db");
    // The child must not inherit an open connection, and must be a fork of this process (one
    // started afresh would have a home folder of its own).
    CSettingsStore::Instance().Reopen(CSettingsStore::DefaultPath());
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            g_lateWriterPath = path;
            CSettingsStore::Instance().Reopen(path);
            int failed = WriteMany(CSettingsStore::Instance(), "v", 200);
            std::exit(failed == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
    EXPECT_EQ(FileSize(path + "-wal"), 0) << "the log was left behind";
    CSettingsStore check(path);
    ExpectAllPresent(check, "v", 200);
    std::optional<CSettingValue> late = check.GetValue(kKey, "late");
    ASSERT_TRUE(late.has_value());
    EXPECT_EQ(late->data, "after the close");
}

// Runs SQL on the store's file through a connection of its own (values planted by another
// program, or the stored form as it lies in the file).
void RawExec(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

std::vector<std::string> RawRows(const std::string& path, const std::string& sql)
{
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    auto collect = [](void* out, int n, char** values, char**) {
        std::string row;
        for (int i = 0; i < n; ++i)
            row += (i > 0 ? "|" : "") + std::string(values[i] != nullptr ? values[i] : "NULL");
        static_cast<std::vector<std::string>*>(out)->push_back(row);
        return 0;
    };
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), collect, &rows, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    return rows;
}

// Bytes this process has read from files so far (the kernel's count); -1 when unknown.
long long BytesReadSoFar()
{
    std::string io;
    if (!ReadWholeFile("/proc/self/io", io))
        return -1;
    size_t at = io.find("rchar: ");
    return at == std::string::npos ? -1 : std::atoll(io.c_str() + at + 7);
}

// The largest single allocation SQLite made since the last call.
int LargestAllocationSinceLastCall()
{
    int current = 0;
    int largest = 0;
    sqlite3_status(SQLITE_STATUS_MALLOC_SIZE, &current, &largest, 1);
    return largest;
}

// Another program (or a damaged disk) may leave a value of any size; a 260-byte setting must not
// cost its size, nor may reading its neighbours.
TEST(SettingsStore, AValueLongerThanTheReadersBoundReadsAsAbsentWithoutBeingRead)
{
    std::string path = JoinPath(TestFolder(), "settings.db");
    CSettingsStore store(path);
    ASSERT_TRUE(store.SetValue(kKey, "a", CSettingValue::Text("1")));
    ASSERT_TRUE(store.SetValue(kKey, "c", CSettingValue::Binary("3")));
    if (sqlite3_memory_used() == 0 || BytesReadSoFar() < 0)
        GTEST_SKIP() << "no count of SQLite's allocations or of the bytes this process reads";
    constexpr int kBig = 20000000;
    RawExec(path, "INSERT INTO vals(key, name, type, data) VALUES"
                  "('SOFTWARE\\Quellion Applications', 'big text', 1, CAST(hex(zeroblob(10000000)) AS TEXT)),"
                  "('SOFTWARE\\Quellion Applications', 'big binary', 3, zeroblob(20000000))");
    LargestAllocationSinceLastCall();
    long long before = BytesReadSoFar();

    EXPECT_FALSE(store.GetValue(kKey, "big text", 260).has_value());
    EXPECT_FALSE(store.GetValue(kKey, "big binary", 260).has_value());
    EXPECT_FALSE(store.GetValue(kKey, "big text").has_value()) << "beyond the store's own limit";
    EXPECT_EQ(store.GetValue(kKey, "a", 260)->data, "1");
    EXPECT_EQ(store.GetValue(kKey, "c", 260)->data, "3");
    auto values = store.EnumValues(kKey);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].first, "a");
    EXPECT_EQ(values[1].first, "c");
    EXPECT_LT(LargestAllocationSinceLastCall(), kBig / 20);
    EXPECT_LT(BytesReadSoFar() - before, kBig / 20);
}

TEST(SettingsStore, TheReadersBoundIsInBytesAndLeavesDwordsAlone)
{
    CSettingsStore store(JoinPath(TestFolder(), "settings.db"));
    const std::string threeBytes = "\xe5\x9c\xb0"; // one character, three bytes
    const struct {
        const char* what;
        CSettingValue value;
        size_t maxBytes;
        bool read;
    } cases[] = {
        {"text at the bound", CSettingValue::Text(std::string(10, 'x')), 10, true},
        {"text a byte over", CSettingValue::Text(std::string(11, 'x')), 10, false},
        {"characters counted in bytes", CSettingValue::Text(threeBytes + threeBytes + threeBytes + "x"), 9,
         false},
        {"binary at the bound", CSettingValue::Binary(std::string(10, '\0')), 10, true},
        {"binary a byte over", CSettingValue::Binary(std::string(11, '\0')), 10, false},
        {"empty text, bound 0", CSettingValue::Text(""), 0, true},
        {"dword, bound 0", CSettingValue::Dword(0xffffffffu), 0, true},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(store.SetValue(kKey, c.what, c.value)) << c.what;
        std::optional<CSettingValue> got = store.GetValue(kKey, c.what, c.maxBytes);
        ASSERT_EQ(got.has_value(), c.read) << c.what;
        if (got) {
            EXPECT_TRUE(SameValue(*got, c.value)) << c.what;
        }
    }
}

// The stored form, as another program or a later version finds it in the file.
TEST(SettingsStore, StoredRowsHoldTheRegistryTypeAndTheValueAsItIs)
{
    std::string path = JoinPath(TestFolder(), "settings.db");
    {
        CSettingsStore store(path);
        ASSERT_TRUE(store.SetValue("Software\\Quellion Applications\\Strovik3D\\General", "Unit",
                                   CSettingValue::Text("m")));
        ASSERT_TRUE(store.SetValue(kKey, "Language", CSettingValue::Text("\xe6\x97\xa5")));
        ASSERT_TRUE(store.SetValue(kKey, "Count", CSettingValue::Dword(0xfffffffbu)));
        ASSERT_TRUE(store.SetValue(kKey, "Bytes", CSettingValue::Binary(std::string("\0\x01\xff", 3))));
    }
    EXPECT_EQ(RawRows(path, "SELECT key, name, type, typeof(data),"
                            " CASE typeof(data) WHEN 'integer' THEN data ELSE hex(data) END"
                            " FROM vals ORDER BY name"),
              (std::vector<std::string>{
                  "SOFTWARE\\Quellion Applications|Bytes|3|blob|0001FF",
                  "SOFTWARE\\Quellion Applications|Count|4|integer|4294967291",
                  "SOFTWARE\\Quellion Applications|Language|1|text|E697A5",
                  "Software\\Quellion Applications\\Strovik3D\\General|Unit|1|text|6D",
              }));
    EXPECT_EQ(RawRows(path, "SELECT path FROM keys ORDER BY path"),
              (std::vector<std::string>{"Software", "Software\\Quellion Applications",
                                        "Software\\Quellion Applications\\Strovik3D",
                                        "Software\\Quellion Applications\\Strovik3D\\General"}));
}

// A store written before values were kept by row number: its values are all still there and
// the table is moved over once, so that reads can bound what they take.
TEST(SettingsStore, AStoreOfTheEarlierFormKeepsItsValues)
{
    std::string path = JoinPath(TestFolder(), "settings.db");
    RawExec(path, "PRAGMA journal_mode=WAL;"
                  "CREATE TABLE keys(path TEXT NOT NULL COLLATE NOCASE PRIMARY KEY) WITHOUT ROWID;"
                  "CREATE TABLE vals(key TEXT NOT NULL COLLATE NOCASE, name TEXT NOT NULL COLLATE NOCASE,"
                  " type INTEGER NOT NULL, data, PRIMARY KEY(key, name)) WITHOUT ROWID;"
                  "INSERT INTO keys VALUES('SOFTWARE'), ('SOFTWARE\\Quellion Applications');"
                  "INSERT INTO vals VALUES('SOFTWARE\\Quellion Applications', 'fBedrockVelocity', 1,"
                  " '450.000000'), ('SOFTWARE\\Quellion Applications', 'Count', 4, 7),"
                  " ('SOFTWARE\\Quellion Applications', 'Bytes', 3, x'00ff');");
    {
        CSettingsStore store(path);
        std::optional<CSettingValue> text = store.GetValue(kKey, "fbedrockvelocity", 260);
        ASSERT_TRUE(text.has_value());
        EXPECT_TRUE(SameValue(*text, CSettingValue::Text("450.000000")));
        EXPECT_TRUE(SameValue(*store.GetValue(kKey, "Count"), CSettingValue::Dword(7)));
        EXPECT_TRUE(
            SameValue(*store.GetValue(kKey, "Bytes"), CSettingValue::Binary(std::string("\0\xff", 2))));
        EXPECT_TRUE(store.KeyExists(kKey));
        ASSERT_TRUE(store.SetValue(kKey, "Count", CSettingValue::Dword(8)));
        EXPECT_EQ(store.EnumValues(kKey).size(), 3u);
    }
    EXPECT_EQ(RawRows(path, "SELECT count(*) FROM vals WHERE rowid > 0"), std::vector<std::string>{"3"});
    EXPECT_EQ(RawRows(path, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
              (std::vector<std::string>{"keys", "vals"}));
}

} // namespace

namespace
{

// Sets or clears the immutable flag, which even root cannot write past; false where the file
// system or the process's rights do not allow it.
bool SetImmutable(const std::string& path, bool on)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

// A store at `path` holding a text and a dword, closed (and checkpointed) again.
void FillStore(const std::string& path)
{
    CSettingsStore store(path);
    ASSERT_TRUE(store.SetValue(kKey, "Saved", CSettingValue::Text("sign-in")));
    ASSERT_TRUE(store.SetValue(kKey, "Count", CSettingValue::Dword(7)));
}

// What a store that can only be read must do: read as stored, refuse every change, say so once.
void ExpectReadableButUnchangeable(const std::string& path)
{
    CSettingsStore store(path);
    ::testing::internal::CaptureStderr();
    std::optional<CSettingValue> saved = store.GetValue(kKey, "Saved");
    std::optional<CSettingValue> count = store.GetValue(kKey, "Count");
    EXPECT_TRUE(store.IsReadOnly());
    EXPECT_FALSE(store.SetValue(kKey, "Saved", CSettingValue::Text("changed")));
    EXPECT_FALSE(store.DeleteValue(kKey, "Count"));
    EXPECT_FALSE(store.CreateKey(std::string(kKey) + "\\New"));
    EXPECT_TRUE(store.CreateKey(kKey)); // already there
    std::optional<CSettingValue> after = store.GetValue(kKey, "Saved");
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(saved && count && after);
    EXPECT_EQ(saved->data, "sign-in");
    EXPECT_EQ(count->dword, 7u);
    EXPECT_EQ(after->data, "sign-in");
    EXPECT_EQ(store.EnumValues(kKey).size(), 2u);
    const std::string line = "The settings store " + path +
                             " cannot be written; settings are read from it, but changes will not be kept.\n";
    EXPECT_EQ(said, line);
}

TEST(SettingsStore, AnImmutableStoreIsReadAndRefusesChanges)
{
    const std::string path = JoinPath(TestFolder(), "settings.db");
    FillStore(path);
    if (!SetImmutable(path, true))
        GTEST_SKIP() << "the file system does not take the immutable flag here";
    {
        struct Clear {
            std::string path;
            ~Clear() { SetImmutable(path, false); }
        } clear{path};
        ExpectReadableButUnchangeable(path);
    }
    CSettingsStore store(path);
    EXPECT_FALSE(store.IsReadOnly());
    EXPECT_TRUE(store.SetValue(kKey, "Saved", CSettingValue::Text("changed")));
}

TEST(SettingsStore, AStoreOnAReadOnlyMountIsReadAndRefusesChanges)
{
    const std::string folder = TestFolder();
    const std::string source = JoinPath(folder, "source"), mounted = JoinPath(folder, "mounted");
    ASSERT_TRUE(EnsureFolder(source));
    ASSERT_TRUE(EnsureFolder(mounted));
    FillStore(JoinPath(source, "settings.db"));
    if (mount(source.c_str(), mounted.c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "no right to mount here";
    if (mount(nullptr, mounted.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        umount(mounted.c_str());
        GTEST_SKIP() << "no right to remount read-only here";
    }
    struct Unmount {
        std::string path;
        ~Unmount() { umount(path.c_str()); }
    } unmount{mounted};
    ExpectReadableButUnchangeable(JoinPath(mounted, "settings.db"));
}

} // namespace

namespace
{

// The start message of a fresh store object at `path`, or nullopt when it did not come within
// ten seconds (an open that waits on a FIFO would never come back).
std::optional<std::string> StartupMessageWithin(const std::string& path)
{
    auto said = std::make_shared<std::promise<std::string>>();
    std::future<std::string> result = said->get_future();
    // The store is closed before the answer is given: a thread still inside the database library
    // when a later test forks would leave the child its locks held.
    std::thread([path, said] {
        std::string message;
        {
            CSettingsStore store(path, 50);
            message = store.StartupMessage();
        }
        said->set_value(std::move(message));
    }).detach();
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        return std::nullopt;
    return result.get();
}

std::string CannotBeUsed(const std::string& path, const std::string& why)
{
    return "Settings cannot be kept: the settings store " + path + " cannot be used (" + why + ").";
}

} // namespace

// Each store that cannot keep settings is told at start with its reason, and none holds the open.
TEST(SettingsStore, AnUnusableStoreIsToldAtStartWithItsReason)
{
    const std::string base = TestFolder();
    const bool root = geteuid() == 0;
    const struct {
        const char* what;
        // Makes the store at the path, in its own folder; false when it cannot be made here.
        bool (*make)(const std::string& path);
        std::string why; // empty: the store works and nothing is told
        bool rootOnly = false;
        bool userOnly = false;
    } cases[] = {
        {"a folder", [](const std::string& p) { return EnsureFolder(p); }, "it is a folder"},
        {"a FIFO", [](const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; }, "it is a FIFO"},
        {"a link to a device", [](const std::string& p) { return symlink("/dev/null", p.c_str()) == 0; },
         "it is a symbolic link"},
        {"a link to a store",
         [](const std::string& p) {
             FillStore(p + ".real");
             return symlink((p + ".real").c_str(), p.c_str()) == 0;
         },
         "it is a symbolic link"},
        {"mode 000, the user's",
         [](const std::string& p) {
             FillStore(p);
             return chmod(p.c_str(), 0) == 0;
         },
         "you may neither read nor write it", false, true},
        {"mode 000, root's own",
         [](const std::string& p) {
             FillStore(p);
             return chmod(p.c_str(), 0) == 0;
         },
         "", true, false},
        {"mode 000, another user's",
         [](const std::string& p) {
             FillStore(p);
             return chmod(p.c_str(), 0) == 0 && chown(p.c_str(), 54321, 54321) == 0;
         },
         "it belongs to another user", true, false},
        {"in a folder others may write",
         [](const std::string& p) { return chmod(p.substr(0, p.rfind('/')).c_str(), 0777) == 0; },
         "its folder may be written by others"},
        {"a FIFO as its log",
         [](const std::string& p) {
             FillStore(p);
             return mkfifo((p + "-wal").c_str(), 0600) == 0;
         },
         "its file %s-wal is not a regular file"},
        {"a FIFO as its index",
         [](const std::string& p) {
             FillStore(p);
             return mkfifo((p + "-shm").c_str(), 0600) == 0;
         },
         "its file %s-shm is not a regular file"},
        {"another program's database",
         [](const std::string& p) {
             sqlite3* db = nullptr;
             bool ok = sqlite3_open(p.c_str(), &db) == SQLITE_OK &&
                       sqlite3_exec(db, "CREATE TABLE vals(x); CREATE TABLE keys(y);", nullptr, nullptr,
                                    nullptr) == SQLITE_OK;
             sqlite3_close(db);
             return ok;
         },
         "it is not a settings store"},
        {"a working store",
         [](const std::string& p) {
             FillStore(p);
             return true;
         },
         ""},
        {"no store yet", [](const std::string&) { return true; }, ""},
    };
    for (const auto& c : cases) {
        if ((c.rootOnly && !root) || (c.userOnly && root))
            continue;
        const std::string folder = JoinPath(base, c.what);
        ASSERT_TRUE(EnsureFolder(folder));
        const std::string path = JoinPath(folder, "settings.db");
        ASSERT_TRUE(c.make(path)) << c.what;
        std::string why = c.why;
        if (const size_t at = why.find("%s"); at != std::string::npos)
            why.replace(at, 2, path);
        ::testing::internal::CaptureStderr();
        const std::optional<std::string> said = StartupMessageWithin(path);
        ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(said.has_value()) << c.what << ": the open hung";
        EXPECT_EQ(*said, why.empty() ? std::string() : CannotBeUsed(path, why)) << c.what;
        chmod(folder.c_str(), 0700);
    }
}

// A damaged store is moved aside and a fresh one started: the user is told where it went, once.
TEST(SettingsStore, ADamagedStoreMovedAsideIsToldAtStartOnce)
{
    const std::string path = JoinPath(TestFolder(), "settings.db");
    ASSERT_TRUE(WriteFileAtomically(path, std::string(8192, '\x5a')));
    ::testing::internal::CaptureStderr();
    CSettingsStore store(path, 50);
    const std::string said = store.StartupMessage();
    const std::string again = store.StartupMessage();
    ::testing::internal::GetCapturedStderr();
    const std::string prefix =
        "The settings store " + path + " was damaged; it was moved to " + path + ".damaged-";
    EXPECT_EQ(said.substr(0, prefix.size()), prefix) << said;
    EXPECT_EQ(said.substr(said.size() - std::string(" and a new store was started.").size()),
              " and a new store was started.")
        << said;
    EXPECT_EQ(again, "");
    EXPECT_TRUE(store.SetValue(kKey, "v", CSettingValue::Text("1")));
}

// On a full disk an existing store is read but takes no change, and a new one cannot even start:
// both are told. A small file system of its own stands for the full disk.
TEST(SettingsStore, AStoreOnAFullDiskIsToldAtStart)
{
    const std::string folder = TestFolder();
    const std::string mounted = JoinPath(folder, "small");
    ASSERT_TRUE(EnsureFolder(mounted));
    if (mount("tmpfs", mounted.c_str(), "tmpfs", 0, "size=256k,mode=0700") != 0)
        GTEST_SKIP() << "no right to mount here";
    struct Unmount {
        std::string path;
        ~Unmount() { umount(path.c_str()); }
    } unmount{mounted};
    const std::string existing = JoinPath(JoinPath(mounted, "existing"), "settings.db");
    const std::string fresh = JoinPath(JoinPath(mounted, "fresh"), "settings.db");
    ASSERT_TRUE(EnsureFolder(JoinPath(mounted, "fresh")));
    const std::string held = JoinPath(JoinPath(mounted, "held"), "settings.db");
    FillStore(existing);
    FillStore(held);
    // The other program has this one open, so its shared index is there already.
    CSettingsStore holder(held);
    ASSERT_TRUE(holder.GetValue(kKey, "Saved").has_value());
    {
        int fd = ::open(JoinPath(mounted, "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
    }
    struct statvfs fs {
    };
    ASSERT_EQ(statvfs(mounted.c_str(), &fs), 0);
    ASSERT_EQ(fs.f_bavail, 0u);

    const std::pair<std::string, std::string> cases[] = {
        {held, "Settings cannot be kept: the disk that holds the settings store " + held +
                   " is full; settings are read from it, but changes will not be kept."},
        {existing, CannotBeUsed(existing, "the disk is full")},
        {fresh, CannotBeUsed(fresh, "the disk is full")},
    };
    for (const auto& [path, expected] : cases) {
        const std::optional<std::string> said = StartupMessageWithin(path);
        ASSERT_TRUE(said.has_value()) << path;
        EXPECT_EQ(*said, expected);
    }
}

namespace
{

// A store whose first page (the schema) is sound and whose other pages are torn: it opens, and the
// first call that reaches a value finds the damage.
void WriteStoreTornBehindItsSchema(const std::string& path)
{
    // Made under another name, so that no log of the healthy store lies beside the torn one.
    const std::string healthy = path + ".healthy";
    {
        CSettingsStore store(healthy);
        ASSERT_EQ(WriteMany(store, std::string(200, 'n'), 100), 0);
    }
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(healthy, bytes));
    ASSERT_GT(bytes.size(), 5u * 4096);
    for (size_t i = 4096; i < bytes.size(); ++i)
        bytes[i] = '\x5a';
    ASSERT_TRUE(WriteFileAtomically(path, bytes));
}

} // namespace

// Damage met by a later call of the run moves the store aside as damage found at start does; the
// programs' windows are told through TakeDamageMessage, once, and a move that no window told in
// its run is told at the next start instead.
TEST(SettingsStore, ADamagedStoreFoundDuringTheRunIsToldOnceInThisRunOrTheNext)
{
    for (bool toldInTheRun : {true, false}) {
        SCOPED_TRACE(toldInTheRun ? "told in the run" : "told at the next start");
        const std::string path = JoinPath(TestFolder(), toldInTheRun ? "run.db" : "next.db");
        WriteStoreTornBehindItsSchema(path);
        const std::string prefix =
            "The settings store " + path + " was damaged; it was moved to " + path + ".damaged-";
        ::testing::internal::CaptureStderr();
        {
            CSettingsStore store(path, 50);
            EXPECT_EQ(store.StartupMessage(), "") << "the damage is not met at start";
            EXPECT_EQ(store.TakeDamageMessage(), "");
            int lost = 0;
            while (lost < 3 && !store.SetValue(kKey, "v", CSettingValue::Text("new")))
                ++lost;
            EXPECT_LE(lost, 1);
            if (toldInTheRun) {
                const std::string said = store.TakeDamageMessage();
                EXPECT_EQ(said.substr(0, prefix.size()), prefix) << said;
                EXPECT_TRUE(said.ends_with(" and a new store was started.")) << said;
                EXPECT_EQ(store.TakeDamageMessage(), "") << "told once";
            }
            EXPECT_EQ(store.GetValue(kKey, "v")->data, "new");
        }
        {
            CSettingsStore next(path, 50);
            const std::string said = next.StartupMessage();
            if (toldInTheRun) {
                EXPECT_EQ(said, "");
            } else {
                EXPECT_EQ(said.substr(0, prefix.size()), prefix) << said;
                EXPECT_TRUE(said.ends_with(" and a new store was started.")) << said;
            }
            EXPECT_EQ(next.TakeDamageMessage(), "");
            EXPECT_EQ(next.GetValue(kKey, "v")->data, "new") << "the fresh store kept the run's values";
        }
        {
            CSettingsStore third(path, 50);
            EXPECT_EQ(third.StartupMessage(), "") << "told once";
        }
        ::testing::internal::GetCapturedStderr();
    }
}
