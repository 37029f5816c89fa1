/*
 * Turns grid cells, surface cells and section cells into the coloured quads of the scene's display
 * list. The scene's builders choose which cells show, fetch a value for each corner and a fill
 * colour for the cell, and place the quads in box coordinates around the origin. Regular faces go
 * through a CPolygonGrid and scattered cell faces through a CPolygonStrip, which hold pointers to
 * polygons made by the list until MoveToDrawingList appends them. Section quads go straight to the
 * list. The builders need the display list that RunRender sets up, and do nothing without it.
 */
#include "app/drawing/SceneBuilders.h"

#include "app/drawing/Scene3D.h"
#include "foundation/contracts/ColorScale.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "model/section/OrvandelData3D.h"
#include "model/traveltime/TraveltimeData.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{

// Null when the list could not take it.
CPolygon3D* MakeQuad(CDrawingList& list, float projection, const float (&xyz)[4][3], const float values[4],
                     COLORREF fill, int colorMode, CCellPainter* painter)
{
    // The polygon comes from the list, and callers here hold just a pointer to it.
    CPolygon3D* polygon = list.MakePolygon(projection, 4);
    if (!polygon)
        return nullptr;
    for (int n = 0; n < 4; ++n)
        polygon->vertices[n] = {xyz[n][0], xyz[n][1], xyz[n][2], values[n]};
    polygon->fillColor = fill;
    polygon->colorMode = colorMode;
    polygon->pCellPainter = painter;
    return polygon;
}

void MoveAll(std::vector<CPolygon3D*>& polygons, CDrawingList& list)
{
    // Swapping each pointer for null before appending makes a second call harmless, since no
    // polygon can be appended twice. Null slots, left by cells that were not shown or that the
    // list could not take, are passed over.
    for (CPolygon3D*& polygon : polygons)
        if (polygon)
            list.AppendMade(std::exchange(polygon, nullptr));
}

} // namespace

// Strip

CPolygonStrip::CPolygonStrip(int count, const CPolygonPlacement& placement, CDrawingList& list)
    : m_placement(placement), m_list(&list), m_polygons(static_cast<size_t>(std::max(count, 0)))
{
}

// Places one face of cell (i, j, k) in the plane of the given index: orientation 0 has constant z,
// 1 constant y, any other constant x. To get a cell's far face the caller passes the next index.
// An index outside the strip returns 0 and makes nothing; 1 means the slot was handled, even if
// the list gave no polygon and the slot stays null.
int CPolygonStrip::SetCellPolygon(int index, int i, int j, int k, int orientation, const float values[4],
                                  COLORREF fill, int colorMode, CCellPainter* painter)
{
    if (index < 0 || index >= Count())
        return 0;
    const CPolygonPlacement& p = m_placement;
    float xyz[4][3];
    if (orientation == 0) {
        const float z = p.Z(k);
        // Corners run around the quad as (u, v), (u + 1, v), (u + 1, v + 1), (u, v + 1). The
        // values array must use the same order, or colours land on the wrong corners.
        const float corners[4][3] = {{p.X(i), p.Y(j), z},
                                     {p.X(i + 1), p.Y(j), z},
                                     {p.X(i + 1), p.Y(j + 1), z},
                                     {p.X(i), p.Y(j + 1), z}};
        // The corners lie in one block of 4 * 3 = 12 floats, so a single copy takes the quad.
        std::copy(&corners[0][0], &corners[0][0] + 12, &xyz[0][0]);
    } else if (orientation == 1) {
        const float y = p.Y(j);
        const float corners[4][3] = {{p.X(i), y, p.Z(k)},
                                     {p.X(i + 1), y, p.Z(k)},
                                     {p.X(i + 1), y, p.Z(k + 1)},
                                     {p.X(i), y, p.Z(k + 1)}};
        std::copy(&corners[0][0], &corners[0][0] + 12, &xyz[0][0]);
    } else {
        const float x = p.X(i);
        const float corners[4][3] = {{x, p.Y(j), p.Z(k)},
                                     {x, p.Y(j + 1), p.Z(k)},
                                     {x, p.Y(j + 1), p.Z(k + 1)},
                                     {x, p.Y(j), p.Z(k + 1)}};
        std::copy(&corners[0][0], &corners[0][0] + 12, &xyz[0][0]);
    }
    m_polygons[static_cast<size_t>(index)] =
        MakeQuad(*m_list, p.projectionDistance, xyz, values, fill, colorMode, painter);
    return 1;
}

void CPolygonStrip::MoveToDrawingList()
{
    MoveAll(m_polygons, *m_list);
}

void CPolygonStrip::Free()
{
    // Swapping with an empty vector also gives the memory back, which clear would not promise.
    // Just the pointers go; the polygons stay with the list.
    std::vector<CPolygon3D*>().swap(m_polygons);
}

// Grid

CPolygonGrid::CPolygonGrid(int rows, int columns, const CPolygonPlacement& placement, CDrawingList& list)
    : m_rows(std::max(rows, 0)), m_columns(std::max(columns, 0)), m_placement(placement), m_list(&list)
{
    Allocate();
}

void CPolygonGrid::Allocate()
{
    // Emptying first makes resize fill every slot with null; on a vector still in use it would
    // keep the old pointers. The sizes are widened before the product so that it is not computed
    // in int.
    Free();
    m_polygons.resize(static_cast<size_t>(m_rows) * static_cast<size_t>(m_columns));
}

// Unlike the strip, the grid is one flat face lying at the placement's own z0, y0 or x0. What a
// and b count depends on the orientation: x and y for 0, x and z for 1, y and z for any other.
int CPolygonGrid::SetFacePolygon(int a, int b, int orientation, const float values[4], COLORREF fill,
                                 int colorMode, CCellPainter* painter)
{
    if (!Contains(a, b))
        return 0;
    const CPolygonPlacement& p = m_placement;
    float xyz[4][3];
    if (orientation == 0) {
        const float corners[4][3] = {{p.X(a), p.Y(b), p.z0},
                                     {p.X(a + 1), p.Y(b), p.z0},
                                     {p.X(a + 1), p.Y(b + 1), p.z0},
                                     {p.X(a), p.Y(b + 1), p.z0}};
        std::copy(&corners[0][0], &corners[0][0] + 12, &xyz[0][0]);
    } else if (orientation == 1) {
        const float corners[4][3] = {{p.X(a), p.y0, p.Z(b)},
                                     {p.X(a + 1), p.y0, p.Z(b)},
                                     {p.X(a + 1), p.y0, p.Z(b + 1)},
                                     {p.X(a), p.y0, p.Z(b + 1)}};
        std::copy(&corners[0][0], &corners[0][0] + 12, &xyz[0][0]);
    } else {
        const float corners[4][3] = {{p.x0, p.Y(a), p.Z(b)},
                                     {p.x0, p.Y(a + 1), p.Z(b)},
                                     {p.x0, p.Y(a + 1), p.Z(b + 1)},
                                     {p.x0, p.Y(a), p.Z(b + 1)}};
        std::copy(&corners[0][0], &corners[0][0] + 12, &xyz[0][0]);
    }
    CPolygon3D* polygon = MakeQuad(*m_list, p.projectionDistance, xyz, values, fill, colorMode, painter);
    if (polygon) {
        // Polygons of one grid and orientation share a sheet number, which is taken from the list
        // when the first of them is made; 0 marks a number not yet taken, so a face without
        // polygons uses none up. The clamp fits the branch above, which accepts any other
        // orientation as constant x.
        int& sheet = m_sheets[std::clamp(orientation, 0, 2)];
        if (sheet == 0)
            sheet = m_list->NewSheet();
        polygon->sheet = sheet;
    }
    m_polygons[Index(a, b)] = polygon;
    return 1;
}

int CPolygonGrid::SetSurfacePolygon(int a, int b, const float heights[4], const float values[4],
                                    COLORREF fill, int colorMode, CCellPainter* painter)
{
    if (!Contains(a, b))
        return 0;
    const CPolygonPlacement& p = m_placement;
    // Each corner has its own height above z0, so the quad may slope. Heights arrive already
    // exaggerated and signed. No sheet number is given, as the cells do not share a plane.
    const float xyz[4][3] = {{p.X(a), p.Y(b), heights[0] + p.z0},
                             {p.X(a + 1), p.Y(b), heights[1] + p.z0},
                             {p.X(a + 1), p.Y(b + 1), heights[2] + p.z0},
                             {p.X(a), p.Y(b + 1), heights[3] + p.z0}};
    m_polygons[Index(a, b)] = MakeQuad(*m_list, p.projectionDistance, xyz, values, fill, colorMode, painter);
    return 1;
}

void CPolygonGrid::MoveToDrawingList()
{
    MoveAll(m_polygons, *m_list);
}

void CPolygonGrid::Free()
{
    std::vector<CPolygon3D*>().swap(m_polygons);
}

// Builders of the scene

namespace
{

// A cell's value as the picture sees it: a masked cell counts as missing.
float ShownValue(const CGridModel& model, int i, int j, int k)
{
    // Callers compare the result with the threshold, so a masked cell drops out as long as
    // kMissingValue is not above it.
    return model.CellMasked(i, j, k) == 1 ? kMissingValue : model.Value(i, j, k);
}

COLORREF Whitened(COLORREF c)
{
    // Moves each channel half of its way to 255, cutting the fraction: 0 becomes 127, 100 becomes
    // 177 and 255 stays.
    auto half = [](int v) { return v + static_cast<int>((255 - v) * 0.5); };
    return RGB(half(GetRValue(c)), half(GetGValue(c)), half(GetBValue(c)));
}

bool HasCells(const CGridModel* model)
{
    return model && model->NX > 0 && model->NY > 0 && model->NZ > 0 && model->CellsFit();
}

// The node values of one slice, each read once, as GetNodeValue gives them.
class CSliceNodes
{
public:
    CSliceNodes(const CGridModel& model, int orientation, int s, float threshold)
    {
        int columns = 0;
        float columnSize = 0.0f, rowSize = 0.0f;
        // The row count has to be known before At is used, since it gives the step between node
        // columns. The column count is needed nowhere else and is dropped.
        model.GetSliceGridSize(orientation, columns, m_rows, columnSize, rowSize);
        model.GetNodeValues(orientation, s, threshold, m_nodes);
    }
    // Of the cell (u, v): nodes (u, v), (u + 1, v), (u + 1, v + 1), (u, v + 1).
    void Corners(int u, int v, float (&corners)[4]) const
    {
        corners[0] = At(u, v);
        corners[1] = At(u + 1, v);
        corners[2] = At(u + 1, v + 1);
        corners[3] = At(u, v + 1);
    }

private:
    // A slice has one more node than cells in each direction, so a column of nodes takes m_rows +
    // 1 entries. With 3 rows, node (2, 1) is entry 2 * 4 + 1 = 9.
    float At(int u, int v) const { return m_nodes[static_cast<size_t>(u) * (m_rows + 1) + v]; }

    int m_rows = 0;
    std::vector<float> m_nodes;
};

} // namespace

// Builds the outer faces of the model as grids and then, where cells are hidden or masked, the
// faces this lays open inside. Everything is collected first and appended at the end, so an
// exception while building, which DrawModel catches, leaves no half-built cube in the list.
void CScene3D::AddCubeFaces(float threshold)
{
    const CGridModel* model = g_dataSetTable.pGridModel;
    if (!HasCells(model) || !pDrawingList)
        return;
    const CGridModel& m = *model;
    const int NX = m.NX, NY = m.NY, NZ = m.NZ;
    // Layers count downward from the top, so the step in z is negative.
    const float down = -m.DZ * verticalExaggeration;
    const bool shading = m.reliabilityInUse != 0 && m.hasReliability != 0;
    auto colour = [&](float value, int i, int j, int k) {
        const COLORREF c = ColorOf(value);
        // Whitening needs reliability to be both switched on and present in the model; otherwise
        // the depth test is not called and the plain colour is used.
        return shading && m.IsWithinReliableDepth(PlanSlice, k, i, j) == 0 ? Whitened(c) : c;
    };
    auto placement = [&](float x0, float y0, float z0) {
        return CPolygonPlacement{x0, y0, z0, m.DX, m.DY, down, eyeDistance};
    };
    // The offsets bring the faces from the box in to the model's own edges when the box follows
    // the axis ranges; without axes DrawModel sets them to 0.
    const float left = xMinOffset - hx, right = xMaxOffset + hx;
    const float front = yMinOffset - hy, back = yMaxOffset + hy;
    const float top = zMaxOffset + hz, bottom = zMinOffset - hz;

    // The face the eye sees of the top and bottom, by the side of the box's mid-plane the eye
    // is on; at the mid-plane itself both.
    const double side = std::sin(static_cast<double>(pCamera->elevation));
    auto horizontal = [&](float z0, int k) {
        CPolygonGrid grid(NX, NY, placement(left, front, z0), *pDrawingList);
        const CSliceNodes nodes(m, PlanSlice, k, threshold);
        for (int i = 0; i < NX; ++i)
            for (int j = 0; j < NY; ++j) {
                const float v = ShownValue(m, i, j, k);
                // Written as a negation so that a NaN value is skipped too; v <= threshold would
                // let it through.
                if (!(v > threshold))
                    continue;
                float corners[4];
                nodes.Corners(i, j, corners);
                grid.SetFacePolygon(i, j, 0, corners, colour(v, i, j, k), colorMode, pCellPainter);
            }
        return grid;
    };
    auto sideX = [&](float x0, int i) {
        // The grid's a and b are j and k here, matching the node order of the YZ slice and
        // orientation 2. All three have to change together.
        CPolygonGrid grid(NY, NZ, placement(x0, front, top), *pDrawingList);
        const CSliceNodes nodes(m, YZSection, i, threshold);
        for (int j = 0; j < NY; ++j)
            for (int k = 0; k < NZ; ++k) {
                const float v = ShownValue(m, i, j, k);
                if (!(v > threshold))
                    continue;
                float corners[4];
                nodes.Corners(j, k, corners);
                grid.SetFacePolygon(j, k, 2, corners, colour(v, i, j, k), colorMode, pCellPainter);
            }
        return grid;
    };
    auto sideY = [&](float y0, int j) {
        CPolygonGrid grid(NX, NZ, placement(left, y0, top), *pDrawingList);
        const CSliceNodes nodes(m, XZSection, j, threshold);
        for (int i = 0; i < NX; ++i)
            for (int k = 0; k < NZ; ++k) {
                const float v = ShownValue(m, i, j, k);
                if (!(v > threshold))
                    continue;
                float corners[4];
                nodes.Corners(i, k, corners);
                grid.SetFacePolygon(i, k, 1, corners, colour(v, i, j, k), colorMode, pCellPainter);
            }
        return grid;
    };

    std::vector<CPolygonGrid> faces;
    // The default elevation of 0.3 gives a sine of about 0.296, so the top is built from layer 0
    // and the bottom is left out. The four upright sides are built for any angle.
    if (side >= 0.0)
        faces.push_back(horizontal(top, 0));
    if (side <= 0.0)
        faces.push_back(horizontal(bottom, NZ - 1));
    faces.push_back(sideX(left, 0));
    faces.push_back(sideX(right, NX - 1));
    faces.push_back(sideY(front, 0));
    faces.push_back(sideY(back, NY - 1));

    CPolygonStrip inner(0, placement(left, front, top), *pDrawingList);
    // The strip is sized by the model's own count of exposed faces. Should the flags yield more
    // faces than that, SetCellPolygon refuses the extra indices and those faces are missing, but
    // nothing is written past the end.
    if ((m.hiddenCellCount > 0 || m.maskedCellCount > 0) && m.exposedFaceCount > 0) {
        inner = CPolygonStrip(m.exposedFaceCount, placement(left, front, top), *pDrawingList);
        int next = 0;
        for (int i = 0; i < NX; ++i)
            for (int j = 0; j < NY; ++j)
                for (int k = 0; k < NZ; ++k) {
                    const CGridCellFlags flags = m.CellFlags(i, j, k);
                    if (flags.state != CGridCellFlags::ShownWithFaces)
                        continue;
                    const float v = ShownValue(m, i, j, k);
                    if (!(v > threshold))
                        continue;
                    const COLORREF fill = colour(v, i, j, k);
                    auto plan = [&] {
                        // These nodes are read one at a time because exposed faces are scattered
                        // over many slices, where CSliceNodes would read a whole slice for a few
                        // cells.
                        const float c[4] = {m.GetNodeValue(PlanSlice, k, i, j, threshold),
                                            m.GetNodeValue(PlanSlice, k, i + 1, j, threshold),
                                            m.GetNodeValue(PlanSlice, k, i + 1, j + 1, threshold),
                                            m.GetNodeValue(PlanSlice, k, i, j + 1, threshold)};
                        inner.SetCellPolygon(next++, i, j, k, 0, c, fill, colorMode, pCellPainter);
                    };
                    auto alongY = [&](int jj) {
                        // The values come from the cell's own slice j for both sides; jj merely
                        // moves the plane. For j = 4 the minus face lies at Y(4) and the plus face
                        // at Y(5), with the same corner values.
                        const float c[4] = {m.GetNodeValue(XZSection, j, i, k, threshold),
                                            m.GetNodeValue(XZSection, j, i + 1, k, threshold),
                                            m.GetNodeValue(XZSection, j, i + 1, k + 1, threshold),
                                            m.GetNodeValue(XZSection, j, i, k + 1, threshold)};
                        inner.SetCellPolygon(next++, i, jj, k, 1, c, fill, colorMode, pCellPainter);
                    };
                    auto alongX = [&](int ii) {
                        // As with alongY, ii sets the plane while the values stay those of slice
                        // i.
                        const float c[4] = {m.GetNodeValue(YZSection, i, j, k, threshold),
                                            m.GetNodeValue(YZSection, i, j + 1, k, threshold),
                                            m.GetNodeValue(YZSection, i, j + 1, k + 1, threshold),
                                            m.GetNodeValue(YZSection, i, j, k + 1, threshold)};
                        inner.SetCellPolygon(next++, ii, j, k, 2, c, fill, colorMode, pCellPainter);
                    };
                    if (flags.faceUp == 1)
                        plan();
                    if (flags.faceJMinus == 1)
                        alongY(j);
                    if (flags.faceJPlus == 1)
                        alongY(j + 1);
                    if (flags.faceIMinus == 1)
                        alongX(i);
                    if (flags.faceIPlus == 1)
                        alongX(i + 1);
                }
    }

    for (CPolygonGrid& face : faces)
        face.MoveToDrawingList();
    inner.MoveToDrawingList();
}

// Builds up to three flat slices through the model, at the indices DrawModel copied from it, and
// leaves out cells in columns farther from the data than maximumDistance.
void CScene3D::AddCrossSections(float threshold)
{
    CGridModel* model = g_dataSetTable.pGridModel;
    if (!HasCells(model) || !pDrawingList)
        return;
    CGridModel& m = *model;
    const int NX = m.NX, NY = m.NY, NZ = m.NZ;
    const float down = -m.DZ * verticalExaggeration;
    // Once per column: the distance does not change down a column.
    std::vector<char> near(static_cast<size_t>(NX) * NY);
    // Columns are stored one after another along j: with NY = 4, column (2, 3) is entry 11. The
    // negated test counts a NaN distance as near.
    for (int i = 0; i < NX; ++i)
        for (int j = 0; j < NY; ++j)
            near[static_cast<size_t>(i) * NY + j] =
                !(m.ComputeDistanceToData(i, j, g_traveltimeData, 0) > maximumDistance);
    auto isNear = [&](int i, int j) { return near[static_cast<size_t>(i) * NY + j] != 0; };

    std::vector<CPolygonGrid> sections;
    const int ix = sliceX, iy = sliceY, iz = sliceZ;
    // An index outside the model, such as -1, simply leaves that slice out. The same holds for the
    // two upright ones below.
    if (iz >= 0 && iz < NZ) {
        // The plane lies at the upper side of layer iz: with hz = 100, DZ = 10, exaggeration 2 and
        // iz = 3 it is at 100 - 60 = 40.
        CPolygonGrid grid(NX, NY, {-hx, -hy, hz + iz * down, m.DX, m.DY, down, eyeDistance}, *pDrawingList);
        const CSliceNodes nodes(m, PlanSlice, iz, threshold);
        for (int i = 0; i < NX; ++i)
            for (int j = 0; j < NY; ++j) {
                const float v = ShownValue(m, i, j, iz);
                if (!isNear(i, j) || !(v > threshold))
                    continue;
                float c[4];
                nodes.Corners(i, j, c);
                grid.SetFacePolygon(i, j, 0, c, ColorOf(v), colorMode, pCellPainter);
            }
        sections.push_back(std::move(grid));
    }
    if (ix >= 0 && ix < NX) {
        // The plane lies at the low-x side of column ix, ix * DX from the box edge at -hx.
        CPolygonGrid grid(NY, NZ, {ix * m.DX - hx, -hy, hz, m.DX, m.DY, down, eyeDistance}, *pDrawingList);
        const CSliceNodes nodes(m, YZSection, ix, threshold);
        for (int j = 0; j < NY; ++j)
            for (int k = 0; k < NZ; ++k) {
                const float v = ShownValue(m, ix, j, k);
                if (!isNear(ix, j) || !(v > threshold))
                    continue;
                float c[4];
                nodes.Corners(j, k, c);
                grid.SetFacePolygon(j, k, 2, c, ColorOf(v), colorMode, pCellPainter);
            }
        sections.push_back(std::move(grid));
    }
    if (iy >= 0 && iy < NY) {
        CPolygonGrid grid(NX, NZ, {-hx, iy * m.DY - hy, hz, m.DX, m.DY, down, eyeDistance}, *pDrawingList);
        const CSliceNodes nodes(m, XZSection, iy, threshold);
        for (int i = 0; i < NX; ++i)
            for (int k = 0; k < NZ; ++k) {
                const float v = ShownValue(m, i, iy, k);
                if (!isNear(i, iy) || !(v > threshold))
                    continue;
                float c[4];
                nodes.Corners(i, k, c);
                grid.SetFacePolygon(i, k, 1, c, ColorOf(v), colorMode, pCellPainter);
            }
        sections.push_back(std::move(grid));
    }
    for (CPolygonGrid& section : sections)
        section.MoveToDrawingList();
}

// Builds one sloping quad per plan cell whose corner heights are the map's node values. Topography
// is always an elevation; the layer boundary is one or a depth, depending on the model's setting.
void CScene3D::AddSurfacePolygons(int type, float threshold)
{
    CGridModel* model = g_dataSetTable.pGridModel;
    if ((type != 3 && type != 4) || !model || model->NX <= 0 || model->NY <= 0 || !pDrawingList)
        return;
    CGridModel& m = *model;
    const float vh = verticalExaggeration;
    const float scaleMaximum = pColorScale ? pColorScale->maximum : 0.0f;
    const int map = type == 3 ? SurfaceElevationMap : LayerBoundaryMap;
    const bool asElevation = type == 3 || m.bShowElevationForBedrock == 1;
    // Elevations are placed so that the scale's maximum meets the box top. With a scale from 100
    // to 300, exaggeration 2 and hz = 200, z0 is -400, so 300 lands at 200 and 100 at -200. Depths
    // are measured down from the top instead: a depth of 15 lies 30 below it.
    const float z0 = asElevation ? hz - scaleMaximum * vh : hz;
    CPolygonGrid grid(m.NX, m.NY, {-hx, -hy, z0, m.DX, m.DY, 0.0f, eyeDistance}, *pDrawingList);
    for (int i = 0; i < m.NX; ++i)
        for (int j = 0; j < m.NY; ++j) {
            if (m.ComputeDistanceToData(i, j, g_traveltimeData, map) > maximumDistance)
                continue;
            // The same four node values serve as heights and as corner values for colouring.
            // Neighbouring cells ask for the same nodes, which keeps the surface closed between
            // them.
            const float c[4] = {
                m.GetNodeValue(map, 0, i, j, threshold), m.GetNodeValue(map, 0, i + 1, j, threshold),
                m.GetNodeValue(map, 0, i + 1, j + 1, threshold), m.GetNodeValue(map, 0, i, j + 1, threshold)};
            float heights[4];
            for (int n = 0; n < 4; ++n)
                heights[n] = asElevation ? c[n] * vh : -c[n] * vh;
            // The map's own cell: an elevation when the boundary is held as one, so its colour
            // matches the elevation scale that comes with that mode.
            const float v = m.GetCellValue(map, 0, i, j);
            if (v > threshold)
                grid.SetSurfacePolygon(i, j, heights, c, ColorOf(v), colorMode, pCellPainter);
        }
    grid.MoveToDrawingList();
}

// Adds the cells of one section as upright quads that follow the line's columns across the plan.
// The columns need not be evenly spaced, so each corner is taken from the data set and no grid
// placement is used.
void CScene3D::AddSectionPolygons(const COrvandelData3D& dataSet, float threshold, CTextWriter* trace)
{
    if (!pDrawingList)
        return;
    const CGridModel* model = g_dataSetTable.pGridModel;
    // DrawDataSections made hx, hy and hz half the model's ranges, so minimum plus half extent is
    // the model's centre. For x from 200 to 400 the centre is 300, and a column at 250 lands at
    // -50. Heights are not exaggerated, as the box of this mode is not either.
    const float x0 = (model ? model->xmin : 0.0f) + hx;
    const float y0 = (model ? model->ymin : 0.0f) + hy;
    const float z0 = (model ? model->zmin : 0.0f) + hz;
    // A cell needs the column after it, so the last usable cell is one short of the coordinate
    // list. An empty list gives -1 and the loop does not run.
    const int columns =
        std::min<int>(dataSet.gridColumnCount, static_cast<int>(dataSet.columnPlanX.size()) - 1);
    const int rows = dataSet.nodesPerColumn;
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j + 1 < rows; ++j) {
            auto vertex = [&](int c, int r) {
                return std::array<float, 3>{dataSet.columnPlanX[c] - x0, dataSet.columnPlanY[c] - y0,
                                            dataSet.gridNodeElevation.Get(c, r) - z0};
            };
            const std::array<float, 3> p[4] = {vertex(i, j), vertex(i + 1, j), vertex(i + 1, j + 1),
                                               vertex(i, j + 1)};
            const float xyz[4][3] = {{p[0][0], p[0][1], p[0][2]},
                                     {p[1][0], p[1][1], p[1][2]},
                                     {p[2][0], p[2][1], p[2][2]},
                                     {p[3][0], p[3][1], p[3][2]}};
            const float values[4] = {
                dataSet.GetNodeValue(threshold, i, j), dataSet.GetNodeValue(threshold, i + 1, j),
                dataSet.GetNodeValue(threshold, i + 1, j + 1), dataSet.GetNodeValue(threshold, i, j + 1)};
            const float v = dataSet.values.Get(i, j);
            // The trace is written before the threshold test, so it also lists cells that are not
            // drawn.
            if (trace)
                trace->Printf("%d %d %f\n", i, j, v);
            if (v > threshold)
                pDrawingList->AppendMade(
                    MakeQuad(*pDrawingList, eyeDistance, xyz, values, ColorOf(v), colorMode, pCellPainter));
        }
}
