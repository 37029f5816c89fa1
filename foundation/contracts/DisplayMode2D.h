// The 2D display modes, one int throughout: what the 2D view shows (the document's m_iMode2D),
// the slice orientation or map type that the grid model's read side takes for it, and the mode by
// which the map settings pick their colour scale and axes. A slice has an index s and cells (u, v);
// a map covers the columns, cells (i, j).
#pragma once

#include <cstdint>

enum DisplayMode2D : int32_t {
    AverageValueMap = -4,     // the average-value (AVS) map
    LayerBoundaryMap = -3,    // bedrock depth, or elevation with bShowElevationForBedrock
    SurveyGeometryMap = -2,   // the survey geometry; no values
    SurfaceElevationMap = -1, // topography
    PlanSlice = 0,            // horizontal plane: level k, cells (i, j)
    XZSection = 1,            // Y plane: row j, cells (i, k)
    YZSection = 2,            // X plane: column i, cells (j, k)
    BelowSurfaceSlice = 3,    // equi-depth map: s cells below the surface, cells (i, j)
};
