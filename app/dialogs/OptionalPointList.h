// The document's optional-data list: points (model x, y and a value) that the bedrock-depth pick
// takes its threshold from, read from a point file by the bedrock-depth dialog. One slot per read
// of the file; a slot whose line held no three numbers stays empty. Slots hold their points by
// value: a file of a million points costs one growing array, not a million allocations.
#pragma once

#include "model/traveltime/SurveyPoint.h"
#include "survey/records/Location.h"

#include <optional>
#include <string>
#include <vector>

class COptionalPointList
{
public:
    // Empties the list, then reads the file once: one slot per read of at most kReadLength
    // characters (a longer line takes several), a point where the read yields three numbers
    // ("%lf%lf%lf": x, y, value). The number of points; 0 also when the file cannot be opened.
    int Import(const std::string& path);
    void Clear() { m_slots.clear(); }

    int Count() const { return static_cast<int>(m_slots.size()); }
    int PointCount() const;
    const std::vector<std::optional<CLocation>>& Slots() const { return m_slots; }
    // The points alone, value in z, for the boundary pick.
    std::vector<CSurveyPoint> Points() const;

    static constexpr size_t kReadLength = 1023;

private:
    std::vector<std::optional<CLocation>> m_slots;
};
