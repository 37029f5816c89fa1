// Saving a DOM document: XmlSaveDocument and the streamed writer it hands out.
#include "platform/xml/XmlNodeHelpers.h"

#include "platform/AtomicFile.h"
#include "platform/Encoding.h"
#include "platform/Format.h"
#include "platform/UserInteraction.h"
#include "platform/WriteTarget.h"
#include "platform/xml/XmlException.h"
#include "platform/xml/XmlStreamWriter.h"

#include <string>
#include <vector>

CXmlStreamWriter::CXmlStreamWriter(CAtomicFileWriter& file) : m_file(file), m_buffer(new char[kBufferSize]) {}

CXmlStreamWriter::~CXmlStreamWriter() = default;

bool CXmlStreamWriter::Drain(std::string_view* large)
{
    if (!m_failed && m_used > 0 && !m_file.Write(m_buffer.get(), m_used))
        m_failed = true;
    m_used = 0;
    if (large != nullptr && large->size() > kBufferSize) {
        if (!m_failed && !m_file.Write(*large))
            m_failed = true;
        *large = {};
    }
    return !m_failed;
}

bool CXmlStreamWriter::Flush()
{
    return Drain(nullptr);
}

namespace
{

bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Counts the characters that XML 1.0 cannot hold (control characters, U+FFFE, U+FFFF) and the
// bytes that begin no UTF-8 character; with `clean`, writes the text with each of them replaced
// by U+FFFD there.
size_t ReplaceNonXml(std::string_view text, std::string* clean)
{
    size_t replaced = 0;
    size_t i = 0;
    while (i < text.size()) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        size_t start = i;
        char32_t c;
        if (b >= 0x20 && b < 0x80)
            ++i;
        else if (!NextUtf8CodePoint(text, i, c) || !IsXmlChar(c)) {
            ++replaced;
            if (clean != nullptr)
                clean->append("\xEF\xBF\xBD");
            continue;
        }
        if (clean != nullptr)
            clean->append(text.substr(start, i - start));
    }
    return replaced;
}

// Every node below `root` in document order.
template <typename Visit> void ForEachNode(pugi::xml_node root, Visit visit)
{
    pugi::xml_node node = root.first_child();
    while (node) {
        visit(node);
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && node != root && !node.next_sibling())
            node = node.parent();
        if (!node || node == root)
            break;
        node = node.next_sibling();
    }
}

// The texts XML cannot hold in the document's values and attribute values, replaced when `fix`.
size_t ReplaceNonXmlInDocument(pugi::xml_node document, bool fix)
{
    size_t replaced = 0;
    std::string clean;
    auto check = [&](const char* value, auto set) {
        clean.clear();
        size_t n = ReplaceNonXml(value, fix ? &clean : nullptr);
        if (n > 0 && fix)
            set(clean.c_str());
        replaced += n;
    };
    ForEachNode(document, [&](pugi::xml_node node) {
        if (*node.value())
            check(node.value(), [&](const char* v) { node.set_value(v); });
        for (pugi::xml_attribute attribute : node.attributes())
            check(attribute.value(), [&](const char* v) { attribute.set_value(v); });
    });
    return replaced;
}

// The child indices that lead from the document to `node`, and back.
std::vector<size_t> PathOf(pugi::xml_node node)
{
    std::vector<size_t> path;
    for (; node.parent(); node = node.parent()) {
        size_t index = 0;
        for (pugi::xml_node n = node.previous_sibling(); n; n = n.previous_sibling())
            ++index;
        path.insert(path.begin(), index);
    }
    return path;
}

pugi::xml_node NodeAt(pugi::xml_node document, const std::vector<size_t>& path)
{
    pugi::xml_node node = document;
    for (size_t index : path) {
        node = node.first_child();
        for (size_t n = 0; n < index; ++n)
            node = node.next_sibling();
    }
    return node;
}

bool IsAncestorOrSelf(pugi::xml_node node, pugi::xml_node of)
{
    for (; of; of = of.parent())
        if (of == node)
            return true;
    return false;
}

class CStreamAdapter : public pugi::xml_writer
{
public:
    explicit CStreamAdapter(CXmlStreamWriter& out) : m_out(out) {}
    void write(const void* data, size_t size) override
    {
        m_out.Markup(std::string_view(static_cast<const char*>(data), size));
    }

private:
    CXmlStreamWriter& m_out;
};

class CStringAdapter : public pugi::xml_writer
{
public:
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
    std::string text;
};

// As pugixml prints the node, except that the elements leading to `streamed` are opened and
// closed here, so that the streamed content goes in after the streamed element's DOM children.
void PrintNode(pugi::xml_node node, CXmlStreamWriter& out, pugi::xml_node streamed,
               const std::function<void(CXmlStreamWriter&)>& writeContent)
{
    CStreamAdapter adapter(out);
    if (!streamed || !IsAncestorOrSelf(node, streamed)) {
        node.print(adapter, "", pugi::format_raw, pugi::encoding_utf8);
        return;
    }
    // pugixml's own start tag, escaping included: the tag of a childless copy, "<name .../>".
    pugi::xml_document shallow;
    pugi::xml_node tag = shallow.append_child(node.name());
    for (pugi::xml_attribute attribute : node.attributes())
        tag.append_copy(attribute);
    CStringAdapter start;
    tag.print(start, "", pugi::format_raw, pugi::encoding_utf8);
    start.text.resize(start.text.size() - 2);
    out.Markup(start.text);
    out.Markup(">");
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        PrintNode(child, out, streamed, writeContent);
    if (node == streamed)
        writeContent(out);
    out.Markup("</");
    out.Markup(node.name());
    out.Markup(">");
}

} // namespace

void XmlSaveDocument(const pugi::xml_document& document, const std::string& path, pugi::xml_node streamed,
                     const std::function<void(CXmlStreamWriter&)>& writeContent)
{
    // Characters that XML 1.0 cannot hold (not even as references) would make the file
    // unreadable to every conforming parser: they are replaced in a copy, and the user told.
    const pugi::xml_document* source = &document;
    pugi::xml_document copy;
    const size_t replaced = ReplaceNonXmlInDocument(document, false);
    if (replaced > 0) {
        std::vector<size_t> streamedPath = streamed ? PathOf(streamed) : std::vector<size_t>();
        copy.reset(document);
        ReplaceNonXmlInDocument(copy, true);
        if (streamed)
            streamed = NodeAt(copy, streamedPath);
        source = &copy;
    }
    if (!writeContent)
        streamed = pugi::xml_node();

    CWriteProblemNote why;
    CAtomicFileWriter file(path);
    if (!file.IsOpen())
        throw CXmlException(XmlErrorCode::WriteFault, "cannot create " + why.PathAndReason(path));
    CXmlStreamWriter out(file);
    CStreamAdapter adapter(out);
    // Each top-level node on its own line; nothing is indented inside the root. A loaded
    // document's declaration may name another encoding: the file is UTF-8 whatever it says.
    for (pugi::xml_node node = source->first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_declaration && node.attribute("encoding")) {
            pugi::xml_document declarationCopy;
            pugi::xml_node declaration = declarationCopy.append_copy(node);
            declaration.attribute("encoding").set_value("UTF-8");
            declaration.print(adapter, "", pugi::format_raw, pugi::encoding_utf8);
        } else {
            PrintNode(node, out, streamed, writeContent);
        }
        out.Markup("\r\n");
    }
    if (!out.Flush() || !file.Commit())
        throw CXmlException(XmlErrorCode::WriteFault, "cannot write " + why.PathAndReason(path));
    if (replaced > 0)
        UI().Message(Sprintf("%zu characters that an XML file cannot hold were written as U+FFFD "
                             "(\xEF\xBF\xBD) in \"%s\".",
                             replaced, path.c_str()));
}
