// The .md3 model file at the size of a large model: 200 x 160 x 50 cells with a surface, 1,000,000
// picks and a few thousand survey points, saved with SaveGridModelFile and opened with ReadMd3 as
// the document does. Reference: copying the same file in the same run (std::filesystem::copy_file).
// The first save and open are reported apart from the warm ones.
#include "foundation/shell/BedrockParameters.h"
#include "foundation/shell/Camera3D.h"
#include "foundation/shell/MapDrawing.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "model/GridModelMd3.h"
#include "model/section/OrvandelData3D.h"
#include "model/traveltime/TraveltimeData.h"
#include "platform/AtomicFile.h"
#include "platform/BinaryStream.h"
#include "support/ScriptedUserInteraction.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace
{

constexpr int kNX = 200, kNY = 160, kNZ = 50, kPicks = 1000000, kReceivers = 5000, kSources = 200;

struct World {
    std::string folder;
    std::string path, copy;
    CGridModel model;
    CTraveltimeData data;
    CMapDrawing map;
    COrvandelData3D dataSet;
    CCamera3D camera;
    CBedrockParameters bedrock;
    CScriptedUserInteraction ui;

    World()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "bench-md3-XXXXXX").string();
        folder = mkdtemp(tmpl.data());
        std::filesystem::current_path(folder);
        path = folder + "/model.md3";
        copy = folder + "/copy.md3";
        std::mt19937 random(5);
        std::uniform_real_distribution<float> value(300.0f, 3000.0f), x(0.0f, 1000.0f), y(0.0f, 800.0f);
        model.DX = model.DY = 5.0f;
        model.DZ = 1.0f;
        model.Allocate(kNX, kNY, kNZ);
        model.modelNX = kNX, model.modelNY = kNY, model.modelNZ = kNZ;
        for (size_t c = 0; c < model.CellCount(); ++c)
            model.Values()[c] = value(random);
        model.surfaceMap.Allocate(kNX, kNY, 0.0f);
        for (int i = 0; i < kNX; ++i)
            for (int j = 0; j < kNY; ++j)
                model.surfaceMap(i, j) = 100.0f - 0.01f * i - 0.02f * j;
        model.topographyPointCount = kNX * kNY;
        model.xmax = 1000.0f, model.ymax = 800.0f, model.zmax = 100.0f, model.zmin = 50.0f;
        model.MaximumDistance = 1.0e9f;
        for (int n = 0; n < kSources; ++n)
            data.AppendSource({x(random), y(random), 100.0f, 0});
        for (int n = 0; n < kReceivers; ++n) {
            data.AppendReceiver({x(random), y(random), 100.0f, 0});
            data.AppendPoint({x(random), y(random), 100.0f, 0});
        }
        data.picks.resize(kPicks);
        for (int n = 0; n < kPicks; ++n)
            data.picks[static_cast<size_t>(n)] = {n % kSources, n % kReceivers, 0.01f * (n % 97), 1, 0, n,
                                                  -1.0f};
        g_dataSetTable.pGridModel = &model;
    }
    ~World()
    {
        g_dataSetTable.pGridModel = nullptr;
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    void Save()
    {
        if (SaveGridModelFile(path, data, map, dataSet, camera, bedrock, 1) != 1)
            std::abort();
    }
    void Open()
    {
        CBinaryReader file;
        if (!file.LoadFile(path) || model.ReadMd3(file, data, map, dataSet, camera, bedrock, 0.0f) != 11)
            std::abort();
    }
};

World& TheWorld()
{
    static World w;
    return w;
}

double g_copySeconds = 0.0;

template <typename F> double Seconds(F&& f)
{
    auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Timed(benchmark::State& state, void (World::*step)())
{
    World& w = TheWorld();
    double seconds = 0.0;
    for (auto _ : state) {
        seconds = Seconds([&] { (w.*step)(); });
        state.SetIterationTime(seconds);
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(w.path));
    state.counters["ratio_to_copy"] = g_copySeconds > 0 ? seconds / g_copySeconds : 0.0;
}

void SaveCold(benchmark::State& state)
{
    Timed(state, &World::Save);
}
void OpenCold(benchmark::State& state)
{
    Timed(state, &World::Open);
}

void CopyReference(benchmark::State& state)
{
    World& w = TheWorld();
    for (auto _ : state) {
        g_copySeconds = Seconds([&] {
            std::filesystem::copy_file(w.path, w.copy, std::filesystem::copy_options::overwrite_existing);
        });
        state.SetIterationTime(g_copySeconds);
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(w.copy));
}

// Second references: the same bytes written through the temporary-file path (with its sync) and
// read whole into memory, so the ratios show what the format itself adds to moving the bytes.
void WriteBytesReference(benchmark::State& state)
{
    World& w = TheWorld();
    std::string bytes;
    ReadWholeFile(w.path, bytes);
    double seconds = 0.0;
    for (auto _ : state) {
        seconds = Seconds([&] {
            if (!WriteFileAtomically(w.copy, bytes))
                std::abort();
        });
        state.SetIterationTime(seconds);
    }
    state.counters["ratio_to_copy"] = g_copySeconds > 0 ? seconds / g_copySeconds : 0.0;
}

void ReadBytesReference(benchmark::State& state)
{
    World& w = TheWorld();
    double seconds = 0.0;
    for (auto _ : state) {
        seconds = Seconds([&] {
            CBinaryReader file;
            if (!file.LoadFile(w.path))
                std::abort();
        });
        state.SetIterationTime(seconds);
    }
    state.counters["ratio_to_copy"] = g_copySeconds > 0 ? seconds / g_copySeconds : 0.0;
}

void Save(benchmark::State& state)
{
    Timed(state, &World::Save);
}
void Open(benchmark::State& state)
{
    Timed(state, &World::Open);
}

} // namespace

// The first save makes the file the copy reference copies; the ratios of the cold runs are to the
// last copy time known then (none for the first save).
BENCHMARK(SaveCold)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CopyReference)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(OpenCold)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(WriteBytesReference)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ReadBytesReference)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Save)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Open)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
