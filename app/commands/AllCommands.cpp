#include "app/commands/AllCommands.h"

#include "app/commands/BoreholeLogCommands.h"
#include "app/commands/SectionImportCommands.h"
#include "app/commands/TopographyCommands.h"
#include "app/commands/TraveltimeCommands.h"

std::vector<std::span<const CommandEntry>> CommandTables()
{
    return {
        // One line per theme, e.g. ModelFileCommands(),
        TraveltimeCommands(),
        TopographyCommands(),
        BoreholeLogCommands(),
        SectionImportCommands(),
    };
}
