/*
 * Offers UTM or Japanese XY as the coordinate system. The answer goes to r.edits.system as one
 * index covering both radios, so their order here must match the meaning the record gives its
 * values.
 */
#include "app/dialogs/DlgSelectCoordinate.h"
#include "app/gui/dialogs/WxRecordDialog.h"
#include "wxui/DialogViews.h"

namespace
{

int ShowSelectCoordinate(wxWindow* parent, CDialogRecord& record)
{
    auto& r = dynamic_cast<CDlgSelectCoordinate&>(record);
    CWxRecordDialog d(parent, r, 249, 49, DialogFont::ShellDlg8);
    d.AddRadio(CDlgSelectCoordinate::IDC_UTM, "UTM", 12, 12, 60, 10, true);
    d.AddRadio(CDlgSelectCoordinate::IDC_JAPANESE_XY, "Japanese XY", 12, 28, 80, 10, false);
    d.AddButton(IDOK, "OK", 190, 7, 50, 14, true);
    d.AddButton(IDCANCEL, "Cancel", 190, 26, 50, 14);
    d.exchange = [&r](CDataExchange& dx) { dx.Index(CDlgSelectCoordinate::IDC_UTM, r.edits.system); };
    return d.Run();
}

const bool registered = RegisterDialogView(CDlgSelectCoordinate::IDD, ShowSelectCoordinate);

} // namespace
