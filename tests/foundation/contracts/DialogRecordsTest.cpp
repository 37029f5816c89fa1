/*
 * Runs two dialog records without a window: a scripted interaction plays the user, changes the
 * record's edits and returns the button pressed. DoModal copies the caller's values into edits and
 * copies them back on an accepted OK, so Cancel leaves the caller's fields alone. An OK with
 * unusable edits gives a message and asks again with the next script step, or ends as Cancel when
 * the script is used up. Further tests check how the mode and the flags decide which controls are
 * read-only or hidden.
 */
#include "foundation/contracts/DlgModelSize.h"
#include "foundation/contracts/DlgXYOrigin.h"
#include "support/ScriptedUserInteraction.h"

#include "platform/UserInteraction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace
{

const int kModelSizeControls[] = {CDlgModelSize::IDC_NX, CDlgModelSize::IDC_NY, CDlgModelSize::IDC_NZ,
                                  CDlgModelSize::IDC_DX, CDlgModelSize::IDC_DY, CDlgModelSize::IDC_DZ};

// Runs the dialog with one script step per element; each edits the controls and ends the dialog.
int RunDialog(CDialogRecord& dialog, CScriptedUserInteraction& ui,
              std::vector<std::function<int(CDialogRecord&)>> steps)
{
    // All steps are queued first, because DoModal returns only when the dialog has ended.
    for (auto& step : steps)
        ui.AnswerDialogNext(step);
    return dialog.DoModal();
}

// Fits an edit for one dialog type to the general signature. The static_cast checks nothing, so D
// must be the type of the dialog that runs the step. Callers name D because it cannot be deduced
// from a lambda.
template <typename D> std::function<int(CDialogRecord&)> Step(std::function<void(D&)> edit, int result)
{
    // Captured by value, since the parameters are gone by the time the dialog runs the step.
    return [edit, result](CDialogRecord& r) {
        edit(static_cast<D&>(r));
        return result;
    };
}

TEST(DlgModelSize, StartsClearedWithItsTemplateAndCaption)
{
    CDlgModelSize d;
    EXPECT_EQ(d.TemplateId(), 134);
    EXPECT_EQ(d.Caption(), "Model size");
    EXPECT_EQ(d.NX + d.NY + d.NZ, 0);
    EXPECT_EQ(d.DX + d.DY + d.DZ, 0.0f);
    EXPECT_EQ(d.showUncertainty, 0);
    EXPECT_EQ(d.uncertaintyChoice, 0);
}

TEST(DlgModelSize, RefleshRecountsOnlyInTheLateralMode)
{
    // nx0 and ny0 are the counts before the button is pressed, nx and ny those after it. The
    // directions are handled separately: 1e30 / 1e-30 fits no int, so NX keeps 7, while NY still
    // becomes 10.
    const struct {
        int mode;
        float width, height, dx, dy;
        int nx0, ny0, nx, ny;
    } cases[] = {
        {1, 100, 50, 3, 2.5f, 0, 0, 33, 20},      // 100 / 3 = 33.33, + 0.5, integer part 33
        {1, 100, 100, 40, 40, 0, 0, 3, 3},        // 2.5 + 0.5 rounds up
        {1, 100, 100, 0, -1, 7, 8, 7, 8},         // a size of 0 or less keeps its count
        {1, 1e30f, 100, 1e-30f, 10, 7, 8, 7, 10}, // a count that does not fit is kept
        {0, 100, 100, 3, 3, 5, 6, 5, 6},          {2, 100, 100, 3, 3, 5, 6, 5, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        CDlgModelSize d;
        d.mode = c.mode;
        d.width = c.width;
        d.height = c.height;
        // Called by hand because no dialog runs here. It comes before the edits are set, as it
        // would at the start of a running dialog.
        d.OnInitDialog();
        d.edits.NX = c.nx0;
        d.edits.NY = c.ny0;
        d.edits.DX = c.dx;
        d.edits.DY = c.dy;
        d.OnCommand(CDlgModelSize::IDC_REFLESH);
        EXPECT_EQ(d.edits.NX, c.nx);
        EXPECT_EQ(d.edits.NY, c.ny);
        d.OnCommand(1234); // not a button of its own
        EXPECT_EQ(d.edits.NX, c.nx);
    }
}

TEST(DlgModelSize, ReadOnlyFieldsFollowTheMode)
{
    // Mode 0 leaves NZ and DZ open, mode 1 DX and DY; there the lateral counts are left to the
    // recount. Other modes, here 2 and -1, lock none of the six.
    const struct {
        int mode;
        std::set<int> readOnly;
    } cases[] = {
        {0, {CDlgModelSize::IDC_NX, CDlgModelSize::IDC_NY, CDlgModelSize::IDC_DX, CDlgModelSize::IDC_DY}},
        {1, {CDlgModelSize::IDC_NX, CDlgModelSize::IDC_NY, CDlgModelSize::IDC_NZ, CDlgModelSize::IDC_DZ}},
        {2, {}},
        {-1, {}},
    };
    for (const auto& c : cases) {
        CDlgModelSize d;
        d.mode = c.mode;
        for (int id : kModelSizeControls)
            EXPECT_EQ(d.IsReadOnly(id), c.readOnly.count(id) == 1) << "mode " << c.mode << " control " << id;
    }
}

TEST(DlgModelSize, TheUncertaintyGroupShowsOnlyWithFlagOne)
{
    // 2 is included because the flag must equal 1; a test for nonzero would show the group for it
    // too.
    for (int flag : {0, 1, 2}) {
        CDlgModelSize d;
        d.showUncertainty = flag;
        // Counts through the IDs as numbers, so the controls of the group need consecutive IDs
        // between these two.
        for (int id = CDlgModelSize::IDC_PRIMARY_VALUE; id <= CDlgModelSize::IDC_UNCERTAINTY_GROUP; ++id)
            EXPECT_EQ(d.IsVisible(id), flag == 1) << "flag " << flag << " control " << id;
        for (int id : kModelSizeControls)
            EXPECT_TRUE(d.IsVisible(id));
    }
}

TEST(DlgModelSize, OkTakesTheEditsAndCancelLeavesTheCallersValues)
{
    CScriptedUserInteraction ui;
    CDlgModelSize d;
    d.mode = 1;
    d.width = 100;
    d.height = 60;
    d.NX = 10;
    d.NY = 6;
    d.NZ = 0;
    d.DX = 10;
    d.DY = 10;
    d.DZ = 1;

    // The recount has already put 33 into edits.NX when Cancel comes, yet the caller's 10 must
    // stay.
    auto refleshWithThree = Step<CDlgModelSize>(
        [](CDlgModelSize& r) {
            EXPECT_EQ(r.edits.DX, 10.0f); // the presets were copied in
            r.edits.DX = 3;
            r.edits.DY = 3;
            r.OnCommand(CDlgModelSize::IDC_REFLESH);
        },
        IDCANCEL);
    EXPECT_EQ(RunDialog(d, ui, {refleshWithThree}), IDCANCEL);
    EXPECT_EQ(d.NX, 10);
    EXPECT_EQ(d.NY, 6);
    EXPECT_EQ(d.DX, 10.0f);

    auto ok = Step<CDlgModelSize>(
        [](CDlgModelSize& r) {
            r.edits.DX = 3;
            r.edits.DY = 3;
            r.OnCommand(CDlgModelSize::IDC_REFLESH);
        },
        IDOK);
    // The same record runs again, starting from the caller's values. NX is 100 / 3 + 0.5 = 33.8,
    // cut to 33; NY is 60 / 3 + 0.5 = 20.5, cut to 20.
    EXPECT_EQ(RunDialog(d, ui, {ok}), IDOK);
    EXPECT_EQ(d.NX, 33);
    EXPECT_EQ(d.NY, 20);
    EXPECT_EQ(d.DX, 3.0f);
    EXPECT_EQ(d.DY, 3.0f);
    EXPECT_EQ(d.NZ, 0); // read-only in this mode, passed through
}

TEST(DlgModelSize, OkRefusesCountsBelowOneAndSizesOfZeroInTheEditableFields)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each row spoils the edits and names the message expected. NaN has a row of its own because
    // it compares false with everything, so a check for "0 or less" would let it through.
    const struct {
        int mode;
        std::function<void(CDlgModelSize::Fields&)> edit;
        const char* message; // nullptr: accepted
    } cases[] = {
        {0, [](auto& f) { f.NZ = 0; }, "NZ must be 1 or more."},
        {0, [](auto& f) { f.NZ = -4; }, "NZ must be 1 or more."},
        {0, [](auto& f) { f.DZ = 0; }, "DZ must be greater than 0."},
        {0, [](auto& f) { f.DZ = -1; }, "DZ must be greater than 0."},
        {0, [nan](auto& f) { f.DZ = nan; }, "DZ must be greater than 0."},
        {0,
         [](auto& f) {
             f.NX = 0;
             f.DX = 0;
         },
         nullptr}, // read-only in the depth mode
        {1, [](auto& f) { f.DX = 0; }, "DX must be greater than 0."},
        {1, [](auto& f) { f.DY = -2; }, "DY must be greater than 0."},
        {1,
         [](auto& f) {
             f.NZ = 0;
             f.DZ = 0;
         },
         nullptr}, // read-only in the lateral mode
        {2, [](auto& f) { f.NX = 0; }, "NX must be 1 or more."},
    };
    for (const auto& c : cases) {
        CScriptedUserInteraction ui;
        CDlgModelSize d;
        d.mode = c.mode;
        // Usable start values, so that only the row's own change can cause a refusal.
        d.NX = d.NY = d.NZ = 5;
        d.DX = d.DY = d.DZ = 2;
        // Holding c by reference is enough, as the dialog ends within the same pass of the loop.
        auto bad = Step<CDlgModelSize>([&c](CDlgModelSize& r) { c.edit(r.edits); }, IDOK);
        // The user corrects the fields and presses OK again.
        auto fixed = Step<CDlgModelSize>([](CDlgModelSize& r) { r.edits = {4, 4, 4, 1, 1, 1, 0}; }, IDOK);
        EXPECT_EQ(RunDialog(d, ui, {bad, fixed}), IDOK);
        std::vector<std::string> messages = ui.Messages();
        if (c.message == nullptr) {
            EXPECT_TRUE(messages.empty());
        } else {
            // Just one message: the corrected edits pass without a second one, and their 4 and 1
            // reach the caller.
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], c.message);
            EXPECT_EQ(d.NX, 4);
            EXPECT_EQ(d.DZ, 1.0f);
        }
    }
}

TEST(DlgModelSize, ARefusedOkFollowedByCancelKeepsThePresets)
{
    CScriptedUserInteraction ui;
    CDlgModelSize d;
    d.NZ = 20;
    d.DZ = 1;
    auto bad = Step<CDlgModelSize>([](CDlgModelSize& r) { r.edits.NZ = 0; }, IDOK);
    // The refused OK does not end the dialog, and with no step left it ends as Cancel. The 0 stays
    // in edits and does not reach NZ.
    EXPECT_EQ(RunDialog(d, ui, {bad}), IDCANCEL);
    EXPECT_EQ(d.NZ, 20);
}

TEST(DlgXYOrigin, DefaultsAndTemplate)
{
    CDlgXYOrigin d;
    EXPECT_EQ(d.TemplateId(), 133);
    EXPECT_EQ(d.Caption(), "Min. and max. area");
    EXPECT_EQ(d.fullArea, 1);
    // Pointers, because a braced list cannot hold references to the members.
    for (const std::string* unit : {&d.unitXMin, &d.unitXMax, &d.unitYMin, &d.unitYMax, &d.unitMaxElevation})
        EXPECT_EQ(*unit, "m");
}

TEST(DlgXYOrigin, FlagZeroHidesTheSecondValuesAndTheirUnits)
{
    const int all[] = {CDlgXYOrigin::IDC_X_FIRST,       CDlgXYOrigin::IDC_Y_FIRST,
                       CDlgXYOrigin::IDC_MAX_ELEVATION, CDlgXYOrigin::IDC_X_SECOND,
                       CDlgXYOrigin::IDC_Y_SECOND,      CDlgXYOrigin::IDC_UNIT_X_FIRST,
                       CDlgXYOrigin::IDC_UNIT_X_SECOND, CDlgXYOrigin::IDC_UNIT_Y_FIRST,
                       CDlgXYOrigin::IDC_UNIT_Y_SECOND, CDlgXYOrigin::IDC_UNIT_MAX_ELEVATION};
    // Written as plain numbers, so the test also fails if the IDs of these controls change.
    const std::set<int> hidden = {1006, 1007, 1011, 1013};
    for (int flag : {0, 1}) {
        CDlgXYOrigin d;
        d.fullArea = flag;
        for (int id : all)
            EXPECT_EQ(d.IsVisible(id), flag == 1 || hidden.count(id) == 0)
                << "flag " << flag << " control " << id;
    }
    CDlgXYOrigin d;
    EXPECT_TRUE(d.IsReadOnly(CDlgXYOrigin::IDC_MAX_ELEVATION));
    EXPECT_TRUE(d.IsReadOnly(CDlgXYOrigin::IDC_UNIT_Y_SECOND));
    EXPECT_FALSE(d.IsReadOnly(CDlgXYOrigin::IDC_X_FIRST));
    EXPECT_FALSE(d.IsReadOnly(CDlgXYOrigin::IDC_Y_SECOND));
}

TEST(DlgXYOrigin, OkTakesTheEditsAndCancelLeavesTheCallersValues)
{
    CScriptedUserInteraction ui;
    CDlgXYOrigin d;
    d.xMin = 10;
    d.yMin = 20;
    d.xMax = 110;
    d.yMax = 220;
    // Used for both runs, which each start from the caller's fields. The edited area is
    // acceptable, as 110 lies above -5.25 and 300 above 20.
    auto edit = [](CDlgXYOrigin& r) {
        EXPECT_EQ(r.edits.xMax, 110.0);
        r.edits.xMin = -5.25;
        r.edits.yMax = 300;
    };
    EXPECT_EQ(RunDialog(d, ui, {Step<CDlgXYOrigin>(edit, IDCANCEL)}), IDCANCEL);
    EXPECT_EQ(d.xMin, 10.0);
    EXPECT_EQ(d.yMax, 220.0);
    EXPECT_EQ(RunDialog(d, ui, {Step<CDlgXYOrigin>(edit, IDOK)}), IDOK);
    EXPECT_EQ(d.xMin, -5.25);
    // Was not edited, so OK hands back the value that went in.
    EXPECT_EQ(d.yMin, 20.0);
    EXPECT_EQ(d.yMax, 300.0);
}

} // namespace

namespace
{

TEST(DlgXYOrigin, OkRefusesAFullAreaWhoseMaximumIsNotAboveItsMinimum)
{
    // For a full area each maximum must be strictly larger, so 100 against 100 is refused, and one
    // bad direction is enough. With fullArea 0 the last row passes although both maxima lie below
    // their minima.
    const struct {
        int fullArea;
        double xMin, xMax, yMin, yMax;
        bool accepted;
    } cases[] = {
        {1, 0, 100, 0, 50, true},  {1, 100, 100, 0, 50, false}, {1, 0, 100, 60, 50, false},
        {1, 10, -5, 0, 50, false}, {0, 100, 0, 100, 0, true}, // origin only: no maximum asked
    };
    for (const auto& c : cases) {
        // Nothing hands ui to the dialog, so it has to exist before DoModal is called.
        CScriptedUserInteraction ui;
        CDlgXYOrigin d;
        d.fullArea = c.fullArea;
        ui.AnswerDialogNext([&c](CDialogRecord& r) {
            auto& e = static_cast<CDlgXYOrigin&>(r).edits;
            // The order here is minima first, then maxima, unlike the table, which pairs them by
            // axis.
            e = {c.xMin, c.yMin, c.xMax, c.yMax};
            return IDOK;
        });
        // There is only one step, so a refused OK ends as Cancel and xMin keeps its initial 0.
        EXPECT_EQ(d.DoModal(), c.accepted ? IDOK : IDCANCEL);
        EXPECT_EQ(d.xMin, c.accepted ? c.xMin : 0.0);
        if (c.accepted) {
            EXPECT_TRUE(ui.Messages().empty());
        } else {
            EXPECT_EQ(ui.Messages(),
                      std::vector<std::string>{
                          "The maximum X and Y of the area must be larger than its minimum X and Y."});
        }
    }
}

} // namespace
