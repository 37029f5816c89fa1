// The grid model's side of the traveltime record: the distance-to-data map and mask, and the
// survey line geometry.
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "model/section/OrvandelData3D.h"
#include "model/traveltime/NearestPointIndex.h"
#include "model/traveltime/TraveltimeData.h"

namespace
{

int ChosenFlag(const CTraveltimeData& data, int kind)
{
    return (kind == -1 && data.flaggedPointCount > 0) ? 1 : 0;
}

} // namespace

float CGridModel::ComputeDistanceToData(int i, int j, const CTraveltimeData& data, int kind)
{
    const int flag = ChosenFlag(data, kind);
    const float cx = (static_cast<float>(i) + 0.5f) * DX, cy = (static_cast<float>(j) + 0.5f) * DY;
    bool any = false;
    float best = 0.0f;
    for (const CSurveyPoint& p : data.points) {
        if (p.flag != flag)
            continue;
        const float d = PlanDistance(cx, cy, p.x, p.y);
        if (!any || d < best)
            best = d;
        any = true;
    }
    if (!any)
        return -1.0f;
    if (!MapFits(distanceMap))
        distanceMap.Allocate(NX, NY, -1.0f);
    if (i >= 0 && i < NX && j >= 0 && j < NY)
        distanceMap(i, j) = best;
    return best;
}

bool CGridModel::ComputeDistanceMap(const CTraveltimeData& data, int kind)
{
    const int flag = ChosenFlag(data, kind);
    std::vector<float> x, y;
    for (const CSurveyPoint& p : data.points)
        if (p.flag == flag) {
            x.push_back(p.x);
            y.push_back(p.y);
        }
    const CNearestPointIndex index(x, y);
    if (index.Empty())
        return false;
    if (!MapFits(distanceMap))
        distanceMap.Allocate(NX, NY, -1.0f);
    for (int i = 0; i < NX; ++i)
        for (int j = 0; j < NY; ++j)
            distanceMap(i, j) =
                index.NearestDistance((static_cast<float>(i) + 0.5f) * DX, (static_cast<float>(j) + 0.5f) * DY);
    return true;
}

void CGridModel::ClearDistanceMap()
{
    if (MapFits(distanceMap))
        distanceMap.Fill(-1.0f);
    else
        distanceMap.Allocate(NX, NY, -1.0f);
}

int CGridModel::MaskCellsBeyondMaxDistance(const CTraveltimeData& data)
{
    std::vector<float> x, y;
    for (const CSurveyPoint& p : data.points)
        if (p.flag == ChosenFlag(data, 10)) {
            x.push_back(p.x);
            y.push_back(p.y);
        }
    const CNearestPointIndex index(x, y);
    if (!MapFits(distanceMap))
        distanceMap.Allocate(NX, NY, -1.0f);
    const bool cells = IsAllocated() && CellsFit();
    int masked = 0;
    for (int i = 0; i < NX; ++i)
        for (int j = 0; j < NY; ++j) {
            float d = -1.0f;
            if (!x.empty()) {
                d = index.NearestDistance((static_cast<float>(i) + 0.5f) * DX,
                                          (static_cast<float>(j) + 0.5f) * DY);
                distanceMap(i, j) = d;
            }
            if (!cells)
                continue;
            const int32_t word = d > MaximumDistance ? 1 : 0;
            for (int k = 0; k < NZ; ++k)
                CellFlags(i, j, k).masked = word;
            if (word)
                masked += NZ;
        }
    maskedCellCount = masked;
    return masked;
}

void CGridModel::SetLineGeometry(CDataSetTable& table, int count, CTraveltimeData& data)
{
    count = std::clamp(count, 0, CTraveltimeData::kMaxLines);
    data.lines.assign(static_cast<size_t>(count), {});
    for (int n = 0; n < count; ++n) {
        CTraveltimeData::LineGeometry& line = data.lines[static_cast<size_t>(n)];
        const COrvandelData3D* set = table.DataSet(n);
        if (set == nullptr)
            continue;
        line.start = {set->startX - xmin, set->startY - ymin};
        line.end = {set->endX - xmin, set->endY - ymin};
        for (const CNodeLocation& location : set->nodeLocations)
            line.vertices.push_back(
                {static_cast<float>(location.m_x) - xmin, static_cast<float>(location.m_y) - ymin});
    }
}
