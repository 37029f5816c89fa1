#include "app/commands/NavigationCommands.h"

#include "app/commands/ViewCommandFixture.h"

#include <cmath>
#include <numbers>

namespace
{

using NavigationCommands = ViewCommandTest;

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
        {0, 19, 32778, 19}, {0, 2, 32777, 0},   {0, 4, 32776, 5}, {0, 4, 32775, 3},  {0, 17, 32778, 19},
        {1, 10, 32776, 11}, {1, 11, 32776, 11}, {1, 3, 32778, 8}, {2, 6, 32778, 7},  {2, 0, 32775, 0},
        {3, 0, 32776, 1},   {3, 0, 32775, 0},   {3, 0, 32778, 5}, {-1, 0, 32778, 5}, {-3, 0, 32777, 0},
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
        view.m_nSlice = 7;
        FillCache();
        repaints = 0;
        Run(c.id);
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " stored " << c.stored << " id " << c.id);
        EXPECT_EQ(view.m_nSlice, c.slice);
        const int stored[] = {model().slicePlan, model().sliceXZ, model().sliceYZ};
        for (int plane = 0; plane < 3; ++plane)
            EXPECT_EQ(stored[plane], plane == c.mode ? c.slice : 0) << "plane " << plane;
        EXPECT_TRUE(Redrawn());
        EXPECT_EQ(repaints, 1);
    }
}

TEST_F(NavigationCommands, PlaneChoiceTakesTheStoredIndexAndLeaves3DExceptInCrossSections)
{
    SetGrid(8, 12, 20);
    model().slicePlan = 3;
    model().sliceXZ = 11;
    model().sliceYZ = 6;
    const int ids[] = {32781, 32782, 32783};
    const int slices[] = {3, 11, 6};
    for (int threeDMode : {0, 1, 2, 3, 4}) {
        for (int plane = 0; plane < 3; ++plane) {
            scene.threeDMode = threeDMode;
            view.m_b3D = 1;
            FillCache();
            Run(ids[plane]);
            EXPECT_EQ(doc.m_iMode2D, plane);
            EXPECT_EQ(view.m_nSlice, slices[plane]);
            EXPECT_EQ(view.m_b3D, threeDMode == 1 ? 1 : 0) << threeDMode;
            EXPECT_TRUE(Redrawn());
        }
    }
}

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
        const CommandState z = State(32781), y = State(32782), x = State(32783);
        EXPECT_EQ(z.enabled, c.z);
        EXPECT_EQ(y.enabled, c.y);
        EXPECT_EQ(x.enabled, c.x);
        EXPECT_EQ(z.checked, c.zOn);
        EXPECT_EQ(y.checked, c.yOn);
        EXPECT_EQ(x.checked, c.xOn);
    }
}

TEST_F(NavigationCommands, ZoomIn3DStepsTheIndexBetween0And19WithoutANewRender)
{
    view.m_b3D = 1;
    CCamera3D& camera = doc.Camera();
    camera.zoomIndex = 18;
    Run(32779);
    EXPECT_EQ(camera.zoomIndex, 19);
    EXPECT_NEAR(camera.zoom, 10.0 * std::pow(std::numbers::sqrt2, 9), 1e-3);
    Run(32779);
    EXPECT_EQ(camera.zoomIndex, 19);
    camera.zoomIndex = 1;
    Run(32780);
    EXPECT_EQ(camera.zoomIndex, 0);
    EXPECT_NEAR(camera.zoom, 0.3125, 1e-6);
    Run(32780);
    EXPECT_EQ(camera.zoomIndex, 0);
    // The picture of the first index is still cached.
    EXPECT_EQ(view.m_bRedraw3D, 0);
    camera.zoomIndex = 10;
    EXPECT_NE(scene.CachedImage(4, 4), nullptr);
    EXPECT_EQ(repaints, 4);
    EXPECT_FLOAT_EQ(doc.m_pMapDrawing->Scale, CMapDrawing::kDefaultScale);
}

TEST_F(NavigationCommands, Zoom2DDividesOrMultipliesTheScaleBySqrt2WithoutLimit)
{
    doc.m_pMapDrawing->Scale = 1000.0f;
    Run(32779);
    EXPECT_NEAR(doc.m_pMapDrawing->Scale, 1000.0 / std::numbers::sqrt2, 1e-3);
    EXPECT_TRUE(Redrawn());
    Run(32780);
    Run(32780);
    EXPECT_NEAR(doc.m_pMapDrawing->Scale, 1000.0 * std::numbers::sqrt2, 1e-2);
    EXPECT_EQ(doc.Camera().zoomIndex, 10);

    // Eighty steps either way: 2^40 smaller or larger, still finite and positive.
    for (bool in : {true, false}) {
        doc.m_pMapDrawing->Scale = 10000.0f;
        for (int i = 0; i < 80; ++i)
            Run(in ? 32779 : 32780);
        const double expected = in ? 10000.0 / std::pow(2.0, 40) : 10000.0 * std::pow(2.0, 40);
        EXPECT_NEAR(doc.m_pMapDrawing->Scale / expected, 1.0, 1e-4);
        EXPECT_TRUE(std::isfinite(doc.m_pMapDrawing->UnitsPerMetre()));
    }
}

TEST_F(NavigationCommands, CameraAnglesWrapOver60OnlyIn3D)
{
    CCamera3D& camera = doc.Camera();
    const double step = 2.0 * std::numbers::pi / 60.0;
    camera.azimuthIndex = 0;
    Run(32844);
    EXPECT_EQ(camera.azimuthIndex, 0) << "the 2D map moves no camera";
    EXPECT_EQ(repaints, 0);

    view.m_b3D = 1;
    Run(32845);
    EXPECT_EQ(camera.azimuthIndex, 59);
    EXPECT_NEAR(camera.azimuth, -0.6 + 59 * step, 1e-5);
    Run(32844);
    EXPECT_EQ(camera.azimuthIndex, 0);
    EXPECT_NEAR(camera.azimuth, -0.6, 1e-6);
    camera.elevationIndex = 59;
    Run(32846);
    EXPECT_EQ(camera.elevationIndex, 0);
    EXPECT_NEAR(camera.elevation, 0.3, 1e-6);
    Run(32847);
    EXPECT_EQ(camera.elevationIndex, 59);
    EXPECT_NEAR(camera.elevation, 0.3 + 59 * step, 1e-5);
    EXPECT_EQ(view.m_bRedraw3D, 0);
    camera.elevationIndex = 0;
    EXPECT_NE(scene.CachedImage(4, 4), nullptr);
    EXPECT_EQ(repaints, 4);

    for (int id : {32844, 32845, 32846, 32847}) {
        view.m_b3D = 0;
        EXPECT_FALSE(State(id).enabled);
        view.m_b3D = 1;
        EXPECT_TRUE(State(id).enabled);
    }
}

TEST_F(NavigationCommands, The3DSwitchPicksCubeOrRawSectionsOrStaysOnTheMap)
{
    // Neither a grid nor a data set: back to the map, no repaint.
    EXPECT_FALSE(State(32843).enabled);
    scene.threeDMode = 3;
    Run(32843);
    EXPECT_EQ(view.m_b3D, 0);
    EXPECT_EQ(repaints, 0);
    EXPECT_FALSE(Redrawn());

    g_dataSetTable.count = 1;
    EXPECT_TRUE(State(32843).enabled);
    Run(32843);
    EXPECT_EQ(view.m_b3D, 1);
    EXPECT_EQ(scene.threeDMode, 2);
    EXPECT_TRUE(State(32843).checked);
    EXPECT_TRUE(Redrawn());
    Run(32843);
    EXPECT_EQ(view.m_b3D, 0);
    EXPECT_FALSE(State(32843).checked);

    SetGrid(3, 4, 5);
    Run(32843);
    EXPECT_EQ(view.m_b3D, 1);
    EXPECT_EQ(scene.threeDMode, 0);
    EXPECT_EQ(repaints, 3);
}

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
        model().boundaryMap = {};
        if (c.boundary)
            model().boundaryMap.Allocate(3, 4);
        view.m_b3D = c.b3D;
        scene.threeDMode = c.mode;
        SCOPED_TRACE(testing::Message()
                     << c.grid << c.dataSet << c.boundary << " 3D " << c.b3D << " mode " << c.mode);
        const int ids[] = {32851, 32852, 32854, 32857, 32859};
        const bool enabled[] = {c.cube, c.cross, c.raw, c.topography, c.layer};
        for (int m = 0; m < 5; ++m) {
            EXPECT_EQ(State(ids[m]).enabled, enabled[m]) << ids[m];
            EXPECT_EQ(State(ids[m]).checked, m == c.mode) << ids[m];
        }
    }
}

TEST_F(NavigationCommands, ThreeDModesSetTheSceneAndTheSurfacesTheirColourMode)
{
    struct Case {
        int id, mode, mode2D;
    };
    const Case cases[] = {{32851, 0, 2}, {32852, 1, 2}, {32854, 2, 2}, {32857, 3, -1}, {32859, 4, -3}};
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
