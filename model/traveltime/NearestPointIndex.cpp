#include "model/traveltime/NearestPointIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>

CNearestPointIndex::CNearestPointIndex(const std::vector<float>& x, const std::vector<float>& y)
{
    const size_t n = std::min(x.size(), y.size());
    for (size_t p = 0; p < n; ++p)
        if (std::isfinite(x[p]) && std::isfinite(y[p])) {
            m_x.push_back(x[p]);
            m_y.push_back(y[p]);
            m_source.push_back(static_cast<int>(p));
        }
    if (m_x.empty())
        return;
    auto [minX, maxX] = std::minmax_element(m_x.begin(), m_x.end());
    auto [minY, maxY] = std::minmax_element(m_y.begin(), m_y.end());
    m_minX = *minX;
    m_minY = *minY;
    m_maxX = *maxX;
    m_maxY = *maxY;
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

template <typename Visit, typename Radius>
void CNearestPointIndex::Search(double x, double y, Visit visit, Radius radius) const
{
    const int ci = CellOf(x, m_minX, m_cellsX), cj = CellOf(y, m_minY, m_cellsY);
    // How far the query lies outside the points' extent across each axis: every point is at
    // least that far away along it, which bounds the cells beyond the open sides too.
    const double outsideX = std::max({m_minX - x, x - m_maxX, 0.0});
    const double outsideY = std::max({m_minY - y, y - m_maxY, 0.0});
    const int maxRing = std::max({ci, m_cellsX - 1 - ci, cj, m_cellsY - 1 - cj});
    for (int ring = 0; ring <= maxRing; ++ring) {
        const int i0 = ci - ring, i1 = ci + ring, j0 = cj - ring, j1 = cj + ring;
        auto scan = [&](int i, int j) {
            const size_t c = static_cast<size_t>(i) * static_cast<size_t>(m_cellsY) + static_cast<size_t>(j);
            if (m_start[c] == m_start[c + 1])
                return;
            // A cell whose box lies beyond the best so far holds no nearer point; the last cell
            // of each axis reaches to the extent's end.
            const double left = m_minX + i * m_cell, right = i == m_cellsX - 1 ? m_maxX : left + m_cell;
            const double bottom = m_minY + j * m_cell, top = j == m_cellsY - 1 ? m_maxY : bottom + m_cell;
            const double dx = std::max({left - x, x - right, 0.0}), dy = std::max({bottom - y, y - top, 0.0});
            if (std::sqrt(dx * dx + dy * dy) > radius() * (1.0 + 1e-5) + 1e-5)
                return;
            for (int k = m_start[c]; k < m_start[c + 1]; ++k)
                visit(static_cast<size_t>(m_order[static_cast<size_t>(k)]));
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
        // Every point not yet seen lies beyond one of the open sides of the block of cells done
        // so far (edge cells of the grid reach to infinity): at least as far as that side along
        // one axis and as the extent along the other.
        auto side = [](double across, double along) { return std::sqrt(across * across + along * along); };
        double bound = std::numeric_limits<double>::infinity();
        if (i0 > 0)
            bound = std::min(bound, side(x - (m_minX + i0 * m_cell), outsideY));
        if (i1 < m_cellsX - 1)
            bound = std::min(bound, side(m_minX + (i1 + 1) * m_cell - x, outsideY));
        if (j0 > 0)
            bound = std::min(bound, side(y - (m_minY + j0 * m_cell), outsideX));
        if (j1 < m_cellsY - 1)
            bound = std::min(bound, side(m_minY + (j1 + 1) * m_cell - y, outsideX));
        // The slack covers the rounding of the distances against the exact ones.
        if (bound > radius() * (1.0 + 1e-5) + 1e-5)
            break;
    }
}

float CNearestPointIndex::NearestDistance(float x, float y) const
{
    if (m_x.empty())
        return -1.0f;
    float best = std::numeric_limits<float>::infinity();
    Search(
        x, y, [&](size_t p) { best = std::min(best, PlanDistance(x, y, m_x[p], m_y[p])); },
        [&] { return static_cast<double>(best); });
    return best;
}

int CNearestPointIndex::NearestPoint(double x, double y) const
{
    if (m_x.empty())
        return -1;
    double best = std::numeric_limits<double>::infinity();
    int nearest = -1;
    Search(
        x, y,
        [&](size_t p) {
            const double dx = m_x[p] - x, dy = m_y[p] - y;
            const double d2 = dx * dx + dy * dy;
            if (d2 < best || (d2 == best && m_source[p] < nearest)) {
                best = d2;
                nearest = m_source[p];
            }
        },
        [&] { return std::sqrt(best); });
    return nearest;
}
