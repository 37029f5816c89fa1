/*
 * Builds geo files byte by byte for format versions 12 to 23 and checks what CStrovikData reads
 * from them, what it writes back and what it refuses. AppendHeader, AppendRecord and AppendTrailer
 * each add one part with the fields the given version has, and File joins them with the metadata
 * blocks where that version puts them. The fixture prepares a data set of ten sections, Read feeds
 * it bytes, and Written turns it into bytes again. Comparing two Written results is how the tests
 * show that a data set came through whole or was left untouched.
 */
#include "interchange/geofile/StrovikData.h"

#include "foundation/helpers/Settings.h"
#include "platform/Archive.h"
#include "platform/BinaryStream.h"
#include "support/ByteBuilder.h"
#include "support/GeoSectionBytes.h"
#include "support/ScriptedUserInteraction.h"
#include "survey/metadata/FreshProfile.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

using namespace geosection_bytes;

namespace
{

// The writer test sets neither title and still expects these bytes, so both texts must equal the
// titles a prepared data set starts with.
const std::u16string kChainage = u"距　離　程";
const std::u16string kElevation = u"標　高";

// An 8-bit archive string (no marker): the length byte, then the bytes.
CByteBuilder& Narrow(CByteBuilder& b, std::string_view bytes)
{
    // One length byte holds at most 255, so a longer text would get a wrapped length and shift
    // everything after it. The texts used here are a few bytes long.
    b.U8(static_cast<uint8_t>(bytes.size()));
    return b.Append(bytes);
}

// What a record holds besides its version's gates.
struct RecordContent {
    // With 0 the record has one value per cell, with any other number one per node. The default
    // grid of 2 by 1 cells gives 2 values in the first case and 3 * 2 = 6 in the second.
    int32_t valueLocation = 0;
    int32_t nx = 2;
    int32_t nz = 1;
    int32_t setting4 = 5;
    int32_t markers = 1;
    int32_t inlineFlags = 0;
    int32_t inlineLogs = 0;
    // Selects the encoding of the three section texts near the end of the record only. Units,
    // titles, flag, log and label texts are wide in either case.
    bool wideTexts = true;
};

// A settings record by hand, field by field in file order for file version v. Node x of column
// line j, row k is 10 j + k; node z is -k; value n is 0.5 n.
void AppendRecord(CByteBuilder& b, int v, const RecordContent& c = {})
{
    // The grid size comes first because the lengths of the node and value lists follow from it and
    // are not stored on their own.
    b.I32(c.valueLocation).I32(c.nx).I32(c.nz);
    // Both loops include their end, since n cells have n + 1 lines. Each column line holds all its
    // x values and then all its z values; for nz = 1 the line j = 1 is 10, 11, 0, -1.
    for (int j = 0; j <= c.nx; ++j) {
        for (int k = 0; k <= c.nz; ++k)
            b.F32(static_cast<float>(10 * j + k));
        for (int k = 0; k <= c.nz; ++k)
            b.F32(static_cast<float>(-k));
    }
    const int values = c.valueLocation == 0 ? c.nx * c.nz : (c.nx + 1) * (c.nz + 1);
    for (int n = 0; n < values; ++n)
        b.F32(0.5f * static_cast<float>(n));
    b.F32(900.0f).F32(100.0f);
    // These five numbers are the first entries of the settings array. The other six stand further
    // down, some behind version gates: index 5 after the levels, 6 to 8 next, 9 after the first
    // axis and 10 after the titles.
    b.I32(1).I32(2).I32(3).I32(c.setting4).I32(-2);
    b.I32(2);
    // Levels are 100 with colour 7 and 200 with colour 8. Before version 15 a level is its value
    // alone, so it takes 4 bytes and not 8.
    for (int l = 0; l < 2; ++l) {
        b.F32(100.0f * static_cast<float>(l + 1));
        if (v >= 15)
            b.I32(7 + l);
    }
    if (v >= 18)
        b.I32(6);
    b.I32(-7).I32(8).I32(9);
    b.F32(0.0f).F32(50.0f).F32(10.0f);
    // The two plot values 5 and 45 differ from the axis range 0 to 50 on purpose: for older
    // versions the tests expect 0 and 50, so a gate at the wrong version shows.
    if (v >= 17)
        b.I32(3).F32(5.0f).F32(45.0f);
    b.I32(0);
    b.F32(-20.0f).F32(0.0f).F32(5.0f).I32(1);
    if (v >= 14)
        b.Archived(u"(ft)").Archived(u"(m)");
    if (v >= 16)
        b.Archived(kChainage).Archived(kElevation).I32(11);
    b.I32(1).I32(1).F32(1.0f).F32(2.0f);
    // The count comes before the -1 here and for logs, but after it for the flags below. A reader
    // that took the same order for both would use -1 as a count.
    b.I32(c.markers).I32(-1);
    // The first of the eight fields is the running number, which lets a test tell which markers
    // were kept. The last is 2 because a new marker has 1 there.
    for (int m = 0; m < c.markers; ++m)
        b.I32(m).I32(0).F32(0).F32(0).F32(0).I32(0).F32(0).I32(2);
    b.I32(-1).I32(c.inlineFlags);
    // Flag f has distance 3 + f and pole length 4, so the second flag is at distance 4.
    for (int f = 0; f < c.inlineFlags; ++f)
        b.Archived(u"F").F32(3.0f + static_cast<float>(f)).F32(4.0f);
    b.I32(c.inlineLogs).I32(-1);
    for (int l = 0; l < c.inlineLogs; ++l) {
        b.Archived(u"L").Archived(u"Bh").I32(2).I32(0).F32(6.0f).F32(7.0f).F32(8.0f);
        b.F32(1.0f).F32(10.0f).F32(2.0f).F32(20.0f);
        b.I32(1).I32(30).I32(150).I32(20).F32(0).F32(50).F32(10).F32(2);
    }
    b.I32(1).I32(-1).I32(2).I32(1).I32(2).I32(3).I32(4).I32(5).F32(0).F32(0).F32(1).F32(-1);
    b.I32(1).I32(-1).F32(3.0f).F32(-4.0f).I32(40).I32(1).Archived(u"Top");
    if (c.wideTexts) {
        b.Archived(u"断面").Archived(u"(km/s)").Archived(u"Vs");
    } else {
        Narrow(b, "\x92\x66\x96\xca"); // 断面 in the Japanese code page
        Narrow(b, "(km/s)");
        Narrow(b, "Vs");
    }
    b.I32(4).I32(1);
    // All 37 colour rows are present although the record has only two levels, so the size of this
    // table does not depend on the level count.
    for (int l = 0; l < 37; ++l)
        b.I32(l).I32(0).I32(255).I32(0).I32(0).I32(0);
}

// From version 22 the section count is the third number, at byte 8. In older files it is the
// second, at byte 4.
void AppendHeader(CByteBuilder& b, int v, int32_t sections, int32_t unicode = 1)
{
    b.I32(v);
    if (v >= 22)
        b.I32(unicode);
    b.I32(sections);
    // Version 23 puts three more numbers between the section count and the first record. They have
    // to be passed over exactly, or every field after them would be read from the wrong place.
    if (v >= 23)
        b.I32(0).I32(1).I32(9);
}

void AppendTrailer(CByteBuilder& b, int v, int32_t language = 1)
{
    b.I32(0).F32(11.0f).F32(2.0f).I32(-3).I32(4).I32(5).I32(6);
    // There are ten switches whatever the number of sections. Only the first is 0, so a test can
    // see which section received it, as the others match the default of 1.
    for (int s = 0; s < 10; ++s)
        b.I32(s == 0 ? 0 : 1);
    b.I32(7).I32(8);
    if (v >= 12)
        b.I32(9);
    if (v >= 13)
        b.I32(language);
}

// A whole file of version v with `sections` sections of RecordContent c; the blocks (which are
// read after the records and so have the last word on the value location) agree with them.
std::string File(int v, int sections, const RecordContent& c = {}, int32_t language = 1)
{
    CByteBuilder b;
    AppendHeader(b, v, sections, 1);
    // Blocks exist from version 19 on. That version has them ahead of the records, later ones
    // after the trailer, and files up to version 18 have none.
    if (v == 19)
        for (int s = 0; s < sections; ++s)
            AppendDefaultBlock(b, 0, 0, 0);
    for (int s = 0; s < sections; ++s)
        AppendRecord(b, v, c);
    AppendTrailer(b, v, language);
    if (v >= 20)
        for (int s = 0; s < sections; ++s)
            AppendDefaultBlock(b, 0, 0, c.valueLocation);
    return b.Bytes();
}

void PrepareDataSet(CStrovikData& data, int sections)
{
    // Sets a capacity of 8 by 4 cells, the limits named in the messages for too large grids. The
    // storage has to exist before SetDefaults and FixRecords work on the sections.
    data.Allocate(8, 4, sections);
    data.SetDefaults(sections);
    for (int s = 0; s < sections; ++s)
        FixRecords(data.Section(s));
}

class GeoFile : public ::testing::Test
{
protected:
    void SetUp() override { Prepare(m_data, 10); }

    // Static and with the data set as a parameter, so that tests can prepare a second data set in
    // the same way as the fixture's own.
    static void Prepare(CStrovikData& data, int sections) { PrepareDataSet(data, sections); }
    static std::string Written(CStrovikData& data)
    {
        CBinaryWriter out;
        CArchive ar(out);
        data.WriteGeoStream(ar);
        return out.TakeBytes();
    }
    // Start is the index of the first section to fill. The four range arrays are members, so the
    // ranges of the last read stay available to the test.
    int Read(const std::string& bytes, int start = 0)
    {
        CBinaryReader in(bytes);
        return m_data.ReadGeoFile(in, start, m_xMax, m_xMin, m_zMax, m_zMin);
    }

    // Declared ahead of the data set, so it is constructed first and destroyed after it.
    CScriptedUserInteraction m_ui;
    CStrovikData m_data;
    // One entry for each of the 100 sections a file may bring in at most.
    std::array<float, 100> m_xMax{}, m_xMin{}, m_zMax{}, m_zMin{};
};

} // namespace

TEST_F(GeoFile, WriteGeoStream_HeaderRecordsTrailerThenBlocks)
{
    // From here the data set is given by hand the same content that AppendRecord and AppendTrailer
    // write. Fields not set, such as the first axis tick of 10, rely on the defaults, so a changed
    // default also changes the expected bytes.
    m_data.m_sectionCount = 1;
    m_data.m_language = 1;
    CStrovikData::SectionSettings& st = m_data.Settings(0);
    st.SetGridSize(2, 1, 0);
    for (int j = 0; j <= 2; ++j)
        for (int k = 0; k <= 1; ++k) {
            // Nodes are stored column line by column line with nz + 1 = 2 entries each, so node
            // (2, 1) is at index 5 and has x = 21.
            st.nodeX[j * 2 + k] = static_cast<float>(10 * j + k);
            st.nodeZ[j * 2 + k] = static_cast<float>(-k);
        }
    st.values = {0.0f, 0.5f};
    st.valueMaximum = 900.0f;
    st.valueMinimum = 100.0f;
    // In memory the eleven settings are one array, while the file scatters them. The 6, 3 and 11
    // at indexes 5, 9 and 10 are those which only later versions store.
    st.settings = {1, 2, 3, 5, -2, 6, -7, 8, 9, 3, 11};
    st.levels = {{100.0f, 7}, {200.0f, 8}};
    st.axis1Maximum = 50.0f;
    st.plotValue1 = 5.0f;
    st.plotValue2 = 45.0f;
    st.axis2Minimum = -20.0f;
    st.axis2Tick = 5.0f;
    st.axis2User = 1;
    st.pointListPresent = 1;
    st.points = {{1.0f, 2.0f}};
    st.markers.resize(1);
    st.markers[0].h = 2;
    st.polylines.resize(1);
    st.polylines[0].attributes = {1, 2, 3, 4, 5};
    st.polylines[0].points = {{0.0f, 0.0f}, {1.0f, -1.0f}};
    st.labels.resize(1);
    st.labels[0] = {3.0f, -4.0f, 40, 1, "Top"};
    st.perSectionNumber = 4;
    st.levelColoursPresent = 1;
    for (int l = 0; l < 37; ++l)
        st.levelColours[l] = {l, 0, 255, 0, 0, 0};
    CSection& s = m_data.Section(0);
    s.m_horizontalUnit = "(ft)";
    s.m_sectionText = "断面";
    s.m_legendUnit = "(km/s)";
    s.m_legendTitle = "Vs";
    // Matches the single 0 among the ten switches of the trailer; the other nine sections keep
    // their default of 1.
    m_data.Settings(0).sectionSwitch = 0;
    m_data.m_valueA = 11.0f;
    m_data.m_valueB = 2.0f;
    m_data.m_valueC = -3;
    m_data.m_valueD = 4;
    m_data.m_valueE = 5;
    m_data.m_valueF = 6;
    m_data.m_valueG = 7;
    m_data.m_valueH = 8;
    m_data.m_valueI = 9;

    CByteBuilder b;
    // The expected file is of version 22, which is the version WriteGeoStream produces.
    AppendHeader(b, 22, 1);
    AppendRecord(b, 22);
    AppendTrailer(b, 22);
    AppendDefaultBlock(b, 0, 0, 0);
    EXPECT_EQ(Written(m_data), b.Bytes());
}

TEST_F(GeoFile, ReadGeoFile_WrittenFileReadsBackWhole)
{
    ASSERT_EQ(Read(File(22, 2)), CStrovikData::kRead);
    CStrovikData again;
    Prepare(again, 10);
    again.Section(0).m_valueE = 99; // read from the file, so no trace of it stays
    const std::string written = Written(m_data);
    CBinaryReader in(written);
    // The ranges are passed empty, and the read still succeeds, so a caller that does not need
    // them can leave them out.
    ASSERT_EQ(again.ReadGeoFile(in, 0, {}, {}, {}, {}), CStrovikData::kRead);
    EXPECT_EQ(Written(again), written);
    EXPECT_EQ(again.Section(0).m_valueE, 1);
    EXPECT_EQ(again.m_sectionCount, 2);
}

// Each row: a file version and what its records and trailer give.
TEST_F(GeoFile, ReadGeoFile_VersionGates)
{
    // The column levelColour is the colour of the first level, or 0 where the version stores none.
    // The check looks at the second level, whose colour is one higher.
    struct Row {
        int v;
        int32_t unicode, levelColour, setting6, setting10;
        float plotValue1;
        const char* horizontalUnit;
        const char* horizontalTitle;
        int32_t language, valueI, firstUnitCode;
    };
    const Row rows[] = {
        {12, 0, 0, 0, 0, 0.0f, "(m)", "距　離　程", 0, 9, 1},
        {13, 0, 0, 0, 0, 0.0f, "(m)", "距　離　程", 0, 9, 1},
        {14, 0, 0, 0, 0, 0.0f, "(ft)", "距　離　程", 0, 9, 1},
        {15, 0, 7, 0, 0, 0.0f, "(ft)", "距　離　程", 0, 9, 1},
        {16, 0, 7, 0, 0, 0.0f, "(ft)", "距　離　程", 0, 9, 1},
        {17, 0, 7, 0, 3, 5.0f, "(ft)", "距　離　程", 0, 9, 1},
        {18, 0, 7, 6, 3, 5.0f, "(ft)", "距　離　程", 0, 9, 1},
        {19, 0, 7, 6, 3, 5.0f, "(ft)", "距　離　程", 0, 9, 1},
        {20, 0, 7, 6, 3, 5.0f, "(ft)", "距　離　程", 0, 9, 0},
        {21, 0, 7, 6, 3, 5.0f, "(ft)", "距　離　程", 1, 9, 0},
        {22, 1, 7, 6, 3, 5.0f, "(ft)", "距　離　程", 1, 9, 0},
        {23, 1, 7, 6, 3, 5.0f, "(ft)", "距　離　程", 1, 9, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.v);
        // Every row starts from fresh defaults. Otherwise a value read for one version could hide
        // that the next one did not store it.
        Prepare(m_data, 10);
        m_data.Section(0).m_horizontalTitle = "x"; // titles come from version 16 on
        RecordContent c;
        c.wideTexts = r.v >= 22;
        ASSERT_EQ(Read(File(r.v, 1, c, 1)), CStrovikData::kRead);
        const CStrovikData::SectionSettings& st = m_data.Settings(0);
        CSection& s = m_data.Section(0);
        EXPECT_EQ(m_data.m_unicodeTexts, r.unicode);
        EXPECT_EQ(st.levels[1].colour, r.levelColour == 0 ? 0 : r.levelColour + 1);
        EXPECT_EQ(st.settings[5], r.setting6);
        EXPECT_EQ(st.settings[9], r.setting10);
        EXPECT_FLOAT_EQ(st.plotValue1, r.plotValue1);
        EXPECT_FLOAT_EQ(st.plotValue2, r.v >= 17 ? 45.0f : 50.0f);
        EXPECT_EQ(s.m_horizontalUnit, r.horizontalUnit);
        EXPECT_EQ(s.m_horizontalTitle, r.v >= 16 ? r.horizontalTitle : "x");
        EXPECT_EQ(st.settings[10], r.v >= 16 ? 11 : 0);
        EXPECT_EQ(m_data.m_language, r.language);
        EXPECT_EQ(s.m_language, r.language);
        EXPECT_EQ(m_data.m_valueI, r.valueI);
        EXPECT_EQ(s.m_lengthUnitCode, r.firstUnitCode);
        EXPECT_EQ(s.m_sectionText, "断面");
        EXPECT_EQ(s.m_legendUnit, "(km/s)");
        EXPECT_EQ(st.settings[3], 5);
        EXPECT_FLOAT_EQ(m_data.m_valueA, 11.0f);
        EXPECT_EQ(m_data.m_valueH, 8);
        EXPECT_EQ(st.sectionSwitch, 0);
        EXPECT_EQ(m_data.Settings(1).sectionSwitch, 1);
        EXPECT_EQ(m_data.m_sectionCount, 1);
    }
}

TEST_F(GeoFile, ReadGeoFile_LanguageOfVersions13To20IsStoredInverted)
{
    struct Case {
        int v;
        int32_t stored, read;
    };
    // In versions 13 to 20 a stored 1 reads as 0 and anything else as 1, which is why the stored 2
    // is tried as well. From version 21 the number is taken as it is, and version 12 gives 0
    // whatever is asked for.
    for (const Case& c : {Case{12, 1, 0}, Case{13, 1, 0}, Case{15, 0, 1}, Case{15, 2, 1}, Case{20, 1, 0},
                          Case{21, 1, 1}, Case{21, 0, 0}}) {
        // The trace number joins both values, so 152 means version 15 with a stored 2.
        SCOPED_TRACE(c.v * 10 + c.stored);
        Prepare(m_data, 10);
        RecordContent content;
        content.wideTexts = false;
        ASSERT_EQ(Read(File(c.v, 1, content, c.stored)), CStrovikData::kRead);
        EXPECT_EQ(m_data.m_language, c.read);
    }
}

TEST_F(GeoFile, ReadGeoFile_GridValuesRangesAndWidth)
{
    for (int32_t location : {0, 1}) {
        SCOPED_TRACE(location);
        Prepare(m_data, 10);
        RecordContent c;
        c.valueLocation = location;
        c.nx = 2;
        c.nz = 3;
        ASSERT_EQ(Read(File(22, 1, c)), CStrovikData::kRead);
        const CStrovikData::SectionSettings& st = m_data.Settings(0);
        EXPECT_EQ(st.nodeX.size(), 12u);
        EXPECT_EQ(st.nodeZ.size(), 12u);
        // For 2 by 3 cells there are 6 cell values or 3 * 4 = 12 node values, while both node
        // arrays have 12 entries in either case.
        EXPECT_EQ(st.values.size(), location == 0 ? 6u : 12u);
        EXPECT_FLOAT_EQ(st.nodeX[2 * 4 + 3], 23.0f);
        EXPECT_FLOAT_EQ(st.nodeZ[1 * 4 + 2], -2.0f);
        EXPECT_FLOAT_EQ(st.values.back(), 0.5f * static_cast<float>(st.values.size() - 1));
        EXPECT_EQ(m_data.Section(0).m_valueLocation, location);
        // The width is 20, the distance along one row of nodes. It is not the spread of all x
        // values, which is 23 because each lower node is shifted by 1.
        EXPECT_FLOAT_EQ(m_data.Section(0).m_sectionWidth, 20.0f);
        EXPECT_FLOAT_EQ(m_xMax[0], 23.0f);
        EXPECT_FLOAT_EQ(m_xMin[0], 0.0f);
        EXPECT_FLOAT_EQ(m_zMax[0], 0.0f);
        EXPECT_FLOAT_EQ(m_zMin[0], -3.0f);
    }
}

TEST_F(GeoFile, ReadGeoFile_StoredSetting4OfZeroReadsAsMinusOne)
{
    RecordContent c;
    c.setting4 = 0;
    // A stored 0 does not survive the read, so a file with 0 here would be written back with -1.
    ASSERT_EQ(Read(File(22, 1, c)), CStrovikData::kRead);
    EXPECT_EQ(m_data.Settings(0).settings[3], -1);
}

TEST_F(GeoFile, ReadGeoFile_MarkersBeyond500AreReadAndDropped)
{
    RecordContent c;
    c.markers = 600;
    // The file has two sections because the 100 surplus markers must still be consumed. If reading
    // stopped at 500, the rest of the record and all of the second one would be misread.
    ASSERT_EQ(Read(File(22, 2, c)), CStrovikData::kRead);
    ASSERT_EQ(m_data.Settings(0).markers.size(), 500u);
    EXPECT_EQ(m_data.Settings(0).markers[499].a, 499);
    EXPECT_EQ(m_data.Settings(1).markers.size(), 500u); // the second record read from its place
    EXPECT_EQ(m_data.Settings(1).labels.at(0).text, "Top");
}

TEST_F(GeoFile, ReadGeoFile_InlineFlagsAndLogsOfOldFiles)
{
    RecordContent c;
    c.inlineFlags = 2;
    c.inlineLogs = 1;
    c.wideTexts = false;
    // Version 12 has no blocks, so the flags and logs found afterwards can only come from the
    // record itself.
    ASSERT_EQ(Read(File(12, 1, c)), CStrovikData::kRead);
    const CSection& s = m_data.Section(0);
    ASSERT_EQ(s.m_flags.size(), 2u);
    EXPECT_EQ(s.m_flags[1].m_text, "F");
    EXPECT_FLOAT_EQ(s.m_flags[1].m_distance, 4.0f);
    ASSERT_EQ(s.m_logs.size(), 1u);
    const CLog& log = s.m_logs[0];
    EXPECT_EQ(log.m_name, "Bh");
    EXPECT_FLOAT_EQ(log.m_elevationFloat, 7.0f);
    ASSERT_EQ(log.SampleCount(), 2);
    EXPECT_FLOAT_EQ(log.m_samples[1].value, 20.0f);
    EXPECT_EQ(log.m_samplesPresent, 1);
    EXPECT_EQ(log.m_curveWidth, 150);
}

TEST_F(GeoFile, ReadGeoFile_TextsWithAndWithoutTheWideMarker)
{
    // The label text is wide in both; the section texts without the marker are 8-bit text in the
    // Japanese code page.
    for (bool wide : {true, false}) {
        SCOPED_TRACE(wide);
        Prepare(m_data, 10);
        RecordContent c;
        c.wideTexts = wide;
        // The header of version 21 has no number for wide texts, yet both forms read correctly, so
        // the form is recognised from each string and not from the version.
        ASSERT_EQ(Read(File(21, 1, c)), CStrovikData::kRead);
        EXPECT_EQ(m_data.Section(0).m_sectionText, "断面");
        EXPECT_EQ(m_data.Section(0).m_legendTitle, "Vs");
        EXPECT_EQ(m_data.Settings(0).labels.at(0).text, "Top");
    }
}

TEST_F(GeoFile, ReadGeoFile_Version19HasTheBlocksFirst)
{
    ASSERT_EQ(Read(File(19, 2)), CStrovikData::kRead);
    EXPECT_EQ(m_data.Section(0).m_lengthUnitCode, 1);
    // Both blocks have the same content, but only the first section ends with code 1; the second
    // keeps the 0.
    EXPECT_EQ(m_data.Section(1).m_lengthUnitCode, 0);
    EXPECT_EQ(m_data.Section(0).m_flagSpare, -1);
    EXPECT_EQ(m_data.m_sectionCount, 2);
}

TEST_F(GeoFile, ReadGeoFile_Version19InlineFlagsAndLogsFillWhatItsBlocksRead)
{
    // The block (first in version 19) brings a flag and a log with their geographic position and
    // soil data; the record's inline entries then give text, distance and pole length (and the
    // log's samples and plot settings) of the same flag and log, which keep the rest.
    CStrovikData source;
    // The source only supplies the bytes of a filled block. It is a separate data set, so nothing
    // it holds can reach m_data except through the stream.
    Prepare(source, 1);
    CSection& block = source.Section(0);
    block.m_flags.resize(1);
    block.m_flags[0].m_text = "from the block";
    block.m_flags[0].m_latitude = 35.5;
    block.m_flags[0].m_longitude = 139.25;
    block.m_flags[0].m_elevationFloat = 12.0f;
    block.m_flags[0].m_leaderAngle = 45.0f;
    block.m_logs.resize(1);
    block.m_logs[0].m_latitude = 36.0;
    block.m_logs[0].m_waterLevelDepth = 1.5f;
    block.m_logs[0].m_leaderAngle = 60.0f;

    RecordContent c;
    c.inlineFlags = 1;
    c.inlineLogs = 1;
    // Zero cells still make one node, so the record has one x, one z and no value.
    c.nx = 0;
    c.nz = 0;
    CBinaryWriter out;
    CArchive ar(out);
    CByteBuilder head;
    AppendHeader(head, 19, 1);
    ar.Write(head.Bytes().data(), head.Size());
    // The block is stored between header and records, the place version 19 has for it. The file is
    // joined by hand because File can only add default blocks.
    block.Store(ar, 0, 0);
    CByteBuilder rest;
    AppendRecord(rest, 19, c);
    AppendTrailer(rest, 19);
    ar.Write(rest.Bytes().data(), rest.Size());

    ASSERT_EQ(Read(out.TakeBytes()), CStrovikData::kRead);
    const CSection& s = m_data.Section(0);
    // Block and record each bring one flag, and the result is one flag, not two: the inline entry
    // fills the existing one by position.
    ASSERT_EQ(s.m_flags.size(), 1u);
    const CFlag& flag = s.m_flags[0];
    EXPECT_EQ(flag.m_text, "F");
    EXPECT_EQ(flag.m_distance, 3.0f);
    EXPECT_EQ(flag.m_poleLength, 4.0f);
    EXPECT_EQ(flag.m_latitude, 35.5);
    EXPECT_EQ(flag.m_longitude, 139.25);
    // The block was given only the float elevation, and reading it back also yields the double
    // one.
    EXPECT_EQ(flag.m_elevation, 12.0);
    EXPECT_EQ(flag.m_leaderAngle, 45.0f);
    ASSERT_EQ(s.m_logs.size(), 1u);
    const CLog& log = s.m_logs[0];
    EXPECT_EQ(log.m_name, "Bh");
    EXPECT_EQ(log.m_distance, 6.0f);
    ASSERT_EQ(log.SampleCount(), 2);
    EXPECT_EQ(log.m_samples[1].value, 20.0f);
    EXPECT_EQ(log.m_latitude, 36.0);
    EXPECT_EQ(log.m_waterLevelDepth, 1.5f);
    EXPECT_EQ(log.m_leaderAngle, 60.0f);
}

TEST_F(GeoFile, ReadGeoFile_MoreThan100SectionsReadsTheFirst100AndTheTrailer)
{
    Prepare(m_data, 100);
    RecordContent c;
    c.nx = 1;
    c.nz = 1;
    // The values checked below from the trailer are right only if the 20 surplus records were read
    // past, since the trailer comes after all 120.
    ASSERT_EQ(Read(File(22, 120, c)), CStrovikData::kRead);
    EXPECT_EQ(m_ui.Messages(),
              (std::vector<std::string>{
                  "Number of section is larger than dimension size. \n\n Only 100 sections are read."}));
    EXPECT_EQ(m_data.m_sectionCount, 100);
    EXPECT_FLOAT_EQ(m_data.m_valueA, 11.0f);
    EXPECT_EQ(m_data.m_valueI, 9);
    EXPECT_EQ(m_data.Settings(99).nx, 1);
}

TEST_F(GeoFile, ReadGeoFile_SectionsBeyondTheDataSetAfterTheStartAreDropped)
{
    // Filling starts at section 8 of 10, so two of the four sections fit, into 8 and 9. The
    // section count becomes 2, the number taken in and not the end index.
    ASSERT_EQ(Read(File(22, 4), 8), CStrovikData::kRead);
    EXPECT_EQ(m_data.m_sectionCount, 2);
    EXPECT_EQ(m_data.m_currentSection, 8);
    EXPECT_EQ(m_data.Settings(9).nx, 2);
    // The switches move with the start: the first one in the file goes to section 8, not to
    // section 0.
    EXPECT_EQ(m_data.Settings(8).sectionSwitch, 0);
    EXPECT_EQ(m_data.Settings(9).sectionSwitch, 1);
}

TEST_F(GeoFile, ReadGeoFile_RefusedFilesLeaveTheDataSetAsItWas)
{
    ASSERT_EQ(Read(File(22, 1)), CStrovikData::kRead);
    const std::string before = Written(m_data);
    // Clears earlier messages so that the list checked below belongs to the refused files alone.
    // It holds two entries for three refusals, as the unknown version is refused without a
    // message.
    m_ui.Clear();

    std::string v101 = File(22, 1);
    const int32_t version = 101;
    // The version is the first four bytes; the rest remains a valid version 22 file, so the
    // version alone causes the refusal.
    std::memcpy(v101.data(), &version, 4);
    EXPECT_EQ(Read(v101), CStrovikData::kNotRead);
    EXPECT_EQ(Written(m_data), before);

    RecordContent wide;
    // Each grid exceeds one limit by one, 9 columns against 8 and 5 rows against 4, so each
    // message can be tied to its own direction.
    wide.nx = 9;
    EXPECT_EQ(Read(File(22, 1, wide)), CStrovikData::kGridTooLarge);
    RecordContent tall;
    tall.nz = 5;
    EXPECT_EQ(Read(File(22, 1, tall)), CStrovikData::kGridTooLarge);
    EXPECT_EQ(
        m_ui.Messages(),
        (std::vector<std::string>{
            "Number of horizontal cell(9) is larger than dimension size(8). \n\nIncrease dimension size.",
            "Number of vertical cell(5) is larger than dimension size(4). \n\nIncrease dimension size."}));
    EXPECT_EQ(Written(m_data), before);
}

// Every cut of a file, inside the header, a record, the trailer or a block, is refused and
// leaves the data set as it was.
TEST_F(GeoFile, ReadGeoFile_TruncatedFileIsNotRead)
{
    const std::string whole = File(22, 2);
    ASSERT_EQ(Read(whole), CStrovikData::kRead);
    const std::string before = Written(m_data);
    // Starts with an empty file. The step is not a multiple of 4, so the cuts fall inside numbers
    // as well as between them.
    for (size_t cut = 0; cut < whole.size(); cut += 7) {
        ASSERT_EQ(Read(whole.substr(0, cut)), CStrovikData::kNotRead) << cut;
        ASSERT_EQ(Written(m_data), before) << cut;
    }
}

TEST_F(GeoFile, ReadGeoFile_RefusesCountsBeyondTheCapacities)
{
    // A level count of 38 and a label count of 101, each placed where the record has it.
    CByteBuilder levels;
    AppendHeader(levels, 22, 1);
    // A grid of zero cells keeps the lead-in short: location and size, one node, two value limits
    // and five settings, then the level count of 38 against the 37 that fit.
    levels.I32(0).I32(0).I32(0).F32(0).F32(0).F32(0).F32(0).I32(0).I32(0).I32(0).I32(0).I32(0).I32(38);
    // The 38 levels would need 38 * 8 = 304 bytes, so there is enough data for them and the
    // refusal is not caused by the end of the file.
    levels.Append(std::string(4000, '\0'));
    EXPECT_EQ(Read(levels.Bytes()), CStrovikData::kNotRead);
    RecordContent flags;
    flags.inlineFlags = 101;
    EXPECT_EQ(Read(File(12, 1, flags)), CStrovikData::kNotRead);
    std::string negative = File(22, 1);
    const int32_t minusOne = -1;
    // Byte 8 is the section count, after the version and the number for wide texts.
    std::memcpy(negative.data() + 8, &minusOne, 4);
    EXPECT_EQ(Read(negative), CStrovikData::kNotRead);
    // No file was accepted in this test, so the count is still the default.
    EXPECT_EQ(m_data.m_sectionCount, 0);
}

TEST_F(GeoFile, SetDefaults_TheRecordsDefaults)
{
    // Markers, flags and count are first moved away from their defaults, so the checks show that
    // SetDefaults resets a used data set and not only a new one.
    m_data.Settings(0).markers.resize(3);
    m_data.Section(0).m_flags.resize(2);
    m_data.m_sectionCount = 5;
    m_data.SetDefaults(1);
    const CStrovikData::SectionSettings& st = m_data.Settings(0);
    const CSection& s = m_data.Section(0);
    EXPECT_EQ(st.levels.size(), 20u);
    EXPECT_FLOAT_EQ(st.valueMaximum, 10000.0f);
    EXPECT_FLOAT_EQ(st.valueMinimum, -1e8f);
    EXPECT_EQ(st.settings[2], -1);
    EXPECT_EQ(st.settings[7], 1);
    EXPECT_FLOAT_EQ(st.axis1Tick, 10.0f);
    EXPECT_TRUE(st.markers.empty());
    EXPECT_EQ(CStrovikData::Marker{}.h, 1);
    EXPECT_EQ(CStrovikData::Label{}.text, "Enter the text to be plotted");
    EXPECT_EQ(CStrovikData::Label{}.height, 40);
    EXPECT_EQ(st.sectionSwitch, 1);
    EXPECT_EQ(s.m_horizontalUnit, "(m)");
    EXPECT_EQ(s.m_verticalTitle, "標　高");
    EXPECT_EQ(s.m_legendUnit, "()");
    EXPECT_EQ(s.m_legendTitle, "Legend");
    EXPECT_EQ(s.m_flagSpare, -1);
    EXPECT_TRUE(s.m_flags.empty());
    EXPECT_EQ(m_data.m_sectionCount, 0);
    EXPECT_FLOAT_EQ(m_data.m_valueA, 10.0f);
    EXPECT_EQ(m_data.m_valueC, -1);
}

TEST_F(GeoFile, WriteGeoFile_ReplacesTheFileWhole)
{
    const std::string path = ::testing::TempDir() + "/geofile-write.geo";
    ASSERT_EQ(Read(File(22, 1)), CStrovikData::kRead);
    ASSERT_TRUE(m_data.WriteGeoFile(path));
    CStrovikData again;
    Prepare(again, 10);
    EXPECT_EQ(again.ReadGeoFile(path, 0, {}, {}, {}, {}), CStrovikData::kRead);
    EXPECT_EQ(Written(again), Written(m_data));
    // A path that cannot be opened is reported by the return value. The folder is missing, and it
    // is not created.
    EXPECT_FALSE(m_data.WriteGeoFile(::testing::TempDir() + "/no-such-folder/x.geo"));
    std::remove(path.c_str());
}

// Sections read from a refused file and dropped do not pass the file's metadata on as the
// defaults of new metadata blocks.
using GeoFileProfile = FreshProfile;

// A file is read into the data set's own sections: reading, refused or not, saves no metadata
// defaults, and the sections pass on what the file gave them when they go.
TEST_F(GeoFileProfile, ReadGeoFile_ReadingSavesNoMetadataDefaults)
{
    CScriptedUserInteraction ui;
    SetText("Investigation_sProject", "Before");
    {
        // The inner scope ends the life of the data set before the last check, because the
        // sections save their metadata defaults when they are destroyed.
        CStrovikData data;
        PrepareDataSet(data, 2);
        for (int s = 0; s < 2; ++s)
            data.Section(s).m_metadata.m_investigation.m_project = "Open";
        const std::string whole = File(22, 2); // its blocks name the project "P"
        // Without its last four bytes the file breaks off in the last block, so the first block
        // with its project has been read before the refusal.
        const std::string cut = whole.substr(0, whole.size() - 4);
        CBinaryReader refused(cut);
        ASSERT_EQ(data.ReadGeoFile(refused, 0, {}, {}, {}, {}), CStrovikData::kNotRead);
        EXPECT_EQ(Text("Investigation_sProject"), "Before");
        CBinaryReader in(whole);
        ASSERT_EQ(data.ReadGeoFile(in, 0, {}, {}, {}, {}), CStrovikData::kRead);
        EXPECT_EQ(Text("Investigation_sProject"), "Before");
        EXPECT_EQ(data.Section(1).m_metadata.m_investigation.m_project, "P");
    }
    // Now that the sections are gone, the project they took from the accepted file has become the
    // saved default.
    EXPECT_EQ(Text("Investigation_sProject"), "P");
}

TEST_F(GeoFile, ReadGeoFile_RefusedFileLeavesTheMetadataDefaults)
{
    for (int s = 0; s < 10; ++s)
        m_data.Section(s).m_metadata.m_investigation.m_project = "Open";
    ASSERT_TRUE(WriteProfileString("General", "Investigation_sProject", "Before"));
    const std::string whole = File(22, 2); // its blocks name the project "P"
    ASSERT_EQ(Read(whole.substr(0, whole.size() - 4)), CStrovikData::kNotRead);
    const std::string afterRefused = GetProfileString("General", "Investigation_sProject", "");
    // Either the seeded text or the project of the open sections may be stored here. The project
    // "P" of the refused file makes the check fail.
    EXPECT_TRUE(afterRefused == "Before" || afterRefused == "Open") << afterRefused;
}
