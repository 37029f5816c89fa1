// The counted string of the model file's own records: an int32 byte count n, then n bytes of
// UTF-16LE text. Writers store n = (characters + 1) x 2, the terminating zero included; the text
// is what lies before the first zero unit.
#pragma once

#include <string>
#include <string_view>

class CBinaryReader;
class CBinaryWriter;

// Reads one counted string. A null reader gives an empty text and true. False, with the reader
// where it was and the text empty, when the count is negative or runs past the data. An odd
// count reads its last byte and ignores it.
bool ReadStringFromFile(CBinaryReader* file, std::string& text);
// The same, with a failed read giving an empty text.
std::string ReadStringFromFile(CBinaryReader* file);
// Writes a text in that form: n = (UTF-16 units + 1) x 2, then the units and a zero unit; an empty
// text is the count 2 and one zero unit.
void WriteFileString(CBinaryWriter& file, std::string_view text);
