#include "geo/georef/GeoReference.h"

#include "foundation/helpers/Globals.h"
#include "foundation/helpers/Units.h"
#include "geo/coordinates/GeoTools.h"
#include "geo/coordinates/PlaneRectangular.h"
#include "platform/BinaryStream.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "platform/UserInteraction.h"

#include <cmath>
#include <cstring>

namespace
{

double DirectionDegrees(double dx, double dy)
{
    return RadiansToDegrees(std::atan2(dy, dx));
}

const char* const kCornerTraceFormats[4] = {"Bottom left : %f %f\n", "Bottom right : %f %f\n",
                                            "Top left : %f %f\n", "Top right : %f %f\n"};

} // namespace

void CGeoReference::EnsureCornerPoints()
{
    for (auto& corner : corners)
        if (!corner)
            corner = std::make_unique<CGeoCornerPoint>();
}

double CGeoReference::EdgeAngle() const
{
    const CGeoCornerPoint& bl = *corners[BottomLeft];
    const CGeoCornerPoint& br = *corners[BottomRight];
    const CGeoCornerPoint& tl = *corners[TopLeft];
    const CGeoCornerPoint& tr = *corners[TopRight];
    const double bottom = std::atan2(br.projectedY - bl.projectedY, br.projectedX - bl.projectedX);
    const double top = std::atan2(tr.projectedY - tl.projectedY, tr.projectedX - tl.projectedX);
    // The mean of the two directions as unit vectors: a plain average of edges at +179 and -179
    // degrees would point the model the wrong way round.
    return RadiansToDegrees(std::atan2(std::sin(bottom) + std::sin(top), std::cos(bottom) + std::cos(top)));
}

int CGeoReference::ProjectCornersToUtm()
{
    EnsureCornerPoints();
    const int referenceZone = UtmZoneOfLongitude(corners[BottomLeft]->longitude);
    for (auto& corner : corners)
        ProjectToUtm(corner->latitude, corner->longitude, referenceZone, corner->projectedX,
                     corner->projectedY);
    zone = referenceZone;
    angle = EdgeAngle();
    return referenceZone;
}

int CGeoReference::CornersToUtm(int unitFlag)
{
    // Projected corners stay in metres for a model in feet as well; the feet enter where model
    // coordinates meet them (SetCornerModelPoints, LatLonToModelXY).
    (void)unitFlag;
    const int result = ProjectCornersToUtm();
    CTextWriter trace;
    if (trace.Open("LL2UTM_WGS84.txt")) {
        for (int c = 0; c < 4; ++c)
            trace.Write(Sprintf(kCornerTraceFormats[c], corners[c]->projectedX, corners[c]->projectedY));
        trace.Close();
    }
    UI().Message(Sprintf("Angle=%f(in UTM)", angle));
    return result;
}

int CGeoReference::CornersToPlaneRectangular()
{
    EnsureCornerPoints();
    // Every corner in the zone nearest the bottom-left one: corners in two zones would mix two
    // origins in one plane.
    const CGeoTools tools(0);
    double east = 0.0;
    double north = 0.0;
    int planeZone = 0;
    tools.LatLonToPlaneRectangular(corners[BottomLeft]->longitude, corners[BottomLeft]->latitude, east, north,
                                   planeZone);
    if (planeZone < 1 || planeZone > kPlaneRectangularZones)
        return 0;

    CTextWriter trace;
    const bool traced = trace.Open(JoinPath(g_currentFolder, "LL_to_JapaneseXY.txt"));
    const CPlaneRectangular plane;
    for (int c = 0; c < 4; ++c) {
        CGeoCornerPoint& corner = *corners[c];
        double x = 0.0; // north
        double y = 0.0; // east
        plane.LatLonToXY(planeZone, corner.latitude, corner.longitude, x, y);
        corner.projectedX = y;
        corner.projectedY = x;
        if (traced)
            trace.Write(Sprintf(kCornerTraceFormats[c], corner.projectedX, corner.projectedY));
    }
    zone = planeZone;
    angle = EdgeAngle();
    if (traced) {
        const CGeoCornerPoint& bl = *corners[BottomLeft];
        const CGeoCornerPoint& br = *corners[BottomRight];
        const CGeoCornerPoint& tl = *corners[TopLeft];
        const CGeoCornerPoint& tr = *corners[TopRight];
        auto edge = [&](const CGeoCornerPoint& to, const CGeoCornerPoint& from, double turn) {
            const double dx = to.projectedX - from.projectedX;
            const double dy = to.projectedY - from.projectedY;
            trace.Write(Sprintf("%f %f : %f\n", dx, dy, DirectionDegrees(dx, dy) + turn));
        };
        edge(br, bl, 0.0);
        edge(tr, tl, 0.0);
        edge(br, tr, 90.0);
        edge(bl, tl, 90.0);
        trace.Close();
    }
    UI().Message(Sprintf("Angle=%f(in Japanese coordinate)", angle));
    return planeZone;
}

int CGeoReference::SetCornerModelPoints(double xmin, double xmax, double ymin, double ymax, int unitFlag)
{
    EnsureCornerPoints();
    for (auto& corner : modelCorners)
        if (!corner)
            corner = std::make_unique<CGeoCornerPoint>();
    // The turn and scale alone; the offsets are what moves the result onto the projected corners.
    const CModelToWorld turn(angle, MetresPerUnit(unitFlag), 0.0, 0.0, 0.0, 0.0);
    const double x[4] = {xmin, xmax, xmin, xmax};
    const double y[4] = {ymin, ymin, ymax, ymax};
    double sumX = 0.0;
    double sumY = 0.0;
    for (int c = 0; c < 4; ++c) {
        CGeoCornerPoint& model = *modelCorners[c];
        turn.ToWorld(x[c], y[c], model.projectedX, model.projectedY);
        sumX += model.projectedX - corners[c]->projectedX;
        sumY += model.projectedY - corners[c]->projectedY;
    }
    offsetX = sumX / 4.0;
    offsetY = sumY / 4.0;
    return 1;
}

CModelToWorld CGeoReference::ModelToWorld(int unitFlag) const
{
    return CModelToWorld(angle, MetresPerUnit(unitFlag), 0.0, 0.0, -offsetX, -offsetY);
}

CModelToWorld CGeoReference::ModelToWorldAtCorner(int unitFlag, double modelX, double modelY) const
{
    const CGeoCornerPoint* origin = corners[BottomLeft].get();
    return CModelToWorld(angle, MetresPerUnit(unitFlag), modelX, modelY, origin ? origin->projectedX : 0.0,
                         origin ? origin->projectedY : 0.0);
}

int CGeoReference::LatLonToModelXY(double latitude, double longitude, int unitFlag, double& modelX,
                                   double& modelY)
{
    // The corners' zone, so that a point across a zone border lands in the corners' plane.
    const double zoneLongitude = corners[BottomLeft] ? corners[BottomLeft]->longitude : longitude;
    zone = UtmZoneOfLongitude(zoneLongitude);
    double easting = 0.0;
    double northing = 0.0;
    ProjectToUtm(latitude, longitude, zone, easting, northing);
    ModelToWorld(unitFlag).ToModel(easting, northing, modelX, modelY);
    return 1;
}

void CGeoReference::CopyStateTo(CGeoReference& target) const
{
    target.reserved = reserved;
    target.kind = kind;
    target.NX = NX;
    target.NY = NY;
    target.originX = originX;
    target.originY = originY;
    target.cellSizeX = cellSizeX;
    target.cellSizeY = cellSizeY;
    for (int c = 0; c < 4; ++c) {
        target.corners[c] = corners[c] ? std::make_unique<CGeoCornerPoint>(*corners[c]) : nullptr;
        target.modelCorners[c] =
            modelCorners[c] ? std::make_unique<CGeoCornerPoint>(*modelCorners[c]) : nullptr;
    }
    target.offsetX = offsetX;
    target.offsetY = offsetY;
    target.zone = zone;
    target.angle = angle;
}

void CGeoReference::PrepareKml(std::array<double, 5>& box)
{
    if (!corners[BottomLeft])
        return;
    CTextWriter trace;
    const bool traced = trace.Open(JoinPath(g_currentFolder, "rotation.txt"));

    CGeoReference work;
    CopyStateTo(work);
    work.EnsureCornerPoints();
    const CGeoCornerPoint& origin = *work.corners[BottomLeft];
    bool planeRectangular = false;
    if (origin.latitude >= 15.0 && origin.latitude <= 49.0 && origin.longitude >= 119.0 &&
        origin.longitude <= 159.0) {
        // Parts of this range have no plane-rectangular zone; those stay in UTM.
        if (UI().AskYesNo("Do you want to use Japanese coordinate (Yes:Japanese, No:UTM) ?"))
            planeRectangular = work.CornersToPlaneRectangular() != 0;
    }
    // The corners are projected afresh from their latitudes and longitudes: after a section file
    // only the bottom-left one has been, and the zone may have been moved by a point conversion.
    if (!planeRectangular)
        work.ProjectCornersToUtm();

    double centreX = 0.0;
    double centreY = 0.0;
    for (const auto& corner : work.corners) {
        centreX += corner->projectedX / 4.0;
        centreY += corner->projectedY / 4.0;
    }
    // Each corner seen from the centre in the model's own axes.
    const CModelToWorld turn(work.angle, 1.0, 0.0, 0.0, centreX, centreY);
    double rx[4];
    double ry[4];
    for (int c = 0; c < 4; ++c)
        turn.ToModel(work.corners[c]->projectedX, work.corners[c]->projectedY, rx[c], ry[c]);
    const double west = centreX + (rx[BottomLeft] + rx[TopLeft]) / 2.0;
    const double east = centreX + (rx[BottomRight] + rx[TopRight]) / 2.0;
    const double south = centreY + (ry[BottomLeft] + ry[BottomRight]) / 2.0;
    const double north = centreY + (ry[TopLeft] + ry[TopRight]) / 2.0;
    if (traced) {
        trace.Write(Sprintf("%f %f : %f\n", west, east, east - west));
        trace.Write(Sprintf("%f %f : %f\n", south, north, north - south));
        trace.Close();
    }

    const CGeoTools metres(0);
    double southLatitude = 0.0, westLongitude = 0.0, northLatitude = 0.0, eastLongitude = 0.0;
    if (planeRectangular) {
        metres.PlaneRectangularToLatLon(west, south, work.zone, westLongitude, southLatitude);
        metres.PlaneRectangularToLatLon(east, north, work.zone, eastLongitude, northLatitude);
    } else {
        // South of about 9 S the northings carry the false northing, which the inverse would
        // read as northern; as signed distances from the equator they read right.
        const CGeoCornerPoint& bl = *work.corners[BottomLeft];
        const double shift = bl.latitude < 0.0 && bl.projectedY > 0.0 ? kUtmSouthernOffset : 0.0;
        metres.UtmToLatLon(west, south - shift, work.zone, westLongitude, southLatitude);
        metres.UtmToLatLon(east, north - shift, work.zone, eastLongitude, northLatitude);
    }
    box[0] = southLatitude;
    box[1] = northLatitude;
    box[2] = westLongitude;
    box[3] = eastLongitude;
    box[4] = work.angle;
}

int CGeoReference::Write(CBinaryWriter& file) const
{
    file.WriteInt32(reserved);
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

    CTextWriter trace;
    if (trace.Open(JoinPath(g_currentFolder, "grid_information.txt"))) {
        for (const auto& corner : corners)
            trace.Write(Sprintf("%lf %lf\n", corner->latitude, corner->longitude));
        trace.Close();
    }
    return 1;
}

void CGeoReference::CopyFrom(const CGeoReference& source)
{
    EnsureCornerPoints();
    for (int c = 0; c < 4; ++c)
        *corners[c] = source.corners[c] ? *source.corners[c] : CGeoCornerPoint{};
    NX = source.NX;
    NY = source.NY;
    originX = source.originX;
    originY = source.originY;
    cellSizeX = source.cellSizeX;
    cellSizeY = source.cellSizeY;
    angle = source.angle;
}

bool CGeoReference::AllocateCells()
{
    cellPresent.clear();
    cellPresent.shrink_to_fit();
    cellRowsAllocated = 0;
    cellColumnsAllocated = 0;
    if (NX < 0 || NY < 0 || static_cast<int64_t>(NX) * NY > kMaxSourceCells)
        return false;
    cellPresent.assign(static_cast<size_t>(NX) * static_cast<size_t>(NY), 0);
    cellRowsAllocated = NX;
    cellColumnsAllocated = NY;
    return true;
}

int CGeoReference::HasValidCorners() const
{
    bool allZero = true;
    for (const auto& corner : corners) {
        if (!corner)
            return 0;
        if (!(corner->latitude >= -90.0 && corner->latitude <= 90.0))
            return 0;
        if (!(corner->longitude >= -180.0 && corner->longitude <= 180.0))
            return 0;
        if (corner->latitude != 0.0 || corner->longitude != 0.0)
            allZero = false;
    }
    return allZero ? 0 : 1;
}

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
