/*
 * Checks how XML bytes are decoded to UTF-8. DetectXmlEncoding looks at the head of the input and
 * returns an iconv name and the length of the byte order mark, or a problem text; an empty name
 * without a problem means UTF-8. XmlBytesToUtf8 converts the buffer in place and refuses the input
 * when its encoding is unknown or a byte sequence is invalid. On refusal it returns false, fills
 * the problem text and leaves the buffer as it was.
 */
#include "platform/xml/XmlEncoding.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

TEST(XmlEncoding, DetectsTheEncodingFromTheMarkTheFirstCharactersOrTheDeclaration)
{
    // The UTF-32LE mark FF FE 00 00 starts with the UTF-16LE mark FF FE, so the longer mark has to
    // win. Without a mark, the zero bytes beside the first characters give the byte order.
    // Shift_JIS maps to CP932 and EUC-JP to EUC-JP-MS.
    const struct {
        std::string head;
        const char* iconvName; // "" for UTF-8
        size_t bomLength;
    } cases[] = {
        {"<r/>", "", 0},
        {"\xEF\xBB\xBF<r/>", "", 3},
        {"<?xml version=\"1.0\"?><r/>", "", 0},
        {"<?xml version='1.0' encoding='utf-8'?><r/>", "", 0},
        {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>", "CP932", 0},
        {"<?xml version=\"1.0\" encoding=\"windows-31j\"?>", "CP932", 0},
        {"<?xml version=\"1.0\" encoding=\"EUC-JP\"?>", "EUC-JP-MS", 0},
        {"<?xml version=\"1.0\"\n  encoding = \"ISO-2022-JP\" ?>", "ISO-2022-JP", 0},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "ISO-8859-1", 0},
        {"\xFF\xFE<\0r\0"s, "UTF-16LE", 2},
        {"\xFE\xFF\0<\0r"s, "UTF-16BE", 2},
        {"<\0?\0x\0"s, "UTF-16LE", 0},
        {"\0<\0?\0x"s, "UTF-16BE", 0},
        {"\xFF\xFE\0\0<\0\0\0"s, "UTF-32LE", 4},
        // Not a declaration: "<?xmlfoo" is a processing instruction; a comment names nothing.
        {"<?xmlfoo encoding=\"Shift_JIS\"?><r/>", "", 0},
        {"<!-- encoding=\"Shift_JIS\" --><r/>", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        XmlSourceEncoding e = DetectXmlEncoding(c.head);
        EXPECT_EQ(e.problem, "");
        EXPECT_EQ(e.iconvName, c.iconvName);
        EXPECT_EQ(e.bomLength, c.bomLength);
    }
}

TEST(XmlEncoding, RefusesEncodingsItCannotRead)
{
    // A suffix such as //IGNORE would let iconv drop bad bytes in silence, so it must not reach
    // iconv as part of the name.
    const char* heads[] = {
        "<?xml version=\"1.0\" encoding=\"NO-SUCH-ENCODING\"?>",
        "<?xml version=\"1.0\" encoding=\"UTF-8//IGNORE\"?>", // an iconv option, not a name
        "<?xml version=\"1.0\" encoding=\"CP932//TRANSLIT\"?>",       "<?xml version=\"1.0\" encoding=\"\"?>",
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>", // mark and declaration disagree
    };
    for (const char* head : heads) {
        SCOPED_TRACE(head);
        EXPECT_NE(DetectXmlEncoding(head).problem, "");
        std::string bytes = std::string(head) + "<r/>";
        const std::string before = bytes;
        std::string problem;
        EXPECT_FALSE(XmlBytesToUtf8(bytes, problem));
        EXPECT_NE(problem, "");
        EXPECT_EQ(bytes, before);
    }
}

TEST(XmlEncoding, BytesBecomeUtf8OrAreRefused)
{
    const std::string ground = "\xE5\x9C\xB0\xE7\x9B\xA4"; // 地盤
    // Success drops the mark but keeps the declaration as written: a Shift_JIS input is UTF-8
    // afterwards while its text still says Shift_JIS, so converting the result a second time would
    // decode it wrongly.
    const struct {
        std::string bytes;
        bool valid;
        std::string utf8; // when valid
    } cases[] = {
        {"<r>" + ground + "</r>", true, "<r>" + ground + "</r>"},
        {"\xEF\xBB\xBF<r/>", true, "<r/>"},
        {"<r>\xFF</r>", false, ""},
        {"<r>\xC3(</r>", false, ""},
        {"<r>\xED\xA0\x80</r>", false, ""}, // a surrogate written as UTF-8
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>\x92\x6E</r>", false, ""}, // CP932 bytes
        {"<?xml version='1.0' encoding='Shift_JIS'?><r>\x92\x6E\x94\xD5</r>", true,
         "<?xml version='1.0' encoding='Shift_JIS'?><r>" + ground + "</r>"},
        {"<?xml version='1.0' encoding='Shift_JIS'?><r>\x81 </r>", false, ""},
        {"<?xml version='1.0' encoding='EUC-JP'?><r>\xC3\xCF\xC8\xD7</r>", true,
         "<?xml version='1.0' encoding='EUC-JP'?><r>" + ground + "</r>"},
        {"<?xml version='1.0' encoding='EUC-JP'?><r>\xC3</r>", false, ""},
        {"<?xml version='1.0' encoding='ISO-2022-JP'?><r>\x1B$BCOHW\x1B(B</r>", true,
         "<?xml version='1.0' encoding='ISO-2022-JP'?><r>" + ground + "</r>"},
        {"\xFF\xFE<\0r\0/\0>\0"s, true, "<r/>"},
        {"\xFF\xFE<\0\x00\xD8>\0"s, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::string bytes = c.bytes;
        std::string problem;
        EXPECT_EQ(XmlBytesToUtf8(bytes, problem), c.valid) << problem;
        EXPECT_EQ(bytes, c.valid ? c.utf8 : c.bytes);
        EXPECT_EQ(problem.empty(), c.valid);
    }
}
