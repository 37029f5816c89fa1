// Transverse Mercator on the WGS84 ellipsoid at unit scale: the series in powers of the longitude
// difference up to the 8th, with the meridian arc in the third flattening n. UTM rests on these.
//
// Angles are radians, x (east) and y (north) metres from the equator on the central meridian.
// The series is accurate to about a millimetre within the 6-degree UTM zones (3 degrees either
// side of the central meridian) and grows worse farther out; the inverse takes the footpoint
// latitude from its n-series (no iteration). Nothing is checked: a pole or a non-finite input
// gives a non-finite result.
#pragma once

// The ellipsoid as UTM uses it; b is the rounded figure (the plane-rectangular system uses a
// longer one) and n and a/(1 + n) are the derived literals.
inline constexpr double kUtmSemiMajorAxis = 6378137.0;
inline constexpr double kUtmSemiMinorAxis = 6356752.314;
inline constexpr double kUtmThirdFlattening = 0.0016792204056685965;
inline constexpr double kUtmMeanRadius = 6367444.657; // a / (1 + n)

void GeographicToTransverseMercator(double latitude, double longitude, double centralMeridian, double& x,
                                    double& y);
void TransverseMercatorToGeographic(double x, double y, double centralMeridian, double& latitude,
                                    double& longitude);
