/*
 * Writes and reads text files line by line through buffers that hold only part of a large file.
 * The writer turns line ends into CR LF in m_pending, passes whole lines on to an atomic file
 * writer in large chunks, converting them to CP932 if asked, and replaces the target only when
 * Close commits. The reader has two sources, a stream refilled into m_text or a complete text in
 * m_text; m_stream tells them apart, and m_pos marks the next unread byte in both.
 */
#include "platform/TextFile.h"

#include "platform/AtomicFile.h"
#include "platform/Encoding.h"
#include "platform/Format.h"

#include <algorithm>
#include <cstdarg>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

// Defined here, as the destructor is, because unique_ptr needs the complete CAtomicFileWriter,
// which the header only declares.
CTextWriter::CTextWriter() = default;

CTextWriter::CTextWriter(const std::string& path, TextEncoding encoding)
{
    Open(path, encoding);
}

CTextWriter::~CTextWriter() = default;

bool CTextWriter::Open(const std::string& path, TextEncoding encoding)
{
    // An earlier file still open is dropped here without a Commit, and its pending text with it.
    m_file = std::make_unique<CAtomicFileWriter>(path);
    m_encoding = encoding;
    m_pending.clear();
    m_lastWasCr = false;
    if (!m_file->IsOpen())
        m_file.reset();
    return IsOpen();
}

bool CTextWriter::IsOpen() const
{
    return m_file != nullptr;
}

void CTextWriter::Write(std::string_view text)
{
    if (!m_file)
        return;
    // Whole runs between line ends at a time: traces write millions of short lines.
    size_t from = 0;
    for (size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n', from)) {
        // A CR already before the LF is not doubled, even when it ended the previous call: "a\r"
        // and then "\nb" give "a\r\nb". For an LF at the start of the text, only m_lastWasCr knows
        // the byte before it.
        const bool afterCr = lf > from ? text[lf - 1] == '\r' : m_lastWasCr;
        m_pending.append(text.substr(from, lf - from));
        m_pending += afterCr ? "\n" : "\r\n";
        // Without this reset, the second LF of "\n\n" after a trailing CR would go out bare.
        m_lastWasCr = false;
        from = lf + 1;
    }
    if (from < text.size()) {
        m_pending.append(text.substr(from));
        m_lastWasCr = text.back() == '\r';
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
    if (m_encoding == TextEncoding::Cp932 && !IsAscii(chunk))
        m_file->Write(Utf8ToCp932(chunk));
    else
        m_file->Write(chunk);
    // Only now, since chunk is a view into m_pending.
    m_pending.erase(0, cut);
}

bool CTextWriter::Close()
{
    if (!m_file)
        return false;
    FlushPending(true);
    bool ok = m_file->Commit();
    // A later Close returns false and a later Write does nothing until Open is called again.
    m_file.reset();
    return ok;
}

CLineReader::CLineReader() = default;

CLineReader::~CLineReader()
{
    if (m_stream != nullptr)
        std::fclose(m_stream);
}

bool CLineReader::Open(const std::string& path, TextDecoding decoding, size_t maxBytes, FileReadResult* why)
{
    m_open = false;
    if (m_stream != nullptr) {
        std::fclose(m_stream);
        m_stream = nullptr;
    }
    m_text.clear();
    m_text.shrink_to_fit();
    m_pos = 0;
    m_decoding = decoding;
    FileReadResult result = FileReadResult::Ok;
    if (decoding != TextDecoding::UnicodeText) {
        m_stream = OpenRegularFileStream(path, result, maxBytes);
        m_budget = maxBytes;
        m_streamEnded = false;
        m_streamEndsInsideALine = false;
        struct stat st {
        };
        // Starting from '\n' makes an empty file, or one whose last byte cannot be read, count as
        // ending with a whole line. pread leaves the stream's position alone.
        char last = '\n';
        if (m_stream != nullptr && fstat(fileno(m_stream), &st) == 0 && st.st_size > 0 &&
            pread(fileno(m_stream), &last, 1, st.st_size - 1) == 1)
            m_streamEndsInsideALine = last != '\n';
    } else {
        std::string bytes;
        result = ReadWholeFileChecked(path, bytes, maxBytes);
        try {
            if (result == FileReadResult::Ok)
                m_text = DecodeUnicodeText(bytes);
        } catch (const std::bad_alloc&) {
            result = FileReadResult::NoMemory;
        } catch (const std::length_error&) {
            result = FileReadResult::NoMemory;
        }
    }
    if (why != nullptr)
        *why = result;
    m_open = result == FileReadResult::Ok;
    return m_open;
}

void CLineReader::SetText(std::string text)
{
    // ReadLine prefers an open stream, so it must go before the text can be read.
    if (m_stream != nullptr) {
        std::fclose(m_stream);
        m_stream = nullptr;
    }
    m_text = std::move(text);
    m_pos = 0;
    m_open = true;
}

bool CLineReader::ReadStreamLine(std::string& line)
{
    // m_text holds bytes read ahead from m_pos on; refill until a line end or the end of the file.
    size_t end = m_text.find('\n', m_pos);
    while (end == std::string::npos && !m_streamEnded) {
        // Dropping the lines already returned keeps the buffer to the unfinished line plus one
        // block.
        if (m_pos > 0) {
            m_text.erase(0, m_pos);
            m_pos = 0;
        }
        char buf[65536];
        const size_t want = std::min(sizeof buf, m_budget);
        const size_t n = want == 0 ? 0 : std::fread(buf, 1, want, m_stream);
        if (n == 0) {
            // A file that grew past its bound since it was opened ends at the bound.
            m_streamEnded = true;
            break;
        }
        m_budget -= n;
        const size_t from = m_text.size();
        m_text.append(buf, n);
        // Searches only the new bytes; the older ones are known to hold no LF, and rescanning them
        // would make a long line's cost quadratic.
        end = m_text.find('\n', from);
    }
    if (m_pos >= m_text.size())
        return false;
    size_t next = end == std::string::npos ? m_text.size() : end + 1;
    if (end == std::string::npos)
        end = m_text.size();
    // The test against m_pos keeps an empty line from looking at a byte before its start. From
    // "ab\r\ncd", end goes from 3 to 2 and next is 4, so "ab" is returned and then "cd".
    if (end > m_pos && m_text[end - 1] == '\r')
        --end;
    const std::string_view bytes(m_text.data() + m_pos, end - m_pos);
    if (m_decoding == TextDecoding::Cp932)
        line = Cp932ToUtf8(bytes);
    else
        line.assign(bytes);
    m_pos = next;
    return true;
}

bool CLineReader::ReadLine(std::string& line)
{
    if (m_stream != nullptr && m_open)
        return ReadStreamLine(line);
    // A text ending in a line end gives no extra empty line: after "a\n" has returned "a", m_pos
    // equals the size.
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
