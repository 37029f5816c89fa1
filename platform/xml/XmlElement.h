// One element of a CXmlDocument, with the operations the standard XML documents and the database
// replies use: append children whose text is a formatted value, find direct children by exact
// (case-sensitive) name, read child texts.
//
// Values are written "%d", "%f" (a float widened to double) and "%s" in the C locale, whatever
// the process locale, with no length limit and no whitespace between elements. Appending costs a
// constant number of DOM operations; a search walks the children once.
//
// On a wrapper without an element searches and reads find nothing; appending throws
// CXmlException (Pointer).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class CXmlDocument;
class CXmlElementList;
namespace pugi
{
class xml_node;
struct xml_node_struct;
} // namespace pugi

class CXmlElement
{
public:
    CXmlElement() = default;
    // An element of the owner's DOM, for the layer's sources (the node type is pugixml's).
    CXmlElement(CXmlDocument* owner, pugi::xml_node node);
    // A new element made by the document. pugixml has no detached nodes, so it is appended to
    // the document node at once: the one place this system puts such an element, the root.
    CXmlElement(CXmlDocument& owner, const std::string& name);

    CXmlElement AppendChild(const std::string& name);
    CXmlElement AppendChildInt(const std::string& name, int32_t value);
    CXmlElement AppendChildFloat(const std::string& name, float value);
    // An empty text gives an element with no text (no text node at all).
    CXmlElement AppendChildText(const std::string& name, std::string_view text);
    // The value as "%f" and one integer attribute per name ("%d"); the spans must be equally long.
    CXmlElement AppendChildFloatWithAttributes(const std::string& name, float value,
                                               std::span<const std::string> attributeNames,
                                               std::span<const int32_t> attributeValues);

    std::optional<CXmlElement> FindChild(const std::string& name) const;
    // Every matching direct child, in document order; no cap on their number.
    CXmlElementList FindChildren(const std::string& name) const;

    // XmlReadChild* on this element's first child: 1 when a child of that name exists (its text
    // read if it has one), 0 otherwise; outputs unchanged where nothing was read.
    int ReadChildInt(const std::string& name, int32_t& value) const;
    int ReadChildFloat(const std::string& name, float& value) const;
    int ReadChildText(const std::string& name, std::string& text) const;
    // Scans this element's own text with "%f": 1 when the element has a first child, else 0.
    int ReadFloat(float& value) const;

    bool HasElement() const { return m_element != nullptr; }
    // The element's DOM node, for the node helpers (XmlNodeHelpers.h).
    pugi::xml_node Node() const;

    CXmlDocument* document = nullptr;

private:
    pugi::xml_node_struct* m_element = nullptr;
};
