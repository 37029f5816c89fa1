#include "model/gridding/SparseNormalSolver.h"

#include "model/gridding/GridMultigrid.h"
#include "model/gridding/GridNormalEquations.h"

#include <Eigen/OrderingMethods>
#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>

#include <cmath>
#include <limits>
#include <new>

namespace
{

using SparseMatrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;
using Factor = Eigen::SimplicialLDLT<SparseMatrix, Eigen::Upper, Eigen::AMDOrdering<int>>;

constexpr double kMinPivot = 1e-10;
// Nodes this far apart in i and in j never share a row of the matrix.
constexpr int64_t kProbeStride = 5;
constexpr int kMaxRefinements = 6;
// Corrections that shrink slower than this are taken as not converging.
constexpr double kRefinementRate = 0.5;

// Calls f(row, slot) for the stored elements of column s in ascending row order.
template <typename F> void ForEachInColumn(const CGridNormalEquations& eq, int64_t s, F&& f)
{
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
        case CGridMultigrid::Outcome::Singular:
            // The penalties alone are singular; with data, it may be the stored matrix alone,
            // whose rounding can lose the weaker terms beside far stronger ones.
            if (eq.Observations().empty())
                return -2;
            break;
        case CGridMultigrid::Outcome::NotConverged:
            break;
        }
    }

    m_lastFactorised = true;
    if (!m_factorisation || m_factorisation->nx != eq.Nx() || m_factorisation->ny != eq.Ny()) {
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
        f->a.makeCompressed();
        f->factor.analyzePattern(f->a);
        ++m_factorisationSetups;
        m_factorisation = std::move(f);
    }
    Factorisation& f = *m_factorisation;

    // The elements as the terms define them, in double precision (the stored matrix rounds them
    // to single): column s of A read off the product with x = 1 on every node of s's class of
    // (i mod 5, j mod 5), as no two nodes of a class lie in one row's stencil. An element the
    // stencil has no place for (from one grid row's end to the next one's start) stays zero.
    const int64_t ny = eq.Ny();
    std::vector<double> probe(static_cast<size_t>(n));
    std::vector<double> column(static_cast<size_t>(n));
    double* values = f.a.valuePtr();
    std::fill(values, values + f.a.nonZeros(), 0.0);
    const int64_t nx = eq.Nx();
    for (int64_t ci = 0; ci < kProbeStride && ci < nx; ++ci)
        for (int64_t cj = 0; cj < kProbeStride && cj < ny; ++cj) {
            std::fill(probe.begin(), probe.end(), 0.0);
            for (int64_t i = ci; i < nx; i += kProbeStride)
                for (int64_t j = cj; j < ny; j += kProbeStride)
                    probe[static_cast<size_t>(i * ny + j)] = 1.0;
            eq.Product(probe.data(), column.data());
            for (int64_t i = ci; i < nx; i += kProbeStride)
                for (int64_t j = cj; j < ny; j += kProbeStride) {
                    const int64_t s = i * ny + j;
                    int64_t next = f.a.outerIndexPtr()[s];
                    ForEachInColumn(eq, s, [&](int64_t r, int) {
                        const int64_t dj = j - r % ny;
                        if (dj >= -2 && dj <= 2)
                            values[next] = column[static_cast<size_t>(r)];
                        ++next;
                    });
                }
        }

    f.factor.factorize(f.a);
    if (f.factor.info() != Eigen::Success)
        return -2;
    const Eigen::VectorXd& d = f.factor.vectorD();
    for (Eigen::Index k = 0; k < d.size(); ++k)
        if (!(d[k] > kMinPivot))
            return -2;

    // Solved, then corrected against the terms until the corrections shrink to within the
    // accuracy: each shrinks by about the condition number times the rounding, and where they
    // do not, the factorisation of the matrix in double precision has lost the weaker terms
    // beside the stronger ones and the weights cannot be solved.
    Eigen::VectorXd b = Eigen::VectorXd::Zero(static_cast<Eigen::Index>(n));
    eq.AddRightHandSide(b.data());
    f.solution = f.factor.solve(b);
    Eigen::VectorXd residual(static_cast<Eigen::Index>(n));
    double last = HUGE_VAL;
    bool solved = false;
    for (int step = 0; step < kMaxRefinements && !solved; ++step) {
        eq.Residual(f.solution.data(), residual.data());
        const Eigen::VectorXd correction = f.factor.solve(residual);
        const double size = correction.cwiseAbs().maxCoeff();
        if (!std::isfinite(size))
            break;
        f.solution += correction;
        // Two corrections in a row within the accuracy, the second no larger than the first
        // (it may be rounding alone) or shrinking by the rate.
        const double accuracy = CGridNormalEquations::kAccuracy * f.solution.cwiseAbs().maxCoeff();
        solved = step > 0 && size <= accuracy && (last <= accuracy || size <= kRefinementRate * last);
        last = size;
    }
    if (!solved)
        return -2;
    x.resize(static_cast<size_t>(n));
    for (int64_t r = 0; r < n; ++r)
        x[static_cast<size_t>(r)] = static_cast<float>(f.solution[r]);
    m_lastSolution = f.solution.data();
    return 0;
}
