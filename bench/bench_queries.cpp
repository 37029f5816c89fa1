// Point value look-ups in a 200 x 160 x 50 grid model: 1,000,000 random points, half inside the
// model and half beside or above it, through GetValueAtPoint and GetValueAtPointWithReliability
// (with reliable depth maps), against the column-by-column scan they replace. Also one plan
// slice's node values, as a slice is drawn.
#include "model/GridModel.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

constexpr int kNX = 200, kNY = 160, kNZ = 50;
constexpr int kPoints = 1000000;

struct Point {
    float x, y, z;
};

// The lambda runs on the first call only, so the benchmarks share one grid; each fetches it before
// its timed loop, which keeps the building out of the measurement.
CGridModel& Model()
{
    static std::unique_ptr<CGridModel> model = [] {
        auto m = std::make_unique<CGridModel>();
        m->Allocate(kNX, kNY, kNZ);
        // The values cycle through 100 to 1076, so neighbouring cells differ and none is zero or
        // negative.
        for (size_t n = 0; n < m->CellCount(); ++n)
            m->Values()[n] = 100.0f + static_cast<float>(n % 977);
        // Coordinates of this size leave a float little room: steps are 0.03125 near xmin and 0.25
        // near ymin. Both origins and the 2.5 cell edges are still exact.
        m->xmin = 512340.0f;
        m->ymin = 3912000.0f;
        m->DX = 2.5f;
        m->DY = 2.5f;
        m->DZ = 1.0f;
        m->zmax = 120.0f;
        m->xmax = m->xmin + kNX * m->DX;
        m->ymax = m->ymin + kNY * m->DY;
        // Layers are counted downwards from zmax, so zmin is derived: 120 - 50 * 1 = 70. The sizes
        // above must be set first.
        m->zmin = m->zmax - kNZ * m->DZ;
        m->topIndexMap.Allocate(kNX, kNY, 3);
        m->minReliableDepth.Allocate(kNX, kNY, 5.0);
        m->maxReliableDepth.Allocate(kNX, kNY, 30.0);
        return m;
    }();
    return *model;
}

const std::vector<Point>& Points()
{
    static const std::vector<Point> points = [] {
        const CGridModel& m = Model();
        // The fixed seed gives the same points on each run, and the static list gives the same
        // ones to each benchmark that reads it.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> inX(m.xmin, m.xmax), inY(m.ymin, m.ymax), inZ(m.zmin, m.zmax);
        std::uniform_real_distribution<float> outX(m.xmin - 500.0f, m.xmax + 500.0f);
        std::uniform_real_distribution<float> outY(m.ymin - 400.0f, m.ymax + 400.0f);
        std::uniform_real_distribution<float> outZ(m.zmin - 20.0f, m.zmax + 20.0f);
        std::vector<Point> p(kPoints);
        for (int n = 0; n < kPoints; ++n) {
            if (n % 2 == 0) {
                p[n] = {inX(random), inY(random), inZ(random)};
            } else {
                // Beside the model in x or y (the scan's worst case), or above its top.
                Point q{outX(random), outY(random), outZ(random)};
                // Only odd n get here, split evenly over the three cases: n = 3 gives x = xmax +
                // 4, n = 1 gives y = ymin - 2, and n = 5 is drawn again inside the plan area at z
                // = 125.
                switch (n % 3) {
                case 0:
                    q.x = m.xmax + 1.0f + static_cast<float>(n % 400);
                    break;
                case 1:
                    q.y = m.ymin - 1.0f - static_cast<float>(n % 300);
                    break;
                default:
                    q = {inX(random), inY(random), m.zmax + 5.0f};
                    break;
                }
                p[n] = q;
            }
        }
        return p;
    }();
    return points;
}

void BM_GetValueAtPoint(benchmark::State& state)
{
    const CGridModel& m = Model();
    const std::vector<Point>& points = Points();
    for (auto _ : state) {
        float sum = 0.0f;
        for (const Point& p : points)
            sum += m.GetValueAtPoint(p.x, p.y, p.z);
        // Without this use of the sum the compiler could drop the look-ups as dead code.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_GetValueAtPoint)->Unit(benchmark::kMillisecond);

void BM_GetValueAtPointWithReliability(benchmark::State& state)
{
    const CGridModel& m = Model();
    const std::vector<Point>& points = Points();
    for (auto _ : state) {
        float sum = 0.0f;
        int reliable = 0;
        int count = 0;
        for (const Point& p : points) {
            sum += m.GetValueAtPointWithReliability(p.x, p.y, p.z, &reliable);
            // Adding up the flag makes the second result count as used too.
            count += reliable;
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_GetValueAtPointWithReliability)->Unit(benchmark::kMillisecond);

// The column-by-column, row-by-row, layer-by-layer scan, for comparison (a tenth of the points).
float ScannedValue(const CGridModel& m, float x, float y, float z)
{
    for (int i = 0; i < m.NX; ++i) {
        // Written as a negated range test, so a NaN x matches no column and ends in kMissingValue.
        if (!(m.xmin + i * m.DX <= x && x <= m.xmin + (i + 1) * m.DX))
            continue;
        for (int j = 0; j < m.NY; ++j) {
            // Both ends are inclusive, so a y on a shared edge fits two rows and the lower j wins.
            // That is common here: y falls on multiples of 0.25, about one in ten of them a row
            // edge.
            if (!(m.ymin + j * m.DY <= y && y <= m.ymin + (j + 1) * m.DY))
                continue;
            // The bottom layer is the default and the loop never tests it; a z that fits no tested
            // layer ends there. z = 100.5 stops at n = 19, and z = 100 does too, as the upper
            // layer is met first.
            int k = m.NZ - 1;
            for (int n = 0; n <= m.NZ - 2; ++n)
                if (m.zmax - (n + 1) * m.DZ <= z && z <= m.zmax - n * m.DZ) {
                    k = n;
                    break;
                }
            return m.Value(i, j, k);
        }
    }
    return kMissingValue;
}

void BM_ScanForComparison(benchmark::State& state)
{
    const CGridModel& m = Model();
    const std::vector<Point>& points = Points();
    for (auto _ : state) {
        float sum = 0.0f;
        for (int n = 0; n < kPoints; n += 10)
            sum += ScannedValue(m, points[n].x, points[n].y, points[n].z);
        benchmark::DoNotOptimize(sum);
    }
    // The divisor must match the loop's step of 10, or the rate per item can't be compared with
    // the other look-ups.
    state.SetItemsProcessed(state.iterations() * (kPoints / 10));
}
BENCHMARK(BM_ScanForComparison)->Unit(benchmark::kMillisecond);

void BM_PlanSliceNodeValues(benchmark::State& state)
{
    const CGridModel& m = Model();
    for (auto _ : state) {
        float sum = 0.0f;
        // Nodes bound the cells, hence <=: 201 x 161 = 32,361 values per iteration, the count
        // reported below.
        for (int u = 0; u <= kNX; ++u)
            for (int v = 0; v <= kNY; ++v)
                sum += m.GetNodeValue(PlanSlice, 10, u, v, 0.0f);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * (kNX + 1) * (kNY + 1));
}
BENCHMARK(BM_PlanSliceNodeValues)->Unit(benchmark::kMillisecond);

} // namespace

// The model's settings go to a temporary folder, never the user's own.
int main(int argc, char** argv)
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "quellion-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so tmpl must be writable and holds the real folder name
    // afterwards.
    if (mkdtemp(tmpl.data()) == nullptr)
        return 2;
    // Set before any benchmark runs, since the model is built only on first use; the 1 overrides a
    // value already in the environment.
    setenv("QUELLION_HOME", tmpl.c_str(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, so clean-up can't change
    // the exit status.
    std::filesystem::remove_all(tmpl, ec);
    return 0;
}
