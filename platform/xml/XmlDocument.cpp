/*
 * Loads, builds and saves one XML document through pugixml. Both ways of loading fill m_buffer and
 * meet in Parse, which leaves either a full DOM and an empty error or an empty DOM and a reason.
 * The DOM points into that buffer, so the two must change together.
 */
#include "platform/xml/XmlDocument.h"

#include "platform/AtomicFile.h"
#include "platform/Encoding.h"
#include "platform/StdoutTrace.h"
#include "platform/xml/XmlElement.h"
#include "platform/xml/XmlEncoding.h"
#include "platform/xml/XmlException.h"
#include "platform/xml/XmlNodeHelpers.h"

#include <pugixml.hpp>

namespace
{

void Trace(const char* line)
{
    StdoutTrace(line);
}

// pugixml's defaults drop the declaration, comments and processing instructions; these flags keep
// them, so that loading and saving does not lose them.
constexpr unsigned kParseOptions =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi;

} // namespace

CXmlDocument::CXmlDocument() : m_document(std::make_unique<pugi::xml_document>())
{
    pugi::xml_node declaration = m_document->append_child(pugi::node_declaration);
    if (declaration.empty() || !declaration.append_attribute("version").set_value("1.0")) {
        Trace("Error\n");
        return;
    }
    Trace("Create header\n");
}

CXmlDocument::CXmlDocument(const std::string& path) : m_document(std::make_unique<pugi::xml_document>())
{
    // A failed read does not throw: the object is still built, with an empty DOM and the reason in
    // LoadError().
    if (!ReadWholeFile(path, m_buffer)) {
        m_buffer.clear();
        m_loadError = "the file cannot be read";
    } else {
        Parse(true);
    }
    Trace("Loaded a file\n");
}

CXmlDocument::~CXmlDocument() = default;

void CXmlDocument::LoadString(std::string_view text)
{
    // Goes before the assignment, because the old nodes point into the buffer that is about to be
    // overwritten.
    m_document->reset();
    m_buffer.assign(text);
    Parse(false);
    Trace("Loaded strings\n");
}

void CXmlDocument::Parse(bool fromFile)
{
    std::string problem;
    // File bytes are brought to UTF-8 in the buffer itself, while text is only checked. The check
    // gives no reason of its own, hence the default wording below.
    if (fromFile ? !XmlBytesToUtf8(m_buffer, problem) : !IsValidUtf8(m_buffer)) {
        m_document->reset();
        m_buffer.clear();
        m_loadError = problem.empty() ? "it is not valid UTF-8" : problem;
        return;
    }
    // The encoding is fixed so that pugixml does not guess it. From here on the buffer may not be
    // changed or resized while the DOM is in use.
    pugi::xml_parse_result result =
        m_document->load_buffer_inplace(m_buffer.data(), m_buffer.size(), kParseOptions, pugi::encoding_utf8);
    if (result) {
        m_loadError.clear();
        return;
    }
    // A failed parse keeps what came before the fault; a document that did not load has nothing.
    m_document->reset();
    m_buffer.clear();
    // The offset counts bytes of the UTF-8 buffer, which can differ from the position in a file of
    // another encoding.
    m_loadError = std::string(result.description()) + " at byte " + std::to_string(result.offset);
}

void CXmlDocument::AppendComment(const std::string& text)
{
    pugi::xml_node comment = m_document->append_child(pugi::node_comment);
    // pugixml reports a failed allocation with an empty node or false, which becomes an exception
    // here.
    if (comment.empty() || !comment.set_value(text.c_str()))
        throw CXmlException(XmlErrorCode::OutOfMemory, "cannot create a comment");
}

CXmlElement CXmlDocument::GetRootElement()
{
    // Finds the first element child, passing over the declaration and comments before it.
    pugi::xml_node root = m_document->document_element();
    if (root.empty())
        Trace("Could not get route element. Probably no file.\n");
    return CXmlElement(this, root);
}

void CXmlDocument::Save(const std::string& path) const
{
    XmlSaveDocument(*m_document, path);
}

void CXmlDocument::Save(const std::string& path, const CXmlElement& streamed,
                        const std::function<void(CXmlStreamWriter&)>& writeContent) const
{
    XmlSaveDocument(*m_document, path, streamed.Node(), writeContent);
}
