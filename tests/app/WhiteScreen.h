// A view's paint target as the screen gives it: a white picture as large as the window, in the
// screen's mapping.
#pragma once

#include "app/VoxtraView.h"
#include "app/drawing/CairoDC.h"

inline CCairoDC WhiteScreen(const IViewWindow& window)
{
    CCairoDC dc = CCairoDC::Image(window.ClientWidth(), window.ClientHeight(), GetImagePixelScale());
    const CBrush white{BS_SOLID, RGB(255, 255, 255)};
    dc.FillRect(CRect{0, 0, 1000, -1000}, &white); // past every window of the tests
    return dc;
}
