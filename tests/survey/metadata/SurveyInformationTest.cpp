/*
 * Checks how a survey's free method text is matched to a row of the method table, and how the
 * survey record goes into and comes out of an archive. The lookup writes its result into the
 * survey's method index, and that index then selects the code that is given out and is the number
 * stored first in the record. The site tests run the same kind of lookup from the site's own text
 * and turn the row into a display name. The archive tests compare with bytes built by hand, so a
 * change of layout shows even if writer and reader change together.
 */
#include "survey/metadata/SurveyInformation.h"
#include "survey/metadata/SiteInformation.h"

#include "platform/Archive.h"
#include "support/ByteBuilder.h"

#include <gtest/gtest.h>

namespace
{

// The start value is the index the survey holds before the lookup. A text that matches no row must
// hand it back, so "xyz" with start 4 expects 4, while "REFRACTION_P" with start 5 expects 1.
struct MethodCase {
    const char* text;
    int language;
    int start;
    int expected;
};

TEST(SurveyInformation, FindMethodIndex_NamesTheRowOfTheCodeInTheText)
{
    const MethodCase cases[] = {
        {"RESISTIVITY3D", 0, 0, 6},
        {"REFRACTION_S", 0, 0, 2},
        {"REFRACTION_P", 0, 5, 1},
        {"SW1D", 0, 0, 5},
        {"SW3D", 0, 0, 7},
        {"VELOCITY_LOGGING", 0, 0, 8},
        {"GEOPHYSICAL_EXPLORATION", 0, 4, 0},
        {"xyz", 0, 4, 4},
        {"", 0, 3, 3},
        {"s_refraction", 0, 0, 2},
        {"resistivity", 0, 0, 3},
        {"surface_wave", 0, 0, 4},
        // The 3D codes contain the 2D ones; the longer, more specific code wins.
        {"resistivity_3d", 0, 0, 6},
        {"surface_wave_3d", 0, 0, 7},
        {"survey: resistivity_3d, line 2", 0, 0, 6},
        // Case-sensitive, plain substring.
        {"Resistivity3D", 0, 1, 1},
        {"line RESISTIVITY2D", 0, 0, 3},
        {"S波屈折法", 1, 0, 2},
        {"三次元電気探査", 1, 0, 6},
        {"三次元表面波探査もしくは微動アレイ探査", 1, 0, 7},
        {"二次元表面波探査", 1, 0, 4},
        // Language 1 looks for the Japanese names, not the lower codes; upper codes count always.
        {"s_refraction", 1, 7, 7},
        {"SW2D", 1, 0, 4},
        {"S波屈折法", 0, 5, 5},
    };
    for (const MethodCase& c : cases) {
        // A new survey for each row keeps the index found by one case from serving as the start
        // value of the next.
        CSurveyInformation survey(0);
        survey.m_methodText = c.text;
        survey.m_methodIndex = c.start;
        EXPECT_EQ(survey.FindMethodIndex(c.language), c.expected) << c.text << " language " << c.language;
        // The lookup both returns the row and stores it, and later calls such as
        // GetMethodUpperCode depend on the stored one.
        EXPECT_EQ(survey.m_methodIndex, c.expected) << c.text;
    }
}

TEST(SurveyInformation, EveryRowFindsItselfFromItsOwnCodes)
{
    const auto& table = CSurveyInformation::MethodTable();
    for (int row = 0; row < CSurveyInformation::kMethodCount; ++row) {
        // The fallback -1 is no row of the table, so a failed search cannot pass as row 0.
        EXPECT_EQ(CSurveyInformation::FindMethodRow(table[row].upperCode, 0, -1), row);
        // An empty code is contained in any text and so cannot identify a row. Rows without a
        // lower code are checked through their upper code alone.
        if (*table[row].lowerCode != '\0') {
            EXPECT_EQ(CSurveyInformation::FindMethodRow(table[row].lowerCode, 0, -1), row);
            EXPECT_EQ(CSurveyInformation::FindMethodRow(table[row].japaneseName, 1, -1), row);
        }
    }
}

TEST(SurveyInformation, MethodTableHoldsTheDatabaseCodes)
{
    // The position in this list is the row number, and Store writes that number into files. Moving
    // a row would change what stored surveys mean.
    const char* upper[] = {"GEOPHYSICAL_EXPLORATION", "REFRACTION_P", "REFRACTION_S",
                           "RESISTIVITY2D",           "SW2D",         "SW1D",
                           "RESISTIVITY3D",           "SW3D",         "VELOCITY_LOGGING"};
    CSurveyInformation survey(0);
    for (int row = 0; row < CSurveyInformation::kMethodCount; ++row) {
        survey.m_methodIndex = row;
        EXPECT_EQ(survey.GetMethodUpperCode(), upper[row]);
    }
    // Here -1 and 9 lie just outside the two ends of the valid range 0 to 8. An index from a
    // damaged file must give an empty code instead of reading past the table.
    for (int bad : {-1, 9, 1000000}) {
        survey.m_methodIndex = bad;
        EXPECT_EQ(survey.GetMethodUpperCode(), "") << bad;
    }
}

TEST(SurveyInformation, DefaultMethodFollowsTheLanguage)
{
    EXPECT_EQ(CSurveyInformation(0).m_methodText, "geophysical_exploration");
    // Language 2 shows that the Japanese default belongs to language 1 alone and other numbers get
    // the English text.
    EXPECT_EQ(CSurveyInformation(2).m_methodText, "geophysical_exploration");
    EXPECT_EQ(CSurveyInformation(1).m_methodText, "物理探査");
    EXPECT_EQ(CSurveyInformation(1).m_methodIndex, 0);
}

TEST(SiteInformation, GetSurveyMethodName_LooksTheTextUpInTheTable)
{
    // An empty text falls back to row 0 and gets its name. SW1D is different: its row is found but
    // the name to show is empty, so the result is empty too.
    struct {
        const char* text;
        int language;
        const char* expected;
    } cases[] = {
        {"", 0, "Geophysical exploration"},
        {"", 1, "物理探査"},
        {"RESISTIVITY3D", 0, "3D Resistivity method"},
        {"resistivity_3d", 0, "3D Resistivity method"},
        {"resistivity_3d", 1, "三次元電気探査"},
        {"s_refraction", 0, "S refraction"},
        // The lookup always reads the text as language 0.
        {"S波屈折法", 1, "物理探査"},
        {"SW1D", 0, ""},
    };
    for (const auto& c : cases) {
        CSiteInformation site;
        site.m_surveyMethodText = c.text;
        EXPECT_EQ(site.GetSurveyMethodName(c.language), c.expected) << c.text;
    }
}

TEST(SiteInformation, IsADatabaseSiteWithoutId)
{
    CSiteInformation site;
    EXPECT_EQ(site.GetType(), 3);
    EXPECT_EQ(site.GetName(), "Site name");
    EXPECT_EQ(site.m_databaseId, -1);
    // No real latitude or longitude can be -1000, so the value can stand for a position that is
    // not set. An elevation of 0 gives no such sign.
    EXPECT_EQ(site.m_latitude, -1000.0);
    EXPECT_EQ(site.m_longitude, -1000.0);
    EXPECT_EQ(site.m_elevation, 0.0f);
    CSiteInformation other;
    other.m_databaseId = 42;
    other.m_name = "other";
    site.CopyId(other);
    EXPECT_EQ(site.m_databaseId, 42);
    // CopyId takes over the database id alone, so the site keeps its own name beside the id 42.
    EXPECT_EQ(site.GetName(), "Site name");
}

CSurveyInformation SampleSurvey()
{
    // The texts differ from each other so that two swapped fields would show in the byte
    // comparison. The empty last text checks that an empty string still takes its place in the
    // record.
    CSurveyInformation survey(0);
    survey.m_methodIndex = 6;
    survey.m_methodText = "resistivity_3d";
    survey.m_acquisition.m_operator = "op";
    survey.m_acquisition.m_acquisitionDate = "2024/05/06";
    survey.m_acquisition.m_furtherText = "fx";
    survey.m_acquisition.m_method = "dipole";
    survey.m_acquisition.m_instrument = "R8";
    survey.m_analysis.m_analyst = "an";
    survey.m_analysis.m_method = "LSQ";
    survey.m_analysis.m_software = "Quellion";
    survey.m_analysis.m_furtherText = "";
    return survey;
}

TEST(SurveyInformation, ArchiveStore_RecordsAbsolutePositionsOfAcquisitionAndAnalysis)
{
    CBinaryWriter out;
    out.WriteBytes("0123456789", 10); // the record does not start at the beginning of the file
    CArchive ar(out);
    std::array<int32_t, 20> index{};
    SampleSurvey().Store(ar, index);

    CByteBuilder expected;
    expected.Append("0123456789").I32(6).Archived(u"resistivity_3d");
    // Positions count from the start of the stream: 10 bytes of prefix, 4 for the method index,
    // then the archived method text. A position relative to the record would be 10 too small.
    size_t acquisition = expected.Size();
    expected.Archived(u"op").Archived(u"2024/05/06").Archived(u"fx").Archived(u"dipole").Archived(u"R8");
    size_t analysis = expected.Size();
    expected.Archived(u"an").Archived(u"LSQ").Archived(u"Quellion").Archived(u"");
    EXPECT_EQ(out.Bytes(), expected.Bytes());
    EXPECT_EQ(index[1], static_cast<int32_t>(acquisition));
    EXPECT_EQ(index[2], static_cast<int32_t>(analysis));
    for (size_t k = 0; k < index.size(); ++k) {
        // Store may fill slots 1 and 2 only; the others keep the zeros they started with.
        if (k != 1 && k != 2) {
            EXPECT_EQ(index[k], 0) << k;
        }
    }
}

TEST(SurveyInformation, ArchiveLoad_Version30HasNoFurtherAcquisitionText)
{
    CByteBuilder bytes;
    bytes.I32(2).Archived(u"s_refraction");
    // Four acquisition strings instead of five: the further text between date and method is
    // absent. A loader that still read five would take "m" as further text, "i" as method and the
    // analyst "an" as instrument, and everything after that would shift.
    bytes.Archived(u"op").Archived(u"2001/02/03").Archived(u"m").Archived(u"i");
    bytes.Archived(u"an").Archived(u"am").Archived(u"sw").Archived(u"ft");
    CBinaryReader in(bytes.Bytes());
    CArchive ar(in);
    CSurveyInformation survey(0);
    // Set beforehand to show that loading version 30 leaves the field alone and does not clear it.
    survey.m_acquisition.m_furtherText = "kept";
    survey.Load(ar, 30);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(survey.m_methodIndex, 2);
    EXPECT_EQ(survey.m_methodText, "s_refraction");
    EXPECT_EQ(survey.m_acquisition.m_operator, "op");
    EXPECT_EQ(survey.m_acquisition.m_acquisitionDate, "2001/02/03");
    EXPECT_EQ(survey.m_acquisition.m_furtherText, "kept");
    EXPECT_EQ(survey.m_acquisition.m_method, "m");
    EXPECT_EQ(survey.m_acquisition.m_instrument, "i");
    EXPECT_EQ(survey.m_analysis.m_analyst, "an");
    EXPECT_EQ(survey.m_analysis.m_furtherText, "ft");
}

} // namespace
