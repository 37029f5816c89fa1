// A scope in which the process's settings store is an empty one of its own: what a test reads
// from the profile is what it wrote, never what an earlier test left. The store the scope found
// is back when it ends.
#pragma once

#include "platform/Paths.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

class CFreshSettings
{
public:
    CFreshSettings() : m_previous(CSettingsStore::Instance().Path())
    {
        static std::atomic<int> made{0};
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "outside";
        m_folder = JoinPath(JoinPath(HomeFolder(), "fresh-settings"), name + "-" + std::to_string(made++));
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
        PreparePrivateFolder(m_folder, true);
        CSettingsStore::Instance().Reopen(JoinPath(m_folder, "settings.db"));
    }
    ~CFreshSettings()
    {
        CSettingsStore::Instance().Reopen(m_previous);
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    CFreshSettings(const CFreshSettings&) = delete;
    CFreshSettings& operator=(const CFreshSettings&) = delete;

private:
    std::string m_previous, m_folder;
};
