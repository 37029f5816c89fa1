// One corner of a georeference: its latitude and longitude and its projected coordinates (UTM
// easting/northing, plane-rectangular east/north, or for a model corner the model's rotated X/Y).
// Projected coordinates are metres whatever the model's length unit.
#pragma once

#include <cstdint>

class CGeoCornerPoint
{
public:
    int32_t zone = 0;     // UTM zone when the point was projected on its own, else 0
    double latitude = 0;  // degrees, north positive
    double longitude = 0; // degrees, east positive
    double projectedX = 0;
    double projectedY = 0;
};

// Projects the point to UTM (WGS84, metres) in the zone of its own longitude: fills its projected
// X (easting), projected Y (northing) and zone, and returns the zone.
int LatLonToUtm(CGeoCornerPoint& point);
