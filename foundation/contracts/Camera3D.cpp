#include "foundation/contracts/Camera3D.h"

#include "platform/BinaryStream.h"

#include <cmath>

void CCamera3D::WriteBinary(CBinaryWriter& file) const
{
    const float values[4] = {zoom, azimuth, elevation, eyeDistance};
    file.WriteArray(values, 4);
}

bool CCamera3D::ReadBinary(CBinaryReader& file)
{
    float values[4];
    if (!file.ReadArray(values, 4))
        return false;
    // A damaged value gives way to the default, so the scene's tables and projection stay finite.
    const CCamera3D defaults;
    zoom = std::isfinite(values[0]) && values[0] > 0.0f ? values[0] : defaults.zoom;
    azimuth = std::isfinite(values[1]) ? values[1] : defaults.azimuth;
    elevation = std::isfinite(values[2]) ? values[2] : defaults.elevation;
    eyeDistance = std::isfinite(values[3]) ? values[3] : defaults.eyeDistance;
    return true;
}
