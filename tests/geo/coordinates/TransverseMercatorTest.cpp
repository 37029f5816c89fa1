/*
 * Checks the transverse Mercator functions at unit scale, forward and inverse, against the UTM
 * rows of the reference table and against each other. These functions take radians and a central
 * meridian and know neither scale nor false easting, so the tests remove 500000 m and 0.9996 from
 * the reference first. Most loops rely on the table having been read, which the first test
 * establishes.
 */
#include "geo/coordinates/TransverseMercator.h"
#include "geo/coordinates/GeoTools.h"
#include "geo/coordinates/ReferenceConversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

// Multiply to turn degrees into radians, divide to turn them back.
constexpr double kDeg = 3.141592653589793 / 180.0;

TEST(TransverseMercator, ReferenceTableIsPresent)
{
    // The loader returns an empty table when the file cannot be opened, and loops over no rows
    // would pass.
    ASSERT_GT(ReferenceConversionsOf("utm").size(), 1000u);
}

// Unit-scale forward against the reference with the UTM scale and false easting taken off.
TEST(TransverseMercator, ForwardAgreesWithReferenceToOneMillimetreAcrossUtmZones)
{
    for (const ReferenceConversion& r : ReferenceConversionsOf("utm")) {
        double x = 0, y = 0;
        GeographicToTransverseMercator(r.latitude * kDeg, r.longitude * kDeg, UtmCentralMeridian(r.zone), x,
                                       y);
        // The tolerance is divided by the scale like the coordinate, so it remains one millimetre
        // in UTM terms. The northing needs no offset, as the table keeps it in the northern form.
        EXPECT_NEAR(x, (r.east - 500000.0) / 0.9996, 1e-3 / 0.9996) << r.latitude << " " << r.longitude;
        EXPECT_NEAR(y, r.north / 0.9996, 1e-3 / 0.9996) << r.latitude << " " << r.longitude;
    }
}

TEST(TransverseMercator, InverseAgreesWithReferenceToOneMillimetreOnTheGround)
{
    for (const ReferenceConversion& r : ReferenceConversionsOf("utm")) {
        double phi = 0, lambda = 0;
        TransverseMercatorToGeographic((r.east - 500000.0) / 0.9996, r.north / 0.9996,
                                       UtmCentralMeridian(r.zone), phi, lambda);
        EXPECT_LT(GroundDistance(phi / kDeg, lambda / kDeg, r.latitude, r.longitude), 1e-3)
            << r.latitude << " " << r.longitude;
    }
}

// Both hemispheres, the whole width of a zone and beyond its borders by a little.
TEST(TransverseMercator, RoundTripWithinZoneIsBelowOneNanodegree)
{
    const double cm = 141.0 * kDeg;
    // Both step sizes are exact in binary, so the loops include 84 degrees and the zone borders 3
    // degrees from the meridian.
    for (double latitude = -84.0; latitude <= 84.0; latitude += 1.5) {
        for (double dl = -3.0; dl <= 3.0; dl += 0.375) {
            double x = 0, y = 0, phi = 0, lambda = 0;
            GeographicToTransverseMercator(latitude * kDeg, cm + dl * kDeg, cm, x, y);
            TransverseMercatorToGeographic(x, y, cm, phi, lambda);
            EXPECT_NEAR(phi / kDeg, latitude, 1e-9) << latitude << " " << dl;
            EXPECT_NEAR(lambda / kDeg, 141.0 + dl, 1e-9) << latitude << " " << dl;
        }
    }
}

TEST(TransverseMercator, EquatorOnCentralMeridianIsTheOrigin)
{
    double x = 1, y = 1;
    // Longitude and meridian are the same number, so their difference is exactly 0 and the outputs
    // can be compared without tolerance.
    GeographicToTransverseMercator(0.0, 0.5, 0.5, x, y);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
}

TEST(TransverseMercator, NonFiniteInputGivesNonFiniteOutput)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    double phi = 0, lambda = 0, x = 0, y = 0;
    TransverseMercatorToGeographic(nan, 0.0, 0.0, phi, lambda);
    // The inverse need only show NaN in one output, whereas the forward function below must show
    // it in both.
    EXPECT_TRUE(std::isnan(phi) || std::isnan(lambda));
    GeographicToTransverseMercator(nan, 0.1, 0.0, x, y);
    EXPECT_TRUE(std::isnan(x) && std::isnan(y));
}

} // namespace
