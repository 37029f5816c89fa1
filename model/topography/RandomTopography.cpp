/*
 * Parses plain text into lists of three-number points, for the traveltime record or for a caller's
 * vector. Both readers load the whole file first, then step through it with ReadFloat, which moves
 * a shared position past each number it takes. The first reader ignores line boundaries; the
 * second parses each line separately.
 */
#include "model/topography/RandomTopography.h"

#include "model/traveltime/TraveltimeData.h"
#include "platform/AtomicFile.h"
#include "platform/UserInteraction.h"

#include <cctype>
#include <charconv>
#include <vector>

namespace
{

// The next number after blanks, as "%f" reads it; false when there is none.
bool ReadFloat(const std::string& text, size_t& pos, float& value)
{
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
        ++pos;
    const char* first = text.data() + pos;
    const char* last = text.data() + text.size();
    // std::from_chars takes a leading minus but rejects a plus, so the plus is stepped over here.
    if (first != last && *first == '+')
        ++first;
    const auto r = std::from_chars(first, last, value, std::chars_format::general);
    if (r.ec != std::errc())
        return false;
    pos = static_cast<size_t>(r.ptr - text.data());
    return true;
}

} // namespace

int ReadRandomTopography(const std::string& path, CTraveltimeData& data, bool& truncated)
{
    truncated = false;
    std::string text;
    // kMaxPoints points of three numbers, with room for a file that goes on past them.
    const FileReadResult why = ReadWholeFileChecked(path, text, size_t(64) << 20);
    if (why != FileReadResult::Ok) {
        TellFileCannotBeRead(path, why);
        return -1;
    }
    std::vector<CSurveyPoint> points;
    size_t pos = 0;
    CSurveyPoint p;
    p.flag = 1;
    // A point whose last digit ends the text is dropped: "1 2 3\n4 5 6" gives one point, and a
    // final line break gives two.
    while (ReadFloat(text, pos, p.x) && ReadFloat(text, pos, p.y) && ReadFloat(text, pos, p.z) &&
           pos < text.size()) {
        if (points.size() == static_cast<size_t>(CTraveltimeData::kMaxPoints)) {
            truncated = true;
            break;
        }
        points.push_back(p);
    }
    data.points = std::move(points);
    data.flaggedPointCount = data.PointCount();
    // The new points are in world coordinates; with a zero count, the next topography build
    // subtracts the model origin from each.
    data.framedPointCount = 0;
    data.levelSampleCount = 0;
    return data.PointCount();
}

int Read2DTextData(const std::string& path, std::vector<std::array<float, 3>>& points)
{
    points.clear();
    std::string text;
    // kMax2DTextPoints lines, with room for a file that goes on past them.
    const FileReadResult why = ReadWholeFileChecked(path, text, size_t(16) << 20);
    if (why != FileReadResult::Ok) {
        TellFileCannotBeRead(path, why);
        return -1;
    }
    size_t begin = 0;
    while (begin < text.size() && points.size() < static_cast<size_t>(kMax2DTextPoints)) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(begin, end - begin);
        size_t pos = 0;
        std::array<float, 3> p{};
        // Parsing within the line keeps a short line from borrowing numbers from the next; text
        // after the third number is ignored.
        if (!ReadFloat(line, pos, p[0]) || !ReadFloat(line, pos, p[1]) || !ReadFloat(line, pos, p[2]))
            break;
        points.push_back(p);
        begin = end + 1;
    }
    return static_cast<int>(points.size());
}
