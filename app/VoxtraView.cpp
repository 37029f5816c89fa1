/*
 * Paints the view, either as a 2D map or as a cached 3D picture, and turns keys, mouse clicks and
 * timer ticks into changes of the shared state. Drawing goes through m_parts and window calls
 * through m_window, both of which fall back to do-nothing objects. OnDraw runs the one-time import
 * of handed-over data, then DrawModel picks the 2D mode or Draw3D. Rotation first fills the
 * picture cache for each angle, then lets the timer step the camera's azimuth index and ask for a
 * repaint. The document's load counter and m_bRedraw3D decide when cached pictures must go.
 */
#include "app/VoxtraView.h"

#include "app/CommandWork.h"
#include "app/RecentFiles.h"
#include "app/StartUp.h"
#include "app/TheGridModel.h"
#include "app/VoxtraDoc.h"
#include "app/dialogs/DlgProgress.h"
#include "app/drawing/TextScale.h"
#include "foundation/contracts/BedrockParameters.h"
#include "foundation/contracts/MapDrawing.h"
#include "foundation/helpers/Globals.h"
#include "foundation/helpers/Settings.h"
#include "geo/georef/GeoReference.h"
#include "interchange/geofile/StrovikData.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "model/section/OrvandelData3D.h"
#include "model/traveltime/TraveltimeData.h"
#include "platform/Format.h"
#include "platform/ProcessLauncher.h"
#include "platform/UserInteraction.h"
#include "platform/WriteTarget.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>

namespace
{

// Logical units per device pixel, handed out by GetImagePixelScale. Logical sizes are divided by
// it to get pixels: 1795 units wide is 1000 pixels.
constexpr float kPixelScale = 1.795f;
// The window colour of the pictures drawn off the screen.
constexpr COLORREF kWindowColour = RGB(255, 255, 255);

// Takes the place of a window until SetWindow is given one, so m_window is never null and the view
// calls it without checks. Its client size of 0 by 0 is why the picture sizes below are held to at
// least one pixel.
class CNoWindow : public IViewWindow
{
public:
    int ClientWidth() const override { return 0; }
    int ClientHeight() const override { return 0; }
    void Invalidate() override {}
    int SetTimer(int id, int) override { return id; }
    void KillTimer(int) override {}
    void SetStatusPane(int, const std::string&) override {}
    CRect FrameRect() const override { return {}; }
};

CNoWindow g_noWindow;
IViewParts g_noParts;

CVoxtraView* g_theView = nullptr;

// The hand-over block as the sibling program left it, an all-zero one when there is none, or
// nothing (the block exists but cannot be used).
enum class BlockState { Mapped, Absent, Unusable };

// Finds out where the first import gets its bytes from. A mapping the data set already holds is
// used again before a new one is tried.
BlockState MapHandOverBlock(COrvandelData3D& data, const std::string& name)
{
    if (data.mapped == 1 && data.sharedBlock.IsOpen())
        return BlockState::Mapped;
    if (data.MapSharedMemory(name))
        return BlockState::Mapped;
    // POSIX shared memory lives under /dev/shm on Linux.
    std::error_code error;
    // substr(1) drops the leading slash: joining an absolute name to a path replaces the path, so
    // "/dev/shm" would be lost. The name must not be empty, as substr(1) throws then.
    const bool exists = std::filesystem::exists(std::filesystem::path("/dev/shm") / name.substr(1), error);
    // A failed look-up counts as Unusable, so that a block that may exist is not silently treated
    // as an empty one.
    return exists || error ? BlockState::Unusable : BlockState::Absent;
}

} // namespace

// The IViewParts bodies here serve a view without parts: they draw nothing and report nothing
// found, and the callers take that as an ordinary result.
void IViewParts::DrawMap(CQuellionDC&, int, int, float, CDrawnAxes&, int&, int&) {}

const CColorScale* IViewParts::SceneColorScale(float)
{
    // With a null scale Draw3D leaves the colour bar out.
    return nullptr;
}

void IViewParts::Render3D(CQuellionDC&, bool, int, int, const CColorScale*, float, int&, int&) {}

int IViewParts::DrawColorLegend(CQuellionDC&, int, int, int, const CColorScale&)
{
    return 0;
}

bool IViewParts::ScreenToModel(CPoint, float&, float&)
{
    // False makes ModelPointAt fail, so mouse moves show no position and clicks add no waypoint.
    return false;
}

int IViewParts::LocalXYToLatLong(double x, double y, int unitFlag, double& latitude, double& longitude)
{
    // Unlike the other defaults this one does real work, since the conversion needs only the
    // data-set table. OnMouseMove shows the result only when it is 1.
    return g_dataSetTable.LocalXYToLatLong(x, y, unitFlag, latitude, longitude);
}

CVoxtraView::CVoxtraView(CVoxtraDoc& document)
    : m_handOverBlockName(kOrvandelBlockName), m_document(document), m_window(&g_noWindow),
      m_parts(&g_noParts)
{
    // The data sets are made as they are first asked for; the grid model lives until the end.
    g_dataSetTable.count = 0;
    // Must come before LoadSettings below, which works on the grid model.
    g_dataSetTable.EnsureGridModel();
    GetProfileFloat("DEFAULT_VALUE", m_display.m_fNullValue);
    TheGridModel().LoadSettings();
    m_display.m_pDrawnAxes = std::make_unique<CDrawnAxes>();
    m_display.m_pSliceData = std::make_unique<CStrovikData>();
    m_display.m_pSliceData->Allocate(7000, 501, 10);
    // Set after Allocate, so the slice data starts with its storage reserved but holding no
    // section.
    m_display.m_pSliceData->m_sectionCount = 0;
    m_display.m_pSliceData->m_defaultValueMinimum = -1.0e8f;
    // Starting from the document's present count keeps loads made before the view existed from
    // being taken for a change at the first paint.
    m_drawnLoadCount = m_document.LoadCount();
}

CVoxtraView::~CVoxtraView()
{
    // Another view may have been registered since; its pointer must survive this one's end.
    if (g_theView == this)
        g_theView = nullptr;
}

CVoxtraView* TheView()
{
    return g_theView;
}

void SetTheView(CVoxtraView* view)
{
    g_theView = view;
}

void CVoxtraView::SetWindow(IViewWindow* window)
{
    m_window = window ? window : &g_noWindow;
}

void CVoxtraView::SetParts(IViewParts* parts)
{
    m_parts = parts ? parts : &g_noParts;
}

void CVoxtraView::OnDraw(CQuellionDC& dc)
{
    // The drawing steps mostly raise these with std::max, so without the reset a smaller picture
    // would keep the extent of a larger one drawn before.
    m_display.m_nDrawnWidth = m_display.m_nDrawnHeight = 0;
    if (!m_bFirstPaintDone)
        RunCommandWork([this] { RunFirstPaintImport(); });
    DrawModel(dc, 0);
}

// Fills data set 0 from the hand-over block, once in the life of the view and only when
// g_geometryMode is 2 or 3. It then adds the log file, scales the values and, as the geographic
// reference allows, has the topography and colour scale made.
void CVoxtraView::RunFirstPaintImport()
{
    if (m_bFirstPaintDone)
        return;
    // Set before the work: the import shows messages, and a paint arriving while one is up must
    // not start a second import.
    m_bFirstPaintDone = 1;
    if (g_geometryMode != 2 && g_geometryMode != 3)
        return;
    COrvandelData3D& data = *g_dataSetTable.DataSet(0);
    data.AllocateAll(2000, 2000, 100);

    bool readable = false;
    switch (MapHandOverBlock(data, m_handOverBlockName)) {
    case BlockState::Mapped:
        // Only kRefused counts as a failure; any other result of the import is accepted as
        // readable.
        readable = data.ImportSharedMemory(g_currentFolder) != COrvandelData::kRefused;
        break;
    case BlockState::Absent: {
        // No sibling program: an empty block reads as the one it would have made, and none is
        // left behind.
        std::unique_ptr<unsigned char, decltype(&std::free)> zeros(
            static_cast<unsigned char*>(std::calloc(kOrvandelBlockSize, 1)), &std::free);
        readable = zeros && data.ImportSharedBlock(zeros.get(), kOrvandelBlockSize, g_currentFolder) !=
                                COrvandelData::kRefused;
        break;
    }
    case BlockState::Unusable:
        break;
    }
    if (!readable)
        UI().Message("Shared memory error");

    std::string logFile;
    GetAppRegistryString("LOG_FILE_NAME", logFile);
    // Runs before the count is settled below, so the table's count may already be above 0 there
    // and is then kept.
    if (!logFile.empty())
        m_parts->ImportLogDataFile(logFile);

    // Data set 0 is the one filled: it counts once, whatever was loaded before.
    if (g_dataSetTable.count == 0)
        g_dataSetTable.count = 1;
    data.ScaleValues(1000.0f);
    UI().Message(Sprintf("# of models = %d # of layers = %d Dimension = %d", data.LineCount(),
                         data.layerCount, data.dimension));

    bool colourScale = false;
    const CGeoReference* geo = data.geoReference.get();
    if (geo && geo->kind == CGeoReference::CornersAndGrid) {
        UI().Message(Sprintf("Number of grids : X = %d Y = %d", geo->NX, geo->NY));
        if (geo->NX >= 1 && geo->NY >= 1) {
            // With a corner-and-grid reference the topography is left out for data that are not
            // three-dimensional, while the colour scale is loaded for any grid of at least 1 by 1.
            if (data.dimension == 3)
                m_parts->CreateTopography();
            colourScale = true;
        }
    } else if ((geo && geo->kind == CGeoReference::CornersOnly) || (!geo && g_geometryMode == 2)) {
        // Reached with corners only, or in mode 2 without any reference. Data of dimension 2 are
        // raised to 3 before the topography is built; data of dimension 1 get the colour scale
        // alone.
        if (data.dimension > 1) {
            data.dimension = 3;
            m_parts->CreateTopography();
        }
        colourScale = true;
    }
    if (colourScale)
        m_parts->LoadStandardColorScale(TheGridModel().iUnit);
    // Ends the hand-over mode, so later code that tests g_geometryMode no longer sees 2 or 3.
    g_geometryMode = 0;
}

// Chooses between the 3D scene and a 2D map, for the screen and for exports alike. The section
// count caption is drawn first, and the map settings are saved at the end even when there was
// nothing to draw.
void CVoxtraView::DrawModel(CQuellionDC& dc, int forExport)
{
    const CTextScale textScale;
    CMapDrawing& map = *m_document.m_pMapDrawing;
    if (map.bShowText == 1) {
        const CFont previous = dc.SelectObject(textScale.LabelFont(35));
        dc.TextOut(800, -10, Sprintf("Number of section = %d", g_dataSetTable.count));
        // The old font goes back before textScale, from which the label font was taken, leaves
        // scope.
        dc.SelectObject(previous);
    }
    if (m_display.m_b3D == 1) {
        Draw3D(dc, forExport);
    } else {
        const CGridModel& model = TheGridModel();
        int mode = 0;
        float nullValue = -1.0e8f;
        bool draw = true;
        // The grid decides the 2D mode. 50 x 40 x 20 uses the document's mode and the user's null
        // value; 50 x 40 x 0 is shown as surface elevation; with no grid but three data sets the
        // survey geometry is drawn; with neither, nothing. The last three keep -1.0e8 as null
        // value.
        if (model.NX >= 1 && model.NY >= 1 && model.NZ >= 1) {
            mode = m_document.m_iMode2D;
            nullValue = m_display.m_fNullValue;
        } else if (model.NX >= 1 && model.NY >= 1 && model.NZ == 0) {
            mode = SurfaceElevationMap;
        } else if (g_dataSetTable.count >= 1) {
            mode = SurveyGeometryMap;
        } else {
            draw = false;
        }
        if (draw) {
            m_parts->DrawMap(dc, mode, m_display.m_nSlice, nullValue, *m_display.m_pDrawnAxes,
                             m_display.m_nDrawnWidth, m_display.m_nDrawnHeight);
            // A picture sized from the drawn width (250 units wider) must hold the caption too.
            if (map.bShowText == 1)
                m_display.m_nDrawnWidth = std::max(
                    m_display.m_nDrawnWidth,
                    800 - 250 +
                        textScale.LabelWidth(35, Sprintf("Number of section = %d", g_dataSetTable.count)));
        }
    }
    m_parts->SaveMapSettings();
}

// Called before the cache is used, by Draw3D and by PrerenderRotation. A negative stored width
// does not count as a resize, so it alone causes no clearing.
void CVoxtraView::DropStalePictures(int clientWidth, int clientHeight)
{
    // Pictures made for another window size, or before the model changed, are no longer valid.
    const bool resized = m_cachedClientWidth >= 0 &&
                         (clientWidth != m_cachedClientWidth || clientHeight != m_cachedClientHeight);
    if (resized || m_document.LoadCount() != m_drawnLoadCount) {
        m_parts->ClearImageCache();
        m_display.m_bRedraw3D = 1;
    }
    m_drawnLoadCount = m_document.LoadCount();
    m_cachedClientWidth = clientWidth;
    m_cachedClientHeight = clientHeight;
}

// Shows the scene from the cache when it can, else renders it, then lays the colour bar over it.
// The drawn width and height collect how far the picture reaches, which may be beyond the window.
void CVoxtraView::Draw3D(CQuellionDC& dc, int forExport)
{
    const int clientWidth = m_window->ClientWidth(), clientHeight = m_window->ClientHeight();
    CRect client{0, 0, clientWidth, clientHeight};
    dc.DPtoLP(client);
    const int width = client.right - client.left;
    // Top minus bottom, because logical y falls going down the window: the client area runs from 0
    // to a negative bottom. The fills and copies below use negative heights for the same reason.
    const int height = client.top - client.bottom;
    // Returns before the cast and before DropStalePictures, so a context without a device leaves
    // the cache and the remembered load count as they were.
    if (!HasDevice(dc))
        return;
    const CCairoDC& target = static_cast<const CCairoDC&>(dc);

    DropStalePictures(clientWidth, clientHeight);

    const CColorScale* scale = m_parts->SceneColorScale(m_display.m_fNullValue);
    // The picture in device pixels of the target (the logical size over the pixel scale).
    const double unitsPerPixel = target.UnitsPerPixel();
    int pixelsX = std::max(1, static_cast<int>(std::lround(std::abs(width) / unitsPerPixel)));
    int pixelsY = std::max(1, static_cast<int>(std::lround(std::abs(height) / unitsPerPixel)));
    // An export is the whole picture, not the part the window shows: the same scene around the
    // same centre on the export's whole image. Such a picture never takes the window's slot.
    const bool wholeTarget =
        forExport != 0 && (target.DeviceWidth() > pixelsX || target.DeviceHeight() > pixelsY);
    // Each side takes the larger value. With a window picture of 1000 x 600 pixels and an export
    // of 1600 x 500, the picture is 1600 x 600; as that is not the export's exact size, it is
    // rendered apart and copied.
    if (wholeTarget) {
        pixelsX = std::max(pixelsX, target.DeviceWidth());
        pixelsY = std::max(pixelsY, target.DeviceHeight());
    }
    const int pictureWidth = wholeTarget ? static_cast<int>(std::lround(pixelsX * unitsPerPixel)) : width;
    const int pictureHeight = wholeTarget ? static_cast<int>(std::lround(pixelsY * unitsPerPixel)) : height;
    const CCairoDC* cached =
        m_display.m_bRedraw3D == 0
            ? m_parts->CachedImage(pixelsX, pixelsY, m_display.m_nDrawnWidth, m_display.m_nDrawnHeight)
            : nullptr;
    // An export image that is exactly the whole picture is rendered onto straight away: a second
    // image of its size would cost its page faults, a fill and a copy for the same pixels.
    const bool direct = wholeTarget && target.DeviceWidth() == pixelsX && target.DeviceHeight() == pixelsY &&
                        target.IsImage();
    // Stays empty when a cached picture is used or the scene is rendered directly; neither case
    // reaches StoreImage below.
    CCairoDC rendered;
    int renderedWidth = 0, renderedHeight = 0;
    if (!cached) {
        if (!direct)
            rendered = CCairoDC::Image(pixelsX, pixelsY, unitsPerPixel);
        CQuellionDC& canvas = direct ? dc : rendered;
        const CBrush window{BS_SOLID, kWindowColour};
        canvas.FillRect(CRect{0, 0, std::abs(pictureWidth), -std::abs(pictureHeight)}, &window);
        try {
            // Gets the window's size even for a whole export, so the scene keeps its scale and
            // centre while the canvas is larger.
            m_parts->Render3D(canvas, forExport != 0, std::abs(width), std::abs(height), scale,
                              m_display.m_fNullValue, m_display.m_nDrawnWidth, m_display.m_nDrawnHeight);
        } catch (const std::exception&) {
            UI().Message("Error in DrawGridModel");
        }
        const IViewParts::Extent extent = m_parts->SceneExtent();
        m_display.m_nDrawnWidth = std::max(m_display.m_nDrawnWidth, extent.drawingWidth);
        m_display.m_nDrawnHeight = std::max(m_display.m_nDrawnHeight, extent.drawingHeight);
        // Taken before the colour bar widens the extent, because the stored picture does not
        // contain the bar.
        renderedWidth = m_display.m_nDrawnWidth;
        renderedHeight = m_display.m_nDrawnHeight;
    } else {
        // A copied picture covers at least the window; its render's extent came with it.
        m_display.m_nDrawnWidth = std::max(m_display.m_nDrawnWidth, std::abs(width));
        m_display.m_nDrawnHeight = std::max(m_display.m_nDrawnHeight, std::abs(height));
    }
    // The copy is skipped only when the scene was rendered straight onto the target; a cached
    // picture has to be copied even there.
    if (!direct || cached) {
        const CCairoDC& picture = cached ? *cached : rendered;
        dc.StretchBlt(0, 0, pictureWidth, -pictureHeight, &picture, 0, 0, pictureWidth, -pictureHeight,
                      SRCCOPY);
    }

    // The colour bar goes on the target, after the copy, so it is never part of a cached picture.
    if (m_document.m_iMode2D != SurveyGeometryMap && scale && m_document.m_pMapDrawing->bShowScale == 1) {
        const IViewParts::Extent extent = m_parts->SceneExtent();
        const int right = m_parts->DrawColorLegend(dc, m_document.m_iMode2D, extent.maxX,
                                                   static_cast<int>(0.7 * extent.maxAbsY), *scale);
        m_display.m_nDrawnWidth = std::max(m_display.m_nDrawnWidth, right);
        m_display.m_nDrawnHeight = std::max(m_display.m_nDrawnHeight, 0);
    }
    if (!cached && !wholeTarget) {
        // The picture is moved into the cache, so rendered must not be used after this. Clearing
        // the redraw flag lets the next paint look in the cache again.
        m_parts->StoreImage(std::move(rendered), renderedWidth, renderedHeight);
        m_display.m_bRedraw3D = 0;
    }
}

// True for the modes in which a screen point is taken as a model x and y; the two vertical
// sections and the survey geometry are left out.
bool CVoxtraView::PlanMode() const
{
    const int mode = m_document.m_iMode2D;
    return mode != XZSection && mode != YZSection && mode != SurveyGeometryMap;
}

bool CVoxtraView::ModelPointAt(CPoint point, float& x, float& y)
{
    // The screen's mapping, as the paint's drawing context has it.
    CCairoDC mapping(nullptr, GetImagePixelScale(), 0, 0);
    // A single point is passed as a rectangle without size, since DPtoLP is used here on a
    // rectangle; its left and top then hold the logical point.
    CRect logical{point.x, point.y, point.x, point.y};
    mapping.DPtoLP(logical);
    return m_parts->ScreenToModel(CPoint{logical.left, logical.top}, x, y);
}

// Both flags are cleared together: PrerenderRotation starts the timer only while
// m_bRotationTimerSet is 0, so a 1 left behind would keep the next turn from moving.
void CVoxtraView::StopRotation()
{
    m_window->KillTimer(kRotationTimer);
    m_bRotationTimerSet = 0;
    m_bRotating = 0;
}

void CVoxtraView::OnKeyDown(int key)
{
    switch (key) {
    case VK_SHIFT:
        m_bShiftDown = 1;
        break;
    case VK_ESCAPE:
        if (m_bRotating == 1)
            StopRotation();
        // Escape throws away the waypoints only while they are being picked. Once picking is over,
        // a further Escape leaves the finished list alone.
        if (m_display.m_bPickingWaypoints == 1)
            TheGridModel().waypointCount = 0;
        m_display.m_bPickingWaypoints = 0;
        m_window->Invalidate();
        break;
    case VK_UP:
        if (!m_bShiftDown)
            m_parts->ZoomIn();
        break;
    case VK_DOWN:
        if (!m_bShiftDown)
            m_parts->ZoomOut();
        break;
    default:
        break;
    }
}

void CVoxtraView::OnKeyUp(int key)
{
    if (key == VK_SHIFT)
        m_bShiftDown = 0;
}

void CVoxtraView::OnMouseMove(CPoint point)
{
    float x = 0.0f, y = 0.0f;
    // On failure the panes keep the last position shown, and likewise the latitude and longitude
    // when the conversion below does not return 1.
    if (!PlanMode() || !ModelPointAt(point, x, y))
        return;
    m_window->SetStatusPane(1, Sprintf("%.1f", x));
    m_window->SetStatusPane(2, Sprintf("%.1f", y));
    double latitude = -1000.0, longitude = -1000.0;
    if (m_parts->LocalXYToLatLong(x, y, TheGridModel().iUnit, latitude, longitude) == 1) {
        m_window->SetStatusPane(3, Sprintf("%.6f", latitude));
        m_window->SetStatusPane(4, Sprintf("%.6f", longitude));
    }
}

void CVoxtraView::OnLButtonDown(CPoint point)
{
    float x = 0.0f, y = 0.0f;
    if (m_display.m_bPickingWaypoints != 1 || !PlanMode() || !ModelPointAt(point, x, y))
        return;
    CGridModel& model = TheGridModel();
    // The lists are full: the click adds nothing.
    if (model.waypointCount < 0 || model.waypointCount >= CGridModel::kMaxWaypoints)
        return;
    // Both coordinates are stored at the old count, which is raised afterwards, so the count
    // covers only complete pairs.
    model.waypointX[static_cast<size_t>(model.waypointCount)] = x;
    model.waypointY[static_cast<size_t>(model.waypointCount)] = y;
    ++model.waypointCount;
    m_window->Invalidate();
}

void CVoxtraView::StepHorizontalIndex(int step)
{
    const int n = m_parts->HorizontalAngleCount();
    if (n <= 0)
        return;
    CCamera3D& camera = m_document.Camera();
    // The second n keeps the result from 0 to n - 1, since % keeps the sign in C++. With n = 72,
    // index 0 and step -1 give -1, then 71; index 71 and step 1 give 72, then 0.
    camera.azimuthIndex = ((camera.azimuthIndex + step) % n + n) % n;
    m_parts->ApplyHorizontalIndex();
}

void CVoxtraView::OnTimer(int id)
{
    if (id != kRotationTimer)
        return;
    // The next paint copies the cached picture of the new angle.
    StepHorizontalIndex(m_display.m_bRotateForward == 1 ? 1 : -1);
    m_window->Invalidate();
}

void CVoxtraView::OnRotation()
{
    if (m_bRotating == 1) {
        StopRotation();
        return;
    }
    PrerenderRotation();
    m_bRotating = 1;
}

bool CVoxtraView::OnUpdateRotationEnable() const
{
    const CGridModel& model = *g_dataSetTable.pGridModel;
    return model.NX > 0 && model.NY > 0 && model.NZ > 0;
}

void CVoxtraView::OnFlipRotation()
{
    m_display.m_bRotateForward = m_display.m_bRotateForward != 1 ? 1 : 0;
}

// Makes the pictures of a full turn ahead of time, then starts the timer. RenderTurn is tried
// first; if it returns false, each angle is drawn through Draw3D, which puts its picture in the
// cache.
void CVoxtraView::PrerenderRotation()
{
    CDlgProgress progress;
    progress.m_text = "Preparing 3D images";
    progress.Create();
    const int n = m_parts->HorizontalAngleCount();
    progress.SetRange(0, n);
    progress.SetStep(1);

    // The pictures a paint of the window shows, one per angle of the turn.
    const int clientWidth = m_window->ClientWidth(), clientHeight = m_window->ClientHeight();
    const float scale = GetImagePixelScale();
    CCairoDC mapping(nullptr, scale, 0, 0);
    CRect client{0, 0, clientWidth, clientHeight};
    mapping.DPtoLP(client);
    const int width = std::abs(client.right - client.left), height = std::abs(client.top - client.bottom);
    DropStalePictures(clientWidth, clientHeight);
    // Needed before the loop below: its first Draw3D clears the redraw flag, after which the other
    // angles would be taken from any old pictures still cached.
    if (m_display.m_bRedraw3D == 1)
        m_parts->ClearImageCache();

    IViewParts::TurnPictures turn;
    turn.width = width;
    turn.height = height;
    turn.pixelWidth = std::max(1, static_cast<int>(std::lround(width / scale)));
    turn.pixelHeight = std::max(1, static_cast<int>(std::lround(height / scale)));
    turn.unitsPerPixel = scale;
    turn.scale = m_parts->SceneColorScale(m_display.m_fNullValue);
    turn.nullValue = m_display.m_fNullValue;
    turn.drawnWidth = m_display.m_nDrawnWidth;
    turn.drawnHeight = m_display.m_nDrawnHeight;
    std::size_t stepped = 0;
    const bool turned = m_parts->RenderTurn(turn, [&progress, &stepped](std::size_t done) {
        // The callback gets a running total, which may jump: from 3 to 6 the bar makes three
        // steps.
        for (; stepped < done; ++stepped)
            progress.StepIt();
        return true;
    });
    if (turned) {
        m_display.m_bRedraw3D = 0;
        // The extent goes into the turn and is taken back only when RenderTurn succeeded;
        // otherwise Draw3D keeps it up to date.
        m_display.m_nDrawnWidth = turn.drawnWidth;
        m_display.m_nDrawnHeight = turn.drawnHeight;
        if (turn.failed)
            UI().Message("Error in DrawGridModel");
    } else {
        for (int i = 0; i < n; ++i) {
            // After n steps the index is back where it began, so the view does not change its
            // angle. The picture drawn onto is dropped each time; what counts is the copy Draw3D
            // stores.
            StepHorizontalIndex(1);
            CCairoDC picture = CCairoDC::Image(turn.pixelWidth, turn.pixelHeight, scale);
            Draw3D(picture, 0);
            progress.StepIt();
        }
    }
    progress.DestroyWindow();
    if (m_bRotationTimerSet == 0) {
        m_bRotationTimerSet = 1;
        m_nRotationTimer = m_window->SetTimer(kRotationTimer, 100);
        m_bRotating = 1;
    }
}

void CVoxtraView::OnDestroy()
{
    const CRect frame = m_window->FrameRect();
    // The frame's edges become a position and a size: left 100, top 50, right 900, bottom 650 are
    // saved as 100, 50, 800, 600.
    SaveShutDownProfile(WindowRect{frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top},
                        g_currentFolder);
    if (m_document.m_pBedrock)
        SaveBedrockParameters(*m_document.m_pBedrock);
}

// True means the caller may go on to the writer, which is also the answer, without a question,
// when nothing exists at the target.
bool ConfirmOverwrite(const std::string& path)
{
    // Without opening it: a FIFO in the way must not hold the window. What the writers refuse is
    // never offered to be overwritten: the writer refuses it at once and says why.
    std::string target, why;
    bool exists = false;
    if (ResolveWriteTarget(path, target, exists, why) != WriteTargetResult::Ok || !exists)
        return true;
    return UI().AskOkCancel("Are you sure you want to overwrite ?");
}

float GetImagePixelScale()
{
    return kPixelScale;
}

bool CVoxtraView::HandOverToStrovik(const StrovikFillStep& fill)
{
    if (!m_document.m_pSharedBlock)
        m_document.m_pSharedBlock = std::make_unique<CSharedBlock>();
    // Used when no launcher was set. It is a local declared before link, so it outlives the
    // hand-over that may use it.
    CSpawnLauncher spawn;
    CStrovikHandOver link{g_currentFolder,
                          m_document.m_strStrovikPath,
                          m_document.m_pSharedBlock->memory,
                          m_document.m_nDocumentValue.value,
                          m_pLauncher != nullptr ? *m_pLauncher : spawn,
                          [this] { return m_document.LocateStrovikProgram() ? 1 : 0; },
                          m_document.m_pSharedBlock->name};
    // The leading :: is needed: inside the class the plain name would find this method instead of
    // the free function.
    return ::HandOverToStrovik(link, fill);
}
