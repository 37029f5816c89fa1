/*
 * Converts text between UTF-8, UTF-16 and the encodings iconv offers. UTF-8 input is decoded one
 * code point at a time by a single strict decoder, which the UTF-16 conversions, the validity
 * check and the stepping function share. Most conversions substitute a replacement for bad input
 * and carry on, while the piecewise converter stops and reports it. That converter carries an
 * unfinished character from one call to the next, so its pieces must arrive in order and the final
 * call must set `last`.
 */
#include "platform/Encoding.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>

namespace
{

// The leading byte carries the top bits and the rest take six bits apiece: U+20AC becomes E2 82
// AC. The caller must rule out surrogates and values above U+10FFFF, as nothing here checks for
// them.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at text[i], advancing i; malformed sequences give U+FFFD and advance by one.
char32_t NextUtf8(std::string_view text, size_t& i)
{
    auto b = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char c0 = b(i);
    if (c0 < 0x80) {
        ++i;
        return c0;
    }
    // C0 and C1 could begin nothing but overlong forms of ASCII, and F5 upwards would exceed
    // U+10FFFF, so they count as malformed, like a stray continuation byte.
    int len = (c0 >= 0xC2 && c0 <= 0xDF)   ? 2
              : (c0 >= 0xE0 && c0 <= 0xEF) ? 3
              : (c0 >= 0xF0 && c0 <= 0xF4) ? 4
                                           : 0;
    if (len == 0 || i + len > text.size()) {
        ++i;
        return kReplacement;
    }
    // Strips the length marker from the first byte: for a length of 3 the mask is 0x0F, so E2
    // leaves 2.
    char32_t c = c0 & (0xFF >> (len + 1));
    for (int k = 1; k < len; ++k) {
        unsigned char ck = b(i + k);
        if ((ck & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        c = (c << 6) | (ck & 0x3F);
    }
    // Two-byte overlong forms were already excluded by starting at C2. E0 80 80 gets this far and
    // decodes to 0, which is below 0x800 and so refused.
    bool overlong = (len == 3 && c < 0x800) || (len == 4 && c < 0x10000);
    if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += len;
    return c;
}

// Calls put with each UTF-16 unit of the UTF-8 text, malformed sequences as U+FFFD.
template <typename Put> void ForEachUtf16Unit(std::string_view text, Put put)
{
    size_t i = 0;
    while (i < text.size()) {
        char32_t c = NextUtf8(text, i);
        if (c >= 0x10000) {
            // Splits the 20 bits left after the subtraction into two halves: U+1F600 leaves
            // 0xF600, giving D83D and then DE00.
            c -= 0x10000;
            put(static_cast<char16_t>(0xD800 + (c >> 10)));
            put(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            put(static_cast<char16_t>(c));
        }
    }
}

// Runs one iconv conversion over the whole input. Undecodable input is replaced by `bad` in the
// output's own encoding and skipped by one byte.
std::string IconvAll(const char* to, const char* from, std::string_view in, std::string_view bad)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    std::string out;
    out.reserve(in.size() * 2);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buf[4096];
    while (srcLeft > 0) {
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        // Appended before the result is examined, because iconv may have converted good characters
        // ahead of the one it stopped at.
        out.append(buf, static_cast<size_t>(dst - buf));
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL (a cut sequence at the end): replace one byte and go on.
            out.append(bad);
            ++src;
            --srcLeft;
            // Returns the descriptor to its initial state, so the bad bytes don't affect how the
            // following ones are decoded.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    // A call without input writes out whatever iconv still holds back once the source is used up.
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(buf, static_cast<size_t>(dst - buf));
    iconv_close(cd);
    return out;
}

} // namespace

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    ForEachUtf16Unit(text, [&](char16_t unit) { out += unit; });
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Rejoins the halves: D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600. A
            // half without its partner falls to the next branch.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::string Utf16LeBytesToUtf8(std::string_view bytes)
{
    std::u16string units(bytes.size() / 2, u'\0');
    // The casts to unsigned char matter: a negative char would sign-extend and overwrite the other
    // half of the unit.
    for (size_t k = 0; k < units.size(); ++k)
        units[k] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * k]) |
                                         (static_cast<unsigned char>(bytes[2 * k + 1]) << 8));
    return Utf16ToUtf8(units);
}

std::string Utf8ToUtf16LeBytes(std::string_view text)
{
    // Each unit comes from at least one byte of the text, so twice its size holds them all.
    std::string out(text.size() * 2, '\0');
    // Names and labels are nearly always ASCII, and archives write many of them.
    if (IsAscii(text)) {
        // The high bytes are already zero from the fill, so "A" becomes 41 00 by setting the low
        // byte alone.
        for (size_t i = 0; i < text.size(); ++i)
            out[2 * i] = text[i];
        return out;
    }
    size_t n = 0;
    ForEachUtf16Unit(text, [&](char16_t unit) {
        out[n++] = static_cast<char>(unit & 0xFF);
        out[n++] = static_cast<char>(unit >> 8);
    });
    // Multi-byte characters need less than the room set aside: C3 A9 reserves four bytes but fills
    // two, E9 00.
    out.resize(n);
    return out;
}

bool IsAscii(std::string_view text)
{
    // Eight bytes a time: the 8-bit file forms pass whole files and traces through here.
    constexpr uint64_t kHighBits = 0x8080808080808080u;
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t word;
        // Copying into a word avoids an unaligned read, and the mask tests the top bit of all
        // eight bytes whatever their order.
        std::memcpy(&word, text.data() + i, 8);
        if ((word & kHighBits) != 0)
            return false;
    }
    for (; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    return true;
}

std::string Cp932ToUtf8(std::string_view bytes)
{
    if (IsAscii(bytes))
        return std::string(bytes);
    return IconvAll("UTF-8", "CP932", bytes, "\xEF\xBF\xBD");
}

std::string Utf8ToCp932(std::string_view text)
{
    if (IsAscii(text))
        return std::string(text);
    // Go through UTF-16 so that a character without a CP932 form is replaced whole, not per byte.
    std::string out;
    std::u16string units = Utf8ToUtf16(text);
    iconv_t cd = iconv_open("CP932", "UTF-16LE");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    for (size_t i = 0; i < units.size(); ++i) {
        char16_t pair[2] = {units[i], 0};
        size_t n = 1;
        // Both halves go to iconv in one call, so a character outside the 16-bit range yields one
        // '?' rather than two. Utf8ToUtf16 writes surrogates in pairs, so the next unit is the
        // matching low half.
        if (units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size()) {
            pair[1] = units[++i];
            n = 2;
        }
        char* src = reinterpret_cast<char*>(pair);
        size_t srcLeft = n * 2;
        char buf[16];
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) {
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            out += '?';
        } else {
            out.append(buf, static_cast<size_t>(dst - buf));
        }
    }
    iconv_close(cd);
    return out;
}

std::string CutToUtf16Units(std::string_view text, size_t units)
{
    if (text.size() <= units) // a UTF-8 text has at least as many bytes as UTF-16 units
        return std::string(text);
    std::u16string wide = Utf8ToUtf16(text);
    // The byte count can exceed the limit when the unit count doesn't: three 3-byte characters are
    // 9 bytes but 3 units, and fit a limit of 5.
    if (wide.size() <= units)
        return std::string(text);
    // A text that is really cut is rebuilt from UTF-16, so malformed bytes in it come back as
    // U+FFFD, while the returns above keep them as they were.
    return Utf16ToUtf8(CutToUtf16Units(std::u16string_view(wide), units));
}

std::u16string_view CutToUtf16Units(std::u16string_view text, size_t units)
{
    if (text.size() <= units)
        return text;
    // Ending on a high surrogate would split a pair. Cutting "a" followed by D83D DE00 to 2 units
    // therefore gives 1.
    if (units > 0 && text[units - 1] >= 0xD800 && text[units - 1] <= 0xDBFF)
        --units;
    return text.substr(0, units);
}

bool NextUtf8CodePoint(std::string_view text, size_t& i, char32_t& c)
{
    size_t before = i;
    c = NextUtf8(text, i);
    // A genuine U+FFFD in the text is valid and advances i by three, whereas an error gives the
    // same value but advances by one. `i` must be below the text's size on entry.
    return c != kReplacement || (i - before == 3 && text.substr(before, 3) == "\xEF\xBF\xBD");
}

bool IsValidUtf8(std::string_view bytes)
{
    size_t i = 0;
    char32_t c;
    while (i < bytes.size())
        if (!NextUtf8CodePoint(bytes, i, c))
            return false;
    return true;
}

CUtf8Converter::CUtf8Converter(const std::string& from) : m_cd(iconv_open("UTF-8", from.c_str())) {}

CUtf8Converter::~CUtf8Converter()
{
    if (IsOpen())
        iconv_close(static_cast<iconv_t>(m_cd));
}

bool CUtf8Converter::IsOpen() const
{
    return m_cd != reinterpret_cast<void*>(-1);
}

bool CUtf8Converter::Convert(std::string_view bytes, std::string& out, bool last)
{
    if (!IsOpen())
        return false;
    iconv_t cd = static_cast<iconv_t>(m_cd);
    std::string joined;
    if (!m_pending.empty()) {
        // `bytes` is pointed at `joined`, which has to outlive the loop below. This also lets an
        // empty final piece expose a character that was never completed.
        joined = m_pending + std::string(bytes);
        bytes = joined;
        m_pending.clear();
    }
    char* src = const_cast<char*>(bytes.data());
    size_t srcLeft = bytes.size();
    char buf[65536];
    while (srcLeft > 0) {
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf, static_cast<size_t>(dst - buf));
        if (r != static_cast<size_t>(-1))
            continue;
        if (errno == E2BIG)
            continue;
        if (errno == EINVAL && !last) {
            // Keeps the unfinished tail for the next call. In UTF-16LE, a piece ending in 41
            // stores that byte, and a next piece starting with 00 completes "A".
            m_pending.assign(src, srcLeft);
            return true;
        }
        // What was converted before the bad sequence has already been appended to `out`.
        return false; // EILSEQ, or EINVAL at the end of the text
    }
    if (last) {
        // A stateful encoding (ISO-2022-JP) may still owe its return to the initial state.
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        if (iconv(cd, nullptr, nullptr, &dst, &dstLeft) == static_cast<size_t>(-1))
            return false;
        out.append(buf, static_cast<size_t>(dst - buf));
    }
    return true;
}

bool ConvertToUtf8(std::string_view bytes, const std::string& from, std::string& out)
{
    CUtf8Converter converter(from);
    // Converting into a separate string leaves `out` untouched on failure.
    std::string converted;
    converted.reserve(bytes.size() + bytes.size() / 2);
    if (!converter.Convert(bytes, converted, true))
        return false;
    out = std::move(converted);
    return true;
}

std::string DecodeUnicodeText(std::string_view bytes)
{
    // The UTF-8 branch passes its bytes on unchecked, while the UTF-16 branches replace unpaired
    // surrogates.
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return std::string(bytes.substr(3));
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE")
        return Utf16LeBytesToUtf8(bytes.substr(2));
    return Utf16LeBytesToUtf8(bytes);
}
