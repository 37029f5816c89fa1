/*
 * Refuses an OK at or below the optional bound, or with NaN; without a bound any value passes.
 */
#include "app/dialogs/DlgFloatInput.h"

#include "app/dialogs/DataExchange.h"

bool CDlgFloatInput::Check(std::string& problem) const
{
    if (exclusiveMinimum && !(edits.value > *exclusiveMinimum)) {
        problem = "The value must be greater than " + FormatDialogFloat(*exclusiveMinimum) + ".";
        return false;
    }
    return true;
}
