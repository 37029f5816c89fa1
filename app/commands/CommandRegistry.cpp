/*
 * Joins the themes' tables into one list, looks entries up in it by id, and turns an entry's rule
 * into the state its rows and buttons show.
 */
#include "app/commands/CommandRegistry.h"

#include "app/VoxtraView.h"
#include "app/commands/AllCommands.h"

#include <vector>

CommandContext::CommandContext(CVoxtraDoc& doc, CVoxtraView& view, IMainFrame* frame)
    : doc(doc), view(view), display(view.Display()), frame(frame)
{
}

std::span<const CommandEntry> AllCommands()
{
    // Built on the first call and not changed afterwards, so the pointers FindCommand returns stay
    // valid during the run.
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

CommandState StateOf(const CommandEntry& entry, const CommandContext& context)
{
    // A state rule gives both values itself, and `enabled` is then not asked.
    if (entry.state)
        return entry.state(context);
    return CommandState{!entry.enabled || entry.enabled(context), false};
}

ItemKind ItemKindOf(int id)
{
    const CommandEntry* entry = FindCommand(id);
    return entry ? entry->kind : ItemKind::Plain;
}
