/*
 * Checks the functions that add and read child elements and set attributes directly on pugixml
 * nodes. The add functions take the parent, while the read functions take the first sibling to
 * scan, so callers pass first_child(). A read returns 1 when it finds an element with the name,
 * even if that element holds no usable value, and the output then keeps what it had. Writing to a
 * null node throws CXmlException.
 */
#include "platform/xml/XmlNodeHelpers.h"

#include "platform/xml/XmlException.h"
#include "platform/xml/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{

std::string Raw(pugi::xml_node node)
{
    std::ostringstream out;
    node.print(out, "", pugi::format_raw);
    return out.str();
}

} // namespace

TEST(XmlNodeHelpers, EveryWrittenElementEndsItsOwnLine)
{
    xmltest::DecimalCommaLocale comma;
    pugi::xml_document doc;
    pugi::xml_node site = doc.append_child("site");
    XmlAddChildInt(site, "n", -5);
    XmlAddChildFloat(site, "f", 0.1f);
    XmlAddChildDouble(site, "d", 35.681236);
    XmlAddChildText(site, "t", "Tokyo");
    // Empty text adds no element at all, so the read below returns 0; CXmlElement::AppendChildText
    // adds an empty element instead.
    XmlAddChildText(site, "empty", "");
    EXPECT_EQ(Raw(site), "<site><n>-5</n>\n<f>0.100000</f>\n<d>35.681236</d>\n<t>Tokyo</t>\n</site>");

    std::string text = "kept";
    EXPECT_EQ(XmlReadChildText(site.first_child(), "empty", text), 0);
    EXPECT_EQ(text, "kept");
    if (!comma.Active())
        GTEST_SKIP() << "no decimal-comma locale on this machine";
}

TEST(XmlNodeHelpers, NumbersAreNeverCut)
{
    pugi::xml_document doc;
    pugi::xml_node r = doc.append_child("r");
    XmlAddChildDouble(r, "d", -1.0e300);
    double back = 0;
    EXPECT_EQ(XmlReadChildDouble(r.first_child(), "d", back), 1);
    EXPECT_EQ(back, -1.0e300);
    // The full decimal text is a sign, 301 integer digits, a point and six decimals: 309
    // characters.
    EXPECT_GT(std::string(r.child_value("d")).size(), 300u);
}

TEST(XmlNodeHelpers, ReadsFollowTheScanRules)
{
    // The start value 99 shows whether a reader wrote: abc is found but gives no number, so the
    // result is 1 and 99 stays. For -7.25 the integer reader stops at the point and gives -7. Text
    // inside a nested w is not taken, and of two v siblings the first one counts.
    struct Case {
        const char* xml; // children of <r>
        int result;      // of every reader
        int32_t integer; // after XmlReadChildInt, starting from 99
        double number;   // after XmlReadChildDouble, starting from 99
    } cases[] = {
        {"<v>12abc</v>", 1, 12, 12.0},
        {"<v>abc</v>", 1, 99, 99.0},
        {"<v>  -7.25</v>", 1, -7, -7.25},
        {"<v></v>", 1, 99, 99.0},
        {"<v><w>5</w></v>", 1, 99, 99.0},
        {"<v><![CDATA[42]]></v>", 1, 42, 42.0},
        {"<w>1</w>text<!--v--><?v 3?><v>8</v><v>9</v>", 1, 8, 8.0},
        {"<V>1</V><w><v>2</v></w>", 0, 99, 99.0},
        {"", 0, 99, 99.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        pugi::xml_document doc;
        // parse_default drops comments and processing instructions; the two extra flags keep them
        // as nodes, so the scan has to step over them.
        ASSERT_TRUE(doc.load_string((std::string("<r>") + c.xml + "</r>").c_str(),
                                    pugi::parse_default | pugi::parse_comments | pugi::parse_pi));
        pugi::xml_node start = doc.document_element().first_child();
        int32_t i = 99;
        float f = 99;
        double d = 99;
        EXPECT_EQ(XmlReadChildInt(start, "v", i), c.result);
        EXPECT_EQ(XmlReadChildFloat(start, "v", f), c.result);
        EXPECT_EQ(XmlReadChildDouble(start, "v", d), c.result);
        EXPECT_EQ(i, c.integer);
        EXPECT_EQ(f, static_cast<float>(c.number));
        EXPECT_EQ(d, c.number);
    }
}

TEST(XmlNodeHelpers, ReadTextTakesTheTextAsItIs)
{
    pugi::xml_document doc;
    doc.load_string("<r><a> two  words </a><b/></r>");
    std::string text = "x";
    EXPECT_EQ(XmlReadChildText(doc.document_element().first_child(), "a", text), 1);
    EXPECT_EQ(text, " two  words ");
    text = "x";
    EXPECT_EQ(XmlReadChildText(doc.document_element().first_child(), "b", text), 1);
    EXPECT_EQ(text, "x");
    EXPECT_EQ(XmlReadChildText(pugi::xml_node(), "a", text), 0);
}

TEST(XmlNodeHelpers, AttributesAreSetInOrderAndReplaceTheirNamesakes)
{
    pugi::xml_document doc;
    pugi::xml_node e = doc.append_child("e");
    XmlSetAttribute(e, "a", "1");
    const std::string names[] = {"b", "a"};
    const std::string values[] = {"x & y", "2"};
    XmlSetAttributes(e, names, values);
    const int32_t numbers[] = {-3, 4};
    const std::string numberNames[] = {"c", "d"};
    XmlSetIntAttributes(e, numberNames, numbers);
    // The attribute a keeps its first place with the new value 2, and the & is stored plain and
    // escaped only in print.
    EXPECT_EQ(Raw(e), "<e a=\"2\" b=\"x &amp; y\" c=\"-3\" d=\"4\"/>");
    EXPECT_THROW(XmlSetAttribute(pugi::xml_node(), "a", "1"), CXmlException);
}

TEST(XmlNodeHelpers, AppendingWhereNoChildCanGoThrows)
{
    pugi::xml_document doc;
    // A text node exists but cannot have children, so the append fails here without a null node.
    pugi::xml_node text = doc.append_child("r").append_child(pugi::node_pcdata);
    EXPECT_THROW(XmlAddChildInt(text, "n", 1), CXmlException);
    try {
        XmlAddChildText(pugi::xml_node(), "n", "x");
        FAIL() << "no exception";
    } catch (const CXmlException& e) {
        EXPECT_EQ(e.Code(), XmlErrorCode::Pointer);
    }
}
