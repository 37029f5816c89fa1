/*
 * Drives the axis dialog without a display: a case presets the members, OnInitDialog carries them
 * into edits, the case changes edits as a user would, and Validate either takes the edits over or
 * refuses and leaves a text in problem. The order matters, because edits set before OnInitDialog
 * would be replaced by the presets.
 */
#include "app/dialogs/DlgAxis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

TEST(DlgAxis, Validate_RefusesAnIntervalThatIsNotPositive)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float interval1, interval2;
        bool accepted;
    };
    // One bad interval on either axis is enough for a refusal, and nan and infinity count as bad.
    // 1e-9 is positive but refused too: over the range 0 to 100 it would give about 1e11
    // intervals, more than a 32-bit int can count.
    const Case cases[] = {{10.0f, 5.0f, true}, {0.0f, 5.0f, false}, {10.0f, -1.0f, false},
                          {nan, 5.0f, false},  {inf, 5.0f, false},  {1e-9f, 5.0f, false}};
    for (const Case& c : cases) {
        CDlgAxis d;
        d.axis[0] = {"X", "m", 0, 100, 0.0f, 100.0f, 10.0f};
        d.axis[1] = {"Y", "m", 0, 50, 0.0f, 50.0f, 5.0f};
        d.OnInitDialog();
        d.edits.axis[0].interval = c.interval1;
        d.edits.axis[1].interval = c.interval2;
        std::string problem;
        EXPECT_EQ(d.Validate(problem), c.accepted) << c.interval1 << " " << c.interval2;
        EXPECT_EQ(problem.empty(), c.accepted);
        if (!c.accepted) {
            EXPECT_FLOAT_EQ(d.axis[0].interval, 10.0f); // members as preset
        }
    }
}

TEST(DlgAxis, TickCountIsTheWholeNumberOfIntervals)
{
    CDlgAxis d;
    d.OnInitDialog();
    d.edits.axis[0] = {"X", "m", 0, 0, 0.0f, 10.0f, 3.0f};
    d.edits.axis[1] = {"Y", "m", 0, 0, -5.0f, 20.0f, 5.0f};
    std::string problem;
    ASSERT_TRUE(d.Validate(problem));
    // 10 / 3 = 3.33 is cut to 3, while (20 - -5) / 5 is exactly 5.
    EXPECT_EQ(d.TickCount(0), 3);
    EXPECT_EQ(d.TickCount(1), 5);
}

TEST(DlgAxis, DataRangeIsShownOnlyAndTheVerticalAxisHidden)
{
    CDlgAxis d;
    d.axis[0].dataMinimum = 1.0f;
    d.OnInitDialog();
    d.edits.axis[0].dataMinimum = 99.0f;
    // Both intervals need a positive value, or Validate would refuse for a reason that has nothing
    // to do with the data range.
    d.edits.axis[0].interval = d.edits.axis[1].interval = 1.0f;
    std::string problem;
    ASSERT_TRUE(d.Validate(problem));
    EXPECT_FLOAT_EQ(d.axis[0].dataMinimum, 1.0f);
    for (int id : {CDlgAxis::IDC_DATA_MIN_1, CDlgAxis::IDC_DATA_MAX_1, CDlgAxis::IDC_DATA_MIN_2,
                   CDlgAxis::IDC_DATA_MAX_2})
        EXPECT_TRUE(d.IsReadOnly(id)) << id;
    EXPECT_FALSE(d.IsReadOnly(CDlgAxis::IDC_AXIS_MIN_1));
    EXPECT_FALSE(d.IsVisible(CDlgAxis::IDC_ELEVATION));
    EXPECT_FALSE(d.IsVisible(CDlgAxis::IDC_DEPTH));
    EXPECT_TRUE(d.IsVisible(CDlgAxis::IDC_DECIMALS_1));
    EXPECT_EQ(d.TemplateId(), 139);
    EXPECT_EQ(d.Caption(), "Axis configuration");
}

} // namespace
