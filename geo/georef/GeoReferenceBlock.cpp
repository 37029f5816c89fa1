// The georeference block of the section text file: a count line, the four corners' latitudes and
// longitudes and, for a georeference with its source grid, the grid's size, origin and cell sizes.
#include "geo/georef/GeoReference.h"

#include "platform/Format.h"
#include "platform/TextFile.h"

#include <cstdint>
#include <memory>
#include <string>

namespace
{

// The block's first line: what follows it.
constexpr int kBlockNone = 0;        // nothing (0 or less when read)
constexpr int kBlockWithGrid = 1;    // corners and the source grid
constexpr int kBlockCornersOnly = 2; // corners only (any other positive count when read)

} // namespace

void CGeoReference::WriteSectionBlock(const CGeoReference* geo, CTextWriter& out)
{
    // A georeference with corners only is written with its corners rather than as none, so its
    // corners survive the file.
    int count = kBlockNone;
    if (geo != nullptr && geo->kind == CornersAndGrid)
        count = kBlockWithGrid;
    else if (geo != nullptr && geo->HasValidCorners())
        count = kBlockCornersOnly;
    out.Write(Sprintf("%d\n", count));
    if (count == kBlockNone)
        return;
    for (const auto& corner : geo->corners)
        out.Write(
            Sprintf("%.10lf %.10lf\n", corner ? corner->latitude : 0.0, corner ? corner->longitude : 0.0));
    if (count != kBlockWithGrid)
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
    if (count <= kBlockNone)
        return 0;
    double latLon[8] = {};
    for (int c = 0; c < 4; ++c)
        if (!in.ReadLine(line) || Sscanf(line, "%lf%lf", &latLon[2 * c], &latLon[2 * c + 1]) != 2)
            return -1;
    const int newKind = count == kBlockWithGrid ? CornersAndGrid : CornersOnly;
    int newNX = 0;
    int newNY = 0;
    double newOriginX = 0.0;
    double newOriginY = 0.0;
    float newCellSizeX = 0.0f;
    float newCellSizeY = 0.0f;
    if (newKind == CornersAndGrid) {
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
    if (newKind == CornersAndGrid) {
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
