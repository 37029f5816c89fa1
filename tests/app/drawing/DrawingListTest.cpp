#include "app/drawing/DrawingList.h"

#include "app/drawing/CairoDC.h"
#include "app/drawing/CellPainter.h"
#include "app/drawing/SceneFixture.h"
#include "app/drawing/WhiteImage.h"
#include "support/RecordingDC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace
{

// Records its draw and its release under its tag.
class Probe : public CDrawingElement
{
public:
    Probe(int tag, double distance, std::vector<int>* drawn, int* released)
        : CDrawingElement("Probe"), m_tag(tag), m_distance(distance), m_drawn(drawn), m_released(released)
    {
    }
    ~Probe() override
    {
        if (m_released)
            ++*m_released;
    }
    void ComputeEyeDistance(float, float, float) override { eyeDistance = m_distance; }
    void Draw(CQuellionDC&, int& largestX, int&) override
    {
        if (m_drawn)
            m_drawn->push_back(m_tag);
        largestX = std::max(largestX, m_tag);
    }

private:
    int m_tag;
    double m_distance;
    std::vector<int>* m_drawn;
    int* m_released;
};

TEST(DrawingList, DrawsFarthestFirstAndOfEqualDistancesTheLaterFirst)
{
    std::vector<int> drawn;
    CDrawingList list(3000.0f);
    const double distances[] = {5.0, 9.0, 5.0, 1.0, 9.0, 5.0};
    for (int n = 0; n < 6; ++n)
        ASSERT_TRUE(list.Append(std::make_unique<Probe>(n, distances[n], &drawn, nullptr)));
    list.Project(3000.0, -0.6, 0.3);
    CRecordingDC dc;
    list.Draw(dc);
    EXPECT_EQ(drawn, (std::vector<int>{4, 1, 5, 2, 0, 3}));
    EXPECT_EQ(list.largestX, 5);
}

TEST(DrawingList, FullListDropsAndReleasesTheNextElement)
{
    int released = 0;
    std::vector<int> drawn;
    {
        CDrawingList list(3000.0f);
        for (int n = 0; n < CDrawingList::kCapacity; ++n)
            ASSERT_TRUE(list.Append(std::make_unique<Probe>(0, 1.0, nullptr, &released)));
        EXPECT_FALSE(list.Append(std::make_unique<Probe>(1, 1.0, &drawn, &released)));
        EXPECT_EQ(released, 1);
        EXPECT_EQ(list.Count(), CDrawingList::kCapacity);
        CRecordingDC dc;
        list.Draw(dc);
        EXPECT_TRUE(drawn.empty());
    }
    EXPECT_EQ(released, CDrawingList::kCapacity + 1);
}

TEST(DrawingList, SortByDepthPlacesEveryKeyOnce)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        std::vector<float> keys;
        std::vector<int> order;
    } cases[] = {
        {{}, {}},
        {{3, 1, 2}, {1, 2, 0}},
        {{2, 2, 1, 2}, {2, 0, 1, 3}},
        // Keys at or above the old used-entry mark, infinities and NaN all get a place.
        {{1e9f, 5, 2e9f, 1e9f}, {1, 0, 3, 2}},
        {{nan, 4, inf, -inf, nan, 4}, {3, 1, 5, 2, 0, 4}},
    };
    for (const Case& c : cases) {
        std::vector<int> order = SortByDepth(c.keys.data(), static_cast<int>(c.keys.size()));
        EXPECT_EQ(order, c.order);
        FreeDepthOrder(order);
        EXPECT_TRUE(order.empty());
    }
}

TEST(DrawingList, ProjectMeasuresFromTheEyePoint)
{
    CDrawingList list(3000.0f);
    auto line = std::make_unique<CLine3D>();
    line->P1 = {0, 0, 0};
    line->P2 = {0, 0, 0};
    CLine3D* seen = line.get();
    list.Append(std::move(line));
    list.Project(2500.0, 1.0, 0.5);
    EXPECT_NEAR(seen->eyeDistance, 2500.0, 1e-2);
}

TEST(DrawingList, MadePolygonsGoInPastTheAppendedElementsAndLiveInItsStoreUntilItEnds)
{
    CPolygonStore store;
    {
        CDrawingList list(3000.0f, &store);
        for (int n = 0; n < CDrawingList::kCapacity; ++n)
            ASSERT_TRUE(list.Append(std::make_unique<CLine3D>()));
        EXPECT_FALSE(list.Append(std::make_unique<CLine3D>()));
        CPolygon3D* first = list.MakePolygon(3000.0f);
        CPolygon3D* second = list.MakePolygon(3000.0f, 6);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->vertexCount, 6);
        EXPECT_EQ(store.Count(), 2u);
        EXPECT_TRUE(list.AppendMade(second));
        EXPECT_TRUE(list.AppendMade(first));
        EXPECT_EQ(list.Count(), CDrawingList::kCapacity + 2);
        EXPECT_EQ(list.Element(CDrawingList::kCapacity), second);
        EXPECT_EQ(list.Element(CDrawingList::kCapacity + 1), first);
    }
    EXPECT_EQ(store.Count(), 0u);
    // The next list starts from an empty store and a list without one from its own.
    CDrawingList next(3000.0f, &store);
    ASSERT_NE(next.MakePolygon(3000.0f), nullptr);
    EXPECT_EQ(store.Count(), 1u);
    CDrawingList own(3000.0f);
    ASSERT_NE(own.MakePolygon(3000.0f), nullptr);
    EXPECT_EQ(store.Count(), 1u);
}

TEST(DrawingList, AListOfTwiceTheKeptRoomTakesEveryPolygonAndTheStoreKeepsOnlyItsRoom)
{
    CPolygonStore store;
    const int count = 2 * static_cast<int>(CPolygonStore::kKeptRoom) + 1;
    {
        CDrawingList list(3000.0f, &store);
        for (int n = 0; n < count; ++n)
            ASSERT_TRUE(list.AppendMade(list.MakePolygon(3000.0f)));
        EXPECT_EQ(list.Count(), count);
        EXPECT_GE(store.Room(), static_cast<size_t>(count));
    }
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_LE(store.Room(), CPolygonStore::kKeptRoom);
}

// Hands every call on to a cairo picture while being none itself, so that the list draws each
// element by itself, one cairo fill a polygon, as it did before it filled by colour.
class OneByOneDC : public CQuellionDC
{
public:
    explicit OneByOneDC(CCairoDC& target) : m_to(target) {}
    int Ellipse(const CRect& rect) override { return m_to.Ellipse(rect); }
    int Ellipse(int x1, int y1, int x2, int y2) override { return m_to.Ellipse(x1, y1, x2, y2); }
    CFont SelectObject(const CFont& font) override { return m_to.SelectObject(font); }
    CBrush SelectObject(const CBrush& brush) override { return m_to.SelectObject(brush); }
    CPen SelectObject(const CPen& pen) override { return m_to.SelectObject(pen); }
    CPoint MoveTo(int x, int y) override { return m_to.MoveTo(x, y); }
    CPoint LineTo(int x, int y) override { return m_to.LineTo(x, y); }
    int TextOut(int x, int y, const char* text) override { return m_to.TextOut(x, y, text); }
    int TextOut(int x, int y, const std::string& text) override { return m_to.TextOut(x, y, text); }
    CGdiObject SelectStockObject(int index) override { return m_to.SelectStockObject(index); }
    int StretchBlt(int x, int y, int width, int height, const CQuellionDC* source, int sourceX, int sourceY,
                   int sourceWidth, int sourceHeight, uint32_t rasterOperation) override
    {
        return m_to.StretchBlt(x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight,
                               rasterOperation);
    }
    int FillRect(const CRect& rect, const CBrush* brush) override { return m_to.FillRect(rect, brush); }
    int Polygon(const CPoint* points, int count) override { return m_to.Polygon(points, count); }
    int SetPolyFillMode(int mode) override { return m_to.SetPolyFillMode(mode); }
    int Rectangle(int x1, int y1, int x2, int y2) override { return m_to.Rectangle(x1, y1, x2, y2); }
    int Rectangle(const CRect& rect) override { return m_to.Rectangle(rect); }
    int Polyline(const CPoint* points, int count) override { return m_to.Polyline(points, count); }
    int DPtoLP(CRect& rect) override { return m_to.DPtoLP(rect); }
    COLORREF SetTextColor(COLORREF color) override { return m_to.SetTextColor(color); }
    int SetBkMode(int mode) override { return m_to.SetBkMode(mode); }

private:
    CCairoDC& m_to;
};

// How a picture differs from the one drawn a fill a polygon: the pixels that differ, and of those
// the ones whose colour none of the old picture's pixels around them has (more than an edge
// moved by a pixel).
struct Difference {
    int pixels = 0;
    int unexplained = 0;
};

Difference Compare(const CCairoDC& got, const CCairoDC& want)
{
    Difference d;
    const int w = want.DeviceWidth(), h = want.DeviceHeight();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t pixel = got.Pixel(x, y);
            if (pixel == want.Pixel(x, y))
                continue;
            ++d.pixels;
            bool near = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    near = near ||
                           want.Pixel(std::clamp(x + dx, 0, w - 1), std::clamp(y + dy, 0, h - 1)) == pixel;
            d.unexplained += near ? 0 : 1;
        }
    return d;
}

// Random quads, many of them crossing themselves, concave, overlapping, reaching past the picture
// or at equal distances, in three plain colours between outlined ones and lines: the colour fills
// leave the pixels that one fill each leaves, but for a few on the edges between quads.
TEST(DrawingList, PlainQuadsFilledByColourGiveThePixelsOfOneFillEach)
{
    CCellPainter painter; // no outlines
    for (unsigned seed = 1; seed <= 4; ++seed) {
        std::mt19937 random(seed);
        auto draw = [&](CQuellionDC& dc) {
            std::mt19937 again = random;
            CDrawingList list(3000.0f);
            std::uniform_int_distribution<int> x(-200, 1800), y(-1400, 100), step(-60, 60), kind(0, 39);
            const COLORREF colours[] = {RGB(200, 0, 0), RGB(0, 150, 0), RGB(0, 0, 220)};
            for (int n = 0; n < 3000; ++n) {
                const int k = kind(again);
                if (k == 0) {
                    auto line = std::make_unique<CLine3D>();
                    line->S1 = {static_cast<float>(x(again)), static_cast<float>(y(again))};
                    line->S2 = {static_cast<float>(x(again)), static_cast<float>(y(again))};
                    line->eyeDistance = again() % 50;
                    list.Append(std::move(line));
                    continue;
                }
                auto quad = std::make_unique<CPolygon3D>();
                const int cx = x(again), cy = y(again);
                for (int c = 0; c < 4; ++c)
                    quad->projected[c] = {static_cast<float>(cx + step(again)),
                                          static_cast<float>(cy + step(again)), 0.0f};
                quad->fillColor = colours[again() % 3];
                quad->pCellPainter = k == 1 ? nullptr : &painter;
                quad->eyeDistance = again() % 50;
                list.Append(std::move(quad));
            }
            list.Draw(dc);
            return std::make_pair(list.largestX, list.largestAbsY);
        };
        CCairoDC byColour = WhiteImage(300, 240, 5.0), oneByOne = WhiteImage(300, 240, 5.0);
        OneByOneDC each(oneByOne);
        const auto extents = draw(byColour);
        EXPECT_EQ(extents, draw(each)) << seed;
        // cairo's union of overlapping quads may take or leave a pixel on an edge that the
        // separate fills leave or take; nothing else may move.
        const Difference d = Compare(byColour, oneByOne);
        EXPECT_EQ(d.unexplained, 0) << seed;
        EXPECT_LE(d.pixels, 300 * 240 / 1000) << seed;
    }
}

class DrawingListScene : public SceneModelTest
{
};

// A model of banded values with a pit seen from around and from below: the cube's picture filled
// by colour is the picture of one fill a polygon but for a few pixels on edges; with cell
// outlines nothing is filled by colour and the picture is the same to the pixel.
TEST_F(DrawingListScene, CubeFilledByColourGivesThePixelsOfOneFillEach)
{
    CGridModel& m = Model();
    m.Allocate(24, 18, 8);
    m.DX = m.DY = 10.0f;
    m.DZ = 5.0f;
    m.xmin = 0, m.xmax = 240, m.ymin = 0, m.ymax = 180, m.zmin = -40, m.zmax = 0;
    for (int i = 0; i < 24; ++i)
        for (int j = 0; j < 18; ++j)
            for (int k = 0; k < 8; ++k)
                m.Value(i, j, k) = static_cast<float>((i * 37 + j * 53 + k * 400) % 3000);
    for (int i = 8; i < 16; ++i)
        for (int j = 6; j < 12; ++j)
            m.Value(i, j, 0) = -1.0f; // a pit in the top, below the threshold
    CCellPainter painter;
    scene.pCellPainter = &painter;
    scene.imageWidth = 3000;
    scene.imageHeight = 2400;
    scene.SetZoomTable(12.0f);
    const int angles[][2] = {{0, 0}, {7, 3}, {15, 10}, {22, 50}, {33, 5}, {45, 56}, {52, 20}};
    for (const auto& angle : angles) {
        LookFrom(angle[0], angle[1]);
        CCairoDC byColour = WhiteImage(300, 240, 10.0), oneByOne = WhiteImage(300, 240, 10.0);
        OneByOneDC each(oneByOne);
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        scene.DrawModel(byColour, &scale, 0.0f, x1, y1);
        scene.DrawModel(each, &scale, 0.0f, x2, y2);
        EXPECT_EQ(x1, x2);
        EXPECT_EQ(y1, y2);
        const Difference d = Compare(byColour, oneByOne);
        EXPECT_EQ(d.unexplained, 0) << angle[0] << " " << angle[1];
        EXPECT_LE(d.pixels, 300 * 240 / 1000) << angle[0] << " " << angle[1];
    }
    // A render after renders from other angles, its polygons made again in the scene's store,
    // gives the picture of a scene that renders it first.
    CScene3D fresh;
    fresh.CopyRenderSettings(scene);
    CCairoDC again = WhiteImage(300, 240, 10.0), first = WhiteImage(300, 240, 10.0);
    int x0 = 0, y0 = 0;
    scene.DrawModel(again, &scale, 0.0f, x0, y0);
    fresh.DrawModel(first, &scale, 0.0f, x0, y0);
    EXPECT_EQ(Compare(again, first).pixels, 0);

    painter.cellOutline = 1;
    LookFrom(15, 10);
    CCairoDC byColour = WhiteImage(300, 240, 10.0), oneByOne = WhiteImage(300, 240, 10.0);
    OneByOneDC each(oneByOne);
    int x = 0, y = 0;
    scene.DrawModel(byColour, &scale, 0.0f, x, y);
    scene.DrawModel(each, &scale, 0.0f, x, y);
    EXPECT_EQ(Compare(byColour, oneByOne).pixels, 0);
}

} // namespace
