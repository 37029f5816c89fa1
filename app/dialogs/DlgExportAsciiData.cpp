/*
 * Shows or hides the area rows of the export dialog to follow the chosen area mode, and refuses a
 * manual area without positive grid sizes. The radios change `edits.areaMode`, UpdateAreaControls
 * turns that into m_areaShown, and IsVisible answers from this flag.
 */
#include "app/dialogs/DlgExportAsciiData.h"

#include <algorithm>
#include <iterator>

const int CDlgExportAsciiData::kAreaControls[13] = {
    IDC_LABEL1,        IDC_LABEL2,      IDC_START1,           IDC_START2, IDC_END1,
    IDC_END2,          IDC_GRID_SIZE1,  IDC_GRID_SIZE2,       IDC_UNIT1,  IDC_UNIT2,
    IDC_START_HEADING, IDC_END_HEADING, IDC_GRID_SIZE_HEADING};

void CDlgExportAsciiData::OnInitDialog()
{
    CFieldRecord::OnInitDialog();
    // The base call has just filled `edits`, which UpdateAreaControls reads. The flag is reset
    // first because a mode other than 0 or 1 leaves it alone.
    m_areaShown = true;
    UpdateAreaControls();
}

void CDlgExportAsciiData::OnCommand(int id)
{
    if (id == IDC_ALL_DATA || id == IDC_MANUAL)
        UpdateAreaControls();
}

void CDlgExportAsciiData::UpdateAreaControls()
{
    if (edits.areaMode == 0)
        m_areaShown = false;
    else if (edits.areaMode == 1)
        m_areaShown = true;
}

bool CDlgExportAsciiData::IsVisible(int controlId) const
{
    if (controlId == IDC_LATITUDE_LONGITUDE)
        return latitudeLongitudeAvailable != 0;
    if (std::find(std::begin(kAreaControls), std::end(kAreaControls), controlId) != std::end(kAreaControls))
        return m_areaShown;
    return true;
}

bool CDlgExportAsciiData::IsReadOnly(int controlId) const
{
    return controlId == IDC_LABEL1 || controlId == IDC_LABEL2 || controlId == IDC_UNIT1 ||
           controlId == IDC_UNIT2;
}

bool CDlgExportAsciiData::Check(std::string& problem) const
{
    // The negated test also refuses NaN; mode 0 skips it, since its size rows are hidden.
    if (edits.areaMode == 1 && !(edits.gridSize1 > 0.0f && edits.gridSize2 > 0.0f)) {
        problem = "The grid sizes must be greater than 0.";
        return false;
    }
    return true;
}
