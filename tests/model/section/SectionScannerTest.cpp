#include "model/section/SectionScanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Reads `count` lines (all there are with -1) from a whole-line reader, starting afresh at each
// call as the scanner requires.
std::vector<std::string> ReadLinesThrough(CSectionScanner& in, int count,
                                          std::vector<std::string>* taken = nullptr)
{
    std::vector<std::string> got;
    in.ReadWholeLines(
        [&](CLineReader& lines) {
            got.clear();
            std::string line;
            while ((count < 0 || static_cast<int>(got.size()) < count) && lines.ReadLine(line))
                got.push_back(line);
        },
        taken);
    return got;
}

} // namespace

TEST(SectionScanner, WholeLinesStartWithTheRestOfANumbersLineAndLeaveTheirRest)
{
    CSectionScanner in("7 rest of seven\nsecond\n8\n");
    int32_t n = 0;
    ASSERT_EQ(in.Read(n), ScanResult::Ok);
    std::vector<std::string> taken;
    EXPECT_EQ(ReadLinesThrough(in, 2, &taken), (std::vector<std::string>{" rest of seven", "second"}));
    EXPECT_EQ(taken, (std::vector<std::string>{" rest of seven", "second"}));
    ASSERT_EQ(in.Read(n), ScanResult::Ok);
    EXPECT_EQ(n, 8);
    EXPECT_TRUE(in.AtEnd());
}

TEST(SectionScanner, WholeLinesSkipABlankRestAndKeepAnEndingCarriageReturn)
{
    // A line that ends in CR before its CR LF keeps that CR, as it does read directly.
    CSectionScanner in("7  \r\nfirst\r\r\n9\n");
    int32_t n = 0;
    ASSERT_EQ(in.Read(n), ScanResult::Ok);
    EXPECT_EQ(ReadLinesThrough(in, 1), (std::vector<std::string>{"first\r"}));
    std::string line;
    ASSERT_TRUE(in.ReadLine(line));
    EXPECT_EQ(line, "9");
}

TEST(SectionScanner, WholeLinesReachAsFarAsTheReaderReads)
{
    std::string text = "3 head\n";
    for (int k = 0; k < 1000; ++k)
        text += "line " + std::to_string(k) + "\n";
    text += "42\n";
    CSectionScanner in(text);
    int32_t n = 0;
    ASSERT_EQ(in.Read(n), ScanResult::Ok);
    const std::vector<std::string> got = ReadLinesThrough(in, 1001);
    ASSERT_EQ(got.size(), 1001u);
    EXPECT_EQ(got[0], " head");
    EXPECT_EQ(got[1000], "line 999");
    ASSERT_EQ(in.Read(n), ScanResult::Ok);
    EXPECT_EQ(n, 42);

    // A reader that reads everything gets the whole rest, and nothing is left.
    CSectionScanner all(text);
    EXPECT_EQ(ReadLinesThrough(all, -1).size(), 1002u);
    EXPECT_TRUE(all.AtEnd());
    EXPECT_EQ(all.Read(n), ScanResult::End);
}

TEST(SectionScanner, WholeLinesLeftByALongReadAreNotAllGivenToEachLaterRead)
{
    // Many short blocks after one long one: each later block must be given a stretch about its
    // own size, not every line the long read made the scanner take in.
    std::string text;
    for (int k = 0; k < 3000; ++k)
        text += "line " + std::to_string(k) + "\n";
    CSectionScanner in(text);
    ASSERT_EQ(ReadLinesThrough(in, 1500).size(), 1500u);
    for (int block = 0; block < 3; ++block) {
        size_t firstStretch = 0;
        int calls = 0;
        std::string got;
        in.ReadWholeLines([&](CLineReader& lines) {
            std::string line;
            ASSERT_TRUE(lines.ReadLine(line));
            got = line;
            if (calls++ == 0)
                while (lines.ReadLine(line))
                    ++firstStretch;
        });
        EXPECT_EQ(got, "line " + std::to_string(1500 + block));
        EXPECT_LT(firstStretch, 100u) << "block " << block;
    }
    std::string line;
    ASSERT_TRUE(in.ReadLine(line));
    EXPECT_EQ(line, "line 1503");
}
