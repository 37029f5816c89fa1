#include "platform/xml/XmlNumberText.h"

#include "platform/Format.h"

#include <charconv>
#include <cmath>
#include <cstring>

char* XmlFormatInt(char* out, int32_t value)
{
    return std::to_chars(out, out + kXmlNumberChars, value).ptr;
}

char* XmlFormatFixed(char* out, double value)
{
    // to_chars gives the exact decimal expansion rounded as printf rounds it; only the spelling
    // of infinities and NaNs is left to the C library.
    if (!std::isfinite(value)) {
        std::string text = Sprintf("%f", value);
        std::memcpy(out, text.data(), text.size());
        return out + text.size();
    }
    return std::to_chars(out, out + kXmlNumberChars, value, std::chars_format::fixed, 6).ptr;
}

std::string XmlIntText(int32_t value)
{
    char buffer[kXmlNumberChars];
    return std::string(buffer, XmlFormatInt(buffer, value));
}

std::string XmlFixedText(double value)
{
    char buffer[kXmlNumberChars];
    return std::string(buffer, XmlFormatFixed(buffer, value));
}

bool XmlScanFloat(std::string_view text, float& value)
{
    // The fast road takes [blanks][-]digits[.digits][e[sign]digits] followed by the end or by a
    // character that cannot continue a number, where from_chars and scanf agree (both round
    // correctly). Anything else (a '+', hexadecimal, inf, nan, out of range) goes to the C
    // library itself.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    const char* begin = text.data() + i;
    const char* end = text.data() + text.size();
    const char* digit = begin < end && *begin == '-' ? begin + 1 : begin;
    if (digit < end && *digit >= '0' && *digit <= '9') {
        float scanned;
        auto [stop, error] = std::from_chars(begin, end, scanned, std::chars_format::general);
        if (error == std::errc() && (stop == end || !std::strchr("0123456789.eEpPxX+-", *stop))) {
            value = scanned;
            return true;
        }
    }
    float scanned;
    if (Sscanf(text, "%f", &scanned) != 1)
        return false;
    value = scanned;
    return true;
}
