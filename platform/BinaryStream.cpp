/*
 * Builds binary data in a buffer that is either the whole result or a window onto a file behind a
 * sink, and reads such data back from memory. When streaming, a flush empties the window and moves
 * m_bufStart to m_pos. A sink failure sets m_failed for good while positions keep advancing, so
 * callers learn of it from Finish. The reader keeps m_pos within its block, which its bounds
 * checks depend on.
 */
#include "platform/BinaryStream.h"

#include "platform/AtomicFile.h"
#include "platform/Encoding.h"

#include <new>

CBinaryWriter::CBinaryWriter(CAtomicFileWriter& sink, size_t bufferBytes)
    : m_sink(&sink), m_capacity(std::max<size_t>(bufferBytes, 1))
{
    m_data.reserve(m_capacity);
}

bool CBinaryWriter::Flush()
{
    // A seek back inside the buffer leaves m_pos short of the buffered end. With m_bufStart 100,
    // 50 bytes buffered and m_pos 120, the write ends at 150 and the sink must then move back to
    // 120.
    size_t filePos = m_bufStart;
    if (!m_data.empty()) {
        if (!m_failed && !m_sink->Write(m_data))
            m_failed = true;
        filePos += m_data.size();
        m_end = std::max(m_end, filePos);
        m_data.clear();
    }
    if (m_pos != filePos && !m_failed && !m_sink->Seek(m_pos))
        m_failed = true;
    m_bufStart = m_pos;
    return !m_failed;
}

bool CBinaryWriter::Finish()
{
    return m_sink != nullptr && Flush();
}

void CBinaryWriter::Seek(size_t pos)
{
    if (m_sink != nullptr) {
        if (pos >= m_bufStart && pos <= m_bufStart + m_data.size()) {
            m_pos = pos;
            return;
        }
        Flush();
        // The flush has brought m_end up to date, so a target beyond it starts at the file's end
        // and the loop below fills the gap.
        m_pos = std::min(pos, m_end);
        if (!m_failed && !m_sink->Seek(m_pos))
            m_failed = true;
        m_bufStart = m_pos;
        // Past the end pads with zeros, as in memory.
        const std::string zeros(std::min(pos - m_pos, m_capacity), '\0');
        while (m_pos < pos)
            WriteBytes(zeros.data(), std::min(pos - m_pos, zeros.size()));
        return;
    }
    if (pos > m_data.size())
        m_data.resize(pos, '\0');
    m_pos = pos;
}

void CBinaryWriter::WriteBytes(const void* data, size_t size)
{
    if (size == 0)
        return;
    // In memory m_bufStart stays 0, so `at` is the position itself.
    if (m_sink != nullptr && m_pos - m_bufStart + size > m_capacity) {
        // With a capacity of 8 and 6 bytes buffered, 4 more would make 10, so the 6 go out first
        // and the 4 start a new buffer.
        Flush();
        if (size >= m_capacity) {
            // A whole array goes to the file in one call rather than through the buffer.
            if (!m_failed && !m_sink->Write(data, size))
                m_failed = true;
            m_pos += size;
            m_bufStart = m_pos;
            m_end = std::max(m_end, m_pos);
            return;
        }
    }
    const size_t at = m_pos - m_bufStart;
    if (at == m_data.size()) {
        m_data.append(static_cast<const char*>(data), size);
    } else {
        if (at + size > m_data.size())
            m_data.resize(at + size);
        std::memcpy(m_data.data() + at, data, size);
    }
    m_pos += size;
}

bool CBinaryWriter::SaveToFile(const std::string& path) const
{
    if (m_sink != nullptr)
        return false;
    return WriteFileAtomically(path, m_data);
}

CBinaryReader::CBinaryReader(std::string_view bytes)
{
    if (!m_data.Resize(bytes.size()))
        throw std::bad_alloc();
    if (!bytes.empty())
        std::memcpy(m_data.Data(), bytes.data(), bytes.size());
}

bool CBinaryReader::LoadFile(const std::string& path, size_t maxBytes, FileReadResult* why)
{
    CByteBlock bytes;
    const FileReadResult result = ReadWholeFileChecked(path, bytes, maxBytes);
    if (why != nullptr)
        *why = result;
    if (result != FileReadResult::Ok)
        return false;
    // Replaced after a successful read, so a failed load keeps the earlier bytes and position.
    m_data = std::move(bytes);
    m_pos = 0;
    return true;
}

bool CBinaryReader::Seek(size_t pos)
{
    if (pos > m_data.Size())
        return false;
    m_pos = pos;
    return true;
}

bool CBinaryReader::Skip(size_t count)
{
    // Comparing with what remains, rather than adding to m_pos, keeps a huge count from wrapping
    // round.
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
        std::memcpy(out, m_data.Data() + m_pos, size);
    m_pos += size;
    return true;
}

bool CBinaryReader::ReadBytes(std::string& out, size_t size)
{
    if (size > Remaining())
        return false;
    out.assign(m_data.Data() + m_pos, size);
    m_pos += size;
    return true;
}

bool CBinaryReader::ReadUtf16(std::string& text, size_t units)
{
    // Halving what remains avoids overflow in units * 2: with 5 bytes left, 2 units fit and 3 are
    // refused.
    if (units > Remaining() / 2)
        return false;
    text = Utf16LeBytesToUtf8(View().substr(m_pos, units * 2));
    m_pos += units * 2;
    return true;
}
