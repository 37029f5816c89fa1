/*
 * Fills a section's grid and places its columns in plan. SetGrid copies the caller's rows, line
 * ends and node locations into the target data set, not into the object it is called on.
 * ComputeColumnXY then interpolates a plan position for each grid column from these, so it has to
 * run on that target afterwards. One section shared by the whole program is reached by
 * dereferencing g_refractionSection.
 */
#include "model/section/OrvandelData3D.h"

#include <algorithm>
#include <cmath>

const CRefractionSection g_refractionSection;

COrvandelData3D& CRefractionSection::operator*() const
{
    // Built at the first dereference, not at program start, because the base constructor reads and
    // may write the settings. Every caller gets the same object.
    static COrvandelData3D section;
    return section;
}

COrvandelData3D::COrvandelData3D() = default;

COrvandelData3D::~COrvandelData3D() = default;

int COrvandelData3D::ComputeColumnXY(int /*dataSetIndex*/)
{
    // The lines of a site set carry their own plan coordinates, so there is nothing to
    // interpolate; earlier column positions stay.
    if (dimension == 3)
        return 0;
    // The grid has one more node column than gridColumnCount, as SetGrid stores it.
    const int columns = std::max(gridColumnCount, 0) + 1;
    columnPlanX.assign(static_cast<size_t>(columns), 0.0f);
    columnPlanY.assign(static_cast<size_t>(columns), 0.0f);
    // Holds only if every column lies on a stretch with a length and gets finite coordinates; one
    // failure below clears it for the whole section.
    columnsPlaced = 1;
    for (int i = 0; i < columns; ++i) {
        const double d = gridNodeX.Get(i, 0);
        // The stretch starts as the whole survey line, and node locations narrow it. Before the
        // first location it runs from the line start, after the last one to the line end.
        double d0 = startDistance, x0 = startX, y0 = startY;
        double d1 = endDistance, x1 = endX, y1 = endY;
        if (!nodeLocations.empty()) {
            // Takes the first location at or beyond d, so the locations have to be in order of
            // rising distance for the pair to enclose d.
            auto at = std::find_if(nodeLocations.begin(), nodeLocations.end(),
                                   [&](const CNodeLocation& location) { return location.m_distance >= d; });
            if (at == nodeLocations.end()) {
                const CNodeLocation& last = nodeLocations.back();
                d0 = last.m_distance;
                x0 = last.m_x;
                y0 = last.m_y;
            } else {
                if (at != nodeLocations.begin()) {
                    const CNodeLocation& before = *(at - 1);
                    d0 = before.m_distance;
                    x0 = before.m_x;
                    y0 = before.m_y;
                }
                d1 = at->m_distance;
                x1 = at->m_x;
                y1 = at->m_y;
            }
        }
        // A stretch of no length (line ends never set, two locations at one distance) would
        // divide by zero; its start point is the answer.
        const double t = d1 != d0 ? (d - d0) / (d1 - d0) : 0.0;
        // A column at 25 between locations at 20 (x 100) and 30 (x 110) has t = 0.5 and x = 105. t
        // is not limited to 0..1, so a column beyond the line ends is extrapolated.
        const float x = static_cast<float>(x0 + t * (x1 - x0)), y = static_cast<float>(y0 + t * (y1 - y0));
        columnPlanX[static_cast<size_t>(i)] = x;
        columnPlanY[static_cast<size_t>(i)] = y;
        if (!(d1 != d0) || !std::isfinite(x) || !std::isfinite(y))
            columnsPlaced = 0;
    }
    // Says only that the calculation ran; columnsPlaced tells whether its positions can be used.
    columnXYComputed = 1;
    return 1;
}

int COrvandelData3D::SetGrid(int columns, int nodes, const float* const* xRows,
                             const float* const* elevationRows, const float* const* valueRows,
                             float lineStartDistance, float lineStartX, float lineStartY,
                             float lineEndDistance, float lineEndX, float lineEndY, COrvandelData3D& target,
                             int nodeLocationCount, const CNodeLocation* sourceLocations, int planFlag)
{
    // All checks come before the first write, so a return of 0 leaves the target as it was.
    // columns must stay below the capacity because columns + 1 node columns are stored: a capacity
    // of 101 admits 100.
    if (!target.IsAllocated() || columns < 0 || nodes < 0 || columns >= target.ColumnCapacity() ||
        nodes > target.ColumnNodeCapacity() || nodeLocationCount < 0 || nodeLocationCount > kMaxNodeLocations)
        return 0;
    // xRows and elevationRows must supply columns + 1 rows, valueRows only columns. Just the outer
    // pointers are tested, not the rows.
    if (nodes > 0 && (xRows == nullptr || elevationRows == nullptr || (columns > 0 && valueRows == nullptr)))
        return 0;
    if (nodeLocationCount > 0 && sourceLocations == nullptr)
        return 0;

    target.layerCount = nodes;
    target.gridColumnCount = columns;
    // The counts that describe the tables below, so every reader of the grid stays inside them.
    target.nodesPerColumn = nodes;
    target.valueColumnCount = columns;
    target.gridNodeX.Assign(columns + 1, nodes);
    target.gridNodeElevation.Assign(columns + 1, nodes);
    target.values.Assign(columns, nodes);
    // The first elevation seeds both limits, so no artificial start value can remain in the range.
    // Without nodes the earlier limits stay.
    bool first = true;
    for (int i = 0; i <= columns; ++i)
        for (int j = 0; j < nodes; ++j) {
            target.gridNodeX(i, j) = xRows[i][j];
            const float elevation = elevationRows[i][j];
            target.gridNodeElevation(i, j) = elevation;
            if (first) {
                target.setGridElevationMinimum = target.setGridElevationMaximum = elevation;
                first = false;
            }
            target.setGridElevationMinimum = std::min(target.setGridElevationMinimum, elevation);
            target.setGridElevationMaximum = std::max(target.setGridElevationMaximum, elevation);
        }
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < nodes; ++j)
            target.values(i, j) = valueRows[i][j];

    target.startDistance = lineStartDistance;
    target.startX = lineStartX;
    target.startY = lineStartY;
    target.endDistance = lineEndDistance;
    target.endX = lineEndX;
    target.endY = lineEndY;

    // Every location starts from its defaults, and only distance and plan position are filled in;
    // the source's latitude and longitude are not carried over.
    target.nodeLocations.assign(static_cast<size_t>(nodeLocationCount), CNodeLocation());
    for (int k = 0; k < nodeLocationCount; ++k) {
        const CNodeLocation& source = sourceLocations[k];
        CNodeLocation& location = target.nodeLocations[static_cast<size_t>(k)];
        location.m_distance = source.m_distance;
        // NaN fails these comparisons, so such a location uses its own m_x and m_y. Valid degrees
        // select easting and northing, unless planFlag is 1.
        const bool geographic = source.m_latitude >= -90.0 && source.m_latitude <= 90.0 &&
                                source.m_longitude >= -180.0 && source.m_longitude <= 180.0;
        if (geographic && planFlag != 1) {
            location.m_x = source.m_easting;
            location.m_y = source.m_northing;
        } else {
            location.m_x = source.m_x;
            location.m_y = source.m_y;
        }
    }
    return 1;
}
