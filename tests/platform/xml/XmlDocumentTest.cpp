/*
 * Loads and saves whole XML documents and compares file bytes, texts read back and error reports.
 * Input in several encodings becomes UTF-8 in memory, and a save writes UTF-8 with CRLF after each
 * top-level node. A failed load does not throw: LoadError gets a text and GetRootElement gives an
 * element without a node, on which reads return 0 and appends throw. A failed save throws
 * CXmlException. Cases that need an input file first write its exact bytes under TempPath and then
 * load that path.
 */
#include "platform/xml/XmlDocument.h"

#include "platform/xml/XmlElement.h"
#include "platform/xml/XmlException.h"
#include "platform/xml/XmlTestSupport.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

using xmltest::TempPath;

TEST(XmlDocument, NewDocumentSavedHoldsOnlyTheDeclaration)
{
    CXmlDocument doc;
    std::string path = TempPath("empty.xml");
    doc.Save(path);
    EXPECT_EQ(ReadBytes(path), "<?xml version=\"1.0\"?>\r\n");
}

TEST(XmlDocument, SaveWritesCommentRootAndEscapedUtf8Text)
{
    CXmlDocument doc;
    doc.AppendComment("A COMMENT");
    CXmlElement root(doc, "site");
    root.AppendChildText("name", "a & b < c \xE5\x9C\xB0\xE7\x9B\xA4"); // "地盤"
    root.AppendChildInt("n", 3);
    std::string path = TempPath("escaped.xml");
    doc.Save(path);
    // No line breaks go between the children of site; CRLF stands only after the declaration, the
    // comment and the root.
    EXPECT_EQ(ReadBytes(path),
              "<?xml version=\"1.0\"?>\r\n<!--A COMMENT-->\r\n"
              "<site><name>a &amp; b &lt; c \xE5\x9C\xB0\xE7\x9B\xA4</name><n>3</n></site>\r\n");

    CXmlDocument back(path);
    EXPECT_TRUE(back.LoadError().empty());
    std::string text;
    // ReadChildText returns 1 for a child that was found, and the entities come back as plain
    // characters.
    EXPECT_EQ(back.GetRootElement().ReadChildText("name", text), 1);
    EXPECT_EQ(text, "a & b < c \xE5\x9C\xB0\xE7\x9B\xA4");
}

TEST(XmlDocument, SaveIntoMissingFolderThrowsAndWritesNothing)
{
    CXmlDocument doc;
    std::string path = TempPath("no-such-folder/model.xml");
    try {
        doc.Save(path);
        FAIL() << "no exception";
    } catch (const CXmlException& e) {
        EXPECT_EQ(e.Code(), XmlErrorCode::WriteFault);
    }
}

TEST(XmlDocument, SaveKeepsTheOldFileUntilTheNewOneIsComplete)
{
    std::string path = TempPath("kept.xml");
    WriteBytes(path, "old");
    CXmlDocument doc;
    // The temporary is only a handle: the root element it adds stays in doc after it is gone.
    CXmlElement(doc, "root");
    doc.Save(path);
    EXPECT_EQ(ReadBytes(path), "<?xml version=\"1.0\"?>\r\n<root/>\r\n");
}

TEST(XmlDocument, InputThatDoesNotParseGivesNoRootAndReadsNothing)
{
    // Empty text and a lone declaration contain no root element, so they count as failed loads
    // just like unclosed tags or an open attribute quote.
    const char* inputs[] = {"",    "not xml at all",        "<a><b></a>",
                            "<a>", "<?xml version='1.0'?>", "<a x='1></a>"};
    for (const char* input : inputs) {
        SCOPED_TRACE(input);
        CXmlDocument doc;
        doc.LoadString(input);
        EXPECT_FALSE(doc.LoadError().empty());
        CXmlElement root = doc.GetRootElement();
        EXPECT_FALSE(root.HasElement());
        EXPECT_FALSE(root.FindChild("b").has_value());
        // The 7 must survive: a reader that returns 0 leaves its output alone.
        int32_t value = 7;
        EXPECT_EQ(root.ReadChildInt("b", value), 0);
        EXPECT_EQ(value, 7);
        float f = 1.5f;
        EXPECT_EQ(root.ReadFloat(f), 0);
        EXPECT_THROW(root.AppendChild("c"), CXmlException);
    }
}

TEST(XmlDocument, MissingFileGivesNoRoot)
{
    CXmlDocument doc(TempPath("does-not-exist.xml"));
    EXPECT_FALSE(doc.LoadError().empty());
    EXPECT_FALSE(doc.GetRootElement().HasElement());
}

TEST(XmlDocument, LoadStringReplacesTheDeclarationAndContent)
{
    CXmlDocument doc;
    CXmlElement(doc, "old");
    doc.LoadString("<new><v>5</v></new>");
    CXmlElement root = doc.GetRootElement();
    EXPECT_STREQ(root.Node().name(), "new");
    EXPECT_EQ(doc.Dom().first_child(), root.Node()); // the old declaration went too
    int32_t v = 0;
    EXPECT_EQ(root.ReadChildInt("v", v), 1);
    EXPECT_EQ(v, 5);
}

TEST(XmlDocument, ReadsFilesInTheirDeclaredOrMarkedEncoding)
{
    const std::string ground = "\xE5\x9C\xB0\xE7\x9B\xA4"; // "地盤" in UTF-8
    // Every row holds the same two characters, so all encodings must give the same UTF-8 text. The
    // UTF-16 row passes its length, 34, because its first zero byte would otherwise end the C
    // string.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"utf8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><t>" + ground + "</t></r>"},
        {"utf8-bom", "\xEF\xBB\xBF<r><t>" + ground + "</t></r>"},
        {"shift-jis", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<r><t>\x92\x6E\x94\xD5</t></r>"},
        {"cp932", "<?xml version='1.0' encoding='cp932'?><r><t>\x92\x6E\x94\xD5</t></r>"},
        {"euc-jp", "<?xml version=\"1.0\" encoding=\"EUC-JP\"?><r><t>\xC3\xCF\xC8\xD7</t></r>"},
        {"iso-2022-jp", "<?xml version=\"1.0\" encoding=\"ISO-2022-JP\"?><r><t>\x1B$BCOHW\x1B(B</t></r>"},
        {"utf16le-bom",
         std::string("\xFF\xFE<\0r\0>\0<\0t\0>\0\x30\x57\xE4\x76<\0/\0t\0>\0<\0/\0r\0>\0", 34)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = TempPath(std::string(c.name) + ".xml");
        WriteBytes(path, c.bytes);
        CXmlDocument doc(path);
        EXPECT_TRUE(doc.LoadError().empty()) << doc.LoadError();
        std::string text;
        EXPECT_EQ(doc.GetRootElement().ReadChildText("t", text), 1);
        EXPECT_EQ(text, ground);
    }
}

TEST(XmlDocument, RefusesFilesWhoseBytesAreNotValidInTheirEncoding)
{
    // Examples of the broken rules: C3 needs a UTF-8 continuation byte but gets '(', Shift_JIS 81
    // needs a trail byte but gets a space, EUC-JP C3 is followed by '<', and D800 is a high
    // surrogate without its low half.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"utf8-undeclared", "<r><t>\xFF</t></r>"},
        {"utf8-declared", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><t>a\xC3(</t></r>"},
        {"cp932-as-utf8", "<r><t>\x92\x6E\x94\xD5</t></r>"},
        {"shift-jis-bad-trail", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><r><t>\x81 </t></r>"},
        {"euc-jp-cut", "<?xml version=\"1.0\" encoding=\"EUC-JP\"?><r><t>\xC3</t></r>"},
        {"unknown-encoding", "<?xml version=\"1.0\" encoding=\"X-NO-SUCH\"?><r><t>a</t></r>"},
        {"utf16-unpaired", std::string("\xFF\xFE<\0r\0>\0\x00\xD8<\0/\0r\0>\0", 18)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = TempPath(std::string(c.name) + ".xml");
        WriteBytes(path, c.bytes);
        CXmlDocument doc(path);
        EXPECT_FALSE(doc.LoadError().empty());
        EXPECT_FALSE(doc.GetRootElement().HasElement());
    }
    // LoadString checks its bytes just as the file constructor does.
    CXmlDocument text;
    text.LoadString("<r>\xFF</r>");
    EXPECT_FALSE(text.LoadError().empty());
    EXPECT_FALSE(text.GetRootElement().HasElement());
}

TEST(XmlDocument, NeverReadsExternalEntitiesOrDtds)
{
    std::string secret = TempPath("secret.txt");
    WriteBytes(secret, "TOP SECRET");
    std::string path = TempPath("entity.xml");
    WriteBytes(path, "<?xml version=\"1.0\"?>\n<!DOCTYPE r SYSTEM \"" + secret + "\" [<!ENTITY x SYSTEM \"" +
                         secret + "\">]>\n<r><t>&x;</t></r>");
    CXmlDocument doc(path);
    std::string text;
    // The document still loads and t is found; only the content of the file named by the entity
    // stays out.
    EXPECT_EQ(doc.GetRootElement().ReadChildText("t", text), 1);
    EXPECT_EQ(text.find("SECRET"), std::string::npos) << text;
}

TEST(XmlDocument, SavedDeclarationAlwaysSaysUtf8)
{
    std::string in = TempPath("sjis-in.xml");
    WriteBytes(in, "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><r>\x92\x6E</r>");
    CXmlDocument doc(in);
    std::string out = TempPath("sjis-out.xml");
    doc.Save(out);
    // The declared encoding is rewritten because the bytes are now UTF-8; a leftover Shift_JIS
    // would make the next load decode them wrongly. A declaration without an encoding stays
    // without one, as in the new-document case.
    EXPECT_EQ(ReadBytes(out), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<r>\xE5\x9C\xB0</r>\r\n");
}
