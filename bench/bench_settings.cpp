// The settings helpers as the programs call them, on the process's store:
// - 1,000 SetAppRegistryString then 1,000 GetAppRegistryString, one call at a time (as the
//   document's exit and the metadata block issue them when no batch is held) and in a batch;
// - one GetAppRegistryInt of a 260-byte setting, against a bare SQLite lookup of the same row;
// - the same read in a store where another program left a 20 MB text beside it, and of that text;
// - the first call of a run, which opens the store, against a later one.
// The ratios to the references are printed at the end.
#include "foundation/helpers/Settings.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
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

// A store of its own for a benchmark, below the temporary home.
std::string StorePath(const std::string& name)
{
    std::string folder = JoinPath(HomeFolder(), name);
    EnsureFolder(folder);
    return JoinPath(folder, "settings.db");
}

void BM_SetThenGet1000SharedStrings(benchmark::State& state)
{
    CSettingsStore::Instance().Reopen(StorePath("one-by-one"));
    const std::vector<std::string> names = Names();
    std::string text;
    int round = 0;
    for (auto _ : state) {
        ++round;
        int stored = 0;
        for (int i = 0; i < kValues; ++i)
            stored += SetAppRegistryString(names[i], Sprintf("%d", round * kValues + i)) ? 1 : 0;
        int read = 0;
        for (int i = 0; i < kValues; ++i)
            read += GetAppRegistryString(names[i], text);
        if (stored != kValues || read != kValues)
            state.SkipWithError("a value was lost");
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations() * 2 * kValues);
}
BENCHMARK(BM_SetThenGet1000SharedStrings)->Unit(benchmark::kMillisecond);

void BM_SetThenGet1000SharedStringsInABatch(benchmark::State& state)
{
    CSettingsStore::Instance().Reopen(StorePath("batched"));
    const std::vector<std::string> names = Names();
    std::string text;
    int round = 0;
    for (auto _ : state) {
        ++round;
        int stored = 0;
        {
            CSettingsBatch batch;
            for (int i = 0; i < kValues; ++i)
                stored += SetAppRegistryString(names[i], Sprintf("%d", round * kValues + i)) ? 1 : 0;
        }
        int read = 0;
        for (int i = 0; i < kValues; ++i)
            read += GetAppRegistryString(names[i], text);
        if (stored != kValues || read != kValues)
            state.SkipWithError("a value was lost");
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations() * 2 * kValues);
}
BENCHMARK(BM_SetThenGet1000SharedStringsInABatch)->Unit(benchmark::kMillisecond);

// A store holding the 1,000 soil colours and "Language"; with `huge`, another program has also
// left a 20 MB text under "Language2" (sorting next to "Language") and "SOIL_COLOR_huge".
void FillReadStore(const std::string& path, bool huge)
{
    CSettingsStore::Instance().Reopen(path);
    {
        CSettingsBatch batch;
        for (const std::string& name : Names())
            SetAppRegistryInt(name, 200);
        SetAppRegistryInt("Language", 1);
    }
    if (!huge)
        return;
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK)
        sqlite3_exec(
            db,
            "INSERT OR REPLACE INTO vals(key, name, type, data) SELECT 'SOFTWARE\\Quellion Applications',"
            " n, 1, CAST(hex(zeroblob(10000000)) AS TEXT) FROM (SELECT 'Language2' AS n UNION ALL"
            " SELECT 'SOIL_COLOR_huge')",
            nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void ReadSharedInt(benchmark::State& state, const char* name, int expected)
{
    int value = 0;
    for (auto _ : state) {
        if (GetAppRegistryInt(name, value) != expected)
            state.SkipWithError("unexpected read");
        benchmark::DoNotOptimize(value);
    }
}

void BM_GetSharedInt(benchmark::State& state)
{
    FillReadStore(StorePath("plain"), false);
    ReadSharedInt(state, "Language", 1);
}
BENCHMARK(BM_GetSharedInt);

// Reference: the same row looked up by SQLite alone, on a connection of its own.
void BM_BareSqliteLookup(benchmark::State& state)
{
    std::string path = StorePath("plain");
    FillReadStore(path, false);
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "SELECT type, data FROM vals WHERE key = ?1 AND name = ?2", -1, &stmt,
                           nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot open the store");
        sqlite3_close(db);
        return;
    }
    for (auto _ : state) {
        sqlite3_bind_text(stmt, 1, "SOFTWARE\\Quellion Applications", -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 2, "Language", -1, SQLITE_STATIC);
        if (sqlite3_step(stmt) != SQLITE_ROW)
            state.SkipWithError("no row");
        benchmark::DoNotOptimize(sqlite3_column_bytes(stmt, 1));
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}
BENCHMARK(BM_BareSqliteLookup);

void BM_GetSharedIntBesideAHugeValue(benchmark::State& state)
{
    FillReadStore(StorePath("huge"), true);
    ReadSharedInt(state, "Language", 1);
}
BENCHMARK(BM_GetSharedIntBesideAHugeValue);

void BM_GetSharedIntOfAHugeValue(benchmark::State& state)
{
    FillReadStore(StorePath("huge"), true);
    ReadSharedInt(state, "SOIL_COLOR_huge", 0);
}
BENCHMARK(BM_GetSharedIntOfAHugeValue);

// Cold: the first call of a run opens the store (folder and file checks, schema, statements);
// each iteration closes it first, as the end of a run does (with its checkpoint, not timed).
void BM_FirstCallOfARun(benchmark::State& state)
{
    std::string path = StorePath("plain");
    FillReadStore(path, false);
    CSettingsStore& store = CSettingsStore::Instance();
    int value = 0;
    for (auto _ : state) {
        state.PauseTiming();
        store.Reopen(path);
        state.ResumeTiming();
        if (GetAppRegistryInt("Language", value) != 1)
            state.SkipWithError("unexpected read");
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_FirstCallOfARun);

// Keeps each run's time per iteration, by name.
class CCollectingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.iterations > 0 && !run.error_occurred)
                m_seconds[run.benchmark_name()] =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    double Seconds(const std::string& name) const
    {
        auto it = m_seconds.find(name);
        return it == m_seconds.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> m_seconds;
};

void PrintRatio(const CCollectingReporter& reporter, const char* what, const char* subject,
                const char* reference)
{
    double s = reporter.Seconds(subject);
    double r = reporter.Seconds(reference);
    if (s > 0.0 && r > 0.0)
        std::printf("%s: %s / %s = %.2f\n", what, subject, reference, s / r);
}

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
    CCollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatio(reporter, "one by one against a batch", "BM_SetThenGet1000SharedStrings",
               "BM_SetThenGet1000SharedStringsInABatch");
    PrintRatio(reporter, "a read against SQLite alone", "BM_GetSharedInt", "BM_BareSqliteLookup");
    PrintRatio(reporter, "a read beside a 20 MB value", "BM_GetSharedIntBesideAHugeValue", "BM_GetSharedInt");
    PrintRatio(reporter, "a read of a 20 MB value", "BM_GetSharedIntOfAHugeValue", "BM_GetSharedInt");
    PrintRatio(reporter, "the first call of a run", "BM_FirstCallOfARun", "BM_GetSharedInt");
    benchmark::Shutdown();
    CSettingsStore::Instance().Reopen(CSettingsStore::DefaultPath());
    std::error_code ec;
    std::filesystem::remove_all(tmpl, ec);
    return 0;
}
