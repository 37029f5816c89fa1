/*
 * Checks the UTM and plane-rectangular conversions of CGeoTools against rows projected by PROJ and
 * against the inverse conversions. Reference rows carry northings in the northern form, so
 * UtmFormOf turns them into the form LatLonToUtm gives, and NorthingIsUnshifted picks the rows
 * that UtmToLatLon can invert. Argument order matters throughout: the conversions take longitude
 * or east first, while UtmDistance takes latitude first. The tests share no state beyond the
 * reference table, which is read once and not changed.
 */
#include "geo/coordinates/GeoTools.h"
#include "geo/coordinates/PlaneRectangular.h"
#include "geo/coordinates/ReferenceConversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace
{

// The UTM form of a northern-form reference northing: negative kept down to -1000000 m, false
// northing below that, 10000000 m off above 9000000 m.
double UtmFormOf(double northernFormNorthing)
{
    // Three cases: -500000 becomes 9500000, passes the upper limit and returns to -500000;
    // -2000000 becomes 8000000 and stays there; 9300000, far north, becomes -700000. The second
    // test has to see the result of the first, or small negative northings would keep the 10000000
    // m.
    double n = northernFormNorthing;
    if (n < 0.0)
        n += 10000000.0;
    if (n > 9000000.0)
        n -= 10000000.0;
    return n;
}

// Rows whose UTM form is the northing itself, which the inverse can take back without a
// hemisphere (from about 81 N down to about 9 S).
bool NorthingIsUnshifted(const ReferenceConversion& r)
{
    // Adding and then subtracting 10000000 can leave a rounding residue, so the comparison allows
    // a metre. A real shift is 10000000 m, so the two cannot be confused.
    return std::fabs(UtmFormOf(r.north) - r.north) < 1.0;
}

TEST(GeoTools, LatLonToUtmAgreesWithReferenceToOneMillimetre)
{
    const CGeoTools metres(0);
    // These counters prove that the table reaches both ranges where the northing is shifted.
    // Without them a table lacking such rows, or an empty one, would pass unnoticed.
    int south = 0, farNorth = 0;
    for (const ReferenceConversion& r : ReferenceConversionsOf("utm")) {
        double e = 0, n = 0;
        int zone = 0;
        metres.LatLonToUtm(r.longitude, r.latitude, e, n, zone);
        EXPECT_EQ(zone, r.zone) << r.latitude << " " << r.longitude;
        EXPECT_NEAR(e, r.east, 1e-3) << r.latitude << " " << r.longitude;
        EXPECT_NEAR(n, UtmFormOf(r.north), 1e-3) << r.latitude << " " << r.longitude;
        south += r.latitude < -10.0;
        farNorth += r.latitude > 82.0;
    }
    EXPECT_GT(south, 0);
    EXPECT_GT(farNorth, 0);
}

TEST(GeoTools, UtmToLatLonAgreesWithReferenceToOneMillimetreOnTheGround)
{
    const CGeoTools metres(0);
    int southOfEquator = 0;
    for (const ReferenceConversion& r : ReferenceConversionsOf("utm")) {
        // UtmToLatLon is given no hemisphere, so a northing of 8000000 cannot tell it that the
        // point lies in the south. Shifted rows are therefore left out.
        if (!NorthingIsUnshifted(r))
            continue;
        double latitude = 0, longitude = 0;
        metres.UtmToLatLon(r.east, r.north, r.zone, longitude, latitude);
        EXPECT_LT(GroundDistance(latitude, longitude, r.latitude, r.longitude), 1e-3)
            << r.latitude << " " << r.longitude;
        // A negative northing that survives the filter belongs to the strip just south of the
        // equator; at least one such row must have been inverted.
        southOfEquator += r.north < 0.0;
    }
    EXPECT_GT(southOfEquator, 0);
}

// The inverse used to take 10000000 m off a negative northing once more, which sent every point
// between the equator and about 9 S past the south pole.
TEST(GeoTools, UtmToLatLonInvertsNegativeNorthingOfPointsJustSouthOfEquator)
{
    const CGeoTools metres(0);
    const struct {
        double latitude, longitude;
    } points[] = {{-0.25, 139.1}, {-5.0, 141.0}, {-5.0, 143.9}, {-8.9, 12.5}, {-0.001, -77.0}};
    for (const auto& p : points) {
        double e = 0, n = 0, latitude = 0, longitude = 0;
        int zone = 0;
        metres.LatLonToUtm(p.longitude, p.latitude, e, n, zone);
        // The point has to come out with a negative northing, or the inverse below would not be
        // tried on the case this test is about.
        ASSERT_LT(n, 0.0) << p.latitude;
        metres.UtmToLatLon(e, n, zone, longitude, latitude);
        EXPECT_NEAR(latitude, p.latitude, 1e-9);
        EXPECT_NEAR(longitude, p.longitude, 1e-9);
    }
}

TEST(GeoTools, RoundTripThroughUtmIsBelowOneNanodegree)
{
    const CGeoTools metres(0);
    for (const ReferenceConversion& r : ReferenceConversionsOf("utm")) {
        if (!NorthingIsUnshifted(r))
            continue;
        double e = 0, n = 0, latitude = 0, longitude = 0;
        int zone = 0;
        // Unlike the reference test above, the inverse gets the northing just computed, so the
        // error measured is that of the two conversions together. A bound of 1e-9 degrees is about
        // 0.1 mm on the ground.
        metres.LatLonToUtm(r.longitude, r.latitude, e, n, zone);
        metres.UtmToLatLon(e, n, zone, longitude, latitude);
        EXPECT_NEAR(latitude, r.latitude, 1e-9) << r.latitude << " " << r.longitude;
        EXPECT_NEAR(longitude, r.longitude, 1e-9) << r.latitude << " " << r.longitude;
    }
}

TEST(GeoTools, NorthingFormFollowsTheHemisphereRule)
{
    const CGeoTools metres(0);
    double e = 0, n = 0;
    int zone = 0;
    // 141 E is the central meridian of zone 54, hence the exact false easting of 500000 and, on
    // the equator, a northing of exactly 0.
    metres.LatLonToUtm(141.0, 0.0, e, n, zone);
    EXPECT_EQ(e, 500000.0);
    EXPECT_EQ(n, 0.0);
    metres.LatLonToUtm(141.0, -5.0, e, n, zone);
    EXPECT_LT(n, 0.0);
    EXPECT_GT(n, -1000000.0);
    double n20 = 0;
    // At 20 S the true northing is about -2.2 million metres, below -1000000, so it is reported as
    // about 7.8 million. At 84 N, further down, about 9.3 million turns into about -0.7 million.
    metres.LatLonToUtm(141.0, -20.0, e, n20, zone);
    EXPECT_GT(n20, 7000000.0);
    EXPECT_LT(n20, 9000000.0);
    double n84 = 0;
    metres.LatLonToUtm(141.0, 84.0, e, n84, zone);
    EXPECT_LT(n84, 0.0);
}

TEST(GeoTools, ZoneComesFromLongitudeUnclamped)
{
    // Ordinary longitudes follow floor((longitude + 180) / 6) + 1: 138 gives 318 / 6 + 1 = 54, and
    // a border belongs to the zone east of it. The result is not forced into 1 to 60, so 180 gives
    // 61 and -186 gives 0. NaN and 1e300 give 0 as well.
    const struct {
        double longitude;
        int zone;
    } cases[] = {{138.0, 54}, {141.0, 54}, {143.999999, 54},  {137.999999, 53},
                 {144.0, 55}, {-180.0, 1}, {-174.0, 2},       {179.999, 60},
                 {180.0, 61}, {-186.0, 0}, {std::nan(""), 0}, {1e300, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(UtmZoneOfLongitude(c.longitude), c.zone) << c.longitude;
        double e = 0, n = 0;
        // No case expects -7, so a call that left the zone unwritten would be noticed, also for
        // NaN.
        int zone = -7;
        CGeoTools().LatLonToUtm(c.longitude, 35.0, e, n, zone);
        EXPECT_EQ(zone, c.zone) << c.longitude;
    }
    // The central meridian comes back in radians. In degrees it is 6 * zone - 183: 324 - 183 = 141
    // for zone 54.
    EXPECT_DOUBLE_EQ(UtmCentralMeridian(54) * 180.0 / std::numbers::pi, 141.0);
    EXPECT_DOUBLE_EQ(UtmCentralMeridian(1) * 180.0 / std::numbers::pi, -177.0);
}

TEST(GeoTools, FeetFlagScalesByTheFactorsAsTheyStand)
{
    const CGeoTools metres(0);
    const CGeoTools feet(1);
    const CGeoTools other(2); // anything but 1 is metres
    double em = 0, nm = 0, ef = 0, nf = 0, eo = 0, no = 0;
    int zm = 0, zf = 0, zo = 0;
    metres.LatLonToUtm(139.7, 35.6, em, nm, zm);
    feet.LatLonToUtm(139.7, 35.6, ef, nf, zf);
    other.LatLonToUtm(139.7, 35.6, eo, no, zo);
    EXPECT_EQ(zf, zm);
    // Exact equality holds only while the factor is applied once, as the last step, to the metre
    // result.
    EXPECT_EQ(ef, em * 3.28084);
    EXPECT_EQ(nf, nm * 3.28084);
    EXPECT_EQ(eo, em);
    EXPECT_EQ(no, nm);

    double latM = 0, lonM = 0, latF = 0, lonF = 0;
    // The inverse scales its input by 0.3048 first, which is why metres fed with the same product
    // must agree to the last bit. The product of both factors is 1.000000032, which moves a
    // northing of about 3.9 million metres by some 0.13 m, well within the 1e-5 degrees allowed
    // below.
    feet.UtmToLatLon(ef, nf, zf, lonF, latF);
    metres.UtmToLatLon(ef * 0.3048, nf * 0.3048, zf, lonM, latM);
    EXPECT_EQ(latF, latM);
    EXPECT_EQ(lonF, lonM);
    // 3.28084 x 0.3048 is not exactly 1, so a feet round trip is off by that product's error.
    EXPECT_NEAR(latF, 35.6, 1e-5);

    const double dm = metres.UtmDistance(35.6, 139.7, 35.7, 139.8);
    EXPECT_NEAR(feet.UtmDistance(35.6, 139.7, 35.7, 139.8), dm * 3.28084, 1e-6);
}

TEST(GeoTools, UtmDistanceIsMinusOneAcrossZoneBorder)
{
    const CGeoTools metres(0);
    // Eastings of different zones count from different meridians, so no distance is formed and -1
    // is returned, even for points about two metres apart. The next line does the same at
    // Greenwich, between zones 30 and 31.
    EXPECT_EQ(metres.UtmDistance(35.0, 137.99999, 35.0, 138.00001), -1.0);
    EXPECT_EQ(metres.UtmDistance(-35.0, -0.00001, -35.0, 0.00001), -1.0);
    // Latitude first: swapped with the longitude the same numbers lie in one zone.
    EXPECT_GT(metres.UtmDistance(35.0, 138.1, 35.001, 138.1), 0.0);

    double e1 = 0, n1 = 0, e2 = 0, n2 = 0;
    int z = 0;
    metres.LatLonToUtm(139.0, 35.0, e1, n1, z);
    metres.LatLonToUtm(139.5, 35.4, e2, n2, z);
    // Within one zone the distance is the straight line on the projected plane, scale factor
    // included, not the distance on the ellipsoid.
    EXPECT_DOUBLE_EQ(metres.UtmDistance(35.0, 139.0, 35.4, 139.5), std::hypot(e1 - e2, n1 - n2));
    EXPECT_NEAR(metres.UtmDistance(35.0, 139.0, 35.4, 139.5), 63765.0, 500.0);
}

// East before north, while the plane-rectangular class itself takes X (north) first.
TEST(GeoTools, PlaneRectangularTakesEastBeforeNorth)
{
    const CGeoTools tools(1); // the feet flag leaves plane values in metres
    CPlaneRectangular plane;
    double planeY = 0, planeX = 0, x = 0, y = 0;
    int zone = 0, planeZone = 0;
    tools.LatLonToPlaneRectangular(139.7, 35.7, planeY, planeX, zone);
    // The direct class takes latitude first and returns the zone before x and y, so the arguments
    // are in another order than in the call above. Both paths must give identical bits.
    plane.LatLonToXYNearestZone(35.7, 139.7, planeZone, x, y);
    EXPECT_EQ(zone, 9);
    EXPECT_EQ(planeZone, 9);
    EXPECT_EQ(planeX, x);
    EXPECT_EQ(planeY, y);
    EXPECT_LT(planeX, 0.0); // south of 36 N
    EXPECT_LT(planeY, 0.0); // west of 139 50' E

    double longitude = 0, latitude = 0;
    tools.PlaneRectangularToLatLon(planeY, planeX, zone, longitude, latitude);
    EXPECT_NEAR(latitude, 35.7, 1e-9);
    EXPECT_NEAR(longitude, 139.7, 1e-9);
}

TEST(GeoTools, PlaneRectangularWithoutZoneLeavesOutputsUntouched)
{
    const CGeoTools tools(0);
    // Four different values, so that an output written or swapped by mistake shows up. Only the
    // zone is set, to 0, when no origin is found.
    double planeY = 11, planeX = 22, longitude = 33, latitude = 44;
    int zone = -5;
    tools.LatLonToPlaneRectangular(119.5, 35.0, planeY, planeX, zone); // UTM zone 50: no origin
    EXPECT_EQ(zone, 0);
    EXPECT_EQ(planeY, 11);
    EXPECT_EQ(planeX, 22);
    for (int bad : {0, 20, -1}) {
        tools.PlaneRectangularToLatLon(100.0, 200.0, bad, longitude, latitude);
        EXPECT_EQ(longitude, 33);
        EXPECT_EQ(latitude, 44);
    }
}

} // namespace
