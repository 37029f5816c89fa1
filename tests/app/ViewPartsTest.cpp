#include "app/ViewParts.h"

#include "app/ProgramDocument.h"
#include "app/StartUp.h"
#include "app/VoxtraDoc.h"
#include "app/VoxtraView.h"
#include "app/WhiteScreen.h"
#include "app/commands/CommandRegistry.h"
#include "app/commands/NavigationCommands.h"
#include "app/commands/PictureExportCommands.h"
#include "app/drawing/MapDrawer.h"
#include "foundation/contracts/MapDrawing.h"
#include "foundation/helpers/Globals.h"
#include "foundation/helpers/Settings.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "model/ModelTestSupport.h"
#include "model/section/OrvandelData3D.h"
#include "support/RecordingDC.h"
#include "support/ScriptedUserInteraction.h"

#include <cairo.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

constexpr uint32_t kWhite = 0xFFFFFFFF;

class CFixedWindow : public IViewWindow
{
public:
    int ClientWidth() const override { return 160; }
    int ClientHeight() const override { return 120; }
    void Invalidate() override {}
    int SetTimer(int id, int) override { return id; }
    void KillTimer(int) override {}
    void SetStatusPane(int, const std::string&) override {}
    CRect FrameRect() const override { return {}; }
};

// Every pixel of a picture, to compare two drawings.
std::vector<uint32_t> Pixels(const CCairoDC& image)
{
    std::vector<uint32_t> pixels;
    for (int y = 0; y < image.DeviceHeight(); ++y)
        for (int x = 0; x < image.DeviceWidth(); ++x)
            pixels.push_back(image.Pixel(x, y));
    return pixels;
}

// A PNG file as cairo's own reader decodes it, laid over `background` when one is given.
CCairoDC ReadPng(const std::string& path, std::optional<uint32_t> background = std::nullopt)
{
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    const int width = cairo_image_surface_get_width(surface),
              height = cairo_image_surface_get_height(surface);
    CCairoDC image = CCairoDC::Image(std::max(width, 1), std::max(height, 1), 1.0);
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS && image.HasDevice()) {
        cairo_t* cr = image.Cairo();
        cairo_save(cr);
        cairo_identity_matrix(cr);
        if (background) {
            cairo_set_source_rgb(cr, ((*background >> 16) & 0xff) / 255.0,
                                 ((*background >> 8) & 0xff) / 255.0, (*background & 0xff) / 255.0);
            cairo_paint(cr);
        }
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_set_operator(cr, background ? CAIRO_OPERATOR_OVER : CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    cairo_surface_destroy(surface);
    return image;
}

size_t NonWhite(const std::vector<uint32_t>& pixels)
{
    size_t n = 0;
    for (uint32_t p : pixels)
        n += p != kWhite;
    return n;
}

// The parts as the program installs them: the document's scene and the view's parts, over a
// model of 4 x 3 x 2 cells of 10 m whose two layers hold 1000 and 2000.
class ViewParts : public ::testing::Test
{
protected:
    ViewParts() : parts(ProgramDocument()), m_savedMap(*ProgramDocument().m_pMapDrawing)
    {
        ProgramDocument().AttachScene(&parts);
        m_previous = g_dataSetTable.pGridModel;
        g_dataSetTable.pGridModel = &m_model;
        m_model.Allocate(4, 3, 2);
        m_model.DX = m_model.DY = m_model.DZ = 10.0f;
        m_model.xmin = 0, m_model.xmax = 40, m_model.ymin = 0, m_model.ymax = 30;
        m_model.zmin = -20, m_model.zmax = 0;
        SetValues(1000.0f, 2000.0f);
        view = std::make_unique<CVoxtraView>(ProgramDocument());
        view->SetWindow(&window);
        view->SetParts(&parts);
        view->m_bFirstPaintDone = 1;
        view->Display().m_b3D = 1;
        CMapDrawing& map = *ProgramDocument().m_pMapDrawing;
        map = CMapDrawing{}; // not what an earlier test left in the shared document
        map.bShowText = 0;
        map.bShowScale = 0;
        map.colorScale.SetRange(0.0f, 3000.0f, 30);
        map.colorScale.levelsFixed = 1;
        ProgramDocument().m_iMode2D = PlanSlice;
        parts.Scene().threeDMode = 0;
    }
    ~ViewParts() override
    {
        view.reset();
        ProgramDocument().AttachScene(nullptr);
        g_dataSetTable.pGridModel = m_previous;
        g_dataSetTable.count = 0;
        // Every drawing saved the map settings: the profile gets back what later tests start from.
        *ProgramDocument().m_pMapDrawing = m_savedMap;
        ProgramDocument().m_pMapDrawing->SaveSettings();
    }

    void SetValues(float top, float bottom)
    {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 3; ++j) {
                m_model.Value(i, j, 0) = top;
                m_model.Value(i, j, 1) = bottom;
            }
    }

    CScriptedUserInteraction ui;
    CFixedWindow window;
    CGridModel m_model;
    CViewParts parts;
    std::unique_ptr<CVoxtraView> view;

private:
    CMapDrawing m_savedMap;
    CGridModel* m_previous = nullptr;
};

TEST_F(ViewParts, TheDocumentsCameraIsTheScenes)
{
    EXPECT_EQ(&ProgramDocument().Camera(), &parts.Scene().Camera());
    // A model file's camera re-bases the scene's tables.
    parts.Scene().Camera().azimuth = 0.25f;
    ProgramDocument().m_pScene->RebaseTables();
    EXPECT_NEAR(parts.Scene().azimuthTable[0], 0.25, 1e-6);
    EXPECT_NEAR(parts.Scene().azimuthTable[1], 0.25 + 2.0 * M_PI / 60.0, 1e-6);
}

TEST_F(ViewParts, Draw3DRendersTheModelOnceThenCopiesTheCachedPicture)
{
    CCairoDC first = WhiteScreen(window);
    view->OnDraw(first);
    const std::vector<uint32_t> rendered = Pixels(first);
    EXPECT_GT(NonWhite(rendered), 500u) << "the cube's faces are drawn";
    EXPECT_EQ(parts.Scene().imageCache.PictureCount(), 1u);
    EXPECT_EQ(view->Display().m_bRedraw3D, 0);
    // The scene was given the window's size in logical units.
    EXPECT_EQ(parts.Scene().imageWidth, static_cast<int>(std::lround(160 * GetImagePixelScale())));
    EXPECT_EQ(parts.Scene().imageHeight, static_cast<int>(std::lround(120 * GetImagePixelScale())));
    EXPECT_GT(view->Display().m_nDrawnWidth, 0);

    // A change the view is not told of does not show: the picture comes from the cache.
    SetValues(2900.0f, 2900.0f);
    CCairoDC second = WhiteScreen(window);
    view->OnDraw(second);
    EXPECT_EQ(Pixels(second), rendered);
    EXPECT_EQ(parts.Scene().imageCache.PictureCount(), 1u);

    // Once the content is declared changed it is rendered anew.
    parts.ClearImageCache();
    view->Display().m_bRedraw3D = 1;
    CCairoDC third = WhiteScreen(window);
    view->OnDraw(third);
    EXPECT_NE(Pixels(third), rendered);
    EXPECT_EQ(parts.Scene().imageCache.PictureCount(), 1u);
}

TEST_F(ViewParts, ExportOfACopiedPictureIsAsLargeAsTheRenderedOne)
{
    CWorkingFolder folder;
    // A paint that renders, then one that copies the cached picture; each exports.
    CImagePixels sizes[2];
    for (CImagePixels& size : sizes) {
        CCairoDC screen = WhiteScreen(window);
        view->OnDraw(screen);
        ASSERT_TRUE(SaveDisplayImage(*view, folder.File("a.png")));
        const CCairoDC image = ReadPng(folder.File("a.png"));
        size = {image.DeviceWidth(), image.DeviceHeight()};
    }
    EXPECT_EQ(parts.Scene().imageCache.PictureCount(), 1u);
    // At least the 160 x 120 pixel window plus the margins of 250 x 200 units at 1.795 units a
    // pixel: 160 + 139, 120 + 111.
    EXPECT_GE(sizes[0].width, 299);
    EXPECT_GE(sizes[0].height, 231);
    EXPECT_EQ(sizes[1].width, sizes[0].width);
    EXPECT_EQ(sizes[1].height, sizes[0].height);
}

TEST_F(ViewParts, ExportHoldsTheWholePictureWhereItPassesTheWindow)
{
    // Close enough that the cube reaches well below the window's bottom.
    CCamera3D& camera = parts.Scene().Camera();
    const int windowHeight = static_cast<int>(120 * GetImagePixelScale());
    CCairoDC screen = WhiteScreen(window);
    for (int zoom = 10; zoom < CScene3D::kZoomCount; ++zoom) {
        camera.zoomIndex = zoom;
        camera.zoom = static_cast<float>(parts.Scene().zoomTable[zoom]);
        screen = WhiteScreen(window);
        view->OnDraw(screen);
        if (view->Display().m_nDrawnHeight > windowHeight + 100)
            break;
    }
    ASSERT_GT(view->Display().m_nDrawnHeight, windowHeight + 100) << "the set-up must reach past the window";
    const size_t held = parts.Scene().imageCache.PictureCount();
    CWorkingFolder folder;
    ASSERT_TRUE(SaveDisplayImage(*view, folder.File("a.png")));
    const CCairoDC image = ReadPng(folder.File("a.png"));
    ASSERT_GT(image.DeviceWidth(), 160);
    ASSERT_GT(image.DeviceHeight(), 120);
    // Inside the window the export is the screen's picture.
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            ASSERT_EQ(image.Pixel(x, y), screen.Pixel(x, y)) << x << ", " << y;
    // Below the window the cube goes on, and it ends inside the image: the last row and column
    // are the window colour.
    size_t below = 0;
    for (int y = 120; y < image.DeviceHeight(); ++y)
        for (int x = 0; x < image.DeviceWidth(); ++x)
            below += image.Pixel(x, y) != kWhite;
    EXPECT_GT(below, 500u);
    for (int x = 0; x < image.DeviceWidth(); ++x)
        EXPECT_EQ(image.Pixel(x, image.DeviceHeight() - 1), kWhite) << x;
    for (int y = 0; y < image.DeviceHeight(); ++y)
        EXPECT_EQ(image.Pixel(image.DeviceWidth() - 1, y), kWhite) << y;
    // The export's render never takes the window's cached picture.
    EXPECT_EQ(parts.Scene().imageCache.PictureCount(), held);
    ASSERT_NE(parts.Scene().CachedImage(160, 120), nullptr);
    camera.zoomIndex = 10;
    camera.zoom = static_cast<float>(parts.Scene().zoomTable[10]);
}

TEST_F(ViewParts, ThreeDColourBarIsTitledByWhatTheSceneShows)
{
    CMapDrawing& map = *ProgramDocument().m_pMapDrawing;
    map.Property = "Velocity";
    map.PropertyUnit = "m/s";
    const struct {
        int mode2D;
        int threeDMode;
        const char* title;
    } cases[] = {
        {SurfaceElevationMap, 0, "Velocity"}, // the cube after the 2D topography
        {LayerBoundaryMap, 1, "Velocity"},    {PlanSlice, 0, "Velocity"},
        {PlanSlice, 3, "Elevation"},          {YZSection, 4, "Depth"},
    };
    for (const auto& c : cases) {
        parts.Scene().threeDMode = c.threeDMode;
        CRecordingDC dc;
        parts.DrawColorLegend(dc, c.mode2D, 300, 200, map.colorScale);
        // Of the three titles only the expected one is written.
        std::vector<std::string> titles;
        for (const CRecordingDC::Call& call : dc.Calls())
            if (call.text == "Velocity" || call.text == "Elevation" || call.text == "Depth")
                titles.push_back(call.text);
        EXPECT_EQ(titles, std::vector<std::string>{c.title}) << c.mode2D << " " << c.threeDMode;
    }
}

// QUELLION_THREADS for the life of the object, then what it was.
class CThreadCount
{
public:
    explicit CThreadCount(const char* count)
    {
        if (const char* previous = std::getenv("QUELLION_THREADS"))
            m_previous = previous;
        setenv("QUELLION_THREADS", count, 1);
    }
    ~CThreadCount()
    {
        if (m_previous)
            setenv("QUELLION_THREADS", m_previous->c_str(), 1);
        else
            unsetenv("QUELLION_THREADS");
    }

private:
    std::optional<std::string> m_previous;
};

TEST_F(ViewParts, PrerenderOnEveryCoreGivesTheOneThreadPicturesAndAPaintsOwn)
{
    CMapDrawing& map = *ProgramDocument().m_pMapDrawing;
    map.iMapColorMode = 2; // bands and contour lines: the painter's work on every worker
    SetValues(900.0f, 2100.0f);
    CCamera3D& camera = parts.Scene().Camera();
    camera.azimuthIndex = 17;
    auto turn = [&](const char* threads) {
        CThreadCount count(threads);
        parts.ClearImageCache();
        view->PrerenderRotation();
        view->OnKeyDown(CVoxtraView::VK_ESCAPE); // the timer it started
        std::vector<std::vector<uint32_t>> pictures;
        for (int a = 0; a < 60; ++a) {
            const CCairoDC* picture =
                parts.Scene().imageCache.Find(camera.zoomIndex, camera.elevationIndex, a, 160, 120);
            pictures.push_back(picture ? Pixels(*picture) : std::vector<uint32_t>{});
        }
        return pictures;
    };
    const auto one = turn("1");
    const int drawnWidth = view->Display().m_nDrawnWidth, drawnHeight = view->Display().m_nDrawnHeight;
    const auto many = turn("4");
    EXPECT_EQ(camera.azimuthIndex, 17); // once round
    EXPECT_EQ(parts.Scene().imageCache.PictureCount(), 60u);
    for (int a = 0; a < 60; ++a) {
        ASSERT_FALSE(one[a].empty()) << a;
        EXPECT_GT(NonWhite(one[a]), 500u) << a;
        EXPECT_EQ(many[a], one[a]) << "angle " << a;
    }
    // Each differs from its neighbour: the angles were really stepped.
    EXPECT_NE(one[3], one[4]);
    EXPECT_GE(view->Display().m_nDrawnWidth, drawnWidth);
    EXPECT_GE(view->Display().m_nDrawnHeight, drawnHeight);

    // The picture a paint renders itself at one of the angles is the pre-rendered one.
    camera.azimuthIndex = 42;
    parts.ApplyHorizontalIndex();
    parts.ClearImageCache();
    CCairoDC screen = WhiteScreen(window);
    view->OnDraw(screen);
    EXPECT_EQ(Pixels(screen), many[42]);
    camera.azimuthIndex = 0;
    parts.ApplyHorizontalIndex();
}

TEST_F(ViewParts, TurnCountsItsAnglesOnTheCallingThreadAndKeepsHeldPictures)
{
    CThreadCount count("3");
    // Two angles are held already: they are counted at once and not rendered again.
    CCairoDC screen = WhiteScreen(window);
    view->OnDraw(screen);
    view->OnTimer(CVoxtraView::kRotationTimer);
    view->OnDraw(screen);
    view->OnTimer(CVoxtraView::kRotationTimer);
    ASSERT_EQ(parts.Scene().imageCache.PictureCount(), 2u);
    const CCamera3D& camera = parts.Scene().Camera();
    const CCairoDC* held =
        parts.Scene().imageCache.Find(camera.zoomIndex, camera.elevationIndex, 1, 160, 120);
    ASSERT_NE(held, nullptr);

    IViewParts::TurnPictures turn;
    turn.width = parts.Scene().imageWidth;
    turn.height = parts.Scene().imageHeight;
    turn.pixelWidth = 160;
    turn.pixelHeight = 120;
    turn.unitsPerPixel = GetImagePixelScale();
    turn.scale = parts.SceneColorScale(-1.0e8f);
    std::vector<std::size_t> counts;
    const std::thread::id caller = std::this_thread::get_id();
    bool elsewhere = false;
    ASSERT_TRUE(parts.RenderTurn(turn, [&](std::size_t done) {
        elsewhere = elsewhere || std::this_thread::get_id() != caller;
        counts.push_back(done);
        return true;
    }));
    EXPECT_FALSE(elsewhere);
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts.front(), 2u);
    EXPECT_EQ(counts.back(), 60u);
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
    EXPECT_EQ(parts.Scene().imageCache.PictureCount(), 60u);
    EXPECT_EQ(parts.Scene().imageCache.Find(camera.zoomIndex, camera.elevationIndex, 1, 160, 120), held);
    EXPECT_FALSE(turn.failed);
    EXPECT_GE(turn.drawnWidth, turn.width);
    EXPECT_GE(turn.drawnHeight, turn.height);
    EXPECT_EQ(parts.Scene().Camera().azimuthIndex, 2);

    // Renderers that keep state in the model as they go leave the turn to the view.
    parts.Scene().threeDMode = 1;
    EXPECT_FALSE(parts.RenderTurn(turn, {}));
    parts.Scene().threeDMode = 0;
    parts.Scene().Camera().azimuthIndex = 0;
    parts.ApplyHorizontalIndex();
}

TEST_F(ViewParts, RotationStepsTheScenesCameraAndCachesEachAngle)
{
    CCairoDC first = WhiteScreen(window);
    view->OnDraw(first);
    view->OnTimer(CVoxtraView::kRotationTimer);
    const CCamera3D& camera = parts.Scene().Camera();
    EXPECT_EQ(camera.azimuthIndex, 1);
    EXPECT_FLOAT_EQ(camera.azimuth, static_cast<float>(parts.Scene().azimuthTable[1]));
    CCairoDC second = WhiteScreen(window);
    view->OnDraw(second);
    EXPECT_EQ(parts.Scene().imageCache.PictureCount(), 2u);
    EXPECT_NE(Pixels(second), Pixels(first));
}

TEST_F(ViewParts, RenderHandsTheMapSettingsToTheScene)
{
    CMapDrawing& map = *ProgramDocument().m_pMapDrawing;
    map.iMapColorMode = 2;
    map.VHRatio = 2.5f;
    map.bShowCell = 1;
    m_model.MaximumDistance = 75.0f;
    CCairoDC screen = WhiteScreen(window);
    view->OnDraw(screen);
    const CScene3D& scene = parts.Scene();
    EXPECT_EQ(scene.colorMode, 2);
    EXPECT_FLOAT_EQ(scene.verticalExaggeration, 2.5f);
    EXPECT_FLOAT_EQ(scene.maximumDistance, 75.0f);
    EXPECT_EQ(scene.pAxisSetting, &map.axisSetting);
    EXPECT_EQ(scene.pLegendColorScale, &map.colorScale);
    ASSERT_NE(scene.pCellPainter, nullptr);
    EXPECT_EQ(scene.pCellPainter->contourLines, 1);
    EXPECT_EQ(scene.pCellPainter->cellOutline, 1);
    EXPECT_EQ(scene.pCellPainter->colorScale, &map.colorScale);
    // The box of the model renderer: half the grid per axis, the depth stretched.
    EXPECT_FLOAT_EQ(scene.hz, 10.0f * 2.5f);

    map.iMapColorMode = 1;
    map.VHRatio = 1.0f;
    map.bShowCell = 0;
    parts.ClearImageCache();
    view->Display().m_bRedraw3D = 1;
    view->OnDraw(screen);
    EXPECT_EQ(scene.pCellPainter->contourLines, 0);
    EXPECT_EQ(scene.pCellPainter->cellOutline, 0);
}

TEST_F(ViewParts, ColourScaleFollowsTheThreeDModeAndTheModel)
{
    CMapDrawing& map = *ProgramDocument().m_pMapDrawing;
    struct Case {
        int threeDMode;
        int NZ;
        int dataSets;
        int bedrockAsElevation;
        const CColorScale* expected;
    };
    const Case cases[] = {
        {0, 2, 0, 0, &map.colorScale},
        {1, 2, 0, 0, &map.colorScale},
        {0, 0, 0, 0, &map.topographyScale}, // a surface without a volume
        {3, 2, 0, 0, &map.topographyScale},
        {4, 2, 0, 0, &map.bedrockDepthScale},
        {4, 2, 0, 1, &map.bedrockElevationScale},
        {2, 2, 1, 0, &map.colorScale},
        {2, 2, 0, 0, &map.colorScale}, // no data set: the model renderer
    };
    for (const Case& c : cases) {
        parts.Scene().threeDMode = c.threeDMode;
        m_model.NZ = c.NZ;
        m_model.bShowElevationForBedrock = c.bedrockAsElevation;
        g_dataSetTable.count = c.dataSets;
        EXPECT_EQ(parts.SceneColorScale(-1.0e8f), c.expected) << c.threeDMode << " " << c.NZ;
    }
    // Neither a grid nor data sets: nothing is rendered.
    m_model.NX = 0;
    g_dataSetTable.count = 0;
    parts.Scene().threeDMode = 0;
    EXPECT_EQ(parts.SceneColorScale(-1.0e8f), nullptr);
    m_model.NX = 4;
    m_model.NZ = 2;
    m_model.bShowElevationForBedrock = 0;
}

TEST_F(ViewParts, PlanIsDrawnThroughTheMapDrawingAndFillsTheDrawnAxes)
{
    view->Display().m_b3D = 0;
    CMapDrawing& map = *ProgramDocument().m_pMapDrawing;
    map.Scale = 1000.0f; // 10 units a metre: the 40 m grid is 400 units wide
    map.originX = 20;    // the frame's corner inside the small window
    map.originY = 40;
    map.axisSetting.axis[0].tickCount = map.axisSetting.axis[1].tickCount = 0;
    CMapDrawer(map).SetDefaultAxisRanges(m_model);
    CCairoDC screen = WhiteScreen(window);
    view->OnDraw(screen);
    EXPECT_GT(NonWhite(Pixels(screen)), 500u);
    EXPECT_GT(view->Display().m_nDrawnWidth, 0);
    const CDrawnAxes::Axis& x = view->Display().m_pDrawnAxes->axes[0];
    EXPECT_GT(x.ticks, 0);
    EXPECT_GT(x.maximum, x.minimum);
    // Nothing of the 3D display was used.
    EXPECT_EQ(parts.Scene().imageCache.PictureCount(), 0u);
    map.Scale = CMapDrawing::kDefaultScale;
    map.originX = 200;
    map.originY = 300;
}

// The clipboard picture is the display image's picture: the captions below the X axis and the
// label at the lower-right corner, which lie past the drawn extent, are in both.
TEST_F(ViewParts, ClipboardPictureHoldsWhatTheDisplayImageHolds)
{
    view->Display().m_b3D = 0;
    CMapDrawing& map = *ProgramDocument().m_pMapDrawing;
    map.bShowText = 1;
    CMapDrawer(map).SetDefaultAxisRanges(m_model);
    CCairoDC screen = WhiteScreen(window);
    view->OnDraw(screen);
    CWorkingFolder folder;
    ASSERT_TRUE(SaveDisplayImage(*view, folder.File("display.png")));
    std::string clipboard;
    SetClipboardPictureSink([&](const std::string& png, const std::string&) {
        clipboard = png;
        return true;
    });
    CommandContext context{ProgramDocument(), *view};
    const CommandEntry* copy = FindCommand(ID_COPY_TO_CLIPBOARD);
    ASSERT_NE(copy, nullptr);
    copy->run(context);
    SetClipboardPictureSink({});
    ASSERT_FALSE(clipboard.empty());
    {
        std::ofstream out(folder.File("clipboard.png"), std::ios::binary);
        out << clipboard;
    }
    const CCairoDC display = ReadPng(folder.File("display.png"));
    const CCairoDC copied = ReadPng(folder.File("clipboard.png"), kWhite);
    ASSERT_EQ(copied.DeviceWidth(), display.DeviceWidth());
    ASSERT_EQ(copied.DeviceHeight(), display.DeviceHeight());
    // Text drawn on the clear clipboard picture and on the white image blends a shade apart.
    auto near = [](uint32_t a, uint32_t b) {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > 8)
                return false;
        return true;
    };
    size_t inked = 0, differing = 0;
    for (int y = 0; y < display.DeviceHeight(); ++y)
        for (int x = 0; x < display.DeviceWidth(); ++x) {
            inked += display.Pixel(x, y) != kWhite;
            differing += !near(display.Pixel(x, y), copied.Pixel(x, y));
        }
    EXPECT_GT(inked, 500u);
    EXPECT_EQ(differing, 0u);
    map.bShowText = 0;
}

TEST_F(ViewParts, WithoutAGridNothingIsRendered)
{
    m_model.NX = m_model.NY = 0;
    CCairoDC screen = WhiteScreen(window);
    view->OnDraw(screen);
    // The camera text is part of every render, so a blank picture means none ran.
    EXPECT_EQ(NonWhite(Pixels(screen)), 0u);
    m_model.NX = 4;
    m_model.NY = 3;
}

} // namespace

TEST(ViewPartsSeams, TheCommandsReachTheSceneWhileThePartsLive)
{
    {
        CViewParts parts(ProgramDocument());
        EXPECT_EQ(CommandScene(), &parts.Scene());
    }
    EXPECT_EQ(CommandScene(), nullptr);
}

TEST_F(ViewParts, UpAndDownKeysStepTheThreeDZoomThroughTheZoomCommands)
{
    CVoxtraView* before = TheView();
    SetTheView(view.get());
    CCamera3D& camera = ProgramDocument().Camera();
    camera.zoomIndex = 5;
    parts.ZoomIn();
    EXPECT_EQ(camera.zoomIndex, 6);
    EXPECT_FLOAT_EQ(camera.zoom, static_cast<float>(parts.Scene().zoomTable[6]));
    parts.ZoomOut();
    parts.ZoomOut();
    EXPECT_EQ(camera.zoomIndex, 4);
    SetTheView(before);
}

// A hand-over in random geometry with no sibling program: the first paint builds the topography
// through the command's own builder, which opens the area dialog.
TEST_F(ViewParts, FirstPaintAfterARandomHandOverBuildsTheTopography)
{
    CWorkingFolder folder;
    const std::string savedFolder = g_currentFolder;
    g_currentFolder = folder.File("");
    SetAppRegistryString("LOG_FILE_NAME", "");
    COrvandelData3D& data = *g_dataSetTable.DataSet(0);
    data.sharedBlock.Close();
    data.mapped = 0;
    data.geoReference.reset();
    data.dimension = 2;
    CVoxtraView fresh(ProgramDocument());
    fresh.SetParts(&parts);
    fresh.m_handOverBlockName = "/OrvandelData-viewparts-" + std::to_string(::getpid()); // none there
    std::vector<std::string> dialogs;
    ui.AnswerDialogNext([&](CDialogRecord& record) {
        dialogs.push_back(record.Caption());
        return IDCANCEL;
    });
    g_geometryMode = 2;
    CRecordingDC dc;
    fresh.OnDraw(dc);
    EXPECT_EQ(dialogs, std::vector<std::string>{"Min. and max. area"});
    EXPECT_EQ(g_geometryMode, 0);
    data.sharedBlock.Close();
    data.mapped = 0;
    g_currentFolder = savedFolder;
}
