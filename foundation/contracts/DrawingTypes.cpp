/*
 * Builds each stock pen, brush or font afresh as a plain value, so the caller owns the result and
 * has nothing to release.
 */
#include "foundation/contracts/DrawingTypes.h"

CGdiObject GetStockObject(int index)
{
    switch (index) {
    case WHITE_BRUSH:
        return CBrush{BS_SOLID, RGB(255, 255, 255)};
    case LTGRAY_BRUSH:
        return CBrush{BS_SOLID, RGB(192, 192, 192)};
    case GRAY_BRUSH:
        return CBrush{BS_SOLID, RGB(128, 128, 128)};
    case DKGRAY_BRUSH:
        return CBrush{BS_SOLID, RGB(64, 64, 64)};
    case BLACK_BRUSH:
        return CBrush{BS_SOLID, RGB(0, 0, 0)};
    case NULL_BRUSH:
        return CBrush{BS_NULL, RGB(0, 0, 0)};
    case WHITE_PEN:
        return CPen{PS_SOLID, 0, RGB(255, 255, 255)};
    case BLACK_PEN:
        return CPen{PS_SOLID, 0, RGB(0, 0, 0)};
    case NULL_PEN:
        return CPen{PS_NULL, 0, RGB(0, 0, 0)};
    case SYSTEM_FONT: {
        CFont font;
        // Only the face is set; the height and the other fields stay 0.
        font.faceName = "System";
        return font;
    }
    // Indexes 9 to 12, between the stock pens and the font, end here too.
    default:
        return std::monostate{};
    }
}
