// The georeference's geometry: corner projections and the angle, the model corners and offsets,
// the model-to-world map, point conversion and the KML box. Nothing here writes a file or talks to
// the user (GeoReferenceCommands.cpp does); the stored forms have files of their own.
#include "geo/georef/GeoReference.h"

#include "foundation/helpers/Units.h"
#include "geo/coordinates/GeoTools.h"
#include "geo/coordinates/PlaneRectangular.h"

#include <cmath>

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

int CGeoReference::ProjectCornersToPlaneRectangular()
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
    const CPlaneRectangular plane;
    for (auto& corner : corners) {
        double x = 0.0; // north
        double y = 0.0; // east
        plane.LatLonToXY(planeZone, corner->latitude, corner->longitude, x, y);
        corner->projectedX = y;
        corner->projectedY = x;
    }
    zone = planeZone;
    angle = EdgeAngle();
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

CGeoReference::KmlBox CGeoReference::ProjectedKmlBox(bool planeRectangular) const
{
    double centreX = 0.0;
    double centreY = 0.0;
    for (const auto& corner : corners) {
        centreX += corner->projectedX / 4.0;
        centreY += corner->projectedY / 4.0;
    }
    // Each corner seen from the centre in the model's own axes.
    const CModelToWorld turn(angle, 1.0, 0.0, 0.0, centreX, centreY);
    double rx[4];
    double ry[4];
    for (int c = 0; c < 4; ++c)
        turn.ToModel(corners[c]->projectedX, corners[c]->projectedY, rx[c], ry[c]);
    KmlBox box;
    box.west = centreX + (rx[BottomLeft] + rx[TopLeft]) / 2.0;
    box.east = centreX + (rx[BottomRight] + rx[TopRight]) / 2.0;
    box.south = centreY + (ry[BottomLeft] + ry[BottomRight]) / 2.0;
    box.north = centreY + (ry[TopLeft] + ry[TopRight]) / 2.0;

    const CGeoTools metres(0);
    double southLatitude = 0.0, westLongitude = 0.0, northLatitude = 0.0, eastLongitude = 0.0;
    if (planeRectangular) {
        metres.PlaneRectangularToLatLon(box.west, box.south, zone, westLongitude, southLatitude);
        metres.PlaneRectangularToLatLon(box.east, box.north, zone, eastLongitude, northLatitude);
    } else {
        // South of about 9 S the northings carry the false northing, which the inverse would
        // read as northern; as signed distances from the equator they read right.
        const CGeoCornerPoint& bl = *corners[BottomLeft];
        const double shift = bl.latitude < 0.0 && bl.projectedY > 0.0 ? kUtmSouthernOffset : 0.0;
        metres.UtmToLatLon(box.west, box.south - shift, zone, westLongitude, southLatitude);
        metres.UtmToLatLon(box.east, box.north - shift, zone, eastLongitude, northLatitude);
    }
    box.latLonBox = {southLatitude, northLatitude, westLongitude, eastLongitude, angle};
    return box;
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

int CGeoReference::LocalXYToLatLong(double x, double y, int unitFlag, double& latitude,
                                    double& longitude) const
{
    if (HasValidCorners() != 1 || !IsUtmZone(zone))
        return 0;
    double easting = 0.0, northing = 0.0;
    ModelToWorld(unitFlag).ToWorld(x, y, easting, northing);
    CGeoTools().UtmToLatLon(easting, northing, zone, longitude, latitude);
    return 1;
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
