/*
 * Runs two parsers of server replies over tables of inputs, one taking the text between quotes and
 * the other the first integer, and pins what each gives when nothing usable is there: an empty
 * string or 0.
 */
#include "companion/ReplyText.h"

#include "support/StdoutTraceOn.h"

#include <gtest/gtest.h>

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
        {"\"\"abc\"", ""},
        {"", ""},
        {std::string(10000, 'a') + "\"v\xFF\"", "v\xFF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtractQuotedText(c.text), c.expected) << c.text.substr(0, 40);
}

// A minus counts only directly before a digit: "--5" starts at the first minus, finds no digit
// after it and gives 0, not -5.
TEST(ReplyText, FirstIntegerIsTheRunFromTheFirstDigitOrMinus)
{
    // With the trace on, the empty capture at the end means something: a parser that traced its
    // input would fill it.
    const StdoutTraceOn trace;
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
        {std::string(40, '9'), 0},
        {std::string(10000, 'x') + "-42}", -42},
    };
    // Nothing of the text is traced: a reply may hold what the request sent.
    testing::internal::CaptureStdout();
    for (const auto& c : cases)
        EXPECT_EQ(ExtractFirstInteger(c.text), c.expected) << c.text.substr(0, 40);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}
