/*
 * Converts between degrees and UTM or Japanese plane-rectangular coordinates. The free functions
 * work in metres and hold the zone and northing rules; the class puts the caller's feet or metres
 * around them. Plane-rectangular calls are handed on to CPlaneRectangular with the arguments
 * reordered.
 */
#include "geo/coordinates/GeoTools.h"

#include "foundation/helpers/Units.h"
#include "geo/coordinates/PlaneRectangular.h"
#include "geo/coordinates/TransverseMercator.h"

#include <cmath>
#include <limits>

namespace
{

// The last value, an origin arc of 0, makes northings count from the equator.
CTransverseMercatorForm UtmForm(int zone)
{
    return {&kUtmEllipsoid, kUtmScale, kUtmFalseEasting, UtmCentralMeridian(zone), 0.0};
}

} // namespace

double UtmCentralMeridian(int zone)
{
    // Zone 1 gives -177 degrees and zone 54 gives 141, the middle of each 6-degree strip.
    return DegreesToRadians(6.0 * zone - 183.0);
}

bool IsUtmZone(int zone)
{
    return zone >= 1 && zone <= 60;
}

int UtmZoneOfLongitude(double longitude)
{
    // For 139.75 this is floor(53.29) + 1 = 54. The range test below is written as a negation so
    // that NaN, which fails both comparisons, also gives 0.
    const double zone = std::floor((longitude + 180.0) / 6.0) + 1.0;
    // Converting a value outside int's range is undefined, so such a longitude has no zone.
    if (!(zone >= std::numeric_limits<int>::min() && zone <= std::numeric_limits<int>::max()))
        return 0;
    return static_cast<int>(zone);
}

void ProjectToUtm(double latitude, double longitude, int zone, double& easting, double& northing)
{
    TransverseMercatorForward(UtmForm(zone), DegreesToRadians(latitude), DegreesToRadians(longitude), easting,
                              northing);
    // The order of the two steps makes the northing rule: -2000000 becomes 8000000 and stays,
    // while -500000 becomes 9500000, passes the limit and returns to -500000. A northern 9200000
    // becomes -800000.
    if (northing < 0.0)
        northing += kUtmSouthernOffset;
    if (northing > kUtmNorthingLimit)
        northing -= kUtmSouthernOffset;
}

void CGeoTools::LatLonToUtm(double longitude, double latitude, double& easting, double& northing,
                            int& zone) const
{
    zone = UtmZoneOfLongitude(longitude);
    ProjectToUtm(latitude, longitude, zone, easting, northing);
    if (m_feet == kUnitFlagFeet) {
        easting *= kFeetPerMetre;
        northing *= kFeetPerMetre;
    }
}

void CGeoTools::UtmToLatLon(double easting, double northing, int zone, double& longitude,
                            double& latitude) const
{
    // Works on copies of the arguments. Feet made by LatLonToUtm come back slightly larger, since
    // 3.28084 x 0.3048 = 1.000000032: about 0.13 m at a northing of 4000000 m.
    if (m_feet == kUnitFlagFeet) {
        easting *= kMetresPerFoot;
        northing *= kMetresPerFoot;
    }
    // A negative northing is already the southern distance from the equator (the forward leaves
    // it so); shifting it by the false northing again would land beyond the pole.
    const CTransverseMercatorForm utm = UtmForm(zone);
    double phi = 0.0;
    double lambda = 0.0;
    TransverseMercatorInverse(utm, UtmFootpointLatitude(utm.ArcOfNorthing(northing)), easting, phi, lambda);
    latitude = RadiansToDegrees(phi);
    longitude = RadiansToDegrees(lambda);
}

double CGeoTools::UtmDistance(double latitude1, double longitude1, double latitude2, double longitude2) const
{
    double e1 = 0.0, n1 = 0.0, e2 = 0.0, n2 = 0.0;
    int zone1 = 0, zone2 = 0;
    LatLonToUtm(longitude1, latitude1, e1, n1, zone1);
    LatLonToUtm(longitude2, latitude2, e2, n2, zone2);
    // Eastings of different zones count from different central meridians, so their difference
    // would mean nothing.
    if (zone1 != zone2)
        return -1.0;
    return std::sqrt((e1 - e2) * (e1 - e2) + (n1 - n2) * (n1 - n2));
}

void CGeoTools::LatLonToPlaneRectangular(double longitude, double latitude, double& planeY, double& planeX,
                                         int& zone) const
{
    CPlaneRectangular plane;
    // The callee takes latitude and the northward X first, so both pairs change places here.
    // m_feet plays no part.
    plane.LatLonToXYNearestZone(latitude, longitude, zone, planeX, planeY);
}

void CGeoTools::PlaneRectangularToLatLon(double planeY, double planeX, int zone, double& longitude,
                                         double& latitude) const
{
    CPlaneRectangular plane;
    plane.XYToLatLon(zone, planeX, planeY, latitude, longitude);
}
