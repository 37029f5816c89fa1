// Every test program runs with its own settings and data folders, so no test reads or
// writes the user's real settings.
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    std::string tmpl = (std::filesystem::temp_directory_path() / "quellion-test-XXXXXX").string();
    char* home = mkdtemp(tmpl.data());
    if (home == nullptr)
        return 2;
    setenv("QUELLION_HOME", home, 1);
    // The store may have been opened during static initialisation under the old root.
    CSettingsStore::Instance().Reopen(CSettingsStore::DefaultPath());
    int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return rc;
}
