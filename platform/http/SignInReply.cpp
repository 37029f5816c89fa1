#include "platform/http/SignInReply.h"

#include "platform/http/UrlEncode.h"

namespace
{

// ASCII letters, digits and "_" make words; anything else (blanks, marks, tags, non-ASCII text
// such as a honorific after the name) parts them.
bool IsWordByte(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// An occurrence of `word` that no word byte continues on either side where the word itself
// begins or ends with one.
bool HoldsWholeWord(std::string_view text, std::string_view word)
{
    if (word.empty())
        return false;
    for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
        const size_t end = at + word.size();
        const bool startFree = at == 0 || !IsWordByte(word.front()) || !IsWordByte(text[at - 1]);
        const bool endFree = end == text.size() || !IsWordByte(word.back()) || !IsWordByte(text[end]);
        if (startFree && endFree)
            return true;
    }
    return false;
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The text in the one form-encoded spelling that UrlEncodeText writes: the digits of every "%"
// escape in upper case and a blank as "+" (never "%20"). Two spellings of the same form then
// read the same.
std::string CanonicalEncoding(std::string_view text)
{
    std::string canonical;
    canonical.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '%' || at + 2 >= text.size() || !IsHexDigit(text[at + 1]) || !IsHexDigit(text[at + 2])) {
            canonical += text[at];
            continue;
        }
        auto upper = [](char c) { return c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c; };
        const char high = upper(text[at + 1]), low = upper(text[at + 2]);
        if (high == '2' && low == '0') {
            canonical += '+';
        } else {
            canonical += '%';
            canonical += high;
            canonical += low;
        }
        at += 2;
    }
    return canonical;
}

} // namespace

bool PasswordReplyConfirmsUser(std::string_view reply, const std::string& userName,
                               const std::string& password, const std::string& sentBody)
{
    if (userName.empty() || !HoldsWholeWord(reply, userName))
        return false;
    const std::string field = "password=";
    if (reply.find(field + password) != std::string_view::npos)
        return false;
    // An echo may spell the form otherwise than it was sent: both are compared in one spelling.
    const std::string echo = CanonicalEncoding(reply);
    if (!sentBody.empty() && echo.find(CanonicalEncoding(sentBody)) != std::string::npos)
        return false;
    return echo.find(CanonicalEncoding(field + UrlEncodeText(password))) == std::string::npos;
}
