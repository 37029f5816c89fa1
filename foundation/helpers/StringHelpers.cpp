/*
 * Cuts paths and text lines into the pieces the file readers and writers need. The path functions
 * share one search for the extension's dot, so they agree on what counts as an extension. The line
 * functions measure their limits in UTF-16 units, so they convert from UTF-8, cut, and convert
 * back. Nothing is kept between calls; results go into the return value or the caller's own string
 * or list.
 */
#include "foundation/helpers/StringHelpers.h"

#include "platform/Encoding.h"
#include "platform/Paths.h"

#include <algorithm>

namespace
{

constexpr size_t kMaxLineChars = 1023;

// Position of the extension's dot, or npos when the last path component has none.
size_t FindExtensionDot(std::string_view path)
{
    size_t dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return dot;
    size_t sep = FindLastSeparator(path);
    // A dot before the last separator belongs to a folder: in "a.b/c" the dot is at 1 and the
    // separator at 3, so there is no extension.
    if (sep != std::string_view::npos && sep > dot)
        return std::string_view::npos;
    return dot;
}

} // namespace

std::string RemoveExtension(std::string_view path)
{
    size_t dot = FindExtensionDot(path);
    // An empty result has two causes: no dot at all, or a name such as ".txt" whose dot comes
    // first.
    if (dot == std::string_view::npos)
        return {};
    return std::string(path.substr(0, dot));
}

std::string GetExtension(std::string_view path)
{
    size_t dot = FindExtensionDot(path);
    // Without a dot the folders come back too: "dir/data" gives "dir/data", while "data." gives an
    // empty text.
    if (dot == std::string_view::npos)
        return std::string(path);
    return std::string(path.substr(dot + 1));
}

std::string GetFolderOfPath(std::string_view path)
{
    size_t sep = FindLastSeparator(path);
    if (sep == std::string_view::npos)
        return {};
    return std::string(path.substr(0, sep));
}

std::string InsertSuffixBeforeExtension(std::string_view path, std::string_view suffix)
{
    size_t dot = FindExtensionDot(path);
    std::string out;
    if (dot == std::string_view::npos) {
        out.append(path);
        out.append(suffix);
        return out;
    }
    out.append(path.substr(0, dot));
    out.append(suffix);
    // This piece starts at the dot itself, so the dot is not added separately.
    out.append(path.substr(dot));
    return out;
}

std::string GetTextBeforeTab(std::string_view line)
{
    std::u16string units = Utf8ToUtf16(line);
    // The cut comes before the search, so a tab beyond the limit is not seen and the field ends at
    // the cut.
    std::u16string_view text = CutToUtf16Units(std::u16string_view(units), kMaxLineChars);
    std::u16string field;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == u'\n' || c == u'\t' || c == u'\0') {
            // Only one leading separator is skipped: "\tabc\tx" gives "abc", but "\t\tabc" stops
            // at the second tab and gives an empty field.
            if (i == 0)
                continue;
            break;
        }
        field += c;
    }
    return Utf16ToUtf8(field);
}

void WhitespaceToComma(std::string& text)
{
    // Starts false so that leading blanks stay blanks. A trailing blank does become a comma: "1 "
    // turns into "1,", which SplitCommaFields counts as two fields.
    bool inToken = false;
    for (char& c : text) {
        if (c != ' ' && c != '\t') {
            inToken = true;
        } else if (inToken) {
            c = ',';
            inToken = false;
        }
    }
}

int SplitCommaFields(std::string_view text, std::vector<std::string>& fields)
{
    fields.clear();
    std::u16string units = Utf8ToUtf16(text);
    std::u16string_view rest = units;
    // An empty text still passes through once and gives one empty field. The longer cut applies to
    // a field that ends at a comma, the shorter one to the rest after the last comma.
    while (static_cast<int>(fields.size()) < kMaxCommaFields) {
        size_t comma = rest.find(u',');
        if (comma == std::u16string_view::npos) {
            fields.push_back(Utf16ToUtf8(CutToUtf16Units(rest, kMaxLastCommaFieldChars)));
            break;
        }
        // Only the stored copy is cut; the step past the comma uses the full length, so the tail
        // of a long field never spills into the next one.
        fields.push_back(Utf16ToUtf8(CutToUtf16Units(rest.substr(0, comma), kMaxCommaFieldChars)));
        rest.remove_prefix(comma + 1);
    }
    return static_cast<int>(fields.size());
}

std::string MultiByteToString(std::string_view text)
{
    size_t end = text.find('\0');
    if (end != std::string_view::npos)
        text = text.substr(0, end);
    return Cp932ToUtf8(text);
}

bool InsertUniqueSorted(std::vector<std::string>& list, const std::string& text, size_t capacity)
{
    // Looked up before the capacity test, so a text already in a full list still counts as
    // success.
    if (std::find(list.begin(), list.end(), text) != list.end())
        return true;
    if (list.size() >= capacity)
        return false;
    // UTF-8 byte order differs from UTF-16 unit order above U+FFFF, so compare in UTF-16.
    std::u16string key = Utf8ToUtf16(text);
    // Finds the first entry that sorts after the text; inserting before it keeps the list
    // ascending, which relies on the list being sorted on entry. The bytes decide only when both
    // UTF-16 forms are equal.
    auto pos = std::find_if(list.begin(), list.end(), [&](const std::string& entry) {
        std::u16string e = Utf8ToUtf16(entry);
        return e > key || (e == key && entry > text);
    });
    list.insert(pos, text);
    return true;
}
