/*
 * Runs one table of cases through CModelToWorld both ways: ToWorld must take each model point to
 * its world point, and ToModel must bring that world point back.
 */
#include "geo/georef/ModelToWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

TEST(ModelToWorld, TurnsCounterClockwiseScalesToMetresAndMovesOntoTheAnchor)
{
    const double cos30 = std::sqrt(3.0) / 2.0;
    struct Case {
        const char* name;
        // The offset from the model anchor is scaled, turned and added to the world anchor. Half a
        // turn about (1, 1): (5, -2) is (4, -3) away, which becomes (-4, 3).
        double angle, metres, modelX, modelY, worldX, worldY;
        double x, y, X, Y;
    } cases[] = {
        {"moved only", 0.0, 1.0, 0.0, 0.0, 1000.0, 2000.0, 3.0, 4.0, 1003.0, 2004.0},
        {"the anchor itself", 37.0, 0.3048, 10.0, 20.0, 500000.0, 3900000.0, 10.0, 20.0, 500000.0, 3900000.0},
        {"+X turned 90 becomes +Y", 90.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 1.0},
        {"+Y turned 90 becomes -X", 90.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, -1.0, 0.0},
        {"half a turn about the anchor", 180.0, 1.0, 1.0, 1.0, 0.0, 0.0, 5.0, -2.0, -4.0, 3.0},
        {"100 ft along X turned 30", 30.0, 0.3048, 10.0, 20.0, 500000.0, 3900000.0, 110.0, 20.0,
         500000.0 + 30.48 * cos30, 3900000.0 + 30.48 * 0.5},
        {"turned -45", -45.0, 2.0, 0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 2.0 * std::sqrt(2.0), 0.0},
    };
    for (const Case& c : cases) {
        const CModelToWorld map(c.angle, c.metres, c.modelX, c.modelY, c.worldX, c.worldY);
        double X = 0, Y = 0;
        map.ToWorld(c.x, c.y, X, Y);
        EXPECT_NEAR(X, c.X, 1e-9) << c.name;
        EXPECT_NEAR(Y, c.Y, 1e-9) << c.name;
        double x = 0, y = 0;
        // Starts from the table's world point, not the computed one, so errors in the two
        // directions cannot cancel out.
        map.ToModel(c.X, c.Y, x, y);
        EXPECT_NEAR(x, c.x, 1e-9) << c.name;
        EXPECT_NEAR(y, c.y, 1e-9) << c.name;
    }
}

} // namespace
