// Little-endian binary data: a writer that grows a buffer in memory or streams to a file being
// saved (with seek either way, so an index written earlier can be patched), and a reader over
// bytes that never reads past their end.
#pragma once

#include "platform/ByteBlock.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

class CAtomicFileWriter;
enum class FileReadResult;

static_assert(std::endian::native == std::endian::little, "the suite's files are little-endian");

class CBinaryWriter
{
public:
    CBinaryWriter() = default;
    // Streams into `sink` through a buffer of `bufferBytes`, so that a large file is never held
    // whole in memory; larger blocks go straight through. The bytes are the same as the in-memory
    // form's. Finish() pushes what is buffered; the sink's Commit() then makes the file. Bytes(),
    // TakeBytes() and SaveToFile() belong to the in-memory form.
    explicit CBinaryWriter(CAtomicFileWriter& sink, size_t bufferBytes = size_t(1) << 20);

    size_t Position() const { return m_pos; }
    size_t Size() const { return m_sink ? std::max(m_end, m_bufStart + m_data.size()) : m_data.size(); }
    // Room for `bytes` in all, so that a large file is built without regrowing its buffer.
    void Reserve(size_t bytes)
    {
        if (m_sink == nullptr)
            m_data.reserve(bytes);
    }
    // Moves the write position; seeking past the end pads with zeros.
    void Seek(size_t pos);
    void WriteBytes(const void* data, size_t size);
    void WriteBytes(std::string_view bytes) { WriteBytes(bytes.data(), bytes.size()); }
    template <typename T> void Write(T value)
    {
        static_assert(std::is_arithmetic_v<T>);
        WriteBytes(&value, sizeof value);
    }
    void WriteInt32(int32_t v) { Write(v); }
    void WriteFloat(float v) { Write(v); }
    void WriteDouble(double v) { Write(v); }
    template <typename T> void WriteArray(const T* values, size_t count)
    {
        static_assert(std::is_arithmetic_v<T>);
        WriteBytes(values, count * sizeof(T));
    }
    const std::string& Bytes() const { return m_data; }
    std::string TakeBytes() { return std::move(m_data); }
    // Writes the buffer through a temporary file; false keeps the old file.
    bool SaveToFile(const std::string& path) const;
    // The streaming form: pushes the buffer to the sink; false once any write to it failed.
    bool Finish();

private:
    bool Flush();

    std::string m_data; // the whole file, or (streaming) the bytes from m_bufStart on
    size_t m_pos = 0;
    CAtomicFileWriter* m_sink = nullptr;
    size_t m_bufStart = 0; // streaming: where m_data goes in the file
    size_t m_end = 0;      // streaming: the bytes already in the file
    size_t m_capacity = 0;
    bool m_failed = false;
};

class CBinaryReader
{
public:
    CBinaryReader() = default;
    explicit CBinaryReader(std::string_view bytes);
    static constexpr size_t kMaxFileBytes = size_t(1) << 32;
    // False when the file cannot be read (or is larger than maxBytes); `why` says which.
    bool LoadFile(const std::string& path, size_t maxBytes = kMaxFileBytes, FileReadResult* why = nullptr);

    size_t Position() const { return m_pos; }
    size_t Size() const { return m_data.Size(); }
    size_t Remaining() const { return m_data.Size() - m_pos; }
    bool AtEnd() const { return m_pos >= m_data.Size(); }
    // False (position unchanged) when pos lies past the end.
    bool Seek(size_t pos);
    bool Skip(size_t count);
    // Each read is all or nothing: on a short read it returns false and consumes nothing.
    bool ReadBytes(void* out, size_t size);
    bool ReadBytes(std::string& out, size_t size);
    template <typename T> bool Read(T& value)
    {
        static_assert(std::is_arithmetic_v<T>);
        return ReadBytes(&value, sizeof value);
    }
    bool ReadInt32(int32_t& v) { return Read(v); }
    bool ReadFloat(float& v) { return Read(v); }
    bool ReadDouble(double& v) { return Read(v); }
    template <typename T> bool ReadArray(T* values, size_t count)
    {
        static_assert(std::is_arithmetic_v<T>);
        if (count > Remaining() / sizeof(T))
            return false;
        return ReadBytes(values, count * sizeof(T));
    }
    // `units` UTF-16LE units as UTF-8.
    bool ReadUtf16(std::string& text, size_t units);
    std::string_view View() const { return m_data.View(); }

private:
    CByteBlock m_data;
    size_t m_pos = 0;
};
