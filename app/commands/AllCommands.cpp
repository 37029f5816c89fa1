#include "app/commands/AllCommands.h"

#include "app/commands/CoordinateCommands.h"
#include "app/commands/PictureExportCommands.h"

std::vector<std::span<const CommandEntry>> CommandTables()
{
    return {
        // One line per theme, e.g. ModelFileCommands(),
        CoordinateCommands(),
        PictureExportCommands(),
    };
}
