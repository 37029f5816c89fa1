/*
 * Prompts for a single float. The prompt and unit are labels whose text comes from the record, so
 * one layout serves many questions.
 */
#include "app/dialogs/DlgFloatInput.h"
#include "app/gui/dialogs/WxRecordDialog.h"
#include "wxui/DialogViews.h"

namespace
{

int ShowFloatInput(wxWindow* parent, CDialogRecord& record)
{
    auto& r = dynamic_cast<CDlgFloatInput&>(record);
    CWxRecordDialog d(parent, r, 285, 53, DialogFont::TimesNewRoman9);
    d.AddLabel(CDlgFloatInput::IDC_PROMPT, 10, 8, 210, 10);
    d.AddEdit(CDlgFloatInput::IDC_VALUE, 10, 24, 120, 12);
    d.AddLabel(CDlgFloatInput::IDC_UNIT, 135, 26, 60, 10);
    d.AddButton(IDOK, "OK", 230, 6, 48, 14, true);
    d.AddButton(IDCANCEL, "Cancel", 230, 24, 48, 14);
    // The lambda holds a reference to the caller's record, which must outlive d; it does, since
    // Run finishes before this function returns.
    d.exchange = [&r](CDataExchange& dx) {
        dx.Float(CDlgFloatInput::IDC_VALUE, r.edits.value);
        dx.Text(CDlgFloatInput::IDC_PROMPT, r.edits.prompt);
        dx.Text(CDlgFloatInput::IDC_UNIT, r.edits.unit);
    };
    return d.Run();
}

const bool registered = RegisterDialogView(CDlgFloatInput::IDD, ShowFloatInput);

} // namespace
