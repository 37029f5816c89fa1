// "Read and save orvandel file" over 1,000,000 picks (200 sources, 50,000 receivers): a section
// of 200 shots of 5,000 traces read from its file, every pick matched against it, the new file
// asked for and written. The reference is one pass over the picks reading the fields the match
// reads. Peak memory is the process's high-water mark after the runs.
#include "app/commands/TraveltimeCommands.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "model/section/OrvandelData3D.h"
#include "model/traveltime/TraveltimeData.h"
#include "support/ScriptedUserInteraction.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

namespace
{

// Measures the match of picks to section traces against a bare scan of the same picks. A single
// Case, built on first use, writes the section file and fills the global pick list so that every
// shot and trace pair has exactly one pick. The scan is registered first and leaves its last time
// in g_scanSeconds, which the second benchmark divides into its own last time. Both time
// themselves by hand, so set-up stays out of the figures.
constexpr int kShots = 200, kTraces = 5000, kPicks = 1000000;

struct Case {
    CScriptedUserInteraction ui;
    std::string section;
    Case()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "bench-orvandel-XXXXXX").string();
        const std::string folder = mkdtemp(tmpl.data());
        std::filesystem::current_path(folder); // "pick_velocity.txt" goes to the working folder
        section = folder + "/in.vs";
        COrvandelData3D s;
        s.InitAndClear(7000, 7000, 501, 0, 0, 0);
        for (int shot = 0; shot < kShots; ++shot) {
            COrvandelData::Line line;
            line.position = float(shot);
            line.nodes.resize(kTraces);
            for (int t = 0; t < kTraces; ++t) {
                line.nodes[size_t(t)].x = float(t);
                // The same formula gives a pick its observed time below, so a pick and its trace
                // carry equal values: trace 1,000 gives 3 and so 0.003.
                line.nodes[size_t(t)].elevation = 0.001f * float(t % 997);
            }
            s.lines.push_back(std::move(line));
        }
        s.WriteSectionFile(section, 0, 0);
        if (!g_dataSetTable.pGridModel)
            g_dataSetTable.pGridModel = new CGridModel;
        CTraveltimeData& d = g_traveltimeData;
        d.sources.resize(CTraveltimeData::kMaxSources);
        d.receivers.resize(CTraveltimeData::kMaxReceivers);
        d.picks.resize(kPicks);
        for (int n = 0; n < kPicks; ++n) {
            CPickRecord& p = d.picks[size_t(n)];
            // The shot cycles fastest and the trace advances every 200 picks: pick 1,201 gets shot
            // 1, receiver 6 and trace 6. As n / 200 stays below 5,000, the modulo for the trace
            // does not wrap and no pair repeats.
            p.source = n % kShots;
            p.receiver = n / kShots;
            p.dataSet = 0;
            p.shot = n % kShots;
            p.trace = (n / kShots) % kTraces;
            p.observedTime = 0.001f * float(p.trace % 997);
            // Not negative, so together with data set 0 it lets every pick through the scan's
            // condition.
            p.calculatedTime = 0.5f;
        }
    }
};

Case& TheCase()
{
    static Case c;
    return c;
}

// Stays zero when a filter leaves out the scan; the ratio is then reported as 0.
double g_scanSeconds = 0.0;

void ScanPicksReference(benchmark::State& state)
{
    // Called only for its effect: the picks must exist before the loop starts timing.
    TheCase();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        double sum = 0.0;
        for (const CPickRecord& p : g_traveltimeData.picks)
            if (p.dataSet == 0 && p.calculatedTime >= 0.0f)
                sum += p.observedTime + float(p.shot + p.trace);
        benchmark::DoNotOptimize(sum);
        g_scanSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(g_scanSeconds);
    }
}

void ReadAndSaveOrvandelFile(benchmark::State& state)
{
    Case& c = TheCase();
    // An elapsed time cannot be negative, so -1 marks that no call has been timed yet and the
    // first one is kept as the cold time.
    double seconds = 0.0, first = -1.0;
    for (auto _ : state) {
        c.ui.Clear();
        c.ui.AnswerFileNext(std::nullopt); // no rows: the model has no grid, so nothing is asked
        const auto start = std::chrono::steady_clock::now();
        const int matched = WriteCalculatedTimesToSection(c.section, 1);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (first < 0)
            first = seconds;
        state.SetIterationTime(seconds);
        // A smaller count marks the run as failed, since its time would describe less work than
        // intended.
        if (matched != kPicks)
            state.SkipWithError("not every pick matched");
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["cold_seconds"] = first;
    // Linux gives ru_maxrss in KiB. The peak covers the process's whole life, so building the
    // section and the picks counts too.
    state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
    state.counters["ratio_to_scan"] = g_scanSeconds > 0 ? seconds / g_scanSeconds : 0.0;
}

BENCHMARK(ScanPicksReference)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
// The fixed count keeps the library from calling the function repeatedly to choose one, so the
// first iteration really is the first call.
BENCHMARK(ReadAndSaveOrvandelFile)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
