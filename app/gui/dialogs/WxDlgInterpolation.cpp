/*
 * Edits three floats, two parameters and an alpha, in a small fixed form. ShowInterpolation only
 * moves them between the controls and r.edits; it neither checks their range nor interpolates.
 */
#include "app/dialogs/DlgInterpolation.h"
#include "app/gui/dialogs/WxRecordDialog.h"
#include "wxui/DialogViews.h"

namespace
{

int ShowInterpolation(wxWindow* parent, CDialogRecord& record)
{
    auto& r = dynamic_cast<CDlgInterpolation&>(record);
    CWxRecordDialog d(parent, r, 187, 78, DialogFont::TimesNewRoman9);
    d.AddStatic("Parameter 1", 10, 12, 50, 10);
    d.AddEdit(CDlgInterpolation::IDC_PARAMETER1, 62, 10, 65, 12);
    d.AddStatic("Parameter 2", 10, 32, 50, 10);
    d.AddEdit(CDlgInterpolation::IDC_PARAMETER2, 62, 30, 65, 12);
    d.AddStatic("Alpha", 10, 52, 50, 10);
    d.AddEdit(CDlgInterpolation::IDC_ALPHA, 62, 50, 65, 12);
    d.AddButton(IDOK, "OK", 135, 8, 44, 14, true);
    d.AddButton(IDCANCEL, "Cancel", 135, 28, 44, 14);
    // Must be set before Run, as this is the only link between the three edits and the record.
    d.exchange = [&r](CDataExchange& dx) {
        dx.Float(CDlgInterpolation::IDC_PARAMETER1, r.edits.parameter1);
        dx.Float(CDlgInterpolation::IDC_PARAMETER2, r.edits.parameter2);
        dx.Float(CDlgInterpolation::IDC_ALPHA, r.edits.alpha);
    };
    return d.Run();
}

const bool registered = RegisterDialogView(CDlgInterpolation::IDD, ShowInterpolation);

} // namespace
