/*
 * Asks for one line number and exchanges it as an integer with r.edits.lineNumber. No range is
 * checked here, so limits on the number have to be kept elsewhere.
 */
#include "app/dialogs/DlgLineNumber.h"
#include "app/gui/dialogs/WxRecordDialog.h"
#include "wxui/DialogViews.h"

namespace
{

int ShowLineNumber(wxWindow* parent, CDialogRecord& record)
{
    auto& r = dynamic_cast<CDlgLineNumber&>(record);
    CWxRecordDialog d(parent, r, 187, 59, DialogFont::TimesNewRoman9);
    d.AddStatic("Line number = ", 10, 12, 60, 10);
    d.AddEdit(CDlgLineNumber::IDC_LINE_NUMBER, 72, 10, 50, 12);
    d.AddButton(IDOK, "OK", 135, 8, 44, 14, true);
    d.AddButton(IDCANCEL, "Cancel", 135, 28, 44, 14);
    d.exchange = [&r](CDataExchange& dx) { dx.Int(CDlgLineNumber::IDC_LINE_NUMBER, r.edits.lineNumber); };
    return d.Run();
}

const bool registered = RegisterDialogView(CDlgLineNumber::IDD, ShowLineNumber);

} // namespace
