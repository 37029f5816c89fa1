/*
 * Stores text as an int32 byte count followed by that many bytes of UTF-16LE, while callers hold
 * UTF-8. The writer counts a closing NUL unit and the reader cuts at the first NUL, so "A" is
 * stored with count 4 and comes back as one character.
 */
#include "model/helpers/CountedString.h"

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
    // A negative count, or one beyond the bytes left, is refused before anything is fetched, and
    // the position returns to the count.
    if (n < 0 || static_cast<size_t>(n) > file->Remaining()) {
        file->Seek(start);
        return false;
    }
    std::string bytes;
    file->ReadBytes(bytes, static_cast<size_t>(n));
    // Halving drops the last byte of an odd count: 5 bytes give 2 units.
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t k = 0; k < units.size(); ++k)
        units[k] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * k]) |
                                         (static_cast<unsigned char>(bytes[2 * k + 1]) << 8));
    size_t end = units.find(u'\0');
    if (end != std::u16string::npos)
        units.resize(end);
    text = Utf16ToUtf8(units);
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
    units.append(2, '\0');
    file.WriteInt32(static_cast<int32_t>(units.size()));
    file.WriteBytes(units);
}
