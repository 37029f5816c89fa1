// Every test program runs with its own settings and data folders, so no test reads or
// writes the user's real settings.
#include "platform/SettingsStore.h"
#include "support/ProcessStateReset.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>

namespace
{

// Before each test: an empty working folder as the current folder, an empty settings store at the
// usual place, and the registered resets, so that no test sees what an earlier one left.
class CFreshProcessState : public ::testing::EmptyTestEventListener
{
public:
    explicit CFreshProcessState(std::filesystem::path working) : m_working(std::move(working)) {}

    void OnTestStart(const ::testing::TestInfo&) override
    {
        std::error_code ec;
        std::filesystem::current_path(m_working, ec);
        for (const auto& entry : std::filesystem::directory_iterator(m_working, ec))
            std::filesystem::remove_all(entry.path(), ec);
        CProcessStateReset::RunAll(); // first: a model going away may write its settings
        const std::string store = CSettingsStore::DefaultPath();
        CSettingsStore::Instance().Reopen(store);
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            std::filesystem::remove(store + suffix, ec);
    }

private:
    std::filesystem::path m_working;
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    std::string tmpl = (std::filesystem::temp_directory_path() / "quellion-test-XXXXXX").string();
    char* home = mkdtemp(tmpl.data());
    if (home == nullptr)
        return 2;
    setenv("QUELLION_HOME", home, 1);
    std::error_code made;
    // What the toolkit and its libraries keep for a user (recent files, caches, configuration,
    // sockets) goes to the test's folder too, never into the real home folder.
    const std::filesystem::path user = std::filesystem::path(home) / "user";
    const std::pair<const char*, std::filesystem::path> folders[] = {
        {"HOME", user},
        {"XDG_CONFIG_HOME", user / ".config"},
        {"XDG_DATA_HOME", user / ".local/share"},
        {"XDG_CACHE_HOME", user / ".cache"},
        {"XDG_RUNTIME_DIR", user / "runtime"},
    };
    for (const auto& [name, folder] : folders) {
        std::filesystem::create_directories(folder, made);
        setenv(name, folder.c_str(), 1);
    }
    std::filesystem::permissions(user / "runtime", std::filesystem::perms::owner_all, made);
    // Work that writes into the working folder (traces of an empty data folder, fixed output
    // names) lands here, never in the tree the program was started from.
    const std::filesystem::path working = std::filesystem::path(home) / "working";
    std::filesystem::create_directories(working, made);
    if (made || ::chdir(working.c_str()) != 0)
        return 2;
    // The store may have been opened during static initialisation under the old root.
    CSettingsStore::Instance().Reopen(CSettingsStore::DefaultPath());
    ::testing::UnitTest::GetInstance()->listeners().Append(new CFreshProcessState(working));
    int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return rc;
}
