/*
 * Works out the start-up folder, geometry mode and window rectangle from settings and arguments.
 * Each has a fallback, so start-up goes on without stored values.
 */
#include "app/StartUp.h"

#include "foundation/helpers/Settings.h"
#include "platform/Paths.h"

#include <algorithm>

int g_geometryMode = 0;

std::string DetermineCurrentFolder()
{
    std::string folder;
    // The sources are tried in order, and an empty result passes on to the next.
    GetAppRegistryString("CurrentFolderPath", folder);
    if (folder.empty())
        folder = GetProfileString("General", "CurrentFolderPath", "");
    if (folder.empty())
        folder = JoinPath(HomeFolder(), "Data");
    return folder;
}

int GeometryModeFromArguments(const std::vector<std::string>& arguments, int current)
{
    if (arguments.empty())
        return 0;
    if (arguments.size() < 2)
        return current;
    const std::string& second = arguments[1];
    // The grid test comes first, so an argument containing both words gives 3.
    if (second.find("GEOMETRY_3D_GRID") != std::string::npos)
        return 3;
    if (second.find("GEOMETRY_3D_RANDOM") != std::string::npos)
        return 2;
    return current;
}

WindowRect ClampWindowRect(WindowRect rect)
{
    // A stored x of -50 becomes 0 and a width of 300 becomes 768.
    rect.x = std::clamp(rect.x, 0, 200);
    rect.y = std::clamp(rect.y, 0, 200);
    rect.width = std::clamp(rect.width, 768, 2000);
    rect.height = std::clamp(rect.height, 537, 2000);
    return rect;
}

WindowRect ReadWindowRect()
{
    WindowRect rect;
    // The defaults apply to missing entries; the clamp then covers stored values out of range.
    rect.x = GetProfileInt("general", "WindowX", 0);
    rect.y = GetProfileInt("general", "WindowY", 0);
    rect.width = GetProfileInt("general", "WindowW", 810);
    rect.height = GetProfileInt("general", "WindowH", 580);
    return ClampWindowRect(rect);
}
