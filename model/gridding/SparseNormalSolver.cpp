/*
 * Solves the normal equations by multigrid, and by a sparse LDL^T factorisation when that does not
 * converge or when factorising is forced. Both solvers are made at first use and kept: the
 * factorisation's pattern and ordering serve until the grid size changes, and only its values are
 * renewed for each solve. The last solution is handed out as a pointer into whichever solver gave
 * it, so it lasts no longer than that solver's memory.
 */
#include "model/gridding/SparseNormalSolver.h"

#include "model/gridding/GridMultigrid.h"
#include "model/gridding/GridNormalEquations.h"

#include <Eigen/OrderingMethods>
#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>

#include <limits>
#include <new>

namespace
{

using SparseMatrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;
using Factor = Eigen::SimplicialLDLT<SparseMatrix, Eigen::Upper, Eigen::AMDOrdering<int>>;

constexpr double kMinPivot = 1e-10;

// Calls f(row, slot) for the stored elements of column s in ascending row order.
template <typename F> void ForEachInColumn(const CGridNormalEquations& eq, int64_t s, F&& f)
{
    // Offsets ascend with the slot, so the largest gives the smallest row. Solve lays out the
    // pattern and later fills its values in this order, and the two passes must agree.
    for (int slot = eq.OffsetCount() - 1; slot >= 0; --slot) {
        const int64_t r = s - eq.Offset(slot);
        if (r >= 0)
            f(r, slot);
    }
}

} // namespace

struct CSparseNormalSolver::Factorisation {
    int nx = 0;
    int ny = 0;
    SparseMatrix a; // upper triangle, every element the equations can hold, explicit zeros included
    Factor factor;
    Eigen::VectorXd solution;
};

CSparseNormalSolver::CSparseNormalSolver() = default;
CSparseNormalSolver::~CSparseNormalSolver() = default;

void CSparseNormalSolver::Release()
{
    m_lastSolution = nullptr;
    m_multigrid.reset();
    m_factorisation.reset();
}

// The multigrid's count goes with it on Release; the factorisation's own is kept.
int CSparseNormalSolver::SetupCount() const
{
    return (m_multigrid ? m_multigrid->SetupCount() : 0) + m_factorisationSetups;
}

int CSparseNormalSolver::Solve(const CGridNormalEquations& eq, std::vector<float>& x)
{
    m_lastFactorised = false;
    m_lastSolution = nullptr;
    const int64_t n = eq.VariableCount();
    if (n <= 0)
        return -2;
    // Eigen indexes rows and nonzeros with int.
    if (n > std::numeric_limits<int>::max() / CGridNormalEquations::kMaxOffsets)
        throw std::bad_alloc();

    if (!m_factoriseAlways) {
        if (!m_multigrid)
            m_multigrid = std::make_unique<CGridMultigrid>();
        m_multigrid->SetWorkerTeam(m_team);
        switch (m_multigrid->Solve(eq, x)) {
        case CGridMultigrid::Outcome::Solved:
            m_lastSolution = m_multigrid->LastSolution();
            return 0;
        // Final: a singular matrix is not passed on to the factorisation.
        case CGridMultigrid::Outcome::Singular:
            return -2;
        case CGridMultigrid::Outcome::NotConverged:
            break;
        }
    }

    m_lastFactorised = true;
    if (!m_factorisation || m_factorisation->nx != eq.Nx() || m_factorisation->ny != eq.Ny()) {
        // The old factor is freed before the new one is built, so the two do not take memory
        // together. m_factorisation is set last, so a throw on the way leaves it null and the next
        // factorised solve builds it afresh.
        m_factorisation.reset();
        auto f = std::make_unique<Factorisation>();
        f->nx = eq.Nx();
        f->ny = eq.Ny();
        f->a.resize(static_cast<int>(n), static_cast<int>(n));
        Eigen::VectorXi perColumn(static_cast<int>(n));
        for (int64_t s = 0; s < n; ++s) {
            int count = 0;
            ForEachInColumn(eq, s, [&](int64_t, int) { ++count; });
            perColumn[static_cast<int>(s)] = count;
        }
        f->a.reserve(perColumn);
        for (int64_t s = 0; s < n; ++s)
            ForEachInColumn(
                eq, s, [&](int64_t r, int) { f->a.insert(static_cast<int>(r), static_cast<int>(s)) = 0.0; });
        // Leaves the values contiguous, column after column, which the running index below relies
        // on.
        f->a.makeCompressed();
        f->factor.analyzePattern(f->a);
        ++m_factorisationSetups;
        m_factorisation = std::move(f);
    }
    Factorisation& f = *m_factorisation;

    double* values = f.a.valuePtr();
    int64_t next = 0;
    for (int64_t s = 0; s < n; ++s)
        ForEachInColumn(eq, s, [&](int64_t r, int slot) { values[next++] = eq.Element(r, slot); });

    f.factor.factorize(f.a);
    if (f.factor.info() != Eigen::Success)
        return -2;
    // LDL^T can succeed on an indefinite matrix, so each pivot is checked; the negated test also
    // rejects NaN.
    const Eigen::VectorXd& d = f.factor.vectorD();
    for (Eigen::Index k = 0; k < d.size(); ++k)
        if (!(d[k] > kMinPivot))
            return -2;

    Eigen::VectorXd b(static_cast<Eigen::Index>(n));
    const GridVector<float>& rhs = eq.Rhs();
    for (int64_t r = 0; r < n; ++r)
        b[r] = rhs[static_cast<size_t>(r)];
    // Kept in f, not in a local, since m_lastSolution outlives the call.
    f.solution = f.factor.solve(b);
    x.resize(static_cast<size_t>(n));
    for (int64_t r = 0; r < n; ++r)
        x[static_cast<size_t>(r)] = static_cast<float>(f.solution[r]);
    m_lastSolution = f.solution.data();
    return 0;
}
