// Nearest plan distance from a position to a fixed set of points, through a bucket grid over
// the points' extent. The distance is PlanDistance, so a query gives exactly the smallest
// PlanDistance over all points, as a scan of every point would.
#pragma once

#include <cmath>
#include <vector>

// The plan distance of the distance map: squares summed in single precision, the root taken in
// double and kept in single precision.
inline float PlanDistance(float ax, float ay, float bx, float by)
{
    const float dx = ax - bx, dy = ay - by;
    return static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
}

class CNearestPointIndex
{
public:
    // Points with a coordinate that is not finite are left out.
    CNearestPointIndex(const std::vector<float>& x, const std::vector<float>& y);
    bool Empty() const { return m_x.empty(); }
    // -1 when the index holds no point.
    float NearestDistance(float x, float y) const;

private:
    int CellOf(double value, double origin, int cells) const;

    std::vector<float> m_x, m_y;
    double m_minX = 0, m_minY = 0, m_cell = 1;
    int m_cellsX = 0, m_cellsY = 0;
    std::vector<int> m_start; // per cell (row-major, x outer), into m_order; one more at the end
    std::vector<int> m_order; // point indices grouped by cell
};
