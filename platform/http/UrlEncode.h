// Form encoding of the suite's requests, the one rule for both programs and the upload library.
// ASCII letters and digits and "-", "." and "_" stay, a blank becomes "+", every other byte of
// the text's UTF-8 form becomes "%" and two upper-case hexadecimal digits: "a b" gives "a+b",
// "~" gives "%7E", "é" gives "%C3%A9".
#pragma once

#include <string>
#include <string_view>

// The whole text (UTF-8), zero bytes included.
std::string UrlEncodeText(std::string_view text);
// The bytes up to the first zero byte.
std::string UrlEncodeUtf8(const char* bytes);
