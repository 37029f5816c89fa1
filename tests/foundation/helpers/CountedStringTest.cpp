/*
 * Checks the reading of a counted string: four bytes with a count of bytes, then that many bytes
 * of UTF-16 text with the low byte first, returned as UTF-8. A successful read moves the reader
 * past the whole count, so strings can be read one after another. A refused read empties the text
 * and leaves the reader where it was.
 */
#include "foundation/helpers/CountedString.h"

#include "platform/BinaryStream.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace
{

// Builds the four count bytes with the program's own writer, so the cases do not spell out the
// byte order.
std::string Count(int32_t n)
{
    CBinaryWriter w;
    w.WriteInt32(n);
    return w.TakeBytes();
}

TEST(ReadStringFromFile, NullFileGivesAnEmptyText)
{
    // Having no file counts as success, but the old text must still be cleared.
    std::string text = "old";
    EXPECT_TRUE(ReadStringFromFile(nullptr, text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(ReadStringFromFile(nullptr), "");
}

TEST(ReadStringFromFile, ReadsTheWritersFormAndConsumesTheCount)
{
    // The bytes consumed are always 4 plus the count, however short the text is: a count of 10
    // gives 14 even though "ab" ends after four bytes.
    const struct {
        std::string bytes;
        std::string expected;
        size_t consumed;
    } cases[] = {
        {Count(2) + std::string(2, '\0'), "", 6},
        {Count(8) + std::string("a\0b\0c\0\0\0", 8), "abc", 12},
        {Count(0), "", 4},
        // The text ends at its first zero unit; the rest of the count is still consumed.
        {Count(10) + std::string("a\0b\0\0\0c\0\0\0", 10), "ab", 14},
        // No terminator within the count: the text is all of it.
        {Count(4) + std::string("x\0y\0", 4), "xy", 8},
        // An odd count reads its last byte and ignores it.
        {Count(3) + std::string("a\0z", 3), "a", 7},
        {Count(6) + std::string("\x3D\xD8\x00\xDE\0\0", 6), "\xF0\x9F\x98\x80", 10},
    };
    for (const auto& c : cases) {
        // The trailing bytes give a reader that goes too far something to read, so the mistake
        // shows in the position.
        CBinaryReader r(c.bytes + "tail");
        std::string text;
        EXPECT_TRUE(ReadStringFromFile(&r, text));
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(r.Position(), c.consumed);
    }
}

TEST(ReadStringFromFile, RefusesDamagedCountsAndLeavesThePosition)
{
    const std::string cases[] = {
        Count(-2) + std::string(8, 'a'),      Count(INT32_MIN), Count(INT32_MAX) + std::string(8, 'a'),
        Count(10) + std::string("a\0b\0", 4), // truncated
        std::string("\x02\x00", 2),           // count itself cut short
    };
    for (const std::string& bytes : cases) {
        // With two bytes in front, the string starts at offset 2; a reader that went back to the
        // start of the data instead of the start of the string would be caught.
        CBinaryReader r("xx" + bytes);
        r.Skip(2);
        std::string text = "old";
        EXPECT_FALSE(ReadStringFromFile(&r, text));
        EXPECT_EQ(text, "");
        EXPECT_EQ(r.Position(), 2u);
        // The form that returns the text cannot tell a refusal from an empty string; callers that
        // need to know must use the other one.
        EXPECT_EQ(ReadStringFromFile(&r), "");
    }
}

TEST(ReadStringFromFile, ReadsConsecutiveStrings)
{
    CBinaryReader r(Count(4) + std::string("A\0\0\0", 4) + Count(6) + std::string("B\0C\0\0\0", 6));
    EXPECT_EQ(ReadStringFromFile(&r), "A");
    EXPECT_EQ(ReadStringFromFile(&r), "BC");
    EXPECT_TRUE(r.AtEnd());
}

} // namespace
