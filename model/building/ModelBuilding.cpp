// "Create model": the cells below the surface filled level by level from the section data sets,
// each level sampled in a window one cell high and gridded laterally; the gradient start model
// when no data set is loaded; the station minimum.
#include "model/building/ModelBuilding.h"

#include "foundation/contracts/DlgModelSize.h"
#include "foundation/helpers/NumericArrays.h"
#include "foundation/helpers/Settings.h"
#include "model/DataSetTable.h"
#include "model/GridMemory.h"
#include "model/GridModel.h"
#include "model/TruncateToInt.h"
#include "model/gridding/LayerGridding.h"
#include "model/section/OrvandelData3D.h"
#include "model/traveltime/TraveltimeData.h"
#include "platform/Format.h"
#include "platform/SystemMemory.h"
#include "platform/TextFile.h"
#include "platform/UserInteraction.h"
#include "platform/WorkerPool.h"
#include "platform/WorkerTeam.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <utility>

namespace
{

std::function<void(int)>& BuildFault()
{
    static std::function<void(int)> fault;
    return fault;
}

std::function<uint64_t()>& BuildMemory()
{
    static std::function<uint64_t()> left;
    return left;
}

void Fault(int level)
{
    if (BuildFault())
        BuildFault()(level);
}

// How often the window hears from a build while no level ends.
constexpr std::chrono::milliseconds kProgressPulse(50);

// Points one level can give at most: a point per site or per section column.
int64_t LevelPointBound(CDataSetTable& table, int count)
{
    int64_t n = 0;
    for (int s = 0; s < count; ++s)
        if (const COrvandelData3D* set = table.DataSet(s))
            n += set->dimension == 3 ? set->LineCount() : std::max(set->gridColumnCount, 0);
    return n;
}

// A section whose columns the plan cannot place (a survey line of no length) is never sampled:
// its points would all stand at one place.
bool HasPlanPlace(COrvandelData3D& set)
{
    if (set.dimension == 3)
        return true;
    set.ComputeColumnXY(0);
    return set.columnsPlaced == 1;
}

// Beside its gridding, a worker thread takes address space of its own: its stack and the
// allocator's arena for the thread (64 MiB reserved each).
constexpr double kWorkerAddressSpace = 72.0 * 1024 * 1024;

bool HasLateralGrid(CGridModel& model)
{
    return model.NX >= 1 && model.NY >= 1 && model.MapFits(model.surfaceMap) && model.cellSize > 0.0f &&
           model.DX > 0.0f && model.DY > 0.0f;
}

} // namespace

unsigned LevelsInFlight(unsigned workers, double perLevel, uint64_t available, double reserved, double held)
{
    workers = std::max(workers, 1u);
    if (available == kUnknownMemory || !(perLevel > 0.0))
        return workers;
    const double room = static_cast<double>(available) + held - reserved;
    const double levels = std::floor(room / perLevel);
    return levels >= workers ? workers : levels >= 1.0 ? static_cast<unsigned>(levels) : 1u;
}

void SetModelBuildFault(std::function<void(int level)> fault)
{
    BuildFault() = std::move(fault);
}

void SetModelBuildMemory(std::function<uint64_t()> left)
{
    BuildMemory() = std::move(left);
}

void AccumulateOverlap(float layerTop, double& sum, double& weight, float layerBottom, float windowTop,
                       float windowBottom, float value)
{
    const float T = layerTop, B = layerBottom, WT = windowTop, WB = windowBottom;
    float o;
    if (T >= WT && WT >= B && B >= WB)
        o = WT - B;
    else if (WT >= T && B >= WB)
        o = T - B;
    else if (WB >= B && WT >= T && T >= WB)
        o = T - WB;
    else if (T >= WT && WB >= B)
        o = WT - WB;
    else
        return;
    o = std::fabs(o);
    sum += static_cast<double>(o) * value;
    weight += o;
}

bool PenetrationDepthRange(CDataSetTable& table, int count, float& minimum, float& maximum)
{
    bool any = false;
    float lo = 0.0f, hi = 0.0f, largest = 0.0f;
    for (int s = 0; s < count; ++s) {
        COrvandelData3D* set = table.DataSet(s);
        if (set == nullptr || set->layerCount < 1 || !HasPlanPlace(*set))
            continue;
        for (int c = 0; c < set->valueColumnCount; ++c) {
            // A column the table does not hold has no depth, not one of 0.
            if (!set->gridNodeElevation.Contains(c, 0) ||
                !set->gridNodeElevation.Contains(c, set->layerCount - 1))
                continue;
            const float top = set->gridNodeElevation.Get(c, 0);
            const float bottom = set->gridNodeElevation.Get(c, set->layerCount - 1);
            const float depth = top - bottom;
            largest = std::max({largest, std::fabs(top), std::fabs(bottom)});
            lo = any ? std::min(lo, depth) : depth;
            hi = any ? std::max(hi, depth) : depth;
            any = true;
        }
    }
    // Soundings of one depth at different elevations give depths a few float steps apart;
    // within the elevations' rounding they are one depth.
    if (any && hi - lo <= 4.0f * std::numeric_limits<float>::epsilon() * largest)
        lo = hi;
    if (any) {
        minimum = lo;
        maximum = hi;
    }
    return any;
}

namespace
{

// What sampling a level reads of the grid model, so that levels can be sampled on worker
// threads.
struct LevelFrame {
    float xmin;
    float ymin;
    int valueColumn;
};

// SampleDataSetAtDepth on a data set whose column plan positions are computed; reads only.
bool SampleAtDepth(const COrvandelData3D& set, const LevelFrame& frame, float depth, float dz,
                   std::vector<CSurveyPoint>& points, size_t capacity, float threshold, int depthsDiffer,
                   float maxDepth)
{
    const float xmin = frame.xmin, ymin = frame.ymin;
    const int valueColumn = frame.valueColumn;
    const int layers = set.layerCount;
    auto window = [&](float top, float& windowTop, float& windowBottom) {
        windowBottom = top - depth + 0.5f * dz;
        windowTop = top - depth + 1.5f * dz;
    };
    const size_t before = points.size();
    if (set.dimension == 3) {
        // A chosen uncertainty grid exists only in data sets that carry the grids.
        const int column = set.doubleGridFlag == 1 ? valueColumn : 0;
        auto value = [&](int i, int j) -> float {
            switch (column) {
            case 1:
                return static_cast<float>(set.standardDeviations.Get(i, j));
            case 2:
                return static_cast<float>(set.minimumValues.Get(i, j));
            case 3:
                return static_cast<float>(set.maximumValues.Get(i, j));
            default:
                return set.values.Get(i, j);
            }
        };
        for (int i = 0; i < set.LineCount(); ++i) {
            const CSiteLabel& label = set.SiteLabelAt(i);
            const float top = set.gridNodeElevation.Get(i, 0);
            const float totalDepth = top - set.gridNodeElevation.Get(i, layers - 1);
            // A label cannot give the sounding more layers than the data set holds.
            const int used = label.m_layerCount > 0 ? std::min(label.m_layerCount, layers) : layers;
            float wt, wb;
            window(top, wt, wb);
            double sum = 0.0, overlap = 0.0;
            for (int j = 0; j <= used - 2; ++j)
                AccumulateOverlap(set.gridNodeElevation.Get(i, j), sum, overlap,
                                  set.gridNodeElevation.Get(i, j + 1), wt, wb, value(i, j));
            CSurveyPoint p{label.m_x - xmin, label.m_y - ymin, 0.0f, 0};
            if (overlap > 0.0)
                p.z = static_cast<float>(sum / overlap);
            else if (depthsDiffer && totalDepth != maxDepth)
                continue; // a shallower sounding drops out below its depth
            else
                p.z = value(i, layers - 1);
            if (points.size() >= capacity) {
                points.resize(before);
                return false;
            }
            points.push_back(p);
        }
        return true;
    }

    if (set.columnsPlaced != 1)
        return true;
    for (int c = 0; c < set.gridColumnCount; ++c) {
        const size_t a = static_cast<size_t>(c), b = a + 1;
        CSurveyPoint p;
        p.x = (set.columnPlanX[a] + set.columnPlanX[b]) / 2.0f - xmin;
        p.y = (set.columnPlanY[a] + set.columnPlanY[b]) / 2.0f - ymin;
        auto mean = [&](int node) {
            return (set.gridNodeElevation.Get(c, node) + set.gridNodeElevation.Get(c + 1, node)) / 2.0f;
        };
        float wt, wb;
        window(mean(0), wt, wb);
        double sum = 0.0, overlap = 0.0;
        for (int r = 0; r <= layers - 2; ++r)
            if (set.values.Get(c, r) > threshold)
                AccumulateOverlap(mean(r), sum, overlap, mean(r + 1), wt, wb, set.values.Get(c, r));
        p.z = overlap > 0.0 ? static_cast<float>(sum / overlap) : set.values.Get(c, layers - 1);
        if (points.size() >= capacity) {
            points.resize(before);
            return false;
        }
        points.push_back(p);
    }
    return true;
}

} // namespace

bool CGridModel::SampleDataSetAtDepth(const COrvandelData3D& set, float depth, float dz,
                                      std::vector<CSurveyPoint>& points, size_t capacity, float threshold,
                                      int depthsDiffer, float maxDepth) const
{
    if (set.dimension != 3)
        const_cast<COrvandelData3D&>(set).ComputeColumnXY(
            0); // the plan positions are a cache of the data set
    return SampleAtDepth(set, LevelFrame{xmin, ymin, valueColumn}, depth, dz, points, capacity, threshold,
                         depthsDiffer, maxDepth);
}

int CGridModel::CreateVelocityModel(const Progress& progress, float threshold, int depthsDiffer,
                                    float maxDepth)
{
    auto draw = [&](int x, int y, const std::string& text) {
        if (progress.draw)
            progress.draw(x, y, text);
    };
    CTraveltimeData& data = g_traveltimeData;
    CDataSetTable& table = g_dataSetTable;
    const int setCount = std::clamp(table.count, 0, CDataSetTable::kMaxDataSets);
    if (setCount < 1)
        return 0;
    if (!HasLateralGrid(*this)) {
        UI().Message("There is no model area yet: create the topography first.");
        return 0;
    }
    COrvandelData3D* first = table.DataSet(0);

    std::string unplaced;
    int placed = 0;
    for (int s = 0; s < setCount; ++s) {
        if (HasPlanPlace(*table.DataSet(s)))
            ++placed;
        else
            unplaced += (unplaced.empty() ? "" : ", ") + std::to_string(s + 1);
    }
    if (const int left = setCount - placed; left > 0) {
        const std::string why =
            left == 1
                ? Sprintf("The section of data set %s has no place in the plan: its survey line gives its "
                          "columns no position.",
                          unplaced.c_str())
                : Sprintf("The sections of data sets %s have no place in the plan: their survey lines give "
                          "their columns no position.",
                          unplaced.c_str());
        if (placed == 0) {
            UI().Message(why + " The model was not created.");
            return 0;
        }
        UI().Message(why +
                     (left == 1 ? " It is left out of the model." : " They are left out of the model."));
    }

    int soundings = 0;
    for (int s = 0; s < setCount; ++s)
        soundings += table.DataSet(s)->LineCount();
    // The last build's level samples are dropped below: this build grids the points beside them.
    const int64_t keptPoints = data.PointCount() - data.LevelSampleCount();
    const std::string counts =
        data.ReceiverCount() > 0
            ? Sprintf("Number of data (receiver) = %d", data.ReceiverCount())
            : Sprintf("Number of data (topography) = %lld\nNumber of data (dispersion curve) = %d",
                      static_cast<long long>(keptPoints), soundings);
    UI().Message(counts);
    draw(10, 90, "Creating velocity model !");

    float lowest, highest;
    GetSurfaceElevationRange(lowest, highest);
    int nz = std::max(15, TruncateToInt((static_cast<double>(highest) - lowest) * 1.2 / cellSize));
    float dz = CellSizeVOrg;
    GetProfileFloat("CellSizeZ", dz);
    nz = GetProfileInt("General", "GridSizeZ", nz);

    CDlgModelSize size;
    size.mode = 0;
    size.NX = NX;
    size.NY = NY;
    size.NZ = nz;
    size.DX = DX;
    size.DY = DY;
    size.DZ = dz;
    size.uncertaintyChoice = 0;
    size.showUncertainty = first->doubleGridFlag == 1 ? 1 : 0;
    if (size.DoModal() != IDOK)
        return 0;
    if (size.NZ < 1 || !(size.DZ > 0.0f) || !std::isfinite(size.DZ)) {
        UI().Message("NZ and DZ must be larger than 0. The model was not created.");
        return 0;
    }
    const int64_t levelPoints = LevelPointBound(table, setCount);
    if (keptPoints + levelPoints > CTraveltimeData::kMaxPoints) {
        UI().Message(
            Sprintf("Too many data points: the traveltime table holds at most %d, the first level would "
                    "bring it to %lld. The model was not created.",
                    CTraveltimeData::kMaxPoints, static_cast<long long>(keptPoints + levelPoints)));
        return 0;
    }

    // The cell values with their flag records.
    if (!ConfirmGridMemory(static_cast<int64_t>(NX) * NY * size.NZ, sizeof(float) + sizeof(CGridCellFlags)))
        return 0;

    // The build works on blocks of its own: the model and the record take them only once every
    // level is done, so a build that runs out of memory leaves both as they were.
    try {
        return BuildVelocityModel(progress, size, first->doubleGridFlag == 1 ? size.uncertaintyChoice : 0,
                                  counts, levelPoints, threshold, depthsDiffer, maxDepth);
    } catch (const std::bad_alloc&) {
        UI().Message("There is not enough memory to create this model. The model was not changed.");
        return 0;
    } catch (const std::length_error&) {
        UI().Message("There is not enough memory to create this model. The model was not changed.");
        return 0;
    }
}

int CGridModel::BuildVelocityModel(const Progress& progress, const CDlgModelSize& size, int column,
                                   const std::string& counts, int64_t levelPoints, float threshold,
                                   int depthsDiffer, float maxDepth)
{
    // NX and NY are fixed in the dialog: the lateral grid is the topography's.
    const int nz = size.NZ;
    const float dz = size.DZ;
    auto draw = [&](int x, int y, const std::string& text) {
        if (progress.draw)
            progress.draw(x, y, text);
    };
    CTraveltimeData& data = g_traveltimeData;
    CDataSetTable& table = g_dataSetTable;
    const int setCount = std::clamp(table.count, 0, CDataSetTable::kMaxDataSets);
    const int nx = NX, ny = NY;

    CColumnMap<int32_t> topIndex;
    const float top = TopCellIndices(dz, topIndex);
    int firstLevel = nz;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            firstLevel = std::min(firstLevel, std::max(topIndex(i, j), 0));
    const int levelCount = nz - firstLevel;

    // What the build needs is known now: the cells, their flag records at the end and each level
    // in flight a gridding's working memory and a thread's address space, of which the working
    // memory kept from the last build is taken over. An address-space limit that cannot hold one
    // level beside the rest would end the build only after every level: it is refused now, as
    // the allocation would be.
    const double cellCount = static_cast<double>(nx) * ny * nz;
    const double cellBytes = cellCount * sizeof(float);
    const double flagBytes = cellCount * sizeof(CCellFlagBlock::Word);
    const double perLevel = LayerGriddingBytes(nx, ny) + kWorkerAddressSpace;
    const double held = HeldLayerGriddingBytes();
    const uint64_t available = BuildMemory() ? BuildMemory()() : AvailableMemoryBytes();
    const uint64_t addressSpace = BuildMemory() ? available : AddressSpaceLeftBytes();
    if (addressSpace != kUnknownMemory &&
        cellBytes + flagBytes + (levelCount > 0 ? perLevel : 0.0) > static_cast<double>(addressSpace) + held)
        throw std::bad_alloc();

    Fault(-1);
    CellValueBlock cells = MissingCells(nx, ny, nz); // cells above the top stay missing
    auto cell = [&](int i, int j, int k) -> float& {
        return cells[(static_cast<size_t>(i) * static_cast<size_t>(ny) + static_cast<size_t>(j)) *
                         static_cast<size_t>(nz) +
                     static_cast<size_t>(k)];
    };

    // The levels are sampled and gridded on worker threads, which only read the data sets: their
    // plan positions are computed here, once.
    for (int s = 0; s < setCount; ++s)
        table.DataSet(s)->ComputeColumnXY(s);
    const LevelFrame frame{xmin, ymin, column};
    const size_t capacity = static_cast<size_t>(levelPoints);
    auto sample = [&](int level, std::vector<CSurveyPoint>& points) {
        const float depth = static_cast<float>(level - firstLevel + 1) * dz;
        points.clear();
        for (int s = 0; s < setCount; ++s)
            SampleAtDepth(*table.DataSet(s), frame, depth, dz, points, capacity, threshold, depthsDiffer,
                          maxDepth);
    };
    std::vector<CSurveyPoint> topSamples;
    if (firstLevel == 0)
        sample(0, topSamples);

    // The levels in flight are as many as the memory left beside the cells holds; the flag
    // records come after the levels, the helpers' stacks only while they run.
    const unsigned threads = WorkerCount();
    const unsigned workers = LevelsInFlight(
        static_cast<unsigned>(std::clamp<int64_t>(static_cast<int64_t>(threads), 1, std::max(levelCount, 1))),
        perLevel,
        available == kUnknownMemory
            ? kUnknownMemory
            : available - std::min<uint64_t>(available, static_cast<uint64_t>(cellBytes)),
        std::max(flagBytes, static_cast<double>(threads) * kWorkerTeamStackBytes), held);
    // Each worker keeps its own gridder and solver across the levels it takes, and the process
    // keeps them for the next build on this grid. A level's result waits in one of at most two
    // buffers per worker until this thread writes it into the cells.
    const std::vector<LayerGridding*> gridding = ProcessLayerGriddings(workers);
    std::vector<std::vector<CSurveyPoint>> workerPoints(workers);
    // With fewer levels in flight than threads, the idle threads join the levels' solves, as a
    // team for each worker that lasts the build. A team that cannot be had leaves its worker to
    // solve alone.
    std::vector<std::unique_ptr<CWorkerTeam>> teams(workers < threads ? workers : 0);
    for (unsigned w = 0; w < teams.size(); ++w) {
        try {
            teams[w] = std::make_unique<CWorkerTeam>(threads / workers + (w < threads % workers ? 1 : 0));
        } catch (const std::bad_alloc&) {
        }
    }
    struct Finished {
        int level;
        int status;
        std::vector<float> values;
    };
    std::mutex mutex;
    std::condition_variable bufferFreed;
    std::vector<std::vector<float>> spare;
    size_t buffers = 0;
    const size_t maxBuffers = 2 * static_cast<size_t>(workers);
    std::vector<Finished> finished;
    const float dx = size.DX, dy = size.DY, alpha = Iterpolation_alpha, pm1 = Iterpolation_pm1,
                pm2 = Iterpolation_pm2;

    auto level = [&](size_t index, unsigned worker) {
        const int L = firstLevel + static_cast<int>(index);
        std::vector<CSurveyPoint>& points = workerPoints[worker];
        sample(L, points);
        LayerGridding& layer = *gridding[worker];
        Fault(L);
        const int status =
            GridLayerPoints(layer, nx, ny, dx, dy, alpha, pm1, pm2, points.data(),
                            static_cast<int>(points.size()), teams.empty() ? nullptr : teams[worker].get());
        std::vector<float> values;
        if (status >= 0) {
            std::unique_lock<std::mutex> lock(mutex);
            bufferFreed.wait(lock, [&] { return !spare.empty() || buffers < maxBuffers; });
            if (!spare.empty()) {
                values = std::move(spare.back());
                spare.pop_back();
            } else {
                ++buffers;
            }
            lock.unlock();
            values.swap(layer.values); // the gridder's next result goes into the spare buffer
        }
        std::lock_guard<std::mutex> lock(mutex);
        finished.push_back({L, status, std::move(values)});
    };

    std::vector<int> failed;
    int levels = 0;
    auto write = [&] {
        std::vector<Finished> now;
        {
            std::lock_guard<std::mutex> lock(mutex);
            now.swap(finished);
        }
        for (Finished& f : now) {
            ++levels;
            draw(10, 90, counts);
            if (f.status < 0) {
                failed.push_back(f.level + 1);
                continue; // its cells stay missing
            }
            for (int i = 0; i < nx; ++i)
                for (int j = 0; j < ny; ++j) {
                    const int64_t k = static_cast<int64_t>(topIndex(i, j)) + f.level;
                    if (k >= 0 && k < nz)
                        cell(i, j, static_cast<int>(k)) = f.values[static_cast<size_t>(i) * ny + j];
                }
            std::lock_guard<std::mutex> lock(mutex);
            spare.push_back(std::move(f.values));
            bufferFreed.notify_one();
        }
    };
    if (progress.levels)
        progress.levels(0, levelCount);
    ParallelFor(
        static_cast<size_t>(std::max(levelCount, 0)), level, workers,
        [&](size_t count) {
            write();
            if (progress.levels)
                progress.levels(static_cast<int>(count), levelCount);
            return true;
        },
        kProgressPulse);
    teams.clear(); // their stacks go before the flag records come
    write();
    std::sort(failed.begin(), failed.end());

    // Every level is done: the model takes the new cells (their flag records the last that can
    // run out), then the sizes, the top indices and the record its samples.
    InstallCells(nx, ny, nz, std::move(cells));
    modelNX = nx;
    modelNY = ny;
    modelNZ = nz;
    DX = size.DX;
    DY = size.DY;
    DZ = CellSizeVOrg = dz;
    valueColumn = column;
    topIndexMap = std::move(topIndex);
    zmax = top;
    zmin = zmax - static_cast<float>(levels) * DZ;
    WriteProfileFloat("CellSizeZ", DZ);
    WriteProfileInt("General", "GridSizeZ", NZ);

    // This build's samples replace the last build's: kept, they would turn into flagged points
    // below and the next topography would grid them as elevations. The .md3 point list so holds
    // one build's samples, no longer every build's.
    data.DropLevelSamples();
    for (CSurveyPoint& p : data.points)
        p.flag = 1;
    data.RecountFlaggedPoints();
    const bool framed = data.framedPointCount == data.PointCount();
    for (const CSurveyPoint& p : topSamples)
        data.levelSampleCount += data.AppendPoint({p.x, p.y, p.z, 0}) ? 1 : 0;
    if (framed)
        data.framedPointCount = data.PointCount();

    if (!failed.empty()) {
        std::string list;
        for (size_t n = 0; n < failed.size(); ++n)
            list += (n ? ", " : "") + std::to_string(failed[n]);
        UI().Message(
            Sprintf("The gridding failed at %d level(s) (counted from 1 at the grid top): %s. Their cells "
                    "are left missing.",
                    static_cast<int>(failed.size()), list.c_str()));
    }
    if (data.points.empty())
        UI().Message(Sprintf("# of modified cells = %d", EnforceMinimumAtStations(data, 0.3f)));
    return 1;
}

int CGridModel::CreateGradientStartModel()
{
    if (!HasLateralGrid(*this)) {
        UI().Message("There is no model area yet: create the topography first.");
        return 0;
    }
    float lowest, highest;
    GetSurfaceElevationRange(lowest, highest);
    const double depth = (static_cast<double>(highest) - lowest) * 1.2;
    const int nz = std::max(0, TruncateToInt(depth / cellSize));
    if (nz < 1) {
        UI().Message(
            Sprintf("The start model reaches 1.2 times the surface's relief below it, %g %s, less than "
                    "one cell of %g %s: there is nothing to build. The model was not changed.",
                    depth, lengthUnit.c_str(), static_cast<double>(cellSize), lengthUnit.c_str()));
        return 0;
    }
    Allocate(NX, NY, nz); // first: running out of memory there leaves the model as it was
    DX = DY = DZ = cellSize;
    modelNX = NX;
    modelNY = NY;
    modelNZ = nz;
    ComputeTopCellIndex();
    for (int i = 0; i < NX; ++i)
        for (int j = 0; j < NY; ++j) {
            const int top = topIndexMap(i, j);
            for (int k = 0; k < NZ; ++k)
                Value(i, j, k) =
                    k < top ? 1.0e-6f : std::min(3.0f, 0.3f + static_cast<float>(k - top) * 10.8f / NZ);
        }
    UI().Message(Sprintf("# of modified cells = %d", EnforceMinimumAtStations(g_traveltimeData, 0.3f)));
    return 1;
}

int CGridModel::EnforceMinimumAtStations(const CTraveltimeData& data, float minimum)
{
    CTextWriter trace("CheckModel.txt", TextEncoding::Utf8);
    float lowest, highest;
    GetSurfaceElevationRange(lowest, highest);
    const bool cells = IsAllocated() && CellsFit();
    int changed = 0;
    auto raise = [&](const std::vector<CSurveyPoint>& stations) {
        int number = 1;
        for (const CSurveyPoint& p : stations) {
            // Floored, so that a point just outside the low edges or above the top stays out.
            const double fi = std::floor(0.001 + static_cast<double>(p.x) / DX);
            const double fj = std::floor(0.001 + static_cast<double>(p.y) / DY);
            const double fk = std::floor(0.001 + (static_cast<double>(highest) - p.z) / DZ);
            const bool inside = cells && fi >= 0 && fi < NX && fj >= 0 && fj < NY && fk >= 0 && fk < NZ;
            const int i = inside ? static_cast<int>(fi) : TruncateToInt(fi);
            const int j = inside ? static_cast<int>(fj) : TruncateToInt(fj);
            const int k = inside ? static_cast<int>(fk) : TruncateToInt(fk);
            int raised = 0;
            float after = 0.0f;
            if (inside) {
                float& cell = Value(i, j, k);
                if (cell < minimum) {
                    cell = minimum;
                    raised = 1;
                    ++changed;
                }
                after = cell;
            }
            trace.Printf("%d %f %f %f %d %d %d %d %f\n", number++, p.x, p.y, p.z, i, j, k, raised, after);
        }
    };
    raise(data.sources);
    raise(data.receivers);
    trace.Close();
    return changed;
}
