// Paints a quadrilateral cell whose corners carry values as colour bands that follow the levels of
// a colour scale: the cell is cut into four triangles around its centre and each triangle along
// the level boundaries by linear interpolation, so neighbouring cells join into continuous bands.
// Optionally draws the boundaries as black contour lines and the cell's outline. Corners are in
// logical units; crossing points are computed in single precision and truncated toward zero.
// Level i's band lies between boundaries i and i + 1; a band polygon below boundary i takes level
// i - 1's colour. The part of a triangle above the last boundary takes level n - 2's colour, as a
// triangle lying wholly above boundary n - 2 does, so no cell keeps an unpainted hole.
#pragma once

#include "foundation/contracts/ColorScale.h"
#include "foundation/contracts/QuellionDC.h"

#include <memory>

class CCellCorner
{
public:
    int x = 0;
    int y = 0;
    float value = 0.0f;
};

class CCellPainter
{
public:
    // Draws the four triangles (centre, corner k, corner k + 1) and, with cellOutline, the outline
    // on top. Returns 1.
    int DrawQuadCell(CQuellionDC& dc, const CCellCorner cell[4]);
    // Sorts the triangle's corners by value (it is reordered) and paints it. Returns -1 when the
    // scale has fewer than two levels (nothing drawn), 0 when the triangle lies at or below the
    // first boundary, 1 when above boundary n - 2, 2 within one band, 3 when cut into bands.
    int FillBandedTriangle(CQuellionDC& dc, CCellCorner triangle[3]);

    // From BeginBatch to EndBatch the fills and contour lines bound for a cairo target are kept
    // by level and drawn after the last cell, one fill a level and one stroke for the lines, so a
    // map of many cells costs a few paths instead of one per polygon; lines end up on top of every
    // fill. Other targets draw each polygon at once, as without a batch.
    void BeginBatch(CQuellionDC& dc);
    void EndBatch(CQuellionDC& dc);

    int outlineWidth = 0;
    CColorScale* colorScale = nullptr; // not owned
    int contourLines = 0;              // 1: draw the boundaries crossing each triangle
    int cellOutline = 0;               // 1: draw each cell's outline
    int polygonCount = 0;              // one more for every filled polygon

private:
    struct Batch;

    void Fill(CQuellionDC& dc, const CPoint* points, int count, int level);
    void Contour(CQuellionDC& dc, CPoint from, CPoint to);

    std::shared_ptr<Batch> m_batch; // while batching
};
