/*
 * Checks the two rotation commands through the command registry, from lookup to their effect on a
 * view. Running the rotation entry starts or stops a timer on the view's window, and the flip
 * entry reverses the direction while it turns. The enabled and ticked states are asked again after
 * each change, because they follow the view and the cell counts of the shared grid.
 */
#include "app/commands/ViewCommands.h"

#include "app/ProgramDocument.h"
#include "app/VoxtraDoc.h"
#include "app/VoxtraView.h"
#include "app/commands/CommandEntries.h"
#include "app/commands/CommandRegistry.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "support/ScriptedUserInteraction.h"

#include <gtest/gtest.h>

#include <map>

namespace
{

// Keeps the running timers in a map from id to interval. No timer ever fires, so the view does not
// turn during the test.
class CTimerWindow : public IViewWindow
{
public:
    int ClientWidth() const override { return 40; }
    int ClientHeight() const override { return 30; }
    void Invalidate() override {}
    int SetTimer(int id, int milliseconds) override
    {
        timers[id] = milliseconds;
        return id;
    }
    void KillTimer(int id) override { timers.erase(id); }
    void SetStatusPane(int, const std::string&) override {}
    CRect FrameRect() const override { return {}; }
    std::map<int, int> timers;
};

TEST(ViewCommands, RotationCommandsAreFoundRunTheViewAndAnswerItsRules)
{
    CScriptedUserInteraction ui;
    // A view of the test's own, so the program's view keeps its rotation state and window.
    CVoxtraView view(ProgramDocument());
    CTimerWindow window;
    view.SetWindow(&window);
    CGridModel& model = *g_dataSetTable.pGridModel;
    model.NX = model.NY = model.NZ = 2;
    CommandContext context{ProgramDocument(), view};

    const CommandEntry* rotation = FindCommand(ID_HORIZONTAL_ROTATION);
    const CommandEntry* flip = FindCommand(ID_FLIP_ROTATION);
    ASSERT_NE(rotation, nullptr);
    ASSERT_NE(flip, nullptr);

    // Stopped: rotation enabled with a volume and unticked; the direction cannot be flipped.
    EXPECT_TRUE(StateOf(*rotation, context).enabled);
    EXPECT_FALSE(StateOf(*rotation, context).checked);
    EXPECT_FALSE(StateOf(*flip, context).enabled);
    EXPECT_FALSE(StateOf(*flip, context).checked);

    rotation->run(context);
    EXPECT_EQ(view.m_bRotating, 1);
    // at() throws if the timer was not started, so this checks both its presence and its interval
    // of 100 ms.
    EXPECT_EQ(window.timers.at(CVoxtraView::kRotationTimer), 100);
    EXPECT_TRUE(StateOf(*rotation, context).checked);
    EXPECT_TRUE(StateOf(*flip, context).enabled);

    // Flipped twice, from 1 to 0 and back to 1, which shows a toggle and not a one-way setting.
    flip->run(context);
    EXPECT_EQ(view.Display().m_bRotateForward, 0);
    flip->run(context);
    EXPECT_EQ(view.Display().m_bRotateForward, 1);

    rotation->run(context);
    EXPECT_EQ(view.m_bRotating, 0);
    EXPECT_TRUE(window.timers.empty());
    EXPECT_FALSE(StateOf(*rotation, context).checked);
    EXPECT_FALSE(StateOf(*flip, context).enabled);

    // Without cells there is nothing to turn.
    model.NZ = 0;
    EXPECT_FALSE(StateOf(*rotation, context).enabled);
    // The grid is shared with other tests, so the remaining counts are set back to zero as well.
    model.NX = model.NY = 0;
}

} // namespace
