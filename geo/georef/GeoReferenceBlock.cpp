// The georeference block of the section text file: a count line, the four corners' latitudes and
// longitudes and, for a georeference with its source grid, the grid's size, origin and cell sizes.
#include "geo/georef/GeoReference.h"

#include "platform/Format.h"
#include "platform/TextFile.h"

#include <cstdint>
#include <memory>
#include <string>

void CGeoReference::WriteSectionBlock(const CGeoReference* geo, CTextWriter& out)
{
    // A georeference with corners only is written with its corners (count 2, which the reader
    // takes for corners only) rather than as none, so its corners survive the file.
    int count = 0;
    if (geo != nullptr && geo->kind == 3)
        count = 1;
    else if (geo != nullptr && geo->HasValidCorners())
        count = 2;
    out.Write(Sprintf("%d\n", count));
    if (count == 0)
        return;
    for (const auto& corner : geo->corners)
        out.Write(
            Sprintf("%.10lf %.10lf\n", corner ? corner->latitude : 0.0, corner ? corner->longitude : 0.0));
    if (count != 1)
        return;
    out.Write(Sprintf("%d %d\n", geo->NX, geo->NY));
    out.Write(Sprintf("%lf %lf\n", geo->originX, geo->originY));
    out.Write(Sprintf("%f %f\n", static_cast<double>(geo->cellSizeX), static_cast<double>(geo->cellSizeY)));
}

int CGeoReference::ReadSectionBlock(CLineReader& in, std::unique_ptr<CGeoReference>& geo)
{
    std::string line;
    int count = 0;
    if (!in.ReadLine(line) || Sscanf(line, "%d", &count) != 1)
        return -1;
    if (count <= 0)
        return 0;
    double latLon[8] = {};
    for (int c = 0; c < 4; ++c)
        if (!in.ReadLine(line) || Sscanf(line, "%lf%lf", &latLon[2 * c], &latLon[2 * c + 1]) != 2)
            return -1;
    const int newKind = count == 1 ? 3 : 2;
    int newNX = 0;
    int newNY = 0;
    double newOriginX = 0.0;
    double newOriginY = 0.0;
    float newCellSizeX = 0.0f;
    float newCellSizeY = 0.0f;
    if (newKind == 3) {
        if (!in.ReadLine(line) || Sscanf(line, "%d%d", &newNX, &newNY) != 2)
            return -1;
        if (!in.ReadLine(line) || Sscanf(line, "%lf%lf", &newOriginX, &newOriginY) != 2)
            return -1;
        if (!in.ReadLine(line) || Sscanf(line, "%f%f", &newCellSizeX, &newCellSizeY) != 2)
            return -1;
        if (newNX > 0 && newNY > 0 && static_cast<int64_t>(newNX) * newNY > kMaxSourceCells)
            return -1;
    }

    if (!geo)
        geo = std::make_unique<CGeoReference>();
    CGeoReference& target = *geo;
    target.EnsureCornerPoints();
    target.kind = newKind;
    for (int c = 0; c < 4; ++c) {
        target.corners[c]->latitude = latLon[2 * c];
        target.corners[c]->longitude = latLon[2 * c + 1];
    }
    target.zone = LatLonToUtm(*target.corners[BottomLeft]);
    if (newKind == 3) {
        target.NX = newNX;
        target.NY = newNY;
        target.originX = newOriginX;
        target.originY = newOriginY;
        target.cellSizeX = newCellSizeX;
        target.cellSizeY = newCellSizeY;
        if (newNX > 0 && newNY > 0)
            target.AllocateCells();
    }
    return 1;
}
