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
