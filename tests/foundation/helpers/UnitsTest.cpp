/*
 * Pins the unit constants to exact values and checks the angle and length conversions, the angles
 * within the few last-place units that EXPECT_DOUBLE_EQ allows.
 */
#include "foundation/helpers/Units.h"

#include <gtest/gtest.h>

namespace
{

// The factors as the suite's conversions have always used them, written out in full.
TEST(Units, FactorsAreTheSuitesLiterals)
{
    EXPECT_EQ(kPi, 3.141592653589793);
    EXPECT_EQ(kDegreesPerRadian, 57.29577951308232);
    EXPECT_EQ(kRadiansPerArcSecond, 4.84813681109536e-06);
    EXPECT_EQ(kMetresPerFoot, 0.3048);
    EXPECT_EQ(kFeetPerMetre, 3.28084);
    // The product is about 1.000000032, so a length converted to feet and back with both factors
    // drifts slightly.
    EXPECT_NE(kMetresPerFoot * kFeetPerMetre, 1.0) << "the two foot factors are not reciprocals";
}

TEST(Units, DegreesAndRadiansConvertBothWays)
{
    const struct {
        double degrees, radians;
    } cases[] = {
        {0.0, 0.0}, {180.0, 3.141592653589793}, {-90.0, -1.5707963267948966}, {141.0, 2.4609142453120048}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(DegreesToRadians(c.degrees), c.radians) << c.degrees;
        EXPECT_DOUBLE_EQ(RadiansToDegrees(c.radians), c.degrees) << c.degrees;
    }
}

// Unknown flags are not rejected; they give 1.0, the same as metres.
TEST(Units, OnlyUnitFlagOneMeansFeet)
{
    EXPECT_EQ(MetresPerUnit(1), 0.3048);
    for (int flag : {0, 2, -1, 1000})
        EXPECT_EQ(MetresPerUnit(flag), 1.0) << flag;
}

} // namespace
