/*
 * Edits the grid of a model, with a cell count and a cell size for each of three axes, and picks
 * one of four kinds of uncertainty value. A local table lays out the axis rows, while the exchange
 * lists each field by hand. The extra button is a command for the record, and the states are bound
 * once everything is in place.
 */
#include "app/gui/dialogs/WxRecordDialog.h"
#include "foundation/contracts/DlgModelSize.h"
#include "wxui/DialogViews.h"

namespace
{

int ShowModelSize(wxWindow* parent, CDialogRecord& record)
{
    using D = CDlgModelSize;
    auto& r = dynamic_cast<D&>(record);
    CWxRecordDialog d(parent, r, 248, 146, DialogFont::TimesNewRoman9);
    const struct {
        const char *count, *size;
        int countId, sizeId;
    } rows[] = {{"NX=", "DX=", D::IDC_NX, D::IDC_DX},
                {"NY=", "DY=", D::IDC_NY, D::IDC_DY},
                {"NZ=", "DZ=", D::IDC_NZ, D::IDC_DZ}};
    // Rows fall at y = 10, 28 and 46. The loop leaves y at 64, but the group below is fixed at 66,
    // so a fourth row would run into it.
    int y = 10;
    for (const auto& row : rows) {
        d.AddStatic(row.count, 10, y + 2, 20, 10);
        d.AddEdit(row.countId, 32, y, 55, 12);
        d.AddStatic(row.size, 97, y + 2, 20, 10);
        d.AddEdit(row.sizeId, 119, y, 55, 12);
        y += 18;
    }
    d.AddGroup("Uncertainty information", 10, 66, 170, 72, D::IDC_UNCERTAINTY_GROUP);
    d.AddRadio(D::IDC_PRIMARY_VALUE, "Primary data value", 20, 78, 140, 10, true);
    d.AddRadio(D::IDC_STANDARD_DEVIATION, "Standard deviation", 20, 92, 140, 10, false);
    d.AddRadio(D::IDC_MINIMUM_VALUE, "Minimum value", 20, 106, 140, 10, false);
    d.AddRadio(D::IDC_MAXIMUM_VALUE, "Maximum value", 20, 120, 140, 10, false);
    d.AddButton(IDOK, "OK", 190, 8, 50, 14, true);
    d.AddButton(IDCANCEL, "Cancel", 190, 26, 50, 14);
    d.AddButton(D::IDC_REFLESH, "Reflesh", 190, 44, 50, 14);
    d.commands = {D::IDC_REFLESH};
    d.exchange = [&r](CDataExchange& dx) {
        dx.Int(D::IDC_NX, r.edits.NX);
        dx.Int(D::IDC_NY, r.edits.NY);
        dx.Int(D::IDC_NZ, r.edits.NZ);
        dx.Float(D::IDC_DX, r.edits.DX);
        dx.Float(D::IDC_DY, r.edits.DY);
        dx.Float(D::IDC_DZ, r.edits.DZ);
        // All four radios share this one value, under the id of the first.
        dx.Index(D::IDC_PRIMARY_VALUE, r.edits.uncertaintyChoice);
    };
    d.BindStates(r);
    return d.Run();
}

const bool registered = RegisterDialogView(CDlgModelSize::IDD, ShowModelSize);

} // namespace
