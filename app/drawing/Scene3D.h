// The 3D display: the box the grid model or the section data sets are shown in (half extents
// hx, hy, hz around the origin, z up), the camera with its tables of 60 azimuths, 60
// elevations (6 degree steps) and 20 zoom factors (sqrt 2 steps), the cache of rendered
// pictures per camera setting, the two axis options, and the renders that fill a display list
// with the box axes and the model's polygons and draw it far to near. The document makes one
// scene and keeps it for the whole run.
//
// What the view does with it:
// - Before a render it sets colorMode, verticalExaggeration, pCellPainter, pAxisSetting,
//   imageWidth and imageHeight (logical units of the picture), maximumDistance,
//   pLegendColorScale, and resets largestX and largestAbsY.
// - Render(dc, scale, threshold) draws the picture of threeDMode (0 cube, 1 cross sections:
//   DrawModel; 2 section data sets: DrawDataSections; 3 topography, 4 layer boundary:
//   DrawSurfaces) onto dc, whose logical origin is the picture's top left (y up).
// - The camera's zoomIndex, elevationIndex and azimuthIndex name a picture: CachedImage with the
//   picture's pixel size gives the cached picture of the camera's indices, or null (nothing
//   there, or a picture of another size); after a render into an image (CCairoDC::Image) the
//   view hands it to StoreImage, which keeps it at the camera's indices. ClearImageCache empties
//   the cache; the view calls it whenever what the picture shows changes (content, colours, box,
//   options). Camera, zoom and rotation steps only move between the slots: ApplyHorizontalIndex
//   after a change of the azimuth index, RebaseTables after a model file set the camera.
//   The cache keeps at most its memory budget (CSceneImageCache), the least recently used
//   pictures going first; a dropped picture is simply rendered again.
// - The view's parts map onto these one to one: Render3D sets the members above and calls
//   Render, SceneExtent is imageWidth, imageHeight, largestX, largestAbsY, HorizontalAngleCount
//   is azimuthCount; the document's scene link is Camera, RebaseTables and ClearImageCache.
// - Every render sets the eye distance from its box, R = 10 (hx + hy + hz), so the eye always
//   lies outside the box whatever a model file stored.
//
// Fill colours are the render's colour scale's GetColor of the cell value (white without one).
#pragma once

#include "app/drawing/DrawingList.h"
#include "app/drawing/SceneImageCache.h"
#include "foundation/contracts/Camera3D.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CAxisSetting3D;
class CColorScale;
class CGridModel;
class COrvandelData3D;
class CTextWriter;

class CScene3D
{
public:
    static constexpr int kAngleCount = 60;
    static constexpr int kZoomCount = 20;

    CScene3D();
    ~CScene3D();
    CScene3D(const CScene3D&) = delete;
    CScene3D& operator=(const CScene3D&) = delete;

    // The zoom table around `zoom` (a zoom that is not a positive number gives 10) at index
    // kZoomCount / 2; the camera takes that entry.
    void SetZoomTable(float zoom);
    // Both angle tables from their base angles (entry i = 2 pi / 60 * i + base; a base that is not
    // finite gives its default, -0.6 or 0.3); the camera takes the entries at its indices.
    void SetAngleTables(double azimuthBase, double elevationBase);
    // After a model file set the camera: both angle tables based on its angles (the camera takes
    // the entries at its indices), the zoom table around its zoom (at index 10).
    void RebaseTables();
    // The camera's azimuth from the table entry of its azimuth index.
    void ApplyHorizontalIndex();
    void ClearImageCache();
    const CCairoDC* CachedImage(int pixelWidth, int pixelHeight, CDrawnExtent* drawn = nullptr);
    bool StoreImage(CCairoDC image, CDrawnExtent drawn = {});
    // Profile "General": "3D_bShowAxisNumber", "3D_bTransparentNumber".
    void SaveOptions() const;
    // Everything a render reads from `other` (box, offsets, camera, tables, options, sizes and
    // the pointers to the settings it renders with), so that this scene renders other's picture at
    // another angle; its own cache, display list and extents are left alone. A worker of the
    // rotation's pre-render renders in one such scene of its own.
    void CopyRenderSettings(const CScene3D& other);

    // The picture of the current 3D mode; the two extents of this render.
    void Render(CQuellionDC& dc, const CColorScale* scale, float threshold, int* renderedX = nullptr,
                int* renderedAbsY = nullptr);
    // 3D modes 0 and 1 from the grid model of the data-set table.
    void DrawModel(CQuellionDC& dc, const CColorScale* scale, float threshold, int& renderedX,
                   int& renderedAbsY);
    // Types 3 (topography) and 4 (layer boundary); any other type gives the camera text and axes.
    void DrawSurfaces(CQuellionDC& dc, int type, const CColorScale* scale, float threshold, int& renderedX,
                      int& renderedAbsY);
    // 3D mode 2; nothing at all when no data set of the table has column coordinates.
    void DrawDataSections(CQuellionDC& dc, const CColorScale* scale, float threshold);
    void DrawCameraInfo(CQuellionDC& dc);
    void AddAxes(const CScreenTransform& transform);
    void AddAxisTriad();

    // Builders (SceneBuilders.cpp): polygons into the display list.
    void AddCubeFaces(float threshold);
    void AddCrossSections(float threshold);
    void AddSurfacePolygons(int type, float threshold);
    void AddSectionPolygons(const COrvandelData3D& dataSet, float threshold, CTextWriter* trace);

    // The fill colour of a value with the render's colour scale.
    COLORREF ColorOf(float value) const;
    // Appends to the render's display list (released when there is none or it is full).
    bool Append(std::unique_ptr<CDrawingElement> element);
    CCamera3D& Camera() { return *pCamera; }
    const CCamera3D& Camera() const { return *pCamera; }

    std::unique_ptr<CDrawingList> pDrawingList; // only while a render runs
    const CColorScale* pColorScale = nullptr;
    CScreenTransform transform;
    float xMin = -600.0f, xMax = 600.0f, xMinOffset = 0.0f, xMaxOffset = 0.0f;
    float yMin = -500.0f, yMax = 500.0f, yMinOffset = 0.0f, yMaxOffset = 0.0f;
    float zMin = -400.0f, zMax = 400.0f, zMaxOffset = 0.0f, zMinOffset = 0.0f;
    float eyeDistance = 3000.0f;
    int colorMode = 0;
    CAxisSetting3D* pAxisSetting = nullptr;
    int bShowAxisNumber = 0;
    int bTransparentNumber = 0;
    const CColorScale* pLegendColorScale = nullptr;
    std::unique_ptr<CCamera3D> pCamera;
    int azimuthCount = kAngleCount, elevationCount = kAngleCount, zoomCount = kZoomCount;
    std::array<double, kAngleCount> azimuthTable{};
    std::array<double, kAngleCount> elevationTable{};
    std::array<double, kZoomCount> zoomTable{};
    CSceneImageCache imageCache;
    int threeDMode = 0;
    CCellPainter* pCellPainter = nullptr; // not owned
    int imageWidth = 0, imageHeight = 0;
    float verticalExaggeration = 1.0f;
    float hx = 600.0f, hy = 500.0f, hz = 400.0f;
    int sliceX = 0, sliceY = 0, sliceZ = 0;
    int largestX = 0, largestAbsY = 0;
    float maximumDistance = 1.0e7f;
    // When set, a render's messages are kept here instead of shown: a render on a worker thread
    // leaves them for the window's thread.
    std::vector<std::string>* pDeferredMessages = nullptr;

private:
    // Steps 2 to 10 of every render around the render's own box and polygons.
    void RunRender(CQuellionDC& dc, const std::function<void()>& addPolygons, int& renderedX,
                   int& renderedAbsY);
    void SetEyeDistanceFromBox();

    CPolygonStore m_polygonStore; // the polygons of every render's list
};
