#include "app/dialogs/OptionalPointList.h"

#include "platform/AtomicFile.h"
#include "platform/Format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>

namespace
{

// Some ten million points of x, y and value: well past any survey, far short of memory.
constexpr size_t kMaxPointListBytes = size_t(256) << 20;

} // namespace

namespace
{

// Calls `read` for every read of the text as the text-mode line reads of the point file's
// programs make them: CR LF counts as one line end, and a read ends after its line end or at
// COptionalPointList::kReadLength characters (a read can then hold only the line end). The view
// given excludes the line end.
template <typename Read> void ForEachRead(std::string_view text, Read read)
{
    const size_t n = COptionalPointList::kReadLength;
    size_t pos = 0;
    while (pos < text.size()) {
        const void* found = std::memchr(text.data() + pos, '\n', text.size() - pos);
        const size_t end = found ? static_cast<const char*>(found) - text.data() : text.size();
        size_t lineEnd = end;
        if (found && lineEnd > pos && text[lineEnd - 1] == '\r')
            --lineEnd;
        const size_t length = lineEnd - pos + (found ? 1 : 0);
        for (size_t off = 0; off < length; off += n)
            read(text.substr(pos + off, std::min(n, lineEnd - std::min(lineEnd, pos + off))));
        pos = found ? end + 1 : text.size();
    }
}

} // namespace

int COptionalPointList::Import(const std::string& path)
{
    m_slots.clear();
    // Read once: the slots are counted from the same bytes that fill them, so a file that grows
    // meanwhile cannot overrun them.
    std::string text;
    {
        if (!ReadWholeFile(path, text, kMaxPointListBytes))
            return 0;
    }
    size_t reads = 0;
    ForEachRead(text, [&reads](std::string_view) { ++reads; });
    m_slots.reserve(reads);
    int points = 0;
    ForEachRead(text, [&](std::string_view read) {
        double x = 0.0, y = 0.0, value = 0.0;
        std::optional<CLocation>& slot = m_slots.emplace_back();
        if (ScanFields(read, x, y, value) == 3) {
            slot.emplace();
            slot->m_x = x;
            slot->m_y = y;
            slot->m_value = static_cast<float>(value);
            ++points;
        }
    });
    return points;
}

int COptionalPointList::PointCount() const
{
    int n = 0;
    for (const auto& slot : m_slots)
        n += slot ? 1 : 0;
    return n;
}

std::vector<CSurveyPoint> COptionalPointList::Points() const
{
    std::vector<CSurveyPoint> points;
    points.reserve(m_slots.size());
    for (const auto& slot : m_slots)
        if (slot)
            points.push_back(
                {static_cast<float>(slot->m_x), static_cast<float>(slot->m_y), slot->m_value, 0});
    return points;
}
