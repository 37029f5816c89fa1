/*
 * Carries the view's requests to the map drawer, the 3D scene and the free command functions,
 * adding the grid model and the document's state on the way. A 3D picture takes a fixed path:
 * SceneColorScale chooses and remembers a scale, PrepareScene copies the settings into the scene,
 * and RenderScene draws with the renderer that ChooseRenderer names. RenderTurn does the same for
 * a whole turn of angles on several workers and puts the pictures in the scene's image cache,
 * which CachedImage and StoreImage also use. The constructor registers the scene and two callbacks
 * outside the object, and the destructor withdraws them.
 */
#include "app/ViewParts.h"

#include "app/commands/BoreholeLogCommands.h"
#include "app/commands/ModelEditingCommands.h"
#include "app/commands/NavigationCommands.h"
#include "app/commands/PictureExportCommands.h"
#include "app/commands/TopographyCommands.h"
#include "app/drawing/MapDrawer.h"
#include "foundation/contracts/MapDrawing.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "model/traveltime/TraveltimeData.h"
#include "platform/UserInteraction.h"
#include "platform/WorkerPool.h"

#include <algorithm>

// The callbacks registered here capture `this` and read the document when they are called, not
// now, so they follow later changes of mode, slice and model. The document has to outlive this
// object, which keeps a reference to it.
CViewParts::CViewParts(CVoxtraDoc& document) : m_document(document)
{
    SetCommandScene(&m_scene);
    SetSceneModeSwitch([this](int mode) { m_scene.threeDMode = mode; });
    CKmlPlanPicture plan;
    plan.drawnSize = [this](int& width, int& height) {
        width = m_document.m_pMapDrawing->drawnWidth;
        height = m_document.m_pMapDrawing->drawnHeight;
    };
    // The overlay is the current plan drawn for export: at the origin, no texts, no frame.
    plan.draw = [this](CQuellionDC& dc) -> std::string {
        CGridModel* model = g_dataSetTable.pGridModel;
        const CVoxtraView* view = TheView();
        if (!model || !view)
            return {};
        // The sizes go into locals and the axes argument is null, so an export does not write to
        // the view's drawn extent or axis ranges.
        int width = 0, height = 0;
        return CMapDrawer(*m_document.m_pMapDrawing)
            .DrawMap(dc, *model, g_traveltimeData, m_document.m_iMode2D, view->Display().m_nSlice,
                     view->Display().m_fNullValue, nullptr, width, height, 1, g_dataSetTable.DataSet(0),
                     model->lengthUnit);
    };
    SetKmlPlanPicture(std::move(plan));
}

CViewParts::~CViewParts()
{
    // Both callbacks hold `this`, so they are replaced by empty ones before the object goes.
    SetKmlPlanPicture({});
    SetSceneModeSwitch({});
    // The scene pointer is cleared only while it is still this object's, which leaves a scene
    // registered by another object in place.
    if (CommandScene() == &m_scene)
        SetCommandScene(nullptr);
}

// The member's name hides the free function of the same name, hence the `::` on the call. Without
// a view there is nothing to zoom and the call does nothing.
void CViewParts::ZoomIn()
{
    if (CVoxtraView* view = TheView()) {
        CommandContext context{m_document, *view};
        ::ZoomIn(context);
    }
}

void CViewParts::ZoomOut()
{
    if (CVoxtraView* view = TheView()) {
        CommandContext context{m_document, *view};
        ::ZoomOut(context);
    }
}

// Draws the 2D map on the screen and hands the axis ranges back through `axes`. Without a model it
// returns at once, leaving the axes and the drawn sizes as they are.
void CViewParts::DrawMap(CQuellionDC& dc, int mode, int slice, float nullValue, CDrawnAxes& axes,
                         int& drawnWidth, int& drawnHeight)
{
    CGridModel* model = g_dataSetTable.pGridModel;
    if (!model)
        return;
    // A drawing that draws no frame leaves the view's axes as they were.
    CDrawnAxes::Axis& a = axes.axes[0];
    CDrawnAxes::Axis& b = axes.axes[1];
    // The ranges are copied in because they are copied back whether or not a frame was drawn;
    // otherwise an older range left in m_drawnAxes would replace the view's.
    m_drawnAxes.axis[0].tickCount = a.ticks, m_drawnAxes.axis[0].minimum = a.minimum;
    m_drawnAxes.axis[0].maximum = a.maximum, m_drawnAxes.axis[0].interval = a.interval;
    m_drawnAxes.axis[1].tickCount = b.ticks, m_drawnAxes.axis[1].minimum = b.minimum;
    m_drawnAxes.axis[1].maximum = b.maximum, m_drawnAxes.axis[1].interval = b.interval;
    CMapDrawer(*m_document.m_pMapDrawing)
        .DrawMap(dc, *model, g_traveltimeData, mode, slice, nullValue, &m_drawnAxes, drawnWidth, drawnHeight,
                 0, g_dataSetTable.DataSet(0), model->lengthUnit);
    // Tick count, minimum, maximum and interval go back; the label, the flag and the further
    // values of each axis are not touched.
    a.ticks = m_drawnAxes.axis[0].tickCount, a.minimum = m_drawnAxes.axis[0].minimum;
    a.maximum = m_drawnAxes.axis[0].maximum, a.interval = m_drawnAxes.axis[0].interval;
    b.ticks = m_drawnAxes.axis[1].tickCount, b.minimum = m_drawnAxes.axis[1].minimum;
    b.maximum = m_drawnAxes.axis[1].maximum, b.interval = m_drawnAxes.axis[1].interval;
}

int CViewParts::DrawColorLegend(CQuellionDC& dc, int mode2D, int frameWidth, int frameHeight,
                                const CColorScale& scale)
{
    const CGridModel* model = g_dataSetTable.pGridModel;
    // The title names what the 3D picture shows, whatever the 2D display was last.
    int legendMode = mode2D;
    switch (ChooseRenderer()) {
    case Renderer::Topography:
        legendMode = SurfaceElevationMap;
        break;
    case Renderer::Boundary:
        legendMode = LayerBoundaryMap;
        break;
    default:
        // The volume picture shows neither surface, so a 2D mode left on one of them is replaced:
        // with the 2D display on LayerBoundaryMap and the 3D display on the model, the legend is
        // titled as for PlanSlice. Other 2D modes keep their own title.
        if (legendMode == SurfaceElevationMap || legendMode == LayerBoundaryMap)
            legendMode = PlanSlice;
        break;
    }
    // Stays 0 when there is no model and so no legend.
    int right = 0;
    if (model)
        CMapDrawer(*m_document.m_pMapDrawing)
            .DrawColorLegend(dc, *model, legendMode, frameWidth, frameHeight, right, scale);
    return right;
}

void CViewParts::SaveMapSettings()
{
    m_document.m_pMapDrawing->SaveSettings();
}

void CViewParts::LoadStandardColorScale(int unitFlag)
{
    m_document.m_pMapDrawing->LoadStandardColorScale(unitFlag);
}

void CViewParts::ImportLogDataFile(const std::string& path)
{
    ::ImportLogDataFile(m_document, path);
}

void CViewParts::CreateTopography()
{
    ::CreateTopography(m_document);
}

bool CViewParts::ScreenToModel(CPoint logical, float& x, float& y)
{
    return CMapDrawer(*m_document.m_pMapDrawing)
        .ScreenToModel(m_document.m_iMode2D, logical.x, logical.y, g_dataSetTable.pGridModel, x, y);
}

// Decides what the 3D picture shows, and is asked afresh by the legend, the scale and the render,
// so the three agree as long as mode and model do not change in between. Modes 3 and 4 need only a
// model; the remaining cases also look at the grid's size.
CViewParts::Renderer CViewParts::ChooseRenderer() const
{
    const CGridModel* model = g_dataSetTable.pGridModel;
    if (!model)
        return Renderer::None;
    switch (m_scene.threeDMode) {
    case 3:
        return Renderer::Topography;
    case 4:
        return Renderer::Boundary;
    case 2:
        // Mode 2 without a data set leaves the switch and falls back on the grid model.
        if (g_dataSetTable.count >= 1)
            return Renderer::DataSections;
        break;
    default:
        break;
    }
    // A grid of 20 by 30 cells with NZ 0 has no volume to draw and is shown as topography; with NZ
    // 10 it is shown as the model. With NX or NY below 1 nothing is drawn.
    if (model->NX >= 1 && model->NY >= 1)
        return model->NZ < 1 ? Renderer::Topography : Renderer::Model;
    return Renderer::None;
}

// Returns a pointer to a scale owned by the map drawing and remembers it in m_chosenScale, which
// PrepareScene compares with the scale it is given. Null means that there is no model or nothing
// to draw.
const CColorScale* CViewParts::SceneColorScale(float nullValue)
{
    // Cleared first, so that an early return does not leave the scale of an earlier picture
    // behind.
    m_chosenScale = nullptr;
    CGridModel* model = g_dataSetTable.pGridModel;
    if (!model)
        return nullptr;
    CMapDrawing& map = *m_document.m_pMapDrawing;
    int columns = 0, rows = 0;
    float columnSize = 0.0f, rowSize = 0.0f;
    model->GetSliceGridSize(m_document.m_iMode2D, columns, rows, columnSize, rowSize);
    // Runs before the choice below for the 2D mode's slice grid, and its result is not used here;
    // the pointer is taken from the map drawing afterwards.
    CMapDrawer(map).GetColorScale(m_document.m_iMode2D, columns, rows, *model, nullValue);

    switch (ChooseRenderer()) {
    case Renderer::None:
        break;
    case Renderer::Topography:
        m_chosenScale = &map.topographyScale;
        break;
    case Renderer::Boundary:
        m_chosenScale = &map.ScaleOfMode(LayerBoundaryMap, model->bShowElevationForBedrock == 1);
        break;
    case Renderer::DataSections:
    case Renderer::Model:
        m_chosenScale = &map.colorScale;
        break;
    }
    return m_chosenScale;
}

// Copies the current map settings into the scene and the painter, and has to run before each
// render, since either may have changed. It expects SceneColorScale to have run for the same
// picture: with another scale the painter is left without one.
void CViewParts::PrepareScene(bool forExport, int width, int height, const CColorScale* scale)
{
    const CGridModel* model = g_dataSetTable.pGridModel;
    const CMapDrawing& map = *m_document.m_pMapDrawing;
    CScene3D& scene = m_scene;
    if (model)
        scene.maximumDistance = model->MaximumDistance;
    scene.colorMode = map.iMapColorMode;
    scene.verticalExaggeration = map.DrawingVHRatio();
    m_painter.contourLines = map.iMapColorMode == 2 ? 1 : 0;
    m_painter.cellOutline = map.bShowCell;
    // Only the scale chosen here is the painter's; it reads it and never changes it.
    m_painter.colorScale = scale == m_chosenScale ? m_chosenScale : nullptr;
    scene.pCellPainter = &m_painter;
    scene.pAxisSetting = &m_document.m_pMapDrawing->axisSetting;
    scene.pLegendColorScale = scale;
    // An export keeps the screen picture's size in the scene, where SceneExtent reads it.
    if (!forExport) {
        scene.imageWidth = width;
        scene.imageHeight = height;
    }
    // Start from 0, so that the extents describe the coming render and not the one before.
    scene.largestX = scene.largestAbsY = 0;
}

// Draws into the scene passed in and not into m_scene directly, so that RenderTurn's workers can
// each bring their own. The drawn sizes are only ever raised.
void CViewParts::RenderScene(CScene3D& scene, CQuellionDC& dc, const CColorScale* scale, float nullValue,
                             int& drawnWidth, int& drawnHeight) const
{
    int x = 0, y = 0;
    switch (ChooseRenderer()) {
    case Renderer::None:
        return;
    case Renderer::Topography:
        // The surface is named by a fixed 3 and not by the scene's mode, because a grid without
        // layers is drawn as topography in other modes too.
        scene.DrawSurfaces(dc, 3, scale, nullValue, x, y);
        break;
    case Renderer::Boundary:
        scene.DrawSurfaces(dc, 4, scale, nullValue, x, y);
        break;
    case Renderer::DataSections:
        scene.DrawDataSections(dc, scale, nullValue);
        // This drawing reports no extent, so the drawn sizes stay as they were.
        return;
    case Renderer::Model:
        scene.DrawModel(dc, scale, nullValue, x, y);
        break;
    }
    drawnWidth = std::max(drawnWidth, x);
    drawnHeight = std::max(drawnHeight, y);
}

void CViewParts::Render3D(CQuellionDC& dc, bool forExport, int width, int height, const CColorScale* scale,
                          float nullValue, int& drawnWidth, int& drawnHeight)
{
    PrepareScene(forExport, width, height, scale);
    RenderScene(m_scene, dc, scale, nullValue, drawnWidth, drawnHeight);
}

// Renders the pictures of a full turn that the cache does not hold yet. False means that this kind
// of picture is not handled here and nothing was done; true is also returned when `finished` asks
// to stop.
bool CViewParts::RenderTurn(TurnPictures& turn, const std::function<bool(std::size_t)>& finished)
{
    // Only the cube's render reads nothing but the model and its own scene; the other renderers
    // keep distances or column places in the model as they go and run one after another.
    if (m_scene.threeDMode != 0 || ChooseRenderer() != Renderer::Model)
        return false;
    // Has to come before the workers' scenes and painters are made, because those are copied from
    // m_scene and m_painter.
    PrepareScene(false, turn.width, turn.height, turn.scale);
    const CCamera3D& camera = m_scene.Camera();
    const int n = m_scene.azimuthCount;
    const int start = camera.azimuthIndex;

    // The angles in the turn's order, which ends where it began; the pictures already held count
    // as done at once.
    std::vector<int> angles;
    std::size_t held = 0;
    for (int step = 1; step <= n; ++step) {
        // With 8 angles and the camera at 6 the order is 7, 0, 1, 2, 3, 4, 5, 6; the remainder
        // wraps the index back to 0.
        const int index = (start + step) % n;
        CDrawnExtent drawn;
        if (m_scene.imageCache.Find(camera.zoomIndex, camera.elevationIndex, index, turn.pixelWidth,
                                    turn.pixelHeight, &drawn)) {
            ++held;
            // A held picture counts at least as large as the turn: with a turn width of 800 and a
            // picture drawn to 750, the width reported is 800 or more.
            turn.drawnWidth = std::max({turn.drawnWidth, turn.width, drawn.width});
            turn.drawnHeight = std::max({turn.drawnHeight, turn.height, drawn.height});
        } else {
            angles.push_back(index);
        }
    }
    // Reports the held pictures as one step; a false answer ends the turn before anything is
    // rendered.
    if (finished && held > 0 && !finished(held))
        return true;

    // The result for one angle. Each piece writes to its own slot, so the workers need no lock,
    // and the slots are merged after the parallel part.
    struct Picture {
        CCairoDC image;
        int drawnWidth = 0, drawnHeight = 0;
        int largestX = 0, largestAbsY = 0;
        bool failed = false;
    };
    std::vector<Picture> pictures(angles.size());
    // No more workers than pictures, since each one costs a scene of its own.
    const unsigned workers = static_cast<unsigned>(std::min<std::size_t>(WorkerCount(), angles.size()));
    std::vector<std::unique_ptr<CScene3D>> scenes;
    // Sized once and not grown afterwards, so the pointers to its elements given to the scenes
    // stay valid; the same holds for the message lists.
    std::vector<CCellPainter> painters(workers, m_painter);
    std::vector<std::vector<std::string>> messages(workers);
    for (unsigned w = 0; w < workers; ++w) {
        scenes.push_back(std::make_unique<CScene3D>());
        scenes[w]->CopyRenderSettings(m_scene);
        // Set after the settings are copied, so that each scene ends up with its own painter and
        // not one shared between threads.
        scenes[w]->pCellPainter = &painters[w];
        scenes[w]->pDeferredMessages = &messages[w];
    }
    const CColorScale* scale = turn.scale;
    const float nullValue = turn.nullValue;
    ParallelFor(
        angles.size(),
        [&](std::size_t piece, unsigned worker) {
            CScene3D& scene = *scenes[worker];
            // One worker's scene serves several angles in turn, so the angle is set and applied
            // anew for each piece.
            scene.Camera().azimuthIndex = angles[piece];
            scene.ApplyHorizontalIndex();
            // Without this reset the extents of the worker's previous angle would carry over into
            // this picture's.
            scene.largestX = scene.largestAbsY = 0;
            Picture& picture = pictures[piece];
            picture.image = CCairoDC::Image(turn.pixelWidth, turn.pixelHeight, turn.unitsPerPixel);
            const CBrush window{BS_SOLID, RGB(255, 255, 255)};
            // The picture starts white; the rectangle runs from 0 down to -turn.height because the
            // drawing lies at negative y.
            picture.image.FillRect(CRect{0, 0, turn.width, -turn.height}, &window);
            // An exception is noted in the picture's slot and does not leave the worker; the merge
            // below turns it into turn.failed.
            try {
                RenderScene(scene, picture.image, scale, nullValue, picture.drawnWidth, picture.drawnHeight);
            } catch (const std::exception&) {
                picture.failed = true;
            }
            picture.largestX = scene.largestX;
            picture.largestAbsY = scene.largestAbsY;
        },
        workers, [&](std::size_t done) { return !finished || finished(held + done); });

    // Merges by position in the turn and not by the order in which the workers finished, so the
    // result does not depend on their timing.
    for (std::size_t piece = 0; piece < angles.size(); ++piece) {
        Picture& picture = pictures[piece];
        // A picture without a device was not rendered, so it adds no size and no cache entry.
        if (!picture.image.HasDevice())
            continue;
        turn.failed = turn.failed || picture.failed;
        // As a paint of this picture alone would report it.
        const CDrawnExtent drawn{std::max(picture.drawnWidth, turn.width),
                                 std::max(picture.drawnHeight, turn.height)};
        turn.drawnWidth = std::max(turn.drawnWidth, drawn.width);
        turn.drawnHeight = std::max(turn.drawnHeight, drawn.height);
        // The scene's extents are those of the turn's last render, as one render after another
        // leaves them.
        m_scene.largestX = picture.largestX;
        m_scene.largestAbsY = picture.largestAbsY;
        // Stored under the same zoom, elevation and angle that the search above uses. The image is
        // moved out, so its slot must not be drawn from afterwards.
        m_scene.imageCache.Store(camera.zoomIndex, camera.elevationIndex, angles[piece],
                                 std::move(picture.image), drawn);
    }
    // Each message once, however many angles met it.
    std::vector<std::string> shown;
    // The messages were held back per worker and are shown here, after the parallel part has
    // ended.
    for (const std::vector<std::string>& list : messages)
        for (const std::string& text : list)
            if (std::find(shown.begin(), shown.end(), text) == shown.end()) {
                shown.push_back(text);
                UI().MessageBox(text, "", MessageButtons::Ok, MessageIcon::None);
            }
    return true;
}

// The image size is that of the last picture prepared for the screen, while the two extents come
// from the latest render, exports included.
IViewParts::Extent CViewParts::SceneExtent()
{
    return {m_scene.imageWidth, m_scene.imageHeight, m_scene.largestX, m_scene.largestAbsY};
}

const CCairoDC* CViewParts::CachedImage(int pixelWidth, int pixelHeight, int& drawnWidth, int& drawnHeight)
{
    CDrawnExtent drawn;
    const CCairoDC* image = m_scene.CachedImage(pixelWidth, pixelHeight, &drawn);
    // Only a hit raises the drawn sizes; on a miss they stay as they are and the null result tells
    // the caller to render.
    if (image != nullptr) {
        drawnWidth = std::max(drawnWidth, drawn.width);
        drawnHeight = std::max(drawnHeight, drawn.height);
    }
    return image;
}

// The image is taken by value and moved on, so a caller that moves it in pays for no copy of the
// pixels here.
void CViewParts::StoreImage(CCairoDC image, int drawnWidth, int drawnHeight)
{
    m_scene.StoreImage(std::move(image), {drawnWidth, drawnHeight});
}
