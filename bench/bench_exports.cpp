// The UCD export of a 200 x 160 x 50 model ("Refraction model", as the command builds it) with a
// georeference in Japan, in plane-rectangular and projected coordinates, and its text export;
// each against writing the same number of bytes whole in the same run. The first plane-rectangular
// export of the run is reported apart (cold).
#include "geo/georef/GeoReference.h"
#include "model/GridModel.h"
#include "model/traveltime/TraveltimeData.h"
#include "platform/AtomicFile.h"
#include "support/ScriptedUserInteraction.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{

std::string TempFolder()
{
    static const std::string folder = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "bench-exports-XXXXXX").string();
        std::string made = mkdtemp(tmpl.data());
        std::filesystem::current_path(made); // "obs.dat" of the generator goes to the working folder
        return made;
    }();
    return folder;
}

struct ExportCase {
    CScriptedUserInteraction ui;
    CGridModel model;
    ExportCase()
    {
        TempFolder();
        model.GenerateRefractionModel();
        model.geoReference = std::make_unique<CGeoReference>();
        model.geoReference->EnsureCornerPoints();
        CGeoCornerPoint& corner = *model.geoReference->corners[CGeoReference::BottomLeft];
        corner.latitude = 35.4;
        corner.longitude = 138.9;
        LatLonToUtm(corner);
        model.geoReference->angle = 12.5;
    }
};

ExportCase& Case()
{
    static ExportCase c;
    return c;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The raw write of as many bytes as the file named holds.
double WriteBytesSeconds(const std::string& like)
{
    const std::string bytes(static_cast<size_t>(std::filesystem::file_size(like)), 'x');
    const auto start = std::chrono::steady_clock::now();
    WriteFileAtomically(TempFolder() + "/bytes.dat", bytes);
    return Seconds(start);
}

void Export(benchmark::State& state, int kind)
{
    ExportCase& c = Case();
    const std::string path = TempFolder() + (kind == 0 ? "/model.txt" : "/model.inp");
    double seconds = 0.0, reference = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int written = kind == 0 ? c.model.ExportText(path) : c.model.ExportUcd(path, kind);
        seconds = Seconds(start);
        state.SetIterationTime(seconds);
        if (written != 1)
            state.SkipWithError("not written");
        state.PauseTiming();
        reference = WriteBytesSeconds(path);
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    state.counters["raw_write_s"] = reference;
    state.counters["ratio_to_raw_write"] = reference > 0 ? seconds / reference : 0.0;
}

void ExportUcdPlaneRectangularCold(benchmark::State& state)
{
    Export(state, 2);
}
void ExportUcdPlaneRectangular(benchmark::State& state)
{
    Export(state, 2);
}
void ExportUcdProjected(benchmark::State& state)
{
    Export(state, 1);
}
void ExportText(benchmark::State& state)
{
    Export(state, 0);
}

} // namespace

BENCHMARK(ExportUcdPlaneRectangularCold)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ExportUcdPlaneRectangular)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(ExportUcdProjected)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(ExportText)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
