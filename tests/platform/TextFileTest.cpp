/*
 * Checks CTextWriter and CLineReader byte for byte through real files under the home folder. The
 * writer takes UTF-8 text, turns line ends into CR LF, encodes to CP932 unless told otherwise, and
 * puts the file in place only when Close succeeds. The reader goes the other way: it opens a file
 * with a chosen decoding, or takes text directly, and hands out lines without their ends until
 * ReadLine returns false. Non-ASCII text is spelled as escaped bytes, so the expected encoding is
 * visible in the test.
 */
#include "platform/TextFile.h"

#include "platform/AtomicFile.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace
{

// Creates the folder on each call but not the named entry. Names are not made unique, so a later
// case replaces the file of an earlier one.
std::string TempPath(const std::string& name)
{
    std::string folder = JoinPath(HomeFolder(), "textfile");
    EnsureFolder(folder);
    return JoinPath(folder, name);
}

std::string Contents(const std::string& path)
{
    std::string bytes;
    // EXPECT rather than ASSERT, because the ASSERT macros can only be used in functions that
    // return void.
    EXPECT_TRUE(ReadWholeFile(path, bytes));
    return bytes;
}

std::vector<std::string> Lines(CLineReader& reader)
{
    std::vector<std::string> lines;
    std::string line;
    while (reader.ReadLine(line))
        lines.push_back(line);
    return lines;
}

TEST(TextWriter, EndsEveryLineWithCrLfAndNeverCrCrLf)
{
    // The writer must remember its last byte across calls. "a\r" then "\nb" gains no second CR,
    // and an empty write between CR and LF does not clear that memory. Only the CR directly before
    // the LF counts, so "a\r" then "\r\n" keeps both CRs.
    const struct {
        std::vector<std::string> writes;
        std::string bytes;
    } cases[] = {
        {{"a\nb\n"}, "a\r\nb\r\n"},       {{"a\r\nb\r\n"}, "a\r\nb\r\n"},
        {{"a\r", "\nb"}, "a\r\nb"}, // a CR LF split between two writes
        {{"a", "\n", "\n"}, "a\r\n\r\n"}, {{"no end"}, "no end"},
        {{"a\rb\n"}, "a\rb\r\n"},         {{"\n\n"}, "\r\n\r\n"},
        {{"a\r", "\r\n"}, "a\r\r\n"},     {{"\r", "\n", "\n"}, "\r\n\r\n"},
        {{"x\r\n\ny\r"}, "x\r\n\r\ny\r"}, {{"x\r", "", "\n"}, "x\r\n"},
    };
    for (const auto& c : cases) {
        std::string path = TempPath("crlf.txt");
        CTextWriter w(path);
        ASSERT_TRUE(w.IsOpen());
        for (const std::string& s : c.writes)
            w.Write(s);
        // Close has to come before the file is read back, since nothing appears under the path
        // until then.
        ASSERT_TRUE(w.Close());
        EXPECT_EQ(Contents(path), c.bytes);
    }
}

TEST(TextWriter, FormatsNumbersWithAPointAndWritesCp932OrUtf8)
{
    std::string path = TempPath("printf.txt");
    CTextWriter w(path);
    // Two characters of three UTF-8 bytes each come out as two CP932 bytes each, and %f gives six
    // decimals.
    w.Printf("%d %f %s\n", 3, 1.5, "\xE5\x9C\xB0\xE7\x9B\xA4");
    ASSERT_TRUE(w.Close());
    EXPECT_EQ(Contents(path), "3 1.500000 \x92\x6E\x94\xD5\r\n");

    CTextWriter u(path, TextEncoding::Utf8);
    u.Write("\xE5\x9C\xB0\n");
    ASSERT_TRUE(u.Close());
    EXPECT_EQ(Contents(path), "\xE5\x9C\xB0\r\n");
}

TEST(TextWriter, LongOutputKeepsEveryMultiByteCharacterWhole)
{
    std::string path = TempPath("long.txt");
    std::string line = "\xE5\x9C\xB0\xE7\x9B\xA4 12.5\n";
    CTextWriter w(path);
    // Each line is 12 bytes of UTF-8, 240000 in all, so text handled in pieces can be cut inside a
    // character. A piece of 65536 bytes, for one, would end 4 bytes into a line, within its second
    // character.
    for (int i = 0; i < 20000; ++i)
        w.Write(line);
    ASSERT_TRUE(w.Close());
    std::string expected;
    for (int i = 0; i < 20000; ++i)
        expected += "\x92\x6E\x94\xD5 12.5\r\n";
    EXPECT_EQ(Contents(path), expected);
}

TEST(TextWriter, WithoutCloseTheOldFileStays)
{
    std::string path = TempPath("kept.txt");
    ASSERT_TRUE(WriteFileAtomically(path, "old\r\n"));
    {
        CTextWriter w(path);
        w.Write("new\n");
    }
    EXPECT_EQ(Contents(path), "old\r\n");

    // TempPath does not create "no-such-folder", so the file has no parent folder to be written
    // in.
    CTextWriter missing(JoinPath(TempPath("no-such-folder"), "x.txt"));
    EXPECT_FALSE(missing.IsOpen());
    missing.Write("ignored\n");
    EXPECT_FALSE(missing.Close());
}

TEST(LineReader, AcceptsLfAndCrLfAndALastLineWithoutEnd)
{
    const struct {
        std::string text;
        // A line end closes a line and does not begin another: "a\r\n" is one line, "\r\n\r\n" is
        // two empty ones, and empty text has none.
        std::vector<std::string> lines;
    } cases[] = {
        {"a\nb\r\nc", {"a", "b", "c"}}, {"a\r\n", {"a"}}, {"a\n\nb", {"a", "", "b"}},
        {"\r\n\r\n", {"", ""}},         {"", {}},         {"only", {"only"}},
        {"x\ry\n", {"x\ry"}}, // a lone CR is no line end
    };
    for (const auto& c : cases) {
        CLineReader r;
        r.SetText(c.text);
        EXPECT_EQ(Lines(r), c.lines);
    }
}

TEST(LineReader, DecodesFilesAsAsked)
{
    std::string path = TempPath("read.txt");
    ASSERT_TRUE(WriteFileAtomically(path, "\x92\x6E\x94\xD5\r\n1.5 2.5"));
    CLineReader cp932;
    ASSERT_TRUE(cp932.Open(path));
    EXPECT_EQ(Lines(cp932), (std::vector<std::string>{"\xE5\x9C\xB0\xE7\x9B\xA4", "1.5 2.5"}));

    CLineReader raw;
    ASSERT_TRUE(raw.Open(path, TextDecoding::Raw));
    EXPECT_EQ(Lines(raw)[0], "\x92\x6E\x94\xD5");

    // The length of 10 is given because the text holds zero bytes, at which a plain C string would
    // end. The literal is split after \xFE because the following "a" would otherwise be read as
    // another hex digit.
    ASSERT_TRUE(WriteFileAtomically(path, std::string("\xFF\xFE"
                                                      "a\0\r\0\n\0b\0",
                                                      10)));
    CLineReader unicode;
    ASSERT_TRUE(unicode.Open(path, TextDecoding::UnicodeText));
    EXPECT_EQ(Lines(unicode), (std::vector<std::string>{"a", "b"}));

    CLineReader missing;
    EXPECT_FALSE(missing.Open(TempPath("absent.txt")));
    EXPECT_FALSE(missing.IsOpen());
    std::string line;
    EXPECT_FALSE(missing.ReadLine(line));
}

TEST(LineReader, StreamsLinesAcrossReadPiecesAndKeepsToItsBound)
{
    // Lines of lengths around the reader's 64 KiB pieces, with either line end, and a last line
    // without one; each line is its own length in letters.
    const size_t lengths[] = {0, 1, 65535, 65536, 65537, 3, 200000, 2};
    std::string text;
    std::vector<std::string> expected;
    for (size_t n = 0; n < std::size(lengths); ++n) {
        // Every line has its own letter, so a piece lost or joined to the wrong line shows in the
        // comparison.
        std::string line(lengths[n], static_cast<char>('a' + n));
        expected.push_back(line);
        text += line;
        // Even positions end in CR LF and odd ones in LF; the last line gets neither.
        if (n + 1 < std::size(lengths))
            text += n % 2 == 0 ? "\r\n" : "\n";
    }
    const std::string path = JoinPath(HomeFolder(), "stream.txt");
    ASSERT_TRUE(WriteFileAtomically(path, text));
    for (TextDecoding decoding : {TextDecoding::Raw, TextDecoding::Cp932}) {
        CLineReader reader;
        ASSERT_TRUE(reader.Open(path, decoding));
        std::vector<std::string> lines;
        std::string line;
        while (reader.ReadLine(line))
            lines.push_back(line);
        EXPECT_EQ(lines, expected);
    }
    CLineReader reader;
    FileReadResult why = FileReadResult::Ok;
    // The bound is one byte below the file's size. After the refusal the reader must have no line
    // to give.
    EXPECT_FALSE(reader.Open(path, TextDecoding::Raw, text.size() - 1, &why));
    EXPECT_EQ(why, FileReadResult::TooLarge);
    std::string line;
    EXPECT_FALSE(reader.ReadLine(line));
    // This device never runs out of bytes, so it has to be refused for what it is, with NotAFile
    // and not TooLarge.
    EXPECT_FALSE(reader.Open("/dev/zero", TextDecoding::Raw, size_t(1) << 20, &why));
    EXPECT_EQ(why, FileReadResult::NotAFile);
    // CP932 text decodes per line: "日本" is 93 FA 96 7B.
    ASSERT_TRUE(WriteFileAtomically(path, "\x93\xFA\x96\x7B\r\nx"));
    // The same reader opens a good file after two refusals, so a failed Open must leave nothing
    // behind that disturbs the next.
    ASSERT_TRUE(reader.Open(path, TextDecoding::Cp932));
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, "\xE6\x97\xA5\xE6\x9C\xAC");
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, "x");
    EXPECT_FALSE(reader.ReadLine(line));
}

} // namespace
