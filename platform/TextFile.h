// Line-oriented text files of the suite.
// Written with CR LF line ends, as the suite's Windows programs wrote them; read with LF or CR LF.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

class CAtomicFileWriter;
enum class FileReadResult;

enum class TextEncoding {
    Cp932, // the suite's 8-bit files
    Utf8,
};

// Writes through a temporary file that replaces the target on Close().
class CTextWriter
{
public:
    CTextWriter();
    explicit CTextWriter(const std::string& path, TextEncoding encoding = TextEncoding::Cp932);
    ~CTextWriter(); // without Close() the target is left as it was
    CTextWriter(const CTextWriter&) = delete;
    CTextWriter& operator=(const CTextWriter&) = delete;

    bool Open(const std::string& path, TextEncoding encoding = TextEncoding::Cp932);
    bool IsOpen() const;
    // UTF-8 text; every "\n" is written as CR LF.
    void Write(std::string_view text);
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Commits the file; false when anything failed (the old file then stays).
    bool Close();

private:
    std::unique_ptr<CAtomicFileWriter> m_file;
    TextEncoding m_encoding = TextEncoding::Cp932;
    std::string m_pending;
    bool m_lastWasCr = false;
    void FlushPending(bool force);
};

enum class TextDecoding {
    Raw,         // bytes as they are
    Cp932,       // 8-bit suite text converted to UTF-8
    UnicodeText, // UTF-8 BOM: UTF-8; UTF-16LE BOM or no BOM: UTF-16LE
};

// Reads a file, or a text in memory, line by line; the line end (LF or CR LF) is not part of a line.
// Raw and CP932 files are read as a stream, so a file costs its longest line, not its size (no
// CP932 trail byte is an LF, so lines split before decoding); UTF-16 text is read whole.
class CLineReader
{
public:
    CLineReader();
    ~CLineReader();
    CLineReader(const CLineReader&) = delete;
    CLineReader& operator=(const CLineReader&) = delete;
    // False when the file is not a readable regular file of at most `maxBytes`, or its text did
    // not fit in memory; `why` (when given) says which.
    bool Open(const std::string& path, TextDecoding decoding = TextDecoding::Cp932,
              size_t maxBytes = size_t(1) << 32, FileReadResult* why = nullptr);
    void SetText(std::string text); // already decoded (UTF-8)
    bool IsOpen() const { return m_open; }
    // False at the end of the text. A last line without a line end is still a line.
    bool ReadLine(std::string& line);
    // After the last line: true when it had no line end (a file of line-ended records cut short).
    bool EndsInsideALine() const
    {
        return m_stream != nullptr ? m_streamEndsInsideALine : !m_text.empty() && m_text.back() != '\n';
    }

private:
    bool ReadStreamLine(std::string& line);

    std::string m_text; // the whole text, or the stream's bytes read ahead
    size_t m_pos = 0;
    bool m_open = false;
    std::FILE* m_stream = nullptr;
    TextDecoding m_decoding = TextDecoding::Raw;
    size_t m_budget = 0; // bytes the stream may still deliver
    bool m_streamEnded = false;
    bool m_streamEndsInsideALine = false; // the file's last byte, as it was opened
};
