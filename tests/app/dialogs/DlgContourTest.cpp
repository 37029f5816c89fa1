/*
 * Runs the contour dialog from a script and checks what OK lets through. Each step changes edits
 * and then presses OK; an accepted OK copies edits into the members and ends the run, while a
 * refused one shows a message and leaves the members alone.
 */
#include "app/dialogs/DlgContour.h"

#include "DialogScript.h"

#include <gtest/gtest.h>

namespace
{

TEST(DlgContour, OkRefusesAnIntervalOfZeroOrLessAndARangeThatIsNotIncreasing)
{
    const struct {
        float minimum, maximum, interval;
        const char* message; // nullptr: accepted
    } cases[] = {
        {100, 500, 50, nullptr},
        {100, 500, 0, "The interval must be greater than 0."},
        {100, 500, -10, "The interval must be greater than 0."},
        {500, 500, 10, "The maximum must be greater than the minimum."},
        {600, 500, 10, "The maximum must be greater than the minimum."},
    };
    // Equal bounds are refused like reversed ones: 500 to 500 with interval 10 gets the same
    // message as 600 to 500.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interval);
        CScriptedUserInteraction ui;
        CDlgContour d;
        // The presets differ from the values in the table, so a refused edit that still reached a
        // member would show up.
        d.minimum = 1;
        d.maximum = 2;
        d.interval = 0.5f;
        auto edit = Step<CDlgContour>(
            [&c](CDlgContour& r) {
                r.edits.minimum = c.minimum;
                r.edits.maximum = c.maximum;
                r.edits.interval = c.interval;
            },
            IDOK);
        // The script holds a single step, so after a refusal nothing is left to play and the run
        // ends as a cancel.
        int result = RunScripted(d, ui, {edit});
        if (c.message == nullptr) {
            EXPECT_EQ(result, IDOK);
            EXPECT_TRUE(ui.Messages().empty());
            EXPECT_EQ(d.interval, c.interval);
        } else {
            EXPECT_EQ(result, IDCANCEL); // no corrected step follows
            ASSERT_EQ(ui.Messages().size(), 1u);
            EXPECT_EQ(ui.Messages()[0], c.message);
            EXPECT_EQ(d.minimum, 1.0f); // the presets stay
            EXPECT_EQ(d.interval, 0.5f);
        }
    }
}

TEST(DlgContour, UnitLabelsAreReadOnly)
{
    CDlgContour d;
    for (int id :
         {CDlgContour::IDC_UNIT_MINIMUM, CDlgContour::IDC_UNIT_MAXIMUM, CDlgContour::IDC_UNIT_INTERVAL})
        EXPECT_TRUE(d.IsReadOnly(id));
    for (int id : {CDlgContour::IDC_MINIMUM, CDlgContour::IDC_MAXIMUM, CDlgContour::IDC_INTERVAL})
        EXPECT_FALSE(d.IsReadOnly(id));
}

} // namespace
