// Opening a big .md3 model as a user does after starting the program with the file: a fresh
// process, its document and view made as the program makes them, and a model that was never
// allocated. The model is 400 x 320 x 100 cells (about 52 MB) below a hilly surface, with the
// cells above the ground missing and a few thousand survey points for the distance mask. Each
// open runs in a child process of its own, forked before the parent ever held a model; the
// child reports the wall and processor time (all its threads) of the first open, of a second
// open of the same file (the warm case, a model of the same size already there), and its
// resident and peak memory. Reference, in the same run before each child: `cp` of the file
// followed by `fsync` of the copy. --md3_file=PATH writes the model there and keeps it.
#include "app/VoxtraDoc.h"
#include "app/VoxtraView.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "model/traveltime/TraveltimeData.h"
#include "support/ScriptedUserInteraction.h"

#include "BenchDocument.h"
#include "BenchTiming.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

constexpr int kNX = 400, kNY = 320, kNZ = 100, kPoints = 4000;
std::string g_path;
bool g_keep = false;

double ResidentMegabytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The program's document and view over its global model, as the program makes them.
struct Program {
    CScriptedUserInteraction ui;
    CVoxtraDoc doc{BenchBlockName()};
    CVoxtraView view{doc};
    static CGridModel& Model() { return *g_dataSetTable.pGridModel; }
};

bool WriteModel(const std::string& path)
{
    Program p;
    CGridModel& model = Program::Model();
    model.DX = model.DY = 2.5f;
    model.DZ = 1.0f;
    model.Allocate(kNX, kNY, kNZ);
    model.modelNX = kNX, model.modelNY = kNY, model.modelNZ = kNZ;
    model.surfaceMap.Allocate(kNX, kNY, 0.0f);
    for (int i = 0; i < kNX; ++i)
        for (int j = 0; j < kNY; ++j)
            model.surfaceMap(i, j) = 100.0f + 12.0f * std::sin(i / 40.0f) * std::cos(j / 55.0f);
    model.topographyPointCount = kNX * kNY;
    model.surfaceRangeCached = 0;
    model.ComputeTopCellIndex();
    std::mt19937 random(11);
    std::normal_distribution<float> noise(0.0f, 15.0f);
    for (int i = 0; i < kNX; ++i)
        for (int j = 0; j < kNY; ++j) {
            const int top = model.topIndexMap(i, j);
            for (int k = 0; k < kNZ; ++k)
                model.Value(i, j, k) = k < top ? kMissingValue : 250.0f + 18.0f * (k - top) + noise(random);
        }
    model.xmax = kNX * model.DX, model.ymax = kNY * model.DY;
    model.zmin = model.zmax - kNZ * model.DZ;
    model.MaximumDistance = 12.0f;
    std::uniform_real_distribution<float> x(0.0f, model.xmax), y(0.0f, model.ymax);
    for (int n = 0; n < kPoints; ++n)
        g_traveltimeData.AppendPoint({x(random), y(random), 100.0f, 0});
    return p.doc.WriteModelFile(path);
}

void CopyAndSync(const std::string& from)
{
    const std::string copy = from + ".copy";
    std::filesystem::copy_file(from, copy, std::filesystem::copy_options::overwrite_existing);
    const int fd = open(copy.c_str(), O_WRONLY);
    if (fd < 0 || fsync(fd) != 0)
        std::abort();
    close(fd);
    std::filesystem::remove(copy);
}

struct ChildReport {
    int ok = 0;
    double firstWall = 0, firstCpu = 0, secondWall = 0, secondCpu = 0, residentMB = 0, peakMB = 0;
    int32_t hidden = 0, masked = 0;
};

ChildReport OpenInFreshProcess()
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        ChildReport r;
        {
            Program p;
            double cpu = ProcessorSeconds();
            bool ok = true;
            r.firstWall = SecondsOf([&] { ok = p.doc.OpenFile(g_path); });
            r.firstCpu = ProcessorSeconds() - cpu;
            r.residentMB = ResidentMegabytes();
            r.hidden = Program::Model().hiddenCellCount;
            r.masked = Program::Model().maskedCellCount;
            cpu = ProcessorSeconds();
            r.secondWall = SecondsOf([&] { ok = ok && p.doc.OpenFile(g_path); });
            r.secondCpu = ProcessorSeconds() - cpu;
            r.ok = ok ? 1 : 0;
        }
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        r.peakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;
        const ssize_t written = write(fds[1], &r, sizeof r);
        _exit(written == static_cast<ssize_t>(sizeof r) ? 0 : 1);
    }
    close(fds[1]);
    ChildReport r;
    if (pid < 0 || read(fds[0], &r, sizeof r) != static_cast<ssize_t>(sizeof r))
        r = {};
    close(fds[0]);
    int status = 0;
    if (pid > 0)
        waitpid(pid, &status, 0);
    return r;
}

void BM_OpenFreshModelInFreshProcess(benchmark::State& state)
{
    std::vector<double> first, firstCpu, second, secondCpu, reference, ratios;
    ChildReport last;
    for (auto _ : state) {
        const double ref = SecondsOf([] { CopyAndSync(g_path); });
        last = OpenInFreshProcess();
        if (!last.ok) {
            state.SkipWithError("the model did not open");
            return;
        }
        state.SetIterationTime(last.firstWall);
        first.push_back(last.firstWall);
        firstCpu.push_back(last.firstCpu);
        second.push_back(last.secondWall);
        secondCpu.push_back(last.secondCpu);
        reference.push_back(ref);
        ratios.push_back(last.firstWall / ref);
    }
    const double fileMB = static_cast<double>(std::filesystem::file_size(g_path)) / (1024.0 * 1024.0);
    state.counters["file_MB"] = fileMB;
    state.counters["first_open_ms"] = Median(first) * 1e3;
    state.counters["first_open_cpu_ms"] = Median(firstCpu) * 1e3;
    state.counters["second_open_ms"] = Median(second) * 1e3;
    state.counters["second_open_cpu_ms"] = Median(secondCpu) * 1e3;
    state.counters["cp_fsync_ms"] = Median(reference) * 1e3;
    state.counters["first_ratio_to_cp_fsync"] = Median(ratios);
    state.counters["resident_MB"] = last.residentMB;
    state.counters["resident_x_file"] = last.residentMB / fileMB;
    state.counters["peak_MB"] = last.peakMB;
    state.counters["hidden_cells"] = last.hidden;
    state.counters["masked_cells"] = last.masked;
}

} // namespace

int main(int argc, char** argv)
{
    for (int a = 1; a < argc; ++a)
        if (std::strncmp(argv[a], "--md3_file=", 11) == 0) {
            g_path = argv[a] + 11;
            g_keep = true;
        }
    std::string folder;
    if (g_path.empty()) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "bench-md3-fresh-XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr)
            return 1;
        folder = tmpl;
        g_path = folder + "/model.md3";
    }
    // Written in a child, so that the parent never holds a model before it forks the opens.
    const pid_t pid = fork();
    if (pid == 0)
        _exit(WriteModel(g_path) ? 0 : 1);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "writing the model failed\n");
        return 1;
    }
    benchmark::RegisterBenchmark("BM_OpenFreshModelInFreshProcess", BM_OpenFreshModelInFreshProcess)
        ->Iterations(5)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!folder.empty())
        std::filesystem::remove_all(folder);
    return 0;
}
