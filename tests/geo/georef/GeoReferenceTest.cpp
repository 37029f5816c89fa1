#include "geo/georef/GeoReference.h"
#include "support/ScriptedUserInteraction.h"

#include "GeoReferenceTestSupport.h"
#include "foundation/helpers/Globals.h"
#include "geo/coordinates/GeoTools.h"
#include "geo/coordinates/PlaneRectangular.h"
#include "platform/AtomicFile.h"
#include "platform/BinaryStream.h"
#include "platform/Format.h"
#include "platform/TextFile.h"
#include "platform/UserInteraction.h"
#include "support/ByteBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

constexpr double kFoot = 0.3048;

std::vector<std::string> ReadLines(const std::string& path)
{
    CLineReader reader;
    std::vector<std::string> lines;
    if (!reader.Open(path, TextDecoding::Raw))
        return lines;
    std::string line;
    while (reader.ReadLine(line))
        lines.push_back(line);
    return lines;
}

// Difference of two directions in degrees, folded into -180..180.
double AngleDifference(double a, double b)
{
    double d = std::fmod(a - b, 360.0);
    if (d > 180.0)
        d -= 360.0;
    if (d < -180.0)
        d += 360.0;
    return d;
}

int YesNoQuestions(const CScriptedUserInteraction& ui)
{
    int count = 0;
    for (const auto& record : ui.Records())
        count += record.kind == CScriptedUserInteraction::Record::Kind::Message &&
                 record.buttons == MessageButtons::YesNo;
    return count;
}

class GeoReferenceTest : public GeoFolderTest
{
};

TEST(GeoReferenceCorners, HasValidCornersFollowsTheBoundsAndRefusesZerosAndMissingCorners)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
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
    missing.corners[CGeoReference::BottomLeft]->latitude = 35.0;
    EXPECT_EQ(missing.HasValidCorners(), 0) << "one corner point missing";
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
        const double perUnit = c.unit == 1 ? kFoot : 1.0;
        const double xmin = 100.0, ymin = -50.0;
        const double xmax = xmin + c.width / perUnit, ymax = ymin + c.height / perUnit;
        EXPECT_EQ(geo->CornersToUtm(c.unit), placed.zone) << c.name;
        EXPECT_NEAR(AngleDifference(geo->angle, c.angle), 0.0, 1e-6) << c.name;
        EXPECT_EQ(geo->SetCornerModelPoints(xmin, xmax, ymin, ymax, c.unit), 1);

        const double corner[4][2] = {{xmin, ymin}, {xmax, ymin}, {xmin, ymax}, {xmax, ymax}};
        for (int k = 0; k < 4; ++k) {
            double x = 0, y = 0;
            EXPECT_EQ(
                geo->LatLonToModelXY(geo->corners[k]->latitude, geo->corners[k]->longitude, c.unit, x, y), 1);
            EXPECT_NEAR(x * perUnit, corner[k][0] * perUnit, 1e-3) << c.name << " corner " << k;
            EXPECT_NEAR(y * perUnit, corner[k][1] * perUnit, 1e-3) << c.name << " corner " << k;
        }
        double lat = 0, lon = 0;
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
    const double points[][2] = {{0.0, 0.0}, {2400.0, 1800.0}, {1234.5, 17.25}, {-500.0, 3000.0}};
    for (const auto& p : points) {
        double lat = 0, lon = 0;
        placed.GroundLatLon(p[0], p[1], lat, lon);
        double xm = 0, ym = 0, xf = 0, yf = 0;
        metres->LatLonToModelXY(lat, lon, 0, xm, ym);
        feet->LatLonToModelXY(lat, lon, 1, xf, yf);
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
        CGeoTools(0).LatLonToUtm(p[1], p[0], e, n, zone);
        EXPECT_NEAR(x, e, 1e-6);
        EXPECT_NEAR(y, n, 1e-6);
        EXPECT_EQ(geo.zone, zone);
        if (p[0] > -9.0 && p[0] < 0.0) {
            EXPECT_LT(y, 0.0) << p[0];
        }
        if (p[0] < -10.0) {
            EXPECT_GT(y, 7000000.0) << p[0];
        }
    }
}

TEST_F(GeoReferenceTest, CornersToUtmShowsTheAngleAndTracesTheCornersInTheWorkingFolder)
{
    CScriptedUserInteraction ui;
    auto geo = PlacedModel(35.0, 139.5, 30.0, 800.0, 600.0).Make();
    geo->CornersToUtm(0);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0], Sprintf("Angle=%f(in UTM)", geo->angle));
    EXPECT_EQ(ui.Records()[0].buttons, MessageButtons::Ok);
    const auto lines = ReadLines("LL2UTM_WGS84.txt");
    const char* labels[4] = {"Bottom left", "Bottom right", "Top left", "Top right"};
    ASSERT_EQ(lines.size(), 4u);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(lines[c],
                  Sprintf("%s : %f %f", labels[c], geo->corners[c]->projectedX, geo->corners[c]->projectedY));
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile("LL2UTM_WGS84.txt", bytes));
    EXPECT_NE(bytes.find("\r\n"), std::string::npos);
}

TEST_F(GeoReferenceTest, CornersToPlaneRectangularUsesTheZoneNearestTheBottomLeftCorner)
{
    CScriptedUserInteraction ui;
    // Bottom-left corner on the origin of zone IX.
    auto geo = PlacedModel(36.0, 139.0 + 50.0 / 60.0, 10.0, 900.0, 700.0).Make();
    EXPECT_EQ(geo->CornersToPlaneRectangular(), 9);
    EXPECT_EQ(geo->zone, 9);
    EXPECT_NEAR(geo->corners[CGeoReference::BottomLeft]->projectedX, 0.0, 1e-6);
    EXPECT_NEAR(geo->corners[CGeoReference::BottomLeft]->projectedY, 0.0, 1e-6);
    // Zone IX's central meridian is not the UTM one, so the angle differs from 10 by the
    // difference in grid convergence, well under a degree here.
    EXPECT_NEAR(geo->angle, 10.0, 1.0);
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
    EXPECT_EQ(lines[0],
              Sprintf("Bottom left : %f %f", geo->corners[0]->projectedX, geo->corners[0]->projectedY));
    const double dx = geo->corners[1]->projectedX - geo->corners[0]->projectedX;
    const double dy = geo->corners[1]->projectedY - geo->corners[0]->projectedY;
    EXPECT_EQ(lines[4], Sprintf("%f %f : %f", dx, dy, std::atan2(dy, dx) * 180.0 / 3.141592653589793));

    // 159 E lies in a UTM zone without a plane-rectangular origin.
    CScriptedUserInteraction none;
    auto far = PlacedModel(15.0, 159.0, 0.0, 500.0, 500.0).Make();
    const double latitude = far->corners[0]->latitude;
    EXPECT_EQ(far->CornersToPlaneRectangular(), 0);
    EXPECT_EQ(far->corners[0]->projectedX, 0.0);
    EXPECT_EQ(far->corners[0]->latitude, latitude);
    EXPECT_TRUE(none.Messages().empty());
}

TEST_F(GeoReferenceTest, PrepareKmlAsksForTheJapaneseSystemOnlyInsideItsRange)
{
    struct Case {
        double lat, lon;
        bool asks;
    } cases[] = {
        {15.0, 159.0, true},   {14.99, 159.0, false}, {49.0, 119.0, true}, {49.01, 130.0, false},
        {35.0, 118.99, false}, {35.0, 159.01, false}, {35.0, 139.5, true}, {-35.0, 139.5, false},
    };
    for (const Case& c : cases) {
        CScriptedUserInteraction ui;
        ui.AnswerNext(IDNO);
        auto geo = PlacedModel(c.lat, c.lon, 0.0, 300.0, 300.0).Make();
        std::array<double, 5> box{};
        geo->PrepareKml(box);
        EXPECT_EQ(YesNoQuestions(ui), c.asks ? 1 : 0) << c.lat << " " << c.lon;
        if (c.asks) {
            EXPECT_EQ(ui.Records()[0].text,
                      "Do you want to use Japanese coordinate (Yes:Japanese, No:UTM) ?");
        }
    }
}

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
        CGeoTools(0).LatLonToUtm(box[2], box[0], e1, n1, z1);
        CGeoTools(0).LatLonToUtm(box[3], box[1], e2, n2, z2);
        EXPECT_NEAR(e2 - e1, 1200.0, 1e-3) << angle;
        EXPECT_NEAR(n2 - n1, 700.0, 1e-3) << angle;
        double ce = 0, cn = 0;
        placed.Ground(600.0, 350.0, ce, cn);
        if (cn < -1000000.0)
            cn += 10000000.0; // the false northing LatLonToUtm gives
        EXPECT_NEAR((e1 + e2) / 2.0, ce, 1e-3) << angle;
        EXPECT_NEAR((n1 + n2) / 2.0, cn, 1e-3) << angle;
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
    geo->SetCornerModelPoints(0.0, 1000.0, 0.0, 600.0, 0);
    const int zone = geo->zone;
    const double angle = geo->angle;
    const double offsetX = geo->offsetX;
    const double easting = geo->corners[CGeoReference::TopRight]->projectedX;
    ui.Clear();
    ui.AnswerNext(IDYES);
    std::array<double, 5> box{};
    geo->PrepareKml(box);
    ASSERT_EQ(ui.Messages().size(), 2u);
    EXPECT_NE(ui.Messages()[1].find("(in Japanese coordinate)"), std::string::npos);
    EXPECT_EQ(geo->zone, zone);
    EXPECT_EQ(geo->angle, angle);
    EXPECT_EQ(geo->offsetX, offsetX);
    EXPECT_EQ(geo->corners[CGeoReference::TopRight]->projectedX, easting);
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
    EXPECT_EQ(ui.Messages().size(), 1u) << "the question only";
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(onYes[n], onNo[n]) << n;
    EXPECT_NEAR(onYes[4], 5.0, 1e-6);
}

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

std::unique_ptr<CGeoReference> RecordSample()
{
    auto geo = std::make_unique<CGeoReference>();
    geo->EnsureCornerPoints();
    for (int c = 0; c < 4; ++c) {
        geo->corners[c]->latitude = 35.0 + 0.125 * c;
        geo->corners[c]->longitude = 139.0 - 0.25 * c;
    }
    geo->NX = 7;
    geo->NY = 9;
    geo->originX = 10.25;
    geo->originY = -20.5;
    geo->cellSizeX = 2.5f;
    geo->cellSizeY = 1.25f;
    return geo;
}

TEST_F(GeoReferenceTest, WriteGivesTheHundredByteRecord)
{
    CBinaryWriter out;
    EXPECT_EQ(RecordSample()->Write(out), 1);
    CByteBuilder expected;
    expected.I32(0);
    for (int c = 0; c < 4; ++c)
        expected.F64(35.0 + 0.125 * c).F64(139.0 - 0.25 * c);
    expected.I32(7).I32(9).F64(10.25).F64(-20.5).F32(2.5f).F32(1.25f);
    EXPECT_EQ(out.Bytes().size(), CGeoReference::kRecordSize);
    EXPECT_EQ(out.Bytes(), expected.Bytes());
}

TEST_F(GeoReferenceTest, ReadTakesTheRecordBackAndTracesTheCorners)
{
    CBinaryWriter out;
    RecordSample()->Write(out);
    out.WriteInt32(12345); // what follows the record stays unread
    CBinaryReader in(out.Bytes());
    CGeoReference geo;
    geo.kind = 3;
    EXPECT_EQ(geo.Read(in), 1);
    EXPECT_EQ(in.Position(), CGeoReference::kRecordSize);
    EXPECT_EQ(geo.kind, 3);
    for (int c = 0; c < 4; ++c) {
        ASSERT_TRUE(geo.corners[c]);
        EXPECT_EQ(geo.corners[c]->latitude, 35.0 + 0.125 * c);
        EXPECT_EQ(geo.corners[c]->longitude, 139.0 - 0.25 * c);
    }
    EXPECT_EQ(geo.NX, 7);
    EXPECT_EQ(geo.NY, 9);
    EXPECT_EQ(geo.originX, 10.25);
    EXPECT_EQ(geo.originY, -20.5);
    EXPECT_EQ(geo.cellSizeX, 2.5f);
    EXPECT_EQ(geo.cellSizeY, 1.25f);
    const auto lines = ReadLines(InFolder("grid_information.txt"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "35.125000 138.750000");
}

TEST_F(GeoReferenceTest, ReadOfAShortRecordChangesNothing)
{
    CBinaryWriter out;
    RecordSample()->Write(out);
    std::string bytes = out.Bytes();
    bytes.pop_back();
    CBinaryReader in(bytes);
    CGeoReference geo;
    geo.NX = 3;
    EXPECT_EQ(geo.Read(in), 0);
    EXPECT_EQ(in.Position(), 0u);
    EXPECT_EQ(geo.NX, 3);
    EXPECT_FALSE(geo.corners[0]);
    EXPECT_FALSE(std::filesystem::exists(InFolder("grid_information.txt")));
}

TEST(GeoReferenceCopy, CopyFromTakesTheStoredPartAndKeepsTheDerivedOne)
{
    CGeoReference source;
    source.EnsureCornerPoints();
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
    EXPECT_EQ(target.cellRowsAllocated, 2);
    EXPECT_EQ(target.CellPresent(1, 1), 1);
}

TEST(GeoReferenceCells, AllocateCellsClearsResizesAndRefusesImpossibleGrids)
{
    CGeoReference geo;
    geo.NX = 3;
    geo.NY = 2;
    ASSERT_TRUE(geo.AllocateCells());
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
    const int32_t refused[][2] = {{-1, 5}, {5, -1}, {3000, 3000}, {std::numeric_limits<int32_t>::max(), 2}};
    for (const auto& size : refused) {
        geo.NX = size[0];
        geo.NY = size[1];
        EXPECT_FALSE(geo.AllocateCells()) << size[0] << " x " << size[1];
        EXPECT_TRUE(geo.cellPresent.empty());
        EXPECT_EQ(geo.cellRowsAllocated, 0);
    }
}

std::string WriteBlock(const CGeoReference* geo, const std::string& path)
{
    CTextWriter out(path);
    CGeoReference::WriteSectionBlock(geo, out);
    EXPECT_TRUE(out.Close());
    std::string bytes;
    ReadWholeFile(path, bytes);
    return bytes;
}

int ReadBlock(const std::string& text, std::unique_ptr<CGeoReference>& geo)
{
    CLineReader in;
    in.SetText(text);
    return CGeoReference::ReadSectionBlock(in, geo);
}

TEST_F(GeoReferenceTest, SectionBlockOfKindThreeIsWrittenInFullAndReadBack)
{
    auto geo = RecordSample();
    geo->kind = 3;
    geo->corners[0]->latitude = 35.123456789012;
    const std::string text = WriteBlock(geo.get(), InFolder("block.txt"));
    EXPECT_EQ(text, "1\r\n"
                    "35.1234567890 139.0000000000\r\n"
                    "35.1250000000 138.7500000000\r\n"
                    "35.2500000000 138.5000000000\r\n"
                    "35.3750000000 138.2500000000\r\n"
                    "7 9\r\n"
                    "10.250000 -20.500000\r\n"
                    "2.500000 1.250000\r\n");
    std::unique_ptr<CGeoReference> read;
    ASSERT_EQ(ReadBlock(text, read), 1);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->kind, 3);
    EXPECT_NEAR(read->corners[0]->latitude, 35.123456789, 1e-12);
    EXPECT_EQ(read->corners[3]->longitude, 138.25);
    EXPECT_EQ(read->NX, 7);
    EXPECT_EQ(read->NY, 9);
    EXPECT_EQ(read->originY, -20.5);
    EXPECT_EQ(read->cellSizeY, 1.25f);
    EXPECT_EQ(read->cellPresent.size(), 63u);
    CGeoCornerPoint expected = *read->corners[0];
    EXPECT_EQ(LatLonToUtm(expected), 54);
    EXPECT_EQ(read->zone, 54);
    EXPECT_EQ(read->corners[0]->zone, 54);
    EXPECT_EQ(read->corners[0]->projectedX, expected.projectedX);
    EXPECT_EQ(read->corners[1]->projectedX, 0.0) << "only the bottom-left corner is projected";
}

// Corners without a source grid used to be written as no georeference at all and were lost.
TEST_F(GeoReferenceTest, SectionBlockKeepsCornersWithoutAGrid)
{
    auto geo = RecordSample();
    geo->kind = 2;
    const std::string text = WriteBlock(geo.get(), InFolder("block.txt"));
    EXPECT_EQ(text.substr(0, 3), "2\r\n");
    std::unique_ptr<CGeoReference> read;
    ASSERT_EQ(ReadBlock(text, read), 1);
    EXPECT_EQ(read->kind, 2);
    EXPECT_EQ(read->corners[2]->latitude, 35.25);
    EXPECT_EQ(read->NX, 0) << "no grid";

    EXPECT_EQ(WriteBlock(nullptr, InFolder("none.txt")), "0\r\n");
    CGeoReference zeros;
    zeros.EnsureCornerPoints();
    EXPECT_EQ(WriteBlock(&zeros, InFolder("zeros.txt")), "0\r\n");
}

TEST(GeoReferenceSectionBlock, ReaderTakesCountsAndRefusesDamagedBlocksWithoutChange)
{
    const std::string corners = "35 139\n35 139.01\n35.01 139\n35.01 139.01\n";
    struct Case {
        const char* name;
        std::string text;
        int result;
        int kind; // of the georeference afterwards; -1 for none
    } cases[] = {
        {"count 0", "0\n", 0, -1},
        {"negative count", "-4\n", 0, -1},
        {"count 5 is corners only", "5\n" + corners, 1, 2},
        {"count 1 with grid", "1\n" + corners + "3 4\n1 2\n0.5 0.5\n", 1, 3},
        {"count 1 with an empty grid", "1\n" + corners + "0 4\n1 2\n0.5 0.5\n", 1, 3},
        {"no count", "x\n", -1, -1},
        {"nothing at all", "", -1, -1},
        {"a corner short", "2\n35 139\n35 139.01\n35.01\n35.01 139.01\n", -1, -1},
        {"ends after the grid size", "1\n" + corners + "3 4\n", -1, -1},
        {"grid too large", "1\n" + corners + "30000 30000\n1 2\n0.5 0.5\n", -1, -1},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CGeoReference> geo;
        EXPECT_EQ(ReadBlock(c.text, geo), c.result) << c.name;
        EXPECT_EQ(geo ? geo->kind : -1, c.kind) << c.name;
        if (c.kind == 3) {
            EXPECT_EQ(geo->cellPresent.size(), static_cast<size_t>(geo->NX * geo->NY)) << c.name;
        }

        // An existing georeference is left as it was by a damaged block.
        auto existing = std::make_unique<CGeoReference>();
        existing->kind = 2;
        existing->EnsureCornerPoints();
        existing->corners[0]->latitude = -7.0;
        const int result = ReadBlock(c.text, existing);
        if (result != 1) {
            EXPECT_EQ(existing->kind, 2) << c.name;
            EXPECT_EQ(existing->corners[0]->latitude, -7.0) << c.name;
        }
    }
}

} // namespace
