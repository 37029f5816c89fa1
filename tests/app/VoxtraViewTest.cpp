/*
 * Drives the view class through its paint, timer, key, mouse and import handlers and checks what
 * it does to a fake window and fake drawing parts that count or record their calls. A paint on a
 * recording DC shows which calls were made, while a paint on a Cairo DC lets single pixels be read
 * back. The view, the document and the tests share global state: the data set table, the document
 * with its camera, and the geometry mode. The base fixture therefore puts the values the tests
 * rely on back before each test. A derived fixture adds a named shared memory block, which the
 * first paint of a view imports.
 */
#include "app/VoxtraView.h"

#include "app/ProgramDocument.h"
#include "app/StartUp.h"
#include "app/VoxtraDoc.h"
#include "app/WhiteScreen.h"
#include "app/commands/PictureExportCommands.h"
#include "foundation/contracts/ColorScale.h"
#include "foundation/contracts/MapDrawing.h"
#include "foundation/helpers/Globals.h"
#include "foundation/helpers/Language.h"
#include "foundation/helpers/Settings.h"
#include "geo/georef/GeoReference.h"
#include "interchange/geofile/StrovikData.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "model/ModelTestSupport.h"
#include "model/section/OrvandelData3D.h"
#include "platform/SharedMemory.h"
#include "support/RecordingDC.h"
#include "support/ScriptedUserInteraction.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace
{

// Pixels read back are 32-bit values with alpha in the top byte, then red, green and blue, so
// RGB(255, 0, 0) painted opaque reads as 0xFFFF0000.
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;

// Keeps running timers and pane texts in maps, so a test can compare the whole state at once: an
// empty timers map means that nothing is running, and a pane that was not written has no entry.
class CFakeWindow : public IViewWindow
{
public:
    int ClientWidth() const override { return width; }
    int ClientHeight() const override { return height; }
    void Invalidate() override { ++invalidations; }
    int SetTimer(int id, int milliseconds) override
    {
        timers[id] = milliseconds;
        // The returned handle differs from the requested id (2 gives 1002), so a test can tell
        // which of the two the view stored.
        return 1000 + id;
    }
    void KillTimer(int id) override
    {
        timers.erase(id);
        ++kills;
    }
    void SetStatusPane(int pane, const std::string& text) override { panes[pane] = text; }
    CRect FrameRect() const override { return frame; }

    // Small on purpose for the pixel checks: at 1.795 units per pixel, 40 x 30 pixels cover about
    // 72 x 54 logical units, far less than the extents the fake parts report.
    int width = 40, height = 30;
    int invalidations = 0;
    int kills = 0;
    std::map<int, int> timers;
    std::map<int, std::string> panes;
    CRect frame{10, 20, 810, 620};
};

// The parts built elsewhere, counting their calls. The cache is keyed by the camera's indices and
// holds a picture of one pixel size, as the scene's does.
class CFakeParts : public IViewParts
{
public:
    explicit CFakeParts(CVoxtraDoc& doc) : m_doc(doc) {}

    struct MapCall {
        int mode;
        float nullValue;
    };
    // Draws nothing and only raises the extent. Whatever a recording DC holds after a 2D paint
    // therefore comes from the view itself.
    void DrawMap(CQuellionDC&, int mode, int, float nullValue, CDrawnAxes&, int& w, int& h) override
    {
        maps.push_back({mode, nullValue});
        w = std::max(w, 1000);
        h = std::max(h, 500);
    }
    void SaveMapSettings() override { ++saves; }
    const CColorScale* SceneColorScale(float) override { return withScale ? &scale : nullptr; }
    // Paints a red square of 20 units, about 11 pixels at 1.795 units per pixel, so pixel (2, 2)
    // is red after a render or a copy of one. Logical y grows upwards, hence the negative bottom
    // edge.
    void Render3D(CQuellionDC& dc, bool, int, int, const CColorScale*, float, int& w, int& h) override
    {
        ++renders;
        dc.SelectStockObject(NULL_PEN);
        dc.SelectObject(CBrush{BS_SOLID, RGB(255, 0, 0)});
        dc.Rectangle(0, 0, 20, -20); // the top-left pixels of the picture
        w = std::max(w, 600);
        h = std::max(h, 400);
        // Thrown after the square is drawn and the extent raised, so a test can see that the work
        // done before the failure survives.
        if (throwing)
            throw std::runtime_error("renderer");
    }
    // The second value, 450, is higher than the 400 that Render3D reports, so a drawn height of
    // 450 shows that the view took this extent into account as well.
    Extent SceneExtent() override { return {700, 450, 600, 400}; }
    // A hit needs the same camera indices and the same pixel size; a miss returns null and leaves
    // w and h alone. On a hit the extent saved with the picture is merged in by maximum, so it can
    // raise the caller's values but not lower them. The pointer refers to the map's own element
    // and is valid until the cache is cleared.
    const CCairoDC* CachedImage(int pixelWidth, int pixelHeight, int& w, int& h) override
    {
        auto it = cache.find(Key());
        if (it == cache.end() || it->second.DeviceWidth() != pixelWidth ||
            it->second.DeviceHeight() != pixelHeight)
            return nullptr;
        w = std::max(w, drawnExtents[Key()].first);
        h = std::max(h, drawnExtents[Key()].second);
        return &it->second;
    }
    // The extent is stored under the same key as the picture, because a later hit has to report it
    // without rendering again.
    void StoreImage(CCairoDC image, int w, int h) override
    {
        cache.insert_or_assign(Key(), std::move(image));
        drawnExtents[Key()] = {w, h};
    }
    void ClearImageCache() override
    {
        cache.clear();
        ++clears;
    }
    // Records the azimuth at the moment of the call, which shows that the view moves the camera
    // index first and applies it afterwards.
    void ApplyHorizontalIndex() override { applied.push_back(m_doc.Camera().azimuthIndex); }
    // Fills a blue patch over x 30 to 38 and y -2 to -10, roughly pixels 17 to 21 across and 1 to
    // 5 down. Pixel (20, 2) is thus blue when the legend was drawn and stays clear of the red
    // square, which ends near pixel 11. The returned 2000 exceeds the render's widths, so it shows
    // up as the drawn width.
    int DrawColorLegend(CQuellionDC& dc, int, int frameWidth, int frameHeight, const CColorScale&) override
    {
        legendFrames.emplace_back(frameWidth, frameHeight);
        const CBrush blue{BS_SOLID, RGB(0, 0, 255)};
        dc.FillRect(CRect{30, -2, 38, -10}, &blue);
        return 2000;
    }
    void CreateTopography() override { ++topographies; }
    void ImportLogDataFile(const std::string& path) override { logFiles.push_back(path); }
    void LoadStandardColorScale(int) override { ++colourScales; }
    // Keeps the point it was given, so the test can check the conversion from device to logical
    // units, and answers with fixed model coordinates.
    bool ScreenToModel(CPoint logical, float& x, float& y) override
    {
        lastLogical = logical;
        x = 12.34f;
        y = -5.0f;
        return onModel;
    }
    int LocalXYToLatLong(double, double, int, double& latitude, double& longitude) override
    {
        latitude = 35.5;
        longitude = 139.25;
        return latLong;
    }
    void ZoomIn() override { ++zoomIns; }
    void ZoomOut() override { ++zoomOuts; }

    // Read from the camera at each call instead of being stored, so turning the camera by itself
    // selects another cache entry.
    std::tuple<int, int, int> Key() const
    {
        const CCamera3D& c = m_doc.Camera();
        return {c.zoomIndex, c.elevationIndex, c.azimuthIndex};
    }

    std::vector<MapCall> maps;
    int saves = 0, renders = 0, clears = 0, topographies = 0, colourScales = 0, zoomIns = 0, zoomOuts = 0;
    bool withScale = true, throwing = false, onModel = true;
    int latLong = 1;
    CColorScale scale;
    std::map<std::tuple<int, int, int>, CCairoDC> cache;
    std::map<std::tuple<int, int, int>, std::pair<int, int>> drawnExtents;
    std::vector<int> applied;
    std::vector<std::pair<int, int>> legendFrames;
    std::vector<std::string> logFiles;
    CPoint lastLogical;

private:
    CVoxtraDoc& m_doc;
};

// Base fixture: a view wired to the fake window and parts, on a model without cells and in plan
// mode. With no grid and no data sets a 2D paint draws no map until a test supplies one of them.
class VoxtraView : public ::testing::Test
{
protected:
    // The document and the grid model outlive a single test, so values left by an earlier one are
    // overwritten here. The model is reached through the data set table only after the view has
    // been constructed. Geometry mode 0 keeps the first paint from importing anything.
    VoxtraView() : view(ProgramDocument()), parts(ProgramDocument())
    {
        view.SetWindow(&window);
        view.SetParts(&parts);
        CGridModel& model = *g_dataSetTable.pGridModel;
        model.NX = model.NY = model.NZ = 0;
        model.waypointCount = 0;
        ProgramDocument().m_iMode2D = PlanSlice;
        ProgramDocument().m_pMapDrawing->bShowText = 0;
        ProgramDocument().m_pMapDrawing->bShowScale = 1;
        ProgramDocument().Camera().azimuthIndex = 0;
        g_geometryMode = 0;
    }
    ~VoxtraView() override { g_dataSetTable.count = 0; }

    CScriptedUserInteraction ui;
    CVoxtraView view;
    CFakeWindow window;
    CFakeParts parts;
};

TEST_F(VoxtraView, ConstructionStartsFromTheDocumentedValues)
{
    EXPECT_EQ(view.Display().m_b3D, 0);
    EXPECT_EQ(view.Display().m_nSlice, 0);
    EXPECT_EQ(view.Display().m_bRedraw3D, 1);
    EXPECT_EQ(view.Display().m_bRotateForward, 1);
    EXPECT_EQ(view.m_bRotating, 0);
    EXPECT_EQ(view.Display().m_fMaxLogDistance, 1.0f);
    EXPECT_EQ(view.Display().m_fNullValue, -1.0e8f);
    EXPECT_EQ(view.Display().m_pDrawnAxes->axes[1].flag, 1);
    EXPECT_EQ(view.Display().m_pSliceData->m_sectionCount, 0);
    EXPECT_EQ(g_dataSetTable.count, 0);
    ASSERT_NE(g_dataSetTable.pGridModel, nullptr);
    EXPECT_EQ(GetImagePixelScale(), 1.795f);
}

// The expected choice: a grid with NX, NY and NZ all non-zero is drawn in the document's mode with
// the view's null value. Without layers (10, 10, 0) it becomes the surface elevation map, whatever
// mode is set. If NX or NY is zero, the survey geometry is shown when there are data sets,
// otherwise nothing. Those fallback maps get -1.0e8 instead of the view's -250.
TEST_F(VoxtraView, DrawModelChoosesTheModeAndAlwaysSavesTheSettings)
{
    struct Case {
        int nx, ny, nz, dataSets, mode2D;
        bool drawn;
        int mode;
        float nullValue;
    } cases[] = {
        {10, 10, 5, 0, BelowSurfaceSlice, true, BelowSurfaceSlice, -250.0f},
        {10, 10, 0, 0, YZSection, true, SurfaceElevationMap, -1.0e8f},
        {0, 0, 0, 3, PlanSlice, true, SurveyGeometryMap, -1.0e8f},
        {10, 0, 5, 1, PlanSlice, true, SurveyGeometryMap, -1.0e8f},
        {0, 0, 0, 0, PlanSlice, false, 0, 0.0f},
    };
    view.Display().m_fNullValue = -250.0f;
    for (const Case& c : cases) {
        CGridModel& model = *g_dataSetTable.pGridModel;
        model.NX = c.nx;
        model.NY = c.ny;
        model.NZ = c.nz;
        g_dataSetTable.count = c.dataSets;
        ProgramDocument().m_iMode2D = c.mode2D;
        parts.maps.clear();
        parts.saves = 0;
        CRecordingDC dc;
        view.DrawModel(dc, 0);
        ASSERT_EQ(parts.maps.size(), c.drawn ? 1u : 0u) << c.nx << " " << c.nz << " " << c.dataSets;
        if (c.drawn) {
            EXPECT_EQ(parts.maps[0].mode, c.mode);
            EXPECT_EQ(parts.maps[0].nullValue, c.nullValue);
        }
        // Holds for the last case too, where no map is drawn at all.
        EXPECT_EQ(parts.saves, 1);
    }
    // A paint starts the drawn extent from nothing; the map raises it.
    view.Display().m_nDrawnWidth = 99999;
    // The last case left the table empty. One data set is needed for a map to be drawn and to
    // report its width of 1000.
    g_dataSetTable.count = 1;
    CRecordingDC dc;
    // Marks the first paint as done, so OnDraw goes straight to drawing.
    view.m_bFirstPaintDone = 1;
    view.OnDraw(dc);
    EXPECT_EQ(view.Display().m_nDrawnWidth, 1000);
}

TEST_F(VoxtraView, CaptionNamesTheSectionCountInTheLanguagesFont)
{
    const int language = g_language;
    ProgramDocument().m_pMapDrawing->bShowText = 1;
    g_dataSetTable.count = 3;
    struct Case {
        int language;
        const char* face;
    } cases[] = {{0, "Arial"}, {1, ""}};
    // The caption is looked up by operation rather than by position, since font selections
    // surround it. The language is global, so the value found at the start is put back at the end.
    for (const Case& c : cases) {
        g_language = c.language;
        CRecordingDC dc;
        view.DrawModel(dc, 0);
        const auto& calls = dc.Calls();
        const auto text = std::find_if(calls.begin(), calls.end(), [](const CRecordingDC::Call& call) {
            return call.op == CRecordingDC::Op::TextOutString;
        });
        ASSERT_NE(text, calls.end());
        EXPECT_EQ(text->text, "Number of section = 3");
        EXPECT_EQ(text->args, (std::vector<int>{800, -10}));
        EXPECT_EQ(text->font.height, 35);
        EXPECT_EQ(text->font.faceName, c.face);
        // The font before the caption is selected back.
        EXPECT_EQ(calls.back().op, CRecordingDC::Op::SelectFont);
    }
    g_language = language;
}

// Three paints follow one render through the cache. The first renders into a picture of the client
// area's pixel size, stores it and draws the legend on the target alone. The later ones copy the
// stored picture and decide about the legend afresh, which is why it can disappear without a new
// render.
TEST_F(VoxtraView, Draw3DRendersOnceThenCopiesAndNeverCachesTheLegend)
{
    view.Display().m_b3D = 1;
    CCairoDC first = WhiteScreen(window);
    view.DrawModel(first, 0);
    EXPECT_EQ(parts.renders, 1);
    EXPECT_EQ(view.Display().m_bRedraw3D, 0);
    EXPECT_EQ(first.Pixel(2, 2), kRed);
    EXPECT_EQ(first.Pixel(20, 2), kBlue); // the legend, on the target
    EXPECT_EQ(view.Display().m_nDrawnWidth, 2000);
    ASSERT_EQ(parts.cache.size(), 1u);
    const CCairoDC& stored = parts.cache.begin()->second;
    EXPECT_EQ(stored.DeviceWidth(), 40); // device pixels of the client area
    EXPECT_EQ(stored.Pixel(2, 2), kRed);
    // White here although the target shows blue at the same pixel: a legend inside the stored
    // picture would still appear after the colour scale was switched off.
    EXPECT_EQ(stored.Pixel(20, 2), kWhite);
    ASSERT_EQ(parts.legendFrames.size(), 1u);
    EXPECT_EQ(parts.legendFrames[0], (std::pair<int, int>{600, 280}));

    CCairoDC second = WhiteScreen(window);
    view.DrawModel(second, 0);
    EXPECT_EQ(parts.renders, 1);
    EXPECT_EQ(second.Pixel(2, 2), kRed);
    EXPECT_EQ(second.Pixel(20, 2), kBlue);

    // Without a colour scale, or while the survey geometry is shown, there is no legend.
    parts.withScale = false;
    CCairoDC third = WhiteScreen(window);
    view.DrawModel(third, 0);
    EXPECT_EQ(third.Pixel(20, 2), kWhite);
}

// The render reaches past the 40 x 30 pixel window (700 x 450 units): a paint from the cache must
// report that extent as the render's paint did, or the export, sized from it, renders twice.
TEST_F(VoxtraView, AnExportAfterAPaintFromTheCacheRendersOnce)
{
    CWorkingFolder folder;
    view.Display().m_b3D = 1;
    CCairoDC first = WhiteScreen(window);
    view.OnDraw(first);
    // The height is the scene extent's 450, not the render's 400.
    const int width = view.Display().m_nDrawnWidth, height = view.Display().m_nDrawnHeight;
    EXPECT_EQ(height, 450);
    CCairoDC second = WhiteScreen(window);
    view.OnDraw(second);
    ASSERT_EQ(parts.renders, 1);
    EXPECT_EQ(view.Display().m_nDrawnWidth, width);
    EXPECT_EQ(view.Display().m_nDrawnHeight, height);

    ASSERT_TRUE(SaveDisplayImage(view, folder.File("a.bmp"), false));
    // One render from the first paint and one for the export, whose picture at 450 units is about
    // 250 pixels high, so the cached 30 pixel one cannot serve it.
    EXPECT_EQ(parts.renders, 2);
}

// With a recording DC as target, the 3D path neither renders, copies a picture nor draws a legend.
// The settings are still saved, as in the 2D path.
TEST_F(VoxtraView, Draw3DDrawsNothingWithoutADevice)
{
    view.Display().m_b3D = 1;
    CRecordingDC dxf;
    view.DrawModel(dxf, 0);
    EXPECT_EQ(parts.renders, 0);
    EXPECT_TRUE(parts.legendFrames.empty());
    for (const auto& call : dxf.Calls())
        EXPECT_NE(call.op, CRecordingDC::Op::StretchBlt);
    EXPECT_EQ(parts.saves, 1);
}

// The renderer's exception does not leave DrawModel: it becomes a message, and the partly drawn
// picture is shown and cached. With the redraw flag cleared as well, the next paint has a picture
// to copy and need not run into the same error again.
TEST_F(VoxtraView, PictureIsKeptAfterTheModelRendererFails)
{
    view.Display().m_b3D = 1;
    parts.throwing = true;
    CCairoDC dc = WhiteScreen(window);
    view.DrawModel(dc, 0);
    EXPECT_EQ(ui.Messages(), (std::vector<std::string>{"Error in DrawGridModel"}));
    EXPECT_EQ(dc.Pixel(2, 2), kRed);
    EXPECT_EQ(parts.cache.size(), 1u);
    EXPECT_EQ(view.Display().m_bRedraw3D, 0);
}

TEST_F(VoxtraView, ResizeOrLoadDropsTheCachedPictures)
{
    view.Display().m_b3D = 1;
    CCairoDC dc = WhiteScreen(window);
    view.DrawModel(dc, 0);
    // The camera has not moved, so the key is unchanged and the pixel width alone makes the 40
    // pixel picture unusable. The single entry found at the end is the new one, 50 pixels wide.
    window.width = 50;
    CCairoDC wider = WhiteScreen(window);
    view.DrawModel(wider, 0);
    EXPECT_EQ(parts.renders, 2);
    EXPECT_GE(parts.clears, 1);
    EXPECT_EQ(parts.cache.begin()->second.DeviceWidth(), 50);
}

// Starting a rotation renders all 60 azimuth positions before the timer runs, so a tick needs just
// a step of the index and a copy. The render count staying at 60 is the proof, both over the five
// ticks and over the second start.
TEST_F(VoxtraView, RotationPrerendersEveryAngleThenTicksOnlyCopy)
{
    view.Display().m_b3D = 1;
    view.OnRotation();
    EXPECT_EQ(parts.renders, 60);
    EXPECT_EQ(parts.cache.size(), 60u);
    EXPECT_EQ(view.m_bRotating, 1);
    EXPECT_EQ(view.m_bRotationTimerSet, 1);
    EXPECT_EQ(window.timers, (std::map<int, int>{{2, 100}}));
    EXPECT_EQ(view.m_nRotationTimer, 1002);
    EXPECT_EQ(ProgramDocument().Camera().azimuthIndex, 0); // once round
    EXPECT_TRUE(view.OnUpdateFlipRotationEnable());

    // A tick moves the camera and invalidates the window; it does not paint. The test paints by
    // hand to show that each new angle is already in the cache.
    for (int tick = 0; tick < 5; ++tick) {
        view.OnTimer(2);
        CCairoDC dc = WhiteScreen(window);
        view.OnDraw(dc);
    }
    EXPECT_EQ(parts.renders, 60);
    EXPECT_EQ(ProgramDocument().Camera().azimuthIndex, 5);
    EXPECT_EQ(window.invalidations, 5);
    // The timer id is compared, so a foreign id leaves the camera where it was.
    view.OnTimer(7); // not the rotation's timer
    EXPECT_EQ(ProgramDocument().Camera().azimuthIndex, 5);

    // The same command toggles: called while rotating, it kills the timer and clears the flag.
    view.OnRotation(); // stops
    EXPECT_EQ(view.m_bRotating, 0);
    EXPECT_TRUE(window.timers.empty());
    EXPECT_FALSE(view.OnUpdateFlipRotationEnable());
    // The azimuth is 5 at this point, but the cache covers the whole circle, so the start position
    // does not matter.
    view.OnRotation(); // pre-renders once more (all copies now), then runs again
    EXPECT_EQ(parts.renders, 60);
    EXPECT_EQ(view.m_bRotating, 1);
    EXPECT_EQ(window.timers.count(2), 1u);

    view.OnKeyDown(CVoxtraView::VK_ESCAPE);
    EXPECT_EQ(view.m_bRotating, 0);
    EXPECT_EQ(view.m_bRotationTimerSet, 0);
    EXPECT_TRUE(window.timers.empty());
}

// Indices run from 0 to 59 and wrap at both ends: 59 goes to 0 forwards, and 0 goes to 59
// backwards. OnTimer and OnFlipRotation work here with m_bRotating at 0; it is the enable query
// that depends on the flag.
TEST_F(VoxtraView, RotationWrapsBothWaysAndFlipsOnlyWhileRunning)
{
    CCamera3D& camera = ProgramDocument().Camera();
    camera.azimuthIndex = 59;
    view.OnTimer(2);
    EXPECT_EQ(camera.azimuthIndex, 0);
    view.OnFlipRotation();
    EXPECT_EQ(view.Display().m_bRotateForward, 0);
    camera.azimuthIndex = 1;
    view.OnTimer(2);
    EXPECT_EQ(camera.azimuthIndex, 0);
    view.OnTimer(2);
    EXPECT_EQ(camera.azimuthIndex, 59);
    // One entry for each tick: 59 to 0, then 1 to 0, then 0 to 59.
    EXPECT_EQ(parts.applied, (std::vector<int>{0, 0, 59}));
    view.OnFlipRotation();
    EXPECT_EQ(view.Display().m_bRotateForward, 1);

    EXPECT_FALSE(view.OnUpdateFlipRotationEnable());
    view.m_bRotating = 1;
    EXPECT_TRUE(view.OnUpdateFlipRotationEnable());
    EXPECT_TRUE(view.OnUpdateRotationCheck());

    CGridModel& model = *g_dataSetTable.pGridModel;
    // Rotation needs layers as well as a horizontal grid: 4 x 4 x 0 keeps the command disabled, 4
    // x 4 x 2 enables it.
    model.NX = model.NY = 4;
    EXPECT_FALSE(view.OnUpdateRotationEnable());
    model.NZ = 2;
    EXPECT_TRUE(view.OnUpdateRotationEnable());
}

// Shift is tracked through its own key down and key up messages, so the flag has to be released
// before the arrows zoom again.
TEST_F(VoxtraView, ArrowKeysZoomUnlessShiftIsHeld)
{
    view.OnKeyDown(CVoxtraView::VK_UP);
    view.OnKeyDown(CVoxtraView::VK_DOWN);
    view.OnKeyDown(CVoxtraView::VK_DOWN);
    EXPECT_EQ(parts.zoomIns, 1);
    EXPECT_EQ(parts.zoomOuts, 2);
    view.OnKeyDown(CVoxtraView::VK_SHIFT);
    EXPECT_EQ(view.m_bShiftDown, 1);
    view.OnKeyDown(CVoxtraView::VK_UP);
    view.OnKeyDown(CVoxtraView::VK_DOWN);
    EXPECT_EQ(parts.zoomIns, 1);
    EXPECT_EQ(parts.zoomOuts, 2);
    view.OnKeyUp(CVoxtraView::VK_SHIFT);
    EXPECT_EQ(view.m_bShiftDown, 0);
    view.OnKeyDown(CVoxtraView::VK_UP);
    EXPECT_EQ(parts.zoomIns, 2);
}

TEST_F(VoxtraView, EscapeEndsWaypointPickingAndClearsTheWaypoints)
{
    view.Display().m_bPickingWaypoints = 1;
    // A click in plan mode while picking adds one waypoint, which gives Esc something to clear.
    view.OnLButtonDown(CPoint{10, 10});
    EXPECT_EQ(g_dataSetTable.pGridModel->waypointCount, 1);
    view.OnKeyDown(CVoxtraView::VK_ESCAPE);
    EXPECT_EQ(view.Display().m_bPickingWaypoints, 0);
    EXPECT_EQ(g_dataSetTable.pGridModel->waypointCount, 0);
    // Without picking, Esc leaves the waypoints alone.
    g_dataSetTable.pGridModel->waypointCount = 3;
    view.OnKeyDown(CVoxtraView::VK_ESCAPE);
    EXPECT_EQ(g_dataSetTable.pGridModel->waypointCount, 3);
}

TEST_F(VoxtraView, StatusPanesFollowTheMouseOnlyInPlanModes)
{
    struct Case {
        int mode;
        bool panes;
    } cases[] = {
        {PlanSlice, true},        {BelowSurfaceSlice, true},  {SurfaceElevationMap, true},
        {LayerBoundaryMap, true}, {AverageValueMap, true},    {XZSection, false},
        {YZSection, false},       {SurveyGeometryMap, false},
    };
    for (const Case& c : cases) {
        // Old texts have to go before each case, or panes written in a plan mode would seem to
        // appear in a section mode.
        window.panes.clear();
        ProgramDocument().m_iMode2D = c.mode;
        view.OnMouseMove(CPoint{10, 20});
        if (!c.panes) {
            EXPECT_TRUE(window.panes.empty()) << c.mode;
            continue;
        }
        EXPECT_EQ(window.panes,
                  (std::map<int, std::string>{{1, "12.3"}, {2, "-5.0"}, {3, "35.500000"}, {4, "139.250000"}}))
            << c.mode;
    }
    // The device point goes to the model in logical units: 1.795 per pixel, y upwards.
    EXPECT_EQ(parts.lastLogical, (CPoint{18, -36}));

    ProgramDocument().m_iMode2D = PlanSlice;
    window.panes.clear();
    // A failed conversion to latitude and longitude leaves panes 3 and 4 unwritten while the model
    // coordinates still appear. A point off the model writes no pane at all.
    parts.latLong = 0;
    view.OnMouseMove(CPoint{10, 20});
    EXPECT_EQ(window.panes.size(), 2u);
    window.panes.clear();
    parts.onModel = false;
    view.OnMouseMove(CPoint{10, 20});
    EXPECT_TRUE(window.panes.empty());
}

// A click counts only while picking, in plan mode and below the limit. The 257th click is refused
// and does not invalidate, and neither did the two clicks before picking was possible in this
// mode, hence exactly 256 invalidations.
TEST_F(VoxtraView, WaypointClicksStopAt256)
{
    CGridModel& model = *g_dataSetTable.pGridModel;
    view.OnLButtonDown(CPoint{1, 1}); // not picking
    EXPECT_EQ(model.waypointCount, 0);
    view.Display().m_bPickingWaypoints = 1;
    ProgramDocument().m_iMode2D = XZSection;
    view.OnLButtonDown(CPoint{1, 1});
    EXPECT_EQ(model.waypointCount, 0);
    ProgramDocument().m_iMode2D = PlanSlice;
    for (int i = 0; i < 257; ++i)
        view.OnLButtonDown(CPoint{i, i});
    EXPECT_EQ(model.waypointCount, 256);
    // The model stores doubles made from a float, and 12.34f widened to double is not equal to the
    // literal 12.34, so the expected value takes the same route.
    EXPECT_EQ(model.waypointX[255], static_cast<double>(12.34f));
    EXPECT_EQ(model.waypointY[255], -5.0);
    EXPECT_EQ(window.invalidations, 256);
}

// A missing file is accepted without a question. For an existing one the user's answer decides:
// Cancel gives false, OK gives true. Two records in the end confirm that the first call did not
// ask.
TEST_F(VoxtraView, ConfirmOverwriteAsksOnlyForAFileThatExists)
{
    const auto folder = std::filesystem::path(std::getenv("QUELLION_HOME")) / "overwrite";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(ConfirmOverwrite((folder / "missing.png").string()));
    EXPECT_TRUE(ui.Records().empty());
    std::ofstream(folder / "there.png") << "x";
    ui.AnswerNext(IDCANCEL);
    EXPECT_FALSE(ConfirmOverwrite((folder / "there.png").string()));
    ui.AnswerNext(IDOK);
    EXPECT_TRUE(ConfirmOverwrite((folder / "there.png").string()));
    ASSERT_EQ(ui.Records().size(), 2u);
    EXPECT_EQ(ui.Records()[0].text, "Are you sure you want to overwrite ?");
    EXPECT_EQ(ui.Records()[0].buttons, MessageButtons::OkCancel);
}

TEST_F(VoxtraView, ShutDownSavesTheWindowAndTheFolder)
{
    const std::string folder = g_currentFolder;
    g_currentFolder = "/data/survey 7";
    view.OnDestroy();
    EXPECT_EQ(GetProfileInt("General", "WindowX", -1), 10);
    EXPECT_EQ(GetProfileInt("General", "WindowY", -1), 20);
    // Width and height are derived from the frame's edges: 810 - 10 = 800 and 620 - 20 = 600.
    EXPECT_EQ(GetProfileInt("General", "WindowW", -1), 800);
    EXPECT_EQ(GetProfileInt("General", "WindowH", -1), 600);
    EXPECT_EQ(GetProfileString("General", "CurrentFolderPath", ""), "/data/survey 7");
    // The folder is global and would otherwise carry over into later tests.
    g_currentFolder = folder;
}

// Hand-over blocks the test writes under a name of its own.
class HandOver : public VoxtraView
{
protected:
    // The process id in the name keeps test processes running side by side from sharing a block.
    // Data set 0 can be reached even while the table's count is 0, so what an earlier import left
    // in it is reset here; the dimension starts at 2 so that a change to 3 is visible.
    HandOver() : name("/OrvandelData-test-" + std::to_string(::getpid()))
    {
        view.m_handOverBlockName = name;
        COrvandelData3D& data = *g_dataSetTable.DataSet(0);
        data.sharedBlock.Close();
        data.mapped = 0;
        data.geoReference.reset();
        data.dimension = 2;
        SetAppRegistryString("LOG_FILE_NAME", "");
    }
    ~HandOver() override
    {
        g_dataSetTable.DataSet(0)->sharedBlock.Close();
        g_dataSetTable.DataSet(0)->mapped = 0;
        // A POSIX shared memory object lives until it is unlinked, even after all mappings are
        // closed, so the name has to be removed explicitly.
        CSharedMemory::Unlink(name);
    }
    // The status word, the source grid and, when given, one value column of one layer.
    void WriteBlock(int status, int nx, int ny, float value = 0.0f)
    {
        // The local object goes away when the function returns, but the named block remains for
        // the view to open. An ASSERT that fails in here ends just this helper, and the calling
        // test runs on.
        CSharedMemory block;
        ASSERT_TRUE(block.Create(name, kOrvandelBlockSize));
        const int32_t words[3] = {status, nx, ny};
        ASSERT_TRUE(block.Write(0, words, sizeof words));
        // Zero means that no column is wanted, so a column holding the value 0 cannot be written
        // this way.
        if (value != 0.0f) {
            const int32_t one = 1;
            ASSERT_TRUE(block.Write(42165236, &one, 4));   // nodes per column
            ASSERT_TRUE(block.Write(42165240, &one, 4));   // columns
            ASSERT_TRUE(block.Write(42965644, &value, 4)); // value (0, 0)
        }
    }
    // Linux shows POSIX shared memory under /dev/shm. The name already begins with a slash, so
    // plain concatenation gives the path.
    bool BlockExists() const { return std::filesystem::exists("/dev/shm" + name); }

    std::string name;
};

// Kind 3 is a grid and reports its size, kind 2 has corners only and reports none. Topography and
// colour scale are made for a grid with cells, for corners, and for geometry mode 2 without a
// block; a grid of 0 x 3 or mode 3 without a block gets neither.
TEST_F(HandOver, FirstPaintImportFollowsTheBlocksKind)
{
    struct Case {
        const char* what;
        int geometryMode;
        bool block;
        int status, nx, ny;
        std::vector<std::string> messages;
        int topographies, colourScales, dimension;
    } cases[] = {
        {"grid",
         3,
         true,
         3,
         4,
         3,
         {"# of models = 0 # of layers = 0 Dimension = 3", "Number of grids : X = 4 Y = 3"},
         1,
         1,
         3},
        {"grid without cells",
         3,
         true,
         3,
         0,
         3,
         {"# of models = 0 # of layers = 0 Dimension = 3", "Number of grids : X = 0 Y = 3"},
         0,
         0,
         3},
        {"corners", 3, true, 2, 0, 0, {"# of models = 0 # of layers = 0 Dimension = 3"}, 1, 1, 3},
        // The import makes a section's dimension 3 (one-dimensional soundings).
        {"no sibling, random", 2, false, 0, 0, 0, {"# of models = 0 # of layers = 0 Dimension = 3"}, 1, 1, 3},
        {"no georeference, grid",
         3,
         false,
         0,
         0,
         0,
         {"# of models = 0 # of layers = 0 Dimension = 3"},
         0,
         0,
         3},
    };
    for (const Case& c : cases) {
        // The import runs once in a view's life, so each case needs a new view, and data set 0 is
        // brought back to its starting state for it.
        CVoxtraView fresh(ProgramDocument());
        fresh.SetParts(&parts);
        fresh.m_handOverBlockName = name;
        COrvandelData3D& data = *g_dataSetTable.DataSet(0);
        data.sharedBlock.Close();
        data.mapped = 0;
        data.geoReference.reset();
        data.dimension = 2;
        CSharedMemory::Unlink(name);
        if (c.block)
            WriteBlock(c.status, c.nx, c.ny);
        parts.topographies = parts.colourScales = 0;
        ui.Clear();
        g_geometryMode = c.geometryMode;
        CRecordingDC dc;
        fresh.OnDraw(dc);
        EXPECT_EQ(ui.Messages(), c.messages) << c.what;
        EXPECT_EQ(parts.topographies, c.topographies) << c.what;
        EXPECT_EQ(parts.colourScales, c.colourScales) << c.what;
        EXPECT_EQ(data.dimension, c.dimension) << c.what;
        EXPECT_EQ(g_dataSetTable.count, 1) << c.what;
        EXPECT_EQ(g_geometryMode, 0) << c.what;
        EXPECT_EQ(BlockExists(), c.block) << c.what; // no block is left behind where none was
        // A second paint imports nothing.
        ui.Clear();
        // The import has set the mode back to 0. Setting it again shows that the view's own record
        // of its first paint prevents a second import, not the cleared mode.
        g_geometryMode = c.geometryMode;
        fresh.OnDraw(dc);
        EXPECT_TRUE(ui.Messages().empty()) << c.what;
        // Otherwise the next case would start with a data set already counted.
        g_dataSetTable.count = 0;
    }
}

// The first paint counts as done even when there was nothing to import.
TEST_F(HandOver, WithoutGeometryModeThePaintOnlyDraws)
{
    g_geometryMode = 0;
    CRecordingDC dc;
    view.OnDraw(dc);
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_EQ(g_dataSetTable.count, 0);
    EXPECT_TRUE(view.FirstPaintDone());
}

// The import fills data set 0, which is already among the three, so the count stays at 3, whereas
// an empty table goes to 1.
TEST_F(HandOver, ImportAfterAGeoFileCountsDataSetZeroOnce)
{
    g_dataSetTable.count = 3; // a .geo file with three sections was opened first
    WriteBlock(2, 0, 0, 0.25f);
    g_geometryMode = 3;
    view.RunFirstPaintImport();
    EXPECT_EQ(g_dataSetTable.count, 3);
    // The block's 0.25 arrives as 250, a factor of 1000.
    EXPECT_EQ(g_dataSetTable.DataSet(0)->values(0, 0), 250.0f); // values in the program's unit
    ASSERT_NE(g_dataSetTable.DataSet(0)->geoReference, nullptr);
    EXPECT_EQ(g_dataSetTable.DataSet(0)->geoReference->kind, CGeoReference::CornersOnly);
}

// A failed mapping gives a message and skips the block's contents: the dimension stays 2 and no
// georeference is made, although the block says kind 2. The log file, the topography, the count
// and the reset of the mode follow as usual.
TEST_F(HandOver, UnmappableBlockIsReportedAndTheRestRuns)
{
    // A block that others may write is never read.
    const int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // A new shared memory object has size 0 and must be given its length before it is mapped and
    // written.
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kOrvandelBlockSize)), 0);
    void* p = ::mmap(nullptr, kOrvandelBlockSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ASSERT_NE(p, MAP_FAILED);
    const int32_t kind = 2;
    std::memcpy(p, &kind, sizeof kind);
    ::munmap(p, kOrvandelBlockSize);
    // The mode passed to shm_open is reduced by the process's umask, which often removes write
    // access for others. fchmod is not, so the block reliably ends up writable by everyone.
    ASSERT_EQ(::fchmod(fd, 0666), 0);
    ::close(fd);

    SetAppRegistryString("LOG_FILE_NAME", "/data/logs.bin");
    g_geometryMode = 2;
    view.RunFirstPaintImport();
    EXPECT_EQ(ui.Messages(), (std::vector<std::string>{"Shared memory error",
                                                       "# of models = 0 # of layers = 0 Dimension = 2"}));
    EXPECT_EQ(g_dataSetTable.DataSet(0)->geoReference, nullptr);
    EXPECT_EQ(parts.logFiles, (std::vector<std::string>{"/data/logs.bin"}));
    EXPECT_EQ(parts.topographies, 1); // random geometry without a georeference
    EXPECT_EQ(g_dataSetTable.count, 1);
    EXPECT_EQ(g_geometryMode, 0);
    SetAppRegistryString("LOG_FILE_NAME", "");
}

} // namespace
