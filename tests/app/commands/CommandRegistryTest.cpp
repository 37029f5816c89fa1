#include "app/commands/CommandRegistry.h"

#include "app/CommandTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

std::set<int> RowAndButtonIds()
{
    std::set<int> ids;
    for (const MenuRow& row : MainMenu())
        if (row.id != 0)
            ids.insert(row.id);
    for (const ToolbarButton& button : MainToolbar())
        if (button.id != 0)
            ids.insert(button.id);
    return ids;
}

bool IsRecentFileRow(int id)
{
    return id >= ID_FILE_MRU_FILE1 && id < ID_FILE_MRU_FILE1 + kRecentFileRows;
}

} // namespace

// The frame runs and asks FindCommand's entry alone: an id with two entries would hide one of
// them, an id without any would be a row that does nothing while it stands enabled.
TEST(CommandRegistry, EveryBoundCommandHasExactlyOneEntry)
{
    std::map<int, int> entries;
    for (const CommandEntry& entry : AllCommands())
        ++entries[entry.id];
    for (const auto& [id, count] : entries)
        EXPECT_EQ(count, 1) << "command " << id;
    std::vector<int> bound = BoundCommandIds(MainMenu(), MainToolbar(), MainAccelerators());
    for (int row = 0; row < kRecentFileRows; ++row)
        bound.push_back(ID_FILE_MRU_FILE1 + row);
    for (int id : bound) {
        EXPECT_EQ(entries[id], 1) << "command " << id;
        const CommandEntry* entry = FindCommand(id);
        ASSERT_NE(entry, nullptr) << id;
        EXPECT_EQ(entry->id, id);
    }
}

TEST(CommandRegistry, EveryEntryHasARowButtonOrKey)
{
    const std::vector<int> bound = BoundCommandIds(MainMenu(), MainToolbar(), MainAccelerators());
    for (const CommandEntry& entry : AllCommands())
        EXPECT_TRUE(std::binary_search(bound.begin(), bound.end(), entry.id) || IsRecentFileRow(entry.id))
            << "command " << entry.id << " has neither a menu row, a button nor a key";
}

// A tick shows only on a check or radio item: a plain command's rule cannot give one, and a check
// or radio command has the rule that gives it.
TEST(CommandRegistry, OnlyCheckAndRadioCommandsHaveATickingRule)
{
    for (const CommandEntry& entry : AllCommands()) {
        const bool ticking = entry.kind != ItemKind::Plain;
        EXPECT_EQ(static_cast<bool>(entry.state), ticking) << "command " << entry.id;
        if (ticking) {
            EXPECT_FALSE(entry.enabled) << "command " << entry.id << " has two rules";
        }
    }
}

// Every row that runs nothing stands disabled: what has no work in this program says so.
TEST(CommandRegistry, AnEntryWithoutWorkStandsDisabled)
{
    int without = 0;
    for (const CommandEntry& entry : AllCommands()) {
        if (entry.run)
            continue;
        ++without;
        ASSERT_TRUE(entry.enabled) << "command " << entry.id;
    }
    EXPECT_GT(without, 0);
}

// The frame binds what the tables hold, not a range of ids: a command with the next free id is
// clickable as soon as its row is in the menu.
TEST(CommandRegistry, TheFrameBindsEveryRowButtonAndKeyAndANewCommandsRow)
{
    const std::vector<int> bound = BoundCommandIds(MainMenu(), MainToolbar(), MainAccelerators());
    const auto binds = [](const std::vector<int>& ids, int id) {
        return std::binary_search(ids.begin(), ids.end(), id);
    };
    for (int id : RowAndButtonIds())
        EXPECT_TRUE(binds(bound, id)) << id;
    for (const Accelerator& a : MainAccelerators())
        EXPECT_TRUE(binds(bound, a.id)) << a.id;
    EXPECT_FALSE(binds(bound, 0));

    // Past the program's own ids, below the toolkit's.
    int nextFree = 0;
    for (int id : RowAndButtonIds())
        if (id < ID_FILE_NEW)
            nextFree = std::max(nextFree, id + 1);
    ASSERT_LT(nextFree, ID_FILE_NEW);
    ASSERT_EQ(FindCommand(nextFree), nullptr);
    std::vector<MenuRow> menu(MainMenu().begin(), MainMenu().end());
    menu.push_back({"&File", nextFree, "Save current slice to a new format"});
    EXPECT_FALSE(binds(bound, nextFree));
    EXPECT_TRUE(binds(BoundCommandIds(menu, MainToolbar(), MainAccelerators()), nextFree));
}
