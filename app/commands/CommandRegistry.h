// The commands of the menu, toolbar and accelerators that have their work built: each theme's file
// gives a table of entries, and the frame runs the entry of a command id and asks its update rule
// at idle time. The commands that have no work at all (UpdateRules.h) stand disabled.
#pragma once

#include "app/CommandIds.h"
#include "app/UpdateRules.h"

#include <functional>
#include <span>

class CVoxtraDoc;
class CVoxtraView;

// What a command works on: the one document and the one view of the run.
struct CommandContext {
    CVoxtraDoc& doc;
    CVoxtraView& view;
};

struct CommandEntry {
    int id = 0;
    std::function<void(CommandContext&)> run;
    // Empty: the command is always enabled and never ticked.
    std::function<CommandState(const CommandContext&)> update;
};

// Every theme's table, in the order AllCommands.cpp lists them; a later entry for an id that
// an earlier one has is never reached.
std::span<const CommandEntry> AllCommands();
const CommandEntry* FindCommand(int id);

// Runs the work of one command: memory running out on the way is the message kOutOfMemory, not an
// abort. Readers stage what they read and change the model only when it is complete, so the model
// and documents stay as they were. False when memory ran out.
bool RunCommandWork(const std::function<void()>& work);
inline constexpr const char* kOutOfMemory = "There is not enough memory to complete this command.";
