#include "platform/TextFile.h"

#include "platform/AtomicFile.h"
#include "platform/Encoding.h"
#include "platform/Format.h"

#include <cstdarg>

CTextWriter::CTextWriter() = default;

CTextWriter::CTextWriter(const std::string& path, TextEncoding encoding) { Open(path, encoding); }

CTextWriter::~CTextWriter() = default;

bool CTextWriter::Open(const std::string& path, TextEncoding encoding)
{
    m_file = std::make_unique<CAtomicFileWriter>(path);
    m_encoding = encoding;
    m_pending.clear();
    m_lastWasCr = false;
    if (!m_file->IsOpen())
        m_file.reset();
    return IsOpen();
}

bool CTextWriter::IsOpen() const { return m_file != nullptr; }

void CTextWriter::Write(std::string_view text)
{
    if (!m_file)
        return;
    for (char c : text) {
        if (c == '\n' && !m_lastWasCr)
            m_pending += '\r';
        m_pending += c;
        m_lastWasCr = (c == '\r');
    }
    FlushPending(false);
}

void CTextWriter::Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = VSprintf(format, args);
    va_end(args);
    Write(text);
}

void CTextWriter::FlushPending(bool force)
{
    if (!force && m_pending.size() < 65536)
        return;
    // Converting whole lines keeps a multi-byte character in one piece.
    size_t cut = force ? m_pending.size() : m_pending.rfind('\n');
    if (cut == std::string::npos)
        return;
    if (!force)
        ++cut;
    std::string_view chunk(m_pending.data(), cut);
    if (m_encoding == TextEncoding::Cp932)
        m_file->Write(Utf8ToCp932(chunk));
    else
        m_file->Write(chunk);
    m_pending.erase(0, cut);
}

bool CTextWriter::Close()
{
    if (!m_file)
        return false;
    FlushPending(true);
    bool ok = m_file->Commit();
    m_file.reset();
    return ok;
}

bool CLineReader::Open(const std::string& path, TextDecoding decoding)
{
    std::string bytes;
    m_open = false;
    if (!ReadWholeFile(path, bytes))
        return false;
    switch (decoding) {
    case TextDecoding::Raw:
        m_text = std::move(bytes);
        break;
    case TextDecoding::Cp932:
        m_text = Cp932ToUtf8(bytes);
        break;
    case TextDecoding::UnicodeText:
        m_text = DecodeUnicodeText(bytes);
        break;
    }
    m_pos = 0;
    m_open = true;
    return true;
}

void CLineReader::SetText(std::string text)
{
    m_text = std::move(text);
    m_pos = 0;
    m_open = true;
}

bool CLineReader::ReadLine(std::string& line)
{
    if (!m_open || m_pos >= m_text.size())
        return false;
    size_t end = m_text.find('\n', m_pos);
    size_t next = end == std::string::npos ? m_text.size() : end + 1;
    if (end == std::string::npos)
        end = m_text.size();
    if (end > m_pos && m_text[end - 1] == '\r')
        --end;
    line.assign(m_text, m_pos, end - m_pos);
    m_pos = next;
    return true;
}
