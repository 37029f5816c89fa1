/*
 * Refuses an OK unless scale and ratio both exceed 0, NaN included; the scale is reported first.
 */
#include "app/dialogs/DlgScale.h"

bool CDlgScale::Check(std::string& problem) const
{
    if (!(edits.scale > 0.0f)) {
        problem = "The scale must be greater than 0.";
        return false;
    }
    if (!(edits.ratio > 0.0f)) {
        problem = "The V/H ratio must be greater than 0.";
        return false;
    }
    return true;
}
