/*
 * Checks and takes over the settings of two axes. Validate tests both axes before it writes
 * either, so a refusal leaves the members as they were. TickCount works on the members, not on
 * edits, and relies on the interval test.
 */
#include "app/dialogs/DlgAxis.h"

#include "platform/Format.h"

#include <cmath>

CDlgAxis::CDlgAxis() : CDialogRecord(IDD, "Axis configuration") {}

void CDlgAxis::OnInitDialog()
{
    edits.axis = axis;
    edits.decimalPlaces = decimalPlaces;
}

bool CDlgAxis::Validate(std::string& problem)
{
    for (int a = 0; a < 2; ++a) {
        const float interval = edits.axis[size_t(a)].interval;
        if (!(std::isfinite(interval) && interval > 0.0f)) {
            problem = Sprintf("The interval of axis %d must be greater than 0.", a + 1);
            return false;
        }
        // The limit is a million ticks: a span of 1000 with an interval of 0.0001 would give ten
        // million and is refused. The magnitude is tested, so an axis from 10 down to 0 is also
        // accepted.
        const float span = edits.axis[size_t(a)].maximum - edits.axis[size_t(a)].minimum;
        // The tick count must be a number an int holds.
        if (!std::isfinite(span) || std::fabs(double(span) / interval) > 1.0e6) {
            problem = Sprintf("The interval of axis %d is too small for its range.", a + 1);
            return false;
        }
    }
    for (int a = 0; a < 2; ++a) {
        // The data range is shown only.
        Axis kept = edits.axis[size_t(a)];
        kept.dataMinimum = axis[size_t(a)].dataMinimum;
        kept.dataMaximum = axis[size_t(a)].dataMaximum;
        axis[size_t(a)] = kept;
    }
    decimalPlaces = edits.decimalPlaces == 1 ? 1 : 0;
    return true;
}

bool CDlgAxis::IsReadOnly(int controlId) const
{
    return controlId == IDC_DATA_MIN_1 || controlId == IDC_DATA_MAX_1 || controlId == IDC_DATA_MIN_2 ||
           controlId == IDC_DATA_MAX_2;
}

bool CDlgAxis::IsVisible(int controlId) const
{
    return controlId != IDC_ELEVATION && controlId != IDC_DEPTH;
}

int32_t CDlgAxis::TickCount(int a) const
{
    // The cast drops the fraction: 0 to 10 by 3 gives 3, and 10 to 0 by 2 gives -5.
    const Axis& x = axis[size_t(a)];
    return static_cast<int32_t>((x.maximum - x.minimum) / x.interval);
}
