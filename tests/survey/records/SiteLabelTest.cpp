/*
 * Checks how a site label is stored, both as a raw binary record and as text whose layout depends
 * on a version number. Sample fills a label and RawBytes builds by hand the bytes that label
 * should take, so the raw writer and reader are each held to a separate layout. The text tests
 * compare exact output, read written labels back and parse hand-written lines of older versions.
 * Input that ends early and overlong names are covered for both forms.
 */
#include "survey/records/SiteLabel.h"

#include "platform/BinaryStream.h"
#include "platform/Encoding.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "support/ByteBuilder.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>

namespace
{

// Each number is different, so two swapped fields show up in a comparison. The fractions are exact
// in binary and in six decimals, so EXPECT_EQ works on them even after a trip through text.
CSiteLabel Sample()
{
    CSiteLabel label;
    label.m_id = 7;
    label.m_siteName = "東サイト";
    label.m_lineName = "L-1";
    label.m_x = 1.5f;
    label.m_y = -2.25f;
    label.m_valueC = 3.0f;
    label.m_minimumReliableDepth = 0.5;
    label.m_maximumReliableDepth = 25.125;
    label.m_valueD = 4.5f;
    label.m_wordG = 8;
    label.m_valueH = 9.5f;
    label.m_cellI = 10;
    label.m_cellJ = 11;
    label.m_valueA = 12.5;
    label.m_valueB = 13.5;
    label.m_valueE = 14.5;
    label.m_valueF = 15.5;
    label.m_layerCount = 16;
    label.m_wordK = 17;
    label.m_wordL = 18;
    label.m_wordM = 19;
    return label;
}

// Starts with the record version, 11, and the id, 7, which puts the site name's count at byte 8;
// the damaged-record test relies on that. The numbers must stay in step with Sample.
std::string RawBytes(std::u16string_view site, std::u16string_view line)
{
    CByteBuilder b;
    b.I32(11).I32(7).Counted(site).Counted(line);
    b.F32(1.5f).F32(-2.25f).F32(3.0f).F64(0.5).F64(25.125).F32(4.5f).I32(8).F32(9.5f).I32(10).I32(11);
    b.F64(12.5).F64(13.5).F64(14.5).F64(15.5).I32(16).I32(17).I32(18).I32(19);
    return b.Bytes();
}

// Leaves out the names, the id, m_wordG, m_valueH and the K, L and M words. The text form lacks
// those last five and has the id only from version 18.
void ExpectSameNumbers(const CSiteLabel& a, const CSiteLabel& b)
{
    EXPECT_EQ(a.m_x, b.m_x);
    EXPECT_EQ(a.m_y, b.m_y);
    EXPECT_EQ(a.m_valueA, b.m_valueA);
    EXPECT_EQ(a.m_valueB, b.m_valueB);
    EXPECT_EQ(a.m_valueC, b.m_valueC);
    EXPECT_EQ(a.m_valueD, b.m_valueD);
    EXPECT_EQ(a.m_cellI, b.m_cellI);
    EXPECT_EQ(a.m_cellJ, b.m_cellJ);
    EXPECT_EQ(a.m_layerCount, b.m_layerCount);
    EXPECT_EQ(a.m_valueE, b.m_valueE);
    EXPECT_EQ(a.m_valueF, b.m_valueF);
    EXPECT_EQ(a.m_minimumReliableDepth, b.m_minimumReliableDepth);
    EXPECT_EQ(a.m_maximumReliableDepth, b.m_maximumReliableDepth);
}

// Returns the bytes undecoded, so line ends and the CP932 name can be compared exactly. The writer
// must be closed before the read.
std::string WriteAndLoad(const CSiteLabel& label, int version)
{
    std::string path = JoinPath(HomeFolder(), "label.txt");
    CTextWriter out(path);
    label.WriteText(out, version);
    EXPECT_TRUE(out.Close());
    return ReadBytes(path);
}

TEST(SiteLabel, InitSetsTheInitialValues)
{
    // Starts from a filled label, since a fresh one could hold the expected values without Init
    // doing anything.
    CSiteLabel label = Sample();
    label.Init();
    EXPECT_EQ(label.m_id, -1);
    EXPECT_EQ(label.m_siteName, "SiteName");
    EXPECT_EQ(label.m_lineName, "Name");
    EXPECT_EQ(label.m_minimumReliableDepth, -1.0);
    EXPECT_EQ(label.m_maximumReliableDepth, -1.0);
    EXPECT_EQ(label.m_valueD, -1.0f);
    EXPECT_EQ(label.m_valueH, -1.0f);
    EXPECT_EQ(label.m_valueE, 0.1);
    EXPECT_EQ(label.m_valueF, 20.0);
    EXPECT_EQ(label.m_x, 0.0f);
    EXPECT_EQ(label.m_layerCount, 0);
    EXPECT_EQ(label.m_wordM, 0);
}

TEST(SiteLabel, WriteRaw_MatchesTheRawLayout)
{
    CBinaryWriter out;
    Sample().WriteRaw(out);
    EXPECT_EQ(out.Bytes(), RawBytes(u"東サイト", u"L-1"));
}

TEST(SiteLabel, ReadRaw_TakesEveryFieldAndIgnoresTheVersion)
{
    std::string bytes = RawBytes(u"東サイト", u"L-1");
    bytes[0] = 3; // any record version reads the same
    // The four extra bytes must still be unread afterwards, which shows that the reader stops
    // exactly at the record's end.
    CBinaryReader in(bytes + "tail");
    CSiteLabel label;
    ASSERT_EQ(label.ReadRaw(in), 1);
    EXPECT_EQ(in.Remaining(), 4u);
    CSiteLabel expected = Sample();
    ExpectSameNumbers(label, expected);
    EXPECT_EQ(label.m_id, 7);
    EXPECT_EQ(label.m_siteName, "東サイト");
    EXPECT_EQ(label.m_lineName, "L-1");
    EXPECT_EQ(label.m_wordG, 8);
    EXPECT_EQ(label.m_valueH, 9.5f);
    EXPECT_EQ(label.m_wordK, 17);
    EXPECT_EQ(label.m_wordL, 18);
    EXPECT_EQ(label.m_wordM, 19);
}

TEST(SiteLabel, ReadRaw_KeepsTheFirst255CharactersOfALongName)
{
    std::u16string longName(300, u'a');
    for (size_t k = 0; k < longName.size(); ++k)
        longName[k] = static_cast<char16_t>(u'a' + k % 26);
    CBinaryReader in(RawBytes(longName, u"L"));
    CSiteLabel label;
    ASSERT_EQ(label.ReadRaw(in), 1);
    ASSERT_EQ(label.m_siteName.size(), 255u);
    // Character 250 is 'a' + 250 % 26 = 'a' + 16 = 'q', so the last five kept run from q to u.
    EXPECT_EQ(label.m_siteName.substr(250), "qrstu");
    // All 300 characters must be consumed though 255 are kept, or the numbers after the name would
    // be read from the wrong place.
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(label.m_wordM, 19);
}

TEST(SiteLabel, ReadRaw_DamagedRecordLeavesTheLabelAsItWas)
{
    const std::string good = RawBytes(u"S", u"L");
    // Tries each cut, from no bytes to one byte short. The label must keep its initial values even
    // when the cut comes after the names.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        CBinaryReader in(good.substr(0, cut));
        CSiteLabel label;
        EXPECT_EQ(label.ReadRaw(in), 0) << cut;
        EXPECT_EQ(label.m_siteName, "SiteName");
        EXPECT_EQ(label.m_id, -1);
        EXPECT_EQ(label.m_x, 0.0f);
    }
    // A negative count and one far beyond the data, written over the site name's count at byte 8.
    for (int32_t count : {-1, 1 << 30}) {
        std::string bad = good;
        std::memcpy(bad.data() + 8, &count, 4);
        CBinaryReader in(bad);
        CSiteLabel label;
        EXPECT_EQ(label.ReadRaw(in), 0) << count;
        EXPECT_EQ(label.m_siteName, "SiteName");
        EXPECT_EQ(label.m_id, -1);
    }
}

TEST(SiteLabel, WriteText_WritesTheRecordLineAndTheSiteNameLine)
{
    CSiteLabel label = Sample();
    label.m_lineName = "L-1\tcomment";
    // The line name is written only up to its tab, and version 17 puts no id in front of it.
    EXPECT_EQ(WriteAndLoad(label, 17),
              "1.500000 -2.250000 12.500000 13.500000 3.000000 4.500000 10 11 16 14.500000 15.500000 "
              "0.500000 25.125000 L-1\r\n" +
                  Utf8ToCp932("東サイト") + "\r\n");
}

TEST(SiteLabel, WriteText_FromVersion18WritesTheIdWhereTheReaderExpectsIt)
{
    std::string text = WriteAndLoad(Sample(), 18);
    EXPECT_NE(text.find(" 0.500000 25.125000 7 L-1\r\n"), std::string::npos) << text;
}

TEST(SiteLabel, TextRoundTrip_RestoresTheLabel)
{
    for (int version : {17, 18, 25}) {
        CSiteLabel written = Sample();
        written.m_siteName = "Site North";
        std::string path = JoinPath(HomeFolder(), "label.txt");
        CTextWriter out(path);
        written.WriteText(out, version);
        ASSERT_TRUE(out.Close());
        CLineReader in;
        ASSERT_TRUE(in.Open(path));
        CSiteLabel read;
        ASSERT_EQ(read.ReadText(in, version), 1) << version;
        ExpectSameNumbers(read, written);
        EXPECT_EQ(read.m_lineName, "L-1");
        EXPECT_EQ(read.m_siteName, "Site North\n"); // the name line keeps its line end
        EXPECT_EQ(read.m_id, version >= 18 ? 7 : -1);
    }
}

TEST(SiteLabel, ReadText_FollowsTheLayoutOfEachVersion)
{
    struct Case {
        int version;
        const char* text;
        float x, c, d;
        double a, minDepth;
        int cellI, layers, id;
        const char* lineName;
        const char* siteName;
    };
    // In the version 18 text each number equals its position: x, y, A, B, C, D, I, J, layer count,
    // E, F, the two depths, id. So C is 5 and the id 14. Version 17 lacks the id, 15 also E, F and
    // the depths, 13 the layer count, 12 A and B, 11 the cells. In 13, 12 and 11 the site name
    // shares the first line; 7 has none. Missing fields keep their initial values.
    const Case cases[] = {
        {18, "1 2 3 4 5 6 7 8 9 10 11 12 13 14 LN\nSN\n", 1, 5, 6, 3, 12, 7, 9, 14, "LN", "SN\n"},
        {17, "1 2 3 4 5 6 7 8 9 10 11 12 13 LN\nSN\n", 1, 5, 6, 3, 12, 7, 9, -1, "LN", "SN\n"},
        {15, "1 2 3 4 5 6 7 8 9 LN\nSN\n", 1, 5, 6, 3, -1, 7, 9, -1, "LN", "SN\n"},
        {13, "1 2 3 4 5 6 7 8 LN SN\nnext\n", 1, 5, 6, 3, -1, 7, 0, -1, "LN", "SN"},
        {12, "1 2 3 4 7 8 LN SN\n", 1, 3, 4, 0, -1, 7, 0, -1, "LN", "SN"},
        {11, "1 2 3 4 LN SN\n", 1, 3, 4, 0, -1, 0, 0, -1, "LN", "SN"},
        {7, "1 2 3 4 LN\n", 1, 3, 4, 0, -1, 0, 0, -1, "LN", "SiteName"},
    };
    for (const Case& c : cases) {
        CLineReader in;
        in.SetText(c.text);
        CSiteLabel label;
        EXPECT_EQ(label.ReadText(in, c.version), 1) << c.version;
        EXPECT_EQ(label.m_x, c.x) << c.version;
        EXPECT_EQ(label.m_valueC, c.c) << c.version;
        EXPECT_EQ(label.m_valueD, c.d) << c.version;
        EXPECT_EQ(label.m_valueA, c.a) << c.version;
        EXPECT_EQ(label.m_minimumReliableDepth, c.minDepth) << c.version;
        EXPECT_EQ(label.m_cellI, c.cellI) << c.version;
        EXPECT_EQ(label.m_layerCount, c.layers) << c.version;
        EXPECT_EQ(label.m_id, c.id) << c.version;
        EXPECT_EQ(label.m_lineName, c.lineName) << c.version;
        EXPECT_EQ(label.m_siteName, c.siteName) << c.version;
    }
}

TEST(SiteLabel, ReadText_ReportsTheEndOfTheText)
{
    CLineReader empty;
    empty.SetText("");
    CSiteLabel label;
    EXPECT_EQ(label.ReadText(empty, 17), 0);
    EXPECT_EQ(label.m_lineName, "Name");

    CLineReader noNameLine;
    noNameLine.SetText("1 2 3 4 5 6 7 8 9 10 11 12 13 LN\n");
    // Unlike the raw reader, this one keeps what it took from the first line although the call
    // returns 0.
    EXPECT_EQ(label.ReadText(noNameLine, 17), 0);
    EXPECT_EQ(label.m_lineName, "LN");
    EXPECT_EQ(label.m_siteName, "SiteName");
}

TEST(SiteLabel, ReadText_CutsLongNamesTo255Characters)
{
    std::string word(400, 'w');
    CLineReader in;
    in.SetText("1 2 3 4 5 6 7 8 9 10 11 12 13 " + word + "\n" + std::string(300, 's') + "\n");
    CSiteLabel label;
    ASSERT_EQ(label.ReadText(in, 17), 1);
    EXPECT_EQ(label.m_lineName, std::string(255, 'w'));
    // The cut at 255 falls before the line end, so none is kept here, unlike with a short site
    // name.
    EXPECT_EQ(label.m_siteName, std::string(255, 's'));
}

} // namespace
