// "Create model" as a user runs it: 20 refraction sections in the data-set table, the lateral
// grid built by "Create topography or 2D data", then the Model menu's command through the
// document and view (the levels sampled and gridded, the distance mask, the classification).
// Two models: 200 x 160 x 50 and 400 x 320 x 100, at the default weights and with Parameter 1 at
// 0. The reference is the same command on one
// thread (QUELLION_THREADS=1) in the same run; each pair runs the reference, then the command on
// every worker, and the ratio is the median over the pairs. The cold pair comes first, each of
// its runs starting without the gridder's set-up for the grid; the warm pairs follow. Beside each
// wall time the processor time of all threads, and their ratio: the threads busy on average.
//
// A second mode builds one model and reports its peak memory, for a run under an address limit
// (prlimit --as=...) or beside the same mode of another build of the program:
//   bench_model_building --build NX NY NZ
// makes the lateral grid NX x NY over the same area, runs "Create model" with NZ levels on the
// run's own workers and prints whether it built, the wall and processor seconds of the command,
// the resident peak of the process and its address-space peak; a fifth argument BYTES first holds
// the process to that much address space, as prlimit --as=BYTES does. A third mode sets the
// build under an address limit beside the same build without one, in the same run:
//   bench_model_building --bounded-build BYTES NX NY NZ
// runs the one-model build, then the program again in a child process held to BYTES of address
// space with the same build, and prints both and the ratios of their wall and processor times.
#include "app/VoxtraDoc.h"
#include "app/VoxtraView.h"
#include "app/commands/ModelBuildingCommands.h"
#include "foundation/contracts/DlgModelSize.h"
#include "foundation/contracts/DlgXYOrigin.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "model/gridding/LayerGridding.h"
#include "model/section/OrvandelData3D.h"
#include "model/traveltime/TraveltimeData.h"
#include "platform/WorkerPool.h"
#include "support/ScriptedUserInteraction.h"

#include "BenchDocument.h"
#include "BenchTiming.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

constexpr float kWidth = 1000.0f, kHeight = 800.0f;
constexpr int kSections = 20, kColumns = 100, kNodes = 30;

float Surface(float x, float y)
{
    return 50.0f + 0.01f * x - 0.005f * y + 3.0f * std::sin(x / 90.0f);
}

// Section s runs along x (even s) or y (odd s) across the area, its columns every few metres,
// nodes 2 m apart downwards, velocities rising with depth and varying along the line.
void MakeSection(COrvandelData3D& set, int s)
{
    const bool alongX = s % 2 == 0;
    const float across =
        (0.05f + 0.9f * static_cast<float>(s / 2) / (kSections / 2 - 1)) * (alongX ? kHeight : kWidth);
    const float length = 0.96f * (alongX ? kWidth : kHeight);
    set.AllocateAll(100, kColumns + 1, kNodes);
    set.dimension = 2;
    set.startDistance = 0.0f;
    set.endDistance = length;
    set.startX = alongX ? 0.02f * kWidth : across;
    set.startY = alongX ? across : 0.02f * kHeight;
    set.endX = alongX ? set.startX + length : across;
    set.endY = alongX ? across : set.startY + length;
    set.gridColumnCount = set.valueColumnCount = kColumns;
    set.layerCount = set.nodesPerColumn = kNodes;
    set.gridNodeX.Assign(kColumns + 1, kNodes);
    set.gridNodeElevation.Assign(kColumns + 1, kNodes);
    set.values.Assign(kColumns, kNodes);
    for (int c = 0; c <= kColumns; ++c) {
        const float d = length * static_cast<float>(c) / kColumns;
        const float x = set.startX + (set.endX - set.startX) * d / length;
        const float y = set.startY + (set.endY - set.startY) * d / length;
        for (int r = 0; r < kNodes; ++r) {
            set.gridNodeX(c, r) = d;
            set.gridNodeElevation(c, r) = Surface(x, y) - 2.0f * static_cast<float>(r);
            if (c < kColumns)
                set.values(c, r) = 300.0f + 40.0f * static_cast<float>(r) + 50.0f * std::sin(d / 70.0f + s);
        }
    }
}

struct Program {
    CScriptedUserInteraction ui;
    CVoxtraDoc doc{BenchBlockName()};
    CVoxtraView view{doc};
    CommandContext context{doc, view};
    std::string folder;
    std::string threads; // QUELLION_THREADS as the run found it
    bool hadThreads = false;

    Program()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "bench-building-XXXXXX").string();
        folder = mkdtemp(tmpl.data());
        std::filesystem::current_path(folder);
        for (int s = 0; s < kSections; ++s)
            MakeSection(*g_dataSetTable.DataSet(s), s);
        g_dataSetTable.count = kSections;
        if (const char* t = std::getenv("QUELLION_THREADS")) {
            threads = t;
            hadThreads = true;
        }
    }
    ~Program()
    {
        std::filesystem::current_path(std::filesystem::temp_directory_path());
        std::filesystem::remove_all(folder);
    }
    static CGridModel& Model() { return *g_dataSetTable.pGridModel; }

    // The lateral grid of the topography build with cells of `cell` metres.
    std::vector<CSurveyPoint> Topography(float cell) { return Topography(cell, cell); }
    std::vector<CSurveyPoint> Topography(float dx, float dy)
    {
        g_traveltimeData = CTraveltimeData();
        ui.Clear();
        ui.AnswerDialogNext([](CDialogRecord& record) {
            dynamic_cast<CDlgXYOrigin&>(record).edits = {0.0, 0.0, kWidth, kHeight};
            return IDOK;
        });
        ui.AnswerDialogNext([dx, dy](CDialogRecord& record) {
            auto& size = dynamic_cast<CDlgModelSize&>(record);
            size.edits.DX = dx;
            size.edits.DY = dy;
            return IDOK;
        });
        if (Model().CreateTopographyOr2DData() != 1)
            std::fprintf(stderr, "topography build failed\n");
        return g_traveltimeData.points;
    }

    // "Create model" with `levels` levels of 1 m on `workers` threads (0: the run's own setting).
    void CreateModel(const std::vector<CSurveyPoint>& topography, int levels, int workers)
    {
        if (workers > 0)
            setenv("QUELLION_THREADS", std::to_string(workers).c_str(), 1);
        else if (hadThreads)
            setenv("QUELLION_THREADS", threads.c_str(), 1);
        else
            unsetenv("QUELLION_THREADS");
        g_traveltimeData.points = topography;
        g_traveltimeData.framedPointCount = static_cast<int>(topography.size());
        ui.Clear();
        ui.AnswerDialogNext([levels](CDialogRecord& record) {
            auto& size = dynamic_cast<CDlgModelSize&>(record);
            size.edits.NZ = levels;
            size.edits.DZ = 1.0f;
            return IDOK;
        });
        OnCreateModel(context);
    }
};

Program& TheProgram()
{
    static Program* program = new Program;
    return *program;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// Wall seconds of f, and the processor seconds it took on all threads into `cpu`.
template <typename F> double SecondsAndCpu(F&& f, double& cpu)
{
    const double before = ProcessorSeconds();
    const double wall = SecondsOf(f);
    cpu = ProcessorSeconds() - before;
    return wall;
}

double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void CreateModelOnEveryCore(benchmark::State& state, float cell, int levels, float pm1 = 0.5f)
{
    Program& program = TheProgram();
    const std::vector<CSurveyPoint> topography = program.Topography(cell);
    CGridModel& model = Program::Model();
    // As the Interpolation dialog leaves it; the dialog allows Parameter 1 at 0.
    model.Iterpolation_pm1 = pm1;
    state.SetLabel(pm1 == 0.0f ? "pm1=0" : "default");
    const int nx = model.NX, ny = model.NY;
    auto one = [&] { program.CreateModel(topography, levels, 1); };
    auto every = [&] { program.CreateModel(topography, levels, 0); };

    double coldOneCpu = 0, coldEveryCpu = 0, cpu = 0;
    ReleaseLayerGridding();
    const double coldOne = SecondsAndCpu(one, coldOneCpu);
    ReleaseLayerGridding();
    const double coldEvery = SecondsAndCpu(every, coldEveryCpu);
    std::vector<double> own, reference, ratios, ownCpu, referenceCpu;
    for (auto _ : state) {
        const double ref = SecondsAndCpu(one, cpu);
        referenceCpu.push_back(cpu);
        const double t = SecondsAndCpu(every, cpu);
        ownCpu.push_back(cpu);
        state.SetIterationTime(t);
        own.push_back(t);
        reference.push_back(ref);
        ratios.push_back(t / ref);
    }
    if (model.NX != nx || model.NY != ny || model.NZ != levels)
        state.SkipWithError("Create model did not build the model");
    state.counters["workers"] = WorkerCount();
    state.counters["cold_ms"] = coldEvery * 1e3;
    state.counters["cold_one_thread_ms"] = coldOne * 1e3;
    state.counters["cold_ratio_to_one_thread"] = coldEvery / coldOne;
    state.counters["warm_ms"] = Median(own) * 1e3;
    state.counters["warm_one_thread_ms"] = Median(reference) * 1e3;
    state.counters["warm_ratio_to_one_thread"] = Median(ratios);
    state.counters["cold_cpu_ms"] = coldEveryCpu * 1e3;
    state.counters["cold_busy_threads"] = coldEveryCpu / coldEvery;
    state.counters["warm_cpu_ms"] = Median(ownCpu) * 1e3;
    state.counters["warm_one_thread_cpu_ms"] = Median(referenceCpu) * 1e3;
    state.counters["warm_busy_threads"] = Median(ownCpu) / Median(own);
    state.counters["peak_MB"] = PeakMegabytes();
}

void CreateModel_200x160x50(benchmark::State& state)
{
    CreateModelOnEveryCore(state, 5.0f, 50);
}

void CreateModel_400x320x100(benchmark::State& state)
{
    CreateModelOnEveryCore(state, 2.5f, 100);
}

void CreateModel_200x160x50_pm1_0(benchmark::State& state)
{
    CreateModelOnEveryCore(state, 5.0f, 50, 0.0f);
}

void CreateModel_400x320x100_pm1_0(benchmark::State& state)
{
    CreateModelOnEveryCore(state, 2.5f, 100, 0.0f);
}

BENCHMARK(CreateModel_200x160x50)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CreateModel_400x320x100)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CreateModel_200x160x50_pm1_0)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CreateModel_400x320x100_pm1_0)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// A figure of /proc/self/status in megabytes, "VmPeak: %lf kB" the address-space peak and
// "VmHWM: %lf kB" the resident peak of the program's own memory (getrusage's figure keeps the
// peak of the process that started it); 0 when unknown.
double StatusMegabytes(const char* format)
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr)
        return 0.0;
    char line[256];
    double kilobytes = 0.0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, format, &kilobytes) == 1)
            break;
    std::fclose(f);
    return kilobytes / 1024.0;
}

// What the one-model build printed of its command's times.
struct BuildTimes {
    bool built = false;
    double wall = 0.0;
    double cpu = 0.0;
};

BuildTimes TimesOf(const std::string& report)
{
    BuildTimes t;
    t.built = report.find(": built,") != std::string::npos;
    const size_t at = report.find("wall ");
    if (at == std::string::npos ||
        std::sscanf(report.c_str() + at, "wall %lf s, cpu %lf s", &t.wall, &t.cpu) != 2)
        t.built = false;
    return t;
}

int BuildOnce(int nx, int ny, int nz, BuildTimes* times = nullptr)
{
    Program& program = TheProgram();
    const std::vector<CSurveyPoint> topography =
        program.Topography(kWidth / static_cast<float>(nx), kHeight / static_cast<float>(ny));
    CGridModel& model = Program::Model();
    const double before = StatusMegabytes("VmHWM: %lf kB");
    double cpu = 0.0;
    const double wall = SecondsAndCpu([&] { program.CreateModel(topography, nz, 0); }, cpu);
    const bool built = model.NX == nx && model.NY == ny && model.NZ == nz && model.CellsFit();
    std::printf("model %d x %d x %d: %s, workers %u, wall %.2f s, cpu %.2f s, peak before the command "
                "%.0f MB, peak %.0f MB, address-space peak %.0f MB\n",
                model.NX, model.NY, nz, built ? "built" : "NOT BUILT", WorkerCount(), wall, cpu, before,
                StatusMegabytes("VmHWM: %lf kB"), StatusMegabytes("VmPeak: %lf kB"));
    for (const std::string& message : program.ui.Messages())
        std::printf("  message: %s\n", message.c_str());
    if (times != nullptr)
        *times = {built, wall, cpu};
    return built ? 0 : 1;
}

// The one-model build in this process, then in a child process of this program held to `limit`
// bytes of address space; the report the child prints comes through a pipe.
int BoundedBuild(const char* limit, const char* nx, const char* ny, const char* nz)
{
    const unsigned long long bytes = std::strtoull(limit, nullptr, 10);
    std::printf("without a limit:\n");
    std::fflush(stdout);
    BuildTimes free;
    if (BuildOnce(std::atoi(nx), std::atoi(ny), std::atoi(nz), &free) != 0)
        return 1;
    ReleaseLayerGridding(); // the kept griddings would crowd the child's memory
    // Spawned, not forked: a forked child would count this process's resident pages in its peak.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return 1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    char name[] = "bench_model_building", build[] = "--build";
    char* args[] = {name,
                    build,
                    const_cast<char*>(nx),
                    const_cast<char*>(ny),
                    const_cast<char*>(nz),
                    const_cast<char*>(limit),
                    nullptr};
    std::fflush(stdout);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t got; spawned == 0 && (got = read(pipeEnds[0], buffer, sizeof buffer)) != 0;)
        if (got > 0)
            report.append(buffer, static_cast<size_t>(got));
        else if (errno != EINTR)
            break;
    close(pipeEnds[0]);
    int status = 0;
    if (spawned == 0)
        waitpid(child, &status, 0);
    std::printf("under an address limit of %llu bytes:\n%s", bytes, report.c_str());
    const BuildTimes bounded = TimesOf(report);
    if (!bounded.built || free.wall <= 0.0 || free.cpu <= 0.0) {
        std::printf("no ratio: the bounded build did not build\n");
        return 1;
    }
    std::printf("bounded / unbounded: wall %.2f (%.2f s / %.2f s), cpu %.2f (%.2f s / %.2f s), threads busy "
                "%.1f / %.1f\n",
                bounded.wall / free.wall, bounded.wall, free.wall, bounded.cpu / free.cpu, bounded.cpu,
                free.cpu, bounded.cpu / bounded.wall, free.cpu / free.wall);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if ((argc == 5 || argc == 6) && std::string(argv[1]) == "--build") {
        if (argc == 6) {
            const rlim_t bytes = std::strtoull(argv[5], nullptr, 10);
            const rlimit bound{bytes, bytes};
            if (setrlimit(RLIMIT_AS, &bound) != 0)
                return 1;
        }
        return BuildOnce(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    }
    if (argc == 6 && std::string(argv[1]) == "--bounded-build")
        return BoundedBuild(argv[2], argv[3], argv[4], argv[5]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
