#include "app/commands/CommandRegistry.h"

#include "app/commands/AllCommands.h"
#include "platform/UserInteraction.h"

#include <new>
#include <stdexcept>
#include <vector>

std::span<const CommandEntry> AllCommands()
{
    static const std::vector<CommandEntry> all = [] {
        std::vector<CommandEntry> entries;
        for (std::span<const CommandEntry> table : CommandTables())
            entries.insert(entries.end(), table.begin(), table.end());
        return entries;
    }();
    return all;
}

const CommandEntry* FindCommand(int id)
{
    for (const CommandEntry& entry : AllCommands())
        if (entry.id == id)
            return &entry;
    return nullptr;
}

bool RunCommandWork(const std::function<void()>& work)
{
    bool exhausted = false;
    try {
        work();
    } catch (const std::bad_alloc&) {
        exhausted = true;
    } catch (const std::length_error&) { // a size past what a container can hold
        exhausted = true;
    }
    if (exhausted)
        UI().Message(kOutOfMemory);
    return !exhausted;
}
