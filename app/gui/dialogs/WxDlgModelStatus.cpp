/*
 * Chooses between the true and the initial model with a pair of radio buttons. The choice is
 * exchanged as one index under the first button's id, so a further radio would need no exchange
 * call of its own.
 */
#include "app/dialogs/DlgModelStatus.h"
#include "app/gui/dialogs/WxRecordDialog.h"
#include "wxui/DialogViews.h"

namespace
{

int ShowModelStatus(wxWindow* parent, CDialogRecord& record)
{
    auto& r = dynamic_cast<CDlgModelStatus&>(record);
    CWxRecordDialog d(parent, r, 161, 45, DialogFont::TimesNewRoman9);
    d.AddRadio(CDlgModelStatus::IDC_TRUE_MODEL, "True model", 10, 10, 80, 10, true);
    d.AddRadio(CDlgModelStatus::IDC_INITIAL_MODEL, "Initial model", 10, 26, 80, 10, false);
    d.AddButton(IDOK, "OK", 108, 6, 44, 14, true);
    d.AddButton(IDCANCEL, "Cancel", 108, 24, 44, 14);
    d.exchange = [&r](CDataExchange& dx) { dx.Index(CDlgModelStatus::IDC_TRUE_MODEL, r.edits.status); };
    return d.Run();
}

const bool registered = RegisterDialogView(CDlgModelStatus::IDD, ShowModelStatus);

} // namespace
