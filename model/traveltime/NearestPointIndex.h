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
    // The position in the constructor's lists of the point nearest to (x, y) by the squared
    // distance in double precision, the lowest position on a tie: what a scan of every point that
    // keeps the first strictly smaller one gives. -1 when the index holds no point.
    int NearestPoint(double x, double y) const;

private:
    int CellOf(double value, double origin, int cells) const;
    // Visits the cells in rings around the query's cell until no point outside the cells seen
    // can be nearer than `radius()`, the distance of the best point so far.
    template <typename Visit, typename Radius>
    void Search(double x, double y, Visit visit, Radius radius) const;

    std::vector<float> m_x, m_y;
    std::vector<int> m_source; // each point's position in the constructor's lists
    double m_maxX = 0, m_maxY = 0;
    double m_minX = 0, m_minY = 0, m_cell = 1;
    int m_cellsX = 0, m_cellsY = 0;
    std::vector<int> m_start; // per cell (row-major, x outer), into m_order; one more at the end
    std::vector<int> m_order; // point indices grouped by cell
};
