#include "model/gridding/GridMultigrid.h"

#include "model/gridding/GridInterpolation.h"
#include "model/gridding/SparseNormalSolver.h"
#include "platform/WorkerTeam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{

constexpr float kCell = 5.0f;

// A gridder on an nx x ny grid of kCell cells with the given weights, no points yet.
CGridInterpolation WeightedGrid(int nx, int ny, float pm1, float pm2, float alpha)
{
    CGridInterpolation g;
    g.SetGrid(nx, ny, kCell, kCell);
    g.m_pm1 = pm1;
    g.m_pm2 = pm2;
    g.m_alpha = alpha;
    return g;
}

// A point at (x, y) of a smooth field with the given noise.
void AddFieldPoint(CGridInterpolation& g, float x, float y, float noise)
{
    g.m_x.push_back(x);
    g.m_y.push_back(y);
    g.m_value.push_back(1500.0f + 400.0f * std::sin(x / 300.0f) * std::cos(y / 250.0f) + 0.2f * x + noise);
}

// A level as depth sampling of sections gives it: straight survey lines across the area,
// alternately along x and y and slightly oblique, a point every half cell, values of a smooth
// field with a little noise.
CGridInterpolation SurveyLevel(int nx, int ny, float pm1, float pm2, float alpha)
{
    CGridInterpolation g = WeightedGrid(nx, ny, pm1, pm2, alpha);
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::normal_distribution<float> noise(0.0f, 5.0f);
    const float width = nx * kCell;
    const float height = ny * kCell;
    for (int line = 0; line < 12; ++line) {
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
        const int count = static_cast<int>(std::hypot(x1 - x0, y1 - y0) / (0.5f * kCell));
        for (int p = 0; p < count; ++p) {
            const float t = static_cast<float>(p) / static_cast<float>(count - 1);
            AddFieldPoint(g, x0 + t * (x1 - x0), y0 + t * (y1 - y0), noise(rng));
        }
    }
    g.AssembleNormalEquations();
    return g;
}

// Points at random over the whole area, values of the same smooth field: a few per cell make
// data on nearly every node, as a dense survey gives them.
CGridInterpolation ScatteredLevel(int nx, int ny, int count, float pm1, float pm2, float alpha)
{
    CGridInterpolation g = WeightedGrid(nx, ny, pm1, pm2, alpha);
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::normal_distribution<float> noise(0.0f, 5.0f);
    for (int p = 0; p < count; ++p) {
        const float x = unit(rng) * nx * kCell;
        const float y = unit(rng) * ny * kCell;
        AddFieldPoint(g, x, y, noise(rng));
    }
    g.AssembleNormalEquations();
    return g;
}

// count points on `lines` straight survey lines across the whole area, alternately along x and
// y and slightly oblique, shared out by length and evenly spaced along each line: with many
// points that is several to a cell along the lines, with wide gaps between them.
CGridInterpolation LinesLevel(int nx, int ny, int lines, int count, float pm1, float pm2, float alpha)
{
    CGridInterpolation g = WeightedGrid(nx, ny, pm1, pm2, alpha);
    std::mt19937 rng(1234 + static_cast<unsigned>(lines));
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
        Line l{};
        if (line % 2 == 0) {
            l.x0 = 0.02f * width;
            l.x1 = 0.98f * width;
            l.y0 = (0.05f + 0.9f * unit(rng)) * height;
            l.y1 = std::clamp(l.y0 + (unit(rng) - 0.5f) * 0.3f * height, 0.0f, height);
        } else {
            l.y0 = 0.02f * height;
            l.y1 = 0.98f * height;
            l.x0 = (0.05f + 0.9f * unit(rng)) * width;
            l.x1 = std::clamp(l.x0 + (unit(rng) - 0.5f) * 0.3f * width, 0.0f, width);
        }
        l.length = std::hypot(l.x1 - l.x0, l.y1 - l.y0);
        total += l.length;
        all.push_back(l);
    }
    int made = 0;
    for (int line = 0; line < lines; ++line) {
        const Line& l = all[static_cast<size_t>(line)];
        const int share =
            line + 1 == lines ? count - made : static_cast<int>(std::lround(count * l.length / total));
        made += share;
        for (int p = 0; p < share; ++p) {
            const float t = share > 1 ? static_cast<float>(p) / static_cast<float>(share - 1) : 0.5f;
            AddFieldPoint(g, l.x0 + t * (l.x1 - l.x0), l.y0 + t * (l.y1 - l.y0), noise(rng));
        }
    }
    g.AssembleNormalEquations();
    return g;
}

double LargestRelativeDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    double scale = 0.0;
    double diff = 0.0;
    for (size_t k = 0; k < a.size(); ++k) {
        scale = std::max(scale, std::fabs(static_cast<double>(b[k])));
        diff = std::max(diff, std::fabs(static_cast<double>(a[k]) - b[k]));
    }
    return diff / scale;
}

// The bounds are what the solver takes plus a small margin: a weaker cycle (no coarse-grid
// correction, a poorer smoother or transfer) takes more steps well before it takes wrong
// results. They hold at every data weight: weak data, the default weights, data
// weighing 1e3 to 1e7 times the penalties, and small penalties.
TEST(GridMultigrid, IterationsStayWithinTheirBoundAtEveryGridSizeAndWeight)
{
    const struct {
        int nx, ny;
        float pm, alpha;
        int bound;
    } cases[] = {
        {40, 30, 0.5f, 32.0f, 19},      {100, 80, 0.5f, 32.0f, 21},   {200, 160, 0.5f, 32.0f, 22},
        {300, 120, 0.5f, 32.0f, 23},    {90, 260, 0.5f, 32.0f, 23},   {200, 160, 0.5f, 2.0f, 16},
        {200, 160, 0.5f, 500.0f, 19},   {200, 160, 0.5f, 5e4f, 16},   {200, 160, 0.5f, 5e6f, 14},
        {200, 160, 0.01f, 1000.0f, 16}, {200, 160, 1e-4f, 32.0f, 16}, {60, 50, 0.5f, 5e6f, 13},
    };
    for (const auto& c : cases) {
        const CGridInterpolation g = SurveyLevel(c.nx, c.ny, c.pm, c.pm, c.alpha);
        CGridMultigrid multigrid;
        std::vector<float> x;
        ASSERT_EQ(multigrid.Solve(g.m_equations, x), CGridMultigrid::Outcome::Solved)
            << c.nx << "x" << c.ny << " pm " << c.pm << " alpha " << c.alpha;
        EXPECT_LE(multigrid.LastIterations(), c.bound)
            << c.nx << "x" << c.ny << " pm " << c.pm << " alpha " << c.alpha;
    }
}

// The iteration, not the factorisation behind it, reaches the minimiser at every weight the
// settings take; the farther the data outweigh the penalties, the less of the right-hand side
// is left to settle the nodes away from the data, so the tolerance is looser there.
TEST(GridMultigrid, AgreesWithADoublePrecisionFactorisationAtEveryWeight)
{
    const struct {
        int nx, ny;
        float pm1, pm2, alpha;
        double tolerance;
    } cases[] = {
        {48, 40, 0.5f, 0.5f, 32.0f, 1e-6},     // the default weights
        {48, 40, 0.5f, 0.5f, 500.0f, 1e-5},    // alpha / penalty 1e3
        {48, 40, 0.5f, 0.5f, 5e4f, 1e-4},      // 1e5
        {48, 40, 0.5f, 0.5f, 5e6f, 1e-4},      // 1e7
        {48, 40, 0.01f, 0.01f, 1000.0f, 1e-4}, // small penalties
        {48, 40, 1e-4f, 1e-4f, 32.0f, 1e-4},   //
        {60, 33, 0.0f, 0.5f, 5e4f, 1e-4},      // one penalty alone
        {33, 60, 0.5f, 0.0f, 5e4f, 1e-4},      //
        {20, 17, 0.5f, 0.5f, 5e6f, 1e-4},      // one level: the coarsest solve alone
    };
    for (const auto& c : cases) {
        CGridInterpolation g = SurveyLevel(c.nx, c.ny, c.pm1, c.pm2, c.alpha);
        CSparseNormalSolver iterative;
        CSparseNormalSolver direct;
        direct.SetFactoriseAlways(true);
        std::vector<float> a;
        std::vector<float> b;
        ASSERT_EQ(iterative.Solve(g.m_equations, a), 0);
        EXPECT_FALSE(iterative.LastSolveFactorised()) << c.nx << "x" << c.ny << " alpha " << c.alpha;
        ASSERT_EQ(direct.Solve(g.m_equations, b), 0);
        EXPECT_LE(LargestRelativeDifference(a, b), c.tolerance)
            << c.nx << "x" << c.ny << " pm " << c.pm1 << "," << c.pm2 << " alpha " << c.alpha;
    }
}

// Every depth level of a model is gridded on one grid with one solver that keeps its set-up:
// what it keeps must not change a level's result beyond the solver's own accuracy. The levels
// lose points (some lines end early, as sections do at depth), so the data nodes shrink, and
// the last one has them all again.
TEST(GridMultigrid, ALevelSeriesGivesTheValuesOfFreshSolves)
{
    for (float alpha : {2.0f, 32.0f, 5e4f}) {
        CSparseNormalSolver kept;
        for (int level : {0, 1, 2, 3, 0}) {
            CGridInterpolation g = SurveyLevel(70, 52, 0.5f, 0.5f, alpha);
            // Drop points from level to level, in x from the far side.
            const float limit = 350.0f - 60.0f * static_cast<float>(level);
            for (size_t p = g.m_x.size(); p-- > 0;)
                if (g.m_x[p] > limit && p % 3 != 0) {
                    g.m_x.erase(g.m_x.begin() + static_cast<std::ptrdiff_t>(p));
                    g.m_y.erase(g.m_y.begin() + static_cast<std::ptrdiff_t>(p));
                    g.m_value.erase(g.m_value.begin() + static_cast<std::ptrdiff_t>(p));
                }
            for (float& v : g.m_value)
                v += 100.0f * static_cast<float>(level);
            g.AssembleNormalEquations();
            std::vector<float> series;
            std::vector<float> fresh;
            ASSERT_EQ(kept.Solve(g.m_equations, series), 0);
            CSparseNormalSolver once;
            ASSERT_EQ(once.Solve(g.m_equations, fresh), 0);
            ASSERT_EQ(series.size(), fresh.size());
            EXPECT_LE(LargestRelativeDifference(series, fresh), 1e-5)
                << "alpha " << alpha << " level " << level;
        }
        EXPECT_EQ(kept.SetupCount(), 1) << "alpha " << alpha;
    }
}

// The second differences alone (pm1 = 0) and data on most nodes are the cases the plain V-cycle
// with the data block handled slowly; the iteration must still reach the minimiser there, to the
// gridder's tolerance (1e-5 of the largest value), and within step counts that the cycle without
// its second coarse visit would exceed on the scattered points at pm1 = 0.
TEST(GridMultigrid, WithoutFirstDifferencesOrWithDenseDataAgreesWithTheFactorisation)
{
    const struct {
        const char* what;
        int nx, ny;
        int points; // 0: survey lines
        float pm1, pm2, alpha;
        int bound;
    } cases[] = {
        {"lines, pm1 = 0", 100, 80, 0, 0.0f, 0.5f, 32.0f, 50},
        {"lines, pm1 = 0, strong data", 100, 80, 0, 0.0f, 0.5f, 500.0f, 46},
        {"sparse points, pm1 = 0", 200, 160, 1000, 0.0f, 0.5f, 32.0f, 26},
        {"pm1 small beside pm2", 200, 160, 1000, 0.004f, 0.5f, 32.0f, 26},
        {"dense points, pm1 = 0", 200, 160, 50000, 0.0f, 0.5f, 32.0f, 14},
        {"dense points, default weights", 200, 160, 50000, 0.5f, 0.5f, 32.0f, 14},
        {"dense points, strong data on the coarse grids", 120, 100, 20000, 0.5f, 0.5f, 500.0f, 32},
        {"dense points, data near the switch", 120, 100, 20000, 0.5f, 0.5f, 1500.0f, 60},
        {"dense points, data far above the penalties in their block", 120, 100, 20000, 0.5f, 0.5f, 5e5f, 8},
    };
    for (const auto& c : cases) {
        CGridInterpolation g = c.points == 0 ? SurveyLevel(c.nx, c.ny, c.pm1, c.pm2, c.alpha)
                                             : ScatteredLevel(c.nx, c.ny, c.points, c.pm1, c.pm2, c.alpha);
        CGridMultigrid multigrid;
        std::vector<float> a;
        ASSERT_EQ(multigrid.Solve(g.m_equations, a), CGridMultigrid::Outcome::Solved) << c.what;
        EXPECT_LE(multigrid.LastIterations(), c.bound) << c.what;
        CSparseNormalSolver direct;
        direct.SetFactoriseAlways(true);
        std::vector<float> b;
        ASSERT_EQ(direct.Solve(g.m_equations, b), 0) << c.what;
        EXPECT_LE(LargestRelativeDifference(a, b), 1e-5) << c.what;
    }
}

// With the second differences alone, data many to a cell on a few lines outweigh them on their
// nodes while the wide gaps between the lines are held by the second differences only: a
// residual small beside the right-hand side still leaves errors of several 1e-5 of the largest
// value in the gaps. The result must stay within the gridder's 1e-5 of the factorisation's,
// from a few points to many on few lines and on many.
TEST(GridMultigrid, SurveyLinesWithoutFirstDifferencesAgreeWithTheFactorisation)
{
    const struct {
        int nx, ny, lines, points;
    } cases[] = {{200, 160, 8, 40000}, {200, 160, 12, 1000}, {200, 160, 125, 50000}, {150, 120, 12, 40000}};
    for (const auto& c : cases) {
        CGridInterpolation g = LinesLevel(c.nx, c.ny, c.lines, c.points, 0.0f, 0.5f, 32.0f);
        CSparseNormalSolver iterative;
        std::vector<float> a;
        ASSERT_EQ(iterative.Solve(g.m_equations, a), 0) << c.lines << " lines " << c.points;
        EXPECT_FALSE(iterative.LastSolveFactorised()) << c.lines << " lines " << c.points;
        CSparseNormalSolver direct;
        direct.SetFactoriseAlways(true);
        std::vector<float> b;
        ASSERT_EQ(direct.Solve(g.m_equations, b), 0) << c.lines << " lines " << c.points;
        EXPECT_LE(LargestRelativeDifference(a, b), 1e-5) << c.lines << " lines " << c.points;
    }
}

// A grid whose iteration fails (here the matrix is indefinite: a negative second-difference
// weight) is handed to the factorisation at once on its further levels, and tried again when
// the weights change.
TEST(GridMultigrid, AFailureIsRememberedForTheFurtherLevelsOfTheGrid)
{
    CGridInterpolation g = SurveyLevel(40, 30, 0.5f, -0.07f, 500.0f);
    CGridMultigrid multigrid;
    std::vector<float> x;
    ASSERT_EQ(multigrid.Solve(g.m_equations, x), CGridMultigrid::Outcome::NotConverged);
    EXPECT_GT(multigrid.LastIterations(), 0);
    g.m_value[0] += 10.0f;
    g.AssembleNormalEquations();
    ASSERT_EQ(multigrid.Solve(g.m_equations, x), CGridMultigrid::Outcome::NotConverged);
    EXPECT_EQ(multigrid.LastIterations(), 0);

    g.m_alpha = 400.0f;
    g.AssembleNormalEquations();
    multigrid.Solve(g.m_equations, x);
    EXPECT_GT(multigrid.LastIterations(), 0);
}

// A level's solve shared with a team gives the solving thread's solution to the bit, and in as
// many steps, whatever the team's size: in the data-dominated cycle with its data block, in the
// plain cycle with the data on the coarse grids, and in the cycle that visits each coarse grid
// twice. The grid is large enough for the team to sweep its finest level.
TEST(GridMultigrid, ATeamOfAnySizeGivesTheSolvingThreadsSolutionToTheBit)
{
    const struct {
        const char* what;
        float pm1, alpha;
    } cases[] = {
        {"data above the penalties", 0.5f, 32.0f},
        {"weak data", 0.5f, 2.0f},
        {"second differences alone, weak data", 0.0f, 2.0f},
    };
    for (const auto& c : cases) {
        const CGridInterpolation g = SurveyLevel(192, 180, c.pm1, 0.5f, c.alpha);
        const size_t n = static_cast<size_t>(g.m_equations.VariableCount());
        CGridMultigrid alone;
        std::vector<float> x;
        ASSERT_EQ(alone.Solve(g.m_equations, x), CGridMultigrid::Outcome::Solved) << c.what;
        const std::vector<double> exact(alone.LastSolution(), alone.LastSolution() + n);
        for (const unsigned size : {2u, 7u}) {
            CWorkerTeam team(size);
            CGridMultigrid shared;
            shared.SetWorkerTeam(&team);
            std::vector<float> y;
            ASSERT_EQ(shared.Solve(g.m_equations, y), CGridMultigrid::Outcome::Solved) << c.what;
            EXPECT_EQ(shared.LastIterations(), alone.LastIterations()) << c.what << ", team " << size;
            ASSERT_EQ(y.size(), x.size());
            EXPECT_EQ(std::memcmp(y.data(), x.data(), x.size() * sizeof(float)), 0)
                << c.what << ", team " << size;
            EXPECT_EQ(std::memcmp(shared.LastSolution(), exact.data(), n * sizeof(double)), 0)
                << c.what << ", team " << size;
        }
    }
}

} // namespace
