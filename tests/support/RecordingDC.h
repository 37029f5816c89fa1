// A drawing context that paints nothing and records every call in order, with the pen, brush,
// font, text colour and modes in effect at that moment, so tests of drawing code can check
// what was drawn and how. It keeps a current position and selection the way a device context
// does; a new one has the black pen, the white brush, the system font, black text, opaque
// background and alternate fill selected. DPtoLP is the identity unless a conversion is set.
#pragma once

#include "foundation/contracts/QuellionDC.h"

#include <functional>
#include <string>
#include <vector>

class CRecordingDC : public CQuellionDC
{
public:
    enum class Op {
        EllipseRect,
        Ellipse,
        SelectFont,
        SelectBrush,
        SelectPen,
        MoveTo,
        LineTo,
        TextOutChars,
        TextOutString,
        SelectStockObject,
        StretchBlt,
        FillRect,
        Polygon,
        SetPolyFillMode,
        Rectangle,
        RectangleRect,
        Polyline,
        DPtoLP,
        SetTextColor,
        SetBkMode,
    };

    struct Call {
        Op op;
        std::vector<int> args;      // the numeric arguments in their order (a rectangle as l, t, r, b)
        std::vector<CPoint> points; // Polygon and Polyline
        std::string text;           // TextOut
        CGdiObject object;          // the object selected, or FillRect's brush
        bool nullArgument = false;  // StretchBlt without a source, FillRect without a brush
        CPoint position;            // current point before the call
        CPen pen;
        CBrush brush;
        CFont font;
        COLORREF textColor = 0;
        int bkMode = 0;
        int polyFillMode = 0;
    };

    CRecordingDC();

    int Ellipse(const CRect& rect) override;
    int Ellipse(int x1, int y1, int x2, int y2) override;
    CFont SelectObject(const CFont& font) override;
    CBrush SelectObject(const CBrush& brush) override;
    CPen SelectObject(const CPen& pen) override;
    CPoint MoveTo(int x, int y) override;
    CPoint LineTo(int x, int y) override;
    int TextOut(int x, int y, const char* text) override;
    int TextOut(int x, int y, const std::string& text) override;
    CGdiObject SelectStockObject(int index) override;
    int StretchBlt(int x, int y, int width, int height, const CQuellionDC* source, int sourceX, int sourceY,
                   int sourceWidth, int sourceHeight, uint32_t rasterOperation) override;
    int FillRect(const CRect& rect, const CBrush* brush) override;
    int Polygon(const CPoint* points, int count) override;
    int SetPolyFillMode(int mode) override;
    int Rectangle(int x1, int y1, int x2, int y2) override;
    int Rectangle(const CRect& rect) override;
    int Polyline(const CPoint* points, int count) override;
    int DPtoLP(CRect& rect) override;
    COLORREF SetTextColor(COLORREF color) override;
    int SetBkMode(int mode) override;

    void SetDeviceToLogical(std::function<CPoint(CPoint)> convert) { m_deviceToLogical = std::move(convert); }

    const std::vector<Call>& Calls() const { return m_calls; }
    size_t Count(Op op) const;
    // The calls as lines such as "LineTo 10 -20", "TextOut 10 -20 Depth", "SelectPen 0 4 #323232".
    std::vector<std::string> Log() const;
    void Clear() { m_calls.clear(); }

    CPoint Position() const { return m_position; }
    const CPen& CurrentPen() const { return m_pen; }
    const CBrush& CurrentBrush() const { return m_brush; }
    const CFont& CurrentFont() const { return m_font; }
    COLORREF TextColor() const { return m_textColor; }
    int BkMode() const { return m_bkMode; }
    int PolyFillMode() const { return m_polyFillMode; }

    static std::string Describe(const Call& call);

private:
    Call& Record(Op op, std::vector<int> args);

    std::vector<Call> m_calls;
    CPoint m_position;
    CPen m_pen;
    CBrush m_brush;
    CFont m_font;
    COLORREF m_textColor = RGB(0, 0, 0);
    int m_bkMode = OPAQUE;
    int m_polyFillMode = ALTERNATE;
    std::function<CPoint(CPoint)> m_deviceToLogical;
};
