#include "app/UpdateRules.h"

#include "app/CommandTable.h"
#include "app/VoxtraDoc.h"

#include <algorithm>
#include <span>

namespace
{

// No help file belongs to the program, so the help commands are not offered.
constexpr int kNoHandler[] = {ID_EDIT_COPY, ID_EDIT_CUT,     ID_EDIT_PASTE, ID_EDIT_UNDO,
                              ID_HELP,      ID_CONTEXT_HELP, ID_HELP_INDEX, ID_DEFAULT_HELP};

bool Contains(std::span<const int> ids, int id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

bool HasNoHandler(int id)
{
    return Contains(kNoHandler, id);
}

std::optional<CommandState> RuleFor(int id, const UpdateContext& context)
{
    if (HasNoHandler(id))
        return CommandState{false, false};
    switch (id) {
    case ID_INVESTIGATION_INFORMATION:
    case ID_DATA_ACQUISITION_INFORMATION:
    case ID_SAVE_MD3:
    case ID_SET_CORNER_LAT_LONG: // Set latitude and longitude at corners
    case ID_SHIFT_TOPOGRAPHY:    // Shift topography
        return CommandState{OnUpdateGridPresent(context.model), false};
    default:
        return std::nullopt;
    }
}
