/*
 * Converts UTF-8 text to UTF-16LE and writes it after a byte count that includes the terminator.
 */
#include "interchange/metadata/FileString.h"

#include "platform/Encoding.h"

#include <cstdint>

void WriteFileString(CBinaryWriter& file, std::string_view text)
{
    std::string units = Utf8ToUtf16LeBytes(text);
    units.append(2, '\0');
    file.WriteInt32(static_cast<int32_t>(units.size()));
    file.WriteBytes(units);
}
