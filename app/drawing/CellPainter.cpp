/*
 * Turns cells with a value at each corner into filled colour bands and optional contour lines.
 * DrawQuadCell splits a cell into triangles, FillBandedTriangle cuts each triangle at the scale's
 * boundaries, and the pieces go out through Fill and Contour. Those two either draw at once or,
 * while m_batch is set, append to per-level point lists that EndBatch later hands to the cairo
 * target. The colour scale must stay in place until EndBatch, because colours are looked up there
 * and not when a polygon is stored.
 */
#include "app/drawing/CellPainter.h"

#include "app/drawing/CairoDC.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{

CPoint At(const CCellCorner& c)
{
    return {c.x, c.y};
}

// The point at boundary value `level` on the edge from p to q; p itself when both ends are equal.
CPoint Crossing(const CCellCorner& p, const CCellCorner& q, float level)
{
    if (q.value == p.value)
        return At(p);
    const float t = level - p.value;
    const float dv = q.value - p.value;
    const float x = static_cast<float>(q.x - p.x) / dv * t + static_cast<float>(p.x);
    const float y = static_cast<float>(q.y - p.y) / dv * t + static_cast<float>(p.y);
    return {static_cast<int>(x), static_cast<int>(y)};
}

void SwapIfGreater(CCellCorner& a, CCellCorner& b)
{
    if (a.value > b.value)
        std::swap(a, b);
}

struct Segment {
    CPoint from, to;
};

// A band polygon: two points of the band below, B, and two crossings at most.
struct BandPolygon {
    CPoint points[5];
    int size = 0;
    bool empty() const { return size == 0; }
    void push_back(CPoint p) { points[size++] = p; }
    CPoint operator[](int i) const { return points[i]; }
};

} // namespace

struct CCellPainter::Batch {
    CCairoDC* target = nullptr;
    // Grows together with counts: counts[level] tells how many consecutive entries of
    // points[level] make up each polygon.
    std::vector<std::vector<CPoint>> points; // by level
    std::vector<std::vector<int>> counts;
    // Contour segments joined end to end where one starts at the end of the one before: the
    // stroke then costs a point per segment instead of a subpath.
    std::vector<CPoint> lines;
    std::vector<int> lineCounts;
};

void CCellPainter::BeginBatch(CQuellionDC& dc)
{
    // Dropping this painter's own hold comes first: otherwise a batch left open here would keep
    // the use count above 1 and its storage could not be taken again.
    m_batch.reset();
    if (HasDevice(dc)) {
        // The storage of the last batch on this thread is taken again: a map's polygons run to
        // megabytes, which a fresh allocation would fault in page by page at every paint.
        thread_local std::shared_ptr<Batch> kept;
        // A count above 1 means another painter on this thread is still filling the storage, so
        // this one starts a fresh batch instead of clearing the other's polygons.
        if (!kept || kept.use_count() > 1)
            kept = std::make_shared<Batch>();
        // The inner lists are cleared one by one, since clearing the outer vector would destroy
        // them and give up their capacity.
        for (std::vector<CPoint>& level : kept->points)
            level.clear();
        for (std::vector<int>& level : kept->counts)
            level.clear();
        kept->lines.clear();
        kept->lineCounts.clear();
        // The cast is unchecked at run time and rests on the HasDevice test above.
        kept->target = static_cast<CCairoDC*>(&dc);
        m_batch = kept;
    }
}

void CCellPainter::EndBatch(CQuellionDC& dc)
{
    // Moving the pointer out ends batching even on the early return below, so later fills draw at
    // once; the local copy keeps the points alive during the drawing.
    const std::shared_ptr<Batch> batch = std::move(m_batch);
    if (!batch || batch->target != &dc || !colorScale)
        return;
    const CColorScale& scale = *colorScale;
    // Storage taken over from an earlier batch can have more levels than this map used. Their
    // counts are empty, and they are skipped along with levels that have no colour in the scale.
    for (size_t level = 0; level < batch->points.size(); ++level)
        if (!batch->counts[level].empty() && level < scale.red.size())
            batch->target->FillPolygons(batch->points[level].data(), batch->counts[level].data(),
                                        static_cast<int>(batch->counts[level].size()),
                                        RGB(scale.red[level], scale.green[level], scale.blue[level]));
    const CGdiObject oldPen = dc.SelectStockObject(BLACK_PEN);
    batch->target->StrokePolylines(batch->lines.data(), batch->lineCounts.data(),
                                   static_cast<int>(batch->lineCounts.size()));
    RestoreObject(dc, oldPen);
}

void CCellPainter::Contour(CQuellionDC& dc, CPoint from, CPoint to)
{
    if (m_batch) {
        std::vector<CPoint>& lines = m_batch->lines;
        // Compares with the end of the latest polyline alone. A segment may touch it with either
        // end: after (a, b), the segment (c, b) appends c and gives a, b, c with a count of 3.
        if (!lines.empty() && (lines.back() == from || lines.back() == to)) {
            lines.push_back(lines.back() == from ? to : from);
            ++m_batch->lineCounts.back();
        } else {
            lines.push_back(from);
            lines.push_back(to);
            m_batch->lineCounts.push_back(2);
        }
        return;
    }
    const CGdiObject oldPen = dc.SelectStockObject(BLACK_PEN);
    const CPoint line[2] = {from, to};
    dc.Polyline(line, 2);
    RestoreObject(dc, oldPen);
}

// Needs a level that is not negative and, when drawing at once, a colour scale that is set;
// FillBandedTriangle makes sure of both by returning early below two levels.
void CCellPainter::Fill(CQuellionDC& dc, const CPoint* points, int count, int level)
{
    if (m_batch) {
        const size_t at = static_cast<size_t>(level);
        if (m_batch->points.size() <= at) {
            m_batch->points.resize(at + 1);
            m_batch->counts.resize(at + 1);
        }
        m_batch->points[at].insert(m_batch->points[at].end(), points, points + count);
        m_batch->counts[at].push_back(count);
        ++polygonCount;
        return;
    }
    const CColorScale& scale = *colorScale;
    // Without a pen the neighbouring bands meet with no line between them.
    const CGdiObject oldPen = dc.SelectStockObject(NULL_PEN);
    const CBrush brush{BS_SOLID, RGB(scale.red[level], scale.green[level], scale.blue[level])};
    const CBrush oldBrush = dc.SelectObject(brush);
    dc.SetPolyFillMode(ALTERNATE);
    dc.Polygon(points, count);
    ++polygonCount;
    dc.SelectObject(oldBrush);
    RestoreObject(dc, oldPen);
}

int CCellPainter::FillBandedTriangle(CQuellionDC& dc, CCellCorner triangle[3])
{
    const int n = colorScale ? colorScale->LevelCount() : 0;
    if (n < 2)
        return -1;
    const std::vector<float>& L = colorScale->levelValues;

    // Three exchanges sort three corners: the first two bring the greatest value to the end, the
    // third orders the other two. From here A <= B <= C, on which every later test relies.
    SwapIfGreater(triangle[0], triangle[1]);
    SwapIfGreater(triangle[1], triangle[2]);
    SwapIfGreater(triangle[0], triangle[1]);
    const CCellCorner& A = triangle[0];
    const CCellCorner& B = triangle[1];
    const CCellCorner& C = triangle[2];
    const CPoint whole[3] = {At(A), At(B), At(C)};

    if (C.value <= L[0]) {
        Fill(dc, whole, 3, 0);
        return 0;
    }
    if (A.value > L[n - 2]) {
        Fill(dc, whole, 3, n - 2);
        return 1;
    }

    // Its last two points are the crossings on the cut just made, which form the lower edge of the
    // next band.
    BandPolygon previous; // the last band polygon
    // Contour lines wait here until the triangle's fills are done, so that a fill drawn at once
    // does not cover them.
    Segment segments[64];
    int segmentCount = 0;
    bool bPlaced = false; // B belongs to a band polygon already
    bool topPainted = false;
    auto topPolygon = [&](int level) {
        CPoint top[4];
        int k = 0;
        // The crossing on A-C comes first, then the one on the A-B-C side, then B if no band has
        // taken it, then C. That walks round the outline without crossing itself.
        top[k++] = previous[previous.size - 1];
        top[k++] = previous[previous.size - 2];
        if (!bPlaced)
            top[k++] = At(B);
        top[k++] = At(C);
        Fill(dc, top, k, level);
        topPainted = true;
    };

    // Example with values A = 5, B = 15, C = 25 and boundaries 0, 10, 20, 30. At 10 the triangle
    // A, x1, x2 is filled with level 0. At 20 the two old crossings, B and two new crossings make
    // five points for level 1. At 30 C is passed, and the old crossings with C close the top in
    // level 2.
    for (int i = 0; i < n; ++i) {
        if (i < n - 1 && L[i] <= A.value && C.value <= L[i + 1]) {
            Fill(dc, whole, 3, i);
            return 2;
        }
        if (A.value <= L[i] && L[i] <= C.value) {
            BandPolygon band;
            if (previous.empty()) {
                band.push_back(At(A));
            } else {
                band.push_back(previous[previous.size - 1]);
                band.push_back(previous[previous.size - 2]);
            }
            CPoint x1;
            // The cut always meets A-C; its other end is on A-B while B lies above the boundary
            // and on B-C afterwards. B itself is a corner of the first band that reaches it, and
            // bPlaced keeps it out of later ones.
            if (B.value > L[i]) {
                x1 = Crossing(A, B, L[i]);
            } else {
                if (!bPlaced) {
                    band.push_back(At(B));
                    bPlaced = true;
                }
                x1 = Crossing(B, C, L[i]);
            }
            const CPoint x2 = Crossing(A, C, L[i]);
            band.push_back(x1);
            band.push_back(x2);
            Fill(dc, band.points, band.size, i == 0 ? 0 : i - 1);
            if (contourLines == 1) {
                // When the array is full the waiting lines are drawn and it starts again, so the
                // number of boundaries is not limited by its size.
                if (segmentCount == 64) {
                    for (const Segment& s : segments)
                        Contour(dc, s.from, s.to);
                    segmentCount = 0;
                }
                segments[segmentCount++] = {x1, x2};
            }
            previous = band;
        }
        if (C.value <= L[i]) {
            // Levels out of order can end a triangle before any band: it lies in one band then.
            if (previous.empty()) {
                Fill(dc, whole, 3, i == 0 ? 0 : i - 1);
                return 2;
            }
            topPolygon(i == 0 ? 0 : i - 1);
            break;
        }
    }
    // Reached without a break when C lies above the last boundary, which leaves the tip over the
    // final cut still to fill.
    if (!topPainted && !previous.empty())
        topPolygon(n - 2);

    if (contourLines == 1) {
        for (int s = 0; s < segmentCount; ++s)
            Contour(dc, segments[s].from, segments[s].to);
    }
    return 3;
}

int CCellPainter::DrawQuadCell(CQuellionDC& dc, const CCellCorner cell[4])
{
    // In a batch a cell lying strictly inside one band is one polygon: its four triangles would
    // each take that band's colour whole and together cover just the cell.
    const int n = colorScale ? colorScale->LevelCount() : 0;
    if (m_batch && n >= 2 && cellOutline != 1) {
        const std::vector<float>& L = colorScale->levelValues;
        float low = cell[0].value, high = cell[0].value;
        for (int k = 1; k < 4; ++k) {
            low = std::min(low, cell[k].value);
            high = std::max(high, cell[k].value);
        }
        int level = -1;
        // The comparisons are strict so that a corner exactly on a boundary goes through the
        // triangles, where its contour line is made. This path returns before the outline code,
        // hence the cellOutline test above.
        if (high < L[0])
            level = 0;
        else if (low > L[n - 2])
            level = n - 2;
        else
            for (int i = 0; i + 1 < n && level < 0; ++i)
                if (L[i] < low && high < L[i + 1])
                    level = i;
        if (level >= 0) {
            const CPoint quad[4] = {At(cell[0]), At(cell[1]), At(cell[2]), At(cell[3])};
            // The next cell of a column in the same band lengthens the quad before it.
            const size_t at = static_cast<size_t>(level);
            if (at < m_batch->counts.size() && !m_batch->counts[at].empty() &&
                m_batch->counts[at].back() == 4) {
                CPoint* last = &m_batch->points[at][m_batch->points[at].size() - 4];
                // The quads must share an edge and their outer corners must line up in x. Then
                // (0,0) (0,10) (10,10) (10,0) followed by (0,10) (0,20) (10,20) (10,10) becomes
                // (0,0) (0,20) (10,20) (10,0). polygonCount still rises, as if the cell had been
                // stored separately.
                if (last[1] == quad[0] && last[2] == quad[3] && last[0].x == quad[1].x &&
                    last[3].x == quad[2].x) {
                    last[1] = quad[1];
                    last[2] = quad[2];
                    ++polygonCount;
                    return 1;
                }
            }
            Fill(dc, quad, 4, level);
            return 1;
        }
    }
    CCellCorner centre;
    centre.x = (cell[0].x + cell[1].x + cell[2].x + cell[3].x) / 4;
    centre.y = (cell[0].y + cell[1].y + cell[2].y + cell[3].y) / 4;
    centre.value = (cell[0].value + cell[1].value + cell[2].value + cell[3].value) * 0.25f;
    for (int k = 0; k < 4; ++k) {
        // Built anew for each side because FillBandedTriangle reorders its argument; the modulo
        // joins corner 3 back to corner 0.
        CCellCorner triangle[3] = {centre, cell[k], cell[(k + 1) % 4]};
        FillBandedTriangle(dc, triangle);
    }
    if (cellOutline == 1) {
        const CPen pen{PS_SOLID, outlineWidth, RGB(0, 0, 0)};
        const CPen oldPen = dc.SelectObject(pen);
        dc.MoveTo(cell[0].x, cell[0].y);
        for (int k : {1, 2, 3, 0})
            dc.LineTo(cell[k].x, cell[k].y);
        dc.SelectObject(oldPen);
    }
    return 1;
}
