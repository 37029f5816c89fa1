// The view's and the document's link to the 3D scene: one object, made at start-up and kept for
// the run, that owns the scene and the cell painter its polygons are filled with, answers the
// view's calls into the 3D display and the map drawing, and is the document's scene.
#pragma once

#include "app/VoxtraDoc.h"
#include "app/VoxtraView.h"
#include "app/drawing/CellPainter.h"
#include "app/drawing/Scene3D.h"
#include "foundation/contracts/AxisSetting.h"

class CViewParts : public IViewParts, public IDocumentScene
{
public:
    // The document's map drawing supplies the display settings; it must outlive this object.
    // Also gives the commands what they reach through it: the scene, its mode switch and the plan
    // picture of the KML export; the destructor takes them back.
    explicit CViewParts(CVoxtraDoc& document);
    ~CViewParts() override;
    CViewParts(const CViewParts&) = delete;
    CViewParts& operator=(const CViewParts&) = delete;

    // The 2D map of the grid model, the traveltime record and data set 0.
    void DrawMap(CQuellionDC& dc, int mode, int slice, float nullValue, CDrawnAxes& axes, int& drawnWidth,
                 int& drawnHeight) override;
    void SaveMapSettings() override;
    int DrawColorLegend(CQuellionDC& dc, int mode2D, int frameWidth, int frameHeight,
                        const CColorScale& scale) override;
    void LoadStandardColorScale(int unitFlag) override;
    // The first paint's log import and topography, through the commands' own work.
    void ImportLogDataFile(const std::string& path) override;
    void CreateTopography() override;
    // Plans only, through the map drawing's axis frame.
    bool ScreenToModel(CPoint logical, float& x, float& y) override;
    // The Up and Down keys: the zoom commands on the document and the view.
    void ZoomIn() override;
    void ZoomOut() override;

    // The scale of the current 3D mode, after the current 2D mode's scale was refreshed for its
    // slice; null when the 3D mode renders nothing.
    const CColorScale* SceneColorScale(float nullValue) override;
    void Render3D(CQuellionDC& dc, bool forExport, int width, int height, const CColorScale* scale,
                  float nullValue, int& drawnWidth, int& drawnHeight) override;
    // The cube's turn on every core, each worker in a scene of its own; the other renderers
    // answer false and the view renders their angles one by one.
    bool RenderTurn(TurnPictures& turn, const std::function<bool(std::size_t)>& finished) override;
    Extent SceneExtent() override;
    const CCairoDC* CachedImage(int pixelWidth, int pixelHeight, int& drawnWidth, int& drawnHeight) override;
    void StoreImage(CCairoDC image, int drawnWidth, int drawnHeight) override;
    int HorizontalAngleCount() override { return m_scene.azimuthCount; }
    void ApplyHorizontalIndex() override { m_scene.ApplyHorizontalIndex(); }

    // Both the view's and the document's.
    void ClearImageCache() override { m_scene.ClearImageCache(); }

    CCamera3D& Camera() override { return m_scene.Camera(); }
    void RebaseTables() override { m_scene.RebaseTables(); }

    CScene3D& Scene() { return m_scene; }

private:
    // The renderer the 3D mode and the model call for.
    enum class Renderer { None, Topography, Boundary, DataSections, Model };
    Renderer ChooseRenderer() const;
    // Render3D's two halves: the scene takes the map drawing's settings (and, unless exporting,
    // the size), then a scene with those settings renders with the chosen renderer.
    void PrepareScene(bool forExport, int width, int height, const CColorScale* scale);
    void RenderScene(CScene3D& scene, CQuellionDC& dc, const CColorScale* scale, float nullValue,
                     int& drawnWidth, int& drawnHeight) const;

    CVoxtraDoc& m_document;
    CScene3D m_scene;
    CCellPainter m_painter;
    // The map drawing's form of the drawn axes, kept so that a paint neither reads nor writes the
    // profile values an axis setting carries.
    CAxisSetting m_drawnAxes;
    // The scale last chosen, writable for the cell painter.
    CColorScale* m_chosenScale = nullptr;
};
