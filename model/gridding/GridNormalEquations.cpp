#include "model/gridding/GridNormalEquations.h"

#include <algorithm>

void CGridNormalEquations::Reset(int nx, int ny)
{
    m_nx = nx;
    m_ny = ny;
    m_n = static_cast<int64_t>(nx) * ny;

    const int64_t m = static_cast<int64_t>(ny);
    int64_t candidates[kMaxOffsets] = {0, 1, 2, m - 1, m, m + 1, 2 * m};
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
    m_penalties.clear();
    m_observations.clear();
}
