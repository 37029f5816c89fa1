/*
 * Tests the position records of a survey: a plain location, the node and flag variants that also
 * carry a value and a distance, and a GPS location with its own copy. The tests write records in
 * raw, archive and text form and read them back under different file versions, where older
 * versions hold only x and y. They also cut the data short to check that a record is filled
 * completely or not at all. The last group converts x and y to latitude and longitude, where
 * special initial values decide which fields are taken as not set.
 */
#include "survey/records/Location.h"
#include "survey/records/FlagLocation.h"
#include "survey/records/GPSLocation.h"
#include "survey/records/NodeLocation.h"

#include "geo/coordinates/GeoTools.h"
#include "platform/Archive.h"
#include "platform/BinaryStream.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "support/ByteBuilder.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

CNodeLocation SampleNode()
{
    CNodeLocation n;
    n.m_x = 512345.25;
    // The stored x and y differ from easting and northing only in the fraction, so a mix-up of the
    // two pairs would still be noticed.
    n.m_y = 3987654.5;
    n.m_latitude = 36.0125;
    n.m_longitude = 141.1375;
    n.m_zone = 54;
    n.m_easting = 512345.125;
    n.m_northing = 3987654.375;
    n.m_elevation = 12.75;
    n.m_value = 1.625f;
    // The distance is set only to prove that reading and copying do not carry it over.
    n.m_distance = 42.0f;
    return n;
}

// The full form as the readers of version 27 and later expect it, built by hand.
CByteBuilder FullForm(const CLocation& l)
{
    CByteBuilder b;
    // The zone takes 4 bytes and the seven doubles 56, which makes 60 for a plain location. A node
    // adds its 4-byte value at the end, 64 in all.
    b.I32(l.m_zone)
        .F64(l.m_easting)
        .F64(l.m_northing)
        .F64(l.m_latitude)
        .F64(l.m_longitude)
        .F64(l.m_elevation);
    b.F64(l.m_x).F64(l.m_y);
    return b;
}

void ExpectSameCoordinates(const CLocation& a, const CLocation& b)
{
    // Works on the base type, so value and distance are not compared here and tests that care
    // about them check them separately.
    EXPECT_EQ(a.m_x, b.m_x);
    EXPECT_EQ(a.m_y, b.m_y);
    EXPECT_EQ(a.m_latitude, b.m_latitude);
    EXPECT_EQ(a.m_longitude, b.m_longitude);
    EXPECT_EQ(a.m_zone, b.m_zone);
    EXPECT_EQ(a.m_easting, b.m_easting);
    EXPECT_EQ(a.m_northing, b.m_northing);
    EXPECT_EQ(a.m_elevation, b.m_elevation);
}

void ExpectInitialGeography(const CLocation& l)
{
    // These numbers lie outside any real position and mark the fields as not set, which
    // UtmToLatLon relies on. The elevation has no such mark, as 0 is a possible height.
    EXPECT_EQ(l.m_latitude, 1000.0);
    EXPECT_EQ(l.m_longitude, 1000.0);
    EXPECT_EQ(l.m_zone, -1);
    EXPECT_EQ(l.m_easting, -1e7);
    EXPECT_EQ(l.m_northing, -1e7);
    EXPECT_EQ(l.m_elevation, 0.0);
}

TEST(Location, NewRecordHoldsTheNotSetValues)
{
    CFlagLocation flag;
    ExpectInitialGeography(flag);
    EXPECT_EQ(flag.m_x, 0.0);
    EXPECT_EQ(flag.m_value, 0.0f);
    EXPECT_EQ(flag.m_distance, 0.0f);
    flag.SetValueWord(-12345);
    EXPECT_EQ(flag.ValueWord(), -12345);
}

TEST(Location, WritersPinTheStoredBytesAndRawEqualsArchive)
{
    const CNodeLocation node = SampleNode();
    CLocation plain;
    // Copying a node into a plain location keeps the coordinates and drops the value, which gives
    // the 60-byte record to compare with.
    plain.Copy(node);

    CBinaryWriter raw;
    plain.WriteRaw(raw);
    EXPECT_EQ(raw.Bytes(), FullForm(node).Bytes());

    CBinaryWriter nodeRaw;
    node.WriteRaw(nodeRaw);
    EXPECT_EQ(nodeRaw.Bytes(), FullForm(node).F32(1.625f).Bytes());

    CBinaryWriter archived;
    CArchive archive(archived);
    plain.Store(archive);
    node.Store(archive);
    // Raw and archive form must be byte for byte the same, so data written one way can be read the
    // other way.
    EXPECT_EQ(archived.Bytes(), raw.Bytes() + nodeRaw.Bytes());
}

TEST(Location, ReadersFollowTheVersionGateAndTheFloatFlag)
{
    const CNodeLocation node = SampleNode();
    // The rows surround the change at version 27, from which the geographic fields come before x
    // and y. The flag means floats only when it is exactly 1, which the row with 2 shows.
    const struct {
        int version;
        int xyAsFloat;
        bool full;
    } cases[] = {{26, 0, false}, {26, 1, false}, {27, 0, true}, {27, 1, true}, {40, 2, true}, {0, 0, false}};
    for (const auto& c : cases) {
        CByteBuilder b;
        if (c.full)
            b.I32(54)
                .F64(node.m_easting)
                .F64(node.m_northing)
                .F64(node.m_latitude)
                .F64(node.m_longitude)
                .F64(node.m_elevation);
        if (c.xyAsFloat == 1)
            b.F32(1234.5f).F32(-0.1f);
        else
            b.F64(1234.5).F64(-0.1);
        b.F32(7.5f);
        // 0.1 has no exact binary form, so -0.1 stored as a float and widened again is not the
        // double -0.1. The expected value has to take the same detour.
        const double expectedY = c.xyAsFloat == 1 ? static_cast<double>(-0.1f) : -0.1;

        CNodeLocation raw;
        CBinaryReader file(b.Bytes());
        // The result is the size in bytes of the last field read, here the 4-byte value, and not
        // the size of the record.
        EXPECT_EQ(raw.ReadRaw(file, c.version, c.xyAsFloat), 4) << c.version << " " << c.xyAsFloat;
        EXPECT_TRUE(file.AtEnd());
        EXPECT_EQ(raw.m_x, 1234.5);
        EXPECT_EQ(raw.m_y, expectedY);
        EXPECT_EQ(raw.m_value, 7.5f);
        if (c.full) {
            EXPECT_EQ(raw.m_zone, 54);
            EXPECT_EQ(raw.m_elevation, node.m_elevation);
        } else {
            // The short form holds no geographic fields, so they must keep their not-set values
            // instead of becoming 0.
            ExpectInitialGeography(raw);
        }

        CNodeLocation loaded;
        CBinaryReader data(b.Bytes());
        CArchive archive(data);
        loaded.Load(archive, c.version, c.xyAsFloat);
        ExpectSameCoordinates(loaded, raw);
        EXPECT_EQ(loaded.m_value, 7.5f);

        // The plain record stops before the value.
        CLocation plain;
        CBinaryReader plainFile(b.Bytes());
        // A plain record ends with y, so the result is 4 for a float and 8 for a double. The 4
        // bytes left over are the value, which belongs to the node.
        EXPECT_EQ(plain.ReadRaw(plainFile, c.version, c.xyAsFloat), c.xyAsFloat == 1 ? 4 : 8);
        EXPECT_EQ(plainFile.Remaining(), 4u);
    }
}

TEST(Location, WrittenRecordReadsBackWithoutTheDistance)
{
    const CNodeLocation node = SampleNode();
    CBinaryWriter out;
    node.WriteRaw(out);
    CNodeLocation back;
    CBinaryReader in(out.Bytes());
    // Version 27 with flag 0 describes just what the writer produces: the full form with x and y
    // as doubles.
    ASSERT_EQ(back.ReadRaw(in, 27, 0), 4);
    ExpectSameCoordinates(back, node);
    EXPECT_EQ(back.m_value, node.m_value);
    EXPECT_EQ(back.m_distance, 0.0f);
}

TEST(Location, ShortRawDataGivesSmallerCountAndKeepsTheRecord)
{
    CBinaryWriter out;
    SampleNode().WriteRaw(out);
    const std::string bytes = out.Bytes(); // the value is the last 4 bytes
    ASSERT_EQ(bytes.size(), 64u);
    // The result counts only bytes of the value, which starts at offset 60: 61 bytes give 1, while
    // 40 end inside the elevation and give 0. Only 4 means a complete record.
    const struct {
        size_t keep;
        int expected;
    } cases[] = {{0, 0}, {3, 0}, {40, 0}, {60, 0}, {61, 1}, {63, 3}, {64, 4}};
    for (const auto& c : cases) {
        CNodeLocation record;
        record.m_x = -5.0;
        CBinaryReader in(bytes.substr(0, c.keep));
        EXPECT_EQ(record.ReadRaw(in, 27, 0), c.expected) << c.keep;
        // A failed raw read uses up the data and does not go back; it is only the record that
        // stays as it was.
        EXPECT_TRUE(in.AtEnd());
        if (c.expected < 4) {
            EXPECT_EQ(record.m_x, -5.0);
            ExpectInitialGeography(record);
        }
    }
}

TEST(Location, ArchiveEndingInsideRecordThrowsAndKeepsTheRecord)
{
    CBinaryWriter out;
    SampleNode().WriteRaw(out);
    // The cuts fall before the zone, after the northing and one byte before the end. In the last
    // one all coordinates could be read, yet none may be kept.
    for (size_t keep : {size_t(0), size_t(20), size_t(63)}) {
        CNodeLocation record;
        CBinaryReader in(out.Bytes().substr(0, keep));
        CArchive archive(in);
        EXPECT_THROW(record.Load(archive, 27, 0), CArchiveException) << keep;
        ExpectInitialGeography(record);
        EXPECT_EQ(record.m_value, 0.0f);
    }
}

TEST(Location, TextFormsRoundTrip)
{
    const std::string path = JoinPath(HomeFolder(), "locations.txt");
    CLocation plain;
    plain.m_x = 1.5;
    plain.m_y = -2.25;
    CNodeLocation node = SampleNode();
    {
        CTextWriter out(path);
        plain.WriteText(out);
        node.WriteText(out);
        ASSERT_TRUE(out.Close());
    }
    // Only x, y and the node's value are in the text form. The plain line ends in a blank, the
    // node line does not.
    EXPECT_EQ(ReadBytes(path), "1.500000 -2.250000 \r\n512345.250000 3987654.500000 1.625000\r\n");

    CLineReader in;
    ASSERT_TRUE(in.Open(path));
    CLocation plainBack;
    CNodeLocation nodeBack;
    EXPECT_EQ(plainBack.ReadText(in), 2);
    EXPECT_EQ(nodeBack.ReadText(in), 3);
    EXPECT_EQ(plainBack.m_x, 1.5);
    EXPECT_EQ(plainBack.m_y, -2.25);
    EXPECT_EQ(nodeBack.m_x, 512345.25);
    EXPECT_EQ(nodeBack.m_value, 1.625f);
    // At the end of the text the result is -1, which differs from 0 for a line that is there but
    // cannot be read.
    EXPECT_EQ(nodeBack.ReadText(in), -1);
}

TEST(Location, ReadTextCountsTheFieldsItParsed)
{
    // Empty lines are skipped, and a tab separates as well as a blank. Parsing stops at the first
    // field that is no number, so "x 4.5" gives 0 and the 4.5 is not counted.
    const struct {
        const char* text;
        int expected;
    } cases[] = {{"3.5 4.5\n", 2}, {"\n  \n3.5\t4.5", 2}, {"3.5 x\n", 1}, {"x 4.5\n", 0},
                 {"", -1},         {"\n \n", -1}};
    for (const auto& c : cases) {
        CLineReader in;
        in.SetText(c.text);
        CLocation l;
        // Shows that a line with one readable number changes x alone and leaves y as it was.
        l.m_y = 9.0;
        EXPECT_EQ(l.ReadText(in), c.expected) << c.text;
        if (c.expected == 1) {
            EXPECT_EQ(l.m_y, 9.0);
        }
    }
}

TEST(Location, CopyCarriesCoordinatesNeverTheDistance)
{
    const CNodeLocation source = SampleNode();
    CNodeLocation target;
    target.m_distance = 3.0f;
    target.Copy(source);
    ExpectSameCoordinates(target, source);
    EXPECT_EQ(target.m_value, source.m_value);
    EXPECT_EQ(target.m_distance, 3.0f);

    CNodeLocation viaBase;
    // Through the base type the overload for plain locations is chosen, so the node's value stays
    // 0.
    viaBase.Copy(static_cast<const CLocation&>(source));
    ExpectSameCoordinates(viaBase, source);
    EXPECT_EQ(viaBase.m_value, 0.0f);

    CGPSLocation gps, gpsCopy;
    gps.m_elevation = 1;
    gps.m_latitude = 2;
    gps.m_longitude = 3;
    gps.m_x = 4;
    gps.m_y = 5;
    EXPECT_EQ(gpsCopy.Copy(gps), 1);
    EXPECT_EQ(gpsCopy.m_y, 5);
    EXPECT_EQ(gpsCopy.m_elevation, 1);
}

TEST(Location, UtmToLatLonFillsNotSetValuesEvenWithoutConverting)
{
    CLocation l;
    l.m_x = 500000.0;
    l.m_y = 3987000.0;
    // The first argument 0 turns the conversion off, yet easting and northing are still filled
    // from x and y. The zone given as 54 is not taken over in this case.
    EXPECT_EQ(l.UtmToLatLon(0, 0, 54, 0), 0);
    EXPECT_EQ(l.m_easting, 500000.0);
    EXPECT_EQ(l.m_northing, 3987000.0);
    EXPECT_EQ(l.m_latitude, 1000.0);
    EXPECT_EQ(l.m_zone, -1);
}

TEST(Location, UtmToLatLonZoneChoice)
{
    const CGeoTools metres(0);
    double e = 0, n = 0;
    int zone = 0;
    // Longitude comes before latitude in this call. 141.2 degrees lies in zone 54, because (141.2
    // + 180) / 6 is 53.5 and zones count from 1.
    metres.LatLonToUtm(141.2, 36.1, e, n, zone);
    ASSERT_EQ(zone, 54);

    CLocation stored;
    stored.m_x = e;
    stored.m_y = n;
    stored.m_zone = 54;
    // A zone argument of 0 means that the record's own zone is used.
    EXPECT_EQ(stored.UtmToLatLon(1, 0, 0, 0), 1);
    EXPECT_NEAR(stored.m_latitude, 36.1, 1e-9);
    EXPECT_NEAR(stored.m_longitude, 141.2, 1e-9);

    CLocation noZone;
    noZone.m_x = e;
    noZone.m_y = n;
    // Neither the argument nor the record has a usable zone, so nothing is converted. The next
    // call fails as well, since UTM zones end at 60.
    EXPECT_EQ(noZone.UtmToLatLon(1, 0, 0, 0), 0);
    EXPECT_EQ(noZone.UtmToLatLon(1, 0, 61, 0), 0);
    EXPECT_EQ(noZone.m_latitude, 1000.0);

    CLocation given;
    given.m_x = e;
    given.m_y = n;
    EXPECT_EQ(given.UtmToLatLon(1, 0, 54, 0), 1);
    // A given zone that was used for the conversion is stored in the record, which had none
    // before.
    EXPECT_EQ(given.m_zone, 54);
    EXPECT_NEAR(given.m_latitude, 36.1, 1e-9);
}

// The conversion used to shift a negative y by 10000000 m more, which put points just south of
// the equator beyond the south pole.
TEST(Location, UtmToLatLonTakesNegativeNorthingAsItStands)
{
    const CGeoTools metres(0);
    for (double latitude : {-0.5, -5.0, -8.5}) {
        double e = 0, n = 0;
        int zone = 0;
        metres.LatLonToUtm(12.3, latitude, e, n, zone);
        // Confirms that northings south of the equator come out negative here, without the usual
        // 10000000 m added. Otherwise the loop would not test what it is meant to.
        ASSERT_LT(n, 0.0);
        CLocation l;
        l.m_x = e;
        l.m_y = n;
        ASSERT_EQ(l.UtmToLatLon(1, 0, zone, 0), 1);
        EXPECT_NEAR(l.m_latitude, latitude, 1e-9);
        EXPECT_NEAR(l.m_longitude, 12.3, 1e-9);
    }
}

TEST(Location, UtmToLatLonRefusesValuesBeyondTheLimit)
{
    // Easting and northing are filled from x and y where they are not set, and only then compared
    // with the limit. The limit is larger in feet: an x of 2e7 is refused as metres and accepted
    // as feet. Since comparisons with NaN are false, the check has to ask whether a value is
    // inside, not whether it is beyond.
    const struct {
        double x, y, easting, northing;
        int feet;
        int expected;
    } cases[] = {
        {500000, 4e6, -1e7, -1e7, 0, 1},          // not set: taken from x, y
        {2e7, 4e6, -1e7, -1e7, 0, 0},             // x itself beyond the limit in metres
        {2e7, 4e6, -1e7, -1e7, 1, 1},             // ... but inside it in feet (converted as metres)
        {500000, 4e6, 9.9e6, 4e6, 0, 1},          // set easting inside the limit
        {500000, 4e6, 3.3e7, -1e7, 1, 1},         // feet: easting replaced by x, -1e7 is a set northing
        {500000, 4e7, -1e7, -1e7, 0, 0},          // not-set northing replaced by a y beyond the limit
        {500000, std::nan(""), -1e7, -1e7, 0, 0}, // not a number is not inside
    };
    for (const auto& c : cases) {
        CLocation l;
        l.m_x = c.x;
        l.m_y = c.y;
        l.m_easting = c.easting;
        l.m_northing = c.northing;
        // With a valid zone in the record, a result of 0 can only come from the coordinates.
        l.m_zone = 54;
        EXPECT_EQ(l.UtmToLatLon(1, 0, 0, c.feet), c.expected) << c.x << " " << c.easting << " " << c.feet;
    }
}

} // namespace
