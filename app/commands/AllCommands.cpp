#include "app/commands/AllCommands.h"

#include "app/commands/DisplayCommands.h"
#include "app/commands/NavigationCommands.h"

std::vector<std::span<const CommandEntry>> CommandTables()
{
    return {
        // One line per theme, e.g. ModelFileCommands(),
        NavigationCommands(),
        DisplayCommands(),
    };
}
