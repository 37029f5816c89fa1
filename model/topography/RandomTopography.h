// The random topography file: one "x y elevation" point a line, white space between; a point
// counts only when its line ends with a line break.
#pragma once

#include <string>

class CTraveltimeData;

// Replaces the record's points by the file's, each flagged 1 as a topography point, at most
// CTraveltimeData::kMaxPoints. The number read, with `truncated` set when the file held more; -1,
// with the points unchanged, when the file cannot be read.
int ReadRandomTopography(const std::string& path, CTraveltimeData& data, bool& truncated);
