// Section data sets: the start-up cost of the data-set table (its 100 data sets and the global
// refraction section, as the program makes them), reported with the resident memory they add;
// reading a section file of 2000 value columns x 100 layers (grid 2001 x 101 nodes), as the
// program writes it (8-bit) and in the suite's UTF-16LE form; reading a file that ends in many
// boring blocks, and collecting the distinct x of many nodes, each against the shape of the same
// size that was always fast, measured in the same run.
#include "model/DataSetTable.h"
#include "model/section/OrvandelData3D.h"
#include "platform/AtomicFile.h"
#include "platform/Encoding.h"
#include "platform/SettingsStore.h"
#include "platform/UserInteraction.h"
#include "support/ScriptedUserInteraction.h"

#include "BenchTiming.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{

std::string g_folder;

// Resident memory of the process, bytes.
double ResidentBytes()
{
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// The first table of the process, as at start-up: resident memory added, and the process's own.
void BM_DataSetTableStartupFirst(benchmark::State& state)
{
    for (auto _ : state) {
        const double before = ResidentBytes();
        for (int i = 0; i < CDataSetTable::kMaxDataSets; ++i)
            benchmark::DoNotOptimize(g_dataSetTable.DataSet(i));
        state.counters["resident_added_MB"] = (ResidentBytes() - before) / (1024.0 * 1024.0);
    }
    state.counters["process_resident_MB"] = ResidentBytes() / (1024.0 * 1024.0);
}
BENCHMARK(BM_DataSetTableStartupFirst)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DataSetTableStartup(benchmark::State& state)
{
    double added = 0.0;
    for (auto _ : state) {
        const double before = ResidentBytes();
        auto table = std::make_unique<CDataSetTable>();
        for (int i = 0; i < CDataSetTable::kMaxDataSets; ++i)
            benchmark::DoNotOptimize(table->DataSet(i));
        auto refraction = std::make_unique<COrvandelData3D>();
        benchmark::DoNotOptimize(refraction.get());
        added = std::max(added, ResidentBytes() - before);
        state.PauseTiming();
        table.reset();
        refraction.reset();
        state.ResumeTiming();
    }
    state.counters["resident_MB"] = added / (1024.0 * 1024.0);
    state.counters["bytes_per_data_set"] = static_cast<double>(sizeof(COrvandelData3D));
}
BENCHMARK(BM_DataSetTableStartup)->Unit(benchmark::kMillisecond);

// The view allocates every data set it loads with (2000, 2000, 100).
void BM_AllocateHundredDataSets(benchmark::State& state)
{
    double added = 0.0;
    for (auto _ : state) {
        const double before = ResidentBytes();
        auto table = std::make_unique<CDataSetTable>();
        for (int i = 0; i < CDataSetTable::kMaxDataSets; ++i)
            table->DataSet(i)->AllocateAll(2000, 2000, 100);
        added = std::max(added, ResidentBytes() - before);
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
    state.counters["resident_MB"] = added / (1024.0 * 1024.0);
}
BENCHMARK(BM_AllocateHundredDataSets)->Unit(benchmark::kMillisecond);

// A 2D section of one survey line of 2001 nodes, a grid of 2001 columns x 101 nodes and a value
// table of 2000 columns x 100 layers, written by the full writer.
std::string SectionFile()
{
    const std::string path = (std::filesystem::path(g_folder) / "large.pvs").string();
    if (std::filesystem::exists(path))
        return path;
    COrvandelData3D data;
    data.AllocateAll(2000, 2000, 100);
    data.lines.resize(1);
    for (int k = 0; k <= 2000; ++k) {
        COrvandelData::Node node;
        node.x = 0.5f * k;
        node.elevation = 100.0f - 0.01f * k;
        node.layer = 1;
        node.weight = 1.0f;
        data.lines[0].nodes.push_back(node);
    }
    data.gridColumnCount = 2001;
    data.nodesPerColumn = 101;
    data.gridNodeX.Assign(2001, 101);
    data.gridNodeElevation.Assign(2001, 101);
    for (int i = 0; i < 2001; ++i)
        for (int j = 0; j < 101; ++j) {
            data.gridNodeX(i, j) = 0.5f * i;
            data.gridNodeElevation(i, j) = 100.0f - 0.37f * j;
        }
    data.valueColumnCount = 2000;
    data.layerCount = 100;
    data.boundaries.Assign(2000, 99);
    data.values.Assign(2000, 100);
    for (int i = 0; i < 2000; ++i)
        for (int j = 0; j < 100; ++j)
            data.values(i, j) = 0.2f + 0.001f * (i % 97) + 0.01f * j;
    data.WriteSectionFile(path, 0, 0);
    return path;
}

void ReadSection(benchmark::State& state, const std::string& path)
{
    COrvandelData3D data;
    data.AllocateAll(2000, 2000, 100);
    for (auto _ : state) {
        if (data.ReadSectionFile(path) != 0 || data.valueColumnCount != 2000 || data.layerCount != 100) {
            state.SkipWithError("the section file did not read");
            break;
        }
    }
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
}

void BM_ReadSectionFile2000x100(benchmark::State& state)
{
    ReadSection(state, SectionFile());
}
BENCHMARK(BM_ReadSectionFile2000x100)->Unit(benchmark::kMillisecond);

void BM_ReadSectionFile2000x100Utf16(benchmark::State& state)
{
    const std::string path = (std::filesystem::path(g_folder) / "large_utf16.pvs").string();
    if (!std::filesystem::exists(path)) {
        std::string bytes;
        ReadWholeFile(SectionFile(), bytes);
        WriteFileAtomically(path, "\xFF\xFE" + Utf8ToUtf16LeBytes(bytes));
    }
    ReadSection(state, path);
}
BENCHMARK(BM_ReadSectionFile2000x100Utf16)->Unit(benchmark::kMillisecond);

void BM_WriteSectionFile2000x100(benchmark::State& state)
{
    COrvandelData3D data;
    data.AllocateAll(2000, 2000, 100);
    data.ReadSectionFile(SectionFile());
    const std::string path = (std::filesystem::path(g_folder) / "written.pvs").string();
    for (auto _ : state)
        if (!data.WriteSectionFile(path, 0, 0))
            state.SkipWithError("not written");
}
BENCHMARK(BM_WriteSectionFile2000x100)->Unit(benchmark::kMillisecond);

// A version-19 file that ends in 80,000 boring blocks (about 1.4 MB). In the measured shape each
// count line goes on with the boring's header, so the boring starts on the rest of that line; in
// the reference the header has a line of its own.
std::string BoringBlocksFile(bool headerOnCountLine)
{
    const std::string path =
        (std::filesystem::path(g_folder) / (headerOnCountLine ? "blocks_text.pvs" : "blocks_plain.pvs"))
            .string();
    if (std::filesystem::exists(path))
        return path;
    std::string text = "2000 19 3.0\n0 0 1.0\n0 0\n0\n0 0\n0\n0 0\n0\n0\nName\n//* UNIT *//\nm\n";
    for (int k = 0; k < 80000; ++k)
        text += headerOnCountLine ? "Boring_data\n1 ***\n" : "Boring_data\n1\n***\n";
    WriteFileAtomically(path, text);
    return path;
}

void BM_ReadSectionFileEndingInBoringBlocks(benchmark::State& state)
{
    const std::string measuredPath = BoringBlocksFile(true);
    const std::string referencePath = BoringBlocksFile(false);
    COrvandelData3D data;
    data.AllocateAll(2000, 2000, 100);
    auto read = [&](const std::string& path) {
        if (data.ReadSectionFile(path) != 0 || data.borings.size() != 1)
            state.SkipWithError("the boring blocks did not read");
    };
    AgainstReference(
        state, [&] { read(measuredPath); }, [&] { read(referencePath); });
    state.counters["file_MB"] =
        static_cast<double>(std::filesystem::file_size(measuredPath)) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ReadSectionFileEndingInBoringBlocks)
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);

// 1.6 million nodes, 800 lines of 2000, all x apart: falling along each line and from line to
// line (measured) or rising (the reference), as a section file's reader leaves them.
void FillNodes(COrvandelData3D& data, bool falling)
{
    data.AllocateAll(2000, 2000, 100);
    data.lines.resize(800);
    const int total = 800 * 2000;
    int index = 0;
    for (COrvandelData::Line& line : data.lines) {
        line.nodes.resize(2000);
        for (COrvandelData::Node& node : line.nodes) {
            node.x = 0.01f * static_cast<float>(falling ? total - 1 - index : index);
            node.weight = 1.0f;
            ++index;
        }
    }
}

void BM_CollectDistinctXOfFallingNodes(benchmark::State& state)
{
    COrvandelData3D falling;
    COrvandelData3D rising;
    FillNodes(falling, true);
    FillNodes(rising, false);
    AgainstReference(
        state, [&] { falling.CollectDistinctX(); }, [&] { rising.CollectDistinctX(); });
    if (falling.distinctX != rising.distinctX)
        state.SkipWithError("the lists differ");
    state.counters["distinct"] = static_cast<double>(falling.distinctX.size());
}
BENCHMARK(BM_CollectDistinctXOfFallingNodes)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

} // namespace

// The store goes to a temporary folder, never the user's own settings.
int main(int argc, char** argv)
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "quellion-bench-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr)
        return 2;
    g_folder = tmpl;
    setenv("QUELLION_HOME", tmpl.c_str(), 1);
    // Whatever reached the store before the root was set goes on at the new root.
    CSettingsStore::Instance().Reopen(CSettingsStore::DefaultPath());
    CScriptedUserInteraction quiet;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(tmpl, ec);
    return 0;
}
