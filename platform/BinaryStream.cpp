#include "platform/BinaryStream.h"

#include "platform/AtomicFile.h"
#include "platform/Encoding.h"

void CBinaryWriter::Seek(size_t pos)
{
    if (pos > m_data.size())
        m_data.resize(pos, '\0');
    m_pos = pos;
}

void CBinaryWriter::WriteBytes(const void* data, size_t size)
{
    if (size == 0)
        return;
    if (m_pos == m_data.size()) {
        m_data.append(static_cast<const char*>(data), size);
    } else {
        if (m_pos + size > m_data.size())
            m_data.resize(m_pos + size);
        std::memcpy(m_data.data() + m_pos, data, size);
    }
    m_pos += size;
}

void CBinaryWriter::WriteUtf16(std::string_view text)
{
    WriteBytes(Utf8ToUtf16LeBytes(text));
}

bool CBinaryWriter::SaveToFile(const std::string& path) const
{
    return WriteFileAtomically(path, m_data);
}

bool CBinaryReader::LoadFile(const std::string& path, size_t maxBytes, FileReadResult* why)
{
    std::string bytes;
    const FileReadResult result = ReadWholeFileChecked(path, bytes, maxBytes);
    if (why != nullptr)
        *why = result;
    if (result != FileReadResult::Ok)
        return false;
    m_data = std::move(bytes);
    m_pos = 0;
    return true;
}

bool CBinaryReader::Seek(size_t pos)
{
    if (pos > m_data.size())
        return false;
    m_pos = pos;
    return true;
}

bool CBinaryReader::Skip(size_t count)
{
    if (count > Remaining())
        return false;
    m_pos += count;
    return true;
}

bool CBinaryReader::ReadBytes(void* out, size_t size)
{
    if (size > Remaining())
        return false;
    if (size > 0)
        std::memcpy(out, m_data.data() + m_pos, size);
    m_pos += size;
    return true;
}

bool CBinaryReader::ReadBytes(std::string& out, size_t size)
{
    if (size > Remaining())
        return false;
    out.assign(m_data, m_pos, size);
    m_pos += size;
    return true;
}

bool CBinaryReader::ReadUtf16(std::string& text, size_t units)
{
    if (units > Remaining() / 2)
        return false;
    text = Utf16LeBytesToUtf8(std::string_view(m_data).substr(m_pos, units * 2));
    m_pos += units * 2;
    return true;
}
