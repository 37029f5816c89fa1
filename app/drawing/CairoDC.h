// The cairo + pango back end of the drawing-context interface: one class over a cairo context
// serves the window and the printer (a context someone else owns), images (ARGB32) and the
// clipboard picture (a recording; app/drawing/ImageFiles.h writes pictures out as files).
// Logical units map to device pixels by a cairo matrix: `unitsPerPixel` logical units per pixel,
// x to the right and y upwards, the logical origin at the device's top-left corner (so everything
// below it has negative y). One unit per pixel with y up is the KML images' mapping.
// Fills and lines are drawn without antialiasing and follow the device-context edge rule (a
// rectangle covers its left and top device edges, not its right and bottom ones); text is
// antialiased. A default-made object has no device: it draws nothing and `HasDevice` is false.
#pragma once

#include "foundation/contracts/QuellionDC.h"

#include <memory>
#include <string>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

class CCairoDC : public CQuellionDC
{
public:
    // No device: every operation keeps the selection state and draws nothing.
    CCairoDC();
    // Over a context that the caller owns and keeps alive (the window's paint, wx printing); its
    // user space at this moment counts as device pixels, `deviceWidth` by `deviceHeight`.
    CCairoDC(cairo_t* cr, double unitsPerPixel, int deviceWidth, int deviceHeight);
    ~CCairoDC() override;
    CCairoDC(CCairoDC&& other) noexcept;
    CCairoDC& operator=(CCairoDC&& other) noexcept;
    CCairoDC(const CCairoDC&) = delete;
    CCairoDC& operator=(const CCairoDC&) = delete;

    // An ARGB32 image of width by height pixels, all transparent black until drawn on; no device
    // when the size is not positive or the image cannot be made.
    static CCairoDC Image(int width, int height, double unitsPerPixel);
    // A picture that keeps the drawing as vector operations, width by height pixels in size, for
    // the clipboard.
    static CCairoDC Recording(int width, int height, double unitsPerPixel);

    bool HasDevice() const { return m_cr != nullptr; }
    cairo_t* Cairo() const { return m_cr; }
    // The surface this object made (image or recording); null over a caller's context.
    cairo_surface_t* Surface() const { return m_surface; }
    // Over an image in memory (CCairoDC::Image), not a page or a recording.
    bool IsImage() const;
    int DeviceWidth() const { return m_deviceWidth; }
    int DeviceHeight() const { return m_deviceHeight; }
    double UnitsPerPixel() const { return m_unitsPerPixel; }
    // 0xAARRGGBB of the image pixel at device (x, y); 0 outside the image or for other surfaces.
    uint32_t Pixel(int x, int y) const;

    // Until the matching EndClip, draws only inside the logical rectangle (and inside any clip
    // begun before it).
    void BeginClip(const CRect& rect);
    void EndClip();

    // The device pixel position of a logical point, rounded to whole pixels as every fill and
    // line rounds it.
    void LogicalToDevice(int x, int y, double& dx, double& dy) const;

    // Many polygons in one colour filled at once, without outline, as one Polygon call each
    // with a null pen would fill them (whole device pixels, no antialiasing) where they do not
    // overlap; overlapping ones are filled once. counts[p] points make polygon p.
    void FillPolygons(const CPoint* points, const int* counts, int polygons, COLORREF color);
    // The same from corners already in device pixels (x, y pairs, whole numbers), each polygon
    // turning the same way as the others.
    void FillPixelPolygons(const double* corners, const int* counts, int polygons, COLORREF color);
    // Many polylines with the selected pen as one stroke, as a Polyline call each would
    // draw them; counts[l] points make line l.
    void StrokePolylines(const CPoint* points, const int* counts, int lines);

    int Ellipse(const CRect& rect) override;
    int Ellipse(int x1, int y1, int x2, int y2) override;
    CFont SelectObject(const CFont& font) override;
    CBrush SelectObject(const CBrush& brush) override;
    CPen SelectObject(const CPen& pen) override;
    CPoint MoveTo(int x, int y) override;
    CPoint LineTo(int x, int y) override;
    int TextOut(int x, int y, const char* text) override;
    int TextOut(int x, int y, const std::string& text) override;
    CGdiObject SelectStockObject(int index) override;
    int StretchBlt(int x, int y, int width, int height, const CQuellionDC* source, int sourceX, int sourceY,
                   int sourceWidth, int sourceHeight, uint32_t rasterOperation) override;
    int FillRect(const CRect& rect, const CBrush* brush) override;
    int Polygon(const CPoint* points, int count) override;
    int SetPolyFillMode(int mode) override;
    int Rectangle(int x1, int y1, int x2, int y2) override;
    int Rectangle(const CRect& rect) override;
    int Polyline(const CPoint* points, int count) override;
    int DPtoLP(CRect& rect) override;
    COLORREF SetTextColor(COLORREF color) override;
    int SetBkMode(int mode) override;

private:
    struct FontCache;
    struct StampCache;

    static CCairoDC OverSurface(cairo_surface_t* surface, double unitsPerPixel, int width, int height);
    void AdoptSurface(cairo_surface_t* surface);
    void Release();
    // On cr, or the drawing's own context when it is null.
    void SetSourceColor(COLORREF color, cairo_t* cr = nullptr) const;
    bool PenDraws() const;
    // Fills the path built so far, by the winding rule, without antialiasing.
    void FillPathWinding(COLORREF color);
    void ApplyPen(cairo_t* cr = nullptr) const;
    // Adds one open subpath through the points, shifted by `offset` pixels onto the pen's centre.
    void AddLinePath(const CPoint* points, int count, double offset);
    void DrawEllipse(cairo_t* cr, double ax, double ay, double bx, double by) const;

    cairo_t* m_cr = nullptr;
    cairo_surface_t* m_surface = nullptr; // owned when not null
    double m_unitsPerPixel = 1.0;
    int m_deviceWidth = 0;
    int m_deviceHeight = 0;
    CPen m_pen;
    CBrush m_brush;
    CFont m_font;
    COLORREF m_textColor = 0;
    int m_bkMode = OPAQUE;
    int m_polyFillMode = ALTERNATE;
    CPoint m_position;
    // Clips begun and not ended; the stamps are copied straight into an image only without one.
    int m_clips = 0;
    std::unique_ptr<FontCache> m_fontCache;
    std::unique_ptr<StampCache> m_stamps;
};

// True when the context draws onto a device (a cairo context); false for one without a device
// and for every other back end (the DXF writer, test doubles).
bool HasDevice(const CQuellionDC& dc);
