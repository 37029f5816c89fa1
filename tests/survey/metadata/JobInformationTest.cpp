/*
 * Takes a job record from its built-in defaults through SaveDefaults to a second record, which
 * must start with the saved values.
 */
#include "survey/metadata/JobInformation.h"

#include "FreshProfile.h"

namespace
{

using JobInformation = FreshProfile;

TEST_F(JobInformation, DefaultsThenSavedValues)
{
    CJobInformation record;
    EXPECT_EQ(record.m_year, 2019);
    EXPECT_EQ(record.m_number, 1);
    EXPECT_EQ(record.m_office, "");
    EXPECT_EQ(record.m_name, "");

    record.m_year = 2031;
    // A negative number has to survive storage: as an unsigned 32-bit value -4 is 4294967292 and
    // must come back as -4.
    record.m_number = -4;
    record.m_office = "Osaka";
    record.m_name = "Levee check";
    record.SaveDefaults();
    // Year and number are integer values, office and name texts.
    std::optional<CSettingValue> year = Store().GetValue(kGeneral, "Job_iYear");
    // Stops here when the value is absent, because the next lines dereference it.
    ASSERT_TRUE(year.has_value());
    EXPECT_EQ(year->type, CSettingType::Dword);
    EXPECT_EQ(year->dword, 2031u);
    EXPECT_EQ(Text("Job_sOffice"), "Osaka");
    EXPECT_EQ(Text("Job_sName"), "Levee check");

    CJobInformation next;
    EXPECT_EQ(next.m_year, 2031);
    EXPECT_EQ(next.m_number, -4);
    EXPECT_EQ(next.m_office, "Osaka");
    EXPECT_EQ(next.m_name, "Levee check");
}

} // namespace
