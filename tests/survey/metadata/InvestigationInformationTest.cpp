/*
 * Checks how an investigation record and the settings store feed each other: a new record starts
 * with fixed placeholders, stored texts replace them one by one, and SaveDefaults writes the
 * fields back under their profile names. The store must be filled before the record is built,
 * since the constructor is what reads it.
 */
#include "survey/metadata/InvestigationInformation.h"

#include "FreshProfile.h"

namespace
{

using InvestigationInformation = FreshProfile;

TEST_F(InvestigationInformation, NewRecordWithoutProfileHasThePlaceholders)
{
    CInvestigationInformation record;
    EXPECT_EQ(record.m_project, "Project");
    EXPECT_EQ(record.m_investigationName, "InvestigationName");
    EXPECT_EQ(record.m_client, "Client");
    EXPECT_EQ(record.m_contractor, "Contractor");
    EXPECT_EQ(record.m_application, "Purpose");
    EXPECT_EQ(record.m_site, "Site");
}

TEST_F(InvestigationInformation, ProfileValuesWinAndAbsentOnesKeepTheDefaults)
{
    SetText("Investigation_sProject", "p1");
    // A stored empty text counts as a value and replaces "Contractor"; only an absent name, like
    // the investigation name here, keeps its placeholder.
    SetText("Investigation_sContractor", "");
    SetText("Investigation_sSite", "現場");
    CInvestigationInformation record;
    EXPECT_EQ(record.m_project, "p1");
    EXPECT_EQ(record.m_investigationName, "InvestigationName");
    EXPECT_EQ(record.m_contractor, "");
    EXPECT_EQ(record.m_site, "現場");
}

TEST_F(InvestigationInformation, SaveDefaultsWritesTheSixProfileValues)
{
    CInvestigationInformation record;
    record.m_project = "a";
    record.m_investigationName = "b";
    record.m_client = "c";
    record.m_contractor = "d";
    record.m_application = "e";
    record.m_site = "f";
    record.SaveDefaults();
    // A different letter in each field makes two swapped profile names show up. The names are the
    // stored format, so changing one would orphan values saved earlier.
    const std::pair<const char*, const char*> expected[] = {
        {"Investigation_sProject", "a"},     {"Investigation_sInvestigationName", "b"},
        {"Investigation_sClient", "c"},      {"Investigation_sContractor", "d"},
        {"Investigation_sApplication", "e"}, {"Investigation_sSite", "f"},
    };
    for (const auto& [name, text] : expected)
        EXPECT_EQ(Text(name), std::optional<std::string>(text)) << name;
}

} // namespace
