/*
 * Pins down the stored form and the behaviour of CFlag and of CLog, which holds a flag part,
 * samples and soil layers. The expected bytes are put together field by field with CByteBuilder,
 * independently of the writing code, so a change made alike to reader and writer still shows. Two
 * forms are covered: the raw record, which reports bad data by returning false, and the archive
 * record, whose fields depend on a version and which throws. The other tests cover copying,
 * resetting and the search for a layer's depth.
 */
#include "model/logs/Log.h"

#include "platform/Archive.h"
#include "platform/BinaryStream.h"
#include "support/ByteBuilder.h"
#include "survey/metadata/RecordVersion.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

// A soil layer with symbol, name and bottom depth, its other fields at their defaults.
std::unique_ptr<CGeologicalDataInformationBoring> Layer(const std::string& symbol, const std::string& name,
                                                        float depth)
{
    auto layer = std::make_unique<CGeologicalDataInformationBoring>();
    layer->m_soilSymbol = symbol;
    layer->m_soilName = name;
    layer->m_depth = depth;
    return layer;
}

// The stored bytes of Layer(symbol, name, depth) by hand: version 1, value 0, both colours white,
// texts 1-3, symbol, name, text 4, ten zero integers, texts 5-9, depth.
void AppendLayer(CByteBuilder& b, bool archived, std::u16string_view symbol, std::u16string_view name,
                 float depth)
{
    // The two record forms of a layer differ in how a text is encoded, not in the fields or their
    // order.
    auto text = [&](std::u16string_view t) { archived ? b.Archived(t) : b.Counted(t); };
    b.I32(1).F32(0.0f);
    for (int c = 0; c < 6; ++c)
        b.I32(255);
    text(u"");
    text(u"");
    text(u"");
    text(symbol);
    text(name);
    text(u"");
    for (int n = 0; n < 10; ++n)
        b.I32(0);
    for (int n = 0; n < 5; ++n)
        text(u"");
    b.F32(depth);
}

// The flag part used by the log fixtures below.
void SetFlagFields(CFlag& f)
{
    // These values are repeated by hand in AppendRawFlag and in the archive tests, so they must be
    // changed together. The position and elevation values are exact in binary, which allows
    // comparison with EXPECT_EQ.
    f.m_distance = 12.5f;
    f.m_elevationFloat = 3.25f;
    f.m_text = "B-1";
    f.m_poleLength = 4.0f;
    f.m_leaderAngle = 45.0f;
    f.m_spareValue = -10000.0f;
    f.m_textHeight = 30;
    f.m_visible = 1;
    f.m_spareSwitch = 0;
    f.m_latitude = 35.5;
    f.m_longitude = 139.75;
    // Equal to m_elevationFloat, so that a log read back from either record form agrees with this
    // one.
    f.m_elevation = 3.25;
    f.m_x = 100.0;
    f.m_y = 200.0;
    f.m_spareNumber = 7;
}

// The raw record of the values from SetFlagFields. Its five doubles are latitude, longitude,
// elevation, x and y; the archive record has just the first three.
void AppendRawFlag(CByteBuilder& b)
{
    b.F32(12.5f).F32(3.25f).Counted(u"B-1").F32(4.0f).F32(45.0f).F32(-10000.0f).I32(30).I32(1).I32(0);
    b.F64(35.5).F64(139.75).F64(3.25).F64(100.0).F64(200.0).I32(7);
}

// A log with two samples and one layer, plot settings off their defaults.
CLog SampleLog()
{
    CLog log;
    SetFlagFields(log);
    log.m_name = "名前";
    // The member order is value, depth, penetration, while the records store depth, value,
    // penetration.
    log.m_samples = {{15.0f, 1.15f, 30.0f}, {22.0f, 2.15f, 28.0f}};
    log.m_curveStyle = 1;
    log.m_soilColumnShown = 0;
    log.m_soilColumnWidth = 35;
    log.m_curveWidth = 120;
    log.m_labelFontHeight = 18;
    log.m_valueMinimum = 1.0f;
    log.m_valueMaximum = 60.0f;
    log.m_valueTick = 12.0f;
    log.m_depthTick = 2.5f;
    log.m_layers.push_back(Layer("Sg", "砂礫", 4.5f));
    log.m_samplesPresent = 1;
    log.m_layersPresent = 1;
    log.m_optionA = 2;
    log.m_optionB = 3;
    log.m_waterLevelDepth = 1.75f;
    return log;
}

// The raw record of SampleLog(), written out by hand. The curve style sits between the sample
// count and the samples, and the layer count follows the eight plot settings; the offsets in the
// test of refused counts rest on this layout.
std::string SampleLogRawBytes()
{
    CByteBuilder b;
    AppendRawFlag(b);
    b.Counted(u"名前").I32(2).I32(1);
    b.F32(1.15f).F32(15.0f).F32(30.0f).F32(2.15f).F32(22.0f).F32(28.0f);
    b.I32(0).I32(35).I32(120).I32(18).F32(1.0f).F32(60.0f).F32(12.0f).F32(2.5f);
    b.I32(1);
    AppendLayer(b, false, u"Sg", u"砂礫", 4.5f);
    b.I32(1).I32(1).I32(2).I32(3).F32(1.75f);
    return b.Bytes();
}

// Compares a selection of the fields. The options, the water level, x and y are not among them, so
// callers check these themselves where they matter, and the copy test can use this although a copy
// differs in some of them.
void ExpectSameLog(const CLog& a, const CLog& b)
{
    EXPECT_EQ(a.m_distance, b.m_distance);
    EXPECT_EQ(a.m_elevationFloat, b.m_elevationFloat);
    EXPECT_EQ(a.m_text, b.m_text);
    EXPECT_EQ(a.m_name, b.m_name);
    // Stops this function before unequal counts lead to an index past the end, but the calling
    // test goes on.
    ASSERT_EQ(a.SampleCount(), b.SampleCount());
    for (int k = 0; k < a.SampleCount(); ++k) {
        EXPECT_EQ(a.m_samples[k].depth, b.m_samples[k].depth);
        EXPECT_EQ(a.m_samples[k].value, b.m_samples[k].value);
        EXPECT_EQ(a.m_samples[k].penetration, b.m_samples[k].penetration);
    }
    EXPECT_EQ(a.m_curveStyle, b.m_curveStyle);
    EXPECT_EQ(a.m_soilColumnWidth, b.m_soilColumnWidth);
    EXPECT_EQ(a.m_valueMaximum, b.m_valueMaximum);
    ASSERT_EQ(a.LayerCount(), b.LayerCount());
    for (int k = 0; k < a.LayerCount(); ++k) {
        EXPECT_EQ(a.m_layers[k]->m_soilSymbol, b.m_layers[k]->m_soilSymbol);
        EXPECT_EQ(a.m_layers[k]->m_soilName, b.m_layers[k]->m_soilName);
        EXPECT_EQ(a.m_layers[k]->m_depth, b.m_layers[k]->m_depth);
    }
}

} // namespace

TEST(Flag, RawRecordIsEightyBytesAndTheText)
{
    CFlag empty;
    CBinaryWriter out;
    empty.WriteRaw(out);
    CByteBuilder b;
    b.F32(0).F32(0).Counted(u"").F32(2.0f).F32(30.0f).F32(-10000.0f).I32(40).I32(1).I32(1);
    b.F64(0).F64(0).F64(0).F64(0).F64(0).I32(0);
    // The numbers take 76 bytes and the count of the text 4. The empty text adds 2 more, for the
    // unit that ends it.
    EXPECT_EQ(b.Size(), 82u);
    EXPECT_EQ(out.Bytes(), b.Bytes());

    CFlag flag;
    SetFlagFields(flag);
    CBinaryWriter full;
    flag.WriteRaw(full);
    CByteBuilder expected;
    AppendRawFlag(expected);
    EXPECT_EQ(full.Bytes(), expected.Bytes());
    // The text B-1 takes three units and the ending one, 4 x 2 = 8 bytes.
    EXPECT_EQ(full.Size(), 80u + 8u);
}

TEST(Flag, ReadRawTakesEveryFieldAndRefusesAShortRecordUnchanged)
{
    CByteBuilder b;
    AppendRawFlag(b);
    CBinaryReader in(b.Bytes());
    CFlag flag;
    ASSERT_TRUE(flag.ReadRaw(in, kRecordVersion));
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(flag.m_text, "B-1");
    EXPECT_EQ(flag.m_textHeight, 30);
    EXPECT_EQ(flag.m_elevation, 3.25);
    EXPECT_EQ(flag.m_x, 100.0);
    EXPECT_EQ(flag.m_y, 200.0);
    EXPECT_EQ(flag.m_spareNumber, 7);

    CFlag untouched;
    untouched.m_text = "keep";
    // Without its last byte the record breaks off inside the spare number, after all the other
    // fields could be read.
    CBinaryReader shortIn(b.Bytes().substr(0, b.Size() - 1));
    EXPECT_FALSE(untouched.ReadRaw(shortIn, 27));
    EXPECT_EQ(untouched.m_text, "keep");
    // The distance is the first field and was there to read, so this shows that nothing is taken
    // over until the whole record has been read.
    EXPECT_EQ(untouched.m_distance, 0.0f);
    // The reader goes back to the start of the record, not to where the data ran out.
    EXPECT_EQ(shortIn.Position(), 0u);
}

TEST(Flag, ArchiveRecordWidensTheFloatElevationAndLeavesOutXY)
{
    CFlag flag;
    SetFlagFields(flag);
    flag.m_elevation = 99.0; // the archive stores the float copy instead
    CBinaryWriter out;
    CArchive ar(out);
    flag.Store(ar);
    CByteBuilder b;
    b.F32(12.5f).F32(3.25f).Archived(u"B-1").F32(4.0f).F32(45.0f).F32(-10000.0f).I32(30).I32(1).I32(0);
    // The third double is the widened float 3.25 and not the 99 set above; the spare number
    // follows at once, without x and y.
    b.F64(35.5).F64(139.75).F64(3.25).I32(7);
    EXPECT_EQ(out.Bytes(), b.Bytes());
}

TEST(Flag, LoadReadsWhatTheSectionVersionHolds)
{
    struct Case {
        int version;
        bool visible;  // visible and spare switch
        bool position; // latitude, longitude, elevation
        bool spare;    // spare number
    };
    // The versions stand on both sides of each step: 14 and 15 for the switches, 23 and 24 for the
    // position, 24 and 25 for the spare number.
    const Case cases[] = {{14, false, false, false},
                          {15, true, false, false},
                          {23, true, false, false},
                          {24, true, true, false},
                          {25, true, true, true}};
    for (const Case& c : cases) {
        CByteBuilder b;
        b.F32(1.0f).F32(2.0f).Archived(u"F").F32(3.0f).F32(4.0f).F32(5.0f).I32(6);
        if (c.visible)
            b.I32(0).I32(0);
        if (c.position)
            b.F64(35.0).F64(139.0).F64(8.5);
        if (c.spare)
            b.I32(9);
        CBinaryReader in(b.Bytes());
        CArchive ar(in);
        CFlag flag;
        // Set beforehand to show that loading leaves x alone and does not reset it.
        flag.m_x = 11.0;
        flag.Load(ar, c.version);
        // A field read too many or too few for the version would leave the reader elsewhere or run
        // it short.
        EXPECT_TRUE(in.AtEnd()) << c.version;
        EXPECT_EQ(flag.m_text, "F");
        EXPECT_EQ(flag.m_textHeight, 6);
        // The stored 0 differs from the default 1, so a value that was read can be told from one
        // left at its default.
        EXPECT_EQ(flag.m_visible, c.visible ? 0 : 1) << c.version;
        EXPECT_EQ(flag.m_latitude, c.position ? 35.0 : 0.0) << c.version;
        // Where the record holds the double elevation, it also replaces the float read earlier:
        // 8.5 instead of 2.
        EXPECT_EQ(flag.m_elevationFloat, c.position ? 8.5f : 2.0f) << c.version;
        EXPECT_EQ(flag.m_spareNumber, c.spare ? 9 : 0) << c.version;
        EXPECT_EQ(flag.m_x, 11.0) << "x is not in the archive record";
    }
}

// The position in the grid and the two given marks are not stored in a record and are not copied
// either, while x and y are copied although the archive record leaves them out.
TEST(Flag, CopyTakesTheStoredFieldsOnly)
{
    CFlag source;
    SetFlagFields(source);
    source.m_gridI = 4;
    source.m_gridJ = 5;
    source.m_latLonGiven = 1;
    source.m_xyGiven = 1;
    CFlag copy;
    EXPECT_EQ(copy.Copy(source), 1);
    EXPECT_EQ(copy.m_text, "B-1");
    EXPECT_EQ(copy.m_spareNumber, 7);
    // The default is 1, so this 0 must come from the source.
    EXPECT_EQ(copy.m_spareSwitch, 0);
    EXPECT_EQ(copy.m_x, 100.0);
    EXPECT_EQ(copy.m_longitude, 139.75);
    // -1 is the value of a flag that has no column yet; a copy has to be placed anew.
    EXPECT_EQ(copy.m_gridI, -1);
    EXPECT_EQ(copy.m_gridJ, -1);
    EXPECT_EQ(copy.m_latLonGiven, 0);
    EXPECT_EQ(copy.m_xyGiven, 0);
}

TEST(Log, ResetGivesThePlotDefaults)
{
    CLog log = SampleLog();
    // Moved away from the values that Reset gives, otherwise the checks below would pass without
    // it doing anything.
    log.m_rangeSet = 1;
    log.m_spareSwitch = 1;
    log.Reset();
    EXPECT_EQ(log.SampleCount(), 0);
    EXPECT_EQ(log.LayerCount(), 0);
    EXPECT_EQ(log.m_text, "");
    EXPECT_EQ(log.m_name, "");
    EXPECT_EQ(log.m_poleLength, 2.0f);
    EXPECT_EQ(log.m_curveStyle, 3);
    EXPECT_EQ(log.m_soilColumnShown, 1);
    EXPECT_EQ(log.m_soilColumnWidth, 30);
    EXPECT_EQ(log.m_curveWidth, 150);
    EXPECT_EQ(log.m_valueMinimum, 0.0f);
    EXPECT_EQ(log.m_valueMaximum, 50.0f);
    EXPECT_EQ(log.m_valueTick, 10.0f);
    EXPECT_EQ(log.m_depthTick, 2.0f);
    EXPECT_EQ(log.m_labelFontHeight, 20);
    EXPECT_EQ(log.m_optionA, 0);
    EXPECT_EQ(log.m_optionB, 1);
    EXPECT_EQ(log.m_spareSwitch, 0);
    EXPECT_EQ(log.m_waterLevelDepth, -1.0f);
    EXPECT_EQ(log.m_rangeSet, 0);
    EXPECT_EQ(log.m_samplesPresent, 0);
    EXPECT_EQ(log.m_layersPresent, 0);
}

TEST(Log, RawRecordByHandAndBack)
{
    CBinaryWriter out;
    SampleLog().WriteRaw(out);
    EXPECT_EQ(out.Bytes(), SampleLogRawBytes());

    CBinaryReader in(SampleLogRawBytes());
    CLog log;
    ASSERT_TRUE(log.ReadRaw(in, 27));
    EXPECT_TRUE(in.AtEnd());
    ExpectSameLog(log, SampleLog());
    // Checked here because ExpectSameLog does not look at these fields.
    EXPECT_EQ(log.m_waterLevelDepth, 1.75f);
    EXPECT_EQ(log.m_optionA, 2);
    EXPECT_EQ(log.m_optionB, 3);
    EXPECT_EQ(log.m_soilColumnShown, 0);
}

TEST(Log, ReadRawRefusesCountsTheLogCannotHoldOrTheDataCannotCarry)
{
    // Offsets in SampleLogRawBytes: the flag (88), the name (4 + 6), then the sample count.
    const size_t sampleCountAt = 88 + 10;
    // From the sample count: 8 bytes for it and the curve style, 2 samples x 12 bytes, then 8 plot
    // settings x 4 bytes, which gives 98 + 64 = 162.
    const size_t layerCountAt = sampleCountAt + 8 + 24 + 32;
    // Overwrites one count in an otherwise valid record, so that nothing but this count can be the
    // reason for the refusal.
    auto patched = [](size_t at, int32_t value) {
        std::string bytes = SampleLogRawBytes();
        std::memcpy(bytes.data() + at, &value, 4);
        return bytes;
    };
    // The cases fall into three kinds: counts below zero or above the capacity, counts one higher
    // than the data can fill, and a record that lacks its last byte.
    const std::string cases[] = {
        patched(sampleCountAt, 1501),
        patched(sampleCountAt, -1),
        patched(sampleCountAt, 3), // one sample more than the data holds: the record runs short
        patched(sampleCountAt, 0x7fffffff),
        patched(layerCountAt, 1501),
        patched(layerCountAt, -5),
        patched(layerCountAt, 2),
        SampleLogRawBytes().substr(0, SampleLogRawBytes().size() - 1),
    };
    for (const std::string& bytes : cases) {
        // Starts with a name and a layer of its own, so that a partial read would show as a
        // changed name, added samples or a replaced layer.
        CLog log;
        log.m_name = "kept";
        log.m_layers.push_back(Layer("X", "x", 1.0f));
        CBinaryReader in(bytes);
        EXPECT_FALSE(log.ReadRaw(in, kRecordVersion));
        EXPECT_EQ(in.Position(), 0u);
        EXPECT_EQ(log.m_name, "kept");
        EXPECT_EQ(log.SampleCount(), 0);
        ASSERT_EQ(log.LayerCount(), 1);
        EXPECT_EQ(log.m_layers[0]->m_soilSymbol, "X");
    }
}

// The archive record follows the order of the raw one, with archived texts and a flag part without
// x and y. The same bytes are then loaded back, so the writer and the reader are both held to the
// layout written by hand.
TEST(Log, StoreIsTheArchiveRecordOfTheNewestVersion)
{
    CBinaryWriter out;
    CArchive ar(out);
    SampleLog().Store(ar);
    CByteBuilder b;
    b.F32(12.5f).F32(3.25f).Archived(u"B-1").F32(4.0f).F32(45.0f).F32(-10000.0f).I32(30).I32(1).I32(0);
    b.F64(35.5).F64(139.75).F64(3.25).I32(7);
    b.Archived(u"名前").I32(2).I32(1);
    b.F32(1.15f).F32(15.0f).F32(30.0f).F32(2.15f).F32(22.0f).F32(28.0f);
    b.I32(0).I32(35).I32(120).I32(18).F32(1.0f).F32(60.0f).F32(12.0f).F32(2.5f);
    b.I32(1);
    AppendLayer(b, true, u"Sg", u"砂礫", 4.5f);
    b.I32(1).I32(1).I32(2).I32(3).F32(1.75f);
    EXPECT_EQ(out.Bytes(), b.Bytes());

    CBinaryReader in(b.Bytes());
    CArchive back(in);
    CLog log;
    log.Load(back, kRecordVersion);
    EXPECT_TRUE(in.AtEnd());
    ExpectSameLog(log, SampleLog());
}

// Builds the record of each version by hand with one sample and one layer, and checks that absent
// fields get their defaults and that the reader ends exactly at the end of the data.
TEST(Log, LoadFollowsTheVersionGates)
{
    struct Case {
        int version;
        bool present;     // samples/layers present stored
        bool options;     // options A and B stored
        bool water;       // water level stored
        bool penetration; // penetration lengths stored
    };
    // Each version adds to the one before: 13 the two present marks, 14 the options and the full
    // flag part, 15 the water level and the flag's two switches, 16 the penetration length of a
    // sample.
    const Case cases[] = {{12, false, false, false, false},
                          {13, true, false, false, false},
                          {14, true, true, false, false},
                          {15, true, true, true, false},
                          {16, true, true, true, true}};
    for (const Case& c : cases) {
        CByteBuilder b;
        // Before version 14 the record opens with the text alone instead of a whole flag part.
        if (c.version < 14)
            b.Archived(u"old");
        else
            b.F32(1.0f).F32(2.0f).Archived(u"old").F32(3.0f).F32(4.0f).F32(5.0f).I32(6);
        if (c.version > 14)
            b.I32(1).I32(1);
        b.Archived(u"n").I32(1).I32(3);
        // In these old records the distance, elevation and pole length come after the curve style,
        // just ahead of the samples.
        if (c.version < 14)
            b.F32(7.0f).F32(8.0f).F32(9.0f);
        b.F32(1.5f).F32(10.0f);
        if (c.penetration)
            b.F32(25.0f);
        b.I32(1).I32(30).I32(150).I32(20).F32(0).F32(50).F32(10).F32(2);
        b.I32(1);
        AppendLayer(b, true, u"R", u"岩", 6.0f);
        if (c.present)
            b.I32(0).I32(0);
        if (c.options)
            b.I32(4).I32(5);
        if (c.water)
            b.F32(2.5f);

        CBinaryReader in(b.Bytes());
        CArchive ar(in);
        CLog log;
        ASSERT_NO_THROW(log.Load(ar, c.version)) << c.version;
        EXPECT_TRUE(in.AtEnd()) << c.version;
        EXPECT_EQ(log.m_text, "old");
        ASSERT_EQ(log.SampleCount(), 1);
        EXPECT_EQ(log.m_samples[0].depth, 1.5f);
        EXPECT_EQ(log.m_samples[0].value, 10.0f);
        // 30 is the penetration length given to a sample whose record has none.
        EXPECT_EQ(log.m_samples[0].penetration, c.penetration ? 25.0f : 30.0f) << c.version;
        ASSERT_EQ(log.LayerCount(), 1);
        EXPECT_EQ(log.m_layers[0]->m_depth, 6.0f);
        // Stored as 0, since logs from before the marks count as having samples and layers, and a
        // 1 could not be told from that default.
        EXPECT_EQ(log.m_samplesPresent, c.present ? 0 : 1) << c.version;
        EXPECT_EQ(log.m_layersPresent, c.present ? 0 : 1) << c.version;
        EXPECT_EQ(log.m_optionA, c.options ? 4 : 0) << c.version;
        EXPECT_EQ(log.m_waterLevelDepth, c.water ? 2.5f : -1.0f) << c.version;
        if (c.version < 14) {
            EXPECT_EQ(log.m_distance, 7.0f);
            EXPECT_EQ(log.m_elevationFloat, 8.0f);
            EXPECT_EQ(log.m_poleLength, 9.0f);
        }
    }
}

TEST(Log, LoadRefusesCountsAboveTheCapacityUnchanged)
{
    // Tries both bad counts first for the samples and then for the layers, with the other count at
    // 0.
    for (int32_t count : {1501, -1}) {
        for (bool layers : {false, true}) {
            CByteBuilder b;
            b.F32(1.0f).F32(2.0f).Archived(u"t").F32(3.0f).F32(4.0f).F32(5.0f).I32(6).I32(1).I32(1);
            b.F64(0).F64(0).F64(0).I32(0);
            b.Archived(u"n").I32(layers ? 0 : count).I32(3);
            b.I32(1).I32(30).I32(150).I32(20).F32(0).F32(50).F32(10).F32(2).I32(layers ? count : 0);
            // Enough padding for 1501 samples of 12 bytes, 18012 in all, so a refused sample count
            // is refused for itself and not because the data end.
            b.Append(std::string(64 * 1024, '\0'));
            CBinaryReader in(b.Bytes());
            CArchive ar(in);
            CLog log;
            log.m_name = "kept";
            // The archive form reports a bad count by an exception where ReadRaw returns false,
            // but the log is left as it was in both.
            EXPECT_THROW(log.Load(ar, kRecordVersion), CArchiveException);
            EXPECT_EQ(log.m_name, "kept");
            EXPECT_EQ(log.SampleCount(), 0);
            EXPECT_EQ(log.LayerCount(), 0);
        }
    }
}

TEST(Log, CopyTakesSamplesSettingsAndLayersButNotOptionsOrWaterLevel)
{
    const CLog source = SampleLog();
    CLog copy;
    // Two layers against the one of the source show that Copy replaces the layers and does not
    // append to them.
    copy.m_layers.push_back(Layer("old", "old", 1.0f));
    copy.m_layers.push_back(Layer("old2", "old2", 2.0f));
    EXPECT_EQ(copy.Copy(source), 1);
    ExpectSameLog(copy, source);
    // The source has 2, 3 and 1.75 here, so these are the defaults of the copy and not copied
    // values.
    EXPECT_EQ(copy.m_optionA, 0);
    EXPECT_EQ(copy.m_optionB, 1);
    EXPECT_EQ(copy.m_waterLevelDepth, -1.0f);
    // The copy must own layer objects of its own, or a change to one log would show in the other.
    EXPECT_NE(copy.m_layers[0].get(), source.m_layers[0].get());
}

// Mode 0 gives the depth of the layer's top below the log's elevation, mode 1 the elevation of
// that top.
TEST(Log, GetLayerDepthGivesTheTopOfTheLastMatchingLayer)
{
    CLog log;
    log.m_elevation = 20.0;
    log.m_layers.push_back(Layer("B", "fill", 1.0f));
    log.m_layers.push_back(Layer("Rk", "rock", 3.0f));
    log.m_layers.push_back(Layer("Sg", "sand", 6.0f));
    log.m_layers.push_back(Layer("Rk", "rock", 9.0f));
    struct Case {
        std::string symbol;
        int mode;
        float expected;
    };
    // The last Rk layer begins where Sg ends, at depth 6, so its elevation is 20 - 6 = 14; the
    // earlier Rk with its top at 1 is passed over. B is the first layer, so its top is at depth 0.
    // The match respects case, and a symbol that is not found gives -1e8 in either mode.
    const Case cases[] = {
        {"Rk", 0, 6.0f},  {"Rk", 1, 14.0f}, {"B", 0, 0.0f},  {"B", 1, 20.0f},
        {"rk", 0, -1e8f}, {"", 0, -1e8f},   {"X", 1, -1e8f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(log.GetLayerDepth(c.symbol, c.mode), c.expected) << c.symbol << " " << c.mode;
}
