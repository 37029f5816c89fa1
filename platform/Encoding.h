// Text encodings at the edges of the program. Inside, text is UTF-8 in std::string.
// UTF-16LE appears in binary files and shared memory, CP932 (Shift_JIS) in the suite's 8-bit
// files. Conversions use iconv with explicit code pages and never touch the process locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Invalid UTF-8 bytes and unpaired surrogates become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// UTF-16LE bytes (odd trailing byte ignored) to UTF-8, and back.
std::string Utf16LeBytesToUtf8(std::string_view bytes);
std::string Utf8ToUtf16LeBytes(std::string_view text);

// True when every byte is below 0x80: text that reads the same in UTF-8 and CP932.
bool IsAscii(std::string_view text);
// CP932 to UTF-8; undecodable bytes become U+FFFD.
std::string Cp932ToUtf8(std::string_view bytes);
// UTF-8 to CP932; characters with no CP932 form become '?'.
std::string Utf8ToCp932(std::string_view text);

// The text cut to at most `units` UTF-16 units, never between the halves of a surrogate pair.
std::string CutToUtf16Units(std::string_view text, size_t units);
std::u16string_view CutToUtf16Units(std::u16string_view text, size_t units);

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

// Steps over one character at text[i]: false for a byte that begins no well-formed UTF-8
// sequence (i then advances by one and `c` is U+FFFD).
bool NextUtf8CodePoint(std::string_view text, size_t& i, char32_t& c);

// Converts text in an encoding that iconv knows (by its iconv name) to UTF-8, piece by piece, and
// refuses what is not valid in that encoding instead of replacing it. A character cut at the end
// of one piece is completed by the next.
class CUtf8Converter
{
public:
    explicit CUtf8Converter(const std::string& from);
    ~CUtf8Converter();
    CUtf8Converter(const CUtf8Converter&) = delete;
    CUtf8Converter& operator=(const CUtf8Converter&) = delete;

    // False when iconv does not know the encoding.
    bool IsOpen() const;
    // Appends the UTF-8 form of `bytes` to `out`; false at the first byte sequence that is not
    // valid, or, with `last`, when the text ends inside a character.
    bool Convert(std::string_view bytes, std::string& out, bool last);

private:
    void* m_cd;
    std::string m_pending; // the start of a character cut at the end of the previous piece
};

// The whole text through CUtf8Converter: false when the encoding is unknown or the bytes are not
// valid in it.
bool ConvertToUtf8(std::string_view bytes, const std::string& from, std::string& out);

// Decodes a whole text file the way the suite's Unicode text mode reads it: a UTF-8 BOM means
// UTF-8, a UTF-16LE BOM or no BOM means UTF-16LE. The BOM is dropped.
std::string DecodeUnicodeText(std::string_view bytes);
