// One XML document of the XML layer, over a pugixml DOM document that only the layer's sources
// see: Dom() hands it to the node helpers (XmlNodeHelpers.h), which name its type.
//
// A new document holds just the declaration (version 1.0, no encoding: it is saved as UTF-8).
// Loading never throws and never fetches anything: a file or text that does not parse leaves a
// document without a root element (GetRootElement then says so on standard output), and
// LoadError() tells why. A file is read in the encoding its bytes or declaration give
// (XmlEncoding.h) and refused when its bytes are not valid in it; a DOCTYPE is skipped, so no
// external DTD or entity is ever read.
//
// Element wrappers and lists hold a plain pointer to their document and must not outlive it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class CXmlElement;
class CXmlStreamWriter;
namespace pugi
{
class xml_document;
}

class CXmlDocument
{
public:
    CXmlDocument();
    explicit CXmlDocument(const std::string& path);
    ~CXmlDocument();
    CXmlDocument(const CXmlDocument&) = delete;
    CXmlDocument& operator=(const CXmlDocument&) = delete;

    // Replaces the whole content, declaration included, by the parsed UTF-8 text (refused when
    // it is not valid UTF-8). A declared encoding is ignored: the text is already decoded.
    void LoadString(std::string_view text);
    // Appended to the document node, after what is there (callers add it before the root).
    void AppendComment(const std::string& text);
    // The wrapper's element is empty when the document has no root element.
    CXmlElement GetRootElement();

    // XmlSaveDocument (XmlNodeHelpers.h) of this document; the second form streams the rest of
    // the content of `streamed` through `writeContent`.
    void Save(const std::string& path) const;
    void Save(const std::string& path, const CXmlElement& streamed,
              const std::function<void(CXmlStreamWriter&)>& writeContent) const;

    // Empty after a successful load (and for a new document), else the reason it failed.
    const std::string& LoadError() const { return m_loadError; }

    pugi::xml_document& Dom() { return *m_document; }
    const pugi::xml_document& Dom() const { return *m_document; }

private:
    void Parse(bool fromFile);

    std::unique_ptr<pugi::xml_document> m_document;

    // Parsing is done in place: the DOM's texts point into this buffer.
    std::string m_buffer;
    std::string m_loadError;
};
