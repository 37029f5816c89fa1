// The transverse Mercator series every projection of the suite rests on (UTM and the Japanese
// plane-rectangular zones on both their ellipsoids): powers of the longitude difference up to the
// 8th forward and of the eastward distance up to the 8th inverse, over an ellipsoid record and a
// form that places the projection (scale, false easting, central meridian, origin latitude).
//
// Angles are radians; east and north are metres, north counted from the origin latitude. The
// series is accurate to about a millimetre within some 3 degrees of the central meridian and
// grows worse farther out. The inverse starts from the footpoint latitude, whose arc from the
// equator is the form's northing (ArcOfNorthing); each system finds it its own way (UTM by a
// series in the third flattening, the plane-rectangular zones by iteration). Nothing is checked:
// a pole or a non-finite input gives a non-finite result.
#pragma once

#include <array>

// An ellipsoid of revolution as the series takes it. Its meridian arc from the equator is
// S(phi) = arcFactor x (arc[0] phi + arc[1] sin 2 phi + ... + arc[arcTerms] sin(2 arcTerms phi)):
// each ellipsoid keeps the arc series its conversions have always used.
struct CEllipsoid {
    double semiMajorAxis = 0; // a, metres
    double e2 = 0;            // first eccentricity squared, (a^2 - b^2) / a^2
    double secondE2 = 0;      // second eccentricity squared, (a^2 - b^2) / b^2
    double polarRadius = 0;   // a^2 / b, metres: N = polarRadius / sqrt(1 + e'^2 cos^2 phi)
    double arcFactor = 0;     // metres
    std::array<double, 9> arc{};
    int arcTerms = 0; // 1..8

    // Metres from the equator along the meridian to the latitude.
    double MeridianArc(double latitude) const;
};

// Where the projection lies: east = falseEasting + scale x (series), north = scale x (arc - originArc
// + series). The ellipsoid outlives the form.
struct CTransverseMercatorForm {
    const CEllipsoid* ellipsoid = nullptr;
    double scale = 1.0;
    double falseEasting = 0.0;    // metres
    double centralMeridian = 0.0; // radians
    double originArc = 0.0;       // meridian arc of the origin latitude, metres

    // The meridian arc the northing stands for: that of its footpoint latitude.
    double ArcOfNorthing(double north) const { return originArc + north / scale; }
};

// The series' intermediate values, for callers that trace them.
struct CTransverseMercatorTerms {
    double arc = 0;    // meridian arc of the latitude (forward), metres
    double radius = 0; // N at the latitude (forward) or at the footpoint (inverse), metres
};

void TransverseMercatorForward(const CTransverseMercatorForm& form, double latitude, double longitude,
                               double& east, double& north, CTransverseMercatorTerms* terms = nullptr);
void TransverseMercatorInverse(const CTransverseMercatorForm& form, double footpointLatitude, double east,
                               double& latitude, double& longitude,
                               CTransverseMercatorTerms* terms = nullptr);

// WGS84 as UTM takes it: b = 6356752.314 m (the rounded figure; the plane-rectangular system uses
// a longer one) and the arc in the third flattening n = 0.0016792204056685965 with a / (1 + n) =
// 6367444.657 m, the derived literals as they stand.
extern const CEllipsoid kUtmEllipsoid;

// The footpoint latitude of a UTM meridian arc (metres at unit scale), by the series in n, no
// iteration.
double UtmFootpointLatitude(double arc);

// The UTM ellipsoid's projection at unit scale without false easting: x east and y north of the
// equator on the central meridian.
void GeographicToTransverseMercator(double latitude, double longitude, double centralMeridian, double& x,
                                    double& y);
void TransverseMercatorToGeographic(double x, double y, double centralMeridian, double& latitude,
                                    double& longitude);
