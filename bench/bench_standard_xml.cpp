// The standard XML 3D model document of a 100 x 100 x 50 model (500,000 "cube_data" elements):
// write it and read it back, with the process's peak resident memory; and the threshold
// classification of a 200 x 160 x 50 model.
#include "interchange/standardxml/StandardXmlModel.h"
#include "model/GridModel.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>

namespace
{

std::string g_folder;

void Fill(CGridModel& model, int nx, int ny, int nz)
{
    model.Allocate(nx, ny, nz);
    model.DX = model.DY = 2.5f;
    model.DZ = 1.0f;
    model.xmax = nx * model.DX;
    model.ymax = ny * model.DY;
    model.zmax = 50.0f;
    model.zmin = model.zmax - nz * model.DZ;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            for (int k = 0; k < nz; ++k)
                model.Value(i, j, k) = 100.0f + 7.0f * k + 0.5f * static_cast<float>((i * 31 + j * 17) % 40);
}

double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_StandardXmlWriteAndRead(benchmark::State& state)
{
    CGridModel written, read;
    Fill(written, 100, 100, 50);
    const std::string path = g_folder + "/model.xml";
    for (auto _ : state) {
        if (SaveModelToStandardXml(path, nullptr, &written) != 1 ||
            OpenModelFromStandardXml(path, nullptr, read, 150.0f) != 0 ||
            read.CellCount() != written.CellCount())
            state.SkipWithError("round trip failed");
    }
    state.counters["cells"] = static_cast<double>(written.CellCount());
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_StandardXmlWriteAndRead)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StandardXmlWrite(benchmark::State& state)
{
    CGridModel model;
    Fill(model, 100, 100, 50);
    const std::string path = g_folder + "/model-write.xml";
    for (auto _ : state)
        if (SaveModelToStandardXml(path, nullptr, &model) != 1)
            state.SkipWithError("save failed");
}
BENCHMARK(BM_StandardXmlWrite)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StandardXmlRead(benchmark::State& state)
{
    CGridModel model;
    Fill(model, 100, 100, 50);
    const std::string path = g_folder + "/model-read.xml";
    SaveModelToStandardXml(path, nullptr, &model);
    for (auto _ : state)
        if (OpenModelFromStandardXml(path, nullptr, model, 150.0f) != 0)
            state.SkipWithError("open failed");
}
BENCHMARK(BM_StandardXmlRead)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FlagCellsBelowThreshold(benchmark::State& state)
{
    CGridModel model;
    Fill(model, 200, 160, 50);
    float threshold = 150.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.FlagCellsBelowThreshold(threshold));
        threshold = threshold == 150.0f ? 250.0f : 150.0f;
    }
    state.counters["cells"] = static_cast<double>(model.CellCount());
}
BENCHMARK(BM_FlagCellsBelowThreshold)->Unit(benchmark::kMillisecond);

} // namespace

// Settings and files go to a temporary folder, never the user's own.
int main(int argc, char** argv)
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "quellion-bench-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr)
        return 2;
    g_folder = tmpl;
    setenv("QUELLION_HOME", tmpl.c_str(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(tmpl, ec);
    return 0;
}
