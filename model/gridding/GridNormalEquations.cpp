#include "model/gridding/GridNormalEquations.h"

#include <algorithm>
#include <cstring>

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
    m_penaltyKind = PenaltyKind::None;
    m_observations.clear();
}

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
