/*
 * Edits the x and y extent of an area and shows the maximum elevation beside it. The exchange runs
 * in both directions, but only the four coordinates live in r.edits and are written back. The
 * units and the elevation are read straight from the record, and only while the controls are being
 * filled.
 */
#include "app/gui/dialogs/WxRecordDialog.h"
#include "foundation/contracts/DlgXYOrigin.h"
#include "wxui/DialogViews.h"

namespace
{

int ShowXYOrigin(wxWindow* parent, CDialogRecord& record)
{
    using D = CDlgXYOrigin;
    auto& r = dynamic_cast<D&>(record);
    CWxRecordDialog d(parent, r, 295, 76, DialogFont::TimesNewRoman9);
    d.AddStatic("X=", 10, 12, 20, 10);
    d.AddEdit(D::IDC_X_FIRST, 32, 10, 75, 12);
    d.AddLabel(D::IDC_UNIT_X_FIRST, 110, 12, 20, 10);
    d.AddEdit(D::IDC_X_SECOND, 135, 10, 75, 12);
    d.AddLabel(D::IDC_UNIT_X_SECOND, 213, 12, 20, 10);
    d.AddStatic("Y=", 10, 30, 20, 10);
    d.AddEdit(D::IDC_Y_FIRST, 32, 28, 75, 12);
    d.AddLabel(D::IDC_UNIT_Y_FIRST, 110, 30, 20, 10);
    d.AddEdit(D::IDC_Y_SECOND, 135, 28, 75, 12);
    d.AddLabel(D::IDC_UNIT_Y_SECOND, 213, 30, 20, 10);
    d.AddStatic("Max. elev.=", 10, 50, 45, 10);
    d.AddEdit(D::IDC_MAX_ELEVATION, 57, 48, 50, 12);
    d.AddLabel(D::IDC_UNIT_MAX_ELEVATION, 110, 50, 20, 10);
    d.AddButton(IDOK, "OK", 240, 8, 48, 14, true);
    d.AddButton(IDCANCEL, "Cancel", 240, 26, 48, 14);
    d.exchange = [&r](CDataExchange& dx) {
        // The first column holds the minimum and the second the maximum, for x and y alike.
        dx.Double(D::IDC_X_FIRST, r.edits.xMin);
        dx.Double(D::IDC_Y_FIRST, r.edits.yMin);
        // Shown only: the opener's value, never read back.
        if (!dx.Saving())
            dx.Float(D::IDC_MAX_ELEVATION, r.maxElevation);
        dx.Double(D::IDC_X_SECOND, r.edits.xMax);
        dx.Double(D::IDC_Y_SECOND, r.edits.yMax);
        // Without this test the saving pass would also go through the unit labels; as it is, that
        // pass makes just the four Double calls.
        if (!dx.Saving()) {
            dx.Text(D::IDC_UNIT_X_FIRST, r.unitXMin);
            dx.Text(D::IDC_UNIT_X_SECOND, r.unitXMax);
            dx.Text(D::IDC_UNIT_Y_FIRST, r.unitYMin);
            dx.Text(D::IDC_UNIT_Y_SECOND, r.unitYMax);
            dx.Text(D::IDC_UNIT_MAX_ELEVATION, r.unitMaxElevation);
        }
    };
    d.BindStates(r);
    return d.Run();
}

const bool registered = RegisterDialogView(CDlgXYOrigin::IDD, ShowXYOrigin);

} // namespace
