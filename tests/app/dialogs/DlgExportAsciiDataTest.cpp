/*
 * Checks which rows of the export dialog are visible and when OK looks at the grid sizes. Area
 * mode 0 takes all data and hides the area rows, mode 1 is manual and shows them. Visibility
 * changes only in OnInitDialog and OnCommand, so a test that sets edits.areaMode must send the
 * radio's command as well.
 */
#include "app/dialogs/DlgExportAsciiData.h"

#include "DialogScript.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>

namespace
{

// These controls appear and vanish together, so one left out by the dialog fails under its own
// number.
const std::set<int> kArea = {1024, 1026, 1025, 1032, 1027, 1033, 1028, 1034, 1010, 1011, 1029, 1030, 1031};

void ExpectArea(const CDlgExportAsciiData& d, bool shown)
{
    for (int id : kArea)
        EXPECT_EQ(d.IsVisible(id), shown) << "control " << id;
    // The two radios must stay visible in both modes, or the user could not switch back.
    EXPECT_TRUE(d.IsVisible(CDlgExportAsciiData::IDC_ALL_DATA));
    EXPECT_TRUE(d.IsVisible(CDlgExportAsciiData::IDC_MANUAL));
}

TEST(DlgExportAsciiData, TheAreaRowsFollowTheAreaModeAndTheLatLonChoiceTheOpenersFlag)
{
    for (int available : {0, 1}) {
        CDlgExportAsciiData d;
        d.latitudeLongitudeAvailable = available;
        d.OnInitDialog();
        ExpectArea(d, false);
        EXPECT_EQ(d.IsVisible(CDlgExportAsciiData::IDC_LATITUDE_LONGITUDE), available == 1);
        d.edits.areaMode = 1;
        d.OnCommand(CDlgExportAsciiData::IDC_MANUAL);
        ExpectArea(d, true);
        d.edits.areaMode = -1; // no radio chosen: the rows stay as they are
        d.OnCommand(CDlgExportAsciiData::IDC_MANUAL);
        ExpectArea(d, true);
        d.edits.areaMode = 0;
        d.OnCommand(CDlgExportAsciiData::IDC_ALL_DATA);
        ExpectArea(d, false);
    }
    CDlgExportAsciiData d;
    // A preset manual mode has to show the rows on opening, before any command is sent.
    d.areaMode = 1;
    d.OnInitDialog();
    ExpectArea(d, true);
}

TEST(DlgExportAsciiData, OkRefusesManualGridSizesOfZeroOrLess)
{
    const struct {
        int mode;
        float size1, size2;
        bool accepted;
    } cases[] = {
        {1, 2, 3, true}, {1, 0, 3, false}, {1, 2, -1, false}, {0, 0, 0, true}, // all data: sizes unused
    };
    for (const auto& c : cases) {
        CScriptedUserInteraction ui;
        CDlgExportAsciiData d;
        auto edit = Step<CDlgExportAsciiData>(
            [&c](CDlgExportAsciiData& r) {
                r.edits.areaMode = c.mode;
                r.edits.gridSize1 = c.size1;
                r.edits.gridSize2 = c.size2;
            },
            IDOK);
        EXPECT_EQ(RunScripted(d, ui, {edit}), c.accepted ? IDOK : IDCANCEL);
        EXPECT_EQ(ui.Messages().size(), c.accepted ? 0u : 1u);
        // A refused OK leaves the default mode 0, even though manual was chosen in the edits.
        EXPECT_EQ(d.areaMode, c.accepted ? c.mode : 0);
    }
}

} // namespace
