// Voxtra's one view, apart from the toolkit: its display state (CViewDisplayState), which every
// command reads and changes, the paint with the one-time import of a model handed over by the
// sibling refraction program, the drawing entry that the screen, the printer and every export
// draw through, the 3D drawing with its picture cache, the keys, the mouse, the rotation and
// what the view saves at the end.
// Logical units are 0.1 mm with y upwards; GetImagePixelScale() units make one device pixel.
//
// The wx view forwards its events here (IViewWindow is what it offers back). The calls into the
// map drawing, the 3D scene and the commands built elsewhere go through IViewParts, whose
// defaults do nothing, so the view runs before those parts exist and tests put fakes there.
#pragma once

#include "app/ViewDisplayState.h"
#include "app/drawing/CairoDC.h"
#include "app/handover/StrovikLink.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class CColorScale;
class IProcessLauncher;
class CVoxtraDoc;

// What the view asks of the toolkit's window.
class IViewWindow
{
public:
    virtual ~IViewWindow() = default;
    // Client area in device pixels.
    virtual int ClientWidth() const = 0;
    virtual int ClientHeight() const = 0;
    virtual void Invalidate() = 0;
    // The value that stands for the timer; KillTimer stops it.
    virtual int SetTimer(int id, int milliseconds) = 0;
    virtual void KillTimer(int id) = 0;
    // Status-bar panes 1 to 4 (each 100 wide).
    virtual void SetStatusPane(int pane, const std::string& text) = 0;
    // The main frame's rectangle on the screen.
    virtual CRect FrameRect() const = 0;
};

// The calls into the map drawing, the 3D scene and its cache, and the commands built elsewhere.
class IViewParts
{
public:
    virtual ~IViewParts() = default;

    // The 2D map (its title is not used).
    virtual void DrawMap(CQuellionDC& dc, int mode, int slice, float nullValue, CDrawnAxes& axes,
                         int& drawnWidth, int& drawnHeight);
    virtual void SaveMapSettings() {}

    // The colour scale the current 3D mode renders with, null when it renders nothing.
    virtual const CColorScale* SceneColorScale(float nullValue);
    // Hands the map drawing's settings and, unless exporting, the size in logical units to the scene,
    // resets its drawn extents and renders with the chosen renderer, raising drawnWidth and
    // drawnHeight. The model renderer may throw.
    virtual void Render3D(CQuellionDC& dc, bool forExport, int width, int height, const CColorScale* scale,
                          float nullValue, int& drawnWidth, int& drawnHeight);
    // The scene's drawing size and its largest x and largest |y| drawn.
    struct Extent {
        int drawingWidth = 0;
        int drawingHeight = 0;
        int maxX = 0;
        int maxAbsY = 0;
    };
    virtual Extent SceneExtent() { return {}; }
    // The cached picture of the camera's three indices at this pixel size, or null; a hit raises
    // drawnWidth and drawnHeight to the extent its render drew.
    virtual const CCairoDC* CachedImage(int pixelWidth, int pixelHeight, int& drawnWidth, int& drawnHeight)
    {
        (void)pixelWidth, (void)pixelHeight, (void)drawnWidth, (void)drawnHeight;
        return nullptr;
    }
    // Keeps a rendered picture with the extent its render drew.
    virtual void StoreImage(CCairoDC image, int drawnWidth, int drawnHeight)
    {
        (void)image, (void)drawnWidth, (void)drawnHeight;
    }
    // A full turn of pictures as a paint renders them: the scene given the window's size (width by
    // height logical units), each picture pixelWidth by pixelHeight at unitsPerPixel, for every
    // horizontal angle after the camera's up to its own, into the cache (pictures held there are
    // kept). The camera is left at its angle; drawnWidth and drawnHeight rise as the paints'
    // would. `finished` runs on the calling thread with the number of angles done and returns
    // false to stop. False when these parts leave the turn to the view, which then paints the
    // angles one by one.
    struct TurnPictures {
        int width = 0, height = 0;
        int pixelWidth = 0, pixelHeight = 0;
        double unitsPerPixel = 1.0;
        const CColorScale* scale = nullptr;
        float nullValue = 0.0f;
        int drawnWidth = 0, drawnHeight = 0;
        bool failed = false; // a render threw
    };
    virtual bool RenderTurn(TurnPictures& turn, const std::function<bool(std::size_t)>& finished)
    {
        (void)turn, (void)finished;
        return false;
    }
    virtual void ClearImageCache() {}
    virtual int HorizontalAngleCount() { return 60; }
    // Sets the camera's horizontal angle from the table entry of its (new) index.
    virtual void ApplyHorizontalIndex() {}
    // The colour bar beside the 3D picture; its right end.
    virtual int DrawColorLegend(CQuellionDC& dc, int mode2D, int frameWidth, int frameHeight,
                                const CColorScale& scale);

    // The first-paint import's steps.
    virtual void CreateTopography() {}
    virtual void ImportLogDataFile(const std::string& path) { (void)path; }
    virtual void LoadStandardColorScale(int unitFlag) { (void)unitFlag; }

    // Mouse and keys.
    virtual bool ScreenToModel(CPoint logical, float& x, float& y);
    virtual int LocalXYToLatLong(double x, double y, int unitFlag, double& latitude, double& longitude);
    virtual void ZoomIn() {}
    virtual void ZoomOut() {}
};

class CVoxtraView
{
public:
    // Key codes the wx view passes.
    enum Key : int { VK_SHIFT = 0x10, VK_ESCAPE = 0x1B, VK_UP = 0x26, VK_DOWN = 0x28 };
    static constexpr int kRotationTimer = 2;
    static constexpr int kScrollSize = 5000;

    // Also makes the data-set table's grid model, loads its settings and reads "DEFAULT_VALUE".
    explicit CVoxtraView(CVoxtraDoc& document);
    ~CVoxtraView();
    CVoxtraView(const CVoxtraView&) = delete;
    CVoxtraView& operator=(const CVoxtraView&) = delete;

    // Neither is owned; null puts the do-nothing default back.
    void SetWindow(IViewWindow* window);
    void SetParts(IViewParts* parts);
    CVoxtraDoc& GetDocument() const { return m_document; }

    void OnInitialUpdate() {}
    // Paint, print and preview: the first-paint import when it has not run, then DrawModel.
    void OnDraw(CQuellionDC& dc);
    // The first paint's import, once per process; the wx view runs it right after the frame is
    // shown, before any drawing, so that its messages never open inside a paint.
    void RunFirstPaintImport();
    bool FirstPaintDone() const { return m_bFirstPaintDone != 0; }
    // Draws the whole display; forExport 1 keeps the scene's size as the caller set it.
    void DrawModel(CQuellionDC& dc, int forExport);
    void Draw3D(CQuellionDC& dc, int forExport);

    void OnKeyDown(int key);
    void OnKeyUp(int key);
    // Points in device pixels of the client area.
    void OnMouseMove(CPoint point);
    void OnLButtonDown(CPoint point);
    void OnTimer(int id);
    void OnDestroy();

    // ID_HORIZONTAL_ROTATION and ID_FLIP_ROTATION with their update rules.
    void OnRotation();
    bool OnUpdateRotationEnable() const;
    bool OnUpdateRotationCheck() const { return m_bRotating != 0; }
    void OnFlipRotation();
    bool OnUpdateFlipRotationEnable() const { return m_bRotating == 1; }
    void PrerenderRotation();

    // The hand-over loop on the document's program path and shared block; true when started.
    bool HandOverToStrovik(const StrovikFillStep& fill);

    // What the view shows, which the commands read and change.
    CViewDisplayState& Display() { return m_display; }
    const CViewDisplayState& Display() const { return m_display; }

    // The view's own working state, open to the tests.
    int m_bRotationTimerSet = 0;
    int m_nRotationTimer = 0;
    int m_bRotating = 0;
    int m_bShiftDown = 0;
    int m_bFirstPaintDone = 0;

    // The hand-over block's name; tests point it at a block of their own.
    std::string m_handOverBlockName;
    // Starts the 2D plotting program; null starts a new process, tests record the starts.
    IProcessLauncher* m_pLauncher = nullptr;

private:
    bool PlanMode() const;
    bool ModelPointAt(CPoint point, float& x, float& y);
    void StopRotation();
    void StepHorizontalIndex(int step);
    // Drops the cached pictures when the window was resized or the model changed since they were
    // made.
    void DropStalePictures(int clientWidth, int clientHeight);

    CVoxtraDoc& m_document;
    CViewDisplayState m_display;
    IViewWindow* m_window;
    IViewParts* m_parts;
    unsigned m_drawnLoadCount = 0;
    int m_cachedClientWidth = -1;
    int m_cachedClientHeight = -1;
};

// True when the save may go on: the name is new, the writers' rule refuses it (the writer then
// says why, unasked), or the user agreed to overwrite the file.
bool ConfirmOverwrite(const std::string& path);
// Logical units per pixel of the screen, images and exports.
float GetImagePixelScale();

// The one view, for the commands; null until the program made it.
CVoxtraView* TheView();
void SetTheView(CVoxtraView* view);
