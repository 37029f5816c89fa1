// The traveltime record's hot paths at the sizes a large survey reaches: "Set up maximum
// distance" over 400 x 320 columns with 50,000 points on half the plan, and 1,000,000 picks
// written to "obs.dat" and matched against a calculated-time file of 1,000,000 triples (references: writing
// and reading the same number of bytes whole).
#include "app/VoxtraDoc.h"
#include "app/VoxtraView.h"
#include "app/commands/CommandRegistry.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "model/traveltime/TraveltimeData.h"
#include "platform/AtomicFile.h"
#include "platform/BinaryStream.h"
#include "platform/SettingsStore.h"
#include "support/ScriptedUserInteraction.h"

#include "BenchDocument.h"
#include "BenchTiming.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace
{

// kSources times kReceivers must equal kPicks (200 x 5000 = 1,000,000): PickCase turns each number
// below kPicks into one source-receiver pair, and its file holds one line for each pair. Change
// one of the three and the others must follow.
constexpr int kPoints = 50000, kPicks = 1000000, kSources = 200, kReceivers = 5000;

// The folder is made on the first call, and later calls return the same path. That first call also
// moves the whole process into the folder, so relative paths used afterwards resolve there.
std::string TempFolder()
{
    static const std::string folder = [] {
        // mkdtemp writes the chosen name over the six X characters, so it needs a writable buffer
        // that ends in them.
        std::string tmpl = (std::filesystem::temp_directory_path() / "bench-traveltime-XXXXXX").string();
        std::string made = mkdtemp(tmpl.data());
        std::filesystem::current_path(made); // the comparison file goes to the working folder
        return made;
    }();
    return folder;
}

// "Set up maximum distance" as a user meets it: the command through the command table, on the
// document and view the program makes, over 400 x 320 x 50 cells after "Create model" with
// 50,000 survey points covering half the plan (the other half lies far from every point).
// Reference: one pass writing every cell's masked word, the least any mask does.
// The settings the command writes go to the benchmark's own folder.
bool OwnSettings()
{
    // The variable is set before DefaultPath() is asked, so a path derived from it already points
    // into the temporary folder. The function returns a value only so that it can initialise a
    // member of MaskCase.
    setenv("QUELLION_HOME", TempFolder().c_str(), 1);
    CSettingsStore::Instance().Reopen(CSettingsStore::DefaultPath());
    return true;
}

struct MaskCase {
    // Members are initialised in the order they are declared, so this one must stay first: the
    // settings store is reopened before the document and view are built. For the same reason
    // context comes after the doc and view it is given.
    bool settings = OwnSettings();
    CScriptedUserInteraction ui;
    CVoxtraDoc doc{BenchBlockName()};
    CVoxtraView view{doc};
    CommandContext context{doc, view};
    MaskCase()
    {
        CGridModel& model = Model();
        model.DX = model.DY = 5.0f;
        model.Allocate(400, 320, 50);
        model.modelNX = 400;
        model.modelNY = 320;
        model.MaximumDistance = 20.0f;
        // The fixed seed gives the same points in each run of the program, which keeps
        // masked_cells comparable from run to run.
        std::mt19937 random(3);
        // The plan is 400 x 5 = 2000 by 320 x 5 = 1600. With x below 1000 and y below 1600, the
        // points fill the lower half in x and the full extent in y.
        std::uniform_real_distribution<float> x(0.0f, 1000.0f), y(0.0f, 1600.0f);
        // The point list is a global, so it is emptied first to leave exactly kPoints in it.
        g_traveltimeData.points.clear();
        for (int n = 0; n < kPoints; ++n)
            g_traveltimeData.AppendPoint({x(random), y(random), 50.0f, 0});
    }
    static CGridModel& Model() { return *g_dataSetTable.pGridModel; }
};

MaskCase& Mask()
{
    static MaskCase* c = new MaskCase; // lives as the program's records do
    return *c;
}

void SetUpMaximumDistanceHalfPlan(benchmark::State& state)
{
    // The case is built here on first use, before AgainstReference starts, so that allocating
    // 6,400,000 cells and placing the points stays out of the measured steps.
    MaskCase& c = Mask();
    const CommandEntry* command = FindCommand(ID_MAXIMUM_DISTANCE);
    if (!command) {
        state.SkipWithError("no command ID_MAXIMUM_DISTANCE");
        return;
    }
    int masked = 0;
    AgainstReference(
        state,
        [&] {
            // An answer is queued for the next dialog only, so each pass queues its own before it
            // runs the command. The answer returns IDOK without touching the record.
            c.ui.AnswerDialogNext([](CDialogRecord&) { return IDOK; }); // the shown 20 taken
            command->run(c.context);
            // The count is saved within the step because the reference below writes a pattern of
            // its own over the mask.
            masked = c.Model().maskedCellCount;
        },
        [&] {
            CGridModel& model = c.Model();
            // Each written mask is read back into this sum, and the sum goes to DoNotOptimize, so
            // the compiler can't drop the loop as work without a result.
            int32_t words = 0;
            for (int i = 0; i < model.NX; ++i)
                for (int j = 0; j < model.NY; ++j)
                    for (int k = 0; k < model.NZ; ++k) {
                        // Neighbouring cells alternate between masked and unmasked: cell (0, 0, 0)
                        // gets 0 and cell (0, 0, 1) gets 1.
                        model.SetCellMasked(i, j, k, (i + j + k) & 1);
                        words += model.CellMasked(i, j, k);
                    }
            benchmark::DoNotOptimize(words);
        });
    state.counters["masked_cells"] = masked;
}

// One record and one calculated-time file, shared by the read, write and block benchmarks. The
// picks hold indexes from 0 into the source and receiver lists, while the file numbers both from
// 1.
struct PickCase {
    CScriptedUserInteraction ui;
    CTraveltimeData data;
    std::string calculated = TempFolder() + "/calculated.txt";
    std::string obs = TempFolder() + "/obs.dat";
    PickCase()
    {
        std::mt19937 random(5);
        std::uniform_real_distribution<float> place(0.0f, 1000.0f);
        for (int n = 0; n < kSources; ++n)
            data.AppendSource({place(random), place(random), 50.0f, 0});
        for (int n = 0; n < kReceivers; ++n)
            data.AppendReceiver({place(random), place(random), 50.0f, 0});
        // Every source-receiver pair once, in an order unlike the file's.
        std::vector<int> pairs(kPicks);
        for (int n = 0; n < kPicks; ++n)
            pairs[static_cast<size_t>(n)] = n;
        std::shuffle(pairs.begin(), pairs.end(), random);
        for (int n : pairs) {
            CPickRecord pick;
            // For n = 12345 the pick gets source 2, receiver 2345 and time 0.001 x 381 = 0.381.
            // Its triple is the file line that begins "3 2346".
            pick.source = n / kReceivers;
            pick.receiver = n % kReceivers;
            pick.observedTime = 0.001f * static_cast<float>(n % 997);
            data.AppendPick(pick);
        }
        std::string text;
        // The longest line, such as "200 5000 0.495000" with its line end, takes 18 characters, so
        // 24 for each pick means the text never has to grow while it is filled.
        text.reserve(static_cast<size_t>(kPicks) * 24);
        char line[64];
        // The lines run by source and then by receiver, while the picks were shuffled, so a pick's
        // position says nothing about where its triple stands.
        for (int s = 0; s < kSources; ++s)
            for (int r = 0; r < kReceivers; ++r) {
                std::snprintf(line, sizeof line, "%d %d %f\n", s + 1, r + 1,
                              0.0005f * static_cast<float>((s + r) % 991));
                text += line;
            }
        WriteFileAtomically(calculated, text);
    }
};

PickCase& Picks()
{
    static PickCase c;
    return c;
}

// The reference benchmarks leave the time of their last iteration here for the benchmarks that run
// after them. When a filter leaves a reference out, the value stays 0 and the ratio is reported as
// 0 instead of dividing by it.
double g_readBytesSeconds = 0.0, g_writeBytesSeconds = 0.0;

void ReadFileWholeReference(benchmark::State& state)
{
    PickCase& c = Picks();
    for (auto _ : state) {
        // A new string for each iteration makes the growth of the buffer part of the timed read.
        // It is released after the clock has been read, so freeing it is not counted.
        std::string bytes;
        const auto start = std::chrono::steady_clock::now();
        ReadWholeFile(c.calculated, bytes);
        g_readBytesSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(g_readBytesSeconds);
        state.counters["bytes"] = static_cast<double>(bytes.size());
    }
}

void ReadCalculatedTraveltimes(benchmark::State& state)
{
    PickCase& c = Picks();
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The second argument is the benchmark's Arg, so the same file is read in one run with 0
        // and in another with 1.
        const int n = c.data.ReadCalculatedTraveltimes(c.calculated, static_cast<int>(state.range(0)));
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        // The result must equal kPicks, or the run is reported as an error: a read that matched
        // fewer picks would give a time that can't be compared.
        if (n != kPicks)
            state.SkipWithError("not every pick met its triple");
    }
    state.counters["ratio_to_reading_bytes"] = g_readBytesSeconds > 0 ? seconds / g_readBytesSeconds : 0.0;
}

void WriteBytesReference(benchmark::State& state)
{
    PickCase& c = Picks();
    // Picks() has to come first, since its constructor writes the file whose size is asked here.
    // The bytes are prepared before the loop so that only the writing is timed.
    const std::string bytes(static_cast<size_t>(std::filesystem::file_size(c.calculated)), 'x');
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        WriteFileAtomically(TempFolder() + "/bytes.dat", bytes);
        g_writeBytesSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(g_writeBytesSeconds);
    }
}

void WriteObsFile(benchmark::State& state)
{
    PickCase& c = Picks();
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!c.data.WriteObsFile(c.obs))
            state.SkipWithError("obs.dat not written");
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
    }
    // The size is taken after the loop, when the iterations have written the file.
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(c.obs));
    state.counters["ratio_to_writing_bytes"] = g_writeBytesSeconds > 0 ? seconds / g_writeBytesSeconds : 0.0;
}

// The record's block of a model file with the same 1,000,000 picks, read from memory; the
// reference copies the same bytes once.
std::string PickBlock()
{
    // The order is sources, receivers, pick count, picks, points, and ReadFromFile has to meet the
    // parts in that order. PickCase adds no survey points, so the last list is just a count of 0.
    const CTraveltimeData& d = Picks().data;
    CBinaryWriter w;
    auto points = [&](const std::vector<CSurveyPoint>& list) {
        // A list is its count followed by four 4-byte values for each point, so the 200 sources
        // take 4 + 200 x 16 = 3204 bytes.
        w.WriteInt32(static_cast<int32_t>(list.size()));
        for (const CSurveyPoint& p : list) {
            w.WriteFloat(p.x);
            w.WriteFloat(p.y);
            w.WriteFloat(p.z);
            w.WriteInt32(p.flag);
        }
    };
    points(d.sources);
    points(d.receivers);
    w.WriteInt32(d.PickCount());
    // The picks go out as one piece of memory, so the layout of CPickRecord is the layout of the
    // block. Adding or reordering its fields changes these bytes.
    w.WriteBytes(d.picks.data(), d.picks.size() * sizeof(CPickRecord));
    points(d.points);
    return w.TakeBytes();
}

double g_copySeconds = 0.0;

void CopyBlockReference(benchmark::State& state)
{
    const std::string block = PickBlock();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::string copy = block;
        // Handing out the pointer makes the copy count as used, otherwise the compiler could leave
        // it out.
        benchmark::DoNotOptimize(copy.data());
        g_copySeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(g_copySeconds);
    }
}

void ReadFromFile(benchmark::State& state)
{
    const std::string block = PickBlock();
    double seconds = 0.0;
    for (auto _ : state) {
        // Reader and record are new for each iteration and made before the clock starts, so each
        // pass reads from the start of the block into an empty record.
        CBinaryReader file(block);
        CTraveltimeData record;
        const auto start = std::chrono::steady_clock::now();
        if (!record.ReadFromFile(file, 11) || record.PickCount() != kPicks)
            state.SkipWithError("block not read");
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
    }
    state.counters["ratio_to_copying_bytes"] = g_copySeconds > 0 ? seconds / g_copySeconds : 0.0;
}

// The obs file at the capacities: 200 sources, 50,000 receivers and 1,000,000 picks, written by
// "Save obs file" and read back by "Open obs file"; the references write and read its bytes whole.
struct ObsCase {
    CScriptedUserInteraction ui;
    CTraveltimeData data;
    std::string path = TempFolder() + "/full_obs.dat";
    ObsCase()
    {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> place(0.0f, 1000.0f);
        for (int n = 0; n < CTraveltimeData::kMaxSources; ++n)
            data.AppendSource({place(random), place(random), 50.0f, 0});
        for (int n = 0; n < CTraveltimeData::kMaxReceivers; ++n)
            data.AppendReceiver({place(random), place(random), 50.0f, 0});
        for (int n = 0; n < kPicks; ++n) {
            CPickRecord pick;
            // With 200 sources, pick 1234 gets source 34 and receiver 6, so 200 picks in a row
            // share a receiver. The 1,000,000 picks use receivers 0 to 4999; the others are in the
            // file without picks.
            pick.source = n % CTraveltimeData::kMaxSources;
            pick.receiver = n / CTraveltimeData::kMaxSources;
            pick.observedTime = 0.001f * static_cast<float>(n % 997);
            data.AppendPick(pick);
        }
    }
};

ObsCase& Obs()
{
    static ObsCase c;
    return c;
}

double g_obsWriteBytesSeconds = 0.0, g_obsReadBytesSeconds = 0.0;

void ObsWriteBytesReference(benchmark::State& state)
{
    ObsCase& c = Obs();
    // This runs before WriteObsFileAtCapacity, so on a first run the file isn't there yet. It is
    // written once outside the timing, just to learn its size.
    if (!std::filesystem::exists(c.path))
        c.data.WriteObsFile(c.path);
    const std::string bytes(static_cast<size_t>(std::filesystem::file_size(c.path)), 'x');
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        WriteFileAtomically(TempFolder() + "/obs_bytes.dat", bytes);
        g_obsWriteBytesSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(g_obsWriteBytesSeconds);
    }
}

void WriteObsFileAtCapacity(benchmark::State& state)
{
    ObsCase& c = Obs();
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!c.data.WriteObsFile(c.path))
            state.SkipWithError("obs file not written");
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
    }
    state.counters["ratio_to_writing_bytes"] =
        g_obsWriteBytesSeconds > 0 ? seconds / g_obsWriteBytesSeconds : 0.0;
}

void ObsReadBytesReference(benchmark::State& state)
{
    // This benchmark does not create the file. It relies on one of the two obs writing benchmarks
    // having run before it, as the registration order provides.
    ObsCase& c = Obs();
    for (auto _ : state) {
        std::string bytes;
        const auto start = std::chrono::steady_clock::now();
        ReadWholeFile(c.path, bytes);
        g_obsReadBytesSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(g_obsReadBytesSeconds);
    }
}

// The first call reads into an empty record as the command meets it after start-up; later calls
// replace a full one.
void ReadObsFileAtCapacity(benchmark::State& state)
{
    ObsCase& c = Obs();
    CTraveltimeData record;
    // A negative value means that no iteration has been timed yet. Elapsed steady time can't be
    // negative, so only the first iteration sets it.
    double seconds = 0.0, first = -1.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (record.ReadObsFile(c.path) != kPicks)
            state.SkipWithError("not every pick was read");
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (first < 0)
            first = seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["cold_seconds"] = first;
    state.counters["ratio_to_reading_bytes"] =
        g_obsReadBytesSeconds > 0 ? seconds / g_obsReadBytesSeconds : 0.0;
}

// Benchmarks run in the order they are registered, so each reference must stay above the benchmark
// that divides by its time. UseManualTime reports the seconds given to SetIterationTime, which
// leaves the preparation inside the loops out of the results.
BENCHMARK(SetUpMaximumDistanceHalfPlan)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ReadFileWholeReference)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ReadCalculatedTraveltimes)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(WriteBytesReference)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(WriteObsFile)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CopyBlockReference)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ReadFromFile)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ObsWriteBytesReference)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(WriteObsFileAtCapacity)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ObsReadBytesReference)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ReadObsFileAtCapacity)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
