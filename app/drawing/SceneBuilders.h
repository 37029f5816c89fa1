// Containers of the quadrilateral polygons the scene builders make: a strip of cell faces (the
// inner faces of the cube) and a grid of faces (an outer face, a cross section or a surface),
// each placed by an origin (x0, y0, z0) and a spacing (dx, dy, dz): position n along an axis is
// n * spacing + origin. Both make their polygons in the display list given them, which owns
// them, and hold them until they move them into it.
#pragma once

#include "app/drawing/DrawingList.h"

#include <memory>
#include <vector>

struct CPolygonPlacement {
    float x0 = 0.0f, y0 = 0.0f, z0 = 0.0f;
    float dx = 0.0f, dy = 0.0f, dz = 0.0f;
    float projectionDistance = 3000.0f;

    float X(int n) const { return n * dx + x0; }
    float Y(int n) const { return n * dy + y0; }
    float Z(int n) const { return n * dz + z0; }
};

class CPolygonStrip
{
public:
    CPolygonStrip(int count, const CPolygonPlacement& placement, CDrawingList& list);

    // The face of cell (i, j, k): orientation 0 horizontal at z(k), 1 at y(j), 2 at x(i); vertex
    // n takes values[n]. 0 when the index is not below the count.
    int SetCellPolygon(int index, int i, int j, int k, int orientation, const float values[4], COLORREF fill,
                       int colorMode, CCellPainter* painter);
    void MoveToDrawingList();
    void Free();
    int Count() const { return static_cast<int>(m_polygons.size()); }
    const CPolygon3D* Polygon(int index) const { return m_polygons[static_cast<size_t>(index)]; }

private:
    CPolygonPlacement m_placement;
    CDrawingList* m_list;
    std::vector<CPolygon3D*> m_polygons;
    int m_sheets[3] = {}; // of the face orientations, once made
};

class CPolygonGrid
{
public:
    CPolygonGrid(int rows, int columns, const CPolygonPlacement& placement, CDrawingList& list);

    void Allocate();
    // Orientation 0: the plane z0 over (x(a), y(b)); 1: the plane y0 over (x(a), z(b)); 2: the
    // plane x0 over (y(a), z(b)). 0 when a or b lies outside the grid. A grid's faces of one
    // orientation make one sheet.
    int SetFacePolygon(int a, int b, int orientation, const float values[4], COLORREF fill, int colorMode,
                       CCellPainter* painter);
    // Over (x(a), y(b)) at heights z0 + heights[n]. 0 when a or b lies outside the grid.
    int SetSurfacePolygon(int a, int b, const float heights[4], const float values[4], COLORREF fill,
                          int colorMode, CCellPainter* painter);
    // Row by row; what the full list does not take stays unused. The slots are left empty.
    void MoveToDrawingList();
    void Free();
    int Rows() const { return m_rows; }
    int Columns() const { return m_columns; }
    const CPolygon3D* Polygon(int a, int b) const { return m_polygons[Index(a, b)]; }

private:
    size_t Index(int a, int b) const { return static_cast<size_t>(a) * static_cast<size_t>(m_columns) + b; }
    bool Contains(int a, int b) const { return a >= 0 && a < m_rows && b >= 0 && b < m_columns; }

    int m_rows = 0;
    int m_columns = 0;
    CPolygonPlacement m_placement;
    CDrawingList* m_list;
    std::vector<CPolygon3D*> m_polygons;
    int m_sheets[3] = {}; // of the face orientations, once made
};
