/*
 * These tests pin the byte layout of the .md3 model file and the rules by which CGridModel reads
 * and writes it. Md3World bundles the objects that WriteMd3 takes its data from and ReadMd3 fills,
 * so a test fills one world, writes it to a byte string, optionally patches bytes, and reads the
 * result into another world. GoldenFile and OldFile build files by hand without the writer, so an
 * error made alike in writer and reader still shows. A refused read must leave the receiving world
 * as it was, while an unreadable metadata block costs only the metadata. Byte offsets in the tests
 * follow from the sizes of the items before them, so a change of layout must be carried through
 * these sums too.
 */
#include "model/GridModelMd3.h"

#include "ModelTestSupport.h"
#include "foundation/contracts/BedrockParameters.h"
#include "foundation/contracts/Camera3D.h"
#include "foundation/contracts/MapDrawing.h"
#include "foundation/helpers/Settings.h"
#include "geo/georef/GeoCornerPoint.h"
#include "model/logs/Log.h"
#include "platform/BinaryStream.h"
#include "support/ByteBuilder.h"
#include "support/FileBytes.h"
#include "support/FreshSettings.h"
#include "support/ScriptedUserInteraction.h"
#include "survey/metadata/SiteAndDataInformation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <sys/stat.h>

namespace
{

// The objects a model file is written from and read into, as the document holds them.
struct Md3World {
    CGridModel model;
    CTraveltimeData data;
    CMapDrawing map;
    // The georeference is written from here, but the reader puts it into model.geoReference. Tests
    // therefore set it on the data set and look for it on the model.
    COrvandelData3D dataSet;
    CCamera3D camera;
    CBedrockParameters bedrock;

    // Returns the file as bytes in memory, so tests can patch single words or cut it short. The
    // document value is the word at offset 208 of the head.
    std::string Write(int32_t documentValue = 1)
    {
        CBinaryWriter file;
        // EXPECT, not ASSERT: an ASSERT returns without a value and would not compile in a
        // function that returns a string.
        EXPECT_EQ(model.WriteMd3(file, data, map, dataSet, camera, bedrock, documentValue), 1);
        return file.TakeBytes();
    }
    // Returns the version of the file read, -1 for a file without a head, or kMd3Refused. The
    // world is not cleared first, so what it held before the call shows what the reader replaced
    // and what it left.
    int Read(const std::string& bytes, float threshold = 0.0f)
    {
        CBinaryReader file(bytes);
        return model.ReadMd3(file, data, map, dataSet, camera, bedrock, threshold);
    }
};

// A 3 x 2 x 2 model with something in every item.
void FillEveryItem(Md3World& w)
{
    // Values differ within an item wherever a swap or shift could otherwise go unseen. The sizes
    // also matter: the offset sums in the tests below rest on 12 cells, 6 columns, 1 source, 2
    // receivers, 1 pick, 2 points and 2 colour levels.
    CGridModel& m = w.model;
    m.Allocate(3, 2, 2);
    // Gives the 12 cells different values that float holds exactly, for example 211.5 at (2, 1,
    // 1), so a wrong loop order in the file would show.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k)
                m.Value(i, j, k) = 100.0f * i + 10.0f * j + k + 0.5f;
    m.modelNX = 3, m.modelNY = 2, m.modelNZ = 2;
    m.DX = 2.0f, m.DY = 3.0f, m.DZ = 1.5f;
    // Deliberately not the number of columns: the file holds this count followed by one height per
    // column, here 6 heights after a 7. A nonzero count says that heights follow but not how many.
    m.topographyPointCount = 7;
    m.surfaceMap.Allocate(3, 2);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            m.surfaceMap(i, j) = 50.0f - i - 0.25f * j;
    m.xmin = 10, m.ymin = 20, m.zmin = 30, m.xmax = 16, m.ymax = 26, m.zmax = 50;
    m.MaximumDistance = 123.5f;
    m.iUnit = 1;
    m.hasReliability = 1;
    m.reliabilityInUse = 1;
    m.minReliableDepth.Allocate(3, 2, 1.25);
    m.maxReliableDepth.Allocate(3, 2, 9.75);
    // One column differs from the fill value in each map, so swapped indices or swapped maps are
    // noticed.
    m.minReliableDepth(2, 1) = 2.5;
    m.metadata->m_site.m_name = "Site Ä";
    m.metadata->m_database.m_databaseName = "db";
    m.propertyName = "Resistivity";
    m.propertyUnit = "ohm-m";
    for (int n = 0; n < 2; ++n) {
        auto log = std::make_unique<CLog>();
        log->m_name = n == 0 ? "BH-1" : "BH-2";
        // The first number is the sample's value, so the second log reads back 5.
        log->m_samples.push_back({4.0f + n, 1.0f, 30.0f});
        m.logs.push_back(std::move(log));
    }

    w.data.sources = {{1, 2, 3, 1}};
    w.data.receivers = {{4, 5, 6, 0}, {7, 8, 9, 1}};
    w.data.picks = {{0, 1, 0.25f, 1, 2, 3, 0.5f}};
    w.data.points = {{1, 1, 45, 1}, {2, 2, 44, 0}};

    w.map.colorScale.Allocate(2);
    w.map.colorScale.coloursSet = 1;
    w.map.colorScale.levelValues = {100.0f, 200.0f};
    w.map.colorScale.red = {1, 2};
    w.map.colorScale.green = {3, 4};
    w.map.colorScale.blue = {5, 6};
    w.map.axisSetting.axis[1].label = "Easting";
    w.map.axisSetting.depth.label = "Depth below";
    w.map.axisSetting.depth.minimum = -5.0f;
    // The eight switches have eight different values, beyond the 0 and 1 of real use, so two that
    // changed places in the file could not pass.
    w.map.ShowSourceAndReceiver = 0, w.map.ShowGeometry = 2, w.map.bShowPosition = 3, w.map.ShowLine = 4;
    w.map.bShowGrid = 5, w.map.bShowText = 6, w.map.bShowCell = 7, w.map.bShowScale = 8;
    w.map.Scale = 2500.0f;
    w.map.VHRatio = 2.0f;

    // The label table has to exist before SiteLabel is used below. With these dimensions it has
    // room for 11 lines.
    w.dataSet.AllocateAll(10, 10, 4);
    w.dataSet.geoReference = std::make_unique<CGeoReference>();
    w.dataSet.geoReference->EnsureCornerPoints();
    w.dataSet.geoReference->corners[0]->latitude = 35.5;
    w.dataSet.geoReference->NX = 11;
    // The number of lines decides how many site labels go into the file, here three.
    w.dataSet.lines.resize(3);
    for (int n = 0; n < 3; ++n)
        w.dataSet.SiteLabel(n).m_siteName = "S" + std::to_string(n);

    w.camera.zoom = 4, w.camera.azimuth = 0.1f, w.camera.elevation = 0.2f, w.camera.eyeDistance = 900;
    w.bedrock.fBedrockVelocity = 700, w.bedrock.fBedrockVelocitySlope = 8,
    w.bedrock.fBedrockVelocityMax = 900;
}

// Reads a value at a byte offset by memcpy, because a block may start at an offset that does not
// suit the type's alignment. The offset is not checked; callers must keep offset + sizeof(T)
// within the bytes.
template <typename T> T At(const std::string& bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// A 128-byte UTF-16LE text field of the axis block.
std::string AxisField(std::u16string_view text)
{
    CByteBuilder b;
    b.Units(text);
    // Padding to 128 bytes gives a fixed width of 64 UTF-16 units. A longer text would be cut here
    // without a word.
    std::string field = b.Bytes();
    field.resize(128, '\0');
    return field;
}

// The axis block of default settings, by hand.
std::string DefaultAxisBlock()
{
    // The length is 4 + 3 x (20 + 2 x 128) + 8 = 840 bytes, the number used in the offset sums.
    // The line breaks inside some of the default texts are part of the stored bytes.
    CByteBuilder b;
    b.I32(0);
    b.F32(0).F32(0).F32(0).I32(0).F32(0).Append(AxisField(u"Y")).Append(AxisField(u"m"));
    b.F32(0).F32(0).F32(0).I32(0).F32(0).Append(AxisField(u"X\n")).Append(AxisField(u"m\n"));
    b.F32(0).F32(0).F32(0).I32(0).F32(0).Append(AxisField(u"Depth\n")).Append(AxisField(u"m\n"));
    b.I32(0).I32(0);
    return b.Bytes();
}

// Pads the text with zero bytes to the 128 bytes that the start of the head takes up; the block
// offsets begin right behind it.
std::string Magic(const char* text)
{
    std::string magic(text);
    magic.resize(128, '\0');
    return magic;
}

} // namespace

TEST(GridModelMd3, RoundTripOfEveryItemRestoresTheModelAndTheViewState)
{
    CWorkingFolder folder;
    CScriptedUserInteraction ui;
    Md3World a;
    FillEveryItem(a);
    const std::string bytes = a.Write(77);

    Md3World b;
    // The reading world gets a label table of its own, so that a label past the file's three lines
    // can be set and then checked to survive.
    b.dataSet.AllocateAll(10, 10, 4);
    b.dataSet.SiteLabel(5).m_siteName = "beyond the file's lines";
    // The zoom index is not in the file, which stores four camera floats only. It must still be 4
    // after the read.
    b.camera.zoomIndex = 4;
    ASSERT_EQ(b.Read(bytes), CGridModel::kMd3Version);
    const CGridModel& m = b.model;
    ASSERT_EQ(m.NX, 3);
    ASSERT_EQ(m.NY, 2);
    ASSERT_EQ(m.NZ, 2);
    EXPECT_EQ(m.modelNX, 3);
    EXPECT_EQ(m.DX, 2.0f);
    EXPECT_EQ(m.DY, 3.0f);
    EXPECT_EQ(m.DZ, 1.5f);
    // The writing world never set cellSize: the reader derives it from DX, which is 2.
    EXPECT_EQ(m.cellSize, 2.0f);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k)
                EXPECT_EQ(m.Value(i, j, k), 100.0f * i + 10.0f * j + k + 0.5f);
    EXPECT_EQ(m.topographyPointCount, 7);
    ASSERT_TRUE(m.MapFits(m.surfaceMap));
    // The height written for this column is 50 - 2 - 0.25 = 47.75.
    EXPECT_EQ(m.surfaceMap(2, 1), 47.75f);
    ASSERT_TRUE(m.MapFits(m.topIndexMap));
    // The quotient is 2.25 / 1.5 = 1.5, and the index is its whole part. This map is not set by
    // the writing world but worked out on reading.
    EXPECT_EQ(m.topIndexMap(2, 1), 1); // (50 - 47.75) / 1.5
    EXPECT_EQ(m.xmin, 10);
    EXPECT_EQ(m.ymax, 26);
    EXPECT_EQ(m.zmin, 30);
    EXPECT_EQ(m.zmax, 50);
    EXPECT_EQ(m.MaximumDistance, 123.5f);
    EXPECT_EQ(m.iUnit, 1);
    EXPECT_EQ(m.hasReliability, 1);
    EXPECT_EQ(m.reliabilityInUse, 1);
    EXPECT_EQ(m.minReliableDepth(2, 1), 2.5);
    EXPECT_EQ(m.maxReliableDepth(0, 0), 9.75);
    EXPECT_EQ(m.metadata->m_site.m_name, "Site Ä");
    EXPECT_EQ(m.metadata->m_database.m_databaseName, "db");
    EXPECT_EQ(m.propertyName, "Resistivity");
    EXPECT_EQ(m.propertyUnit, "ohm-m");
    ASSERT_EQ(m.logs.size(), 2u);
    EXPECT_EQ(m.logs[1]->m_name, "BH-2");
    ASSERT_EQ(m.logs[1]->SampleCount(), 1);
    EXPECT_EQ(m.logs[1]->m_samples[0].value, 5.0f);
    ASSERT_TRUE(m.geoReference);
    EXPECT_EQ(m.geoReference->kind, CGeoReference::CornersAndGrid);
    EXPECT_EQ(m.geoReference->corners[0]->latitude, 35.5);
    EXPECT_EQ(m.geoReference->NX, 11);

    ASSERT_EQ(b.data.SourceCount(), 1);
    EXPECT_EQ(b.data.sources[0].flag, 1);
    ASSERT_EQ(b.data.ReceiverCount(), 2);
    EXPECT_EQ(b.data.receivers[1].z, 9.0f);
    ASSERT_EQ(b.data.PickCount(), 1);
    EXPECT_EQ(b.data.picks[0].calculatedTime, 0.5f);
    ASSERT_EQ(b.data.PointCount(), 2);
    // Counted by the reader from the point flags 1 and 0.
    EXPECT_EQ(b.data.flaggedPointCount, 1);

    const CColorScale& scale = b.map.colorScale;
    EXPECT_EQ(scale.n, 2);
    EXPECT_EQ(scale.levelValues, (std::vector<float>{100.0f, 200.0f}));
    EXPECT_EQ(scale.blue, (std::vector<int32_t>{5, 6}));
    // Neither of these two marks was set in the writing world: reading stored levels sets them.
    EXPECT_EQ(scale.levelsLoaded, 1);
    EXPECT_EQ(scale.levelsFixed, 1);
    EXPECT_EQ(b.map.axisSetting.axis[1].label, "Easting");
    EXPECT_EQ(b.map.axisSetting.depth.label, "Depth below");
    EXPECT_EQ(b.map.axisSetting.depth.minimum, -5.0f);
    EXPECT_EQ(b.map.ShowGeometry, 2);
    EXPECT_EQ(b.map.bShowScale, 8);
    EXPECT_EQ(b.map.Scale, 2500.0f);
    EXPECT_EQ(b.map.VHRatio, 2.0f);
    EXPECT_EQ(b.camera.zoom, 4.0f);
    EXPECT_EQ(b.camera.eyeDistance, 900.0f);
    EXPECT_EQ(b.camera.zoomIndex, 4);
    EXPECT_EQ(b.bedrock.fBedrockVelocity, 700.0f);
    EXPECT_EQ(b.bedrock.fBedrockVelocityMax, 900.0f);
    ASSERT_EQ(b.dataSet.LineCount(), 3);
    EXPECT_EQ(b.dataSet.SiteLabelAt(2).m_siteName, "S2");
    // Labels past the file's line count are left alone rather than cleared.
    EXPECT_EQ(b.dataSet.SiteLabelAt(5).m_siteName, "beyond the file's lines");
    EXPECT_EQ(ui.Messages(),
              (std::vector<std::string>{"Number of borehole data = 2", "Number of sites = 3"}));
}

// Checks the head against offsets summed up by hand. Offsets 0 to 3 of the table, at bytes 128,
// 132, 136 and 140, point to items 12, 21, 15 and 22 in that order, so the table is not sorted by
// item number.
TEST(GridModelMd3, HeadHoldsTheMagicTheDocumentValueAndTheRealBlockPositions)
{
    CWorkingFolder folder;
    CScriptedUserInteraction ui;
    Md3World w;
    FillEveryItem(w);
    const std::string bytes = w.Write(77);

    EXPECT_EQ(bytes.substr(0, 128), Magic(CGridModel::kMd3Magic));
    EXPECT_EQ(At<int32_t>(bytes, 208), 77);
    EXPECT_EQ(At<int32_t>(bytes, 212), 3);
    EXPECT_EQ(At<float>(bytes, 232), 1.5f);
    // Positions found independently: after the cells, traveltime block, topography, extent,
    // colour levels, axis block and switches comes the georeference flag.
    const size_t item12 =
        236 + 4 * 12 + (4 + 16 + 4 + 32 + 4 + 28 + 4 + 32) + (4 + 4 * 6) + 24 + (8 + 2 * 16) + 840 + 32;
    EXPECT_EQ(At<int32_t>(bytes, 128), static_cast<int32_t>(item12));
    EXPECT_EQ(At<int32_t>(bytes, item12), 1);
    // Taken from the head and then checked by what lies there: the map scale first and
    // MaximumDistance as the third float, 8 bytes on.
    const auto item15 = static_cast<size_t>(At<int32_t>(bytes, 136));
    EXPECT_EQ(At<float>(bytes, item15), 2500.0f);
    EXPECT_EQ(At<float>(bytes, item15 + 8), 123.5f);
    // Item 21 follows the 44 bytes of items 15-19 and the 8 + 16 x 6 bytes of reliable depths.
    EXPECT_EQ(At<int32_t>(bytes, 132), static_cast<int32_t>(item15 + 44 + 8 + 16 * 6));
    const auto item22 = static_cast<size_t>(At<int32_t>(bytes, 140));
    // Comparing from here to the end of the file also shows that nothing follows the property's
    // name and unit.
    EXPECT_EQ(bytes.substr(item22), CByteBuilder().Counted(u"Resistivity").Counted(u"ohm-m").Bytes());
    // Only the first four of the twenty table entries are in use; the other sixteen must be
    // written as 0.
    for (size_t n = 4; n < 20; ++n)
        EXPECT_EQ(At<int32_t>(bytes, 128 + 4 * n), 0);
    // Writing also stores the offsets in the model, not just in the file.
    EXPECT_EQ(w.model.blockOffsets[0], static_cast<int32_t>(item12));
}

// A 1 x 1 x 1 model without traveltimes, topography, logs, labels, georeference, reliable depths or
// metadata, by hand.
std::string GoldenFile()
{
    CByteBuilder b;
    // With one cell and empty items this comes to 1160: 236 for the head and model size, 4 for the
    // cell, 16 for four zero counts, 4 for the topography count, 24 for the extent, 4 for the
    // colour flag, 840 for the axes and 32 for the switches. Item 15 then starts at 1172 and item
    // 21 at 1220.
    const size_t item12 = 236 + 4 + 16 + 4 + 24 + 4 + 840 + 32;
    const size_t item15 = item12 + 12;
    const size_t item21 = item15 + 48;
    b.Append(Magic(CGridModel::kMd3Magic));
    b.I32(static_cast<int32_t>(item12)).I32(static_cast<int32_t>(item21)).I32(static_cast<int32_t>(item15));
    // The entry for item 22 equals that for item 21, because no metadata lie between them. This is
    // how a version 11 file shows that it has none.
    b.I32(static_cast<int32_t>(item21));
    for (int n = 4; n < 20; ++n)
        b.I32(0);
    b.I32(1);                                     // document value
    b.I32(1).I32(1).I32(1).F32(5).F32(5).F32(2);  // model size
    b.F32(1500.0f);                               // the cell
    b.I32(0).I32(0).I32(0).I32(0);                // traveltime counts
    b.I32(0);                                     // topography points
    b.F32(0).F32(0).F32(-2).F32(5).F32(5).F32(0); // extent
    b.I32(0);                                     // colours not set
    b.Append(DefaultAxisBlock());
    // MakeGoldenModel sets neither the switches nor the scale, ratio, camera and bedrock values
    // below, so the bytes also fix the defaults of those classes. Changing a default there makes
    // the golden test fail without any change to the format.
    b.I32(1).I32(1).I32(1).I32(1).I32(1).I32(1).I32(0).I32(0); // switches
    b.I32(0).I32(0).I32(0);                                    // no georeference, logs, sites
    b.F32(10000).F32(1).F32(250);                              // scale, ratio, MaximumDistance
    b.F32(10).F32(-0.6f).F32(0.3f).F32(3000);                  // camera
    b.F32(0).F32(0).F32(0).I32(0).I32(0);                      // bedrock, iUnit, no reliability
    b.Counted(u"S-wave velocity").Counted(u"m/sec");
    return b.Bytes();
}

void MakeGoldenModel(Md3World& w)
{
    // What is not set here stays at its class default and must match GoldenFile. Anything changed
    // in one of the two functions has to be changed in the other.
    w.model.Allocate(1, 1, 1);
    w.model.Value(0, 0, 0) = 1500.0f;
    w.model.DX = w.model.DY = 5.0f;
    w.model.DZ = 2.0f;
    w.model.zmin = -2, w.model.xmax = 5, w.model.ymax = 5;
    w.model.MaximumDistance = 250.0f;
    w.model.iUnit = 0;
    w.model.propertyName = "S-wave velocity";
    w.model.propertyUnit = "m/sec";
    // A model without a metadata object makes the writer leave the block out. On the reading side,
    // a world without one gets no message when the file has no block either.
    w.model.metadata.reset();
    w.map.axisSetting.nDecimalPlaces = 0;
    w.map.axisSetting.iVerticalAxis = 0;
}

TEST(GridModelMd3, WritesTheGoldenFileByteForByteAndReadsItBack)
{
    CWorkingFolder folder;
    CScriptedUserInteraction ui;
    Md3World w;
    MakeGoldenModel(w);
    // Write uses its default document value 1, which is the value GoldenFile holds.
    EXPECT_EQ(w.Write(), GoldenFile());

    Md3World r;
    // Needed for the empty message list below: with a metadata object in place, this same file
    // brings the message that the metadata cannot be read.
    r.model.metadata.reset();
    ASSERT_EQ(r.Read(GoldenFile()), CGridModel::kMd3Version);
    EXPECT_EQ(r.model.Value(0, 0, 0), 1500.0f);
    EXPECT_EQ(r.model.zmin, -2.0f);
    EXPECT_EQ(r.model.MaximumDistance, 250.0f);
    EXPECT_FALSE(r.model.geoReference);
    EXPECT_TRUE(ui.Messages().empty()); // no logs: no "Number of borehole data"
}

namespace
{

// A file of an older version, by hand: a 1 x 1 x 2 model whose items carry marks that show
// whether they were read. Slowness cells 0.5 and 0.25 for versions up to 8.
// The survey metadata block as files of each stored version hold it, byte by byte: the record
// of files 8 and 9 has no further acquisition text, that of files 10 and 11 has it.
std::string StoredMetadata(int fileVersion)
{
    CByteBuilder b;
    b.I32(3).I32(4);
    for (const char16_t* text :
         {u"project", u"investigation", u"client", u"contractor", u"application", u"investigated site"})
        b.Counted(text);
    b.F64(35.25).F64(139.5).F32(12.5f).I32(0).Counted(u"Site \u00c4");
    b.I32(2).Counted(u"method text");
    b.Counted(u"operator").Counted(u"2020-01-02");
    // The one field by which the two record layouts differ. It sits in the middle of the block, so
    // reading with the wrong layout would shift everything after it.
    if (fileVersion >= 10)
        b.Counted(u"further acquisition");
    b.Counted(u"acquisition method").Counted(u"instrument");
    b.Counted(u"analyst").Counted(u"analysis method").Counted(u"software").Counted(u"further analysis");
    b.Counted(u"database").Counted(u"file.db").Counted(u"/data/folder").I32(42);
    b.I32(2019).I32(77).Counted(u"office").Counted(u"job name");
    return b.Bytes();
}

std::string OldFile(int version, bool withMetadata = true)
{
    // The items are appended in file order and each condition is a version gate of the reader.
    // Version -1 stands for a file without a head, and withMetadata = false ends a version 8 to 10
    // file just before its metadata.
    CByteBuilder b;
    if (version >= 0)
        b.Append(
            Magic(("STROVIK3D " + std::string(version < 10 ? "00" : "0") + std::to_string(version)).c_str()));
    // The offset table exists from version 7 on. It is left at zeros here, and only the version 11
    // branch below fills in an entry.
    if (version >= 7)
        for (int n = 0; n < 20; ++n)
            b.I32(0);
    if (version >= 2)
        b.I32(5);
    // Files up to version 6 hold two sets of dimensions, this one with a single cell size and the
    // next with DX, DY and DZ.
    if (version <= 6)
        b.I32(1).I32(1).I32(2).F32(4.0f); // working dimensions and cell size
    b.I32(1).I32(1).I32(2).F32(4).F32(6).F32(3);
    // Both branches describe the same velocities, since 1 / 0.5 = 2 and 1 / 0.25 = 4. Tests can
    // therefore expect 2 and 4 whatever the version.
    if (version <= 8)
        b.F32(0.5f).F32(0.25f);
    else
        b.F32(2.0f).F32(4.0f);
    // Writes x, x + 1 and x + 2, so the source at 10 has z = 12. The flag word came with version
    // 3; reading it from an older file would shift the rest.
    auto point = [&](float x) {
        b.F32(x).F32(x + 1).F32(x + 2);
        if (version > 2)
            b.I32(1);
    };
    b.I32(1);
    point(10);
    b.I32(1);
    point(20);
    // No picks, then one point.
    b.I32(0).I32(1);
    point(30);
    b.I32(1).F32(99.0f); // topography
    // A headerless file stops after xmin and ymin; the other four numbers of the extent follow
    // from version 0 on.
    b.F32(7).F32(8);
    if (version >= 0)
        b.F32(-1).F32(11).F32(12).F32(60);
    b.I32(1).I32(1).F32(5.0f).I32(9).I32(8).I32(7); // one colour level
    if (version >= 1) {
        std::string axis = DefaultAxisBlock();
        // The first caption starts after the leading 4-byte word and the 20 bytes of numbers of
        // the first axis. Replacing its low byte turns the default \"Y\" into \"Q\", which proves
        // the block was read.
        axis[24] = 'Q'; // X caption "Q"
        b.Append(axis);
        // The opposite of the default switches, which are six 1s and two 0s, so a switch read from
        // here differs from an untouched one.
        b.I32(0).I32(0).I32(0).I32(0).I32(0).I32(0).I32(1).I32(1);
        b.I32(0); // no georeference
        b.I32(0); // no logs
        b.I32(0); // no sites
    }
    if (version >= 5) {
        b.F32(500).F32(3).F32(77);
        b.F32(2).F32(0.5f).F32(0.25f).F32(800);
        b.F32(600).F32(6).F32(1600);
    }
    if (version >= 6)
        b.I32(1);
    if (version >= 7)
        b.I32(1).I32(1).F64(1.5).F64(6.5);
    if (version >= 8 && withMetadata)
        b.Append(StoredMetadata(version));
    if (version >= 11) {
        // The head's fourth offset points at the property name, past the metadata.
        std::string bytes = b.Bytes();
        const int32_t next = static_cast<int32_t>(bytes.size());
        // Entry 3 of the offset table, at byte 140, has to point at the name. It can be filled in
        // only now, when the length of everything before it is known.
        std::memcpy(bytes.data() + 128 + 3 * 4, &next, 4);
        return CByteBuilder().Append(bytes).Counted(u"Resistivity").Counted(u"ohm-m").Bytes();
    }
    return b.Bytes();
}

// The metadata of the fixtures, each field its own value, as they are read back.
void ExpectStoredMetadata(const CSiteAndDataInformation& m, int fileVersion)
{
    EXPECT_EQ(m.m_versionA, 3);
    EXPECT_EQ(m.m_versionB, 4);
    EXPECT_EQ(m.m_investigation.m_project, "project");
    EXPECT_EQ(m.m_investigation.m_investigationName, "investigation");
    EXPECT_EQ(m.m_investigation.m_client, "client");
    EXPECT_EQ(m.m_investigation.m_contractor, "contractor");
    EXPECT_EQ(m.m_investigation.m_application, "application");
    EXPECT_EQ(m.m_investigation.m_site, "investigated site");
    EXPECT_EQ(m.m_site.m_latitude, 35.25);
    EXPECT_EQ(m.m_site.m_longitude, 139.5);
    EXPECT_EQ(m.m_site.m_elevation, 12.5f);
    EXPECT_EQ(m.m_site.m_name, "Site \u00c4");
    EXPECT_EQ(m.m_survey.m_methodIndex, 2);
    EXPECT_EQ(m.m_survey.m_methodText, "method text");
    EXPECT_EQ(m.m_survey.m_acquisition.m_operator, "operator");
    EXPECT_EQ(m.m_survey.m_acquisition.m_acquisitionDate, "2020-01-02");
    // Records before version 10's have none: the block's own stays.
    EXPECT_EQ(m.m_survey.m_acquisition.m_furtherText, fileVersion >= 10 ? "further acquisition" : "mine");
    EXPECT_EQ(m.m_survey.m_acquisition.m_method, "acquisition method");
    EXPECT_EQ(m.m_survey.m_acquisition.m_instrument, "instrument");
    EXPECT_EQ(m.m_survey.m_analysis.m_analyst, "analyst");
    EXPECT_EQ(m.m_survey.m_analysis.m_method, "analysis method");
    EXPECT_EQ(m.m_survey.m_analysis.m_software, "software");
    EXPECT_EQ(m.m_survey.m_analysis.m_furtherText, "further analysis");
    EXPECT_EQ(m.m_database.m_databaseName, "database");
    EXPECT_EQ(m.m_database.m_fileName, "file.db");
    EXPECT_EQ(m.m_database.m_folderPath, "/data/folder");
    EXPECT_EQ(m.m_database.m_databaseId, 42);
    EXPECT_EQ(m.m_job.m_year, 2019);
    EXPECT_EQ(m.m_job.m_number, 77);
    EXPECT_EQ(m.m_job.m_office, "office");
    EXPECT_EQ(m.m_job.m_name, "job name");
}

// The whole message, compared word for word, so that tests can also tell that it came exactly
// once.
const std::string kNoMetadata =
    "The survey metadata of this file cannot be read; the model is opened without them.";

} // namespace

// Reads one file per version and checks for every gate both sides: an item the version has takes
// the file's mark, and one it lacks keeps what the world held before.
TEST(GridModelMd3, ReadsEveryOlderVersionThroughItsGates)
{
    CWorkingFolder folder;
    struct Case {
        int version;
        bool withXY;       // item 8 beyond xmin and ymin
        bool withAxis;     // items 10-14
        bool withView;     // items 15-18
        bool withUnit;     // item 19
        bool withReliable; // item 20
        bool withMetadata; // item 21
    };
    const Case cases[] = {
        {-1, false, false, false, false, false, false}, {0, true, false, false, false, false, false},
        {1, true, true, false, false, false, false},    {2, true, true, false, false, false, false},
        {4, true, true, false, false, false, false},    {5, true, true, true, false, false, false},
        {6, true, true, true, true, false, false},      {7, true, true, true, true, true, false},
        {8, true, true, true, true, true, true},        {10, true, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        CScriptedUserInteraction ui;
        Md3World w;
        // Marks set before the read. The site name must give way only when the file has a metadata
        // block, and the property name must stay throughout, as no version in this table stores
        // one.
        w.model.metadata->m_site.m_name = "before";
        w.model.propertyName = "kept";
        ASSERT_EQ(w.Read(OldFile(c.version)), c.version);
        const CGridModel& m = w.model;
        ASSERT_EQ(m.NX, 1);
        ASSERT_EQ(m.NZ, 2);
        EXPECT_EQ(m.modelNZ, 2);
        EXPECT_EQ(m.DY, 6.0f);
        // Comes from the separate cell size up to version 6 and from DX afterwards; the fixture
        // uses 4 for both.
        EXPECT_EQ(m.cellSize, 4.0f);
        // Slownesses turned into velocities up to version 8.
        EXPECT_EQ(m.Value(0, 0, 0), 2.0f);
        EXPECT_EQ(m.Value(0, 0, 1), 4.0f);
        ASSERT_EQ(w.data.SourceCount(), 1);
        EXPECT_EQ(w.data.sources[0].z, 12.0f);
        // Files up to version 2 have no flags, and their points read back with flag 0.
        EXPECT_EQ(w.data.sources[0].flag, c.version > 2 ? 1 : 0);
        ASSERT_EQ(w.data.PointCount(), 1);
        EXPECT_EQ(w.data.points[0].x, 30.0f);
        EXPECT_EQ(m.surfaceMap(0, 0), 99.0f);
        EXPECT_EQ(m.xmin, 7.0f);
        EXPECT_EQ(m.ymin, 8.0f);
        // Version -1 has no zmax, so the single surface height of 99 takes its place, while xmax
        // stays at 0.
        EXPECT_EQ(m.zmax, c.withXY ? 60.0f : 99.0f); // without it, the surface's highest point
        EXPECT_EQ(m.xmax, c.withXY ? 11.0f : 0.0f);
        EXPECT_EQ(w.map.colorScale.n, 1);
        EXPECT_EQ(w.map.colorScale.red[0], 9);
        EXPECT_EQ(w.map.axisSetting.axis[0].label, c.withAxis ? "Q" : "Y");
        EXPECT_EQ(w.map.bShowCell, c.withAxis ? 1 : 0);
        // Comparing the equality with the expected truth value tests both directions: the mark
        // must be there if the version stores it and must not turn up if it does not.
        EXPECT_EQ(m.MaximumDistance == 77.0f, c.withView);
        EXPECT_EQ(w.camera.eyeDistance == 800.0f, c.withView);
        EXPECT_EQ(w.bedrock.fBedrockVelocity == 600.0f, c.withView);
        EXPECT_EQ(m.iUnit == 1, c.withUnit);
        EXPECT_EQ(m.hasReliability == 1, c.withReliable);
        EXPECT_EQ(m.metadata->m_site.m_name, c.withMetadata ? "Site \u00c4" : "before");
        EXPECT_EQ(m.propertyName, "kept");
    }
}

// A stored file's metadata record keeps the version it was written with: read through any
// other, a file loses its site and survey fields. Every stored version that carries the block,
// field by field, and the record version each file version is read with.
TEST(GridModelMd3, ReadsTheMetadataOfEveryStoredVersionFieldByField)
{
    CWorkingFolder folder;
    const struct {
        int version;
        int recordVersion;
    } cases[] = {{8, 27}, {9, 27}, {10, 31}, {11, 31}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(CGridModel::Md3RecordVersion(c.version), c.recordVersion);
        CScriptedUserInteraction ui;
        Md3World w;
        // Older records have no further acquisition text. This mark shows that the field then
        // keeps its earlier content instead of being emptied or filled with the text that follows
        // it.
        w.model.metadata->m_survey.m_acquisition.m_furtherText = "mine";
        ASSERT_EQ(w.Read(OldFile(c.version)), c.version);
        // An empty list shows that the block was accepted, since an unreadable one is reported.
        EXPECT_EQ(ui.Messages(), std::vector<std::string>{});
        ExpectStoredMetadata(*w.model.metadata, c.version);
        EXPECT_EQ(w.model.NZ, 2);
        EXPECT_EQ(w.model.propertyName, c.version >= 11 ? "Resistivity" : CGridModel().propertyName);
        EXPECT_EQ(w.model.propertyUnit, c.version >= 11 ? "ohm-m" : CGridModel().propertyUnit);
    }
    // Files before the block read their records at 27 too.
    for (int version = -1; version <= 7; ++version)
        EXPECT_EQ(CGridModel::Md3RecordVersion(version), 27) << version;
}

TEST(GridModelMd3, AHeaderlessFileWhoseFirstByteIsAnSIsStillHeaderless)
{
    CWorkingFolder folder;
    // NX = 83 has the low byte 'S'; a test of one byte would take it for a head.
    CByteBuilder b;
    // The same order as a version -1 file: working dimensions with a cell size, then the model
    // size, with neither a head nor a document value in front.
    b.I32(83).I32(1).I32(1).F32(2.0f).I32(83).I32(1).I32(1).F32(2).F32(2).F32(2);
    for (int n = 0; n < 83; ++n)
        b.F32(0.5f);
    // Four empty traveltime counts, no topography, xmin and ymin, and no colours. The file may end
    // here, as later items do not exist without a head.
    b.I32(0).I32(0).I32(0).I32(0).I32(0).F32(1).F32(2).I32(0);
    Md3World w;
    ASSERT_EQ(w.Read(b.Bytes()), -1);
    EXPECT_EQ(w.model.NX, 83);
    EXPECT_EQ(w.model.Value(82, 0, 0), 2.0f);
}

TEST(GridModelMd3, ANewerVersionIsRefusedWithTheMessageAndChangesNothing)
{
    CWorkingFolder folder;
    CScriptedUserInteraction ui;
    Md3World w;
    FillEveryItem(w);
    std::string bytes = w.Write();
    // The name and a blank take up bytes 0 to 9 and the three version digits bytes 10 to 12, so
    // this raises 011 to 012 and leaves the rest of a valid file as it was.
    bytes[12] = '2'; // "STROVIK3D 012"
    Md3World r;
    r.model.Allocate(2, 2, 2);
    EXPECT_EQ(r.Read(bytes), CGridModel::kMd3Refused);
    EXPECT_EQ(r.model.NX, 2);
    EXPECT_EQ(r.data.SourceCount(), 0);
    ASSERT_EQ(ui.Messages().size(), 1u);
    // Searching backwards from position 0 can only match at the start, so this compares the
    // beginning of the message and leaves its end open.
    EXPECT_EQ(ui.Messages()[0].rfind("File version (12) is newer than progam.\nUnable to import the file\n"
                                     "Download newer Quellion from ",
                                     0),
              0u);
}

TEST(GridModelMd3, EqualZminAndZmaxGiveTheModelDepthAndAZeroBedrockVelocityIsKept)
{
    CWorkingFolder folder;
    CScriptedUserInteraction ui;
    Md3World w;
    MakeGoldenModel(w);
    w.model.Allocate(1, 1, 4);
    // An extent without height. On reading, zmin is moved down by (NZ - 1) x DZ = 3 x 2 to give 4,
    // and zmax is not what changes.
    w.model.zmin = w.model.zmax = 10.0f;
    w.bedrock.fBedrockVelocity = 0.0f;
    w.bedrock.fBedrockVelocitySlope = 3.0f;
    w.bedrock.fBedrockVelocityMax = 0.0f;
    const std::string bytes = w.Write();

    Md3World r;
    // Values that differ from the file's, to tell taken from untouched: a stored velocity of 0
    // leaves the 444 in place, while the slope of 3 and the maximum of 0 are taken over as stored.
    r.bedrock = {1, 444, 5, 6, 7};
    ASSERT_EQ(r.Read(bytes), CGridModel::kMd3Version);
    EXPECT_EQ(r.model.zmin, 10.0f - 3 * 2.0f);
    EXPECT_EQ(r.bedrock.fBedrockVelocity, 444.0f);
    EXPECT_EQ(r.bedrock.fBedrockVelocitySlope, 3.0f);
    EXPECT_EQ(r.bedrock.fBedrockVelocityMax, 0.0f);
}

// Cuts the file at every length from 0 to one byte short. Cuts inside the metadata are refused as
// well: in version 11 the property name comes after them, so it is lost with the cut, unlike in
// versions 8 to 10, where the model still opens.
TEST(GridModelMd3, ReadMd3_RefusesATruncatedFileAtEveryOffsetAndChangesNothing)
{
    CWorkingFolder folder;
    CScriptedUserInteraction ui;
    Md3World a;
    FillEveryItem(a);
    const std::string bytes = a.Write();

    // One world serves all the cuts and is not refilled between them, so a change made by any
    // single refused read would show in the checks that follow.
    Md3World r;
    r.model.Allocate(2, 2, 2);
    r.model.Value(1, 1, 1) = 42.0f;
    r.model.propertyName = "before";
    r.data.sources = {{9, 9, 9, 0}};
    r.map.Scale = 33.0f;
    const int colourLevelsBefore = r.map.colorScale.n;
    r.camera.zoom = 3.0f;
    for (size_t size = 0; size < bytes.size(); ++size) {
        SCOPED_TRACE(size);
        // Without this, the messages of earlier cuts would add up and the check for exactly one
        // message would fail.
        ui.Clear();
        ASSERT_EQ(r.Read(bytes.substr(0, size)), CGridModel::kMd3Refused);
        ASSERT_EQ(r.model.NX, 2);
        ASSERT_EQ(r.model.Value(1, 1, 1), 42.0f);
        ASSERT_EQ(r.model.propertyName, "before");
        ASSERT_FALSE(r.model.geoReference);
        ASSERT_TRUE(r.model.logs.empty());
        ASSERT_EQ(r.data.SourceCount(), 1);
        ASSERT_EQ(r.map.Scale, 33.0f);
        ASSERT_EQ(r.map.colorScale.n, colourLevelsBefore);
        ASSERT_EQ(r.camera.zoom, 3.0f);
        ASSERT_EQ(r.dataSet.LineCount(), 0);
        ASSERT_EQ(ui.Messages().size(), 1u);
        ASSERT_EQ(ui.Messages()[0].rfind("The 3D model file cannot be read.\n", 0), 0u);
    }
    // The uncut bytes are accepted by the same world, so it was the cut that caused the refusals,
    // and they left the world fit for use.
    EXPECT_EQ(r.Read(bytes), CGridModel::kMd3Version);
}

TEST(GridModelMd3, ReadMd3_RefusesHostileCountsWithoutTouchingTheModel)
{
    CWorkingFolder folder;
    CScriptedUserInteraction ui;
    Md3World a;
    FillEveryItem(a);
    // Without logs the site count follows the log count directly, which puts the two at item12 +
    // 104 and item12 + 108 and lets the cases patch them.
    a.model.logs.clear();
    const std::string bytes = a.Write();
    const size_t cellsEnd = 236 + 4 * 12;
    const auto item12 = static_cast<size_t>(At<int32_t>(bytes, 128));
    // Counts back from item 12 over 32 bytes of switches, 840 of axes and 2 x 16 of levels to the
    // 4-byte level count. The assertion below makes sure the sum still hits it.
    const size_t colourCount = item12 - 32 - 840 - 8 * 4 - 4; // the level count before 2 levels
    const auto item22 = static_cast<size_t>(At<int32_t>(bytes, 140));
    ASSERT_EQ(At<int32_t>(bytes, colourCount), 2);

    // Takes the bytes by value, so calls can be nested to patch several words and the original
    // stays whole for the next case.
    auto patched = [](std::string b, size_t offset, int32_t value) {
        std::memcpy(b.data() + offset, &value, 4);
        return b;
    };
    // The dimension cases need more than a check of the cell total. 65536 cubed is 2 to the 48th,
    // which is 0 in 32 bits, and with NZ = 0 there are no cells at all, yet 2 to the 40th columns
    // would still need maps.
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"negative NX", patched(bytes, 212, -1)},
        {"cells beyond the file", patched(bytes, 220, 1 << 30)},
        {"NX NY NZ whose product wraps to 0 in 32 bits",
         patched(patched(patched(bytes, 212, 65536), 216, 65536), 220, 65536)},
        {"columns beyond the file", patched(patched(patched(bytes, 212, 1 << 20), 216, 1 << 20), 220, 0)},
        {"rows beyond the file beside 0 columns",
         patched(patched(patched(bytes, 212, 1 << 30), 216, 0), 220, 0)},
        {"201 sources", patched(bytes, cellsEnd, 201)},
        {"negative sources", patched(bytes, cellsEnd, -1)},
        {"negative colour count", patched(bytes, colourCount, -1)},
        {"colour count beyond the file", patched(bytes, colourCount, 1 << 20)},
        {"51 logs", patched(bytes, item12 + 104, 51)},
        {"negative logs", patched(bytes, item12 + 104, -2)},
        {"sites beyond the label table", patched(bytes, item12 + 108, 12)},
        {"sites beyond the file", patched(bytes, item12 + 108, 1 << 30)},
        {"property name longer than the file", patched(bytes, item22, 1 << 30)},
        {"negative property name", patched(bytes, item22, -4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Md3World r;
        // The table is what makes the case of 12 sites one too many.
        r.dataSet.AllocateAll(10, 10, 4); // labels exist: 11 lines at most
        r.model.Allocate(2, 2, 2);
        r.model.Value(0, 0, 0) = 42.0f;
        EXPECT_EQ(r.Read(c.file), CGridModel::kMd3Refused);
        EXPECT_EQ(r.model.NX, 2);
        EXPECT_EQ(r.model.Value(0, 0, 0), 42.0f);
        EXPECT_EQ(r.data.SourceCount(), 0);
    }
}

TEST(GridModelMd3, AFileWithoutGeoreferenceDoesNotInheritThePreviousFilesOne)
{
    CWorkingFolder folder;
    CScriptedUserInteraction ui;
    Md3World a;
    FillEveryItem(a);
    const std::string withGeo = a.Write();
    a.dataSet.geoReference.reset();
    // The second file must clear this too: a reader that only skips the absent item would leave
    // the 1 of the first file in place.
    a.model.hasReliability = 0;
    const std::string withoutGeo = a.Write();

    Md3World r;
    r.dataSet.AllocateAll(10, 10, 4);
    ASSERT_EQ(r.Read(withGeo), CGridModel::kMd3Version);
    ASSERT_TRUE(r.model.geoReference);
    ASSERT_EQ(r.model.hasReliability, 1);
    ASSERT_EQ(r.Read(withoutGeo), CGridModel::kMd3Version);
    EXPECT_FALSE(r.model.geoReference);
    EXPECT_EQ(r.model.hasReliability, 0);
}

TEST(GridModelMd3, ALargerModelAfterASmallerOneGetsMapsOfItsOwnSize)
{
    CWorkingFolder folder;
    CScriptedUserInteraction ui;
    Md3World small;
    FillEveryItem(small);
    const std::string first = small.Write();

    // 4 x 3 x 2 without topography: the top indices are 0 for every column of the new grid.
    Md3World large;
    MakeGoldenModel(large);
    // Changes the grid only; the cell sizes and the missing topography of the golden model remain.
    large.model.Allocate(4, 3, 2);
    const std::string second = large.Write();

    Md3World r;
    r.dataSet.AllocateAll(10, 10, 4);
    ASSERT_EQ(r.Read(first), CGridModel::kMd3Version);
    // Makes sure the first file left an index other than 0, so that the zeros expected below
    // cannot simply be the starting state.
    ASSERT_EQ(r.model.topIndexMap(2, 1), 1);
    ASSERT_EQ(r.Read(second), CGridModel::kMd3Version);
    const CGridModel& m = r.model;
    EXPECT_TRUE(m.MapFits(m.surfaceMap));
    EXPECT_TRUE(m.MapFits(m.distanceMap));
    ASSERT_TRUE(m.MapFits(m.topIndexMap));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(m.topIndexMap(i, j), 0);
    EXPECT_EQ(m.surfaceMap(3, 2), 0.0f);
    EXPECT_EQ(m.topographyPointCount, 0);
}

// Past 65,536 cells the reader copies the cell block in pieces on several cores.
TEST(GridModelMd3, ACellBlockOfManyPiecesComesBackValueForValue)
{
    CWorkingFolder folder;
    CScriptedUserInteraction ui;
    constexpr int nx = 70, ny = 60, nz = 50;
    // Gives every cell its own value, as j x 100 + k stays below 10000 and k below 100. The
    // largest, 695949.25, is still exact in a float, so cells can be compared with != and a piece
    // copied to the wrong place is found.
    auto value = [](int i, int j, int k) { return static_cast<float>(i * 10000 + j * 100 + k) + 0.25f; };
    Md3World w;
    MakeGoldenModel(w);
    w.model.Allocate(nx, ny, nz);
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            for (int k = 0; k < nz; ++k)
                w.model.Value(i, j, k) = value(i, j, k);
    const std::string bytes = w.Write();

    Md3World r;
    r.dataSet.AllocateAll(10, 10, 4);
    ASSERT_EQ(r.Read(bytes), CGridModel::kMd3Version);
    // 70 x 60 x 50 = 210000 cells, well past the size at which the copy is split.
    ASSERT_EQ(r.model.CellCount(), size_t{nx} * ny * nz);
    // Counting gives one failure message instead of up to 210000.
    size_t wrong = 0;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            for (int k = 0; k < nz; ++k)
                wrong += r.model.Value(i, j, k) != value(i, j, k) ? 1 : 0;
    EXPECT_EQ(wrong, 0u);
}

TEST(GridModelMd3, AxisTextsKeepTheirLengthThroughSavesAndOpens)
{
    CWorkingFolder folder;
    CScriptedUserInteraction ui;
    Md3World w;
    MakeGoldenModel(w);
    w.map.axisSetting.axis[1].label = "East";
    w.map.axisSetting.depth.unit = "ft";
    std::string bytes = w.Write();
    // Several rounds, because a text that gained or lost one character per save could pass
    // unnoticed after a single one.
    for (int n = 0; n < 3; ++n) {
        ASSERT_EQ(w.Read(bytes), CGridModel::kMd3Version);
        bytes = w.Write();
    }
    EXPECT_EQ(w.map.axisSetting.axis[1].label, "East");
    EXPECT_EQ(w.map.axisSetting.depth.unit, "ft");
    // Compares with a world that was never read from a file, so that the bytes after three rounds
    // equal those of a first save.
    EXPECT_EQ(bytes, [&] {
        Md3World fresh;
        MakeGoldenModel(fresh);
        fresh.map.axisSetting.axis[1].label = "East";
        fresh.map.axisSetting.depth.unit = "ft";
        return fresh.Write();
    }());
}

// The head's offset to item 22 lets the reader go on behind a metadata block it cannot follow, so
// the model and its property name are still read.
TEST(GridModelMd3, ADamagedMetadataBlockIsPassedOverThroughTheBlockOffset)
{
    CWorkingFolder folder;
    CScriptedUserInteraction ui;
    Md3World a;
    FillEveryItem(a);
    std::string bytes = a.Write();
    const auto item21 = static_cast<size_t>(At<int32_t>(bytes, 132));
    const auto item22 = static_cast<size_t>(At<int32_t>(bytes, 140));
    // A counted string inside the block that claims more than the file.
    const int32_t huge = 1 << 30;
    // Skips the block's two version words and overwrites the length of its first text.
    std::memcpy(bytes.data() + item21 + 8, &huge, 4);
    // Guards the fixture: the patched word must lie inside the metadata block, or the test would
    // damage the property name instead.
    ASSERT_LT(item21 + 12, item22);

    Md3World r;
    r.dataSet.AllocateAll(10, 10, 4);
    r.model.metadata->m_site.m_name = "the previous model's";
    ASSERT_EQ(r.Read(bytes), CGridModel::kMd3Version);
    // The old model's metadata must not stay with the new model, nor may a half-read block. What
    // remains is the state of a newly made one.
    EXPECT_EQ(r.model.metadata->m_site.m_name, CGridModel().metadata->m_site.m_name); // a new model's
    EXPECT_EQ(r.model.propertyName, "Resistivity");
    EXPECT_EQ(ui.Messages(),
              (std::vector<std::string>{"Number of borehole data = 2", "Number of sites = 3", kNoMetadata}));
}

TEST(GridModelMd3, AMissingOrUnreadableMetadataBlockOpensTheModelWithEmptyMetadataAndSaysSoOnce)
{
    CWorkingFolder folder;
    // Up to version 10 the block is the last item; the writer leaves it out for a model without
    // one, and so does version 11's, whose head then points past it.
    const std::string golden = GoldenFile();
    // The cuts fall at different depths: 10 bytes into the version 8 block is in the middle of the
    // first text's length, after the two version words, and 3 bytes off the end of version 10 is
    // inside the job name, when nearly all has been read.
    const struct {
        const char* what;
        std::string file;
        int version;
    } cases[] = {
        {"version 8 without the block", OldFile(8, false), 8},
        {"version 9 without the block", OldFile(9, false), 9},
        {"version 10 without the block", OldFile(10, false), 10},
        {"version 8 cut inside the block", OldFile(8).substr(0, OldFile(8, false).size() + 10), 8},
        {"version 10 cut inside the block", OldFile(10).substr(0, OldFile(10).size() - 3), 10},
        {"version 11 without the block", golden, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CScriptedUserInteraction ui;
        Md3World w;
        // Two marks from a previous model. Both must be gone afterwards, which shows that the
        // metadata were replaced as a whole.
        w.model.metadata->m_site.m_name = "before";
        w.model.metadata->m_database.m_databaseName = "db";
        w.model.propertyName = "kept";
        ASSERT_EQ(w.Read(c.file), c.version);
        ASSERT_TRUE(w.model.metadata);
        EXPECT_EQ(w.model.metadata->m_site.m_name, CGridModel().metadata->m_site.m_name); // a new model's
        EXPECT_EQ(w.model.metadata->m_database.m_databaseName, "");
        EXPECT_EQ(ui.Messages(), std::vector<std::string>{kNoMetadata});
        // The version 11 case is the golden file with one layer; the others come from OldFile with
        // two.
        EXPECT_EQ(w.model.NZ, c.version == 11 ? 1 : 2);
        EXPECT_EQ(w.model.propertyName, c.version == 11 ? "S-wave velocity" : "kept");
    }
}

TEST(GridModelMd3, ANegativeTopographyPointCountBringsNoRows)
{
    CWorkingFolder folder;
    CScriptedUserInteraction ui;
    // The golden file's count sits after the cell and the four empty traveltime counts.
    std::string bytes = GoldenFile();
    // Byte 256, behind one cell and four counts.
    const size_t count = 236 + 4 + 16;
    ASSERT_EQ(At<int32_t>(bytes, count), 0);
    const int32_t negative = -3;
    // No heights are added to go with the count. If the reader took -3 for nonzero and read a
    // height, it would swallow xmin and shift the rest of the file.
    std::memcpy(bytes.data() + count, &negative, 4);

    Md3World r;
    r.model.metadata.reset();
    r.model.Allocate(2, 2, 2);
    ASSERT_EQ(r.Read(bytes), CGridModel::kMd3Version);
    const CGridModel& m = r.model;
    EXPECT_EQ(m.NX, 1);
    EXPECT_EQ(m.Value(0, 0, 0), 1500.0f);
    EXPECT_EQ(m.surfaceMap(0, 0), 0.0f);
    EXPECT_EQ(m.topIndexMap(0, 0), 0);
    EXPECT_EQ(m.zmin, -2.0f); // the extent follows the count directly
    EXPECT_EQ(m.xmax, 5.0f);
    EXPECT_EQ(m.MaximumDistance, 250.0f);
    EXPECT_EQ(m.propertyUnit, "m/sec");
    EXPECT_TRUE(ui.Messages().empty());
}

TEST(GridModelMd3, ColourLevelsAreFixedOnlyWhenTheFileStoredThem)
{
    CWorkingFolder folder;
    CScriptedUserInteraction ui;
    Md3World a;
    FillEveryItem(a);
    const std::string withLevels = a.Write();
    // With the flag at 0 the writer stores the flag alone, although the levels are still in the
    // colour scale.
    a.map.colorScale.coloursSet = 0;
    const std::string withoutLevels = a.Write();

    Md3World r;
    r.dataSet.AllocateAll(10, 10, 4);
    ASSERT_EQ(r.Read(withLevels), CGridModel::kMd3Version);
    // A reference to the member, so the checks after the second read see the new state without
    // fetching it again.
    const CColorScale& scale = r.map.colorScale;
    EXPECT_EQ(scale.coloursSet, 1);
    EXPECT_EQ(scale.levelsFixed, 1);
    EXPECT_EQ(scale.levelsLoaded, 1);
    // The next file stored none: the levels of the one before must not stay fixed over it.
    ASSERT_EQ(r.Read(withoutLevels), CGridModel::kMd3Version);
    EXPECT_EQ(scale.coloursSet, 0);
    EXPECT_EQ(scale.levelsFixed, 0);
    EXPECT_EQ(scale.levelsLoaded, 0);
}

TEST(GridModelMd3, SaveGridModelFileReportsAFailedWriteAndKeepsTheOldFile)
{
    CWorkingFolder folder;
    CFreshRecords fresh;
    Md3World w;
    MakeGoldenModel(w);
    // SaveGridModelFile has no parameter for the model and takes it from this global table. The
    // previous pointer has to be put back, because w ends with the test.
    CGridModel* previous = g_dataSetTable.pGridModel;
    g_dataSetTable.pGridModel = &w.model;

    const std::string path = folder.File("model.md3");
    EXPECT_EQ(SaveGridModelFile(path, w.data, w.map, w.dataSet, w.camera, w.bedrock, 1), 1);
    EXPECT_EQ(ReadBytes(path), GoldenFile());
    EXPECT_EQ(
        SaveGridModelFile(folder.File("missing/model.md3"), w.data, w.map, w.dataSet, w.camera, w.bedrock, 1),
        0);
    // A folder that refuses new files: the old file stays whole.
    std::filesystem::create_directory(folder.File("locked"));
    const std::string locked = folder.File("locked/model.md3");
    WriteBytes(locked, "old");
    // Takes the write permission from the folder, not from the old file, so a new file cannot be
    // created beside it. That the save then reports 0 and leaves \"old\" in place shows that it
    // does not write over the existing file directly.
    chmod(folder.File("locked").c_str(), 0500);
    // A user such as root may write in spite of the permission bits. The check would then prove
    // nothing, so it is left out.
    if (access(folder.File("locked").c_str(), W_OK) != 0) {
        EXPECT_EQ(SaveGridModelFile(locked, w.data, w.map, w.dataSet, w.camera, w.bedrock, 1), 0);
        EXPECT_EQ(ReadBytes(locked), "old");
    }
    // Gives the permission back so that the folder's content can be removed. The checks above use
    // EXPECT, so a failed one does not skip this or the pointer's restoration.
    chmod(folder.File("locked").c_str(), 0700);
    g_dataSetTable.pGridModel = previous;
}

TEST(GridModelMd3, ReadMd3_RefusesAGeometryNoModelCanHaveAndSaysWhy)
{
    CWorkingFolder folder;
    const std::string golden = GoldenFile(); // a 1 x 1 x 1 model: DX at 224, DY 228, DZ 232
    // Copies the golden file and replaces one float. The extent starts at 260 behind the
    // topography count, which puts y max at 276 and z max at 280.
    auto patched = [&](size_t offset, float value) {
        std::string b = golden;
        std::memcpy(b.data() + offset, &value, 4);
        return b;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* what;
        std::string file;
        const char* reason;
    } cases[] = {
        {"DX not a number", patched(224, nan), "the cell size DX is not a number"},
        {"DY infinite", patched(228, inf), "the cell size DY (inf) is beyond 1e+12"},
        {"DZ negative", patched(232, -2.0f), "the cell size DZ is negative (-2)"},
        {"DX zero", patched(224, 0.0f), "the cell size DX is 0, but cells need a positive size"},
        {"x min of 1e308, infinite in float", patched(260, static_cast<float>(1e308)),
         "the coordinate x min (inf) is beyond 1e+12"},
        {"y max beyond every survey", patched(276, 3.0e38f), "the coordinate y max (3e+38) is beyond 1e+12"},
        {"z max not a number", patched(280, -nan), "the coordinate z max is not a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CScriptedUserInteraction ui;
        Md3World r;
        r.model.Allocate(2, 2, 2);
        r.model.Value(0, 0, 0) = 42.0f;
        r.model.DX = 7.0f;
        r.model.xmin = 3.0f;
        r.model.propertyName = "kept";
        EXPECT_EQ(r.Read(c.file), CGridModel::kMd3Refused);
        // The text must name the field and the reason. A NaN is described in words, so its sign,
        // set in the z max case, does not reach the message.
        EXPECT_EQ(ui.Messages(), std::vector<std::string>{std::string("The 3D model file cannot be read.\n"
                                                                      "The file is damaged: ") +
                                                          c.reason + "."});
        EXPECT_EQ(r.model.NX, 2);
        EXPECT_EQ(r.model.Value(0, 0, 0), 42.0f);
        EXPECT_EQ(r.model.DX, 7.0f);
        EXPECT_EQ(r.model.xmin, 3.0f);
        EXPECT_EQ(r.model.propertyName, "kept");
    }
    // The edge of the rule is a model: a large but finite plan position and a tiny cell.
    CScriptedUserInteraction ui;
    Md3World r;
    r.model.metadata.reset();
    // The limit itself is allowed: 1e12 is accepted, and only values beyond it are refused. Cell
    // sizes have no lower limit other than being above 0, as the 1e-6 written to DZ at 232 shows.
    std::string edge = patched(260, 1.0e12f);
    const float tiny = 1.0e-6f;
    std::memcpy(edge.data() + 232, &tiny, 4);
    ASSERT_EQ(r.Read(edge), 11);
    EXPECT_EQ(r.model.xmin, 1.0e12f);
    EXPECT_EQ(r.model.DZ, 1.0e-6f);
}

// Reading a model must not write its metadata into the user's settings. The test compares both the
// raw store files and the single values, over reads that succeed, that lose the metadata and that
// are refused.
TEST(GridModelMd3, OpeningAModelLeavesTheSettingsStoreByteForByte)
{
    CWorkingFolder folder;
    CFreshSettings settings;
    // A profile whose investigation and job defaults differ from those of the file.
    WriteProfileString("General", "Investigation_sProject", "profile project");
    WriteProfileString("General", "Investigation_sClient", "profile client");
    Md3World a;
    FillEveryItem(a);
    // Differs from the profile's project, so a reader that passed the file's metadata on to the
    // settings would be caught.
    a.model.metadata->m_investigation.m_project = "file project";
    a.model.metadata->m_job.m_name = "file job";
    const std::string withMetadata = a.Write();
    a.model.metadata->DropWithoutSaving();

    const std::string store = CSettingsStore::Instance().Path();
    // Takes in the files SQLite keeps next to a database as well, since a write may rest in one of
    // them before it reaches the main file. The bar after each part keeps the same bytes in
    // another file from comparing equal.
    auto storeBytes = [&] {
        std::string bytes;
        for (const char* suffix : {"", "-wal", "-journal"})
            bytes += ReadBytes(store + suffix) + "|";
        return bytes;
    };
    const std::string profileKey = "Software\\Quellion Applications\\Strovik3D\\General";

    // The refused file is cut at 300 bytes, inside the first source: the cells end at 284 and the
    // source count at 288.
    const struct {
        const char* what;
        std::string file;
        int version;
    } cases[] = {
        {"a model with its metadata", withMetadata, 11},
        {"a model without metadata", GoldenFile(), 11},
        {"a model whose metadata cannot be read", OldFile(10).substr(0, OldFile(10).size() - 3), 10},
        {"a refused file", withMetadata.substr(0, 300), CGridModel::kMd3Refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CScriptedUserInteraction ui;
        Md3World r;
        r.model.metadata->DropWithoutSaving(); // the reader's own writes are what is looked for
        const auto valuesBefore = CSettingsStore::Instance().EnumValues(profileKey);
        // With a wrong key both lists would be empty and equal, and the comparison below would
        // pass without testing anything.
        ASSERT_FALSE(valuesBefore.empty()) << "the profile key is not where the test looks";
        // Taken right before the read and compared right after it, so that only the reader's work
        // lies between the two.
        const std::string bytesBefore = storeBytes();
        ASSERT_EQ(r.Read(c.file), c.version);
        // Compared inside EXPECT_TRUE, because EXPECT_EQ would print the whole binary store on a
        // failure.
        EXPECT_TRUE(storeBytes() == bytesBefore) << "the store's files changed";
        const auto valuesAfter = CSettingsStore::Instance().EnumValues(profileKey);
        ASSERT_EQ(valuesAfter.size(), valuesBefore.size());
        for (size_t n = 0; n < valuesBefore.size(); ++n) {
            EXPECT_EQ(valuesAfter[n].first, valuesBefore[n].first);
            EXPECT_EQ(valuesAfter[n].second.data, valuesBefore[n].second.data) << valuesBefore[n].first;
        }
        r.model.metadata->DropWithoutSaving();
    }
    // After all four reads the project is still the one from the profile, not \"file project\".
    EXPECT_EQ(GetProfileString("General", "Investigation_sProject", ""), "profile project");
}
