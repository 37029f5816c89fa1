// The gridder's normal equations for an nx x ny node grid: the upper triangle of the symmetric
// matrix and the right-hand side, in single precision. Node (i, j), 0-based, is variable
// i * ny + j. Every term the gridder adds couples a node only to nodes at most two steps away
// (first and second differences, bilinear cells), so a row holds at most seven upper elements, at
// the column offsets 0, 1, 2, ny - 1, ny, ny + 1 and 2 ny; they are stored as one plane of
// VariableCount() elements for each offset, so the matrix costs O(nx ny) memory whatever the band
// width, and a stencil solver can work on the planes as they are.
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
    // The node weights are kept in double precision: where the data far outweigh the penalties,
    // points close together on a line leave the minimiser sensitive to their rounding.
    struct Observation {
        int i;
        int j;
        float w;
        double b[4];
        float f;
    };

    // How close to the minimiser the solvers bring every node, as a part of the largest value:
    // fifty times inside the gridder's tolerance of 2e-5 of it, so that an estimate of the error
    // that falls short by as much still keeps to that.
    static constexpr double kAccuracy = 4e-7;

    // Sizes for an nx x ny grid and clears every element; nx, ny >= 2.
    void Reset(int nx, int ny);

    int Nx() const { return m_nx; }
    int Ny() const { return m_ny; }
    int64_t VariableCount() const { return m_n; }

    // The distinct column offsets, ascending (fewer than seven when ny < 4).
    int OffsetCount() const { return m_offsetCount; }
    int64_t Offset(int slot) const { return m_offsets[slot]; }

    // A(r, s) += w for r <= s; s - r must be one of the offsets and s < VariableCount().
    void Add(int64_t r, int64_t s, float w) { m_upper[m_slotOfOffset[s - r] * m_n + r] += w; }
    // A(r, r + Offset(slot)); zero where the column lies beyond the matrix.
    float Element(int64_t r, int slot) const { return m_upper[slot * m_n + r]; }

    // The upper elements, OffsetCount() planes of VariableCount(): A(r, r + Offset(slot)) at
    // slot * VariableCount() + r.
    const GridVector<float>& Upper() const { return m_upper; }

    GridVector<float>& Rhs() { return m_rhs; }
    const GridVector<float>& Rhs() const { return m_rhs; }

    // Keeps the matrix as it stands as its penalty part; call after the penalties, before the data.
    // The gridder's penalties are the same on every node but those within three of the border,
    // so they are kept as one row for each pair of border distances (0, 1, 2, inside, and from
    // the far border 2, 1, 0), a few hundred values; a matrix that is not so is kept whole.
    void KeepPenalties();
    bool HasPenalties() const { return m_penaltyKind != PenaltyKind::None; }
    // Element(r, slot) of the penalty part.
    float Penalty(int64_t r, int slot) const
    {
        if (m_penaltyKind == PenaltyKind::Whole)
            return m_penalties[static_cast<size_t>(slot * m_n + r)];
        const int64_t i = r / m_ny;
        const int64_t j = r - i * m_ny;
        return m_penaltyRows[static_cast<size_t>(
            (BorderClass(i, m_nx) * kBorderClasses + BorderClass(j, m_ny)) * m_offsetCount + slot)];
    }
    // The same for equal penalties on the same grid, and, but for a collision, differs otherwise.
    uint64_t PenaltyHash() const;

    void LogObservation(const Observation& o) { m_observations.push_back(o); }
    const std::vector<Observation>& Observations() const { return m_observations; }

    // The weights of the first- and second-difference penalties the matrix holds (the gridder's
    // terms: first differences of x- and y-neighbours, second differences of x- and y-triples and
    // twice the mixed difference of each cell); Reset clears them.
    void SetPenaltyWeights(float pm1, float pm2)
    {
        m_pm1 = pm1;
        m_pm2 = pm2;
    }
    // y = A x and b += the right-hand side, in double precision from the terms themselves (these
    // weights and the observations), not from the stored matrix: that holds them rounded to single
    // precision, and with weak penalties the equations are so ill-conditioned that the minimiser
    // of the rounded matrix lies far from theirs.
    void Product(const double* x, double* y) const;
    // y += the data terms' part of A x (Product's last step, after the penalty rows).
    void AddObservationProduct(const double* x, double* y) const;
    void AddRightHandSide(double* b) const;
    // r = b - A x.
    void Residual(const double* x, double* r) const;
    // Grid row i (ny values) of P x, the penalties' part of A x: from rows i - 2 .. i + 2 of x
    // alone, so that rows can be computed apart. scratch holds PenaltyScratch() values.
    void PenaltyRow(int64_t i, const double* x, double* row, double* scratch) const;
    int64_t PenaltyScratch() const { return 2 * (static_cast<int64_t>(m_ny) + 4); }

private:
    static constexpr int kBorderClasses = 7;
    static int64_t BorderClass(int64_t i, int64_t count)
    {
        return i < 3 ? i : i >= count - 3 ? kBorderClasses - count + i : 3;
    }
    enum class PenaltyKind { None, Rows, Whole };

    int m_nx = 0;
    int m_ny = 0;
    int64_t m_n = 0;
    int m_offsetCount = 0;
    int64_t m_offsets[kMaxOffsets] = {};
    std::vector<int8_t> m_slotOfOffset; // 0..2 ny -> slot, -1 for offsets that never occur
    GridVector<float> m_upper;          // m_offsetCount planes of m_n elements
    GridVector<float> m_rhs;
    PenaltyKind m_penaltyKind = PenaltyKind::None;
    std::vector<float> m_penaltyRows; // kBorderClasses^2 rows of m_offsetCount
    GridVector<float> m_penalties;    // the planes of Upper(), where the rows do not hold them
    std::vector<Observation> m_observations;
    float m_pm1 = 0.0f;
    float m_pm2 = 0.0f;
};
