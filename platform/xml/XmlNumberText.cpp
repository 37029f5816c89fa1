#include "platform/xml/XmlNumberText.h"

#include "platform/Format.h"

#include <charconv>
#include <cstring>

char* XmlFormatInt(char* out, int32_t value)
{
    return std::to_chars(out, out + kXmlNumberChars, value).ptr;
}

char* XmlFormatFixed(char* out, double value)
{
    static_assert(kXmlNumberChars >= 309 + 2 + 6, "room for the \"%f\" of -1.8e308");
    return FormatFixed(out, value);
}

char* XmlFormatFixedFloat(char* out, float value)
{
    // A float is m * 2^e with m below 2^24, so |value| * 10^6 = m * 15625 * 2^(e + 6) is an
    // integer shifted by a power of two: rounded to an integer exactly (ties to even, as printf
    // rounds) it gives the six decimals. Values of 2^44 and above go the general way.
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const uint32_t field = (bits >> 23) & 0xFF;
    if (field == 0xFF || field >= 127 + 44)
        return XmlFormatFixed(out, value);
    const uint64_t mantissa = field == 0 ? bits & 0x7FFFFF : (bits & 0x7FFFFF) | 0x800000;
    const int shift = (field == 0 ? -149 : static_cast<int>(field) - 150) + 6;
    const uint64_t scaled = mantissa * 15625; // below 2^38
    uint64_t millionths;
    if (shift >= 0) {
        millionths = scaled << shift; // below 2^64 for values below 2^44
    } else if (-shift >= 40) {
        millionths = 0; // below half a millionth, never exactly half (15625 is odd)
    } else {
        const int right = -shift;
        millionths = scaled >> right;
        const uint64_t rest = scaled & ((uint64_t(1) << right) - 1);
        const uint64_t half = uint64_t(1) << (right - 1);
        if (rest > half || (rest == half && (millionths & 1)))
            ++millionths;
    }
    if (bits >> 31)
        *out++ = '-';
    out = std::to_chars(out, out + 24, millionths / 1000000).ptr;
    *out++ = '.';
    uint64_t decimals = millionths % 1000000;
    for (int d = 5; d >= 0; --d) {
        out[d] = static_cast<char>('0' + decimals % 10);
        decimals /= 10;
    }
    return out + 6;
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
    size_t pos = 0;
    return ScanField(text, pos, value);
}
