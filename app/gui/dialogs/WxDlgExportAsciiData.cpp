/*
 * Asks which area and grid sizes to export: everything at the current grid, or a start, end and
 * grid size typed for two axes. The axis names and units are labels filled from the record, so
 * this view does not fix which two axes they are. Both radio buttons are commands, and the
 * headings carry ids as well, so the record can react to a change of mode while the dialog is
 * open.
 */
#include "app/dialogs/DlgExportAsciiData.h"
#include "app/gui/dialogs/WxRecordDialog.h"
#include "wxui/DialogViews.h"

namespace
{

int ShowExportAsciiData(wxWindow* parent, CDialogRecord& record)
{
    using D = CDlgExportAsciiData;
    auto& r = dynamic_cast<D&>(record);
    CWxRecordDialog d(parent, r, 359, 120, DialogFont::ShellDlg8);
    d.AddRadio(D::IDC_ALL_DATA, "Export all data with current grid sizes", 12, 10, 200, 10, true);
    d.AddRadio(D::IDC_MANUAL, "Set up area and grid sizes manually", 12, 24, 200, 10, false);
    d.AddStatic("Start", 80, 42, 60, 8, D::IDC_START_HEADING);
    d.AddStatic("End", 145, 42, 60, 8, D::IDC_END_HEADING);
    d.AddStatic("Grid size", 210, 42, 60, 8, D::IDC_GRID_SIZE_HEADING);
    // The two axis rows share their columns and lie 18 units apart; controls ending in 1 belong to
    // the upper row, those ending in 2 to the lower.
    d.AddLabel(D::IDC_LABEL1, 12, 56, 65, 10);
    d.AddEdit(D::IDC_START1, 80, 54, 60, 12);
    d.AddEdit(D::IDC_END1, 145, 54, 60, 12);
    d.AddEdit(D::IDC_GRID_SIZE1, 210, 54, 60, 12);
    d.AddLabel(D::IDC_UNIT1, 275, 56, 25, 10);
    d.AddLabel(D::IDC_LABEL2, 12, 74, 65, 10);
    d.AddEdit(D::IDC_START2, 80, 72, 60, 12);
    d.AddEdit(D::IDC_END2, 145, 72, 60, 12);
    d.AddEdit(D::IDC_GRID_SIZE2, 210, 72, 60, 12);
    d.AddLabel(D::IDC_UNIT2, 275, 74, 25, 10);
    d.AddCheck(D::IDC_LATITUDE_LONGITUDE, "Export with latitude and longitude ", 12, 96, 200, 10);
    d.AddButton(IDOK, "OK", 300, 8, 50, 14, true);
    d.AddButton(IDCANCEL, "Cancel", 300, 26, 50, 14);
    d.commands = {D::IDC_ALL_DATA, D::IDC_MANUAL};
    d.exchange = [&r](CDataExchange& dx) {
        dx.Text(D::IDC_LABEL1, r.edits.label1);
        dx.Text(D::IDC_LABEL2, r.edits.label2);
        dx.Float(D::IDC_START1, r.edits.start1);
        dx.Float(D::IDC_START2, r.edits.start2);
        dx.Float(D::IDC_END1, r.edits.end1);
        dx.Float(D::IDC_END2, r.edits.end2);
        dx.Float(D::IDC_GRID_SIZE1, r.edits.gridSize1);
        dx.Float(D::IDC_GRID_SIZE2, r.edits.gridSize2);
        dx.Text(D::IDC_UNIT1, r.edits.unit1);
        dx.Text(D::IDC_UNIT2, r.edits.unit2);
        // One value stands for both radios, keyed by the id of the first, the one added with true.
        dx.Index(D::IDC_ALL_DATA, r.edits.areaMode);
        dx.Index(D::IDC_LATITUDE_LONGITUDE, r.edits.withLatitudeLongitude);
    };
    d.BindStates(r);
    return d.Run();
}

const bool registered = RegisterDialogView(CDlgExportAsciiData::IDD, ShowExportAsciiData);

} // namespace
