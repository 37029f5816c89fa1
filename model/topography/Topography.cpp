// The model area, the lateral grid and the surface-elevation map: built from the record's
// topography points and the loaded data sets, with the reliable-depth maps of sounding sets.
#include "foundation/contracts/DlgModelSize.h"
#include "foundation/contracts/DlgXYOrigin.h"
#include "foundation/helpers/NumericArrays.h"
#include "foundation/helpers/Settings.h"
#include "geo/georef/GeoReference.h"
#include "model/DataSetTable.h"
#include "model/GridGeometry.h"
#include "model/GridMemory.h"
#include "model/GridModel.h"
#include "model/gridding/GridInterpolation.h"
#include "model/section/OrvandelData3D.h"
#include "model/traveltime/TraveltimeData.h"
#include "platform/Format.h"
#include "platform/UserInteraction.h"

#include <cmath>
#include <initializer_list>
#include <iterator>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

namespace
{

// The proposal of the cell-size dialog: 0 for a size that gives no grid a model can have.
int CellsAcross(double extent, float cell)
{
    int32_t count = 0;
    CellsAcrossProblem("x", extent, cell, count);
    return count;
}

// Why no model can have the plan extents given, as typed, by the model files' rule; empty when
// one can. The names say what each value is.
std::string ExtentProblem(std::initializer_list<std::pair<const char*, double>> given)
{
    for (const auto& [name, value] : given)
        if (std::string problem = CoordinateProblem(name, value); !problem.empty())
            return problem;
    return {};
}

// The area dialog's rule: the four values as typed, with the model's depth range.
std::string AreaProblem(const CDlgXYOrigin::Fields& area, float zmin, float zmax)
{
    std::string problem = ExtentProblem(
        {{"x min", area.xMin}, {"y min", area.yMin}, {"x max", area.xMax}, {"y max", area.yMax}});
    if (problem.empty()) {
        CGridGeometry g;
        g.zmin = zmin;
        g.zmax = zmax;
        problem = GridGeometryProblem(g);
    }
    return problem.empty() ? problem : "No model can have this area: " + problem + ".";
}

// Receivers PickElevationAlongLine makes for a data set.
int ReceiversOf(const COrvandelData3D& set)
{
    return set.dimension == 3 ? set.LineCount() : std::max(set.gridColumnCount, 0);
}

// What a topography build changes in the model and the traveltime record, copied before it
// starts: the maps are a few bytes a column, the record's point tables at most 50,000 points.
class CTopographyUndo
{
public:
    CTopographyUndo(CGridModel& m, CTraveltimeData& d)
        : m_model(m),
          m_data(d), m_floats{m.xmin, m.ymin, m.xmax, m.ymax, m.DX, m.DY, m.DZ, m.cellSize, m.CellSizeHOrg},
          m_ints{m.NX,
                 m.NY,
                 m.modelNX,
                 m.modelNY,
                 m.hasReliability,
                 m.topographyBuilt,
                 m.topographyPointCount,
                 m.surfaceRangeCached,
                 d.flaggedPointCount,
                 d.framedPointCount,
                 d.levelSampleCount},
          m_frameX(d.frameX), m_frameY(d.frameY), m_surface(m.surfaceMap), m_distance(m.distanceMap),
          m_minDepth(m.minReliableDepth), m_maxDepth(m.maxReliableDepth), m_points(d.points),
          m_receivers(d.receivers), m_lines(d.lines)
    {
    }
    void Restore()
    {
        CGridModel& m = m_model;
        CTraveltimeData& d = m_data;
        float* floats[] = {&m.xmin, &m.ymin, &m.xmax,     &m.ymax,        &m.DX,
                           &m.DY,   &m.DZ,   &m.cellSize, &m.CellSizeHOrg};
        for (size_t n = 0; n < std::size(floats); ++n)
            *floats[n] = m_floats[n];
        int32_t* ints[] = {&m.NX,
                           &m.NY,
                           &m.modelNX,
                           &m.modelNY,
                           &m.hasReliability,
                           &m.topographyBuilt,
                           &m.topographyPointCount,
                           &m.surfaceRangeCached,
                           &d.flaggedPointCount,
                           &d.framedPointCount,
                           &d.levelSampleCount};
        for (size_t n = 0; n < std::size(ints); ++n)
            *ints[n] = m_ints[n];
        d.frameX = m_frameX;
        d.frameY = m_frameY;
        std::swap(m.surfaceMap, m_surface);
        std::swap(m.distanceMap, m_distance);
        std::swap(m.minReliableDepth, m_minDepth);
        std::swap(m.maxReliableDepth, m_maxDepth);
        d.points.swap(m_points);
        d.receivers.swap(m_receivers);
        d.lines.swap(m_lines);
    }

private:
    CGridModel& m_model;
    CTraveltimeData& m_data;
    float m_floats[9];
    int32_t m_ints[11];
    float m_frameX, m_frameY;
    CColumnMap<float> m_surface, m_distance;
    CColumnMap<double> m_minDepth, m_maxDepth;
    std::vector<CSurveyPoint> m_points, m_receivers;
    std::vector<CTraveltimeData::LineGeometry> m_lines;
};

} // namespace

bool CGridModel::PickElevationAlongLine(COrvandelData3D& dataSet, CTraveltimeData& data)
{
    if (dataSet.dimension == 3) {
        for (int i = 0; i < dataSet.LineCount(); ++i) {
            const CSiteLabel& label = dataSet.SiteLabelAt(i);
            if (!data.AppendReceiver(
                    {label.m_x - xmin, label.m_y - ymin, dataSet.gridNodeElevation.Get(i, 0), 0}))
                return false;
        }
        return true;
    }
    dataSet.ComputeColumnXY(0);
    for (int c = 0; c < dataSet.gridColumnCount; ++c) {
        const size_t a = static_cast<size_t>(c), b = a + 1;
        CSurveyPoint receiver;
        receiver.x = (dataSet.columnPlanX[a] + dataSet.columnPlanX[b]) / 2.0f - xmin;
        receiver.y = (dataSet.columnPlanY[a] + dataSet.columnPlanY[b]) / 2.0f - ymin;
        receiver.z = (dataSet.gridNodeElevation.Get(c, 0) + dataSet.gridNodeElevation.Get(c + 1, 0)) / 2.0f;
        if (!data.AppendReceiver(receiver))
            return false;
    }
    return true;
}

int CGridModel::CreateTopographyOr2DData(const StepProgress& progress, const PlanArea* area)
{
    CTopographyUndo undo(*this, g_traveltimeData);
    try {
        // A build that is cancelled or refused leaves the model as it found it, as one that runs
        // out of memory does.
        const int built = BuildTopographyOr2DData(progress, area);
        if (built == 0)
            undo.Restore();
        return built;
    } catch (const std::bad_alloc&) {
        undo.Restore();
        throw;
    } catch (const std::length_error&) {
        undo.Restore();
        throw;
    }
}

int CGridModel::BuildTopographyOr2DData(const StepProgress& progress, const PlanArea* proposal)
{
    CTraveltimeData& data = g_traveltimeData;
    CDataSetTable& table = g_dataSetTable;
    const int setCount = std::clamp(table.count, 0, CDataSetTable::kMaxDataSets);
    COrvandelData3D* first = setCount > 0 ? table.DataSet(0) : nullptr;

    CDlgXYOrigin area;
    area.fullArea = 1;
    const PlanArea proposed = proposal != nullptr ? *proposal : PlanArea{xmin, xmax, ymin, ymax};
    area.xMin = proposed.xmin;
    area.yMin = proposed.ymin;
    area.xMax = proposed.xmax;
    area.yMax = proposed.ymax;
    area.unitXMin = area.unitXMax = area.unitYMin = area.unitYMax = area.unitMaxElevation = lengthUnit;
    area.rule = [z0 = zmin, z1 = zmax](const CDlgXYOrigin::Fields& typed) {
        return AreaProblem(typed, z0, z1);
    };
    if (area.DoModal() != IDOK)
        return 0;
    // The model takes the area only with its grid: while the cell sizes are asked for, the views
    // painted behind the dialog show the model as it is.
    const PlanArea chosen{static_cast<float>(area.xMin), static_cast<float>(area.xMax),
                          static_cast<float>(area.yMin), static_cast<float>(area.yMax)};
    const double width = static_cast<double>(chosen.xmax) - chosen.xmin,
                 height = static_cast<double>(chosen.ymax) - chosen.ymin;

    // The proposal; the model's own cell sizes change only with the grid they belong to.
    float dx = CellSizeHOrg, dy = CellSizeHOrg;
    GetProfileFloat("CellSizeX", dx);
    GetProfileFloat("CellSizeY", dy);
    if (first != nullptr && first->geoReference && first->geoReference->kind == 3) {
        dx = 0.25f * first->geoReference->cellSizeX;
        dy = 0.25f * first->geoReference->cellSizeY;
    }

    CDlgModelSize size;
    size.mode = 1;
    size.width = static_cast<float>(width);
    size.height = static_cast<float>(height);
    size.DX = dx;
    size.DY = dy;
    size.NX = CellsAcross(width, dx);
    size.NY = CellsAcross(height, dy);
    size.NZ = 0;
    size.DZ = CellSizeVOrg;
    size.showUncertainty = 0;
    if (size.DoModal() != IDOK)
        return 0;
    int32_t nx = 0, ny = 0;
    std::string across = CellsAcrossProblem("x", width, size.DX, nx);
    if (across.empty())
        across = CellsAcrossProblem("y", height, size.DY, ny);
    if (!across.empty()) {
        UI().Message("The grid is too large: " + across + ".");
        return 0;
    }
    if (nx < 1 || ny < 1) {
        UI().Message("The cell sizes give no grid over this area.");
        return 0;
    }
    // The receivers and points of this build must fit the record before anything changes. The
    // last model build's samples are velocities, not elevations: the surface never takes them.
    const int keptPoints = data.PointCount() - data.LevelSampleCount();
    int64_t picked = 0;
    if (keptPoints == 0)
        for (int n = 0; n < setCount; ++n)
            if (const COrvandelData3D* set = table.DataSet(n))
                picked += ReceiversOf(*set);
    if (picked > CTraveltimeData::kMaxReceivers || keptPoints + picked > CTraveltimeData::kMaxPoints) {
        UI().Message(
            Sprintf("Too many topography points: the traveltime table holds at most %d. The topography "
                    "was not created.",
                    CTraveltimeData::kMaxPoints));
        return 0;
    }

    // The surface, its work matrix, the reliable-depth maps and the gridder's equations.
    const int64_t cells = static_cast<int64_t>(nx) * ny;
    if (!ConfirmGridMemory(cells, kGridderBytesPerNode + 4 * sizeof(float) + 2 * sizeof(double)))
        return 0;

    xmin = chosen.xmin;
    xmax = chosen.xmax;
    ymin = chosen.ymin;
    ymax = chosen.ymax;
    DX = size.DX;
    DY = size.DY;
    cellSize = std::min(DX, DY);
    CellSizeHOrg = DX;
    DZ = 1.0f;
    NX = modelNX = nx;
    NY = modelNY = ny;

    CMatrix<float> result = AllocMatrix4(1, NX + 2, 1, NY + 2);
    const COrvandelDataN* sites = first;
    if (sites != nullptr && sites->HasReliableDepths()) {
        hasReliability = 1;
        minReliableDepth.Allocate(NX, NY, 0.0);
        maxReliableDepth.Allocate(NX, NY, 0.0);
    } else {
        hasReliability = 0;
    }
    surfaceMap.Allocate(NX, NY, 0.0f);
    surfaceRangeCached = 0;
    ClearDistanceMap();

    data.DropLevelSamples();
    data.receivers.clear();
    if (data.points.empty())
        for (int n = 0; n < setCount; ++n)
            if (COrvandelData3D* set = table.DataSet(n))
                PickElevationAlongLine(*set, data);
    if (first != nullptr && first->dimension != 3)
        SetLineGeometry(table, setCount, data);

    // Points framed at an earlier origin move by the difference; the others are in world
    // coordinates.
    for (size_t p = 0; p < data.points.size(); ++p) {
        CSurveyPoint& point = data.points[p];
        if (static_cast<int>(p) < data.framedPointCount) {
            point.x += data.frameX - xmin;
            point.y += data.frameY - ymin;
        } else {
            point.x -= xmin;
            point.y -= ymin;
        }
        point.flag = 1;
    }
    for (const CSurveyPoint& receiver : data.receivers)
        data.AppendPoint({receiver.x, receiver.y, receiver.z, 0});
    data.RecountFlaggedPoints();
    data.framedPointCount = data.PointCount();
    data.frameX = xmin;
    data.frameY = ymin;

    xmax = xmin + static_cast<float>(NX) * DX;
    ymax = ymin + static_cast<float>(NY) * DY;
    // The steps are the grids made: the surface, then the two reliable depths.
    const int grids = hasReliability ? 3 : 1;
    auto step = [&](int done) {
        if (progress)
            progress(done, grids);
    };
    step(0);
    const int surfaceStatus = InterpolateLayer(NX, NY, DX, DY, result, data.points.data(), data.PointCount());
    step(hasReliability && surfaceStatus >= 0 ? 1 : grids);
    // The sizes the next build proposes, once this build's grids could be had.
    WriteProfileFloat("CellSizeX", DX);
    WriteProfileFloat("CellSizeY", DY);
    if (surfaceStatus < 0) {
        surfaceMap.Release();
        UI().Message("The surface could not be gridded from the topography points.");
        return 0;
    }
    for (int i = 0; i < NX; ++i)
        for (int j = 0; j < NY; ++j)
            surfaceMap(i, j) = result[i + 1][j + 1];

    if (hasReliability) {
        auto gridDepths = [&](CColumnMap<double>& map, bool minimum) {
            std::vector<CSurveyPoint> depths;
            for (int i = 0; i < sites->LineCount(); ++i) {
                const CSiteLabel& label = sites->SiteLabelAt(i);
                const double depth = minimum ? label.m_minimumReliableDepth : label.m_maximumReliableDepth;
                depths.push_back({label.m_x - xmin, label.m_y - ymin, static_cast<float>(depth), 0});
            }
            if (InterpolateLayer(NX, NY, DX, DY, result, depths.data(), static_cast<int>(depths.size())) < 0)
                return false;
            for (int i = 0; i < NX; ++i)
                for (int j = 0; j < NY; ++j)
                    map(i, j) = result[i + 1][j + 1];
            return true;
        };
        bool gridded = gridDepths(minReliableDepth, true);
        step(2);
        gridded = gridded && gridDepths(maxReliableDepth, false);
        step(grids);
        if (!gridded) {
            hasReliability = 0;
            minReliableDepth.Release();
            maxReliableDepth.Release();
            UI().Message("The reliable depths could not be gridded; the model has no reliable-depth maps.");
        }
    }

    surfaceRangeCached = 0;
    topographyBuilt = 1;
    topographyPointCount = NX * NY;
    return 1;
}

int CGridModel::EditModelOrigin()
{
    CDlgXYOrigin origin;
    origin.fullArea = 0;
    origin.xMin = xmin;
    origin.yMin = ymin;
    float lowest, highest;
    GetSurfaceElevationRange(lowest, highest);
    origin.maxElevation = highest;
    origin.unitXMin = origin.unitXMax = origin.unitYMin = origin.unitYMax = origin.unitMaxElevation =
        lengthUnit;
    // The whole extent moves with its origin: the far edges must stay in the rule too.
    const double width = static_cast<double>(xmax) - xmin, height = static_cast<double>(ymax) - ymin;
    const std::string farX = Sprintf("x max at X + %g", width), farY = Sprintf("y max at Y + %g", height);
    origin.rule = [&](const CDlgXYOrigin::Fields& typed) {
        const std::string problem = ExtentProblem({{"x min", typed.xMin},
                                                   {"y min", typed.yMin},
                                                   {farX.c_str(), typed.xMin + width},
                                                   {farY.c_str(), typed.yMin + height}});
        return problem.empty() ? problem : "No model can have this origin: " + problem + ".";
    };
    if (origin.DoModal() != IDOK)
        return 0;
    xmin = static_cast<float>(origin.xMin);
    ymin = static_cast<float>(origin.yMin);
    xmax = static_cast<float>(origin.xMin + width);
    ymax = static_cast<float>(origin.yMin + height);
    return 1;
}
