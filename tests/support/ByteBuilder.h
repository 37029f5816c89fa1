// Builds expected file bytes by hand, apart from the code under test, so that a layout test pins
// the bytes themselves rather than what our own writer happens to produce.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

class CByteBuilder
{
public:
    CByteBuilder& I32(int32_t v) { return Raw(&v, 4); }
    CByteBuilder& F32(float v) { return Raw(&v, 4); }
    CByteBuilder& F64(double v) { return Raw(&v, 8); }
    CByteBuilder& U8(uint8_t v) { return Raw(&v, 1); }
    CByteBuilder& U16(uint16_t v) { return Raw(&v, 2); }
    CByteBuilder& U32(uint32_t v) { return Raw(&v, 4); }
    CByteBuilder& Units(std::u16string_view text)
    {
        for (char16_t c : text)
            U16(static_cast<uint16_t>(c));
        return *this;
    }
    // The .md3 counted string: byte count with terminator, UTF-16LE units, zero unit.
    CByteBuilder& Counted(std::u16string_view text)
    {
        I32(static_cast<int32_t>((text.size() + 1) * 2));
        return Units(text).U16(0);
    }
    // The archive's UTF-16 string form, for lengths below 0xFF.
    CByteBuilder& Archived(std::u16string_view text)
    {
        U8(0xFF).U16(0xFFFE);
        if (text.size() < 0xFF)
            U8(static_cast<uint8_t>(text.size()));
        else
            U8(0xFF).U16(static_cast<uint16_t>(text.size()));
        return Units(text);
    }
    CByteBuilder& Raw(const void* data, size_t size)
    {
        m_bytes.append(static_cast<const char*>(data), size);
        return *this;
    }
    CByteBuilder& Append(std::string_view bytes)
    {
        m_bytes.append(bytes);
        return *this;
    }
    const std::string& Bytes() const { return m_bytes; }
    size_t Size() const { return m_bytes.size(); }

private:
    std::string m_bytes;
};
