/*
 * Gathers the command tables of the themes into one vector, in the order that AllCommands() keeps
 * when it joins them into its flat list.
 */
#include "app/commands/AllCommands.h"

#include "app/commands/BoreholeLogCommands.h"
#include "app/commands/CoordinateCommands.h"
#include "app/commands/DisplayCommands.h"
#include "app/commands/FrameCommands.h"
#include "app/commands/HandOverCommands.h"
#include "app/commands/ModelBuildingCommands.h"
#include "app/commands/ModelEditingCommands.h"
#include "app/commands/ModelFileCommands.h"
#include "app/commands/NavigationCommands.h"
#include "app/commands/PictureExportCommands.h"
#include "app/commands/SectionImportCommands.h"
#include "app/commands/SliceExportCommands.h"
#include "app/commands/TopographyCommands.h"
#include "app/commands/TraveltimeCommands.h"
#include "app/commands/ViewCommands.h"

std::vector<std::span<const CommandEntry>> CommandTables()
{
    // The spans own no entries, so each must view a table that outlives the call that gave it. The
    // order matters only if two tables hold the same id: FindCommand then takes the entry of the
    // earlier one.
    return {
        // One line per theme, e.g. ModelFileCommands(),
        FrameCommands(),         ModelFileCommands(),  ModelBuildingCommands(), ModelEditingCommands(),
        SliceExportCommands(),   TraveltimeCommands(), TopographyCommands(),    BoreholeLogCommands(),
        SectionImportCommands(), NavigationCommands(), DisplayCommands(),       CoordinateCommands(),
        PictureExportCommands(), ViewCommands(),       HandOverCommands(),
    };
}
