// A white image to draw on: width x height pixels of `unitsPerPixel` logical units each.
#pragma once

#include "app/drawing/CairoDC.h"

inline CCairoDC WhiteImage(int width, int height, double unitsPerPixel = 1.0)
{
    CCairoDC dc = CCairoDC::Image(width, height, unitsPerPixel);
    const CBrush white{BS_SOLID, RGB(255, 255, 255)};
    dc.FillRect(
        CRect{0, 0, static_cast<int>(width * unitsPerPixel), -static_cast<int>(height * unitsPerPixel)},
        &white);
    return dc;
}
