// The entries of a theme's command table as its tests reach them: by id in that table itself, not
// through the registry, so a theme's entry is tested even where an earlier table has its id.
#pragma once

#include "app/commands/CommandRegistry.h"

#include <span>
#include <stdexcept>
#include <string>

inline const CommandEntry& EntryOf(std::span<const CommandEntry> table, int id)
{
    for (const CommandEntry& entry : table)
        if (entry.id == id)
            return entry;
    throw std::runtime_error("no entry for command " + std::to_string(id));
}
