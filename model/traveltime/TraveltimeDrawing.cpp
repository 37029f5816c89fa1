// The traveltime record's map drawings: plan positions (metres) to logical units by an origin
// and a scale, the fractional part cut off.
#include "foundation/contracts/QuellionDC.h"
#include "model/GridModel.h"
#include "model/TruncateToInt.h"
#include "model/traveltime/TraveltimeData.h"

namespace
{

CPoint Mapped(const CSurveyPoint& p, int ox, int oy, float sx, float sy)
{
    return CPoint{ox + TruncateToInt(sx * p.x), oy + TruncateToInt(sy * p.y)};
}

} // namespace

void CTraveltimeData::DrawRayPaths(CQuellionDC& dc, int ox, int oy, float sx, float sy) const
{
    for (const CPickRecord& pick : picks) {
        // Indices from a file may point anywhere.
        if (pick.source < 0 || pick.source >= SourceCount() || pick.receiver < 0 ||
            pick.receiver >= ReceiverCount())
            continue;
        const CPoint ray[2] = {Mapped(sources[static_cast<size_t>(pick.source)], ox, oy, sx, sy),
                               Mapped(receivers[static_cast<size_t>(pick.receiver)], ox, oy, sx, sy)};
        dc.Polyline(ray, 2);
    }
}

void CTraveltimeData::DrawSourcesAndReceivers(CQuellionDC& dc, const CGridModel& /*model*/, int ox, int oy,
                                              float sx, float sy) const
{
    auto mark = [&](const CSurveyPoint& p) {
        const CPoint c = Mapped(p, ox, oy, sx, sy);
        dc.Ellipse(c.x - 2, c.y + 2, c.x + 2, c.y - 2);
    };
    for (const CSurveyPoint& p : receivers)
        mark(p);
    const CBrush previous = dc.SelectObject(CBrush{BS_SOLID, RGB(255, 0, 0)});
    for (const CSurveyPoint& p : sources)
        mark(p);
    dc.SelectObject(previous);
}

void CTraveltimeData::DrawPointMarks(CQuellionDC& dc, const CGridModel& model, int kind, int ox, int oy,
                                     float sx, float sy, double shiftX, double shiftY) const
{
    const CBrush previous = dc.SelectObject(CBrush{BS_SOLID, RGB(255, 255, 255)});
    double height = 0.0;
    if (model.modelNY >= 1)
        height = model.modelNY * static_cast<double>(model.DY);
    else
        for (const CSurveyPoint& p : points)
            height = std::max(height, static_cast<double>(p.y));
    const int flag = (kind == -1 && flaggedPointCount > 0) ? 1 : 0;
    const bool clip = model.modelNX >= 1 && model.modelNY >= 1;
    const double width = model.modelNX * static_cast<double>(model.DX);
    for (const CSurveyPoint& p : points) {
        if (p.flag != flag)
            continue;
        if (clip && !(p.x >= 0.0f && p.x <= width && p.y >= 0.0f && p.y <= height))
            continue;
        const int px = ox + TruncateToInt((p.x + shiftX) * sx);
        const int py = oy + TruncateToInt((height - (p.y - shiftY)) * sy);
        dc.Ellipse(px - 7, -py + 7, px + 7, -py - 7);
    }
    dc.SelectObject(previous);
}

void CTraveltimeData::DrawLineGeometry(CQuellionDC& dc, const CGridModel& model, int mode, int ox, int oy,
                                       float sx, float sy, double shiftX, double shiftY) const
{
    const CPen previous = dc.SelectObject(CPen{PS_SOLID, 8, RGB(0, 0, 0)});
    const double height = mode == -2 ? static_cast<double>(model.ymax) - model.ymin
                                     : model.modelNY * static_cast<double>(model.DY);
    auto map = [&](const PlanPoint& p) {
        return CPoint{ox + TruncateToInt((p.x + shiftX) * sx),
                      -oy - TruncateToInt((height - (p.y - shiftY)) * sy)};
    };
    for (const LineGeometry& line : lines) {
        const CPoint start = map(line.start);
        dc.MoveTo(start.x, start.y);
        for (const PlanPoint& v : line.vertices) {
            const CPoint at = map(v);
            dc.LineTo(at.x, at.y);
        }
        const CPoint end = map(line.end);
        dc.LineTo(end.x, end.y);
    }
    dc.SelectObject(previous);
}
