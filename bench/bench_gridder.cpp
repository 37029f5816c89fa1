// Time of one depth level of gridding, on the two grid sizes of a typical model, with the
// single-precision band Cholesky (the reference) and with the sparse solver the program uses,
// side by side; ends with the speed-ups and the largest difference between the two results.
#include "model/gridding/GridInterpolation.h"
#include "model/gridding/SparseNormalSolver.h"

#include <Eigen/IterativeLinearSolvers>
#include <Eigen/SparseCore>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>

namespace
{

struct GridSize {
    int nx;
    int ny;
};
constexpr GridSize kSizes[] = {{200, 160}, {400, 320}};

// A dozen straight survey lines across the area with points every half cell along each, values
// from a smooth field with a little noise, as depth sampling of sections produces them.
CGridInterpolation MakeLevel(int nx, int ny)
{
    CGridInterpolation g;
    const float dx = 5.0f;
    const float dy = 5.0f;
    g.SetGrid(nx, ny, dx, dy);
    g.m_pm1 = 0.5f;
    g.m_pm2 = 0.5f;
    g.m_alpha = 32.0f;
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::normal_distribution<float> noise(0.0f, 5.0f);
    const float width = nx * dx;
    const float height = ny * dy;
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
        const int count = static_cast<int>(length / (0.5f * dx));
        for (int p = 0; p < count; ++p) {
            const float t = static_cast<float>(p) / static_cast<float>(count - 1);
            const float x = x0 + t * (x1 - x0);
            const float y = y0 + t * (y1 - y0);
            g.m_x.push_back(x);
            g.m_y.push_back(y);
            g.m_value.push_back(1500.0f + 400.0f * std::sin(x / 300.0f) * std::cos(y / 250.0f) + 0.2f * x +
                                noise(rng));
        }
    }
    return g;
}

void Reference(benchmark::State& state)
{
    CGridInterpolation g = MakeLevel(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    g.m_solver = CGridInterpolation::Solver::BandedReference;
    std::vector<float> result;
    for (auto _ : state) {
        g.Interpolate(result);
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["points"] = static_cast<double>(g.m_x.size());
}

// One level as the first level of a model: the analysis is part of the time.
void Shipped(benchmark::State& state)
{
    CGridInterpolation g = MakeLevel(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<float> result;
    for (auto _ : state) {
        CSparseNormalSolver solver;
        g.m_sparseSolver = &solver;
        g.Interpolate(result);
        benchmark::DoNotOptimize(result.data());
    }
}

// Every further level of the same model: the analysis is reused.
void ShippedReusingAnalysis(benchmark::State& state)
{
    CGridInterpolation g = MakeLevel(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    CSparseNormalSolver solver;
    g.m_sparseSolver = &solver;
    std::vector<float> result;
    g.Interpolate(result);
    for (auto _ : state) {
        g.Interpolate(result);
        benchmark::DoNotOptimize(result.data());
    }
}

// A candidate: the sparse Cholesky factorisation alone (AMD ordering), analysis reused.
void CandidateFactorisation(benchmark::State& state)
{
    CGridInterpolation g = MakeLevel(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    CSparseNormalSolver solver;
    solver.SetFactoriseAlways(true);
    g.m_sparseSolver = &solver;
    std::vector<float> result;
    g.Interpolate(result);
    for (auto _ : state) {
        g.Interpolate(result);
        benchmark::DoNotOptimize(result.data());
    }
}

// A candidate: conjugate gradients with an incomplete-Cholesky preconditioner, to the
// tolerance that brings it within 1e-3 of the direct solution.
void CandidateConjugateGradient(benchmark::State& state)
{
    CGridInterpolation g = MakeLevel(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    g.AssembleNormalEquations();
    const CGridNormalEquations& eq = g.m_equations;
    const int n = static_cast<int>(eq.VariableCount());
    std::vector<Eigen::Triplet<double>> triplets;
    for (int r = 0; r < n; ++r)
        for (int slot = 0; slot < eq.OffsetCount(); ++slot) {
            const int s = r + static_cast<int>(eq.Offset(slot));
            if (s < n)
                triplets.emplace_back(r, s, eq.Element(r, slot));
        }
    Eigen::SparseMatrix<double> a(n, n);
    a.setFromTriplets(triplets.begin(), triplets.end());
    Eigen::VectorXd b(n);
    for (int r = 0; r < n; ++r)
        b[r] = eq.Rhs()[static_cast<size_t>(r)];
    int iterations = 0;
    for (auto _ : state) {
        Eigen::ConjugateGradient<Eigen::SparseMatrix<double>, Eigen::Upper, Eigen::IncompleteCholesky<double>>
            cg;
        cg.setTolerance(1e-7);
        cg.setMaxIterations(20000);
        cg.compute(a);
        Eigen::VectorXd x = cg.solve(b);
        iterations = static_cast<int>(cg.iterations());
        benchmark::DoNotOptimize(x.data());
    }
    state.counters["iterations"] = iterations;
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (const GridSize& s : kSizes)
        b->Args({s.nx, s.ny});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(Reference)->Apply(Sizes)->Iterations(1);
BENCHMARK(Shipped)->Apply(Sizes);
BENCHMARK(ShippedReusingAnalysis)->Apply(Sizes);
BENCHMARK(CandidateFactorisation)->Apply(Sizes)->Iterations(1);
BENCHMARK(CandidateConjugateGradient)->Apply(Sizes)->Iterations(1);

// Keeps each run's time per iteration, by name.
class CCollectingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.iterations > 0)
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

// Largest difference of the shipped result to the reference (against = false) or to the sparse
// factorisation in double precision (against = true), relative to the largest value.
double LargestRelativeDifference(int nx, int ny, bool againstFactorisation)
{
    CGridInterpolation reference = MakeLevel(nx, ny);
    CSparseNormalSolver direct;
    direct.SetFactoriseAlways(true);
    if (againstFactorisation)
        reference.m_sparseSolver = &direct;
    else
        reference.m_solver = CGridInterpolation::Solver::BandedReference;
    std::vector<float> a;
    reference.Interpolate(a);
    CGridInterpolation shipped = MakeLevel(nx, ny);
    std::vector<float> b;
    shipped.Interpolate(b);
    if (reference.m_status != 0 || shipped.m_status != 0 || a.size() != b.size())
        return -1.0;
    double scale = 0.0;
    double diff = 0.0;
    for (size_t k = 0; k < a.size(); ++k) {
        scale = std::max(scale, std::fabs(static_cast<double>(a[k])));
        diff = std::max(diff, std::fabs(static_cast<double>(a[k]) - b[k]));
    }
    return diff / scale;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    CCollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const GridSize& s : kSizes) {
        std::string args = "/";
        args += std::to_string(s.nx);
        args += '/';
        args += std::to_string(s.ny);
        const double reference = reporter.Seconds("Reference" + args + "/iterations:1");
        const double shipped = reporter.Seconds("Shipped" + args);
        const double reusing = reporter.Seconds("ShippedReusingAnalysis" + args);
        if (reference > 0.0 && shipped > 0.0 && reusing > 0.0)
            std::printf("%d x %d: reference / shipped = %.1f (first level), %.1f (further levels); largest "
                        "difference of the largest value %.2e to the reference, %.2e to the factorisation\n",
                        s.nx, s.ny, reference / shipped, reference / reusing,
                        LargestRelativeDifference(s.nx, s.ny, false),
                        LargestRelativeDifference(s.nx, s.ny, true));
    }
    benchmark::Shutdown();
    return 0;
}
