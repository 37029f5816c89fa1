// The slice exports of a plan level of the 200 x 160 x 50 "Refraction model" with the distance
// mask over 50,000 survey points (text and snapshot), and a DXF drawing of 200,000 contour
// segments through the DXF back end; each against writing the same number of bytes whole in the
// same run, the first (cold) call reported apart.
#include "app/drawing/Cadxy.h"
#include "app/exports/SliceExports.h"
#include "model/GridModel.h"
#include "model/traveltime/TraveltimeData.h"
#include "platform/AtomicFile.h"
#include "support/ScriptedUserInteraction.h"

#include "BenchTiming.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

constexpr int kPoints = 50000;

std::string TempFolder()
{
    static const std::string folder = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "bench-app-exports-XXXXXX").string();
        std::string made = mkdtemp(tmpl.data());
        std::filesystem::current_path(made); // "obs.dat" of the generator goes to the working folder
        return made;
    }();
    return folder;
}

struct SliceCase {
    CScriptedUserInteraction ui;
    CGridModel model;
    CTraveltimeData data;
    SliceCase()
    {
        TempFolder();
        model.GenerateRefractionModel();
        model.MaximumDistance = 20.0f;
        const float width = model.DX * static_cast<float>(model.NX);
        const float depth = model.DY * static_cast<float>(model.NY);
        std::mt19937 random(3);
        std::uniform_real_distribution<float> x(0.0f, width), y(0.0f, depth * 0.5f);
        for (int n = 0; n < kPoints; ++n)
            data.AppendPoint({x(random), y(random), 50.0f, 0});
    }
};

SliceCase& Slice()
{
    static SliceCase c;
    return c;
}

// The raw write of as many bytes as the file named holds.
void WriteLike(const std::string& like)
{
    static std::string bytes;
    bytes.assign(static_cast<size_t>(std::filesystem::file_size(like)), 'x');
    WriteFileAtomically(TempFolder() + "/bytes.dat", bytes);
}

void SliceExport(benchmark::State& state, bool snapshot)
{
    SliceCase& c = Slice();
    const std::string path = TempFolder() + (snapshot ? "/slice.snp" : "/slice.txt");
    auto write = [&] {
        const bool written = snapshot ? ExportSliceSnapshot(c.model, c.data, 0, 10, 0.0f, path)
                                      : ExportSliceText(c.model, c.data, 0, 10, 0.0f, {}, path);
        if (!written)
            state.SkipWithError("not written");
    };
    write(); // the size of the reference
    AgainstReference(state, write, [&] { WriteLike(path); });
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}

void ExportSliceTextPlanMasked(benchmark::State& state)
{
    SliceExport(state, false);
}
void ExportSliceSnapshotPlanMasked(benchmark::State& state)
{
    SliceExport(state, true);
}

// 100 contour lines of 2,001 vertices across a 2000 x 1500 mm frame, as the map drawing passes them.
void DxfContours(benchmark::State& state)
{
    std::vector<std::vector<CPoint>> lines(100);
    for (int n = 0; n < 100; ++n)
        for (int v = 0; v <= 2000; ++v)
            lines[static_cast<size_t>(n)].push_back(
                {v * 10, 150 * n + static_cast<int>(40.0 * std::sin(v * 0.01 + n))});
    const std::string path = TempFolder() + "/contours.dxf";
    auto write = [&] {
        CCadxy dxf;
        dxf.OpenDxf(path, 0, 300, 0, 300, 1, 0);
        for (const auto& line : lines)
            dxf.Polyline(line.data(), static_cast<int>(line.size()));
        dxf.TextOut(10, -60, "Depth (m)");
        if (!dxf.CloseDxf())
            state.SkipWithError("not written");
    };
    write();
    AgainstReference(state, write, [&] { WriteLike(path); });
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}

} // namespace

BENCHMARK(ExportSliceTextPlanMasked)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(ExportSliceSnapshotPlanMasked)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(DxfContours)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
