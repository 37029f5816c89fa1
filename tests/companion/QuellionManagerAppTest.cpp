/*
 * Checks what the companion does at start-up, with the main dialog replaced by a counter and the
 * user's answers scripted. InitInstance gets the command-line arguments, and the tests look at the
 * data folder, at whether the driver question was asked, and at whether the installer ran. In each
 * case the main dialog must still open exactly once per call.
 */
#include "companion/QuellionManagerApp.h"

#include "companion/CompanionTestSupport.h"
#include "platform/Paths.h"
#include "support/ScriptedUserInteraction.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace
{

class CountingApp : public CQuellionManagerApp
{
public:
    int dialogs = 0;

protected:
    void RunMainDialog() override { ++dialogs; }
};

// Library folders with and without the packet-capture library, and an installer that leaves a
// mark when it runs.
class DriverOffer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ForgetProfile();
        std::string pattern = (std::filesystem::temp_directory_path() / "brannock-app-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in the buffer, so it needs the string's own
        // writable data.
        folder = mkdtemp(pattern.data());
        std::filesystem::create_directories(folder + "/without");
        std::filesystem::create_directories(folder + "/with");
        // The file is empty, so the library counts as present by its name in the folder, not by
        // being loadable.
        std::ofstream(folder + "/with/libpcap.so.0.8") << "";
        const std::string installer = folder + "/installer.sh";
        std::ofstream(installer) << "#!/bin/sh\ntouch '" << folder << "/installed'\n";
        chmod(installer.c_str(), 0700);
        WriteProfileStringValue("sNetworkDriverInstaller", installer);
    }
    void TearDown() override
    {
        ForgetProfile();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    bool Installed() const { return std::filesystem::exists(folder + "/installed"); }

    CScriptedUserInteraction ui;
    std::string folder;
};

} // namespace

TEST(QuellionManagerApp, DataFolderIsBrannocksAndIsMade)
{
    const std::string expected = BrannockDataFolder();
    std::error_code ec;
    // Removed first, so that finding the folder afterwards proves the call made it.
    std::filesystem::remove_all(expected, ec);
    EXPECT_EQ(GetDataFolderPath("Brannock"), expected);
    EXPECT_TRUE(std::filesystem::is_directory(expected));
    CountingApp app;
    app.InitInstance({});
    EXPECT_EQ(app.m_dataFolder, expected);
    EXPECT_EQ(app.dialogs, 1);
}

TEST_F(DriverOffer, AskedOnlyFromTheInstallerAndWithoutTheLibrary)
{
    // The marker may stand anywhere inside an argument, as in "--from=INSTALLER_ZAV_2", but its
    // case must match. The library's presence overrides it.
    const struct {
        std::vector<std::string> arguments;
        const char* libraries;
        bool asked;
    } cases[] = {
        {{"INSTALLER_ZAV"}, "without", true},
        {{"-x", "--from=INSTALLER_ZAV_2"}, "without", true},
        {{"INSTALLER_ZAV"}, "with", false},
        {{"installer_zav"}, "without", false},
        {{}, "without", false},
    };
    for (const auto& c : cases) {
        ui.Clear();
        ui.AnswerNext(IDNO);
        CountingApp app;
        app.m_libraryFolders = {folder + "/" + c.libraries};
        app.InitInstance(c.arguments);
        EXPECT_EQ(ui.Messages(),
                  c.asked ? std::vector<std::string>{kInstallDriverQuestion} : std::vector<std::string>{});
        EXPECT_EQ(app.dialogs, 1);
    }
    EXPECT_FALSE(Installed());
}

TEST_F(DriverOffer, YesStartsTheConfiguredInstallerWithoutWaiting)
{
    ui.AnswerNext(IDYES);
    CountingApp app;
    app.m_libraryFolders = {folder + "/without"};
    app.InitInstance({"INSTALLER_ZAV"});
    EXPECT_EQ(app.dialogs, 1);
    // The installer runs on its own, so its mark may appear after InitInstance has returned; hence
    // the polling.
    EXPECT_TRUE(WaitFor([this] { return Installed(); }));

    // A missing installer fails silently.
    WriteProfileStringValue("sNetworkDriverInstaller", folder + "/absent.sh");
    ui.AnswerNext(IDYES);
    app.InitInstance({"INSTALLER_ZAV"});
    // The record was not cleared: two messages are the two questions, with none about the failed
    // start.
    EXPECT_EQ(ui.Messages().size(), 2u);
    EXPECT_EQ(app.dialogs, 2);
}
