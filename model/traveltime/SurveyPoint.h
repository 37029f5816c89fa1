// A point of the traveltime record and of a model level's point list: plan position in the grid
// model's own coordinates (from the model origin), z (elevation, or the value being gridded) and a
// flag. 16 bytes, little-endian, as the .md3 file stores it.
#pragma once

#include <cstdint>

class CSurveyPoint
{
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    int32_t flag = 0;
};

static_assert(sizeof(CSurveyPoint) == 16);
