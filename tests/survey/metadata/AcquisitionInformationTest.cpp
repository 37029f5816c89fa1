/*
 * Checks where acquisition and analysis records take their starting texts from: the language given
 * to the constructor while the settings store is empty, and the stored texts once SaveDefaults has
 * run. FreshProfile gives each test its own store, so a save in one test can't change the defaults
 * another sees. The stored values are read when a record is built, so a test has to save first and
 * construct afterwards.
 */
#include "survey/metadata/AcquisitionInformation.h"
#include "survey/metadata/AnalysisInformation.h"

#include "FreshProfile.h"

#include <ctime>

namespace
{

using AcquisitionInformation = FreshProfile;
using AnalysisInformation = FreshProfile;

// Gives the local date in the ten-character form the records use, such as 2020/01/02.
std::string Today()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y/%m/%d", &local);
    return text;
}

TEST_F(AcquisitionInformation, DefaultsFollowTheLanguage)
{
    struct {
        int language;
        const char *op, *method, *instrument;
    } cases[] = {
        {0, "Operator", "Method", "Instrument"},
        {2, "Operator", "Method", "Instrument"},
        {1, "測定者名", "測定方法", "測定器"},
    };
    // Nothing is saved between the cases, so the store stays empty and the Japanese case, which
    // comes last, still gets its own texts.
    for (const auto& c : cases) {
        CAcquisitionInformation record(c.language);
        EXPECT_EQ(record.m_operator, c.op) << c.language;
        EXPECT_EQ(record.m_method, c.method) << c.language;
        EXPECT_EQ(record.m_instrument, c.instrument) << c.language;
        EXPECT_EQ(record.m_furtherText, "");
        EXPECT_EQ(record.m_acquisitionDate.size(), 10u);
    }
}

TEST_F(AcquisitionInformation, SavedValuesWinExceptTheDate)
{
    CAcquisitionInformation saved(0);
    saved.m_operator = "Sato";
    saved.m_acquisitionDate = "1999/12/31";
    saved.m_method = "refraction";
    saved.m_instrument = "geophone";
    saved.SaveDefaults();
    EXPECT_EQ(Text("Acquisition_sOperator"), "Sato");
    EXPECT_EQ(Text("Acquisition_sAcquisitionDate"), "1999/12/31");
    EXPECT_EQ(Text("Acquisition_sMethod"), "refraction");
    EXPECT_EQ(Text("Acquisition_sInstrument"), "geophone");

    // Language 1 has Japanese defaults, so the English values below can only come from the store.
    // The date was stored as well, yet a new record takes the current day.
    CAcquisitionInformation record(1);
    EXPECT_EQ(record.m_operator, "Sato");
    EXPECT_EQ(record.m_method, "refraction");
    EXPECT_EQ(record.m_instrument, "geophone");
    std::string before = Today();
    EXPECT_TRUE(record.m_acquisitionDate == before || record.m_acquisitionDate == Today())
        << record.m_acquisitionDate;
}

TEST_F(AnalysisInformation, DefaultsFollowTheLanguageAndSavedValuesWin)
{
    CAnalysisInformation english(0);
    EXPECT_EQ(english.m_analyst, "Analyst");
    EXPECT_EQ(english.m_method, "Non-linear least square method");
    EXPECT_EQ(english.m_software, "Quellion");
    CAnalysisInformation japanese(1);
    EXPECT_EQ(japanese.m_analyst, "解析者名");
    EXPECT_EQ(japanese.m_method, "非線形最小二乗法");
    EXPECT_EQ(japanese.m_software, "Quellion");

    japanese.m_software = "Other";
    japanese.m_furtherText = "not a default";
    japanese.SaveDefaults();
    EXPECT_EQ(Text("Analysis_sAnalyst"), "解析者名");
    EXPECT_EQ(Text("Analysis_sMethod"), "非線形最小二乗法");
    EXPECT_EQ(Text("Analysis_sSoftware"), "Other");
    // SaveDefaults also wrote the analyst text nobody had edited, so a record built for language 0
    // now starts with the Japanese one.
    CAnalysisInformation record(0);
    EXPECT_EQ(record.m_analyst, "解析者名");
    EXPECT_EQ(record.m_software, "Other");
    EXPECT_EQ(record.m_furtherText, "");
}

} // namespace
