// Value types of the drawing-context interface: points and rectangles in logical units
// (0.1 mm, y growing upwards, unless a caller maps one unit to a pixel), colours, and the pen,
// brush and font descriptions that a drawing context selects. Stock objects and the mode values
// keep the numbers of the suite's drawing code.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

struct CPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const CPoint&, const CPoint&) = default;
};

struct CRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const CRect&, const CRect&) = default;
};

// 0x00BBGGRR.
using COLORREF = uint32_t;
constexpr COLORREF RGB(int r, int g, int b)
{
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c)
{
    return static_cast<int>(c & 0xFF);
}
constexpr int GetGValue(COLORREF c)
{
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int GetBValue(COLORREF c)
{
    return static_cast<int>((c >> 16) & 0xFF);
}

enum PenStyle : int { PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5 };
enum BrushStyle : int { BS_SOLID = 0, BS_NULL = 1 };

struct CPen {
    int style = PS_SOLID;
    int width = 0; // logical units; 0 is the thinnest line the device draws
    COLORREF color = RGB(0, 0, 0);
    friend bool operator==(const CPen&, const CPen&) = default;
};

struct CBrush {
    int style = BS_SOLID;
    COLORREF color = RGB(255, 255, 255);
    friend bool operator==(const CBrush&, const CBrush&) = default;
};

enum FontCharSet : int { ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SHIFTJIS_CHARSET = 128 };
enum FontWeight : int { FW_DONTCARE = 0, FW_NORMAL = 400, FW_BOLD = 700 };

// A font as the drawing code describes one: the cell height in logical units and the
// escapement in tenths of a degree, counter-clockwise.
struct CFont {
    int height = 0;
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = FW_DONTCARE;
    int italic = 0;
    int underline = 0;
    int strikeOut = 0;
    int charSet = ANSI_CHARSET;
    int outPrecision = 0;
    int clipPrecision = 0;
    int quality = 0;
    int pitchAndFamily = 0;
    std::string faceName; // UTF-8; empty for the device's default face
    friend bool operator==(const CFont&, const CFont&) = default;
};

enum StockObject : int {
    WHITE_BRUSH = 0,
    LTGRAY_BRUSH = 1,
    GRAY_BRUSH = 2,
    DKGRAY_BRUSH = 3,
    BLACK_BRUSH = 4,
    NULL_BRUSH = 5,
    WHITE_PEN = 6,
    BLACK_PEN = 7,
    NULL_PEN = 8,
    SYSTEM_FONT = 13,
};

// What a selection hands back: the pen, brush or font selected before, or nothing.
using CGdiObject = std::variant<std::monostate, CPen, CBrush, CFont>;

// The object a stock index stands for; nothing for an unknown index.
CGdiObject GetStockObject(int index);

enum PolyFillMode : int { ALTERNATE = 1, WINDING = 2 };
enum BackgroundMode : int { TRANSPARENT = 1, OPAQUE = 2 };
enum RasterOperation : uint32_t { SRCCOPY = 0x00CC0020 };
