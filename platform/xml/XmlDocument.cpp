#include "platform/xml/XmlDocument.h"

#include "platform/AtomicFile.h"
#include "platform/Encoding.h"
#include "platform/xml/XmlElement.h"
#include "platform/xml/XmlException.h"
#include "platform/xml/XmlNodeHelpers.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace
{

void Trace(const char* line)
{
    std::fputs(line, stdout);
}

// The value of encoding="..." in a leading XML declaration of 8-bit text, lower-cased; empty
// when there is none.
std::string DeclaredEncoding(std::string_view bytes)
{
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    if (bytes.substr(0, 5) != "<?xml")
        return {};
    size_t end = bytes.find("?>");
    if (end == std::string_view::npos)
        return {};
    std::string_view declaration = bytes.substr(0, end);
    size_t at = declaration.find("encoding");
    if (at == std::string_view::npos)
        return {};
    at = declaration.find_first_of("\"'", at);
    if (at == std::string_view::npos)
        return {};
    size_t close = declaration.find(declaration[at], at + 1);
    if (close == std::string_view::npos)
        return {};
    std::string name(declaration.substr(at + 1, close - at - 1));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

bool IsShiftJisName(const std::string& name)
{
    static const char* const names[] = {"shift_jis", "shift-jis",   "sjis",     "x-sjis",
                                        "cp932",     "windows-31j", "ms_kanji", "csshiftjis"};
    return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return name == n; });
}

constexpr unsigned kParseOptions =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi;

} // namespace

CXmlDocument::CXmlDocument()
{
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    if (declaration.empty() || !declaration.append_attribute("version").set_value("1.0")) {
        Trace("Error\n");
        return;
    }
    Trace("Create header\n");
}

CXmlDocument::CXmlDocument(const std::string& path)
{
    if (!ReadWholeFile(path, m_buffer)) {
        m_buffer.clear();
        m_loadError = "the file cannot be read";
    } else {
        Parse(true);
    }
    Trace("Loaded a file\n");
}

void CXmlDocument::LoadString(std::string_view text)
{
    document.reset();
    m_buffer.assign(text);
    Parse(false);
    Trace("Loaded strings\n");
}

void CXmlDocument::Parse(bool fromFile)
{
    pugi::xml_encoding encoding = fromFile ? pugi::encoding_auto : pugi::encoding_utf8;
    if (fromFile && IsShiftJisName(DeclaredEncoding(m_buffer))) {
        m_buffer = Cp932ToUtf8(m_buffer);
        encoding = pugi::encoding_utf8;
    }
    pugi::xml_parse_result result =
        document.load_buffer_inplace(m_buffer.data(), m_buffer.size(), kParseOptions, encoding);
    if (result) {
        m_loadError.clear();
        return;
    }
    // A failed parse keeps what came before the fault; a document that did not load has nothing.
    document.reset();
    m_buffer.clear();
    m_loadError = std::string(result.description()) + " at byte " + std::to_string(result.offset);
}

void CXmlDocument::AppendComment(const std::string& text)
{
    pugi::xml_node comment = document.append_child(pugi::node_comment);
    if (comment.empty() || !comment.set_value(text.c_str()))
        throw CXmlException(XmlErrorCode::OutOfMemory, "cannot create a comment");
}

CXmlElement CXmlDocument::GetRootElement()
{
    pugi::xml_node root = document.document_element();
    if (root.empty())
        Trace("Could not get route element. Probably no file.\n");
    return CXmlElement(this, root);
}

void CXmlDocument::Save(const std::string& path) const
{
    XmlSaveDocument(document, path);
}
