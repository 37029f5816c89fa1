// CGridModel::InterpolateLayer: one level of points onto the model's lateral grid.
#include "model/GridModel.h"

#include "foundation/helpers/NumericArrays.h"
#include "model/gridding/GridInterpolation.h"
#include "model/gridding/LayerGridding.h"
#include "model/gridding/SparseNormalSolver.h"
#include "model/traveltime/SurveyPoint.h"

#include <cmath>

namespace
{

// Kept across calls: every level of a model is gridded on the same grid, so the solver's grid
// set-up is done for the first level and reused for the others (it is rebuilt when the grid or
// the penalties change), and the gridder's working memory (the equations, the solver's levels
// and vectors, the result) is sized and first touched once rather than for every level.
struct LayerGridding {
    CSparseNormalSolver solver;
    CGridInterpolation gridder;
    std::vector<float> values;
};

// A plain pointer, so that a grid model released at process exit never finds it destroyed.
LayerGridding* g_layer = nullptr;

} // namespace

void ReleaseLayerGridding() noexcept
{
    delete g_layer;
    g_layer = nullptr;
}

int CGridModel::InterpolateLayer(int nx, int ny, float dx, float dy, CMatrix<float>& result,
                                 const CSurveyPoint* points, int pointCount)
{
    // Another grid: the old one's memory goes before the new one's is taken.
    if (g_layer != nullptr && (g_layer->gridder.m_nx != nx || g_layer->gridder.m_ny != ny))
        ReleaseLayerGridding();
    if (g_layer == nullptr)
        g_layer = new LayerGridding;
    LayerGridding& layer = *g_layer;
    CGridInterpolation& g = layer.gridder;

    g.m_x.clear();
    g.m_y.clear();
    g.m_value.clear();
    // Missing values (-1e8), infinite values (one would turn the whole level into NaN) and points
    // without a position are not gridded.
    if (points != nullptr)
        for (int p = 0; p < pointCount; ++p) {
            const CSurveyPoint& point = points[p];
            if (std::isfinite(point.x) && std::isfinite(point.y) && point.z > -10000.0f &&
                std::isfinite(point.z)) {
                g.m_x.push_back(point.x);
                g.m_y.push_back(point.y);
                g.m_value.push_back(point.z);
            }
        }
    g.SetGrid(nx, ny, dx, dy);
    g.m_alpha = Iterpolation_alpha;
    g.m_pm1 = Iterpolation_pm1;
    g.m_pm2 = Iterpolation_pm2;
    g.m_outputMode = CGridInterpolation::kPlain;
    g.m_solver = CGridInterpolation::Solver::Sparse;
    g.m_status = 0;
    g.m_sparseSolver = &layer.solver;

    // The result matrix must hold [1..nx][1..ny].
    const bool fits = nx >= 1 && ny >= 1 && result.RowLow() <= 1 && result.RowHigh() >= nx &&
                      result.ColLow() <= 1 && result.ColHigh() >= ny;
    if (!fits)
        g.m_nx = 0; // refused below, with the gridder's message
    std::vector<float>& values = layer.values;
    g.Interpolate(values);
    const int status = g.m_status;
    if (!fits) {
        ReleaseLayerGridding();
        return status;
    }
    if (status < 0)
        return status;
    for (int i = 1; i <= nx; ++i) {
        auto row = result[i];
        for (int j = 1; j <= ny; ++j)
            row[j] =
                values[static_cast<size_t>(i - 1) * static_cast<size_t>(ny) + static_cast<size_t>(j - 1)];
    }
    return status;
}
