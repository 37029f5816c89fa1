#include "model/traveltime/NearestPointIndex.h"

#include <algorithm>
#include <limits>

CNearestPointIndex::CNearestPointIndex(const std::vector<float>& x, const std::vector<float>& y)
{
    const size_t n = std::min(x.size(), y.size());
    for (size_t p = 0; p < n; ++p)
        if (std::isfinite(x[p]) && std::isfinite(y[p])) {
            m_x.push_back(x[p]);
            m_y.push_back(y[p]);
        }
    if (m_x.empty())
        return;
    auto [minX, maxX] = std::minmax_element(m_x.begin(), m_x.end());
    auto [minY, maxY] = std::minmax_element(m_y.begin(), m_y.end());
    m_minX = *minX;
    m_minY = *minY;
    const double w = std::max(static_cast<double>(*maxX) - m_minX, 1e-9);
    const double h = std::max(static_cast<double>(*maxY) - m_minY, 1e-9);
    // About two points a cell.
    const double cells = std::max(1.0, static_cast<double>(m_x.size()) / 2.0);
    // Square cells; a long thin extent gets no more cells along it than points.
    m_cell = std::max({std::sqrt(w * h / cells), std::max(w, h) / cells, std::max(w, h) / 4096.0});
    m_cellsX = static_cast<int>(std::min(4096.0, std::floor(w / m_cell) + 1));
    m_cellsY = static_cast<int>(std::min(4096.0, std::floor(h / m_cell) + 1));

    const size_t total = static_cast<size_t>(m_cellsX) * static_cast<size_t>(m_cellsY);
    std::vector<int> cellOf(m_x.size());
    m_start.assign(total + 1, 0);
    for (size_t p = 0; p < m_x.size(); ++p) {
        const int c = CellOf(m_x[p], m_minX, m_cellsX) * m_cellsY + CellOf(m_y[p], m_minY, m_cellsY);
        cellOf[p] = c;
        ++m_start[static_cast<size_t>(c) + 1];
    }
    for (size_t c = 0; c < total; ++c)
        m_start[c + 1] += m_start[c];
    m_order.resize(m_x.size());
    std::vector<int> fill(m_start.begin(), m_start.end() - 1);
    for (size_t p = 0; p < m_x.size(); ++p)
        m_order[static_cast<size_t>(fill[static_cast<size_t>(cellOf[p])]++)] = static_cast<int>(p);
}

int CNearestPointIndex::CellOf(double value, double origin, int cells) const
{
    const double c = std::floor((value - origin) / m_cell);
    if (!(c > 0.0))
        return 0;
    return c >= cells - 1 ? cells - 1 : static_cast<int>(c);
}

float CNearestPointIndex::NearestDistance(float x, float y) const
{
    if (m_x.empty())
        return -1.0f;
    const int ci = CellOf(x, m_minX, m_cellsX), cj = CellOf(y, m_minY, m_cellsY);
    float best = std::numeric_limits<float>::infinity();
    const int maxRing = std::max({ci, m_cellsX - 1 - ci, cj, m_cellsY - 1 - cj});
    for (int ring = 0; ring <= maxRing; ++ring) {
        const int i0 = ci - ring, i1 = ci + ring, j0 = cj - ring, j1 = cj + ring;
        auto scan = [&](int i, int j) {
            const size_t c = static_cast<size_t>(i) * static_cast<size_t>(m_cellsY) + static_cast<size_t>(j);
            for (int k = m_start[c]; k < m_start[c + 1]; ++k) {
                const size_t p = static_cast<size_t>(m_order[static_cast<size_t>(k)]);
                best = std::min(best, PlanDistance(x, y, m_x[p], m_y[p]));
            }
        };
        // Only the ring's own cells: the ones inside it were done before.
        const int jLow = std::max(j0, 0), jHigh = std::min(j1, m_cellsY - 1);
        for (int i = std::max(i0, 0); i <= std::min(i1, m_cellsX - 1); ++i) {
            if (i == i0 || i == i1) {
                for (int j = jLow; j <= jHigh; ++j)
                    scan(i, j);
            } else {
                if (j0 >= 0)
                    scan(i, j0);
                if (j1 < m_cellsY && j1 != j0)
                    scan(i, j1);
            }
        }
        // Every point not yet seen lies outside the block of cells done so far (edge cells of
        // the grid reach to infinity); the block's nearest open side bounds its distance.
        double bound = std::numeric_limits<double>::infinity();
        if (i0 > 0)
            bound = std::min(bound, static_cast<double>(x) - (m_minX + i0 * m_cell));
        if (i1 < m_cellsX - 1)
            bound = std::min(bound, m_minX + (i1 + 1) * m_cell - static_cast<double>(x));
        if (j0 > 0)
            bound = std::min(bound, static_cast<double>(y) - (m_minY + j0 * m_cell));
        if (j1 < m_cellsY - 1)
            bound = std::min(bound, m_minY + (j1 + 1) * m_cell - static_cast<double>(y));
        // The slack covers the rounding of PlanDistance against the exact distance.
        if (bound > static_cast<double>(best) * (1.0 + 1e-5) + 1e-5)
            break;
    }
    return best;
}
