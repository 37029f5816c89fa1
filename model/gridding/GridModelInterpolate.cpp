// CGridModel::InterpolateLayer: one level of points onto the model's lateral grid.
#include "model/GridModel.h"

#include "foundation/helpers/NumericArrays.h"
#include "model/gridding/GridInterpolation.h"
#include "model/gridding/SparseNormalSolver.h"
#include "model/traveltime/SurveyPoint.h"

#include <cmath>

namespace
{

// Kept across calls: every level of a model is gridded on the same grid, so the solver's grid
// set-up is done for the first level and reused for the others (it is rebuilt when the grid or
// the penalties change).
CSparseNormalSolver& LayerSolver()
{
    static CSparseNormalSolver solver;
    return solver;
}

} // namespace

int CGridModel::InterpolateLayer(int nx, int ny, float dx, float dy, CMatrix<float>& result,
                                 const CSurveyPoint* points, int pointCount)
{
    CGridInterpolation g;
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
    g.m_status = 0;
    g.m_sparseSolver = &LayerSolver();

    // The result matrix must hold [1..nx][1..ny].
    if (nx < 1 || ny < 1 || result.RowLow() > 1 || result.RowHigh() < nx || result.ColLow() > 1 ||
        result.ColHigh() < ny) {
        g.m_nx = 0; // refused below, with the gridder's message
    }
    std::vector<float> values;
    g.Interpolate(values);
    if (g.m_status < 0)
        return g.m_status;
    for (int i = 1; i <= nx; ++i) {
        auto row = result[i];
        for (int j = 1; j <= ny; ++j)
            row[j] =
                values[static_cast<size_t>(i - 1) * static_cast<size_t>(ny) + static_cast<size_t>(j - 1)];
    }
    return g.m_status;
}
