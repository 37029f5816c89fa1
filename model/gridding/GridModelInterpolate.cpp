// CGridModel::InterpolateLayer: one level of points onto the model's lateral grid.
#include "model/GridModel.h"

#include "foundation/helpers/NumericArrays.h"
#include "model/gridding/LayerGridding.h"
#include "model/traveltime/SurveyPoint.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{

// One for each worker of the last build, the first also the process's own. A plain pointer, so
// that a grid model released at process exit never finds it destroyed.
std::vector<std::unique_ptr<LayerGridding>>* g_layers = nullptr;

} // namespace

std::vector<LayerGridding*> ProcessLayerGriddings(unsigned count)
{
    if (g_layers == nullptr)
        g_layers = new std::vector<std::unique_ptr<LayerGridding>>;
    std::vector<std::unique_ptr<LayerGridding>>& layers = *g_layers;
    const size_t n = std::max<size_t>(count, 1);
    layers.resize(n); // workers beyond the count give their memory back
    std::vector<LayerGridding*> result;
    for (std::unique_ptr<LayerGridding>& layer : layers) {
        if (!layer)
            layer = std::make_unique<LayerGridding>();
        result.push_back(layer.get());
    }
    return result;
}

double LayerGriddingBytes(int nx, int ny)
{
    return static_cast<double>(std::max(nx, 0)) * static_cast<double>(std::max(ny, 0)) * kGridderBytesPerNode;
}

double HeldLayerGriddingBytes()
{
    double bytes = 0.0;
    if (g_layers != nullptr)
        for (const std::unique_ptr<LayerGridding>& layer : *g_layers)
            if (layer)
                bytes += LayerGriddingBytes(layer->gridder.m_nx, layer->gridder.m_ny);
    return bytes;
}

LayerGridding& ProcessLayerGridding()
{
    if (g_layers == nullptr || g_layers->empty())
        return *ProcessLayerGriddings(1).front();
    return *g_layers->front();
}

void ReleaseLayerGridding() noexcept
{
    delete g_layers;
    g_layers = nullptr;
}

int GridLayerPoints(LayerGridding& layer, int nx, int ny, float dx, float dy, float alpha, float pm1,
                    float pm2, const CSurveyPoint* points, int pointCount, CWorkerTeam* team)
{
    CGridInterpolation& g = layer.gridder;
    if (g.m_nx != nx || g.m_ny != ny) {
        layer.solver.Release();
        g = CGridInterpolation();
        layer.values = std::vector<float>();
    }

    g.m_x.clear();
    g.m_y.clear();
    g.m_value.clear();
    // An infinite value would turn the whole level into NaN.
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
    g.m_alpha = alpha;
    g.m_pm1 = pm1;
    g.m_pm2 = pm2;
    g.m_outputMode = CGridInterpolation::kPlain;
    g.m_solver = CGridInterpolation::Solver::Sparse;
    g.m_status = 0;
    g.m_sparseSolver = &layer.solver;
    // The team lives only as long as its build: the solver keeps it for this call alone.
    struct TeamFor {
        CSparseNormalSolver& solver;
        ~TeamFor() { solver.SetWorkerTeam(nullptr); }
    } teamFor{layer.solver};
    layer.solver.SetWorkerTeam(team);
    g.Interpolate(layer.values);
    return g.m_status;
}

int CGridModel::InterpolateLayer(int nx, int ny, float dx, float dy, CMatrix<float>& result,
                                 const CSurveyPoint* points, int pointCount)
{
    // The result matrix must hold [1..nx][1..ny].
    const bool fits = nx >= 1 && ny >= 1 && result.RowLow() <= 1 && result.RowHigh() >= nx &&
                      result.ColLow() <= 1 && result.ColHigh() >= ny;
    LayerGridding& layer = ProcessLayerGridding();
    // A result that does not fit is refused by the gridder, with its message.
    const int status = GridLayerPoints(layer, fits ? nx : 0, ny, dx, dy, Iterpolation_alpha, Iterpolation_pm1,
                                       Iterpolation_pm2, points, pointCount);
    if (!fits) {
        ReleaseLayerGridding();
        return status;
    }
    if (status < 0)
        return status;
    const std::vector<float>& values = layer.values;
    for (int i = 1; i <= nx; ++i) {
        auto row = result[i];
        for (int j = 1; j <= ny; ++j)
            row[j] =
                values[static_cast<size_t>(i - 1) * static_cast<size_t>(ny) + static_cast<size_t>(j - 1)];
    }
    return status;
}
