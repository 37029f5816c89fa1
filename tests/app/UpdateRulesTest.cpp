/*
 * Checks which commands the update rules enable, disable or leave alone. RuleFor answers with a
 * state, or with an empty optional where it has no rule, and for the two information commands the
 * state follows the grid size of the model in the context. The last case walks the main menu and
 * toolbar to show that no command there is left without a handler or a place on the not-built
 * list.
 */
#include "app/UpdateRules.h"

#include "app/CommandTable.h"
#include "app/commands/CommandRegistry.h"
#include "model/GridModel.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace
{

TEST(UpdateRules, GridPresentRuleNeedsColumnsAndRows)
{
    CGridModel model;
    // The context points at the model, so the sizes set in the loop below reach the rule without a
    // new context.
    UpdateContext context{&model};
    struct Case {
        int nx, ny;
        bool enabled;
    };
    const Case cases[] = {{0, 0, false}, {1, 0, false}, {0, 1, false}, {1, 1, true}, {40, 30, true}};
    for (const Case& c : cases) {
        model.NX = c.nx;
        model.NY = c.ny;
        for (int id : {ID_INVESTIGATION_INFORMATION, ID_DATA_ACQUISITION_INFORMATION}) {
            std::optional<CommandState> state = RuleFor(id, context);
            // Stops the test here if there is no rule, because the next lines dereference the
            // optional.
            ASSERT_TRUE(state) << id;
            EXPECT_EQ(state->enabled, c.enabled) << id << " " << c.nx << "x" << c.ny;
            EXPECT_FALSE(state->checked);
        }
    }
    // A context without a model must still yield a state, a disabled one, and not an empty
    // optional.
    EXPECT_FALSE(RuleFor(ID_INVESTIGATION_INFORMATION, UpdateContext{})->enabled); // no model yet
}

TEST(UpdateRules, CommandsWithoutHandlerAreDisabled)
{
    CGridModel model;
    // A 5 x 5 grid satisfies the grid rule, so a disabled state below cannot come from a missing
    // grid.
    model.NX = model.NY = 5;
    for (int id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_UNDO, ID_CONTEXT_HELP, ID_HELP}) {
        std::optional<CommandState> state = RuleFor(id, UpdateContext{&model});
        ASSERT_TRUE(state) << id;
        EXPECT_FALSE(state->enabled) << id;
    }
}

TEST(UpdateRules, FrameworkCommandsHaveNoRule)
{
    // No rule is not the same as disabled: the optional itself must be empty, even with no model
    // in the context.
    for (int id : std::initializer_list<int>{ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_PRINT,
                                             ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP, ID_APP_ABOUT,
                                             ID_APP_EXIT, ID_AXIS_CONFIGURATION})
        EXPECT_FALSE(RuleFor(id, UpdateContext{})) << id;
}

TEST(UpdateRules, EveryTableCommandHasItsWork)
{
    // What this build handles itself; everything else of menu 128 and toolbar 128 must be
    // disabled by the not-built list, or a click would do nothing with the item enabled.
    const int handled[] = {ID_FILE_NEW,
                           ID_FILE_OPEN,
                           ID_FILE_SAVE,
                           ID_FILE_PRINT,
                           ID_FILE_PRINT_PREVIEW,
                           ID_FILE_PRINT_SETUP,
                           ID_FILE_MRU_FILE1,
                           ID_APP_EXIT,
                           ID_APP_ABOUT,
                           ID_VIEW_TOOLBAR,
                           ID_VIEW_STATUS_BAR,
                           ID_AXIS_CONFIGURATION,
                           ID_INVESTIGATION_INFORMATION,
                           ID_DATA_ACQUISITION_INFORMATION};
    auto isHandled = [&](int id) {
        // A command table's entry handles its id too.
        if (FindCommand(id) != nullptr || HasNoHandler(id))
            return true;
        for (int h : handled)
            if (h == id)
                return true;
        return false;
    };
    for (const MenuRow& row : MainMenu()) {
        // An id of 0 names no command, so such a row needs no work behind it.
        if (row.id != 0) {
            EXPECT_TRUE(isHandled(row.id)) << row.id << " " << row.text;
        }
    }
    // Buttons are checked apart from the menu, so one whose id has no menu row is covered too.
    for (const ToolbarButton& button : MainToolbar()) {
        if (button.id != 0) {
            EXPECT_TRUE(isHandled(button.id)) << button.id << " " << button.command;
        }
    }
}

} // namespace
