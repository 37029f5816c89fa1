#include "app/drawing/MapDrawer.h"

#include "app/drawing/MapOverlays.h"
#include "app/drawing/TextScale.h"
#include "foundation/helpers/Globals.h"
#include "model/GridModel.h"
#include "model/logs/Log.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

#include <algorithm>

namespace
{

// One axis from its minimum over the span; without a positive span up to the maximum given.
void DefaultAxis(float& minimum, float& maximum, float& interval, int32_t& tickCount, float low, float high,
                 double span)
{
    minimum = low;
    if (span > 0.0) {
        maximum = static_cast<float>(low + span);
    } else {
        maximum = high;
        span = static_cast<double>(maximum) - minimum;
    }
    interval = static_cast<float>(span / 10.0);
    if (interval == 0.0f) {
        tickCount = 0;
        return;
    }
    tickCount = static_cast<int32_t>(span / interval);
    if (static_cast<double>(maximum) - minimum > static_cast<double>(tickCount) * interval)
        ++tickCount;
}

} // namespace

CColorScale& CMapDrawer::GetColorScale(int mode, int columns, int rows, CGridModel& model, float threshold)
{
    CColorScale& scale = m_map.ScaleOfMode(mode, model.bShowElevationForBedrock == 1);
    if (columns > 0 && rows > 0) {
        if (scale.levelsFixed)
            return scale;
        model.GetValueRange(mode, m_map.valueMinimum, m_map.valueMaximum, threshold);
    }
    if (!scale.levelsFixed && !scale.levelsLoaded)
        SetColorScaleRange(model, mode, m_map.valueMinimum, m_map.valueMaximum, scale.n);
    return scale;
}

void CMapDrawer::SetColorScaleRange(const CGridModel& model, int mode, float minimum, float maximum, int n)
{
    if (minimum == maximum) {
        minimum -= 10.0f;
        maximum += 10.0f;
    }
    m_map.ScaleOfMode(mode, model.bShowElevationForBedrock == 1).SetRange(minimum, maximum, n);
}

void CMapDrawer::SetDefaultAxisRanges(const CGridModel& model)
{
    CAxisSetting3D& a = m_map.axisSetting;
    const bool cells = model.NX > 0 && model.NY > 0;
    const double spanX = cells ? double(model.NX) * model.DX : double(model.xmax) - model.xmin;
    const double spanY = cells ? double(model.NY) * model.DY : double(model.ymax) - model.ymin;
    const double spanZ = cells ? double(model.NZ) * model.DZ : double(model.zmax) - model.zmin;
    DefaultAxis(a.minimum1, a.maximum1, a.interval1, a.tickCount1, model.xmin, model.xmax, spanX);
    DefaultAxis(a.minimum2, a.maximum2, a.interval2, a.tickCount2, model.ymin, model.ymax, spanY);
    DefaultAxis(a.minimum3, a.maximum3, a.interval3, a.tickCount3, static_cast<float>(model.zmax - spanZ),
                model.zmax, spanZ);
    a.maximum3 = model.zmax;
}

bool CMapDrawer::ScreenToModel(int mode, int x, int y, const CGridModel* model, float& modelX,
                               float& modelY) const
{
    if (mode == 1 || mode == 2 || mode == -2 || !model || model->NX == 0 || model->NY == 0)
        return false;
    const float u = m_map.UnitsPerMetre();
    modelX = (static_cast<float>(x) - static_cast<float>(m_map.originX)) / u + model->xmin;
    modelY = model->ymin + static_cast<float>(model->NY) * model->DY -
             (static_cast<float>(-y) - static_cast<float>(m_map.originY)) / u;
    return true;
}

void CMapDrawer::DrawColorLegend(CQuellionDC& dc, const CGridModel& model, int mode, double frameWidth,
                                 double frameHeight, int& maxX, const CColorScale& scale) const
{
    const int n = scale.LevelCount();
    if (n < 1)
        return;
    const CTextScale ts;
    const int ox = m_map.originX, oy = m_map.originY;
    const int H = static_cast<int>(frameHeight);
    const int b = static_cast<int>(static_cast<float>(H) / static_cast<float>(n));
    const int labelStep = b < 10 ? 8 : b < 20 ? 4 : b < 40 ? 2 : 1;
    const int L = static_cast<int>(frameWidth) + 70 + ox;
    const int R = static_cast<int>(frameWidth) + 110 + ox;
    const CFont oldFont = dc.SelectObject(ts.LabelFont(35));
    for (int i = 0; i < n; ++i) {
        const float w = scale.levelValues[i] - 0.000001f;
        const int lower = i * b - oy - H, upper = (i + 1) * b - oy - H;
        const CBrush oldBrush =
            dc.SelectObject(CBrush{BS_SOLID, RGB(scale.red[i], scale.green[i], scale.blue[i])});
        dc.Rectangle(L, lower, R, upper);
        dc.SelectObject(oldBrush);
        if (i < n - 1 && i % labelStep == 0) {
            dc.TextOut(R + 10, (lower + upper) / 2 + 35, Sprintf("%.2f", w));
            maxX = std::max(maxX, R + 100);
        }
    }
    std::string title, unit;
    if (mode == -3) {
        title = model.bShowElevationForBedrock == 1 ? "Elevation" : "Depth";
        unit = Sprintf("(%s)", m_map.Unit.c_str());
    } else if (mode == -1) {
        title = "Elevation";
        unit = Sprintf("(%s)", m_map.Unit.c_str());
    } else {
        title = m_map.Property;
        unit = Sprintf("(%s)", m_map.PropertyUnit.c_str());
    }
    dc.TextOut(L - 10, 60 - oy, title);
    dc.TextOut(L + 10, -10 - oy - H, unit);
    dc.SelectObject(oldFont);
}

void CMapDrawer::DrawBedrockComparison(CQuellionDC& dc, CGridModel& model, int mode, int ox, int oy, float u,
                                       float v, double offH, double offV, const CColorScale& scale) const
{
    const CTextScale ts;
    const CPen oldPen = dc.SelectObject(CPen{PS_SOLID, 4, RGB(0, 0, 0)});
    const int asElevation = model.bShowElevationForBedrock == 1 ? 1 : 0;
    CTextWriter file;
    if (mode == -3 && !model.logs.empty())
        file.Open(JoinPath(g_currentFolder, asElevation ? "bedrock_elevation_comparison.txt"
                                                        : "bedrock_depth_comparison.txt"));
    float lowestSurface = 0.0f, highestSurface = 0.0f;
    if (mode == -3)
        model.GetSurfaceElevationRange(lowestSurface, highestSurface);
    auto levelColour = [&](float value) {
        int r, g, b;
        scale.GetLevelColor(value, r, g, b);
        return RGB(r, g, b);
    };

    for (size_t l = 0; l < model.logs.size(); ++l) {
        const CLog& log = *model.logs[l];
        const CPoint p = PlacePlanPoint(model, mode, ox, oy, u, v, offH, offV, log.m_x, log.m_y);
        COLORREF fill = RGB(255, 255, 255);
        if (mode == -1) {
            if (log.m_elevation > -1.0e8)
                fill = levelColour(static_cast<float>(log.m_elevation));
        } else if (mode == -3) {
            float b = log.GetLayerDepth(model.sBedrockSoilName, asElevation);
            int i = 0, j = 0;
            const float m =
                model.GetMapValueAt(static_cast<float>(log.m_x), static_cast<float>(log.m_y), -3, i, j);
            const bool inside = i >= 0 && i < model.NX && j >= 0 && j < model.NY;
            const float top = static_cast<float>(log.m_elevation);
            float surface = 0.0f, difference = 0.0f, cellValue = 0.0f;
            if (inside) {
                int si = 0, sj = 0;
                surface =
                    model.GetMapValueAt(static_cast<float>(log.m_x), static_cast<float>(log.m_y), -1, si, sj);
                difference = top - surface;
            }
            if (b > -1.0e8f) {
                if (inside && asElevation == 0)
                    b -= difference;
                fill = levelColour(b);
            }
            if (inside) {
                const float e = asElevation ? m : surface - m;
                const int ci = static_cast<int>((log.m_x - model.xmin) / model.DX + 0.001);
                const int cj = static_cast<int>((log.m_y - model.ymin) / model.DY + 0.001);
                const int ck = static_cast<int>((highestSurface - e) / model.DZ + 0.001);
                if (ci >= 1 && ci < model.NX && cj >= 1 && cj < model.NY && ck >= 1 && ck < model.NZ)
                    cellValue = model.Value(ci, cj, ck);
                i = ci;
                j = cj;
            }
            if (file.IsOpen())
                file.Printf("%d %d %d %lf %lf %f %f %f %f %f %f %s\n", static_cast<int>(l), i, j, log.m_x,
                            log.m_y, surface, top, difference, b, m, cellValue, log.m_name.c_str());
        }
        const CBrush oldBrush = dc.SelectObject(CBrush{BS_SOLID, fill});
        dc.Ellipse(p.x + 15, -p.y + 15, p.x - 15, -p.y - 15);
        dc.SelectObject(oldBrush);
        if (!log.m_name.empty()) {
            const CFont oldFont = dc.SelectObject(ts.LabelFont(20));
            dc.TextOut(p.x, -p.y, log.m_name);
            dc.SelectObject(oldFont);
        }
    }
    if (file.IsOpen())
        file.Close();
    dc.SelectObject(oldPen);
}
