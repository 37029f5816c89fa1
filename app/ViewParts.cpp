#include "app/ViewParts.h"

#include "app/commands/BoreholeLogCommands.h"
#include "app/commands/ModelEditingCommands.h"
#include "app/commands/NavigationCommands.h"
#include "app/commands/PictureExportCommands.h"
#include "app/commands/TopographyCommands.h"
#include "app/drawing/MapDrawer.h"
#include "foundation/shell/MapDrawing.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "model/traveltime/TraveltimeData.h"

#include <algorithm>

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
        int width = 0, height = 0;
        return CMapDrawer(*m_document.m_pMapDrawing)
            .DrawMap(dc, *model, g_traveltimeData, m_document.m_iMode2D, view->m_nSlice, view->m_fNullValue,
                     nullptr, width, height, 1, g_dataSetTable.DataSet(0), model->lengthUnit);
    };
    SetKmlPlanPicture(std::move(plan));
}

CViewParts::~CViewParts()
{
    SetKmlPlanPicture({});
    SetSceneModeSwitch({});
    if (CommandScene() == &m_scene)
        SetCommandScene(nullptr);
}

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

void CViewParts::DrawMap(CQuellionDC& dc, int mode, int slice, float nullValue, CDrawnAxes& axes,
                         int& drawnWidth, int& drawnHeight)
{
    CGridModel* model = g_dataSetTable.pGridModel;
    if (!model)
        return;
    // A drawing that draws no frame leaves the view's axes as they were.
    CDrawnAxes::Axis& a = axes.axes[0];
    CDrawnAxes::Axis& b = axes.axes[1];
    m_drawnAxes.tickCount1 = a.ticks, m_drawnAxes.minimum1 = a.minimum;
    m_drawnAxes.maximum1 = a.maximum, m_drawnAxes.interval1 = a.interval;
    m_drawnAxes.tickCount2 = b.ticks, m_drawnAxes.minimum2 = b.minimum;
    m_drawnAxes.maximum2 = b.maximum, m_drawnAxes.interval2 = b.interval;
    CMapDrawer(*m_document.m_pMapDrawing)
        .DrawMap(dc, *model, g_traveltimeData, mode, slice, nullValue, &m_drawnAxes, drawnWidth, drawnHeight,
                 0, g_dataSetTable.DataSet(0), model->lengthUnit);
    a.ticks = m_drawnAxes.tickCount1, a.minimum = m_drawnAxes.minimum1;
    a.maximum = m_drawnAxes.maximum1, a.interval = m_drawnAxes.interval1;
    b.ticks = m_drawnAxes.tickCount2, b.minimum = m_drawnAxes.minimum2;
    b.maximum = m_drawnAxes.maximum2, b.interval = m_drawnAxes.interval2;
}

int CViewParts::DrawColorLegend(CQuellionDC& dc, int mode2D, int frameWidth, int frameHeight,
                                const CColorScale& scale)
{
    const CGridModel* model = g_dataSetTable.pGridModel;
    int right = 0;
    if (model)
        CMapDrawer(*m_document.m_pMapDrawing)
            .DrawColorLegend(dc, *model, mode2D, frameWidth, frameHeight, right, scale);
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
        if (g_dataSetTable.count >= 1)
            return Renderer::DataSections;
        break;
    default:
        break;
    }
    if (model->NX >= 1 && model->NY >= 1)
        return model->NZ < 1 ? Renderer::Topography : Renderer::Model;
    return Renderer::None;
}

const CColorScale* CViewParts::SceneColorScale(float nullValue)
{
    m_chosenScale = nullptr;
    CGridModel* model = g_dataSetTable.pGridModel;
    if (!model)
        return nullptr;
    CMapDrawing& map = *m_document.m_pMapDrawing;
    int columns = 0, rows = 0;
    float columnSize = 0.0f, rowSize = 0.0f;
    model->GetSliceGridSize(m_document.m_iMode2D, columns, rows, columnSize, rowSize);
    CMapDrawer(map).GetColorScale(m_document.m_iMode2D, columns, rows, *model, nullValue);

    switch (ChooseRenderer()) {
    case Renderer::None:
        break;
    case Renderer::Topography:
        m_chosenScale = &map.topographyScale;
        break;
    case Renderer::Boundary:
        m_chosenScale = &map.ScaleOfMode(CVoxtraDoc::BedrockMap, model->bShowElevationForBedrock == 1);
        break;
    case Renderer::DataSections:
    case Renderer::Model:
        m_chosenScale = &map.colorScale;
        break;
    }
    return m_chosenScale;
}

void CViewParts::Render3D(CQuellionDC& dc, bool forExport, int width, int height, const CColorScale* scale,
                          float nullValue, int& drawnWidth, int& drawnHeight)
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
    if (!forExport) {
        scene.imageWidth = width;
        scene.imageHeight = height;
    }
    scene.largestX = scene.largestAbsY = 0;

    int x = 0, y = 0;
    switch (ChooseRenderer()) {
    case Renderer::None:
        return;
    case Renderer::Topography:
        scene.DrawSurfaces(dc, 3, scale, nullValue, x, y);
        break;
    case Renderer::Boundary:
        scene.DrawSurfaces(dc, 4, scale, nullValue, x, y);
        break;
    case Renderer::DataSections:
        scene.DrawDataSections(dc, scale, nullValue);
        return;
    case Renderer::Model:
        scene.DrawModel(dc, scale, nullValue, x, y);
        break;
    }
    drawnWidth = std::max(drawnWidth, x);
    drawnHeight = std::max(drawnHeight, y);
}

IViewParts::Extent CViewParts::SceneExtent()
{
    return {m_scene.imageWidth, m_scene.imageHeight, m_scene.largestX, m_scene.largestAbsY};
}

const CCairoDC* CViewParts::CachedImage(int pixelWidth, int pixelHeight)
{
    return m_scene.CachedImage(pixelWidth, pixelHeight);
}

void CViewParts::StoreImage(CCairoDC image)
{
    m_scene.StoreImage(std::move(image));
}
