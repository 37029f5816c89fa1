// Point lists of three numbers a line, white space between: the random topography file ("x y
// elevation"; a point counts only when its line ends with a line break) and the 2D text data file
// ("first second value").
#pragma once

#include <array>
#include <string>
#include <vector>

class CTraveltimeData;

// Replaces the record's points by the file's, each flagged 1 as a topography point, at most
// CTraveltimeData::kMaxPoints. The number read, with `truncated` set when the file held more; -1,
// with the points unchanged and the reason told, when the file cannot be read.
int ReadRandomTopography(const std::string& path, CTraveltimeData& data, bool& truncated);

// The 2D text data file: up to kMax2DTextPoints lines; the first line that does not begin with
// three numbers ends the list. -1, with the reason told, when the file cannot be read.
inline constexpr int kMax2DTextPoints = 7000;
int Read2DTextData(const std::string& path, std::vector<std::array<float, 3>>& points);
