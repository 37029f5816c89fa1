/*
 * Pins down the geological layer record and its boring variant, which adds a depth, in three
 * stored forms: raw binary, archive and text. One sample record and its hand-built bytes serve
 * both the writing and the reading tests, so a format change cannot hide behind a matching change
 * on the other side. Reading follows an all-or-nothing rule: on short or damaged input the record
 * keeps its earlier values, whether the failure is reported by a false result or by an exception.
 * Other tests cover the soil class taken from a symbol or a name, and the colour chosen from
 * stored settings or from that class.
 */
#include "survey/records/GeologicalDataInformation.h"
#include "survey/records/GeologicalDataInformationBoring.h"

#include "foundation/helpers/Settings.h"
#include "platform/Archive.h"
#include "platform/BinaryStream.h"
#include "platform/Encoding.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "support/ByteBuilder.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>

namespace
{

CGeologicalDataInformationBoring Sample()
{
    // Empty strings sit among filled ones, and some texts are Japanese so that the character
    // conversion is exercised. 12.5 and 7.25 are exact in binary, which allows plain equality
    // after each round trip.
    CGeologicalDataInformationBoring g;
    g.m_version = 3;
    g.m_value = 12.5f;
    g.m_color1 = {1, 2, 3};
    g.m_color2 = {4, 5, 6};
    g.m_text1 = "t1";
    g.m_text2 = "";
    g.m_text3 = "三";
    g.m_soilSymbol = "Sg";
    g.m_soilName = "砂礫";
    g.m_text4 = "four";
    for (int i = 0; i < 10; ++i)
        g.m_integers[i] = 100 + i;
    g.m_texts5To9 = {"five", "six", "", "eight", "九"};
    g.m_depth = 7.25f;
    return g;
}

void ExpectSameRecord(const CGeologicalDataInformationBoring& a, const CGeologicalDataInformationBoring& b)
{
    // Compares the integers and the later texts too, which neither Copy nor the text form carries
    // over, so it suits the binary and archive forms only. A new stored field must be added here
    // and in SampleBytes.
    EXPECT_EQ(a.m_version, b.m_version);
    EXPECT_EQ(a.m_value, b.m_value);
    EXPECT_EQ(a.m_color1, b.m_color1);
    EXPECT_EQ(a.m_color2, b.m_color2);
    EXPECT_EQ(a.m_text1, b.m_text1);
    EXPECT_EQ(a.m_text2, b.m_text2);
    EXPECT_EQ(a.m_text3, b.m_text3);
    EXPECT_EQ(a.m_soilSymbol, b.m_soilSymbol);
    EXPECT_EQ(a.m_soilName, b.m_soilName);
    EXPECT_EQ(a.m_text4, b.m_text4);
    EXPECT_EQ(a.m_integers, b.m_integers);
    EXPECT_EQ(a.m_texts5To9, b.m_texts5To9);
    EXPECT_EQ(a.m_depth, b.m_depth);
}

// The stored fields of Sample() by hand, strings in either form.
template <typename StringForm> std::string SampleBytes(StringForm string)
{
    CByteBuilder b;
    // These fixed fields take 4 + 4 + 24 = 32 bytes, so the count of the first text starts at
    // offset 32. The damage test relies on that offset.
    b.I32(3).F32(12.5f).I32(1).I32(2).I32(3).I32(4).I32(5).I32(6);
    for (std::u16string_view text : {u"t1", u"", u"三", u"Sg", u"砂礫", u"four"})
        string(b, text);
    for (int i = 0; i < 10; ++i)
        b.I32(100 + i);
    for (std::u16string_view text : {u"five", u"six", u"", u"eight", u"九"})
        string(b, text);
    // The depth comes last because the boring record is the layer record with one float added.
    // Cutting off the last 4 bytes gives the plain layer.
    b.F32(7.25f);
    return b.Bytes();
}

std::string CountedForm()
{
    // Only the way a string is written differs between the two forms; the order of fields and the
    // numbers are the same in both.
    return SampleBytes([](CByteBuilder& b, std::u16string_view t) { b.Counted(t); });
}

std::string ArchivedForm()
{
    return SampleBytes([](CByteBuilder& b, std::u16string_view t) { b.Archived(t); });
}

TEST(GeologicalDataInformation, NewRecordDefaults)
{
    const CGeologicalDataInformationBoring g;
    EXPECT_EQ(g.m_version, 1);
    EXPECT_EQ(g.m_value, 0.0f);
    EXPECT_EQ(g.m_color1, (std::array<int32_t, 3>{255, 255, 255}));
    EXPECT_EQ(g.m_color2, (std::array<int32_t, 3>{255, 255, 255}));
    EXPECT_EQ(g.m_integers, (std::array<int32_t, 10>{})); // written to files, so never left undefined
    EXPECT_EQ(g.m_depth, 0.0f);
}

TEST(GeologicalDataInformation, SoilCodeFromSymbol)
{
    // The first letter that stands for a class decides and unknown letters before it are skipped:
    // "XRS" passes over X and gives R, "GS" gives G. M counts as class C. Small letters do not
    // count, so "Xr" and "g" give nothing.
    const struct {
        const char* symbol;
        const char* code;
    } cases[] = {{"Sg", "S"}, {"GS", "G"},  {"Rk", "R"}, {"Mc", "C"}, {"AS", "S"}, {"Xr", ""},
                 {"As", ""},  {"", ""},     {"C", "C"},  {"O", "O"},  {"Lm", "L"}, {"B", "B"},
                 {"sR", "R"}, {"ＳS", "S"}, {"g", ""},   {"XRS", "R"}};
    for (const auto& c : cases)
        EXPECT_EQ(GetSoilCode(c.symbol), c.code) << c.symbol;
}

TEST(GeologicalDataInformation, SoilCodeFromJapaneseNameEnding)
{
    // The ending decides, not the first soil word: 礫混じり砂 ends in 砂 and gives S, while 砂礫 ends in 礫
    // and gives G. 砂岩 only begins with 砂 and has no class, and 土 needs a word before it that names
    // the kind of soil.
    const struct {
        const char* name;
        const char* code;
    } cases[] = {{"砂礫", "G"},       {"細砂", "S"},   {"礫混じり砂", "S"},    {"礫", "G"},
                 {"砂質シルト", "C"}, {"粘性土", "C"}, {"有機質土", "O"},      {"関東ローム", "L"},
                 {"盛土", "B"},       {"土", ""},      {"ロム", ""},           {"", ""},
                 {"sand", ""},        {"砂岩", ""},    {"シルト混じり礫", "G"}};
    for (const auto& c : cases)
        EXPECT_EQ(GetSoilCodeJapanese(c.name), c.code) << c.name;
}

TEST(GeologicalDataInformation, SetSoilColorPrefersAllThreeStoredValues)
{
    CGeologicalDataInformation g;
    g.m_soilSymbol = "Gc";
    // Set to a value of its own so that the last check can tell that only the first colour is
    // written.
    g.m_color2 = {9, 9, 9};
    SetAppRegistryInt("SOIL_COLOR_Gc_RED", 10);
    // A stored 0 is a real colour part. If it were taken as not set, this symbol would lose its
    // stored colour and fall back to that of its class.
    SetAppRegistryInt("SOIL_COLOR_Gc_GREEN", 0);
    SetAppRegistryInt("SOIL_COLOR_Gc_BLUE", 30);
    EXPECT_TRUE(g.SetSoilColor());
    EXPECT_EQ(g.m_color1, (std::array<int32_t, 3>{10, 0, 30}));
    EXPECT_EQ(g.m_color2, (std::array<int32_t, 3>{9, 9, 9}));
}

TEST(GeologicalDataInformation, SetSoilColorFallsBackToTheClassColour)
{
    SetAppRegistryInt("SOIL_COLOR_Sg_RED", 1);
    // Two parts out of three are not enough: Sg must get the full class colour 255, 255, 128 and
    // not a mix with the stored 1 and 2.
    SetAppRegistryInt("SOIL_COLOR_Sg_GREEN", 2); // no blue
    SetAppRegistryInt("SOIL_COLOR__RED", 5);     // an empty symbol's value names
    SetAppRegistryInt("SOIL_COLOR__GREEN", 6);
    // A false result means that no class colour applied, and the record is then painted grey 150.
    // Rk and Ol do have a class, R and O, but these classes have no colour of their own.
    const struct {
        const char* symbol;
        const char* name;
        std::array<int32_t, 3> colour;
        bool result;
    } cases[] = {
        {"Sg", "", {255, 255, 128}, true},      {"Gs", "", {255, 128, 0}, true},
        {"Mc", "", {128, 255, 255}, true},      {"Bk", "", {128, 64, 64}, true},
        {"Rk", "", {150, 150, 150}, false},     {"Ol", "", {150, 150, 150}, false},
        {"Xr", "砂", {150, 150, 150}, false}, // the symbol wins over the name
        {"", "砂礫", {255, 128, 0}, true},      {"", "細砂", {255, 255, 128}, true},
        {"", "ローム", {150, 150, 150}, false}, {"", "", {150, 150, 150}, false},
    };
    for (const auto& c : cases) {
        // A new record is white, 255 in all parts, so finding 150 proves that the grey was written
        // even though the call returned false.
        CGeologicalDataInformation g;
        g.m_soilSymbol = c.symbol;
        g.m_soilName = c.name;
        EXPECT_EQ(g.SetSoilColor(), c.result) << c.symbol << c.name;
        EXPECT_EQ(g.m_color1, c.colour) << c.symbol << c.name;
    }
}

// Symbols come from files; in a value name they stay plain text.
TEST(GeologicalDataInformation, SetSoilColorTakesAnySymbolAsPlainValueName)
{
    for (const char* symbol : {"../../etc", "S'; DROP TABLE x; --", "S\\sub\\key", "S%s%n"}) {
        const std::string prefix = std::string("SOIL_COLOR_") + symbol + "_";
        SetAppRegistryInt(prefix + "RED", 1);
        SetAppRegistryInt(prefix + "GREEN", 2);
        SetAppRegistryInt(prefix + "BLUE", 3);
        CGeologicalDataInformation g;
        g.m_soilSymbol = symbol;
        EXPECT_TRUE(g.SetSoilColor()) << symbol;
        // The result alone would not be enough here. The symbols that start with S would also
        // return true through their class, but with 255, 255, 128 instead of the stored 1, 2, 3.
        EXPECT_EQ(g.m_color1, (std::array<int32_t, 3>{1, 2, 3})) << symbol;
    }
}

TEST(GeologicalDataInformation, BinaryAndArchiveFormsPinTheBytes)
{
    const CGeologicalDataInformationBoring g = Sample();
    CBinaryWriter raw;
    g.WriteBinary(raw);
    EXPECT_EQ(raw.Bytes(), CountedForm());

    CBinaryWriter archived;
    CArchive archive(archived);
    g.Store(archive);
    // The bytes are read while the archive is still open, so Store has to pass them on without
    // waiting for a close.
    EXPECT_EQ(archived.Bytes(), ArchivedForm());

    // The layer record alone stops before the depth.
    CBinaryWriter layer;
    // Naming the class in the call selects the layer's own writer even where the method is
    // virtual; the cast alone would not do that.
    static_cast<const CGeologicalDataInformation&>(g).CGeologicalDataInformation::WriteBinary(layer);
    EXPECT_EQ(layer.Bytes(), CountedForm().substr(0, CountedForm().size() - 4));
}

TEST(GeologicalDataInformation, BinaryAndArchiveRoundTripKeepEveryField)
{
    const CGeologicalDataInformationBoring g = Sample();
    CGeologicalDataInformationBoring fromRaw;
    // Reads the hand-built bytes and not the output of the writer, so an error shared by both
    // sides cannot cancel itself out.
    CBinaryReader raw(CountedForm());
    ASSERT_TRUE(fromRaw.ReadBinary(raw));
    EXPECT_TRUE(raw.AtEnd());
    ExpectSameRecord(fromRaw, g);

    CGeologicalDataInformationBoring fromArchive;
    CBinaryReader data(ArchivedForm());
    CArchive archive(data);
    // Load has no result to check. Trouble is reported by an exception, unlike ReadBinary, which
    // returns false.
    fromArchive.Load(archive);
    EXPECT_TRUE(data.AtEnd());
    ExpectSameRecord(fromArchive, g);
}

TEST(GeologicalDataInformation, CopyLeavesVersionColourTwoIntegersAndLaterTexts)
{
    const CGeologicalDataInformationBoring source = Sample();
    // The target starts from defaults that differ from the sample, so each field left out shows:
    // the version stays 1 where the source has 3.
    CGeologicalDataInformationBoring target;
    target.Copy(source);
    EXPECT_EQ(target.m_value, source.m_value);
    EXPECT_EQ(target.m_color1, source.m_color1);
    EXPECT_EQ(target.m_text1, source.m_text1);
    EXPECT_EQ(target.m_text3, source.m_text3);
    EXPECT_EQ(target.m_text4, source.m_text4);
    EXPECT_EQ(target.m_soilSymbol, source.m_soilSymbol);
    EXPECT_EQ(target.m_soilName, source.m_soilName);
    EXPECT_EQ(target.m_depth, source.m_depth);
    EXPECT_EQ(target.m_version, 1);
    EXPECT_EQ(target.m_color2, (std::array<int32_t, 3>{255, 255, 255}));
    EXPECT_EQ(target.m_integers, (std::array<int32_t, 10>{}));
    EXPECT_EQ(target.m_texts5To9, (std::array<std::string, 5>{}));

    CGeologicalDataInformationBoring layerOnly;
    // The type of the argument picks the overload. Seen as a plain layer, the source gives no
    // depth, although the object behind the reference holds 7.25.
    layerOnly.Copy(static_cast<const CGeologicalDataInformation&>(source));
    EXPECT_EQ(layerOnly.m_soilName, source.m_soilName);
    EXPECT_EQ(layerOnly.m_depth, 0.0f);
}

TEST(GeologicalDataInformation, DamagedBinaryDataLeavesRecordAndPosition)
{
    const std::string good = CountedForm();
    std::string negativeCount = good;
    // Four 0xff bytes read as the signed count -1, which must be refused before it is used as a
    // length.
    negativeCount.replace(32, 4, std::string("\xff\xff\xff\xff", 4)); // text 1's count
    std::string hugeCount = good;
    // The explicit length 4 is needed because the literal begins with a zero byte. In
    // little-endian order the count is 0x40000000, or 1073741824, far more than the data holds.
    hugeCount.replace(32, 4, std::string("\x00\x00\x00\x40", 4));
    // The cuts leave no data at all, end inside the first colour, end among the texts and take one
    // byte from the depth. In the last case the whole layer part is readable and must still not
    // reach the record.
    const std::string cases[] = {good.substr(0, 0),  good.substr(0, 10),
                                 good.substr(0, 40), good.substr(0, good.size() - 1),
                                 negativeCount,      hugeCount};
    for (const std::string& bytes : cases) {
        CGeologicalDataInformationBoring g;
        g.m_soilName = "kept";
        // The record starts at offset 6, so a failed read has to return to the start of the record
        // and not to the start of the stream.
        CBinaryReader in("prefix" + bytes);
        in.Skip(6);
        EXPECT_FALSE(g.ReadBinary(in)) << bytes.size();
        EXPECT_EQ(in.Position(), 6u);
        EXPECT_EQ(g.m_soilName, "kept");
        EXPECT_EQ(g.m_version, 1);
        EXPECT_EQ(g.m_depth, 0.0f);
    }
}

TEST(GeologicalDataInformation, ArchiveEndingEarlyThrowsAndLeavesRecord)
{
    const std::string good = ArchivedForm();
    // With one byte missing, all fields before the depth can be read. The default version
    // afterwards shows that Load assigns nothing until the whole boring has arrived.
    for (size_t keep : {size_t(0), size_t(12), size_t(60), good.size() - 1}) {
        CGeologicalDataInformationBoring g;
        CBinaryReader in(good.substr(0, keep));
        CArchive archive(in);
        EXPECT_THROW(g.Load(archive), CArchiveException) << keep;
        EXPECT_EQ(g.m_version, 1);
        EXPECT_TRUE(g.m_text1.empty());
        EXPECT_EQ(g.m_depth, 0.0f);
    }
}

TEST(GeologicalDataInformation, TextFormWritesFiveLinesAndReadsBackWithTrailingBlank)
{
    const std::string path = JoinPath(HomeFolder(), "layer.txt");
    const CGeologicalDataInformationBoring g = Sample();
    {
        CTextWriter out(path);
        g.WriteText(out);
        // The file must be closed before it is read back, so that buffered text has reached the
        // disk and write errors show here.
        ASSERT_TRUE(out.Close());
    }
    // Japanese text is stored in code page 932, not in UTF-8. The first four lines end in a blank
    // before the line break, but the depth line does not.
    EXPECT_EQ(ReadBytes(path), "3 \r\n12.500000 \r\n1 2 3 4 5 6 \r\nt1,," + Utf8ToCp932("三") + ",Sg," +
                                   Utf8ToCp932("砂礫") + ",four \r\n7.250000\r\n");

    CLineReader in;
    ASSERT_TRUE(in.Open(path));
    CGeologicalDataInformationBoring back;
    ASSERT_TRUE(back.ReadText(in));
    EXPECT_EQ(back.m_version, 3);
    EXPECT_EQ(back.m_value, 12.5f);
    EXPECT_EQ(back.m_color1, g.m_color1);
    EXPECT_EQ(back.m_color2, g.m_color2);
    EXPECT_EQ(back.m_text1, "t1");
    EXPECT_EQ(back.m_text2, "");
    EXPECT_EQ(back.m_text3, "三");
    EXPECT_EQ(back.m_soilSymbol, "Sg");
    EXPECT_EQ(back.m_soilName, "砂礫");
    // The sixth field runs to the end of its line, so the blank that the writer puts before the
    // line break becomes part of it.
    EXPECT_EQ(back.m_text4, "four ");
    EXPECT_EQ(back.m_depth, 7.25f);
    // Not part of the text form.
    EXPECT_EQ(back.m_integers, (std::array<int32_t, 10>{}));
    EXPECT_EQ(back.m_texts5To9, (std::array<std::string, 5>{}));
    std::string rest;
    // Nothing may be left over: a boring takes exactly five lines, and a following record would
    // start right after them.
    EXPECT_FALSE(in.ReadLine(rest));
}

TEST(GeologicalDataInformation, TextLineFourKeepsSixBoundedFields)
{
    // Longer than the limit of 255 units, so both the third-last and the last field of a line can
    // be tested for the cut.
    const std::string long300(300, 'x');
    const struct {
        std::string line;
        std::string symbol, name, text4;
    } cases[] = {
        {"a,b,c,Sg,sand,t4,extra,more", "Sg", "sand", "t4,extra,more"}, // the sixth is the rest
        {"a,b,c,Sg", "Sg", "", ""},                                     // missing fields are empty
        {"a,b,c," + long300 + ",n," + long300, std::string(255, 'x'), "n", std::string(255, 'x')},
        {",,,,,", "", "", ""},
        {" a , b ,c, Sg ,n ,t ", " Sg ", "n ", "t "}, // blanks stay in their fields
    };
    for (const auto& c : cases) {
        CLineReader in;
        // The first three lines are valid and stay the same, so that only the fourth can cause a
        // difference.
        in.SetText("1\n0.5\n1 2 3 4 5 6\n" + c.line + "\n");
        CGeologicalDataInformation g;
        ASSERT_TRUE(g.ReadText(in)) << c.line;
        EXPECT_EQ(g.m_soilSymbol, c.symbol) << c.line;
        EXPECT_EQ(g.m_soilName, c.name) << c.line;
        EXPECT_EQ(g.m_text4, c.text4) << c.line;
    }
}

TEST(GeologicalDataInformation, TextFieldCutNeverSplitsASurrogatePair)
{
    // 254 units, then a character outside the BMP (two units) across the 255-unit limit.
    const std::string field = std::string(254, 'y') + "\xF0\x9F\x98\x80";
    CLineReader in;
    in.SetText("1\n0\n0 0 0 0 0 0\n" + field + ",b,c,d,e,f\n");
    CGeologicalDataInformation g;
    ASSERT_TRUE(g.ReadText(in));
    // Only 254 of the 255 units are used. Keeping unit 255 would leave half a pair, which is no
    // valid character.
    EXPECT_EQ(g.m_text1, std::string(254, 'y'));
}

TEST(GeologicalDataInformation, TextEndingEarlyLeavesRecord)
{
    // Each text stops one line later than the one before, and even the longest lacks the line of
    // texts. The version 2 is readable in three of them and must still not be kept.
    const char* texts[] = {"", "2\n", "2\n1.5\n", "2\n1.5\n1 2 3 4 5 6\n"};
    for (const char* text : texts) {
        CLineReader in;
        in.SetText(text);
        CGeologicalDataInformation g;
        EXPECT_FALSE(g.ReadText(in)) << text;
        EXPECT_EQ(g.m_version, 1);
        EXPECT_EQ(g.m_value, 0.0f);
    }
    // The boring form needs its depth line too.
    CLineReader in;
    // The layer part is complete here, so this fails only for the depth. The checks below show
    // that the texts already read are not kept either.
    in.SetText("2\n1.5\n1 2 3 4 5 6\na,b,c,d,e,f \n");
    CGeologicalDataInformationBoring boring;
    EXPECT_FALSE(boring.ReadText(in));
    EXPECT_EQ(boring.m_version, 1);
    EXPECT_TRUE(boring.m_text1.empty());
}

} // namespace
