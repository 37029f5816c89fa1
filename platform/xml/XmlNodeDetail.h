// Internal to the XML layer: the node operations its wrappers and helpers share.
#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace xmldetail
{

// Appends a new element; throws CXmlException when the parent is empty, takes no children or
// the DOM runs out of memory.
pugi::xml_node AppendElement(pugi::xml_node parent, const std::string& name);
// Appends a text node (also an empty one).
void AppendText(pugi::xml_node parent, std::string_view text);
// Sets or replaces an attribute.
void SetAttribute(pugi::xml_node element, const std::string& name, const std::string& value);

inline bool IsElementNamed(pugi::xml_node node, const std::string& name)
{
    return node.type() == pugi::node_element && name == node.name();
}

// The text value of the node's first child, or nullptr when it has none or it is not text.
inline const char* FirstChildText(pugi::xml_node node)
{
    pugi::xml_node child = node.first_child();
    if (child.type() != pugi::node_pcdata && child.type() != pugi::node_cdata)
        return nullptr;
    return child.value();
}

} // namespace xmldetail
