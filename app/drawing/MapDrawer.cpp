#include "app/drawing/MapDrawer.h"

#include "model/GridModel.h"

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
