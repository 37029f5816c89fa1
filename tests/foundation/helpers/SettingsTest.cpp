/*
 * Checks the settings helpers on top of CSettingsStore: the shared ones, which work on one key
 * common to several programs, and the profile ones, which work on a key per section. Floats and
 * the shared integers are stored as text, profile integers as dwords, and a reader treats a value
 * of the wrong type as absent. Readers report absence by their result or the caller's default, and
 * writers return whether they stored. The store is one object for the process, so each test
 * reopens it on a database of its own before it calls any helper.
 */
#include "foundation/helpers/Settings.h"

#include "foundation/contracts/BedrockParameters.h"
#include "platform/AtomicFile.h"
#include "platform/Encoding.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "support/DecimalCommaLocale.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace
{

// The key behind the ...AppRegistry... helpers.
const char* const kShared = "SOFTWARE\\Quellion Applications";
// The key behind the profile helpers when they are given the section "General"; another section
// leads to another key.
const char* const kGeneral = "Software\\Quellion Applications\\Strovik3D\\General";

// Bytes this process has read from files so far (the kernel's count); -1 when unknown.
long long BytesReadSoFar()
{
    // Reading this file adds to the count as well, but only a little. Where the file does not
    // exist the caller gets -1 and skips its check.
    std::string io;
    if (!ReadWholeFile("/proc/self/io", io))
        return -1;
    size_t at = io.find("rchar: ");
    // The label with its blank is seven characters long, so the number starts seven past the
    // match.
    return at == std::string::npos ? -1 : std::atoll(io.c_str() + at + 7);
}

// Each test gets an empty store of its own; afterwards the process store is back at its place.
class Settings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_folder = JoinPath(JoinPath(HomeFolder(), "settings-tests"), name);
        std::error_code ec;
        // Removes what an earlier run of the same test left behind; several tests rely on starting
        // without keys or values.
        std::filesystem::remove_all(m_folder, ec);
        EnsureFolder(m_folder);
        Store().Reopen(JoinPath(m_folder, "settings.db"));
    }
    void TearDown() override { Store().Reopen(CSettingsStore::DefaultPath()); }

    static CSettingsStore& Store() { return CSettingsStore::Instance(); }
    // Looks into the store directly, past the helpers under test. A value of another type gives
    // nothing, so comparing the result checks the type along with the text.
    static std::optional<std::string> StoredText(const char* key, const std::string& name)
    {
        std::optional<CSettingValue> v = Store().GetValue(key, name);
        if (!v || v->type != CSettingType::Text)
            return std::nullopt;
        return v->data;
    }

    std::string m_folder;
};

TEST_F(Settings, SharedWritersStoreTheTextFormsAndReadersGetThemBack)
{
    SetAppRegistryFloat("fBedrockVelocity", 450.0f);
    std::optional<std::string> text = StoredText(kShared, "fBedrockVelocity");
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, "450.000000");
    // Ten characters and the terminator: the 22 bytes a registry reader would be told of.
    EXPECT_EQ((Utf8ToUtf16(*text).size() + 1) * 2, 22u);
    // Ten characters and a terminator are 11 units of two bytes each.
    float f = 0.0f;
    EXPECT_EQ(GetAppRegistryFloat("fBedrockVelocity", f), 1);
    EXPECT_EQ(f, 450.0f);

    // Lambdas without captures convert to plain function pointers. The smallest int is written as
    // a difference because 2147483648 does not fit an int. Six decimals are all that is kept, so
    // 0.0000004 is stored as zero, while 1.0e10 is exact as a float and prints without stray
    // digits.
    const struct {
        void (*write)();
        const char* name;
        const char* stored;
    } cases[] = {
        {[] { SetAppRegistryInt("Language", 1); }, "Language", "1"},
        {[] { SetAppRegistryInt("Negative", -2147483647 - 1); }, "Negative", "-2147483648"},
        {[] { SetAppRegistryFloat("Slope", 0.0000004f); }, "Slope", "0.000000"},
        {[] { SetAppRegistryFloat("Big", 1.0e10f); }, "Big", "10000000000.000000"},
        {[] { SetAppRegistryString("ZAVDB_URL", "https://example.invalid/db"); }, "ZAVDB_URL",
         "https://example.invalid/db"},
        {[] { SetAppRegistryString("Empty", ""); }, "Empty", ""},
    };
    for (const auto& c : cases) {
        c.write();
        text = StoredText(kShared, c.name);
        ASSERT_TRUE(text.has_value()) << c.name;
        EXPECT_EQ(*text, c.stored) << c.name;
    }
}

TEST_F(Settings, AbsentSharedValueReadsAsZeroAndLeavesAnEmptyKeyBehind)
{
    // Makes sure that the key found below was created by the read itself.
    ASSERT_FALSE(Store().KeyExists(kShared));
    int i = 7;
    EXPECT_EQ(GetAppRegistryInt("DoesNotExist", i), 0);
    EXPECT_EQ(i, 0);
    EXPECT_TRUE(Store().KeyExists(kShared));
    EXPECT_TRUE(Store().EnumValues(kShared).empty());

    float f = 7.0f;
    EXPECT_EQ(GetAppRegistryFloat("DoesNotExist", f), 0);
    EXPECT_EQ(f, 0.0f);
    // The old text shows that an absent value clears the caller's variable and does not just leave
    // it.
    std::string s = "stale";
    EXPECT_EQ(GetAppRegistryString("DoesNotExist", s), 0);
    EXPECT_EQ(s, "");
    EXPECT_TRUE(Store().EnumValues(kShared).empty());
}

// What each reader makes of a stored value: only a non-empty text counts as read; a text that
// does not scan keeps the caller's number and still counts; a text that does not fit the
// reader's buffer (129 UTF-16 units for numbers, 1023 for texts) reads as absent.
TEST_F(Settings, SharedReadersTakeOnlyNonEmptyTextAndStayWithinTheirBuffers)
{
    // Both presets differ from zero, so the results separate a number that was kept (77) from one
    // that was cleared (0).
    constexpr int kIntBefore = 77;
    constexpr float kFloatBefore = 7.5f;
    // Four bytes in UTF-8 but two units in UTF-16; it is used to show that the limits count units
    // and that a pair is not split.
    const std::string pair = "\xf0\x9f\x98\x80"; // two UTF-16 units
    std::string threeByteText;                   // 1023 units in 3069 bytes
    for (int i = 0; i < 1023; ++i)
        threeByteText += "\xe5\x9c\xb0";
    // Some rows traced: 127 blanks and "12" are 129 units and still fit the number buffer, while
    // 128 blanks make 130, which the number readers take as absent and the text reader still
    // returns. 1021 letters and a pair are 1023 units and fit; 1022 and a pair are 1024 and do
    // not. A text ends at its first zero, so "5" is read from the one with more behind it. As an
    // integer, "3.75" gives 3 because the scan stops at the point.
    const struct {
        const char* what;
        CSettingValue stored;
        int intResult, intValue;
        int floatResult;
        float floatValue;
        int textResult;
        std::string text;
    } cases[] = {
        {"integer", CSettingValue::Text("42"), 1, 42, 1, 42.0f, 1, "42"},
        {"float", CSettingValue::Text("3.75"), 1, 3, 1, 3.75f, 1, "3.75"},
        {"blanks around", CSettingValue::Text(" 12 "), 1, 12, 1, 12.0f, 1, " 12 "},
        {"not a number", CSettingValue::Text("abc"), 1, kIntBefore, 1, kFloatBefore, 1, "abc"},
        {"empty text", CSettingValue::Text(""), 0, 0, 0, 0.0f, 0, ""},
        {"zero inside", CSettingValue::Text(std::string("5\0junk", 6)), 1, 5, 1, 5.0f, 1, "5"},
        {"zero first",
         CSettingValue::Text(std::string("\0"
                                         "5",
                                         2)),
         0, 0, 0, 0.0f, 0, ""},
        {"dword", CSettingValue::Dword(42), 0, 0, 0, 0.0f, 0, ""},
        {"binary", CSettingValue::Binary("42"), 0, 0, 0, 0.0f, 0, ""},
        {"number filling the buffer", CSettingValue::Text(std::string(127, ' ') + "12"), 1, 12, 1, 12.0f, 1,
         std::string(127, ' ') + "12"},
        {"number past the buffer", CSettingValue::Text(std::string(128, ' ') + "12"), 0, 0, 0, 0.0f, 1,
         std::string(128, ' ') + "12"},
        {"text at its limit", CSettingValue::Text(std::string(1023, 'a')), 0, 0, 0, 0.0f, 1,
         std::string(1023, 'a')},
        {"text of three-byte characters at its limit", CSettingValue::Text(threeByteText), 0, 0, 0, 0.0f, 1,
         threeByteText},
        {"one three-byte character more", CSettingValue::Text(threeByteText + "\xe5\x9c\xb0"), 0, 0, 0, 0.0f,
         0, ""},
        {"a pair ending at the limit", CSettingValue::Text(std::string(1021, 'a') + pair), 0, 0, 0, 0.0f, 1,
         std::string(1021, 'a') + pair},
        {"a pair crossing the limit", CSettingValue::Text(std::string(1022, 'a') + pair), 0, 0, 0, 0.0f, 0,
         ""},
        {"text past its limit", CSettingValue::Text(std::string(5000, 'a')), 0, 0, 0, 0.0f, 0, ""},
    };
    for (const auto& c : cases) {
        // The same name is overwritten in each round, also with another type, so the value has to
        // be replaced as a whole.
        ASSERT_TRUE(Store().SetValue(kShared, "v", c.stored)) << c.what;
        // Preset again for every row, since a reader may have cleared it in the row before.
        int i = kIntBefore;
        EXPECT_EQ(GetAppRegistryInt("v", i), c.intResult) << c.what;
        EXPECT_EQ(i, c.intValue) << c.what;
        float f = kFloatBefore;
        EXPECT_EQ(GetAppRegistryFloat("v", f), c.floatResult) << c.what;
        EXPECT_EQ(f, c.floatValue) << c.what;
        std::string s = "stale";
        EXPECT_EQ(GetAppRegistryString("v", s), c.textResult) << c.what;
        EXPECT_EQ(s, c.text) << c.what;
    }
}

// Another program may leave a value of any size under a setting's name; a reader takes no more
// than its buffer could hold (the shared readers) or the store's limit (the profile), and reads a
// longer value as absent. Here 400 KB under a shared name, 10 MB under a profile name.
TEST_F(Settings, AHugeStoredValueReadsAsAbsentWithoutBeingRead)
{
    // Written through the store first, so that the database and its table exist when the rows are
    // inserted below.
    ASSERT_TRUE(Store().SetValue(kShared, "Language", CSettingValue::Text("1")));
    if (BytesReadSoFar() < 0)
        GTEST_SKIP() << "no count of the bytes this process reads";
    // A separate connection puts the values in, as another program would, without going through
    // the store's own limits.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(JoinPath(m_folder, "settings.db").c_str(), &db), SQLITE_OK);
    // hex() gives two characters per byte: 200000 zero bytes become 400000 characters, 5000000
    // become ten million.
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO vals(key, name, type, data) VALUES"
                           " ('SOFTWARE\\Quellion Applications', 'ZAVDB_URL', 1,"
                           "  CAST(hex(zeroblob(200000)) AS TEXT)),"
                           " ('Software\\Quellion Applications\\Strovik3D\\General', 'PropertyUnit', 1,"
                           "  CAST(hex(zeroblob(5000000)) AS TEXT))",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    // Taken after the insertion, so that only what the readers below cause is counted.
    long long before = BytesReadSoFar();

    int i = 5;
    EXPECT_EQ(GetAppRegistryInt("ZAVDB_URL", i), 0);
    float f = 5.0f;
    EXPECT_EQ(GetAppRegistryFloat("ZAVDB_URL", f), 0);
    std::string text = "stale";
    EXPECT_EQ(GetAppRegistryString("ZAVDB_URL", text), 0);
    EXPECT_EQ(text, "");
    EXPECT_FALSE(GetAppRegistryProtectedString("ZAVDB_URL", text));
    // The profile readers have no result for absence; the caller's default comes back instead.
    EXPECT_EQ(GetProfileString("General", "PropertyUnit", "m/sec"), "m/sec");
    EXPECT_EQ(GetProfileInt("General", "PropertyUnit", 3), 3);
    // A huge neighbour under the same key does not keep a small value from being read.
    EXPECT_EQ(GetAppRegistryInt("Language", i), 1);
    EXPECT_EQ(i, 1);
    // The bound lies well under the smaller of the two values, 400000 bytes, so reading even that
    // one in full a single time would exceed it.
    EXPECT_LT(BytesReadSoFar() - before, 100000);
}

TEST_F(Settings, WritersTellWhetherTheyStored)
{
    CBedrockParameters p;
    p.fBedrockVelocity = 450.0f;
    // All entries take the parameters so that they fit one function type; only
    // SaveBedrockParameters uses them.
    const struct {
        const char* what;
        bool (*write)(const CBedrockParameters&);
    } writers[] = {
        {"WriteProfileFloat",
         [](const CBedrockParameters&) { return WriteProfileFloat("MaximumDistance", 1.0f); }},
        {"WriteProfileInt", [](const CBedrockParameters&) { return WriteProfileInt("General", "x", 1); }},
        {"WriteProfileString",
         [](const CBedrockParameters&) { return WriteProfileString("General", "y", "m"); }},
        {"SetAppRegistryInt", [](const CBedrockParameters&) { return SetAppRegistryInt("Language", 1); }},
        {"SetAppRegistryFloat", [](const CBedrockParameters&) { return SetAppRegistryFloat("f", 1.0f); }},
        {"SetAppRegistryString", [](const CBedrockParameters&) { return SetAppRegistryString("s", "t"); }},
        {"SetAppRegistryProtectedString",
         [](const CBedrockParameters&) { return SetAppRegistryProtectedString("sDatabasePassword", "pw"); }},
        {"SaveBedrockParameters", [](const CBedrockParameters& b) { return SaveBedrockParameters(b); }},
    };
    for (const auto& w : writers)
        EXPECT_TRUE(w.write(p)) << w.what;
    // Confirms that true meant a value in the store and not just a call that went through.
    EXPECT_EQ(StoredText(kShared, "fBedrockVelocity"), "450.000000");

    // A store whose file is a folder takes nothing.
    std::string unusable = JoinPath(m_folder, "folder.db");
    ASSERT_TRUE(EnsureFolder(unusable));
    // From here on the same writers run against a store that cannot be opened, and each has to
    // report false.
    Store().Reopen(unusable);
    for (const auto& w : writers)
        EXPECT_FALSE(w.write(p)) << w.what;
}

// Value names can be built from text in a file. These hold a quote with SQL behind it, a relative
// path and printf directives, and all three must come back as ordinary names.
TEST_F(Settings, ValueNamesFromFileContentStayNames)
{
    const std::string names[] = {"SOIL_COLOR_clay'); DROP TABLE vals; --_RED", "SOIL_COLOR_../../x_GREEN",
                                 "SOIL_COLOR_%s%n_BLUE"};
    for (const std::string& name : names)
        SetAppRegistryInt(name, 200);
    // Read back only after all names are written, so a name that disturbed the values of another
    // would be noticed.
    for (const std::string& name : names) {
        int v = 0;
        EXPECT_EQ(GetAppRegistryInt(name, v), 1) << name;
        EXPECT_EQ(v, 200) << name;
    }
    // rfind with position 0 tests for a prefix. SQLite's side files also begin with the name of
    // the database, so they pass, while a file made from a value name would not.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder))
        EXPECT_EQ(entry.path().filename().string().rfind("settings.", 0), 0u) << entry.path();
}

// An absent value passes through its six-decimal text form, so the caller's 1.23456789 comes back
// as 1.234568 and 0.0000004 as 0. A text that is present but does not scan leaves the number
// exactly as it was, which is why 0.0000004 survives there.
TEST_F(Settings, ProfileFloatsKeepTheirValueWhenAbsentOrUnparsable)
{
    const struct {
        const char* what;
        std::optional<std::string> stored;
        float before;
        float after;
    } cases[] = {
        {"absent rounds to six decimals", std::nullopt, 0.0000004f, 0.0f},
        {"absent keeps a six-decimal value", std::nullopt, 2.5f, 2.5f},
        {"absent rounds further digits", std::nullopt, 1.23456789f, 1.234568f},
        {"present", "3.25", 1.0f, 3.25f},
        {"not a number", "abc", 0.0000004f, 0.0000004f},
        {"empty", "", 0.0000004f, 0.0000004f},
    };
    for (const auto& c : cases) {
        // Deleted first, because the row for an absent value must not find the text of an earlier
        // one. An empty optional means absent; an empty string is stored.
        Store().DeleteValue(kGeneral, "MaximumDistance");
        if (c.stored)
            WriteProfileString("General", "MaximumDistance", *c.stored);
        float v = c.before;
        GetProfileFloat("MaximumDistance", v);
        EXPECT_EQ(v, c.after) << c.what;
    }

    WriteProfileFloat("DepthToBeAveraged", 450.0f);
    EXPECT_EQ(StoredText(kGeneral, "DepthToBeAveraged"), "450.000000");
    float back = 0.0f;
    GetProfileFloat("DepthToBeAveraged", back);
    EXPECT_EQ(back, 450.0f);
}

TEST_F(Settings, ProfileIntsAreDwordsAndStringsAreTexts)
{
    WriteProfileInt("General", "bShowElevationForBedrock", -5);
    std::optional<CSettingValue> stored = Store().GetValue(kGeneral, "bShowElevationForBedrock");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->type, CSettingType::Dword);
    // A negative number is kept as its two's complement: 2^32 - 5 is 0xfffffffb, and reading turns
    // it back into -5.
    EXPECT_EQ(stored->dword, 0xfffffffbu);
    EXPECT_EQ(GetProfileInt("General", "bShowElevationForBedrock", 9), -5);
    // Sections ignore case, as registry key names do.
    EXPECT_EQ(GetProfileInt("general", "bShowElevationForBedrock", 9), -5);
    EXPECT_EQ(GetProfileInt("General", "Absent", 9), 9);

    WriteProfileString("General", "PropertyUnit", "m/sec");
    EXPECT_EQ(GetProfileString("General", "PropertyUnit", "x"), "m/sec");
    EXPECT_EQ(GetProfileString("General", "Absent", "default"), "default");
    // A value of the other type gives the default.
    EXPECT_EQ(GetProfileInt("General", "PropertyUnit", 9), 9);
    EXPECT_EQ(GetProfileString("General", "bShowElevationForBedrock", "default"), "default");
    // Other sections are other keys.
    WriteProfileString("Recent File List", "File1", "/data/a.md3");
    // Both directions are checked: the name is unknown in one section and found in the other.
    EXPECT_EQ(GetProfileString("General", "File1", ""), "");
    EXPECT_EQ(GetProfileString("Recent File List", "File1", ""), "/data/a.md3");
}

TEST_F(Settings, ProtectedStringsRoundTripAndNeverStoreClearText)
{
    SetAppRegistryProtectedString("sDatabasePassword", "hunter2");
    std::optional<std::string> stored = StoredText(kShared, "sDatabasePassword");
    ASSERT_TRUE(stored.has_value());
    // Searches for the password anywhere in the stored text, so a clear copy behind a prefix would
    // be found too.
    EXPECT_EQ(stored->find("hunter2"), std::string::npos);
    std::string text;
    EXPECT_TRUE(GetAppRegistryProtectedString("sDatabasePassword", text));
    EXPECT_EQ(text, "hunter2");
    // The plain text reader sees only the protected form.
    std::string plain;
    // The protected form is a non-empty text and so counts as read; a caller that uses the wrong
    // reader gets no error, only an unusable password.
    EXPECT_EQ(GetAppRegistryString("sDatabasePassword", plain), 1);
    EXPECT_NE(plain, "hunter2");

    // A password left in clear text (or damaged) is not taken for one.
    SetAppRegistryString("sDatabasePasswordZAV", "hunter2");
    text = "stale";
    // The reader wants the protected form and refuses anything else, clearing the caller's text so
    // that an old password does not stay in use.
    EXPECT_FALSE(GetAppRegistryProtectedString("sDatabasePasswordZAV", text));
    EXPECT_EQ(text, "");
    // The content is the valid protected form from above, but stored as binary; the type alone is
    // enough for a refusal.
    Store().SetValue(kShared, "sDatabasePasswordZAV", CSettingValue::Binary(*stored));
    EXPECT_FALSE(GetAppRegistryProtectedString("sDatabasePasswordZAV", text));
    text = "stale";
    EXPECT_FALSE(GetAppRegistryProtectedString("NeverSet", text));
    EXPECT_EQ(text, "");
}

TEST_F(Settings, SaveBedrockParametersWritesTheProfileAndTheSharedValues)
{
    CBedrockParameters p;
    p.DepthToBeAveraged = 10.0f;
    p.fMinimumDepth = 1.5f;
    p.fBedrockVelocity = 450.0f;
    p.fBedrockVelocitySlope = 0.25f;
    p.fBedrockVelocityMax = 3000.0f;
    SaveBedrockParameters(p);
    // Two of the values belong to this program's own profile and three to the shared key, so a
    // reader must look for each in its proper place.
    EXPECT_EQ(StoredText(kGeneral, "DepthToBeAveraged"), "10.000000");
    EXPECT_EQ(StoredText(kGeneral, "fMinimumDepth"), "1.500000");
    EXPECT_EQ(StoredText(kShared, "fBedrockVelocity"), "450.000000");
    EXPECT_EQ(StoredText(kShared, "fBedrockVelocitySlope"), "0.250000");
    EXPECT_EQ(StoredText(kShared, "fBedrockVelocityMax"), "3000.000000");
    // The counts show that nothing else was written under either key.
    EXPECT_EQ(Store().EnumValues(kShared).size(), 3u);
    EXPECT_EQ(Store().EnumValues(kGeneral).size(), 2u);
}

// A store that cannot be used (here its file is a folder) reads as absent and takes nothing.
TEST_F(Settings, UnusableStoreReadsAsAbsentAndWritesNothing)
{
    std::string path = JoinPath(m_folder, "folder.db");
    ASSERT_TRUE(EnsureFolder(path));
    Store().Reopen(path);

    // The writers report failure by returning false; none of them throws or ends the program.
    EXPECT_FALSE(SetAppRegistryInt("Language", 1));
    EXPECT_FALSE(SetAppRegistryFloat("fBedrockVelocity", 1.0f));
    EXPECT_FALSE(SetAppRegistryString("CurrentFolderPath", "/data"));
    EXPECT_FALSE(SetAppRegistryProtectedString("sDatabasePassword", "hunter2"));
    EXPECT_FALSE(WriteProfileFloat("fMinimumDepth", 1.0f));
    EXPECT_FALSE(WriteProfileInt("General", "x", 1));
    EXPECT_FALSE(SaveBedrockParameters(CBedrockParameters{}));

    int i = 5;
    EXPECT_EQ(GetAppRegistryInt("Language", i), 0);
    EXPECT_EQ(i, 0);
    float f = 5.0f;
    EXPECT_EQ(GetAppRegistryFloat("fBedrockVelocity", f), 0);
    EXPECT_EQ(f, 0.0f);
    std::string s = "stale";
    EXPECT_EQ(GetAppRegistryString("CurrentFolderPath", s), 0);
    EXPECT_EQ(s, "");
    EXPECT_FALSE(GetAppRegistryProtectedString("sDatabasePassword", s));
    // The result of 0 shows that an unusable store is handled like an absent value, which rounds
    // to six decimals, and not like an unreadable text, which would leave 0.0000004.
    float depth = 0.0000004f;
    GetProfileFloat("fMinimumDepth", depth);
    EXPECT_EQ(depth, 0.0f);
    EXPECT_EQ(GetProfileInt("General", "x", 3), 3);
    EXPECT_EQ(GetProfileString("General", "x", "d"), "d");
    // The folder standing in the file's place must not be filled with database files either.
    EXPECT_TRUE(std::filesystem::is_empty(path));
}

// A damaged store is set aside (kept as it was) and the settings go on in a fresh one.
TEST_F(Settings, DamagedStoreIsSetAsideAndSettingsGoOnInAFreshOne)
{
    std::string path = JoinPath(m_folder, "damaged.db");
    // A repeated byte does not form the header that a SQLite database starts with, so opening it
    // as one fails.
    const std::string garbage(4096, '\x5a');
    ASSERT_TRUE(WriteFileAtomically(path, garbage));
    Store().Reopen(path);
    ::testing::internal::CaptureStderr();
    // The capture began after Reopen, and the message is found in it: the damage is dealt with at
    // the first use of the store, not by Reopen.
    EXPECT_TRUE(SetAppRegistryInt("Language", 1));
    int i = 5;
    EXPECT_EQ(GetAppRegistryInt("Language", i), 1);
    EXPECT_EQ(i, 1);
    std::string said = ::testing::internal::GetCapturedStderr();
    // The message names the file that was set aside: the old name followed by ".damaged-" and a
    // suffix.
    EXPECT_NE(said.find("damaged.db.damaged-"), std::string::npos) << said;
    int setAside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder)) {
        // Passes over the fresh database, which has the old name without the suffix.
        if (entry.path().filename().string().rfind("damaged.db.damaged-", 0) != 0)
            continue;
        ++setAside;
        std::string kept;
        ASSERT_TRUE(ReadWholeFile(entry.path().string(), kept));
        // Compared inside EXPECT_TRUE, so a failure does not print two strings of 4096 bytes.
        EXPECT_TRUE(kept == garbage);
    }
    // Exactly one: the read that followed the first write found the fresh store in order and set
    // nothing aside.
    EXPECT_EQ(setAside, 1);
}

// The companion's server monitor writes shared values from worker threads.
TEST_F(Settings, WorkerThreadsWritingSharedValuesLoseNone)
{
    // The 4000 values have names of their own, and each value is derived from its name: thread 3
    // with index 7 writes 1507. A lost or exchanged write can therefore be recognised.
    constexpr int kThreads = 8;
    constexpr int kEach = 500;
    std::vector<std::thread> threads;
    // The thread number is captured by value, because the loop variable changes while the threads
    // are running.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i)
                SetAppRegistryInt("t" + std::to_string(t) + "_" + std::to_string(i), t * kEach + i);
        });
    // All threads must have ended before the values are read, or a late write would be counted as
    // lost.
    for (std::thread& thread : threads)
        thread.join();
    // Misses are added up and checked once, so a failure gives one number instead of thousands of
    // messages.
    int wrong = 0;
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kEach; ++i) {
            // No thread writes -1, so it cannot be mistaken for a stored value.
            int v = -1;
            wrong += (GetAppRegistryInt("t" + std::to_string(t) + "_" + std::to_string(i), v) == 1 &&
                      v == t * kEach + i)
                         ? 0
                         : 1;
        }
    EXPECT_EQ(wrong, 0);
}

} // namespace

// The flag matters only for an absent value: the preset 1 is kept with it and cleared to 0 without
// it, and the result is 0 both times. A text that is no number keeps the preset in either case and
// still returns 1, so a result of 1 does not prove that a number was read. The fixture is in the
// unnamed namespace closed above, whose names stay visible in the rest of the translation unit.
TEST_F(Settings, FloatReaderKeepsThePresetOnlyWhenAskedAndWhenTheTextIsNoNumber)
{
    Store().SetValue(kShared, "fontOptionalFactor", CSettingValue::Text("2.500000"));
    Store().SetValue(kShared, "NotANumber", CSettingValue::Text("abc"));
    const struct {
        const char* name;
        bool keep;
        int result;
        float value;
    } cases[] = {
        {"Absent", true, 0, 1.0f},
        {"Absent", false, 0, 0.0f},
        {"fontOptionalFactor", true, 1, 2.5f},
        {"fontOptionalFactor", false, 1, 2.5f},
        {"NotANumber", true, 1, 1.0f},
        {"NotANumber", false, 1, 1.0f},
    };
    for (const auto& c : cases) {
        float f = 1.0f;
        EXPECT_EQ(GetAppRegistryFloat(c.name, f, c.keep), c.result) << c.name << " " << c.keep;
        EXPECT_EQ(f, c.value) << c.name << " " << c.keep;
    }
}

TEST_F(Settings, NumbersKeepTheirPointUnderADecimalCommaLocale)
{
    // Under such a locale the C functions would print 2.5 as "2,500000" and stop scanning
    // "2.500000" at the point, giving 2. The stored form must not depend on the locale, since
    // programs running under different ones share these values.
    DecimalCommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << "no decimal-comma locale on this machine";
    SetAppRegistryFloat("fontOptionalFactor", 2.5f);
    SetAppRegistryDouble("dValue", 0.125);
    EXPECT_EQ(StoredText(kShared, "fontOptionalFactor"), "2.500000");
    EXPECT_EQ(StoredText(kShared, "dValue"), "0.125000");
    float f = 0.0f;
    double d = 0.0;
    EXPECT_EQ(GetAppRegistryFloat("fontOptionalFactor", f, true), 1);
    EXPECT_EQ(GetAppRegistryDouble("dValue", d), 1);
    // 2.5 and 0.125 have exact binary forms and fit in six decimals, so they come back unchanged.
    EXPECT_EQ(f, 2.5f);
    EXPECT_EQ(d, 0.125);
}

TEST_F(Settings, DoublesAreLfTextAndAnAbsentOneLeavesTheValue)
{
    EXPECT_TRUE(SetAppRegistryDouble("dDepth", -1234.5678901));
    // A double loses what lies beyond six decimals when stored: -1234.5678901 comes back as
    // -1234.56789.
    EXPECT_EQ(StoredText(kShared, "dDepth"), "-1234.567890");
    Store().SetValue(kShared, "dHand", CSettingValue::Text("3.25"));
    Store().SetValue(kShared, "dBad", CSettingValue::Text("x1"));
    // Unlike the float reader without its flag, the double reader leaves the caller's number alone
    // when the value is absent; only the result separates "dAbsent" (0) from "dBad" (1), as both
    // keep 7.5.
    const struct {
        const char* name;
        int result;
        double value;
    } cases[] = {
        {"dDepth", 1, -1234.56789},
        {"dHand", 1, 3.25},
        {"dBad", 1, 7.5},
        {"dAbsent", 0, 7.5},
    };
    for (const auto& c : cases) {
        double d = 7.5;
        EXPECT_EQ(GetAppRegistryDouble(c.name, d), c.result) << c.name;
        EXPECT_EQ(d, c.value) << c.name;
    }
}
