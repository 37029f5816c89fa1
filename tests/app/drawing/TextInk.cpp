/*
 * Measures where recorded texts put their ink. Each text call of a recording is painted again,
 * alone and black on white, and the pixels that are no longer white give its box and its solid
 * pixels. Positions go from logical units, y up, to device pixels, y down, for the search, and the
 * box goes back to logical units.
 */
#include "TextInk.h"

#include "app/drawing/CairoDC.h"

#include <algorithm>

std::vector<TextInk> TextInks(const CRecordingDC& dc, int width, int height, double unitsPerPixel)
{
    std::vector<TextInk> inks;
    for (const CRecordingDC::Call& c : dc.Calls()) {
        if (c.op != CRecordingDC::Op::TextOutString && c.op != CRecordingDC::Op::TextOutChars)
            continue;
        // A fresh image for each text keeps the ink of one from being counted for another.
        CCairoDC alone = CCairoDC::Image(width, height, unitsPerPixel);
        const CBrush white{BS_SOLID, RGB(255, 255, 255)};
        alone.FillRect(CRect{0, 0, static_cast<int>(width * unitsPerPixel) + 1,
                             -static_cast<int>(height * unitsPerPixel) - 1},
                       &white);
        alone.SelectObject(c.font);
        alone.SetBkMode(TRANSPARENT);
        alone.SetTextColor(RGB(0, 0, 0));
        alone.TextOut(c.args[0], c.args[1], c.text);
        TextInk ink{c.text, {c.args[0], c.args[1], c.args[0], c.args[1]}, {}};
        // A text reaches at most its cell height a character from its point, whichever way it turns.
        const int reach = static_cast<int>((std::abs(c.font.height) + 10) *
                                           (static_cast<int>(c.text.size()) + 2) / unitsPerPixel);
        // Logical y is negative below the top edge, so it changes sign on the way to a pixel row.
        const int px = static_cast<int>(c.args[0] / unitsPerPixel),
                  py = static_cast<int>(-c.args[1] / unitsPerPixel);
        // Start values that the first inked pixel replaces; right stays -1 when there is none, and
        // the box then keeps its zero size.
        int left = width, right = -1, top = height, bottom = -1;
        for (int y = std::max(0, py - reach); y < std::min(height, py + reach); ++y)
            for (int x = std::max(0, px - reach); x < std::min(width, px + reach); ++x) {
                const uint32_t p = alone.Pixel(x, y) & 0xFFFFFF;
                if (p == 0xFFFFFF)
                    continue;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
                // Only dark pixels are solid; the lighter ones at the rim of a glyph widen the box
                // alone.
                if ((p & 0xFF) < 0x40)
                    ink.solid.push_back({x, y});
            }
        const auto units = [unitsPerPixel](int pixels) { return static_cast<int>(pixels * unitsPerPixel); };
        if (right >= 0)
            ink.box = CRect{units(left), -units(top), units(right + 1), -units(bottom + 1)};
        inks.push_back(std::move(ink));
    }
    return inks;
}

bool BoxesOverlap(const CRect& a, const CRect& b)
{
    // With y up, a box that has height has its bottom below its top. The comparisons are strict,
    // so boxes that only share an edge do not overlap.
    const auto empty = [](const CRect& r) { return r.left >= r.right || r.bottom >= r.top; };
    return !empty(a) && !empty(b) && a.left < b.right && b.left < a.right && a.bottom < b.top &&
           b.bottom < a.top;
}
