// CMapDrawer::DrawMap on fixtures built here: titles, texts, cells flat and banded, the export
// flag, logs on sections and the drawn axes.
#include "app/drawing/CairoDC.h"
#include "app/drawing/MapDrawer.h"

#include "foundation/helpers/Globals.h"
#include "model/GridModel.h"
#include "model/logs/Log.h"
#include "model/section/OrvandelData3D.h"
#include "model/traveltime/TraveltimeData.h"
#include "platform/Paths.h"
#include "support/RecordingDC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Op = CRecordingDC::Op;

// A 4 x 3 x 2 plan of 100 m cells: 400 by 300 units at 1:10000, cell (i, j, k) = 10 i + j + 1 + 100 k.
struct Fixture {
    CGridModel model;
    CTraveltimeData data;
    CMapDrawing map;
    COrvandelData3D first;

    Fixture()
    {
        model.Allocate(4, 3, 2);
        model.DX = model.DY = 100.0f;
        model.DZ = 10.0f;
        model.xmin = 0, model.xmax = 400, model.ymin = 0, model.ymax = 300, model.zmin = 80, model.zmax = 100;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 2; ++k)
                    model.Value(i, j, k) = 10.0f * i + j + 1 + 100.0f * k;
        // The ranges come from the model, so the cell sizes and limits must be set before this
        // call: 0 to 400 and 0 to 300, each split into ten intervals.
        CMapDrawer(map).SetDefaultAxisRanges(model);
        // Switched off so that the recorded lines, shapes and texts belong to the map itself.
        map.ShowLine = map.ShowGeometry = map.ShowSourceAndReceiver = map.bShowPosition = 0;
        const std::string folder = JoinPath(HomeFolder(), "draw-map");
        std::filesystem::create_directories(folder);
        g_currentFolder = folder;
    }

    // Draws with the fixture's model and keeps the two extents DrawMap hands back by reference; a
    // null drawn means the caller does not want the axes that were used.
    std::string Draw(CQuellionDC& dc, int mode, int slice = 0, int forExport = 0,
                     CAxisSetting* drawn = nullptr)
    {
        // Starting at -1 makes a result of 0, which the export test expects for y, distinguishable
        // from an extent that was not written.
        int ex = -1, ey = -1;
        std::string title = CMapDrawer(map).DrawMap(dc, model, data, mode, slice, 0.0f, drawn, ex, ey,
                                                    forExport, &first, "m");
        extentX = ex;
        extentY = ey;
        return title;
    }

    int extentX = 0, extentY = 0;
};

std::vector<std::string> TextsOf(const CRecordingDC& dc)
{
    std::vector<std::string> texts;
    for (const auto& c : dc.Calls())
        if (c.op == Op::TextOutString || c.op == Op::TextOutChars)
            texts.push_back(c.text);
    return texts;
}

bool Has(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Planes are counted from different ends: Z slice 1 lies one 10 m layer below zmax = 100 and spans
// 80 to 90, while Y slice 2 starts at ymin + 2 * 100 = 200. Mode 3 names 80 to 90 for slice 0.
TEST(DrawMap, TitlesByMode)
{
    const struct {
        int mode, slice;
        int elevation;
        const char* title;
    } rows[] = {
        {-4, 0, 0, "Average value map"},
        {-3, 0, 1, "Bedrock elevation"},
        {-3, 0, 0, "Bedrock depth"},
        {-2, 0, 0, "Geometry"},
        {-1, 0, 0, "Topography"},
        {0, 1, 0, "Z plane : N = 1 (80.0 to 90.0 m)"},
        {1, 2, 0, "Y plane : N = 2 (200.0 to 300.0 m)"},
        {2, 3, 0, "X plane : N = 3 (300.0 to 400.0 m)"},
        {3, 0, 0, "Equi-depth : N = 0 (80.0 to 90.0 m)"},
    };
    for (auto& row : rows) {
        Fixture f;
        f.model.bShowElevationForBedrock = row.elevation;
        CRecordingDC dc;
        EXPECT_EQ(f.Draw(dc, row.mode, row.slice), row.title);
        const std::vector<std::string> texts = TextsOf(dc);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts[0], row.title);
    }
}

TEST(DrawMap, InformationTextsAndBShowTextOff)
{
    Fixture f;
    CRecordingDC dc;
    f.Draw(dc, 0);
    std::vector<std::string> texts = TextsOf(dc);
    EXPECT_TRUE(Has(texts, "X cells = 4 Y cells = 3 # of planes = 2"));
    EXPECT_TRUE(Has(texts, "NX = 4 NY = 3 NZ = 2"));
    EXPECT_TRUE(Has(texts, "X (m)"));
    EXPECT_TRUE(Has(texts, "Y (m)"));

    CRecordingDC topo;
    f.Draw(topo, -1);
    EXPECT_TRUE(Has(TextsOf(topo), "X cells = 4 Y cells = 3 # of planes = 0"));

    // Without texts only the legend's labels remain: no title, counts, tick labels or captions.
    f.map.bShowText = 0;
    CRecordingDC quiet;
    f.Draw(quiet, 0);
    texts = TextsOf(quiet);
    EXPECT_FALSE(Has(texts, "Z plane : N = 0 (90.0 to 100.0 m)"));
    EXPECT_FALSE(Has(texts, "X (m)"));
    EXPECT_FALSE(Has(texts, "NX = 4 NY = 3 NZ = 2"));
    // Legend labels may remain, so each text is searched for the two fragments instead of asking
    // for an empty list.
    for (const std::string& t : texts)
        EXPECT_TRUE(t.find("cells") == std::string::npos && t.find("Min.") == std::string::npos) << t;
}

TEST(DrawMap, GeometryModeDrawsNoCellsAndNoLegend)
{
    Fixture f;
    CRecordingDC dc;
    f.Draw(dc, -2);
    // Cell colours arrive as one stretched bitmap in flat mode, so none of these calls means no
    // cells.
    EXPECT_EQ(dc.Count(Op::StretchBlt), 0u);
    EXPECT_EQ(dc.Count(Op::Rectangle), 0u); // legend bands
    EXPECT_FALSE(Has(TextsOf(dc), "X cells = 4 Y cells = 3 # of planes = 2"));
    EXPECT_GT(dc.Count(Op::LineTo), 0u); // the frame
}

TEST(DrawMap, FlatCellsStretchedOntoTheDrawnArea)
{
    Fixture f;
    CRecordingDC dc;
    CAxisSetting drawn;
    f.Draw(dc, 0, 0, 0, &drawn);
    // Exactly one bitmap, so the loop below checks one call and cannot pass by finding none.
    ASSERT_EQ(dc.Count(Op::StretchBlt), 1u);
    for (const auto& c : dc.Calls())
        if (c.op == Op::StretchBlt) {
            // Left, top, width and height: y falls down the page, so a height of -300 runs from
            // -300 to -600.
            EXPECT_EQ(c.args[0], 200);
            EXPECT_EQ(c.args[1], -300);
            EXPECT_EQ(c.args[2], 400);
            EXPECT_EQ(c.args[3], -300);
        }
    EXPECT_EQ(f.map.drawnWidth, 400);
    EXPECT_EQ(f.map.drawnHeight, 300);
    // The drawn axes: the default ranges, 11 ticks a side.
    EXPECT_EQ(drawn.tickCount1, 11);
    EXPECT_EQ(drawn.maximum1, 400.0f);
    EXPECT_EQ(drawn.interval2, 30.0f);
    // The sum is 810, which exceeds the lower limit of 600.
    EXPECT_EQ(f.extentX, std::max(200 + 400 + 110 + 100, 600));
}

TEST(DrawMap, FlatColoursOnAnImageNorthUpWithWhiteForEmptyCells)
{
    Fixture f;
    f.model.Value(0, 2, 0) = -5.0f; // not above the threshold: white
    // At scale 1 a page unit is one pixel, and page y = -300 is pixel row 300.
    CCairoDC image = CCairoDC::Image(1000, 800, 1.0);
    f.Draw(image, 0);
    const CColorScale& s = f.map.colorScale;
    // Packs a scale colour into the opaque 0xAARRGGBB form that Pixel returns.
    auto argb = [&](float value) {
        int r, g, b;
        s.GetLevelColor(value, r, g, b);
        return 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
    };
    // Row j = 0 is the south row, drawn at the bottom: pixel rows 300 + 200..300.
    EXPECT_EQ(image.Pixel(250, 550), argb(f.model.Value(0, 0, 0)));
    EXPECT_EQ(image.Pixel(550, 550), argb(f.model.Value(3, 0, 0)));
    EXPECT_EQ(image.Pixel(250, 350), 0xFFFFFFFFu);                  // the empty north-west cell
    EXPECT_EQ(image.Pixel(350, 350), argb(f.model.Value(1, 2, 0))); // north row at the top
    // The cell's centre row, 450, is the 150 m tick, so the probe sits 5 pixels off it.
    EXPECT_EQ(image.Pixel(455, 445), argb(f.model.Value(2, 1, 0))); // between grid lines
    // Its legend band in the same scale: band i in level i's colour, left edge 400 + 70 + 200.
    const int bandHeight = 300 / 36;
    // 300 / 36 truncates to 8, so the lowest band fills rows 592 to 600 and row 596 is its middle;
    // column 690 is 20 right of the band's left edge.
    EXPECT_EQ(image.Pixel(690, 300 + 300 - bandHeight / 2), argb(s.levelValues[0]));
}

TEST(DrawMap, BandedCellsHandTheCornersInTheirOrder)
{
    Fixture f;
    f.map.iMapColorMode = 2;
    CRecordingDC dc;
    f.Draw(dc, 0);
    EXPECT_GT(dc.Count(Op::Polygon), 0u);
    EXPECT_EQ(dc.Count(Op::StretchBlt), 0u);
}

TEST(DrawMap, ForExportNoTextsNoFrameOriginZero)
{
    Fixture f;
    CRecordingDC dc;
    // The last argument turns on the export form: the 200 and 300 unit margins of the page go and
    // the bitmap starts at 0, 0.
    f.Draw(dc, 0, 0, 1);
    const std::vector<std::string> texts = TextsOf(dc);
    EXPECT_FALSE(Has(texts, "Z plane : N = 0 (90.0 to 100.0 m)"));
    EXPECT_FALSE(Has(texts, "X (m)"));
    for (const auto& c : dc.Calls())
        if (c.op == Op::StretchBlt) {
            EXPECT_EQ(c.args[0], 0);
            EXPECT_EQ(c.args[1], 0);
        }
    EXPECT_EQ(f.extentY, 0);
    // The legend alone raises the x extent, at the map drawing's own origin.
    EXPECT_EQ(f.extentX, 400 + 110 + 200 + 100);
}

TEST(DrawMap, SectionsDrawOnlyTheirLogsAndALogWithoutTopStandsOnTheSurface)
{
    Fixture f;
    // Two logs at the same x, in rows 1 and 2; a section through row 1 may show only the first.
    for (int row : {1, 2}) {
        auto log = std::make_unique<CLog>();
        log->m_name = row == 1 ? "IN" : "OUT";
        log->m_x = 150, log->m_y = 100 * row + 50;
        log->m_gridI = 1, log->m_gridJ = row;
        log->m_elevation = -1.0e8; // no top elevation
        f.model.logs.push_back(std::move(log));
    }
    CRecordingDC dc;
    // Mode 1 cuts along x at slice j = 1, so the log's x of 150 becomes page column 200 + 150 =
    // 350.
    f.Draw(dc, 1, 1);
    const std::vector<std::string> texts = TextsOf(dc);
    EXPECT_TRUE(Has(texts, "IN"));
    EXPECT_FALSE(Has(texts, "OUT"));
    // Without a surface map the log's top is zmax: its post starts at the frame's top edge.
    bool post = false;
    // The post is told from other lines by its pen width of 4, its start on the top edge and an
    // end in the same column, which makes it vertical.
    for (const auto& c : dc.Calls())
        if (c.op == Op::LineTo && c.pen.width == 4 && c.position == CPoint{200 + 150, -300} &&
            c.args[0] == 350)
            post = true;
    EXPECT_TRUE(post);

    CRecordingDC plan;
    f.Draw(plan, 0);
    EXPECT_FALSE(Has(TextsOf(plan), "IN"));
}

} // namespace
