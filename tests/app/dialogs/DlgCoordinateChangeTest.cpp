/*
 * Converts one reference point between latitude/longitude and UTM through the dialog's own
 * commands, and checks which fields can be edited and what is remembered afterwards. The direction
 * decides which side is input: 0 reads latitude and longitude, 1 reads x, y and the zone. The zone
 * and the direction are kept in stored settings shared by the tests, so each test that checks one
 * writes a known value first.
 */
#include "app/dialogs/DlgCoordinateChange.h"

#include "DialogScript.h"
#include "foundation/helpers/Settings.h"

#include <gtest/gtest.h>

namespace
{

// 35.5 N, 139.5 E in UTM zone 54 on WGS84, from an independent projection library, in metres; in
// feet the suite's programs take 3.28084 feet to the metre (the library's international foot
// differs by 0.4 ft at this northing), so those are the metres times 3.28084.
constexpr double kLatitude = 35.5;
constexpr double kLongitude = 139.5;
constexpr double kEastingM = 363955.2461;
constexpr double kNorthingM = 3929527.7235;
constexpr double kEastingFt = 1194078.9296;
constexpr double kNorthingFt = 12892151.7364;

TEST(DlgCoordinateChange, ConvertsOneKnownPointBothWaysInMetresAndFeet)
{
    // The tolerance is in the unit of the case, 0.01 m or 0.1 ft. The way back is compared in
    // degrees, where 1e-6 of latitude is about 0.11 m on the ground.
    const struct {
        int feet;
        double easting, northing, tolerance, degrees;
    } cases[] = {{0, kEastingM, kNorthingM, 0.01, 1e-6}, {1, kEastingFt, kNorthingFt, 0.1, 5e-6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.feet);
        // Starting from 0 proves that the 54 read back below was stored by this conversion and not
        // left by an earlier one.
        SetAppRegistryInt("iUTMZone", 0);
        CDlgCoordinateChange d;
        d.feet = c.feet;
        d.OnInitDialog();
        d.edits.latitude = kLatitude;
        d.edits.longitude = kLongitude;
        d.OnCommand(CDlgCoordinateChange::IDC_CHANGE);
        EXPECT_NEAR(d.edits.x, c.easting, c.tolerance);
        EXPECT_NEAR(d.edits.y, c.northing, c.tolerance);
        // Zones are 6 degrees wide and start at 180 W: (139.5 + 180) / 6 = 53.25, cut to 53, plus
        // 1 gives 54.
        EXPECT_EQ(d.edits.zone, 54);
        int stored = 0;
        EXPECT_EQ(GetAppRegistryInt("iUTMZone", stored), 1);
        EXPECT_EQ(stored, 54);

        d.edits.direction = 1;
        d.OnCommand(CDlgCoordinateChange::IDC_TO_LATITUDE_LONGITUDE);
        // Clearing the old answer makes the way back compute it from x and y. The zone field still
        // holds 54 from the first conversion.
        d.edits.latitude = d.edits.longitude = 0;
        d.edits.x = c.easting;
        d.edits.y = c.northing;
        d.OnCommand(CDlgCoordinateChange::IDC_CHANGE);
        EXPECT_NEAR(d.edits.latitude, kLatitude, c.degrees);
        EXPECT_NEAR(d.edits.longitude, kLongitude, c.degrees);
    }
}

TEST(DlgCoordinateChange, AZoneOutsideOneToSixtyIsNotStored)
{
    SetAppRegistryInt("iUTMZone", 12);
    CDlgCoordinateChange d;
    d.OnInitDialog();
    d.edits.latitude = 10;
    // (200 + 180) / 6 = 63.33, cut to 63, plus 1. The field shows this result, but the stored
    // setting keeps its earlier 12.
    d.edits.longitude = 200; // zone 64
    d.OnCommand(CDlgCoordinateChange::IDC_CHANGE);
    EXPECT_EQ(d.edits.zone, 64);
    int stored = 0;
    GetAppRegistryInt("iUTMZone", stored);
    EXPECT_EQ(stored, 12);
}

TEST(DlgCoordinateChange, EditableSideFollowsTheDirection)
{
    const int latLon[] = {CDlgCoordinateChange::IDC_LATITUDE, CDlgCoordinateChange::IDC_LONGITUDE};
    const int utm[] = {CDlgCoordinateChange::IDC_X, CDlgCoordinateChange::IDC_Y,
                       CDlgCoordinateChange::IDC_ZONE};
    for (int direction : {0, 1}) {
        CDlgCoordinateChange d;
        d.direction = direction;
        d.OnInitDialog();
        for (int id : latLon)
            EXPECT_EQ(d.IsReadOnly(id), direction == 1);
        for (int id : utm)
            EXPECT_EQ(d.IsReadOnly(id), direction == 0);
    }
}

TEST(DlgCoordinateChange, EscConvertsAndStaysOpenOkStoresTheDirectionAndCloses)
{
    CScriptedUserInteraction ui;
    WriteProfileInt("General", "CoorinateChangeMethod", 0);
    CDlgCoordinateChange d;
    d.direction = 1;
    // Easting and northing repeat in every zone, so the conversion to degrees needs the zone
    // preset here.
    d.zone = 54;
    auto escThenOk = Step<CDlgCoordinateChange>(
        [](CDlgCoordinateChange& r) {
            EXPECT_TRUE(r.IsReadOnly(CDlgCoordinateChange::IDC_LATITUDE));
            r.edits.x = kEastingM;
            r.edits.y = kNorthingM;
            r.OnCommand(IDCANCEL); // Esc and the close box carry the "Change" id
            EXPECT_NEAR(r.edits.latitude, kLatitude, 1e-6);
        },
        IDOK);
    EXPECT_EQ(RunScripted(d, ui, {escThenOk}), IDOK);
    EXPECT_EQ(GetProfileInt("General", "CoorinateChangeMethod", -1), 1);
    EXPECT_NEAR(d.longitude, kLongitude, 1e-6);
}

} // namespace
