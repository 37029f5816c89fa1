#include "platform/Encoding.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace
{

const std::string kReplacement = "\xEF\xBF\xBD";

TEST(Utf8Utf16, RoundTripsEveryPlaneIncludingSurrogatePairs)
{
    const struct {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"", u""},
        {"abc", u"abc"},
        {"\xC3\xA9", u"\u00E9"},
        {"\xE5\x9C\xB0\xE7\x9B\xA4", u"\u5730\u76E4"},        // 地盤
        {"\xEF\xBD\xB6", u"\uFF76"},                          // half-width ｶ
        {"\xF0\x9F\x98\x80", std::u16string{0xD83D, 0xDE00}}, // U+1F600
        {"\xF4\x8F\xBF\xBF", std::u16string{0xDBFF, 0xDFFF}}, // U+10FFFF
        {"a\xF0\x90\x80\x80z", std::u16string{u'a', 0xD800, 0xDC00, u'z'}},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
    }
}

TEST(Utf8Utf16, BadBytesAndUnpairedSurrogatesBecomeReplacementCharacters)
{
    const char16_t r = 0xFFFD;
    const struct {
        std::string utf8;
        std::u16string utf16;
    } bad8[] = {
        {"\xFF", {r}},
        {"a\xC3", {u'a', r}},               // cut sequence at the end
        {"\xC3(", {r, u'('}},               // missing continuation
        {"\xC0\xAF", {r, r}},               // overlong
        {"\xE0\x80\xAF", {r, r, r}},        // overlong three-byte form
        {"\xED\xA0\x80", {r, r, r}},        // a surrogate written as UTF-8
        {"\xF4\x90\x80\x80", {r, r, r, r}}, // beyond U+10FFFF
        {"\x80x", {r, u'x'}},               // stray continuation
    };
    for (const auto& c : bad8)
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);

    const struct {
        std::u16string utf16;
        std::string utf8;
    } bad16[] = {
        {{0xD800, u'a'}, kReplacement + "a"},
        {{0xDC00}, kReplacement},
        {{u'a', 0xD83D}, "a" + kReplacement},
        {{0xDE00, 0xD83D}, kReplacement + kReplacement}, // pair in the wrong order
    };
    for (const auto& c : bad16)
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
}

TEST(Utf16LeBytes, AreLittleEndianAndIgnoreAnOddTrailingByte)
{
    EXPECT_EQ(Utf8ToUtf16LeBytes("A\xE5\x9C\xB0"), std::string("A\0\x30\x57", 4));
    EXPECT_EQ(Utf8ToUtf16LeBytes("\xF0\x9F\x98\x80"), std::string("\x3D\xD8\x00\xDE", 4));
    EXPECT_EQ(Utf16LeBytesToUtf8(std::string("A\0\x30\x57", 4)), "A\xE5\x9C\xB0");
    EXPECT_EQ(Utf16LeBytesToUtf8(std::string("A\0B", 3)), "A");
    EXPECT_EQ(Utf16LeBytesToUtf8(""), "");
}

// ASCII text takes a shorter road; its units must be the same, NUL and DEL included, and one
// non-ASCII byte late in a long text must still send the whole text the long way.
TEST(Utf16LeBytes, AsciiTextWidensByteForByte)
{
    EXPECT_EQ(Utf8ToUtf16LeBytes(std::string("a\0\x7F", 3)), std::string("a\0\0\0\x7F\0", 6));
    EXPECT_EQ(Utf8ToUtf16LeBytes("Section 12 A"), std::string("S\0e\0c\0t\0i\0o\0n\0 \0"
                                                              "1\0"
                                                              "2\0 \0A\0",
                                                              24));
    EXPECT_EQ(Utf8ToUtf16LeBytes("Section 1\xC3\xA9"), std::string("S\0e\0c\0t\0i\0o\0n\0 \0"
                                                                   "1\0\xE9\0",
                                                                   20));
}

// A malformed byte gives a unit of its own, so bytes that are all malformed give the most units.
TEST(Utf16LeBytes, MalformedBytesAreOneReplacementEach)
{
    EXPECT_EQ(Utf8ToUtf16LeBytes("\xFF\x80\xC3"), std::string("\xFD\xFF\xFD\xFF\xFD\xFF", 6));
    EXPECT_EQ(Utf8ToUtf16LeBytes("a\xF4\x90\x80\x80"),
              std::string("a\0\xFD\xFF\xFD\xFF\xFD\xFF\xFD\xFF", 10));
    EXPECT_EQ(Utf8ToUtf16LeBytes(""), "");
}

TEST(Cp932, ConvertsBothWays)
{
    const struct {
        std::string cp932;
        std::string utf8;
    } cases[] = {
        {"\x92\x6E\x94\xD5", "\xE5\x9C\xB0\xE7\x9B\xA4"},         // 地盤
        {"\xB6\xDE\xDD", "\xEF\xBD\xB6\xEF\xBE\x9E\xEF\xBE\x9D"}, // half-width ｶﾞﾝ
        {"\x87\x40", "\xE2\x91\xA0"},                             // ① of the vendor rows
        {"abc 1.5\\~", "abc 1.5\\~"},
        {"x\x82\xA0y", "x\xE3\x81\x82y"}, // あ between ASCII
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cp932ToUtf8(c.cp932), c.utf8);
        EXPECT_EQ(Utf8ToCp932(c.utf8), c.cp932);
    }
}

TEST(Cp932, UnmappableCharactersBecomeOneQuestionMarkEach)
{
    const struct {
        std::string utf8;
        std::string cp932;
    } cases[] = {
        {"\xE2\x98\x83", "?"}, // snowman
        {"a\xF0\x9F\x98\x80"
         "b",
         "a?b"}, // a character outside the BMP
        {"\xE2\x82\xAC"
         "1",
         "?1"}, // euro sign
        {"a\xFF"
         "b",
         "a?b"}, // a bad UTF-8 byte
        {"\xE5\x9C\xB0\xE2\x98\x83", "\x92\x6E?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToCp932(c.utf8), c.cp932) << c.utf8;
}

TEST(Cp932, UndecodableBytesBecomeReplacementCharacters)
{
    EXPECT_EQ(Cp932ToUtf8("\x81"), kReplacement);        // lead byte at the end
    EXPECT_EQ(Cp932ToUtf8("\x81 "), kReplacement + " "); // lead byte without its trail
    EXPECT_EQ(Cp932ToUtf8("a\x80z"), "a" + kReplacement + "z");
}

TEST(Cp932, ConversionLeavesTheProcessLocaleAlone)
{
    std::string before = std::setlocale(LC_ALL, nullptr);
    Cp932ToUtf8("\x92\x6E");
    Utf8ToCp932("\xE5\x9C\xB0");
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
}

TEST(IsValidUtf8, AcceptsOnlyWellFormedText)
{
    EXPECT_TRUE(IsValidUtf8(""));
    EXPECT_TRUE(IsValidUtf8("abc\xE5\x9C\xB0\xF0\x9F\x98\x80"));
    EXPECT_TRUE(IsValidUtf8(kReplacement));
    EXPECT_FALSE(IsValidUtf8("\xFF"));
    EXPECT_FALSE(IsValidUtf8("a\xC3"));
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));
    EXPECT_FALSE(IsValidUtf8("\x92\x6E")); // CP932 bytes
}

TEST(Utf8Converter, ConvertsJapaneseEncodingsEvenWhenAPieceCutsACharacter)
{
    const std::string ground = "\xE5\x9C\xB0\xE7\x9B\xA4"; // 地盤
    const struct {
        const char* encoding;
        std::string bytes;
        std::string utf8;
    } cases[] = {
        {"CP932", "a\x92\x6E\x94\xD5", "a" + ground},
        {"EUC-JP-MS", "a\xC3\xCF\xC8\xD7", "a" + ground},
        {"EUC-JP-MS", "\xAD\xA1", "\xE2\x91\xA0"}, // ① of the vendor rows
        {"ISO-2022-JP", "a\x1B$BCOHW\x1B(B", "a" + ground},
        {"UTF-16LE", std::string("a\0\x30\x57\xE4\x76", 6), "a" + ground},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        std::string whole;
        EXPECT_TRUE(ConvertToUtf8(c.bytes, c.encoding, whole));
        EXPECT_EQ(whole, c.utf8);
        // Every cut into two pieces gives the same text.
        for (size_t cut = 0; cut <= c.bytes.size(); ++cut) {
            CUtf8Converter converter(c.encoding);
            std::string out;
            EXPECT_TRUE(converter.Convert(std::string_view(c.bytes).substr(0, cut), out, false));
            EXPECT_TRUE(converter.Convert(std::string_view(c.bytes).substr(cut), out, true));
            EXPECT_EQ(out, c.utf8) << "cut at " << cut;
        }
    }
}

TEST(Utf8Converter, RefusesBytesThatAreNotValidInTheEncoding)
{
    const struct {
        const char* encoding;
        std::string bytes;
    } cases[] = {
        {"CP932", "a\x81 "},               // lead byte without its trail
        {"CP932", "a\x81"},                // text ends inside a character
        {"CP932", "\xA0"},                 // no character
        {"EUC-JP-MS", "\xC3"},             // cut
        {"EUC-JP-MS", "\xC3\x20"},         // a second byte out of range
        {"ISO-2022-JP", "\x1B$B\x80\x80"}, // an 8-bit byte in a 7-bit encoding
        {"UTF-16LE", std::string("\x00\xD8"
                                 "a\0",
                                 4)}, // an unpaired surrogate
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::string out = "kept";
        EXPECT_FALSE(ConvertToUtf8(c.bytes, c.encoding, out));
        EXPECT_EQ(out, "kept");
    }
    CUtf8Converter unknown("NO-SUCH-ENCODING");
    EXPECT_FALSE(unknown.IsOpen());
    std::string out;
    EXPECT_FALSE(unknown.Convert("a", out, true));
}

TEST(DecodeUnicodeText, FollowsTheThreeByteOrderMarkRules)
{
    const struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"\xEF\xBB\xBF"
         "a\xE5\x9C\xB0\n",
         "a\xE5\x9C\xB0\n"}, // UTF-8 BOM: UTF-8, BOM dropped
        {std::string("\xFF\xFE"
                     "a\0\n\0",
                     6),
         "a\n"},                                                // UTF-16LE BOM
        {std::string("a\0\x30\x57\n\0", 6), "a\xE5\x9C\xB0\n"}, // no BOM: UTF-16LE
        {"", ""},
        {"\xEF\xBB\xBF", ""},
        {"\xFF\xFE", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeUnicodeText(c.bytes), c.text);
}

} // namespace

// Byte 0x80 and above anywhere, in the whole words and in the tail after them.
TEST(Ascii, AnyByteFrom0x80OnIsNotAscii)
{
    EXPECT_TRUE(IsAscii(""));
    EXPECT_TRUE(IsAscii("\x7F"));
    const std::string text(19, 'a');
    EXPECT_TRUE(IsAscii(text));
    for (size_t at = 0; at < text.size(); ++at)
        for (char high : {'\x80', '\xFF'}) {
            std::string t = text;
            t[at] = high;
            EXPECT_FALSE(IsAscii(t)) << at;
            EXPECT_FALSE(IsAscii(std::string_view(t).substr(0, at + 1))) << at;
        }
}
