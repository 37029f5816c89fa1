// One XML document of the XML layer, over a pugixml DOM document.
//
// A new document holds just the declaration (version 1.0, no encoding: it is saved as UTF-8).
// Loading never throws and never fetches anything: a file or text that does not parse leaves a
// document without a root element (GetRootElement then says so on standard output), and
// LoadError() tells why. Files declared in Shift_JIS/CP932 are converted to UTF-8 before
// parsing; a DOCTYPE is skipped, so no external DTD or entity is ever read.
//
// Element wrappers and lists hold a plain pointer to their document and must not outlive it.
#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>

class CXmlElement;

class CXmlDocument
{
public:
    CXmlDocument();
    explicit CXmlDocument(const std::string& path);
    CXmlDocument(const CXmlDocument&) = delete;
    CXmlDocument& operator=(const CXmlDocument&) = delete;

    // Replaces the whole content, declaration included, by the parsed UTF-8 text. A declared
    // encoding is ignored: the text is already decoded.
    void LoadString(std::string_view text);
    // Appended to the document node, after what is there (callers add it before the root).
    void AppendComment(const std::string& text);
    // The wrapper's element is empty when the document has no root element.
    CXmlElement GetRootElement();

    // Writes the document as UTF-8 through a temporary file that replaces `path` only when
    // complete; throws CXmlException (WriteFault) and keeps the old file otherwise.
    void Save(const std::string& path) const;

    // Empty after a successful load (and for a new document), else the reason it failed.
    const std::string& LoadError() const { return m_loadError; }

    pugi::xml_document document;

private:
    void Parse(bool fromFile);

    // Parsing is done in place: the DOM's texts point into this buffer.
    std::string m_buffer;
    std::string m_loadError;
};
