/*
 * Lays out a converter between latitude/longitude and UTM x, y and zone, with two radio buttons
 * for the direction. The function only places controls and ties them to r.edits; the conversion
 * arithmetic is not done here. The exchange and the command list are set before Run, which blocks
 * the caller until it has a result to return.
 */
#include "app/dialogs/DlgCoordinateChange.h"
#include "app/gui/dialogs/WxRecordDialog.h"
#include "wxui/DialogViews.h"

namespace
{

int ShowCoordinateChange(wxWindow* parent, CDialogRecord& record)
{
    using D = CDlgCoordinateChange;
    auto& r = dynamic_cast<D&>(record);
    CWxRecordDialog d(parent, r, 355, 142, DialogFont::ShellDlg8);
    d.AddRadio(D::IDC_TO_UTM, "Latitude and longitude to UTM", 12, 10, 160, 10, true);
    d.AddRadio(D::IDC_TO_LATITUDE_LONGITUDE, "UTM to latitude and longitude", 12, 24, 160, 10, false);
    d.AddStatic("Latitude", 12, 46, 60, 8);
    d.AddEdit(D::IDC_LATITUDE, 75, 44, 100, 12);
    d.AddStatic("Longitude", 12, 64, 60, 8);
    d.AddEdit(D::IDC_LONGITUDE, 75, 62, 100, 12);
    d.AddStatic("X (W-E)", 185, 46, 45, 8);
    d.AddEdit(D::IDC_X, 232, 44, 100, 12);
    d.AddStatic("Y (S-N)", 185, 64, 45, 8);
    d.AddEdit(D::IDC_Y, 232, 62, 100, 12);
    d.AddStatic("Zone", 185, 82, 45, 8);
    d.AddEdit(D::IDC_ZONE, 232, 80, 40, 12);
    // Both carry the default-button style; Enter presses OK.
    d.AddButton(IDOK, "OK", 232, 116, 50, 14, true);
    d.AddButton(D::IDC_CHANGE, "Change", 290, 116, 50, 14);
    // Both radios are listed, so that picking either direction counts as a command for the record
    // and not just as a changed value.
    d.commands = {D::IDC_TO_UTM, D::IDC_TO_LATITUDE_LONGITUDE};
    d.cancelIsCommand = true;
    d.exchange = [&r](CDataExchange& dx) {
        // The two radios travel as one value under the first one's id, so the second has no call
        // of its own.
        dx.Index(D::IDC_TO_UTM, r.edits.direction);
        dx.Double(D::IDC_LATITUDE, r.edits.latitude);
        dx.Double(D::IDC_LONGITUDE, r.edits.longitude);
        dx.Double(D::IDC_X, r.edits.x);
        dx.Double(D::IDC_Y, r.edits.y);
        dx.Int(D::IDC_ZONE, r.edits.zone);
    };
    d.BindStates(r);
    return d.Run();
}

const bool registered = RegisterDialogView(CDlgCoordinateChange::IDD, ShowCoordinateChange);

} // namespace
