/*
 * Holds a grid's least-squares equations in two forms: float planes of matrix elements, and the
 * penalty weights and observations behind them, from which the double-precision products are
 * worked out. Reset comes first, since it fixes the offsets the planes are indexed by;
 * KeepPenalties has to run while the planes hold penalties alone. Product and Residual do not read
 * the planes, so the weights and the logged observations must match what was added to them.
 */
#include "model/gridding/GridNormalEquations.h"

#include <algorithm>
#include <cstring>
#include <vector>

void CGridNormalEquations::Reset(int nx, int ny)
{
    m_nx = nx;
    m_ny = ny;
    m_n = static_cast<int64_t>(nx) * ny;

    const int64_t m = static_cast<int64_t>(ny);
    int64_t candidates[kMaxOffsets] = {0, 1, 2, m - 1, m, m + 1, 2 * m};
    // Sorting brings coinciding offsets together, so that each gets one plane: ny = 3 gives 0, 1,
    // 2, 2, 3, 4, 6 and so six planes, ny = 2 five.
    std::sort(candidates, candidates + kMaxOffsets);
    m_offsetCount = 0;
    for (int64_t offset : candidates)
        if (m_offsetCount == 0 || m_offsets[m_offsetCount - 1] != offset)
            m_offsets[m_offsetCount++] = offset;

    m_slotOfOffset.assign(static_cast<size_t>(2 * m + 1), -1);
    for (int slot = 0; slot < m_offsetCount; ++slot)
        m_slotOfOffset[static_cast<size_t>(m_offsets[slot])] = static_cast<int8_t>(slot);

    m_upper.assign(static_cast<size_t>(m_n) * static_cast<size_t>(m_offsetCount), 0.0f);
    m_rhs.assign(static_cast<size_t>(m_n), 0.0f);
    m_penaltyKind = PenaltyKind::None;
    m_observations.clear();
    m_pm1 = 0.0f;
    m_pm2 = 0.0f;
}

// The first node met in each pair of border classes supplies its row, and later nodes of that pair
// must equal it exactly, rounding included; one mismatch ends the scan and the planes are copied
// whole.
void CGridNormalEquations::KeepPenalties()
{
    const int count = m_offsetCount;
    m_penaltyRows.assign(static_cast<size_t>(kBorderClasses * kBorderClasses * count), 0.0f);
    std::vector<int64_t> classOfJ(static_cast<size_t>(m_ny));
    for (int64_t j = 0; j < m_ny; ++j)
        classOfJ[static_cast<size_t>(j)] = BorderClass(j, m_ny);
    std::vector<uint8_t> seen(kBorderClasses * kBorderClasses, 0);
    bool rows = true;
    for (int64_t i = 0; i < m_nx && rows; ++i) {
        const int64_t ci = BorderClass(i, m_nx);
        for (int64_t j = 0; j < m_ny && rows; ++j) {
            const int64_t pair = ci * kBorderClasses + classOfJ[static_cast<size_t>(j)];
            float* row = m_penaltyRows.data() + pair * count;
            const int64_t r = i * m_ny + j;
            if (!seen[static_cast<size_t>(pair)]) {
                seen[static_cast<size_t>(pair)] = 1;
                for (int slot = 0; slot < count; ++slot)
                    row[slot] = m_upper[static_cast<size_t>(slot * m_n + r)];
                continue;
            }
            for (int slot = 0; slot < count; ++slot)
                if (row[slot] != m_upper[static_cast<size_t>(slot * m_n + r)]) {
                    rows = false;
                    break;
                }
        }
    }
    if (rows) {
        m_penaltyKind = PenaltyKind::Rows;
        GridVector<float>().swap(m_penalties);
    } else {
        m_penaltyKind = PenaltyKind::Whole;
        m_penalties = m_upper;
    }
}

uint64_t CGridNormalEquations::PenaltyHash() const
{
    uint64_t h = 1469598103934665603ull;
    auto add = [&h](const float* values, size_t count) {
        for (size_t k = 0; k < count; ++k) {
            uint32_t bits;
            std::memcpy(&bits, &values[k], sizeof bits);
            h = (h ^ bits) * 1099511628211ull;
        }
    };
    h = (h ^ static_cast<uint64_t>(m_penaltyKind)) * 1099511628211ull;
    if (m_penaltyKind == PenaltyKind::Whole)
        add(m_penalties.data(), m_penalties.size());
    else if (m_penaltyKind == PenaltyKind::Rows)
        add(m_penaltyRows.data(), m_penaltyRows.size());
    return h;
}

// The penalty rows overwrite y, so they come before the observations, which add to it. y must not
// overlap x, which later rows still read.
void CGridNormalEquations::Product(const double* x, double* y) const
{
    std::vector<double> scratch(static_cast<size_t>(PenaltyScratch()));
    for (int64_t i = 0; i < m_nx; ++i)
        PenaltyRow(i, x, y + i * m_ny, scratch.data());
    AddObservationProduct(x, y);
}

void CGridNormalEquations::AddObservationProduct(const double* x, double* y) const
{
    const int64_t ny = m_ny;
    for (const Observation& o : m_observations) {
        const int64_t u = static_cast<int64_t>(o.i) * ny + o.j;
        // One term adds w (b . x) b: with w = 2, all b 0.25 and x = 1 at the four nodes, d is 2
        // and each node gains 0.5.
        const double d = static_cast<double>(o.w) *
                         (o.b[0] * x[u] + o.b[1] * x[u + 1] + o.b[2] * x[u + ny] + o.b[3] * x[u + ny + 1]);
        y[u] += d * o.b[0];
        y[u + 1] += d * o.b[1];
        y[u + ny] += d * o.b[2];
        y[u + ny + 1] += d * o.b[3];
    }
}

void CGridNormalEquations::Residual(const double* x, double* r) const
{
    Product(x, r);
    for (int64_t k = 0; k < m_n; ++k)
        r[k] = -r[k];
    // b comes from the observations in double precision, not from the float m_rhs.
    AddRightHandSide(r);
}

void CGridNormalEquations::PenaltyRow(int64_t i, const double* x, double* row, double* scratch) const
{
    // Each term w (c . u)^2 adds w c_k (c . x) to row k; row i takes the share of every term
    // that reaches it. A term that does not exist at this row (beyond the border) has weight 0
    // and reads row i in place of the missing one.
    const int64_t nx = m_nx;
    const int64_t ny = m_ny;
    const double pm1 = m_pm1;
    const double pm2 = m_pm2;
    // Clamping keeps the pointers inside x at the borders. Some then coincide, which __restrict
    // allows for data only read; row and scratch must not overlap x or each other.
    auto gridRow = [&](int64_t k) { return x + std::clamp<int64_t>(k, 0, nx - 1) * ny; };
    const double* __restrict xm2 = gridRow(i - 2);
    const double* __restrict xm1 = gridRow(i - 1);
    const double* __restrict x0 = gridRow(i);
    const double* __restrict xp1 = gridRow(i + 1);
    const double* __restrict xp2 = gridRow(i + 2);
    const bool up = i >= 1;
    const bool down = i + 1 < nx;
    // First differences with rows i - 1 and i + 1, second differences of the x-triples centred
    // on rows i - 1, i and i + 1, and the cells of rows i - 1, i and of rows i, i + 1.
    const double firstUp = up ? pm1 : 0.0;
    const double firstDown = down ? pm1 : 0.0;
    const double tripleUp = i >= 2 ? pm2 : 0.0;
    const double tripleHere = up && down ? -2.0 * pm2 : 0.0;
    const double tripleDown = i + 2 < nx ? pm2 : 0.0;
    const double cellUp = up ? 2.0 * pm2 : 0.0;
    const double cellDown = down ? 2.0 * pm2 : 0.0;
    // The terms along the row, as the share each adds at its first node; s for the pairs (first
    // differences and the cells), t for the triples, two zeros before and after.
    double* __restrict s = scratch;
    double* __restrict t = scratch + ny + 4;
    s[0] = s[1] = s[ny + 1] = s[ny + 2] = s[ny + 3] = 0.0;
    t[0] = t[1] = t[ny] = t[ny + 1] = t[ny + 2] = t[ny + 3] = 0.0;
    // Row i holds the first two nodes of the cell shared with row i + 1, signs +, -, and the last
    // two of the cell shared with row i - 1, signs -, +; hence cellUp is subtracted.
    for (int64_t j = 0; j + 1 < ny; ++j)
        s[j + 2] = pm1 * (x0[j] - x0[j + 1]) + cellDown * (x0[j] - x0[j + 1] - xp1[j] + xp1[j + 1]) -
                   cellUp * (xm1[j] - xm1[j + 1] - x0[j] + x0[j + 1]);
    for (int64_t j = 0; j + 2 < ny; ++j)
        t[j + 2] = pm2 * (x0[j] - 2.0 * x0[j + 1] + x0[j + 2]);
    double* __restrict y = row;
    // Node j is first in pair j and second in pair j - 1, hence s[j + 2] - s[j + 1]; triples give
    // 1, -2, 1 likewise. With pm2 = 1 and x0 = 0, 0, 1, 0, 0, t[2..4] is 1, -2, 1 and the t part
    // of y is 1, -4, 6, -4, 1.
    for (int64_t j = 0; j < ny; ++j)
        y[j] = firstUp * (x0[j] - xm1[j]) + firstDown * (x0[j] - xp1[j]) +
               tripleUp * (xm2[j] - 2.0 * xm1[j] + x0[j]) + tripleHere * (xm1[j] - 2.0 * x0[j] + xp1[j]) +
               tripleDown * (x0[j] - 2.0 * xp1[j] + xp2[j]) + (s[j + 2] - s[j + 1]) +
               (t[j + 2] - 2.0 * t[j + 1] + t[j]);
}

// Spreads w f over the four nodes as AddObservationProduct spreads w (b . x); b is not cleared
// first.
void CGridNormalEquations::AddRightHandSide(double* b) const
{
    const int64_t ny = m_ny;
    for (const Observation& o : m_observations) {
        const int64_t u = static_cast<int64_t>(o.i) * ny + o.j;
        const double d = static_cast<double>(o.w) * o.f;
        b[u] += d * o.b[0];
        b[u + 1] += d * o.b[1];
        b[u + ny] += d * o.b[2];
        b[u + ny + 1] += d * o.b[3];
    }
}
