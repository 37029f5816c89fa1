// The read side of the grid model: slice and map values, node values, value ranges, slice sizes
// and captions, point look-ups and grid-to-world coordinates.
#include "foundation/helpers/Settings.h"
#include "geo/georef/GeoReference.h"
#include "model/GridModel.h"
#include "model/TruncateToInt.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

// The first n in 0..count-1 with origin + n size <= v <= origin + (n+1) size, bounds computed
// in float as a column-by-column scan computes them (so a point on a shared border belongs to
// the lower index), or -1. The bounds never decrease with n and cell n's upper bound is cell
// n+1's lower one, so the answer is the first n whose upper bound reaches v; it is found from
// the estimate floor((v - origin) / size) in a step or two instead of a scan.
int FirstCellHolding(float v, float origin, float size, int count)
{
    if (count <= 0 || std::isnan(v))
        return -1;
    auto upper = [&](int n) { return origin + static_cast<float>(n + 1) * size; };
    if (!(size > 0.0f) || !std::isfinite(size)) {
        // Degenerate sizes: the scan itself, as cheap as it gets for them.
        for (int n = 0; n < count; ++n) {
            const float lower = origin + static_cast<float>(n) * size;
            if (lower <= v && v <= upper(n))
                return n;
        }
        return -1;
    }
    const double estimate = std::floor((static_cast<double>(v) - origin) / size);
    int n = estimate <= 0.0 ? 0 : estimate >= count - 1 ? count - 1 : static_cast<int>(estimate);
    if (upper(n) >= v) {
        while (n > 0 && upper(n - 1) >= v)
            --n;
    } else {
        while (n < count - 1 && upper(n) < v)
            ++n;
        if (upper(n) < v)
            return -1;
    }
    const float lower = n == 0 ? origin + 0.0f * size : upper(n - 1);
    return lower <= v ? n : -1;
}

float MapOrMissing(const CGridModel& model, const CColumnMap<float>& map, int i, int j)
{
    return model.MapFits(map) ? map(i, j) : kMissingValue;
}

// Whole cells between the grid top and the surface; 0 without a top index map.
int TopIndex(const CGridModel& model, int i, int j)
{
    return model.MapFits(model.topIndexMap) ? model.topIndexMap(i, j) : 0;
}

// The boundary map as shown: depth below the surface, or elevation when so chosen.
float BoundaryValue(const CGridModel& model, int i, int j)
{
    if (model.bShowElevationForBedrock == 1)
        return MapOrMissing(model, model.surfaceMap, i, j) - MapOrMissing(model, model.boundaryMap, i, j);
    return MapOrMissing(model, model.boundaryMap, i, j);
}

bool HasReliableDepths(const CGridModel& model)
{
    return model.MapFits(model.minReliableDepth) && model.MapFits(model.maxReliableDepth);
}

// Whether the depth of cell (i, j, k) below the surface lies in the column's reliable range.
int ReliableAt(const CGridModel& model, int i, int j, int k)
{
    const double depth =
        (static_cast<double>(k) + static_cast<double>(TopIndex(model, i, j))) * static_cast<double>(model.DZ);
    return model.minReliableDepth(i, j) <= depth && depth <= model.maxReliableDepth(i, j) ? 1 : 0;
}

// The cell holding a point: the first column and row whose bounds (inclusive) hold x and y, and
// the first layer from the top whose elevations hold z, the bottom layer below them. False for a
// point beside or above the grid, or a grid without cells.
bool FindPointCell(const CGridModel& model, float x, float y, float z, int& i, int& j, int& k)
{
    if (model.NZ <= 0 || !model.CellsFit())
        return false;
    i = FirstCellHolding(x, model.xmin, model.DX, model.NX);
    j = FirstCellHolding(y, model.ymin, model.DY, model.NY);
    if (i < 0 || j < 0)
        return false;
    // Above the grid top there is no cell to give (the bottom layer's value would be taken for
    // the air).
    if (z > model.zmax)
        return false;
    // Layer k spans zmax - (k+1) DZ .. zmax - k DZ: negated, the same kind of interval counted
    // upward from -zmax, found the same way.
    k = FirstCellHolding(-z, -model.zmax, model.DZ, model.NZ - 1);
    if (k < 0)
        k = model.NZ - 1;
    return true;
}

// World position of plan corner (i, j): the grid's corner (0, 0) lies on the projected bottom-left
// corner of the georeference. False without a georeference.
bool PlanToWorld(const CGridModel& model, int i, int j, double& X, double& Y)
{
    if (!model.geoReference)
        return false;
    model.geoReference->ModelToWorldAtCorner(model.iUnit, 0.0, 0.0)
        .ToWorld(static_cast<double>(model.DX) * i, static_cast<double>(model.DY) * j, X, Y);
    return true;
}

} // namespace

void CGridModel::GetValueRangeAboveThreshold(float& minimum, float& maximum, float threshold) const
{
    minimum = 1.0e8f;
    maximum = -1.0e8f;
    if (!CellsFit())
        return;
    const float* values = Values();
    const size_t count = CellCount();
    for (size_t n = 0; n < count; ++n) {
        const float value = values[n];
        if (value > threshold) {
            minimum = std::min(minimum, value);
            maximum = std::max(maximum, value);
        }
    }
}

void CGridModel::GetValueRange(int type, float& minimum, float& maximum, float threshold)
{
    if (type == SurfaceElevationMap) {
        GetSurfaceElevationRange(minimum, maximum);
        return;
    }
    if (type != LayerBoundaryMap && type != AverageValueMap) {
        GetValueRangeAboveThreshold(minimum, maximum, threshold);
        return;
    }
    minimum = 1.0e8f;
    maximum = -1.0e8f;
    const CColumnMap<float>& map = type == AverageValueMap ? averageMap : boundaryMap;
    if (!MapFits(map) || (type == LayerBoundaryMap && bShowElevationForBedrock == 1 && !MapFits(surfaceMap)))
        return;
    for (int i = 0; i < NX; ++i) {
        for (int j = 0; j < NY; ++j) {
            const float value = type == AverageValueMap ? averageMap(i, j) : BoundaryValue(*this, i, j);
            minimum = std::min(minimum, value);
            maximum = std::max(maximum, value);
        }
    }
}

void CGridModel::GetSliceGridSize(int orientation, int& columns, int& rows, float& columnSize,
                                  float& rowSize) const
{
    switch (orientation) {
    case SurveyGeometryMap:
        columns = rows = 0;
        columnSize = rowSize = 0.0f;
        return;
    case XZSection:
        columns = NX;
        rows = NZ;
        columnSize = DX;
        rowSize = DZ;
        return;
    case YZSection:
        columns = NY;
        rows = NZ;
        columnSize = DY;
        rowSize = DZ;
        return;
    default:
        columns = NX;
        rows = NY;
        columnSize = DX;
        rowSize = DY;
        return;
    }
}

float CGridModel::GetCellValue(int orientation, int s, int u, int v) const
{
    // The topography sets a new plan grid before any cells exist for it: cells of the old grid
    // describe none of its columns and read as missing, like a cell outside the block.
    auto held = [this](int i, int j, int k) {
        return CellsFit() && i >= 0 && i < NX && j >= 0 && j < NY && k >= 0 && k < NZ;
    };
    auto cell = [&](int i, int j, int k) {
        return !held(i, j, k) || CellMasked(i, j, k) == 1 ? kMissingValue : Value(i, j, k);
    };
    switch (orientation) {
    case PlanSlice:
        return cell(u, v, s);
    case XZSection:
        return cell(u, s, v);
    case YZSection:
        return cell(s, u, v);
    case BelowSurfaceSlice: {
        // In 64 bits: a top index at the int limit (a missing surface entry over thin layers)
        // must not wrap round to a negative layer.
        const int64_t k = int64_t{s} + TopIndex(*this, u, v);
        if (k >= NZ)
            return airValue;
        return k >= 0 && held(u, v, static_cast<int>(k)) ? Value(u, v, static_cast<int>(k)) : kMissingValue;
    }
    case SurfaceElevationMap:
        return MapOrMissing(*this, surfaceMap, u, v);
    case LayerBoundaryMap:
        return BoundaryValue(*this, u, v);
    case AverageValueMap:
        return MapOrMissing(*this, averageMap, u, v);
    default:
        return 0.0f;
    }
}

namespace
{

void SliceSize(const CGridModel& model, int orientation, int& columns, int& rows)
{
    columns = model.NX;
    rows = model.NY;
    if (orientation == XZSection) {
        rows = model.NZ;
    } else if (orientation == YZSection) {
        columns = model.NY;
        rows = model.NZ;
    }
}

// Node (u, v) of a slice of columns x rows cells from cell(cu, cv).
template <typename Cell>
float NodeFromCells(int columns, int rows, int u, int v, float threshold, Cell&& cell)
{
    const bool westEdge = u == 0;
    const bool eastEdge = u == columns;
    const bool southEdge = v == 0;
    const bool northEdge = v == rows;
    if ((westEdge || eastEdge) && (southEdge || northEdge))
        return cell(eastEdge ? columns - 1 : 0, northEdge ? rows - 1 : 0);

    // The touching cells: two along an edge, four inside.
    int cellU[4];
    int cellV[4];
    int count = 0;
    auto touch = [&](int cu, int cv) {
        cellU[count] = cu;
        cellV[count] = cv;
        ++count;
    };
    if (westEdge || eastEdge) {
        const int cu = westEdge ? 0 : columns - 1;
        touch(cu, v - 1);
        touch(cu, v);
    } else if (southEdge || northEdge) {
        const int cv = southEdge ? 0 : rows - 1;
        touch(u - 1, cv);
        touch(u, cv);
    } else {
        touch(u - 1, v - 1);
        touch(u, v - 1);
        touch(u - 1, v);
        touch(u, v);
    }
    float sum = 0.0f;
    int used = 0;
    for (int n = 0; n < count; ++n) {
        const float value = cell(cellU[n], cellV[n]);
        if (value > threshold) {
            sum += value;
            ++used;
        }
    }
    return used == 0 ? threshold : sum / static_cast<float>(used);
}

} // namespace

float CGridModel::GetNodeValue(int orientation, int s, int u, int v, float threshold) const
{
    int columns = 0, rows = 0;
    SliceSize(*this, orientation, columns, rows);
    return NodeFromCells(columns, rows, u, v, threshold,
                         [&](int cu, int cv) { return GetCellValue(orientation, s, cu, cv); });
}

void CGridModel::GetNodeValues(int orientation, int s, float threshold, std::vector<float>& nodes) const
{
    int columns = 0, rows = 0;
    SliceSize(*this, orientation, columns, rows);
    nodes.clear();
    if (columns <= 0 || rows <= 0)
        return;
    // v innermost: along a plan slice's row the cells lie NZ apart, in a section next to each other.
    std::vector<float> cells(static_cast<size_t>(columns) * rows);
    for (int u = 0; u < columns; ++u)
        for (int v = 0; v < rows; ++v)
            cells[static_cast<size_t>(u) * rows + v] = GetCellValue(orientation, s, u, v);
    nodes.resize(static_cast<size_t>(columns + 1) * (rows + 1));
    auto cell = [&](int cu, int cv) { return cells[static_cast<size_t>(cu) * rows + cv]; };
    for (int u = 0; u <= columns; ++u)
        for (int v = 0; v <= rows; ++v)
            nodes[static_cast<size_t>(u) * (rows + 1) + v] =
                NodeFromCells(columns, rows, u, v, threshold, cell);
}

float CGridModel::GetMapValueAt(float x, float y, int type, int& i, int& j) const
{
    if (type == XZSection || type == YZSection)
        return 0.0f;
    i = TruncateToGridIndex((x - xmin) / DX);
    j = TruncateToGridIndex((y - ymin) / DY);
    if (i < 0 || i >= NX || j < 0 || j >= NY)
        return 0.0f;
    switch (type) {
    case AverageValueMap:
        return MapOrMissing(*this, averageMap, i, j);
    case LayerBoundaryMap:
        return BoundaryValue(*this, i, j);
    case SurfaceElevationMap:
        return MapOrMissing(*this, surfaceMap, i, j);
    default:
        return 0.0f;
    }
}

int CGridModel::IsWithinReliableDepth(int orientation, int s, int u, int v) const
{
    if (!HasReliableDepths(*this))
        return 1;
    int i = 0, j = 0, k = 0;
    switch (orientation) {
    case PlanSlice:
        i = u, j = v, k = s;
        break;
    case XZSection:
        i = u, j = s, k = v;
        break;
    case YZSection:
        i = s, j = u, k = v;
        break;
    default:
        return 0;
    }
    return ReliableAt(*this, i, j, k);
}

void CGridModel::GetSliceAxisLabels(int orientation, std::string& horizontal, std::string& vertical)
{
    lengthUnit = GetProfileString("General", "Unit", lengthUnit);
    switch (orientation) {
    case XZSection:
        horizontal = "X";
        vertical = "Depth";
        return;
    case YZSection:
        horizontal = "Y";
        vertical = "Depth";
        return;
    default:
        horizontal = "X";
        vertical = "Y";
        return;
    }
}

int CGridModel::SetCurrentSlice(int orientation, int index)
{
    index = std::max(index, 0);
    switch (orientation) {
    case PlanSlice:
        slicePlan = std::min(index, modelNZ - 1);
        return slicePlan;
    case XZSection:
        sliceXZ = std::min(index, modelNY - 1);
        return sliceXZ;
    case YZSection:
        sliceYZ = std::min(index, modelNX - 1);
        return sliceYZ;
    default:
        return index;
    }
}

float CGridModel::GetValueAtPoint(float x, float y, float z) const
{
    int i = 0, j = 0, k = 0;
    return FindPointCell(*this, x, y, z, i, j, k) ? Value(i, j, k) : kMissingValue;
}

float CGridModel::GetValueAtPointWithReliability(float x, float y, float z, int* reliable) const
{
    int i = 0, j = 0, k = 0;
    if (!FindPointCell(*this, x, y, z, i, j, k)) {
        if (reliable != nullptr)
            *reliable = 1;
        return kMissingValue;
    }
    if (reliable != nullptr)
        *reliable = HasReliableDepths(*this) ? ReliableAt(*this, i, j, k) : 1;
    return Value(i, j, k);
}

int CGridModel::CellToWorld(int orientation, int s, int u, int v, double& X, double& Y, double& Z) const
{
    // The maps hold cells, not corners: a corner on the far edge takes the last cell's entry.
    const int mapU = std::clamp(u, 0, std::max(NX - 1, 0));
    const int mapV = std::clamp(v, 0, std::max(NY - 1, 0));
    switch (orientation) {
    case SurfaceElevationMap:
        Z = MapOrMissing(*this, surfaceMap, mapU, mapV);
        PlanToWorld(*this, u, v, X, Y);
        return 0;
    case LayerBoundaryMap:
        Z = MapOrMissing(*this, surfaceMap, mapU, mapV) - MapOrMissing(*this, boundaryMap, mapU, mapV);
        PlanToWorld(*this, u, v, X, Y);
        return 0;
    case XZSection:
        if (!PlanToWorld(*this, u, s, X, Y))
            return 0;
        Z = zmax - static_cast<double>(v) * DZ;
        return 1;
    case YZSection:
        if (!PlanToWorld(*this, s, u, X, Y))
            return 0;
        Z = zmax - static_cast<double>(v) * DZ;
        return 1;
    default:
        if (!PlanToWorld(*this, u, v, X, Y))
            return 0;
        Z = zmax - static_cast<double>(s) * DZ;
        return 1;
    }
}

int CGridModel::CellToWorld3D(int i, int j, int k, double& X, double& Y, double& Z) const
{
    if (!PlanToWorld(*this, i, j, X, Y))
        return 0;
    Z = zmax - static_cast<double>(k) * DZ;
    return 1;
}
