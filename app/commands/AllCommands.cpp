#include "app/commands/AllCommands.h"

#include "app/commands/ModelBuildingCommands.h"
#include "app/commands/ModelEditingCommands.h"
#include "app/commands/ModelFileCommands.h"
#include "app/commands/SliceExportCommands.h"

std::vector<std::span<const CommandEntry>> CommandTables()
{
    return {
        // One line per theme, e.g. ModelFileCommands(),
        ModelFileCommands(),
        ModelBuildingCommands(),
        ModelEditingCommands(),
        SliceExportCommands(),
    };
}
