/*
 * Shows a contour range for editing: minimum, maximum and interval, each with a unit label, plus a
 * check box to invert the scale. The view is registered under the record's IDD, so callers reach
 * it by that id and not by name. ShowContour places the controls, sets the exchange that ties
 * control ids to r.edits, binds the states and only then runs the dialog, whose result it returns.
 */
#include "app/dialogs/DlgContour.h"
#include "app/gui/dialogs/WxRecordDialog.h"
#include "wxui/DialogViews.h"

namespace
{

int ShowContour(wxWindow* parent, CDialogRecord& record)
{
    // A record of another type makes this reference cast throw std::bad_cast before any window is
    // built.
    auto& r = dynamic_cast<CDlgContour&>(record);
    CWxRecordDialog d(parent, r, 225, 88, DialogFont::TimesNewRoman9);
    d.AddStatic("Minimum", 10, 10, 50, 10);
    d.AddEdit(CDlgContour::IDC_MINIMUM, 65, 8, 70, 12);
    d.AddLabel(CDlgContour::IDC_UNIT_MINIMUM, 140, 10, 35, 10);
    d.AddStatic("Maximum", 10, 26, 50, 10);
    d.AddEdit(CDlgContour::IDC_MAXIMUM, 65, 24, 70, 12);
    d.AddLabel(CDlgContour::IDC_UNIT_MAXIMUM, 140, 26, 35, 10);
    d.AddStatic("Interval", 10, 42, 50, 10);
    d.AddEdit(CDlgContour::IDC_INTERVAL, 65, 40, 70, 12);
    d.AddLabel(CDlgContour::IDC_UNIT_INTERVAL, 140, 42, 35, 10);
    d.AddCheck(CDlgContour::IDC_INVERT_SCALE, "Invert scale", 10, 62, 80, 10);
    d.AddButton(IDOK, "OK", 175, 8, 44, 14, true);
    d.AddButton(IDCANCEL, "Cancel", 175, 26, 44, 14);
    d.exchange = [&r](CDataExchange& dx) {
        dx.Float(CDlgContour::IDC_MAXIMUM, r.edits.maximum);
        dx.Float(CDlgContour::IDC_MINIMUM, r.edits.minimum);
        dx.Float(CDlgContour::IDC_INTERVAL, r.edits.interval);
        dx.Text(CDlgContour::IDC_UNIT_MINIMUM, r.edits.unitMinimum);
        dx.Text(CDlgContour::IDC_UNIT_MAXIMUM, r.edits.unitMaximum);
        dx.Text(CDlgContour::IDC_UNIT_INTERVAL, r.edits.unitInterval);
        dx.Index(CDlgContour::IDC_INVERT_SCALE, r.edits.invertScale);
    };
    d.BindStates(r);
    return d.Run();
}

const bool registered = RegisterDialogView(CDlgContour::IDD, ShowContour);

} // namespace
