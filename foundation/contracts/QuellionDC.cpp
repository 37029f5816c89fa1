/*
 * Puts back an earlier selection by finding which type the variant holds and calling the matching
 * SelectObject overload.
 */
#include "foundation/contracts/QuellionDC.h"

void RestoreObject(CQuellionDC& dc, const CGdiObject& object)
{
    if (const CPen* pen = std::get_if<CPen>(&object))
        dc.SelectObject(*pen);
    else if (const CBrush* brush = std::get_if<CBrush>(&object))
        dc.SelectObject(*brush);
    else if (const CFont* font = std::get_if<CFont>(&object))
        dc.SelectObject(*font);
}
