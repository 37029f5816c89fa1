/*
 * Checks how a grid model becomes the polygons of a 3-D picture: which faces are built, in what
 * order, where their corners lie and what colour they take. The first tests fill a strip or a grid
 * of polygons directly and hand the grid's over to a drawing list. The SceneBuilders tests give
 * the scene a fresh list, run one builder and read the polygons back, so the expected indices
 * follow the build order. The last two draw a whole picture and count the faces of a fine model.
 */
#include "app/drawing/SceneBuilders.h"

#include "app/drawing/SceneFixture.h"
#include "model/section/OrvandelData3D.h"
#include "model/traveltime/TraveltimeData.h"
#include "platform/TextFile.h"
#include "support/RecordingDC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <numbers>

namespace
{

using Op = CRecordingDC::Op;

TEST(PolygonStrip, CellFacesByOrientation)
{
    // Origin (1, 2, 3), spacing (10, 20, -5).
    CDrawingList list(3000.0f);
    // Room for three polygons. Node n of an axis lies at origin + n * spacing; the seventh number,
    // 900, comes back as the projection distance.
    CPolygonStrip strip(3, {1, 2, 3, 10, 20, -5, 900}, list);
    const float values[4] = {1, 2, 3, 4};
    // The arguments start with the slot, the cell's i, j, k and the orientation: 0 is a face of
    // constant z, 1 of constant y, 2 of constant x. The three faces start at the same node of cell
    // (1, 0, 2) and differ in the two axes they span.
    EXPECT_EQ(strip.SetCellPolygon(0, 1, 0, 2, 0, values, RGB(1, 1, 1), 0, nullptr), 1);
    EXPECT_EQ(strip.SetCellPolygon(1, 1, 0, 2, 1, values, RGB(1, 1, 1), 2, nullptr), 1);
    EXPECT_EQ(strip.SetCellPolygon(2, 1, 0, 2, 2, values, RGB(1, 1, 1), 0, nullptr), 1);
    // Slot 3 is past the end of a strip of three, which the result 0 reports.
    EXPECT_EQ(strip.SetCellPolygon(3, 1, 0, 2, 2, values, RGB(1, 1, 1), 0, nullptr), 0);
    using V = CPolygon3D::Vertex;
    // Corner n must carry the n-th value, 1 to 4, so a change of corner order has to move the
    // values along with the positions.
    auto same = [](const CPolygonPoints<V>& got, std::vector<std::array<float, 3>> want) {
        for (int n = 0; n < 4; ++n) {
            EXPECT_EQ(got[n].x, want[n][0]) << n;
            EXPECT_EQ(got[n].y, want[n][1]) << n;
            EXPECT_EQ(got[n].z, want[n][2]) << n;
            EXPECT_EQ(got[n].value, n + 1.0f);
        }
    };
    // x(1) = 11, x(2) = 21, y(0) = 2, y(1) = 22, z(2) = -7, z(3) = -12.
    same(strip.Polygon(0)->vertices, {{11, 2, -7}, {21, 2, -7}, {21, 22, -7}, {11, 22, -7}});
    same(strip.Polygon(1)->vertices, {{11, 2, -7}, {21, 2, -7}, {21, 2, -12}, {11, 2, -12}});
    same(strip.Polygon(2)->vertices, {{11, 2, -7}, {11, 22, -7}, {11, 22, -12}, {11, 2, -12}});
    EXPECT_EQ(strip.Polygon(1)->colorMode, 2);
    EXPECT_EQ(strip.Polygon(0)->projectionDistance, 900.0f);
}

TEST(PolygonGrid, FaceAndSurfacePolygons)
{
    CDrawingList list(3000.0f);
    CPolygonGrid grid(2, 3, {1, 2, 3, 10, 20, -5, 3000}, list);
    const float values[4] = {5, 6, 7, 8};
    const float heights[4] = {100, 101, 102, 103};
    // The grid is 2 x 3, so a first index of 2 or a second of 3 is refused.
    EXPECT_EQ(grid.SetFacePolygon(2, 0, 0, values, 0, 0, nullptr), 0);
    EXPECT_EQ(grid.SetFacePolygon(0, 3, 0, values, 0, 0, nullptr), 0);
    EXPECT_EQ(grid.SetFacePolygon(1, 2, 1, values, 0, 0, nullptr), 1);
    EXPECT_EQ(grid.SetSurfacePolygon(0, 1, heights, values, RGB(9, 9, 9), 0, nullptr), 1);
    const auto& face = grid.Polygon(1, 2)->vertices; // plane y0 = 2 over x(1..2), z(2..3)
    // Corners 0 and 2 are opposite, so together they fix the extent of the face.
    EXPECT_EQ(face[0].x, 11);
    EXPECT_EQ(face[2].x, 21);
    EXPECT_EQ(face[0].y, 2);
    EXPECT_EQ(face[0].z, -7);
    EXPECT_EQ(face[2].z, -12);
    const auto& surface = grid.Polygon(0, 1)->vertices; // x(0..1), y(1..2), z0 + heights
    EXPECT_EQ(surface[0].x, 1);
    EXPECT_EQ(surface[1].x, 11);
    EXPECT_EQ(surface[0].y, 22);
    EXPECT_EQ(surface[2].y, 42);
    // Heights are added to the z origin, 3 + 103 = 106; the z spacing of -5 plays no part in a
    // surface.
    EXPECT_EQ(surface[3].z, 106);
    EXPECT_EQ(grid.Polygon(0, 1)->fillColor, RGB(9, 9, 9));
    // Faces of one plane make a sheet, of another plane another; a surface's cells may overlap
    // in a picture and make none.
    EXPECT_EQ(grid.SetFacePolygon(0, 0, 1, values, 0, 0, nullptr), 1);
    EXPECT_EQ(grid.SetFacePolygon(0, 2, 2, values, 0, 0, nullptr), 1);
    // Sheet 0 means no sheet. Without this check two faces that both lack a sheet would pass as
    // sharing one.
    EXPECT_NE(grid.Polygon(1, 2)->sheet, 0);
    EXPECT_EQ(grid.Polygon(0, 0)->sheet, grid.Polygon(1, 2)->sheet);
    EXPECT_NE(grid.Polygon(0, 2)->sheet, grid.Polygon(1, 2)->sheet);
    EXPECT_NE(grid.Polygon(0, 2)->sheet, 0);
    EXPECT_EQ(grid.Polygon(0, 1)->sheet, 0);

    grid.MoveToDrawingList();
    // Four of the six cells were set; (1, 0) and (1, 1) add nothing. The grid gives its polygons
    // away, so asking it for one afterwards yields null.
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(grid.Polygon(1, 2), nullptr);
    EXPECT_EQ(list.Element(0)->name, "Polygon");
}

TEST(PolygonGrid, AListHoldingAllTheElementsItIsAppendedStillTakesTheGridsPolygons)
{
    CDrawingList list(3000.0f);
    // Fill the list up to kCapacity first, so that the grid's four polygons go past that number.
    for (int n = 0; n < CDrawingList::kCapacity; ++n)
        list.Append(std::make_unique<CLine3D>());
    CPolygonGrid grid(2, 2, {}, list);
    const float values[4] = {};
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
            grid.SetFacePolygon(a, b, 0, values, 0, 0, nullptr);
    grid.MoveToDrawingList();
    EXPECT_EQ(list.Count(), CDrawingList::kCapacity + 4);
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
            EXPECT_EQ(grid.Polygon(a, b), nullptr);
}

// Runs one builder on the small model and returns what it built as polygons. Model, colour scale
// and scene come from the base fixture, and a test changes them before it calls Build or Cube.
class SceneBuilders : public SceneModelTest
{
protected:
    // The render's polygons, built into a list of the scene's own.
    std::vector<const CPolygon3D*> Build(const std::function<void()>& builder)
    {
        // The list owns the polygons and the returned vector only points at them. The next Build
        // replaces the list, so pointers from an earlier call must not be used after it.
        scene.pColorScale = &scale;
        scene.pDrawingList = std::make_unique<CDrawingList>(scene.eyeDistance);
        builder();
        std::vector<const CPolygon3D*> polygons;
        // An element of another type would become a null entry, which the tests do not look for.
        for (int n = 0; n < scene.pDrawingList->Count(); ++n)
            polygons.push_back(dynamic_cast<const CPolygon3D*>(scene.pDrawingList->Element(n)));
        return polygons;
    }
    std::vector<const CPolygon3D*> Cube(float threshold = 0.0f)
    {
        // Half the 30 x 20 x 20 box, so the cube spans x -15..15, y -10..10 and z 10 down to -10.
        scene.hx = 15, scene.hy = 10, scene.hz = 10;
        return Build([&] { scene.AddCubeFaces(threshold); });
    }
    static bool Flat(const CPolygon3D* p, float z)
    {
        return std::all_of(p->vertices.begin(), p->vertices.end(), [&](const auto& v) { return v.z == z; });
    }
    static size_t CountFlat(const std::vector<const CPolygon3D*>& polygons, float z)
    {
        return static_cast<size_t>(
            std::count_if(polygons.begin(), polygons.end(), [&](auto p) { return Flat(p, z); }));
    }
};

TEST_F(SceneBuilders, TopFaceFromAboveBottomFromBelowBothLevel)
{
    // A layer has 3 x 2 cells, hence 6 faces or none. Table entry n is 0.3 + n * 2 pi / 60
    // radians: entry 20 is about 2.39, still short of pi and so above, while entries 30 (3.44) and
    // 40 (4.49) lie past pi.
    struct Case {
        float elevation;
        size_t top, bottom;
    } cases[] = {
        {0.3f, 6, 0},
        {0.0f, 6, 6},
        {static_cast<float>(0.3 + 30 * 2 * std::numbers::pi / 60), 0, 6}, // table entry 30: below
        {static_cast<float>(0.3 + 40 * 2 * std::numbers::pi / 60), 0, 6},
        {static_cast<float>(0.3 + 20 * 2 * std::numbers::pi / 60), 6, 0},
    };
    for (const Case& c : cases) {
        scene.Camera().elevation = c.elevation;
        const auto polygons = Cube();
        // The 20 are the side faces, 2 x 2 on both x sides and 3 x 2 on both y sides, present at
        // every elevation tested.
        EXPECT_EQ(polygons.size(), 20 + c.top + c.bottom) << c.elevation;
        EXPECT_EQ(CountFlat(polygons, 10.0f), c.top) << c.elevation;
        EXPECT_EQ(CountFlat(polygons, -10.0f), c.bottom) << c.elevation;
        for (const CPolygon3D* p : polygons) {
            if (Flat(p, 10.0f)) {
                EXPECT_EQ(p->fillColor, Colour(1000));
            }
            if (Flat(p, -10.0f)) {
                EXPECT_EQ(p->fillColor, Colour(2000));
            }
        }
    }
}

TEST_F(SceneBuilders, OuterFacesInMoveOrderWithNodeValues)
{
    const auto polygons = Cube();
    // 20 sides and 6 of the top, as the scene's starting elevation looks from above. The check is
    // fatal because the indices below would run past a shorter vector.
    ASSERT_EQ(polygons.size(), 26u);
    // Top first: cell (0, 0) at x -15..-5, y -10..0; corner values of level 0.
    const auto& top = polygons[0]->vertices;
    EXPECT_EQ(top[0].x, -15);
    EXPECT_EQ(top[1].x, -5);
    EXPECT_EQ(top[2].y, 0);
    EXPECT_EQ(top[0].value, 1000.0f);
    // Then x minimum (4), x maximum (4), y minimum (6), y maximum (6).
    EXPECT_TRUE(std::all_of(polygons.begin() + 6, polygons.begin() + 10,
                            [](auto p) { return p->vertices[0].x == -15; }));
    EXPECT_TRUE(std::all_of(polygons.begin() + 10, polygons.begin() + 14,
                            [](auto p) { return p->vertices[0].x == 15; }));
    EXPECT_TRUE(std::all_of(polygons.begin() + 14, polygons.begin() + 20,
                            [](auto p) { return p->vertices[0].y == -10; }));
    EXPECT_TRUE(std::all_of(polygons.begin() + 20, polygons.begin() + 26,
                            [](auto p) { return p->vertices[0].y == 10; }));
    // A side cell of layer 1 spans z 0..-10 and averages the two layers at its upper corners.
    const auto& side = polygons[7]->vertices; // x minimum, (j, k) = (0, 1)
    EXPECT_EQ(side[0].z, 0);
    EXPECT_EQ(side[2].z, -10);
    // (1000 + 2000) / 2 where the layers meet. The lower corners have only layer 1 beside them and
    // keep 2000.
    EXPECT_EQ(side[0].value, 1500.0f);
    EXPECT_EQ(side[2].value, 2000.0f);
    // The fill follows the cell's own value; the mean of the corners would be 1750.
    EXPECT_EQ(polygons[7]->fillColor, Colour(2000));
}

TEST_F(SceneBuilders, NothingAboveTheThresholdGivesNoPolygons)
{
    // The highest cell holds 2000, so nothing passes a threshold of 5000.
    EXPECT_TRUE(Cube(5000.0f).empty());
    CRecordingDC dc;
    int x = 0, y = 0;
    scene.DrawModel(dc, &scale, 5000.0f, x, y);
    EXPECT_EQ(dc.Count(Op::Polygon), 0u);
    EXPECT_EQ(dc.Count(Op::LineTo), 3u); // the triad
}

TEST_F(SceneBuilders, MaskedCellsAreNotDrawn)
{
    Model().SetCellMasked(0, 0, 0, 1);
    // Top, x minimum and y minimum each lose the cell.
    EXPECT_EQ(Cube().size(), 23u);
}

TEST_F(SceneBuilders, InnerFaceTowardIMinusButNeverTheBottom)
{
    // Read, change and write back, so that the cell keeps its other flags.
    CGridCellFlags flags = Model().CellFlags(1, 0, 1);
    flags.state = CGridCellFlags::ShownWithFaces;
    flags.faceIMinus = 1;
    // Set to show that it adds nothing: the result is 26 + 1 and not 26 + 2.
    flags.faceDown = 1;
    Model().SetCellFlags(1, 0, 1, flags);
    // The counts are set by hand to agree with the flags above: one hidden cell and two flagged
    // faces.
    Model().hiddenCellCount = 1;
    Model().exposedFaceCount = 2;
    const auto polygons = Cube();
    ASSERT_EQ(polygons.size(), 27u);
    // Inner faces follow the outer ones, so the single inner face is the last polygon.
    const auto& inner = polygons.back()->vertices; // at x(1) = -5, y -10..0, z 0..-10
    for (const auto& v : inner)
        EXPECT_EQ(v.x, -5.0f);
    EXPECT_EQ(inner[0].y, -10);
    EXPECT_EQ(inner[1].y, 0);
    EXPECT_EQ(inner[0].z, 0);
    EXPECT_EQ(inner[2].z, -10);
    EXPECT_EQ(polygons.back()->fillColor, Colour(2000));

    // Without hidden or masked cells the flags are stale: no inner faces.
    Model().hiddenCellCount = 0;
    // The flags and exposedFaceCount are unchanged; the hidden count of 0 alone brings back the 26
    // outer faces.
    EXPECT_EQ(Cube().size(), 26u);
}

TEST_F(SceneBuilders, InnerFacesInFlagOrder)
{
    CGridCellFlags flags = Model().CellFlags(1, 0, 1);
    flags.state = CGridCellFlags::ShownWithFaces;
    flags.faceUp = flags.faceJPlus = flags.faceIPlus = 1;
    Model().SetCellFlags(1, 0, 1, flags);
    // A masked cell lets inner faces through just as the hidden cell does in the test above.
    Model().maskedCellCount = 1;
    Model().exposedFaceCount = 3;
    const auto polygons = Cube();
    ASSERT_EQ(polygons.size(), 29u);
    EXPECT_TRUE(Flat(polygons[26], 0.0f));        // top of layer 1
    EXPECT_EQ(polygons[27]->vertices[2].y, 0.0f); // at y(1)
    EXPECT_EQ(polygons[27]->vertices[0].y, 0.0f);
    for (const auto& v : polygons[28]->vertices) // at x(2)
        EXPECT_EQ(v.x, 5.0f);
}

TEST_F(SceneBuilders, ReliabilityShadingHalfwayToWhite)
{
    CGridModel& m = Model();
    m.reliabilityInUse = 1;
    m.hasReliability = 1;
    // The reliable range is held per column. Depths 0 to 12 take in both layers, so only the
    // column lowered to 5 has a layer outside its range.
    m.minReliableDepth.Allocate(3, 2, 0.0);
    m.maxReliableDepth.Allocate(3, 2, 12.0);
    m.maxReliableDepth(0, 0) = 5.0; // column (0, 0): layer 0 (depth 0) inside, layer 1 (depth 10) not
    const auto polygons = Cube();
    // x minimum face, (j, k) = (0, 1): cell (0, 0, 1).
    const COLORREF c = Colour(2000);
    // The integer half rounds down: 100 becomes 100 + 155 / 2 = 177, and 255 stays 255.
    auto half = [](int v) { return v + (255 - v) / 2; };
    EXPECT_EQ(polygons[7]->fillColor, RGB(half(GetRValue(c)), half(GetGValue(c)), half(GetBValue(c))));
    // Were the colour white already, shading would not change it and the check above would prove
    // nothing.
    EXPECT_NE(polygons[7]->fillColor, c);
    EXPECT_EQ(polygons[6]->fillColor, Colour(1000));
}

TEST_F(SceneBuilders, CrossSectionsSkipColumnsFarFromTheData)
{
    // The survey points are global and are put back at the end. The checks in between are EXPECT,
    // since a failing ASSERT would return before that.
    const auto saved = g_traveltimeData.points;
    g_traveltimeData.points.clear();
    CSurveyPoint point;
    point.x = 5, point.y = 5, point.flag = 0;
    g_traveltimeData.points.push_back(point);
    scene.hx = 15, scene.hy = 10, scene.hz = 10;
    // 3 x 2 cells in the z section, 2 x 2 in the x section and 3 x 2 in the y section; the
    // starting maximum distance drops none.
    EXPECT_EQ(Build([&] { scene.AddCrossSections(0.0f); }).size(), 16u);
    // Columns i = 2 lie 20 and 22.4 away.
    scene.maximumDistance = 15.0f;
    // Distances run in plan from the point (5, 5) to the column centres: (25, 15) is sqrt(400 +
    // 100) = 22.4 away. The farthest column kept, (15, 15), is at 14.1, just inside 15.
    const auto polygons = Build([&] { scene.AddCrossSections(0.0f); });
    EXPECT_EQ(polygons.size(), 4u + 4u + 4u);
    for (const CPolygon3D* p : polygons)
        for (const auto& v : p->vertices)
            EXPECT_LE(v.x, 5.0f);
    g_traveltimeData.points = saved;
}

TEST_F(SceneBuilders, CrossSectionsAtTheSlices)
{
    scene.hx = 15, scene.hy = 10, scene.hz = 10;
    // Slices are node indices: z(1) is the plane between the two layers.
    scene.sliceX = 2, scene.sliceY = 1, scene.sliceZ = 1;
    scene.verticalExaggeration = 2.0f;
    const auto polygons = Build([&] { scene.AddCrossSections(0.0f); });
    ASSERT_EQ(polygons.size(), 16u);
    EXPECT_TRUE(Flat(polygons[0], 10.0f - 20.0f)); // hz - iz DZ VH
    // A plane between two layers takes the value of the lower one.
    EXPECT_EQ(polygons[0]->fillColor, Colour(2000));
    // Polygons 0 to 5 are the z section, 6 to 9 the x section and 10 to 15 the y section. The
    // exaggeration stretches z only: a layer is 20 high here while a cell stays 10 wide.
    EXPECT_EQ(polygons[6]->vertices[0].x, 2 * 10.0f - 15.0f);
    EXPECT_EQ(polygons[6]->vertices[2].z, 10.0f - 20.0f);
    EXPECT_EQ(polygons[10]->vertices[0].y, 1 * 10.0f - 10.0f);
}

TEST_F(SceneBuilders, TopographySurface)
{
    CGridModel& m = Model();
    m.surfaceMap.Allocate(3, 2, 50.0f);
    m.surfaceMap(2, 1) = 60.0f;
    // The scale's maximum of 140 also places the surface in z, and levels of 10 keep the colours
    // of 50 and 60 apart.
    scale.SetRange(0.0f, 140.0f, 14);
    scene.hx = 15, scene.hy = 10, scene.hz = 30;
    scene.verticalExaggeration = 2.0f;
    const auto polygons = Build([&] { scene.AddSurfacePolygons(3, 0.0f); });
    ASSERT_EQ(polygons.size(), 6u);
    // z = hz - scale maximum * VH + value * VH = 30 - 280 + 100.
    EXPECT_EQ(polygons[0]->vertices[0].z, -150.0f);
    EXPECT_EQ(polygons[0]->vertices[0].value, 50.0f);
    // This corner touches no other cell, so it takes 60 unaveraged and lies at -130.
    EXPECT_EQ(polygons[5]->vertices[2].z, 30.0f - 280.0f + 120.0f); // node (3, 2): the corner cell
    EXPECT_EQ(polygons[5]->fillColor, Colour(60));
    EXPECT_EQ(polygons[0]->fillColor, Colour(50));
    EXPECT_NE(Colour(50), Colour(60));
}

TEST_F(SceneBuilders, LayerBoundaryAsDepthAndAsElevation)
{
    CGridModel& m = Model();
    m.surfaceMap.Allocate(3, 2, 50.0f);
    m.boundaryMap.Allocate(3, 2, 8.0f);
    // Must come before the cases below, which take their colours from this scale as they are
    // initialised.
    scale.SetRange(0.0f, 140.0f, 14);
    scene.hx = 15, scene.hy = 10, scene.hz = 10;
    // One boundary, 8 below a surface at 50. As a depth it lies at 10 - 8 = 2; as an elevation its
    // value is 50 - 8 = 42 and it lies at 10 - 140 + 42 = -88.
    struct Case {
        int asElevation;
        float z;         // of every vertex
        float value;     // corner values
        COLORREF colour; // from the value the boundary is held as
    } cases[] = {
        {0, 10.0f - 8.0f, 8.0f, Colour(8)},
        {1, 10.0f - 140.0f + 42.0f, 42.0f, Colour(42)},
    };
    ASSERT_NE(Colour(8), Colour(42));
    for (const Case& c : cases) {
        m.bShowElevationForBedrock = c.asElevation;
        const auto polygons = Build([&] { scene.AddSurfacePolygons(4, 0.0f); });
        ASSERT_EQ(polygons.size(), 6u);
        for (const CPolygon3D* p : polygons) {
            EXPECT_TRUE(Flat(p, c.z)) << c.asElevation;
            EXPECT_EQ(p->vertices[1].value, c.value);
            EXPECT_EQ(p->fillColor, c.colour);
        }
    }
    // Kind 3 builds the topography and 4 the boundary; kind 2 gives nothing here although both
    // maps are filled.
    EXPECT_TRUE(Build([&] { scene.AddSurfacePolygons(2, 0.0f); }).empty());
}

TEST_F(SceneBuilders, SectionDataSetPlacedInTheModelBoxWithItsTrace)
{
    // Two cell columns of one layer: nodes x 0, 10, 20 along y = 5, elevations 0 and -10.
    COrvandelData3D dataSet;
    // Three nodes down a column bound two cells, so the values are 2 x 2 and the node elevations 3
    // x 3.
    dataSet.gridColumnCount = 2;
    dataSet.nodesPerColumn = 3;
    dataSet.layerCount = 1;
    dataSet.columnPlanX = {0, 10, 20};
    dataSet.columnPlanY = {5, 5, 5};
    dataSet.columnXYComputed = 1;
    dataSet.gridNodeElevation.Assign(3, 3);
    for (int i = 0; i < 3; ++i) {
        dataSet.gridNodeElevation(i, 0) = 0;
        dataSet.gridNodeElevation(i, 1) = -10;
        dataSet.gridNodeElevation(i, 2) = -20;
    }
    dataSet.values.Assign(2, 2);
    dataSet.values(0, 0) = 500, dataSet.values(1, 0) = 700;
    dataSet.values(0, 1) = -5, dataSet.values(1, 1) = 900;
    scene.hx = 15, scene.hy = 10, scene.hz = 10;
    // Clears what an earlier run may have left behind.
    std::remove("Draw3D_Section.txt");
    {
        // The scope ends the writer before the file is opened for reading.
        CTextWriter trace("Draw3D_Section.txt", TextEncoding::Utf8);
        const auto polygons = Build([&] { scene.AddSectionPolygons(dataSet, 0.0f, &trace); });
        ASSERT_EQ(polygons.size(), 3u); // cell (0, 1) is not above the threshold
        // x - model x minimum - hx, y - y minimum - hy, z - z minimum - hz.
        const auto& v = polygons[0]->vertices;
        // The first cell's corner is 0 - 0 - 15 = -15, 5 - 0 - 10 = -5 and 0 + 20 - 10 = 10; its
        // lower edge, at elevation -10, comes to 0.
        EXPECT_EQ(v[0].x, -15);
        EXPECT_EQ(v[1].x, -5);
        EXPECT_EQ(v[0].y, -5);
        EXPECT_EQ(v[0].z, 10);
        EXPECT_EQ(v[2].z, 0);
        EXPECT_EQ(polygons[0]->fillColor, Colour(500));
        ASSERT_TRUE(trace.Close());
    }
    CLineReader reader;
    ASSERT_TRUE(reader.Open("Draw3D_Section.txt", TextDecoding::Raw));
    std::vector<std::string> lines;
    std::string line;
    while (reader.ReadLine(line))
        lines.push_back(line);
    // The trace lists the cells below the threshold too, with the second index running fastest.
    EXPECT_EQ(lines, (std::vector<std::string>{"0 0 500.000000", "0 1 -5.000000", "1 0 700.000000",
                                               "1 1 900.000000"}));
    std::remove("Draw3D_Section.txt");
}

TEST_F(SceneBuilders, TwoLayerCubeShowsTheTopLayerFromAboveAndTheBottomFromBelow)
{
    // The picture's centre lies on the box centre's line of sight; from a steep angle above it
    // crosses the top face, from below the bottom.
    struct Case {
        int elevationIndex;
        COLORREF colour;
    } cases[] = {{10, Colour(1000)}, {40, Colour(2000)}};
    for (const Case& c : cases) {
        // Entry 10 is about 77 degrees, steeply above; entry 40 is about 257 degrees, below.
        LookFrom(15, c.elevationIndex);
        CRecordingDC dc;
        int x = 0, y = 0;
        scene.DrawModel(dc, &scale, 0.0f, x, y);
        // Logical y points up from the top left, so the middle of the 1000 x 800 picture is (500,
        // -400).
        const CPoint centre{scene.imageWidth / 2, -(scene.imageHeight / 2)};
        // Later polygons paint over earlier ones, so the last one holding the centre is the one
        // seen there.
        COLORREF last = 0;
        bool found = false;
        for (const auto& call : dc.Calls()) {
            if (call.op != Op::Polygon)
                continue;
            // Inside a convex quadrilateral: the same side of every edge.
            int positive = 0, negative = 0;
            for (int n = 0; n < 4; ++n) {
                const CPoint a = call.points[n], b = call.points[(n + 1) % 4];
                // For the square (0, 0), (10, 0), (10, 10), (0, 10) the point (5, 5) gives 50 on
                // each edge. The point (15, 5) gives 50 on the first and -50 on the second, so it
                // is outside.
                const long cross = static_cast<long>(b.x - a.x) * (centre.y - a.y) -
                                   static_cast<long>(b.y - a.y) * (centre.x - a.x);
                positive += cross > 0;
                negative += cross < 0;
            }
            // A product of 0 counts for neither side, so a centre lying on an edge is still
            // inside.
            if (positive == 0 || negative == 0) {
                last = call.brush.color;
                found = true;
            }
        }
        ASSERT_TRUE(found) << c.elevationIndex;
        EXPECT_EQ(last, c.colour) << c.elevationIndex;
    }
}

} // namespace

using FineCube = FineModelTest;

// Every face the eye may see of a 400 x 300 x 100 model under a rolling ground, some 300,000:
// the ground of every column, the four sides below the ground and the steps of the ground where
// a neighbour's ground lies deeper. The bottom is not built from above, and the outer top holds
// nothing (the ground never reaches the top layer).
TEST_F(FineCube, EveryExposedFaceIsInTheList)
{
    // Faces of all cells, and of those the ones of the ground cells (their colour).
    size_t sides = 0, steps = 0, groundSides = 0;
    // The expected counts come from the ground indices alone, without asking the model for its
    // cells or flags.
    for (int i = 0; i < kNX; ++i)
        for (int j = 0; j < kNY; ++j) {
            const int ground = GroundIndex(i, j);
            // A corner column lies on two borders and shows two side faces a cell.
            const int border = (i == 0) + (i == kNX - 1) + (j == 0) + (j == kNY - 1);
            sides += static_cast<size_t>((kNZ - ground) * border);
            groundSides += static_cast<size_t>(border);
            const int neighbours[4][2] = {{i - 1, j}, {i + 1, j}, {i, j - 1}, {i, j + 1}};
            for (const auto& n : neighbours)
                if (n[0] >= 0 && n[0] < kNX && n[1] >= 0 && n[1] < kNY) {
                    // A larger index is deeper. With the ground at 20 here and 23 next door, cells
                    // 20, 21 and 22 show a side: 3 steps, one of them the ground cell's. Seen from
                    // the neighbour the difference is -3 and adds nothing, so no step counts
                    // twice.
                    const int deeper = GroundIndex(n[0], n[1]) - ground;
                    steps += static_cast<size_t>(std::max(0, deeper));
                    groundSides += deeper > 0;
                }
        }
    const size_t grounds = static_cast<size_t>(kNX) * kNY;
    // Makes sure that the scene really takes the list far past kCapacity.
    ASSERT_GT(grounds + sides + steps, static_cast<size_t>(2 * CDrawingList::kCapacity));

    scene.pColorScale = &scale;
    scene.hx = 100, scene.hy = 75, scene.hz = 15;
    scene.pDrawingList = std::make_unique<CDrawingList>(scene.eyeDistance);
    scene.AddCubeFaces(0.0f);
    const CDrawingList& list = *scene.pDrawingList;
    ASSERT_EQ(static_cast<size_t>(list.Count()), grounds + sides + steps);
    size_t horizontal = 0, ground = 0;
    for (int n = 0; n < list.Count(); ++n) {
        const auto* p = dynamic_cast<const CPolygon3D*>(list.Element(n));
        ASSERT_NE(p, nullptr);
        // A side face has corners at two heights, so four equal heights mark a horizontal face.
        const bool flat = std::all_of(p->vertices.begin(), p->vertices.end(),
                                      [&](const auto& v) { return v.z == p->vertices[0].z; });
        horizontal += flat;
        ground += p->fillColor == scale.GetColor(kGround);
    }
    EXPECT_EQ(horizontal, grounds);
    // A ground cell shows its top once and adds its own exposed sides; the deeper cells have the
    // other colour.
    EXPECT_EQ(ground, grounds + groundSides);
    scene.pDrawingList.reset();
}
