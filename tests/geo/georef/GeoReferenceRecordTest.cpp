/*
 * The tests pin down the binary layout of a georeference by writing a sample and comparing it with
 * bytes built by hand, then reading it back. Reading also writes a trace of the corners into the
 * fixture's folder, and a record that is too short must leave object, stream and folder untouched.
 */
#include "GeoReferenceTestSupport.h"
#include "geo/georef/GeoReference.h"
#include "platform/BinaryStream.h"
#include "support/ByteBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

TEST_F(GeoReferenceTest, WriteGivesTheHundredByteRecord)
{
    CBinaryWriter out;
    EXPECT_EQ(RecordSample()->Write(out), 1);
    CByteBuilder expected;
    // The sizes add up to 4 + 4 * 16 + 2 * 4 + 2 * 8 + 2 * 4 = 100 bytes. Each corner contributes
    // latitude, then longitude.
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
    // The record begins with an integer 0, yet kind keeps its 3, so Read doesn't store that
    // integer there.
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
    // One byte less than the record, 99 in all, is enough to be refused. A position still at 0
    // shows that nothing was consumed before the refusal.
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

} // namespace
