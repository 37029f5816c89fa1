/*
 * Builds small documents through CXmlElement and checks the printed markup, then reads and
 * searches elements. An element works as a handle on a node of its document: appending a child
 * gives a handle on the new node, and searches look at direct children in document order. Read
 * functions return 1 or 0 and leave the output alone when there is nothing to read. An element
 * without a node finds nothing and throws on append.
 */
#include "platform/xml/XmlElement.h"

#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlElementList.h"
#include "platform/xml/XmlException.h"
#include "platform/xml/XmlTestSupport.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <sstream>

namespace
{

// format_raw adds no indentation or line breaks, so whitespace in the result comes from the nodes
// themselves.
std::string Raw(pugi::xml_node node)
{
    std::ostringstream out;
    node.print(out, "", pugi::format_raw);
    return out.str();
}

} // namespace

TEST(XmlElement, ValuesAreWrittenInTheCLocaleWithoutWhitespace)
{
    // Set before anything is written, so that a number formatted through the process locale would
    // show as 0,100000.
    xmltest::DecimalCommaLocale comma;
    CXmlDocument doc;
    CXmlElement root(doc, "r");
    root.AppendChildFloat("f", 0.1f);
    root.AppendChildInt("i", -5);
    root.AppendChildText("t", "x");
    root.AppendChild("e");
    root.AppendChildText("empty", "");
    root.AppendChildFloat("big", -1e8f);
    EXPECT_EQ(Raw(root.Node()),
              "<r><f>0.100000</f><i>-5</i><t>x</t><e/><empty/><big>-100000000.000000</big></r>");
    // The checks above have already run; the skip only tells that they did not run under a decimal
    // comma.
    if (!comma.Active())
        GTEST_SKIP() << "no decimal-comma locale on this machine";
}

TEST(XmlElement, EmptyAppendChildTextGivesAnElementWithoutText)
{
    CXmlDocument doc;
    CXmlElement root(doc, "r");
    CXmlElement child = root.AppendChildText("t", "");
    std::string text = "kept";
    EXPECT_EQ(root.ReadChildText("t", text), 1);
    EXPECT_EQ(text, "kept");
    float f = 2.0f;
    // The child exists, hence the 1 from ReadChildText, but it has no text to scan, hence the 0
    // here.
    EXPECT_EQ(child.ReadFloat(f), 0);
    EXPECT_EQ(f, 2.0f);
}

TEST(XmlElement, LongTextsAreNeverCut)
{
    CXmlDocument doc;
    CXmlElement root(doc, "r");
    std::string folder(2000, 'a');
    root.AppendChildText("folder_path", folder);
    // 3.0e38f has 39 integer digits, so its text is 46 characters with the point and six decimals.
    root.AppendChildFloat("huge", 3.0e38f);
    std::string text;
    root.ReadChildText("folder_path", text);
    EXPECT_EQ(text, folder);
    float f = 0;
    root.ReadChildFloat("huge", f);
    EXPECT_EQ(f, 3.0e38f);
}

TEST(XmlElement, AttributesFollowTheValue)
{
    CXmlDocument doc;
    CXmlElement root(doc, "cube");
    const std::string names[] = {"i", "j", "k"};
    const int32_t values[] = {0, 1, -2};
    root.AppendChildFloatWithAttributes("cube_data", 1.5f, names, values);
    EXPECT_EQ(Raw(root.Node()), "<cube><cube_data i=\"0\" j=\"1\" k=\"-2\">1.500000</cube_data></cube>");
    // Names and values pair up by index, so three names with two values are refused.
    const int32_t tooFew[] = {0, 1};
    EXPECT_THROW(root.AppendChildFloatWithAttributes("cube_data", 1.5f, names, tooFew), CXmlException);
}

TEST(XmlElement, SearchesMatchWholeCaseSensitiveNamesOfDirectChildrenInOrder)
{
    CXmlDocument doc;
    doc.LoadString("<r>text<!--user--><User>0</User><user>1</user><x><user>9</user></x><user>2</user>"
                   "<username>3</username></r>");
    CXmlElement root = doc.GetRootElement();

    std::optional<CXmlElement> first = root.FindChild("user");
    ASSERT_TRUE(first.has_value());
    EXPECT_STREQ(first->Node().child_value(), "1");
    EXPECT_EQ(first->document, &doc);

    CXmlElementList all = root.FindChildren("user");
    ASSERT_EQ(all.count, 2);
    ASSERT_EQ(all.items.size(), 2u);
    EXPECT_STREQ(all.items[0].Node().child_value(), "1");
    EXPECT_STREQ(all.items[1].Node().child_value(), "2");

    int32_t v = -1;
    EXPECT_EQ(root.ReadChildInt("user", v), 1);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(root.ReadChildInt("USER", v), 0);
    EXPECT_FALSE(root.FindChild("use").has_value());
}

TEST(XmlElement, SearchOnElementWithoutChildrenFindsNothing)
{
    CXmlDocument doc;
    CXmlElement root(doc, "r");
    EXPECT_FALSE(root.FindChild("a").has_value());
    EXPECT_EQ(root.FindChildren("a").count, 0);
    CXmlElement none;
    EXPECT_EQ(none.FindChildren("a").count, 0);
    EXPECT_THROW(none.AppendChildInt("a", 1), CXmlException);
}

TEST(XmlElement, FindChildrenIsNotCappedAtAMillion)
{
    // This makes 1048581 children, five more than 2^20. The largest value, 1048580, is below 2^24,
    // so a float holds it exactly and the last comparison can be exact.
    constexpr int kCells = (1 << 20) + 5;
    CXmlDocument doc;
    CXmlElement root(doc, "cube");
    const std::string names[] = {"i"};
    for (int32_t n = 0; n < kCells; ++n)
        root.AppendChildFloatWithAttributes("cube_data", static_cast<float>(n), names, std::span(&n, 1));
    CXmlElementList list = root.FindChildren("cube_data");
    ASSERT_EQ(list.count, kCells);
    float last = 0;
    EXPECT_EQ(list.items.back().ReadFloat(last), 1);
    EXPECT_EQ(last, static_cast<float>(kCells - 1));
}
