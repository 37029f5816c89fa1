// The values Brannock shares with the main program travel through the same helpers and forms:
// what one program writes, the other reads, and a password is never stored in clear text.
#include "foundation/helpers/Settings.h"
#include "interchange/database/GeophysicalDatabase.h"
#include "platform/AtomicFile.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(SharedValues, SignInValuesWrittenByTheCompanionAreReadByTheMainProgramsClient)
{
    ASSERT_TRUE(SetAppRegistryString("sDatabaseUsername", "ann"));
    ASSERT_TRUE(SetAppRegistryProtectedString("sDatabasePassword", "Zq81-secret"));
    CGeophysicalDatabase voxtra;
    EXPECT_EQ(voxtra.m_userName, "ann");
    EXPECT_EQ(voxtra.m_password, "Zq81-secret");

    // Neither the store nor its log holds the clear text.
    const std::string store = CSettingsStore::Instance().Path();
    size_t files = 0;
    for (const std::string& path : {store, store + "-wal", store + "-journal"}) {
        std::string bytes;
        if (!ReadWholeFile(path, bytes))
            continue;
        ++files;
        EXPECT_EQ(bytes.find("Zq81-secret"), std::string::npos) << path;
    }
    EXPECT_GE(files, 1u);
}

TEST(SharedValues, CompanionValuesHaveTheTableForms)
{
    ASSERT_TRUE(SetAppRegistryFloat("fontOptionalFactor", 2.5f));
    ASSERT_TRUE(SetAppRegistryInt("PRIMARY_DATABASE", 1));
    std::optional<CSettingValue> stored =
        CSettingsStore::Instance().GetValue("SOFTWARE\\Quellion Applications", "fontOptionalFactor");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, CSettingType::Text);
    EXPECT_EQ(stored->data, "2.500000");
    stored = CSettingsStore::Instance().GetValue("SOFTWARE\\Quellion Applications", "PRIMARY_DATABASE");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->data, "1");

    CSettingsStore::Instance().DeleteValue("SOFTWARE\\Quellion Applications", "PRIMARY_DATABASE");
    int primary = 5;
    EXPECT_EQ(GetAppRegistryInt("PRIMARY_DATABASE", primary), 0);
    EXPECT_EQ(primary, 0);
}
