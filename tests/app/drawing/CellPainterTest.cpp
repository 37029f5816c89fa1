#include "app/drawing/CellPainter.h"

#include "app/drawing/CairoDC.h"
#include "app/drawing/ImageFiles.h"
#include "platform/Paths.h"
#include "support/FileBytes.h"
#include "support/RecordingDC.h"

#include <cairo.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

namespace
{

using Op = CRecordingDC::Op;

// A scale with the given boundaries; level i has colour (i + 1, 10 + i, 20 + i) so each fill
// names its level.
CColorScale Levels(std::vector<float> boundaries)
{
    CColorScale s;
    s.Allocate(static_cast<int>(boundaries.size()));
    s.levelValues = boundaries;
    for (int i = 0; i < s.n; ++i) {
        s.red[i] = i + 1;
        s.green[i] = 10 + i;
        s.blue[i] = 20 + i;
    }
    return s;
}

struct Fill {
    std::vector<CPoint> points;
    int level;
};

// The polygons drawn, each with the level its brush names; every fill must come with the null
// pen and alternate fill mode.
std::vector<Fill> Fills(const CRecordingDC& dc)
{
    std::vector<Fill> fills;
    for (const auto& c : dc.Calls()) {
        if (c.op != Op::Polygon)
            continue;
        EXPECT_EQ(c.pen.style, PS_NULL);
        EXPECT_EQ(c.brush.style, BS_SOLID);
        EXPECT_EQ(c.polyFillMode, ALTERNATE);
        fills.push_back({c.points, GetRValue(c.brush.color) - 1});
    }
    return fills;
}

std::vector<std::vector<CPoint>> Segments(const CRecordingDC& dc)
{
    std::vector<std::vector<CPoint>> lines;
    for (const auto& c : dc.Calls())
        if (c.op == Op::Polyline) {
            EXPECT_EQ(c.pen, (CPen{PS_SOLID, 0, RGB(0, 0, 0)}));
            lines.push_back(c.points);
        }
    return lines;
}

TEST(CellPainter, TriangleAcrossThreeBoundariesGivesFourBandsAndThreeSegments)
{
    CColorScale scale = Levels({0, 4, 8, 1e8f});
    CCellPainter p;
    p.colorScale = &scale;
    p.contourLines = 1;
    CRecordingDC dc;
    // Given out of order: the painter sorts by value.
    CCellCorner t[3] = {{0, 100, 10.0f}, {100, 0, 5.0f}, {0, 0, 0.0f}};
    EXPECT_EQ(p.FillBandedTriangle(dc, t), 3);
    EXPECT_EQ(t[0].value, 0.0f);
    EXPECT_EQ(t[2].value, 10.0f);

    // Worked by hand: boundary 4 cuts A-B at x = 100 / 5 * 4 and A-C at y = 100 / 10 * 4;
    // boundary 8 cuts B-C at (100 - 100 / 5 * 3, 100 / 5 * 3) and A-C at y = 80.
    const std::vector<Fill> expected = {
        {{{0, 0}, {0, 0}, {0, 0}}, 0},
        {{{0, 0}, {0, 0}, {80, 0}, {0, 40}}, 0},
        {{{0, 40}, {80, 0}, {100, 0}, {40, 60}, {0, 80}}, 1},
        {{{0, 80}, {40, 60}, {0, 100}}, 2},
    };
    const std::vector<Fill> fills = Fills(dc);
    ASSERT_EQ(fills.size(), expected.size());
    for (size_t k = 0; k < fills.size(); ++k) {
        EXPECT_EQ(fills[k].points, expected[k].points) << k;
        EXPECT_EQ(fills[k].level, expected[k].level) << k;
    }
    EXPECT_EQ(p.polygonCount, 4);
    EXPECT_EQ(Segments(dc),
              (std::vector<std::vector<CPoint>>{{{0, 0}, {0, 0}}, {{80, 0}, {0, 40}}, {{40, 60}, {0, 80}}}));
    // Segments come after every fill, each with the stock black pen selected and then undone.
    EXPECT_EQ(dc.Calls().back().op, Op::SelectPen);
    EXPECT_EQ(dc.CurrentPen(), CPen{});
    EXPECT_EQ(dc.CurrentBrush(), CBrush{});

    // Without contour lines: the same bands, no segment.
    CRecordingDC quiet;
    p.contourLines = 0;
    CCellCorner t2[3] = {{0, 100, 10.0f}, {100, 0, 5.0f}, {0, 0, 0.0f}};
    EXPECT_EQ(p.FillBandedTriangle(quiet, t2), 3);
    EXPECT_EQ(quiet.Count(Op::Polygon), 4u);
    EXPECT_EQ(quiet.Count(Op::Polyline), 0u);
}

TEST(CellPainter, WholeTriangleCases)
{
    CColorScale scale = Levels({0, 4, 8, 12});
    const struct {
        const char* what;
        float a, b, c;
        int result;
        int level;
    } rows[] = {
        {"at or below the first boundary", -5, -1, 0, 0, 0},
        {"above boundary n - 2", 8.5f, 20, 30, 1, 2},
        {"within one band", 4.5f, 5, 7, 2, 1},
        {"band edges touched", 4, 6, 8, 2, 1},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.what);
        CCellPainter p;
        p.colorScale = &scale;
        p.contourLines = 1;
        CRecordingDC dc;
        CCellCorner t[3] = {{0, 0, row.a}, {10, 0, row.b}, {0, 10, row.c}};
        EXPECT_EQ(p.FillBandedTriangle(dc, t), row.result);
        const std::vector<Fill> fills = Fills(dc);
        ASSERT_EQ(fills.size(), 1u);
        EXPECT_EQ(fills[0].level, row.level);
        EXPECT_EQ(fills[0].points, (std::vector<CPoint>{{0, 0}, {10, 0}, {0, 10}}));
        EXPECT_EQ(dc.Count(Op::Polyline), 0u);
    }
}

TEST(CellPainter, FewerThanTwoLevelsDrawNothing)
{
    CColorScale one = Levels({5});
    CColorScale none;
    for (CColorScale* s : {&one, &none, static_cast<CColorScale*>(nullptr)}) {
        CCellPainter p;
        p.colorScale = s;
        CRecordingDC dc;
        CCellCorner t[3] = {{0, 0, 1}, {10, 0, 2}, {0, 10, 3}};
        EXPECT_EQ(p.FillBandedTriangle(dc, t), -1);
        EXPECT_TRUE(dc.Calls().empty());
        EXPECT_EQ(p.polygonCount, 0);
    }
}

TEST(CellPainter, EqualCornersCrossAtTheEdgesFirstCorner)
{
    // A and B equal: boundary 4 runs along B-C from B (B is the edge's first corner on B-C).
    CColorScale scale = Levels({0, 4, 1e8f});
    CCellPainter p;
    p.colorScale = &scale;
    p.contourLines = 1;
    CRecordingDC dc;
    CCellCorner t[3] = {{0, 0, 2}, {100, 0, 2}, {0, 100, 6}};
    EXPECT_EQ(p.FillBandedTriangle(dc, t), 3);
    const std::vector<Fill> fills = Fills(dc);
    ASSERT_EQ(fills.size(), 2u);
    // Below 4: A, B, then the crossings on B-C (halfway) and A-C (halfway), level 0.
    EXPECT_EQ(fills[0].points, (std::vector<CPoint>{{0, 0}, {100, 0}, {50, 50}, {0, 50}}));
    EXPECT_EQ(fills[0].level, 0);
    // The part above the last crossed boundary up to C.
    EXPECT_EQ(fills[1].points, (std::vector<CPoint>{{0, 50}, {50, 50}, {0, 100}}));
    EXPECT_EQ(fills[1].level, 1);

    // All three corners on one boundary value: one crossing whose points are the edges' first
    // corners, then nothing above.
    CRecordingDC flat;
    CColorScale flatScale = Levels({0, 3, 1e8f});
    p.colorScale = &flatScale;
    CCellCorner u[3] = {{0, 0, 3}, {10, 0, 3}, {0, 10, 3}};
    EXPECT_EQ(p.FillBandedTriangle(flat, u), 2); // [3, 1e8) holds the whole triangle
}

TEST(CellPainter, ThePartAboveTheLastBoundaryTakesLevelNMinus2)
{
    // A range scale: last boundary 90 lies one step below the maximum.
    CColorScale scale;
    scale.SetRange(0.0f, 100.0f, 10);
    CCellPainter p;
    p.colorScale = &scale;
    CRecordingDC dc;
    CCellCorner t[3] = {{0, 0, 75}, {100, 0, 95}, {0, 100, 100}};
    EXPECT_EQ(p.FillBandedTriangle(dc, t), 3);
    std::vector<CPoint> top;
    int topLevel = -1;
    for (const auto& c : dc.Calls())
        if (c.op == Op::Polygon) {
            top = c.points;
            topLevel = -1;
            for (int i = 0; i < scale.n; ++i)
                if (c.brush.color == RGB(scale.red[i], scale.green[i], scale.blue[i]))
                    topLevel = i;
        }
    // Crossing 80 and then 90 (A-B at x = 100 / 20 * 15, A-C at y = 100 / 25 * 15); above 90
    // B and C remain.
    EXPECT_EQ(dc.Count(Op::Polygon), 3u);
    EXPECT_EQ(top, (std::vector<CPoint>{{0, 60}, {75, 0}, {100, 0}, {0, 100}}));
    EXPECT_EQ(topLevel, 8);
}

TEST(CellPainter, QuadCellDrawsFourTrianglesAroundTheTruncatedCentreThenItsOutline)
{
    CColorScale scale = Levels({0, 100, 200});
    CCellPainter p;
    p.colorScale = &scale;
    p.cellOutline = 1;
    p.outlineWidth = 3;
    CRecordingDC dc;
    // Sum of x is -7: the centre's x truncates toward zero to -1; all values inside level 0.
    const CCellCorner cell[4] = {{-10, 0, 10}, {1, 0, 20}, {1, -5, 30}, {1, -6, 40}};
    EXPECT_EQ(p.DrawQuadCell(dc, cell), 1);
    const std::vector<Fill> fills = Fills(dc);
    ASSERT_EQ(fills.size(), 4u);
    const CPoint centre{-1, -2};
    const CPoint corners[4] = {{-10, 0}, {1, 0}, {1, -5}, {1, -6}};
    for (int k = 0; k < 4; ++k) {
        // Sorted by value: the centre (25) lies between corner k and k + 1 except for k = 3.
        const std::vector<CPoint>& pts = fills[k].points;
        ASSERT_EQ(pts.size(), 3u);
        EXPECT_TRUE(std::find(pts.begin(), pts.end(), centre) != pts.end()) << k;
        EXPECT_TRUE(std::find(pts.begin(), pts.end(), corners[k]) != pts.end()) << k;
        EXPECT_TRUE(std::find(pts.begin(), pts.end(), corners[(k + 1) % 4]) != pts.end()) << k;
        EXPECT_EQ(fills[k].level, 0);
    }
    EXPECT_EQ(p.polygonCount, 4);
    // The outline last, on top of the bands, with its own pen, which is undone.
    std::vector<std::string> log = dc.Log();
    ASSERT_GE(log.size(), 7u);
    const std::vector<std::string> tail(log.end() - 7, log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"SelectPen pen 0 3 #000000", "MoveTo -10 0", "LineTo 1 0",
                                              "LineTo 1 -5", "LineTo 1 -6", "LineTo -10 0",
                                              "SelectPen pen 0 0 #000000"}));
}

TEST(CellPainter, OneBandCellGivesFourPolygonsAndNoSegment)
{
    CColorScale scale = Levels({0, 10, 20, 30});
    CCellPainter p;
    p.colorScale = &scale;
    p.contourLines = 1;
    CRecordingDC dc;
    const CCellCorner cell[4] = {{0, 0, 11}, {10, 0, 12}, {10, -10, 13}, {0, -10, 19}};
    p.DrawQuadCell(dc, cell);
    const std::vector<Fill> fills = Fills(dc);
    ASSERT_EQ(fills.size(), 4u);
    for (const Fill& f : fills)
        EXPECT_EQ(f.level, 1);
    EXPECT_EQ(dc.Count(Op::Polyline), 0u);
}

TEST(CellPainter, ATriangleAcross150BoundariesKeepsEverySegment)
{
    std::vector<float> boundaries;
    for (int i = 0; i < 152; ++i)
        boundaries.push_back(static_cast<float>(i));
    CColorScale scale = Levels(boundaries);
    CCellPainter p;
    p.colorScale = &scale;
    p.contourLines = 1;
    CRecordingDC dc;
    // Values 0.5 to 150.5 cross boundaries 1 to 150.
    CCellCorner t[3] = {{0, 0, 0.5f}, {3000, 0, 75.5f}, {0, 3000, 150.5f}};
    EXPECT_EQ(p.FillBandedTriangle(dc, t), 3);
    EXPECT_EQ(Segments(dc).size(), 150u);
    EXPECT_EQ(p.polygonCount, 151);
}

} // namespace

namespace
{

// The pixel at (x, y) of a PNG file, 0xAARRGGBB; the picture read back as any viewer reads it.
class PngPixels
{
public:
    explicit PngPixels(const std::string& path) : m_surface(cairo_image_surface_create_from_png(path.c_str()))
    {
    }
    ~PngPixels() { cairo_surface_destroy(m_surface); }
    bool Ok() const { return cairo_surface_status(m_surface) == CAIRO_STATUS_SUCCESS; }
    uint32_t At(int x, int y) const
    {
        const unsigned char* row = cairo_image_surface_get_data(m_surface) +
                                   static_cast<size_t>(y) * cairo_image_surface_get_stride(m_surface);
        uint32_t pixel;
        std::memcpy(&pixel, row + 4 * x, 4);
        return pixel;
    }

private:
    cairo_surface_t* m_surface;
};

uint32_t Argb(const CColorScale& s, int level)
{
    return 0xFF000000u | (static_cast<uint32_t>(s.red[level]) << 16) |
           (static_cast<uint32_t>(s.green[level]) << 8) | static_cast<uint32_t>(s.blue[level]);
}

TEST(CellPainter, RenderedTwoCellsShowTheirBandsContoursAndNoHole)
{
    // Five levels from 0 by 10; the values grow by one every 5 units to the right, 5 to 45, so
    // boundaries 10, 20, 30 and 40 cross at x = 25, 75, 125 and 175 (whole units: truncating the
    // crossing points leaves no sliver), and the part above 40 is the top band.
    CColorScale scale;
    ASSERT_TRUE(scale.SetRange(0.0f, 50.0f, 5));
    CCellPainter p;
    p.colorScale = &scale;
    p.contourLines = 1;
    CCairoDC dc = CCairoDC::Image(200, 100, 1.0);
    for (int c = 0; c < 2; ++c) {
        const int x0 = 100 * c, x1 = x0 + 100;
        const float v0 = static_cast<float>(x0 + 25) / 5.0f, v1 = static_cast<float>(x1 + 25) / 5.0f;
        const CCellCorner cell[4] = {{x0, 0, v0}, {x1, 0, v1}, {x1, -100, v1}, {x0, -100, v0}};
        p.DrawQuadCell(dc, cell);
    }
    const std::filesystem::path png = std::filesystem::path(HomeFolder()) / "two-cells.png";
    WriteBytes(png, PngBytes(dc));
    PngPixels image(png.string());
    ASSERT_TRUE(image.Ok());

    EXPECT_EQ(image.At(10, 30), Argb(scale, 0));
    EXPECT_EQ(image.At(50, 30), Argb(scale, 1));
    EXPECT_EQ(image.At(100, 30), Argb(scale, 2));
    EXPECT_EQ(image.At(150, 30), Argb(scale, 3));
    EXPECT_EQ(image.At(190, 5), Argb(scale, 3)); // above the last boundary
    for (CPoint at : {CPoint{25, 30}, CPoint{75, 30}, CPoint{125, 10}, CPoint{175, 10}}) {
        bool black = false;
        for (int dx = -1; dx <= 1; ++dx)
            black = black || image.At(at.x + dx, at.y) == 0xFF000000u;
        EXPECT_TRUE(black) << at.x;
    }
    int background = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            background += (image.At(x, y) >> 24) != 0xFF;
    EXPECT_EQ(background, 0);
}

// A batch fills each level once instead of each polygon: the picture must stay the one that
// painting polygon by polygon gives, apart from single pixels along shared edges and lines.
TEST(CellPainter, BatchedCellsPaintThePictureOfOnePolygonAtATime)
{
    constexpr int columns = 60, rows = 40;
    const auto value = [](int i, int j) {
        return 50.0f + 30.0f * std::sin(i * 0.21f) * std::cos(j * 0.17f) + 20.0f * std::sin((i + j) * 0.07f);
    };
    for (int lines : {0, 1}) {
        SCOPED_TRACE(lines);
        CColorScale scale(36);
        scale.SetRange(0.0f, 100.0f, 36);
        const auto paint = [&](bool batch) {
            CCairoDC dc = CCairoDC::Image(400, 300, 1.795);
            CCellPainter painter;
            painter.colorScale = &scale;
            painter.contourLines = lines;
            if (batch)
                painter.BeginBatch(dc);
            for (int i = 0; i < columns; ++i)
                for (int j = 0; j < rows; ++j) {
                    const CCellCorner cell[4] = {{i * 11, -j * 13, value(i, j)},
                                                 {i * 11, -(j + 1) * 13, value(i, j + 1)},
                                                 {(i + 1) * 11, -(j + 1) * 13, value(i + 1, j + 1)},
                                                 {(i + 1) * 11, -j * 13, value(i + 1, j)}};
                    painter.DrawQuadCell(dc, cell);
                }
            if (batch)
                painter.EndBatch(dc);
            return dc;
        };
        const CCairoDC one = paint(false), batched = paint(true);
        // With lines, each cell used to cover part of the lines of the cells before it; in a batch
        // the lines lie on top of every fill, so a line pixel may be gained, never lost.
        constexpr uint32_t black = 0xFF000000u;
        int painted = 0, differing = 0, linesLost = 0;
        for (int x = 0; x < 400; ++x)
            for (int y = 0; y < 300; ++y) {
                const uint32_t before = one.Pixel(x, y), after = batched.Pixel(x, y);
                painted += before != 0;
                linesLost += before == black && after != black;
                differing += before != after && !(lines == 1 && after == black);
            }
        EXPECT_EQ(linesLost, 0);
        EXPECT_GT(painted, 60 * 11 * 40 * 13 / 1.795 / 1.795 * 0.95);
        EXPECT_LT(differing, painted / 100) << differing << " of " << painted;
    }
}

} // namespace
