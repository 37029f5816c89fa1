#include "model/gridding/GridMultigrid.h"

#include "model/gridding/BandedCholesky.h"
#include "model/gridding/GridNormalEquations.h"
#include "model/gridding/HugePageAllocator.h"
#include "platform/WorkerTeam.h"

#include <Eigen/OrderingMethods>
#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

// The interior stencil loop reads many rows through pointers the compiler cannot prove apart;
// none of them is written there.
#if defined(__GNUC__) && !defined(__clang__)
#define QUELLION_IVDEP _Pragma("GCC ivdep")
#else
#define QUELLION_IVDEP
#endif

namespace
{

constexpr double kMinPivot = 1e-10;

// Stencil of every level: a node couples to nodes at most two steps away in each direction
// (5 x 5). The upper half, as (di, dj) with the neighbour later in variable order.
constexpr int kSlots = 13;
constexpr int kDi[kSlots] = {0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2};
constexpr int kDj[kSlots] = {0, 1, 2, -2, -1, 0, 1, 2, -2, -1, 0, 1, 2};

int SlotOf(int di, int dj)
{
    if (di < 0 || di > 2 || dj < -2 || dj > 2 || (di == 0 && dj < 0))
        return -1;
    return di == 0 ? dj : 3 + (di - 1) * 5 + (dj + 2);
}

// Coarsening stops below this many nodes; the coarsest grid is solved directly.
constexpr int64_t kCoarsestNodes = 400;
constexpr int kChebyshevDegree = 2;
// The smoother damps the part of the spectrum of D^-1 A from lmax / ratio to lmax.
constexpr double kChebyshevRatio = 20.0;
// On the scaled residual, relative to the right-hand side. Modes the penalties hardly bind (far
// from the data, with one penalty alone) keep errors of many times the residual; at 1e-9 the
// result stays within 1e-5 of the factorisation's up to data 1e7 times the penalties.
constexpr double kTolerance = 1e-9;
// With the second differences alone the residual does not bound the error where the data
// outweigh them on a few survey lines (their nodes' rows are large, the slow modes between the lines small):
// the iteration also waits until its error, estimated from the last step and the steps' rate of
// decrease, is this part of the largest value, ten times inside the gridder's 1e-5.
constexpr double kErrorTolerance = 1e-6;
// Steps whose sizes fall slower than this are taken as not converging yet.
constexpr double kSlowestRate = 0.95;
constexpr int kMaxIterations = 400;
// The data dominate when, on the nodes they touch, their share of the diagonal is at least
// this part of the penalties' share on average (about alpha / pm = 25 with the penalties equal
// and points every half cell along lines). Below it the coarse grids do better moving the data
// nodes with the rest.
constexpr double kDataDominance = 0.5;
// Where the data touch most nodes (points denser than the grid), the data block is about the
// whole grid and its factorisation costs as much as factorising the matrix; the coarse grids
// then do better carrying the data, up to data about this many times the penalties on their
// nodes.
constexpr double kDenseDataNodes = 0.25;
constexpr double kDenseDataDominance = 100.0;
// The second differences alone (no first-difference penalty) are a fourth-order operator, whose
// smooth errors bilinear transfer carries poorly from one level to the next: each coarse grid is
// then visited twice (a W-cycle), which halves the step count at less than twice the work of a
// cycle. Not with the data block, whose nodes the coarse grids leave alone: there the second
// visit saves a few steps only. The first differences count as absent below this share of the
// diagonal.
constexpr double kFirstDifferenceShare = 1e-2;
// With the data nodes cut out, coarse nodes can lose all their fine nodes, or combine to
// nothing, and leave the coarse operator singular; this part of the penalty operator is mixed
// in to keep it definite.
constexpr double kCutRegularisation = 1e-3;

struct Parent {
    int index[2];
    double weight[2];
    int count;
};

// Bilinear interpolation in one direction: fine node f lies on coarse node f / 2 (even f) or
// halfway between (odd f). A direction that is not coarsened maps onto itself.
inline Parent ParentsOf(int f, bool coarsen)
{
    if (!coarsen)
        return {{f, 0}, {1.0, 0.0}, 1};
    if (f % 2 == 0)
        return {{f / 2, 0}, {1.0, 0.0}, 1};
    return {{(f - 1) / 2, (f + 1) / 2}, {0.5, 0.5}, 2};
}

inline int CoarseSize(int n, bool coarsen)
{
    return coarsen ? n / 2 + 1 : n;
}

// The cycle works in single precision (the outer iteration in double).
using Real = float;

// A coarse level's penalty operator as its Galerkin product comes out: one stencil (the model
// row) on the nodes of an inner rectangle, the rows around it kept one by one; where the inner
// nodes do not form a rectangle, every row as planes of n. A few rows of the border instead of
// the kSlots planes of the whole level.
struct PenaltyOperator {
    int nx = 0;
    int ny = 0;
    int64_t n = 0;
    bool whole = false;
    int i0 = 0, i1 = -1, j0 = 0, j1 = -1; // the inner rectangle, empty when i1 < i0
    float model[kSlots] = {};
    std::vector<int64_t> rowStart; // nx + 1: the first kept row of each grid row
    GridVector<float> kept;        // kSlots values a kept row (whole: kSlots planes of n)

    float Get(int slot, int64_t node) const
    {
        if (whole)
            return kept[static_cast<size_t>(slot * n + node)];
        const int I = static_cast<int>(node / ny);
        const int J = static_cast<int>(node % ny);
        if (I >= i0 && I <= i1 && J >= j0 && J <= j1)
            return model[slot];
        return kept[static_cast<size_t>(KeptIndex(I, J) * kSlots + slot)];
    }

    // Takes the planes of a full operator whose rows outside `edge` are all the model row.
    void Keep(int cnx, int cny, const GridVector<float>& planes, const std::vector<uint8_t>& edge,
              int64_t modelNode)
    {
        nx = cnx;
        ny = cny;
        n = static_cast<int64_t>(nx) * ny;
        whole = false;
        i0 = j0 = INT32_MAX;
        i1 = j1 = -1;
        int64_t inner = 0;
        for (int64_t node = 0; node < n; ++node)
            if (!edge[static_cast<size_t>(node)]) {
                const int I = static_cast<int>(node / ny), J = static_cast<int>(node % ny);
                i0 = std::min(i0, I);
                i1 = std::max(i1, I);
                j0 = std::min(j0, J);
                j1 = std::max(j1, J);
                ++inner;
            }
        if (inner == 0 || modelNode < 0) {
            i0 = j0 = 0;
            i1 = j1 = -1;
        } else if (inner != static_cast<int64_t>(i1 - i0 + 1) * (j1 - j0 + 1)) {
            whole = true;
            kept.assign(planes.begin(), planes.end());
            return;
        }
        if (i1 >= i0)
            for (int slot = 0; slot < kSlots; ++slot)
                model[slot] = planes[static_cast<size_t>(slot * n + modelNode)];
        rowStart.assign(static_cast<size_t>(nx) + 1, 0);
        for (int I = 0; I < nx; ++I)
            rowStart[static_cast<size_t>(I) + 1] =
                rowStart[static_cast<size_t>(I)] + (I >= i0 && I <= i1 ? ny - (j1 - j0 + 1) : ny);
        kept.assign(static_cast<size_t>(rowStart.back() * kSlots), 0.0f);
        for (int I = 0; I < nx; ++I)
            for (int J = 0; J < ny; ++J) {
                if (I >= i0 && I <= i1 && J >= j0 && J <= j1)
                    continue;
                const int64_t node = static_cast<int64_t>(I) * ny + J;
                for (int slot = 0; slot < kSlots; ++slot)
                    kept[static_cast<size_t>(KeptIndex(I, J) * kSlots + slot)] =
                        planes[static_cast<size_t>(slot * n + node)];
            }
    }

    // The whole operator as kSlots planes of n.
    void ExpandInto(GridVector<float>& planes) const
    {
        if (whole) {
            planes = kept;
            return;
        }
        planes.resize(static_cast<size_t>(kSlots * n));
        for (int slot = 0; slot < kSlots; ++slot) {
            float* plane = planes.data() + slot * n;
            for (int I = 0; I < nx; ++I) {
                float* row = plane + static_cast<int64_t>(I) * ny;
                const bool inner = I >= i0 && I <= i1;
                for (int J = 0; J < ny; ++J)
                    row[J] = inner && J >= j0 && J <= j1
                                 ? model[slot]
                                 : kept[static_cast<size_t>(KeptIndex(I, J) * kSlots + slot)];
            }
        }
    }

private:
    int64_t KeptIndex(int I, int J) const
    {
        const int64_t base = rowStart[static_cast<size_t>(I)];
        if (I < i0 || I > i1 || J < j0)
            return base + J;
        return base + j0 + (J - j1 - 1);
    }
};

struct Level {
    int nx = 0;
    int ny = 0;
    int64_t n = 0;
    bool coarsenX = false; // towards the next coarser level
    bool coarsenY = false;
    bool used[kSlots] = {};
    PenaltyOperator penalty; // upper stencil of the penalty part (coarse levels)
    // The operator of this solve, one plane of n coefficients a slot. The finest level works on
    // the equations' own planes where they fit the stencil (external, only read); otherwise it
    // stores only the slots the gridder's stencil uses, the others sharing one plane of zeros.
    GridVector<float> a;
    const float* external = nullptr;
    int plane[kSlots] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    GridVector<Real> invDiag;
    double lmax = 0.0;
    GridVector<Real> b, x, r, d, t, tmp;
    GridVector<Real> rb, rx; // coarse levels of a W-cycle: the second visit's residual and correction
    GridVector<uint8_t> pin; // finest level, data-dominated solves: nodes the coarse grids leave
    // Scratch of the data-dominated coarse operators, kept clear: a recomputed coarse row's place
    // (from 1) among the rows recomputed, and (finest level) the rows of the first difference.
    GridVector<int32_t> mark;
    GridVector<uint8_t> seen;

    float* Coef(int slot)
    {
        return (external != nullptr ? const_cast<float*>(external) : a.data()) + plane[slot] * n;
    }
    const float* Coef(int slot) const
    {
        return (external != nullptr ? external : a.data()) + plane[slot] * n;
    }
};

// Slots the finest level uses (the gridder's 13-point stencil); coarse levels use all.
constexpr int kFineSlots[] = {0, 1, 2, 4, 5, 6, 10};

// Row i of y = A x with every term a separate contiguous loop over its valid columns; serves the
// rows near the first and last, where terms drop out.
template <typename T> void ApplyRowByTerms(const Level& L, const T* x, T* y, int i)
{
    const int nx = L.nx;
    const int ny = L.ny;
    T* __restrict yr = y + static_cast<int64_t>(i) * ny;
    {
        const float* __restrict c = L.Coef(0) + static_cast<int64_t>(i) * ny;
        const T* __restrict xr = x + static_cast<int64_t>(i) * ny;
        for (int j = 0; j < ny; ++j)
            yr[j] = c[j] * xr[j];
    }
    for (int k = 1; k < kSlots; ++k) {
        if (!L.used[k])
            continue;
        const int di = kDi[k];
        const int dj = kDj[k];
        const int jlo = std::max(0, -dj);
        const int jhi = std::min(ny, ny - dj);
        // Upper: row i couples to (i + di, j + dj) with its own coefficient.
        if (i + di < nx) {
            const float* __restrict c = L.Coef(k) + static_cast<int64_t>(i) * ny;
            const T* __restrict xs = x + static_cast<int64_t>(i + di) * ny + dj;
            for (int j = jlo; j < jhi; ++j)
                yr[j] += c[j] * xs[j];
        }
        // Lower: row i is the partner (i0 + di, j0 + dj) of row i0 = i - di.
        if (i - di >= 0) {
            const float* __restrict c = L.Coef(k) + static_cast<int64_t>(i - di) * ny - dj;
            const T* __restrict xs = x + static_cast<int64_t>(i - di) * ny - dj;
            for (int j = jlo + dj; j < jhi + dj; ++j)
                yr[j] += c[j] * xs[j];
        }
    }
}

// Row i, columns jlo..jhi-1: all terms of the given slots, summed in registers.
template <typename T, int Count>
void ApplyInterior(const Level& L, const T* x, T* y, int i, int jlo, int jhi, const int (&slots)[Count])
{
    const int64_t ny = L.ny;
    const float* cu[Count];
    const T* xu[Count];
    const float* cl[Count];
    const T* xl[Count];
    for (int t = 0; t < Count; ++t) {
        const int k = slots[t];
        cu[t] = L.Coef(k) + i * ny;
        xu[t] = x + (i + kDi[k]) * ny + kDj[k];
        cl[t] = L.Coef(k) + (i - kDi[k]) * ny - kDj[k];
        xl[t] = x + (i - kDi[k]) * ny - kDj[k];
    }
    T* __restrict yr = y + i * ny;
    QUELLION_IVDEP
    for (int j = jlo; j < jhi; ++j) {
        T sum = static_cast<T>(cu[0][j]) * xu[0][j];
        for (int t = 1; t < Count; ++t)
            sum += static_cast<T>(cu[t][j]) * xu[t][j] + static_cast<T>(cl[t][j]) * xl[t][j];
        yr[j] = sum;
    }
}

// Grids of fewer nodes are swept by the solving thread alone: handing their rows to a team
// would cost more than it saves.
constexpr int64_t kTeamNodes = int64_t{1} << 15;

// rows(begin, end) over `rows` rows of a grid of `nodes` nodes, on the team where it is large.
template <typename F> void Sweep(CWorkerTeam* team, int64_t nodes, int rows, const F& fn)
{
    ForRows(nodes >= kTeamNodes ? team : nullptr, static_cast<size_t>(std::max(rows, 0)), fn);
}

// nodes(begin, end) over the nodes of a level, split by its rows.
template <typename F> void SweepNodes(CWorkerTeam* team, const Level& L, const F& nodes)
{
    const size_t ny = static_cast<size_t>(L.ny);
    Sweep(team, L.n, L.nx, [&](size_t i0, size_t i1) { nodes(i0 * ny, i1 * ny); });
}

// Rows i0..i1-1 of y = A x. Rows three or more away from the first and last row take every term
// over the whole row: a term whose partner column lies outside the grid reads a node of the next
// or previous grid row instead, whose coefficient for that term is zero (its partner lies outside
// too), so it adds nothing. Every level keeps such coefficients zero.
template <typename T> void ApplyRows(const Level& L, const T* x, T* y, size_t i0, size_t i1)
{
    static constexpr int kAllSlots[kSlots] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    bool fine = true;
    for (int k = 0; k < kSlots; ++k)
        if (L.used[k] && std::find(std::begin(kFineSlots), std::end(kFineSlots), k) == std::end(kFineSlots))
            fine = false;
    const int nx = L.nx;
    const int ny = L.ny;
    for (int i = static_cast<int>(i0); i < static_cast<int>(i1); ++i) {
        if (i < 3 || i >= nx - 3) {
            ApplyRowByTerms(L, x, y, i);
            continue;
        }
        if (fine)
            ApplyInterior(L, x, y, i, 0, ny, kFineSlots);
        else
            ApplyInterior(L, x, y, i, 0, ny, kAllSlots);
    }
}

// y = A x; each row of y is its own, so the team's split leaves it the same.
template <typename T> void Apply(const Level& L, const T* x, T* y, CWorkerTeam* team)
{
    Sweep(team, L.n, L.nx, [&](size_t i0, size_t i1) { ApplyRows(L, x, y, i0, i1); });
}

// r = b - A x.
void Residual(const Level& L, const Real* b, const Real* x, Real* r, CWorkerTeam* team)
{
    const size_t ny = static_cast<size_t>(L.ny);
    Sweep(team, L.n, L.nx, [&](size_t i0, size_t i1) {
        ApplyRows(L, x, r, i0, i1);
        for (size_t k = i0 * ny; k < i1 * ny; ++k)
            r[k] = b[k] - r[k];
    });
}

// In one direction, the coarse pairs (parent of f, parent of f + d) with their weights.
struct PairList {
    int count = 0;
    int parent[4];
    int delta[4];
    double weight[4];
};

PairList PairsOf(int f, int d, bool coarsen)
{
    PairList list;
    const Parent p = ParentsOf(f, coarsen);
    const Parent q = ParentsOf(f + d, coarsen);
    for (int a = 0; a < p.count; ++a)
        for (int e = 0; e < q.count; ++e) {
            list.parent[list.count] = p.index[a];
            list.delta[list.count] = q.index[e] - p.index[a];
            list.weight[list.count] = p.weight[a] * q.weight[e];
            ++list.count;
        }
    return list;
}

// The coarse pairs of every fine row and column of a level, for Galerkin products.
struct GalerkinPairs {
    std::vector<PairList> x; // 3 a fine row: di = 0..2
    std::vector<PairList> y; // 5 a fine column: dj = -2..2

    void Build(const Level& f)
    {
        x.assign(static_cast<size_t>(f.nx) * 3, PairList{});
        y.assign(static_cast<size_t>(f.ny) * 5, PairList{});
        for (int i = 0; i < f.nx; ++i)
            for (int d = 0; d <= 2; ++d)
                if (i + d < f.nx)
                    x[static_cast<size_t>(i) * 3 + d] = PairsOf(i, d, f.coarsenX);
        for (int j = 0; j < f.ny; ++j)
            for (int d = -2; d <= 2; ++d)
                if (j + d >= 0 && j + d < f.ny)
                    y[static_cast<size_t>(j) * 5 + (d + 2)] = PairsOf(j, d, f.coarsenY);
    }
};

// Hands the shares of fine row r in the Galerkin product P^T A P to add(coarse node, slot,
// share), the coarse upper stencil; value(k) is the fine element of slot k.
template <typename Value, typename Add>
void AddGalerkinRow(const Level& f, const Level& c, const GalerkinPairs& pairs, int64_t r, Value&& value,
                    Add&& add)
{
    const int i = static_cast<int>(r / f.ny);
    const int j = static_cast<int>(r % f.ny);
    for (int k = 0; k < kSlots; ++k) {
        if (!f.used[k] || i + kDi[k] >= f.nx || j + kDj[k] < 0 || j + kDj[k] >= f.ny)
            continue;
        const double v = value(k);
        if (v == 0.0)
            continue;
        const PairList& xs = pairs.x[static_cast<size_t>(i) * 3 + kDi[k]];
        const PairList& ys = pairs.y[static_cast<size_t>(j) * 5 + (kDj[k] + 2)];
        for (int a = 0; a < xs.count; ++a)
            for (int b = 0; b < ys.count; ++b) {
                int pi = xs.parent[a];
                int pj = ys.parent[b];
                int di = xs.delta[a];
                int dj = ys.delta[b];
                double share = v * xs.weight[a] * ys.weight[b];
                const bool backwards = di < 0 || (di == 0 && dj < 0);
                if (k == 0) {
                    // A diagonal element: both orders of each coarse pair come by once.
                    if (backwards)
                        continue;
                } else if (di == 0 && dj == 0) {
                    // The element and its mirror (s, r) meet on one coarse diagonal.
                    share *= 2.0;
                } else if (backwards) {
                    pi += di;
                    pj += dj;
                    di = -di;
                    dj = -dj;
                }
                const int slot = SlotOf(di, dj);
                if (slot < 0)
                    continue; // beyond the stencil: cannot happen with bilinear transfer
                add(static_cast<int64_t>(pi) * c.ny + pj, slot, share);
            }
    }
}

// result = the Galerkin product P^T A P of a penalty operator (value(k, r) its element of slot k
// in row r), as
// the coarse upper stencil. The penalty weights are the same at every node, so away from the
// border every fine row holds the same elements and every coarse row, its parents' pattern
// being the same, the same stencil: that stencil is summed once and copied, and only the rows
// near the border are summed from their fine rows (in the same order as a sum over all rows,
// so the result is the same to the bit).
template <typename Value>
void PenaltyGalerkin(const Level& f, const GalerkinPairs& pairs, Value&& value, const Level& c,
                     PenaltyOperator& kept)
{
    GridVector<float> result(static_cast<size_t>(kSlots * c.n), 0.0f);
    float* planes = result.data();
    const int64_t n = c.n;
    auto sum = [&](int64_t r, const std::vector<uint8_t>* target) {
        AddGalerkinRow(
            f, c, pairs, r, [&](int k) { return static_cast<double>(value(k, r)); },
            [&](int64_t node, int slot, double share) {
                if (target == nullptr || (*target)[static_cast<size_t>(node)])
                    planes[slot * n + node] += static_cast<float>(share);
            });
    };
    // Fine rows with the elements of the middle row; a coarse row is standard when every fine
    // row whose elements reach it (those within three of its own fine node) is.
    std::vector<uint8_t> standard(static_cast<size_t>(f.n), 0);
    const int64_t middle = static_cast<int64_t>(f.nx / 2) * f.ny + f.ny / 2;
    for (int64_t r = 0; r < f.n; ++r) {
        bool same = true;
        for (int k = 0; k < kSlots && same; ++k)
            if (f.used[k])
                same = value(k, r) == value(k, middle);
        standard[static_cast<size_t>(r)] = same;
    }
    auto fineRows = [&](int64_t node, int& ilo, int& ihi, int& jlo, int& jhi) {
        const int I = static_cast<int>(node / c.ny);
        const int J = static_cast<int>(node % c.ny);
        ilo = f.coarsenX ? 2 * I - 3 : I - 2;
        ihi = f.coarsenX ? 2 * I + 3 : I + 2;
        jlo = f.coarsenY ? 2 * J - 3 : J - 2;
        jhi = f.coarsenY ? 2 * J + 3 : J + 2;
    };
    std::vector<uint8_t> edge(static_cast<size_t>(c.n), 1);
    int64_t model = -1;
    if (f.coarsenX && f.coarsenY)
        for (int64_t node = 0; node < c.n; ++node) {
            const int I = static_cast<int>(node / c.ny);
            const int J = static_cast<int>(node % c.ny);
            if (I + 2 >= c.nx || J < 2 || J + 2 >= c.ny)
                continue;
            int ilo, ihi, jlo, jhi;
            fineRows(node, ilo, ihi, jlo, jhi);
            if (ilo < 0 || ihi >= f.nx || jlo < 0 || jhi >= f.ny)
                continue;
            bool inside = true;
            for (int i = ilo; i <= ihi && inside; ++i)
                for (int j = jlo; j <= jhi && inside; ++j)
                    inside = standard[static_cast<size_t>(static_cast<int64_t>(i) * f.ny + j)];
            if (!inside)
                continue;
            edge[static_cast<size_t>(node)] = 0;
            if (model < 0)
                model = node;
        }
    // The rows near the border, and the model row of the others.
    std::vector<uint8_t> target = edge;
    std::vector<uint8_t> visit(static_cast<size_t>(f.n), 0);
    if (model >= 0)
        target[static_cast<size_t>(model)] = 1;
    for (int64_t node = 0; node < c.n; ++node) {
        if (!target[static_cast<size_t>(node)])
            continue;
        int ilo, ihi, jlo, jhi;
        fineRows(node, ilo, ihi, jlo, jhi);
        for (int i = std::max(0, ilo); i <= std::min(f.nx - 1, ihi); ++i)
            for (int j = std::max(0, jlo); j <= std::min(f.ny - 1, jhi); ++j)
                visit[static_cast<size_t>(static_cast<int64_t>(i) * f.ny + j)] = 1;
    }
    for (int64_t r = 0; r < f.n; ++r)
        if (visit[static_cast<size_t>(r)])
            sum(r, &target);
    kept.Keep(c.nx, c.ny, result, edge, model);
}

// Transpose of the one-direction interpolation on a run of values: coarse value J gathers fine
// 2J with weight 1 and 2J - 1, 2J + 1 with weight 1/2 (or copies when not coarsened).
inline void RestrictRun(const Real* fine, int nf, Real* coarse, int nc, bool coarsen)
{
    if (!coarsen) {
        std::copy(fine, fine + nf, coarse);
        return;
    }
    for (int J = 0; J < nc; ++J) {
        const int f = 2 * J;
        Real v = f < nf ? fine[f] : 0.0;
        if (f - 1 >= 0)
            v += 0.5 * fine[f - 1];
        if (f + 1 < nf)
            v += 0.5 * fine[f + 1];
        coarse[J] = v;
    }
}

// rc = P^T rf: first along j for every fine row, then along i on whole rows.
void Restrict(Level& f, const Level& c, const Real* rf, Real* rc, CWorkerTeam* team)
{
    const size_t cny = static_cast<size_t>(c.ny);
    f.tmp.resize(static_cast<size_t>(f.nx) * cny);
    Sweep(team, f.n, f.nx, [&](size_t i0, size_t i1) {
        for (size_t i = i0; i < i1; ++i)
            RestrictRun(rf + i * static_cast<size_t>(f.ny), f.ny, f.tmp.data() + i * cny, c.ny, f.coarsenY);
    });
    if (!f.coarsenX) {
        Sweep(team, f.n, c.nx, [&](size_t I0, size_t I1) {
            std::copy(f.tmp.begin() + static_cast<std::ptrdiff_t>(I0 * cny),
                      f.tmp.begin() + static_cast<std::ptrdiff_t>(I1 * cny), rc + I0 * cny);
        });
        return;
    }
    Sweep(team, f.n, c.nx, [&](size_t I0, size_t I1) {
        for (int I = static_cast<int>(I0); I < static_cast<int>(I1); ++I) {
            Real* __restrict dst = rc + I * cny;
            const int i = 2 * I;
            const Real* mid = i < f.nx ? f.tmp.data() + i * cny : nullptr;
            const Real* lo = i - 1 >= 0 ? f.tmp.data() + (i - 1) * cny : nullptr;
            const Real* hi = i + 1 < f.nx ? f.tmp.data() + (i + 1) * cny : nullptr;
            for (size_t J = 0; J < cny; ++J) {
                Real v = mid ? mid[J] : 0.0;
                if (lo)
                    v += 0.5 * lo[J];
                if (hi)
                    v += 0.5 * hi[J];
                dst[J] = v;
            }
        }
    });
}

// xf += P xc: first along i on whole rows, then along j.
void ProlongAdd(Level& f, const Level& c, const Real* xc, Real* xf, CWorkerTeam* team,
                const uint8_t* skip = nullptr)
{
    const size_t cny = static_cast<size_t>(c.ny);
    f.tmp.resize(static_cast<size_t>(f.nx) * cny);
    Sweep(team, f.n, f.nx, [&](size_t i0, size_t i1) {
        for (int i = static_cast<int>(i0); i < static_cast<int>(i1); ++i) {
            Real* __restrict dst = f.tmp.data() + i * cny;
            if (!f.coarsenX) {
                std::copy(xc + i * cny, xc + (i + 1) * cny, dst);
            } else if (i % 2 == 0) {
                std::copy(xc + (i / 2) * cny, xc + (i / 2 + 1) * cny, dst);
            } else {
                const Real* lo = xc + ((i - 1) / 2) * cny;
                const Real* hi = xc + ((i + 1) / 2) * cny;
                for (size_t J = 0; J < cny; ++J)
                    dst[J] = 0.5 * (lo[J] + hi[J]);
            }
        }
    });
    Sweep(team, f.n, f.nx, [&](size_t i0, size_t i1) {
        for (int i = static_cast<int>(i0); i < static_cast<int>(i1); ++i) {
            const Real* src = f.tmp.data() + i * cny;
            Real* __restrict dst = xf + static_cast<int64_t>(i) * f.ny;
            if (!f.coarsenY) {
                for (int j = 0; j < f.ny; ++j)
                    dst[j] += src[j];
                continue;
            }
            if (skip != nullptr) {
                const uint8_t* sk = skip + static_cast<int64_t>(i) * f.ny;
                for (int j = 0; j < f.ny; ++j)
                    if (!sk[j])
                        dst[j] += j % 2 == 0 ? src[j / 2] : 0.5 * (src[(j - 1) / 2] + src[(j + 1) / 2]);
                continue;
            }
            for (int j = 0; j < f.ny; ++j)
                dst[j] += j % 2 == 0 ? src[j / 2] : 0.5 * (src[(j - 1) / 2] + src[(j + 1) / 2]);
        }
    });
}

// The coarsest level, factorised as a band in double precision, scaled to a unit diagonal so
// that the pivot limit is relative to the level's own size of elements.
struct CoarsestSolver {
    int64_t n = 0;
    int64_t m = 0;
    std::vector<double> band;
    std::vector<double> scale; // 1 / sqrt of the diagonal
    std::vector<double> x;

    bool Factor(const Level& L)
    {
        n = L.n;
        m = std::min<int64_t>(n - 1, 2 * static_cast<int64_t>(L.ny) + 2);
        const int64_t w = m + 1;
        band.assign(static_cast<size_t>(n * w), 0.0);
        scale.resize(static_cast<size_t>(n));
        for (int64_t r = 0; r < n; ++r) {
            if (!(L.Coef(0)[r] > 0.0f))
                return false;
            scale[static_cast<size_t>(r)] = 1.0 / std::sqrt(static_cast<double>(L.Coef(0)[r]));
        }
        for (int i = 0; i < L.nx; ++i)
            for (int j = 0; j < L.ny; ++j) {
                const int64_t r = static_cast<int64_t>(i) * L.ny + j;
                for (int k = 0; k < kSlots; ++k) {
                    const int i2 = i + kDi[k];
                    const int j2 = j + kDj[k];
                    if (i2 >= L.nx || j2 < 0 || j2 >= L.ny)
                        continue;
                    const int64_t s = static_cast<int64_t>(i2) * L.ny + j2;
                    band[static_cast<size_t>(r * w + (s - r))] +=
                        L.Coef(k)[r] * scale[static_cast<size_t>(r)] * scale[static_cast<size_t>(s)];
                }
            }
        return FactorBandCholesky(band.data(), n, m) == 0;
    }

    void Solve(const Real* b, Real* out)
    {
        x.resize(static_cast<size_t>(n));
        for (int64_t r = 0; r < n; ++r)
            x[static_cast<size_t>(r)] = b[r] * scale[static_cast<size_t>(r)];
        SolveFactoredBand(band.data(), n, m, x.data());
        for (int64_t r = 0; r < n; ++r)
            out[r] = static_cast<Real>(x[static_cast<size_t>(r)] * scale[static_cast<size_t>(r)]);
    }
};

// Whether the planes of one upper matrix of the equations can serve as a level's own: each offset
// is one slot of the stencil on every column (ny >= 5), and the elements where an offset runs
// from one grid row's end into the next row's start, couplings the gridder never makes, are zero.
bool PlanesFitTheStencil(const CGridNormalEquations& eq, const GridVector<float>& upper)
{
    const int64_t ny = eq.Ny();
    const int64_t n = eq.VariableCount();
    if (ny < 5 || eq.OffsetCount() != CGridNormalEquations::kMaxOffsets ||
        upper.size() != static_cast<size_t>(n) * CGridNormalEquations::kMaxOffsets)
        return false;
    for (int e = 0; e < eq.OffsetCount(); ++e) {
        const float* plane = upper.data() + e * n;
        const int64_t offset = eq.Offset(e);
        for (int64_t j = 0; j < ny; ++j) {
            const int64_t t = j + offset;
            if (SlotOf(static_cast<int>(t / ny), static_cast<int>(t % ny - j)) >= 0)
                continue;
            for (int64_t r = j; r < n; r += ny)
                if (plane[r] != 0.0f)
                    return false;
        }
    }
    return true;
}

// Gives a level one upper matrix of the equations (the whole or its penalty part) in stencil
// form: their own planes where they fit the stencil and `share` allows, otherwise a copy, one
// plane for each slot the equations use and one plane of zeros for the others. Elements the
// stencil has no place for stay as they are in a copy (zero from the first call on a grid).
void FromEquations(const CGridNormalEquations& eq, const GridVector<float>& upper, Level& L, bool share)
{
    const int ny = L.ny;
    const int count = eq.OffsetCount();
    std::vector<int> slotOf(static_cast<size_t>(count) * ny);
    bool used[kSlots] = {};
    for (int e = 0; e < count; ++e)
        for (int j = 0; j < ny; ++j) {
            const int64_t t = j + eq.Offset(e);
            const int slot = SlotOf(static_cast<int>(t / ny), static_cast<int>(t % ny) - j);
            slotOf[static_cast<size_t>(e) * ny + j] = slot;
            if (slot >= 0)
                used[slot] = true;
        }
    std::copy(std::begin(used), std::end(used), std::begin(L.used));
    if (share && PlanesFitTheStencil(eq, upper)) {
        for (int k = 0; k < kSlots; ++k)
            L.plane[k] = 0; // unused slots are never read; the diagonal keeps them in bounds
        for (int e = 0; e < count; ++e)
            L.plane[slotOf[static_cast<size_t>(e) * ny + 2]] = e;
        L.external = upper.data();
        GridVector<float>().swap(L.a);
        return;
    }
    L.external = nullptr;
    int planes = 0;
    for (int k = 0; k < kSlots; ++k)
        if (used[k])
            ++planes;
    int next = 0;
    for (int k = 0; k < kSlots; ++k)
        L.plane[k] = used[k] ? next++ : planes; // the zero plane last
    const size_t size = static_cast<size_t>(planes + 1) * static_cast<size_t>(L.n);
    if (L.a.size() != size)
        L.a.assign(size, 0.0f);
    for (int e = 0; e < count; ++e) {
        const float* from = upper.data() + e * L.n;
        for (int64_t r = 0; r < L.n; ++r) {
            const int slot = slotOf[static_cast<size_t>(e) * ny + static_cast<size_t>(r % ny)];
            // Couplings the gridder never makes (from one grid row's end to the next one's start).
            if (slot >= 0)
                L.Coef(slot)[r] = from[r];
        }
    }
}

// A data observation's weights on the nodes of one level: a patch of at most 3 x 3 nodes.
struct Patch {
    int i0;
    int j0;
    int si;
    int sj;
    double v[3][3];
};

Patch CoarsenPatch(const Patch& p, const Level& f)
{
    Patch c{};
    c.i0 = f.coarsenX ? p.i0 / 2 : p.i0;
    c.j0 = f.coarsenY ? p.j0 / 2 : p.j0;
    c.si = f.coarsenX ? (p.i0 + p.si) / 2 - c.i0 + 1 : p.si;
    c.sj = f.coarsenY ? (p.j0 + p.sj) / 2 - c.j0 + 1 : p.sj;
    c.si = std::min(c.si, 3);
    c.sj = std::min(c.sj, 3);
    for (int a = 0; a < p.si; ++a) {
        const Parent pi = ParentsOf(p.i0 + a, f.coarsenX);
        for (int b = 0; b < p.sj; ++b) {
            const double v = p.v[a][b];
            if (v == 0.0)
                continue;
            const Parent pj = ParentsOf(p.j0 + b, f.coarsenY);
            for (int e = 0; e < pi.count; ++e)
                for (int g = 0; g < pj.count; ++g)
                    c.v[pi.index[e] - c.i0][pj.index[g] - c.j0] += v * pi.weight[e] * pj.weight[g];
        }
    }
    return c;
}

// A += w v v^T on the patch's nodes.
void AddPatch(Level& L, const Patch& p, double w)
{
    for (int a = 0; a < p.si; ++a)
        for (int b = 0; b < p.sj; ++b) {
            const double va = p.v[a][b];
            if (va == 0.0)
                continue;
            const int64_t r = static_cast<int64_t>(p.i0 + a) * L.ny + p.j0 + b;
            for (int e = a; e < p.si; ++e)
                for (int g = (e == a ? b : 0); g < p.sj; ++g) {
                    const double vb = p.v[e][g];
                    if (vb == 0.0)
                        continue;
                    const int slot = SlotOf(e - a, g - b);
                    L.Coef(slot)[r] += static_cast<float>(w * va * vb);
                }
        }
}

// The nodes the data observations touch, solved together exactly. Where the data weigh much
// more than the penalties, a point smoother cannot move these nodes against the data and coarse
// functions cannot bend around them; solved as one block they need neither. They lie in narrow
// strips along the survey lines (or in small groups around scattered points), so their matrix
// factorises with little fill.
struct DataBlock {
    using Matrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;
    std::vector<int64_t> nodes;  // ascending
    Matrix a;                    // upper triangle
    std::vector<int64_t> source; // a's values, in order: node * kSlots + slot of the level's operator
    using Factorisation = Eigen::SimplicialLDLT<Matrix, Eigen::Upper, Eigen::AMDOrdering<int>>;
    std::unique_ptr<Factorisation> factor;
    Eigen::VectorXd rhs, solution;

    // Factorises the block of L's operator on the given nodes (ascending, distinct) or on the
    // block's nodes so far when they hold the given ones and not many more: the levels of a
    // model lose data with depth, and the pattern, its ordering and symbolic analysis are then
    // kept (the other nodes of the block are solved with the data nodes, which does no harm).
    // False when the block is not positive definite.
    bool Factor(std::vector<int64_t>& touched, const Level& L)
    {
        const bool covered = factor && nodes.size() <= touched.size() + touched.size() / 2 &&
                             std::includes(nodes.begin(), nodes.end(), touched.begin(), touched.end());
        if (!covered) {
            nodes = std::move(touched);
            // A fine node's position in nodes, -1 outside.
            auto localOf = [&](int64_t node) {
                const auto at = std::lower_bound(nodes.begin(), nodes.end(), node);
                return at != nodes.end() && *at == node ? static_cast<int32_t>(at - nodes.begin()) : -1;
            };
            // Each element's value is, for now, its place in source, where the operator holds it.
            std::vector<int64_t> places;
            std::vector<Eigen::Triplet<double, int>> elements;
            for (size_t k = 0; k < nodes.size(); ++k) {
                const int64_t r = nodes[k];
                const int i = static_cast<int>(r / L.ny);
                const int j = static_cast<int>(r % L.ny);
                for (int slot = 0; slot < kSlots; ++slot) {
                    const int i2 = i + kDi[slot];
                    const int j2 = j + kDj[slot];
                    if (!L.used[slot] || i2 >= L.nx || j2 < 0 || j2 >= L.ny)
                        continue;
                    const int32_t other = localOf(static_cast<int64_t>(i2) * L.ny + j2);
                    if (other < 0)
                        continue;
                    elements.emplace_back(static_cast<int>(k), other, static_cast<double>(places.size()));
                    places.push_back(r * kSlots + slot);
                }
            }
            const int size = static_cast<int>(nodes.size());
            a.resize(size, size);
            a.setFromTriplets(elements.begin(), elements.end());
            a.makeCompressed();
            source.resize(static_cast<size_t>(a.nonZeros()));
            for (Eigen::Index e = 0; e < a.nonZeros(); ++e)
                source[static_cast<size_t>(e)] = places[static_cast<size_t>(a.valuePtr()[e])];
            factor = std::make_unique<Factorisation>();
            factor->analyzePattern(a);
        }
        double* values = a.valuePtr();
        for (size_t e = 0; e < source.size(); ++e)
            values[e] = L.Coef(static_cast<int>(source[e] % kSlots))[source[e] / kSlots];
        factor->factorize(a);
        if (factor->info() != Eigen::Success)
            return false;
        const Eigen::VectorXd& d = factor->vectorD();
        for (Eigen::Index k = 0; k < d.size(); ++k)
            if (!(d[k] > kMinPivot))
                return false;
        return true;
    }

    // x += (block of A)^-1 r on the block's nodes.
    void Correct(const Real* r, Real* x)
    {
        const Eigen::Index size = static_cast<Eigen::Index>(nodes.size());
        rhs.resize(size);
        for (Eigen::Index k = 0; k < size; ++k)
            rhs[k] = r[nodes[static_cast<size_t>(k)]];
        solution = factor->solve(rhs);
        for (Eigen::Index k = 0; k < size; ++k)
            x[nodes[static_cast<size_t>(k)]] += static_cast<Real>(solution[k]);
    }
};

// Whether the error left after steps whose largest changes were change[0..2] (newest last) is
// within kErrorTolerance of the largest value: a geometric tail of the slowest recent rate
// sums to change[2] rate / (1 - rate).
bool ErrorSettled(const double (&change)[3], double largestValue)
{
    if (!(change[0] > 0.0 && change[1] > 0.0))
        return change[2] == 0.0;
    const double rate = std::max(change[1] / change[0], change[2] / change[1]);
    if (!(rate < kSlowestRate))
        return false;
    return change[2] * rate / (1.0 - rate) <= kErrorTolerance * largestValue;
}

// Sums are taken in blocks of this many elements, each block's partial on whichever thread of the
// team, the partials then added in block order on one: the same to the bit whatever the team.
constexpr size_t kSumBlock = 4096;

// partial(begin, end, sums) for each block of [0, n), into partials, one a block in block order.
template <typename P, typename F>
void BlockPartials(CWorkerTeam* team, size_t n, std::vector<P>& partials, const F& partial)
{
    const size_t blocks = (n + kSumBlock - 1) / kSumBlock;
    partials.assign(blocks, P{});
    ForRows(static_cast<int64_t>(n) >= kTeamNodes ? team : nullptr, blocks, [&](size_t b0, size_t b1) {
        for (size_t b = b0; b < b1; ++b)
            partial(b * kSumBlock, std::min(n, (b + 1) * kSumBlock), partials[b]);
    });
}

// The sum of term(k) over [0, n), in blocks.
template <typename F>
double BlockSum(CWorkerTeam* team, size_t n, std::vector<double>& partials, const F& term)
{
    BlockPartials(team, n, partials, [&](size_t k0, size_t k1, double& sum) {
        for (size_t k = k0; k < k1; ++k)
            sum += term(k);
    });
    double sum = 0.0;
    for (const double partial : partials)
        sum += partial;
    return sum;
}

} // namespace

struct CGridMultigrid::Hierarchy {
    int nx = 0;
    int ny = 0;
    uint64_t penaltiesHash = 0; // of the fine penalty part the coarse levels were built from
    std::vector<Level> levels;
    std::vector<GalerkinPairs> pairs; // of every level above the coarsest
    CoarsestSolver coarsest;
    // Set when the data dominate: the data nodes are then solved exactly on the finest level and
    // left alone by the coarse grids, whose operators see the penalties alone.
    bool pinned = false;
    bool wCycle = false; // set when the penalties hold no first differences
    DataBlock data;
    std::vector<double> galerkin; // the recomputed rows of the data-dominated coarse operators
    std::vector<int64_t> changed, affected;
    // Slot k at column j of the finest level -> the equations' element of that row, -1 for none.
    std::vector<int8_t> elementOf;
    // The weight of the data when this grid last failed to converge; 0 while it has not.
    float failedWeight = 0.0f;
    // The outer iteration's vectors, kept for the next solve.
    GridVector<double> r, p, q, solution;
    GridVector<float> rowScale; // 1 / the finest diagonal, for the residual's norm
    GridVector<Real> rf, zf;
    // Helpers for the sweeps of this solve, not owned; none: the solving thread alone.
    CWorkerTeam* team = nullptr;
    // The blocks' partial sums of the outer iteration.
    struct StepSums {
        double rr, rz, change, value;
    };
    std::vector<double> sums;
    std::vector<StepSums> stepSums;

    void Build(const CGridNormalEquations& eq)
    {
        nx = eq.Nx();
        ny = eq.Ny();
        penaltiesHash = eq.PenaltyHash();
        levels.clear();
        Level fine;
        fine.nx = nx;
        fine.ny = ny;
        fine.n = eq.VariableCount();
        levels.push_back(std::move(fine));
        while (true) {
            Level& f = levels.back();
            f.coarsenX = f.nx > 3;
            f.coarsenY = f.ny > 3;
            if (f.n <= kCoarsestNodes || !(f.coarsenX || f.coarsenY)) {
                f.coarsenX = f.coarsenY = false;
                break;
            }
            Level c;
            c.nx = CoarseSize(f.nx, f.coarsenX);
            c.ny = CoarseSize(f.ny, f.coarsenY);
            c.n = static_cast<int64_t>(c.nx) * c.ny;
            std::fill(std::begin(c.used), std::end(c.used), true);
            levels.push_back(std::move(c));
        }
        elementOf.assign(static_cast<size_t>(kSlots) * static_cast<size_t>(ny), -1);
        for (int e = 0; e < eq.OffsetCount(); ++e)
            for (int j = 0; j < ny; ++j) {
                const int64_t t = j + eq.Offset(e);
                const int slot = SlotOf(static_cast<int>(t / ny), static_cast<int>(t % ny) - j);
                if (slot >= 0)
                    elementOf[static_cast<size_t>(slot * ny + j)] = static_cast<int8_t>(e);
            }
        pairs.resize(levels.size() - 1);
        for (size_t l = 0; l + 1 < levels.size(); ++l)
            pairs[l].Build(levels[l]);
        // Coarse penalty operators, each from the one above; the finest level's from the
        // equations' penalty part (its slots are those of the equations' matrix).
        if (levels.size() > 1) {
            FromEquations(eq, eq.Upper(), levels[0], true);
            const int64_t fny = ny;
            PenaltyGalerkin(
                levels[0], pairs[0],
                [&](int k, int64_t r) {
                    const int e = elementOf[static_cast<size_t>(k * fny + r % fny)];
                    return e < 0 ? 0.0f : eq.Penalty(r, e);
                },
                levels[1], levels[1].penalty);
            for (size_t l = 2; l < levels.size(); ++l) {
                const Level& f = levels[l - 1];
                PenaltyGalerkin(
                    f, pairs[l - 1], [&](int k, int64_t r) { return f.penalty.Get(k, r); }, levels[l],
                    levels[l].penalty);
            }
        }
        wCycle = levels.size() > 2 && !HoldsFirstDifferences(eq);
        for (size_t l = 0; l < levels.size(); ++l) {
            Level& L = levels[l];
            const size_t n = static_cast<size_t>(L.n);
            // The finest level's right-hand side and solution are the outer iteration's.
            if (l > 0) {
                L.b.resize(n);
                L.x.resize(n);
                L.mark.assign(n, 0);
            }
            if (wCycle && l > 0 && l + 1 < levels.size()) {
                L.rb.resize(n);
                L.rx.resize(n);
            }
            if (l == 0)
                L.seen.assign(n, 0);
            L.r.resize(n);
            L.d.resize(n);
            L.t.resize(n);
            L.invDiag.resize(n);
        }
    }

    // Whether the penalties hold first differences, read from a middle row: there the second
    // differences alone vanish on x^2 + y^2 (their moment sum A(r, s) |s - r|^2 is zero) and the
    // first differences do not.
    static bool HoldsFirstDifferences(const CGridNormalEquations& eq)
    {
        const int ny = eq.Ny();
        const int count = eq.OffsetCount();
        const int64_t r = static_cast<int64_t>(eq.Nx() / 2) * ny + ny / 2;
        const double diag = eq.Penalty(r, 0);
        double moment = 0.0;
        for (int e = 1; e < count; ++e) {
            const int64_t s = r + eq.Offset(e);
            const int64_t di = s / ny - r / ny;
            const int64_t dj = s % ny - r % ny;
            // The element and its mirror in the lower triangle.
            moment += 2.0 * eq.Penalty(r, e) * static_cast<double>(di * di + dj * dj);
        }
        return !(diag > 0.0) || std::fabs(moment) >= kFirstDifferenceShare * diag;
    }

    // The fine nodes the data observations touch, ascending.
    static std::vector<int64_t> DataNodes(const CGridNormalEquations& eq)
    {
        std::vector<int64_t> nodes;
        nodes.reserve(eq.Observations().size() * 4);
        for (const CGridNormalEquations::Observation& o : eq.Observations()) {
            const int64_t u = static_cast<int64_t>(o.i) * eq.Ny() + o.j;
            for (int64_t v : {u, u + 1, u + eq.Ny(), u + eq.Ny() + 1})
                nodes.push_back(v);
        }
        std::sort(nodes.begin(), nodes.end());
        nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
        return nodes;
    }

    // The data's share of the diagonal over the penalties' on the nodes they touch.
    double DataShare(const CGridNormalEquations& eq, const std::vector<int64_t>& nodes) const
    {
        const Level& F = levels[0];
        double data = 0.0;
        double penalty = 0.0;
        for (int64_t v : nodes) {
            const double p = eq.Penalty(v, 0);
            data += static_cast<double>(F.Coef(0)[v]) - p;
            penalty += p;
        }
        return penalty > 0.0 ? data / penalty : data > 0.0 ? HUGE_VAL : 0.0;
    }

    // Appends the nodes of rows ilo..ihi, columns jlo..jhi of a level ny wide that mask does not
    // hold yet, and marks them in mask.
    template <typename Mask>
    static void Collect(int ilo, int ihi, int jlo, int jhi, int ny, GridVector<Mask>& mask,
                        std::vector<int64_t>& list)
    {
        for (int i = ilo; i <= ihi; ++i)
            for (int j = jlo; j <= jhi; ++j) {
                const int64_t node = static_cast<int64_t>(i) * ny + j;
                if (!mask[static_cast<size_t>(node)]) {
                    list.push_back(node);
                    // A byte mask only marks; a wider one keeps the place.
                    mask[static_cast<size_t>(node)] =
                        sizeof(Mask) == 1 ? Mask(1) : static_cast<Mask>(list.size());
                }
            }
    }

    // The coarse operators of the data-dominated cycle: the Galerkin products of the fine
    // operator with every element of a data node cut out (the data terms go with them, so the
    // penalties remain). They differ from the penalty operators only near the data: each level
    // adds the Galerkin product of the level above's difference to its penalty operator, on the
    // coarse rows that difference reaches.
    void CutDataNodes(const CGridNormalEquations& eq, const std::vector<int64_t>& nodes)
    {
        Level& F = levels[0];
        F.pin.assign(static_cast<size_t>(F.n), 0);
        for (int64_t v : nodes)
            F.pin[static_cast<size_t>(v)] = 1;
        // The finest difference: minus every penalty element of a data node, in the rows of the
        // data nodes and of the nodes before them whose elements reach one.
        changed.clear();
        for (int64_t v : nodes) {
            const int i = static_cast<int>(v / F.ny);
            const int j = static_cast<int>(v % F.ny);
            Collect(std::max(0, i - 2), i, std::max(0, j - 2), std::min(F.ny - 1, j + 2), F.ny, F.seen,
                    changed);
        }
        for (int64_t r : changed)
            F.seen[static_cast<size_t>(r)] = 0;

        const double keep = 1.0 / (1.0 + kCutRegularisation);
        for (size_t l = 0; l + 1 < levels.size(); ++l) {
            Level& f = levels[l];
            Level& c = levels[l + 1];
            // Coarse rows an element of a changed row reaches: parents of the row's node and of
            // its stencil neighbours.
            affected.clear();
            auto range = [](int at, int reach, bool coarsen, int size, int& lo, int& hi) {
                lo = coarsen ? (at - reach - 1) / 2 : at - reach;
                hi = coarsen ? (at + reach + 1) / 2 : at + reach;
                lo = std::max(lo, 0);
                hi = std::min(hi, size - 1);
            };
            for (int64_t v : changed) {
                int ilo, ihi, jlo, jhi;
                range(static_cast<int>(v / f.ny), 2, f.coarsenX, c.nx, ilo, ihi);
                range(static_cast<int>(v % f.ny), 2, f.coarsenY, c.ny, jlo, jhi);
                Collect(ilo, ihi, jlo, jhi, c.ny, c.mark, affected);
            }

            galerkin.assign(affected.size() * kSlots, 0.0);
            const int32_t* place = c.mark.data();
            auto add = [&](int64_t node, int slot, double share) {
                if (place[node] > 0)
                    galerkin[static_cast<size_t>(place[node] - 1) * kSlots + static_cast<size_t>(slot)] +=
                        share;
            };
            for (int64_t r : changed) {
                const int i = static_cast<int>(r / f.ny);
                const int j = static_cast<int>(r % f.ny);
                if (l == 0) {
                    auto value = [&](int k) -> double {
                        const int64_t s = static_cast<int64_t>(i + kDi[k]) * f.ny + j + kDj[k];
                        const int e = elementOf[static_cast<size_t>(k * f.ny + j)];
                        if (e < 0 || !(F.pin[static_cast<size_t>(r)] || F.pin[static_cast<size_t>(s)]))
                            return 0.0;
                        return -static_cast<double>(eq.Penalty(r, e));
                    };
                    AddGalerkinRow(f, c, pairs[l], r, value, add);
                } else {
                    auto value = [&](int k) -> double {
                        return static_cast<double>(f.Coef(k)[r]) - f.penalty.Get(k, r);
                    };
                    AddGalerkinRow(f, c, pairs[l], r, value, add);
                }
            }
            // Mixed with a little of the penalty operator (which leaves these rows as they are
            // but for the difference's weight), so that the cut levels stay definite.
            for (size_t k = 0; k < affected.size(); ++k) {
                const int64_t node = affected[k];
                for (int slot = 0; slot < kSlots; ++slot) {
                    const size_t at = static_cast<size_t>(slot * c.n + node);
                    c.a[at] = static_cast<float>(c.penalty.Get(slot, node) +
                                                 keep * galerkin[k * kSlots + static_cast<size_t>(slot)]);
                }
                c.mark[static_cast<size_t>(node)] = 0;
            }
            changed.swap(affected);
        }
    }

    // This solve's operators on every level; Singular when the matrix is shown not positive
    // definite, NotConverged when a coarse level is too weak to judge.
    Outcome Prepare(const CGridNormalEquations& eq)
    {
        FromEquations(eq, eq.Upper(), levels[0], levels.size() > 1);
        for (size_t l = 1; l < levels.size(); ++l)
            levels[l].penalty.ExpandInto(levels[l].a);
        std::vector<int64_t> nodes;
        if (levels.size() > 1)
            nodes = DataNodes(eq);
        pinned = false;
        if (!nodes.empty()) {
            const double share = DataShare(eq, nodes);
            const bool dense =
                static_cast<double>(nodes.size()) > kDenseDataNodes * static_cast<double>(eq.VariableCount());
            pinned = share > kDataDominance && (!dense || share > kDenseDataDominance);
        }
        if (pinned) {
            CutDataNodes(eq, nodes);
        } else if (levels.size() > 1) {
            for (const CGridNormalEquations::Observation& o : eq.Observations()) {
                Patch p{};
                p.i0 = o.i;
                p.j0 = o.j;
                p.si = 2;
                p.sj = 2;
                p.v[0][0] = o.b[0];
                p.v[0][1] = o.b[1];
                p.v[1][0] = o.b[2];
                p.v[1][1] = o.b[3];
                for (size_t l = 1; l < levels.size(); ++l) {
                    p = CoarsenPatch(p, levels[l - 1]);
                    AddPatch(levels[l], p, o.w);
                }
            }
        }

        for (size_t l = 0; l < levels.size(); ++l) {
            Level& L = levels[l];
            const float* diag = L.Coef(0);
            for (int64_t r = 0; r < L.n; ++r)
                if (!(diag[r] > kMinPivot))
                    return l == 0 ? Outcome::Singular : Outcome::NotConverged;
            // Gershgorin bound of the spectrum of D^-1 A.
            GridVector<Real>& rowSum = L.t;
            for (int64_t r = 0; r < L.n; ++r)
                rowSum[static_cast<size_t>(r)] = diag[r];
            for (int k = 1; k < kSlots; ++k) {
                if (!L.used[k])
                    continue;
                for (int i = 0; i + kDi[k] < L.nx; ++i)
                    for (int j = std::max(0, -kDj[k]); j < std::min(L.ny, L.ny - kDj[k]); ++j) {
                        const int64_t r = static_cast<int64_t>(i) * L.ny + j;
                        const int64_t s = static_cast<int64_t>(i + kDi[k]) * L.ny + j + kDj[k];
                        const float v = std::fabs(L.Coef(k)[r]);
                        rowSum[static_cast<size_t>(r)] += v;
                        rowSum[static_cast<size_t>(s)] += v;
                    }
            }
            // The data block solves the data nodes; the smoother leaves them, and their rows (whose
            // bound grows with the data weight) do not set the part of the spectrum it damps.
            const bool block = pinned && l == 0;
            L.lmax = 0.0;
            for (int64_t r = 0; r < L.n; ++r) {
                if (block && L.pin[static_cast<size_t>(r)]) {
                    L.invDiag[static_cast<size_t>(r)] = 0;
                    continue;
                }
                L.invDiag[static_cast<size_t>(r)] = static_cast<Real>(1.0 / static_cast<double>(diag[r]));
                L.lmax = std::max(L.lmax, static_cast<double>(rowSum[static_cast<size_t>(r)]) / diag[r]);
            }
        }
        // With the data nodes cut out the coarse operators are no longer products of the fine
        // one, so only the factorisation can tell whether the matrix is singular.
        if (!coarsest.Factor(levels.back()))
            return pinned ? Outcome::NotConverged : Outcome::Singular;
        if (pinned && !data.Factor(nodes, levels[0]))
            return Outcome::NotConverged;
        return Outcome::Solved;
    }

    // x += polynomial smoothing of A x = b.
    void Smooth(Level& L, const Real* b, Real* x, bool zeroStart)
    {
        const double lmin = L.lmax / kChebyshevRatio;
        const double theta = 0.5 * (L.lmax + lmin);
        const double delta = 0.5 * (L.lmax - lmin);
        const double sigma = theta / delta;
        double rho = 1.0 / sigma;
        if (!zeroStart)
            Residual(L, b, x, L.r.data(), team);
        const Real first = static_cast<Real>(1.0 / theta);
        SweepNodes(team, L, [&](size_t k0, size_t k1) {
            for (size_t k = k0; k < k1; ++k) {
                if (zeroStart)
                    L.r[k] = b[k];
                L.d[k] = L.invDiag[k] * L.r[k] * first;
                x[k] += L.d[k];
            }
        });
        for (int step = 1; step < kChebyshevDegree; ++step) {
            Apply(L, L.d.data(), L.t.data(), team);
            const double rhoNew = 1.0 / (2.0 * sigma - rho);
            const Real c1 = static_cast<Real>(rhoNew * rho);
            const Real c2 = static_cast<Real>(2.0 * rhoNew / delta);
            SweepNodes(team, L, [&](size_t k0, size_t k1) {
                for (size_t k = k0; k < k1; ++k) {
                    L.r[k] -= L.t[k];
                    L.d[k] = c1 * L.d[k] + c2 * L.invDiag[k] * L.r[k];
                    x[k] += L.d[k];
                }
            });
            rho = rhoNew;
        }
    }

    // x = one V-cycle (W-cycle without first differences and data block) applied to b; on the
    // finest level of a data-dominated solve, between the data block's solves.
    void Cycle(size_t l, const Real* b, Real* x)
    {
        Level& L = levels[l];
        if (l + 1 == levels.size()) {
            coarsest.Solve(b, x);
            return;
        }
        Level& C = levels[l + 1];
        const bool pin = pinned && l == 0;
        SweepNodes(team, L, [&](size_t k0, size_t k1) { std::fill(x + k0, x + k1, Real(0)); });
        if (pin) {
            data.Correct(b, x);
            Smooth(L, b, x, false);
        } else {
            Smooth(L, b, x, true);
        }
        Residual(L, b, x, L.t.data(), team);
        if (pin)
            SweepNodes(team, L, [&](size_t k0, size_t k1) {
                for (size_t k = k0; k < k1; ++k)
                    if (L.pin[k])
                        L.t[k] = 0;
            });
        Restrict(L, C, L.t.data(), C.b.data(), team);
        Cycle(l + 1, C.b.data(), C.x.data());
        if (wCycle && !pinned && l + 2 < levels.size()) {
            // The second visit cycles on what the first left of the coarse residual.
            Residual(C, C.b.data(), C.x.data(), C.rb.data(), team);
            Cycle(l + 1, C.rb.data(), C.rx.data());
            SweepNodes(team, C, [&](size_t k0, size_t k1) {
                for (size_t k = k0; k < k1; ++k)
                    C.x[k] += C.rx[k];
            });
        }
        ProlongAdd(L, C, C.x.data(), x, team, pin ? L.pin.data() : nullptr);
        Smooth(L, b, x, false);
        if (pin) {
            Residual(L, b, x, L.t.data(), team);
            data.Correct(L.t.data(), x);
        }
    }
};

CGridMultigrid::CGridMultigrid() = default;
CGridMultigrid::~CGridMultigrid() = default;

const double* CGridMultigrid::LastSolution() const
{
    return m_hierarchy && !m_hierarchy->solution.empty() ? m_hierarchy->solution.data() : nullptr;
}

CGridMultigrid::Outcome CGridMultigrid::Solve(const CGridNormalEquations& eq, std::vector<float>& x)
{
    m_lastIterations = 0;
    const int64_t n = eq.VariableCount();
    if (n <= 0 || !eq.HasPenalties())
        return Outcome::NotConverged;
    const uint64_t penaltiesHash = eq.PenaltyHash();
    if (!m_hierarchy || m_hierarchy->nx != eq.Nx() || m_hierarchy->ny != eq.Ny() ||
        m_hierarchy->penaltiesHash != penaltiesHash) {
        m_hierarchy.reset();
        auto h = std::make_unique<Hierarchy>();
        h->Build(eq);
        h->penaltiesHash = penaltiesHash;
        m_hierarchy = std::move(h);
        ++m_setupCount;
    }
    Hierarchy& h = *m_hierarchy;
    CWorkerTeam* team = h.team = m_team;
    // Every level of a model has the same weights: a grid that did not converge once is not
    // tried again at the same data weight.
    const float weight = eq.Observations().empty() ? 0.0f : eq.Observations().front().w;
    if (h.failedWeight != 0.0f && h.failedWeight == weight)
        return Outcome::NotConverged;
    const Outcome prepared = h.Prepare(eq);
    if (prepared == Outcome::NotConverged)
        h.failedWeight = weight;
    if (prepared != Outcome::Solved)
        return prepared;

    const size_t size = static_cast<size_t>(n);
    const Level& fine = h.levels[0];
    GridVector<float>& rowScale = h.rowScale;
    rowScale.resize(size);
    SweepNodes(team, fine, [&](size_t k0, size_t k1) {
        for (size_t k = k0; k < k1; ++k)
            rowScale[k] = 1.0f / fine.Coef(0)[k];
    });
    const GridVector<float>& b = eq.Rhs();
    GridVector<double>& r = h.r;
    GridVector<double>& p = h.p;
    GridVector<double>& q = h.q;
    GridVector<double>& solution = h.solution;
    GridVector<Real>& rf = h.rf;
    GridVector<Real>& z = h.zf;
    // Residuals are measured scaled by the diagonal: where the data weigh far more than the
    // penalties, the rows of the nodes away from the data are that much smaller, and a plain norm
    // would stop before those nodes have settled.
    const double bb = BlockSum(team, size, h.sums,
                               [&](size_t k) { return static_cast<double>(b[k]) * b[k] * rowScale[k]; });
    const double bnorm = std::sqrt(bb);
    if (bnorm == 0.0) {
        h.solution.assign(size, 0.0);
        x.assign(size, 0.0f);
        return Outcome::Solved;
    }
    r.resize(size);
    solution.resize(size);
    p.resize(size);
    q.resize(size);
    rf.resize(size);
    z.resize(size);
    SweepNodes(team, fine, [&](size_t k0, size_t k1) {
        std::copy(b.begin() + static_cast<std::ptrdiff_t>(k0), b.begin() + static_cast<std::ptrdiff_t>(k1),
                  r.begin() + static_cast<std::ptrdiff_t>(k0));
        std::fill(solution.begin() + static_cast<std::ptrdiff_t>(k0),
                  solution.begin() + static_cast<std::ptrdiff_t>(k1), 0.0);
    });
    // z = M r through the single-precision cycle; returns r . z.
    auto precondition = [&]() {
        SweepNodes(team, fine, [&](size_t k0, size_t k1) {
            for (size_t k = k0; k < k1; ++k)
                rf[k] = static_cast<Real>(r[k]);
        });
        h.Cycle(0, rf.data(), z.data());
        return BlockSum(team, size, h.sums, [&](size_t k) { return r[k] * z[k]; });
    };
    double rz = precondition();
    SweepNodes(team, fine, [&](size_t k0, size_t k1) {
        for (size_t k = k0; k < k1; ++k)
            p[k] = z[k];
    });
    // The largest changes of the last steps, newest last.
    double change[3] = {0.0, 0.0, 0.0};
    for (int it = 1; it <= kMaxIterations; ++it) {
        Apply(fine, p.data(), q.data(), team);
        const double pq = BlockSum(team, size, h.sums, [&](size_t k) { return p[k] * q[k]; });
        if (!(pq > 0.0) || !(rz > 0.0))
            break;
        const double step = rz / pq;
        BlockPartials(team, size, h.stepSums, [&](size_t k0, size_t k1, Hierarchy::StepSums& sums) {
            for (size_t k = k0; k < k1; ++k) {
                solution[k] += step * p[k];
                r[k] -= step * q[k];
                sums.rr += r[k] * r[k] * rowScale[k];
                sums.rz += r[k] * z[k];
                sums.change = std::max(sums.change, std::fabs(step * p[k]));
                sums.value = std::max(sums.value, std::fabs(solution[k]));
            }
        });
        double rr = 0.0;
        double rzOld = 0.0;
        double largestChange = 0.0;
        double largestValue = 0.0;
        for (const Hierarchy::StepSums& sums : h.stepSums) {
            rr += sums.rr;
            rzOld += sums.rz;
            largestChange = std::max(largestChange, sums.change);
            largestValue = std::max(largestValue, sums.value);
        }
        m_lastIterations = it;
        change[0] = change[1];
        change[1] = change[2];
        change[2] = largestChange;
        if (std::sqrt(rr) <= kTolerance * bnorm && (h.wCycle ? ErrorSettled(change, largestValue) : true)) {
            x.assign(solution.begin(), solution.end());
            return Outcome::Solved;
        }
        // Polak-Ribiere form: robust to the rounding of the single-precision preconditioner.
        const double rzNew = precondition();
        const double beta = std::max(0.0, (rzNew - rzOld) / rz);
        rz = rzNew;
        SweepNodes(team, fine, [&](size_t k0, size_t k1) {
            for (size_t k = k0; k < k1; ++k)
                p[k] = z[k] + beta * p[k];
        });
    }
    h.failedWeight = weight;
    return Outcome::NotConverged;
}
