/*
 * Checks how lines, axis segments and quads are projected, labelled and drawn, by comparing
 * computed positions or the calls a recording device context received. The projection tests follow
 * the working order: world points are set, Project turns them into picture coordinates for a
 * distance and two angles, MapToScreen scales and shifts these, and Draw emits device calls. The
 * drawing tests skip that path and write screen coordinates straight into the element, so their
 * expected integers depend on Draw alone. Draw also takes two running extents by reference, which
 * several tests check along with the pen, brush and background mode being put back.
 */
#include "app/drawing/DrawingElement.h"

#include "app/drawing/CellPainter.h"
#include "foundation/helpers/Language.h"
#include "support/RecordingDC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

using Op = CRecordingDC::Op;

std::vector<CRecordingDC::Call> CallsOf(const CRecordingDC& dc, Op op)
{
    // Holds copies in drawing order, each with the pen, brush, font and modes recorded for that
    // call, so a test can check the state in force at the moment of drawing and not just the final
    // state.
    std::vector<CRecordingDC::Call> found;
    for (const auto& call : dc.Calls())
        if (call.op == op)
            found.push_back(call);
    return found;
}

// A point at distance s along the screen's right and t along its up vector from the origin,
// for a camera at azimuth a, elevation e (right (-sin a, cos a, 0), up (-cos a sin e,
// -sin a sin e, cos e)).
std::array<float, 3> OnScreenPlane(double a, double e, double s, double t)
{
    // This is s * right + t * up. Both vectors are perpendicular to the direction of the eye, so
    // the depth seen from the eye stays the same whatever s and t are.
    return {static_cast<float>(-std::sin(a) * s - std::cos(a) * std::sin(e) * t),
            static_cast<float>(std::cos(a) * s - std::sin(a) * std::sin(e) * t),
            static_cast<float>(std::cos(e) * t)};
}

TEST(DrawingElement, EyePointFromDistanceAndAngles)
{
    // The expected factors are cos(-0.6) = 0.825336, sin(-0.6) = -0.564642, cos(0.3) = 0.955336
    // and sin(0.3) = 0.295520: x = R cos a cos e, y = R sin a cos e, z = R sin e. That puts the
    // eye near (2365.4, -1618.3, 886.6).
    const CEyePoint eye = ComputeEyePoint(3000.0, -0.6, 0.3);
    EXPECT_NEAR(eye.x, 3000.0 * 0.825336 * 0.955336, 0.05);
    EXPECT_NEAR(eye.y, 3000.0 * -0.564642 * 0.955336, 0.05);
    EXPECT_NEAR(eye.z, 3000.0 * 0.295520, 0.05);
}

TEST(DrawingElement, PointStraightAheadLandsInThePictureCentre)
{
    CLine3D line(3000.0f); // P1 = P2 = the origin, straight ahead of the eye at its distance
    line.Project(3000.0, -0.6, 0.3);
    EXPECT_NEAR(line.S1.x, 0.0f, 1e-4);
    EXPECT_NEAR(line.S1.y, 0.0f, 1e-4);
    // The point projects to (0, 0), so the factors of 10 have nothing to scale and only the offset
    // (500, -400) shows.
    line.MapToScreen({10.0f, 10.0f, 500, -400});
    EXPECT_NEAR(line.S1.x, 500.0f, 1e-3);
    EXPECT_NEAR(line.S1.y, -400.0f, 1e-3);
    EXPECT_TRUE(line.IsVisible());
}

TEST(DrawingElement, RightAndUpVectorsScaleByProjectionOverDistance)
{
    // Projection distance 3000: k = 300, so a point in the plane through the origin at eye
    // distance R moves by k / R of its offset.
    struct Case {
        double a, e, R, s, t;
    } cases[] = {
        {-0.6, 0.3, 3000, 100, 0}, {-0.6, 0.3, 3000, 0, 100}, {0.0, 0.0, 3000, 50, -20},
        {1.2, 1.0, 6000, -40, 70}, {2.9, -0.8, 1500, 10, 10}, {-2.0, 4.5, 3000, 30, -60},
    };
    // Worked for the fourth row: 300 / 6000 = 0.05, so offsets -40 and 70 become -2 and 3.5. The
    // last row has an elevation beyond a quarter turn, where cos e is negative, and the same
    // formula must still hold there.
    for (const Case& c : cases) {
        CLine3D line(3000.0f);
        // Both ends share one point, which makes the line a probe for a single projected position.
        line.P1 = OnScreenPlane(c.a, c.e, c.s, c.t);
        line.P2 = line.P1;
        line.Project(c.R, c.a, c.e);
        EXPECT_NEAR(line.S1.x, c.s * 300.0 / c.R, 1e-3) << c.a << " " << c.e;
        EXPECT_NEAR(line.S1.y, c.t * 300.0 / c.R, 1e-3) << c.a << " " << c.e;
    }
}

TEST(DrawingElement, PointAtOrBehindTheEyePlaneIsNotDrawn)
{
    const CEyePoint eye = ComputeEyePoint(3000.0, -0.6, 0.3);
    const float cases[][3] = {
        {eye.x, eye.y, eye.z},                      // the eye itself
        {eye.x * 1.5f, eye.y * 1.5f, eye.z * 1.5f}, // behind it
    };
    for (const auto& p : cases) {
        CPolygon3D polygon(3000.0f);
        // Only vertex 0 is moved; one vertex at or behind the eye is enough to hide the whole
        // polygon.
        polygon.vertices[0] = {p[0], p[1], p[2], 0.0f};
        polygon.Project(3000.0, -0.6, 0.3);
        polygon.MapToScreen({10.0f, 10.0f, 500, -400});
        EXPECT_FALSE(polygon.IsVisible());
        CRecordingDC dc;
        int largestX = 0, largestAbsY = 0;
        polygon.Draw(dc, largestX, largestAbsY);
        // A hidden element must leave no trace: not even a pen selection is recorded, and the
        // extents keep their starting values.
        EXPECT_TRUE(dc.Calls().empty());
        EXPECT_EQ(largestX, 0);
        EXPECT_EQ(largestAbsY, 0);
    }
    // P1 stays at the origin, in plain view, so this shows that one bad end hides the line.
    CLine3D line(3000.0f);
    line.P2 = {eye.x, eye.y, eye.z};
    line.Project(3000.0, -0.6, 0.3);
    EXPECT_FALSE(line.IsVisible());
}

TEST(DrawingElement, LineCentroidAndNearestEyeDistance)
{
    CLine3D line;
    line.P1 = {0, 0, 0};
    line.P2 = {10, 0, 0};
    line.ComputeCentroid();
    EXPECT_EQ(line.centroid, (std::array<float, 3>{5, 0, 0}));
    // The expected distance is the smallest of the three candidates, not that of the centroid: P2
    // is off by (3, 4), the midpoint by (8, 4).
    line.ComputeEyeDistance(13, 4, 0); // P2 is 5 away, the midpoint sqrt(80), P1 sqrt(185)
    EXPECT_DOUBLE_EQ(line.eyeDistance, 5.0);
}

TEST(DrawingElement, LineDrawsWithAThickBlackPenAndWidensTheExtents)
{
    CLine3D line;
    line.S1 = {10.7f, -20.9f};
    line.S2 = {-40.2f, 35.5f};
    CRecordingDC dc;
    // The extents come in non-zero to show that Draw takes a maximum with what is there.
    // Coordinates are cut toward zero, so -20.9 gives -20. X counts with its sign, so -40 is
    // ignored and 10 wins over 5; Y counts by magnitude, so 35 wins over 30.
    int largestX = 5, largestAbsY = 30;
    line.Draw(dc, largestX, largestAbsY);
    EXPECT_EQ(dc.Log(), (std::vector<std::string>{"SelectPen pen 0 3 #000000", "MoveTo 10 -20",
                                                  "LineTo -40 35", "SelectPen pen 0 0 #000000"}));
    EXPECT_EQ(largestX, 10);
    EXPECT_EQ(largestAbsY, 35);
}

TEST(DrawingElement, LineLabelSits30UnitsBeyondItsEnd)
{
    struct Case {
        CScreenPoint s1, s2;
        int x, y;
    } cases[] = {
        {{0, 0}, {0, 100}, 0, 130},     {{0, 0}, {0, -100}, 0, -130}, {{0, 0}, {100, 0}, 130, 0},
        {{0, 0}, {-100, 0}, -130, 0},   {{0, 0}, {30, 40}, 48, 64},   {{0, 0}, {-30, -40}, -48, -64},
        {{5, 5}, {5.5f, 5.5f}, 26, 26}, // 30 / sqrt 2 = 21.2 -> 21, then 5.5 + 21 = 26.5 -> 26
    };
    // This is a global, so the test sets it itself and does not depend on what ran before.
    g_language = 0;
    // The label continues in the direction from S1 to S2. For (30, 40) the length is 50, the unit
    // direction (0.6, 0.8) and the step (18, 24), which gives (48, 64).
    for (const Case& c : cases) {
        CLine3D line;
        line.S1 = c.s1;
        line.S2 = c.s2;
        line.bLabel = 1;
        line.label = "X";
        CRecordingDC dc;
        int x = 0, y = 0;
        line.Draw(dc, x, y);
        const auto texts = CallsOf(dc, Op::TextOutString);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].args, (std::vector<int>{c.x, c.y})) << c.s2.x << " " << c.s2.y;
        EXPECT_EQ(texts[0].text, "X");
        EXPECT_EQ(texts[0].font.height, 35);
        EXPECT_EQ(texts[0].bkMode, OPAQUE);
        EXPECT_EQ(dc.BkMode(), OPAQUE);
    }
}

TEST(DrawingElement, LineLabelBackgroundAndZeroLengthLine)
{
    CLine3D line;
    // With both ends equal there is no direction in which to place the label, so no text is
    // expected even though bLabel is set.
    line.S1 = line.S2 = {50, 50};
    line.bLabel = 1;
    line.label = "Y";
    CRecordingDC dc;
    int x = 0, y = 0;
    line.Draw(dc, x, y);
    EXPECT_EQ(dc.Count(Op::TextOutString), 0u);

    line.S2 = {50, 80};
    line.bTransparentLabel = 1;
    dc.Clear();
    line.Draw(dc, x, y);
    const auto texts = CallsOf(dc, Op::TextOutString);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].bkMode, TRANSPARENT);
    // The transparent mode applies to the label's own text only; it has to be undone, or text
    // drawn later would inherit it.
    EXPECT_EQ(dc.BkMode(), OPAQUE);
}

TEST(DrawingElement, AxisLabelTurnsOverBetween90And270Degrees)
{
    struct Case {
        CScreenPoint s3; // S2 at the origin
        int x, y, escapement;
    } cases[] = {
        // Tick to the right: 180 degrees, turned to 0, the label at the tick's end.
        {{10, 0}, 10, 0, 0},
        // Down and right: 135, turned to -45.
        {{10, -10}, 10, -10, 450},
        // Tick to the left: 360, not turned: (S3.x + a - c, S3.y + b - d), a = -62, b = 0,
        // c = 0, d = -20.
        {{-10, 0}, -72, 20, -3600},
        // Up and left: 315; a = int(-44.19), b = int(44.19), c = int(14.14), d = int(-14.14).
        {{-10, 10}, -68, 68, -3150},
    };
    g_language = 0;
    // Escapement is in tenths of a degree with the sign reversed: -45 degrees gives 450, and 360
    // gives -3600. For the last row the position is x = -10 - 44 - 14 = -68 and y = 10 + 44 + 14 =
    // 68.
    for (const Case& c : cases) {
        CAxisSegment3D axis;
        axis.S3 = c.s3;
        axis.bLabel = 1;
        axis.label = "100.0";
        CRecordingDC dc;
        int largestX = 0, largestAbsY = 0;
        axis.Draw(dc, largestX, largestAbsY);
        const auto texts = CallsOf(dc, Op::TextOutString);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].args, (std::vector<int>{c.x, c.y})) << c.s3.x << " " << c.s3.y;
        EXPECT_NEAR(texts[0].font.escapement, c.escapement, 1) << c.s3.x << " " << c.s3.y;
        EXPECT_EQ(texts[0].font.height, 25);
        EXPECT_EQ(CallsOf(dc, Op::LineTo).size(), 2u);
        // In the first two rows the tick's end lies at x = 10, so a tick that counted would show
        // up here.
        EXPECT_EQ(largestX, 0); // ticks leave the extents alone
    }
}

// A banded cell painter over a scale of 3 levels from 0 to 30.
struct Painter {
    explicit Painter(int outline)
    {
        scale.SetRange(0.0f, 30.0f, 3);
        // The painter points at the scale beside it in the same object. A copied or moved Painter
        // would still point into the old one, so keep instances in place and alive as long as the
        // polygons that use them.
        painter.colorScale = &scale;
        painter.cellOutline = outline;
    }
    CColorScale scale;
    CCellPainter painter;
};

std::unique_ptr<CPolygon3D> Square(int colorMode, CCellPainter* painter)
{
    auto square = std::make_unique<CPolygon3D>();
    CPolygon3D& polygon = *square;
    // The fractions test truncation: 100.9 must be drawn as 100 and -50.5 as -50. The third
    // component set below runs 0, 10, 20, 30, the span of the scale in Painter.
    const float corners[4][2] = {{0, 0}, {100.9f, 0}, {100.9f, -50.5f}, {0, -50.5f}};
    for (int n = 0; n < 4; ++n) {
        polygon.projected[n] = {corners[n][0], corners[n][1], 10.0f * n};
    }
    polygon.penColor = RGB(1, 2, 3);
    polygon.fillColor = RGB(200, 100, 50);
    polygon.colorMode = colorMode;
    // A plain pointer the polygon does not own; the tests pass the address of a local Painter's
    // member, which must outlive the square.
    polygon.pCellPainter = painter;
    return square;
}

TEST(DrawingElement, FlatPolygonOutlineFollowsThePainter)
{
    Painter noOutline(0), outline(1);
    struct Case {
        CCellPainter* painter;
        CPen pen;
    } cases[] = {
        {nullptr, {PS_SOLID, 1, RGB(1, 2, 3)}},
        {&outline.painter, {PS_SOLID, 1, RGB(1, 2, 3)}},
        {&noOutline.painter, {PS_NULL, 0, RGB(0, 0, 0)}},
    };
    // In flat mode the painter decides only whether there is an outline: without a painter, or
    // with cellOutline set, the polygon's own pen is used, otherwise a null pen. The fill is the
    // same in all three cases.
    for (const Case& c : cases) {
        const auto square = Square(0, c.painter);
        CPolygon3D& polygon = *square;
        CRecordingDC dc;
        int largestX = 0, largestAbsY = 0;
        polygon.Draw(dc, largestX, largestAbsY);
        const auto polygons = CallsOf(dc, Op::Polygon);
        ASSERT_EQ(polygons.size(), 1u);
        EXPECT_EQ(polygons[0].pen.style, c.pen.style);
        // For a null pen only the style is compared, as its width and colour draw nothing.
        if (c.pen.style == PS_SOLID) {
            EXPECT_EQ(polygons[0].pen, c.pen);
        }
        EXPECT_EQ(polygons[0].brush, (CBrush{BS_SOLID, RGB(200, 100, 50)}));
        EXPECT_EQ(polygons[0].polyFillMode, ALTERNATE);
        EXPECT_EQ(polygons[0].points, (std::vector<CPoint>{{0, 0}, {100, 0}, {100, -50}, {0, -50}}));
        EXPECT_EQ(dc.CurrentPen(), CPen{});
        EXPECT_EQ(dc.CurrentBrush(), CBrush{});
        EXPECT_EQ(largestX, 100);
        EXPECT_EQ(largestAbsY, 50);
    }
}

TEST(DrawingElement, BandedPolygonGoesToThePainter)
{
    Painter banded(0);
    for (int mode : {1, 2}) {
        const auto square = Square(mode, &banded.painter);
        CRecordingDC dc;
        int x = 0, y = 0;
        // The count adds up over draws and the painter is shared by both passes, so it is reset
        // before each one.
        banded.painter.polygonCount = 0;
        square->Draw(dc, x, y);
        // The painter's bands, never the flat square in the polygon's own fill.
        EXPECT_GT(banded.painter.polygonCount, 0);
        // Equal counts mean that every recorded polygon came from the painter and the square added
        // none itself.
        EXPECT_EQ(dc.Count(Op::Polygon), static_cast<size_t>(banded.painter.polygonCount));
        for (const auto& call : CallsOf(dc, Op::Polygon))
            EXPECT_NE(call.brush.color, RGB(200, 100, 50));
        EXPECT_EQ(x, 100);
    }

    // Banded without a painter, or flat with one: the polygon's own fill.
    for (const auto& square : {Square(1, nullptr), Square(0, &banded.painter)}) {
        CRecordingDC dc;
        int x = 0, y = 0;
        banded.painter.polygonCount = 0;
        square->Draw(dc, x, y);
        const auto polygons = CallsOf(dc, Op::Polygon);
        ASSERT_EQ(polygons.size(), 1u);
        EXPECT_EQ(polygons[0].brush.color, RGB(200, 100, 50));
        // Still zero after the reset, so the painter was not called, even for the flat square that
        // has one.
        EXPECT_EQ(banded.painter.polygonCount, 0);
    }
}

TEST(DrawingElement, HugeProjectedCoordinatesArePinnedNotUndefined)
{
    const auto square = Square(0, nullptr);
    CPolygon3D& polygon = *square;
    // Converting a float outside the range of int is undefined behaviour in C++, so Draw must
    // limit the value first: 1e30 becomes the largest int32 and -1e30 the smallest. The two
    // corners cover one limit each.
    polygon.projected[1].x = 1e30f;
    polygon.projected[2].y = -1e30f;
    CRecordingDC dc;
    int x = 0, y = 0;
    polygon.Draw(dc, x, y);
    const auto polygons = CallsOf(dc, Op::Polygon);
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0].points[1].x, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(polygons[0].points[2].y, std::numeric_limits<int32_t>::min());
}

TEST(DrawingElement, ElementNames)
{
    EXPECT_EQ(CLine3D().name, "Line");
    EXPECT_EQ(CAxisSegment3D().name, "AxisSegment");
    EXPECT_EQ(CPolygon3D().name, "Polygon");
    CPolygon3D polygon;
    // Code that makes a polygon without giving a vertex count relies on getting a quad, as Square
    // does when it fills four corners.
    EXPECT_EQ(polygon.vertexCount, 4);
    EXPECT_EQ(polygon.penColor, RGB(0, 0, 0));
    EXPECT_EQ(polygon.fillColor, RGB(255, 255, 255));
}

} // namespace
