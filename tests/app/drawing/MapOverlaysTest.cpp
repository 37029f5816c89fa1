/*
 * Runs the helpers that lay points, cell outlines, waypoints and station names over a plan, and
 * compares the results with figures worked out by hand. The tests that need a model fill it
 * through one shared function, and the frame's top-left corner is 200 across and 300 down
 * throughout. PlacePlanPoint gives y as a positive distance down, while the recorded calls carry
 * it negated, so 300 appears there as -300.
 */
#include "app/drawing/MapOverlays.h"

#include "foundation/contracts/MapDrawing.h"
#include "model/GridModel.h"
#include "model/section/OrvandelData3D.h"
#include "support/RecordingDC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using Op = CRecordingDC::Op;

// 10 x 8 cells of 10 m from (1000, 2000): the plan is 80 m high.
void Plan(CGridModel& m)
{
    m.Allocate(10, 8, 2);
    m.DX = m.DY = 10.0f;
    m.DZ = 5.0f;
    // ymax is 2050 although eight rows of 10 m reach 2080, so a test can tell which of the two a
    // placement measured from.
    m.xmin = 1000, m.xmax = 1100, m.ymin = 2000, m.ymax = 2050, m.zmin = 0, m.zmax = 10;
}

// Offsets are added in metres before scaling: 5 * 2 = 10 across and 10 * 2 = 20 down give (210,
// 320). In the last row 1.9 * 0.5 = 0.95 is cut to 0 and the column stays 200.
TEST(MapOverlays, PlanPointPlacement)
{
    CGridModel m;
    Plan(m);
    const struct {
        int mode;
        float u, v;
        double offH, offV, x, y;
        CPoint expected;
    } rows[] = {
        {0, 1, 1, 0, 0, 1000, 2080, {200, 300}},         // the top-left corner of the cells
        {0, 1, 1, 0, 0, 1050, 2000, {250, 380}},         // NY DY = 80 below
        {-2, 1, 1, 0, 0, 1050, 2000, {250, 350}},        // the extent: ymax - ymin = 50
        {0, 2, 2, 5, 10, 1000, 2080, {210, 320}},        // offsets inside the frame
        {3, 0.5f, 0.5f, 0, 0, 1001.9, 2000, {200, 340}}, // truncated
    };
    for (auto& r : rows)
        EXPECT_EQ(PlacePlanPoint(m, r.mode, 200, 300, r.u, r.v, r.offH, r.offV, r.x, r.y), r.expected)
            << r.mode << " " << r.x;
}

TEST(MapOverlays, CellGridLinesOutlineEveryCell)
{
    CMapDrawing map;
    map.gridLinePenWidth = 3;
    CRecordingDC dc;
    // The first corner is 200 + 1 * 2 = 202 across and 300 + 2 * 2 = 304 down; a cell is 20 by 10
    // units. Neighbours share an edge that is drawn twice.
    DrawCellGridLines(dc, 10.0f, 5.0f, 2, 1, 200, 300, 1.0, 2.0, map, 2.0f, 2.0f);
    const std::vector<std::string> expected = {
        "SelectPen pen 0 3 #000000", "MoveTo 202 -304", "LineTo 202 -314", "LineTo 222 -314",
        "LineTo 222 -304",           "LineTo 202 -304", "MoveTo 222 -304", "LineTo 222 -314",
        "LineTo 242 -314",           "LineTo 242 -304", "LineTo 222 -304", "SelectPen pen 0 0 #000000",
    };
    EXPECT_EQ(dc.Log(), expected);
}

TEST(MapOverlays, WaypointPathDotsSegmentsAndArrowHeads)
{
    CGridModel m;
    Plan(m);
    m.waypointCount = 2;
    m.waypointX[0] = 1000, m.waypointY[0] = 2080; // page (200, -300)
    m.waypointX[1] = 1100, m.waypointY[1] = 2080; // page (300, -300): an arrow pointing right
    CRecordingDC dc;
    EXPECT_EQ(DrawWaypointPath(dc, 0, m, 200, 300, 1.0f, 1.0f, 0, 0), 1);
    std::vector<CRecordingDC::Call> ellipses, lines;
    for (const auto& c : dc.Calls()) {
        if (c.op == Op::Ellipse)
            ellipses.push_back(c);
        if (c.op == Op::LineTo)
            lines.push_back(c);
    }
    ASSERT_EQ(ellipses.size(), 2u);
    EXPECT_EQ(ellipses[0].args, (std::vector<int>{220, -280, 180, -320}));
    EXPECT_EQ(ellipses[0].brush, (CBrush{BS_SOLID, RGB(255, 255, 0)}));
    EXPECT_EQ(ellipses[0].pen, (CPen{PS_SOLID, 0, RGB(0, 0, 0)}));
    EXPECT_EQ(ellipses[1].args, (std::vector<int>{320, -280, 280, -320}));
    // The first waypoint has no arrow: a segment and two strokes, all at the second.
    ASSERT_EQ(lines.size(), 3u);
    for (const auto& l : lines)
        EXPECT_EQ(l.pen, (CPen{PS_SOLID, 8, RGB(150, 150, 0)}));
    EXPECT_EQ(lines[0].position, (CPoint{200, -300}));
    EXPECT_EQ(lines[0].args, (std::vector<int>{300, -300}));
    // theta 0: a = -3/4 pi and +3/4 pi; strokes back to the left, 14 units off the line.
    const int dx = static_cast<int>(-20 * std::cos(-2.356194490192345));
    const int dy = static_cast<int>(-20 * std::sin(-2.356194490192345));
    EXPECT_EQ(lines[1].position, (CPoint{300, -300}));
    EXPECT_EQ(lines[1].args, (std::vector<int>{300 - dx, -300 - dy}));
    EXPECT_EQ(lines[2].args, (std::vector<int>{300 - dx, -300 + dy}));
    EXPECT_EQ(dx, 14);
    // The default pen and brush are selected again, so later drawing does not inherit the yellow
    // ones.
    EXPECT_EQ(dc.CurrentPen(), CPen{});
    EXPECT_EQ(dc.CurrentBrush(), CBrush{});
}

TEST(MapOverlays, StationNamesOnlyForNamedLabels)
{
    CGridModel m;
    Plan(m);
    COrvandelData3D set;
    set.lines.resize(3);
    set.siteLabels.resize(2); // the third line has no label record
    set.siteLabels[0].m_siteName = "A-1";
    // Page point (210, -310): the dot reaches 7 units each way and the text starts at its upper
    // right corner.
    set.siteLabels[0].m_x = 1010, set.siteLabels[0].m_y = 2070;
    set.siteLabels[1].m_siteName = "";
    CRecordingDC dc;
    EXPECT_EQ(DrawStationNames(dc, m, set, 0, 200, 300, 1.0f, 1.0f, 0, 0), 1);
    ASSERT_EQ(dc.Count(Op::Ellipse), 1u);
    ASSERT_EQ(dc.Count(Op::TextOutString) + dc.Count(Op::TextOutChars), 1u);
    for (const auto& c : dc.Calls()) {
        if (c.op == Op::Ellipse) {
            EXPECT_EQ(c.args, (std::vector<int>{217, -303, 203, -317}));
            EXPECT_EQ(c.brush, (CBrush{BS_SOLID, RGB(150, 150, 150)}));
        }
        if (c.op == Op::TextOutString || c.op == Op::TextOutChars) {
            EXPECT_EQ(c.text, "A-1");
            EXPECT_EQ(c.args, (std::vector<int>{217, -303}));
            EXPECT_EQ(c.font.height, 24);
        }
    }
}

} // namespace
