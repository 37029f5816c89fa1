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

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The byte at text[at] of a form-encoded text, "+" a blank and "%" with two hexadecimal digits
// the byte they give (in either case); `at` moves past what was read.
char DecodedByte(std::string_view text, size_t& at)
{
    const char c = text[at++];
    if (c == '+')
        return ' ';
    if (c == '%' && at + 2 <= text.size()) {
        const int high = HexValue(text[at]), low = HexValue(text[at + 1]);
        if (high >= 0 && low >= 0) {
            at += 2;
            return static_cast<char>(high * 16 + low);
        }
    }
    return c;
}

// True when the text from `at`, read as form-encoded, begins with `value`.
bool DecodesToStartWith(std::string_view text, size_t at, std::string_view value)
{
    for (char expected : value)
        if (at >= text.size() || DecodedByte(text, at) != expected)
            return false;
    return true;
}

// The text in the one form-encoded spelling that UrlEncodeText writes: the digits of every "%"
// escape in upper case and a blank as "+" (never "%20"). Two spellings of the same form then
// read the same.
std::string CanonicalEncoding(std::string_view text)
{
    std::string canonical;
    canonical.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '%' || at + 2 >= text.size() || HexValue(text[at + 1]) < 0 ||
            HexValue(text[at + 2]) < 0) {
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
    // The field's value as it was typed, or in any form-encoded spelling of it: every escape,
    // of a letter too, and "+" decoded before the comparison.
    constexpr std::string_view field = "password=";
    for (size_t at = reply.find(field); at != std::string_view::npos; at = reply.find(field, at + 1)) {
        const size_t value = at + field.size();
        if (reply.substr(value).starts_with(password) || DecodesToStartWith(reply, value, password))
            return false;
    }
    // An echo of the whole body may spell the form otherwise than it was sent: both are compared
    // in one spelling.
    return sentBody.empty() ||
           CanonicalEncoding(reply).find(CanonicalEncoding(sentBody)) == std::string::npos;
}
