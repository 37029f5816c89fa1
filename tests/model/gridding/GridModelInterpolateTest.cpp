/*
 * Checks layer gridding through CGridModel::InterpolateLayer: which points count, where the node
 * values lie, what a failed call leaves behind, and whether working memory kept between calls
 * affects results. The expected values come from a known plane or from a CGridInterpolation filled
 * directly with the same grid, weights and points. Result matrices are 1-based in both indices,
 * while the gridder returns a flat vector with y running fastest, so the comparisons convert
 * between the two. A return of 0 means the layer was gridded and -2 that it was not.
 */
#include "model/GridModel.h"

#include "foundation/helpers/NumericArrays.h"
#include "model/gridding/GridInterpolation.h"
#include "model/gridding/LayerGridding.h"
#include "model/traveltime/SurveyPoint.h"
#include "support/StdoutTraceOn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{

// A gridder of the given grid and weights holding the points.
CGridInterpolation Gridder(int nx, int ny, float dx, float dy, float pm1, float pm2, float alpha,
                           const std::vector<CSurveyPoint>& points)
{
    // No point is filtered here: whatever is passed goes into the three parallel vectors, so
    // callers hand over only points that should count.
    CGridInterpolation g;
    g.SetGrid(nx, ny, dx, dy);
    g.m_pm1 = pm1;
    g.m_pm2 = pm2;
    g.m_alpha = alpha;
    for (const CSurveyPoint& p : points) {
        g.m_x.push_back(p.x);
        g.m_y.push_back(p.y);
        g.m_value.push_back(p.z);
    }
    return g;
}

CSurveyPoint Point(float x, float y, float value)
{
    CSurveyPoint p;
    p.x = x;
    p.y = y;
    p.z = value;
    p.flag = 7; // ignored
    return p;
}

TEST(InterpolateLayer, GridsOnlyPointsWithAPositionAndAFiniteValueAboveMinus10000)
{
    // Not-a-number and infinity are tried in the position and in the value separately, since each
    // must drop the point on its own.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The value -9999 lies just above the limit and must stay, while -10000 itself is among the
    // dropped ones below.
    const std::vector<CSurveyPoint> kept = {Point(3.0f, 4.0f, 1200.0f), Point(11.0f, 2.5f, 1500.0f),
                                            Point(6.0f, 13.0f, 900.0f), Point(1.0f, 9.0f, -9999.0f)};
    std::vector<CSurveyPoint> all = kept;
    // Inserting at index 2 puts the bad points between the good ones, so a filter that stops at
    // the first bad point, or cuts only the ends, would fail. Points with a bad position carry
    // 100000, far above the kept values, to make any influence visible.
    for (const CSurveyPoint& dropped :
         {Point(5.0f, 5.0f, -1e8f), Point(7.0f, 7.0f, -10000.0f), Point(nan, 5.0f, 100000.0f),
          Point(5.0f, nan, 100000.0f), Point(inf, 5.0f, 100000.0f), Point(5.0f, -inf, 100000.0f),
          Point(2.0f, 2.0f, nan), Point(4.0f, 4.0f, inf)})
        all.insert(all.begin() + 2, dropped);

    CGridModel model;
    // The two pm weights differ from each other, so swapping them on the way to the gridder would
    // change the surface.
    model.Iterpolation_pm1 = 0.3f;
    model.Iterpolation_pm2 = 0.8f;
    model.Iterpolation_alpha = 16.0f;
    const int nx = 8;
    const int ny = 10;
    CMatrix<float> result = AllocMatrix4(1, nx, 1, ny);
    ASSERT_EQ(model.InterpolateLayer(nx, ny, 1.5f, 1.5f, result, all.data(), static_cast<int>(all.size())),
              0);

    // The same gridding of the kept points alone, with the model's weights, through the reference.
    CGridInterpolation g = Gridder(nx, ny, 1.5f, 1.5f, 0.3f, 0.8f, 16.0f, kept);
    // A different solver gives the expected values, hence the tolerance of 0.5 below instead of
    // exact equality.
    g.m_solver = CGridInterpolation::Solver::BandedReference;
    std::vector<float> expected;
    g.Interpolate(expected);
    ASSERT_EQ(g.m_status, 0);
    // With ny = 10, node (2,3) is element (2 - 1) * 10 + (3 - 1) = 12 of the flat vector.
    for (int i = 1; i <= nx; ++i)
        for (int j = 1; j <= ny; ++j)
            EXPECT_NEAR(result[i][j], expected[static_cast<size_t>((i - 1) * ny + (j - 1))], 0.5)
                << "node " << i << "," << j;
}

TEST(InterpolateLayer, ValuesLieAtTheCellCentres)
{
    // A plane through three points (pm1 = 0) evaluated at ((i - 0.5) dx, (j - 0.5) dy).
    CGridModel model;
    model.Iterpolation_pm1 = 0.0f;
    model.Iterpolation_pm2 = 0.5f;
    model.Iterpolation_alpha = 32.0f;
    auto plane = [](float x, float y) { return 100.0f + 2.0f * x - 3.0f * y; };
    const CSurveyPoint points[] = {Point(2.0f, 3.0f, plane(2.0f, 3.0f)),
                                   Point(20.0f, 5.0f, plane(20.0f, 5.0f)),
                                   Point(9.0f, 17.0f, plane(9.0f, 17.0f))};
    CMatrix<float> result = AllocMatrix4(1, 6, 1, 5);
    ASSERT_EQ(model.InterpolateLayer(6, 5, 4.0f, 4.0f, result, points, 3), 0);
    // Node (1,1) lies at (2, 2), where the plane is 100 + 4 - 6 = 98; node (6,5) lies at (22, 18),
    // giving 100 + 44 - 54 = 90. An offset of half a cell in x alone would shift values by 4, far
    // beyond the tolerance.
    for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 5; ++j)
            EXPECT_NEAR(result[i][j], plane((i - 0.5f) * 4.0f, (j - 0.5f) * 4.0f), 1e-2) << i << "," << j;
}

TEST(InterpolateLayer, FailureLeavesTheResultAsItWas)
{
    const StdoutTraceOn trace;
    CGridModel model;
    const CSurveyPoint points[] = {Point(0.5f, 0.5f, 10.0f)};
    // In the first two cases the matrix fits the grid, so only the node count can cause the
    // failure; in the last two the grid is acceptable and the matrix is one short in a single
    // direction.
    const struct {
        int nx, ny;
        int rows, cols; // of the result matrix
    } cases[] = {
        {1, 6, 1, 6}, // one node in x
        {6, 1, 6, 1}, // one node in y
        {6, 6, 5, 6}, // result matrix too small
        {6, 6, 6, 5},
    };
    for (const auto& c : cases) {
        CMatrix<float> result = AllocMatrix4(1, c.rows, 1, c.cols);
        // The fill differs from the point's value 10 and from zero, so both a written result and a
        // cleared one would be noticed.
        for (int i = 1; i <= c.rows; ++i)
            for (int j = 1; j <= c.cols; ++j)
                result[i][j] = 4.0f;
        testing::internal::CaptureStdout();
        EXPECT_EQ(model.InterpolateLayer(c.nx, c.ny, 1.0f, 1.0f, result, points, 1), -2);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Can not solve \n");
        for (int i = 1; i <= c.rows; ++i)
            for (int j = 1; j <= c.cols; ++j)
                EXPECT_EQ(result[i][j], 4.0f);
    }
}

TEST(InterpolateLayer, NoPointsOrANegativeCountGridsNothing)
{
    CGridModel model;
    CMatrix<float> result = AllocMatrix4(1, 4, 1, 4);
    // Either call may print its failure message; the text is captured and dropped because both
    // outcomes are accepted.
    testing::internal::CaptureStdout();
    const int a = model.InterpolateLayer(4, 4, 1.0f, 1.0f, result, nullptr, 5);
    const int b = model.InterpolateLayer(4, 4, 1.0f, 1.0f, result, nullptr, -3);
    testing::internal::GetCapturedStdout();
    // Undetermined without data: a success gives zeros.
    for (int status : {a, b})
        EXPECT_TRUE(status == 0 || status == -2);
    // Zeros are expected for either status, which after a -2 relies on the matrix being zero from
    // its allocation.
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j)
            EXPECT_EQ(result[i][j], 0.0f);
}

// The level's points, scattered over an nx x ny grid of 2 x 3 cells with values of the level.
std::vector<CSurveyPoint> LevelPoints(int nx, int ny, int level)
{
    // Seeding by level makes each level's points repeatable yet different from the other levels'.
    // Level 2, for example, has 70 points with values from 700 to 1500.
    std::mt19937 rng(static_cast<unsigned>(100 + level));
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    std::vector<CSurveyPoint> points;
    for (int p = 0; p < 40 + 15 * level; ++p)
        points.push_back(
            Point(u(rng) * 2.0f * nx, u(rng) * 3.0f * ny, 500.0f + 100.0f * level + 800.0f * u(rng)));
    return points;
}

// The same gridding with nothing kept: its own gridder and solver.
std::vector<float> FreshGridding(const CGridModel& model, int nx, int ny,
                                 const std::vector<CSurveyPoint>& points)
{
    // The cell size 2 x 3 must match LevelPoints and the InterpolateLayer call in the test below.
    CGridInterpolation g = Gridder(nx, ny, 2.0f, 3.0f, model.Iterpolation_pm1, model.Iterpolation_pm2,
                                   model.Iterpolation_alpha, points);
    std::vector<float> values;
    g.Interpolate(values);
    // An ASSERT macro cannot be used here, since it returns without a value and this function
    // returns a vector.
    EXPECT_EQ(g.m_status, 0);
    return values;
}

TEST(InterpolateLayer, WorkingMemoryKeptAcrossLevelsGivesTheValuesOfFreshGriddings)
{
    // Weak data (the coarse grids carry the data terms), the default weights and heavy data (the
    // data nodes are solved apart); levels on one grid, another grid between them, the working
    // memory released by hand and by a grid model going away.
    for (float alpha : {2.0f, 32.0f, 500.0f}) {
        CGridModel model;
        model.Iterpolation_alpha = alpha;
        // Level 3 changes the grid and level 4 goes back to the first one, so memory sized for one
        // grid is met by another in both directions. Level 6 then reuses what level 5 had to build
        // again after the release.
        const struct {
            int nx, ny, level;
            bool releaseBefore;
        } steps[] = {
            {30, 24, 0, false}, {30, 24, 1, false}, {30, 24, 2, false}, {17, 40, 3, false},
            {30, 24, 4, false}, {30, 24, 5, true},  {30, 24, 6, false},
        };
        for (const auto& step : steps) {
            if (step.releaseBefore) {
                // It is destroyed at the closing brace, before this step's gridding and while the
                // model under test is still alive.
                CGridModel other; // its release frees the gridding's working memory
            }
            const std::vector<CSurveyPoint> points = LevelPoints(step.nx, step.ny, step.level);
            CMatrix<float> result = AllocMatrix4(1, step.nx, 1, step.ny);
            ASSERT_EQ(model.InterpolateLayer(step.nx, step.ny, 2.0f, 3.0f, result, points.data(),
                                             static_cast<int>(points.size())),
                      0);
            const std::vector<float> expected = FreshGridding(model, step.nx, step.ny, points);
            for (int i = 1; i <= step.nx; ++i)
                for (int j = 1; j <= step.ny; ++j)
                    ASSERT_EQ(result[i][j], expected[static_cast<size_t>((i - 1) * step.ny + (j - 1))])
                        << "alpha " << alpha << " level " << step.level << " node " << i << "," << j;
        }
        // Each alpha thus starts without working memory from the one before.
        ReleaseLayerGridding();
    }
}

} // namespace
