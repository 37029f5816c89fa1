// Reading position in a section text file, which mixes whole lines (headers, node lines, site
// labels, borings) with numbers read one after the other across line ends. As with formatted
// input, a line read after a number gives the rest of that number's line.
//
// Numbers follow scanf's conversions under the C locale (ScanField); lines parsed whole use
// ScanFields. A conversion that finds no number is Bad, one that finds the end of the text End.
#pragma once

#include "platform/TextFile.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class ScanResult { Ok, End, Bad };

// A section file's bytes as UTF-8 text. Files of the suite's Unicode text mode are UTF-16LE (with
// or without a byte-order mark) or UTF-8 with its mark; the program writes its own as 8-bit text.
std::string DecodeSectionText(std::string_view bytes);

class CSectionScanner
{
public:
    // The file's text, decoded to UTF-8.
    explicit CSectionScanner(std::string text);

    bool ReadLine(std::string& line);
    ScanResult Read(int32_t& value);
    ScanResult Read(float& value);
    ScanResult Read(double& value);
    // A count, Bad outside 0..limit.
    ScanResult ReadCount(int32_t& count, int limit);
    // Numbers in order, up to the first that is not Ok, whose result it gives.
    template <typename T, typename... R> ScanResult ReadAll(T& first, R&... rest)
    {
        const ScanResult r = Read(first);
        if constexpr (sizeof...(R) == 0)
            return r;
        else
            return r == ScanResult::Ok ? ReadAll(rest...) : r;
    }
    // The first blank-separated word of the rest of the current line, or of the next line when
    // that rest is blank, cut to at most maxUnits UTF-16 units; empty for a blank line.
    ScanResult ReadWordOfLine(std::string& word, size_t maxUnits);
    // Gives up the rest of the current line when it is blank, so that the next line read is a
    // whole line.
    void DropBlankRest();
    // True when nothing but a blank rest of the current line is left.
    bool AtEnd();
    // For readers of whole lines (site labels, borings, the georeference block): `read` gets the
    // lines from where this scanner stands (after a blank rest of the current line); the lines it
    // leaves are read next. It is given a stretch of the lines ahead, and given a longer one when
    // it read them all and the text goes on, so it must start afresh at each call. `taken`, when
    // given, receives the lines it read.
    void ReadWholeLines(const std::function<void(CLineReader&)>& read,
                        std::vector<std::string>* taken = nullptr);

private:
    bool NextLine(std::string& line);
    // Moves to the next character that is not blank; false at the end of the text.
    bool SkipBlanks();

    CLineReader m_reader;
    std::deque<std::string> m_pushed;
    std::string m_line;
    size_t m_pos = 0;
    bool m_inLine = false;
};
