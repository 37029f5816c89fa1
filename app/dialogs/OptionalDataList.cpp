/*
 * Reads a point file in blocks, cuts the bytes into line reads and keeps one slot for each read,
 * filled only when it yields three numbers. PointCount and Points later walk the same slots and
 * pass over the empty ones.
 */
#include "app/dialogs/OptionalDataList.h"

#include "platform/Format.h"

#include <cstdio>
#include <memory>
#include <string_view>

namespace
{

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

int COptionalDataList::Import(const std::string& path)
{
    // Cleared before the file is opened, so a failed open leaves an empty list, not the old
    // points.
    m_slots.clear();
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return 0;
    int points = 0;
    // Reads as the text-mode line reads of the point file's programs: CR LF counts as one line
    // end, and a read ends after its line end or at kReadLength characters.
    std::string read;
    read.reserve(kReadLength);
    auto finishRead = [&] {
        double x = 0.0, y = 0.0, value = 0.0;
        std::unique_ptr<CLocation> slot;
        if (ScanFields(std::string_view(read), x, y, value) == 3) {
            slot = std::make_unique<CLocation>();
            slot->m_x = x;
            slot->m_y = y;
            slot->m_value = static_cast<float>(value);
            ++points;
        }
        m_slots.push_back(std::move(slot));
        read.clear();
    };
    char buffer[1 << 16];
    // Kept outside the block loop so that a CR ending one block still pairs with an LF starting
    // the next.
    bool pendingCr = false;
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        for (size_t i = 0; i < got; ++i) {
            char c = buffer[i];
            if (pendingCr) {
                pendingCr = false;
                // A CR without an LF after it is ordinary data, so it is put back and counts
                // towards the read length.
                if (c != '\n') {
                    read.push_back('\r');
                    if (read.size() == kReadLength)
                        finishRead();
                }
            }
            if (c == '\r') {
                pendingCr = true;
                continue;
            }
            read.push_back(c);
            // A line longer than kReadLength continues in a new read with its own slot. If the
            // text fills the read exactly, the line end alone makes the next one.
            if (c == '\n' || read.size() == kReadLength)
                finishRead();
        }
    }
    // At the end of the file a held CR and a last line without a line end still have to be
    // delivered.
    if (pendingCr)
        read.push_back('\r');
    if (!read.empty())
        finishRead();
    return points;
}

int COptionalDataList::PointCount() const
{
    int n = 0;
    for (const auto& slot : m_slots)
        n += slot ? 1 : 0;
    return n;
}

std::vector<CSurveyPoint> COptionalDataList::Points() const
{
    std::vector<CSurveyPoint> points;
    points.reserve(m_slots.size());
    for (const auto& slot : m_slots)
        if (slot)
            points.push_back(
                {static_cast<float>(slot->m_x), static_cast<float>(slot->m_y), slot->m_value, 0});
    return points;
}
