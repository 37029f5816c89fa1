#include "app/dialogs/DlgDatabaseInformation.h"
#include "app/gui/dialogs/WxRecordDialog.h"
#include "wxui/DialogViews.h"

namespace
{

int ShowDatabaseInformation(wxWindow* parent, CDialogRecord& record)
{
    using D = CDlgDatabaseInformation;
    auto& r = dynamic_cast<D&>(record);
    CWxRecordDialog d(parent, r, 302, 95, DialogFont::ShellDlg8);
    // The rows stand further apart than in the template: this toolkit's drop-downs are taller.
    d.AddGroup("Database selection", 7, 7, 225, 64, D::IDC_SELECTION_GROUP);
    d.AddStatic("User name", 15, 23, 55, 8, D::IDC_USER_LABEL);
    d.AddFilterCombo(D::IDC_USER, 75, 21, 150, 12);
    d.AddStatic("Project name", 15, 47, 55, 8, D::IDC_PROJECT_LABEL);
    d.AddFilterCombo(D::IDC_PROJECT, 75, 45, 150, 12);
    d.AddCheck(D::IDC_OPEN_TO_PUBLIC, "Open to public", 15, 78, 100, 10);
    d.AddButton(IDOK, "OK", 245, 7, 50, 14, true);
    d.AddButton(IDCANCEL, "Cancel", 245, 25, 50, 14);
    // A new user asks the server for its projects, on this thread as the dialog waits for them.
    d.commands = {D::IDC_USER};
    d.busy = {D::IDC_USER};
    d.exchange = [&r](CDataExchange& dx) {
        dx.Index(D::IDC_USER, r.edits.userIndex);
        dx.Index(D::IDC_PROJECT, r.edits.projectIndex);
        dx.Index(D::IDC_OPEN_TO_PUBLIC, r.edits.openToPublic);
    };
    d.BindStates(r);
    return d.Run();
}

const bool registered = RegisterDialogView(CDlgDatabaseInformation::IDD, ShowDatabaseInformation);

} // namespace
