/*
 * Checks the text helpers against tables of literal input and expected output: path splitting,
 * text before a tab, blanks turned into commas, comma fields, CP932 decoding and a sorted list
 * without duplicates. Most tests walk a local table with EXPECT checks, so one failing row does
 * not hide the rows after it. Strings hold UTF-8 bytes, yet the limits and the sort order follow
 * characters or UTF-16 units. The tests share no variables and need no order among themselves.
 */
#include "foundation/helpers/StringHelpers.h"

#include "platform/Format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace
{

struct PathCase {
    const char* path;
    // Empty, not the whole path, when the last component has no dot.
    const char* withoutExtension;
    // The whole path, folder included, when the last component has no dot; empty when the name
    // ends in a dot.
    const char* extension;
    // Has no closing separator. Both slashes count and the last one decides, so
    // "mixed\dir/file.geo" gives "mixed\dir".
    const char* folder;
};

TEST(PathHelpers, SplitExtensionAndFolderInTheLastComponentOnly)
{
    const PathCase cases[] = {
        {"a.b.txt", "a.b", "txt", ""},
        {"data/model.md3", "data/model", "md3", "data"},
        {"C:\\data\\model.md3", "C:\\data\\model", "md3", "C:\\data"},
        {"model", "", "model", ""},
        {"data/model", "", "data/model", "data"},
        // A dot in a folder name is no extension.
        {"my.data/model", "", "my.data/model", "my.data"},
        {"my.data\\model", "", "my.data\\model", "my.data"},
        {"my.data/model.txt", "my.data/model", "txt", "my.data"},
        {"dir/file.", "dir/file", "", "dir"},
        {"/abs/x.y", "/abs/x", "y", "/abs"},
        {"mixed\\dir/file.geo", "mixed\\dir/file", "geo", "mixed\\dir"},
        {"", "", "", ""},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(RemoveExtension(c.path), c.withoutExtension);
        EXPECT_EQ(GetExtension(c.path), c.extension);
        EXPECT_EQ(GetFolderOfPath(c.path), c.folder);
    }
}

// RemoveExtension gives an empty text for "data/model" and GetExtension the whole path, so simply
// joining their results around the suffix would give "_1.data/model".
TEST(PathHelpers, InsertSuffixBeforeExtension_StaysInTheFolderAndAppendsWithoutExtension)
{
    const struct {
        const char* path;
        const char* suffix;
        const char* expected;
    } cases[] = {
        {"a.b.txt", "_1", "a.b_1.txt"},
        {"points.csv", "_data", "points_data.csv"},
        {"C:\\work\\points.txt", "_data", "C:\\work\\points_data.txt"},
        // Without an extension the suffix is appended, never put in front of the path.
        {"data/model", "_1", "data/model_1"},
        {"noext", "_1", "noext_1"},
        // A dot in a folder name must not move the file into another folder.
        {"my.data/model", "_1", "my.data/model_1"},
        {"my.data\\in.txt", "_data", "my.data\\in_data.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InsertSuffixBeforeExtension(c.path, c.suffix), c.expected) << c.path;
}

// Tab, line feed and zero byte all act as separators. In "\t\tabc" the first tab is skipped and
// the second ends the text at once, so the result is empty. In the last row the emoji would take
// units 1023 and 1024; only its first half fits, so the whole character is dropped.
TEST(GetTextBeforeTab, SkipsOneLeadingSeparatorAndEndsAtTheNext)
{
    const struct {
        // A std::string with an explicit length, because a plain literal would end at the zero
        // byte.
        std::string line;
        std::string expected;
    } cases[] = {
        {"\tabc\tdef", "abc"},
        {"abc", "abc"},
        {"\t\tabc", ""},
        {"\n\tabc", ""},
        {"abc\ndef", "abc"},
        {"\nabc", "abc"},
        {"a b\tc", "a b"},
        {"", ""},
        {std::string("\0abc", 4), "abc"},
        {std::string("ab\0c", 4), "ab"},
        {"\xE5\x9C\xB0\xE7\x9B\xA4\t1", "\xE5\x9C\xB0\xE7\x9B\xA4"},
        // The line is taken up to 1023 characters.
        {std::string(2000, 'x'), std::string(1023, 'x')},
        // ... and a cut never splits a surrogate pair.
        {std::string(1022, 'x') + "\xF0\x9F\x98\x80", std::string(1022, 'x')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetTextBeforeTab(c.line), c.expected) << c.line.substr(0, 20);
}

// In "1  2" only the first blank becomes a comma and the second stays. Leading blanks and line
// feeds stay too, but a trailing blank turns into a comma, which SplitCommaFields would read as
// one more, empty field.
TEST(WhitespaceToComma, ReplacesTheFirstBlankAfterEachToken)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"1  2\t3", "1, 2,3"},
        {"  1 2", "  1,2"},
        {"1", "1"},
        {"", ""},
        {"a\t\tb ", "a,\tb,"},
        {"1.5 2.5 3.5\n", "1.5,2.5,3.5\n"},
        {"\xE5\x9C\xB0\xE7\x9B\xA4 1", "\xE5\x9C\xB0\xE7\x9B\xA4,1"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        WhitespaceToComma(text);
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

// The count is one more than the number of commas, so an empty text still gives one empty field. A
// line feed stays in its field.
TEST(SplitCommaFields, SplitsAtEveryComma)
{
    const struct {
        const char* text;
        std::vector<std::string> expected;
    } cases[] = {
        {"1,2,,3", {"1", "2", "", "3"}},
        {"", {""}},
        {"a,", {"a", ""}},
        {",", {"", ""}},
        {"1.0,2.0,3.0,name\n", {"1.0", "2.0", "3.0", "name\n"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> fields;
        EXPECT_EQ(SplitCommaFields(c.text, fields), static_cast<int>(c.expected.size())) << c.text;
        EXPECT_EQ(fields, c.expected) << c.text;
    }
}

TEST(SplitCommaFields, CutsOverlongFieldsAndKeepsScanningAfterTheComma)
{
    std::vector<std::string> fields;
    // The excess of a long field is dropped up to its comma, so "b" still lands in fields[1]. The
    // last field has a limit of its own.
    ASSERT_EQ(SplitCommaFields(std::string(300, 'a') + ",b," + std::string(200, 'c'), fields), 3);
    EXPECT_EQ(fields[0], std::string(kMaxCommaFieldChars, 'a'));
    EXPECT_EQ(fields[1], "b");
    EXPECT_EQ(fields[2], std::string(kMaxLastCommaFieldChars, 'c'));

    // The limits count characters, not UTF-8 bytes.
    std::string wide;
    for (int i = 0; i < 300; ++i)
        wide += "\xE5\x9C\xB0";
    // The vector still holds the previous result, which this call must replace, not extend.
    ASSERT_EQ(SplitCommaFields(wide + ",x", fields), 2);
    EXPECT_EQ(fields[0].size(), kMaxCommaFieldChars * 3);
}

TEST(SplitCommaFields, StopsAt128Fields)
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += std::to_string(i) + ",";
    std::vector<std::string> fields;
    // The text has 201 fields, counting the empty one after the last comma. The rest is dropped
    // without an error, so a full count may mean that text was left over.
    EXPECT_EQ(SplitCommaFields(text, fields), kMaxCommaFields);
    ASSERT_EQ(fields.size(), static_cast<size_t>(kMaxCommaFields));
    EXPECT_EQ(fields.front(), "0");
    EXPECT_EQ(fields.back(), "127");
}

TEST(MultiByteToString, ConvertsCp932WithoutTouchingTheLocale)
{
    // A null locale only queries. The result is copied because a later setlocale call may
    // overwrite the returned buffer.
    std::string before = std::setlocale(LC_ALL, nullptr);
    const struct {
        std::string bytes;
        const char* expected;
    } cases[] = {
        {"\x92\x6E\x94\xD5", "\xE5\x9C\xB0\xE7\x9B\xA4"}, // 地盤
        {"\xB6\xDE", "\xEF\xBD\xB6\xEF\xBE\x9E"},         // half-width ｶﾞ
        {"abc", "abc"},
        {std::string("abc\0def", 7), "abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MultiByteToString(c.bytes), c.expected);
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
    // A numeric locale with a decimal comma would show up here.
    EXPECT_EQ(Sprintf("%f", 1.5), "1.500000");
}

TEST(InsertUniqueSorted, KeepsAnAscendingListWithoutDuplicates)
{
    std::vector<std::string> list;
    for (const char* t : {"C", "A", "B", "A", "C"})
        EXPECT_TRUE(InsertUniqueSorted(list, t, 256));
    // The repeated "A" and "C" also returned true: the result tells that the text is in the list,
    // not that it was added.
    EXPECT_EQ(list, (std::vector<std::string>{"A", "B", "C"}));

    // Code-unit order: lower case after upper case.
    std::vector<std::string> cased;
    for (const char* t : {"a", "Z", "b", "A"})
        InsertUniqueSorted(cased, t, 256);
    EXPECT_EQ(cased, (std::vector<std::string>{"A", "Z", "a", "b"}));
}

TEST(InsertUniqueSorted, OrdersByUtf16UnitsNotUtf8Bytes)
{
    // U+FF61 is E F BD A1 in UTF-8, below the F0 of U+1F600, but in UTF-16 the surrogate D83D
    // of U+1F600 comes first.
    const std::string halfWidthStop = "\xEF\xBD\xA1";
    const std::string emoji = "\xF0\x9F\x98\x80";
    std::vector<std::string> list;
    // The text with the lower UTF-8 bytes goes in first, so plain appending or a bytewise order
    // would both fail the check.
    InsertUniqueSorted(list, halfWidthStop, 256);
    InsertUniqueSorted(list, emoji, 256);
    EXPECT_EQ(list, (std::vector<std::string>{emoji, halfWidthStop}));
}

TEST(InsertUniqueSorted, RefusesANewTextWhenFull)
{
    std::vector<std::string> list = {"A", "C"};
    EXPECT_FALSE(InsertUniqueSorted(list, "B", 2));
    EXPECT_EQ(list, (std::vector<std::string>{"A", "C"}));
    // A text already present succeeds even in a full list, so a caller may treat false as lack of
    // room.
    EXPECT_TRUE(InsertUniqueSorted(list, "C", 2));
    EXPECT_EQ(list.size(), 2u);
}

} // namespace
