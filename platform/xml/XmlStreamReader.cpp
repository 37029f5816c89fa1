#include "platform/xml/XmlStreamReader.h"

#include "platform/AtomicFile.h"
#include "platform/Encoding.h"
#include "platform/Format.h"
#include "platform/xml/XmlEncoding.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <vector>

namespace
{

constexpr size_t kPiece = size_t(1) << 20;
// What a built node and attribute cost beyond their texts, as the DOM keeps them.
constexpr size_t kNodeBytes = 64;
constexpr size_t kAttributeBytes = 40;
// The names of declared entities noted at most, so that declarations cost no more than this.
constexpr size_t kMaxNotedEntityBytes = size_t(1) << 20;

// More held than the handler allows; its text is the reason told.
struct CHeldTooMuch : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// At most `count` characters of the UTF-8 text, and "..." when more follow.
std::string FirstCharacters(std::string_view text, size_t count)
{
    size_t end = 0;
    char32_t c = 0;
    for (size_t n = 0; n < count && end < text.size(); ++n)
        NextUtf8CodePoint(text, end, c);
    return std::string(text.substr(0, end)) + (end < text.size() ? "..." : "");
}

// The part of the file that begins `rest`, after any text, as the user is told it: a tag, a
// comment, ...; empty when `rest` holds no part.
std::string PartAt(std::string_view rest)
{
    rest.remove_prefix(std::min(rest.find_first_of("<&"), rest.size()));
    const auto startsWith = [&](std::string_view head) { return rest.substr(0, head.size()) == head; };
    if (rest.empty())
        return {};
    if (startsWith("<!DOCTYPE"))
        return "a document type declaration (<!DOCTYPE ...>)";
    if (startsWith("<?xml") && rest.size() > 5 && std::strchr(" \t\r\n", rest[5]) != nullptr)
        return "an XML declaration";
    if (startsWith("<!--"))
        return "a comment";
    if (startsWith("<![CDATA["))
        return "a CDATA section";
    if (startsWith("<?"))
        return "a processing instruction";
    if (startsWith("&"))
        return "an entity reference";
    if (startsWith("</"))
        return "an end tag";
    if (startsWith("<")) {
        const size_t end = rest.find_first_of(" \t\r\n/>", 1);
        const std::string name =
            FirstCharacters(rest.substr(1, end == std::string_view::npos ? end : end - 1), 40);
        if (!name.empty() && IsValidUtf8(name))
            return "the tag of the element \"" + name + "\"";
    }
    return "a tag";
}

class CStreamParse
{
public:
    explicit CStreamParse(IXmlStreamHandler& handler) : m_handler(handler) {}

    static xmlSAXHandler Callbacks()
    {
        // No DTD or resolver callback: nothing outside the file can be asked for. Entity
        // declarations are dropped and no entity is known, so a reference to any but the
        // predefined ones refuses the file rather than being replaced or passed over.
        xmlSAXHandler sax;
        std::memset(&sax, 0, sizeof sax);
        sax.initialized = XML_SAX2_MAGIC;
        sax.entityDecl = &EntityDeclaration;
        sax.getEntity = &NoEntity;
        sax.startElementNs = &StartElement;
        sax.endElementNs = &EndElement;
        sax.characters = &Characters;
        sax.ignorableWhitespace = &Characters;
        sax.cdataBlock = &Cdata;
        sax.comment = &Comment;
        sax.processingInstruction = &ProcessingInstruction;
        sax.serror = &Error;
        return sax;
    }

    xmlParserCtxtPtr context = nullptr;
    std::string problem; // a failure of the handler's side (memory), an entity, a part too large
    XmlReadFault fault = XmlReadFault::Other;
    bool stopped = false; // by the handler

private:
    static CStreamParse& Of(void* user) { return *static_cast<CStreamParse*>(user); }

    // The callbacks run inside C code: nothing may be thrown through it. The reason told is in
    // words, never the name of an exception.
    template <typename F> static void Guard(void* user, F f)
    {
        CStreamParse& self = Of(user);
        try {
            f(self);
        } catch (const std::bad_alloc&) {
            self.Fail("there is not enough memory to read it");
        } catch (const CHeldTooMuch& e) {
            self.Fail(e.what());
        } catch (const std::exception&) {
            self.Fail("it cannot be read");
        }
    }
    void Fail(const std::string& why)
    {
        if (problem.empty())
            problem = why;
        xmlStopParser(context);
    }

    // What the reading holds for the handler grows by `bytes`.
    void Hold(size_t bytes)
    {
        m_held += bytes;
        const size_t most = m_handler.MaxHeldBytes();
        if (m_held > most)
            throw CHeldTooMuch(
                "it holds a text or element of more than " +
                (most >= (size_t(1) << 20) ? Sprintf("%zu MB", most >> 20) : Sprintf("%zu bytes", most)) +
                ", larger than a file of its kind has");
    }

    static void StartElement(void* user, const xmlChar* local, const xmlChar* prefix, const xmlChar*,
                             int namespaceCount, const xmlChar** namespaces, int attributeCount, int,
                             const xmlChar** attributes)
    {
        Guard(user, [&](CStreamParse& self) {
            self.Mark();
            self.Open(local, prefix, namespaceCount, namespaces, attributeCount, attributes);
        });
    }
    static void EndElement(void* user, const xmlChar*, const xmlChar*, const xmlChar*)
    {
        Guard(user, [&](CStreamParse& self) {
            self.Mark();
            self.Close();
        });
    }
    static void Characters(void* user, const xmlChar* text, int length)
    {
        Guard(user, [&](CStreamParse& self) {
            self.Mark();
            if (self.m_skipDepth < 0 && !self.stopped) {
                self.Hold(static_cast<size_t>(length));
                self.m_text.append(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
            }
        });
    }
    static void Cdata(void* user, const xmlChar* text, int length)
    {
        Guard(user, [&](CStreamParse& self) {
            self.Other(pugi::node_cdata,
                       std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(length)));
        });
    }
    static void Comment(void* user, const xmlChar* text)
    {
        Guard(user, [&](CStreamParse& self) {
            self.Mark();
            self.Other(pugi::node_comment, reinterpret_cast<const char*>(text));
        });
    }
    static void ProcessingInstruction(void* user, const xmlChar* target, const xmlChar* data)
    {
        Guard(user, [&](CStreamParse& self) {
            self.Mark();
            self.Other(pugi::node_pi, data ? reinterpret_cast<const char*>(data) : "",
                       reinterpret_cast<const char*>(target));
        });
    }
    // A declaration's name is only noted (up to a bound), so that a reference to what the file
    // declares is told as such: the entity itself is never known to the parser.
    static void EntityDeclaration(void* user, const xmlChar* name, int type, const xmlChar*, const xmlChar*,
                                  xmlChar*)
    {
        Guard(user, [&](CStreamParse& self) {
            const std::string_view text = reinterpret_cast<const char*>(name);
            if (self.m_entityNameBytes + text.size() > kMaxNotedEntityBytes)
                return;
            self.m_entityNameBytes += text.size();
            const bool parameter =
                type == XML_INTERNAL_PARAMETER_ENTITY || type == XML_EXTERNAL_PARAMETER_ENTITY;
            (parameter ? self.m_parameterEntities : self.m_entities).emplace(text);
        });
    }
    static xmlEntityPtr NoEntity(void*, const xmlChar*) { return nullptr; }
    // Errors are read from the context at the end and never printed; two are worded here, while
    // the parser still holds what they are about. An unknown entity is only a warning to the
    // parser once the document has a DTD; here it always ends the reading.
    static void Error(void*, xmlErrorPtr error)
    {
        if (error == nullptr)
            return;
        const bool entity =
            error->code == XML_WAR_UNDECLARED_ENTITY || error->code == XML_ERR_UNDECLARED_ENTITY;
        const bool tooLarge =
            error->code == XML_ERR_INTERNAL_ERROR && error->str1 != nullptr &&
            std::strcmp(reinterpret_cast<const char*>(error->str1), "Huge input lookup") == 0;
        xmlParserCtxtPtr context = static_cast<xmlParserCtxtPtr>(error->ctxt);
        if ((!entity && !tooLarge) || context == nullptr || context->_private == nullptr)
            return;
        CStreamParse& self = *static_cast<CStreamParse*>(context->_private);
        try {
            if (self.problem.empty() && entity) {
                self.problem = self.EntityProblem(error);
                self.fault = XmlReadFault::UndefinedEntity;
            } else if (self.problem.empty()) {
                self.problem = "it holds " + self.TooLargePart() + " of more than " +
                               Sprintf("%d MB", XML_MAX_LOOKUP_LIMIT / 1000000) +
                               ", larger than a file of its kind has";
            }
        } catch (const std::bad_alloc&) {
            self.problem = "there is not enough memory to read it";
        }
        xmlStopParser(self.context);
    }

    // Where in the file the parser is, in bytes.
    size_t Position() const
    {
        const xmlParserInputPtr input = context->input;
        return input == nullptr
                   ? 0
                   : static_cast<size_t>(input->consumed) + static_cast<size_t>(input->cur - input->base);
    }
    // Called as the parser hands on what it has read: the stretch since the last call is one part
    // of the file (a tag, a comment, ...), or text. A CDATA section, handed on in pieces, calls
    // nothing, so it stays one stretch with what follows it.
    void Mark()
    {
        const size_t at = Position();
        if (at - m_partStart > m_longestPart) {
            m_longestPart = at - m_partStart;
            m_longestPartStart = m_partStart;
        }
        m_partStart = at;
    }
    // The part the parser found too large to hold: the one after the last it handed on, while it
    // was reading that one; the longest stretch it handed nothing on, once it had read everything.
    std::string TooLargePart()
    {
        const size_t last = m_partStart;
        Mark();
        std::string part = PartAt(Held(last));
        if (part.empty())
            part = PartAt(Held(m_longestPartStart));
        return part.empty() ? "a tag, comment or other part" : part;
    }
    // What the parser still holds of the file from byte `at` on; empty when it holds nothing there.
    std::string_view Held(size_t at) const
    {
        const xmlParserInputPtr input = context->input;
        if (input == nullptr || input->base == nullptr)
            return {};
        const size_t first = static_cast<size_t>(input->consumed);
        const size_t held = static_cast<size_t>(input->end - input->base);
        if (at < first || at - first > held)
            return {};
        return std::string_view(reinterpret_cast<const char*>(input->base) + (at - first),
                                held - (at - first));
    }
    std::string EntityProblem(const xmlError* error) const
    {
        const std::string name = error->str1 ? reinterpret_cast<const char*>(error->str1) : "";
        // The parser words a parameter entity's reference so, and a general one otherwise.
        const bool parameter =
            error->message != nullptr && std::strncmp(error->message, "PEReference", 11) == 0;
        if ((parameter ? m_parameterEntities : m_entities).count(name) == 0)
            return "it refers to an entity that is not defined: " + FirstCharacters(name, 40);
        return "it declares an entity (<!ENTITY " + std::string(parameter ? "% " : "") +
               FirstCharacters(name, 40) + " ...>); entities are not read";
    }

    void Open(const xmlChar* local, const xmlChar* prefix, int namespaceCount, const xmlChar** namespaces,
              int attributeCount, const xmlChar** attributes)
    {
        FlushText();
        ++m_depth;
        if (m_skipDepth >= 0 || stopped)
            return;
        QualifiedName(prefix, local);
        if (m_buildDepth < 0) {
            pugi::xml_node into;
            XmlStreamChoice choice = m_handler.StartElement(m_name, m_depth, into);
            if (choice == XmlStreamChoice::Stop) {
                stopped = true;
                xmlStopParser(context);
                return;
            }
            if (choice == XmlStreamChoice::Skip)
                m_skipDepth = m_depth;
            if (choice != XmlStreamChoice::Build)
                return;
            m_buildDepth = m_depth;
            m_built = into;
        }
        Hold(kNodeBytes + m_name.size());
        m_built = m_built.append_child(m_name.c_str());
        if (!m_built)
            throw std::bad_alloc();
        for (int n = 0; n < namespaceCount; ++n) {
            QualifiedName(namespaces[2 * n] ? reinterpret_cast<const xmlChar*>("xmlns") : nullptr,
                          namespaces[2 * n] ? namespaces[2 * n] : reinterpret_cast<const xmlChar*>("xmlns"));
            Attribute(m_name, reinterpret_cast<const char*>(namespaces[2 * n + 1]));
        }
        for (int n = 0; n < attributeCount; ++n) {
            const xmlChar** a = attributes + 5 * n; // local name, prefix, URI, value, value end
            QualifiedName(a[1], a[0]);
            // Without entity substitution the parser hands an '&' of a value on as "&#38;".
            std::string_view raw(reinterpret_cast<const char*>(a[3]), static_cast<size_t>(a[4] - a[3]));
            std::string value;
            for (size_t i = 0; i < raw.size();) {
                const bool ampersand = raw.compare(i, 5, "&#38;") == 0;
                value += ampersand ? '&' : raw[i];
                i += ampersand ? 5 : 1;
            }
            Attribute(m_name, value.c_str());
        }
    }

    // "prefix:local", or "local" without a prefix, into m_name.
    void QualifiedName(const xmlChar* prefix, const xmlChar* local)
    {
        m_name.clear();
        if (prefix != nullptr) {
            m_name += reinterpret_cast<const char*>(prefix);
            m_name += ':';
        }
        m_name += reinterpret_cast<const char*>(local);
    }

    void Attribute(const std::string& name, const char* value)
    {
        Hold(kAttributeBytes + name.size() + std::strlen(value));
        if (!m_built.append_attribute(name.c_str()).set_value(value))
            throw std::bad_alloc();
    }

    void Close()
    {
        FlushText();
        const int depth = m_depth--;
        if (stopped)
            return;
        if (m_skipDepth >= 0) {
            if (depth == m_skipDepth)
                m_skipDepth = -1;
            return;
        }
        if (m_buildDepth >= 0) {
            m_built = m_built.parent();
            if (depth == m_buildDepth)
                m_buildDepth = -1;
            return;
        }
        m_handler.EndElement(depth);
    }

    void Other(pugi::xml_node_type type, std::string_view value, const char* name = nullptr)
    {
        FlushText();
        if (m_skipDepth >= 0 || m_depth < 0 || stopped)
            return;
        if (m_buildDepth >= 0) {
            Hold(kNodeBytes + value.size() + (name ? std::strlen(name) : 0));
            pugi::xml_node node = m_built.append_child(type);
            if (!node || (name && !node.set_name(name)) || !node.set_value(value.data(), value.size()))
                throw std::bad_alloc();
        } else if (type == pugi::node_cdata) {
            m_handler.Text(value, m_depth);
        } else {
            m_handler.OtherNode(m_depth);
        }
    }

    void FlushText()
    {
        if (m_text.empty())
            return;
        const bool blank = m_text.find_first_not_of(" \t\r\n") == std::string::npos;
        // Built text stays held with its node; other text is given up once handed on.
        bool built = false;
        if (!blank && m_depth >= 0 && m_skipDepth < 0) {
            if (m_buildDepth >= 0) {
                Hold(kNodeBytes);
                pugi::xml_node node = m_built.append_child(pugi::node_pcdata);
                if (!node || !node.set_value(m_text.data(), m_text.size()))
                    throw std::bad_alloc();
                built = true;
            } else {
                m_handler.Text(m_text, m_depth);
            }
        }
        if (!built)
            m_held -= m_text.size();
        m_text.clear();
    }

    IXmlStreamHandler& m_handler;
    int m_depth = -1;      // of the innermost open element
    int m_skipDepth = -1;  // of the element being skipped
    int m_buildDepth = -1; // of the element being built
    size_t m_held = 0;     // gathered text and built nodes

    // The names of the entities the file declares, and the bytes they take.
    std::set<std::string> m_entities, m_parameterEntities;
    size_t m_entityNameBytes = 0;
    // Where the parser was when it last handed something on, and the longest stretch between two
    // such times.
    size_t m_partStart = 0;
    size_t m_longestPart = 0, m_longestPartStart = 0;
    pugi::xml_node m_built;
    std::string m_name;
    std::string m_text;
};

struct CContextFree {
    void operator()(xmlParserCtxtPtr context) const
    {
        // The parser may have made a document of its own for what a DTD declares.
        if (context->myDoc != nullptr)
            xmlFreeDoc(context->myDoc);
        xmlFreeParserCtxt(context);
    }
};

struct CFileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::string ParserProblem(xmlParserCtxtPtr context)
{
    const xmlError* error = xmlCtxtGetLastError(context);
    if (error == nullptr || error->message == nullptr)
        return "it is not well-formed XML";
    std::string message = error->message;
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return message + " (line " + std::to_string(error->line) + ")";
}

} // namespace

bool XmlReadStream(const std::string& path, IXmlStreamHandler& handler, std::string& problem,
                   XmlReadFault* fault)
{
    XmlReadFault ignored;
    XmlReadFault& kind = fault != nullptr ? *fault : ignored;
    kind = XmlReadFault::None;
    static std::once_flag initialised;
    std::call_once(initialised, [] { xmlInitParser(); });

    FileReadResult opened = FileReadResult::Ok;
    std::unique_ptr<std::FILE, CFileClose> file(OpenRegularFileStream(path, opened));
    if (!file) {
        problem = opened == FileReadResult::NotAFile ? "it is not a regular file" : "the file cannot be read";
        kind = XmlReadFault::File;
        return false;
    }
    std::vector<char> piece(kPiece);
    size_t got = std::fread(piece.data(), 1, piece.size(), file.get());
    const XmlSourceEncoding encoding = DetectXmlEncoding(std::string_view(piece.data(), got));
    if (!encoding.problem.empty()) {
        problem = encoding.problem;
        kind = XmlReadFault::Encoding;
        return false;
    }
    std::unique_ptr<CUtf8Converter> converter;
    if (!encoding.iconvName.empty())
        converter = std::make_unique<CUtf8Converter>(encoding.iconvName);

    CStreamParse parse(handler);
    xmlSAXHandler sax = CStreamParse::Callbacks();
    std::unique_ptr<xmlParserCtxt, CContextFree> context(
        xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr));
    if (!context) {
        problem = "out of memory";
        kind = XmlReadFault::Other;
        return false;
    }
    // What reaches the parser is UTF-8 whatever the declaration says; no DTD is loaded, no
    // entity substituted, nothing fetched.
    xmlCtxtUseOptions(context.get(), XML_PARSE_NONET | XML_PARSE_IGNORE_ENC);
    // Our own object as the callbacks' data, not the context: with the context there, the parser
    // would look entities up in the document it keeps of the DTD's declarations, and substitute.
    context->_private = &parse;
    context->userData = &parse;
    parse.context = context.get();

    std::string converted;
    size_t skip = encoding.bomLength;
    bool ok = true;
    for (;;) {
        const bool last = got < piece.size() && (std::feof(file.get()) || std::ferror(file.get()));
        if (std::ferror(file.get())) {
            problem = "the file cannot be read";
            kind = XmlReadFault::File;
            return false;
        }
        std::string_view bytes(piece.data() + skip, got - skip);
        skip = 0;
        if (converter) {
            converted.clear();
            if (!converter->Convert(bytes, converted, last)) {
                problem = "it is not valid " + encoding.name;
                kind = XmlReadFault::Encoding;
                return false;
            }
            bytes = converted;
        }
        const int parsed =
            xmlParseChunk(context.get(), bytes.data(), static_cast<int>(bytes.size()), last ? 1 : 0);
        if (parse.stopped && parse.problem.empty())
            return true;
        if (parsed != 0 || !parse.problem.empty()) {
            ok = false;
            break;
        }
        if (last)
            break;
        got = std::fread(piece.data(), 1, piece.size(), file.get());
    }
    if (!parse.problem.empty()) {
        problem = parse.problem;
        kind = parse.fault;
        return false;
    }
    if (!ok || !context->wellFormed) {
        problem = ParserProblem(context.get());
        kind = XmlReadFault::Other;
        return false;
    }
    return true;
}
