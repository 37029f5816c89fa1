/*
 * Handles slice steps, the choice of plane, zoom, camera steps and the 3D display modes, all
 * reached through one command table. A handler first writes its state into the document, the
 * model, the view's display state or the scene; if the 3D picture has to be rendered again it
 * calls Redraw3D, and last comes Repaint. Camera steps and zooming in 3D only repaint. The
 * handlers share one scene pointer that may be null: the 3D mode then reads as the cube and the
 * index ranges come from CScene3D's constants.
 */
#include "app/commands/NavigationCommands.h"

#include "app/TheGridModel.h"
#include "app/ViewDisplayState.h"
#include "app/VoxtraDoc.h"
#include "app/drawing/Scene3D.h"
#include "foundation/contracts/MapDrawing.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

// Not owned and never deleted here: whoever registers a scene must register null or another one
// before destroying it.
CScene3D* g_commandScene = nullptr;

// These numbers are written straight into CScene3D::threeDMode, so a renumbering has to be matched
// wherever that field is read.
enum : int { kCube = 0, kCrossSections = 1, kRawSections = 2, kTopography = 3, kLayerBoundary = 4 };

bool GridFilled(const CGridModel& model)
{
    return model.NX > 0 && model.NY > 0 && model.NZ > 0;
}

bool HasDataSet()
{
    return g_dataSetTable.count > 0;
}

int ThreeDMode()
{
    return g_commandScene ? g_commandScene->threeDMode : kCube;
}

// Without a scene the mode is dropped, so Toggle3D can still switch 3D on while ThreeDMode goes on
// answering kCube.
void SetThreeDMode(int mode)
{
    if (g_commandScene)
        g_commandScene->threeDMode = mode;
}

// The stored index of a plane orientation; 0 for the modes without planes.
int StoredSlice(const CGridModel& model, int mode)
{
    switch (mode) {
    case PlanSlice:
        return model.slicePlan;
    case XZSection:
        return model.sliceXZ;
    case YZSection:
        return model.sliceYZ;
    default:
        return 0;
    }
}

bool IsPlane(int mode)
{
    return mode == PlanSlice || mode == XZSection || mode == YZSection;
}

void StepSlice(CommandContext& context, int step)
{
    CGridModel& model = TheGridModel();
    const int mode = context.doc.m_iMode2D;
    // A plane's step counts from the index stored in the model, not from m_nSlice, and the view
    // then takes whatever SetCurrentSlice returns rather than the sum itself.
    const int start = StoredSlice(model, mode);
    // Beyond the planes nothing is stored; the index is only kept from going below 0.
    context.display.m_nSlice =
        IsPlane(mode) ? model.SetCurrentSlice(mode, start + step) : std::max(start + step, 0);
    Redraw3D(context);
    Repaint(context);
}

// The model keeps a separate index for each orientation, so going back to a plane shows the slice
// stored for it.
void ChoosePlane(CommandContext& context, int mode)
{
    context.doc.m_iMode2D = mode;
    context.display.m_nSlice = StoredSlice(TheGridModel(), mode);
    // Cross sections show the chosen plane in 3D; every other 3D mode gives way to the map.
    if (ThreeDMode() != kCrossSections)
        context.display.m_b3D = 0;
    Redraw3D(context);
    Repaint(context);
}

// The plane on show is checked and disabled. The two counts belong to the plane's own axes, and
// both must be positive: a plan slice with NX = 40 and NY = 0 is not offered.
CommandState PlaneState(const CommandContext& context, int mode, int first, int second)
{
    const bool current = context.doc.m_iMode2D == mode;
    return {!current && first > 0 && second > 0, current};
}

// Wraps in both directions. The count is added before the second remainder because % keeps a
// negative sign: index 0, step -1, count 36 gives -1, then 35. A count of zero leaves the index
// alone and avoids dividing by zero.
void StepIndex(int& index, int count, int step)
{
    if (count <= 0)
        return;
    index = ((index + step) % count + count) % count;
}

void StepHorizontal(CommandContext& context, int step)
{
    if (context.display.m_b3D != 1)
        return;
    CCamera3D& camera = context.doc.Camera();
    if (g_commandScene) {
        StepIndex(camera.azimuthIndex, g_commandScene->azimuthCount, step);
        // The angle is looked up after the index has wrapped, and has to change together with it,
        // or the camera's index and angle would disagree.
        camera.azimuth =
            static_cast<float>(g_commandScene->azimuthTable[static_cast<size_t>(camera.azimuthIndex)]);
    } else {
        StepIndex(camera.azimuthIndex, CScene3D::kAngleCount, step);
    }
    Repaint(context);
}

// Elevation wraps just as azimuth does: a step past the last table entry lands on the first.
void StepVertical(CommandContext& context, int step)
{
    if (context.display.m_b3D != 1)
        return;
    CCamera3D& camera = context.doc.Camera();
    if (g_commandScene) {
        StepIndex(camera.elevationIndex, g_commandScene->elevationCount, step);
        camera.elevation =
            static_cast<float>(g_commandScene->elevationTable[static_cast<size_t>(camera.elevationIndex)]);
    } else {
        StepIndex(camera.elevationIndex, CScene3D::kAngleCount, step);
    }
    Repaint(context);
}

// In 3D the zoom index moves by one and stops at either end instead of wrapping. In 2D the map
// scale changes by the square root of two with no limit here, so two steps in halve it: 1000,
// about 707, 500.
void Zoom(CommandContext& context, bool in)
{
    if (context.display.m_b3D == 1) {
        // Every zoom index has its own cached picture: no new render.
        CCamera3D& camera = context.doc.Camera();
        const int count = g_commandScene ? g_commandScene->zoomCount : CScene3D::kZoomCount;
        camera.zoomIndex = std::clamp(camera.zoomIndex + (in ? 1 : -1), 0, count - 1);
        if (g_commandScene)
            camera.zoom =
                static_cast<float>(g_commandScene->zoomTable[static_cast<size_t>(camera.zoomIndex)]);
        Repaint(context);
        return;
    }
    CMapDrawing& map = *context.doc.m_pMapDrawing;
    map.Scale = in ? map.Scale / std::numbers::sqrt2_v<float> : map.Scale * std::numbers::sqrt2_v<float>;
    Redraw3D(context);
    Repaint(context);
}

// A filled grid takes precedence over data sets, and the earlier 3D mode is not remembered:
// switching on again starts with the cube, or with raw sections when only data sets are loaded.
// With neither, nothing is redrawn.
void Toggle3D(CommandContext& context)
{
    CViewDisplayState& display = context.display;
    if (display.m_b3D == 1) {
        display.m_b3D = 0;
    } else if (GridFilled(TheGridModel())) {
        display.m_b3D = 1;
        SetThreeDMode(kCube);
    } else if (HasDataSet()) {
        display.m_b3D = 1;
        SetThreeDMode(kRawSections);
    } else {
        display.m_b3D = 0;
        return;
    }
    Redraw3D(context);
    Repaint(context);
}

void SetMode3D(CommandContext& context, int mode)
{
    SetThreeDMode(mode);
    Redraw3D(context);
    Repaint(context);
}

// The current mode stays marked even while 3D is off, but a mode can be chosen only in 3D, when
// its data is there and it is not already current.
CommandState Mode3DState(const CommandContext& context, int mode, bool available)
{
    const bool current = ThreeDMode() == mode;
    return {available && context.display.m_b3D == 1 && !current, current};
}

// Captureless lambdas fix the step or mode, so several commands share one handler.
const CommandEntry kNavigationCommands[] = {
    {ID_SLICE_BACK, [](CommandContext& c) { StepSlice(c, -1); }, {}},
    {ID_SLICE_ON, [](CommandContext& c) { StepSlice(c, 1); }, {}},
    {ID_SLICE_BACK_FIVE, [](CommandContext& c) { StepSlice(c, -5); }, {}},
    {ID_SLICE_ON_FIVE, [](CommandContext& c) { StepSlice(c, 5); }, {}},
    {ID_ZOOM_IN, ZoomIn, {}},
    {ID_ZOOM_OUT, ZoomOut, {}},
    {ID_PLANE_Z, [](CommandContext& c) { ChoosePlane(c, PlanSlice); }, ItemKind::Check,
     [](const CommandContext& c) {
         const CGridModel& m = TheGridModel();
         return PlaneState(c, PlanSlice, m.NX, m.NY);
     }},
    {ID_PLANE_Y, [](CommandContext& c) { ChoosePlane(c, XZSection); }, ItemKind::Check,
     [](const CommandContext& c) {
         const CGridModel& m = TheGridModel();
         return PlaneState(c, XZSection, m.NX, m.NZ);
     }},
    {ID_PLANE_X, [](CommandContext& c) { ChoosePlane(c, YZSection); }, ItemKind::Check,
     [](const CommandContext& c) {
         const CGridModel& m = TheGridModel();
         return PlaneState(c, YZSection, m.NY, m.NZ);
     }},
    {ID_HORIZONTAL_ON, [](CommandContext& c) { StepHorizontal(c, 1); },
     [](const CommandContext& c) { return c.display.m_b3D == 1; }},
    {ID_HORIZONTAL_BACK, [](CommandContext& c) { StepHorizontal(c, -1); },
     [](const CommandContext& c) { return c.display.m_b3D == 1; }},
    {ID_VERTICAL_ON, [](CommandContext& c) { StepVertical(c, 1); },
     [](const CommandContext& c) { return c.display.m_b3D == 1; }},
    {ID_VERTICAL_BACK, [](CommandContext& c) { StepVertical(c, -1); },
     [](const CommandContext& c) { return c.display.m_b3D == 1; }},
    {ID_3D, Toggle3D, ItemKind::Check,
     [](const CommandContext& c) {
         // The same two conditions decide whether Toggle3D can switch 3D on.
         return CommandState{GridFilled(TheGridModel()) || HasDataSet(), c.display.m_b3D == 1};
     }},
    {ID_3D_CUBE, [](CommandContext& c) { SetMode3D(c, kCube); }, ItemKind::Radio,
     [](const CommandContext& c) { return Mode3DState(c, kCube, GridFilled(TheGridModel())); }},
    {ID_3D_CROSS_SECTIONS, [](CommandContext& c) { SetMode3D(c, kCrossSections); }, ItemKind::Radio,
     [](const CommandContext& c) { return Mode3DState(c, kCrossSections, GridFilled(TheGridModel())); }},
    {ID_3D_RAW_SECTIONS, [](CommandContext& c) { SetMode3D(c, kRawSections); }, ItemKind::Radio,
     [](const CommandContext& c) { return Mode3DState(c, kRawSections, HasDataSet()); }},
    {ID_3D_TOPOGRAPHY,
     [](CommandContext& c) {
         // Set before SetMode3D, which asks for the repaint; set afterwards, the views could draw
         // with the previous 2D mode.
         c.doc.m_iMode2D = SurfaceElevationMap;
         SetMode3D(c, kTopography);
     },
     ItemKind::Radio,
     [](const CommandContext& c) {
         const CGridModel& m = TheGridModel();
         return Mode3DState(c, kTopography, m.NX > 0 && m.NY > 0);
     }},
    // The 3D picture ranges and titles its colour scale by the 2D mode, as Topography does.
    {ID_3D_LAYER_BOUNDARY,
     [](CommandContext& c) {
         c.doc.m_iMode2D = LayerBoundaryMap;
         SetMode3D(c, kLayerBoundary);
     },
     ItemKind::Radio,
     [](const CommandContext& c) {
         const CGridModel& m = TheGridModel();
         return Mode3DState(c, kLayerBoundary, m.MapFits(m.boundaryMap));
     }},
};

} // namespace

// Swaps the pointer only; no redraw is requested and neither scene's picture cache is emptied.
void SetCommandScene(CScene3D* scene)
{
    g_commandScene = scene;
}

CScene3D* CommandScene()
{
    return g_commandScene;
}

// The registered scene comes before the document's own, and only one cache is emptied. This does
// not repaint, so callers follow it with Repaint.
void Redraw3D(CommandContext& context)
{
    context.display.m_bRedraw3D = 1;
    if (g_commandScene)
        g_commandScene->ClearImageCache();
    else if (context.doc.m_pScene)
        context.doc.m_pScene->ClearImageCache();
}

void Repaint(CommandContext& context)
{
    context.doc.UpdateAllViews();
}

void ZoomIn(CommandContext& context)
{
    Zoom(context, true);
}

void ZoomOut(CommandContext& context)
{
    Zoom(context, false);
}

std::span<const CommandEntry> NavigationCommands()
{
    return kNavigationCommands;
}
