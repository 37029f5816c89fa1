/*
 * Prepares the program's data folder, offers the driver installer when it is needed, then hands
 * control to RunMainDialog. InitInstance sets the order: the folder first, the search for the
 * library next, the dialog last whatever was answered. An error while listing a library folder
 * ends that listing instead of throwing.
 */
#include "companion/QuellionManagerApp.h"

#include "companion/CompanionProfile.h"
#include "platform/Paths.h"
#include "platform/ProcessLauncher.h"
#include "platform/UserInteraction.h"

#include <filesystem>

namespace
{

std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

// The name is lowered before it is joined, so "Brannock" and "BRANNOCK" give the same folder on a
// case-sensitive file system.
std::string GetDataFolderPath(const std::string& name)
{
    // The programs' folders sit side by side, below the suite's own data folder.
    const std::filesystem::path suite = std::filesystem::path(BrannockDataFolder()).parent_path();
    if (!EnsureFolder(suite.string()))
        return {};
    const std::string folder = (suite / LowerAscii(name)).string();
    return EnsureFolder(folder) ? folder : std::string();
}

bool PacketCaptureLibraryPresent(const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders) {
        std::error_code ec;
        // A missing or unreadable folder sets ec, which ends this loop and lets the next folder be
        // tried.
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string file = it->path().filename().string();
            // The dot belongs to the prefix: "libpcap.so.1" counts, "libpcap.so-old" does not.
            if (file == "libpcap.so" || file.rfind("libpcap.so.", 0) == 0)
                return true;
        }
    }
    return false;
}

std::vector<std::string> CQuellionManagerApp::DefaultLibraryFolders()
{
    std::vector<std::string> folders = {"/usr/local/lib", "/usr/lib", "/usr/lib64", "/lib", "/lib64"};
    // Debian's multiarch folders, /usr/lib/x86_64-linux-gnu and the like.
    for (const char* base : {"/usr/lib", "/lib"}) {
        std::error_code ec;
        for (std::filesystem::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            // The suffix has 10 characters: "x86_64-linux-gnu" has 16, so the compare starts at 6.
            // The size test comes first to keep the subtraction from wrapping.
            if (name.size() > 10 && name.compare(name.size() - 10, 10, "-linux-gnu") == 0)
                folders.push_back(it->path().string());
        }
    }
    return folders;
}

void CQuellionManagerApp::InitInstance(const std::vector<std::string>& arguments)
{
    m_dataFolder = GetDataFolderPath("Brannock");
    bool fromInstaller = false;
    for (const std::string& argument : arguments)
        fromInstaller = fromInstaller || argument.find("INSTALLER_ZAV") != std::string::npos;
    // Tested left to right: the folders are searched only after an installer start, and the
    // question appears only when the library is missing.
    if (fromInstaller && !PacketCaptureLibraryPresent(m_libraryFolders) &&
        UI().MessageBox(kInstallDriverQuestion, {}, MessageButtons::YesNo, MessageIcon::Question) == IDYES)
        LaunchNetworkDriverInstaller();
    RunMainDialog();
}

void CQuellionManagerApp::LaunchNetworkDriverInstaller()
{
    std::string installer = JoinPath(ExecutableFolder(), "WinPcap_4_1_3.exe");
    // The default must be set before this call, since an absent entry leaves it as it is.
    GetProfileStringValue("sNetworkDriverInstaller", installer);
    CSpawnLauncher().Start(installer, {});
}
