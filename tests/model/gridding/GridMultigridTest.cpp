#include "model/gridding/GridMultigrid.h"

#include "model/gridding/GridInterpolation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{

// A level as depth sampling of sections gives it: straight survey lines across the area,
// alternately along x and y and slightly oblique, a point every half cell, values of a smooth
// field with a little noise.
CGridInterpolation SurveyLevel(int nx, int ny, float pm1, float pm2, float alpha)
{
    CGridInterpolation g;
    const float d = 5.0f;
    g.SetGrid(nx, ny, d, d);
    g.m_pm1 = pm1;
    g.m_pm2 = pm2;
    g.m_alpha = alpha;
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::normal_distribution<float> noise(0.0f, 5.0f);
    const float width = nx * d;
    const float height = ny * d;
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
        const int count = static_cast<int>(std::hypot(x1 - x0, y1 - y0) / (0.5f * d));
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
    g.AssembleNormalEquations();
    return g;
}

// The bounds are what the solver takes plus a small margin: a weaker cycle (no coarse-grid
// correction, no coarsest solve, a poorer smoother or transfer) takes more steps well before it
// takes wrong results.
TEST(GridMultigrid, IterationsStayWithinTheirBoundAtEveryGridSize)
{
    const struct {
        int nx, ny;
        int bound;
    } cases[] = {
        {40, 30, 14}, {100, 80, 21}, {200, 160, 22}, {300, 120, 24}, {90, 260, 20},
    };
    for (const auto& c : cases) {
        const CGridInterpolation g = SurveyLevel(c.nx, c.ny, 0.5f, 0.5f, 32.0f);
        CGridMultigrid multigrid;
        std::vector<double> x;
        ASSERT_EQ(multigrid.Solve(g.m_equations, x), CGridMultigrid::Outcome::Solved) << c.nx << "x" << c.ny;
        EXPECT_LE(multigrid.LastIterations(), c.bound) << c.nx << "x" << c.ny;
    }
}

} // namespace
