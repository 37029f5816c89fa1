/*
 * Checks CRecordingDC, which takes drawing calls through the CQuellionDC interface and keeps them
 * as records instead of painting. A record holds the operation and its arguments together with the
 * pen, brush and position in effect at that moment, so later selections do not alter it. Tests
 * look at Calls() for single fields and at Log() for one line of text per call. Selecting an
 * object returns the one it replaces, and drawing code relies on this to put the earlier selection
 * back.
 */
#include "support/RecordingDC.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Op = CRecordingDC::Op;

// Draws the way the map routines do: select, draw, select the previous objects back.
void DrawMarker(CQuellionDC& dc, int x, int y)
{
    // The replaced pen and brush are kept and selected back in reverse order, so the caller finds
    // its own selection unchanged afterwards.
    CPen pen{PS_SOLID, 4, RGB(50, 50, 50)};
    CPen oldPen = dc.SelectObject(pen);
    CBrush brush{BS_SOLID, RGB(255, 255, 0)};
    CBrush oldBrush = dc.SelectObject(brush);
    // The corners are passed with the larger coordinates first and are recorded as passed: for
    // (100, -200) that is 120 -180 80 -220, without sorting.
    dc.Ellipse(x + 20, y + 20, x - 20, y - 20);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
    dc.TextOut(x, y - 35, std::string("Depth"));
}

TEST(RecordingDC, RecordsCallsWithTheObjectsInEffect)
{
    CRecordingDC dc;
    DrawMarker(dc, 100, -200);
    // Two selections, the ellipse, two selections back and the text make six, which puts the
    // ellipse at index 2.
    ASSERT_EQ(dc.Calls().size(), 6u);
    const CRecordingDC::Call& ellipse = dc.Calls()[2];
    EXPECT_EQ(ellipse.op, Op::Ellipse);
    EXPECT_EQ(ellipse.args, (std::vector<int>{120, -180, 80, -220}));
    // By now the marker's pen has been replaced again; the record still shows the one that was
    // selected when the ellipse was drawn.
    EXPECT_EQ(ellipse.pen, (CPen{PS_SOLID, 4, RGB(50, 50, 50)}));
    EXPECT_EQ(ellipse.brush.color, RGB(255, 255, 0));
    // The restore pattern leaves the starting selection.
    EXPECT_EQ(dc.CurrentPen(), std::get<CPen>(GetStockObject(BLACK_PEN)));
    EXPECT_EQ(dc.CurrentBrush(), std::get<CBrush>(GetStockObject(WHITE_BRUSH)));
    // Selections are logged like drawing calls, so the order of restoring is checked too. Colours
    // appear as red, green, blue in hexadecimal: 50 is 32. The text lies at -200 - 35 = -235.
    EXPECT_EQ(dc.Log(), (std::vector<std::string>{"SelectPen pen 0 4 #323232", "SelectBrush brush 0 #FFFF00",
                                                  "Ellipse 120 -180 80 -220", "SelectBrush brush 0 #FFFFFF",
                                                  "SelectPen pen 0 0 #000000", "TextOut 100 -235 Depth"}));
}

TEST(RecordingDC, SelectionsReturnWhatWasSelectedBefore)
{
    CRecordingDC dc;
    CFont font;
    font.height = 35;
    font.faceName = "Arial";
    CFont before = dc.SelectObject(font);
    EXPECT_EQ(before.faceName, "System");
    EXPECT_EQ(dc.SelectObject(CFont{}), font);

    CPen thin{PS_SOLID, 2, RGB(100, 100, 100)};
    dc.SelectObject(thin);
    // A stock object can be of several kinds, so the previous one comes back in a variant. The
    // kind is asserted first because std::get throws when another kind is held.
    CGdiObject previous = dc.SelectStockObject(NULL_PEN);
    ASSERT_TRUE(std::holds_alternative<CPen>(previous));
    EXPECT_EQ(std::get<CPen>(previous), thin);
    EXPECT_EQ(dc.CurrentPen().style, PS_NULL);
    // Selects whatever kind of object the variant holds, so the caller need not know which one was
    // replaced.
    RestoreObject(dc, previous);
    EXPECT_EQ(dc.CurrentPen(), thin);

    // An unknown stock number returns an empty variant and leaves the selection alone.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(dc.SelectStockObject(99)));
    EXPECT_EQ(dc.CurrentPen(), thin);
    // The setters return the previous mode, so these two lines depend on their order: the first
    // sees the starting mode, the second what the first has set.
    EXPECT_EQ(dc.SetBkMode(TRANSPARENT), OPAQUE);
    EXPECT_EQ(dc.SetBkMode(OPAQUE), TRANSPARENT);
    EXPECT_EQ(dc.SetTextColor(RGB(0, 0, 255)), RGB(0, 0, 0));
    EXPECT_EQ(dc.SetPolyFillMode(WINDING), ALTERNATE);
}

TEST(RecordingDC, MoveToReturnsThePreviousPointAndLinesChain)
{
    CRecordingDC dc;
    EXPECT_EQ(dc.MoveTo(10, -20), (CPoint{0, 0}));
    dc.LineTo(30, -20);
    dc.LineTo(30, -40);
    EXPECT_EQ(dc.MoveTo(0, 0), (CPoint{30, -40}));
    // The position in a record is the current point before the call: the second line starts at
    // (30, -20), where the first one ended.
    EXPECT_EQ(dc.Calls()[2].position, (CPoint{30, -20}));
    const CPoint points[] = {{0, 0}, {5, 5}, {10, 0}};
    dc.Polyline(points, 3);
    EXPECT_EQ(dc.Position(), (CPoint{0, 0})); // a polyline leaves the current point
    EXPECT_EQ(dc.Log().back(), "Polyline 0,0 5,5 10,0");
    // Null points or a negative count return 0, yet the call is still recorded, with an empty list
    // of points; the last record checked below is the refused polygon.
    EXPECT_EQ(dc.Polyline(nullptr, 2), 0);
    EXPECT_EQ(dc.Polygon(points, -1), 0);
    EXPECT_TRUE(dc.Calls().back().points.empty());
}

TEST(RecordingDC, NullSourceAndNullBrushArePassedOnAsNull)
{
    CRecordingDC dc;
    CRecordingDC source;
    // A null source is recorded with a flag instead of being dropped, so a test can tell a blit
    // without a source from one that was never made. The 13369376 in the log is SRCCOPY in
    // decimal.
    dc.StretchBlt(0, 0, 100, -80, nullptr, 0, 0, 50, 40, SRCCOPY);
    dc.StretchBlt(0, 0, 100, -80, &source, 0, 0, 50, 40, SRCCOPY);
    dc.FillRect({0, 10, 10, 0}, nullptr);
    CBrush red{BS_SOLID, RGB(255, 0, 0)};
    dc.FillRect({0, 10, 10, 0}, &red);
    ASSERT_EQ(dc.Calls().size(), 4u);
    EXPECT_TRUE(dc.Calls()[0].nullArgument);
    EXPECT_FALSE(dc.Calls()[1].nullArgument);
    EXPECT_TRUE(dc.Calls()[2].nullArgument);
    EXPECT_FALSE(dc.Calls()[3].nullArgument);
    EXPECT_EQ(std::get<CBrush>(dc.Calls()[3].object), red);
    EXPECT_EQ(dc.Log()[0], "StretchBlt 0 0 100 -80 0 0 50 40 13369376 (no source)");
    EXPECT_EQ(dc.Log()[2], "FillRect 0 10 10 0 (no brush)");
}

TEST(RecordingDC, BothRectangleFormsRecordTheSameRectangle)
{
    CRecordingDC dc;
    dc.Rectangle(1, 2, 3, 4);
    dc.Rectangle(CRect{1, 2, 3, 4});
    // The two forms share arguments and log text, so a comparison of logs does not care which one
    // the drawing code used; only the operation, as counted below, tells them apart.
    EXPECT_EQ(dc.Calls()[0].args, dc.Calls()[1].args);
    EXPECT_EQ(dc.Log()[0], dc.Log()[1]);
    EXPECT_EQ(dc.Count(Op::Rectangle), 1u);
    EXPECT_EQ(dc.Count(Op::RectangleRect), 1u);
}

TEST(RecordingDC, DPtoLPConvertsBothCorners)
{
    CRecordingDC dc;
    CRect r{0, 0, 640, 480};
    dc.DPtoLP(r);
    EXPECT_EQ(r, (CRect{0, 0, 640, 480}));
    // Until a conversion is set, points pass unchanged. This one turns (640, 480) into (1920,
    // -1440), which leaves the bottom below zero as with an upward y axis.
    dc.SetDeviceToLogical([](CPoint p) { return CPoint{p.x * 3, -p.y * 3}; });
    dc.DPtoLP(r);
    EXPECT_EQ(r, (CRect{0, 0, 1920, -1440}));
    // The record keeps the rectangle as it was passed in, not the converted result.
    EXPECT_EQ(dc.Calls().back().args, (std::vector<int>{0, 0, 640, 480}));
}

TEST(RecordingDC, BothTextFormsWriteTheWholeText)
{
    CRecordingDC dc;
    dc.TextOut(10, -20, "\xE5\x9C\xB0\xE7\x9B\xA4 (m)");
    dc.TextOut(10, -20, std::string("\xE5\x9C\xB0\xE7\x9B\xA4 (m)"));
    // The cast selects the overload that takes a pointer; a null pointer is recorded as an empty
    // text.
    dc.TextOut(10, -20, static_cast<const char*>(nullptr));
    EXPECT_EQ(dc.Calls()[0].text, dc.Calls()[1].text);
    EXPECT_EQ(dc.Calls()[2].text, "");
}

} // namespace
