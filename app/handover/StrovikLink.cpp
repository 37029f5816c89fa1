/*
 * Hands a section over by writing the file's path to the shared block, having the caller's fill
 * step write the file, and starting the plotting program. Path, block and fill are settled in that
 * order, and a failure in one of them ends the hand-over before a start is tried. Only a failed
 * start is retried, first with the install places and then with the place the user gives. The
 * folder and program path belong to the caller and are changed in place.
 */
#include "app/handover/StrovikLink.h"

#include "app/handover/StrovikBlock.h"
#include "platform/Paths.h"
#include "platform/ProcessLauncher.h"
#include "platform/SharedMemory.h"
#include "platform/UserInteraction.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include <unistd.h>

namespace
{

std::string Lower(std::string text)
{
    // The unsigned parameter matters: tolower is undefined for the negative values a plain char
    // can give for non-ASCII bytes.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

std::string ToLocalProgramPath(const std::string& path)
{
    std::string slashed = path;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    // The prefix is matched on the lowered copy but cut from the slashed one, so the rest keeps
    // its case: "C:\PROGRAM FILES\Abc\Run.exe" becomes "/opt/Abc/Run.exe".
    const std::string lower = Lower(slashed);
    for (const std::string prefix : {"c:/program files (x86)/", "c:/program files/"})
        if (lower.starts_with(prefix))
            return "/opt/" + slashed.substr(prefix.size());
    return path;
}

const std::array<std::string, 4>& StrovikFallbackPaths()
{
    static const std::array<std::string, 4> paths{
        ToLocalProgramPath("c:\\Program Files (x86)\\Quellion\\Strovik.exe"),
        ToLocalProgramPath("c:\\Program Files\\Lumbarest\\Strovik.exe"),
        ToLocalProgramPath("c:\\Program Files\\Quellion\\Strovik.exe"),
        ToLocalProgramPath("c:\\Program Files (x86)\\Lumbarest\\Strovik.exe"),
    };
    return paths;
}

std::string StrovikInstallFolder()
{
    std::string first;
    for (const std::string& program : StrovikFallbackPaths()) {
        const std::string folder = program.substr(0, FindLastSeparator(program));
        if (first.empty())
            first = folder;
        std::error_code ec;
        // The error code form makes an unreadable folder count as absent instead of throwing.
        if (std::filesystem::is_directory(folder, ec))
            return folder;
    }
    return first;
}

bool IsStartableProgram(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

const std::vector<std::string>& StrovikArguments()
{
    static const std::vector<std::string> arguments{"-0", "-100", "-20", "-10", "-1", "-10", "-0"};
    return arguments;
}

std::string DefaultDataFolder()
{
    return JoinPath(HomeFolder(), "Data");
}

bool HandOverToStrovik(CStrovikHandOver& link, const StrovikFillStep& fill)
{
    if (link.currentFolder.empty())
        link.currentFolder = DefaultDataFolder();
    EnsureFolder(link.currentFolder);
    const std::string path = JoinPath(link.currentFolder, kStrovikFlatFileName);
    // The program finds the file only through the block, so a path the block cannot hold is
    // refused before anything is written.
    if (!StrovikBlockPathFits(path)) {
        UI().Message("The path of the data folder is too long to hand over to Strovik:\n" + path);
        return false;
    }
    std::string problem;
    if (!EnsureStrovikBlock(link.block, link.blockName.empty() ? kStrovikBlockName : link.blockName,
                            &problem) ||
        !WriteStrovikBlock(link.block, link.documentValue, path, &problem)) {
        UI().Message("The hand-over block for Strovik cannot be written (" + problem +
                     "); Strovik was not started.");
        return false;
    }

    for (;;) {
        // The fill runs again on each round, so the file is rewritten after the user has located
        // the program.
        if (!fill(path))
            return false;
        // Converted on each round, because locate may have put a new path in Windows form into
        // programPath.
        const std::string configured = ToLocalProgramPath(link.programPath);
        if (link.launcher.Start(configured, StrovikArguments())) {
            link.programPath = configured;
            return true;
        }
        for (const std::string& fallback : StrovikFallbackPaths()) {
            // Set before the try, so the path that starts is the one the document keeps.
            link.programPath = fallback;
            if (link.launcher.Start(fallback, StrovikArguments()))
                return true;
        }
        UI().Message("Can not launch Strovik. Please set the location of Strovik.exe");
        if (!link.locate || link.locate() != 1)
            return false;
    }
}
