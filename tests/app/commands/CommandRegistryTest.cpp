#include "app/commands/CommandRegistry.h"

#include "app/CommandTable.h"

#include <gtest/gtest.h>

#include <algorithm>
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

} // namespace

TEST(CommandRegistry, EveryCommandEntryHasAMenuRowOrToolbarButton)
{
    const std::set<int> shown = RowAndButtonIds();
    for (const CommandEntry& entry : AllCommands())
        EXPECT_TRUE(shown.count(entry.id))
            << "command " << entry.id << " has neither a menu row nor a button";
}

TEST(CommandRegistry, EveryRowAndButtonHasItsCommand)
{
    for (int id : RowAndButtonIds())
        EXPECT_TRUE(FindCommand(id) != nullptr || IsFrameCommand(id) || HasNoHandler(id))
            << "row or button " << id << " runs nothing";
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

    int nextFree = 0;
    for (int id : RowAndButtonIds())
        if (id < ID_FILE_NEW)
            nextFree = std::max(nextFree, id + 1);
    ASSERT_EQ(nextFree, ID_SAVE_DXF + 1);
    std::vector<MenuRow> menu(MainMenu().begin(), MainMenu().end());
    menu.push_back({"&File", nextFree, "Save current slice to a new format"});
    EXPECT_FALSE(binds(bound, nextFree));
    EXPECT_TRUE(binds(BoundCommandIds(menu, MainToolbar(), MainAccelerators()), nextFree));
}
