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

// CP932 to UTF-8; undecodable bytes become U+FFFD.
std::string Cp932ToUtf8(std::string_view bytes);
// UTF-8 to CP932; characters with no CP932 form become '?'.
std::string Utf8ToCp932(std::string_view text);

// The text cut to at most `units` UTF-16 units, never between the halves of a surrogate pair.
std::string CutToUtf16Units(std::string_view text, size_t units);
std::u16string_view CutToUtf16Units(std::u16string_view text, size_t units);

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

// Decodes a whole text file the way the suite's Unicode text mode reads it: a UTF-8 BOM means
// UTF-8, a UTF-16LE BOM or no BOM means UTF-16LE. The BOM is dropped.
std::string DecodeUnicodeText(std::string_view bytes);
