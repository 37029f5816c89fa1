// The traveltime record's map drawings: plan positions (metres, in the model frame) to logical
// units by an origin, a scale and the model's offsets in the axis frame, the fractional part cut
// off.
#include "foundation/contracts/QuellionDC.h"
#include "model/GridModel.h"
#include "model/TruncateToInt.h"
#include "model/traveltime/TraveltimeData.h"

namespace
{

// Model-frame plan positions to logical units as the map places its cells: x from the frame's
// left edge, y up from the foot of the model's height, the fractional part cut off; the map's
// y grows downwards, so the point's y is negated.
struct PlanMapping {
    int ox, oy;
    float sx, sy;
    double shiftX, shiftY, height;

    CPoint operator()(double x, double y) const
    {
        return CPoint{ox + TruncateToInt((x + shiftX) * sx),
                      -oy - TruncateToInt((height - (y - shiftY)) * sy)};
    }
    CPoint operator()(const CSurveyPoint& p) const { return (*this)(p.x, p.y); }
};

// The height the line geometry, the stations and the rays are placed in: the extents' for the
// extents map, else the stored rows'.
double PlanHeight(const CGridModel& model, int mode)
{
    return mode == -2 ? static_cast<double>(model.ymax) - model.ymin
                      : model.modelNY * static_cast<double>(model.DY);
}

} // namespace

void CTraveltimeData::DrawRayPaths(CQuellionDC& dc, const CGridModel& model, int mode, int ox, int oy,
                                   float sx, float sy, double shiftX, double shiftY) const
{
    const PlanMapping map{ox, oy, sx, sy, shiftX, shiftY, PlanHeight(model, mode)};
    for (const CPickRecord& pick : picks) {
        // Indices from a file may point anywhere.
        if (pick.source < 0 || pick.source >= SourceCount() || pick.receiver < 0 ||
            pick.receiver >= ReceiverCount())
            continue;
        const CPoint ray[2] = {map(sources[static_cast<size_t>(pick.source)]),
                               map(receivers[static_cast<size_t>(pick.receiver)])};
        dc.Polyline(ray, 2);
    }
}

void CTraveltimeData::DrawSourcesAndReceivers(CQuellionDC& dc, const CGridModel& model, int mode, int ox,
                                              int oy, float sx, float sy, double shiftX, double shiftY) const
{
    const PlanMapping map{ox, oy, sx, sy, shiftX, shiftY, PlanHeight(model, mode)};
    auto mark = [&](const CSurveyPoint& p) {
        const CPoint c = map(p);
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
    const PlanMapping map{ox, oy, sx, sy, shiftX, shiftY, height};
    for (const CSurveyPoint& p : points) {
        if (p.flag != flag)
            continue;
        if (clip && !(p.x >= 0.0f && p.x <= width && p.y >= 0.0f && p.y <= height))
            continue;
        const CPoint c = map(p);
        dc.Ellipse(c.x - 7, c.y + 7, c.x + 7, c.y - 7);
    }
    dc.SelectObject(previous);
}

void CTraveltimeData::DrawLineGeometry(CQuellionDC& dc, const CGridModel& model, int mode, int ox, int oy,
                                       float sx, float sy, double shiftX, double shiftY) const
{
    const CPen previous = dc.SelectObject(CPen{PS_SOLID, 8, RGB(0, 0, 0)});
    const PlanMapping map{ox, oy, sx, sy, shiftX, shiftY, PlanHeight(model, mode)};
    for (const LineGeometry& line : lines) {
        const CPoint start = map(line.start.x, line.start.y);
        dc.MoveTo(start.x, start.y);
        for (const PlanPoint& v : line.vertices) {
            const CPoint at = map(v.x, v.y);
            dc.LineTo(at.x, at.y);
        }
        const CPoint end = map(line.end.x, line.end.y);
        dc.LineTo(end.x, end.y);
    }
    dc.SelectObject(previous);
}
