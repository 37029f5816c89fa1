/*
 * Keeps a software copy of a device context's state (current point, pen, brush, font, text colour,
 * modes) and a list of calls. Drawing methods go through Record, which snapshots that state before
 * the method changes it, so a call shows what was in effect when it was made. Methods then add
 * what the integers cannot hold, such as points, text or the selected object, to the entry Record
 * returned. Log and Describe turn the entries into text lines, and Count tallies them by
 * operation.
 */
#include "support/RecordingDC.h"

#include "platform/Format.h"

#include <algorithm>

namespace
{

// A COLORREF holds red in its lowest byte, so the channels are taken out one by one to print in
// the usual red, green, blue order: RGB(255, 128, 0) is 0x0080FF as a number and comes out as
// #FF8000.
std::string ColorText(COLORREF c)
{
    return Sprintf("#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
}

// The kind comes first, so a pen and a brush with equal numbers still read differently: a pen of
// style 0, width 4 and grey 50 gives "pen 0 4 #323232". An object of no known kind gives "none".
std::string ObjectText(const CGdiObject& object)
{
    if (const CPen* pen = std::get_if<CPen>(&object))
        return Sprintf("pen %d %d ", pen->style, pen->width) + ColorText(pen->color);
    if (const CBrush* brush = std::get_if<CBrush>(&object))
        return Sprintf("brush %d ", brush->style) + ColorText(brush->color);
    if (const CFont* font = std::get_if<CFont>(&object))
        return Sprintf("font %d %d ", font->height, font->escapement) + font->faceName;
    return "none";
}

// Overloads share one name, so log lines do not tell the rectangle form from the four-number form;
// Count does, because it compares the Op itself.
const char* OpName(CRecordingDC::Op op)
{
    using Op = CRecordingDC::Op;
    switch (op) {
    case Op::EllipseRect:
    case Op::Ellipse:
        return "Ellipse";
    case Op::SelectFont:
        return "SelectFont";
    case Op::SelectBrush:
        return "SelectBrush";
    case Op::SelectPen:
        return "SelectPen";
    case Op::MoveTo:
        return "MoveTo";
    case Op::LineTo:
        return "LineTo";
    case Op::TextOutChars:
    case Op::TextOutString:
        return "TextOut";
    case Op::SelectStockObject:
        return "SelectStockObject";
    case Op::StretchBlt:
        return "StretchBlt";
    case Op::FillRect:
        return "FillRect";
    case Op::Polygon:
        return "Polygon";
    case Op::SetPolyFillMode:
        return "SetPolyFillMode";
    case Op::Rectangle:
    case Op::RectangleRect:
        return "Rectangle";
    case Op::Polyline:
        return "Polyline";
    case Op::DPtoLP:
        return "DPtoLP";
    case Op::SetTextColor:
        return "SetTextColor";
    case Op::SetBkMode:
        return "SetBkMode";
    }
    // Reached only by a value outside the enumeration. With no default label above, a compiler can
    // warn when a new Op lacks its name.
    return "?";
}

std::vector<int> RectArgs(const CRect& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

} // namespace

// std::get throws if a stock index yields another kind of object, so these three indices must
// match the member they fill.
CRecordingDC::CRecordingDC()
    : m_pen(std::get<CPen>(GetStockObject(BLACK_PEN))),
      m_brush(std::get<CBrush>(GetStockObject(WHITE_BRUSH))),
      m_font(std::get<CFont>(GetStockObject(SYSTEM_FONT)))
{
}

// The reference points into m_calls and holds only until the next Record or Clear, so callers fill
// it in at once and do not keep it.
CRecordingDC::Call& CRecordingDC::Record(Op op, std::vector<int> args)
{
    Call call;
    call.op = op;
    call.args = std::move(args);
    call.position = m_position;
    call.pen = m_pen;
    call.brush = m_brush;
    call.font = m_font;
    call.textColor = m_textColor;
    call.bkMode = m_bkMode;
    call.polyFillMode = m_polyFillMode;
    m_calls.push_back(std::move(call));
    return m_calls.back();
}

int CRecordingDC::Ellipse(const CRect& rect)
{
    Record(Op::EllipseRect, RectArgs(rect));
    return 1;
}

int CRecordingDC::Ellipse(int x1, int y1, int x2, int y2)
{
    Record(Op::Ellipse, {x1, y1, x2, y2});
    return 1;
}

CFont CRecordingDC::SelectObject(const CFont& font)
{
    // The entry's font is still the old one, while its object is the new one; recording after the
    // assignment would lose the old font. The brush and pen overloads below follow the same order.
    Record(Op::SelectFont, {}).object = font;
    CFont previous = m_font;
    m_font = font;
    return previous;
}

CBrush CRecordingDC::SelectObject(const CBrush& brush)
{
    Record(Op::SelectBrush, {}).object = brush;
    CBrush previous = m_brush;
    m_brush = brush;
    return previous;
}

CPen CRecordingDC::SelectObject(const CPen& pen)
{
    Record(Op::SelectPen, {}).object = pen;
    CPen previous = m_pen;
    m_pen = pen;
    return previous;
}

CPoint CRecordingDC::MoveTo(int x, int y)
{
    Record(Op::MoveTo, {x, y});
    // The point left behind is returned, so a caller can go back to it. The entry's position holds
    // the same point.
    CPoint previous = m_position;
    m_position = {x, y};
    return previous;
}

CPoint CRecordingDC::LineTo(int x, int y)
{
    Record(Op::LineTo, {x, y});
    m_position = {x, y};
    // Unlike MoveTo, this returns the point just reached; the start of the line is in the entry's
    // position.
    return m_position;
}

int CRecordingDC::TextOut(int x, int y, const char* text)
{
    // A null text is stored as an empty one, since a std::string cannot be assigned from a null
    // pointer.
    Record(Op::TextOutChars, {x, y}).text = text != nullptr ? text : "";
    return 1;
}

int CRecordingDC::TextOut(int x, int y, const std::string& text)
{
    Record(Op::TextOutString, {x, y}).text = text;
    return 1;
}

CGdiObject CRecordingDC::SelectStockObject(int index)
{
    CGdiObject object = GetStockObject(index);
    // Recorded before the kind is known, so an index that selects nothing still appears in the
    // list.
    Record(Op::SelectStockObject, {index}).object = object;
    // Only the selection of the matching kind is replaced, and the previous object of that kind is
    // returned, so passing it back to SelectObject restores the state.
    if (const CPen* pen = std::get_if<CPen>(&object)) {
        CPen previous = m_pen;
        m_pen = *pen;
        return previous;
    }
    if (const CBrush* brush = std::get_if<CBrush>(&object)) {
        CBrush previous = m_brush;
        m_brush = *brush;
        return previous;
    }
    if (const CFont* font = std::get_if<CFont>(&object)) {
        CFont previous = m_font;
        m_font = *font;
        return previous;
    }
    // Neither pen, brush nor font: the selection stays as it was and the caller gets the empty
    // alternative.
    return std::monostate{};
}

int CRecordingDC::StretchBlt(int x, int y, int width, int height, const CQuellionDC* source, int sourceX,
                             int sourceY, int sourceWidth, int sourceHeight, uint32_t rasterOperation)
{
    // The source itself is not kept, only whether it was null. The raster operation becomes the
    // ninth argument as an int, so a code with its top bit set would show as negative.
    Record(Op::StretchBlt, {x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight,
                            static_cast<int>(rasterOperation)})
        .nullArgument = source == nullptr;
    return 1;
}

int CRecordingDC::FillRect(const CRect& rect, const CBrush* brush)
{
    Call& call = Record(Op::FillRect, RectArgs(rect));
    call.nullArgument = brush == nullptr;
    // The brush is copied into the entry, so it may go away after the call. The selected brush
    // does not change.
    if (brush != nullptr)
        call.object = *brush;
    return 1;
}

int CRecordingDC::Polygon(const CPoint* points, int count)
{
    // The attempt is recorded even when it is refused: a count of -3 is stored as 0, and a null
    // array with count 4 keeps the 4 but has no points. Both return 0.
    Call& call = Record(Op::Polygon, {std::max(count, 0)});
    if (points == nullptr || count <= 0)
        return 0;
    call.points.assign(points, points + count);
    return 1;
}

int CRecordingDC::SetPolyFillMode(int mode)
{
    Record(Op::SetPolyFillMode, {mode});
    int previous = m_polyFillMode;
    m_polyFillMode = mode;
    return previous;
}

int CRecordingDC::Rectangle(int x1, int y1, int x2, int y2)
{
    Record(Op::Rectangle, {x1, y1, x2, y2});
    return 1;
}

int CRecordingDC::Rectangle(const CRect& rect)
{
    Record(Op::RectangleRect, RectArgs(rect));
    return 1;
}

int CRecordingDC::Polyline(const CPoint* points, int count)
{
    Call& call = Record(Op::Polyline, {std::max(count, 0)});
    if (points == nullptr || count <= 0)
        return 0;
    // Like the device call, a polyline neither uses nor moves the current point.
    call.points.assign(points, points + count);
    return 1;
}

int CRecordingDC::DPtoLP(CRect& rect)
{
    // Recorded before the conversion, so the entry holds the device coordinates the caller passed
    // in.
    Record(Op::DPtoLP, RectArgs(rect));
    if (m_deviceToLogical) {
        // The two corners are converted separately and not reordered. With a conversion that
        // negates y, (0, 10, 20, 30) becomes (0, -10, 20, -30), whose top is greater than its
        // bottom.
        CPoint a = m_deviceToLogical({rect.left, rect.top});
        CPoint b = m_deviceToLogical({rect.right, rect.bottom});
        rect = {a.x, a.y, b.x, b.y};
    }
    return 1;
}

COLORREF CRecordingDC::SetTextColor(COLORREF color)
{
    Record(Op::SetTextColor, {static_cast<int>(color)});
    COLORREF previous = m_textColor;
    m_textColor = color;
    return previous;
}

int CRecordingDC::SetBkMode(int mode)
{
    Record(Op::SetBkMode, {mode});
    int previous = m_bkMode;
    m_bkMode = mode;
    return previous;
}

size_t CRecordingDC::Count(Op op) const
{
    // Exact match on the Op: counting Ellipse leaves out EllipseRect, so a test that accepts
    // either form must add both counts.
    return static_cast<size_t>(
        std::count_if(m_calls.begin(), m_calls.end(), [op](const Call& c) { return c.op == op; }));
}

std::vector<std::string> CRecordingDC::Log() const
{
    std::vector<std::string> lines;
    lines.reserve(m_calls.size());
    for (const Call& call : m_calls)
        lines.push_back(Describe(call));
    return lines;
}

// Selections, text colour and point lists have layouts of their own and return early; other calls
// print their integers and then any suffix. SetTextColor needs its one argument present.
std::string CRecordingDC::Describe(const Call& call)
{
    std::string line = OpName(call.op);
    switch (call.op) {
    case Op::SelectFont:
    case Op::SelectBrush:
    case Op::SelectPen:
        return line + " " + ObjectText(call.object);
    case Op::SetTextColor:
        return line + " " + ColorText(static_cast<COLORREF>(call.args[0]));
    case Op::Polygon:
    case Op::Polyline:
        // The points stand in for the count: (0,0) and (10,5) give "Polyline 0,0 10,5". A refused
        // call has no points, so its line is the bare name.
        for (const CPoint& p : call.points)
            line += Sprintf(" %d,%d", p.x, p.y);
        return line;
    default:
        break;
    }
    for (int a : call.args)
        line += Sprintf(" %d", a);
    if (call.op == Op::TextOutChars || call.op == Op::TextOutString)
        line += " " + call.text;
    if (call.op == Op::StretchBlt && call.nullArgument)
        line += " (no source)";
    // For example "FillRect 0 0 10 5 brush 0 #FF0000", or the same rectangle followed by "(no
    // brush)" when the pointer was null.
    if (call.op == Op::FillRect)
        line += call.nullArgument ? " (no brush)" : " " + ObjectText(call.object);
    return line;
}
