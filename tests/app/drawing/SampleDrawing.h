// A filled box with a line of text over it: something to write to the files and pages that a
// drawing goes to, where what is drawn matters less than that it arrives whole.
#pragma once

#include "foundation/contracts/QuellionDC.h"

inline void DrawSample(CQuellionDC& dc)
{
    dc.SelectObject(CBrush{BS_SOLID, RGB(0, 128, 0)});
    dc.Rectangle(100, -100, 900, -500);
    CFont font;
    font.height = 50;
    dc.SelectObject(font);
    dc.TextOut(120, -120, "Section 1");
}
