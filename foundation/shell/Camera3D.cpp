/*
 * Saves and restores a camera as four consecutive floats; writer and reader must keep the same
 * order.
 */
#include "foundation/shell/Camera3D.h"

#include "platform/BinaryStream.h"

void CCamera3D::WriteBinary(CBinaryWriter& file) const
{
    const float values[4] = {zoom, azimuth, elevation, eyeDistance};
    file.WriteArray(values, 4);
}

bool CCamera3D::ReadBinary(CBinaryReader& file)
{
    // Read into a local array first, so a failed read leaves the camera unchanged.
    float values[4];
    if (!file.ReadArray(values, 4))
        return false;
    zoom = values[0];
    azimuth = values[1];
    elevation = values[2];
    eyeDistance = values[3];
    return true;
}
