/*
 * Appends text to one size-bounded log file and makes server replies fit to be written there.
 * Reopen sets m_file, m_size and m_problem together, both at construction and after a turnover.
 * Write does the size check, the turnover and the output under m_mutex. A null m_file means
 * closed, and since only Write's turnover calls Reopen again, a log that failed to open stays
 * closed. LogSafeHead builds on DecodeUtf8Chunk.
 */
#include "companion/ServerLog.h"

#include "platform/AtomicFile.h"
#include "platform/Encoding.h"
#include "platform/Format.h"
#include "platform/WriteTarget.h"

CServerLog::CServerLog(const std::string& path) : m_path(path)
{
    Reopen();
}

void CServerLog::Reopen()
{
    FileReadResult why = FileReadResult::Ok;
    m_size = 0;
    m_file = OpenAppendFile(m_path, why, &m_size);
    if (m_file != nullptr)
        m_problem.clear();
    else if (why == FileReadResult::NotAFile)
        m_problem = "\"" + m_path + "\" is not a regular file; the server log is not written.";
    else
        m_problem = "The server log \"" + m_path + "\" cannot be opened; it is not written.";
}

CServerLog::~CServerLog()
{
    if (m_file != nullptr)
        std::fclose(m_file);
}

void CServerLog::Write(std::string_view text)
{
    if (m_file == nullptr)
        return;
    std::string utf8 = DecodeUtf8Chunk(text.substr(0, kMaxServerLogBytes));
    std::lock_guard lock(m_mutex);
    // Text that lands exactly on the bound still fits. With 1,048,000 bytes written, 600 more make
    // 1,048,600, past 1,048,576, so the file turns over first and the text goes whole into the new
    // one.
    if (m_size + utf8.size() > kMaxServerLogBytes) {
        std::fclose(m_file);
        m_file = nullptr;
        // The file that turns over is the one written, at the end of the log's links; its older
        // copy replaces, under the rule of every write, only a file that is no link or takes a
        // free name: a rename would replace a link itself, not where it ends.
        std::string target, why, olderTarget;
        bool exists = false, olderExists = false;
        if (ResolveWriteTarget(m_path, target, exists, why) == WriteTargetResult::Ok && exists &&
            ResolveWriteTarget(target + ".1", olderTarget, olderExists, why) == WriteTargetResult::Ok &&
            olderTarget == target + ".1" && std::rename(target.c_str(), olderTarget.c_str()) == 0) {
            Reopen();
        } else {
            m_problem = "The server log \"" + m_path + "\" cannot turn over; it is no longer written.";
        }
        // Reopen can fail even after a successful rename, and has then set its own problem text.
        if (m_file == nullptr)
            return;
    }
    std::fwrite(utf8.data(), 1, utf8.size(), m_file);
    std::fflush(m_file);
    m_size += utf8.size();
}

std::string DecodeUtf8Chunk(std::string_view bytes)
{
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    return Utf16ToUtf8(Utf8ToUtf16(bytes));
}

std::string LogSafeHead(std::string_view bytes, size_t maxBytes)
{
    const std::string text = DecodeUtf8Chunk(bytes.substr(0, maxBytes));
    std::string safe;
    safe.reserve(text.size());
    for (char c : text) {
        // Through a signed char, bytes from 0x80 up would compare below 0x20, and every non-ASCII
        // character would be escaped.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            safe += Sprintf("\\x%02X", u);
        else
            safe += c;
    }
    if (bytes.size() > maxBytes)
        safe += Sprintf(" [... %llu more bytes]", static_cast<unsigned long long>(bytes.size() - maxBytes));
    return safe;
}

std::string LogSafeHead(std::u16string_view text, size_t maxUnits)
{
    const std::u16string_view head = CutToUtf16Units(text, maxUnits);
    std::string safe = LogSafeHead(Utf16ToUtf8(head), std::string_view::npos);
    // Counted from head.size(), which can be one less than maxUnits when the cut would split a
    // surrogate pair.
    if (text.size() > head.size())
        safe += Sprintf(" [... %llu more units]", static_cast<unsigned long long>(text.size() - head.size()));
    return safe;
}
