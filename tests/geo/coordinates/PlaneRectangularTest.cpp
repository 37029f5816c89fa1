/*
 * Checks the Japanese plane-rectangular conversions of CPlaneRectangular: the zone origins, the
 * meridian arc they rest on, the projection both ways, the choice of the nearest zone and the
 * trace output. Expected values come from PROJ rows, from a numerical integral and from a plain
 * search over the origins, so they do not depend on the code under test for the arc or the
 * projection. Here X points north and Y east, and public zone numbers run from 1 to 19 while the
 * member arrays start at 0. Trace lines can be held back until FlushPlaneRectangularTrace, so the
 * trace tests flush before and inside a capture.
 */
#include "geo/coordinates/PlaneRectangular.h"
#include "geo/coordinates/GeoTools.h"
#include "geo/coordinates/ReferenceConversions.h"
#include "platform/Format.h"
#include "support/StdoutTraceOn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>
#include <string>

namespace
{

// The full pi: the 14-digit one the zones used to be converted with is 5 to 8 units of the last
// place off at the origins' latitudes, beyond what EXPECT_DOUBLE_EQ lets pass.
constexpr double kPlanePi = std::numbers::pi;

// Compares a sample of zones with their published origins, in the separate degree and minute
// arrays as well as in the combined values.
TEST(PlaneRectangular, ZoneTableHoldsTheNineteenOrigins)
{
    const CPlaneRectangular plane;
    const struct {
        int zone, latitude, degrees, minutes;
    } origins[] = {{1, 33, 129, 30},  {5, 36, 134, 20}, {9, 36, 139, 50}, {10, 40, 140, 50},
                   {11, 44, 140, 15}, {14, 26, 142, 0}, {18, 20, 136, 0}, {19, 26, 154, 0}};
    for (const auto& o : origins) {
        // Zone numbers start at 1 and the arrays at 0, so zone 9 is found at index 8.
        const int i = o.zone - 1;
        EXPECT_EQ(plane.m_latitudeDegrees[i], o.latitude);
        EXPECT_EQ(plane.m_longitudeDegrees[i], o.degrees);
        EXPECT_EQ(plane.m_longitudeMinutes[i], o.minutes);
        // Minutes are sixtieths of a degree: zone 9 has 139 + 50 / 60 = 139.8333 degrees.
        EXPECT_EQ(plane.m_originLongitude[i], o.degrees + o.minutes / 60.0);
        double phi = 0, lambda = 0;
        ASSERT_TRUE(plane.GetZoneOrigin(o.zone, phi, lambda));
        // GetZoneOrigin answers in radians, whereas the member arrays hold degrees.
        EXPECT_DOUBLE_EQ(phi, o.latitude * kPlanePi / 180.0);
    }
}

// The arc from the equator by Simpson's rule over the meridian's radius of curvature
// a (1 - e^2) / (1 - e^2 sin^2 phi)^(3/2), b = 6356752.314245 m.
double IntegratedMeridianArc(double phi)
{
    // The squared eccentricity is derived from the two axes, so the integral shares no series
    // coefficients with MeridianArc and can serve as an independent check.
    const double a = 6378137.0, b = 6356752.314245;
    const double e2 = (a * a - b * b) / (a * a);
    auto radius = [&](double p) {
        const double s = std::sin(p);
        return a * (1.0 - e2) / std::pow(1.0 - e2 * s * s, 1.5);
    };
    // Simpson's rule needs an even number of steps. With 20000 of them a step is about 500 m even
    // for the whole quarter meridian.
    const int steps = 20000;
    // A negative latitude makes the step negative, so the arc comes out negative too; at the
    // equator it is 0.
    const double h = phi / steps;
    double sum = radius(0.0) + radius(phi);
    // Inner points weigh 4 at odd and 2 at even positions; the two ends, already in the sum, weigh
    // 1.
    for (int k = 1; k < steps; ++k)
        sum += (k % 2 == 1 ? 4.0 : 2.0) * radius(k * h);
    return sum * h / 3.0;
}

TEST(PlaneRectangular, MeridianArcIsTheIntegralOfTheMeridianRadius)
{
    const CPlaneRectangular plane;
    // The latitudes cover both signs, the equator, values close to it and to the pole, and several
    // origin latitudes, because the arc must be odd in phi and hold beyond Japan.
    for (double degrees : {-89.9, -45.5, -0.01, 0.0, 20.0, 33.0, 36.0, 44.0, 60.0, 90.0}) {
        const double phi = degrees * kPlanePi / 180.0;
        EXPECT_NEAR(plane.MeridianArc(phi), IntegratedMeridianArc(phi), 1e-6) << degrees;
    }
    // The quarter meridian of this ellipsoid.
    EXPECT_NEAR(plane.MeridianArc(kPlanePi / 2.0), 10001965.7293, 1e-4);
}

TEST(PlaneRectangular, LatLonToXYAgreesWithReferenceToOneMillimetreInEveryZone)
{
    const CPlaneRectangular plane;
    // Counts the changes of zone from row to row. Starting from 0, which is no zone, the first row
    // counts as well. The final 19 holds only while the rows of a zone stand together in the
    // table.
    int zonesSeen = 0;
    int lastZone = 0;
    for (const ReferenceConversion& r : ReferenceConversionsOf("jpr")) {
        double x = 0, y = 0;
        ASSERT_EQ(plane.LatLonToXY(r.zone, r.latitude, r.longitude, x, y), 1);
        // For these rows the field named east holds the plane X, which points north, so comparing
        // x with east is intended.
        EXPECT_NEAR(x, r.east, 1e-3) << "zone " << r.zone << " " << r.latitude << " " << r.longitude;
        EXPECT_NEAR(y, r.north, 1e-3) << "zone " << r.zone << " " << r.latitude << " " << r.longitude;
        zonesSeen += r.zone != lastZone;
        lastZone = r.zone;
    }
    EXPECT_EQ(zonesSeen, 19);
}

TEST(PlaneRectangular, XYToLatLonAgreesWithReferenceToOneMillimetreOnTheGround)
{
    const CPlaneRectangular plane;
    for (const ReferenceConversion& r : ReferenceConversionsOf("jpr")) {
        double latitude = 0, longitude = 0;
        // X goes in before Y, and latitude comes out before longitude. The error is then measured
        // as a ground distance, since a degree of longitude shrinks towards the north.
        ASSERT_EQ(plane.XYToLatLon(r.zone, r.east, r.north, latitude, longitude), 1);
        EXPECT_LT(GroundDistance(latitude, longitude, r.latitude, r.longitude), 1e-3)
            << "zone " << r.zone << " " << r.latitude << " " << r.longitude;
    }
}

TEST(PlaneRectangular, RoundTripIsBelowOneNanodegreeAcrossEachZone)
{
    const CPlaneRectangular plane;
    for (int zone = 1; zone <= 19; ++zone) {
        const double lat0 = plane.m_originLatitude[zone - 1];
        const double lon0 = plane.m_originLongitude[zone - 1];
        // Steps of 0.25 are exact in binary, so the loops do reach 1.5 and try 13 x 13 offsets per
        // zone, from the south-west to the north-east of the origin.
        for (double dphi = -1.5; dphi <= 1.5; dphi += 0.25) {
            for (double dlam = -1.5; dlam <= 1.5; dlam += 0.25) {
                double x = 0, y = 0, latitude = 0, longitude = 0;
                plane.LatLonToXY(zone, lat0 + dphi, lon0 + dlam, x, y);
                plane.XYToLatLon(zone, x, y, latitude, longitude);
                EXPECT_NEAR(latitude, lat0 + dphi, 1e-9) << zone;
                EXPECT_NEAR(longitude, lon0 + dlam, 1e-9) << zone;
            }
        }
    }
}

TEST(PlaneRectangular, OriginsMapToZeroAndBack)
{
    const CPlaneRectangular plane;
    for (int zone = 1; zone <= 19; ++zone) {
        double latitude = 0, longitude = 0;
        // At the origin the arc equals that of the origin's latitude, so the footpoint search has
        // to return this latitude itself, here to 1e-12 degrees.
        ASSERT_EQ(plane.XYToLatLon(zone, 0.0, 0.0, latitude, longitude), 1);
        EXPECT_NEAR(latitude, plane.m_originLatitude[zone - 1], 1e-12) << zone;
        EXPECT_NEAR(longitude, plane.m_originLongitude[zone - 1], 1e-12) << zone;
    }
    // Zone 10 at its origin, 40 N 140 50' E.
    double x = 1, y = 1, latitude = 0, longitude = 0;
    // Both outputs start at 1, so the zeros expected below must come from the conversion.
    plane.LatLonToXY(10, 40.0, 140.0 + 50.0 / 60.0, x, y);
    EXPECT_NEAR(x, 0.0, 1e-6);
    EXPECT_NEAR(y, 0.0, 1e-6);
    // Feeds back the computed x and y, including any tiny residue, instead of exact zeros.
    plane.XYToLatLon(10, x, y, latitude, longitude);
    EXPECT_NEAR(latitude, 40.0, 1e-12);
    EXPECT_NEAR(longitude, 140.0 + 50.0 / 60.0, 1e-12);
}

// A zone without an origin used to convert on an origin nobody had set.
TEST(PlaneRectangular, ZoneOutsideOneToNineteenConvertsNothing)
{
    const CPlaneRectangular plane;
    // The values just beyond both ends of the range, a negative one and a distant one. An index of
    // zone - 1 would lie outside the arrays for all four.
    for (int zone : {0, 20, -1, 1000}) {
        // The same two variables are the outputs of all three calls, so the checks at the end show
        // that none of them wrote anything.
        double a = 12.5, b = -7.25;
        EXPECT_FALSE(plane.GetZoneOrigin(zone, a, b));
        EXPECT_EQ(plane.LatLonToXY(zone, 36.0, 139.8, a, b), 0);
        EXPECT_EQ(plane.XYToLatLon(zone, 100.0, 100.0, a, b), 0);
        EXPECT_EQ(a, 12.5);
        EXPECT_EQ(b, -7.25);
    }
}

TEST(PlaneRectangular, NearestZoneCases)
{
    const struct {
        double latitude, longitude;
        int zone;
    } cases[] = {
        {36.0, 139.0 + 50.0 / 60.0, 9}, // zone 9's origin
        {35.0, 121.0, 16},              // UTM zone 51 holds zone 16's origin alone
        {26.5, 124.5, 16},
        {43.06, 141.35, 12}, // Sapporo
        {34.7, 135.5, 6},    // Osaka
        {33.6, 130.4, 2},    // Fukuoka
    };
    for (const auto& c : cases) {
        // A new object for each case, so that no earlier choice of zone can influence the next.
        CPlaneRectangular plane;
        double x = 0, y = 0;
        int zone = -1;
        EXPECT_EQ(plane.LatLonToXYNearestZone(c.latitude, c.longitude, zone, x, y), 1);
        EXPECT_EQ(zone, c.zone) << c.latitude << " " << c.longitude;
        double xz = 0, yz = 0;
        // The nearest-zone call must give exactly what a direct conversion in the chosen zone
        // gives, so the choice adds no error of its own.
        plane.LatLonToXY(c.zone, c.latitude, c.longitude, xz, yz);
        EXPECT_EQ(x, xz);
        EXPECT_EQ(y, yz);
    }
    CPlaneRectangular plane;
    double x = 0, y = 0;
    int zone = -1;
    plane.LatLonToXYNearestZone(36.0, 139.0 + 50.0 / 60.0, zone, x, y);
    EXPECT_NEAR(x, 0.0, 1e-6);
    EXPECT_NEAR(y, 0.0, 1e-6);
}

TEST(PlaneRectangular, NearestZoneWithoutCandidateLeavesOutputsUntouched)
{
    // These longitudes fall into UTM zones 50, 32 and 19, none of which holds an origin, and NaN
    // has no zone at all. The return value and the zone are both 0 then.
    for (double longitude : {119.5, 10.0, -70.0, std::nan("")}) {
        CPlaneRectangular plane;
        double x = 5.5, y = 6.5;
        int zone = -1;
        EXPECT_EQ(plane.LatLonToXYNearestZone(35.0, longitude, zone, x, y), 0);
        EXPECT_EQ(zone, 0);
        EXPECT_EQ(x, 5.5);
        EXPECT_EQ(y, 6.5);
    }
}

// The choice must be the one of the plain rule: the smallest CGeoTools::UtmDistance to each of
// the 19 origins in order, origins in another UTM zone skipped, the lower zone on a tie.
TEST(PlaneRectangular, NearestZoneIsTheSmallestUtmDistanceOfAllOrigins)
{
    const CPlaneRectangular plane;
    const CGeoTools utm(0);
    // The steps do not divide a UTM zone evenly, so the grid meets borders and zone centres at
    // varying offsets. It spans UTM zones 51 to 56, a little over 3000 points.
    for (double latitude = 19.0; latitude <= 46.0; latitude += 0.7) {
        for (double longitude = 121.0; longitude <= 156.0; longitude += 0.45) {
            int expected = 0;
            double best = 0;
            for (int z = 1; z <= 19; ++z) {
                // UtmDistance takes latitude before longitude, in degrees, for both points.
                double d = utm.UtmDistance(latitude, longitude, plane.m_originLatitude[z - 1],
                                           plane.m_originLongitude[z - 1]);
                // This must be skipped before the comparison: -1 means another UTM zone and would
                // otherwise win as the smallest distance.
                if (d == -1.0)
                    continue;
                // While expected is 0 there is no candidate yet and best has no meaning. The
                // strict comparison keeps the earlier zone when two distances are equal.
                if (expected == 0 || d < best) {
                    expected = z;
                    best = d;
                }
            }
            double x = 0, y = 0;
            int zone = -1;
            plane.LatLonToXYNearestZone(latitude, longitude, zone, x, y);
            ASSERT_EQ(zone, expected) << latitude << " " << longitude;
        }
    }
}

TEST(PlaneRectangular, BesselZoneNineAgreesWithReferenceToOneMillimetre)
{
    const CPlaneRectangular plane;
    const auto rows = ReferenceConversionsOf("bessel");
    // Without rows the loop below would check nothing and the test would pass.
    ASSERT_FALSE(rows.empty());
    for (const ReferenceConversion& r : rows) {
        double x = 0, y = 0;
        // This conversion takes radians and no zone, unlike LatLonToXY, which takes degrees.
        plane.LatLonToXYBessel(r.latitude / 180.0 * 3.141592653589793,
                               r.longitude / 180.0 * 3.141592653589793, x, y);
        EXPECT_NEAR(x, r.east, 1e-3) << r.latitude << " " << r.longitude;
        EXPECT_NEAR(y, r.north, 1e-3) << r.latitude << " " << r.longitude;
    }
}

// Without a bound the footpoint iteration never ended on input for which the change never falls
// below the tolerance.
TEST(PlaneRectangular, FootpointIterationEndsOnNonFiniteOrHugeInput)
{
    const CPlaneRectangular plane;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN and infinity in either place, a magnitude far beyond the Earth, and 40000 km, about once
    // around the meridian. The test passes only if the calls return at all.
    const struct {
        double x, y;
    } cases[] = {{nan, 0.0}, {0.0, nan}, {inf, 0.0}, {-inf, 0.0}, {1e300, 1e300}, {4e7, 0.0}};
    for (const auto& c : cases) {
        double latitude = 0, longitude = 0;
        // The result 1 says that the zone exists, not that the position is meaningful.
        EXPECT_EQ(plane.XYToLatLon(9, c.x, c.y, latitude, longitude), 1);
    }
    double latitude = 0, longitude = 0;
    plane.XYToLatLon(9, nan, 0.0, latitude, longitude);
    // NaN has to reach the caller instead of being replaced by a plausible latitude.
    EXPECT_TRUE(std::isnan(latitude));
}

TEST(PlaneRectangular, TraceLinesGoToStandardOutputOnly)
{
    const StdoutTraceOn trace;
    // The entries of the working folder are counted before and after, so a trace file created
    // there would be noticed.
    const std::filesystem::path cwd = std::filesystem::current_path();
    size_t filesBefore = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(cwd))
        ++filesBefore;
    // Writes out whatever earlier conversions left pending, so that it does not land in the
    // capture.
    FlushPlaneRectangularTrace();
    testing::internal::CaptureStdout();
    const CPlaneRectangular plane;
    double x = 0, y = 0, latitude = 0, longitude = 0;
    plane.LatLonToXY(9, 35.5, 139.5, x, y);
    plane.XYToLatLon(9, x, y, latitude, longitude);
    // Has to come before the capture is read, or lines still held back would be absent from it.
    FlushPlaneRectangularTrace();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("LatLonToXY zone 9 "), std::string::npos) << out;
    EXPECT_NE(out.find("XYToLatLon zone 9 "), std::string::npos) << out;
    EXPECT_NE(out.find("round 1 phi1 "), std::string::npos) << out;
    double phi0 = 0, lambda0 = 0;
    plane.GetZoneOrigin(9, phi0, lambda0);
    // S0 is the arc to the origin's latitude, so the expected text can be built from MeridianArc
    // with six decimals.
    EXPECT_NE(out.find("LatLonToXY zone 9 S0 " + Sprintf("%f", plane.MeridianArc(phi0)) + " S "),
              std::string::npos)
        << out;

    // Negative values and zeros after the point keep printf's form.
    testing::internal::CaptureStdout();
    // Chosen to lie slightly further south than the arc of 36 N is long, so that M becomes
    // negative: about 3985543 - 3987399 = -1856 m.
    plane.XYToLatLon(9, -3987000.25, 0.0, latitude, longitude);
    FlushPlaneRectangularTrace();
    const std::string south = testing::internal::GetCapturedStdout();
    // Repeats the formula for M, the origin's arc plus x over the scale 0.9999, in the same order
    // so that the rounded digits agree.
    const std::string m = Sprintf("%f", plane.MeridianArc(phi0) + -3987000.25 / 0.9999);
    EXPECT_EQ(m[0], '-');
    EXPECT_NE(south.find("XYToLatLon zone 9 M " + m + "\n"), std::string::npos) << south;
    size_t filesAfter = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(cwd))
        ++filesAfter;
    EXPECT_EQ(filesAfter, filesBefore);
}

// A program started from a terminal prints none of the conversions' trace lines unless asked.
TEST(PlaneRectangular, TraceLinesStayUnwrittenUnlessAskedFor)
{
    // Null stands for the setting being absent; the object has to live until the end of the test.
    const StdoutTraceOn unset(nullptr);
    FlushPlaneRectangularTrace();
    testing::internal::CaptureStdout();
    const CPlaneRectangular plane;
    double x = 0, y = 0, latitude = 0, longitude = 0;
    for (int i = 0; i < 3; ++i) {
        plane.LatLonToXY(9, 35.5 + i * 0.001, 139.5, x, y);
        plane.XYToLatLon(9, x, y, latitude, longitude);
    }
    // Flushed inside the capture, so that a line merely held back would also make the test fail.
    FlushPlaneRectangularTrace();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

} // namespace
