/*
 * Drives the slice, plane, zoom, camera and 3D-mode commands one at a time and checks what they
 * leave in the document, the view and the scene. A test sets the starting state directly, sends an
 * id through Run() or asks State() whether it is enabled and ticked, then reads the fields back;
 * Redrawn() and the repaints counter show whether a new picture was asked for. Table-driven tests
 * set the state they depend on again in each round, because the fixture's objects live on from one
 * case to the next.
 */
#include "app/commands/NavigationCommands.h"

#include "app/commands/ViewCommandFixture.h"

#include <cmath>
#include <numbers>

namespace
{

using NavigationCommands = ViewCommandTest;

// The mode picks the stored index and its upper limit: mode 0 steps slicePlan up to NZ - 1 = 19,
// mode 1 sliceXZ up to 11, mode 2 sliceYZ up to 7. So 17 + 5 ends at 19 and 2 - 5 at 0. The other
// modes step from 0.
TEST_F(NavigationCommands, SliceStepsStartFromTheStoredIndexAndClampToThePlane)
{
    struct Case {
        int mode;
        int stored; // the stored index of the mode's plane; m_nSlice starts at 7 beyond the planes
        int id;
        int slice;
    };
    // NX 8, NY 12, NZ 20.
    const Case cases[] = {
        {0, 19, ID_SLICE_ON_FIVE, 19}, {0, 2, ID_SLICE_BACK_FIVE, 0}, {0, 4, ID_SLICE_ON, 5},
        {0, 4, ID_SLICE_BACK, 3},      {0, 17, ID_SLICE_ON_FIVE, 19}, {1, 10, ID_SLICE_ON, 11},
        {1, 11, ID_SLICE_ON, 11},      {1, 3, ID_SLICE_ON_FIVE, 8},   {2, 6, ID_SLICE_ON_FIVE, 7},
        {2, 0, ID_SLICE_BACK, 0},      {3, 0, ID_SLICE_ON, 1},        {3, 0, ID_SLICE_BACK, 0},
        {3, 0, ID_SLICE_ON_FIVE, 5},   {-1, 0, ID_SLICE_ON_FIVE, 5},  {-3, 0, ID_SLICE_BACK_FIVE, 0},
    };
    for (const Case& c : cases) {
        SetGrid(8, 12, 20);
        model().slicePlan = model().sliceXZ = model().sliceYZ = 0;
        doc.m_iMode2D = c.mode;
        if (c.mode == 0)
            model().slicePlan = c.stored;
        if (c.mode == 1)
            model().sliceXZ = c.stored;
        if (c.mode == 2)
            model().sliceYZ = c.stored;
        // Differs from the stored index to catch a step that starts from the displayed slice: in
        // mode 0 with 4 stored, one step on must give 5, not 8.
        view.Display().m_nSlice = 7;
        FillCache();
        repaints = 0;
        Run(c.id);
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " stored " << c.stored << " id " << c.id);
        EXPECT_EQ(view.Display().m_nSlice, c.slice);
        const int stored[] = {model().slicePlan, model().sliceXZ, model().sliceYZ};
        // The new index goes back to the mode's own plane alone; in modes 3, -1 and -3 no plane
        // matches and the three stay at 0.
        for (int plane = 0; plane < 3; ++plane)
            EXPECT_EQ(stored[plane], plane == c.mode ? c.slice : 0) << "plane " << plane;
        EXPECT_TRUE(Redrawn());
        // A repaint is due even where the index is at its limit and does not change, as with 19 +
        // 5.
        EXPECT_EQ(repaints, 1);
    }
}

// Only threeDMode 1, which ID_3D_CROSS_SECTIONS sets, keeps m_b3D at 1; from the other four modes
// a plane choice returns to the 2D map.
TEST_F(NavigationCommands, PlaneChoiceTakesTheStoredIndexAndLeaves3DExceptInCrossSections)
{
    SetGrid(8, 12, 20);
    model().slicePlan = 3;
    model().sliceXZ = 11;
    model().sliceYZ = 6;
    const int ids[] = {ID_PLANE_Z, ID_PLANE_Y, ID_PLANE_X};
    const int slices[] = {3, 11, 6};
    for (int threeDMode : {0, 1, 2, 3, 4}) {
        for (int plane = 0; plane < 3; ++plane) {
            scene.threeDMode = threeDMode;
            view.Display().m_b3D = 1;
            FillCache();
            Run(ids[plane]);
            EXPECT_EQ(doc.m_iMode2D, plane);
            EXPECT_EQ(view.Display().m_nSlice, slices[plane]);
            EXPECT_EQ(view.Display().m_b3D, threeDMode == 1 ? 1 : 0) << threeDMode;
            EXPECT_TRUE(Redrawn());
        }
    }
}

// A plane is enabled when both grid sizes that span it are above zero and it is not the current
// mode: Z needs NX and NY, Y needs NX and NZ, X needs NY and NZ. With 8 x 0 x 20 only Y is left.
TEST_F(NavigationCommands, TheTickedPlaneIsDisabledAndEachPlaneNeedsItsTwoSides)
{
    struct Case {
        int nx, ny, nz, mode;
        bool z, y, x;       // enabled
        bool zOn, yOn, xOn; // ticked
    };
    const Case cases[] = {
        {8, 12, 20, 0, false, true, true, true, false, false},
        {8, 12, 20, 1, true, false, true, false, true, false},
        {8, 12, 20, 2, true, true, false, false, false, true},
        {8, 12, 20, 3, true, true, true, false, false, false},
        {8, 12, 0, -1, true, false, false, false, false, false}, // a topography alone: only the Z plane
        {0, 0, 0, -1, false, false, false, false, false, false},
        {0, 12, 20, -1, false, false, true, false, false, false},
        {8, 0, 20, -1, false, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SetGrid(c.nx, c.ny, c.nz);
        doc.m_iMode2D = c.mode;
        SCOPED_TRACE(testing::Message() << c.nx << "x" << c.ny << "x" << c.nz << " mode " << c.mode);
        const CommandState z = State(ID_PLANE_Z), y = State(ID_PLANE_Y), x = State(ID_PLANE_X);
        EXPECT_EQ(z.enabled, c.z);
        EXPECT_EQ(y.enabled, c.y);
        EXPECT_EQ(x.enabled, c.x);
        EXPECT_EQ(z.checked, c.zOn);
        EXPECT_EQ(y.checked, c.yOn);
        EXPECT_EQ(x.checked, c.xOn);
    }
}

// The zoom follows from the index as 10 * sqrt2^(index - 10): index 19 gives about 226.27 and
// index 0 gives 10 / 32 = 0.3125. Commands at a limit still repaint, hence four repaints for four
// runs.
TEST_F(NavigationCommands, ZoomIn3DStepsTheIndexBetween0And19WithoutANewRender)
{
    view.Display().m_b3D = 1;
    CCamera3D& camera = doc.Camera();
    camera.zoomIndex = 18;
    Run(ID_ZOOM_IN);
    EXPECT_EQ(camera.zoomIndex, 19);
    EXPECT_NEAR(camera.zoom, 10.0 * std::pow(std::numbers::sqrt2, 9), 1e-3);
    Run(ID_ZOOM_IN);
    EXPECT_EQ(camera.zoomIndex, 19);
    camera.zoomIndex = 1;
    Run(ID_ZOOM_OUT);
    EXPECT_EQ(camera.zoomIndex, 0);
    EXPECT_NEAR(camera.zoom, 0.3125, 1e-6);
    Run(ID_ZOOM_OUT);
    EXPECT_EQ(camera.zoomIndex, 0);
    // The picture of the first index is still cached.
    EXPECT_EQ(view.Display().m_bRedraw3D, 0);
    camera.zoomIndex = 10;
    EXPECT_NE(scene.CachedImage(4, 4), nullptr);
    EXPECT_EQ(repaints, 4);
    EXPECT_FLOAT_EQ(doc.m_pMapDrawing->Scale, CMapDrawing::kDefaultScale);
}

// One step in takes 1000 to about 707.1, and two steps out go back through 1000 to about 1414.2.
// The camera's index stays at 10, since the map has its own scale.
TEST_F(NavigationCommands, Zoom2DDividesOrMultipliesTheScaleBySqrt2WithoutLimit)
{
    doc.m_pMapDrawing->Scale = 1000.0f;
    Run(ID_ZOOM_IN);
    EXPECT_NEAR(doc.m_pMapDrawing->Scale, 1000.0 / std::numbers::sqrt2, 1e-3);
    EXPECT_TRUE(Redrawn());
    Run(ID_ZOOM_OUT);
    Run(ID_ZOOM_OUT);
    EXPECT_NEAR(doc.m_pMapDrawing->Scale, 1000.0 * std::numbers::sqrt2, 1e-2);
    EXPECT_EQ(doc.Camera().zoomIndex, 10);

    // Eighty steps either way: 2^40 smaller or larger, still finite and positive.
    for (bool in : {true, false}) {
        doc.m_pMapDrawing->Scale = 10000.0f;
        for (int i = 0; i < 80; ++i)
            Run(in ? ID_ZOOM_IN : ID_ZOOM_OUT);
        const double expected = in ? 10000.0 / std::pow(2.0, 40) : 10000.0 * std::pow(2.0, 40);
        // Compared as a ratio, because the expected values lie near 9.1e-9 and 1.1e16 and one
        // absolute tolerance cannot serve both.
        EXPECT_NEAR(doc.m_pMapDrawing->Scale / expected, 1.0, 1e-4);
        EXPECT_TRUE(std::isfinite(doc.m_pMapDrawing->UnitsPerMetre()));
    }
}

TEST_F(NavigationCommands, CameraAnglesWrapOver60OnlyIn3D)
{
    CCamera3D& camera = doc.Camera();
    const double step = 2.0 * std::numbers::pi / 60.0;
    camera.azimuthIndex = 0;
    Run(ID_HORIZONTAL_ON);
    EXPECT_EQ(camera.azimuthIndex, 0) << "the 2D map moves no camera";
    EXPECT_EQ(repaints, 0);

    view.Display().m_b3D = 1;
    Run(ID_HORIZONTAL_BACK);
    EXPECT_EQ(camera.azimuthIndex, 59);
    EXPECT_NEAR(camera.azimuth, -0.6 + 59 * step, 1e-5);
    Run(ID_HORIZONTAL_ON);
    EXPECT_EQ(camera.azimuthIndex, 0);
    EXPECT_NEAR(camera.azimuth, -0.6, 1e-6);
    camera.elevationIndex = 59;
    Run(ID_VERTICAL_ON);
    EXPECT_EQ(camera.elevationIndex, 0);
    EXPECT_NEAR(camera.elevation, 0.3, 1e-6);
    Run(ID_VERTICAL_BACK);
    EXPECT_EQ(camera.elevationIndex, 59);
    EXPECT_NEAR(camera.elevation, 0.3 + 59 * step, 1e-5);
    EXPECT_EQ(view.Display().m_bRedraw3D, 0);
    // Both angle indices are now 0; a picture found here shows that turning the camera did not
    // empty the cache.
    camera.elevationIndex = 0;
    EXPECT_NE(scene.CachedImage(4, 4), nullptr);
    EXPECT_EQ(repaints, 4);

    for (int id : {ID_HORIZONTAL_ON, ID_HORIZONTAL_BACK, ID_VERTICAL_ON, ID_VERTICAL_BACK}) {
        view.Display().m_b3D = 0;
        EXPECT_FALSE(State(id).enabled);
        view.Display().m_b3D = 1;
        EXPECT_TRUE(State(id).enabled);
    }
}

// A grid takes precedence over data sets: with data sets alone the switch chooses mode 2, but once
// a grid exists it chooses mode 0, though the data set count is still 1.
TEST_F(NavigationCommands, The3DSwitchPicksCubeOrRawSectionsOrStaysOnTheMap)
{
    // Neither a grid nor a data set: back to the map, no repaint.
    EXPECT_FALSE(State(ID_3D).enabled);
    scene.threeDMode = 3;
    Run(ID_3D);
    EXPECT_EQ(view.Display().m_b3D, 0);
    EXPECT_EQ(repaints, 0);
    EXPECT_FALSE(Redrawn());

    g_dataSetTable.count = 1;
    EXPECT_TRUE(State(ID_3D).enabled);
    Run(ID_3D);
    EXPECT_EQ(view.Display().m_b3D, 1);
    EXPECT_EQ(scene.threeDMode, 2);
    EXPECT_TRUE(State(ID_3D).checked);
    EXPECT_TRUE(Redrawn());
    Run(ID_3D);
    EXPECT_EQ(view.Display().m_b3D, 0);
    EXPECT_FALSE(State(ID_3D).checked);

    SetGrid(3, 4, 5);
    Run(ID_3D);
    EXPECT_EQ(view.Display().m_b3D, 1);
    EXPECT_EQ(scene.threeDMode, 0);
    EXPECT_EQ(repaints, 3);
}

// A mode is on offer only in 3D, with a grid, and when it is not the current one; raw sections
// also need a data set and the layer boundary a boundary map. The tick follows threeDMode alone,
// so it stays in the 2D case, where the five commands are disabled.
TEST_F(NavigationCommands, ThreeDModeRulesFollowGridDataSetsBoundariesAndTheMode)
{
    struct Case {
        bool grid, dataSet, boundary;
        int b3D, mode;
        bool cube, cross, raw, topography, layer;
    };
    const Case cases[] = {
        {true, true, true, 1, 0, false, true, true, true, true},
        {true, true, true, 1, 1, true, false, true, true, true},
        {true, true, true, 1, 2, true, true, false, true, true},
        {true, true, true, 1, 3, true, true, true, false, true},
        {true, true, true, 1, 4, true, true, true, true, false},
        {true, true, true, 0, 2, false, false, false, false, false},
        {false, true, false, 1, 2, false, false, false, false, false},
        {false, false, false, 1, 0, false, false, false, false, false},
        {true, false, false, 1, 0, false, true, false, true, false},
    };
    for (const Case& c : cases) {
        SetGrid(c.grid ? 3 : 0, c.grid ? 4 : 0, c.grid ? 5 : 0);
        g_dataSetTable.count = c.dataSet ? 1 : 0;
        // Emptied first, or the map of an earlier case could still enable the layer boundary.
        model().boundaryMap = {};
        if (c.boundary)
            model().boundaryMap.Allocate(3, 4);
        view.Display().m_b3D = c.b3D;
        scene.threeDMode = c.mode;
        SCOPED_TRACE(testing::Message()
                     << c.grid << c.dataSet << c.boundary << " 3D " << c.b3D << " mode " << c.mode);
        const int ids[] = {ID_3D_CUBE, ID_3D_CROSS_SECTIONS, ID_3D_RAW_SECTIONS, ID_3D_TOPOGRAPHY,
                           ID_3D_LAYER_BOUNDARY};
        const bool enabled[] = {c.cube, c.cross, c.raw, c.topography, c.layer};
        for (int m = 0; m < 5; ++m) {
            EXPECT_EQ(State(ids[m]).enabled, enabled[m]) << ids[m];
            EXPECT_EQ(State(ids[m]).checked, m == c.mode) << ids[m];
        }
    }
}

// The two surfaces also change m_iMode2D, to -1 for the topography and -3 for the layer boundary;
// the other three modes leave it at 2.
TEST_F(NavigationCommands, ThreeDModesSetTheSceneAndTheSurfacesTheirColourMode)
{
    struct Case {
        int id, mode, mode2D;
    };
    const Case cases[] = {{ID_3D_CUBE, 0, 2},
                          {ID_3D_CROSS_SECTIONS, 1, 2},
                          {ID_3D_RAW_SECTIONS, 2, 2},
                          {ID_3D_TOPOGRAPHY, 3, -1},
                          {ID_3D_LAYER_BOUNDARY, 4, -3}};
    for (const Case& c : cases) {
        doc.m_iMode2D = 2;
        FillCache();
        Run(c.id);
        EXPECT_EQ(scene.threeDMode, c.mode) << c.id;
        EXPECT_EQ(doc.m_iMode2D, c.mode2D) << c.id;
        EXPECT_TRUE(Redrawn()) << c.id;
    }
}

} // namespace
