/*
 * Checks URL encoding against fixed outputs, where ASCII letters, digits and - . _ pass through, a
 * space becomes + and other bytes become % with two upper-case hex digits.
 */
#include "platform/http/UrlEncode.h"

#include <gtest/gtest.h>

TEST(UrlEncodeText, KeepsUnreservedEncodesTheRestAsUtf8Bytes)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"AZaz09", "AZaz09"},
        {"-._", "-._"},
        {"a b", "a+b"},
        {":", "%3A"},
        {"&", "%26"},
        {"=", "%3D"},
        {"%", "%25"},
        {"+", "%2B"},
        {"~", "%7E"},
        {"/?#'", "%2F%3F%23%27"},
        {"", ""},
        {"\xC3\xA9", "%C3%A9"},                             // é, two UTF-8 bytes
        {"\xE6\x97\xA5\xE6\x9C\xAC", "%E6%97%A5%E6%9C%AC"}, // 日本
        {"\xF0\x9F\x98\x80", "%F0%9F%98%80"},               // a character beyond the BMP
        {"\xEF\xBC\xA1", "%EF%BC%A1"},                      // U+FF21, whose low byte is an ASCII 'A'
        {std::string("a\0b", 3), "a%00b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UrlEncodeText(c.text), c.expected) << c.text;
}

TEST(UrlEncodeUtf8, StopsAtTheFirstZeroByte)
{
    // A char pointer carries no length, so c is lost; UrlEncodeText would give a+b%00c for the
    // same bytes.
    EXPECT_EQ(UrlEncodeUtf8("a b\0c"), "a+b");
    EXPECT_EQ(UrlEncodeUtf8(""), "");
    // A null pointer counts as empty text.
    EXPECT_EQ(UrlEncodeUtf8(nullptr), "");
}
