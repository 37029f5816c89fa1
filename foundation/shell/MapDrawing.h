// The fields of the document's map drawing that the data side reads and the model file stores and
// restores: the display switches, the map scale (1 : Scale) and the vertical-to-horizontal ratio,
// the axis settings and the data colour scale. The drawing itself lives with the application.
#pragma once

#include "foundation/shell/AxisSetting3D.h"
#include "foundation/shell/ColorScale.h"

#include <cstdint>

class CMapDrawing
{
public:
    int32_t ShowSourceAndReceiver = 1;
    int32_t ShowGeometry = 1;
    int32_t bShowPosition = 1;
    int32_t ShowLine = 1;
    int32_t bShowGrid = 1;
    int32_t bShowText = 1;
    int32_t bShowCell = 0;
    int32_t bShowScale = 0;
    float Scale = 10000.0f;
    float VHRatio = 1.0f;
    CAxisSetting3D axisSetting;
    CColorScale colorScale; // the data colour scale
};
