/*
 * Carries out each operation of an element wrapper by calling pugixml on the node it points to. A
 * wrapper is two plain pointers, the document and the node, and owns neither, so it is usable only
 * while that node stays in a living DOM. New children come from xmldetail::AppendElement, which
 * does the checking and throwing; the number writers format first and then go through
 * AppendChildText. The child reads hand the first child to the XmlReadChild* helpers, which walk
 * on from there.
 */
#include "platform/xml/XmlElement.h"

#include "platform/Format.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlElementList.h"
#include "platform/xml/XmlException.h"
#include "platform/xml/XmlNodeDetail.h"
#include "platform/xml/XmlNodeHelpers.h"
#include "platform/xml/XmlNumberText.h"

#include <pugixml.hpp>

CXmlElement::CXmlElement(CXmlDocument* owner, pugi::xml_node node)
    : document(owner), m_element(node.internal_object())
{
}

CXmlElement::CXmlElement(CXmlDocument& owner, const std::string& name)
    : CXmlElement(&owner, xmldetail::AppendElement(owner.Dom(), name))
{
}

pugi::xml_node CXmlElement::Node() const
{
    return pugi::xml_node(m_element);
}

CXmlElement CXmlElement::AppendChild(const std::string& name)
{
    return CXmlElement(document, xmldetail::AppendElement(Node(), name));
}

CXmlElement CXmlElement::AppendChildInt(const std::string& name, int32_t value)
{
    return AppendChildText(name, XmlIntText(value));
}

CXmlElement CXmlElement::AppendChildFloat(const std::string& name, float value)
{
    return AppendChildText(name, XmlFixedText(value));
}

CXmlElement CXmlElement::AppendChildText(const std::string& name, std::string_view text)
{
    pugi::xml_node child = xmldetail::AppendElement(Node(), name);
    // No empty text node: the element then reads the same before and after a save.
    if (!text.empty())
        xmldetail::AppendText(child, text);
    return CXmlElement(document, child);
}

CXmlElement CXmlElement::AppendChildFloatWithAttributes(const std::string& name, float value,
                                                        std::span<const std::string> attributeNames,
                                                        std::span<const int32_t> attributeValues)
{
    // Checked before anything is appended, so a mismatch leaves the tree as it was.
    // XmlSetIntAttributes makes the same test, but by then the child would already exist.
    if (attributeNames.size() != attributeValues.size())
        throw CXmlException(XmlErrorCode::InvalidArgument, "attribute names and values differ in number");
    CXmlElement child = AppendChildFloat(name, value);
    XmlSetIntAttributes(child.Node(), attributeNames, attributeValues);
    return child;
}

std::optional<CXmlElement> CXmlElement::FindChild(const std::string& name) const
{
    for (pugi::xml_node node = Node().first_child(); node; node = node.next_sibling())
        if (xmldetail::IsElementNamed(node, name))
            return CXmlElement(document, node);
    return std::nullopt;
}

CXmlElementList CXmlElement::FindChildren(const std::string& name) const
{
    CXmlElementList list;
    list.document = document;
    for (pugi::xml_node node = Node().first_child(); node; node = node.next_sibling())
        if (xmldetail::IsElementNamed(node, name))
            list.items.emplace_back(document, node);
    // Set once after the walk: the list is a snapshot, and children appended later do not show in
    // it.
    list.count = static_cast<int32_t>(list.items.size());
    return list;
}

int CXmlElement::ReadChildInt(const std::string& name, int32_t& value) const
{
    return XmlReadChildInt(Node().first_child(), name, value);
}

int CXmlElement::ReadChildFloat(const std::string& name, float& value) const
{
    return XmlReadChildFloat(Node().first_child(), name, value);
}

int CXmlElement::ReadChildText(const std::string& name, std::string& text) const
{
    return XmlReadChildText(Node().first_child(), name, text);
}

int CXmlElement::ReadFloat(float& value) const
{
    // The result tells whether there is content, not whether a number was read: the text "abc", or
    // an element as the first child, gives 1 with `value` unchanged.
    if (Node().first_child().empty())
        return 0;
    if (const char* text = xmldetail::FirstChildText(Node())) {
        float scanned;
        if (Sscanf(text, "%f", &scanned) == 1)
            value = scanned;
    }
    return 1;
}
