// The drawing-context interface that every drawing routine draws through: the screen, printing,
// bitmaps, the clipboard picture, PNG and KML images and the DXF writer each implement it, so
// the caller decides where a picture goes by the object it passes.
// Coordinates are logical units of the back end, as the caller mapped it: 0.1 mm with y
// growing upwards (one unit per pixel, y upwards, for the KML images); the interface never
// changes the mapping. Selections return the object selected before, so a caller can put it
// back. The operations report only what the back end returns; callers ignore the results.
// The 20 operations below are the interface, in this order.
#pragma once

#include "foundation/contracts/DrawingTypes.h"

#include <string>

class CQuellionDC
{
public:
    virtual ~CQuellionDC() = default;

    // The ellipse inscribed in the rectangle, outlined with the pen and filled with the brush.
    virtual int Ellipse(const CRect& rect) = 0;
    virtual int Ellipse(int x1, int y1, int x2, int y2) = 0;
    virtual CFont SelectObject(const CFont& font) = 0;
    virtual CBrush SelectObject(const CBrush& brush) = 0;
    virtual CPen SelectObject(const CPen& pen) = 0;
    // Moves the current point; returns the one before.
    virtual CPoint MoveTo(int x, int y) = 0;
    // A line with the selected pen from the current point to (x, y), which becomes current.
    virtual CPoint LineTo(int x, int y) = 0;
    // The whole text (UTF-8), its reference point at the cell's top left.
    virtual int TextOut(int x, int y, const char* text) = 0;
    virtual int TextOut(int x, int y, const std::string& text) = 0;
    virtual CGdiObject SelectStockObject(int index) = 0;
    // Copies the source's picture (none when the source is null) into the destination box.
    virtual int StretchBlt(int x, int y, int width, int height, const CQuellionDC* source, int sourceX,
                           int sourceY, int sourceWidth, int sourceHeight, uint32_t rasterOperation) = 0;
    // Fills with the brush given (none when it is null), not with the selected one.
    virtual int FillRect(const CRect& rect, const CBrush* brush) = 0;
    virtual int Polygon(const CPoint* points, int count) = 0;
    virtual int SetPolyFillMode(int mode) = 0;
    virtual int Rectangle(int x1, int y1, int x2, int y2) = 0;
    virtual int Rectangle(const CRect& rect) = 0;
    // Connected lines through the points with the selected pen.
    virtual int Polyline(const CPoint* points, int count) = 0;
    // Converts the rectangle's two corners from device to logical units in place.
    virtual int DPtoLP(CRect& rect) = 0;
    virtual COLORREF SetTextColor(COLORREF color) = 0;
    // TRANSPARENT (1) or OPAQUE (2); returns the mode before.
    virtual int SetBkMode(int mode) = 0;
};

// Selects back what a selection returned (a pen, brush or font); nothing for an empty object.
void RestoreObject(CQuellionDC& dc, const CGdiObject& object);
