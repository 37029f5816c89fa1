/*
 * Checks the 3-D scene from its camera tables to finished pixels. Camera indices pick entries from
 * the zoom and angle tables, the axes or the grid give the box, and the box gives the eye distance
 * used for drawing. Tests of calls draw into a recording device and count or read back what
 * arrived, while tests of pictures draw into an image and compare pixels with the colour scale.
 * The axis tests create the drawing list themselves before AddAxes, whereas DrawModel needs no
 * such step and leaves the pointer null.
 */
#include "app/drawing/Scene3D.h"

#include "app/drawing/CairoDC.h"
#include "app/drawing/CellPainter.h"
#include "app/drawing/ImageFiles.h"
#include "app/drawing/SceneFixture.h"
#include "foundation/contracts/AxisSetting3D.h"
#include "foundation/helpers/Language.h"
#include "foundation/helpers/Settings.h"
#include "model/section/OrvandelData3D.h"
#include "support/FileBytes.h"
#include "support/RecordingDC.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numbers>

namespace
{

using Op = CRecordingDC::Op;

// The pointers are borrowed from the scene's list, which must exist and stay alive while they are
// used.
std::vector<const CDrawingElement*> Elements(const CScene3D& scene)
{
    std::vector<const CDrawingElement*> all;
    for (int n = 0; n < scene.pDrawingList->Count(); ++n)
        all.push_back(scene.pDrawingList->Element(n));
    return all;
}

TEST(Scene3D, Defaults)
{
    CScene3D scene;
    const CCamera3D& camera = scene.Camera();
    EXPECT_EQ(camera.azimuth, -0.6f);
    EXPECT_EQ(camera.elevation, 0.3f);
    EXPECT_EQ(camera.zoom, 10.0f);
    EXPECT_EQ(camera.eyeDistance, 3000.0f);
    EXPECT_EQ(camera.zoomIndex, 10);
    EXPECT_EQ(camera.azimuthIndex, 0);
    EXPECT_EQ(camera.elevationIndex, 0);
    EXPECT_EQ(scene.eyeDistance, 3000.0f);
    EXPECT_EQ(scene.hx, 600.0f);
    EXPECT_EQ(scene.hy, 500.0f);
    EXPECT_EQ(scene.hz, 400.0f);
    EXPECT_EQ(scene.maximumDistance, 1e7f);
    EXPECT_EQ(scene.verticalExaggeration, 1.0f);
    EXPECT_EQ(scene.threeDMode, 0);
    EXPECT_EQ(scene.azimuthCount, 60);
    EXPECT_EQ(scene.zoomCount, 20);
    // One step is 2 pi / 60 = 0.10472, counted from the camera's starting angles -0.6 and 0.3.
    EXPECT_DOUBLE_EQ(scene.azimuthTable[1], 0.10471975511965977 - 0.6);
    EXPECT_DOUBLE_EQ(scene.elevationTable[59], 59 * 0.10471975511965977 + 0.3);
    EXPECT_EQ(scene.pDrawingList, nullptr);
}

// Entry n is the base times 2^((n - 10) / 2): entry 0 is 10 / 32 = 0.3125 and entry 19 is 10 *
// 2^4.5 = 226.274.
TEST(Scene3D, ZoomTableStepsBySquareRootOfTwo)
{
    CScene3D scene;
    EXPECT_DOUBLE_EQ(scene.zoomTable[0], 0.3125);
    EXPECT_DOUBLE_EQ(scene.zoomTable[10], 10.0);
    EXPECT_NEAR(scene.zoomTable[19], 226.274, 1e-3);
    EXPECT_NEAR(scene.zoomTable[11], 14.1421, 1e-4);

    // Zero, negative, NaN and infinite bases cannot span a table and fall back to 10.
    for (float bad :
         {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        scene.SetZoomTable(bad);
        EXPECT_DOUBLE_EQ(scene.zoomTable[10], 10.0);
        EXPECT_EQ(scene.Camera().zoom, 10.0f);
    }
    // Moved off the middle first, to show that a new table puts the index back at 10, where the
    // base itself stands.
    scene.Camera().zoomIndex = 3;
    scene.SetZoomTable(4.0f);
    EXPECT_EQ(scene.Camera().zoomIndex, 10);
    EXPECT_EQ(scene.Camera().zoom, 4.0f);
    EXPECT_DOUBLE_EQ(scene.zoomTable[8], 2.0);
}

TEST(Scene3D, AngleTablesFromAFileBase)
{
    CScene3D scene;
    scene.Camera().azimuthIndex = 2;
    scene.Camera().elevationIndex = 1;
    // Each base is checked by itself: the NaN elevation falls back to 0.3 while the azimuth keeps
    // 0.5.
    scene.SetAngleTables(0.5, std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(scene.azimuthTable[0], 0.5);
    EXPECT_DOUBLE_EQ(scene.elevationTable[0], 0.3);
    // Unlike the zoom, the angle indices are kept and the camera is recomputed from them: 0.5 + 2
    // * 0.10472 = 0.7094.
    EXPECT_EQ(scene.Camera().azimuth, static_cast<float>(2 * 2 * std::numbers::pi / 60 + 0.5));
    EXPECT_EQ(scene.Camera().elevation, static_cast<float>(2 * std::numbers::pi / 60 + 0.3));
}

TEST(Scene3D, OptionsComeFromAndGoToTheProfile)
{
    // The scene reads its options when it is constructed, so the profile has to be written first.
    WriteProfileInt("General", "3D_bShowAxisNumber", 1);
    WriteProfileInt("General", "3D_bTransparentNumber", 0);
    CScene3D scene;
    EXPECT_EQ(scene.bShowAxisNumber, 1);
    EXPECT_EQ(scene.bTransparentNumber, 0);
    scene.bShowAxisNumber = 0;
    scene.bTransparentNumber = 1;
    scene.SaveOptions();
    EXPECT_EQ(GetProfileInt("General", "3D_bShowAxisNumber", -1), 0);
    EXPECT_EQ(GetProfileInt("General", "3D_bTransparentNumber", -1), 1);
}

// Axes X 0..300 by 100, Y 0..200 by 100, vertical -20..0 by 10.
CAxisSetting3D ThreeByTwoByTwoTicks()
{
    CAxisSetting3D axes;
    axes.axis[0].minimum = 0, axes.axis[0].maximum = 300, axes.axis[0].interval = 100,
    axes.axis[0].tickCount = 3;
    axes.axis[1].minimum = 0, axes.axis[1].maximum = 200, axes.axis[1].interval = 100,
    axes.axis[1].tickCount = 2;
    axes.depth.minimum = -20, axes.depth.maximum = 0, axes.depth.interval = 10, axes.depth.tickCount = 2;
    return axes;
}

TEST(Scene3D, AxesForThreeByTwoByTwoTicks)
{
    CScene3D scene;
    CAxisSetting3D axes = ThreeByTwoByTwoTicks();
    scene.pAxisSetting = &axes;
    scene.bShowAxisNumber = 1;
    scene.bTransparentNumber = 1;
    // Half the axis lengths 300, 200 and 20: the box is centred on the origin and spans -150 to
    // 150 in x.
    scene.hx = 150, scene.hy = 100, scene.hz = 10;
    scene.eyeDistance = 2600;
    scene.pDrawingList = std::make_unique<CDrawingList>(2600.0f);
    scene.AddAxes(scene.transform);

    // A segment ends at its labelled tick: 100.0 is at -150 + 100 = -50. On the vertical axis both
    // ends lie on the tick, so -10.0 is at 10 - 10 = 0. Each letter's line runs 5 units past the
    // box.
    struct Expected {
        const char* name;
        const char* label;
        std::array<float, 3> p1, p2;
        int transparent;
    } expected[] = {
        {"AxisSegment", "100.0", {-150, -100, 10}, {-50, -100, 10}, 1},
        {"AxisSegment", "200.0", {-50, -100, 10}, {50, -100, 10}, 1},
        {"AxisSegment", "300.0", {50, -100, 10}, {150, -100, 10}, 1},
        {"Line", "X", {150, -100, 10}, {155, -100, 10}, 0},
        {"AxisSegment", "100.0", {-150, -100, 10}, {-150, 0, 10}, 1},
        {"AxisSegment", "200.0", {-150, 0, 10}, {-150, 100, 10}, 1},
        {"Line", "Y", {-150, -100, 10}, {-150, 105, 10}, 0},
        {"AxisSegment", "-10.0", {-150, -100, 0}, {-150, -100, 0}, 1},
        {"AxisSegment", "-20.0", {-150, -100, -10}, {-150, -100, -10}, 1},
        {"Line", "Z", {-150, -100, 10}, {-150, -100, -15}, 0},
    };
    const auto elements = Elements(scene);
    ASSERT_EQ(elements.size(), std::size(expected));
    for (size_t n = 0; n < elements.size(); ++n) {
        const auto* line = dynamic_cast<const CLine3D*>(elements[n]);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->name, expected[n].name) << n;
        EXPECT_EQ(line->label, expected[n].label) << n;
        EXPECT_EQ(line->P1, expected[n].p1) << n;
        EXPECT_EQ(line->P2, expected[n].p2) << n;
        EXPECT_EQ(line->bLabel, 1);
        EXPECT_EQ(line->bTransparentLabel, expected[n].transparent) << n;
        EXPECT_EQ(line->projectionDistance, 2600.0f);
    }
    // Ticks: 10 units (a tenth of the X interval) off the edge; vertical ones diagonally.
    EXPECT_EQ(dynamic_cast<const CAxisSegment3D*>(elements[0])->P3, (std::array<float, 3>{-50, -110, 10}));
    EXPECT_EQ(dynamic_cast<const CAxisSegment3D*>(elements[4])->P3, (std::array<float, 3>{-160, 0, 10}));
    // 10 / sqrt(2) = 7.07 goes to each of x and y, which keeps the tick's length at 10.
    const auto tick = dynamic_cast<const CAxisSegment3D*>(elements[7])->P3;
    EXPECT_NEAR(tick[0], -150 - 10 / std::sqrt(2.0), 1e-4);
    EXPECT_NEAR(tick[1], -100 - 10 / std::sqrt(2.0), 1e-4);
}

// With the numbers off, the X line starts at the common corner instead of the last tick, and the
// letters take on the transparency flag that the numbers carried.
TEST(Scene3D, WithoutAxisNumbersOnlyTheTriad)
{
    CScene3D scene;
    CAxisSetting3D axes = ThreeByTwoByTwoTicks();
    scene.pAxisSetting = &axes;
    scene.bShowAxisNumber = 0;
    scene.bTransparentNumber = 1;
    scene.hx = 150, scene.hy = 100, scene.hz = 10;
    scene.pDrawingList = std::make_unique<CDrawingList>(3000.0f);
    scene.AddAxes(scene.transform);
    const auto elements = Elements(scene);
    ASSERT_EQ(elements.size(), 3u);
    const std::array<float, 3> ends[] = {{155, -100, 10}, {-150, 105, 10}, {-150, -100, -15}};
    const char* labels[] = {"X", "Y", "Z"};
    for (int n = 0; n < 3; ++n) {
        const auto* line = dynamic_cast<const CLine3D*>(elements[n]);
        EXPECT_EQ(line->name, "Line");
        EXPECT_EQ(line->P1, (std::array<float, 3>{-150, -100, 10}));
        EXPECT_EQ(line->P2, ends[n]);
        EXPECT_EQ(line->label, labels[n]);
        EXPECT_EQ(line->bTransparentLabel, 1);
    }
}

TEST(Scene3D, HugeTickCountFromADamagedFileEndsAtTheListCapacity)
{
    CScene3D scene;
    CAxisSetting3D axes = ThreeByTwoByTwoTicks();
    // Some two billion ticks would exhaust memory, so the list has to stop at its capacity
    // whatever the count says.
    axes.axis[0].tickCount = std::numeric_limits<int32_t>::max();
    scene.pAxisSetting = &axes;
    scene.bShowAxisNumber = 1;
    scene.pDrawingList = std::make_unique<CDrawingList>(3000.0f);
    scene.AddAxes(scene.transform);
    EXPECT_EQ(scene.pDrawingList->Count(), CDrawingList::kCapacity);
}

using Scene3DModel = SceneModelTest;

TEST_F(Scene3DModel, BoxFromTheAxesWithTheModelOffsets)
{
    CAxisSetting3D axes = ThreeByTwoByTwoTicks();
    axes.axis[0].minimum = -10, axes.axis[0].maximum = 40; // model x 0..30
    axes.axis[1].minimum = 0, axes.axis[1].maximum = 20;
    axes.depth.minimum = -30, axes.depth.maximum = 10; // model z -20..0
    scene.pAxisSetting = &axes;
    scene.verticalExaggeration = 2.0f;
    CRecordingDC dc;
    int x = 0, y = 0;
    scene.DrawModel(dc, &scale, 0.0f, x, y);
    // Half of 50, half of 20, and half of 40 times the exaggeration of 2.
    EXPECT_EQ(scene.hx, 25.0f);
    EXPECT_EQ(scene.hy, 10.0f);
    EXPECT_EQ(scene.hz, 40.0f);
    // An offset is the model's limit minus the axis limit, without the exaggeration: 0 - (-10) =
    // 10 at the low x end and 30 - 40 = -10 at the high end.
    EXPECT_EQ(scene.xMinOffset, 10.0f);
    EXPECT_EQ(scene.xMaxOffset, -10.0f);
    EXPECT_EQ(scene.yMinOffset, 0.0f);
    EXPECT_EQ(scene.zMaxOffset, -10.0f);
    EXPECT_EQ(scene.zMinOffset, 10.0f);
    // Ten times the sum of the half sizes: 10 * (25 + 10 + 40) = 750. The camera gets the same
    // value, so both stay in step.
    EXPECT_EQ(scene.eyeDistance, 750.0f);
    EXPECT_EQ(scene.Camera().eyeDistance, 750.0f);
    // The list is gone once the model has been drawn, so element pointers must not be kept across
    // DrawModel.
    EXPECT_EQ(scene.pDrawingList, nullptr);
}

TEST_F(Scene3DModel, BoxFromTheGridWithoutUsableAxes)
{
    CAxisSetting3D axes = ThreeByTwoByTwoTicks();
    // One axis without ticks makes the whole set unusable, and the box comes from the grid: 30 /
    // 2, 20 / 2 and 20 * 3 / 2.
    axes.axis[1].tickCount = 0;
    scene.pAxisSetting = &axes;
    scene.xMinOffset = 5;
    scene.verticalExaggeration = 3.0f;
    Model().sliceYZ = 2, Model().sliceXZ = 1, Model().slicePlan = 1;
    CRecordingDC dc;
    int x = 0, y = 0;
    scene.DrawModel(dc, &scale, 0.0f, x, y);
    EXPECT_EQ(scene.hx, 15.0f);
    EXPECT_EQ(scene.hy, 10.0f);
    EXPECT_EQ(scene.hz, 30.0f);
    EXPECT_EQ(scene.xMinOffset, 0.0f);
    EXPECT_EQ(scene.eyeDistance, 10.0f * (15 + 10 + 30));
    EXPECT_EQ(scene.sliceX, 2);
    EXPECT_EQ(scene.sliceY, 1);
    EXPECT_EQ(scene.sliceZ, 1);
}

TEST_F(Scene3DModel, CameraTextComesFirst)
{
    g_language = 0;
    scene.Camera().eyeDistance = 0.0f; // a file's: replaced from the box
    CRecordingDC dc;
    int x = 0, y = 0;
    scene.DrawModel(dc, &scale, 0.0f, x, y);
    std::vector<std::string> texts;
    for (const auto& call : dc.Calls())
        if (call.op == Op::TextOutString)
            texts.push_back(std::to_string(call.args[0]) + " " + std::to_string(call.args[1]) + " " +
                            call.text);
    ASSERT_GE(texts.size(), 3u);
    // Half sizes first, then zoom, azimuth and elevation; the lines step down by 40 units.
    EXPECT_EQ(texts[0], "10 -20 15.0 10.0 10.0");
    EXPECT_EQ(texts[1], "10 -60 10.000000 -0.600000 0.300000");
    // Eye point of R = 350: (350 cos -0.6 cos 0.3, 350 sin -0.6 cos 0.3, 350 sin 0.3).
    EXPECT_EQ(texts[2], "10 -100 276.0 -188.8 103.4");
    EXPECT_EQ(dc.Calls()[0].op, Op::SelectFont);
    EXPECT_EQ(std::get<CFont>(dc.Calls()[0].object).height, 35);
}

TEST_F(Scene3DModel, OtherSurfaceTypeDrawsCameraTextAndAxesOnly)
{
    CRecordingDC dc;
    int x = 0, y = 0;
    scene.DrawSurfaces(dc, 7, &scale, 0.0f, x, y);
    EXPECT_EQ(dc.Count(Op::Polygon), 0u);
    EXPECT_EQ(dc.Count(Op::TextOutString), 6u); // three camera lines, X, Y, Z
    EXPECT_EQ(dc.Count(Op::LineTo), 3u);
}

TEST_F(Scene3DModel, NoUsableDataSetDrawsNothing)
{
    // The table is global, so its count and the set's dimension are put back at the end.
    const int saved = g_dataSetTable.count;
    CRecordingDC dc;
    g_dataSetTable.count = 0;
    scene.DrawDataSections(dc, &scale, 0.0f);
    EXPECT_TRUE(dc.Calls().empty());

    // A site set computes no column coordinates.
    COrvandelData3D* dataSet = g_dataSetTable.DataSet(0);
    const int dimension = dataSet->dimension;
    dataSet->dimension = 3;
    dataSet->columnXYComputed = 0;
    g_dataSetTable.count = 1;
    scene.DrawDataSections(dc, &scale, 0.0f);
    EXPECT_TRUE(dc.Calls().empty());
    dataSet->dimension = dimension;
    g_dataSetTable.count = saved;
}

TEST_F(Scene3DModel, SurfaceOnlyModelTenKilometresWideRendersFinite)
{
    CGridModel& m = Model();
    // No layers at all: the surface map alone has to give the picture.
    m.Allocate(100, 100, 0);
    m.DX = m.DY = 100.0f;
    m.surfaceMap.Allocate(100, 100, 0.0f);
    for (int i = 0; i < 100; ++i)
        for (int j = 0; j < 100; ++j)
            m.surfaceMap(i, j) = 40.0f + 0.5f * i + 0.1f * j;
    scale.minimum = 0.0f;
    scale.maximum = 100.0f;
    scene.Camera().eyeDistance = 3000.0f; // the stale default would sit inside the box
    scene.SetZoomTable(10.0f);
    scene.imageWidth = 1600, scene.imageHeight = 900;
    for (int elevation : {0, 10, 20, 40}) {
        LookFrom(7, elevation);
        CRecordingDC dc;
        int x = 0, y = 0;
        scene.DrawSurfaces(dc, 3, &scale, -1.0e7f, x, y);
        EXPECT_EQ(scene.eyeDistance, 10.0f * (5000 + 5000 + 50));
        size_t polygons = 0;
        for (const auto& call : dc.Calls()) {
            if (call.op != Op::Polygon)
                continue;
            ++polygons;
            for (const CPoint& p : call.points) {
                // A corner too near the eye plane would be thrown far off the page, which this
                // bound catches.
                EXPECT_LT(std::abs(static_cast<long>(p.x)), 100000L);
                EXPECT_LT(std::abs(static_cast<long>(p.y)), 100000L);
            }
        }
        // One polygon for each of the 100 * 100 cells, so none was dropped at any of the four
        // elevations.
        EXPECT_EQ(polygons, 10000u);
        EXPECT_GT(x, 0);
        EXPECT_LT(x, 100000);
        EXPECT_LT(y, 100000);
    }
}

TEST_F(Scene3DModel, RenderFollowsTheThreeDMode)
{
    // Mode 1 draws one slice in each direction through the 3 by 2 by 2 cells: 3 * 2, 2 * 2 and 3 *
    // 2 faces. Modes 3 and 4 draw no polygon here.
    struct Case {
        int mode;
        size_t polygons;
    } cases[] = {{0, 26}, {1, 6 + 4 + 6}, {3, 0}, {4, 0}};
    for (const Case& c : cases) {
        scene.threeDMode = c.mode;
        CRecordingDC dc;
        int x = -1, y = -1;
        scene.Render(dc, &scale, 0.0f, &x, &y);
        EXPECT_EQ(dc.Count(Op::Polygon), c.polygons) << c.mode;
        EXPECT_GE(x, 0);
    }
}

TEST_F(Scene3DModel, ExtentsOfTheRenderAndTheLargestSoFar)
{
    CRecordingDC dc;
    int x = 0, y = 0;
    // Larger than this drawing can reach, so it has to survive, while largestAbsY rises to the y
    // just found.
    scene.largestX = 100000;
    scene.DrawModel(dc, &scale, 0.0f, x, y);
    EXPECT_GT(x, 500); // right of the picture's centre
    EXPECT_LT(x, 1000);
    EXPECT_GT(y, 0);
    EXPECT_EQ(scene.largestX, 100000);
    EXPECT_EQ(scene.largestAbsY, y);
}

TEST_F(Scene3DModel, EqualCameraIndicesShareACacheSlot)
{
    LookFrom(5, 3);
    CCairoDC image = CCairoDC::Image(40, 30, 1.0);
    // Read before the move; the same address afterwards shows that the cache took over the surface
    // without copying it.
    const cairo_surface_t* surface = image.Surface();
    ASSERT_TRUE(scene.StoreImage(std::move(image)));
    const CCairoDC* cached = scene.CachedImage(40, 30);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->Surface(), surface);
    EXPECT_EQ(scene.CachedImage(41, 30), nullptr);

    // Another zoom, elevation or azimuth index is another slot; back at the same three, a hit.
    scene.Camera().zoomIndex = 11;
    EXPECT_EQ(scene.CachedImage(40, 30), nullptr);
    scene.Camera().zoomIndex = 10;
    LookFrom(5, 4);
    EXPECT_EQ(scene.CachedImage(40, 30), nullptr);
    LookFrom(6, 3);
    EXPECT_EQ(scene.CachedImage(40, 30), nullptr);
    LookFrom(5, 3);
    EXPECT_EQ(scene.CachedImage(40, 30), cached);

    scene.ClearImageCache();
    EXPECT_EQ(scene.CachedImage(40, 30), nullptr);
    EXPECT_EQ(scene.imageCache.MemoryBytes(), 0u);
}

TEST_F(Scene3DModel, RebaseTablesOnAFileCamera)
{
    CCamera3D& camera = scene.Camera();
    camera.azimuth = 1.0f;
    camera.elevation = -0.2f;
    camera.zoom = 4.0f;
    camera.azimuthIndex = 2;
    camera.elevationIndex = 0;
    camera.zoomIndex = 3;
    // The camera's own angles become entry 0, and the kept indices are then applied: azimuth index
    // 2 moves the view on to 1.0 + 0.2094, while elevation index 0 leaves -0.2.
    scene.RebaseTables();
    EXPECT_DOUBLE_EQ(scene.azimuthTable[0], 1.0f);
    EXPECT_DOUBLE_EQ(scene.elevationTable[0], -0.2f);
    EXPECT_EQ(camera.azimuth, static_cast<float>(1.0f + 2 * 2 * std::numbers::pi / 60));
    EXPECT_EQ(camera.elevation, -0.2f);
    EXPECT_EQ(camera.zoomIndex, 10);
    EXPECT_EQ(camera.zoom, 4.0f);

    // Setting the index alone leaves the angle as it was until ApplyHorizontalIndex copies the
    // table entry.
    camera.azimuthIndex = 59;
    scene.ApplyHorizontalIndex();
    EXPECT_EQ(camera.azimuth, static_cast<float>(scene.azimuthTable[59]));
}

TEST_F(Scene3DModel, TwoLayerCubePngShowsTheTopLayerFromAboveAndTheBottomFromBelow)
{
    // From a steep angle the picture's centre, on the box centre's line of sight, lies on the top
    // face from above and on the bottom face from below.
    struct Case {
        // Index 10 is 0.3 + 10 * 0.10472 = 1.35 rad, above the box; index 40 is 4.49 rad, whose
        // sine is negative, so the eye is below.
        int elevationIndex;
        float layerValue;
    } cases[] = {{10, 1000.0f}, {40, 2000.0f}};
    scene.imageWidth = 400, scene.imageHeight = 300;
    // The largest zoom: cells of 10 m are 226 pixels wide, so the centre lies well inside one.
    scene.Camera().zoomIndex = 19;
    scene.Camera().zoom = static_cast<float>(scene.zoomTable[19]);
    for (const Case& c : cases) {
        LookFrom(15, c.elevationIndex);
        CCairoDC image = CCairoDC::Image(400, 300, 1.0);
        const CBrush white{BS_SOLID, RGB(255, 255, 255)};
        // The rectangle runs down to -300, as page y is negative below the top; a missing face
        // would leave white at the centre.
        image.FillRect(CRect{0, 0, 400, -300}, &white);
        int x = 0, y = 0;
        scene.DrawModel(image, &scale, 0.0f, x, y);
        const std::string path = "cube.png";
        WriteBytes(path, PngBytes(image));

        cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
        ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
        cairo_surface_flush(png);
        // Row 150 and column 200 are the centre of the 400 by 300 picture; the stride may exceed
        // 400 * 4 bytes.
        const unsigned char* row =
            cairo_image_surface_get_data(png) + 150 * cairo_image_surface_get_stride(png);
        uint32_t pixel;
        std::memcpy(&pixel, row + 200 * 4, 4); // native-endian 0xAARRGGBB
        // row points into this surface, so the pixel has to be copied out before the surface is
        // destroyed.
        cairo_surface_destroy(png);
        std::remove(path.c_str());

        const COLORREF expected = scale.GetColor(c.layerValue);
        // COLORREF keeps red in its low byte and the pixel keeps blue there, so the channels are
        // compared one by one.
        EXPECT_EQ((pixel >> 16) & 0xFF, static_cast<uint32_t>(GetRValue(expected))) << c.elevationIndex;
        EXPECT_EQ((pixel >> 8) & 0xFF, static_cast<uint32_t>(GetGValue(expected))) << c.elevationIndex;
        EXPECT_EQ(pixel & 0xFF, static_cast<uint32_t>(GetBValue(expected))) << c.elevationIndex;
    }
    // If both layers had one colour, the checks above could not tell top from bottom.
    EXPECT_NE(scale.GetColor(1000.0f), scale.GetColor(2000.0f));
}

using FineScene = FineModelTest;

// A model of some 300,000 visible faces, more than twice what a display list once held: its
// ground (the faces built last) must be in the picture, where the box centre's line of sight
// meets it, not the empty inside of the box.
TEST_F(FineScene, PictureShowsTheGroundOfAFineModel)
{
    // Flat cells without outlines, as the view has them by default.
    CCellPainter painter;
    // The scene only borrows the painter, which must outlive the drawing.
    scene.pCellPainter = &painter;
    scene.imageWidth = 600, scene.imageHeight = 400;
    CCairoDC image = CCairoDC::Image(600, 400, 1.0);
    const CBrush white{BS_SOLID, RGB(255, 255, 255)};
    image.FillRect(CRect{0, 0, 600, -400}, &white);
    int x = 0, y = 0;
    scene.DrawModel(image, &scale, 0.0f, x, y);
    const COLORREF ground = scale.GetColor(kGround);
    const uint32_t expected = 0xFF000000u | static_cast<uint32_t>(GetRValue(ground) << 16) |
                              static_cast<uint32_t>(GetGValue(ground) << 8) |
                              static_cast<uint32_t>(GetBValue(ground));
    // A block of 7 by 7 pixels, so that a gap or a stray line near the centre is found as well.
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
            ASSERT_EQ(image.Pixel(300 + dx, 200 + dy), expected) << dx << " " << dy;
    // kBelow needs a colour of its own, or it could pass for the ground in the checks above.
    EXPECT_NE(ground, scale.GetColor(kBelow));
}

} // namespace
