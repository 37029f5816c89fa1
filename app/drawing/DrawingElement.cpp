/*
 * Carries lines, axis ticks and polygons from scene coordinates to the drawing context. Project
 * writes perspective positions and the visible flag, MapToScreen scales and shifts those positions
 * in place, and Draw reads them, so the three belong in that order. Mapping twice without
 * projecting again would apply the transform twice. Separately, ComputeEyeDistance measures from
 * the centroid and needs ComputeCentroid to have run on the current points. Polygons with banded
 * colours pass their mapped corners to the cell painter.
 */
#include "app/drawing/DrawingElement.h"

#include "app/drawing/CellPainter.h"
#include "app/drawing/TextScale.h"
#include "foundation/helpers/Language.h"
#include "model/TruncateToInt.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Spherical to Cartesian coordinates, with angles in radians: distance 10 with both angles 0 puts
// the eye at (10, 0, 0).
CEyePoint ComputeEyePoint(double eyeDistance, double azimuth, double elevation)
{
    CEyePoint eye;
    eye.x = static_cast<float>(eyeDistance * std::cos(azimuth) * std::cos(elevation));
    eye.y = static_cast<float>(eyeDistance * std::sin(azimuth) * std::cos(elevation));
    eye.z = static_cast<float>(eyeDistance * std::sin(elevation));
    return eye;
}

CViewAngles::CViewAngles(double eyeDistance, double azimuth, double elevation)
    : eye(ComputeEyePoint(eyeDistance, azimuth, elevation)), cosAzimuth(std::cos(azimuth)),
      sinAzimuth(std::sin(azimuth)), cosElevation(std::cos(elevation)), sinElevation(std::sin(elevation))
{
}

namespace
{

// A logical coordinate as the drawing context takes it.
int ToUnits(double value)
{
    return TruncateToInt(value);
}

// Running maxima that can only grow, so one pair can be passed through many elements. Starting
// from 0 and 0, the point (250, -40) gives 250 and 40; the absolute value is needed because y
// points up from the picture's top and is negative below it.
void WidenExtents(float x, float y, int& largestX, int& largestAbsY)
{
    largestX = ToUnits(std::max<double>(largestX, x));
    largestAbsY = ToUnits(std::max<double>(largestAbsY, std::fabs(y)));
}

} // namespace

CDrawingElement::CDrawingElement(std::string_view elementName, float projection)
    : name(elementName), projectionDistance(projection)
{
}

// The defaults do nothing, so a derived element overrides just the steps it has data for.
void CDrawingElement::Draw(CQuellionDC&, int&, int&) {}
void CDrawingElement::Project(const CViewAngles&) {}
void CDrawingElement::MapToScreen(const CScreenTransform&) {}
void CDrawingElement::ComputeCentroid() {}
bool CDrawingElement::PlainQuad(CPoint (&)[4], int&, int&, int&) const
{
    return false;
}

void CDrawingElement::TransformPoint(const CScreenTransform& transform, float& x, float& y) const
{
    x = x * transform.xScale + static_cast<float>(transform.xOffset);
    y = y * transform.yScale + static_cast<float>(transform.yOffset);
}

void CDrawingElement::ComputeEyeDistance(float eyeX, float eyeY, float eyeZ)
{
    const float dx = centroid[0] - eyeX;
    const float dy = centroid[1] - eyeY;
    const float dz = centroid[2] - eyeZ;
    eyeDistance = std::sqrt(static_cast<double>(dx * dx + dy * dy + dz * dz));
}

// Takes the vector from the eye to p and resolves it along the viewing direction, which runs from
// the eye to the scene's origin, and along the picture's right and up axes. With both angles 0,
// the eye at (10, 0, 0), p = (0, 1, 2) and a projection distance of 3000, k is 300, along is 10
// and depth is 1/30, which gives sx = 30 and sy = 60. sx and sy are written even when the result
// is false.
bool CDrawingElement::ProjectPoint(const float p[3], const CViewAngles& view, float& sx, float& sy) const
{
    const CEyePoint& eye = view.eye;
    const float k = static_cast<float>(projectionDistance / 10.0);
    const double dx = static_cast<float>(p[0] - eye.x);
    const double dy = static_cast<float>(p[1] - eye.y);
    const double dz = static_cast<float>(p[2] - eye.z);
    const double ca = view.cosAzimuth, sa = view.sinAzimuth, ce = view.cosElevation, se = view.sinElevation;
    const double along = -ca * ce * dx - sa * ce * dy - se * dz;
    const double depth = along / k;
    sx = static_cast<float>((-sa * dx + ca * dy) / depth);
    sy = static_cast<float>((-ca * se * dx - sa * se * dy + ce * dz) / depth);
    // The eye's plane itself, a point behind it, or a scale of 0 or not a number.
    return along > 0.0 && depth > 0.0 && std::isfinite(sx) && std::isfinite(sy);
}

// Line

CLine3D::CLine3D(float projection) : CDrawingElement("Line", projection) {}
CLine3D::CLine3D(std::string_view elementName, float projection) : CDrawingElement(elementName, projection) {}

void CLine3D::Project(const CViewAngles& view)
{
    // Both calls are made before the results are combined, so S1 and S2 are each refreshed even if
    // the first point has no picture.
    const bool first = ProjectPoint(P1.data(), view, S1.x, S1.y);
    const bool second = ProjectPoint(P2.data(), view, S2.x, S2.y);
    visible = first && second;
}

void CLine3D::MapToScreen(const CScreenTransform& transform)
{
    TransformPoint(transform, S1.x, S1.y);
    TransformPoint(transform, S2.x, S2.y);
}

void CLine3D::ComputeCentroid()
{
    for (int c = 0; c < 3; ++c)
        centroid[c] = (P1[c] + P2[c]) * 0.5f;
}

// Takes the nearest of the midpoint and the two ends. Seen from the origin, a line from (2, 0, 0)
// to (10, 0, 0) has its centroid at 6 but gets distance 2. The base call must come first, because
// the minimum reads the eyeDistance it stores.
void CLine3D::ComputeEyeDistance(float eyeX, float eyeY, float eyeZ)
{
    auto distance = [&](const std::array<float, 3>& p) {
        const float dx = p[0] - eyeX, dy = p[1] - eyeY, dz = p[2] - eyeZ;
        return std::sqrt(static_cast<double>(dx * dx + dy * dy + dz * dz));
    };
    CDrawingElement::ComputeEyeDistance(eyeX, eyeY, eyeZ);
    eyeDistance = std::min({eyeDistance, distance(P1), distance(P2)});
}

void CLine3D::SetBackground(CQuellionDC& dc) const
{
    dc.SetBkMode(bTransparentLabel == 1 ? TRANSPARENT : OPAQUE);
}

void CLine3D::Draw(CQuellionDC& dc, int& largestX, int& largestAbsY)
{
    if (!visible)
        return;
    const CPen old = dc.SelectObject(CPen{PS_SOLID, 3, RGB(0, 0, 0)});
    dc.MoveTo(ToUnits(S1.x), ToUnits(S1.y));
    dc.LineTo(ToUnits(S2.x), ToUnits(S2.y));
    dc.SelectObject(old);
    // The ends of the line count towards the extents; the label's position does not.
    WidenExtents(S1.x, S1.y, largestX, largestAbsY);
    WidenExtents(S2.x, S2.y, largestX, largestAbsY);

    if (bLabel != 1)
        return;
    const double dx = static_cast<double>(S2.x) - S1.x;
    const double dy = static_cast<double>(S2.y) - S1.y;
    // A line seen end on has no direction in which to push the label, so it goes without one.
    if (dx == 0.0 && dy == 0.0)
        return;
    int ox = 0, oy = 0;
    if (dx == 0.0) {
        oy = dy >= 0.0 ? 30 : -30;
    } else if (dy == 0.0) {
        ox = dx >= 0.0 ? 30 : -30;
    } else {
        // Moves the label 30 units past S2, continuing the line: dx = 30 and dy = 40 have length
        // 50 and give an offset of (18, 24).
        const double length = std::sqrt(dx * dx + dy * dy);
        ox = ToUnits(dx * 30.0 / length);
        oy = ToUnits(dy * 30.0 / length);
    }
    SetBackground(dc);
    const CFont oldFont = dc.SelectObject(CTextScale().LabelFont(35));
    dc.TextOut(ToUnits(S2.x + ox), ToUnits(S2.y + oy), label);
    dc.SelectObject(oldFont);
    // The mode is set to OPAQUE whatever it was before, so code drawing afterwards cannot count on
    // its own earlier setting.
    dc.SetBkMode(OPAQUE);
}

// Axis segment

CAxisSegment3D::CAxisSegment3D(float projection) : CLine3D("AxisSegment", projection) {}

// The tick's end must have a picture too: if any of the three points fails, edge, tick and label
// are all left out.
void CAxisSegment3D::Project(const CViewAngles& view)
{
    CLine3D::Project(view);
    const bool tick = ProjectPoint(P3.data(), view, S3.x, S3.y);
    visible = visible && tick;
}

void CAxisSegment3D::MapToScreen(const CScreenTransform& transform)
{
    CLine3D::MapToScreen(transform);
    TransformPoint(transform, S3.x, S3.y);
}

// Draws edge and tick as one connected stroke. The extents are left unnamed, so an axis segment
// does not widen them.
void CAxisSegment3D::Draw(CQuellionDC& dc, int&, int&)
{
    if (!visible)
        return;
    const CPen old = dc.SelectObject(CPen{PS_SOLID, 3, RGB(0, 0, 0)});
    dc.MoveTo(ToUnits(S1.x), ToUnits(S1.y));
    dc.LineTo(ToUnits(S2.x), ToUnits(S2.y));
    dc.LineTo(ToUnits(S3.x), ToUnits(S3.y));
    dc.SelectObject(old);

    if (bLabel != 1)
        return;
    // t is the tick's direction on the picture, and adding pi moves it to the range 0 to 360
    // degrees. A tick pointing straight right has t = 0 and g = 180, which the first branch turns
    // into 0, unrotated text starting at the tick's end.
    const double t = std::atan2(static_cast<double>(S3.y) - S2.y, static_cast<double>(S3.x) - S2.x);
    double g = (t + std::numbers::pi) * 180.0 / std::numbers::pi;
    int x = 0, y = 0;
    if (g > 90.0 && g < 270.0) {
        // The tick points right: the text reads left to right from its end.
        g -= 180.0;
        x = ToUnits(S3.x);
        y = ToUnits(S3.y);
    } else {
        // For a tick pointing left the text has to start farther out, so that it reads towards the
        // tick's end. Straight left, t = pi, moves the start 62.5 units left and 20 up, before
        // conversion to whole units, and g = 360 leaves the text level.
        const int a = ToUnits(62.5 * std::cos(t));
        const int b = ToUnits(62.5 * std::sin(t));
        const int c = ToUnits(20.0 * std::sin(t));
        const int d = ToUnits(20.0 * std::cos(t));
        x = ToUnits(static_cast<double>(S3.x) + a - c);
        y = ToUnits(static_cast<double>(S3.y) + b - d);
    }
    const CTextScale textScale; // the label fonts at their defaults
    // A local copy, so the height and angle set below do not alter the shared label fonts.
    CFont font = g_language == 1 ? g_labelFont : g_labelFontArial;
    font.height = 25;
    // Escapement counts tenths of a degree: a tick at 30 degrees has g = 210, reduced to 30, and
    // gets about -300.
    font.escapement = ToUnits(-g * 10.0);
    SetBackground(dc);
    const CFont oldFont = dc.SelectObject(font);
    dc.TextOut(x, y, label);
    dc.SelectObject(oldFont);
    dc.SetBkMode(OPAQUE);
}

// Polygon

CPolygon3D::CPolygon3D(float projection, int count)
    : CDrawingElement("Polygon", projection), vertexCount(std::max(count, 0)), projected(vertexCount),
      vertices(vertexCount)
{
}

void CPolygon3D::Project(const CViewAngles& view)
{
    visible = true;
    // The loop goes on after a failed corner, so every projected point and its value belong to the
    // current view.
    for (int n = 0; n < vertexCount; ++n) {
        const float p[3] = {vertices[n].x, vertices[n].y, vertices[n].z};
        if (!ProjectPoint(p, view, projected[n].x, projected[n].y))
            visible = false;
        projected[n].value = vertices[n].value;
    }
}

void CPolygon3D::MapToScreen(const CScreenTransform& transform)
{
    for (ProjectedPoint& p : projected)
        TransformPoint(transform, p.x, p.y);
}

void CPolygon3D::ComputeCentroid()
{
    centroid = {0.0f, 0.0f, 0.0f};
    // With no vertices the centroid stays at the origin and the division below is avoided.
    if (vertexCount == 0)
        return;
    for (const Vertex& v : vertices) {
        centroid[0] += v.x;
        centroid[1] += v.y;
        centroid[2] += v.z;
    }
    for (float& c : centroid)
        c /= static_cast<float>(vertexCount);
}

// Exactly four vertices are required because the painter takes a cell of four corners. Any other
// polygon is filled flat, whatever its colorMode.
bool CPolygon3D::Banded() const
{
    return (colorMode == 1 || colorMode == 2) && vertexCount == 4 && pCellPainter;
}

// A polygon without a painter gets an outline by default; with one, the painter's cellOutline
// setting decides, even for flat polygons.
bool CPolygon3D::Outlined() const
{
    return !pCellPainter || pCellPainter->cellOutline == 1;
}

// The caller provides room for vertexCount points. Draw and PlainQuad share this conversion, so
// both report the same corners and extents, taken from the whole-unit positions.
void CPolygon3D::ScreenCorners(CPoint* points, int& largestX, int& largestAbsY) const
{
    for (int n = 0; n < vertexCount; ++n) {
        points[n] = {ToUnits(projected[n].x), ToUnits(projected[n].y)};
        WidenExtents(static_cast<float>(points[n].x), static_cast<float>(points[n].y), largestX, largestAbsY);
    }
}

bool CPolygon3D::PlainQuad(CPoint (&corners)[4], int& sheetOf, int& largestX, int& largestAbsY) const
{
    // Every test comes before ScreenCorners, so a refusal leaves the extents untouched and more
    // than four points are never written into corners.
    if (!visible || vertexCount != 4 || Banded() || Outlined())
        return false;
    sheetOf = sheet;
    ScreenCorners(corners, largestX, largestAbsY);
    return true;
}

void CPolygon3D::Draw(CQuellionDC& dc, int& largestX, int& largestAbsY)
{
    if (!visible || vertexCount == 0)
        return;
    // The scene's quads need no allocation of their own.
    CPoint few[8];
    // Declared outside the if because points may refer to its storage until the polygon is drawn.
    std::vector<CPoint> many;
    CPoint* points = few;
    if (vertexCount > 8) {
        many.resize(static_cast<size_t>(vertexCount));
        points = many.data();
    }
    ScreenCorners(points, largestX, largestAbsY);
    if (Banded()) {
        CCellCorner cell[4];
        // Positions come from the mapped corners while the value travels unchanged through
        // projection. The painter picks the colours from its scale, so fillColor and penColor play
        // no part here.
        for (int n = 0; n < 4; ++n)
            cell[n] = {points[n].x, points[n].y, projected[n].value};
        pCellPainter->DrawQuadCell(dc, cell);
        return;
    }
    CGdiObject oldPen;
    if (Outlined())
        oldPen = dc.SelectObject(CPen{PS_SOLID, 1, penColor});
    else
        oldPen = dc.SelectStockObject(NULL_PEN);
    const CBrush oldBrush = dc.SelectObject(CBrush{BS_SOLID, fillColor});
    dc.SetPolyFillMode(ALTERNATE);
    dc.Polygon(points, vertexCount);
    RestoreObject(dc, oldPen);
    dc.SelectObject(oldBrush);
}
