// Brannock's start-up: its data folder, the offer to install the packet-capture driver when an
// installer started the program ("INSTALLER_ZAV" on its command line), then the main dialog,
// whose end ends the program. The wx layer supplies RunMainDialog.
#pragma once

#include <string>
#include <vector>

class CQuellionManagerApp
{
public:
    virtual ~CQuellionManagerApp() = default;

    // Data folder, driver offer, main dialog. `arguments` are the program's, its name excluded.
    void InitInstance(const std::vector<std::string>& arguments);
    // Starts the configured installer (Brannock's profile "sNetworkDriverInstaller", else
    // "WinPcap_4_1_3.exe" beside the program) without waiting for it; a failure is not reported.
    static void LaunchNetworkDriverInstaller();

    // Folders where the packet-capture library is looked for (tests name their own).
    std::vector<std::string> m_libraryFolders = DefaultLibraryFolders();
    std::string m_dataFolder;

    static std::vector<std::string> DefaultLibraryFolders();

protected:
    virtual void RunMainDialog() {}
};

// The data folder of a program of the suite ("Brannock" gives BrannockDataFolder()), made with
// its parents when missing; empty when it cannot be made.
std::string GetDataFolderPath(const std::string& name);

// True when one of the folders holds the packet-capture library ("libpcap.so" or a versioned
// form of it).
bool PacketCaptureLibraryPresent(const std::vector<std::string>& folders);

inline constexpr const char* kInstallDriverQuestion = "Install network driver for Korvex?";
