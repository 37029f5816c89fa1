/*
 * Saves documents to files and compares the exact bytes, covering characters that XML cannot hold
 * and content streamed into an element. Such characters are replaced by U+FFFD during the save,
 * and their count is reported once through the user interaction, which here records its messages.
 * CXmlDocument::Save can also take an element and a callback that writes further content into it
 * through CXmlStreamWriter. Where xmllint is installed, it checks one saved file as a second
 * opinion.
 */
#include "platform/xml/XmlNodeHelpers.h"
#include "support/FileBytes.h"
#include "support/ScriptedUserInteraction.h"

#include "platform/UserInteraction.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlElement.h"
#include "platform/xml/XmlStreamWriter.h"
#include "platform/xml/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using xmltest::TempPath;

namespace
{

bool HaveXmllint()
{
    // The shell returns 0 only when the program was found and ran without error.
    return std::system("xmllint --version >/dev/null 2>&1") == 0;
}

bool XmllintAccepts(const std::string& path)
{
    // The path stands between single quotes for the shell, so it must not contain one.
    return std::system(("xmllint --noout '" + path + "' 2>/dev/null").c_str()) == 0;
}

const std::string kFffd = "\xEF\xBF\xBD";

} // namespace

TEST(XmlSaveDocument, CharactersXmlCannotHoldAreWrittenAsReplacementCharactersAndCounted)
{
    // Declared before the save though it is passed to nothing: the messages of the save arrive in
    // it.
    CScriptedUserInteraction ui;
    // A document of the caller's own, as the KML writer makes it.
    pugi::xml_document doc;
    doc.append_child(pugi::node_comment).set_value("note\x02");
    pugi::xml_node root = doc.append_child("r");
    XmlSetAttribute(root, "a", "x\x1Fy");
    // The first literal is split because \x01b would be read as one hex escape, 1B.
    XmlAddChildText(root, "control",
                    "a\x01"
                    "b\tc");
    XmlAddChildText(root, "bad-utf8",
                    "\xFF\xFE"
                    "z");
    XmlAddChildText(root, "nonchar", "\xEF\xBF\xBE\xEF\xBF\xBF");
    XmlAddChildText(root, "kept", "\xE5\x9C\xB0 \xF0\x9F\x98\x80 " + kFffd);
    const std::string path = TempPath("control.xml");
    XmlSaveDocument(doc, path);

    EXPECT_EQ(ReadBytes(path), "<!--note" + kFffd + "-->\r\n<r a=\"x" + kFffd + "y\"><control>a" + kFffd +
                                   "b\tc</control>\n<bad-utf8>" + kFffd + kFffd + "z</bad-utf8>\n<nonchar>" +
                                   kFffd + kFffd + "</nonchar>\n<kept>\xE5\x9C\xB0 \xF0\x9F\x98\x80 " +
                                   kFffd + "</kept>\n</r>\r\n");
    ASSERT_EQ(ui.Messages().size(), 1u);
    // One in the comment, one in the attribute, one in control, two in bad-utf8 (one for each bad
    // byte) and two in nonchar make 7. The U+FFFD already present in kept is not counted.
    EXPECT_NE(ui.Messages()[0].find("7 characters"), std::string::npos) << ui.Messages()[0];
    EXPECT_NE(ui.Messages()[0].find(path), std::string::npos);
    // The document itself keeps its texts.
    EXPECT_STREQ(root.child_value("control"), "a\x01"
                                              "b\tc");
    if (!HaveXmllint())
        GTEST_SKIP() << "xmllint is not installed";
    EXPECT_TRUE(XmllintAccepts(path));
}

TEST(XmlSaveDocument, CleanDocumentSaysNothing)
{
    CScriptedUserInteraction ui;
    CXmlDocument doc;
    CXmlElement root(doc, "r");
    root.AppendChildText("t", "a & b\n\xE5\x9C\xB0");
    doc.Save(TempPath("clean.xml"));
    EXPECT_TRUE(ui.Messages().empty());
}

TEST(XmlSaveDocument, StreamedContentFollowsTheElementsDomChildren)
{
    for (bool withBadText : {false, true}) {
        SCOPED_TRACE(withBadText);
        CScriptedUserInteraction ui;
        CXmlDocument doc;
        doc.AppendComment("C");
        CXmlElement root(doc, "a");
        CXmlElement b = root.AppendChild("b");
        XmlSetAttribute(b.Node(), "x", "1&2\"");
        b.AppendChildText("c", withBadText ? "\x01" : "t");
        root.AppendChild("d");
        const std::string path = TempPath("streamed.xml");
        // The callback's output goes after b's own child c and before the end tag of b; d then
        // follows as usual. Markup writes its text unescaped, so the tags of e come through as
        // tags.
        doc.Save(path, b, [](CXmlStreamWriter& out) {
            out.Markup("<e n=\"");
            out.Int(-7);
            out.Markup("\">");
            out.Fixed(0.1f);
            out.Markup("</e>");
        });
        EXPECT_EQ(ReadBytes(path),
                  std::string("<?xml version=\"1.0\"?>\r\n<!--C-->\r\n<a><b x=\"1&amp;2&quot;\"><c>") +
                      (withBadText ? kFffd : "t") + "</c><e n=\"-7\">0.100000</e></b><d/></a>\r\n");
        EXPECT_EQ(ui.Messages().size(), withBadText ? 1u : 0u);
    }
}

TEST(XmlSaveDocument, StreamedContentLargerThanTheBufferArrivesWhole)
{
    CXmlDocument doc;
    CXmlElement root(doc, "r");
    // 200000 one-digit writes, one write of 3 MiB and a last single byte must arrive complete and
    // in this order, 3345729 bytes in all.
    const std::string big(3u << 20, 'x');
    const std::string path = TempPath("big-stream.xml");
    doc.Save(path, root, [&](CXmlStreamWriter& out) {
        for (int n = 0; n < 200000; ++n)
            out.Int(n % 10);
        out.Markup(big);
        out.Markup("y");
    });
    std::string digits;
    for (int n = 0; n < 200000; ++n)
        digits += static_cast<char>('0' + n % 10);
    EXPECT_EQ(ReadBytes(path), "<?xml version=\"1.0\"?>\r\n<r>" + digits + big + "y</r>\r\n");
}
