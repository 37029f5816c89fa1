/*
 * Asks for a user name and password and hands both to the record as text. Nothing is verified
 * here; the caller gets the dialog's result and reads the fields from r.edits.
 */
#include "app/dialogs/DlgUsernameAndPassword.h"
#include "app/gui/dialogs/WxRecordDialog.h"
#include "wxui/DialogViews.h"

namespace
{

int ShowUsernameAndPassword(wxWindow* parent, CDialogRecord& record)
{
    using D = CDlgUsernameAndPassword;
    auto& r = dynamic_cast<D&>(record);
    CWxRecordDialog d(parent, r, 285, 66, DialogFont::ShellDlg8);
    d.AddStatic("Username", 12, 14, 50, 8);
    d.AddEdit(D::IDC_USER_NAME, 65, 12, 150, 12);
    d.AddStatic("Password", 12, 34, 50, 8);
    // Differs from the user name only in the kind of control; the exchange below treats both
    // alike.
    d.AddPassword(D::IDC_PASSWORD, 65, 32, 150, 12);
    d.AddButton(IDOK, "OK", 225, 10, 50, 14, true);
    d.AddButton(IDCANCEL, "Cancel", 225, 30, 50, 14);
    d.exchange = [&r](CDataExchange& dx) {
        dx.Text(D::IDC_USER_NAME, r.edits.userName);
        dx.Text(D::IDC_PASSWORD, r.edits.password);
    };
    return d.Run();
}

const bool registered = RegisterDialogView(CDlgUsernameAndPassword::IDD, ShowUsernameAndPassword);

} // namespace
