/*
 * Sets up the box, the camera and the display list of a 3D picture and draws it. The SetZoomTable
 * and SetAngleTables tables turn the camera's indices into zoom and angles, and the same indices
 * name a picture in the cache. Render picks a draw method by threeDMode; that method sets the half
 * extents, derives the eye distance from them and hands RunRender a callback that adds the
 * polygons. RunRender owns the order of the steps: list, camera text, transform, axes, polygons,
 * projection, drawing. The display list lives only inside it, so the builders depend on being
 * called from there.
 */
#include "app/drawing/Scene3D.h"

#include "app/drawing/TextScale.h"
#include "foundation/contracts/AxisSetting3D.h"
#include "foundation/contracts/ColorScale.h"
#include "foundation/helpers/Settings.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "model/section/OrvandelData3D.h"
#include "platform/Format.h"
#include "platform/TextFile.h"
#include "platform/UserInteraction.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>

namespace
{

// One turn over 60 entries is 0.10472 radians, or 6 degrees.
constexpr double kAngleStep = 2.0 * std::numbers::pi / CScene3D::kAngleCount;
constexpr double kDefaultAzimuth = -0.6;
constexpr double kDefaultElevation = 0.3;
constexpr float kDefaultZoom = 10.0f;

double FiniteOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

} // namespace

CScene3D::CScene3D() : pCamera(std::make_unique<CCamera3D>())
{
    // SetAngleTables reads the camera's indices, so the camera has to exist first. The indices are
    // then set to 0 and the angles read again, which starts the camera at -0.6 and 0.3 whatever
    // its indices were.
    SetAngleTables(kDefaultAzimuth, kDefaultElevation);
    pCamera->azimuthIndex = 0;
    pCamera->elevationIndex = 0;
    pCamera->azimuth = static_cast<float>(azimuthTable[0]);
    pCamera->elevation = static_cast<float>(elevationTable[0]);
    SetZoomTable(kDefaultZoom);
    pCamera->eyeDistance = 3000.0f;
    bShowAxisNumber = GetProfileInt("General", "3D_bShowAxisNumber", 0);
    bTransparentNumber = GetProfileInt("General", "3D_bTransparentNumber", 0);
}

CScene3D::~CScene3D() = default;

// Fills the table outward from the middle, so two steps double or halve the zoom. With 10 at index
// 10, index 8 holds 5, index 12 holds 20 and index 0 holds 10 / 32 = 0.3125. The camera's zoom
// index is always reset to the middle.
void CScene3D::SetZoomTable(float zoom)
{
    // A NaN passes the comparison with zero, so it needs the finiteness test.
    if (!std::isfinite(zoom) || zoom <= 0.0f)
        zoom = kDefaultZoom;
    const int middle = zoomCount / 2;
    zoomTable[middle] = zoom;
    for (int i = middle - 1; i >= 0; --i)
        zoomTable[i] = zoomTable[i + 1] / std::numbers::sqrt2;
    for (int i = middle + 1; i < zoomCount; ++i)
        zoomTable[i] = zoomTable[i - 1] * std::numbers::sqrt2;
    pCamera->zoomIndex = middle;
    pCamera->zoom = static_cast<float>(zoomTable[middle]);
}

void CScene3D::SetAngleTables(double azimuthBase, double elevationBase)
{
    azimuthBase = FiniteOr(azimuthBase, kDefaultAzimuth);
    elevationBase = FiniteOr(elevationBase, kDefaultElevation);
    for (int i = 0; i < kAngleCount; ++i) {
        azimuthTable[i] = kAngleStep * i + azimuthBase;
        elevationTable[i] = kAngleStep * i + elevationBase;
    }
    // The indices survive a change of base; the camera's angles are then read from the new entries
    // so that index and angle agree.
    pCamera->azimuthIndex = std::clamp(pCamera->azimuthIndex, 0, azimuthCount - 1);
    pCamera->elevationIndex = std::clamp(pCamera->elevationIndex, 0, elevationCount - 1);
    pCamera->azimuth = static_cast<float>(azimuthTable[pCamera->azimuthIndex]);
    pCamera->elevation = static_cast<float>(elevationTable[pCamera->elevationIndex]);
}

// The cache is keyed by index, and after this call the same index can mean another angle or zoom.
// Nothing here empties it, so ClearImageCache has to go with a rebase.
void CScene3D::RebaseTables()
{
    SetAngleTables(pCamera->azimuth, pCamera->elevation);
    SetZoomTable(pCamera->zoom);
}

void CScene3D::ApplyHorizontalIndex()
{
    // An index past the end is held there, not wrapped: 60 becomes 59 and -1 becomes 0. A caller
    // that wants to turn on past a full circle wraps the index itself.
    pCamera->azimuthIndex = std::clamp(pCamera->azimuthIndex, 0, azimuthCount - 1);
    pCamera->azimuth = static_cast<float>(azimuthTable[pCamera->azimuthIndex]);
}

void CScene3D::ClearImageCache()
{
    imageCache.Clear();
}

const CCairoDC* CScene3D::CachedImage(int pixelWidth, int pixelHeight, CDrawnExtent* drawn)
{
    return imageCache.Find(pCamera->zoomIndex, pCamera->elevationIndex, pCamera->azimuthIndex, pixelWidth,
                           pixelHeight, drawn);
}

bool CScene3D::StoreImage(CCairoDC image, CDrawnExtent drawn)
{
    // The key is the camera's present position, in the same order as in CachedImage. The indices
    // must therefore not move between rendering the image and storing it.
    return imageCache.Store(pCamera->zoomIndex, pCamera->elevationIndex, pCamera->azimuthIndex,
                            std::move(image), drawn);
}

void CScene3D::SaveOptions() const
{
    WriteProfileInt("General", "3D_bShowAxisNumber", bShowAxisNumber);
    WriteProfileInt("General", "3D_bTransparentNumber", bTransparentNumber);
}

// The colour scales, axis setting and cell painter are shared as bare pointers, so they must
// outlive this scene's renders. The camera is copied by value, which lets this scene turn its own
// without moving the other's. pDeferredMessages is not copied either; a scene used on a worker
// thread sets its own.
void CScene3D::CopyRenderSettings(const CScene3D& other)
{
    pColorScale = other.pColorScale;
    transform = other.transform;
    xMin = other.xMin, xMax = other.xMax, xMinOffset = other.xMinOffset, xMaxOffset = other.xMaxOffset;
    yMin = other.yMin, yMax = other.yMax, yMinOffset = other.yMinOffset, yMaxOffset = other.yMaxOffset;
    zMin = other.zMin, zMax = other.zMax, zMaxOffset = other.zMaxOffset, zMinOffset = other.zMinOffset;
    eyeDistance = other.eyeDistance;
    colorMode = other.colorMode;
    pAxisSetting = other.pAxisSetting;
    bShowAxisNumber = other.bShowAxisNumber;
    bTransparentNumber = other.bTransparentNumber;
    pLegendColorScale = other.pLegendColorScale;
    *pCamera = *other.pCamera;
    azimuthCount = other.azimuthCount, elevationCount = other.elevationCount, zoomCount = other.zoomCount;
    azimuthTable = other.azimuthTable;
    elevationTable = other.elevationTable;
    zoomTable = other.zoomTable;
    threeDMode = other.threeDMode;
    pCellPainter = other.pCellPainter;
    imageWidth = other.imageWidth, imageHeight = other.imageHeight;
    verticalExaggeration = other.verticalExaggeration;
    hx = other.hx, hy = other.hy, hz = other.hz;
    sliceX = other.sliceX, sliceY = other.sliceY, sliceZ = other.sliceZ;
    maximumDistance = other.maximumDistance;
}

COLORREF CScene3D::ColorOf(float value) const
{
    return pColorScale ? pColorScale->GetColor(value) : RGB(255, 255, 255);
}

bool CScene3D::Append(std::unique_ptr<CDrawingElement> element)
{
    return pDrawingList && pDrawingList->Append(std::move(element));
}

void CScene3D::SetEyeDistanceFromBox()
{
    // Half extents 600, 500 and 400 give 15000, against 877 from the centre to a corner. The
    // distance is stored twice because the polygons and axis lines are made with the scene's value
    // while the projection reads the camera's; the two must stay equal.
    const float R = (hx + hy + hz) * 10.0f;
    eyeDistance = R;
    pCamera->eyeDistance = R;
}

void CScene3D::Render(CQuellionDC& dc, const CColorScale* scale, float threshold, int* renderedX,
                      int* renderedAbsY)
{
    // Mode 2 reports no extents of its own, so both results stay 0 there, although RunRender still
    // raises largestX and largestAbsY.
    int x = 0, y = 0;
    switch (threeDMode) {
    case 0:
    case 1:
        DrawModel(dc, scale, threshold, x, y);
        break;
    case 2:
        DrawDataSections(dc, scale, threshold);
        break;
    default:
        DrawSurfaces(dc, threeDMode, scale, threshold, x, y);
        break;
    }
    if (renderedX)
        *renderedX = x;
    if (renderedAbsY)
        *renderedAbsY = y;
}

// Expects hx, hy, hz and the eye distance to be set already, since the list, the camera text and
// the axes are made from them.
void CScene3D::RunRender(CQuellionDC& dc, const std::function<void()>& addPolygons, int& renderedX,
                         int& renderedAbsY)
{
    // One list at a time in the store: the list a failed render left goes first.
    pDrawingList.reset();
    pDrawingList = std::make_unique<CDrawingList>(eyeDistance, &m_polygonStore);
    DrawCameraInfo(dc);

    transform.xScale = transform.yScale = pCamera->zoom;
    // Puts the box centre in the middle of the picture. The origin is the top left with y up, so a
    // 2000 by 1500 picture has its centre at (1000, -750).
    transform.xOffset = imageWidth / 2;
    transform.yOffset = -(imageHeight / 2);
    xMin = -hx, xMax = hx;
    yMin = -hy, yMax = hy;
    zMin = -hz, zMax = hz;
    pDrawingList->transform = transform;

    AddAxes(transform);
    addPolygons();

    // The elements and the list get the same distance and angles, so that axes and polygons fit
    // together in one view.
    const double R = pCamera->eyeDistance, a = pCamera->azimuth, e = pCamera->elevation;
    const CViewAngles view(R, a, e);
    for (int n = 0; n < pDrawingList->Count(); ++n) {
        CDrawingElement* element = pDrawingList->Element(n);
        element->Project(view);
        element->MapToScreen(transform);
    }
    pDrawingList->Project(R, a, e);
    pDrawingList->Draw(dc);

    // The members keep the largest extent over successive renders until the view resets them; the
    // two results hold this render alone.
    largestX = std::max(largestX, pDrawingList->largestX);
    largestAbsY = std::max(largestAbsY, pDrawingList->largestAbsY);
    renderedX = pDrawingList->largestX;
    renderedAbsY = pDrawingList->largestAbsY;
    pDrawingList.reset();
}

void CScene3D::DrawModel(CQuellionDC& dc, const CColorScale* scale, float threshold, int& renderedX,
                         int& renderedAbsY)
{
    pColorScale = scale;
    const CGridModel* model = g_dataSetTable.pGridModel;
    const float vh = verticalExaggeration;
    const CAxisSetting3D* axes = pAxisSetting;
    if (axes && axes->axis[0].tickCount > 0 && axes->axis[1].tickCount > 0 && axes->depth.tickCount != 0) {
        // With axes the box spans the axis ranges and the offsets tell how far the model's edges
        // lie from them. A model from 0 to 100 on an axis from -20 to 120 gives hx = 70,
        // xMinOffset = 20 and xMaxOffset = -20, from which AddCubeFaces gets sides at -50 and 50.
        hx = (axes->axis[0].maximum - axes->axis[0].minimum) / 2.0f;
        hy = (axes->axis[1].maximum - axes->axis[1].minimum) / 2.0f;
        hz = (axes->depth.maximum - axes->depth.minimum) / 2.0f * vh;
        const float mx0 = model ? model->xmin : 0.0f, mx1 = model ? model->xmax : 0.0f;
        const float my0 = model ? model->ymin : 0.0f, my1 = model ? model->ymax : 0.0f;
        const float mz0 = model ? model->zmin : 0.0f, mz1 = model ? model->zmax : 0.0f;
        xMinOffset = mx0 - axes->axis[0].minimum;
        xMaxOffset = mx1 - axes->axis[0].maximum;
        yMinOffset = my0 - axes->axis[1].minimum;
        yMaxOffset = my1 - axes->axis[1].maximum;
        zMaxOffset = mz1 - axes->depth.maximum;
        zMinOffset = mz0 - axes->depth.minimum;
    } else {
        hx = model ? model->DX * model->NX / 2.0f : 0.0f;
        hy = model ? model->DY * model->NY / 2.0f : 0.0f;
        hz = model ? model->DZ * model->NZ / 2.0f * vh : 0.0f;
        xMinOffset = xMaxOffset = yMinOffset = yMaxOffset = zMaxOffset = zMinOffset = 0.0f;
    }
    SetEyeDistanceFromBox();
    if (model) {
        sliceX = model->sliceYZ;
        sliceY = model->sliceXZ;
        sliceZ = model->slicePlan;
    }
    RunRender(
        dc,
        [&] {
            if (threeDMode == 0) {
                try {
                    AddCubeFaces(threshold);
                } catch (const std::exception&) {
                    // Catching the failure inside the callback lets RunRender carry on, draw the
                    // axes and release the list. A message box belongs to the window's thread,
                    // hence the detour through the message list.
                    if (pDeferredMessages)
                        pDeferredMessages->push_back("Error in Draw3D_Model_Cube");
                    else
                        UI().MessageBox("Error in Draw3D_Model_Cube", "", MessageButtons::Ok,
                                        MessageIcon::None);
                }
            } else if (threeDMode == 1) {
                AddCrossSections(threshold);
            }
        },
        renderedX, renderedAbsY);
}

void CScene3D::DrawSurfaces(CQuellionDC& dc, int type, const CColorScale* scale, float threshold,
                            int& renderedX, int& renderedAbsY)
{
    pColorScale = scale;
    const CGridModel* model = g_dataSetTable.pGridModel;
    const float vh = verticalExaggeration;
    hx = model ? model->DX * model->NX / 2.0f : 0.0f;
    hy = model ? model->DY * model->NY / 2.0f : 0.0f;
    // For topography the box height follows the colour scale: 100 to 300 at exaggeration 2 gives
    // hz = 200. AddSurfacePolygons relies on this when it places the scale's maximum at the box
    // top.
    if (type == 3 && scale)
        hz = (scale->maximum - scale->minimum) / 2.0f * vh;
    else if (type == 4 && model)
        hz = (model->zmax - model->zmin) / 2.0f * vh;
    SetEyeDistanceFromBox();
    RunRender(
        dc, [&] { AddSurfacePolygons(type, threshold); }, renderedX, renderedAbsY);
}

void CScene3D::DrawDataSections(CQuellionDC& dc, const CColorScale* scale, float threshold)
{
    const int count = std::clamp(g_dataSetTable.count, 0, CDataSetTable::kMaxDataSets);
    bool usable = false;
    for (int n = 0; n < count; ++n) {
        // The loop goes through the whole table even after a usable set is found, because
        // ComputeColumnXY must have run for each set that still lacks coordinates. Sets where it
        // fails are skipped again below.
        COrvandelData3D* dataSet = g_dataSetTable.DataSet(n);
        if (dataSet && (dataSet->columnXYComputed == 1 || dataSet->ComputeColumnXY(n) == 1))
            usable = true;
    }
    if (!usable)
        return;

    pColorScale = scale;
    const CGridModel* model = g_dataSetTable.pGridModel;
    hx = model ? (model->xmax - model->xmin) / 2.0f : 0.0f;
    hy = model ? (model->ymax - model->ymin) / 2.0f : 0.0f;
    hz = model ? (model->zmax - model->zmin) / 2.0f : 0.0f;
    SetEyeDistanceFromBox();
    // One trace for the whole render, so it holds every data set's cells.
    CTextWriter trace;
    // The trace is optional: if the file cannot be opened, the builder gets null and the picture
    // is drawn all the same.
    const bool tracing = trace.Open("Draw3D_Section.txt", TextEncoding::Utf8);
    int x = 0, y = 0;
    RunRender(
        dc,
        [&] {
            for (int n = 0; n < count; ++n) {
                const COrvandelData3D* dataSet = g_dataSetTable.DataSet(n);
                if (dataSet && dataSet->columnXYComputed == 1)
                    AddSectionPolygons(*dataSet, threshold, tracing ? &trace : nullptr);
            }
        },
        x, y);
    if (tracing)
        trace.Close();
}

void CScene3D::DrawCameraInfo(CQuellionDC& dc)
{
    const CFont old = dc.SelectObject(CTextScale().LabelFont(35));
    // Lines go down from the top left as y falls: box half extents, then zoom and angles, then the
    // eye position.
    dc.TextOut(10, -20, Sprintf("%.1f %.1f %.1f", hx, hy, hz));
    dc.TextOut(10, -60, Sprintf("%f %f %f", pCamera->zoom, pCamera->azimuth, pCamera->elevation));
    const CEyePoint eye = ComputeEyePoint(pCamera->eyeDistance, pCamera->azimuth, pCamera->elevation);
    dc.TextOut(10, -100, Sprintf("%.1f %.1f %.1f", eye.x, eye.y, eye.z));
    dc.SelectObject(old);
}

namespace
{

std::unique_ptr<CLine3D> MakeLine(float projection, const std::array<float, 3>& from,
                                  const std::array<float, 3>& to, const char* label, int transparent)
{
    auto line = std::make_unique<CLine3D>(projection);
    line->P1 = from;
    line->P2 = to;
    line->bLabel = 1;
    line->bTransparentLabel = transparent;
    line->label = label;
    return line;
}

} // namespace

void CScene3D::AddAxes(const CScreenTransform&)
{
    if (bShowAxisNumber == 0 || !pAxisSetting) {
        AddAxisTriad();
        return;
    }
    const CAxisSetting3D& axes = *pAxisSetting;
    // Axis ends stand out of the box by half its smallest half extent, 200 for a box of 600, 500
    // and 400. Tick length is a tenth of the x interval on all three axes.
    const float d = std::min({hx, hy, hz}) / 2.0f;
    const float e = axes.axis[0].interval / 10.0f;
    const float xlo = -hx, xhi = hx, ylo = -hy, yhi = hy, zlo = -hz, ztop = hz;
    auto segment = [&](std::array<float, 3> p1, std::array<float, 3> p2, std::array<float, 3> p3,
                       float value) {
        auto axis = std::make_unique<CAxisSegment3D>(eyeDistance);
        axis->P1 = p1;
        axis->P2 = p2;
        axis->P3 = p3;
        axis->bLabel = 1;
        axis->bTransparentLabel = bTransparentNumber;
        axis->label = Sprintf("%.1f", value);
        return Append(std::move(axis));
    };
    // A full list ends a run of ticks: a damaged tick count must not spin on dropped elements.
    for (int i = 0; i < axes.axis[0].tickCount; ++i) {
        // The label belongs to the piece's far end. With minimum 0, interval 50 and hx = 100, the
        // first piece runs from -100 to -50 and reads 50.0, so the minimum itself has no label.
        const float x0 = xlo + i * axes.axis[0].interval, x1 = xlo + (i + 1) * axes.axis[0].interval;
        if (!segment({x0, ylo, ztop}, {x1, ylo, ztop}, {x1, ylo - e, ztop},
                     (i + 1) * axes.axis[0].interval + axes.axis[0].minimum))
            break;
    }
    Append(MakeLine(eyeDistance, {xhi, ylo, ztop}, {xhi + d, ylo, ztop}, "X", 0));
    for (int i = 0; i < axes.axis[1].tickCount; ++i) {
        const float y0 = ylo + i * axes.axis[1].interval, y1 = ylo + (i + 1) * axes.axis[1].interval;
        if (!segment({xlo, y0, ztop}, {xlo, y1, ztop}, {xlo - e, y1, ztop},
                     (i + 1) * axes.axis[1].interval + axes.axis[1].minimum))
            break;
    }
    Append(MakeLine(eyeDistance, {xlo, ylo, ztop}, {xlo, yhi + d, ztop}, "Y", 0));
    // The depth ticks run diagonally in x and y; dividing by the root of 2 keeps their length at
    // e.
    const float diagonal = e / std::numbers::sqrt2_v<float>;
    for (int j = 1; j <= axes.depth.tickCount; ++j) {
        // The position is exaggerated but the label is not: with interval 100 and exaggeration 2,
        // the first tick sits 200 below the top and reads the maximum minus 100. Both axis points
        // coincide because the Z line below draws the whole edge.
        const float m = ztop - j * axes.depth.interval * verticalExaggeration;
        if (!segment({xlo, ylo, m}, {xlo, ylo, m}, {xlo - diagonal, ylo - diagonal, m},
                     axes.depth.maximum - j * axes.depth.interval))
            break;
    }
    Append(MakeLine(eyeDistance, {xlo, ylo, ztop}, {xlo, ylo, zlo - d}, "Z", 0));
}

void CScene3D::AddAxisTriad()
{
    const float d = std::min({hx, hy, hz}) / 2.0f;
    const float xlo = -hx, xhi = hx, ylo = -hy, yhi = hy, zlo = -hz, ztop = hz;
    // The three lines start from one top corner of the box, and Z points down from it.
    Append(MakeLine(eyeDistance, {xlo, ylo, ztop}, {xhi + d, ylo, ztop}, "X", bTransparentNumber));
    Append(MakeLine(eyeDistance, {xlo, ylo, ztop}, {xlo, yhi + d, ztop}, "Y", bTransparentNumber));
    Append(MakeLine(eyeDistance, {xlo, ylo, ztop}, {xlo, ylo, zlo - d}, "Z", bTransparentNumber));
}
