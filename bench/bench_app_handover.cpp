// The hand-over of sections to the 2D plotting program through a 400 x 320 x 100 grid model, as
// the view makes them: a 5,000-column waypoint section sampled along a four-waypoint path
// (against reading the same cells by index), and the fill and flat file of a Y plane into the
// view's 7000 x 501 x 10 section buffer (against writing the filled buffer alone).
#include "BenchTiming.h"

#include "app/handover/SectionFill.h"
#include "app/handover/WaypointSection.h"
#include "interchange/geofile/StrovikData.h"
#include "model/GridModel.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

constexpr int kNX = 400, kNY = 320, kNZ = 100;

CGridModel& Model()
{
    static std::unique_ptr<CGridModel> model = [] {
        auto m = std::make_unique<CGridModel>();
        m->Allocate(kNX, kNY, kNZ);
        for (size_t n = 0; n < m->CellCount(); ++n)
            m->Values()[n] = 100.0f + static_cast<float>(n % 977);
        m->xmin = 0.0f, m->ymin = 0.0f, m->DX = m->DY = 2.5f, m->DZ = 1.0f, m->zmax = 120.0f;
        m->xmax = kNX * m->DX, m->ymax = kNY * m->DY, m->zmin = m->zmax - kNZ * m->DZ;
        m->lengthUnit = "m";
        return m;
    }();
    return *model;
}

const std::string& FlatFile()
{
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("bench-handover-" + std::to_string(::getpid()) + ".geo"))
            .string();
    return path;
}

void WaypointSampling(benchmark::State& state)
{
    const CGridModel& m = Model();
    const double xs[] = {10.0, 990.0, 990.0, 10.0}, ys[] = {10.0, 300.0, 790.0, 500.0};
    const std::vector<double> D = WaypointDistances(4, xs, ys);
    const int points = 5000;
    const float cell = static_cast<float>(D[3] / (points - 1));
    // The same cells read straight by index: the floor any sampling stands on.
    std::vector<size_t> columns;
    const CWaypointSamples probe = SampleWaypointPath(m, 4, xs, ys, D, cell, points);
    for (int i = 0; i < points; ++i) {
        const int ci = std::min(kNX - 1, static_cast<int>(probe.centreX[i] / m.DX));
        const int cj = std::min(kNY - 1, static_cast<int>(probe.centreY[i] / m.DY));
        columns.push_back((static_cast<size_t>(ci) * kNY + cj) * kNZ);
    }
    float sink = 0.0f;
    AgainstReference(
        state,
        [&] {
            const CWaypointSamples s = SampleWaypointPath(m, 4, xs, ys, D, cell, points);
            benchmark::DoNotOptimize(s.values.data());
        },
        [&] {
            std::vector<float> values(static_cast<size_t>(points) * kNZ);
            for (int i = 0; i < points; ++i)
                for (int k = 0; k < kNZ; ++k)
                    values[static_cast<size_t>(i) * kNZ + k] = m.Values()[columns[i] + k];
            sink += values.back();
            benchmark::DoNotOptimize(values.data());
        });
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(WaypointSampling)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void YPlaneHandOver(benchmark::State& state)
{
    const CGridModel& m = Model();
    CStrovikData buffer;
    buffer.Allocate(7000, 501, 10);
    CSliceHandOver in;
    in.mode = 1;
    in.slice = kNY / 2;
    in.look.scale.levels.assign(28, 0.0f);
    in.look.scale.colours.assign(29, 0x808080);
    for (int n = 0; n < 28; ++n)
        in.look.scale.levels[n] = 100.0f + 40.0f * n;
    AgainstReference(
        state, [&] { benchmark::DoNotOptimize(FillStrovikDataFromSlice(buffer, FlatFile(), m, in)); },
        [&] { benchmark::DoNotOptimize(buffer.WriteGeoFile(FlatFile())); });
    std::filesystem::remove(FlatFile());
}
BENCHMARK(YPlaneHandOver)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
