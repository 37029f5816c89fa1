#include "model/gridding/GridInterpolation.h"

#include "model/gridding/BandedCholesky.h"
#include "model/gridding/SparseNormalSolver.h"
#include "platform/StdoutTrace.h"
#include "platform/SystemMemory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <stdexcept>

namespace
{

constexpr double kRowTolerance = 1e-6;
constexpr float kRegionalLimit = 1e10f;
// A solution is taken when the residual of the equations the weights define, scaled by the
// diagonal, is within this part of the right-hand side. The single-precision matrix holds them
// to about 1e-7; weights that span more than it can hold leave residuals near 1.
constexpr double kResidualTolerance = 1e-5;
// Corrections through the stored matrix towards that residual, each to at most half the last.
constexpr int kMaxRefinements = 4;

void ReportNotSolved()
{
    StdoutTrace("Can not solve \n");
    std::fflush(stdout);
}

// Memory runs out: the command that asked for the grid is abandoned with nothing changed.
[[noreturn]] void MemoryExhausted()
{
    StdoutTrace("allocation failure 2 in fmatrix()\n");
    std::fflush(stdout);
    throw std::bad_alloc();
}

// A request larger than the machine's memory is refused before it is tried, so that the failure
// is the same everywhere (an overcommitting kernel would accept it and fail later).
void RequireMemory(double bytes)
{
    if (!FitsInMemory(bytes))
        MemoryExhausted();
}

} // namespace

void CGridInterpolation::SetGrid(int nx, int ny, float dx, float dy)
{
    m_nx = nx;
    m_ny = ny;
    m_dx = dx;
    m_dy = dy;
    m_centreX.assign(static_cast<size_t>(std::max(nx, 0)), 0.0f);
    m_centreY.assign(static_cast<size_t>(std::max(ny, 0)), 0.0f);
    for (int i = 0; i < nx; ++i)
        m_centreX[static_cast<size_t>(i)] = static_cast<float>(i) * dx + dx / 2.0f;
    for (int j = 0; j < ny; ++j)
        m_centreY[static_cast<size_t>(j)] = static_cast<float>(j) * dy + dy / 2.0f;
    if (nx > 0) {
        m_firstCentreX = m_centreX.front();
        m_lastCentreX = m_centreX.back();
    }
    if (ny > 0) {
        m_firstCentreY = m_centreY.front();
        m_lastCentreY = m_centreY.back();
    }
}

bool CGridInterpolation::FieldsFit() const
{
    // One node in a direction leaves no bilinear cell to tie a point to.
    if (m_nx < 2 || m_ny < 2)
        return false;
    if (m_centreX.size() != static_cast<size_t>(m_nx) || m_centreY.size() != static_cast<size_t>(m_ny))
        return false;
    if (!(std::isfinite(m_dx) && m_dx > 0.0f && std::isfinite(m_dy) && m_dy > 0.0f))
        return false;
    return m_y.size() == m_x.size() && m_value.size() == m_x.size();
}

void CGridInterpolation::Interpolate(std::vector<float>& result)
{
    m_status = 0;
    if (!FieldsFit()) {
        m_status = -2;
        ReportNotSolved();
        return;
    }
    const int64_t n = static_cast<int64_t>(m_nx) * m_ny;
    RequireMemory(static_cast<double>(n) * kGridderBytesPerNode);

    // Without a solver of the caller's, one for this call, so that a correction reuses its set-up.
    CSparseNormalSolver local;
    struct Restore {
        CSparseNormalSolver*& solver;
        CSparseNormalSolver* own;
        ~Restore() { solver = own; }
    } restore{m_sparseSolver, m_sparseSolver};
    if (m_sparseSolver == nullptr && m_solver == Solver::Sparse)
        m_sparseSolver = &local;

    try {
        AssembleNormalEquations();
        if (m_status < 0)
            return;
        Solve();
        if (m_status < 0)
            return;
        // The sparse solver solves the terms themselves, in double precision, and refuses what it
        // cannot; the reference's single-precision solution is checked against them here.
        if (m_solver == Solver::BandedReference)
            Refine();
        if (m_status < 0)
            return;

        result.assign(m_solution.begin(), m_solution.end());
        if (m_outputMode == kResidual) {
            SplitRegionalResidual(result);
            for (float& r : m_residual)
                if (r < 0.0f)
                    r *= m_residualFactor;
            result = m_residual;
        } else if (m_outputMode == kRegional) {
            SplitRegionalResidual(result);
            result = m_regional;
        }
    } catch (const std::bad_alloc&) {
        MemoryExhausted();
    } catch (const std::length_error&) {
        MemoryExhausted();
    }
}

void CGridInterpolation::Solve()
{
    if (m_solver == Solver::BandedReference)
        SolveBandCholesky();
    else
        SolveSparse();
}

double CGridInterpolation::Residual(const double* x, float* out) const
{
    const size_t n = static_cast<size_t>(m_equations.VariableCount());
    GridVector<double> r(n);
    m_equations.Residual(x, r.data());
    double sum = 0.0;
    for (size_t k = 0; k < n; ++k) {
        const double d = m_equations.Element(static_cast<int64_t>(k), 0);
        if (!(d > 0.0))
            return HUGE_VAL;
        sum += r[k] * r[k] / d;
        if (out != nullptr)
            out[k] = static_cast<float>(r[k]);
    }
    return std::sqrt(sum);
}

double CGridInterpolation::ScaledNorm(const float* v) const
{
    const int64_t n = m_equations.VariableCount();
    double sum = 0.0;
    for (int64_t k = 0; k < n; ++k) {
        const double d = m_equations.Element(k, 0);
        if (!(d > 0.0))
            return HUGE_VAL;
        sum += static_cast<double>(v[k]) * v[k] / d;
    }
    return std::sqrt(sum);
}

// The single-precision matrix rounds away a term much smaller than the others on its node (data
// far weaker than the penalties, or the reverse), and a direct solve of a nearly singular matrix
// rounds as it goes. The solution is therefore checked against every term again, in double
// precision, and corrected through the stored matrix while that brings the residual down; a
// solution that stays off is refused, as weights too far apart to be solved.
void CGridInterpolation::Refine()
{
    const size_t n = static_cast<size_t>(m_equations.VariableCount());
    auto lastSolution = [&]() -> const double* {
        return m_solver == Solver::Sparse && m_sparseSolver != nullptr ? m_sparseSolver->LastSolution()
                                                                       : nullptr;
    };
    const double bnorm = ScaledNorm(m_equations.Rhs().data());
    // The solver's own double-precision solution where it has one: rounded to single precision
    // the solution of heavily weighted equations leaves residuals of its rounding.
    GridVector<double> x;
    const double* exact = lastSolution();
    if (exact == nullptr) {
        x.assign(m_solution.begin(), m_solution.end());
        exact = x.data();
    }
    double rnorm = Residual(exact, nullptr);
    if (rnorm <= kResidualTolerance * bnorm)
        return;

    if (exact != x.data())
        x.assign(exact, exact + n);
    const GridVector<float> rhs = m_equations.Rhs();
    bool solved = true;
    double last = HUGE_VAL;
    for (int step = 0; step < kMaxRefinements && rnorm > kResidualTolerance * bnorm && rnorm <= 0.5 * last;
         ++step) {
        last = rnorm;
        Residual(x.data(), m_equations.Rhs().data());
        Solve(); // says so when it fails
        if (m_status < 0) {
            solved = false;
            break;
        }
        exact = lastSolution();
        for (size_t k = 0; k < n; ++k)
            x[k] += exact != nullptr ? exact[k] : m_solution[k];
        rnorm = Residual(x.data(), nullptr);
    }
    m_equations.Rhs() = rhs;
    if (!(rnorm <= kResidualTolerance * bnorm)) {
        if (solved)
            ReportNotSolved();
        m_status = -2;
        return;
    }
    m_solution.resize(n);
    for (size_t k = 0; k < n; ++k)
        m_solution[k] = static_cast<float>(x[k]);
}

void CGridInterpolation::AssembleNormalEquations()
{
    m_equations.Reset(m_nx, m_ny);
    m_equations.SetPenaltyWeights(m_pm1, m_pm2);
    const int64_t ny = m_ny;
    auto var = [ny](int64_t i, int64_t j) { return i * ny + j; };

    if (m_pm1 != 0.0f) {
        for (int64_t j = 0; j < m_ny; ++j)
            for (int64_t i = 0; i + 1 < m_nx; ++i) {
                const int64_t p = var(i, j);
                const int64_t q = p + ny;
                m_equations.Add(p, p, m_pm1);
                m_equations.Add(p, q, -m_pm1);
                m_equations.Add(q, q, m_pm1);
            }
        for (int64_t i = 0; i < m_nx; ++i)
            for (int64_t j = 0; j + 1 < m_ny; ++j) {
                const int64_t p = var(i, j);
                const int64_t q = p + 1;
                m_equations.Add(p, p, m_pm1);
                m_equations.Add(p, q, -m_pm1);
                m_equations.Add(q, q, m_pm1);
            }
    }

    if (m_pm2 != 0.0f) {
        const float twice = 2.0f * m_pm2;
        const float four = 4.0f * m_pm2;
        auto triple = [&](int64_t a, int64_t step) {
            const int64_t b = a + step;
            const int64_t c = b + step;
            m_equations.Add(a, a, m_pm2);
            m_equations.Add(a, b, -twice);
            m_equations.Add(a, c, m_pm2);
            m_equations.Add(b, b, four);
            m_equations.Add(b, c, -twice);
            m_equations.Add(c, c, m_pm2);
        };
        for (int64_t j = 0; j < m_ny; ++j)
            for (int64_t i = 1; i + 1 < m_nx; ++i)
                triple(var(i - 1, j), ny);
        for (int64_t i = 0; i < m_nx; ++i)
            for (int64_t j = 1; j + 1 < m_ny; ++j)
                triple(var(i, j - 1), 1);

        for (int i = 0; i + 1 < m_nx; ++i)
            for (int j = 0; j + 1 < m_ny; ++j)
                AddBilinearTerm(twice, 1.0f, -1.0f, -1.0f, 1.0f, 0.0f, i, j);
    }

    m_equations.KeepPenalties();
    AddDataTerms();
}

void CGridInterpolation::AddDataTerms()
{
    const float halfX = m_dx / 2.0f;
    const float halfY = m_dy / 2.0f;
    const float xLow = m_firstCentreX - halfX;
    const float xHigh = m_lastCentreX + halfX;
    const float yLow = m_firstCentreY - halfY;
    const float yHigh = m_lastCentreY + halfY;

    auto node = [](float offset, float size, int count) {
        const double t = std::floor(static_cast<double>(offset / size) + kRowTolerance);
        return static_cast<int>(std::clamp(t, 0.0, static_cast<double>(count - 2)));
    };

    for (size_t p = 0; p < m_x.size(); ++p) {
        const float x = m_x[p];
        const float y = m_y[p];
        // Written so that a NaN coordinate is skipped too.
        if (!(x >= xLow && x <= xHigh && y >= yLow && y <= yHigh))
            continue;
        const int i = node(x - m_firstCentreX, m_dx, m_nx);
        const int j = node(y - m_firstCentreY, m_dy, m_ny);
        const double J = (static_cast<double>(x) - m_centreX[static_cast<size_t>(i)]) / m_dx;
        const double K = (static_cast<double>(y) - m_centreY[static_cast<size_t>(j)]) / m_dy;
        const CGridNormalEquations::Observation o{
            i, j, m_alpha, {(1.0 - J) * (1.0 - K), (1.0 - J) * K, J * (1.0 - K), J * K}, m_value[p]};
        AddBilinearTerm(o.w, static_cast<float>(o.b[0]), static_cast<float>(o.b[1]),
                        static_cast<float>(o.b[2]), static_cast<float>(o.b[3]), m_value[p], i, j);
        m_equations.LogObservation(o);
    }
}

void CGridInterpolation::AddBilinearTerm(float w, float b1, float b2, float b3, float b4, float f, int i,
                                         int j)
{
    const int64_t u1 = static_cast<int64_t>(i) * m_ny + j;
    const int64_t u[4] = {u1, u1 + 1, u1 + m_ny, u1 + m_ny + 1};
    const float b[4] = {b1, b2, b3, b4};
    GridVector<float>& rhs = m_equations.Rhs();
    for (int k = 0; k < 4; ++k) {
        const float wk = w * b[k];
        for (int l = k; l < 4; ++l)
            m_equations.Add(u[k], u[l], wk * b[l]);
        rhs[static_cast<size_t>(u[k])] += wk * f;
    }
}

void CGridInterpolation::SolveBandCholesky()
{
    m_status = 0;
    const int64_t n = m_equations.VariableCount();
    const int64_t m = 2 * static_cast<int64_t>(m_ny);
    const int64_t width = m + 1;
    RequireMemory(static_cast<double>(n) * static_cast<double>(width) * sizeof(float));

    std::vector<float> band(static_cast<size_t>(n) * static_cast<size_t>(width), 0.0f);
    for (int64_t r = 0; r < n; ++r)
        for (int slot = 0; slot < m_equations.OffsetCount(); ++slot)
            if (r + m_equations.Offset(slot) < n)
                band[static_cast<size_t>(r * width + m_equations.Offset(slot))] =
                    m_equations.Element(r, slot);
    std::vector<float> x(m_equations.Rhs().begin(), m_equations.Rhs().end());

    m_status = ::SolveBandCholesky(band, n, m, x);
    if (m_status < 0) {
        ReportNotSolved();
        return;
    }
    m_solution = std::move(x);
}

void CGridInterpolation::SolveSparse()
{
    m_status = 0;
    CSparseNormalSolver local;
    CSparseNormalSolver& solver = m_sparseSolver != nullptr ? *m_sparseSolver : local;
    m_status = solver.Solve(m_equations, m_solution);
    if (m_status < 0)
        ReportNotSolved();
}

void CGridInterpolation::SplitRegionalResidual(const std::vector<float>& result)
{
    const int nx = m_nx;
    const int ny = m_ny;
    const size_t n = static_cast<size_t>(nx) * static_cast<size_t>(ny);
    m_regional.assign(n, 0.0f);
    m_residual.assign(n, 0.0f);
    if (result.size() < n)
        return;
    auto at = [&](int i, int j) { return result[static_cast<size_t>(i) * ny + j]; };
    const int h = (m_window - 1) / 2;

    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            int hw = 0;
            for (int k = 1; k <= h; ++k) {
                if (i - k < 0 || i + k >= nx || j - k < 0 || j + k >= ny)
                    break;
                if (at(i - k, j - k) < kRegionalLimit && at(i + k, j + k) < kRegionalLimit &&
                    at(i - k, j + k) < kRegionalLimit && at(i + k, j - k) < kRegionalLimit)
                    ++hw;
            }
            double sum = 0.0;
            int count = 0;
            for (int a = std::max(0, i - hw); a <= std::min(nx - 1, i + hw); ++a)
                for (int b = std::max(0, j - hw); b <= std::min(ny - 1, j + hw); ++b) {
                    sum += at(a, b);
                    ++count;
                }
            const size_t index = static_cast<size_t>(i) * ny + j;
            m_regional[index] = static_cast<float>(sum / count);
            m_residual[index] = at(i, j) - m_regional[index];
        }
}
