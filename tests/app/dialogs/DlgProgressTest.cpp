/*
 * Checks the progress record, which counts steps and, if a window factory is registered, drives a
 * window from them. Create asks the factory for a window, changes call its Refresh with the
 * record, and DestroyWindow releases it; without a factory the same calls only count. The factory
 * is global, so a test that registers one must reset it to nullptr before its captured locals go
 * out of scope.
 */
#include "app/dialogs/DlgProgress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The log lives outside the window because the window is gone by the time the counts are checked.
struct Seen {
    std::vector<int> positions;
    int windows = 0;
    int closed = 0;
};

class CFakeWindow : public IProgressWindow
{
public:
    explicit CFakeWindow(Seen& seen) : m_seen(seen) { ++m_seen.windows; }
    ~CFakeWindow() override { ++m_seen.closed; }
    // Only the position at the moment of the call is kept, so a repaint without a change of
    // position appears as a repeated number.
    void Refresh(const CDlgProgress& record) override { m_seen.positions.push_back(record.Position()); }

private:
    Seen& m_seen;
};

TEST(DlgProgress, TemplateAndCaption)
{
    CDlgProgress dialog;
    EXPECT_EQ(dialog.TemplateId(), 161);
    EXPECT_EQ(dialog.Caption(), "Now calculating !");
}

TEST(DlgProgress, StepsWrapRoundLikeAProgressControl)
{
    // A step past the upper end comes back in by the length of the range. With 0 to 100 and step
    // 30 the positions are 30, 60, 90, then 120 - 100 = 20; with 10 to 20 and step 3 they are 13,
    // 16, 19, then 22 - 10 = 12.
    struct Case {
        int lower, upper, step, steps, position;
    } cases[] = {
        {0, 60, 1, 60, 60}, // the rotation's pre-render ends on the upper end, no wrap
        {0, 60, 1, 61, 1},   {0, 100, 10, 10, 100}, // the control's own step
        {0, 100, 30, 4, 20}, {10, 20, 3, 4, 12},
        {0, 10, -3, 1, 7},   {5, 5, 1, 3, 8}, // an empty range does not wrap
    };
    for (const Case& c : cases) {
        CDlgProgress dialog;
        dialog.SetRange(c.lower, c.upper);
        dialog.SetStep(c.step);
        for (int i = 0; i < c.steps; ++i)
            dialog.StepIt();
        EXPECT_EQ(dialog.Position(), c.position) << c.lower << ".." << c.upper << " step " << c.step;
    }
}

TEST(DlgProgress, RegisteredWindowIsRepaintedAtEveryChangeAndClosedOnce)
{
    Seen seen;
    RegisterProgressWindow([&seen](const CDlgProgress&) { return std::make_unique<CFakeWindow>(seen); });
    {
        CDlgProgress dialog;
        dialog.m_text = "Preparing 3D images";
        ASSERT_TRUE(dialog.Create());
        // A second Create on a shown dialog reports false and opens no further window, so the
        // count stays at 1.
        EXPECT_FALSE(dialog.Create());
        dialog.SetRange(0, 3);
        dialog.SetStep(1);
        for (int i = 0; i < 3; ++i)
            dialog.StepIt();
        dialog.DestroyWindow();
        EXPECT_FALSE(dialog.IsShown());
        dialog.StepIt(); // nothing is shown any more
    }
    RegisterProgressWindow(nullptr);
    EXPECT_EQ(seen.windows, 1);
    EXPECT_EQ(seen.closed, 1);
    // Both zeros come from the calls before the first step. The step after DestroyWindow adds no
    // entry.
    EXPECT_EQ(seen.positions, (std::vector<int>{0, 0, 1, 2, 3}));
}

TEST(DlgProgress, WithoutAWindowTheRecordCounts)
{
    CDlgProgress dialog;
    ASSERT_TRUE(dialog.Create());
    dialog.SetRange(0, 60);
    dialog.SetStep(1);
    dialog.StepIt();
    EXPECT_EQ(dialog.Position(), 1);
    dialog.DestroyWindow();
}

} // namespace

// Follow takes the finished count and the total on each call and does the opening, stepping and
// closing itself. Its first call with work still left opens the window at 0 before it steps.
TEST(DlgProgress, FollowOpensAtTheFirstStepAndClosesAtTheTotal)
{
    Seen seen;
    std::vector<std::string> texts;
    RegisterProgressWindow([&seen, &texts](const CDlgProgress& record) {
        texts.push_back(record.m_text);
        return std::make_unique<CFakeWindow>(seen);
    });
    struct Case {
        std::vector<int> finished;
        int total;
        int windows;
        std::vector<int> positions;
    } cases[] = {
        {{1, 2, 3}, 3, 1, {0, 1, 2, 3}}, // opens at 0, then each step until closed at 3
        {{5}, 5, 0, {}},                 // done in one go: nothing worth showing
        {{1, 2}, 4, 1, {0, 1, 2}},       // stopped half-way: left open for the caller to close
    };
    for (const Case& c : cases) {
        // Assigning to seen, rather than making a new one, keeps the reference held by the factory
        // valid.
        seen = Seen{};
        texts.clear();
        CDlgProgress dialog;
        for (int f : c.finished)
            dialog.Follow("Saving a.txt", f, c.total);
        EXPECT_EQ(seen.windows, c.windows) << c.total;
        EXPECT_EQ(seen.positions, c.positions) << c.total;
        // A window is left exactly when the last count is below the total: 2 of 4 stays open, 3 of
        // 3 and 5 of 5 do not.
        EXPECT_EQ(dialog.IsShown(), c.finished.back() < c.total) << c.total;
        if (c.windows > 0) {
            EXPECT_EQ(texts, (std::vector<std::string>{"Saving a.txt"}));
            EXPECT_EQ(dialog.Upper(), c.total);
        }
    }
    RegisterProgressWindow(nullptr);
}
