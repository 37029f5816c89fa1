// Conjugate gradients in double precision on the gridder's normal equations, preconditioned by
// one geometric multigrid V-cycle per step: the node grid is halved in each direction down to a
// few hundred nodes (bilinear interpolation between levels, Galerkin coarse operators, Chebyshev
// smoothing, a direct band solve on the coarsest grid). Work per solve is O(nx ny). With the
// second differences alone (pm1 = 0), a fourth-order operator, each coarse grid is visited twice
// (a W-cycle) unless the data block below is solved.
// Where the data outweigh the penalties (alpha / pm above about 25) on nodes that are not most of
// the grid (or outweigh them a hundredfold), the nodes the data touch are
// solved together exactly (a sparse factorisation of their block, strips along the survey lines)
// before and after the cycle on the finest grid, and the coarse grids leave them alone: their
// operators are the Galerkin products with those nodes cut out, penalties only. That keeps the
// step count in the tens up to alpha / pm = 1e7; with weaker data the coarse operators carry
// the data terms instead, coarsened for each solve.
// The coarse penalty operators depend only on the grid and the penalties, so they are built once
// and reused while those stay; a grid whose iteration failed is not tried again at the same data
// weight.
#pragma once

#include <memory>
#include <vector>

class CGridNormalEquations;
class CWorkerTeam;

class CGridMultigrid
{
public:
    enum class Outcome {
        Solved,
        Singular,    // the matrix is not positive definite (a pivot or diagonal not above 1e-10)
        NotConverged // breakdown or too many steps: another solver has to decide
    };

    CGridMultigrid();
    ~CGridMultigrid();
    CGridMultigrid(const CGridMultigrid&) = delete;
    CGridMultigrid& operator=(const CGridMultigrid&) = delete;

    // x receives VariableCount() values when Solved (the iteration runs in double precision).
    Outcome Solve(const CGridNormalEquations& equations, std::vector<float>& x);

    // The last solution as the iteration held it, in double precision; null before the first.
    const double* LastSolution() const;

    // Helpers for the sweeps of the next solves (not owned; null: the solving thread alone). The
    // solution is the same to the bit whatever the team.
    void SetWorkerTeam(CWorkerTeam* team) { m_team = team; }

    int LastIterations() const { return m_lastIterations; }
    int SetupCount() const { return m_setupCount; }

private:
    struct Hierarchy;
    std::unique_ptr<Hierarchy> m_hierarchy;
    int m_lastIterations = 0;
    int m_setupCount = 0;
    CWorkerTeam* m_team = nullptr;
};
