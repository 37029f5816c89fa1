#include "app/commands/AllCommands.h"

#include "app/commands/ViewCommands.h"

std::vector<std::span<const CommandEntry>> CommandTables()
{
    return {
        // One line per theme, e.g. ModelFileCommands(),
        ViewCommands(),
    };
}
