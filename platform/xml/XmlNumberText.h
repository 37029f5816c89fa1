// The number texts of the XML layer, as the C library writes and scans them in the C locale,
// whatever the process locale: "%d" of a 32-bit integer, "%f" of a double (so of a float widened
// to double, and "%lf"), and the "%f" scan of a text into a float. Every XML writer and reader of
// the system uses these, the streamed cells of a model as well as the DOM helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Room for the longest text (the "%f" of -1.8e308: 309 digits, sign, point and 6 decimals).
inline constexpr size_t kXmlNumberChars = 320;

// Write the text at `out` (no terminator) and return its end.
char* XmlFormatInt(char* out, int32_t value);
char* XmlFormatFixed(char* out, double value);
// The same text as XmlFormatFixed of the float widened to double, several times faster: the
// cells of a model are written with it.
char* XmlFormatFixedFloat(char* out, float value);

std::string XmlIntText(int32_t value);
std::string XmlFixedText(double value);

// The same as Sscanf(text, "%f", &value) == 1 (leading blanks skipped, the longest number prefix
// taken, `value` untouched when none begins there), and fast on the plain decimal texts that
// this system writes.
bool XmlScanFloat(std::string_view text, float& value);
