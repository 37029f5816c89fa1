// Writes a text in the .md3 file's counted form: int32 byte count n = (UTF-16 units + 1) x 2, then
// n bytes of UTF-16LE text ending with a zero unit; an empty text is the count 2 and one zero unit.
// ReadStringFromFile (model/helpers/CountedString.h) reads it.
#pragma once

#include "platform/BinaryStream.h"

#include <string_view>

void WriteFileString(CBinaryWriter& file, std::string_view text);
