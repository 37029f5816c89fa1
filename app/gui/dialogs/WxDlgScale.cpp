/*
 * Edits a drawing scale and a vertical to horizontal ratio, both as floats.
 */
#include "app/dialogs/DlgScale.h"
#include "app/gui/dialogs/WxRecordDialog.h"
#include "wxui/DialogViews.h"

namespace
{

int ShowScale(wxWindow* parent, CDialogRecord& record)
{
    auto& r = dynamic_cast<CDlgScale&>(record);
    CWxRecordDialog d(parent, r, 187, 58, DialogFont::TimesNewRoman9);
    // The caption supplies the "1/", so the edit holds only the denominator: typing 500 for 1/500
    // stores 500 in r.edits.scale, not 0.002.
    d.AddStatic("Scale = 1/", 10, 12, 45, 10);
    d.AddEdit(CDlgScale::IDC_SCALE, 60, 10, 65, 12);
    d.AddStatic("V/H ratio", 10, 32, 45, 10);
    d.AddEdit(CDlgScale::IDC_RATIO, 60, 30, 65, 12);
    d.AddButton(IDOK, "OK", 135, 8, 44, 14, true);
    d.AddButton(IDCANCEL, "Cancel", 135, 28, 44, 14);
    d.exchange = [&r](CDataExchange& dx) {
        dx.Float(CDlgScale::IDC_SCALE, r.edits.scale);
        dx.Float(CDlgScale::IDC_RATIO, r.edits.ratio);
    };
    return d.Run();
}

const bool registered = RegisterDialogView(CDlgScale::IDD, ShowScale);

} // namespace
