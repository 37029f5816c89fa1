// The program's one lateral gridder: scattered points (x, y, value) to values at the centres of a
// regular nx x ny grid by regularised least squares. The surface minimises
//   sum over points of alpha (bilinear interpolation of the four surrounding nodes - value)^2
//   + pm1 (first differences of neighbouring nodes)^2
//   + pm2 (second differences in x and y, and 2 x the mixed cell difference)^2 (thin-plate energy),
// differences taken on node values, not divided by dx or dy. Points up to half a cell beyond the
// outer centres are used (the bilinear weights extrapolate there); points further out are not.
//
// A plain object for one gridding call: the caller sets the points, the grid (SetGrid) and the
// weights, runs Interpolate and reads the status. Indices here are 0-based: node (i, j) is
// i = 0..nx-1 along x, j = 0..ny-1 along y, variable i * ny + j, and a grid matrix is nx rows of
// ny floats, element i * ny + j.
#pragma once

#include "model/gridding/GridNormalEquations.h"

#include <cstdint>
#include <vector>

class CSparseNormalSolver;

// The equations, the solver's levels and vectors, and the result matrices of one gridding come
// to about this much a node (140 bytes measured on large grids, with some room).
inline constexpr double kGridderBytesPerNode = 160.0;

class CGridInterpolation
{
public:
    enum class Solver {
        Sparse,         // CSparseNormalSolver (multigrid conjugate gradients); what the program uses
        BandedReference // single-precision band Cholesky, kept as the reference
    };

    // Output modes.
    static constexpr int kPlain = 0;
    static constexpr int kResidual = 1;
    static constexpr int kRegional = 2;

    // Node centres: centre x of node i is i dx + dx / 2, likewise y; the first and last centres
    // bound the node area.
    void SetGrid(int nx, int ny, float dx, float dy);

    // Runs one gridding into result (nx * ny floats). Leaves result untouched and sets the status
    // to -2 when the equations cannot be solved (singular, or with weights so far apart that the
    // solution does not solve them), or the grid has fewer than two nodes in a
    // direction, or the fields do not fit together. Throws std::bad_alloc, with result untouched,
    // when the grid needs more memory than the machine has or can give.
    void Interpolate(std::vector<float>& result);

    // The steps of Interpolate.
    void AssembleNormalEquations();
    void AddDataTerms();
    // Normal-equation share of the observation w (b1 u(i,j) + b2 u(i,j+1) + b3 u(i+1,j) +
    // b4 u(i+1,j+1) - f)^2.
    void AddBilinearTerm(float w, float b1, float b2, float b3, float b4, float f, int i, int j);
    // Each solves the assembled equations into m_solution and sets the status.
    void Solve();
    void SolveBandCholesky();
    void SolveSparse();
    // Checks m_solution against the terms the weights define, in double precision, corrects it
    // through the stored matrix where that helps, and sets the status to -2, with the message,
    // when it does not solve them (weights too far apart for the single-precision matrix).
    // Interpolate runs it after the band reference; the sparse solver solves the terms itself.
    void Refine();
    // The norm of b - A x for those terms, scaled by the stored diagonal; b - A x itself into
    // out when given (which may be the equations' right-hand side: b is taken from the terms).
    double Residual(const double* x, float* out) const;
    // Moving average of result into m_regional and result - regional into m_residual.
    void SplitRegionalResidual(const std::vector<float>& result);

    // Points, in the grid's own frame.
    std::vector<float> m_x;
    std::vector<float> m_y;
    std::vector<float> m_value;

    // Grid.
    int m_nx = 0;
    int m_ny = 0;
    float m_dx = 0.0f;
    float m_dy = 0.0f;
    std::vector<float> m_centreX;
    std::vector<float> m_centreY;
    float m_firstCentreX = 0.0f;
    float m_lastCentreX = 0.0f;
    float m_firstCentreY = 0.0f;
    float m_lastCentreY = 0.0f;

    // Weights of the data equations, the first-difference and the second-difference penalties.
    float m_alpha = 32.0f;
    float m_pm1 = 0.5f;
    float m_pm2 = 0.5f;

    int m_outputMode = kPlain;
    float m_residualFactor = 1.0f; // multiplies negative residuals in mode 1
    int m_window = 1;              // moving-average width in nodes, odd (modes 1 and 2)

    Solver m_solver = Solver::Sparse;
    // Optional, not owned: a sparse solver kept by the caller across calls on the same grid, so
    // that its analysis is reused. Without it each call analyses afresh.
    CSparseNormalSolver* m_sparseSolver = nullptr;

    // 0 success, -2 not solved.
    int m_status = 0;

    // Working state and results.
    CGridNormalEquations m_equations;
    std::vector<float> m_solution;
    std::vector<float> m_regional;
    std::vector<float> m_residual;

private:
    bool FieldsFit() const;
    double ScaledNorm(const float* v) const;
};
