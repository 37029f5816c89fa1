// The class library's archive: typed little-endian values and its string form over a binary
// stream. Loading past the end of the data, or a damaged string, throws CArchiveException, which
// the readers of archived files catch.
//
// String form: 0xFF, 0xFFFE (UTF-16 follows), then the length in UTF-16 units as one byte when
// below 0xFF, else 0xFF and a 16-bit length when below 0xFFFE, else 0xFF, 0xFFFF and a 32-bit
// length; then the units without terminator. A length without the marker announces 8-bit text
// (read as CP932).
#pragma once

#include "platform/BinaryStream.h"

#include <cstdint>
#include <stdexcept>
#include <string>

class CArchiveException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class CArchive
{
public:
    explicit CArchive(CBinaryWriter& out) : m_out(&out) {}
    explicit CArchive(CBinaryReader& in) : m_in(&in) {}

    bool IsStoring() const { return m_out != nullptr; }
    bool IsLoading() const { return m_in != nullptr; }

    template <typename T> CArchive& operator<<(T value)
    {
        static_assert(std::is_arithmetic_v<T>);
        Writer().Write(value);
        return *this;
    }
    template <typename T> CArchive& operator>>(T& value)
    {
        static_assert(std::is_arithmetic_v<T>);
        if (!Reader().Read(value))
            throw CArchiveException("end of archive data");
        return *this;
    }
    CArchive& operator<<(const std::string& text)
    {
        WriteString(text);
        return *this;
    }
    CArchive& operator<<(const char* text)
    {
        WriteString(text);
        return *this;
    }
    CArchive& operator>>(std::string& text)
    {
        text = ReadString();
        return *this;
    }

    void WriteString(std::string_view text);
    std::string ReadString();
    void Write(const void* data, size_t size) { Writer().WriteBytes(data, size); }
    // Reads exactly size bytes or throws.
    void Read(void* data, size_t size);

    // The next value of type T.
    template <typename T> T Get()
    {
        T value{};
        *this >> value;
        return value;
    }

    // A count stored as int32 that lies within 0..capacity and that the data left can hold at
    // `bytesEach` bytes an item at least; anything else throws CArchiveException(what), so a
    // damaged count never sizes an allocation.
    int32_t ReadCount(int32_t capacity, size_t bytesEach, const char* what);

    // The stream is in memory, so flushing has nothing to push; kept for the call sites' sake.
    void Flush() {}
    size_t GetPosition() const { return m_out ? m_out->Position() : m_in->Position(); }
    void Seek(size_t pos);

    CBinaryWriter& Writer();
    CBinaryReader& Reader();

private:
    CBinaryWriter* m_out = nullptr;
    CBinaryReader* m_in = nullptr;
};
