/*
 * Checks how a section's block is stored and loaded by comparing it with bytes laid out by hand,
 * so an error made alike in both directions still shows. One group of helpers fills a section and
 * builds the matching block of version 31; another builds blocks of older versions without the
 * fields they lack. The tests pass these through an archive and look at the fields, the bytes left
 * unread and the reaction to counts out of range. The rest covers the latitude and longitude
 * update and copying. The grid capacity is set before loading or setting cells, because the grid
 * is kept within it.
 */
#include "model/geosection/Section.h"

#include "platform/Archive.h"
#include "platform/BinaryStream.h"
#include "support/ByteBuilder.h"
#include "support/GeoSectionBytes.h"
#include "support/ScriptedUserInteraction.h"
#include "survey/metadata/FreshProfile.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <initializer_list>
#include <tuple>

using namespace geosection_bytes;

namespace
{

// The bytes before the block in the file, so the index must hold absolute positions.
constexpr size_t kLead = 12;

// A section with a value in every stored field but the column positions, which only a file gives
// (they stay 0): a two-node mesh without polygons, a 2 x 1 grid, one node, one flag and no logs.
void Fill(CSection& s)
{
    FixRecords(s);
    // The capacity must be there before SetGridSize and SetCell below. It is larger than the 2 x 1
    // grid in use, which leaves room for Store to be asked for a bigger grid than the section
    // holds.
    s.SetGridCapacity(4, 3);
    s.m_meshPresent = 1;
    s.m_meshHeader = 9;
    s.m_meshNodes = {{0.0f, 1.0f, 2.0f, 3, 4}, {5.0f, 6.0f, 7.0f, 8, 9}};
    s.m_meshIntegers = {44};
    // Differs from -1e8, which a section holds after loading a version without this field, so a
    // write or read that is left out shows up.
    s.m_valueH = -5.0f;
    s.m_valueLocation = 1;
    s.m_geologicalItemsPresent = 1;
    // Eastings and northings already set, so reading leaves them as stored.
    for (auto [l, x, y] : {std::tuple{&s.m_start, 100.0, 200.0}, std::tuple{&s.m_end, 103.0, 204.0}}) {
        l->m_x = l->m_easting = x;
        l->m_y = l->m_northing = y;
    }
    s.m_valueB = 8;
    s.m_distanceOffset = 1.5f;
    s.m_sectionLength = 9.5f;
    s.m_nodes.resize(1);
    s.m_nodes[0].m_x = s.m_nodes[0].m_easting = 10.0;
    s.m_nodes[0].m_y = s.m_nodes[0].m_northing = 20.0;
    s.m_nodes[0].m_value = 2.5f;
    s.m_utmInUse = 0;
    s.m_utmZone = 54;
    s.m_extraValue = 6;
    // The size comes before the cells, which are addressed as column, then row. Block31 expects
    // the two cells in the same order, 0.25 and then 0.75.
    s.SetGridSize(2, 1);
    s.m_valueC = 11;
    s.m_valueD = 12;
    s.SetCell(0, 0, 0.25f);
    s.SetCell(1, 0, 0.75f);
    s.m_lengthUnitCode = 0;
    s.m_sixInts.m_values = {1, 2, 3, 4, 5, 6};
    s.m_valueE = 13;
    s.m_valueF = 14;
    s.m_valueG = 15.0f;
    s.m_fourColumnTable.m_first = 16;
    s.m_fourColumnTable.m_rowCount = 1;
    s.m_fourColumnTable.m_rows[0] = {1, 2, 3, 4};
    s.m_flags.resize(1);
    s.m_flags[0].m_text = "F";
    s.m_flags[0].m_distance = 3.0f;
    s.m_flagSpare = 17;
    s.m_logSpare = 18;
}

// Fill()'s block at version 31, written after kLead bytes, by hand, with these column positions.
std::string Block31(std::array<float, 3> positions = {0.0f, 1.0f, 2.0f})
{
    // The appends follow the order in which Store writes the fields. A field added to or moved in
    // the current layout has to change here, in Fill and in OldBlock together, or the byte
    // comparisons fail.
    CByteBuilder b;
    b.Append(std::string(kLead, 'x'));
    b.I32(31);
    // Remembers where the index begins, 12 + 4 = 16, because its positions are known only once the
    // rest is laid out. Twenty zeros hold the place, and the first four are overwritten at the
    // end.
    const size_t indexAt = b.Size();
    for (int n = 0; n < 20; ++n)
        b.I32(0);
    b.I32(1).I32(9).I32(2);
    b.F32(0).F32(1).F32(2).I32(3).I32(4).F32(5).F32(6).F32(7).I32(8).I32(9);
    // No polygons, then one mesh integer, 44. The count stands before the entries, so an empty
    // list still takes four bytes.
    b.I32(0).I32(1).I32(44);
    // The last two integers say that geological items are present and that there are 0 of them.
    // OldBlock writes a 0 for the first, and then no count follows.
    b.F32(-5.0f).I32(1).I32(1).I32(0);
    // This comes to 12 lead bytes + 4 version + 80 index + 12 + 40 + 12 + 16 for the mesh and the
    // four values above = 176. A position counted from the start of the block would be 164, so the
    // lead bytes tell the two apart.
    const size_t startAt = b.Size();
    CLocation start, end;
    start.m_x = start.m_easting = 100.0;
    start.m_y = start.m_northing = 200.0;
    end.m_x = end.m_easting = 103.0;
    end.m_y = end.m_northing = 204.0;
    AppendLocation(b, start);
    AppendLocation(b, end);
    b.I32(8).F32(1.5f).F32(9.5f);
    CLocation node;
    node.m_x = node.m_easting = 10.0;
    node.m_y = node.m_northing = 20.0;
    b.I32(1);
    AppendLocation(b, node);
    b.F32(2.5f);
    b.I32(0).I32(54).I32(6);
    // A grid of nx columns stores nx + 1 positions, so two columns take three. Store needs them as
    // they were read, which is why they are a parameter here.
    b.I32(2).I32(1).F32(positions[0]).F32(positions[1]).F32(positions[2]);
    b.I32(11).I32(12).F32(0.25f).F32(0.75f);
    b.I32(0).I32(1).I32(2).I32(3).I32(4).I32(5).I32(6).I32(13).I32(14).F32(15.0f);
    b.I32(16).I32(1).I32(1).I32(2).I32(3).I32(4);
    const size_t metadataAt = b.Size();
    // AppendMetadata hands back through these two how far the acquisition and analysis parts lie
    // from the start of the metadata. That is why metadataAt is added to both in the index.
    size_t acquisition = 0, analysis = 0;
    AppendMetadata(b, true, acquisition, analysis);
    AppendLevee(b);
    b.I32(1).I32(17);
    // The flag: distance, elevation, text, pole, angle, spare, height, visible, switch, latitude,
    // longitude, elevation, spare number.
    b.F32(3.0f).F32(0.0f).Archived(u"F").F32(2.0f).F32(30.0f).F32(-10000.0f).I32(40).I32(1).I32(1);
    b.F64(0.0).F64(0.0).F64(0.0).I32(0);
    b.I32(0).I32(18);
    std::string bytes = b.Bytes();
    // The index order is not the file order: the section's start location, the acquisition part,
    // the analysis part, and then the metadata as a whole, although it begins before its two
    // parts. The other 16 entries stay 0.
    const int32_t index[4] = {static_cast<int32_t>(startAt), static_cast<int32_t>(metadataAt + acquisition),
                              static_cast<int32_t>(metadataAt + analysis), static_cast<int32_t>(metadataAt)};
    std::memcpy(bytes.data() + indexAt, index, sizeof index);
    return bytes;
}

// The grid's start in a block: nx, nz and the column positions.
std::string GridHead(int nx, int nz, std::initializer_list<float> positions)
{
    // Gives a run of bytes to look for inside a stored block, so a test can check the column
    // positions without knowing the grid's offset. For 2 x 1 that is 8 + 3 * 4 = 20 bytes.
    CByteBuilder b;
    b.I32(nx).I32(nz);
    for (float p : positions)
        b.F32(p);
    return b.Bytes();
}

// Writes the same number of lead bytes as Block31 before storing. With another number the index
// positions would shift and the two strings could not be equal.
std::string Stored(CSection& s, int nx, int nz)
{
    CBinaryWriter out;
    out.WriteBytes(std::string(kLead, 'x'));
    CArchive ar(out);
    s.Store(ar, nx, nz);
    return out.TakeBytes();
}

} // namespace

TEST(Section, Store_WritesTheBlockWithAbsolutePositionsInItsIndex)
{
    CSection s;
    Fill(s);
    // Fill leaves the column positions at 0, so the block is built with zeros instead of the
    // default 0, 1, 2.
    EXPECT_EQ(Stored(s, 2, 1), Block31({0.0f, 0.0f, 0.0f}));
}

TEST(Section, Load_ReadsTheBlockBackToTheSameBytes)
{
    CSection s;
    // Apart from the capacity nothing is filled in, so the names and sizes checked below have to
    // come from the block.
    s.SetGridCapacity(4, 3);
    CBinaryReader in(Block31());
    // The archive has to stand at the version number when Load begins; the lead bytes belong to
    // whatever precedes the block in a file.
    in.Skip(kLead);
    CArchive ar(in);
    ASSERT_TRUE(s.Load(ar));
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(s.m_nx, 2);
    EXPECT_EQ(s.m_nz, 1);
    EXPECT_FLOAT_EQ(s.Cell(1, 0), 0.75f);
    EXPECT_EQ(s.m_meshNodes.size(), 2u);
    EXPECT_EQ(s.m_xMaximum, 5.0f);
    ASSERT_EQ(s.m_flags.size(), 1u);
    EXPECT_EQ(s.m_flags[0].m_text, "F");
    EXPECT_EQ(s.m_metadata.m_job.m_name, "Jn");
    EXPECT_EQ(s.m_levee.m_prefecture, "Pf");
    s.m_meshHeader = 9; // read and dropped
    // The header goes back to 9 first, because Load does not keep it and the bytes would differ in
    // that one integer. The positions 0, 1, 2 were read from the block, so this time the default
    // Block31 is expected.
    EXPECT_EQ(Stored(s, 2, 1), Block31());
}

// Asks for 9 x 9 with a capacity of 4 x 3. Store cuts the request down and changes the section's
// own grid size to match. The cells already set survive the growth, and the new cell (3, 2) reads
// 1.
TEST(Section, Store_KeepsTheGridWithinTheCapacity)
{
    CSection s;
    Fill(s);
    CBinaryWriter out;
    CArchive ar(out);
    s.Store(ar, 9, 9);
    EXPECT_EQ(s.m_nx, 4);
    EXPECT_EQ(s.m_nz, 3);
    EXPECT_FLOAT_EQ(s.Cell(1, 0), 0.75f);
    EXPECT_FLOAT_EQ(s.Cell(3, 2), 1.0f);
}

namespace
{

// A block of an older version as the version gates lay it out, with the values of Fill() where
// they exist: a mesh of two nodes, no geological items, a 2 x 1 grid, one node, no flags or logs.
// The metadata parts of versions 10 to 27 carry job "Jb" of 2030.
std::string OldBlock(int v, int nx = 2, int nz = 1)
{
    // Each gate compares with the last version that lacks the field: v > 19 means that version 20
    // brought it in. The block starts at byte 0 without lead bytes, which lets a test overwrite
    // the version in place.
    CByteBuilder b;
    b.I32(v);
    // The index stays all 0 here and Load still reads versions 30 and 31 correctly, so it goes by
    // the order of the fields and not by these positions.
    if (v >= 30)
        for (int n = 0; n < 20; ++n)
            b.I32(0);
    // Versions 21 to 25 carry just the mark that a mesh is present. The mesh itself follows from
    // version 26 on, which is why those rows expect the mark set but no nodes.
    if (v > 20) {
        b.I32(1);
        if (v > 25)
            b.I32(9).I32(2).F32(0).F32(1).F32(2).I32(3).I32(4).F32(5).F32(6).F32(7).I32(8).I32(9).I32(0).I32(
                0);
    }
    if (v > 21)
        b.F32(-5.0f);
    if (v > 3) {
        if (v > 17)
            b.I32(1);
        b.I32(0);
    }
    // A location grows with the version: 8 bytes with single-precision x and y below 23, 16 bytes
    // in double precision up to 26, and 4 + 40 + 16 = 60 bytes from 27 on. A node adds its 4-byte
    // value; the section's ends pass null and add nothing.
    auto location = [&](double x, double y, float* value) {
        if (v >= 27)
            b.I32(-1).F64(-1e7).F64(-1e7).F64(1000.0).F64(1000.0).F64(0.0);
        if (v < 23)
            b.F32(static_cast<float>(x)).F32(static_cast<float>(y));
        else
            b.F64(x).F64(y);
        if (value)
            b.F32(*value);
    };
    location(100.0, 200.0, nullptr);
    location(103.0, 204.0, nullptr);
    b.I32(8).F32(1.5f);
    if (v > 19)
        b.F32(9.5f);
    if (v > 2) {
        float value = 2.5f;
        b.I32(1);
        location(10.0, 20.0, &value);
    }
    if (v > 10)
        b.I32(0).I32(54);
    if (v > 0)
        b.I32(6);
    if (v > 1) {
        // The last column position exists from version 7 on, so 2 columns store two positions in
        // version 6 and three in version 7.
        b.I32(nx).I32(nz);
        for (int i = 0; i < nx + (v > 6 ? 1 : 0); ++i)
            b.F32(static_cast<float>(i));
        if (v > 6)
            b.I32(11);
        b.I32(12);
        // Cells run column by column with the row changing fastest. Cell (i, k) holds 0.25 + 0.5 i
        // + k, so each position in a small grid has a value of its own and a wrong stride shows.
        for (int i = 0; i < nx; ++i)
            for (int k = 0; k < nz; ++k)
                b.F32(0.25f + static_cast<float>(i) * 0.5f + static_cast<float>(k));
    }
    if (v > 4)
        b.I32(0);
    if (v > 5)
        b.I32(1).I32(2).I32(3).I32(4).I32(5).I32(6);
    if (v > 7)
        b.I32(13);
    if (v > 18)
        b.I32(14).F32(15.0f);
    if (v > 8)
        b.I32(16).I32(1).I32(1).I32(2).I32(3).I32(4);
    // From version 28 on the metadata has the current form, with a flag that differs at 31. Before
    // that its parts are spelled out by hand, and their job year 2030 differs from the 2024 of the
    // current form, so the rows show which of the two was read.
    if (v > 9) {
        if (v >= 28) {
            size_t a = 0, n = 0;
            AppendMetadata(b, v > 30, a, n);
        } else {
            b.I32(2030).I32(6).Archived(u"").Archived(u"Jb");
            b.Archived(u"P").Archived(u"").Archived(u"").Archived(u"").Archived(u"").Archived(u"");
            if (v > 16)
                b.I32(3).Archived(u"SW");
            b.Archived(u"Op").Archived(u"").Archived(u"").Archived(u"");
            b.Archived(u"An").Archived(u"").Archived(u"").Archived(u"");
        }
        AppendLevee(b);
    }
    // The flags come before the logs in the block although they joined later, at version 14
    // against 12. In the newest layout these four integers are the last 16 bytes.
    if (v > 13)
        b.I32(0).I32(17);
    if (v > 11)
        b.I32(0).I32(18);
    return b.Bytes();
}

CSection& Fresh(CSection& s)
{
    FixRecords(s);
    s.SetGridCapacity(4, 3);
    return s;
}

} // namespace

// Each row: the block version and what the section holds after reading OldBlock(version); a
// field the version lacks keeps the section's value or takes the value the reader gives it.
TEST(Section, Load_VersionGates)
{
    // The members follow the columns of the table below. six1 is the second of the six integers,
    // and h and length stand for m_valueH and m_sectionLength.
    struct Row {
        int v;
        size_t meshNodes;
        float h;
        int valueLocation;
        float length;
        size_t nodes;
        int utmInUse, extra, nx, valueC, unitCode, six1, valueE, valueF, rows, jobYear, flagSpare, logSpare;
    };
    // A value that changes from one row to the next marks a gate: nx goes from 0 to 2 at version
    // 2, and the unit code from 1 to 0 at 5. Below version 20 the length is not stored and comes
    // out as the distance from (100, 200) to (103, 204), the root of 9 + 16, which is 5; from then
    // on it is the stored 9.5.
    const Row rows[] = {
        // v  mesh  H     loc length nodes utm ext nx  C unit six E   F  rows year  flag log
        {0, 0, -1e8f, 0, 5.0f, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 2024, 0, 0},
        {1, 0, -1e8f, 0, 5.0f, 0, 1, 6, 0, 0, 1, 0, 1, 0, 0, 2024, 0, 0},
        {2, 0, -1e8f, 0, 5.0f, 0, 1, 6, 2, 0, 1, 0, 1, 0, 0, 2024, 0, 0},
        {3, 0, -1e8f, 0, 5.0f, 1, 1, 6, 2, 0, 1, 0, 1, 0, 0, 2024, 0, 0},
        {5, 0, -1e8f, 0, 5.0f, 1, 1, 6, 2, 0, 0, 0, 1, 0, 0, 2024, 0, 0},
        {6, 0, -1e8f, 0, 5.0f, 1, 1, 6, 2, 0, 0, 2, 1, 0, 0, 2024, 0, 0},
        {7, 0, -1e8f, 0, 5.0f, 1, 1, 6, 2, 11, 0, 2, 1, 0, 0, 2024, 0, 0},
        {8, 0, -1e8f, 0, 5.0f, 1, 1, 6, 2, 11, 0, 2, 13, 0, 0, 2024, 0, 0},
        {9, 0, -1e8f, 0, 5.0f, 1, 1, 6, 2, 11, 0, 2, 13, 0, 1, 2024, 0, 0},
        {10, 0, -1e8f, 0, 5.0f, 1, 1, 6, 2, 11, 0, 2, 13, 0, 1, 2030, 0, 0},
        {11, 0, -1e8f, 0, 5.0f, 1, 0, 6, 2, 11, 0, 2, 13, 0, 1, 2030, 0, 0},
        {12, 0, -1e8f, 0, 5.0f, 1, 0, 6, 2, 11, 0, 2, 13, 0, 1, 2030, 0, 18},
        {14, 0, -1e8f, 0, 5.0f, 1, 0, 6, 2, 11, 0, 2, 13, 0, 1, 2030, 17, 18},
        {17, 0, -1e8f, 0, 5.0f, 1, 0, 6, 2, 11, 0, 2, 13, 0, 1, 2030, 17, 18},
        {18, 0, -1e8f, 1, 5.0f, 1, 0, 6, 2, 11, 0, 2, 13, 0, 1, 2030, 17, 18},
        {19, 0, -1e8f, 1, 5.0f, 1, 0, 6, 2, 11, 0, 2, 13, 14, 1, 2030, 17, 18},
        {20, 0, -1e8f, 1, 9.5f, 1, 0, 6, 2, 11, 0, 2, 13, 14, 1, 2030, 17, 18},
        {21, 0, -1e8f, 1, 9.5f, 1, 0, 6, 2, 11, 0, 2, 13, 14, 1, 2030, 17, 18},
        {22, 0, -5.0f, 1, 9.5f, 1, 0, 6, 2, 11, 0, 2, 13, 14, 1, 2030, 17, 18},
        {23, 0, -5.0f, 1, 9.5f, 1, 0, 6, 2, 11, 0, 2, 13, 14, 1, 2030, 17, 18},
        {25, 0, -5.0f, 1, 9.5f, 1, 0, 6, 2, 11, 0, 2, 13, 14, 1, 2030, 17, 18},
        {26, 2, -5.0f, 1, 9.5f, 1, 0, 6, 2, 11, 0, 2, 13, 14, 1, 2030, 17, 18},
        {27, 2, -5.0f, 1, 9.5f, 1, 0, 6, 2, 11, 0, 2, 13, 14, 1, 2030, 17, 18},
        {28, 2, -5.0f, 1, 9.5f, 1, 0, 6, 2, 11, 0, 2, 13, 14, 1, 2024, 17, 18},
        {30, 2, -5.0f, 1, 9.5f, 1, 0, 6, 2, 11, 0, 2, 13, 14, 1, 2024, 17, 18},
        {31, 2, -5.0f, 1, 9.5f, 1, 0, 6, 2, 11, 0, 2, 13, 14, 1, 2024, 17, 18},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.v);
        // Each row needs a section of its own. A field that the version lacks keeps its earlier
        // value, and that would otherwise be left over from the row before.
        CSection s;
        Fresh(s);
        const std::string bytes = OldBlock(r.v);
        CBinaryReader in(bytes);
        CArchive ar(in);
        ASSERT_TRUE(s.Load(ar));
        // Reaching the end exactly shows that each gate took the right number of bytes, even for
        // values that have no column in the table.
        EXPECT_TRUE(in.AtEnd());
        // The section takes the current version whatever the block said, which fits Store writing
        // the current layout.
        EXPECT_EQ(s.m_blockVersion, 31);
        EXPECT_EQ(s.m_meshNodes.size(), r.meshNodes);
        EXPECT_EQ(s.m_meshPresent, r.v > 20 ? 1 : 0);
        EXPECT_FLOAT_EQ(s.m_valueH, r.h);
        EXPECT_EQ(s.m_valueLocation, r.valueLocation);
        EXPECT_FLOAT_EQ(s.m_sectionLength, r.length);
        EXPECT_EQ(s.m_start.m_x, 100.0);
        EXPECT_EQ(s.m_end.m_y, 204.0);
        // An assertion rather than an expectation, because the node is indexed just below.
        ASSERT_EQ(s.m_nodes.size(), r.nodes);
        if (r.nodes == 1) {
            EXPECT_EQ(s.m_nodes[0].m_y, 20.0);
            EXPECT_FLOAT_EQ(s.m_nodes[0].m_value, 2.5f);
        }
        EXPECT_EQ(s.m_utmInUse, r.utmInUse);
        EXPECT_EQ(s.m_extraValue, r.extra);
        EXPECT_EQ(s.m_nx, r.nx);
        if (r.nx == 2) {
            EXPECT_FLOAT_EQ(s.Cell(1, 0), 0.75f);
            // Written back at the current version: nx, nz and the positions read (the last one
            // only from version 7 on).
            EXPECT_NE(Stored(s, 2, 1).find(GridHead(2, 1, {0.0f, 1.0f, r.v > 6 ? 2.0f : 0.0f})),
                      std::string::npos);
        }
        EXPECT_EQ(s.m_valueC, r.valueC);
        EXPECT_EQ(s.m_lengthUnitCode, r.unitCode);
        EXPECT_EQ(s.m_sixInts.m_values[1], r.six1);
        // Before version 6 the six integers are not in the block, and the last of them is then 10.
        EXPECT_EQ(s.m_sixInts.m_values[5], r.v > 5 ? 6 : 10);
        EXPECT_EQ(s.m_valueE, r.valueE);
        EXPECT_EQ(s.m_valueF, r.valueF);
        EXPECT_EQ(s.m_fourColumnTable.m_rowCount, r.rows);
        EXPECT_EQ(s.m_metadata.m_job.m_year, r.jobYear);
        EXPECT_EQ(s.m_flagSpare, r.flagSpare);
        EXPECT_EQ(s.m_logSpare, r.logSpare);
    }
}

TEST(Section, Load_NewerVersionIsAnnouncedAndReadAsTheCurrentOne)
{
    CScriptedUserInteraction ui;
    std::string bytes = OldBlock(31);
    const int32_t v = 32;
    // The version is the first integer of the block, so this turns a version 31 block into one
    // that claims to be 32 with its layout unchanged. The message names the block's version first
    // and the current one second.
    std::memcpy(bytes.data(), &v, 4);
    CSection s;
    Fresh(s);
    CBinaryReader in(bytes);
    CArchive ar(in);
    ASSERT_TRUE(s.Load(ar));
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(ui.Messages(),
              (std::vector<std::string>{"Caution : Section  version is inappropriate (32/31)!"}));
}

TEST(Section, Load_GridBeyondTheCapacityKeepsTheCapacityAndReadsOnFromItsPlace)
{
    CSection s;
    Fresh(s);
    // The block holds 7 positions and 30 cells, of which the section has room for 5 and 12. The
    // rest must still be consumed, or the fields after the grid would be read from the middle of
    // it.
    CBinaryReader in(OldBlock(31, 6, 5));
    CArchive ar(in);
    ASSERT_TRUE(s.Load(ar));
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(s.m_nx, 4);
    EXPECT_EQ(s.m_nz, 3);
    EXPECT_NE(Stored(s, 4, 3).find(GridHead(4, 3, {0.0f, 1.0f, 2.0f, 3.0f, 4.0f})), std::string::npos);
    // Cell (3, 2) is stored at 3 * 5 + 2 = 17 and holds 3.75. Stepping by the capacity's 3 rows
    // instead of the stored 5 would take entry 11, which is cell (2, 1) with 2.25.
    EXPECT_FLOAT_EQ(s.Cell(3, 2), 0.25f + 1.5f + 2.0f);
    EXPECT_EQ(s.m_valueE, 13);
    EXPECT_EQ(s.m_logSpare, 18);
}

TEST(Section, Load_FlagOrLogCountOutOfRangeEndsTheBlock)
{
    for (int32_t flags : {101, -1}) {
        std::string bytes = OldBlock(31);
        // The flag count sits 16 bytes before the end: flags, spare, logs, spare.
        std::memcpy(bytes.data() + bytes.size() - 16, &flags, 4);
        // Eight bytes that do not belong to the block, to show where reading stopped.
        bytes += "trailing";
        CSection s;
        Fresh(s);
        // Flags held before loading must not survive a refused count.
        s.m_flags.resize(3);
        CBinaryReader in(bytes);
        CArchive ar(in);
        EXPECT_FALSE(s.Load(ar));
        EXPECT_TRUE(s.m_flags.empty());
        // The count and the spare number after it have been read. Left over are the log count and
        // its spare number, 8 bytes, and the 8 trailing ones.
        EXPECT_EQ(in.Remaining(), 8u + 8u);
    }
}

TEST(Section, Load_RefusesCountsBeyondTheSlots)
{
    // 101 geological items, then 1025 nodes.
    CByteBuilder b;
    b.I32(31);
    for (int n = 0; n < 20; ++n)
        b.I32(0);
    // No mesh, value, location, then geological items present with a count of 101. Unlike a bad
    // flag count, which makes Load return false, this one raises an exception, and the list is
    // still empty afterwards.
    b.I32(0).F32(0).I32(0).I32(1).I32(101);
    const std::string items = b.Bytes() + std::string(100000, '\0');
    CSection s;
    Fresh(s);
    CBinaryReader in(items);
    CArchive ar(in);
    EXPECT_THROW(s.Load(ar), CArchiveException);
    EXPECT_TRUE(s.m_geologicalItems.empty());

    CSection t;
    Fresh(t);
    CByteBuilder c;
    // In version 3 the node count follows soon after the two ends, since the mesh, the geological
    // items and the section length came later. A node takes 12 bytes there, so the 20 per node
    // supplied below are enough and the exception cannot come from running out of data.
    c.I32(3).F32(0).F32(0).F32(1).F32(1).I32(0).F32(0).I32(1025);
    const std::string withNodes = c.Bytes() + std::string(1025 * 20, '\0');
    CBinaryReader in2(withNodes);
    CArchive ar2(in2);
    EXPECT_THROW(t.Load(ar2), CArchiveException);
}

TEST(FourColumnTable, Load_CountsAreBounded)
{
    struct Case {
        int32_t stored;
        int32_t held;
        size_t rowsRead;
    };
    // A count above 100 is cut to 100 and the surplus rows stay unread, unlike the surplus cells
    // of a grid. A negative count is kept as it is but reads and writes no rows.
    for (const Case& c : {Case{150, 100, 100}, Case{99, 99, 99}, Case{0, 0, 0}, Case{-1, -1, 0}}) {
        SCOPED_TRACE(c.stored);
        CByteBuilder b;
        b.I32(5).I32(c.stored);
        for (int r = 0; r < 150; ++r)
            b.I32(r).I32(0).I32(0).I32(0);
        CBinaryReader in(b.Bytes());
        CArchive ar(in);
        CFourColumnTable t;
        t.Load(ar);
        EXPECT_EQ(t.m_rowCount, c.held);
        // Data for 150 rows is there in each case, so the position tells how many were taken: 8 +
        // 100 * 16 = 1608 for a stored count of 150.
        EXPECT_EQ(in.Position(), 8 + c.rowsRead * 16);
        CBinaryWriter out;
        CArchive store(out);
        t.Store(store);
        EXPECT_EQ(out.Size(), 8 + std::min<size_t>(std::max(c.held, 0), 100) * 16);
    }
}

TEST(Section, UpdateNodeLatLon_FillsMissingUtmAndConvertsInTheSectionZone)
{
    CSection s;
    s.m_utmInUse = 1;
    s.m_utmZone = 54;
    s.m_nodes.resize(2);
    // In UTM an easting of 500000 lies on the zone's central meridian, which for zone 54 is 54 * 6
    // - 183 = 141 degrees east. A northing of 0 is the equator, so the expected results need no
    // second conversion routine.
    s.m_nodes[0].m_x = 500000.0;
    s.m_nodes[0].m_y = 3900000.0;
    s.m_nodes[0].m_easting = 1e7; // not set: takes x
    // This node has its easting and northing but no x and y, so the conversion has to work from
    // the UTM pair.
    s.m_nodes[1].m_easting = 500000.0;
    s.m_nodes[1].m_northing = 0.0;
    s.m_start.m_x = 500000.0;
    s.m_start.m_y = 0.0;
    EXPECT_EQ(s.UpdateNodeLatLon(), 1 + 1 + 2);
    EXPECT_EQ(s.m_nodes[0].m_easting, 500000.0);
    EXPECT_EQ(s.m_nodes[0].m_northing, 3900000.0);
    EXPECT_EQ(s.m_nodes[0].m_zone, 54);
    EXPECT_NEAR(s.m_nodes[0].m_longitude, 141.0, 1e-9);
    EXPECT_GT(s.m_nodes[0].m_latitude, 35.0);
    EXPECT_LT(s.m_nodes[0].m_latitude, 35.5);
    EXPECT_NEAR(s.m_nodes[1].m_latitude, 0.0, 1e-9);
    EXPECT_NEAR(s.m_start.m_longitude, 141.0, 1e-9);

    s.m_utmInUse = 0;
    // With UTM off the call must return 0 and leave this made-up latitude alone.
    s.m_nodes[0].m_latitude = 7.0;
    EXPECT_EQ(s.UpdateNodeLatLon(), 0);
    EXPECT_EQ(s.m_nodes[0].m_latitude, 7.0);
}

TEST(Section, CopyHoldsItsOwnGeologicalItems)
{
    CSection s;
    Fill(s);
    // The items are held by unique_ptr, so a copied section has to clone them. Changing the source
    // after the copy tells a clone from a shared item.
    s.m_geologicalItems.push_back(std::make_unique<CGeologicalDataInformation>());
    s.m_geologicalItems[0]->m_soilName = "clay";
    CSection copy(s);
    s.m_geologicalItems[0]->m_soilName = "sand";
    ASSERT_EQ(copy.m_geologicalItems.size(), 1u);
    EXPECT_EQ(copy.m_geologicalItems[0]->m_soilName, "clay");
    EXPECT_FLOAT_EQ(copy.Cell(1, 0), 0.75f);
    EXPECT_EQ(copy.m_metadata.m_job.m_name, "Jn");
}

namespace
{

using SectionProfile = FreshProfile;

// Readers stage sections in copies: a copy takes every record from its source and touches no
// settings, neither when made nor when dropped.
TEST_F(SectionProfile, ACopyNeitherReadsNorSavesTheProfile)
{
    CSection s;
    Fill(s);
    s.m_levee.m_riverName = "Tone";
    // Comes after the section is made and filled, so that whatever this uses of the settings is
    // over. The store is then closed, and it would be found open if copying or dropping the copy
    // had used it.
    Store().Reopen(JoinPath(m_folder, "other.db"));
    ASSERT_FALSE(Store().IsOpen());
    {
        // The inner scope ends the copy's life before the last check, which therefore covers its
        // destructor too.
        CSection copy(s);
        EXPECT_EQ(copy.m_metadata.m_job.m_name, "Jn");
        EXPECT_EQ(copy.m_levee.m_riverName, "Tone");
        EXPECT_FLOAT_EQ(copy.Cell(1, 0), 0.75f);
    }
    EXPECT_FALSE(Store().IsOpen());
}

} // namespace
