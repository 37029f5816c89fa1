// The DXF back end of the drawing-context interface: what is drawn becomes an ASCII DXF drawing
// on layer "1" (strokes as LINE, texts as TEXT in CP932, ellipses as CIRCLE with a quarter of the
// summed extent magnitudes as radius); fills, polygons, rectangles and pictures are dropped.
// Coordinates are the drawing's logical units (0.1 mm, y upwards), written unchanged by "%f" from
// single precision, lines ending in CR LF.
// One writer makes one file: OpenDxf writes the header and tables, the drawing appends entities,
// CloseDxf ends the file and puts it in place. Until CloseDxf succeeds an old file stays as it was.
#pragma once

#include "foundation/contracts/QuellionDC.h"
#include "platform/TextFile.h"

#include <string>

class CCadxy : public CQuellionDC
{
public:
    CCadxy() = default;

    // Creates the drawing with the extents given and opens its entities. textFlag 1 writes texts;
    // a non-zero shiftFlag moves every text insertion point 40 units to the left. False, with
    // nothing written, when the file cannot be created; every operation then writes nothing.
    bool OpenDxf(const std::string& path, int xmin, int xmax, int ymin, int ymax, int textFlag,
                 int shiftFlag);
    // Ends the entities and the file and replaces the target; false when anything failed (the old
    // file then stays) or no drawing is open.
    bool CloseDxf();

    int Ellipse(const CRect& rect) override;
    int Ellipse(int x1, int y1, int x2, int y2) override;
    CFont SelectObject(const CFont& font) override;
    CBrush SelectObject(const CBrush& brush) override;
    CPen SelectObject(const CPen& pen) override;
    // Both return the point given.
    CPoint MoveTo(int x, int y) override;
    CPoint LineTo(int x, int y) override;
    // The insertion point lies 35 units below (x, y). Control characters become blanks, so a
    // text stays on its one line of the file.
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
    // One LINE per pair of consecutive points.
    int Polyline(const CPoint* points, int count) override;
    int DPtoLP(CRect& rect) override;
    COLORREF SetTextColor(COLORREF color) override;
    int SetBkMode(int mode) override;

private:
    void WriteLine(float x, float y);
    void WriteCircle(float x1, float y1, float x2, float y2);

    CTextWriter m_file;
    int m_colorIndex = 7;
    int m_textFlag = 0;
    int m_shiftFlag = 0;
    float m_x = 0.0f, m_y = 0.0f; // the pen
};
