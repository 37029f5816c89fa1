#include "app/UpdateRules.h"

#include "app/CommandTable.h"
#include "app/VoxtraDoc.h"

#include <algorithm>

namespace
{

// One line per command; a command's work removes its line.
constexpr int kNotBuiltYet[] = {
    32908, // Upload a current 3D model to database
    32917, // Save current display image to a DXF file
    32828, // Save current plan view to a KML file
    32860, // Show current slice by Strovik
    32864, // Extract a 2D section from a file and show it by Strovik
    32884, // Set waypoints
    32885, // Show a section by Strovik
    32843, // 3D
    32851, // Cube
    32852, // Cross sections
    32854, // 2D cross sections (raw data)
    32857, // Topography (3D)
    32859, // Layer-boundary/bedrock-depth or -elevation
    32876, // Show axis number
    32879, // Transparent number
    32793, // Velocity model
    32794, // Topography
    32795, // Equi-depth map
    32840, // Bedrock depth or elevation
    32842, // AVS
    32797, // Show source and receiver
    32796, // Show geometry
    32811, // Show position
    32816, // Show grid line
    32824, // Show text
    32825, // Show line
    32839, // Show scale
    32871, // Show borehole
    32891, // Show site name
    32809, // Set up maximum distance
    32799, // Setup contour
    32817, // Open contour file
    32827, // Surface-wave method standard contour
    32815, // Scale
    32890, // Show reliability
    32805, // Show XY origin
    32874, // Set latitude and longitude at corners
    32818, // Copy to clipboard
    32894, // Save display image to a file
    32895, // Save 3D display images to a files
    32872, // m and m/sec
    32873, // ft and ft/sec
    32863, // Coordinate change
    32866, // Coordinate change (file)
    32775, // previous slice (one step)
    32776, // next slice (one step)
    32777, // previous slice (five steps)
    32778, // next slice (five steps)
    32779, // zoom in
    32780, // zoom out
    32844, // 3D horizontal angle up
    32845, // 3D horizontal angle down
    32846, // 3D vertical angle up
    32847, // 3D vertical angle down
    32781, // Z plane (horizontal slice)
    32782, // Y plane
    32783, // X plane
    32830, // flat cell colours
    32831, // colour bands
    32832, // colour bands with contour lines
    32833, // cell outlines on or off
};

// No help file belongs to the program, so the help commands are not offered.
constexpr int kNoHandler[] = {ID_EDIT_COPY, ID_EDIT_CUT,     ID_EDIT_PASTE, ID_EDIT_UNDO,
                              ID_HELP,      ID_CONTEXT_HELP, ID_HELP_INDEX, ID_DEFAULT_HELP};

bool Contains(std::span<const int> ids, int id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

std::span<const int> CommandsNotBuiltYet()
{
    return kNotBuiltYet;
}

bool IsNotBuiltYet(int id)
{
    return Contains(kNotBuiltYet, id);
}

bool HasNoHandler(int id)
{
    return Contains(kNoHandler, id);
}

std::optional<CommandState> RuleFor(int id, const UpdateContext& context)
{
    if (HasNoHandler(id) || IsNotBuiltYet(id))
        return CommandState{false, false};
    switch (id) {
    case ID_INVESTIGATION_INFORMATION:
    case ID_DATA_ACQUISITION_INFORMATION:
    case ID_SAVE_MD3:
    case 32874: // Set latitude and longitude at corners
    case 32888: // Shift topography
        return CommandState{OnUpdateGridPresent(context.model), false};
    default:
        return std::nullopt;
    }
}
