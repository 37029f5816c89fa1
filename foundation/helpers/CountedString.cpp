/*
 * Converts between UTF-8 texts in memory and the length-prefixed UTF-16LE strings of the model
 * file.
 */
#include "foundation/helpers/CountedString.h"

#include "platform/BinaryStream.h"
#include "platform/Encoding.h"

bool ReadStringFromFile(CBinaryReader* file, std::string& text)
{
    text.clear();
    if (file == nullptr)
        return true;
    size_t start = file->Position();
    int32_t n = 0;
    if (!file->ReadInt32(n))
        return false;
    // Checked before reading, so a damaged count never reaches ReadBytes; the seek gives back the
    // four count bytes already consumed.
    if (n < 0 || static_cast<size_t>(n) > file->Remaining()) {
        file->Seek(start);
        return false;
    }
    std::string bytes;
    file->ReadBytes(bytes, static_cast<size_t>(n));
    // A zero unit is the only one that gives a zero byte in UTF-8.
    text = Utf16LeBytesToUtf8(bytes);
    if (size_t end = text.find('\0'); end != std::string::npos)
        text.resize(end);
    return true;
}

std::string ReadStringFromFile(CBinaryReader* file)
{
    std::string text;
    ReadStringFromFile(file, text);
    return text;
}

void WriteFileString(CBinaryWriter& file, std::string_view text)
{
    std::string units = Utf8ToUtf16LeBytes(text);
    // Added before the size is taken, so "ab" is written with the count 6.
    units.append(2, '\0');
    file.WriteInt32(static_cast<int32_t>(units.size()));
    file.WriteBytes(units);
}
