// One depth level of gridding as "Create model" runs it, through CGridModel::InterpolateLayer,
// against the single-precision band Cholesky (the reference) measured in the same run, at the
// default weights, with the data weighing 1e3, 1e5 and 1e7 times the penalties, and with the
// second differences alone (pm1 = 0):
//   FirstLevel   the first level of a model: set-up included, in a fresh process of its own so
//                that no memory of an earlier call is reused (time, processor time and peak
//                resident growth);
//   LaterLevels  every further level: the working memory and the set-up are kept.
// Survey lines at 400 x 320, scattered points (1,000 and 50,000) at 200 x 160 and 400 x 320 at the
// default weights and pm1 = 0, and at pm1 = 0 survey lines of 1,000 to 50,000 points on 12 to 150
// lines at both sizes, where the gridding is also timed against the tool a user
// would pick instead, `gmt surface` on the same points and nodes (tension pm1 / (pm1 + pm2), its
// whole process: start, reading, gridding, writing), when gmt is installed.
// The weak penalties, (Parameter 1, Parameter 2) = (0, 0.1) and (0.001, 0.5) at alpha 32, are
// timed beside the default weights and pm1 = 0 on 1,000 scattered points of 100 to 3,000 at
// random at 400 x 320 and on the dozen survey lines at 200 x 160; there the result is also held
// against a solve of its own, a sparse factorisation in double precision of the sum the
// gridding minimises, assembled here from its terms and corrected against them.
// Ends with the ratios, the largest differences of the results, and the 2001 x 2001 grid
// (where the reference does not fit in memory; its time and memory are estimated from the
// measured 400 x 320 run by its O(nx ny^3) work and nx ny (2 ny + 1) floats).
#include "foundation/helpers/NumericArrays.h"
#include "model/GridModel.h"
#include "model/gridding/GridInterpolation.h"
#include "model/gridding/LayerGridding.h"
#include "model/gridding/SparseNormalSolver.h"
#include "model/traveltime/SurveyPoint.h"
#include "platform/SettingsStore.h"

#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

constexpr float kCell = 5.0f;

struct Weights {
    const char* name;
    float pm1;
    float pm2;
    float alpha;
};
// The default weights, then alpha / pm = 1e3, 1e5, 1e7 with pm1 = pm2 = pm, then pm1 = 0, then
// the weak penalties.
constexpr Weights kWeights[] = {{"default", 0.5f, 0.5f, 32.0f},   {"1e3", 0.5f, 0.5f, 500.0f},
                                {"1e5", 0.5f, 0.5f, 5e4f},        {"1e7", 0.5f, 0.5f, 5e6f},
                                {"pm1=0", 0.0f, 0.5f, 32.0f},     {"0/0.1", 0.0f, 0.1f, 32.0f},
                                {"1e-3/0.5", 0.001f, 0.5f, 32.0f}};
constexpr int kWeightCount = static_cast<int>(std::size(kWeights));
constexpr int kPm1Zero = 4;
constexpr int kWeak[] = {5, 6};

// A dozen straight survey lines across the area with points every half cell along each, values
// from a smooth field with a little noise, as depth sampling of sections produces them; the
// level shifts the values and ends some lines early, as sections do at depth.
std::vector<CSurveyPoint> MakeLevel(int nx, int ny, int level)
{
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::normal_distribution<float> noise(0.0f, 5.0f);
    const float width = nx * kCell;
    const float height = ny * kCell;
    std::vector<CSurveyPoint> points;
    for (int line = 0; line < 12; ++line) {
        // Alternately along x and along y, slightly oblique.
        float x0, y0, x1, y1;
        if (line % 2 == 0) {
            x0 = 0.02f * width;
            x1 = 0.98f * width;
            y0 = (0.05f + 0.9f * unit(rng)) * height;
            y1 = std::clamp(y0 + (unit(rng) - 0.5f) * 0.3f * height, 0.0f, height);
        } else {
            y0 = 0.02f * height;
            y1 = 0.98f * height;
            x0 = (0.05f + 0.9f * unit(rng)) * width;
            x1 = std::clamp(x0 + (unit(rng) - 0.5f) * 0.3f * width, 0.0f, width);
        }
        const float length = std::hypot(x1 - x0, y1 - y0);
        const int count = static_cast<int>(length / (0.5f * kCell));
        const float reach = line % 3 == 2 ? 1.0f - 0.1f * static_cast<float>(level % 4) : 1.0f;
        for (int p = 0; p < count; ++p) {
            const float t = static_cast<float>(p) / static_cast<float>(count - 1);
            CSurveyPoint point;
            point.x = x0 + t * (x1 - x0);
            point.y = y0 + t * (y1 - y0);
            point.z = t <= reach ? 1500.0f + 20.0f * level +
                                       400.0f * std::sin(point.x / 300.0f) * std::cos(point.y / 250.0f) +
                                       0.2f * point.x + noise(rng)
                                 : -1e8f; // below the section: missing
            point.flag = 0;
            points.push_back(point);
        }
    }
    return points;
}

// count points at random over the area, values of the same field; a level shifts the values.
std::vector<CSurveyPoint> MakeScattered(int nx, int ny, int count, int level)
{
    std::mt19937 rng(4321);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::normal_distribution<float> noise(0.0f, 5.0f);
    std::vector<CSurveyPoint> points(static_cast<size_t>(count));
    for (CSurveyPoint& point : points) {
        point.x = unit(rng) * nx * kCell;
        point.y = unit(rng) * ny * kCell;
        point.z = 1500.0f + 20.0f * level + 400.0f * std::sin(point.x / 300.0f) * std::cos(point.y / 250.0f) +
                  0.2f * point.x + noise(rng);
        point.flag = 0;
    }
    return points;
}

// count points on `lines` straight survey lines, alternately along x and y, slightly oblique,
// at random places across the area with wide gaps between them, each from a fifth of the way
// across to the full width; the points are shared out by length and evenly spaced along each
// line (several to a cell where they are many), values of the same field.
std::vector<CSurveyPoint> MakeLines(int nx, int ny, int lines, int count, int level)
{
    std::mt19937 rng(5678 + static_cast<unsigned>(lines));
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::normal_distribution<float> noise(0.0f, 5.0f);
    const float width = nx * kCell;
    const float height = ny * kCell;
    struct Line {
        float x0, y0, x1, y1, length;
    };
    std::vector<Line> all;
    float total = 0.0f;
    for (int line = 0; line < lines; ++line) {
        const float start = 0.02f + 0.78f * unit(rng);
        const float end = std::min(0.98f, start + 0.2f + 0.78f * unit(rng));
        Line l{};
        if (line % 2 == 0) {
            l.x0 = start * width;
            l.x1 = end * width;
            l.y0 = (0.02f + 0.96f * unit(rng)) * height;
            l.y1 = std::clamp(l.y0 + (unit(rng) - 0.5f) * 0.1f * height, 0.0f, height);
        } else {
            l.y0 = start * height;
            l.y1 = end * height;
            l.x0 = (0.02f + 0.96f * unit(rng)) * width;
            l.x1 = std::clamp(l.x0 + (unit(rng) - 0.5f) * 0.1f * width, 0.0f, width);
        }
        l.length = std::hypot(l.x1 - l.x0, l.y1 - l.y0);
        total += l.length;
        all.push_back(l);
    }
    std::vector<CSurveyPoint> points;
    points.reserve(static_cast<size_t>(count));
    for (int line = 0; line < lines; ++line) {
        const Line& l = all[static_cast<size_t>(line)];
        const int share = line + 1 == lines ? count - static_cast<int>(points.size())
                                            : static_cast<int>(std::lround(count * l.length / total));
        for (int p = 0; p < share; ++p) {
            const float t = share > 1 ? static_cast<float>(p) / static_cast<float>(share - 1) : 0.5f;
            CSurveyPoint point;
            point.x = l.x0 + t * (l.x1 - l.x0);
            point.y = l.y0 + t * (l.y1 - l.y0);
            point.z = 1500.0f + 20.0f * level +
                      400.0f * std::sin(point.x / 300.0f) * std::cos(point.y / 250.0f) + 0.2f * point.x +
                      noise(rng);
            point.flag = 0;
            points.push_back(point);
        }
    }
    return points;
}

// count points at random over the area, values 100 to 3,000 at random; a level shifts them.
std::vector<CSurveyPoint> MakeRandomValues(int nx, int ny, int count, int level)
{
    std::mt19937 rng(2468);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<CSurveyPoint> points(static_cast<size_t>(count));
    for (CSurveyPoint& point : points) {
        point.x = unit(rng) * nx * kCell;
        point.y = unit(rng) * ny * kCell;
        point.z = 100.0f + 2900.0f * unit(rng) + 20.0f * level;
        point.flag = 0;
    }
    return points;
}

// A level's points: count (1,000 to 50,000) on `lines` survey lines, or with no lines the dozen
// survey lines (count 0) or count scattered points; lines -1 for count scattered points of
// random values.
std::vector<CSurveyPoint> MakePoints(int nx, int ny, int count, int level, int lines)
{
    if (lines < 0)
        return MakeRandomValues(nx, ny, count, level);
    if (lines > 0)
        return MakeLines(nx, ny, lines, count, level);
    return count == 0 ? MakeLevel(nx, ny, level) : MakeScattered(nx, ny, count, level);
}

// The benchmark's arguments nx, ny, weights, points (0: the dozen survey lines), lines (0: none
// of their own) as a name's suffix.
std::string Args(int nx, int ny, int weights, int count, int lines)
{
    return "/" + std::to_string(nx) + "/" + std::to_string(ny) + "/" + std::to_string(weights) + "/" +
           std::to_string(count) + "/" + std::to_string(lines);
}

double ProcessorSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

CGridModel& Model(const Weights& w)
{
    static CGridModel model;
    model.Iterpolation_pm1 = w.pm1;
    model.Iterpolation_pm2 = w.pm2;
    model.Iterpolation_alpha = w.alpha;
    return model;
}

int Grid(CGridModel& model, int nx, int ny, const std::vector<CSurveyPoint>& points, CMatrix<float>& result)
{
    return model.InterpolateLayer(nx, ny, kCell, kCell, result, points.data(),
                                  static_cast<int>(points.size()));
}

// A gridder for the level's points as InterpolateLayer keeps them, on the benchmark's grid.
void SetUp(CGridInterpolation& g, int nx, int ny, const Weights& w, const std::vector<CSurveyPoint>& points)
{
    g.SetGrid(nx, ny, kCell, kCell);
    g.m_pm1 = w.pm1;
    g.m_pm2 = w.pm2;
    g.m_alpha = w.alpha;
    for (const CSurveyPoint& p : points)
        if (p.z > -10000.0f) {
            g.m_x.push_back(p.x);
            g.m_y.push_back(p.y);
            g.m_value.push_back(p.z);
        }
}

// The resident set now and at its highest, in bytes.
void ResidentBytes(double& now, double& peak)
{
    now = peak = 0.0;
    FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr)
        return;
    char line[256];
    while (std::fgets(line, sizeof line, f) != nullptr) {
        if (std::strncmp(line, "VmRSS:", 6) == 0)
            now = std::atof(line + 6) * 1024.0;
        else if (std::strncmp(line, "VmHWM:", 6) == 0)
            peak = std::atof(line + 6) * 1024.0;
    }
    std::fclose(f);
}

// The reference's result of each run, by its arguments, for the differences at the end.
std::map<std::string, std::vector<float>>& ReferenceResults()
{
    static std::map<std::string, std::vector<float>> results;
    return results;
}

// The reference, as the gridding was defined: assembly and band Cholesky of one level.
void Reference(benchmark::State& state)
{
    const int nx = static_cast<int>(state.range(0));
    const int ny = static_cast<int>(state.range(1));
    const Weights& w = kWeights[state.range(2)];
    const int count = static_cast<int>(state.range(3));
    const int lines = static_cast<int>(state.range(4));
    const std::vector<CSurveyPoint> points = MakePoints(nx, ny, count, 1, lines);
    CGridInterpolation g;
    SetUp(g, nx, ny, w, points);
    g.m_solver = CGridInterpolation::Solver::BandedReference;
    std::vector<float> result;
    double processor = 0.0;
    for (auto _ : state) {
        const double start = ProcessorSeconds();
        g.Interpolate(result);
        processor += ProcessorSeconds() - start;
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["status"] = g.m_status;
    state.counters["cpu_ms"] = processor / static_cast<double>(state.iterations()) * 1e3;
    if (g.m_status == 0)
        ReferenceResults()[Args(nx, ny, static_cast<int>(state.range(2)), count, lines)] = result;
    state.SetLabel(w.name);
}

// The program's path to the first level, run by a fresh process of this benchmark (argument
// --first-level nx ny weights points lines): the process starts, makes its grid model and grids
// the level. Reports its time, processor time, the growth of its resident set at the highest and
// the status.
int RunFirstLevel(int nx, int ny, int weights, int count, int lines)
{
    const std::vector<CSurveyPoint> points = MakePoints(nx, ny, count, 0, lines);
    CGridModel& model = Model(kWeights[weights]);
    CMatrix<float> result = AllocMatrix4(1, nx, 1, ny);
    double before = 0.0;
    double peak = 0.0;
    ResidentBytes(before, peak);
    const double processorStart = ProcessorSeconds();
    const auto start = std::chrono::steady_clock::now();
    const int status = Grid(model, nx, ny, points, result);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double processor = ProcessorSeconds() - processorStart;
    double now = 0.0;
    ResidentBytes(now, peak);
    std::printf("%.9f %.9f %.0f %d\n", seconds, processor, peak - before, status);
    return 0;
}

// The first level of a model: set-up included, and no memory of an earlier call to reuse.
void FirstLevel(benchmark::State& state)
{
    const std::string nx = std::to_string(state.range(0));
    const std::string ny = std::to_string(state.range(1));
    const std::string weights = std::to_string(state.range(2));
    const std::string count = std::to_string(state.range(3));
    const std::string lines = std::to_string(state.range(4));
    double growth = 0.0;
    double processorSum = 0.0;
    for (auto _ : state) {
        std::string self = "/proc/self/exe";
        std::string flag = "--first-level";
        char* const args[] = {self.data(),
                              flag.data(),
                              const_cast<char*>(nx.c_str()),
                              const_cast<char*>(ny.c_str()),
                              const_cast<char*>(weights.c_str()),
                              const_cast<char*>(count.c_str()),
                              const_cast<char*>(lines.c_str()),
                              nullptr};
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) {
            state.SkipWithError("pipe");
            break;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        pid_t child = 0;
        const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, args, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(pipeEnds[1]);
        char reply[128] = {};
        size_t got = 0;
        ssize_t part = 0;
        while (spawned == 0 && got + 1 < sizeof reply &&
               (part = read(pipeEnds[0], reply + got, sizeof reply - 1 - got)) > 0)
            got += static_cast<size_t>(part);
        close(pipeEnds[0]);
        int exitStatus = 0;
        if (spawned == 0)
            waitpid(child, &exitStatus, 0);
        double seconds = 0.0;
        double processor = 0.0;
        double bytes = 0.0;
        int status = -1;
        if (spawned != 0 ||
            std::sscanf(reply, "%lf %lf %lf %d", &seconds, &processor, &bytes, &status) != 4 || status != 0) {
            state.SkipWithError("gridding failed");
            break;
        }
        state.SetIterationTime(seconds);
        growth = std::max(growth, bytes);
        processorSum += processor;
    }
    state.counters["peak_MB"] = growth / 1e6;
    state.counters["cpu_ms"] =
        processorSum / static_cast<double>(std::max<int64_t>(state.iterations(), 1)) * 1e3;
    state.SetLabel(kWeights[state.range(2)].name);
}

// Every further level: two levels in turn on the grid the first one set up.
void LaterLevels(benchmark::State& state)
{
    const int nx = static_cast<int>(state.range(0));
    const int ny = static_cast<int>(state.range(1));
    const Weights& w = kWeights[state.range(2)];
    const int count = static_cast<int>(state.range(3));
    const int lines = static_cast<int>(state.range(4));
    const std::vector<CSurveyPoint> levels[2] = {MakePoints(nx, ny, count, 1, lines),
                                                 MakePoints(nx, ny, count, 2, lines)};
    CGridModel& model = Model(w);
    ReleaseLayerGridding();
    CMatrix<float> result = AllocMatrix4(1, nx, 1, ny);
    Grid(model, nx, ny, MakePoints(nx, ny, count, 0, lines), result);
    int level = 0;
    double processor = 0.0;
    for (auto _ : state) {
        const double start = ProcessorSeconds();
        if (Grid(model, nx, ny, levels[level], result) != 0) {
            state.SkipWithError("gridding failed");
            break;
        }
        processor += ProcessorSeconds() - start;
        level = 1 - level;
    }
    ReleaseLayerGridding();
    state.counters["cpu_ms"] =
        processor / static_cast<double>(std::max<int64_t>(state.iterations(), 1)) * 1e3;
    state.SetLabel(w.name);
}

// `gmt surface` on the level's points, onto the same node centres, as a user runs it: a process
// that reads the points from a text file and writes the grid. Time and processor time (user and
// system) of the whole process; skipped where gmt is not installed.
void GmtSurface(benchmark::State& state)
{
    const int nx = static_cast<int>(state.range(0));
    const int ny = static_cast<int>(state.range(1));
    const Weights& w = kWeights[state.range(2)];
    const int count = static_cast<int>(state.range(3));
    const int lines = static_cast<int>(state.range(4));
    const std::filesystem::path folder = std::getenv("QUELLION_HOME");
    const std::string input = (folder / "gmt-points.txt").string();
    const std::string output = (folder / "gmt-grid.nc").string();
    {
        FILE* f = std::fopen(input.c_str(), "w");
        if (f == nullptr) {
            state.SkipWithError("points file");
            return;
        }
        for (const CSurveyPoint& p : MakePoints(nx, ny, count, 1, lines))
            if (p.z > -10000.0f)
                std::fprintf(f, "%.9g %.9g %.9g\n", p.x, p.y, p.z);
        std::fclose(f);
    }
    char region[128];
    std::snprintf(region, sizeof region, "-R%g/%g/%g/%g", 0.5 * kCell, (nx - 0.5) * kCell, 0.5 * kCell,
                  (ny - 0.5) * kCell);
    char spacing[32];
    std::snprintf(spacing, sizeof spacing, "-I%g", kCell);
    char tension[32];
    std::snprintf(tension, sizeof tension, "-T%g", w.pm1 / (w.pm1 + w.pm2));
    const std::string grid = "-G" + output;
    std::string program = "gmt";
    std::string command = "surface";
    std::string in = input;
    char* const args[] = {
        program.data(), command.data(), in.data(), region, spacing, tension, const_cast<char*>(grid.c_str()),
        nullptr};
    double processorSum = 0.0;
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // gmt leaves its gmt.history in the folder it runs in: the temporary one, not the caller's.
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        pid_t child = 0;
        const auto start = std::chrono::steady_clock::now();
        const int spawned = posix_spawnp(&child, program.c_str(), &actions, nullptr, args, environ);
        posix_spawn_file_actions_destroy(&actions);
        int exitStatus = 0;
        rusage usage{};
        if (spawned == 0)
            wait4(child, &exitStatus, 0, &usage);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (spawned != 0 || !WIFEXITED(exitStatus) || WEXITSTATUS(exitStatus) != 0) {
            state.SkipWithError(spawned != 0 ? "gmt not installed" : "gmt surface failed");
            break;
        }
        state.SetIterationTime(seconds);
        processorSum += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    }
    state.counters["cpu_ms"] =
        processorSum / static_cast<double>(std::max<int64_t>(state.iterations(), 1)) * 1e3;
    state.SetLabel(w.name);
}

void Weighted(benchmark::internal::Benchmark* b)
{
    for (int w = 0; w < kWeightCount; ++w)
        b->Args({400, 320, w, 0, 0});
    b->Unit(benchmark::kMillisecond);
}

constexpr int kGrids[][2] = {{200, 160}, {400, 320}};
constexpr int kCounts[] = {1000, 50000};
constexpr int kScatteredWeights[] = {0, kPm1Zero};

void Scattered(benchmark::internal::Benchmark* b)
{
    for (const auto& grid : kGrids)
        for (int count : kCounts)
            for (int w : kScatteredWeights)
                b->Args({grid[0], grid[1], w, count, 0});
    b->Unit(benchmark::kMillisecond);
}

// Survey lines at pm1 = 0, as the program grids them most: (lines, points) at the corners of
// 12 to 150 lines and 1,000 to 50,000 points, and about 125 lines with 50,000 points.
constexpr int kLineSets[][2] = {{12, 1000}, {12, 50000}, {125, 50000}, {150, 1000}, {150, 50000}};

void Lines(benchmark::internal::Benchmark* b)
{
    for (const auto& grid : kGrids)
        for (const auto& set : kLineSets)
            b->Args({grid[0], grid[1], kPm1Zero, set[1], set[0]});
    b->Unit(benchmark::kMillisecond);
}

// The weak penalties beside the default weights and pm1 = 0: 1,000 points of random values at
// 400 x 320 and the dozen survey lines at 200 x 160.
constexpr int kWeakSetWeights[] = {0, kPm1Zero, kWeak[0], kWeak[1]};
constexpr int kWeakSets[][5] = {{400, 320, 0, 1000, -1}, {200, 160, 0, 0, 0}};

void WeakPenalties(benchmark::internal::Benchmark* b)
{
    for (const auto& set : kWeakSets)
        for (int w : kWeakSetWeights)
            b->Args({set[0], set[1], w, set[3], set[4]});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(Reference)->Apply(Weighted)->Iterations(1);
BENCHMARK(FirstLevel)->Apply(Weighted)->UseManualTime()->Iterations(3);
BENCHMARK(LaterLevels)->Apply(Weighted);
BENCHMARK(Reference)->Apply(Scattered)->Iterations(1);
BENCHMARK(FirstLevel)->Apply(Scattered)->UseManualTime()->Iterations(3);
BENCHMARK(LaterLevels)->Apply(Scattered);
BENCHMARK(GmtSurface)->Apply(Scattered)->UseManualTime()->Iterations(3);
BENCHMARK(Reference)->Apply(Lines)->Iterations(1);
BENCHMARK(FirstLevel)->Apply(Lines)->UseManualTime()->Iterations(3);
BENCHMARK(LaterLevels)->Apply(Lines);
BENCHMARK(GmtSurface)->Apply(Lines)->UseManualTime()->Iterations(3);
BENCHMARK(Reference)->Apply(WeakPenalties)->Iterations(1);
BENCHMARK(FirstLevel)->Apply(WeakPenalties)->UseManualTime()->Iterations(3);
BENCHMARK(LaterLevels)->Apply(WeakPenalties);
BENCHMARK(GmtSurface)->Apply(WeakPenalties)->UseManualTime()->Iterations(3);
BENCHMARK(GmtSurface)
    ->Args({400, 320, 0, 0, 0})
    ->Args({400, 320, kPm1Zero, 0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(FirstLevel)
    ->Args({2001, 2001, 0, 0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK(LaterLevels)->Args({2001, 2001, 0, 0, 0})->Unit(benchmark::kMillisecond)->Iterations(3);

// Keeps each run's time per iteration, by name.
class CCollectingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.iterations > 0 && !run.error_occurred) {
                m_seconds[run.benchmark_name()] =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
                for (const char* counter : {"peak_MB", "cpu_ms"}) {
                    auto found = run.counters.find(counter);
                    if (found != run.counters.end())
                        m_counters[std::string(counter) + " " + run.benchmark_name()] = found->second.value;
                }
            }
        ConsoleReporter::ReportRuns(runs);
    }
    // The run named prefix, or prefix followed by further parts ("/iterations:3").
    double Seconds(const std::string& prefix) const { return Find(m_seconds, prefix); }
    double PeakMB(const std::string& prefix) const { return Find(m_counters, "peak_MB " + prefix); }
    double ProcessorSeconds(const std::string& prefix) const
    {
        return Find(m_counters, "cpu_ms " + prefix) / 1e3;
    }

private:
    static double Find(const std::map<std::string, double>& m, const std::string& prefix)
    {
        for (const auto& [name, value] : m)
            if (name.compare(0, prefix.size(), prefix) == 0 &&
                (name.size() == prefix.size() || name[prefix.size()] == '/'))
                return value;
        return 0.0;
    }
    std::map<std::string, double> m_seconds;
    std::map<std::string, double> m_counters; // "counter name" -> value
};

// Largest difference of other (nx rows of ny values) to shipped, relative to other's largest value.
double LargestDifference(const std::vector<float>& other, const CMatrix<float>& shipped, int nx, int ny)
{
    double scale = 0.0;
    double diff = 0.0;
    for (int i = 1; i <= nx; ++i)
        for (int j = 1; j <= ny; ++j) {
            const double v = other[static_cast<size_t>((i - 1) * ny + (j - 1))];
            scale = std::max(scale, std::fabs(v));
            diff = std::max(diff, std::fabs(v - shipped[i][j]));
        }
    return diff / scale;
}

// The shipped result of a level's points on a grid of its own.
CMatrix<float> Shipped(int nx, int ny, const Weights& w, const std::vector<CSurveyPoint>& points)
{
    CMatrix<float> shipped = AllocMatrix4(1, nx, 1, ny);
    ReleaseLayerGridding();
    Grid(Model(w), nx, ny, points, shipped);
    ReleaseLayerGridding();
    return shipped;
}

// Largest difference of the shipped result to the reference and to the sparse factorisation in
// double precision, relative to the largest value.
void Differences(int nx, int ny, const Weights& w, double& toReference, double& toFactorisation)
{
    const std::vector<CSurveyPoint> points = MakeLevel(nx, ny, 1);
    const CMatrix<float> shipped = Shipped(nx, ny, w, points);
    auto compare = [&](CGridInterpolation& g) {
        SetUp(g, nx, ny, w, points);
        std::vector<float> other;
        g.Interpolate(other);
        return g.m_status != 0 ? -1.0 : LargestDifference(other, shipped, nx, ny);
    };
    CGridInterpolation reference;
    reference.m_solver = CGridInterpolation::Solver::BandedReference;
    toReference = compare(reference);
    CSparseNormalSolver direct;
    direct.SetFactoriseAlways(true);
    CGridInterpolation factorised;
    factorised.m_sparseSolver = &direct;
    toFactorisation = compare(factorised);
}

// The minimiser of the sum the gridding minimises, solved on its own: the normal equations of
// its terms as the gridding states them (first differences of neighbours, second differences of
// triples, twice the mixed difference of each cell, each point tied to the four nodes of its
// cell by bilinear weights), assembled here in double precision, factorised by a sparse LDL^T and
// corrected against the same matrix with residuals summed in long double.
std::vector<double> IndependentMinimiser(int nx, int ny, const Weights& w,
                                         const std::vector<CSurveyPoint>& points)
{
    using Matrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;
    const int n = nx * ny;
    std::vector<Eigen::Triplet<double, int>> elements;
    Eigen::VectorXd b = Eigen::VectorXd::Zero(n);
    auto observe = [&](double weight, std::initializer_list<std::pair<int, double>> row, double value) {
        for (const auto& [r, cr] : row) {
            for (const auto& [c, cc] : row)
                elements.emplace_back(r, c, weight * cr * cc);
            b[r] += weight * cr * value;
        }
    };
    auto node = [ny](int i, int j) { return i * ny + j; };
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            if (w.pm1 != 0.0f && i + 1 < nx)
                observe(w.pm1, {{node(i, j), 1.0}, {node(i + 1, j), -1.0}}, 0.0);
            if (w.pm1 != 0.0f && j + 1 < ny)
                observe(w.pm1, {{node(i, j), 1.0}, {node(i, j + 1), -1.0}}, 0.0);
            if (w.pm2 != 0.0f && i >= 1 && i + 1 < nx)
                observe(w.pm2, {{node(i - 1, j), 1.0}, {node(i, j), -2.0}, {node(i + 1, j), 1.0}}, 0.0);
            if (w.pm2 != 0.0f && j >= 1 && j + 1 < ny)
                observe(w.pm2, {{node(i, j - 1), 1.0}, {node(i, j), -2.0}, {node(i, j + 1), 1.0}}, 0.0);
            if (w.pm2 != 0.0f && i + 1 < nx && j + 1 < ny)
                observe(2.0 * w.pm2,
                        {{node(i, j), 1.0},
                         {node(i, j + 1), -1.0},
                         {node(i + 1, j), -1.0},
                         {node(i + 1, j + 1), 1.0}},
                        0.0);
        }
    for (const CSurveyPoint& p : points) {
        if (!(std::isfinite(p.x) && std::isfinite(p.y) && p.z > -10000.0f && std::isfinite(p.z)))
            continue;
        const double x = p.x;
        const double y = p.y;
        if (x < 0.0 || x > nx * kCell || y < 0.0 || y > ny * kCell)
            continue;
        const int i = std::clamp(static_cast<int>(std::floor((x - 0.5 * kCell) / kCell + 1e-6)), 0, nx - 2);
        const int j = std::clamp(static_cast<int>(std::floor((y - 0.5 * kCell) / kCell + 1e-6)), 0, ny - 2);
        const double J = (x - (i + 0.5) * kCell) / kCell;
        const double K = (y - (j + 0.5) * kCell) / kCell;
        observe(w.alpha,
                {{node(i, j), (1 - J) * (1 - K)},
                 {node(i, j + 1), (1 - J) * K},
                 {node(i + 1, j), J * (1 - K)},
                 {node(i + 1, j + 1), J * K}},
                p.z);
    }
    Matrix a(n, n);
    a.setFromTriplets(elements.begin(), elements.end());
    Eigen::SimplicialLDLT<Matrix> factor(a);
    if (factor.info() != Eigen::Success)
        return {};
    Eigen::VectorXd x = factor.solve(b);
    for (int step = 0; step < 2; ++step) {
        std::vector<long double> r(b.data(), b.data() + n);
        for (int c = 0; c < a.outerSize(); ++c)
            for (Matrix::InnerIterator e(a, c); e; ++e)
                r[static_cast<size_t>(e.row())] -= static_cast<long double>(e.value()) * x[c];
        Eigen::VectorXd residual(n);
        for (int k = 0; k < n; ++k)
            residual[k] = static_cast<double>(r[static_cast<size_t>(k)]);
        x += factor.solve(residual);
    }
    return std::vector<double>(x.data(), x.data() + n);
}

} // namespace

// The grid model's settings go to a temporary folder, never the user's own.
int main(int argc, char** argv)
{
    std::string home = (std::filesystem::temp_directory_path() / "quellion-bench-XXXXXX").string();
    if (mkdtemp(home.data()) == nullptr)
        return 2;
    setenv("QUELLION_HOME", home.c_str(), 1);
    CSettingsStore::Instance().Reopen(CSettingsStore::DefaultPath());
    if (argc == 7 && std::strcmp(argv[1], "--first-level") == 0)
        return RunFirstLevel(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                             std::atoi(argv[6]));
    benchmark::Initialize(&argc, argv);
    CCollectingReporter reporter;
    double load[3] = {};
    getloadavg(load, 3);
    std::printf("load average at the start %.1f %.1f %.1f on %ld processors\n", load[0], load[1], load[2],
                sysconf(_SC_NPROCESSORS_ONLN));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    getloadavg(load, 3);
    std::printf("\nload average at the end %.1f %.1f %.1f\n", load[0], load[1], load[2]);

    std::printf(
        "\n400 x 320, reference time / shipped time (targets: later levels 50 at the default weights, "
        "20 at 1e3 to 1e7; first level 30):\n");
    double reference400 = 0.0;
    for (int w = 0; w < kWeightCount; ++w) {
        const std::string args = Args(400, 320, w, 0, 0);
        const double reference = reporter.Seconds("Reference" + args);
        const double first = reporter.Seconds("FirstLevel" + args);
        const double later = reporter.Seconds("LaterLevels" + args);
        if (w == 0)
            reference400 = reference;
        if (reference <= 0.0 || first <= 0.0 || later <= 0.0)
            continue;
        double toReference = 0.0;
        double toFactorisation = 0.0;
        Differences(200, 160, kWeights[w], toReference, toFactorisation);
        std::printf("  %-8s reference %7.0f ms, first level %6.1f ms (%5.1fx, peak %5.0f MB), later levels "
                    "%6.1f ms (%5.1fx); at 200 x 160 the largest difference of the largest value is %.1e to "
                    "the reference, %.1e to the double factorisation\n",
                    kWeights[w].name, reference * 1e3, first * 1e3, reference / first,
                    reporter.PeakMB("FirstLevel" + args), later * 1e3, reference / later, toReference,
                    toFactorisation);
        const double gmt = reporter.Seconds("GmtSurface" + args);
        if (gmt > 0.0)
            std::printf(
                "           gmt surface %6.1f/%6.1f ms, over the first level %4.1fx wall, %4.1fx processor\n",
                gmt * 1e3, reporter.ProcessorSeconds("GmtSurface" + args) * 1e3, gmt / first,
                reporter.ProcessorSeconds("GmtSurface" + args) /
                    std::max(reporter.ProcessorSeconds("FirstLevel" + args), 1e-9));
    }

    // One row: wall / processor times, the differences of the result, and gmt's times over the
    // first level's and the later levels'.
    auto row = [&](int nx, int ny, int w, int count, int lines) {
        const std::string args = Args(nx, ny, w, count, lines);
        const double reference = reporter.Seconds("Reference" + args);
        const double first = reporter.Seconds("FirstLevel" + args);
        const double firstCpu = reporter.ProcessorSeconds("FirstLevel" + args);
        const double later = reporter.Seconds("LaterLevels" + args);
        const double laterCpu = reporter.ProcessorSeconds("LaterLevels" + args);
        const double gmt = reporter.Seconds("GmtSurface" + args);
        const double gmtCpu = reporter.ProcessorSeconds("GmtSurface" + args);
        if (reference <= 0.0 || first <= 0.0 || later <= 0.0)
            return;
        const std::vector<CSurveyPoint> points = MakePoints(nx, ny, count, 1, lines);
        const CMatrix<float> shipped = Shipped(nx, ny, kWeights[w], points);
        const auto kept = ReferenceResults().find(args);
        const double toReference =
            kept == ReferenceResults().end() ? -1.0 : LargestDifference(kept->second, shipped, nx, ny);
        CSparseNormalSolver direct;
        direct.SetFactoriseAlways(true);
        CGridInterpolation factorised;
        factorised.m_sparseSolver = &direct;
        SetUp(factorised, nx, ny, kWeights[w], points);
        std::vector<float> exact;
        factorised.Interpolate(exact);
        const double toFactorisation =
            factorised.m_status != 0 ? -1.0 : LargestDifference(exact, shipped, nx, ny);
        std::printf("  %3d x %3d %5d points", nx, ny, count);
        if (lines > 0)
            std::printf(" on %3d lines", lines);
        std::printf(" %-7s reference %6.0f/%6.0f, first level %6.1f/%6.1f (%6.1fx), later levels %6.1f/%6.1f",
                    kWeights[w].name, reference * 1e3, reporter.ProcessorSeconds("Reference" + args) * 1e3,
                    first * 1e3, firstCpu * 1e3, reference / first, later * 1e3, laterCpu * 1e3);
        if (gmt > 0.0)
            std::printf(", gmt surface %6.1f/%6.1f (over the first level %4.1fx wall, %4.1fx processor; over "
                        "the later levels %4.1fx wall, %4.1fx processor)",
                        gmt * 1e3, gmtCpu * 1e3, gmt / first, firstCpu > 0.0 ? gmtCpu / firstCpu : 0.0,
                        gmt / later, laterCpu > 0.0 ? gmtCpu / laterCpu : 0.0);
        else
            std::printf(", gmt surface not run (not installed)");
        std::printf("; largest difference of the largest value %.1e to the reference, %.1e to the double "
                    "factorisation\n",
                    toReference, toFactorisation);
    };
    std::printf("\nScattered points, one level; wall / processor time in ms, and the reference's and gmt "
                "surface's times over the first level's (target: gmt over first level 1.5 or more):\n");
    for (const auto& grid : kGrids)
        for (int count : kCounts)
            for (int w : kScatteredWeights)
                row(grid[0], grid[1], w, count, 0);
    std::printf("\nSurvey lines at pm1 = 0, one level; the same columns (target: gmt over the first and "
                "the later levels 2 or more, differences within 1e-5):\n");
    for (const auto& grid : kGrids)
        for (const auto& set : kLineSets)
            row(grid[0], grid[1], kPm1Zero, set[1], set[0]);

    std::printf(
        "\nWeak penalties beside the default weights and pm1 = 0, one level; wall / processor time in "
        "ms, the reference's and gmt surface's times over the first level's and the later levels', "
        "and the result against a solve of its own (largest difference, the part of the nodes more than "
        "1 off, and the tolerance: 0.05 or 2e-5 of the largest value):\n");
    for (const auto& set : kWeakSets)
        for (int w : kWeakSetWeights) {
            const int nx = set[0];
            const int ny = set[1];
            const std::string args = Args(nx, ny, w, set[3], set[4]);
            const double reference = reporter.Seconds("Reference" + args);
            const double first = reporter.Seconds("FirstLevel" + args);
            const double later = reporter.Seconds("LaterLevels" + args);
            const double gmt = reporter.Seconds("GmtSurface" + args);
            std::printf("  %3d x %3d %s %-8s first level %7.1f/%7.1f, later levels %7.1f/%7.1f", nx, ny,
                        set[4] < 0 ? "1000 points" : "12 lines   ", kWeights[w].name, first * 1e3,
                        reporter.ProcessorSeconds("FirstLevel" + args) * 1e3, later * 1e3,
                        reporter.ProcessorSeconds("LaterLevels" + args) * 1e3);
            if (first > 0.0 && later > 0.0) {
                std::printf(", reference %6.0f ms (%5.1fx, %5.1fx)", reference * 1e3, reference / first,
                            reference / later);
                if (gmt > 0.0)
                    std::printf(", gmt surface %6.1f ms (%4.1fx, %4.1fx)", gmt * 1e3, gmt / first,
                                gmt / later);
            }
            const std::vector<CSurveyPoint> points = MakePoints(nx, ny, set[3], 1, set[4]);
            const CMatrix<float> shipped = Shipped(nx, ny, kWeights[w], points);
            const std::vector<double> exact = IndependentMinimiser(nx, ny, kWeights[w], points);
            if (exact.empty()) {
                std::printf("; the solve of its own failed\n");
                continue;
            }
            double worst = 0.0;
            double largest = 0.0;
            int off = 0;
            for (int i = 1; i <= nx; ++i)
                for (int j = 1; j <= ny; ++j) {
                    const double v = exact[static_cast<size_t>((i - 1) * ny + (j - 1))];
                    const double d = std::fabs(shipped[i][j] - v);
                    worst = std::max(worst, d);
                    largest = std::max(largest, std::fabs(v));
                    off += d > 1.0 ? 1 : 0;
                }
            std::printf(
                "; off the minimiser by %.3g at most, %.1f %% of the nodes by more than 1, tolerance %.3g\n",
                worst, 100.0 * off / (nx * ny), std::max(0.05, 2e-5 * largest));
        }

    const double first2001 = reporter.Seconds("FirstLevel/2001/2001/0/0/0");
    const double later2001 = reporter.Seconds("LaterLevels/2001/2001/0/0/0");
    if (first2001 > 0.0 && later2001 > 0.0 && reference400 > 0.0) {
        // Work N m^2 with N = nx ny and m = 2 ny; band N (m + 1) floats.
        const double work = (2001.0 / 400.0) * std::pow(2001.0 / 320.0, 3.0);
        const double referenceSeconds = reference400 * work;
        const double referenceBytes = 2001.0 * 2001.0 * (2.0 * 2001.0 + 1.0) * 4.0;
        std::printf("2001 x 2001, default weights: first level %.0f ms (peak %.0f MB), later levels %.0f ms; "
                    "reference estimated, not run: %.0f s (%.0fx, %.0fx) and %.0f GB for its band\n",
                    first2001 * 1e3, reporter.PeakMB("FirstLevel/2001/2001/0/0/0"), later2001 * 1e3,
                    referenceSeconds, referenceSeconds / first2001, referenceSeconds / later2001,
                    referenceBytes / 1e9);
    }
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return 0;
}
