// The georeference's record in the model file: 100 bytes, little-endian, the corners'
// latitudes and longitudes and the source grid; the derived part is made again after reading.
#include "geo/georef/GeoReference.h"

#include "foundation/helpers/Globals.h"
#include "platform/BinaryStream.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

#include <string>
#include <utility>

// The 100 bytes are 4 for reserved, 64 for the eight corner doubles, 8 for NX and NY, 16 for the
// origin and 8 for the cell sizes. Read takes the fields in this same order, so a change here
// needs the same change there and in kRecordSize.
int CGeoReference::Write(CBinaryWriter& file) const
{
    file.WriteInt32(reserved);
    // A missing corner still writes two zeros; leaving it out would shift every later field.
    for (const auto& corner : corners) {
        file.WriteDouble(corner ? corner->latitude : 0.0);
        file.WriteDouble(corner ? corner->longitude : 0.0);
    }
    file.WriteInt32(NX);
    file.WriteInt32(NY);
    file.WriteDouble(originX);
    file.WriteDouble(originY);
    file.WriteFloat(cellSizeX);
    file.WriteFloat(cellSizeY);
    return 1;
}

int CGeoReference::Read(CBinaryReader& file)
{
    std::string record;
    // The whole record is taken before any member changes, so a short file returns 0 and leaves
    // the object as it was.
    if (!file.ReadBytes(record, kRecordSize))
        return 0;
    CBinaryReader in(std::move(record));
    int32_t newReserved = 0;
    double latLon[8] = {};
    int32_t newNX = 0;
    int32_t newNY = 0;
    double newOriginX = 0.0;
    double newOriginY = 0.0;
    float newCellSizeX = 0.0f;
    float newCellSizeY = 0.0f;
    // The record is complete, so none of these reads can fail.
    in.ReadInt32(newReserved);
    in.ReadArray(latLon, 8);
    in.ReadInt32(newNX);
    in.ReadInt32(newNY);
    in.ReadDouble(newOriginX);
    in.ReadDouble(newOriginY);
    in.ReadFloat(newCellSizeX);
    in.ReadFloat(newCellSizeY);

    // The loop below dereferences all four corners, so they must exist first.
    EnsureCornerPoints();
    reserved = newReserved;
    for (int c = 0; c < 4; ++c) {
        corners[c]->latitude = latLon[2 * c];
        corners[c]->longitude = latLon[2 * c + 1];
    }
    NX = newNX;
    NY = newNY;
    originX = newOriginX;
    originY = newOriginY;
    cellSizeX = newCellSizeX;
    cellSizeY = newCellSizeY;

    // The trace is a side output: failing to open it does not change the result.
    CTextWriter trace;
    if (trace.Open(JoinPath(g_currentFolder, "grid_information.txt"))) {
        for (const auto& corner : corners)
            trace.Write(Sprintf("%lf %lf\n", corner->latitude, corner->longitude));
        trace.Close();
    }
    return 1;
}
