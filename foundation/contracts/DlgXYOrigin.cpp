/*
 * Runs the area dialog on a copy of its members: Validate tests the copy's extent, then the
 * opener's rule, and writes the members only after both accept.
 */
#include "foundation/contracts/DlgXYOrigin.h"

CDlgXYOrigin::CDlgXYOrigin() : CDialogRecord(IDD, "Min. and max. area") {}

void CDlgXYOrigin::OnInitDialog()
{
    // Filled by position, so the order must match Fields.
    edits = {xMin, yMin, xMax, yMax};
}

bool CDlgXYOrigin::Validate(std::string& problem)
{
    // The topography builder divides the area by its cell sizes.
    if (fullArea != 0 && (!(edits.xMax > edits.xMin) || !(edits.yMax > edits.yMin))) {
        problem = "The maximum X and Y of the area must be larger than its minimum X and Y.";
        return false;
    }
    if (rule) {
        problem = rule(edits);
        if (!problem.empty())
            return false;
    }
    xMin = edits.xMin;
    yMin = edits.yMin;
    xMax = edits.xMax;
    yMax = edits.yMax;
    return true;
}

bool CDlgXYOrigin::IsReadOnly(int controlId) const
{
    // The unit fields have consecutive ids, 1010 to 1014, so the range covers all five.
    return controlId == IDC_MAX_ELEVATION ||
           (controlId >= IDC_UNIT_X_FIRST && controlId <= IDC_UNIT_MAX_ELEVATION);
}

bool CDlgXYOrigin::IsVisible(int controlId) const
{
    bool second = controlId == IDC_X_SECOND || controlId == IDC_Y_SECOND || controlId == IDC_UNIT_X_SECOND ||
                  controlId == IDC_UNIT_Y_SECOND;
    return !second || fullArea != 0;
}
