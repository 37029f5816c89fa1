// Free helpers on any pugixml node, of a CXmlDocument or of a DOM document of the caller's own.
//
// Writers append the element and then a text node holding one line feed to the parent, so every
// element they write ends its own line. Numbers are "%d", "%f" (float widened to double) and
// "%lf" in the C locale, never cut. XmlAddChildText with an empty text appends nothing at all.
// A parent that cannot take children throws CXmlException.
//
// Readers scan `start` and its following siblings for the first element named `name` (exact,
// case-sensitive); text, comments and other nodes never match. They return 1 after a match and 0
// when there is none. The matched element's first child, when it is text, is scanned like
// sscanf (leading blanks skipped, the number ends at the first character that cannot continue
// it, nothing stored when no number begins there); a match without text, or whose first child
// is an element, leaves the output unchanged.
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

void XmlAddChildInt(pugi::xml_node parent, const std::string& name, int32_t value);
void XmlAddChildFloat(pugi::xml_node parent, const std::string& name, float value);
void XmlAddChildDouble(pugi::xml_node parent, const std::string& name, double value);
void XmlAddChildText(pugi::xml_node parent, const std::string& name, std::string_view text);

int XmlReadChildInt(pugi::xml_node start, const std::string& name, int32_t& value);
int XmlReadChildFloat(pugi::xml_node start, const std::string& name, float& value);
int XmlReadChildDouble(pugi::xml_node start, const std::string& name, double& value);
int XmlReadChildText(pugi::xml_node start, const std::string& name, std::string& text);

// An attribute of the same name is replaced. The spans must be equally long.
void XmlSetAttribute(pugi::xml_node element, const std::string& name, const std::string& value);
void XmlSetAttributes(pugi::xml_node element, std::span<const std::string> names,
                      std::span<const std::string> values);
void XmlSetIntAttributes(pugi::xml_node element, std::span<const std::string> names,
                         std::span<const int32_t> values);

class CXmlStreamWriter;

// Saves a DOM document as UTF-8 through a temporary file: each top-level node on its own line,
// nothing indented inside the root, a declaration naming another encoding rewritten to UTF-8.
// Characters that XML 1.0 cannot hold (control characters, U+FFFE, U+FFFF, bytes that are not
// UTF-8) are written as U+FFFD, and the user is told how many. When `streamed` is an element of
// the document, `writeContent` writes the rest of its content, after its DOM children, straight
// to the file; that element is written with a start and an end tag. Throws CXmlException when
// the file cannot be written (the old file then stays).
void XmlSaveDocument(const pugi::xml_document& document, const std::string& path,
                     pugi::xml_node streamed = {},
                     const std::function<void(CXmlStreamWriter&)>& writeContent = {});
