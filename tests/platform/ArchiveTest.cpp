/*
 * Pins down, byte by byte, how CArchive stores strings and numbers through a CBinaryWriter and
 * loads them through a CBinaryReader. Expected bytes are written out by hand, so a matching
 * mistake in storing and loading can't cancel out. The string tests take what Stored produces, or
 * hand-made input, and read it back with ReadString or >>. Failed reads, seeks past the end and
 * use in the wrong direction must throw CArchiveException.
 */
#include "platform/Archive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{

// Takes the bytes while the archive is still alive and without a Flush, so the tests also rely on
// << having reached the writer by then.
std::string Stored(const std::string& text)
{
    CBinaryWriter w;
    CArchive ar(w);
    ar << text;
    return w.TakeBytes();
}

// The UTF-16 little-endian form of n equal characters: Units(2) gives 61 00 61 00. The zero high
// byte is right only for ASCII c.
std::string Units(size_t n, char c = 'a')
{
    std::string bytes;
    for (size_t i = 0; i < n; ++i) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

TEST(ArchiveString, WritesTheMarkerAndAOneThreeOrSevenByteLength)
{
    const std::string marker("\xFF\xFE\xFF", 3);
    // The lengths sit on both sides of each switch: 254 is the last in one byte, 0xFFFD the last
    // in FF plus 16 bits, and 0xFFFE already needs FF FF FF plus 32 bits. The explicit sizes keep
    // the zero bytes, at which a plain literal would end.
    const struct {
        size_t length;
        std::string lengthBytes;
    } cases[] = {
        {0, std::string("\x00", 1)},
        {1, std::string("\x01", 1)},
        {254, std::string("\xFE", 1)},
        {255, std::string("\xFF\xFF\x00", 3)},
        {0xFFFD, std::string("\xFF\xFD\xFF", 3)},
        {0xFFFE, std::string("\xFF\xFF\xFF\xFE\xFF\x00\x00", 7)},
        {0x10000, std::string("\xFF\xFF\xFF\x00\x00\x01\x00", 7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::string text(c.length, 'a');
        std::string bytes = Stored(text);
        EXPECT_EQ(bytes, marker + c.lengthBytes + Units(c.length));
        CBinaryReader r(bytes);
        CArchive in(r);
        EXPECT_EQ(in.ReadString(), text);
        EXPECT_TRUE(r.AtEnd());
    }
}

TEST(ArchiveString, CountsUtf16UnitsAndRoundTripsAnyText)
{
    std::string text = "\xE5\x9C\xB0\xF0\x9F\x98\x80"; // one BMP character and one pair
    std::string bytes = Stored(text);
    // The length is 3 units, not 2 characters or 7 UTF-8 bytes: U+5730 gives 30 57, and U+1F600
    // gives the pair D83D DE00.
    EXPECT_EQ(bytes, std::string("\xFF\xFE\xFF\x03\x30\x57\x3D\xD8\x00\xDE", 10));
    CBinaryReader r(bytes);
    CArchive in(r);
    std::string back;
    in >> back;
    EXPECT_EQ(back, text);
}

TEST(ArchiveString, ReadsMarkerlessStringsAsCp932)
{
    // Here the length counts bytes: 4 bytes become two characters. Half-width B6 DE stays two
    // characters instead of being composed. Literals are split before "abc" because a hex escape
    // would swallow those letters as digits.
    const struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {std::string("\x04\x92\x6E\x94\xD5", 5), "\xE5\x9C\xB0\xE7\x9B\xA4"},
        {std::string("\x00", 1), ""},
        {std::string("\x02\xB6\xDE", 3), "\xEF\xBD\xB6\xEF\xBE\x9E"},
        {std::string("\xFF\x03\x00"
                     "abc",
                     6),
         "abc"}, // 16-bit length
        {std::string("\xFF\xFF\xFF\x02\x00\x00\x00"
                     "ab",
                     9),
         "ab"}, // 32-bit length
    };
    for (const auto& c : cases) {
        // The tail shows that a read stops at the string's own end.
        CBinaryReader r(c.bytes + "tail");
        CArchive in(r);
        EXPECT_EQ(in.ReadString(), c.text);
        EXPECT_EQ(r.Remaining(), 4u);
    }
}

TEST(ArchiveString, ADamagedLengthThrowsAndLeavesThePosition)
{
    const std::string cases[] = {
        std::string("\xFF\xFE\xFF\x10"
                    "a\0b\0",
                    8), // wide, 16 units announced, 2 there
        std::string("\x05"
                    "ab",
                    3),                                         // 8-bit, 5 announced
        std::string("\xFF\xFE\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 9), // wide, 32-bit length past the end
        std::string("\xFF\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 9), // the length of the 64-bit form
        std::string("\xFF\xFE", 2),                             // marker cut short
        std::string("\xFF\xFE\xFF\xFF", 4),                     // 16-bit length cut short
        std::string(),
    };
    for (const std::string& bytes : cases) {
        // Starting at 2 tells a restored position from one reset to zero.
        CBinaryReader r("ab" + bytes);
        r.Skip(2);
        CArchive in(r);
        EXPECT_THROW(in.ReadString(), CArchiveException);
        EXPECT_EQ(r.Position(), 2u);
    }
}

TEST(Archive, NumbersAreLittleEndianAndReadingPastTheEndThrows)
{
    CBinaryWriter w;
    CArchive out(w);
    // The operand's type picks the width: 4 + 4 + 8 + 1 + 2 = 19 bytes.
    out << int32_t(0x01020304) << 1.5f << -2.0 << uint8_t(7) << int16_t(-2);
    EXPECT_EQ(w.Bytes(), std::string("\x04\x03\x02\x01\x00\x00\xC0\x3F"
                                     "\x00\x00\x00\x00\x00\x00\x00\xC0"
                                     "\x07\xFE\xFF",
                                     19));
    CBinaryReader r(w.Bytes());
    CArchive in(r);
    int32_t i = 0;
    float f = 0;
    double d = 0;
    uint8_t b = 0;
    int16_t s = 0;
    in >> i >> f >> d >> b >> s;
    EXPECT_EQ(i, 0x01020304);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, -2.0);
    EXPECT_EQ(b, 7);
    EXPECT_EQ(s, -2);
    EXPECT_THROW(in >> i, CArchiveException);
    char buf[2];
    EXPECT_THROW(in.Read(buf, 2), CArchiveException);
}

TEST(Archive, PositionAndSeekPatchAnEarlierValue)
{
    CBinaryWriter w;
    CArchive out(w);
    out << int32_t(0);
    size_t end = out.GetPosition();
    out << std::string("x");
    // 4 for the number, 3 for the marker, 1 for the length and 2 for the one unit make 10.
    size_t after = out.GetPosition();
    out.Seek(0);
    out << int32_t(static_cast<int32_t>(after));
    out.Flush();
    EXPECT_EQ(end, 4u);
    CBinaryReader r(w.Bytes());
    CArchive in(r);
    int32_t patched = 0;
    in >> patched;
    EXPECT_EQ(patched, static_cast<int32_t>(after));
    // The end itself is a valid position, one past it is not; the failed seek leaves the archive
    // usable for the next.
    EXPECT_THROW(in.Seek(after + 1), CArchiveException);
    in.Seek(after);
    EXPECT_EQ(in.GetPosition(), after);
}

TEST(Archive, AStoringArchiveDoesNotLoadAndALoadingOneDoesNotStore)
{
    CBinaryWriter w;
    CArchive out(w);
    EXPECT_TRUE(out.IsStoring());
    int32_t v = 0;
    EXPECT_THROW(out >> v, CArchiveException);
    CBinaryReader r;
    CArchive in(r);
    EXPECT_TRUE(in.IsLoading());
    EXPECT_THROW(in << v, CArchiveException);
}

} // namespace
