// The idle-time update rules of the menu and toolbar commands as plain predicates over the
// program state: the wx frame asks RuleFor for every item it shows. A command without a rule is
// always enabled.
#pragma once

#include <optional>

class CGridModel;

// What the rules look at.
struct UpdateContext {
    const CGridModel* model = nullptr;
};

struct CommandState {
    bool enabled = true;
    bool checked = false;
};

// The state of command `id`, or nothing when the command has no rule (always enabled).
std::optional<CommandState> RuleFor(int id, const UpdateContext& context);

// Commands without a handler at all (Cut, Copy, Paste, Undo, the help commands): always disabled.
bool HasNoHandler(int id);
