/*
 * Draws a rectangular axis frame with ticks, grid lines, labels and captions, and corner
 * coordinates when a georeference has them. DrawAxes settles intervals and tick counts in m_axes
 * and packs its arguments into a Frame; DrawAxisFrame then turns both into lines and text without
 * changing them. Vertical positions are worked out as distances that grow downwards from oy and
 * are negated when drawn. maxX and maxY are only ever raised, so the caller must set them
 * beforehand and can gather the extent of several drawings in them.
 */
#include "app/drawing/AxisFrame.h"

#include "app/drawing/TextScale.h"
#include "geo/georef/GeoReference.h"
#include "platform/Format.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{

const CPen kThickPen{PS_SOLID, 4, RGB(50, 50, 50)};
const CPen kThinPen{PS_SOLID, 2, RGB(100, 100, 100)};
const CPen kMinorPen{PS_SOLID, 0, RGB(100, 100, 100)};

// a / b, 0 for a zero or non-finite quotient.
double Ratio(double a, double b)
{
    const double q = b != 0.0 ? a / b : 0.0;
    // Results are cast to int for coordinates, and casting an infinity or NaN is undefined.
    return std::isfinite(q) ? q : 0.0;
}

// Counts the ticks including the one at the minimum. The 0.1 absorbs float rounding: a span of 1
// with a float interval of 0.1 gives 9.9999999, which becomes 10 and so 11 ticks. A zero or
// negative interval gives one tick, and capping before the cast keeps the count within kMaxTicks.
int TickCount(double span, double interval)
{
    const double q = Ratio(std::fabs(span), interval);
    if (!(q > 0.0))
        return 1;
    return static_cast<int>(std::min(q + 0.1, static_cast<double>(CAxisFrame::kMaxTicks - 1))) + 1;
}

void Line(CQuellionDC& dc, const CPen& pen, int x1, int y1, int x2, int y2)
{
    const CPen old = dc.SelectObject(pen);
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
    dc.SelectObject(old);
}

void Text(CQuellionDC& dc, const CTextScale& ts, int height, int x, int y, const std::string& text)
{
    const CFont old = dc.SelectObject(ts.LabelFont(height));
    dc.TextOut(x, y, text);
    dc.SelectObject(old);
}

std::string Label(int nDecimalPlaces, double value, bool logarithmic)
{
    if (!logarithmic)
        return FormatAxisValue(nDecimalPlaces, value);
    // A logarithmic axis holds powers of ten, so 2 is labelled 100. FormatTickLabel leaves its
    // text alone for very small values, and the label is then empty.
    std::string text;
    FormatTickLabel(text, std::pow(10.0, value));
    return text;
}

} // namespace

// Picks as many decimals as the decade needs. The limits lie a little under each power of ten, so
// 0.01 that comes out of pow slightly low still prints as 0.01. Exactly 1 is not above 1 and
// prints as 1.0. Below 0.00009, zero and negatives included, `text` keeps what it held.
void FormatTickLabel(std::string& text, double value)
{
    if (value > 1)
        text = Sprintf("%4.0f", value);
    else if (value >= 0.09)
        text = Sprintf("%4.1f", value);
    else if (value >= 0.009)
        text = Sprintf("%4.2f", value);
    else if (value >= 0.0009)
        text = Sprintf("%4.3f", value);
    else if (value >= 0.00009)
        text = Sprintf("%4.4f", value);
}

std::string FormatAxisValue(int nDecimalPlaces, double value)
{
    if (nDecimalPlaces == 1)
        return Sprintf("%.1f", value);
    if (nDecimalPlaces == 2)
        return Sprintf("%.2f", value);
    // Any count other than 1 or 2 prints a whole number, so 3 decimals print like 0.
    return Sprintf("%.0f", value);
}

int CAxisFrame::VerticalCaptionRight(int ox, const std::string& vCaption)
{
    // Must use the same offset and text size, 35, as DrawAxisFrame does for the vertical caption.
    return ox - kVerticalCaptionLeft + CTextScale().LabelWidth(35, vCaption);
}

void CAxisFrame::DrawAxes(CQuellionDC& dc, int ox, int oy, int frameHeight, int frameWidth,
                          const std::string& hCaption, const std::string& vCaption, int& maxX, int& maxY,
                          float labelOffset1, float labelOffset2, const CGeoReference* geo, int showGrid,
                          int showText, int isSection)
{
    CAxisSetting& a = m_axes;
    const double spanH = std::fabs(static_cast<double>(a.axis[0].maximum) - a.axis[0].minimum);
    const double spanV = std::fabs(static_cast<double>(a.axis[1].maximum) - a.axis[1].minimum);
    // Without valid settings each interval becomes a tenth of its span: 50 gives 5 and 11 ticks.
    // The results stay in m_axes, but `valid` is not set, so the next drawing derives them again.
    if (a.valid == 0) {
        a.axis[0].interval = static_cast<float>(spanH / 10);
        a.axis[1].interval = static_cast<float>(spanV / 10);
    }
    a.axis[0].tickCount = TickCount(spanH, a.axis[0].interval);
    a.axis[1].tickCount = TickCount(spanV, a.axis[1].interval);
    // The logarithmic flags are not assigned here and keep the Frame's defaults.
    Frame f;
    f.ox = ox;
    f.oy = oy;
    f.height = frameHeight;
    f.width = frameWidth;
    f.spanH = spanH;
    f.spanV = spanV;
    f.hCaption = hCaption;
    f.vCaption = vCaption;
    f.labelOffset1 = labelOffset1;
    f.labelOffset2 = labelOffset2;
    f.geo = geo;
    f.showGrid = showGrid;
    f.showText = showText;
    f.isSection = isSection;
    DrawAxisFrame(dc, f, maxX, maxY);
}

void CAxisFrame::DrawAxisFrame(CQuellionDC& dc, const Frame& f, int& maxX, int& maxY) const
{
    const CAxisSetting& a = m_axes;
    const CTextScale ts;
    const int ox = f.ox, oy = f.oy, H = f.height, W = f.width;
    const double rangeH = static_cast<double>(a.axis[0].maximum) - a.axis[0].minimum;
    const double rangeV = static_cast<double>(a.axis[1].maximum) - a.axis[1].minimum;
    const int ticksH = std::clamp(a.axis[0].tickCount, 0, kMaxTicks);
    const int ticksV = std::clamp(a.axis[1].tickCount, 0, kMaxTicks);
    // The remainder is the part of the range beyond the last whole interval. A range of 10 with
    // interval 3 has 4 ticks and a remainder of 1, which lies at the top of the vertical axis and
    // at the right of the horizontal one.
    const double rH = rangeH - (ticksH - 1) * static_cast<double>(a.axis[0].interval);
    const double rV = rangeV - (ticksV - 1) * static_cast<double>(a.axis[1].interval);
    // The signed range over its absolute span is 1 for an ascending axis, which puts the far edges
    // W and H away. A zero span gives 0 and collapses the frame onto its origin.
    const int xR = ox + static_cast<int>(Ratio(rangeH, f.spanH) * W);
    const int yB = oy + static_cast<int>(Ratio(rangeV * H, f.spanV));
    // Offset below the top edge of a vertical value, for the logarithmic minor lines.
    auto yOfValue = [&](double value) {
        return oy + static_cast<int>(Ratio((static_cast<double>(a.axis[1].maximum) - value) * H, f.spanV));
    };
    auto xOfValue = [&](double value) {
        return ox + static_cast<int>(Ratio((value - a.axis[0].minimum) * W, f.spanH));
    };

    // Labels too close for their size are thinned to every stride-th tick, counted from the
    // minimum's, so none is drawn over another; every tick keeps its line.
    const int strideV = CTextScale::LabelStride(Ratio(static_cast<double>(a.axis[1].interval) * H, f.spanV),
                                                std::abs(ts.LabelFont(35).height));
    // Horizontal labels collide by width, not height, so the widest one must be known before the
    // first is drawn.
    int strideH = 1;
    if (f.showText) {
        int widest = 0;
        for (int i = 0; i < ticksH; ++i)
            widest = std::max(widest, ts.LabelWidth(35, Label(a.nDecimalPlaces,
                                                              i * static_cast<double>(a.axis[0].interval) +
                                                                  a.axis[0].minimum + f.labelOffset1,
                                                              f.logarithmicH)));
        strideH =
            CTextScale::LabelStride(Ratio(static_cast<double>(W) * a.axis[0].interval, f.spanH), widest);
    }

    for (int i = 0; i < ticksV; ++i) {
        // Ticks run from the top down while values count up from the minimum. With range 0..10 and
        // interval 3, i = 0 is the value 9, drawn one unit below the top edge because of rV. The
        // same reversed index picks the labels, so thinning starts at the minimum.
        const double value = static_cast<double>(ticksV - 1 - i) * a.axis[1].interval + a.axis[1].minimum;
        const int y =
            oy + static_cast<int>(Ratio((i * static_cast<double>(a.axis[1].interval) + rV) * H, f.spanV));
        Line(dc, kThinPen, ox - 5, -y, ox, -y);
        if (f.showText && (ticksV - 1 - i) % strideV == 0)
            Text(dc, ts, 35, ox - 150, -y + 20,
                 Label(a.nDecimalPlaces, value + f.labelOffset2, f.logarithmicV));
        // The first and last ticks get a thick line across the frame even when the grid is off.
        const bool edge = i == 0 || i == ticksV - 1;
        if (f.showGrid || edge)
            Line(dc, edge ? kThickPen : kThinPen, ox, -y, xR, -y);
        else
            dc.MoveTo(xR, -y);
        Line(dc, kThickPen, xR, -y, xR + 5, -y);
        maxX = std::max(maxX, std::abs(xR));
        maxY = std::max(maxY, std::abs(y));
        if (f.logarithmicV && f.showGrid)
            for (int s = 9; s >= 2; --s) {
                // Marks 2 to 9 times the tick's power of ten: from a tick at 1, s = 2 gives 1.301,
                // which is 20. The test below drops lines that would leave the frame, such as
                // those above a tick at the maximum.
                const double minor = value + std::log10(static_cast<double>(s));
                if (minor < a.axis[1].maximum && minor > a.axis[1].minimum)
                    Line(dc, kMinorPen, ox, -yOfValue(minor), xR, -yOfValue(minor));
            }
    }
    // With a remainder the highest tick lies below the top edge, so the loop has not drawn that
    // edge.
    if (rV > 0)
        Line(dc, kThickPen, ox, -oy, xR, -oy);
    if (f.showText)
        Text(dc, ts, 35, ox - kVerticalCaptionLeft, 70 - oy, f.vCaption);

    for (int i = 0; i < ticksH; ++i) {
        const double value = i * static_cast<double>(a.axis[0].interval) + a.axis[0].minimum;
        const int x = ox + static_cast<int>(Ratio(i * static_cast<double>(W) * a.axis[0].interval, f.spanH));
        Line(dc, kThickPen, x, 5 - oy, x, -oy);
        const bool edge = i == 0 || i == ticksH - 1;
        if (f.showGrid || edge)
            Line(dc, edge ? kThickPen : kThinPen, x, -oy, x, -yB);
        else
            dc.MoveTo(x, -yB);
        Line(dc, kThickPen, x, -yB, x, -yB - 5);
        if (f.showText && i % strideH == 0) {
            // Centred on its tick: the padding of a logarithmic label only aligns columns.
            std::string label = Label(a.nDecimalPlaces, value + f.labelOffset1, f.logarithmicH);
            // For an empty label the search gives npos, and erasing that many characters leaves it
            // empty.
            label.erase(0, label.find_first_not_of(' '));
            Text(dc, ts, 35, x - ts.LabelWidth(35, label) / 2, -yB - 30, label);
        }
        maxX = std::max(maxX, std::abs(x));
        maxY = std::max(maxY, std::abs(yB));
        if (f.logarithmicH && f.showGrid)
            for (int s = 2; s <= 9; ++s) {
                const double minor = value + std::log10(static_cast<double>(s));
                if (minor > a.axis[0].minimum && minor < a.axis[0].maximum)
                    Line(dc, kMinorPen, xOfValue(minor), -oy, xOfValue(minor), -yB);
            }
    }
    // The right edge needs its own line when the last tick stops short of it.
    if (rH > 0)
        Line(dc, kThickPen, xR, -oy, xR, -yB);
    if (f.showText)
        Text(dc, ts, 35, ox + static_cast<int>(Ratio(rangeH, f.spanH) * W) / 2 - 150, -120 - yB, f.hCaption);

    // The corners are dereferenced below, so their check has to come first.
    if (f.geo && f.geo->HasValidCorners()) {
        dc.SetTextColor(RGB(0, 0, 255));
        auto corner = [&](CGeoReference::Corner c, int x, int y) {
            const CGeoCornerPoint& p = *f.geo->corners[c];
            Text(dc, ts, 24, x, y, Sprintf("%.5f %.5f", p.latitude, p.longitude));
        };
        corner(CGeoReference::TopLeft, ox - 60, 26 - oy);
        corner(CGeoReference::BottomLeft, ox - 60, -10 - yB);
        corner(CGeoReference::TopRight, xR - 110, 26 - oy);
        corner(CGeoReference::BottomRight, xR - 110, -10 - yB);
        // Text drawn later on this context is black, whatever colour was set before the call.
        dc.SetTextColor(RGB(0, 0, 0));
    }
}
