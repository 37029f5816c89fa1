/*
 * Builds and reads small pieces of a pugixml tree. The three functions in xmldetail turn pugixml's
 * silent failures, an empty node or a false result, into CXmlException; the child writers reach
 * them through AddChildWithLine, the attribute setters directly. The readers share FindFrom and
 * report a missing element by their result instead. They take the first node of a sibling chain,
 * not the parent, so a caller passes parent.first_child() to search all children.
 */
#include "platform/xml/XmlNodeHelpers.h"

#include "platform/Format.h"
#include "platform/xml/XmlException.h"
#include "platform/xml/XmlNodeDetail.h"
#include "platform/xml/XmlNumberText.h"

namespace xmldetail
{

pugi::xml_node AppendElement(pugi::xml_node parent, const std::string& name)
{
    // Tested first because an empty node also fails the type test below, and a missing node would
    // then be reported as Fail, not Pointer.
    if (parent.empty())
        throw CXmlException(XmlErrorCode::Pointer, "no node to append \"" + name + "\" to");
    if (parent.type() != pugi::node_element && parent.type() != pugi::node_document)
        throw CXmlException(XmlErrorCode::Fail, "a node of this kind takes no child \"" + name + "\"");
    pugi::xml_node child = parent.append_child(pugi::node_element);
    if (child.empty() || !child.set_name(name.c_str()))
        throw CXmlException(XmlErrorCode::OutOfMemory, "cannot create the element \"" + name + "\"");
    return child;
}

void AppendText(pugi::xml_node parent, std::string_view text)
{
    // The length is passed along because a string_view need not end in a zero.
    pugi::xml_node node = parent.append_child(pugi::node_pcdata);
    if (node.empty() || !node.set_value(text.data(), text.size()))
        throw CXmlException(XmlErrorCode::OutOfMemory, "cannot create a text node");
}

void SetAttribute(pugi::xml_node element, const std::string& name, const std::string& value)
{
    if (element.type() != pugi::node_element)
        throw CXmlException(XmlErrorCode::Pointer, "no element for the attribute \"" + name + "\"");
    // Looked up first, since append_attribute would add a second attribute of the same name, which
    // XML does not allow.
    pugi::xml_attribute attribute = element.attribute(name.c_str());
    if (!attribute)
        attribute = element.append_attribute(name.c_str());
    if (!attribute || !attribute.set_value(value.c_str()))
        throw CXmlException(XmlErrorCode::OutOfMemory, "cannot set the attribute \"" + name + "\"");
}

} // namespace xmldetail

namespace
{

void AddChildWithLine(pugi::xml_node parent, const std::string& name, std::string_view text)
{
    // Two calls leave four new children in the parent: element, line feed, element, line feed.
    pugi::xml_node child = xmldetail::AppendElement(parent, name);
    xmldetail::AppendText(child, text);
    xmldetail::AppendText(parent, "\n");
}

// The first element named `name` among `start` and its following siblings.
pugi::xml_node FindFrom(pugi::xml_node start, const std::string& name)
{
    for (pugi::xml_node node = start; node; node = node.next_sibling())
        if (xmldetail::IsElementNamed(node, name))
            return node;
    return {};
}

// `format` must fit T as sscanf requires: "%d" with int32_t, "%f" with float, "%lf" with double.
// The text "12abc" read with "%d" stores 12; for "abc" the result is still 1, but `value` keeps
// what it had.
template <typename T>
int ReadNumber(pugi::xml_node start, const std::string& name, const char* format, T& value)
{
    pugi::xml_node match = FindFrom(start, name);
    if (!match)
        return 0;
    if (const char* text = xmldetail::FirstChildText(match)) {
        T scanned;
        if (Sscanf(text, format, &scanned) == 1)
            value = scanned;
    }
    return 1;
}

void CheckSameLength(size_t names, size_t values)
{
    // The callers' loops count by `names`, so a shorter `values` would be indexed past its end.
    // Both run this before the first attribute is set.
    if (names != values)
        throw CXmlException(XmlErrorCode::InvalidArgument, "attribute names and values differ in number");
}

} // namespace

void XmlAddChildInt(pugi::xml_node parent, const std::string& name, int32_t value)
{
    AddChildWithLine(parent, name, XmlIntText(value));
}

void XmlAddChildFloat(pugi::xml_node parent, const std::string& name, float value)
{
    AddChildWithLine(parent, name, XmlFixedText(value));
}

void XmlAddChildDouble(pugi::xml_node parent, const std::string& name, double value)
{
    AddChildWithLine(parent, name, XmlFixedText(value));
}

void XmlAddChildText(pugi::xml_node parent, const std::string& name, std::string_view text)
{
    // Returns before the parent is looked at, so even an empty parent does not throw.
    // CXmlElement::AppendChildText differs: it still creates the element.
    if (text.empty())
        return;
    AddChildWithLine(parent, name, text);
}

int XmlReadChildInt(pugi::xml_node start, const std::string& name, int32_t& value)
{
    return ReadNumber(start, name, "%d", value);
}

int XmlReadChildFloat(pugi::xml_node start, const std::string& name, float& value)
{
    return ReadNumber(start, name, "%f", value);
}

int XmlReadChildDouble(pugi::xml_node start, const std::string& name, double& value)
{
    return ReadNumber(start, name, "%lf", value);
}

int XmlReadChildText(pugi::xml_node start, const std::string& name, std::string& text)
{
    pugi::xml_node match = FindFrom(start, name);
    if (!match)
        return 0;
    // A text node that exists but is empty clears `text`; an element without one leaves it alone.
    // Text that follows a nested element is not read.
    if (const char* value = xmldetail::FirstChildText(match))
        text = value;
    return 1;
}

void XmlSetAttribute(pugi::xml_node element, const std::string& name, const std::string& value)
{
    xmldetail::SetAttribute(element, name, value);
}

void XmlSetAttributes(pugi::xml_node element, std::span<const std::string> names,
                      std::span<const std::string> values)
{
    CheckSameLength(names.size(), values.size());
    for (size_t i = 0; i < names.size(); ++i)
        xmldetail::SetAttribute(element, names[i], values[i]);
}

void XmlSetIntAttributes(pugi::xml_node element, std::span<const std::string> names,
                         std::span<const int32_t> values)
{
    CheckSameLength(names.size(), values.size());
    for (size_t i = 0; i < names.size(); ++i)
        xmldetail::SetAttribute(element, names[i], XmlIntText(values[i]));
}
