// The gridder's solver for its symmetric positive definite normal equations: conjugate gradients
// with a geometric multigrid preconditioner (CGridMultigrid) to a residual (scaled by the diagonal)
// of 1e-8 of the right-hand side, and, where that does not converge, a sparse Cholesky factorisation
// in double precision with a fill-reducing ordering. What depends only on the grid (the coarse
// penalty operators, the ordering and symbolic analysis of the factorisation) is built when the
// grid changes and reused for every further solve on it, one per depth level of a model.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CGridNormalEquations;
class CGridMultigrid;
class CWorkerTeam;

class CSparseNormalSolver
{
public:
    CSparseNormalSolver();
    ~CSparseNormalSolver();
    CSparseNormalSolver(const CSparseNormalSolver&) = delete;
    CSparseNormalSolver& operator=(const CSparseNormalSolver&) = delete;

    // Solves the equations; x receives VariableCount() values. Returns 0, or -2 when the matrix
    // is not positive definite (a pivot not above 1e-10), x then untouched.
    int Solve(const CGridNormalEquations& equations, std::vector<float>& x);

    // The last solution in the double precision the solver worked in (VariableCount() values);
    // null when the last solve failed.
    const double* LastSolution() const { return m_lastSolution; }

    // Helpers for the multigrid's sweeps of the next solves (not owned; null: the solving thread
    // alone). The solution does not depend on them.
    void SetWorkerTeam(CWorkerTeam* team) { m_team = team; }

    // Frees everything kept for the grid.
    void Release();

    // For tests and the benchmark: how often the grid-dependent set-up ran, and whether the
    // last solve needed the factorisation.
    int SetupCount() const;
    bool LastSolveFactorised() const { return m_lastFactorised; }
    // Forces the factorisation (the benchmark compares the two).
    void SetFactoriseAlways(bool always) { m_factoriseAlways = always; }

private:
    struct Factorisation;
    std::unique_ptr<CGridMultigrid> m_multigrid;
    std::unique_ptr<Factorisation> m_factorisation;
    int m_factorisationSetups = 0;
    bool m_lastFactorised = false;
    const double* m_lastSolution = nullptr;
    bool m_factoriseAlways = false;
    CWorkerTeam* m_team = nullptr;
};
