// The elements of the 3D picture: line segments, axis ticks with rotated labels and quadrilateral
// polygons, in scene coordinates (floats; x and y horizontal, z up, centred on the model's box).
// Each element projects itself in perspective from the camera, maps the result to logical units
// of the picture (0.1 mm, y up, origin at the picture's top left) and draws itself through
// CQuellionDC; the display list orders them by their distance from the eye.
//
// A point at or behind the eye's plane has no picture: an element with such a point, or with a
// projected coordinate that is not finite, is not drawn (it would come out mirrored or infinite).
#pragma once

#include "foundation/contracts/QuellionDC.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

// Eye point (R cos a cos e, R sin a cos e, R sin e) for eye distance R, azimuth a, elevation e.
struct CEyePoint {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};
CEyePoint ComputeEyePoint(double eyeDistance, double azimuth, double elevation);

// What every point's projection takes from the camera, worked out once for a whole render.
struct CViewAngles {
    CViewAngles(double eyeDistance, double azimuth, double elevation);
    CEyePoint eye;
    double cosAzimuth, sinAzimuth, cosElevation, sinElevation;
};

// Screen transform: x := x * xScale + xOffset, y := y * yScale + yOffset.
struct CScreenTransform {
    float xScale = 1.0f;
    float yScale = 1.0f;
    int xOffset = 0;
    int yOffset = 0;
};

class CCellPainter;

class CDrawingElement
{
public:
    // The name is a literal: a scene holds hundreds of thousands of elements.
    explicit CDrawingElement(std::string_view elementName, float projection = 3000.0f);
    virtual ~CDrawingElement() = default;
    CDrawingElement(const CDrawingElement&) = delete;
    CDrawingElement& operator=(const CDrawingElement&) = delete;

    virtual void Draw(CQuellionDC& dc, int& largestX, int& largestAbsY);
    void Project(double eyeDistance, double azimuth, double elevation)
    {
        Project(CViewAngles(eyeDistance, azimuth, elevation));
    }
    virtual void Project(const CViewAngles& view);
    virtual void MapToScreen(const CScreenTransform& transform);
    virtual void ComputeCentroid();
    virtual void TransformPoint(const CScreenTransform& transform, float& x, float& y) const;
    virtual void ComputeEyeDistance(float eyeX, float eyeY, float eyeZ);
    // The corners of a visible quad that Draw fills in fillColor alone, with no outline, the
    // extents widened as Draw widens them, and its sheet (CPolygon3D); false, with nothing
    // widened, for any other element.
    virtual bool PlainQuad(CPoint (&corners)[4], int& sheet, int& largestX, int& largestAbsY) const;

    // False after Project when a point lay at or behind the eye's plane or came out not finite.
    bool IsVisible() const { return visible; }

    std::string_view name;
    std::array<float, 3> centroid{};
    double eyeDistance = 0.0;
    float projectionDistance = 3000.0f;
    COLORREF penColor = RGB(0, 0, 0);
    COLORREF fillColor = RGB(255, 255, 255);

protected:
    // One point's screen position; false when the point has no picture.
    bool ProjectPoint(const float p[3], const CViewAngles& view, float& sx, float& sy) const;
    bool visible = true;
};

struct CScreenPoint {
    float x = 0.0f;
    float y = 0.0f;
};

class CLine3D : public CDrawingElement
{
public:
    explicit CLine3D(float projection = 3000.0f);

    void Draw(CQuellionDC& dc, int& largestX, int& largestAbsY) override;
    using CDrawingElement::Project;
    void Project(const CViewAngles& view) override;
    void MapToScreen(const CScreenTransform& transform) override;
    void ComputeCentroid() override;
    void ComputeEyeDistance(float eyeX, float eyeY, float eyeZ) override;

    std::array<float, 3> P1{};
    std::array<float, 3> P2{};
    CScreenPoint S1;
    CScreenPoint S2;
    int bLabel = 0;
    int bTransparentLabel = 0;
    std::string label;

protected:
    CLine3D(std::string_view elementName, float projection);
    void SetBackground(CQuellionDC& dc) const;
};

// A box edge with its tick: P1 to P2 along the edge, P3 the tick's end and the label's anchor.
class CAxisSegment3D : public CLine3D
{
public:
    explicit CAxisSegment3D(float projection = 3000.0f);

    void Draw(CQuellionDC& dc, int& largestX, int& largestAbsY) override;
    using CDrawingElement::Project;
    void Project(const CViewAngles& view) override;
    void MapToScreen(const CScreenTransform& transform) override;

    std::array<float, 3> P3{};
    CScreenPoint S3;
};

// A polygon's points: up to four (every quad of the scene) held in place, more on the heap, so a
// display element of a cube costs one allocation, not three.
template <typename T> class CPolygonPoints
{
public:
    explicit CPolygonPoints(int count) : m_count(static_cast<size_t>(count))
    {
        if (m_count > m_inline.size())
            m_heap = std::make_unique<T[]>(m_count);
    }
    T* begin() { return m_count > m_inline.size() ? m_heap.get() : m_inline.data(); }
    T* end() { return begin() + m_count; }
    const T* begin() const { return m_count > m_inline.size() ? m_heap.get() : m_inline.data(); }
    const T* end() const { return begin() + m_count; }
    size_t size() const { return m_count; }
    T& operator[](size_t n) { return begin()[n]; }
    const T& operator[](size_t n) const { return begin()[n]; }

private:
    size_t m_count;
    std::array<T, 4> m_inline{};
    std::unique_ptr<T[]> m_heap;
};

class CPolygon3D : public CDrawingElement
{
public:
    struct Vertex {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        float value = 0.0f;
    };
    struct ProjectedPoint {
        float x = 0.0f;
        float y = 0.0f;
        float value = 0.0f;
    };

    explicit CPolygon3D(float projection = 3000.0f, int count = 4);

    void Draw(CQuellionDC& dc, int& largestX, int& largestAbsY) override;
    using CDrawingElement::Project;
    void Project(const CViewAngles& view) override;
    void MapToScreen(const CScreenTransform& transform) override;
    void ComputeCentroid() override;
    bool PlainQuad(CPoint (&corners)[4], int& sheet, int& largestX, int& largestAbsY) const override;

    // What a draw reads first, next to the element's own fields: the display list draws its
    // elements out of the order they lie in memory.
    int vertexCount = 4;
    int colorMode = 0;                    // 0 flat; 1 or 2 banded through the painter
    CCellPainter* pCellPainter = nullptr; // not owned
    // Polygons of one sheet lie side by side in one plane, so that no two of them overlap in any
    // picture; 0 for none.
    int sheet = 0;
    CPolygonPoints<ProjectedPoint> projected;
    CPolygonPoints<Vertex> vertices;

private:
    bool Banded() const;
    bool Outlined() const;
    void ScreenCorners(CPoint* points, int& largestX, int& largestAbsY) const;
};
