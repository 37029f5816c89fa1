#include "app/commands/FrameCommands.h"

#include "app/ProgramDocument.h"
#include "app/commands/CommandRegistry.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

class CRecordingFrame : public IMainFrame
{
public:
    void NewFile() override { calls.push_back("new"); }
    void OpenFile() override { calls.push_back("open"); }
    void SaveFile() override { calls.push_back("save"); }
    void Print() override { calls.push_back("print"); }
    void PrintPreview() override { calls.push_back("preview"); }
    void PrintSetup() override { calls.push_back("setup"); }
    void About() override { calls.push_back("about"); }
    void Exit() override { calls.push_back("exit"); }
    // Any bar other than Toolbar is answered with the status bar's flag.
    bool BarShown(Bar bar) const override { return bar == Bar::Toolbar ? toolbar : statusBar; }
    void ToggleBar(Bar bar) override { calls.push_back(bar == Bar::Toolbar ? "toolbar" : "status bar"); }
    size_t RecentFileCount() const override { return recentFiles; }
    void OpenRecentFile(size_t index) override { calls.push_back("recent " + std::to_string(index)); }
    void RepaintPicture() override { calls.push_back("repaint"); }

    std::vector<std::string> calls;
    // The two flags start out opposite, so a command that asked for the wrong bar would get a
    // different answer.
    bool toolbar = true, statusBar = false;
    size_t recentFiles = 0;
};

struct FrameCommandsTest : ::testing::Test {
    // Must stay declared before context, which takes its address: members are built in this order.
    CRecordingFrame frame;
    CommandContext context{ProgramDocument(), ProgramView(), &frame};

    const CommandEntry& Entry(int id)
    {
        const CommandEntry* entry = FindCommand(id);
        // Throwing suits a function that returns a reference, since ASSERT macros need a void
        // function; GoogleTest reports the exception as a failure of the test.
        if (entry == nullptr)
            throw std::runtime_error("no entry for " + std::to_string(id));
        return *entry;
    }
};

TEST_F(FrameCommandsTest, EachRunsItsWorkOnTheFrame)
{
    // Recent-file commands take consecutive ids, and the index passed to the frame is the distance
    // from the first: ID_FILE_MRU_FILE1 + 3 opens index 3.
    const std::pair<int, const char*> cases[] = {
        {ID_FILE_NEW, "new"},
        {ID_FILE_OPEN, "open"},
        {ID_FILE_SAVE, "save"},
        {ID_FILE_PRINT, "print"},
        {ID_FILE_PRINT_PREVIEW, "preview"},
        {ID_FILE_PRINT_SETUP, "setup"},
        {ID_APP_ABOUT, "about"},
        {ID_APP_EXIT, "exit"},
        {ID_VIEW_TOOLBAR, "toolbar"},
        {ID_VIEW_STATUS_BAR, "status bar"},
        {ID_FILE_MRU_FILE1, "recent 0"},
        {ID_FILE_MRU_FILE1 + 3, "recent 3"},
    };
    for (const auto& [id, call] : cases) {
        frame.calls.clear();
        Entry(id).run(context);
        // Comparing the whole list also catches a command that makes a second call on the frame.
        EXPECT_EQ(frame.calls, std::vector<std::string>{call}) << id;
        // Without a frame (as in the other commands' tests) nothing runs.
        CommandContext frameless{ProgramDocument(), ProgramView()};
        Entry(id).run(frameless);
    }
    // Bars and recent-file rows are left to the tests below, as their state depends on what the
    // frame reports; with recentFiles at 0 the rows would be disabled here.
    for (int id : std::initializer_list<int>{ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_PRINT,
                                             ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP, ID_APP_ABOUT,
                                             ID_APP_EXIT, ID_AXIS_CONFIGURATION})
        EXPECT_TRUE(StateOf(Entry(id), context).enabled) << id;
}

TEST_F(FrameCommandsTest, BarsTickAsTheFrameShowsThem)
{
    // One bar is shown while the other is hidden, and then the reverse, so neither a swapped query
    // nor a constant tick can pass.
    for (bool shown : {true, false}) {
        frame.toolbar = shown;
        frame.statusBar = !shown;
        const CommandState toolbar = StateOf(Entry(ID_VIEW_TOOLBAR), context);
        const CommandState status = StateOf(Entry(ID_VIEW_STATUS_BAR), context);
        EXPECT_TRUE(toolbar.enabled);
        EXPECT_TRUE(status.enabled);
        EXPECT_EQ(toolbar.checked, shown);
        EXPECT_EQ(status.checked, !shown);
    }
}

TEST_F(FrameCommandsTest, RecentFileRowsStandEnabledForTheFilesListed)
{
    for (size_t files : {size_t(0), size_t(1), size_t(4)}) {
        frame.recentFiles = files;
        // A row is enabled while its index is below the count: with 1 file, row 0 is enabled and
        // row 1 is not.
        for (int row = 0; row < kRecentFileRows; ++row)
            EXPECT_EQ(StateOf(Entry(ID_FILE_MRU_FILE1 + row), context).enabled,
                      static_cast<size_t>(row) < files)
                << files << " files, row " << row;
    }
}

TEST_F(FrameCommandsTest, MetadataDialogsNeedColumnsAndRows)
{
    CGridModel* kept = g_dataSetTable.pGridModel;
    CGridModel model;
    // The global now points at a local object, so it has to be reset before this function returns.
    g_dataSetTable.pGridModel = &model;
    struct Case {
        int nx, ny;
        bool enabled;
    };
    // Both counts must be above zero: 1 x 0 and 0 x 1 stay disabled, 1 x 1 is enough. The counts
    // are set without allocating cells.
    const Case cases[] = {{0, 0, false}, {1, 0, false}, {0, 1, false}, {1, 1, true}, {40, 30, true}};
    for (const Case& c : cases) {
        model.NX = c.nx;
        model.NY = c.ny;
        for (int id : {ID_INVESTIGATION_INFORMATION, ID_DATA_ACQUISITION_INFORMATION}) {
            const CommandState state = StateOf(Entry(id), context);
            EXPECT_EQ(state.enabled, c.enabled) << id << " " << c.nx << "x" << c.ny;
            EXPECT_FALSE(state.checked);
        }
    }
    g_dataSetTable.pGridModel = nullptr; // no model yet
    EXPECT_FALSE(StateOf(Entry(ID_INVESTIGATION_INFORMATION), context).enabled);
    g_dataSetTable.pGridModel = kept;
}

// No help file belongs to the program, it keeps no clipboard or undo of its own, and its window
// has one pane.
TEST_F(FrameCommandsTest, CommandsWithoutWorkStandDisabled)
{
    CGridModel* kept = g_dataSetTable.pGridModel;
    CGridModel model;
    // A filled grid rules out a missing model as the reason these commands are disabled.
    model.NX = model.NY = 5;
    g_dataSetTable.pGridModel = &model;
    for (int id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_UNDO, ID_CONTEXT_HELP, ID_HELP,
                   ID_NEXT_PANE, ID_PREV_PANE}) {
        EXPECT_FALSE(Entry(id).run) << id;
        EXPECT_FALSE(StateOf(Entry(id), context).enabled) << id;
    }
    // Extends the rule to the whole registry: an entry with no run function must report itself
    // disabled, so that a user cannot choose a command that has nothing to call.
    for (const CommandEntry& entry : AllCommands()) {
        if (!entry.run) {
            EXPECT_FALSE(StateOf(entry, context).enabled) << entry.id;
        }
    }
    g_dataSetTable.pGridModel = kept;
}

} // namespace
