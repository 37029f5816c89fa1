// The section data set as the program creates it (the 100 data sets of the data-set table and the
// global refraction section): the N level plus the section's node locations along its survey
// line (distance along the line and plan x, y), the plan X and Y of each grid column, and the
// filling from a section of the 2D plotting program's data set.
#pragma once

#include "model/section/OrvandelDataN.h"
#include "survey/records/NodeLocation.h"

#include <vector>

class COrvandelData3D : public COrvandelDataN
{
public:
    static constexpr int kMaxNodeLocations = 1024;

    COrvandelData3D();
    ~COrvandelData3D() override;

    // Plan X and Y of grid columns 0..gridColumnCount (inclusive) by linear interpolation of
    // each column's first node x along the node locations, or along the line ends when there
    // are none; a zero-length stretch gives its start point. 0 for a site set (nothing done),
    // else 1. The index is the data set's place in the table.
    int ComputeColumnXY(int dataSetIndex);

    // Fills `target` from a 2D section: columns + 1 rows of node x and elevation (nodes values
    // each) and columns rows of values, the line ends and the node locations, whose plan x, y
    // are their UTM easting and northing when their latitude and longitude are set and planFlag
    // is not 1, else their model x and y. 0, with the target unchanged, when the target is not
    // allocated or the counts exceed its capacities; else 1.
    static int SetGrid(int columns, int nodes, const float* const* xRows, const float* const* elevationRows,
                       const float* const* valueRows, float startDistance, float startX, float startY,
                       float endDistance, float endX, float endY, COrvandelData3D& target,
                       int nodeLocationCount, const CNodeLocation* sourceLocations, int planFlag);

    std::vector<CNodeLocation> nodeLocations; // at most kMaxNodeLocations
    float setGridElevationMinimum = 0.0f;     // over the elevations SetGrid copied
    float setGridElevationMaximum = 0.0f;
    std::vector<float> columnPlanX; // per grid column, by ComputeColumnXY
    std::vector<float> columnPlanY;
    int32_t columnXYComputed = 0;
    // By ComputeColumnXY: 1 when every column lay on a stretch of some length and got a finite
    // place, 0 when some column has no place in the plan (it was put at its stretch's start).
    int32_t columnsPlaced = 0;
};

// The section that the refraction-section commands fill, reached as g_refractionSection->... It
// is made at its first use and lives to the end of the run: making a data set seeds a setting,
// which must wait until main() has chosen the settings store.
class CRefractionSection
{
public:
    COrvandelData3D& operator*() const;
    COrvandelData3D* operator->() const { return &**this; }
};

extern const CRefractionSection g_refractionSection;
