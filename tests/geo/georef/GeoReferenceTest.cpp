/*
 * These tests cover the calculating side of a georeference: validity of corners, conversion of
 * ground points to model coordinates, copying and the cell grid. A conversion with corners goes
 * through CornersToUtm, which sets zone and angle, then SetCornerModelPoints, which ties the
 * model's extent to the projected corners, and then LatLonToModelXY. The unit argument, 0 for
 * metres and 1 for feet, has to be the same in all three. Expected positions come from
 * PlacedModel, or from CGeoTools where there are no corners.
 */
#include "geo/georef/GeoReference.h"
#include "support/ScriptedUserInteraction.h"

#include "GeoReferenceTestSupport.h"
#include "geo/coordinates/GeoTools.h"
#include "platform/UserInteraction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

constexpr double kFoot = 0.3048;

TEST(GeoReferenceCorners, HasValidCornersFollowsTheBoundsAndRefusesZerosAndMissingCorners)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The bounds themselves are valid: 90 and 180 pass, 90.0001 and 180.0001 don't. A NaN makes
    // every ordered comparison false, so a check that only looks for values outside the bounds
    // would let it through. All four corners get the same position, which shows that
    // HasValidCorners doesn't ask for distinct corners.
    struct Case {
        const char* name;
        double lat, lon;
        int expected;
    } cases[] = {
        {"latitude 90 and longitude -180", 90.0, -180.0, 1},
        {"latitude -90 and longitude 180", -90.0, 180.0, 1},
        {"latitude past 90", 90.0001, 10.0, 0},
        {"longitude past 180", 10.0, 180.0001, 0},
        {"latitude below -90", -90.0001, 10.0, 0},
        {"not a number", nan, 10.0, 0},
        {"all eight zero", 0.0, 0.0, 0},
    };
    for (const Case& c : cases) {
        CGeoReference geo;
        geo.EnsureCornerPoints();
        for (auto& corner : geo.corners) {
            corner->latitude = c.lat;
            corner->longitude = c.lon;
        }
        EXPECT_EQ(geo.HasValidCorners(), c.expected) << c.name;
    }
    CGeoReference missing;
    EXPECT_EQ(missing.HasValidCorners(), 0) << "no corner points";
    missing.EnsureCornerPoints();
    missing.corners[CGeoReference::TopRight].reset();
    // With a latitude that isn't zero, the refusal below can only come from the missing corner,
    // not from the rule against all zeros.
    missing.corners[CGeoReference::BottomLeft]->latitude = 35.0;
    EXPECT_EQ(missing.HasValidCorners(), 0) << "one corner point missing";
    // EnsureCornerPoints fills in just the missing point. The 35.0 set above has to survive,
    // otherwise all values would be zero and the result 0.
    missing.EnsureCornerPoints();
    EXPECT_EQ(missing.HasValidCorners(), 1) << "one corner not zero is enough";
}

// Corners converted back with LatLonToModelXY give the model corners, and an inner ground point
// lands where it lies in the model, in metres and in feet, turned any way, across a zone border
// and south of the equator.
TEST_F(GeoReferenceTest, LatLonToModelXYGivesBackTheModelPositionOfGroundPoints)
{
    struct Case {
        const char* name;
        double lat, lon, angle, width, height;
        int unit;
    } cases[] = {
        {"parallel to the UTM axes", 35.0, 139.5, 0.0, 800.0, 600.0, 0},
        {"turned 30 degrees", 35.0, 139.5, 30.0, 800.0, 600.0, 0},
        {"turned -45 degrees, feet", 35.0, 139.5, -45.0, 1200.0, 300.0, 1},
        {"turned 90 degrees, feet", 35.0, 139.5, 90.0, 500.0, 400.0, 1},
        {"turned 180 degrees", 35.0, 139.5, 180.0, 500.0, 400.0, 0},
        {"turned 179 degrees", 35.0, 139.5, 179.0, 500.0, 400.0, 0},
        {"southern hemisphere", -33.9, 18.4, 12.0, 2000.0, 1500.0, 0},
        {"across the 138 E zone border", 37.99, 137.995, 20.0, 3000.0, 2000.0, 1},
    };
    CScriptedUserInteraction ui;
    for (const Case& c : cases) {
        const PlacedModel placed(c.lat, c.lon, c.angle, c.width, c.height);
        auto geo = placed.Make();
        // Model lengths are ground metres divided by perUnit. A width of 1200 m in feet is about
        // 3937.01, so xmax becomes about 4037.01. The nonzero xmin and ymin make sure that the
        // model's origin is taken into account.
        const double perUnit = c.unit == 1 ? kFoot : 1.0;
        const double xmin = 100.0, ymin = -50.0;
        const double xmax = xmin + c.width / perUnit, ymax = ymin + c.height / perUnit;
        // The bottom-left corner decides the zone for all four. In the border case it lies at
        // 137.995 E in zone 53, and the right-hand corners, though east of 138, are projected in
        // zone 53 as well.
        EXPECT_EQ(geo->CornersToUtm(c.unit), placed.zone) << c.name;
        EXPECT_NEAR(AngleDifference(geo->angle, c.angle), 0.0, 1e-6) << c.name;
        EXPECT_EQ(geo->SetCornerModelPoints(xmin, xmax, ymin, ymax, c.unit), 1);

        const double corner[4][2] = {{xmin, ymin}, {xmax, ymin}, {xmin, ymax}, {xmax, ymax}};
        for (int k = 0; k < 4; ++k) {
            double x = 0, y = 0;
            EXPECT_EQ(
                geo->LatLonToModelXY(geo->corners[k]->latitude, geo->corners[k]->longitude, c.unit, x, y), 1);
            // Multiplying by perUnit brings both sides to metres, so the tolerance is one
            // millimetre in either unit.
            EXPECT_NEAR(x * perUnit, corner[k][0] * perUnit, 1e-3) << c.name << " corner " << k;
            EXPECT_NEAR(y * perUnit, corner[k][1] * perUnit, 1e-3) << c.name << " corner " << k;
        }
        double lat = 0, lon = 0;
        // The unequal fractions 0.3 and 0.6 would expose swapped axes, which a centre point might
        // hide.
        placed.GroundLatLon(0.3 * c.width, 0.6 * c.height, lat, lon);
        double x = 0, y = 0;
        geo->LatLonToModelXY(lat, lon, c.unit, x, y);
        EXPECT_NEAR((x - xmin) * perUnit, 0.3 * c.width, 1e-3) << c.name;
        EXPECT_NEAR((y - ymin) * perUnit, 0.6 * c.height, 1e-3) << c.name;
        EXPECT_EQ(geo->zone, placed.zone) << c.name << ": the corners' zone, not the point's";
    }
}

// The same ground as a model in metres and as a model in feet: every model distance of d feet is
// 0.3048 d metres, to the last digits (3.28084 is not the reciprocal of 0.3048).
TEST_F(GeoReferenceTest, FeetModelIsTheMetreModelScaledByExactlyPoint3048)
{
    CScriptedUserInteraction ui;
    const PlacedModel placed(35.68, 139.76, 23.0, 2400.0, 1800.0);
    auto metres = placed.Make();
    auto feet = placed.Make();
    metres->CornersToUtm(0);
    feet->CornersToUtm(1);
    metres->SetCornerModelPoints(-300.0, 2100.0, 40.0, 1840.0, 0);
    feet->SetCornerModelPoints(-300.0 / kFoot, 2100.0 / kFoot, 40.0 / kFoot, 1840.0 / kFoot, 1);
    EXPECT_DOUBLE_EQ(metres->offsetX, feet->offsetX) << "offsets in metres in both";
    EXPECT_DOUBLE_EQ(metres->offsetY, feet->offsetY);
    // The last point lies outside the 2400 by 1800 model, so the conversion must carry on beyond
    // the corners without clipping.
    const double points[][2] = {{0.0, 0.0}, {2400.0, 1800.0}, {1234.5, 17.25}, {-500.0, 3000.0}};
    for (const auto& p : points) {
        double lat = 0, lon = 0;
        placed.GroundLatLon(p[0], p[1], lat, lon);
        double xm = 0, ym = 0, xf = 0, yf = 0;
        metres->LatLonToModelXY(lat, lon, 0, xm, ym);
        feet->LatLonToModelXY(lat, lon, 1, xf, yf);
        // A factor of 3.28084 would give 3.28084 * 0.3048 = 1.000000032, which over 2400 m is an
        // error of about 0.00008 m, hundreds of times this tolerance.
        EXPECT_NEAR(xf * kFoot, xm, 1e-7);
        EXPECT_NEAR(yf * kFoot, ym, 1e-7);
    }
}

// Without corners (offsets 0, angle 0) the model position is the UTM position itself, so the
// northing rule shows: just south of the equator it stays negative, farther south it gets the
// false northing.
TEST(GeoReferencePoint, LatLonToModelXYKeepsTheUtmNorthingRule)
{
    const double points[][2] = {{-0.5, 3.0}, {-5.0, 3.0}, {-20.0, 3.0}, {10.0, -70.0}};
    for (const auto& p : points) {
        CGeoReference geo;
        double x = 0, y = 0;
        geo.LatLonToModelXY(p[0], p[1], 0, x, y);
        double e = 0, n = 0;
        int zone = 0;
        // CGeoTools takes longitude before latitude, the reverse of LatLonToModelXY, hence the
        // swapped indexes.
        CGeoTools(0).LatLonToUtm(p[1], p[0], e, n, zone);
        EXPECT_NEAR(x, e, 1e-6);
        EXPECT_NEAR(y, n, 1e-6);
        // With no projected corners to fix a zone, the georeference takes on the zone of the
        // point.
        EXPECT_EQ(geo.zone, zone);
        if (p[0] > -9.0 && p[0] < 0.0) {
            EXPECT_LT(y, 0.0) << p[0];
        }
        if (p[0] < -10.0) {
            EXPECT_GT(y, 7000000.0) << p[0];
        }
    }
}

TEST(GeoReferenceCopy, CopyFromTakesTheStoredPartAndKeepsTheDerivedOne)
{
    CGeoReference source;
    source.EnsureCornerPoints();
    // Each corner gets its own values in all five fields, in the order zone, latitude, longitude,
    // projectedX, projectedY, so a copy that mixes up corners or fields is noticed.
    for (int c = 0; c < 4; ++c)
        *source.corners[c] = CGeoCornerPoint{50 + c, 30.0 + c, 130.0 + c, 1000.0 * c, 2000.0 * c};
    source.NX = 4;
    source.NY = 5;
    source.originX = 1.5;
    source.originY = 2.5;
    source.cellSizeX = 3.5f;
    source.cellSizeY = 4.5f;
    source.angle = 12.0;
    source.kind = 3;
    source.zone = 54;
    source.offsetX = 99.0;

    CGeoReference target;
    target.kind = 2;
    target.zone = 7;
    target.offsetX = 1.0;
    target.offsetY = 2.0;
    // The model corners and the 2 x 2 cells are set up before the copy because they belong to the
    // part that must survive it.
    target.SetCornerModelPoints(0, 10, 0, 10, 0);
    const double modelX = target.modelCorners[1]->projectedX;
    target.NX = 2;
    target.NY = 2;
    target.AllocateCells();
    target.CellPresent(1, 1) = 1;

    target.CopyFrom(source);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(target.corners[c]->zone, 50 + c);
        EXPECT_EQ(target.corners[c]->latitude, 30.0 + c);
        EXPECT_EQ(target.corners[c]->longitude, 130.0 + c);
        EXPECT_EQ(target.corners[c]->projectedX, 1000.0 * c);
        EXPECT_EQ(target.corners[c]->projectedY, 2000.0 * c);
        // The values are copied into points the target owns. Sharing a pointer would let a later
        // change to one georeference alter the other.
        EXPECT_NE(target.corners[c].get(), source.corners[c].get());
    }
    EXPECT_EQ(target.NX, 4);
    EXPECT_EQ(target.NY, 5);
    EXPECT_EQ(target.originX, 1.5);
    EXPECT_EQ(target.originY, 2.5);
    EXPECT_EQ(target.cellSizeX, 3.5f);
    EXPECT_EQ(target.cellSizeY, 4.5f);
    EXPECT_EQ(target.angle, 12.0);
    EXPECT_EQ(target.kind, 2);
    EXPECT_EQ(target.zone, 7);
    EXPECT_EQ(target.modelCorners[1]->projectedX, modelX);
    // NX and NY now say 4 x 5 while the cells are still the old 2 x 2. Code that loops over cells
    // after a copy has to go by the allocated sizes or call AllocateCells first.
    EXPECT_EQ(target.cellRowsAllocated, 2);
    EXPECT_EQ(target.CellPresent(1, 1), 1);
}

TEST(GeoReferenceCells, AllocateCellsClearsResizesAndRefusesImpossibleGrids)
{
    CGeoReference geo;
    geo.NX = 3;
    geo.NY = 2;
    ASSERT_TRUE(geo.AllocateCells());
    // The mark set here must be gone after the next allocation, which clears the cells as well as
    // resizing them.
    geo.CellPresent(2, 1) = 1;
    geo.NX = 4;
    geo.NY = 5;
    ASSERT_TRUE(geo.AllocateCells());
    EXPECT_EQ(geo.cellRowsAllocated, 4);
    EXPECT_EQ(geo.cellColumnsAllocated, 5);
    ASSERT_EQ(geo.cellPresent.size(), 20u);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 5; ++j)
            EXPECT_EQ(geo.CellPresent(i, j), 0);
    // Negative sizes, 9 million cells and a product too large for 32 bits are refused. INT32_MAX *
    // 2 would wrap to -2 in int32_t, so the size check can't rely on a 32-bit product.
    const int32_t refused[][2] = {{-1, 5}, {5, -1}, {3000, 3000}, {std::numeric_limits<int32_t>::max(), 2}};
    for (const auto& size : refused) {
        geo.NX = size[0];
        geo.NY = size[1];
        EXPECT_FALSE(geo.AllocateCells()) << size[0] << " x " << size[1];
        // A refusal also drops the earlier grid: the 20 cells allocated above are gone after the
        // first refused size.
        EXPECT_TRUE(geo.cellPresent.empty());
        EXPECT_EQ(geo.cellRowsAllocated, 0);
    }
}

} // namespace
