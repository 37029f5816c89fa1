#include "app/commands/AllCommands.h"

std::vector<std::span<const CommandEntry>> CommandTables()
{
    return {
        // One line per theme, e.g. ModelFileCommands(),
    };
}
