// The metadata blocks of a run, built and destroyed together as at start-up and exit: the
// document's, the grid model's and the 110 sections' of the two .geo data sets. Each block reads
// 16 profile values when built and writes 10 when destroyed.
#include "platform/SettingsStore.h"
#include "survey/metadata/SiteAndDataInformation.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int kBlocks = 112;

void BM_BuildAndDestroy112Blocks(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<std::unique_ptr<CSiteAndDataInformation>> blocks;
        for (int i = 0; i < kBlocks; ++i)
            blocks.push_back(std::make_unique<CSiteAndDataInformation>());
        blocks.clear();
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}
BENCHMARK(BM_BuildAndDestroy112Blocks)->Unit(benchmark::kMillisecond);

// The same with the exit held in one outer batch, as the application may do.
void BM_BuildAndDestroy112BlocksInOneBatch(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<std::unique_ptr<CSiteAndDataInformation>> blocks;
        for (int i = 0; i < kBlocks; ++i)
            blocks.push_back(std::make_unique<CSiteAndDataInformation>());
        CSettingsBatch batch;
        blocks.clear();
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}
BENCHMARK(BM_BuildAndDestroy112BlocksInOneBatch)->Unit(benchmark::kMillisecond);

// For comparison: the same saves of 112 blocks, one commit per value.
void BM_Save112BlocksUnbatched(benchmark::State& state)
{
    CSiteAndDataInformation block;
    for (auto _ : state) {
        for (int i = 0; i < kBlocks; ++i) {
            block.m_investigation.SaveDefaults();
            block.m_job.SaveDefaults();
        }
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}
BENCHMARK(BM_Save112BlocksUnbatched)->Unit(benchmark::kMillisecond);

} // namespace

// The store goes to a temporary folder, never the user's own settings.
int main(int argc, char** argv)
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "quellion-bench-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr)
        return 2;
    setenv("QUELLION_HOME", tmpl.c_str(), 1);
    CSettingsStore::Instance().Reopen(CSettingsStore::DefaultPath());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(tmpl, ec);
    return 0;
}
