// Every command of the menu, toolbar and accelerators, the frame's own included: each theme's file
// gives a table of entries, one entry per command id, and the frame runs the entry of an id, asks
// its rule at idle time and makes its rows and buttons of the entry's kind.
#pragma once

#include "app/CommandIds.h"
#include "app/CommandTable.h"

#include <functional>
#include <span>
#include <utility>

class CVoxtraDoc;
class CVoxtraView;
struct CViewDisplayState;
class IMainFrame;

// What a command works on: the one document and the one view of the run, the view's display
// state, which the commands read and change there and nowhere else, and the frame for the
// commands whose work is the frame's (none in the tests of the other commands).
struct CommandContext {
    CommandContext(CVoxtraDoc& doc, CVoxtraView& view, IMainFrame* frame = nullptr);

    CVoxtraDoc& doc;
    CVoxtraView& view;
    CViewDisplayState& display;
    IMainFrame* frame = nullptr;
};

struct CommandState {
    bool enabled = true;
    bool checked = false;
};

// A plain command has at most an enable rule and never a tick; a check or radio command has a
// rule of both, which only a row or button of its kind can show.
struct CommandEntry {
    using Work = std::function<void(CommandContext&)>;
    using EnableRule = std::function<bool(const CommandContext&)>;
    using StateRule = std::function<CommandState(const CommandContext&)>;

    // A plain command.
    CommandEntry(int id, Work run, EnableRule enabled = {})
        : id(id), run(std::move(run)), enabled(std::move(enabled))
    {
    }
    // A check or radio command.
    CommandEntry(int id, Work run, ItemKind kind, StateRule state)
        : id(id), run(std::move(run)), kind(kind), state(std::move(state))
    {
    }

    int id = 0;
    // Empty: the command does nothing (it has no work in this program).
    Work run;
    // A plain command's rule; empty: always enabled.
    EnableRule enabled;
    ItemKind kind = ItemKind::Plain;
    // A check or radio command's rule of enable and tick.
    StateRule state;
};

// Every theme's table, in the order AllCommands.cpp lists them.
std::span<const CommandEntry> AllCommands();
const CommandEntry* FindCommand(int id);
// What the rows and buttons of the entry show: enabled and not ticked without a rule.
CommandState StateOf(const CommandEntry& entry, const CommandContext& context);
// The kind of command `id`'s rows and buttons; Plain for an id without an entry.
ItemKind ItemKindOf(int id);
