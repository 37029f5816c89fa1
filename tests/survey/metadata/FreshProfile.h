// A test fixture whose tests each see an empty settings store of their own; afterwards the
// process's store is back at its usual place.
#pragma once

#include "platform/Paths.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

// The test files alias this class, and gtest reports the alias as the suite name, so a folder is
// called, for example, JobInformation.DefaultsThenSavedValues.
class FreshProfile : public ::testing::Test
{
protected:
    static constexpr const char* kGeneral = "Software\\Quellion Applications\\Strovik3D\\General";

    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = JoinPath(JoinPath(HomeFolder(), "metadata-profile"),
                            std::string(info->test_suite_name()) + "." + info->name());
        std::error_code ec;
        // What an earlier run left has to go before the store is pointed here; with ec a failed
        // removal does not throw.
        std::filesystem::remove_all(m_folder, ec);
        EnsureFolder(m_folder);
        Store().Reopen(JoinPath(m_folder, "settings.db"));
    }
    // Locals of a test body are destroyed before this runs, so saves made by their destructors
    // still reach the test's own store.
    void TearDown() override { Store().Reopen(CSettingsStore::DefaultPath()); }

    static CSettingsStore& Store() { return CSettingsStore::Instance(); }
    static void SetText(const std::string& name, const std::string& text)
    {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(Store().SetValue(kGeneral, name, CSettingValue::Text(text)));
    }
    static std::optional<std::string> Text(const std::string& name)
    {
        std::optional<CSettingValue> v = Store().GetValue(kGeneral, name);
        // Absent values and values of another type both give nullopt, so integers have to be read
        // with GetValue.
        if (!v || v->type != CSettingType::Text)
            return std::nullopt;
        return v->data;
    }

    std::string m_folder;
};
