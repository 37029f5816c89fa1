// The standard XML 3D model document as the view's save and open commands meet it: write a model
// to the file and read it into a new model, for a 100 x 100 x 50 model (500,000 "cube_data"
// elements, about 27 MB) and, with QUELLION_BENCH_LARGE_XML=1, a 400 x 400 x 120 model (about
// 1 GB of XML; needs twice that on the temporary folder's disk). Each save or open runs in a
// child process of its own, so that its peak resident memory (getrusage of the child) is its own
// and every call is a first call; the reference, a plain copy of the same file
// (std::filesystem::copy_file, as cp does it), is timed in the same run. Also the threshold
// classification of a 200 x 160 x 50 model.
#include "interchange/standardxml/StandardXmlModel.h"
#include "model/CellFlagBlock.h"
#include "model/GridModel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

std::string g_folder;

void Fill(CGridModel& model, int nx, int ny, int nz)
{
    model.Allocate(nx, ny, nz);
    model.DX = model.DY = 2.5f;
    model.DZ = 1.0f;
    model.xmax = nx * model.DX;
    model.ymax = ny * model.DY;
    model.zmax = 50.0f;
    model.zmin = model.zmax - nz * model.DZ;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            for (int k = 0; k < nz; ++k)
                model.Value(i, j, k) = 100.0f + 7.0f * k + 0.5f * static_cast<float>((i * 31 + j * 17) % 40);
}

struct ChildRun {
    int ok = 0;
    double seconds = 0;
    double peakMB = 0;
};

// Runs `work` in a child process; `work` times its own operation and says whether it succeeded.
template <typename Work> ChildRun InChild(Work work)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        ChildRun run;
        run.ok = work(run.seconds) ? 1 : 0;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        run.peakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;
        ssize_t written = write(fds[1], &run, sizeof run);
        _exit(written == static_cast<ssize_t>(sizeof run) ? 0 : 1);
    }
    close(fds[1]);
    ChildRun run;
    if (read(fds[0], &run, sizeof run) != static_cast<ssize_t>(sizeof run))
        run = {};
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return run;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double CopySeconds(const std::string& from)
{
    const std::string to = from + ".copy";
    auto start = std::chrono::steady_clock::now();
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    double seconds = Seconds(start);
    std::filesystem::remove(to);
    return seconds;
}

// The model's own cell memory: a value and a (compact) flag record per cell.
double CellMegabytes(int64_t cells)
{
    return static_cast<double>(cells) * (sizeof(float) + sizeof(CCellFlagBlock::Word)) / (1024.0 * 1024.0);
}

std::string ModelPath(int nx, int ny, int nz)
{
    return g_folder + "/model-" + std::to_string(nx) + "x" + std::to_string(ny) + "x" + std::to_string(nz) +
           ".xml";
}

bool Save(int nx, int ny, int nz, double& seconds)
{
    CGridModel model;
    Fill(model, nx, ny, nz);
    auto start = std::chrono::steady_clock::now();
    bool ok = SaveModelToStandardXml(ModelPath(nx, ny, nz), nullptr, &model) == 1;
    seconds = Seconds(start);
    return ok;
}

void Report(benchmark::State& state, const std::string& path, int64_t cells, double first, double total,
            double copyTotal, double peakMB)
{
    const double iterations = static_cast<double>(state.iterations());
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
    state.counters["first_s"] = first;
    state.counters["copy_s"] = copyTotal / iterations;
    state.counters["x_copy"] = total / copyTotal;
    state.counters["peak_MB"] = peakMB;
    state.counters["cells_MB"] = CellMegabytes(cells);
    state.counters["peak_over_cells_MB"] = peakMB - CellMegabytes(cells);
}

void BM_StandardXmlWrite(benchmark::State& state)
{
    const int nx = static_cast<int>(state.range(0)), ny = static_cast<int>(state.range(1)),
              nz = static_cast<int>(state.range(2));
    double first = -1, total = 0, copyTotal = 0, peak = 0;
    for (auto _ : state) {
        ChildRun run = InChild([&](double& seconds) { return Save(nx, ny, nz, seconds); });
        if (!run.ok) {
            state.SkipWithError("save failed");
            return;
        }
        state.SetIterationTime(run.seconds);
        first = first < 0 ? run.seconds : first;
        total += run.seconds;
        peak = std::max(peak, run.peakMB);
        copyTotal += CopySeconds(ModelPath(nx, ny, nz));
    }
    Report(state, ModelPath(nx, ny, nz), int64_t(nx) * ny * nz, first, total, copyTotal, peak);
}

void BM_StandardXmlRead(benchmark::State& state)
{
    const int nx = static_cast<int>(state.range(0)), ny = static_cast<int>(state.range(1)),
              nz = static_cast<int>(state.range(2));
    const std::string path = ModelPath(nx, ny, nz);
    if (!std::filesystem::exists(path) &&
        !InChild([&](double& seconds) { return Save(nx, ny, nz, seconds); }).ok) {
        state.SkipWithError("save failed");
        return;
    }
    double first = -1, total = 0, copyTotal = 0, peak = 0;
    for (auto _ : state) {
        ChildRun run = InChild([&](double& seconds) {
            CGridModel model;
            auto start = std::chrono::steady_clock::now();
            bool ok = OpenModelFromStandardXml(path, nullptr, model, 150.0f) == 0;
            seconds = Seconds(start);
            return ok && model.CellCount() == static_cast<size_t>(nx) * ny * nz;
        });
        if (!run.ok) {
            state.SkipWithError("open failed");
            return;
        }
        state.SetIterationTime(run.seconds);
        first = first < 0 ? run.seconds : first;
        total += run.seconds;
        peak = std::max(peak, run.peakMB);
        copyTotal += CopySeconds(path);
    }
    Report(state, path, int64_t(nx) * ny * nz, first, total, copyTotal, peak);
}

// Write before read: the read takes the file that the write left.
BENCHMARK(BM_StandardXmlWrite)
    ->Args({100, 100, 50})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_StandardXmlRead)
    ->Args({100, 100, 50})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_FlagCellsBelowThreshold(benchmark::State& state)
{
    CGridModel model;
    Fill(model, 200, 160, 50);
    float threshold = 150.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.FlagCellsBelowThreshold(threshold));
        threshold = threshold == 150.0f ? 250.0f : 150.0f;
    }
    state.counters["cells"] = static_cast<double>(model.CellCount());
}

} // namespace

// Settings and files go to a temporary folder, never the user's own.
int main(int argc, char** argv)
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "quellion-bench-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr)
        return 2;
    g_folder = tmpl;
    setenv("QUELLION_HOME", tmpl.c_str(), 1);
    const char* large = std::getenv("QUELLION_BENCH_LARGE_XML");
    if (large != nullptr && std::string(large) == "1") {
        for (auto* run : {benchmark::RegisterBenchmark("BM_StandardXmlWrite", BM_StandardXmlWrite),
                          benchmark::RegisterBenchmark("BM_StandardXmlRead", BM_StandardXmlRead)})
            run->Args({400, 400, 120})->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
    }
    // Last: the models of the XML runs live in child processes, and the settings store that a
    // model opens must not be open in the parent when it forks them.
    benchmark::RegisterBenchmark("BM_FlagCellsBelowThreshold", BM_FlagCellsBelowThreshold)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(tmpl, ec);
    return 0;
}
