/*
 * Checks gridding of scattered points by least squares, from the normal equations to the finished
 * surface. The expected matrix is built slowly in long double from the penalties and data terms
 * themselves, and dense or band solvers here turn it into the surface that minimises their
 * weighted sum. Tests set up a grid, add points, then either assemble the equations and inspect
 * them or interpolate with the sparse solver, the banded reference or both. Others cover refusals,
 * which give status -2 and keep the caller's result, reuse of the solver's set-up, and the split
 * into regional and residual parts.
 */
#include "model/gridding/GridInterpolation.h"

#include "model/gridding/SparseNormalSolver.h"
#include "support/StdoutTraceOn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using Solver = CGridInterpolation::Solver;
// Tests that loop over this hold both solvers to the same answers and the same failures.
constexpr Solver kBothSolvers[] = {Solver::Sparse, Solver::BandedReference};

const char* Name(Solver s)
{
    return s == Solver::Sparse ? "sparse" : "banded";
}

CGridInterpolation MakeGrid(int nx, int ny, float dx, float dy, float pm1, float pm2, float alpha)
{
    // SetGrid also places the node centres, at (i + 0.5) dx and (j + 0.5) dy. With dx = 2 they lie
    // at 1, 3, 5 and so on, and the area covered begins at 0.
    CGridInterpolation g;
    g.SetGrid(nx, ny, dx, dy);
    g.m_pm1 = pm1;
    g.m_pm2 = pm2;
    g.m_alpha = alpha;
    return g;
}

void AddPoint(CGridInterpolation& g, float x, float y, float value)
{
    // The three lists run in parallel and must stay equally long, or Interpolate refuses the grid.
    g.m_x.push_back(x);
    g.m_y.push_back(y);
    g.m_value.push_back(value);
}

// ---- The normal equations against a dense matrix built from the stated observations.

// In long double: weights far apart (1e15 and 32) lose the smaller one's share of an element in
// double precision.
struct Dense {
    int n;
    // The full n x n matrix, row by row, with both halves filled. b is the right-hand side.
    std::vector<long double> a;
    std::vector<long double> b;
    // Adds one term w * (sum of c v - f)^2 to the normal equations: w * cp * cq to each element
    // and w * cp * f to the right-hand side. With w = 0.5 and the row 1, -1 this puts 0.5 on two
    // diagonal elements and -0.5 on the two that couple them, and nothing in b when f is 0.
    void Observe(long double w, const std::vector<std::pair<int, long double>>& row, long double f)
    {
        for (const auto& [p, cp] : row) {
            for (const auto& [q, cq] : row)
                a[static_cast<size_t>(p * n + q)] += w * cp * cq;
            b[static_cast<size_t>(p)] += w * cp * f;
        }
    }
};

Dense BruteForce(const CGridInterpolation& g)
{
    const int nx = g.m_nx;
    const int ny = g.m_ny;
    Dense d{nx * ny, std::vector<long double>(static_cast<size_t>(nx * ny * nx * ny), 0.0L),
            std::vector<long double>(static_cast<size_t>(nx * ny), 0.0L)};
    // Nodes are numbered with j running fastest, so a neighbour in y is 1 away and a neighbour in
    // x is ny away. The results of Interpolate are laid out the same way.
    auto v = [ny](int i, int j) { return i * ny + j; };
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            // First differences to the next node in each direction. A pair is entered once, from
            // its lower node, and skipped where the neighbour would lie outside the grid.
            if (g.m_pm1 != 0 && i + 1 < nx)
                d.Observe(g.m_pm1, {{v(i, j), 1}, {v(i + 1, j), -1}}, 0);
            if (g.m_pm1 != 0 && j + 1 < ny)
                d.Observe(g.m_pm1, {{v(i, j), 1}, {v(i, j + 1), -1}}, 0);
            // Second differences are centred on the node, so the border nodes have none across the
            // border. A grid two nodes wide gets none in that direction.
            if (g.m_pm2 != 0 && i >= 1 && i + 1 < nx)
                d.Observe(g.m_pm2, {{v(i - 1, j), 1}, {v(i, j), -2}, {v(i + 1, j), 1}}, 0);
            if (g.m_pm2 != 0 && j >= 1 && j + 1 < ny)
                d.Observe(g.m_pm2, {{v(i, j - 1), 1}, {v(i, j), -2}, {v(i, j + 1), 1}}, 0);
            // The mixed difference over the four corners of a cell counts twice, as in the bending
            // energy of a thin plate, where the square of the mixed derivative appears with a
            // factor of 2.
            if (g.m_pm2 != 0 && i + 1 < nx && j + 1 < ny)
                d.Observe(2 * g.m_pm2,
                          {{v(i, j), 1}, {v(i, j + 1), -1}, {v(i + 1, j), -1}, {v(i + 1, j + 1), 1}}, 0);
        }
    for (size_t p = 0; p < g.m_x.size(); ++p) {
        const double x = g.m_x[p];
        const double y = g.m_y[p];
        // Points further than half a cell outside the outer centres take no part. With centres at
        // (i + 0.5) dx, the area accepted in x runs from 0 to nx * dx.
        if (x < g.m_firstCentreX - g.m_dx / 2 || x > g.m_lastCentreX + g.m_dx / 2 ||
            y < g.m_firstCentreY - g.m_dy / 2 || y > g.m_lastCentreY + g.m_dy / 2)
            continue;
        // The 1e-6 keeps a point that lies on a centre in the cell starting there even when the
        // division rounds down. The limit nx - 2 leaves room for the node i + 1, so a point on the
        // last centre belongs to the cell before it.
        const int i =
            std::clamp(static_cast<int>(std::floor((x - g.m_firstCentreX) / g.m_dx + 1e-6)), 0, nx - 2);
        const int j =
            std::clamp(static_cast<int>(std::floor((y - g.m_firstCentreY) / g.m_dy + 1e-6)), 0, ny - 2);
        // The place within the cell, normally 0 to 1. In the half-cell margin it reaches -0.5 or
        // 1.5 and the weights extrapolate; the four still add up to 1.
        const double J = (x - g.m_centreX[static_cast<size_t>(i)]) / g.m_dx;
        const double K = (y - g.m_centreY[static_cast<size_t>(j)]) / g.m_dy;
        d.Observe(g.m_alpha,
                  {{v(i, j), (1 - J) * (1 - K)},
                   {v(i, j + 1), (1 - J) * K},
                   {v(i + 1, j), J * (1 - K)},
                   {v(i + 1, j + 1), J * K}},
                  g.m_value[p]);
    }
    return d;
}

TEST(AssembleNormalEquations, MatchesTheObservationsTermByTerm)
{
    // The first rows switch on one kind of term at a time, so a failure points to it. The later
    // ones combine them, also on grids two nodes wide where some differences do not fit.
    const struct {
        int nx, ny;
        float pm1, pm2, alpha;
        bool points;
    } cases[] = {
        {3, 3, 0.7f, 0, 0, false},    {4, 3, 0.7f, 0, 0, false},    {3, 3, 0, 0.3f, 0, false},
        {4, 3, 0, 0.3f, 0, false},    {3, 3, 0, 0, 5.0f, true},     {4, 3, 0, 0, 5.0f, true},
        {4, 3, 0.5f, 0.5f, 32, true}, {3, 5, 0.5f, 0.25f, 8, true}, {2, 2, 0.5f, 0.5f, 32, true},
        {2, 6, 0.5f, 0.5f, 32, true}, {6, 2, 0.5f, 0.5f, 32, true}, {5, 4, 1.0f, 2.0f, 3, true},
    };
    for (const auto& c : cases) {
        CGridInterpolation g = MakeGrid(c.nx, c.ny, 2.0f, 3.0f, c.pm1, c.pm2, c.alpha);
        if (c.points) {
            std::mt19937 rng(static_cast<unsigned>(c.nx * 10 + c.ny));
            // The ranges go half a cell beyond the accepted area on both sides, so some points may
            // have to be ignored.
            std::uniform_real_distribution<float> ux(-1.0f, c.nx * 2.0f + 1.0f);
            std::uniform_real_distribution<float> uy(-1.5f, c.ny * 3.0f + 1.5f);
            for (int p = 0; p < 12; ++p)
                AddPoint(g, ux(rng), uy(rng), static_cast<float>(p) - 4.0f);
        }
        g.AssembleNormalEquations();
        const Dense d = BruteForce(g);
        const CGridNormalEquations& eq = g.m_equations;
        const int n = d.n;
        std::vector<double> got(static_cast<size_t>(n * n), 0.0);
        // The equations keep a fixed set of offsets per row: slot k of row r is the element in
        // column r + Offset(k). Slots that would pass the last column must hold 0. The rest is
        // spread out into a full matrix for the comparison.
        for (int r = 0; r < n; ++r)
            for (int slot = 0; slot < eq.OffsetCount(); ++slot) {
                const int64_t s = r + eq.Offset(slot);
                if (s < n)
                    got[static_cast<size_t>(r * n + s)] = eq.Element(r, slot);
                else
                    EXPECT_EQ(eq.Element(r, slot), 0.0f);
            }
        for (int r = 0; r < n; ++r) {
            // Starts at the diagonal, since the matrix is symmetric and one half is stored.
            for (int s = r; s < n; ++s)
                EXPECT_NEAR(got[static_cast<size_t>(r * n + s)], d.a[static_cast<size_t>(r * n + s)], 1e-4)
                    << c.nx << "x" << c.ny << " element " << r << "," << s;
            EXPECT_NEAR(eq.Rhs()[static_cast<size_t>(r)], d.b[static_cast<size_t>(r)], 1e-3)
                << c.nx << "x" << c.ny << " rhs " << r;
        }
    }
}

// ---- Where a point lands.

TEST(NormalEquationsProduct, IsTheDenseMatrixOfTheTermsInDoublePrecision)
{
    // A x and b from the terms against the matrix built from the stated observations, on grids
    // narrower than a stencil and wider, each penalty alone and with data; and with weights so far
    // apart that single precision loses the smaller beside the larger.
    const struct {
        int nx, ny;
        float pm1, pm2, alpha;
    } cases[] = {
        {2, 2, 0.5f, 0.5f, 32.0f}, {3, 7, 0.7f, 0.0f, 5.0f}, {7, 3, 0.0f, 0.3f, 5.0f},
        {6, 9, 0.5f, 0.5f, 32.0f}, {9, 6, 1.0f, 2.0f, 3.0f}, {8, 8, 1e8f, 0.5f, 1.0f},
        {8, 8, 0.0f, 1e-6f, 1e6f},
    };
    for (const auto& c : cases) {
        CGridInterpolation g = MakeGrid(c.nx, c.ny, 2.0f, 3.0f, c.pm1, c.pm2, c.alpha);
        std::mt19937 rng(static_cast<unsigned>(c.nx * 31 + c.ny));
        std::uniform_real_distribution<float> ux(-1.0f, c.nx * 2.0f + 1.0f);
        std::uniform_real_distribution<float> uy(-1.5f, c.ny * 3.0f + 1.5f);
        std::uniform_real_distribution<double> uv(-50.0, 50.0);
        for (int p = 0; p < 15; ++p)
            AddPoint(g, ux(rng), uy(rng), static_cast<float>(uv(rng)));
        g.AssembleNormalEquations();
        const Dense d = BruteForce(g);
        const int n = d.n;
        std::vector<double> x(static_cast<size_t>(n));
        // Values near 1000 that vary by at most 50 make the large parts of each row cancel in the
        // differences, so accuracy lost in the product shows much more than it would around 0.
        for (double& v : x)
            v = 1000.0 + uv(rng);
        std::vector<double> y(static_cast<size_t>(n));
        g.m_equations.Product(x.data(), y.data());
        // Begins at zero because AddRightHandSide adds to what is there.
        std::vector<double> b(static_cast<size_t>(n), 0.0);
        g.m_equations.AddRightHandSide(b.data());
        std::vector<double> r(static_cast<size_t>(n));
        g.m_equations.Residual(x.data(), r.data());
        for (int row = 0; row < n; ++row) {
            long double expected = 0.0L;
            // The sum of the sizes of the products, before they cancel. Rounding errors grow with
            // this and not with the result, which can be close to 0, so the tolerance is taken
            // from it.
            long double scale = 0.0L;
            for (int col = 0; col < n; ++col) {
                expected += d.a[static_cast<size_t>(row * n + col)] * x[static_cast<size_t>(col)];
                scale += std::fabs(d.a[static_cast<size_t>(row * n + col)] * x[static_cast<size_t>(col)]);
            }
            const double tolerance = 1e-13 * static_cast<double>(scale) + 1e-12;
            EXPECT_NEAR(y[static_cast<size_t>(row)], static_cast<double>(expected), tolerance)
                << c.nx << "x" << c.ny << " row " << row;
            EXPECT_NEAR(b[static_cast<size_t>(row)], static_cast<double>(d.b[static_cast<size_t>(row)]),
                        1e-13 * std::fabs(static_cast<double>(d.b[static_cast<size_t>(row)])) + 1e-12)
                << c.nx << "x" << c.ny << " rhs " << row;
            // The residual b - A x carries the errors of the product and of b together, hence the
            // wider tolerance.
            EXPECT_NEAR(
                r[static_cast<size_t>(row)], static_cast<double>(d.b[static_cast<size_t>(row)] - expected),
                2.0 * tolerance + 1e-13 * std::fabs(static_cast<double>(d.b[static_cast<size_t>(row)])))
                << c.nx << "x" << c.ny << " residual " << row;
        }
    }
}

TEST(KeepPenalties, ThePenaltyPartIsTheMatrixBeforeTheData)
{
    // The gridder's penalties, on grids narrower and wider than the border rows they are kept
    // by, with data added after them; and a matrix of other elements on every node.
    const struct {
        int nx, ny;
        float pm1, pm2;
    } grids[] = {
        {2, 2, 0.5f, 0.5f}, {3, 9, 0.5f, 0.0f}, {7, 7, 0.0f, 0.5f}, {9, 6, 0.3f, 1.7f}, {40, 23, 0.5f, 0.5f}};
    for (const auto& c : grids) {
        // A grid without points has nothing but penalties in its matrix. It serves as the expected
        // penalty part for the second grid, which has the same settings and two points.
        CGridInterpolation bare = MakeGrid(c.nx, c.ny, 1.0f, 1.0f, c.pm1, c.pm2, 32.0f);
        bare.AssembleNormalEquations();
        CGridInterpolation g = MakeGrid(c.nx, c.ny, 1.0f, 1.0f, c.pm1, c.pm2, 32.0f);
        AddPoint(g, 0.7f, 0.4f, 5.0f);
        AddPoint(g, 0.5f * static_cast<float>(c.nx), 0.5f * static_cast<float>(c.ny), 9.0f);
        g.AssembleNormalEquations();
        const CGridNormalEquations& eq = g.m_equations;
        ASSERT_TRUE(eq.HasPenalties());
        // The comparison is exact: the penalties kept by the second grid must not have picked up
        // anything from the data added later.
        for (int64_t r = 0; r < eq.VariableCount(); ++r)
            for (int slot = 0; slot < eq.OffsetCount(); ++slot)
                ASSERT_EQ(eq.Penalty(r, slot), bare.m_equations.Element(r, slot))
                    << c.nx << "x" << c.ny << " row " << r << " slot " << slot;
    }
    // Puts a different value on each node's diagonal, 1 + 0.25 r, so 2 at row 4. No two nodes
    // share a value, and keeping one row for several nodes would be noticed. KeepPenalties comes
    // after the elements have been added.
    CGridNormalEquations eq;
    eq.Reset(8, 6);
    for (int64_t r = 0; r < eq.VariableCount(); ++r)
        eq.Add(r, r, 1.0f + 0.25f * static_cast<float>(r));
    eq.KeepPenalties();
    for (int64_t r = 0; r < eq.VariableCount(); ++r)
        ASSERT_EQ(eq.Penalty(r, 0), 1.0f + 0.25f * static_cast<float>(r)) << r;
}

TEST(AddDataTerms, TiesEachPointToItsCellWithBilinearWeights)
{
    // 5 x 4 nodes, dx = 2, dy = 1: centres x = 1, 3, 5, 7, 9 and y = 0.5, 1.5, 2.5, 3.5.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        // The weights in b belong to the nodes (i, j), (i, j + 1), (i + 1, j) and (i + 1, j + 1),
        // in this order. The point (4, 0.75) has (4 - 1) / 2 = 1.5 and (0.75 - 0.5) / 1 = 0.25, so
        // cell (1, 0) with J = 0.5 and K = 0.25, which gives 0.375, 0.125, 0.375, 0.125.
        const char* what;
        float x, y;
        bool used;
        int i, j;
        float b[4];
    } cases[] = {
        {"on a node centre", 3.0f, 1.5f, true, 1, 1, {1, 0, 0, 0}},
        {"on the last centre in x", 9.0f, 1.5f, true, 3, 1, {0, 0, 1, 0}},
        {"on the last centre in y", 3.0f, 3.5f, true, 1, 2, {0, 1, 0, 0}},
        {"inside a cell", 4.0f, 0.75f, true, 1, 0, {0.375f, 0.125f, 0.375f, 0.125f}},
        {"0.4 cells before the first centre", 1.0f - 0.8f, 0.5f, true, 0, 0, {1.4f, 0, -0.4f, 0}},
        {"0.4 cells beyond the last centre", 9.0f + 0.8f, 0.5f, true, 3, 0, {-0.4f, 0, 1.4f, 0}},
        {"on the half-cell margin", 0.0f, 4.0f, true, 0, 2, {-0.75f, 2.25f, 0.25f, -0.75f}},
        {"0.6 cells before the first centre", 1.0f - 1.2f, 0.5f, false, 0, 0, {}},
        {"0.6 cells beyond the last centre in y", 3.0f, 3.5f + 0.6f, false, 0, 0, {}},
        {"NaN x", nan, 1.0f, false, 0, 0, {}},
        {"NaN y", 3.0f, nan, false, 0, 0, {}},
        {"infinite x", inf, 1.0f, false, 0, 0, {}},
        {"minus infinite y", 3.0f, -inf, false, 0, 0, {}},
    };
    for (const auto& c : cases) {
        CGridInterpolation g = MakeGrid(5, 4, 2.0f, 1.0f, 0.5f, 0.5f, 32.0f);
        AddPoint(g, c.x, c.y, 7.0f);
        g.AssembleNormalEquations();
        const auto& obs = g.m_equations.Observations();
        // A point that is outside or not finite leaves no observation at all. The assertion also
        // guards obs[0] below.
        ASSERT_EQ(obs.size(), c.used ? 1u : 0u) << c.what;
        if (!c.used)
            continue;
        EXPECT_EQ(obs[0].i, c.i) << c.what;
        EXPECT_EQ(obs[0].j, c.j) << c.what;
        // An observation carries the data weight alpha unchanged.
        EXPECT_EQ(obs[0].w, 32.0f) << c.what;
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(obs[0].b[k], c.b[k], 1e-5) << c.what << " weight " << k;
    }
}

// ---- Surfaces the method must reproduce exactly.

double MaxAbs(const std::vector<float>& v)
{
    // The largest size in a surface, used to turn a difference into a relative one; an empty
    // vector gives 0.
    double m = 0;
    for (float x : v)
        m = std::max(m, std::fabs(static_cast<double>(x)));
    return m;
}

// A constant has no differences of any kind, and a plane has no second or mixed ones. When such a
// surface also passes through the points, all terms of the sum are 0, so no other can do better.
// The plane needs pm1 = 0, because first differences would pull its slope down.
TEST(Interpolate, ReproducesSurfacesWithoutPenalty)
{
    struct Case {
        const char* what;
        float pm1, pm2;
        // Each point is x, y and value. The three points of the plane must not lie on one line, or
        // its tilt about that line would be open.
        std::vector<std::array<float, 3>> points;
        double (*surface)(double x, double y);
    };
    const Case cases[] = {
        {"one point gives its value everywhere",
         0.5f,
         0.5f,
         {{13.0f, 7.0f, 42.0f}},
         [](double, double) { return 42.0; }},
        {"one point, first differences only",
         0.5f,
         0.0f,
         {{2.0f, 19.0f, -3.5f}},
         [](double, double) { return -3.5; }},
        {"three points with pm1 = 0 give their plane",
         0.0f,
         0.5f,
         {{3.0f, 4.0f, 1.0f + 0.5f * 3 - 0.25f * 4},
          {17.0f, 6.0f, 1.0f + 0.5f * 17 - 0.25f * 6},
          {8.0f, 21.0f, 1.0f + 0.5f * 8 - 0.25f * 21}},
         [](double x, double y) { return 1.0 + 0.5 * x - 0.25 * y; }},
    };
    for (const Case& c : cases)
        for (Solver solver : kBothSolvers) {
            // The centres lie at odd coordinates, from 1 to 19 in x and to 23 in y, so the data
            // sit at or between nodes and nodes beyond them have to be extrapolated.
            CGridInterpolation g = MakeGrid(10, 12, 2.0f, 2.0f, c.pm1, c.pm2, 32.0f);
            for (const auto& p : c.points)
                AddPoint(g, p[0], p[1], p[2]);
            g.m_solver = solver;
            std::vector<float> result;
            g.Interpolate(result);
            ASSERT_EQ(g.m_status, 0) << c.what << " " << Name(solver);
            ASSERT_EQ(result.size(), 120u);
            for (int i = 0; i < 10; ++i)
                for (int j = 0; j < 12; ++j)
                    EXPECT_NEAR(result[static_cast<size_t>(i * 12 + j)],
                                c.surface(g.m_centreX[i], g.m_centreY[j]), 2e-3)
                        << c.what << " " << Name(solver) << " node " << i << "," << j;
        }
}

TEST(Interpolate, FitsTheDataWithoutTheSecondDifferences)
{
    // pm2 = 0: first differences and data terms alone still give a surface through dense data.
    CGridInterpolation g = MakeGrid(8, 6, 1.0f, 1.0f, 0.01f, 0.0f, 100.0f);
    // One point on each centre with the value i + 2j. The data outweigh the penalty by 100 to
    // 0.01, so the surface may be flattened by less than the 0.01 allowed.
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 6; ++j)
            AddPoint(g, g.m_centreX[i], g.m_centreY[j], static_cast<float>(i + 2 * j));
    for (Solver solver : kBothSolvers) {
        g.m_solver = solver;
        std::vector<float> result;
        g.Interpolate(result);
        ASSERT_EQ(g.m_status, 0) << Name(solver);
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 6; ++j)
                EXPECT_NEAR(result[static_cast<size_t>(i * 6 + j)], i + 2 * j, 0.01) << Name(solver);
    }
}

TEST(Interpolate, NoUsablePointGivesZerosOrFails)
{
    // The penalties alone leave the level undetermined: whichever way rounding decides, a
    // success gives 0 everywhere and a failure leaves the result as it was.
    for (Solver solver : kBothSolvers) {
        CGridInterpolation g = MakeGrid(6, 5, 1.0f, 1.0f, 0.5f, 0.5f, 32.0f);
        AddPoint(g, -50.0f, 2.0f, 10.0f); // outside
        g.m_solver = solver;
        // The 9 marks a result that has not been touched. A success must replace all of it, and a
        // failure none of it.
        std::vector<float> result(30, 9.0f);
        // The output is caught and dropped, since either outcome is allowed and a failure may
        // print its message.
        testing::internal::CaptureStdout();
        g.Interpolate(result);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(g.m_status == 0 || g.m_status == -2) << Name(solver);
        for (float v : result)
            EXPECT_EQ(v, g.m_status == 0 ? 0.0f : 9.0f) << Name(solver);
    }
}

// ---- Failures.

TEST(Interpolate, SingularEquationsFailWithTheMessageAndLeaveTheResult)
{
    // Kept alive for the whole test, because the text that Interpolate prints is compared below.
    const StdoutTraceOn trace;
    // No penalties and one point: only its cell's four nodes are tied at all.
    for (Solver solver : kBothSolvers) {
        CGridInterpolation g = MakeGrid(5, 5, 1.0f, 1.0f, 0.0f, 0.0f, 32.0f);
        // The centres are at 0.5, 1.5 and so on, so the point lies in cell (1, 2) and ties the
        // nodes (1, 2), (1, 3), (2, 2) and (2, 3) by a single equation. The other 21 nodes have
        // empty rows.
        AddPoint(g, 2.2f, 2.7f, 5.0f);
        g.m_solver = solver;
        std::vector<float> result(25, 3.0f);
        testing::internal::CaptureStdout();
        g.Interpolate(result);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Can not solve \n") << Name(solver);
        EXPECT_EQ(g.m_status, -2) << Name(solver);
        EXPECT_EQ(result, std::vector<float>(25, 3.0f)) << Name(solver);
    }
}

TEST(Interpolate, RefusesGridsWithFewerThanTwoNodesInADirection)
{
    const StdoutTraceOn trace;
    // A point is tied to a cell between two nodes in each direction, so one node is not enough.
    // Zero and negative counts have to be turned away by the same check, before any storage is
    // sized from them.
    const struct {
        int nx, ny;
    } cases[] = {{1, 5}, {5, 1}, {1, 1}, {0, 4}, {4, 0}, {-3, 4}};
    for (const auto& c : cases)
        for (Solver solver : kBothSolvers) {
            CGridInterpolation g = MakeGrid(c.nx, c.ny, 1.0f, 1.0f, 0.5f, 0.5f, 32.0f);
            AddPoint(g, 0.5f, 0.5f, 5.0f);
            AddPoint(g, 0.9f, 2.5f, 6.0f);
            g.m_solver = solver;
            // Its length fits none of these grids, so a refusal must also leave the size alone.
            std::vector<float> result(4, 1.0f);
            testing::internal::CaptureStdout();
            g.Interpolate(result);
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "Can not solve \n");
            EXPECT_EQ(g.m_status, -2) << c.nx << "x" << c.ny;
            EXPECT_EQ(result, std::vector<float>(4, 1.0f));
        }
}

TEST(Interpolate, RefusesFieldsThatDoNotFitTogether)
{
    CGridInterpolation g = MakeGrid(4, 4, 1.0f, 1.0f, 0.5f, 0.5f, 32.0f);
    AddPoint(g, 1.0f, 1.0f, 1.0f);
    g.m_value.pop_back(); // a value short
    std::vector<float> result;
    testing::internal::CaptureStdout();
    g.Interpolate(result);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(g.m_status, -2);

    // The point's place in the grid is found by dividing by the spacing, so a spacing of 0 cannot
    // be used. Both refusals share the result vector, which must still be empty at the end.
    CGridInterpolation h = MakeGrid(4, 4, 0.0f, 1.0f, 0.5f, 0.5f, 32.0f); // dx = 0
    AddPoint(h, 0.0f, 1.0f, 1.0f);
    testing::internal::CaptureStdout();
    h.Interpolate(result);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(h.m_status, -2);
    EXPECT_TRUE(result.empty());
}

// A size the user typed must not end the program: the gridding is refused with std::bad_alloc,
// which the command turns into its out-of-memory message.
// The minimiser of the dense system, by elimination with partial pivoting in long double.
std::vector<double> DenseSolve(const Dense& d)
{
    const int n = d.n;
    std::vector<long double> a(d.a.begin(), d.a.end());
    std::vector<long double> b(d.b.begin(), d.b.end());
    for (int c = 0; c < n; ++c) {
        // The largest element left in the column becomes the pivot, which keeps the factors f at
        // or below 1 in size. This matters here because the weights lie many powers of ten apart.
        int pivot = c;
        for (int r = c + 1; r < n; ++r)
            if (std::fabs(a[static_cast<size_t>(r * n + c)]) >
                std::fabs(a[static_cast<size_t>(pivot * n + c)]))
                pivot = r;
        for (int k = 0; k < n; ++k)
            std::swap(a[static_cast<size_t>(c * n + k)], a[static_cast<size_t>(pivot * n + k)]);
        // The right-hand side has to follow the row exchange, or the equations would be paired
        // with the wrong values.
        std::swap(b[static_cast<size_t>(c)], b[static_cast<size_t>(pivot)]);
        for (int r = c + 1; r < n; ++r) {
            const long double f = a[static_cast<size_t>(r * n + c)] / a[static_cast<size_t>(c * n + c)];
            for (int k = c; k < n; ++k)
                a[static_cast<size_t>(r * n + k)] -= f * a[static_cast<size_t>(c * n + k)];
            b[static_cast<size_t>(r)] -= f * b[static_cast<size_t>(c)];
        }
    }
    std::vector<double> x(static_cast<size_t>(n));
    // Solves from the last unknown upwards; those after r are already known.
    for (int r = n - 1; r >= 0; --r) {
        long double s = b[static_cast<size_t>(r)];
        for (int k = r + 1; k < n; ++k)
            s -= a[static_cast<size_t>(r * n + k)] * x[static_cast<size_t>(k)];
        x[static_cast<size_t>(r)] = static_cast<double>(s / a[static_cast<size_t>(r * n + r)]);
    }
    return x;
}

TEST(Interpolate, WeightsTheEquationsCannotHoldAreRefusedRatherThanSolvedWrongly)
{
    // 40 points of 300..339 and one weight from the usual to far past what single and double
    // precision hold beside the others. A success gives the minimiser of the stated sum (a dense
    // solve in long double; where Parameter 1 outweighs the data so far that long double loses
    // them beside it, the limit the minimiser reaches to within 1e-12: the constant that fits the
    // points best, their mean, as every point's bilinear weights sum to 1); a refusal says so and
    // leaves the result.
    const StdoutTraceOn trace;
    const struct {
        float pm1, pm2, alpha;
        // Marks settings that must succeed. For the others either outcome passes, but a success is
        // held to the same tolerance.
        bool accepted; // an ordinary setting, never refused
    } cases[] = {
        {0.5f, 0.5f, 32.0f, true},   {1e3f, 0.5f, 32.0f, true},   {1e8f, 0.5f, 32.0f, false},
        {1e10f, 0.5f, 32.0f, false}, {1e12f, 0.5f, 32.0f, false}, {1e15f, 0.5f, 32.0f, false},
        {1e20f, 0.5f, 32.0f, false}, {1e30f, 0.5f, 32.0f, false}, {0.5f, 0.5f, 1e8f, false},
        {0.5f, 0.5f, 1e10f, false},  {0.0f, 1e8f, 32.0f, false},  {0.0f, 1e12f, 32.0f, false},
    };
    for (const auto& c : cases)
        for (Solver solver : kBothSolvers) {
            CGridInterpolation g = MakeGrid(10, 8, 2.0f, 2.0f, c.pm1, c.pm2, c.alpha);
            // The remainders spread the points over x from 0.5 to 18.5 and y from 0.3 to 14.3,
            // inside the 20 x 16 area, so all 40 count.
            for (int k = 0; k < 40; ++k)
                AddPoint(g, 0.5f + static_cast<float>((k * 7) % 19), 0.3f + static_cast<float>((k * 5) % 15),
                         300.0f + static_cast<float>(k));
            // The mean of 300 to 339 is 319.5. It is used for the weights 1e20 and 1e30; at 1e15
            // the dense solve still applies, as the comparison is strict.
            const std::vector<double> expected =
                c.pm1 > 1e15f ? std::vector<double>(80, 319.5) : DenseSolve(BruteForce(g));
            g.m_solver = solver;
            std::vector<float> result(80, -7.0f);
            testing::internal::CaptureStdout();
            g.Interpolate(result);
            const std::string said = testing::internal::GetCapturedStdout();
            const std::string what = std::to_string(c.pm1) + "," + std::to_string(c.pm2) + " alpha " +
                                     std::to_string(c.alpha) + " " + Name(solver);
            if (c.accepted) {
                EXPECT_EQ(g.m_status, 0) << what;
            }
            // A refusal must be complete: status -2, the message, and the -7 in all 80 places.
            // There is then no surface to compare, so the loop moves on.
            if (g.m_status != 0) {
                EXPECT_EQ(g.m_status, -2) << what;
                EXPECT_EQ(said, "Can not solve \n") << what;
                EXPECT_EQ(result, std::vector<float>(80, -7.0f)) << what;
                continue;
            }
            ASSERT_EQ(result.size(), 80u);
            for (size_t k = 0; k < 80; ++k)
                ASSERT_NEAR(result[k], expected[k], 0.05) << what << " node " << k;
        }
}

// The minimiser of the stated sum: BruteForce's matrix factorised as a band of half width 2 ny
// (its farthest coupling) by Cholesky in long double, then corrected once against the matrix.
std::vector<double> BandSolve(const Dense& d, int ny)
{
    const int n = d.n;
    // The second difference in x couples nodes two columns apart, which is 2 ny in the numbering:
    // 64 for ny = 32. A small grid can have fewer variables than that, hence the limit n - 1.
    const int m = std::min(2 * ny, n - 1);
    auto a = [&](int r, int s) { return d.a[static_cast<size_t>(r * n + s)]; };
    std::vector<long double> u(static_cast<size_t>(n) * (m + 1), 0.0L); // U(r, r + k) at r (m + 1) + k
    auto at = [&](int r, int s) -> long double& { return u[static_cast<size_t>(r * (m + 1) + (s - r))]; };
    // Builds the upper factor U with U^T U = A, one row at a time. Row j needs the rows before it,
    // and the sums start m rows back because U has nothing outside the band.
    for (int j = 0; j < n; ++j) {
        long double diag = a(j, j);
        for (int k = std::max(0, j - m); k < j; ++k)
            diag -= at(k, j) * at(k, j);
        // The root needs a positive value, which holds when the points and penalties together fix
        // every node. Penalties without data would leave the level open.
        at(j, j) = std::sqrt(diag);
        for (int i = j + 1; i <= std::min(n - 1, j + m); ++i) {
            long double v = a(j, i);
            for (int k = std::max(0, i - m); k < j; ++k)
                v -= at(k, j) * at(k, i);
            at(j, i) = v / at(j, j);
        }
    }
    // Goes forward with the transposed factor and then backward with the factor itself. The vector
    // is taken by value, so the right-hand side stays available for the residual.
    auto solve = [&](std::vector<long double> y) {
        for (int r = 0; r < n; ++r) {
            for (int k = std::max(0, r - m); k < r; ++k)
                y[static_cast<size_t>(r)] -= at(k, r) * y[static_cast<size_t>(k)];
            y[static_cast<size_t>(r)] /= at(r, r);
        }
        for (int r = n - 1; r >= 0; --r) {
            for (int s = r + 1; s <= std::min(n - 1, r + m); ++s)
                y[static_cast<size_t>(r)] -= at(r, s) * y[static_cast<size_t>(s)];
            y[static_cast<size_t>(r)] /= at(r, r);
        }
        return y;
    };
    std::vector<long double> x = solve(d.b);
    // The residual is formed from the original matrix, not the factor. Solving for it and adding
    // the correction removes most of the rounding error that the factorisation brought in.
    std::vector<long double> r = d.b;
    for (int i = 0; i < n; ++i)
        for (int s = std::max(0, i - m); s <= std::min(n - 1, i + m); ++s)
            r[static_cast<size_t>(i)] -= a(i, s) * x[static_cast<size_t>(s)];
    const std::vector<long double> correction = solve(r);
    std::vector<double> result(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        result[static_cast<size_t>(i)] =
            static_cast<double>(x[static_cast<size_t>(i)] + correction[static_cast<size_t>(i)]);
    return result;
}

TEST(Interpolate, GivesTheMinimiserAtWeakAndStrongPenaltiesAlike)
{
    // Sparse data leave nodes far from every point held by weak penalties alone: the equations
    // are then so ill-conditioned that a small residual says little of the error. At every
    // weight the settings take the result must lie within 0.05 (or 2e-5 of the largest value)
    // of the minimiser, a band solve in long double of the stated sum.
    const struct {
        float pm1, pm2, alpha;
    } weights[] = {
        {0.0f, 0.1f, 32.0f}, {0.001f, 0.5f, 32.0f}, {0.0f, 0.01f, 32.0f}, {1e-4f, 1e-4f, 32.0f},
        {0.5f, 0.5f, 32.0f}, {0.5f, 0.0f, 32.0f},   {0.5f, 0.5f, 500.0f}, {0.5f, 0.5f, 5e4f},
        {0.5f, 0.5f, 5e6f},  {0.0f, 0.5f, 5e4f},
    };
    // These sizes have 432 and 1280 nodes, which at one point per 128 nodes gives 3 and 10
    // scattered points.
    const struct {
        int nx, ny;
    } grids[] = {{24, 18}, {40, 32}};
    for (const auto& grid : grids)
        for (const bool lines : {false, true})
            for (const auto& w : weights) {
                CGridInterpolation g = MakeGrid(grid.nx, grid.ny, 5.0f, 5.0f, w.pm1, w.pm2, w.alpha);
                const float width = 5.0f * static_cast<float>(grid.nx);
                const float height = 5.0f * static_cast<float>(grid.ny);
                // The seed depends on the grid and on the kind of data but not on the weights, so
                // all weights are tried on the same points.
                std::mt19937 rng(static_cast<unsigned>(grid.nx + lines));
                std::uniform_real_distribution<float> unit(0.0f, 1.0f);
                if (lines) {
                    // Two survey lines, a point every half cell, a smooth field with noise.
                    for (int p = 0; p < 2 * grid.nx; ++p) {
                        // Spreads 2 nx points over nine tenths of the width, which is 0.45 of a
                        // cell from one to the next. The line rises slowly in y, so the points
                        // fall at varying places within their cells.
                        const float x = 0.05f * width + 0.9f * width * static_cast<float>(p) / (2 * grid.nx);
                        const float y = 0.3f * height + 0.2f * height * static_cast<float>(p) / (2 * grid.nx);
                        AddPoint(g, x, y, 1500.0f + 3.0f * x + 40.0f * unit(rng));
                    }
                    for (int p = 0; p < 2 * grid.ny; ++p) {
                        const float y =
                            0.05f * height + 0.9f * height * static_cast<float>(p) / (2 * grid.ny);
                        AddPoint(g, 0.6f * width, y, 1200.0f - 4.0f * y + 40.0f * unit(rng));
                    }
                } else {
                    // A point every 128 nodes, 100 to 3000 at random.
                    for (int p = 0; p < grid.nx * grid.ny / 128; ++p)
                        AddPoint(g, unit(rng) * width, unit(rng) * height, 100.0f + 2900.0f * unit(rng));
                }
                // ny is passed on because BandSolve derives the band's width from it; a wrong
                // value would cut off couplings.
                const std::vector<double> expected = BandSolve(BruteForce(g), grid.ny);
                std::vector<float> result;
                g.Interpolate(result);
                const std::string what = std::to_string(grid.nx) + "x" + std::to_string(grid.ny) +
                                         (lines ? " lines" : " points") + " pm " + std::to_string(w.pm1) +
                                         "," + std::to_string(w.pm2) + " alpha " + std::to_string(w.alpha);
                ASSERT_EQ(g.m_status, 0) << what;
                ASSERT_EQ(result.size(), expected.size()) << what;
                double largest = 0.0;
                for (double v : expected)
                    largest = std::max(largest, std::fabs(v));
                // The relative part takes over once the largest value passes 0.05 / 2e-5 = 2500.
                // At 3000 the limit is 0.06.
                const double tolerance = std::max(0.05, 2e-5 * largest);
                double worst = 0.0;
                for (size_t k = 0; k < result.size(); ++k)
                    worst = std::max(worst, std::fabs(result[k] - expected[k]));
                EXPECT_LE(worst, tolerance) << what;
            }
}

TEST(Interpolate, SizesBeyondMemoryThrowAndLeaveTheResult)
{
    const StdoutTraceOn trace;
    // 50000 x 50000 nodes: 2.5e9 variables, more than 32 bits count, far more than memory.
    CGridInterpolation g = MakeGrid(50000, 50000, 1.0f, 1.0f, 0.5f, 0.5f, 32.0f);
    // One marked value, to show that the result is neither resized nor overwritten before the
    // exception.
    std::vector<float> result = {7.0f};
    testing::internal::CaptureStdout();
    // This is a different failure from the refusals above: an exception instead of status -2, with
    // its own message printed before it is thrown.
    EXPECT_THROW(g.Interpolate(result), std::bad_alloc);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "allocation failure 2 in fmatrix()\n");
    EXPECT_EQ(result, std::vector<float>{7.0f});
}

// ---- The shipped solver against the reference.

TEST(Interpolate, SparseSolverMatchesTheReferenceOnRandomGrids)
{
    // From the smallest grid allowed to 3200 nodes, with narrow ones in both directions, and with
    // each penalty switched off once.
    const struct {
        int nx, ny, points;
        float pm1, pm2, alpha;
    } cases[] = {
        {2, 2, 3, 0.5f, 0.5f, 32},     {2, 9, 6, 0.5f, 0.5f, 32},     {9, 2, 6, 0.5f, 0.5f, 32},
        {3, 3, 4, 0.5f, 0.5f, 32},     {7, 5, 10, 0.5f, 0.5f, 32},    {17, 9, 40, 0.5f, 0.5f, 32},
        {30, 41, 200, 0.5f, 0.5f, 32}, {48, 36, 300, 0.1f, 1.0f, 8},  {25, 25, 60, 2.0f, 0.0f, 32},
        {40, 23, 80, 0.0f, 0.7f, 32},  {64, 50, 500, 0.5f, 0.5f, 32}, {11, 60, 90, 0.5f, 0.5f, 100},
    };
    unsigned seed = 7;
    for (const auto& c : cases) {
        std::mt19937 rng(seed++);
        const float dx = 2.5f;
        const float dy = 4.0f;
        // Reaches half a cell past the accepted area on each side, so both solvers may also have
        // to leave out points.
        std::uniform_real_distribution<float> ux(-0.5f * dx, (c.nx + 0.5f) * dx);
        std::uniform_real_distribution<float> uy(-0.5f * dy, (c.ny + 0.5f) * dy);
        std::uniform_real_distribution<float> uv(500.0f, 3000.0f);
        CGridInterpolation g = MakeGrid(c.nx, c.ny, dx, dy, c.pm1, c.pm2, c.alpha);
        for (int p = 0; p < c.points; ++p)
            AddPoint(g, ux(rng), uy(rng), uv(rng));

        // Both runs use the same object with the same points, and the solver is all that changes
        // between them.
        g.m_solver = Solver::BandedReference;
        std::vector<float> reference;
        g.Interpolate(reference);
        ASSERT_EQ(g.m_status, 0) << c.nx << "x" << c.ny;
        g.m_solver = Solver::Sparse;
        std::vector<float> shipped;
        g.Interpolate(shipped);
        ASSERT_EQ(g.m_status, 0) << c.nx << "x" << c.ny;

        ASSERT_EQ(shipped.size(), reference.size());
        double diff = 0;
        for (size_t k = 0; k < shipped.size(); ++k)
            diff = std::max(diff, std::fabs(static_cast<double>(shipped[k]) - reference[k]));
        // The difference is taken relative to the largest value, so at 3000 a node may differ by
        // 3. The tests against the minimiser are much stricter.
        EXPECT_LE(diff / MaxAbs(reference), 1e-3) << c.nx << "x" << c.ny;
    }
}

TEST(SparseNormalSolver, ReusesItsSetUpForEveryLevelOfOneGrid)
{
    CSparseNormalSolver solver;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    // Each call makes a new grid with new points but hands it the same solver, whose address is
    // stored in the grid. The solver therefore has to outlive the call to Interpolate.
    auto level = [&](int nx, int ny, int points) {
        CGridInterpolation g = MakeGrid(nx, ny, 1.0f, 1.0f, 0.5f, 0.5f, 32.0f);
        for (int p = 0; p < points; ++p)
            AddPoint(g, u(rng) * nx, u(rng) * ny, 100.0f * u(rng));
        g.m_sparseSolver = &solver;
        std::vector<float> result;
        g.Interpolate(result);
        return g.m_status;
    };
    // Enough nodes for a multigrid hierarchy.
    EXPECT_EQ(level(40, 30, 50), 0);
    EXPECT_EQ(level(40, 30, 80), 0);
    EXPECT_EQ(level(40, 30, 20), 0);
    // Three grids of equal size and weights share one set-up, although their points differ in
    // number and place. One more column in the next call makes a second set-up necessary.
    EXPECT_EQ(solver.SetupCount(), 1);
    EXPECT_EQ(level(41, 30, 20), 0);
    EXPECT_EQ(solver.SetupCount(), 2);
}

TEST(SparseNormalSolver, TheFactorisationSolvesTheTermsNotTheirSingleRounding)
{
    // Sparse points and weak penalties, where the minimiser of the single-precision matrix lies
    // far from the equations' own: the factorisation behind the iteration must give theirs, a
    // band solve in long double of the stated sum.
    const struct {
        float pm1, pm2;
    } weights[] = {{0.0f, 0.1f}, {0.0f, 0.01f}, {0.001f, 0.5f}, {1e-4f, 1e-4f}, {0.5f, 0.5f}};
    for (const auto& w : weights) {
        // The area is 40 * 5 = 200 by 32 * 5 = 160, so the points drawn below cover all of it, ten
        // for 1280 nodes.
        CGridInterpolation g = MakeGrid(40, 32, 5.0f, 5.0f, w.pm1, w.pm2, 32.0f);
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int p = 0; p < 10; ++p)
            AddPoint(g, unit(rng) * 200.0f, unit(rng) * 160.0f, 100.0f + 2900.0f * unit(rng));
        // The solver is called directly here and not through Interpolate, so the equations have to
        // be assembled first.
        g.AssembleNormalEquations();
        const std::vector<double> expected = BandSolve(BruteForce(g), 32);
        CSparseNormalSolver direct;
        // Goes straight to the factorisation. Otherwise the iteration could deliver the answer and
        // the factorisation would not be tested.
        direct.SetFactoriseAlways(true);
        std::vector<float> x;
        ASSERT_EQ(direct.Solve(g.m_equations, x), 0) << w.pm1 << "," << w.pm2;
        ASSERT_EQ(x.size(), expected.size());
        double worst = 0.0;
        double largest = 0.0;
        for (size_t k = 0; k < x.size(); ++k) {
            worst = std::max(worst, std::fabs(x[k] - expected[k]));
            largest = std::max(largest, std::fabs(expected[k]));
        }
        EXPECT_LE(worst, std::max(0.05, 2e-5 * largest)) << w.pm1 << "," << w.pm2;
    }
}

TEST(SparseNormalSolver, FactorisationGivesTheSameMinimiserAsTheIteration)
{
    CGridInterpolation g = MakeGrid(45, 38, 1.0f, 1.0f, 0.5f, 0.5f, 32.0f);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    for (int p = 0; p < 150; ++p)
        AddPoint(g, u(rng) * 45, u(rng) * 38, 1000.0f + 500.0f * u(rng));
    g.AssembleNormalEquations();
    CSparseNormalSolver iterative;
    CSparseNormalSolver direct;
    direct.SetFactoriseAlways(true);
    std::vector<float> a;
    std::vector<float> b;
    ASSERT_EQ(iterative.Solve(g.m_equations, a), 0);
    // Makes sure the two results come from different methods. If the iteration had fallen back on
    // the factorisation, the comparison below would say nothing.
    EXPECT_FALSE(iterative.LastSolveFactorised());
    ASSERT_EQ(direct.Solve(g.m_equations, b), 0);
    EXPECT_TRUE(direct.LastSolveFactorised());
    ASSERT_EQ(a.size(), b.size());
    double diff = 0;
    for (size_t k = 0; k < a.size(); ++k)
        diff = std::max(diff, std::fabs(static_cast<double>(a[k]) - b[k]));
    EXPECT_LE(diff / MaxAbs(b), 1e-5);
}

// ---- Regional and residual.

TEST(SplitRegionalResidual, AveragesOverTheWindowThatFitsInsideTheGrid)
{
    // 5 x 6 values v(i, j) = i * 6 + j + (i == 2 && j == 3 ? 100 : 0).
    CGridInterpolation g = MakeGrid(5, 6, 1.0f, 1.0f, 0.5f, 0.5f, 32.0f);
    // Without the extra 100 at (2, 3) the values rise evenly, and averaging around a node would
    // give back its own value. The extra makes the window's size visible.
    std::vector<float> values(30);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 6; ++j)
            values[static_cast<size_t>(i * 6 + j)] =
                static_cast<float>(i * 6 + j + (i == 2 && j == 3 ? 100 : 0));
    // The mean over a rectangle of nodes, both ends included, counted out separately from the code
    // under test.
    auto mean = [&](int i0, int i1, int j0, int j1) {
        double s = 0;
        int n = 0;
        for (int i = i0; i <= i1; ++i)
            for (int j = j0; j <= j1; ++j) {
                s += values[static_cast<size_t>(i * 6 + j)];
                ++n;
            }
        return s / n;
    };
    // The half width is (window - 1) / 2 but no more than the distance to the nearest border. At
    // (2, 3) the evenly rising part averages to 15, so window 5 gives 15 + 100 / 25 = 19 and
    // window 3 gives 15 + 100 / 9 = 26.11.
    const struct {
        int window, i, j;
        double expected;
    } cases[] = {
        {5, 0, 0, values[0]},         // a corner: the node itself
        {5, 1, 1, mean(0, 2, 0, 2)},  // next to the border: 3 x 3
        {5, 2, 2, mean(0, 4, 0, 4)},  // inside: 5 x 5
        {5, 2, 3, mean(0, 4, 1, 5)},  //
        {5, 2, 5, values[2 * 6 + 5]}, // on the border
        {3, 2, 3, mean(1, 3, 2, 4)},  //
        {1, 2, 3, values[2 * 6 + 3]}, // window 1: no averaging
        {4, 2, 3, mean(1, 3, 2, 4)},  // even window: (4 - 1) / 2 = 1
        {0, 2, 3, values[2 * 6 + 3]}, // (0 - 1) / 2 truncates to 0
    };
    for (const auto& c : cases) {
        g.m_window = c.window;
        g.SplitRegionalResidual(values);
        const size_t k = static_cast<size_t>(c.i * 6 + c.j);
        EXPECT_NEAR(g.m_regional[k], c.expected, 1e-4)
            << "window " << c.window << " at " << c.i << "," << c.j;
        // The two parts add up to the value: 115 at (2, 3) with window 5 splits into 19 and 96.
        EXPECT_NEAR(g.m_residual[k], values[k] - c.expected, 1e-4);
    }
}

TEST(SplitRegionalResidual, DiagonalNeighboursAtOrAbove1e10ShrinkTheWindow)
{
    CGridInterpolation g = MakeGrid(7, 7, 1.0f, 1.0f, 0.5f, 0.5f, 32.0f);
    std::vector<float> values(49, 1.0f);
    values[1 * 7 + 1] = 2e10f; // diagonal neighbour of (3, 3) at k = 2
    // Allows a half width of up to 3 at the centre of the 7 x 7 grid, so the border is not what
    // limits it.
    g.m_window = 7;
    g.SplitRegionalResidual(values);
    // k = 1 counts, k = 2 does not, k = 3 counts: half width 2 (5 x 5 around (3, 3)).
    double s = 0;
    for (int i = 1; i <= 5; ++i)
        for (int j = 1; j <= 5; ++j)
            s += values[static_cast<size_t>(i * 7 + j)];
    // The large value shortens the window but is not left out of the mean, since (1, 1) lies
    // inside the 5 x 5 nodes. The mean is about 8e8, where neighbouring single-precision numbers
    // are 64 apart, so the tolerance has to be relative.
    EXPECT_NEAR(g.m_regional[3 * 7 + 3], s / 25, s / 25 * 1e-6);
}

TEST(Interpolate, OutputModesGiveResidualOrRegional)
{
    CGridInterpolation g = MakeGrid(9, 8, 1.0f, 1.0f, 0.5f, 0.5f, 32.0f);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    for (int p = 0; p < 30; ++p)
        AddPoint(g, u(rng) * 9, u(rng) * 8, 50.0f * u(rng));
    std::vector<float> plain;
    // Runs before the output mode is changed, so this is the undivided surface the other two
    // results are checked against.
    g.Interpolate(plain);
    ASSERT_EQ(g.m_status, 0);

    g.m_window = 3;
    g.m_outputMode = CGridInterpolation::kRegional;
    std::vector<float> regional;
    g.Interpolate(regional);
    ASSERT_EQ(g.m_status, 0);
    // Splits the plain surface with the same window to get the regional part directly. It must
    // equal the output of the regional mode exactly.
    g.SplitRegionalResidual(plain);
    EXPECT_EQ(regional, g.m_regional);

    g.m_outputMode = CGridInterpolation::kResidual;
    // The factor applies to negative residuals alone: with 0.5 a residual of -4 comes out as -2,
    // while 4 stays 4.
    g.m_residualFactor = 0.5f;
    std::vector<float> residual;
    g.Interpolate(residual);
    ASSERT_EQ(g.m_status, 0);
    bool sawNegative = false;
    for (size_t k = 0; k < plain.size(); ++k) {
        const float r = plain[k] - regional[k];
        // Records that a negative residual occurred. Without one the loop would pass even if the
        // factor had no effect.
        sawNegative = sawNegative || r < 0;
        EXPECT_NEAR(residual[k], r < 0 ? 0.5f * r : r, 1e-3) << k;
    }
    EXPECT_TRUE(sawNegative);
}

} // namespace
