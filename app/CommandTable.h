// The resources every command hangs on, as plain data: the main menu, the main toolbar, the
// accelerator table (resource 128 each) and the main frame's status-bar panes. The wx frame
// builds its menu bar, toolbar, accelerators and status bar from these tables and the kinds of the
// commands' entries.
#pragma once

#include "app/CommandIds.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// How a command's rows and buttons show its tick (its entry, app/commands/CommandRegistry.h, gives
// the kind): a plain item has none, a check item shows it, and radio items next to each other make
// a group of which exactly one is ever ticked. A choice that can stand with none of its items
// ticked is a set of check items.
enum class ItemKind : int { Plain, Check, Radio };

// One row of the main menu, in menu order. `path` is the chain of submenu titles joined by " > "
// ("&View > 3D > Animation"); id 0 is a separator line at that place of that submenu. A submenu
// stands in its parent where its first row comes.
struct MenuRow {
    std::string_view path;
    int id;
    std::string_view text;
};
std::span<const MenuRow> MainMenu();

// The main toolbar from left to right; id 0 is a separator. `name` is the short name that the
// toolbar-only commands, which have no menu text to lend, show as their tip.
struct ToolbarButton {
    int id;
    std::string_view command;
    std::string_view name = {};
};
std::span<const ToolbarButton> MainToolbar();

// The menu text of command `id` without mnemonics, shortcut and trailing blanks; empty for an id
// without a menu row.
std::string MenuCaption(int id);

// A button's tip and label: its command's menu text without mnemonics, shortcut and trailing
// blanks, or its own short name when no menu row has the command.
std::string ToolbarTip(const ToolbarButton& button);

// The main accelerator table.
enum class Key : int { Letter, Insert, Delete, Back, F1, F6 };
struct Accelerator {
    static constexpr int kCtrl = 1, kShift = 2, kAlt = 4;
    int modifiers;
    Key key;
    char letter; // for Key::Letter
    int id;
};
std::span<const Accelerator> MainAccelerators();

// The commands the frame binds: every id of these rows, buttons and accelerators, once each and
// in increasing order, so that a command is clickable as soon as it has its row or button.
std::vector<int> BoundCommandIds(std::span<const MenuRow> menu, std::span<const ToolbarButton> toolbar,
                                 std::span<const Accelerator> accelerators);

// Status-bar panes in order: id 0 is the separator pane of the menu prompts.
struct StatusPane {
    int id;
    std::string_view text;
};
std::span<const StatusPane> StatusPanes();

// The recent-file list's length, and the rows from ID_FILE_MRU_FILE1 on that the list may take.
inline constexpr int kRecentFiles = 4;
inline constexpr int kRecentFileRows = 16;
