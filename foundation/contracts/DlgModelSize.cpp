/*
 * Keeps a copy of the members in edits while the dialog is open, and lets Validate move it back
 * once its tests have passed. The mode decides through IsReadOnly which fields are tested, and the
 * recount command changes only the edits, so cancelling drops its result too.
 */
#include "foundation/contracts/DlgModelSize.h"

#include <climits>
#include <cmath>

namespace
{

bool IsUncertaintyControl(int id)
{
    // Relies on the five ids being consecutive, 1033 to 1037.
    return id >= CDlgModelSize::IDC_PRIMARY_VALUE && id <= CDlgModelSize::IDC_UNCERTAINTY_GROUP;
}

// truncate(extent / size + 0.5); the count stays when the size is not positive or the result
// does not fit.
void Recount(int32_t& count, float extent, float size)
{
    if (!(size > 0.0f))
        return;
    float cells = extent / size;
    // An extent of 1000 and a size of 30 give 33.33; adding 0.5 makes 33.83, cut to 33 cells.
    double rounded = std::trunc(static_cast<double>(cells) + 0.5);
    // Stated as the range to accept and then negated, so NaN is refused as well; converting it, or
    // a value beyond int32_t, would be undefined.
    if (!(rounded >= INT_MIN && rounded <= INT_MAX))
        return;
    count = static_cast<int32_t>(rounded);
}

} // namespace

CDlgModelSize::CDlgModelSize() : CDialogRecord(IDD, "Model size") {}

void CDlgModelSize::OnInitDialog()
{
    // Filled by position: the list must follow the order of Fields.
    edits = {NX, NY, NZ, DX, DY, DZ, uncertaintyChoice};
}

bool CDlgModelSize::IsReadOnly(int controlId) const
{
    switch (mode) {
    case 0:
        return controlId == IDC_NX || controlId == IDC_NY || controlId == IDC_DX || controlId == IDC_DY;
    case 1:
        return controlId == IDC_NX || controlId == IDC_NY || controlId == IDC_NZ || controlId == IDC_DZ;
    default:
        return false;
    }
}

bool CDlgModelSize::IsVisible(int controlId) const
{
    if (IsUncertaintyControl(controlId))
        return showUncertainty == 1;
    return true;
}

bool CDlgModelSize::Validate(std::string& problem)
{
    // A count below 1 or a cell size of 0 would reach the model builders, which allocate by the
    // counts and divide by the sizes.
    struct Count {
        int id;
        const char* name;
        int32_t value;
    };
    struct Size {
        int id;
        const char* name;
        float value;
    };
    const Count counts[] = {{IDC_NX, "NX", edits.NX}, {IDC_NY, "NY", edits.NY}, {IDC_NZ, "NZ", edits.NZ}};
    const Size sizes[] = {{IDC_DX, "DX", edits.DX}, {IDC_DY, "DY", edits.DY}, {IDC_DZ, "DZ", edits.DZ}};
    for (const Count& c : counts) {
        if (!IsReadOnly(c.id) && c.value < 1) {
            problem = std::string(c.name) + " must be 1 or more.";
            return false;
        }
    }
    for (const Size& s : sizes) {
        // The comparison fails for 0, negatives and NaN; infinity needs the separate test.
        if (!IsReadOnly(s.id) && !(s.value > 0.0f && std::isfinite(s.value))) {
            problem = std::string(s.name) + " must be greater than 0.";
            return false;
        }
    }
    NX = edits.NX;
    NY = edits.NY;
    NZ = edits.NZ;
    DX = edits.DX;
    DY = edits.DY;
    DZ = edits.DZ;
    uncertaintyChoice = edits.uncertaintyChoice;
    return true;
}

void CDlgModelSize::OnCommand(int id)
{
    if (id != IDC_REFLESH || mode != 1)
        return;
    Recount(edits.NX, width, edits.DX);
    Recount(edits.NY, height, edits.DY);
}
