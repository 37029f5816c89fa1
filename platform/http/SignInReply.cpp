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

// The form-encoded text with the two hexadecimal digits of each "%" escape in lower case.
std::string LowerCaseEscapes(std::string encoded)
{
    for (size_t at = 0; at < encoded.size(); ++at) {
        if (encoded[at] != '%')
            continue;
        for (size_t i = at + 1; i <= at + 2 && i < encoded.size(); ++i)
            if (encoded[i] >= 'A' && encoded[i] <= 'F')
                encoded[i] = static_cast<char>(encoded[i] - 'A' + 'a');
        at += 2;
    }
    return encoded;
}

// True when the reply holds the form-encoded text with its escapes in upper or in lower case.
bool HoldsEncoded(std::string_view reply, const std::string& encoded)
{
    return reply.find(encoded) != std::string_view::npos ||
           reply.find(LowerCaseEscapes(encoded)) != std::string_view::npos;
}

} // namespace

bool PasswordReplyConfirmsUser(std::string_view reply, const std::string& userName,
                               const std::string& password, const std::string& sentBody)
{
    if (userName.empty() || !HoldsWholeWord(reply, userName))
        return false;
    if (!sentBody.empty() && HoldsEncoded(reply, sentBody))
        return false;
    const std::string field = "password=";
    return reply.find(field + password) == std::string_view::npos &&
           !HoldsEncoded(reply, field + UrlEncodeText(password));
}
