// The camera of the 3D scene: the eye's distance from the box centre, its horizontal and
// vertical angles (radians) and the screen zoom factor; the angles and the zoom are always
// entries of the scene's tables, whose indices identify a cached picture.
#pragma once

#include <cstdint>

class CBinaryReader;
class CBinaryWriter;

class CCamera3D
{
public:
    // The model file's 16 bytes: float32 zoom, azimuth, elevation, eye distance.
    void WriteBinary(CBinaryWriter& file) const;
    // False, with the camera unchanged and nothing consumed, when fewer than 16 bytes remain. A
    // value that is not finite, or a zoom not above 0, reads as its default.
    bool ReadBinary(CBinaryReader& file);

    float eyeDistance = 3000.0f;
    float azimuth = -0.6f;
    float elevation = 0.3f;
    float zoom = 10.0f;
    int32_t azimuthIndex = 0;
    int32_t elevationIndex = 0;
    int32_t zoomIndex = 10;
};
