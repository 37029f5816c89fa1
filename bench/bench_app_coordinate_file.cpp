// "Coordinate change (file)" as the user runs it: 1,000,000 latitude/longitude pairs read from a
// file, converted to UTM and written, through the command table with scripted answers (against
// converting the same pairs in memory alone).
#include "BenchDocument.h"
#include "BenchTiming.h"

#include "app/VoxtraDoc.h"
#include "app/VoxtraView.h"
#include "app/commands/CommandRegistry.h"
#include "geo/coordinates/GeoTools.h"
#include "platform/Format.h"
#include "platform/SettingsStore.h"
#include "support/ScriptedUserInteraction.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

constexpr int kPairs = 1000000;

std::filesystem::path Folder()
{
    static const std::filesystem::path folder = [] {
        const auto f =
            std::filesystem::temp_directory_path() / ("bench-coordinates-" + std::to_string(::getpid()));
        std::filesystem::create_directories(f);
        std::ofstream out(f / "points.txt", std::ios::binary);
        for (int i = 0; i < kPairs; ++i)
            out << Sprintf("%.6f %.6f\r\n", 35.0 + (i % 1000) * 1e-4, 139.5 + (i / 1000) * 1e-4);
        return f;
    }();
    return folder;
}

void PointFileToUtm(benchmark::State& state)
{
    // The stored zone goes to the benchmark's own settings, never the user's.
    setenv("QUELLION_HOME", Folder().c_str(), 1);
    CSettingsStore::Instance().Reopen(CSettingsStore::DefaultPath());
    static CVoxtraDoc* doc = new CVoxtraDoc(BenchBlockName());
    static CVoxtraView* view = new CVoxtraView(*doc);
    CommandContext context{*doc, *view};
    const CommandEntry* entry = FindCommand(ID_COORDINATE_CHANGE_FILE);
    std::vector<double> numbers(2 * kPairs);
    for (int i = 0; i < kPairs; ++i) {
        numbers[2 * i] = 35.0 + (i % 1000) * 1e-4;
        numbers[2 * i + 1] = 139.5 + (i / 1000) * 1e-4;
    }
    AgainstReference(
        state,
        [&] {
            CScriptedUserInteraction ui;
            ui.AnswerFileNext((Folder() / "points.txt").string());
            ui.AnswerNext(IDYES);
            entry->run(context);
        },
        [&] {
            const CGeoTools tools;
            double sum = 0.0;
            for (int i = 0; i < kPairs; ++i) {
                double e = 0.0, n = 0.0;
                int zone = 0;
                tools.LatLonToUtm(numbers[2 * i + 1], numbers[2 * i], e, n, zone);
                sum += e + n;
            }
            benchmark::DoNotOptimize(sum);
        });
}

} // namespace

BENCHMARK(PointFileToUtm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

BENCHMARK_MAIN();
