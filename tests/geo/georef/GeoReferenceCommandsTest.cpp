/*
 * These tests run a placed model through the commands that project its corners and turn them into
 * a KML box. PlacedModel supplies four corner positions computed apart from CGeoReference, a
 * CScriptedUserInteraction queues answers and records the messages shown, and the fixture's fresh
 * folder catches the trace files. Answers have to be queued before the command that asks. The box
 * holds south, north, west, east and rotation, in that order. Projection to UTM and to the
 * Japanese plane-rectangular system share the corners' projectedX and projectedY, so several tests
 * check which system's values are left there afterwards.
 */
#include "GeoReferenceTestSupport.h"
#include "geo/coordinates/GeoTools.h"
#include "geo/coordinates/PlaneRectangular.h"
#include "geo/georef/GeoReference.h"
#include "platform/AtomicFile.h"
#include "platform/Format.h"
#include "platform/UserInteraction.h"
#include "support/ScriptedUserInteraction.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>

namespace
{

// Only messages with Yes and No buttons count, so the angle messages, which have an OK button,
// don't disturb the number.
int YesNoQuestions(const CScriptedUserInteraction& ui)
{
    int count = 0;
    for (const auto& record : ui.Records())
        count += record.kind == CScriptedUserInteraction::Record::Kind::Message &&
                 record.buttons == MessageButtons::YesNo;
    return count;
}

TEST_F(GeoReferenceTest, CornersToUtmShowsTheAngleAndTracesTheCornersInTheWorkingFolder)
{
    CScriptedUserInteraction ui;
    auto geo = PlacedModel(35.0, 139.5, 30.0, 800.0, 600.0).Make();
    geo->CornersToUtm(0);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0], Sprintf("Angle=%f(in UTM)", geo->angle));
    EXPECT_EQ(ui.Records()[0].buttons, MessageButtons::Ok);
    // The bare file name is resolved against the process's working folder, which the fixture has
    // pointed at the test's own folder.
    const auto lines = ReadLines("LL2UTM_WGS84.txt");
    // The label order is the corner index order used by PlacedModel::Make: 0 and 1 are the bottom
    // corners, 2 and 3 the top ones, left before right.
    const char* labels[4] = {"Bottom left", "Bottom right", "Top left", "Top right"};
    ASSERT_EQ(lines.size(), 4u);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(lines[c],
                  Sprintf("%s : %f %f", labels[c], geo->corners[c]->projectedX, geo->corners[c]->projectedY));
    // The line comparison doesn't show which line ending was written, so the raw bytes are
    // searched for CR LF.
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile("LL2UTM_WGS84.txt", bytes));
    EXPECT_NE(bytes.find("\r\n"), std::string::npos);
}

TEST_F(GeoReferenceTest, CornersToPlaneRectangularUsesTheZoneNearestTheBottomLeftCorner)
{
    CScriptedUserInteraction ui;
    // Bottom-left corner on the origin of zone IX.
    auto geo = PlacedModel(36.0, 139.0 + 50.0 / 60.0, 10.0, 900.0, 700.0).Make();
    // The return value is the zone number itself, and the same number is stored in geo->zone. A
    // return of 0, as in the second half of this test, means that no zone applied.
    EXPECT_EQ(geo->CornersToPlaneRectangular(), 9);
    EXPECT_EQ(geo->zone, 9);
    EXPECT_NEAR(geo->corners[CGeoReference::BottomLeft]->projectedX, 0.0, 1e-6);
    EXPECT_NEAR(geo->corners[CGeoReference::BottomLeft]->projectedY, 0.0, 1e-6);
    // Zone IX's central meridian is not the UTM one, so the angle differs from 10 by the
    // difference in grid convergence, well under a degree here.
    EXPECT_NEAR(geo->angle, 10.0, 1.0);
    // LatLonToXY gives x to the north and y to the east, whereas the corners hold east in
    // projectedX and north in projectedY. That is why the two values are compared crosswise.
    CPlaneRectangular plane;
    double x = 0, y = 0;
    plane.LatLonToXY(9, geo->corners[CGeoReference::TopRight]->latitude,
                     geo->corners[CGeoReference::TopRight]->longitude, x, y);
    EXPECT_DOUBLE_EQ(geo->corners[CGeoReference::TopRight]->projectedX, y) << "east";
    EXPECT_DOUBLE_EQ(geo->corners[CGeoReference::TopRight]->projectedY, x) << "north";
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0], Sprintf("Angle=%f(in Japanese coordinate)", geo->angle));
    const auto lines = ReadLines(InFolder("LL_to_JapaneseXY.txt"));
    ASSERT_EQ(lines.size(), 8u);
    const char* labels[4] = {"Bottom left", "Bottom right", "Top left", "Top right"};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(lines[c],
                  Sprintf("%s : %f %f", labels[c], geo->corners[c]->projectedX, geo->corners[c]->projectedY));
    // The bottom and top edges left to right, the right and left edges top down, turned by 90.
    const struct {
        int to, from;
        double turn;
    } edges[] = {{1, 0, 0.0}, {3, 2, 0.0}, {1, 3, 90.0}, {0, 2, 90.0}};
    // Each edge line holds the edge's dx, dy and direction, and the added turn makes all four
    // directions the model's angle. With the model turned by 10 degrees, the bottom edge points
    // along 10, while the right edge taken from top to bottom points along -80, and -80 + 90 is 10
    // again.
    for (int e = 0; e < 4; ++e) {
        const double dx = geo->corners[edges[e].to]->projectedX - geo->corners[edges[e].from]->projectedX;
        const double dy = geo->corners[edges[e].to]->projectedY - geo->corners[edges[e].from]->projectedY;
        EXPECT_EQ(lines[4 + e], Sprintf("%f %f : %f", dx, dy,
                                        std::atan2(dy, dx) * 180.0 / 3.141592653589793 + edges[e].turn))
            << e;
    }

    // 159 E lies in a UTM zone without a plane-rectangular origin.
    CScriptedUserInteraction none;
    auto far = PlacedModel(15.0, 159.0, 0.0, 500.0, 500.0).Make();
    const double latitude = far->corners[0]->latitude;
    // The first half of the test wrote a file of this name, so it has to go before its absence can
    // prove anything.
    std::filesystem::remove(InFolder("LL_to_JapaneseXY.txt"));
    EXPECT_EQ(far->CornersToPlaneRectangular(), 0);
    // Make fills in latitudes and longitudes only, so a projectedX still at 0 shows that no
    // projection was stored when the zone search failed.
    EXPECT_EQ(far->corners[0]->projectedX, 0.0);
    EXPECT_EQ(far->corners[0]->latitude, latitude);
    EXPECT_TRUE(none.Messages().empty());
    EXPECT_FALSE(std::filesystem::exists(InFolder("LL_to_JapaneseXY.txt"))) << "nothing traced";
}

TEST_F(GeoReferenceTest, PrepareKmlAsksForTheJapaneseSystemOnlyInsideItsRange)
{
    // The limits are 15 to 49 degrees north and 119 to 159 degrees east, both ends included. Make
    // stores the bottom-left corner exactly as given, so 15.0 and 159.0 hit the limits without
    // rounding. Not all corners need to lie inside: in the first case the right-hand corners are
    // already east of 159, and the question is still asked.
    struct Case {
        double lat, lon;
        bool asks;
    } cases[] = {
        {15.0, 159.0, true},   {14.99, 159.0, false}, {49.0, 119.0, true}, {49.01, 130.0, false},
        {35.0, 118.99, false}, {35.0, 159.01, false}, {35.0, 139.5, true}, {-35.0, 139.5, false},
    };
    for (const Case& c : cases) {
        CScriptedUserInteraction ui;
        // The answer is queued for every case, but in those that don't ask it is simply left over,
        // and each case has its own ui, so it can't reach the next one.
        ui.AnswerNext(IDNO);
        auto geo = PlacedModel(c.lat, c.lon, 0.0, 300.0, 300.0).Make();
        std::array<double, 5> box{};
        geo->PrepareKml(box);
        EXPECT_EQ(YesNoQuestions(ui), c.asks ? 1 : 0) << c.lat << " " << c.lon;
        if (c.asks) {
            // Being record 0 means that the question comes before anything else PrepareKml shows.
            EXPECT_EQ(ui.Records()[0].text,
                      "Do you want to use Japanese coordinate (Yes:Japanese, No:UTM) ?");
        }
    }
}

// 12 degrees south lies outside the Japanese range, so no question comes and no answer is queued.
// With angle 0 the box needs no turning back, and its south-west and north-east points are the
// bottom-left and top-right corners themselves.
TEST_F(GeoReferenceTest, PrepareKmlBoxOfAnAxisParallelModelIsItsCorners)
{
    CScriptedUserInteraction ui;
    auto geo = PlacedModel(-12.0, 45.0, 0.0, 1500.0, 900.0).Make();
    geo->CornersToUtm(0);
    std::array<double, 5> box{};
    geo->PrepareKml(box);
    const CGeoCornerPoint& bl = *geo->corners[CGeoReference::BottomLeft];
    const CGeoCornerPoint& tr = *geo->corners[CGeoReference::TopRight];
    EXPECT_NEAR(box[0], bl.latitude, 1e-8);
    EXPECT_NEAR(box[1], tr.latitude, 1e-8);
    EXPECT_NEAR(box[2], bl.longitude, 1e-8);
    EXPECT_NEAR(box[3], tr.longitude, 1e-8);
    EXPECT_NEAR(box[4], 0.0, 1e-6);
    const auto lines = ReadLines(InFolder("rotation.txt"));
    ASSERT_EQ(lines.size(), 2u);
    // The first line holds the west and east eastings and their difference. 45 E is a UTM central
    // meridian, so here they are about 500000 and 501500, with a width of 1500.
    EXPECT_EQ(lines[0], Sprintf("%f %f : %f", bl.projectedX, tr.projectedX, tr.projectedX - bl.projectedX));
}

// The box of a turned model is the unturned model about the same centre: its south-west and
// north-east points lie the model's width and height apart on the UTM plane, around the model's
// centre, and the rotation is the model's angle.
TEST_F(GeoReferenceTest, PrepareKmlBoxOfATurnedModelKeepsItsSizeAndCentre)
{
    struct Case {
        double lat, lon, angle;
    } cases[] = {{35.2, 139.1, 25.0},
                 {35.2, 139.1, -60.0},
                 {35.2, 139.1, 180.0},
                 {-33.9, 18.4, 40.0},
                 {-3.0, -59.0, 10.0}};
    for (const Case& c : cases) {
        const double angle = c.angle;
        CScriptedUserInteraction ui;
        ui.AnswerNext(IDNO);
        const PlacedModel placed(c.lat, c.lon, angle, 1200.0, 700.0);
        auto geo = placed.Make();
        std::array<double, 5> box{};
        geo->PrepareKml(box);
        double e1 = 0, n1 = 0, e2 = 0, n2 = 0;
        int z1 = 0, z2 = 0;
        // LatLonToUtm takes the longitude first, so the west value box[2] precedes the south value
        // box[0].
        CGeoTools(0).LatLonToUtm(box[2], box[0], e1, n1, z1);
        CGeoTools(0).LatLonToUtm(box[3], box[1], e2, n2, z2);
        EXPECT_NEAR(e2 - e1, 1200.0, 1e-3) << angle;
        EXPECT_NEAR(n2 - n1, 700.0, 1e-3) << angle;
        double ce = 0, cn = 0;
        placed.Ground(600.0, 350.0, ce, cn);
        // Ground counts northings south of the equator as negative distances. At 33.9 S that is
        // about -3.75 million, where LatLonToUtm adds 10000000; at 3 S it is about -0.33 million,
        // which LatLonToUtm leaves negative. The limit of -1000000 separates the two cases.
        if (cn < -1000000.0)
            cn += 10000000.0; // the false northing LatLonToUtm gives
        EXPECT_NEAR((e1 + e2) / 2.0, ce, 1e-3) << angle;
        EXPECT_NEAR((n1 + n2) / 2.0, cn, 1e-3) << angle;
        // Folding matters for the 180 degree case: a rotation of -180 is the same direction, and
        // its difference of -360 folds to 0.
        EXPECT_NEAR(AngleDifference(box[4], angle), 0.0, 1e-6) << angle;
    }
}

// After a section file only the bottom-left corner has been projected, and a point conversion may
// have left another zone: the box is still that of the corners.
TEST_F(GeoReferenceTest, PrepareKmlProjectsTheCornersItself)
{
    CScriptedUserInteraction ui;
    const PlacedModel placed(35.2, 139.1, 15.0, 1000.0, 800.0);
    auto fresh = placed.Make();
    LatLonToUtm(*fresh->corners[CGeoReference::BottomLeft]);
    std::array<double, 5> unprojected{};
    ui.AnswerNext(IDNO);
    fresh->PrepareKml(unprojected);

    auto converted = placed.Make();
    converted->CornersToUtm(0);
    double x = 0, y = 0;
    converted->LatLonToModelXY(35.0, 150.0, 0, x, y);
    std::array<double, 5> expected{};
    ui.AnswerNext(IDNO);
    converted->PrepareKml(expected);
    // Both models lie in the Japanese range and share one ui, so each call asks once and takes the
    // IDNO queued just before it.
    EXPECT_EQ(YesNoQuestions(ui), 2);
    for (int n = 0; n < 5; ++n)
        EXPECT_NEAR(unprojected[n], expected[n], 1e-9) << n;
}

TEST_F(GeoReferenceTest, PrepareKmlInTheJapaneseSystemLeavesTheUtmStateAsItWas)
{
    CScriptedUserInteraction ui;
    const PlacedModel placed(35.6, 139.7, 20.0, 1000.0, 600.0);
    auto geo = placed.Make();
    geo->CornersToUtm(0);
    // The model points set the offsets that LatLonToModelXY needs, and they have to follow
    // CornersToUtm because they rest on its projected corners and angle.
    geo->SetCornerModelPoints(0.0, 1000.0, 0.0, 600.0, 0);
    const int zone = geo->zone;
    const double angle = geo->angle;
    const double offsetX = geo->offsetX;
    const double easting = geo->corners[CGeoReference::TopRight]->projectedX;
    // CornersToUtm has already shown its angle message. Clearing it leaves just PrepareKml's two:
    // the question, then the angle in the Japanese system.
    ui.Clear();
    ui.AnswerNext(IDYES);
    std::array<double, 5> box{};
    geo->PrepareKml(box);
    ASSERT_EQ(ui.Messages().size(), 2u);
    EXPECT_NE(ui.Messages()[1].find("(in Japanese coordinate)"), std::string::npos);
    // The comparisons are exact, not within a tolerance: zone, angle, offset and easting must come
    // back bit for bit after the detour through the other projection.
    EXPECT_EQ(geo->zone, zone);
    EXPECT_EQ(geo->angle, angle);
    EXPECT_EQ(geo->offsetX, offsetX);
    EXPECT_EQ(geo->corners[CGeoReference::TopRight]->projectedX, easting);
    // Converting a known corner checks zone, angle and offsets together, since a mixture of values
    // from the two systems would move the point away from 1000, 600.
    double x = 0, y = 0;
    geo->LatLonToModelXY(geo->corners[CGeoReference::TopRight]->latitude,
                         geo->corners[CGeoReference::TopRight]->longitude, 0, x, y);
    EXPECT_NEAR(x, 1000.0, 1e-3);
    EXPECT_NEAR(y, 600.0, 1e-3);
    // The box is centred on the model in either system.
    double clat = 0, clon = 0;
    placed.GroundLatLon(500.0, 300.0, clat, clon);
    EXPECT_NEAR((box[0] + box[1]) / 2.0, clat, 1e-6);
    EXPECT_NEAR((box[2] + box[3]) / 2.0, clon, 1e-6);
    // The two grids differ in convergence, roughly the longitude distance from the central
    // meridian times the sine of the latitude. At 139.7 E that is about -0.76 degrees for UTM's
    // 141 E and -0.08 for zone IX, so the rotation differs from 20 by about 0.7.
    EXPECT_NEAR(box[4], 20.0, 1.0);
    EXPECT_NE(box[4], angle) << "the plane-rectangular angle";
}

TEST_F(GeoReferenceTest, PrepareKmlOutsideEveryJapaneseZoneStaysInUtmOnYes)
{
    const PlacedModel placed(15.0, 159.0, 5.0, 400.0, 400.0);
    std::array<double, 5> onNo{}, onYes{};
    {
        CScriptedUserInteraction ui;
        ui.AnswerNext(IDNO);
        placed.Make()->PrepareKml(onNo);
    }
    CScriptedUserInteraction ui;
    ui.AnswerNext(IDYES);
    placed.Make()->PrepareKml(onYes);
    // A successful switch to the Japanese system would add an angle message. With no zone for 159
    // E, Yes ends in the same UTM calculation as No, which is why the boxes match exactly.
    EXPECT_EQ(ui.Messages().size(), 1u) << "the question only";
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(onYes[n], onNo[n]) << n;
    EXPECT_NEAR(onYes[4], 5.0, 1e-6);
}

// A default CGeoReference has no corner points. PrepareKml then returns before it asks, writes
// rotation.txt or touches the box, so a caller has to recognise the unchanged values itself.
TEST_F(GeoReferenceTest, PrepareKmlWithoutCornersLeavesTheBoxAlone)
{
    CScriptedUserInteraction ui;
    CGeoReference geo;
    std::array<double, 5> box{1, 2, 3, 4, 5};
    geo.PrepareKml(box);
    EXPECT_EQ(box, (std::array<double, 5>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(ui.Records().empty());
    EXPECT_FALSE(std::filesystem::exists(InFolder("rotation.txt")));
}

} // namespace
