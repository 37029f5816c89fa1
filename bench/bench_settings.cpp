// Shared-key writes and reads one call at a time, as the document's exit and the metadata block
// issue them when no batch is held: 1,000 SetAppRegistryString then 1,000 GetAppRegistryString.
#include "foundation/helpers/Settings.h"
#include "platform/Format.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

constexpr int kValues = 1000;

std::vector<std::string> Names()
{
    std::vector<std::string> names;
    for (int i = 0; i < kValues; ++i)
        names.push_back(Sprintf("SOIL_COLOR_layer%d_RED", i));
    return names;
}

void BM_SetThenGet1000SharedStrings(benchmark::State& state)
{
    const std::vector<std::string> names = Names();
    std::string text;
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int i = 0; i < kValues; ++i)
            SetAppRegistryString(names[i], Sprintf("%d", round * kValues + i));
        int read = 0;
        for (int i = 0; i < kValues; ++i)
            read += GetAppRegistryString(names[i], text);
        if (read != kValues)
            state.SkipWithError("a value was lost");
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations() * 2 * kValues);
}
BENCHMARK(BM_SetThenGet1000SharedStrings)->Unit(benchmark::kMillisecond);

void BM_SetThenGet1000SharedStringsInABatch(benchmark::State& state)
{
    const std::vector<std::string> names = Names();
    std::string text;
    int round = 0;
    for (auto _ : state) {
        ++round;
        {
            CSettingsBatch batch;
            for (int i = 0; i < kValues; ++i)
                SetAppRegistryString(names[i], Sprintf("%d", round * kValues + i));
        }
        for (int i = 0; i < kValues; ++i)
            GetAppRegistryString(names[i], text);
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations() * 2 * kValues);
}
BENCHMARK(BM_SetThenGet1000SharedStringsInABatch)->Unit(benchmark::kMillisecond);

} // namespace

// The store goes to a temporary folder, never the user's own settings.
int main(int argc, char** argv)
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "quellion-bench-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr)
        return 2;
    setenv("QUELLION_HOME", tmpl.c_str(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(tmpl, ec);
    return 0;
}
