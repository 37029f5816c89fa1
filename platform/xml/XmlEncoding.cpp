/*
 * Works out the encoding of a document from its first bytes and turns the whole text into UTF-8.
 * DetectXmlEncoding compares fixed byte prefixes first and asks DeclaredEncoding only when they
 * show no UTF-16 or UTF-32. Its result steers XmlBytesToUtf8: a `problem` ends the work, an empty
 * `iconvName` means validate in place, and any other name means convert into a second string.
 */
#include "platform/xml/XmlEncoding.h"

#include "platform/Encoding.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace
{

bool IsXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The encoding pseudo-attribute of a leading XML declaration, as written, when there is one.
std::optional<std::string> DeclaredEncoding(std::string_view bytes)
{
    // The sixth byte must be a blank, or "<?xml-stylesheet" would pass for a declaration.
    if (bytes.substr(0, 5) != "<?xml" || bytes.size() < 6 || !IsXmlSpace(bytes[5]))
        return {};
    size_t end = bytes.find("?>");
    if (end == std::string_view::npos)
        return {};
    std::string_view rest = bytes.substr(5, end - 5);
    size_t i = 0;
    auto skipSpace = [&] {
        while (i < rest.size() && IsXmlSpace(rest[i]))
            ++i;
    };
    // Each round reads one name="value" pair. With version="1.0" encoding="EUC-JP" the first round
    // passes over version and the second returns EUC-JP. Anything malformed, or the end of the
    // text, where the name comes out empty, ends the search with no encoding.
    for (;;) {
        skipSpace();
        size_t nameStart = i;
        while (i < rest.size() && rest[i] != '=' && !IsXmlSpace(rest[i]))
            ++i;
        std::string_view name = rest.substr(nameStart, i - nameStart);
        skipSpace();
        if (name.empty() || i >= rest.size() || rest[i] != '=')
            return {};
        ++i;
        skipSpace();
        if (i >= rest.size() || (rest[i] != '"' && rest[i] != '\''))
            return {};
        size_t close = rest.find(rest[i], i + 1);
        if (close == std::string_view::npos)
            return {};
        std::string_view value = rest.substr(i + 1, close - i - 1);
        i = close + 1;
        if (name == "encoding")
            return std::string(value);
    }
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// XML's EncName: a letter, then letters, digits, '.', '_' and '-'. Nothing else reaches iconv,
// whose names may carry options ("//IGNORE") that would undo the refusal of bad bytes.
bool IsEncodingName(std::string_view name)
{
    if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0])))
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
    });
}

bool IsOneOf(const std::string& name, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return name == n; });
}

} // namespace

XmlSourceEncoding DetectXmlEncoding(std::string_view head)
{
    XmlSourceEncoding result;
    // The prefixes need the sv suffix because some hold zero bytes: as a C string "\0<" would be
    // empty and match every input. A head shorter than the prefix simply compares unequal.
    auto starts = [&](std::string_view prefix) { return head.substr(0, prefix.size()) == prefix; };
    using namespace std::string_view_literals;
    // UTF-32LE has to be tested before UTF-16LE, since FF FE 00 00 also begins with FF FE. The
    // UTF-8 mark does not return at once, because the declaration must still be compared with it.
    if (starts("\xEF\xBB\xBF"sv)) {
        result.bomLength = 3;
    } else if (starts("\xFF\xFE\0\0"sv) || starts("<\0\0\0"sv)) {
        result.name = result.iconvName = "UTF-32LE";
        result.bomLength = starts("\xFF\xFE"sv) ? 4 : 0;
        return result;
    } else if (starts("\0\0\xFE\xFF"sv) || starts("\0\0\0<"sv)) {
        result.name = result.iconvName = "UTF-32BE";
        // Both patterns begin with two zero bytes, so the third decides: FE belongs to a mark of
        // four bytes, while 00 is already text and nothing is dropped.
        result.bomLength = starts("\0\0"sv) && head.size() > 2 && head[2] == '\xFE' ? 4 : 0;
        return result;
    } else if (starts("\xFF\xFE"sv) || starts("<\0"sv)) {
        result.name = result.iconvName = "UTF-16LE";
        result.bomLength = starts("\xFF\xFE"sv) ? 2 : 0;
        return result;
    } else if (starts("\xFE\xFF"sv) || starts("\0<"sv)) {
        result.name = result.iconvName = "UTF-16BE";
        result.bomLength = starts("\xFE\xFF"sv) ? 2 : 0;
        return result;
    }
    const std::optional<std::string> named = DeclaredEncoding(head.substr(result.bomLength));
    if (!named)
        return result;
    const std::string declared = *named;
    const std::string name = Lower(declared);
    if (name == "utf-8" || name == "utf8")
        return result;
    result.name = declared;
    if (!IsEncodingName(declared)) {
        // The first problem found is kept: the later checks run only while it is empty, so no
        // converter is opened for a malformed name.
        result.problem = "the encoding \"" + declared + "\" is not a valid encoding name";
    } else if (IsOneOf(name, {"shift_jis", "shift-jis", "sjis", "x-sjis", "cp932", "windows-31j", "ms_kanji",
                              "csshiftjis"})) {
        result.iconvName = "CP932";
    } else if (IsOneOf(name, {"euc-jp", "eucjp", "x-euc-jp", "cseucpkdfmtjapanese"})) {
        result.iconvName = "EUC-JP-MS";
    } else {
        result.iconvName = declared;
    }
    if (result.problem.empty() && result.bomLength > 0)
        result.problem = "it has a UTF-8 byte order mark but declares the encoding \"" + declared + "\"";
    if (result.problem.empty() && !CUtf8Converter(result.iconvName).IsOpen())
        result.problem = "the encoding \"" + declared + "\" is not supported";
    return result;
}

bool XmlBytesToUtf8(std::string& bytes, std::string& problem)
{
    XmlSourceEncoding encoding = DetectXmlEncoding(bytes);
    if (!encoding.problem.empty()) {
        problem = encoding.problem;
        return false;
    }
    // `body` points into `bytes`, so `bytes` may change only once the check or conversion has
    // succeeded and `body` is no longer needed.
    std::string_view body = std::string_view(bytes).substr(encoding.bomLength);
    if (encoding.iconvName.empty()) {
        if (!IsValidUtf8(body)) {
            problem = "it is not valid " + encoding.name;
            return false;
        }
        bytes.erase(0, encoding.bomLength);
        return true;
    }
    std::string converted;
    if (!ConvertToUtf8(body, encoding.iconvName, converted)) {
        problem = "it is not valid " + encoding.name;
        return false;
    }
    bytes = std::move(converted);
    return true;
}
