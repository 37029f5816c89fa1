#include "platform/xml/XmlStreamReader.h"

#include "platform/xml/XmlTestSupport.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

namespace
{

// Enters every element and notes what it hears; `choose` may answer otherwise for a name.
struct CNotingHandler : IXmlStreamHandler {
    std::function<XmlStreamChoice(std::string_view)> choose;
    size_t maxHeld = SIZE_MAX;
    std::vector<std::string> heard;

    XmlStreamChoice StartElement(std::string_view name, int, pugi::xml_node&) override
    {
        heard.emplace_back(name);
        return choose ? choose(name) : XmlStreamChoice::Enter;
    }
    void EndElement(int) override {}
    void Text(std::string_view text, int) override { heard.push_back("text " + std::to_string(text.size())); }
    void OtherNode(int) override {}
    size_t MaxHeldBytes() const override { return maxHeld; }
};

std::string File(const std::string& bytes)
{
    const std::string path = xmltest::TempPath("stream.xml");
    WriteBytes(path, bytes);
    return path;
}

} // namespace

TEST(XmlStreamReader, AStopEndsTheReadingThereAsAWholeOne)
{
    CNotingHandler handler;
    handler.choose = [](std::string_view name) {
        return name == "b" ? XmlStreamChoice::Stop : XmlStreamChoice::Enter;
    };
    std::string problem;
    // What follows the stop is neither heard nor checked.
    EXPECT_TRUE(XmlReadStream(File("<a><b/><c/></wrong>"), handler, problem)) << problem;
    EXPECT_EQ(handler.heard, (std::vector<std::string>{"a", "b"}));
}

TEST(XmlStreamReader, WhatIsHeldAtOnceIsBoundedByTheHandler)
{
    CNotingHandler handler;
    handler.maxHeld = 1000;
    std::string problem;
    // Many short texts are handed on one by one and given up.
    std::string shortTexts = "<a>";
    for (int n = 0; n < 100; ++n)
        shortTexts += "<b>" + std::string(100, 'x') + "</b>";
    EXPECT_TRUE(XmlReadStream(File(shortTexts + "</a>"), handler, problem)) << problem;

    // One longer text, or a built element larger than the bound, is refused.
    handler.choose = [](std::string_view name) {
        return name == "built" ? XmlStreamChoice::Build : XmlStreamChoice::Enter;
    };
    pugi::xml_document built;
    struct CBuilding : CNotingHandler {
        pugi::xml_node into;
        XmlStreamChoice StartElement(std::string_view name, int depth, pugi::xml_node& buildInto) override
        {
            buildInto = into;
            return CNotingHandler::StartElement(name, depth, buildInto);
        }
    } building;
    building.into = built;
    building.choose = handler.choose;
    building.maxHeld = 1000;
    for (const std::string& document :
         {"<a>" + std::string(1001, 'x') + "</a>", "<a><built>" + shortTexts + "</a></built></a>"}) {
        problem.clear();
        EXPECT_FALSE(XmlReadStream(File(document), building, problem));
        EXPECT_EQ(problem,
                  "it holds a text or element of more than 1000 bytes, larger than a file of its kind has");
    }
}

TEST(XmlStreamReader, AHandlerOutOfMemoryIsToldInWords)
{
    CNotingHandler handler;
    handler.choose = [](std::string_view name) -> XmlStreamChoice {
        if (name == "b")
            throw std::bad_alloc();
        return XmlStreamChoice::Enter;
    };
    std::string problem;
    EXPECT_FALSE(XmlReadStream(File("<a><b/></a>"), handler, problem));
    EXPECT_EQ(problem, "there is not enough memory to read it");
}

// An entity the file declares is never read: a reference to it says so, naming it, where one to
// an entity nobody declares says that. Whether it is general or a parameter entity, internal or
// external, referred to in a text, a value or the document type declaration.
TEST(XmlStreamReader, AReferenceToADeclaredEntitySaysEntitiesAreNotRead)
{
    const struct {
        std::string document;
        std::string problem;
    } cases[] = {
        {"<!DOCTYPE a [<!ENTITY v \"5\">]><a>&v;</a>",
         "it declares an entity (<!ENTITY v ...>); entities are not read"},
        {"<!DOCTYPE a [<!ENTITY v SYSTEM \"v.txt\">]><a><b>1&v;</b></a>",
         "it declares an entity (<!ENTITY v ...>); entities are not read"},
        {"<!DOCTYPE a [<!ENTITY v \"5\">]><a b=\"&v;\"/>",
         "it declares an entity (<!ENTITY v ...>); entities are not read"},
        {"<!DOCTYPE a [<!ENTITY % p \"\"> %p;]><a/>",
         "it declares an entity (<!ENTITY % p ...>); entities are not read"},
        {"<!DOCTYPE a [<!ENTITY % v \"\">]><a>&v;</a>", "it refers to an entity that is not defined: v"},
        {"<!DOCTYPE a [<!ENTITY v \"5\">]><a>&w;</a>", "it refers to an entity that is not defined: w"},
        {"<a>&v;</a>", "it refers to an entity that is not defined: v"},
        {"<a>&" + std::string(100, 'e') + ";</a>",
         "it refers to an entity that is not defined: " + std::string(40, 'e') + "..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        CNotingHandler handler;
        std::string problem;
        XmlReadFault fault = XmlReadFault::None;
        EXPECT_FALSE(XmlReadStream(File(c.document), handler, problem, &fault));
        EXPECT_EQ(problem, c.problem);
        EXPECT_EQ(fault, XmlReadFault::UndefinedEntity);
    }
    // A declaration that nothing refers to is passed over.
    CNotingHandler handler;
    std::string problem;
    EXPECT_TRUE(XmlReadStream(File("<!DOCTYPE a [<!ENTITY v \"5\">]><a/>"), handler, problem)) << problem;
}

// A part of the file that the parser must see whole (a tag with its attributes, a comment, ...)
// and that is larger than it holds is told as what it is. Each is just past the parser's bound.
TEST(XmlStreamReader, APartLargerThanTheParserHoldsIsToldAsWhatItIs)
{
    const size_t bound = 10000000; // the parser's, in bytes
    const std::string big(bound + 1000, 'x');
    const std::string blank(bound + 1000, ' ');
    const std::string tail = " of more than 10 MB, larger than a file of its kind has";
    const struct {
        std::string document;
        std::string part;
    } cases[] = {
        {"<site><header a=\"" + big + "\"/></site>", "the tag of the element \"header\""},
        {"<site><h\xC3\xA9 a=\"" + big + "\"/></site>", "the tag of the element \"h\xC3\xA9\""},
        {"<site><" + std::string(100, 'n') + " a='" + big + "'/></site>",
         "the tag of the element \"" + std::string(40, 'n') + "...\""},
        {"<site><a>text</a><b/>\n<header a='" + big + "'/></site>", "the tag of the element \"header\""},
        {"<site><header><!--" + big + "--></header></site>", "a comment"},
        {"<site><?pi " + big + "?></site>", "a processing instruction"},
        {"<site><![CDATA[" + big + "]]></site>", "a CDATA section"},
        {"<site></site" + blank + ">", "an end tag"},
        {"<site>&" + big + ";</site>", "an entity reference"},
        {"<!DOCTYPE site [<!--" + big + "-->]><site/>", "a document type declaration (<!DOCTYPE ...>)"},
        {"<?xml version=\"1.0\"" + blank + "?><site/>", "an XML declaration"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        CNotingHandler handler;
        std::string problem;
        EXPECT_FALSE(XmlReadStream(File(c.document), handler, problem));
        EXPECT_EQ(problem, "it holds " + c.part + tail);
    }
}
