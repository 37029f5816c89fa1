// The resources every command hangs on, as plain data: menu 128, toolbar 128, accelerator table
// 128 and the main frame's status-bar panes. The wx frame builds its menu bar, toolbar,
// accelerators and status bar from these tables alone.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

// The framework's own command ids that the tables use.
enum FrameworkCommand : int {
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_CLOSE = 57602,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_DIRECT = 57608,
    ID_FILE_PRINT_PREVIEW = 57609,
    ID_FILE_MRU_FILE1 = 57616, // to 57631
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_UNDO = 57643,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_HELP_INDEX = 57667,
    ID_CONTEXT_HELP = 57669,
    ID_HELP = 57670,
    ID_DEFAULT_HELP = 57671,
    ID_NEXT_PANE = 57680,
    ID_PREV_PANE = 57681,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
};

// Commands of the program's own that the shell itself handles.
enum ProgramCommand : int {
    ID_SAVE_MD3 = 32771,
    ID_AXIS_CONFIGURATION = 32836,
    ID_INVESTIGATION_INFORMATION = 32909,
    ID_DATA_ACQUISITION_INFORMATION = 32911,
};

// How a row or button shows its update rule's tick: a plain item throws it away, a check item
// shows it, and radio items next to each other make a group of which exactly one is ever ticked.
// A choice that can stand with none of its items ticked is a set of check items.
enum class ItemKind : int { Plain, Check, Radio };

// One row of menu 128, in menu order. `path` is the chain of submenu titles joined by " > "
// ("&View > 3D > Animation"); id 0 is a separator line at that place of that submenu. A submenu
// stands in its parent where its first row comes.
struct MenuRow {
    std::string_view path;
    int id;
    std::string_view text;
    ItemKind kind = ItemKind::Plain;
};
std::span<const MenuRow> Menu128();

// Toolbar 128 from left to right; id 0 is a separator. `name` is the short name that the
// toolbar-only commands, which have no menu text to lend, show as their tip.
struct ToolbarButton {
    int id;
    std::string_view command;
    ItemKind kind = ItemKind::Plain;
    std::string_view name = {};
};
std::span<const ToolbarButton> Toolbar128();

// The menu text of command `id` without mnemonics, shortcut and trailing blanks; empty for an id
// without a menu row.
std::string MenuCaption(int id);

// A button's tip and label: its command's menu text without mnemonics, shortcut and trailing
// blanks, or its own short name when no menu row has the command.
std::string ToolbarTip(const ToolbarButton& button);

// The kind of command `id` wherever it stands (a command has one kind in the menu and the
// toolbar); Plain for an id of neither.
ItemKind ItemKindOf(int id);

// Accelerator table 128.
enum class Key : int { Letter, Insert, Delete, Back, F1, F6 };
struct Accelerator {
    static constexpr int kCtrl = 1, kShift = 2, kAlt = 4;
    int modifiers;
    Key key;
    char letter; // for Key::Letter
    int id;
};
std::span<const Accelerator> Accelerators128();

// Status-bar panes in order: id 0 is the separator pane of the menu prompts.
struct StatusPane {
    int id;
    std::string_view text;
};
std::span<const StatusPane> StatusPanes();

// The recent-file list's length.
inline constexpr int kRecentFiles = 4;
