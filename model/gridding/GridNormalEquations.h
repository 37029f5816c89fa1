// The gridder's normal equations for an nx x ny node grid: the upper triangle of the symmetric
// matrix and the right-hand side, in single precision. Node (i, j), 0-based, is variable
// i * ny + j. Every term the gridder adds couples a node only to nodes at most two steps away
// (first and second differences, bilinear cells), so a row holds at most seven upper elements, at
// the column offsets 0, 1, 2, ny - 1, ny, ny + 1 and 2 ny; they are stored row by row, so the
// matrix costs O(nx ny) memory whatever the band width.
// Besides the matrix it keeps what a multigrid solver needs to coarsen it cheaply: a copy of the
// smoothing part (the penalties, the same for every data set on the grid) and the list of data
// observations.
#pragma once

#include "model/gridding/HugePageAllocator.h"

#include <cstdint>
#include <vector>

class CGridNormalEquations
{
public:
    static constexpr int kMaxOffsets = 7;

    // One data equation w (b[0] u(i,j) + b[1] u(i,j+1) + b[2] u(i+1,j) + b[3] u(i+1,j+1) - f)^2.
    struct Observation {
        int i;
        int j;
        float w;
        float b[4];
        float f;
    };

    // Sizes for an nx x ny grid and clears every element; nx, ny >= 2.
    void Reset(int nx, int ny);

    int Nx() const { return m_nx; }
    int Ny() const { return m_ny; }
    int64_t VariableCount() const { return m_n; }

    // The distinct column offsets, ascending (fewer than seven when ny < 4).
    int OffsetCount() const { return m_offsetCount; }
    int64_t Offset(int slot) const { return m_offsets[slot]; }

    // A(r, s) += w for r <= s; s - r must be one of the offsets and s < VariableCount().
    void Add(int64_t r, int64_t s, float w) { m_upper[r * m_offsetCount + m_slotOfOffset[s - r]] += w; }
    // A(r, r + Offset(slot)); zero where the column lies beyond the matrix.
    float Element(int64_t r, int slot) const { return m_upper[r * m_offsetCount + slot]; }

    // The upper elements, row by row, OffsetCount() to a row.
    const GridVector<float>& Upper() const { return m_upper; }

    GridVector<float>& Rhs() { return m_rhs; }
    const GridVector<float>& Rhs() const { return m_rhs; }

    // Copies the matrix as it stands as its penalty part; call after the penalties, before the data.
    void KeepPenalties() { m_penalties = m_upper; }
    // Element(r, slot) of the penalty part; empty until KeepPenalties.
    const GridVector<float>& Penalties() const { return m_penalties; }

    void LogObservation(const Observation& o) { m_observations.push_back(o); }
    const std::vector<Observation>& Observations() const { return m_observations; }

private:
    int m_nx = 0;
    int m_ny = 0;
    int64_t m_n = 0;
    int m_offsetCount = 0;
    int64_t m_offsets[kMaxOffsets] = {};
    std::vector<int8_t> m_slotOfOffset; // 0..2 ny -> slot, -1 for offsets that never occur
    GridVector<float> m_upper;          // m_n rows of m_offsetCount elements
    GridVector<float> m_rhs;
    GridVector<float> m_penalties;
    std::vector<Observation> m_observations;
};
