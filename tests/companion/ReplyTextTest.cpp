#include "companion/ReplyText.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <string>

TEST(ReplyText, QuotedTextIsBetweenTheFirstTwoQuotes)
{
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"x\"abc\"y", "abc"},
        {"\"abc\" and \"def\"", "abc"},
        {"only \"one quote", ""},
        {"no quote", ""},
        {"\"\"", ""},
        {"", ""},
        {"\"", ""},
        {std::string(10000, 'a') + "\"v\xFF\"", "v\xFF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtractQuotedText(c.text), c.expected) << c.text.substr(0, 40);
}

TEST(ReplyText, FirstIntegerIsTheRunFromTheFirstDigitOrMinus)
{
    const struct {
        std::string text;
        int expected;
    } cases[] = {
        {"\"result\":1", 1},
        {"-12abc", -12},
        {"x-7y", -7},
        {"12-34", 12},
        {"--5", 0},
        {"-x5", 0},
        {"abc", 0},
        {"007", 7},
        {"", 0},
        {"-", 0},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", 0},
        {"-2147483649", 0},
        {std::string(40, '9'), 0},
        {std::string(10000, 'x') + "-42}", -42},
        {std::string(5000, '0') + "13", 13},
    };
    // The library's UTF-16 text of the same characters gives the same value.
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractFirstInteger(c.text), c.expected) << c.text.substr(0, 40);
        EXPECT_EQ(ExtractFirstInteger(std::u16string(c.text.begin(), c.text.end())), c.expected)
            << c.text.substr(0, 40);
    }
}

TEST(ReplyText, QuotedTextOfUtf16TextComesBackAsUtf8)
{
    const struct {
        std::u16string text;
        std::string expected;
    } cases[] = {
        {u"x\"abc\"y", "abc"},
        {u"\"\u5317\" and \"def\"", "\xE5\x8C\x97"},
        {u"{\"nm\":\"\U0001F600!\"}", "nm"},
        {u":\"\U0001F600!\"}", "\xF0\x9F\x98\x80!"},
        {u"only \"one quote", ""},
        {u"\"\"", ""},
        {u"", ""},
        {std::u16string(10000, u'a') + u"\"v\u00FF\"", "v\xC3\xBF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtractQuotedText(c.text), c.expected) << c.expected;
}

TEST(ReplyText, FirstIntegerOfUtf16TextTracesItsRun)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(ExtractFirstInteger(std::u16string_view(u"\u5317\U0001F600 -305}")), -305);
    EXPECT_EQ(ExtractFirstInteger(std::u16string_view(u"x 99999999999")), 0);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "-305 -305\n99999999999 0\n");
}
