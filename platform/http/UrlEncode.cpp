/*
 * Form-encodes text byte by byte without looking at characters, so the result is plain ASCII
 * whatever the input holds.
 */
#include "platform/http/UrlEncode.h"

#include <cstring>

std::string UrlEncodeText(std::string_view text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Three output bytes for one input byte is the worst case, so the string does not grow again.
    out.reserve(text.size() * 3);
    // Unsigned, so that bytes from 0x80 up give a table index of 0 to 15: 0xC3 becomes "C" and
    // "3".
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

// Null counts as empty text.
std::string UrlEncodeUtf8(const char* bytes)
{
    return bytes == nullptr ? std::string() : UrlEncodeText(std::string_view(bytes, std::strlen(bytes)));
}
