#include "model/section/SectionScanner.h"

#include "platform/Encoding.h"
#include "platform/Format.h"

#include <algorithm>

namespace
{

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

size_t SkipBlanksIn(std::string_view text, size_t pos)
{
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    return pos;
}

} // namespace

// UTF-16LE text of this format always has zero bytes (its digits and blanks), 8-bit text never
// has, so a file without a mark and without a zero byte is 8-bit.
std::string DecodeSectionText(std::string_view bytes)
{
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF" || bytes.substr(0, 2) == "\xFF\xFE")
        return DecodeUnicodeText(bytes);
    if (bytes.find('\0') != std::string_view::npos)
        return DecodeUnicodeText(bytes);
    return Cp932ToUtf8(bytes);
}

CSectionScanner::CSectionScanner(std::string text)
{
    m_reader.SetText(std::move(text));
}

bool CSectionScanner::NextLine(std::string& line)
{
    if (!m_pushed.empty()) {
        line = std::move(m_pushed.front());
        m_pushed.pop_front();
        return true;
    }
    return m_reader.ReadLine(line);
}

bool CSectionScanner::ReadLine(std::string& line)
{
    if (m_inLine) {
        line.assign(m_line, m_pos, std::string::npos);
        m_inLine = false;
        return true;
    }
    return NextLine(line);
}

bool CSectionScanner::SkipBlanks()
{
    for (;;) {
        if (m_inLine) {
            m_pos = SkipBlanksIn(m_line, m_pos);
            if (m_pos < m_line.size())
                return true;
            m_inLine = false;
        }
        if (!NextLine(m_line))
            return false;
        m_pos = 0;
        m_inLine = true;
    }
}

ScanResult CSectionScanner::Read(int32_t& value)
{
    if (!SkipBlanks())
        return ScanResult::End;
    return ScanField(m_line, m_pos, value) ? ScanResult::Ok : ScanResult::Bad;
}

ScanResult CSectionScanner::Read(float& value)
{
    if (!SkipBlanks())
        return ScanResult::End;
    return ScanField(m_line, m_pos, value) ? ScanResult::Ok : ScanResult::Bad;
}

ScanResult CSectionScanner::Read(double& value)
{
    if (!SkipBlanks())
        return ScanResult::End;
    return ScanField(m_line, m_pos, value) ? ScanResult::Ok : ScanResult::Bad;
}

ScanResult CSectionScanner::ReadCount(int32_t& count, int limit)
{
    const ScanResult r = Read(count);
    if (r == ScanResult::Ok && (count < 0 || count > limit))
        return ScanResult::Bad;
    return r;
}

ScanResult CSectionScanner::ReadWordOfLine(std::string& word, size_t maxUnits)
{
    DropBlankRest();
    if (!m_inLine) {
        if (!NextLine(m_line))
            return ScanResult::End;
        m_pos = 0;
        m_inLine = true;
    }
    m_pos = SkipBlanksIn(m_line, m_pos);
    size_t end = m_pos;
    while (end < m_line.size() && !IsBlank(m_line[end]))
        ++end;
    word = CutToUtf16Units(std::string_view(m_line).substr(m_pos, end - m_pos), maxUnits);
    m_pos = end;
    return ScanResult::Ok;
}

void CSectionScanner::DropBlankRest()
{
    if (m_inLine && SkipBlanksIn(m_line, m_pos) >= m_line.size())
        m_inLine = false;
}

bool CSectionScanner::AtEnd()
{
    DropBlankRest();
    if (m_inLine || !m_pushed.empty())
        return false;
    std::string line;
    if (!m_reader.ReadLine(line))
        return true;
    m_pushed.push_back(std::move(line));
    return false;
}

// The stretch starts at a few lines and doubles while the reader reads to its end, so that each
// call costs about the lines it reads, however much text follows.
void CSectionScanner::ReadWholeLines(const std::function<void(CLineReader&)>& read,
                                     std::vector<std::string>* taken)
{
    constexpr size_t kFirstStretchLines = 4;
    DropBlankRest();
    if (m_inLine) {
        m_pushed.push_front(m_line.substr(m_pos));
        m_inLine = false;
    }
    std::string line;
    size_t want = kFirstStretchLines;
    for (;;) {
        while (m_pushed.size() < want && m_reader.ReadLine(line))
            m_pushed.push_back(std::move(line));
        // Lines an earlier call was given and left stay pushed; only the stretch is given again,
        // or each call would cost all of them.
        const size_t given = std::min(want, m_pushed.size());
        // CR LF after each line gives back every line as it was, a line ending in CR included.
        size_t bytes = 0;
        for (size_t n = 0; n < given; ++n)
            bytes += m_pushed[n].size() + 2;
        std::string text;
        text.reserve(bytes);
        for (size_t n = 0; n < given; ++n) {
            text += m_pushed[n];
            text += "\r\n";
        }
        CLineReader stretch;
        stretch.SetText(std::move(text));
        read(stretch);
        size_t left = 0;
        while (stretch.ReadLine(line))
            ++left;
        if (left == 0) {
            want = std::max(2 * given, kFirstStretchLines);
            while (m_pushed.size() < want && m_reader.ReadLine(line))
                m_pushed.push_back(std::move(line));
            if (m_pushed.size() > given)
                continue;
        }
        for (size_t used = given - left; used > 0; --used) {
            if (taken)
                taken->push_back(std::move(m_pushed.front()));
            m_pushed.pop_front();
        }
        return;
    }
}
