// One server client's log file, appended to across runs as UTF-8 text. The client and its
// monitor's worker threads share it; each Write lands whole and is flushed at once, so lines of
// two threads never mix and nothing is lost when the process ends with a check still running.
// The file is bounded: once it would pass kMaxServerLogBytes it becomes "<name>.1" (replacing
// the one before) and a new file begins, so a server's replies never fill the disk.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

class CServerLog
{
public:
    // Opens the file for appending without waiting; a path that is no regular file (a FIFO, a
    // device) or cannot be opened leaves the log closed, with Problem() saying why.
    explicit CServerLog(const std::string& path);
    ~CServerLog();
    CServerLog(const CServerLog&) = delete;
    CServerLog& operator=(const CServerLog&) = delete;

    bool IsOpen() const { return m_file != nullptr; }
    const std::string& Problem() const { return m_problem; }
    // Nothing when closed. Bytes that are not UTF-8 are written as U+FFFD.
    void Write(std::string_view text);

private:
    void Reopen();

    std::mutex m_mutex;
    std::string m_path;
    std::string m_problem;
    std::FILE* m_file = nullptr;
    size_t m_size = 0;
};

constexpr size_t kMaxServerLogBytes = 1u << 20;
// How much of a server's reply a log or trace line shows.
constexpr size_t kLogReplyHeadBytes = 4096;

// What of a server's reply goes into a log or trace: its first `maxBytes` decoded as a chunk is,
// with every control byte (line ends and NUL included) written as "\xNN", so a reply can neither
// forge log lines nor grow the log by its size; a longer reply ends in "[... N more bytes]".
std::string LogSafeHead(std::string_view bytes, size_t maxBytes = kLogReplyHeadBytes);
// The same of a reply held as UTF-16 text: its first `maxUnits` units (never half a surrogate
// pair), a longer reply ending in "[... N more units]".
std::string LogSafeHead(std::u16string_view text, size_t maxUnits = kLogReplyHeadBytes);

// The text with every byte that begins no well-formed UTF-8 sequence replaced by U+FFFD: how a
// reply chunk is decoded before it is searched, traced or logged.
std::string DecodeUtf8Chunk(std::string_view bytes);
