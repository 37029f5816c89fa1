// The grid model's side of the traveltime record: the distance-to-data map and mask, and the
// survey line geometry.
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "model/section/OrvandelData3D.h"
#include "model/traveltime/NearestPointIndex.h"
#include "model/traveltime/TraveltimeData.h"
#include "platform/WorkerPool.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

// Flag 1 is chosen only when kind is -1 and flagged points exist; everything else selects flag 0.
// Kind -1 on data without flagged points therefore falls back to the flag 0 points instead of
// matching nothing.
int ChosenFlag(const CTraveltimeData& data, int kind)
{
    return (kind == -1 && data.flaggedPointCount > 0) ? 1 : 0;
}

} // namespace

// Scans the points for the smallest plan distance to the column's centre. When no point has the
// chosen flag it returns -1 and leaves the map untouched. Indices outside the grid still give a
// distance, which is returned but not stored.
float CGridModel::ComputeDistanceToData(int i, int j, const CTraveltimeData& data, int kind)
{
    const int flag = ChosenFlag(data, kind);
    // Half a cell is added to reach the centre: with DX 10, column i = 2 is measured from x = 25.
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

// Returns one byte per column at i * ny + j, 1 where no chosen point lies within maximum. Points
// are sorted into square buckets first, so a column tests the points of at most nine buckets and
// stops at the first one near enough.
std::vector<uint8_t> CGridModel::FindColumnsBeyondDistance(const CTraveltimeData& data, int kind,
                                                           float maximum) const
{
    const int nx = std::max(NX, 0), ny = std::max(NY, 0);
    const int flag = ChosenFlag(data, kind);
    std::vector<float> x, y;
    for (const CSurveyPoint& p : data.points)
        if (p.flag == flag && std::isfinite(p.x) && std::isfinite(p.y)) {
            x.push_back(p.x);
            y.push_back(p.y);
        }
    // Kept apart from x being empty: no chosen point at all means distance -1, whereas chosen
    // points without finite coordinates still count as data that no column is near.
    bool counted = false;
    for (const CSurveyPoint& p : data.points)
        counted = counted || p.flag == flag;
    const size_t columns = static_cast<size_t>(nx) * static_cast<size_t>(ny);
    // Without a point the distance is -1; a maximum that is no distance decides alone.
    if (!counted)
        return std::vector<uint8_t>(columns, -1.0f > maximum ? 1 : 0);
    // A distance compared with NaN is never greater, so no column is beyond.
    if (std::isnan(maximum))
        return std::vector<uint8_t>(columns, 0);
    if (maximum < 0.0f || x.empty())
        return std::vector<uint8_t>(columns, 1);
    // Buckets at least as wide as the maximum (with room for PlanDistance's rounding), so that
    // every point within it of a column lies in the column's bucket or one of its neighbours.
    auto [minX, maxX] = std::minmax_element(x.begin(), x.end());
    auto [minY, maxY] = std::minmax_element(y.begin(), y.end());
    const double x0 = *minX, y0 = *minY;
    const double extent = std::max(static_cast<double>(*maxX) - x0, static_cast<double>(*maxY) - y0);
    // The extent term limits the table to 1024 buckets a side when maximum is tiny. With maximum
    // 50 and points spanning 1000, size is 50.00051 and that axis gets floor(19.9998) + 1 = 20
    // buckets.
    const double size =
        std::max({static_cast<double>(maximum) * (1.0 + 1e-5) + 1e-5, extent / 1024.0, 1e-30});
    const int bx = static_cast<int>(std::min(1024.0, std::floor((*maxX - x0) / size) + 1));
    const int by = static_cast<int>(std::min(1024.0, std::floor((*maxY - y0) / size) + 1));
    // Positions two buckets or more beyond the points all land two beyond: none is near them.
    auto bucketOf = [&](double v, double origin, int count) {
        const double b = std::floor((v - origin) / size);
        // The negated test also sends NaN to -2, whose neighbours reach only -1 and so miss the
        // table. Limiting b before the cast keeps far positions within int range; with 20 buckets
        // the upper limit is 21, whose lowest neighbour, 20, is still outside.
        return !(b > -2.0) ? -2 : b >= count + 1.0 ? count + 1 : static_cast<int>(b);
    };
    std::vector<int> start(static_cast<size_t>(bx) * static_cast<size_t>(by) + 1, 0), order(x.size());
    std::vector<int> bucket(x.size());
    for (size_t p = 0; p < x.size(); ++p) {
        // A point on the far edge can fall one past the last bucket when the count is capped at
        // 1024, so it is pulled back into the last one.
        bucket[p] = std::min(bucketOf(x[p], x0, bx), bx - 1) * by + std::min(bucketOf(y[p], y0, by), by - 1);
        // Counted one slot ahead so that the running sum below turns counts into offsets: counts
        // 2, 0, 3 give start 0, 2, 2, 5, and bucket c owns order[start[c]] up to order[start[c +
        // 1]].
        ++start[static_cast<size_t>(bucket[p]) + 1];
    }
    for (size_t b = 0; b + 1 < start.size(); ++b)
        start[b + 1] += start[b];
    // A moving copy of the offsets, because start must stay intact for the lookups.
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (size_t p = 0; p < x.size(); ++p)
        order[static_cast<size_t>(fill[static_cast<size_t>(bucket[p])]++)] = static_cast<int>(p);

    std::vector<uint8_t> beyond(static_cast<size_t>(nx) * static_cast<size_t>(ny), 1);
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            const float cx = (static_cast<float>(i) + 0.5f) * DX, cy = (static_cast<float>(j) + 0.5f) * DY;
            const int ci = bucketOf(cx, x0, bx), cj = bucketOf(cy, y0, by);
            // The column's own bucket first: a point near it is most likely there.
            static constexpr int kOrder[9][2] = {{0, 0},   {-1, 0}, {1, 0},  {0, -1}, {0, 1},
                                                 {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
            bool near = false;
            for (const auto& step : kOrder) {
                const int a = ci + step[0], b = cj + step[1];
                if (near || a < 0 || a >= bx || b < 0 || b >= by)
                    continue;
                const size_t c = static_cast<size_t>(a) * static_cast<size_t>(by) + static_cast<size_t>(b);
                for (int k = start[c]; !near && k < start[c + 1]; ++k) {
                    const size_t p = static_cast<size_t>(order[static_cast<size_t>(k)]);
                    // Buckets only narrow the candidates; the exact distance decides, and a column
                    // exactly at maximum is not beyond.
                    near = PlanDistance(cx, cy, x[p], y[p]) <= maximum;
                }
            }
            beyond[static_cast<size_t>(i) * static_cast<size_t>(ny) + static_cast<size_t>(j)] = near ? 0 : 1;
        }
    return beyond;
}

// Resets every column to -1, the value for no distance, reallocating when the map no longer
// matches the grid.
void CGridModel::ClearDistanceMap()
{
    if (MapFits(distanceMap))
        distanceMap.Fill(-1.0f);
    else
        distanceMap.Allocate(NX, NY, -1.0f);
}

// Stores each column's nearest distance and masks or unmasks its whole stack of cells by it. Kind
// 10 makes ChosenFlag return 0, so flagged points take no part. Without points the map keeps its
// values and d stays -1.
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
    // Without fitting cells the distances are still stored, but nothing is masked and the count is
    // 0.
    const bool cells = IsAllocated() && CellsFit();
    // Columns are independent: rows i run on every core once the grid is big enough to pay for
    // the threads, each row counting its own masked cells.
    std::vector<int64_t> maskedInRow(static_cast<size_t>(std::max(NX, 0)), 0);
    auto row = [&](int i) {
        int64_t count = 0;
        for (int j = 0; j < NY; ++j) {
            float d = -1.0f;
            if (!x.empty()) {
                d = index.NearestDistance((static_cast<float>(i) + 0.5f) * DX,
                                          (static_cast<float>(j) + 0.5f) * DY);
                distanceMap(i, j) = d;
            }
            if (!cells)
                continue;
            // A word of 0 is written too, so a column back within MaximumDistance loses its
            // earlier mask.
            const int32_t word = d > MaximumDistance ? 1 : 0;
            for (int k = 0; k < NZ; ++k)
                SetCellMasked(i, j, k, word);
            if (word)
                count += NZ;
        }
        maskedInRow[static_cast<size_t>(i)] = count;
    };
    // A nearest-point lookup is weighed as 16 cells. A 100 by 100 grid with NZ 20 gives 360000
    // with points, above the 262144 limit and so threaded, but 200000 without them, which stays
    // serial.
    const int64_t work = static_cast<int64_t>(NX) * NY * (std::max(NZ, 0) + (x.empty() ? 0 : 16));
    if (work < (int64_t{1} << 18)) {
        for (int i = 0; i < NX; ++i)
            row(i);
    } else {
        ParallelFor(static_cast<size_t>(NX), [&](size_t i, unsigned) { row(static_cast<int>(i)); });
    }
    int64_t total = 0;
    for (int64_t n : maskedInRow)
        total += n;
    const int masked = static_cast<int>(total);
    maskedCellCount = masked;
    return masked;
}

// Rebuilds the lines from the table, with coordinates relative to the grid's xmin and ymin. A
// count of zero or less leaves no lines.
void CGridModel::SetLineGeometry(CDataSetTable& table, int count, CTraveltimeData& data)
{
    count = std::clamp(count, 0, CTraveltimeData::kMaxLines);
    data.lines.assign(static_cast<size_t>(count), {});
    for (int n = 0; n < count; ++n) {
        CTraveltimeData::LineGeometry& line = data.lines[static_cast<size_t>(n)];
        const COrvandelData3D* set = table.DataSet(n);
        // The empty line stays in place so that line n still belongs to data set n.
        if (set == nullptr)
            continue;
        line.start = {set->startX - xmin, set->startY - ymin};
        line.end = {set->endX - xmin, set->endY - ymin};
        for (const CNodeLocation& location : set->nodeLocations)
            line.vertices.push_back(
                {static_cast<float>(location.m_x) - xmin, static_cast<float>(location.m_y) - ymin});
    }
}
