// UTM on WGS84 (6-degree zones, scale 0.9996, false easting 500000 m) and the nearest-zone
// Japanese plane-rectangular system, in degrees, for callers holding metres or feet.
//
// Made on the stack for one or a few conversions. m_feet = 1 means the caller's UTM coordinates
// and distances are in feet (x 3.28084 out, x 0.3048 in, applied as they stand); any other value
// means metres. Plane-rectangular values are always metres. Eastward values come before
// northward ones.
//
// UTM northing: a point whose scaled northing is negative (0 to about 9 degrees S) keeps it
// negative; farther south gets the 10000000 m false northing; beyond 9000000 m (about 81 N) the
// northing is given 10000000 m less. The inverse takes a negative northing as it stands, so it
// inverts the forward from the equator to about 9 S; a false northing from farther south cannot
// be told from a northern one and is read as northern.
#pragma once

#include <cstdint>

inline constexpr double kUtmScale = 0.9996;
inline constexpr double kUtmFalseEasting = 500000.0;
inline constexpr double kUtmSouthernOffset = 10000000.0;
inline constexpr double kUtmNorthingLimit = 9000000.0;

// Central meridian of a UTM zone in radians.
double UtmCentralMeridian(int zone);
// UTM easting and northing in metres of a point (degrees) in the given zone, which need not be
// the point's own, with the northing rule above.
void ProjectToUtm(double latitude, double longitude, int zone, double& easting, double& northing);
// floor((longitude + 180) / 6) + 1, not clamped (180 gives 61); 0 for a longitude too large or
// not finite to give a zone at all.
int UtmZoneOfLongitude(double longitude);
// A zone that has a central meridian: 1 to 60.
bool IsUtmZone(int zone);

class CGeoTools
{
public:
    CGeoTools() = default;
    explicit CGeoTools(int32_t feet) : m_feet(feet) {}
    virtual ~CGeoTools() = default;

    void LatLonToUtm(double longitude, double latitude, double& easting, double& northing, int& zone) const;
    void UtmToLatLon(double easting, double northing, int zone, double& longitude, double& latitude) const;
    // Straight-line distance of the two UTM positions; -1 when they lie in different zones.
    double UtmDistance(double latitude1, double longitude1, double latitude2, double longitude2) const;
    // Zone of the nearest origin; zone 0 (and the outputs untouched) when no origin shares the
    // point's UTM zone.
    void LatLonToPlaneRectangular(double longitude, double latitude, double& planeY, double& planeX,
                                  int& zone) const;
    // Outputs untouched for a zone outside 1..19.
    void PlaneRectangularToLatLon(double planeY, double planeX, int zone, double& longitude,
                                  double& latitude) const;

    int32_t m_feet = 0;
};
