// Archive strings and counted strings read from arbitrary bytes: every read either yields
// well-formed UTF-8 and moves forward, or fails and leaves the position where it was.
#include "foundation/helpers/CountedString.h"
#include "platform/Archive.h"
#include "platform/Encoding.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        CBinaryReader reader(bytes);
        CArchive archive(reader);
        for (;;) {
            size_t before = reader.Position();
            try {
                std::string text = archive.ReadString();
                if (!IsValidUtf8(text))
                    __builtin_trap();
                if (reader.Position() <= before)
                    __builtin_trap();
            } catch (const CArchiveException&) {
                if (reader.Position() != before)
                    __builtin_trap();
                break;
            }
        }
    }
    {
        CBinaryReader reader(bytes);
        std::string text;
        for (;;) {
            size_t before = reader.Position();
            if (!ReadStringFromFile(&reader, text)) {
                if (reader.Position() != before || !text.empty())
                    __builtin_trap();
                break;
            }
            if (!IsValidUtf8(text) || reader.Position() < before + 4)
                __builtin_trap();
        }
    }
    return 0;
}
