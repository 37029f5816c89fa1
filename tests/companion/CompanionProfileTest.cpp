#include "companion/CompanionProfile.h"

#include "platform/AtomicFile.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>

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
        std::error_code ec;
        std::filesystem::remove(CompanionProfilePath(), ec);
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
    ASSERT_TRUE(WriteProfileStringValue("SPASSWORDURL", "https://b.example/q.php"));
    EXPECT_EQ(ProfileBytes(), "[General]\r\nsPasswordURL=https://b.example/q.php\r\nCount=-7\r\n");
    std::string text;
    int number = 0;
    GetProfileStringValue("sPasswordURL", text);
    GetProfileIntValue("count", number);
    EXPECT_EQ(text, "https://b.example/q.php");
    EXPECT_EQ(number, -7);
    // No temporary file is left beside it.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ConfigFolder()))
        files += entry.path().filename().string().rfind("Brannock", 0) == 0 ? 1 : 0;
    EXPECT_EQ(files, 1u);
}

TEST_F(CompanionProfile, HandWrittenFileIsReadAndDamagedLinesAreSkipped)
{
    ASSERT_TRUE(EnsureFolder(ConfigFolder()));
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
    int number = 5, word = 5;
    GetProfileIntValue("Number", number);
    GetProfileIntValue("Word", word);
    EXPECT_EQ(number, 12);
    EXPECT_EQ(word, 0);

    ASSERT_TRUE(WriteProfileIntValue("Word", 3));
    EXPECT_EQ(ProfileBytes(), "[Other]\r\nsPasswordURL=https://other.example\r\n"
                              "[general]\r\n; a comment\r\nsPasswordURL=https://c.example/x?a=b\r\n"
                              "Number=12abc\r\nWord=3\r\n");
}

TEST_F(CompanionProfile, TextThatCannotBeOneLineIsRefusedAndTheFileKept)
{
    ASSERT_TRUE(WriteProfileStringValue("sPasswordURL", "https://a.example"));
    const std::string before = ProfileBytes();
    EXPECT_FALSE(WriteProfileStringValue("sPasswordURL", "https://a.example\r\nInjected=1"));
    EXPECT_FALSE(WriteProfileStringValue("bad=name", "x"));
    EXPECT_FALSE(WriteProfileStringValue("", "x"));
    EXPECT_EQ(ProfileBytes(), before);
}
