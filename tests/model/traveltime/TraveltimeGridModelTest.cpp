/*
 * Checks how far grid columns lie from the data points and which are masked for it, the nearest
 * point index, and where stations, rays, points and lines land on a map. Expected values are
 * worked out by hand or by a plain scan of the points. Several scans are compared without a
 * tolerance, so their arithmetic has to follow that of the tested code. Flagged points are kept
 * apart from the ordinary ones throughout. The drawing tests read back the calls a CRecordingDC
 * has recorded and compare their pixels with origin, scale and shift applied by hand.
 */
#include "model/GridModel.h"
#include "model/traveltime/NearestPointIndex.h"
#include "model/traveltime/TraveltimeData.h"

#include "model/ModelTestSupport.h"
#include "support/RecordingDC.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <limits>
#include <random>

namespace
{

using Op = CRecordingDC::Op;

// A 4 x 4 grid of 10-unit columns, 2 levels, with one data point at (5, 5): column centres
// (5 + 10 i, 5 + 10 j) lie 10 i, 10 j from it.
struct SmallGrid {
    CGridModel model;
    CTraveltimeData data;
    // Only the first point is ordinary; the one at (30, 30) is flagged. The points are assigned as
    // a list, so the count of flagged ones has to be renewed before the model uses the data.
    SmallGrid()
    {
        model.DX = model.DY = 10.0f;
        model.Allocate(4, 4, 2);
        model.modelNX = model.modelNY = 4;
        data.points = {{5.0f, 5.0f, 0.0f, 0}, {30.0f, 30.0f, 0.0f, 1}};
        data.RecountFlaggedPoints();
    }
};

// Kind 10 measures to the ordinary points and -1 to the flagged ones. The centre of column (3, 3)
// is (35, 35), 5 and 5 from the flagged point, hence 5 sqrt(2); the ordinary point would give
// 42.4.
TEST(DistanceToData, ChoosesFlaggedPointsOnlyForKindMinusOneAndKeepsTheMapWithoutPoints)
{
    SmallGrid g;
    g.model.ClearDistanceMap();
    // The centre of column (2, 1) is (25, 15), 20 and 10 from the point, so the distance is
    // sqrt(400 + 100). It is returned and also stored in the map.
    EXPECT_FLOAT_EQ(g.model.ComputeDistanceToData(2, 1, g.data, 10), std::sqrt(500.0f));
    EXPECT_FLOAT_EQ(g.model.distanceMap(2, 1), std::sqrt(500.0f));
    EXPECT_FLOAT_EQ(g.model.ComputeDistanceToData(3, 3, g.data, -1), 5.0f * std::sqrt(2.0f));

    CTraveltimeData onlyFlagged;
    onlyFlagged.points = {{5.0f, 5.0f, 0.0f, 1}};
    onlyFlagged.RecountFlaggedPoints();
    // No ordinary point means a result of -1. Column (0, 0) was not measured before, so the map
    // still shows the -1 that ClearDistanceMap left.
    EXPECT_EQ(g.model.ComputeDistanceToData(0, 0, onlyFlagged, 10), -1.0f);
    EXPECT_EQ(g.model.distanceMap(0, 0), -1.0f);
}

// A column is masked above the maximum, not at it: with 10 the column on the point and the two at
// exactly 10 stay, so 16 - 3 = 13 go. Even with 0 the column on the point stays. Masking takes
// whole columns, so two levels double the cell count.
TEST(DistanceToData, MasksTheColumnsBeyondTheMaximumDistance)
{
    struct Case {
        float maximum;
        int maskedColumns; // columns with a distance above the maximum
    };
    // Distances 10 sqrt(i^2 + j^2): 0, 10 (2), 14.1 (1), 20 (2), 22.4 (2), 28.3, 30 (2), 31.6 (2), 36.1
    // (2), 42.4.
    const Case cases[] = {{1.0e9f, 0}, {25.0f, 8}, {10.0f, 13}, {0.0f, 15}};
    for (const Case& c : cases) {
        SmallGrid g;
        g.model.MaximumDistance = c.maximum;
        EXPECT_EQ(g.model.MaskCellsBeyondMaxDistance(g.data), 2 * c.maskedColumns) << c.maximum;
        EXPECT_EQ(g.model.maskedCellCount, 2 * c.maskedColumns);
        int columns = 0;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                const float d = 10.0f * std::sqrt(static_cast<float>(i * i + j * j));
                EXPECT_NEAR(g.model.distanceMap(i, j), d, 1e-4f);
                // The word is 1 or 0, so its sum over one level counts the columns, and the other
                // level has to hold the same.
                const int word = g.model.CellFlags(i, j, 0).masked;
                EXPECT_EQ(g.model.CellFlags(i, j, 1).masked, word);
                columns += word;
            }
        EXPECT_EQ(columns, c.maskedColumns) << c.maximum;
    }

    SmallGrid noPoint;
    // The only point is flagged, so no column has a distance. Even a maximum of 0 must then mask
    // nothing rather than everything.
    noPoint.data.points = {{5.0f, 5.0f, 0.0f, 1}};
    noPoint.model.MaximumDistance = 0.0f;
    EXPECT_EQ(noPoint.model.MaskCellsBeyondMaxDistance(noPoint.data), 0);
}

// The index must give exactly the smallest PlanDistance that a scan of every point gives.
TEST(NearestPointIndex, AgreesWithAScanOfEveryPoint)
{
    std::mt19937 random(11);
    struct Layout {
        const char* name;
        std::function<std::pair<float, float>()> point;
    };
    // The layouts differ in the extent of the points: wide, 2 by 2, a line without height, and one
    // place with no extent at all, where scaling by the extent would divide by zero.
    std::uniform_real_distribution<float> wide(-50.0f, 250.0f), narrow(99.0f, 101.0f), line(0.0f, 200.0f);
    const Layout layouts[] = {
        {"scattered",
         [&] {
             return std::pair{wide(random), wide(random)};
         }},
        {"clustered",
         [&] {
             return std::pair{narrow(random), narrow(random)};
         }},
        {"on a line",
         [&] {
             return std::pair{line(random), 42.0f};
         }},
        {"repeated",
         [&] {
             return std::pair{10.0f, 20.0f};
         }},
    };
    for (const Layout& layout : layouts)
        for (int count : {1, 2, 37, 500}) {
            std::vector<float> x, y;
            for (int n = 0; n < count; ++n) {
                auto [px, py] = layout.point();
                x.push_back(px);
                y.push_back(py);
            }
            const CNearestPointIndex index(x, y);
            for (int q = 0; q < 300; ++q) {
                // Queries run from -135 to 315 on both axes, past the scattered points at -50 to
                // 250 on every side.
                const float qx = wide(random) * 1.5f - 60.0f, qy = wide(random) * 1.5f - 60.0f;
                // The scan calls the same PlanDistance on the same floats, so the smallest value
                // can be compared exactly, whatever order the index visits the points in.
                float best = PlanDistance(qx, qy, x[0], y[0]);
                for (int n = 1; n < count; ++n)
                    best = std::min(best, PlanDistance(qx, qy, x[n], y[n]));
                ASSERT_EQ(index.NearestDistance(qx, qy), best) << layout.name << " " << count << " " << q;
            }
        }
    EXPECT_EQ(CNearestPointIndex({}, {}).NearestDistance(0, 0), -1.0f);
}

// The nearest point by the squared distance in double precision, the lowest position on a tie,
// against a scan of every point: for queries inside the points, far outside them across either
// axis or both (where the search must stop early and still be right), and with points that
// share places.
TEST(NearestPointIndex, NearestPointAgreesWithAScanAlsoFarOutsideThePoints)
{
    std::mt19937 random(29);
    // The points keep to 0 to 500 in x and 0 to 800 in y at most, so many of these queries lie
    // hundreds of units outside.
    std::uniform_real_distribution<float> half(0.0f, 500.0f), full(0.0f, 800.0f), query(-900.0f, 1900.0f);
    std::uniform_int_distribution<int> grid(0, 20);
    const struct {
        const char* name;
        std::function<std::pair<float, float>()> point;
    } layouts[] = {
        {"half the plan",
         [&] {
             return std::pair{half(random), full(random)};
         }},
        {"on a lattice (ties)",
         [&] {
             return std::pair{25.0f * grid(random), 40.0f * grid(random)};
         }},
        {"one place",
         [&] {
             return std::pair{3.0f, 4.0f};
         }},
    };
    for (const auto& layout : layouts)
        for (int count : {1, 3, 200, 3000}) {
            std::vector<float> x, y;
            for (int n = 0; n < count; ++n) {
                auto [px, py] = layout.point();
                x.push_back(px);
                y.push_back(py);
            }
            const CNearestPointIndex index(x, y);
            for (int q = 0; q < 400; ++q) {
                // Lattice queries hit ties exactly; the others land anywhere.
                const double qx = q % 2 ? query(random) : 12.5 * (grid(random) * 3 - 20);
                // 12.5 and 20 are half the lattice spacing of 25 and 40. With 7 drawn on both axes
                // the query is (12.5, 20), equally far from (0, 0), (25, 0), (0, 40) and (25, 40).
                const double qy = q % 2 ? query(random) : 20.0 * (grid(random) * 3 - 20);
                int expected = 0;
                double best = 0.0;
                for (int n = 0; n < count; ++n) {
                    // The differences are taken in double, where the lattice values square without
                    // rounding, so ties are true ties. The strict comparison below then keeps the
                    // lowest position.
                    const double dx = x[n] - qx, dy = y[n] - qy, d2 = dx * dx + dy * dy;
                    if (n == 0 || d2 < best)
                        best = d2, expected = n;
                }
                ASSERT_EQ(index.NearestPoint(qx, qy), expected)
                    << layout.name << " " << count << " " << qx << " " << qy;
                // The distance is checked apart from the position because it is computed from the
                // query rounded to float.
                float nearest = PlanDistance(float(qx), float(qy), x[0], y[0]);
                for (int n = 1; n < count; ++n)
                    nearest = std::min(nearest, PlanDistance(float(qx), float(qy), x[n], y[n]));
                ASSERT_EQ(index.NearestDistance(float(qx), float(qy)), nearest)
                    << layout.name << " " << count;
            }
        }
    // Without points there is no position to give, and -1 cannot be mistaken for one.
    EXPECT_EQ(CNearestPointIndex({}, {}).NearestPoint(0, 0), -1);
    // Points without a place are left out, positions still count in the lists given.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // (1, 0) is nearer than (9, 0) and stands third in the lists. The answer is 2, not the 1 it
    // would be if the point without a place were left out of the numbering.
    EXPECT_EQ(CNearestPointIndex({nan, 9.0f, 1.0f}, {0.0f, 0.0f, 0.0f}).NearestPoint(0, 0), 2);
}

// The mask of points on half the plan, columns far from them included, against a scan of every
// point for every column written here: the distances and masked words agree exactly.
// Two layers are masked on the calling thread, 120 on every core (and on one, which must agree).
TEST(MaskCellsBeyondMaxDistance, PointsOnHalfThePlanAgreeWithAScan)
{
    const struct {
        int nz;
        const char* threads;
    } cases[] = {{2, nullptr}, {120, nullptr}, {120, "1"}, {120, "3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nz << " layers, threads " << (c.threads ? c.threads : "all"));
        CGridModel model;
        // 60 x 40 columns of 5 make a plan of 300 x 200, and the points drawn below keep to its
        // half with x up to 150.
        model.DX = model.DY = 5.0f;
        model.Allocate(60, 40, c.nz);
        model.modelNX = 60;
        model.modelNY = 40;
        model.MaximumDistance = 12.0f;
        CTraveltimeData data;
        std::mt19937 random(31);
        std::uniform_real_distribution<float> x(0.0f, 150.0f), y(0.0f, 200.0f);
        // Every seventh point is flagged, 215 of the 1500. The scan leaves them out, as the mask
        // has to.
        for (int n = 0; n < 1500; ++n)
            data.AppendPoint({x(random), y(random), 0.0f, n % 7 == 0 ? 1 : 0});
        data.RecountFlaggedPoints();
        int expectedMasked = 0;
        std::vector<float> distance;
        for (int i = 0; i < 60; ++i)
            for (int j = 0; j < 40; ++j) {
                // The centres are multiples of 2.5 and exact in a float, so the scan and the model
                // start from the same numbers and their distances can be compared with ==.
                const float cx = (i + 0.5f) * 5.0f, cy = (j + 0.5f) * 5.0f;
                float best = std::numeric_limits<float>::infinity();
                for (const CSurveyPoint& p : data.points)
                    if (p.flag == 0)
                        best = std::min(best, PlanDistance(cx, cy, p.x, p.y));
                // Stored with j running fastest, so column (i, j) is found again at i * 40 + j.
                distance.push_back(best);
                expectedMasked += best > 12.0f ? c.nz : 0;
            }
        // The thread count holds for this one call. It is unset before the checks, so neither a
        // failed ASSERT nor the next case carries it on.
        if (c.threads)
            setenv("QUELLION_THREADS", c.threads, 1);
        const int masked = model.MaskCellsBeyondMaxDistance(data);
        unsetenv("QUELLION_THREADS");
        EXPECT_EQ(masked, expectedMasked);
        EXPECT_EQ(model.maskedCellCount, expectedMasked);
        // Columns 32 to 59 have their centres at 162.5 and beyond, at least 12.5 from any point,
        // which is above the maximum of 12. They alone make 28 * 40 = 1120 masked columns.
        EXPECT_GT(expectedMasked, c.nz * 1000); // the half without points lies beyond
        for (int i = 0; i < 60; ++i)
            for (int j = 0; j < 40; ++j) {
                const float d = distance[size_t(i * 40 + j)];
                ASSERT_EQ(model.distanceMap(i, j), d) << i << " " << j;
                // Only the first and the last layer are looked at; the total compared above
                // accounts for those between.
                for (int k : {0, c.nz - 1})
                    ASSERT_EQ(model.CellFlags(i, j, k).masked, d > 12.0f ? 1 : 0)
                        << i << " " << j << " " << k;
            }
    }
}

// Line ends and nodes are moved by the model's minimum (100, 200): the start (110, 210) becomes
// (10, 10) and the node (140, 250) becomes (40, 50).
TEST(SetLineGeometry, CopiesLineEndsAndNodeLocationsIntoTheModelFrame)
{
    CFreshRecords fresh;
    CGridModel model;
    model.xmin = 100.0f;
    model.ymin = 200.0f;
    COrvandelData3D& first = *g_dataSetTable.DataSet(0);
    first.startX = 110.0f;
    first.startY = 210.0f;
    first.endX = 150.0f;
    first.endY = 260.0f;
    CNodeLocation a, b;
    a.m_x = 120.0;
    a.m_y = 215.0;
    b.m_x = 140.0;
    b.m_y = 250.0;
    first.nodeLocations = {a, b};
    // This set has no node locations and so gives no vertices. Its y values are not set here and
    // count as 0, which puts the end at 0 - 200 = -200.
    COrvandelData3D& second = *g_dataSetTable.DataSet(1);
    second.startX = 100.0f;
    second.endX = 300.0f;
    CTraveltimeData data;
    data.lines.resize(5); // replaced, not added to
    model.SetLineGeometry(g_dataSetTable, 2, data);
    ASSERT_EQ(data.LineCount(), 2);
    EXPECT_EQ(data.lines[0].start.x, 10.0f);
    EXPECT_EQ(data.lines[0].start.y, 10.0f);
    EXPECT_EQ(data.lines[0].end.x, 50.0f);
    EXPECT_EQ(data.lines[0].end.y, 60.0f);
    ASSERT_EQ(data.lines[0].vertices.size(), 2u);
    EXPECT_EQ(data.lines[0].vertices[1].x, 40.0f);
    EXPECT_EQ(data.lines[0].vertices[1].y, 50.0f);
    EXPECT_TRUE(data.lines[1].vertices.empty());
    EXPECT_EQ(data.lines[1].end.x, 200.0f);
    EXPECT_EQ(data.lines[1].end.y, -200.0f);
}

TEST(TraveltimeDrawing, SourcesAndReceiversAreSmallEllipsesSourcesInRed)
{
    CTraveltimeData data;
    data.receivers = {{1.0f, 2.0f, 0, 0}, {2.5f, -1.0f, 0, 0}};
    data.sources = {{0.5f, 0.5f, 0, 0}};
    CGridModel model;
    model.modelNY = 3;
    model.DY = 1.0f; // height 3
    CRecordingDC dc;
    data.DrawSourcesAndReceivers(dc, model, 0, 100, 200, 10.0f, 20.0f, 1.0, 0.5);
    // x = 100 + (x + 1) 10, y = -(200 + (3 - (y - 0.5)) 20), as every plan mark is placed.
    const auto& calls = dc.Calls();
    // Five calls: an ellipse for each of the two receivers, the red brush, the source's ellipse
    // and the old brush back. The first centre is x = 100 + 2 * 10 = 120 and y = -(200 + 1.5 * 20)
    // = -230, with 2 to each side.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].args, (std::vector<int>{118, -228, 122, -232}));
    EXPECT_EQ(calls[1].args, (std::vector<int>{133, -288, 137, -292}));
    EXPECT_EQ(calls[2].op, Op::SelectBrush);
    EXPECT_EQ(calls[3].brush, (CBrush{BS_SOLID, RGB(255, 0, 0)}));
    EXPECT_EQ(calls[3].args, (std::vector<int>{113, -258, 117, -262}));
    EXPECT_EQ(dc.CurrentBrush(), CBrush{});
}

// A station, a ray's end, a point mark and a line's vertex at one position share one centre on
// the map, in the plans (the stored rows' height) and in the extents map (the extents' height).
TEST(TraveltimeDrawing, StationsRaysPointsAndLinesShareOnePlacement)
{
    CGridModel model;
    model.modelNX = 10;
    model.modelNY = 8;
    model.DX = model.DY = 5.0f; // 50 x 40
    // The extents are 60 high but the rows only 8 * 5 = 40, so a drawing that took the wrong
    // height would land (60 - 40) * 4 = 80 pixels off.
    model.ymin = -10.0f;
    model.ymax = 50.0f; // the extents' height 60
    const CSurveyPoint at{12.0f, 7.0f, 0, 0};
    CTraveltimeData data;
    data.receivers = {at};
    data.sources = {at};
    data.points = {at};
    CPickRecord pick;
    pick.source = 0;
    pick.receiver = 0;
    data.picks = {pick};
    // Both ends lie at the one position and there are no vertices, so MoveTo and LineTo must give
    // the same pixel.
    data.lines.push_back({{at.x, at.y}, {at.x, at.y}, {}});
    struct Case {
        int mode;
        CPoint centre;
    } cases[] = {
        // (200 + (12 + 3) 4, -(300 + (40 - (7 - 2)) 4)) and the extents' (60 - 5) 4.
        {0, {260, -440}},
        {-2, {260, -520}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CRecordingDC dc;
        data.DrawSourcesAndReceivers(dc, model, c.mode, 200, 300, 4.0f, 4.0f, 3.0, 2.0);
        data.DrawRayPaths(dc, model, c.mode, 200, 300, 4.0f, 4.0f, 3.0, 2.0);
        data.DrawLineGeometry(dc, model, c.mode, 200, 300, 4.0f, 4.0f, 3.0, 2.0);
        if (c.mode == 0)
            data.DrawPointMarks(dc, model, c.mode, 200, 300, 4.0f, 4.0f, 3.0, 2.0);
        int checked = 0;
        for (const auto& call : dc.Calls()) {
            if (call.op == Op::Ellipse) {
                ASSERT_EQ(call.args.size(), 4u);
                // Taking the mean of the corners lets marks of different sizes be compared by
                // their centre.
                EXPECT_EQ((call.args[0] + call.args[2]) / 2, c.centre.x);
                EXPECT_EQ((call.args[1] + call.args[3]) / 2, c.centre.y);
                ++checked;
            } else if (call.op == Op::Polyline) {
                EXPECT_EQ(call.points, (std::vector<CPoint>{c.centre, c.centre}));
                ++checked;
            } else if (call.op == Op::MoveTo || call.op == Op::LineTo) {
                EXPECT_EQ(call.args, (std::vector<int>{c.centre.x, c.centre.y}));
                ++checked;
            }
        }
        // Two station ellipses, one polyline for the ray, and a MoveTo and a LineTo for the line
        // make 5; the point mark, drawn here only in mode 0, makes 6. Without this count a drawing
        // that issued no call would pass unnoticed.
        EXPECT_EQ(checked, c.mode == 0 ? 6 : 5);
    }
}

TEST(TraveltimeDrawing, RayPathsSkipPicksThatNameNoStation)
{
    CTraveltimeData data;
    data.sources = {{1.0f, 1.0f, 0, 0}};
    data.receivers = {{3.0f, -2.0f, 0, 0}};
    CPickRecord good, bad;
    good.source = 0;
    good.receiver = 0;
    bad.source = 0;
    bad.receiver = 7;
    // The pick naming receiver 7 of a list of one comes first, so the good one is drawn only if
    // the loop passes over the other and goes on.
    data.picks = {bad, good};
    CGridModel model;
    model.modelNY = 2;
    model.DY = 5.0f; // height 10
    CRecordingDC dc;
    data.DrawRayPaths(dc, model, 0, 10, 20, 2.0f, 3.0f, 0.0, 0.0);
    ASSERT_EQ(dc.Calls().size(), 1u);
    // (10 + 1 2, -(20 + (10 - 1) 3)) to (10 + 3 2, -(20 + (10 + 2) 3)).
    EXPECT_EQ(dc.Calls()[0].points, (std::vector<CPoint>{{12, -47}, {16, -56}}));
}

// Of the three points only the first gets a mark: x = 50 lies beyond the width of 40, and the
// third is flagged, though it shares the first one's place.
TEST(TraveltimeDrawing, PointMarksFlipYInsideTheModelAndLinesUseAWideBlackPen)
{
    CTraveltimeData data;
    data.points = {{10.0f, 5.0f, 0, 0}, {50.0f, 5.0f, 0, 0}, {10.0f, 5.0f, 0, 1}};
    data.RecountFlaggedPoints();
    CGridModel model;
    model.modelNX = 4;
    model.modelNY = 2;
    model.DX = model.DY = 10.0f; // 40 x 20: the point at x = 50 is outside
    CRecordingDC dc;
    data.DrawPointMarks(dc, model, 0, 100, 50, 2.0f, 2.0f, 1.0, 1.0);
    // px = 100 + (10 + 1) 2 = 122, py = 50 + (20 - (5 - 1)) 2 = 82.
    ASSERT_EQ(dc.Count(Op::Ellipse), 1u);
    // The mark reaches 7 to each side of the centre (122, -82).
    EXPECT_EQ(dc.Calls()[1].args, (std::vector<int>{115, -75, 129, -89}));
    EXPECT_EQ(dc.Calls()[1].brush, (CBrush{BS_SOLID, RGB(255, 255, 255)}));

    dc.Clear();
    // The line is given as start, end and then vertices, but it is drawn start, vertex, end: (0,
    // 0), (10, 5), (20, 10).
    data.lines.push_back({{0.0f, 0.0f}, {20.0f, 10.0f}, {{10.0f, 5.0f}}});
    // In mode -2 the height is ymax - ymin = 30 and not the rows' 20, so the start at y = 0 falls
    // at -(7 + 30) = -37.
    model.ymin = 0.0f;
    model.ymax = 30.0f;
    data.DrawLineGeometry(dc, model, -2, 5, 7, 1.0f, 1.0f, 0.0, 0.0);
    const auto& calls = dc.Calls();
    // The pen, one MoveTo, two LineTo and the old pen put back.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[1].op, Op::MoveTo);
    EXPECT_EQ(calls[1].pen, (CPen{PS_SOLID, 8, RGB(0, 0, 0)}));
    EXPECT_EQ(calls[1].args, (std::vector<int>{5, -37})); // height 30 in mode -2
    EXPECT_EQ(calls[2].args, (std::vector<int>{15, -32}));
    EXPECT_EQ(calls[3].args, (std::vector<int>{25, -27}));
    EXPECT_EQ(dc.CurrentPen(), CPen{});
}

} // namespace
