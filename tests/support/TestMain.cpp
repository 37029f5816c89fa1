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
    // Work that writes into the working folder (traces of an empty data folder, fixed output
    // names) lands here, never in the tree the program was started from.
    const std::filesystem::path working = std::filesystem::path(home) / "working";
    std::error_code made;
    std::filesystem::create_directories(working, made);
    if (made || ::chdir(working.c_str()) != 0)
        return 2;
    // The store may have been opened during static initialisation under the old root.
    CSettingsStore::Instance().Reopen(CSettingsStore::DefaultPath());
    int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return rc;
}
