/*
 * Refuses a contour scale without a positive interval and range; the negated comparisons make NaN
 * fail as well.
 */
#include "app/dialogs/DlgContour.h"

bool CDlgContour::Check(std::string& problem) const
{
    if (!(edits.interval > 0.0f)) {
        problem = "The interval must be greater than 0.";
        return false;
    }
    if (!(edits.maximum > edits.minimum)) {
        problem = "The maximum must be greater than the minimum.";
        return false;
    }
    return true;
}
