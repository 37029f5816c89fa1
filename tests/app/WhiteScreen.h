// A view's paint target as the screen gives it: a white picture as large as the window, in the
// screen's mapping.
#pragma once

#include "app/VoxtraView.h"
#include "app/drawing/WhiteImage.h"

inline CCairoDC WhiteScreen(const IViewWindow& window)
{
    return WhiteImage(window.ClientWidth(), window.ClientHeight(), GetImagePixelScale());
}
