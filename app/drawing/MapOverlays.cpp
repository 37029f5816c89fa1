/*
 * Draws the extras of a plan map: cell outlines, a waypoint path with arrow heads, and named dots
 * for survey lines. PlacePlanPoint turns a model position into page x and a distance py below the
 * page top, and the waypoint and name code draws at -py because y runs up. The cell outlines work
 * from column and row numbers instead and need no model. Whatever pen, brush or font a routine
 * selects is put back before it returns, so the calls can follow one another on one device
 * context.
 */
#include "app/drawing/MapOverlays.h"

#include "app/drawing/TextScale.h"
#include "foundation/contracts/MapDrawing.h"
#include "model/GridModel.h"
#include "model/section/OrvandelData3D.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr double kThreeQuartersPi = 2.356194490192345;

void Dot(CQuellionDC& dc, int x, int y, int radius, COLORREF fill)
{
    const CGdiObject oldPen = dc.SelectStockObject(BLACK_PEN);
    const CBrush oldBrush = dc.SelectObject(CBrush{BS_SOLID, fill});
    dc.Ellipse(x + radius, y + radius, x - radius, y - radius);
    dc.SelectObject(oldBrush);
    RestoreObject(dc, oldPen);
}

} // namespace

CPoint PlacePlanPoint(const CGridModel& model, int mode, int ox, int oy, float u, float v, double offH,
                      double offV, double x, double y)
{
    // Model y grows upward and py downward, so y is taken from the plan's vertical span h. With h
    // = 50, ymin = 0, offV = 0, y = 20, v = 2 and oy = 100, py is 100 + (50 - 20) * 2 = 160. The
    // casts cut toward zero.
    const double h = mode == -2 ? static_cast<double>(model.ymax) - model.ymin
                                : static_cast<double>(static_cast<float>(model.NY) * model.DY);
    const int px = ox + static_cast<int>((x - model.xmin + offH) * u);
    const int py = oy + static_cast<int>((h - (y - model.ymin - offV)) * v);
    return {px, py};
}

void DrawCellGridLines(CQuellionDC& dc, float dh, float dv, int columns, int rows, int ox, int oy,
                       double offH, double offV, const CMapDrawing& map, float u, float v)
{
    const CPen oldPen = dc.SelectObject(CPen{PS_SOLID, map.gridLinePenWidth, RGB(0, 0, 0)});
    auto x = [&](int i) { return static_cast<int>((i * static_cast<double>(dh) + offH) * u + ox); };
    auto y = [&](int j) { return -static_cast<int>((j * static_cast<double>(dv) + offV) * v + oy); };
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j) {
            // Each edge comes from its own index, not from a running sum, so x(i + 1) of one cell
            // equals x(i) of the next and neighbours meet without gaps.
            const int x0 = x(i), x1 = x(i + 1), y0 = y(j), y1 = y(j + 1);
            dc.MoveTo(x0, y0);
            dc.LineTo(x0, y1);
            dc.LineTo(x1, y1);
            dc.LineTo(x1, y0);
            dc.LineTo(x0, y0);
        }
    dc.SelectObject(oldPen);
}

int DrawWaypointPath(CQuellionDC& dc, int mode, const CGridModel& model, int ox, int oy, float u, float v,
                     double offH, double offV)
{
    // Keeps a bad count inside the waypoint arrays; a negative one draws nothing.
    const int count = std::clamp(model.waypointCount, 0, CGridModel::kMaxWaypoints);
    CPoint previous;
    for (int k = 0; k < count; ++k) {
        const CPoint p =
            PlacePlanPoint(model, mode, ox, oy, u, v, offH, offV, model.waypointX[k], model.waypointY[k]);
        Dot(dc, p.x, -p.y, 20, RGB(255, 255, 0));
        if (k > 0) {
            const CPen oldPen = dc.SelectObject(CPen{PS_SOLID, 8, RGB(150, 150, 0)});
            dc.MoveTo(previous.x, -previous.y);
            dc.LineTo(p.x, -p.y);
            // The y difference is taken as previous minus current because both points are drawn at
            // -y. A path to the right gives theta 0, and the two arms end 14 units behind the
            // point, 14 above and 14 below it.
            const double theta =
                std::atan2(static_cast<double>(previous.y - p.y), static_cast<double>(p.x - previous.x));
            for (double a : {theta - kThreeQuartersPi, theta + kThreeQuartersPi}) {
                dc.MoveTo(p.x, -p.y);
                dc.LineTo(p.x - static_cast<int>(-20 * std::cos(a)),
                          -p.y - static_cast<int>(-20 * std::sin(a)));
            }
            dc.SelectObject(oldPen);
        }
        previous = p;
    }
    return 1;
}

int DrawStationNames(CQuellionDC& dc, const CGridModel& model, const COrvandelData3D& dataSet, int mode,
                     int ox, int oy, float u, float v, double offH, double offV)
{
    const CTextScale ts;
    // The label list may be shorter than the number of lines, so the smaller of the two bounds the
    // index.
    const int lines = std::min(dataSet.LineCount(), static_cast<int>(dataSet.siteLabels.size()));
    for (int l = 0; l < lines; ++l) {
        const CSiteLabel& label = dataSet.siteLabels[static_cast<size_t>(l)];
        if (label.m_siteName.empty())
            continue;
        const CPoint p = PlacePlanPoint(model, mode, ox, oy, u, v, offH, offV, label.m_x, label.m_y);
        Dot(dc, p.x, -p.y, 7, RGB(150, 150, 150));
        const CFont oldFont = dc.SelectObject(ts.LabelFont(24));
        dc.TextOut(p.x + 7, 7 - p.y, label.m_siteName);
        dc.SelectObject(oldFont);
    }
    return 1;
}
