#include "app/drawing/MapDrawer.h"

#include "foundation/helpers/Globals.h"
#include "foundation/shell/BedrockParameters.h"
#include "foundation/shell/Camera3D.h"
#include "model/GridModel.h"
#include "model/logs/Log.h"
#include "model/section/OrvandelData3D.h"
#include "model/traveltime/TraveltimeData.h"
#include "platform/AtomicFile.h"
#include "platform/BinaryStream.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "support/RecordingDC.h"
#include "support/ScriptedUserInteraction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

// A 4 x 3 x 2 model of 25 m by 20 m by 5 m cells; cell (i, j, k) holds 10 + i + j + 10 k.
void Fill(CGridModel& m)
{
    m.Allocate(4, 3, 2);
    m.DX = 25.0f;
    m.DY = 20.0f;
    m.DZ = 5.0f;
    m.xmin = 1000.0f;
    m.ymin = 2000.0f;
    m.xmax = 1100.0f;
    m.ymax = 2060.0f;
    m.zmin = 40.0f;
    m.zmax = 50.0f;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 2; ++k)
                m.Value(i, j, k) = 10.0f + i + 10.0f * k + j;
}

TEST(MapDrawer, GetColorScaleByFlags)
{
    CGridModel model;
    Fill(model); // values 10 to 25 above threshold 0
    {
        SCOPED_TRACE("neither fixed nor loaded: re-ranged from the model");
        CMapDrawing map;
        CColorScale& s = CMapDrawer(map).GetColorScale(0, 4, 3, model, 0.0f);
        EXPECT_EQ(&s, &map.colorScale);
        EXPECT_EQ(map.valueMinimum, 10.0f);
        EXPECT_EQ(map.valueMaximum, 25.0f);
        EXPECT_EQ(s.n, 36);
        EXPECT_EQ(s.minimum, 10.0f);
        EXPECT_EQ(s.maximum, 25.0f);
    }
    {
        SCOPED_TRACE("fixed: returned at once, value range untouched");
        CMapDrawing map;
        map.colorScale.levelsFixed = 1;
        map.valueMinimum = -7.0f;
        CColorScale& s = CMapDrawer(map).GetColorScale(0, 4, 3, model, 0.0f);
        EXPECT_EQ(map.valueMinimum, -7.0f);
        EXPECT_EQ(s.minimum, 1.0f);
    }
    {
        SCOPED_TRACE("loaded: value range read, no re-range");
        CMapDrawing map;
        map.LoadStandardColorScale(0);
        map.colorScale.levelsFixed = 0;
        CColorScale& s = CMapDrawer(map).GetColorScale(0, 4, 3, model, 0.0f);
        EXPECT_EQ(map.valueMaximum, 25.0f);
        EXPECT_EQ(s.n, 29);
        EXPECT_EQ(s.levelValues[0], 40.0f);
    }
    {
        SCOPED_TRACE("no slice: re-ranged over the defined starting range");
        CMapDrawing map;
        map.topographyScale.SetRange(0.0f, 1.0f, 12);
        CColorScale& s = CMapDrawer(map).GetColorScale(-1, 0, 3, model, 0.0f);
        EXPECT_EQ(&s, &map.topographyScale);
        EXPECT_EQ(s.n, 12);
        EXPECT_EQ(s.minimum, 1.0f);
        EXPECT_EQ(s.maximum, 35.0f);
    }
    {
        SCOPED_TRACE("bedrock by the model's elevation switch");
        CMapDrawing map;
        model.bShowElevationForBedrock = 1;
        EXPECT_EQ(&CMapDrawer(map).GetColorScale(-3, 0, 0, model, 0.0f), &map.bedrockElevationScale);
        model.bShowElevationForBedrock = 0;
        EXPECT_EQ(&CMapDrawer(map).GetColorScale(-3, 0, 0, model, 0.0f), &map.bedrockDepthScale);
        EXPECT_EQ(&CMapDrawer(map).GetColorScale(-4, 0, 0, model, 0.0f), &map.averageMapScale);
    }
}

TEST(MapDrawer, EqualValuesGetAScaleFromTenBelowToTenAbove)
{
    CGridModel model;
    Fill(model);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 2; ++k)
                model.Value(i, j, k) = 500.0f;
    CMapDrawing map;
    CColorScale& s = CMapDrawer(map).GetColorScale(0, 4, 3, model, 0.0f);
    EXPECT_EQ(s.minimum, 490.0f);
    EXPECT_EQ(s.maximum, 510.0f);
    EXPECT_EQ(s.levelValues[0], 490.0f);
}

TEST(MapDrawer, DefaultAxisRanges)
{
    {
        SCOPED_TRACE("cells: spans NX DX, NY DY, NZ DZ");
        CGridModel model;
        Fill(model);
        model.xmax = 5000.0f; // not used with cells
        CMapDrawing map;
        CMapDrawer(map).SetDefaultAxisRanges(model);
        const CAxisSetting3D& a = map.axisSetting;
        EXPECT_EQ(a.minimum1, 1000.0f);
        EXPECT_EQ(a.maximum1, 1100.0f);
        EXPECT_EQ(a.interval1, 10.0f);
        EXPECT_EQ(a.tickCount1, 10);
        EXPECT_EQ(a.minimum2, 2000.0f);
        EXPECT_EQ(a.maximum2, 2060.0f);
        EXPECT_EQ(a.interval2, 6.0f);
        EXPECT_EQ(a.minimum3, 40.0f);
        EXPECT_EQ(a.maximum3, 50.0f);
        EXPECT_EQ(a.interval3, 1.0f);
        EXPECT_EQ(a.tickCount3, 10);
        EXPECT_EQ(a.label3, "Depth"); // captions stay
    }
    {
        SCOPED_TRACE("NX = 0: spans from the extents");
        CGridModel model;
        model.xmin = 0.0f, model.xmax = 30.0f;
        model.ymin = -5.0f, model.ymax = 5.0f;
        model.zmin = 1.0f, model.zmax = 3.0f;
        CMapDrawing map;
        CMapDrawer(map).SetDefaultAxisRanges(model);
        const CAxisSetting3D& a = map.axisSetting;
        EXPECT_EQ(a.maximum1, 30.0f);
        EXPECT_EQ(a.interval1, 3.0f);
        EXPECT_EQ(a.tickCount1, 10);
        EXPECT_EQ(a.minimum2, -5.0f);
        EXPECT_EQ(a.interval2, 1.0f);
        EXPECT_EQ(a.minimum3, 1.0f);
        EXPECT_EQ(a.maximum3, 3.0f);
    }
    {
        SCOPED_TRACE("a span that is no whole multiple gets a tick more");
        CGridModel model;
        model.xmin = 0.0f, model.xmax = 1.0f; // interval 0.1f lies a little above a tenth
        CMapDrawing map;
        CMapDrawer(map).SetDefaultAxisRanges(model);
        const int whole = static_cast<int>(1.0 / static_cast<double>(0.1f));
        EXPECT_EQ(map.axisSetting.tickCount1, 1.0 > whole * static_cast<double>(0.1f) ? whole + 1 : whole);
    }
    {
        SCOPED_TRACE("zero spans: interval 0 and no tick, without dividing");
        CGridModel model;
        Fill(model);
        model.NZ = 0; // a surface without volume
        CMapDrawing map;
        CMapDrawer(map).SetDefaultAxisRanges(model);
        EXPECT_EQ(map.axisSetting.interval3, 0.0f);
        EXPECT_EQ(map.axisSetting.tickCount3, 0);
        EXPECT_EQ(map.axisSetting.maximum3, 50.0f);
        CGridModel empty;
        CMapDrawer(map).SetDefaultAxisRanges(empty);
        EXPECT_EQ(map.axisSetting.tickCount1, 0);
        EXPECT_EQ(map.axisSetting.tickCount2, 0);
    }
}

TEST(MapDrawer, ScreenToModel)
{
    CGridModel model;
    Fill(model);
    CMapDrawing map;
    CMapDrawer d(map);
    float x = -1, y = -1;
    ASSERT_TRUE(d.ScreenToModel(0, 200, -300, &model, x, y));
    EXPECT_EQ(x, 1000.0f);
    EXPECT_EQ(y, 2000.0f + 3 * 20.0f);
    // One unit per metre at 1:10000; half a unit at 1:20000.
    ASSERT_TRUE(d.ScreenToModel(3, 250, -320, &model, x, y));
    EXPECT_EQ(x, 1050.0f);
    EXPECT_EQ(y, 2040.0f);
    map.Scale = 20000.0f;
    ASSERT_TRUE(d.ScreenToModel(-1, 250, -320, &model, x, y));
    EXPECT_EQ(x, 1100.0f);
    EXPECT_EQ(y, 2020.0f);
    map.Scale = 0.0f; // damaged: the default scale
    ASSERT_TRUE(d.ScreenToModel(0, 250, -320, &model, x, y));
    EXPECT_EQ(x, 1050.0f);

    for (int mode : {1, 2, -2}) {
        x = y = -1;
        EXPECT_FALSE(d.ScreenToModel(mode, 200, -300, &model, x, y)) << mode;
        EXPECT_EQ(x, -1.0f);
    }
    EXPECT_FALSE(d.ScreenToModel(0, 200, -300, nullptr, x, y));
    CGridModel empty;
    EXPECT_FALSE(d.ScreenToModel(0, 200, -300, &empty, x, y));
}

// The model file: the axes travel with it, and a block the frame cannot use falls back to the
// default ranges as the document's set-up does (valid 0).
struct World {
    CGridModel model;
    CTraveltimeData data;
    CMapDrawing map;
    COrvandelData3D dataSet;
    CCamera3D camera;
    CBedrockParameters bedrock;

    std::string Write()
    {
        CBinaryWriter file;
        EXPECT_EQ(model.WriteMd3(file, data, map, dataSet, camera, bedrock, 1), 1);
        return file.TakeBytes();
    }
    int Read(const std::string& bytes)
    {
        CBinaryReader file(bytes);
        return model.ReadMd3(file, data, map, dataSet, camera, bedrock, 0.0f);
    }
};

TEST(MapDrawer, AxesSurviveAModelFileAndUnusableOnesFallBackToTheDefaults)
{
    CScriptedUserInteraction ui;
    World w;
    Fill(w.model);
    CMapDrawer(w.map).SetDefaultAxisRanges(w.model);
    w.map.axisSetting.minimum1 = 990.0f;
    w.map.axisSetting.interval2 = 15.0f;
    w.map.axisSetting.tickCount2 = 5;
    w.map.axisSetting.label2 = "Easting";
    const std::string bytes = w.Write();

    World r;
    ASSERT_GT(r.Read(bytes), 0);
    EXPECT_EQ(r.map.axisSetting.valid, 1);
    EXPECT_EQ(r.map.axisSetting.minimum1, 990.0f);
    EXPECT_EQ(r.map.axisSetting.interval2, 15.0f);
    EXPECT_EQ(r.map.axisSetting.tickCount2, 5);
    EXPECT_EQ(r.map.axisSetting.label2, "Easting");
    EXPECT_EQ(r.Write(), bytes);

    // Find the block by its X numbers and spoil one value at a time.
    const float head[3] = {990.0f, 1100.0f, 10.0f};
    const size_t at = bytes.find(std::string(reinterpret_cast<const char*>(head), sizeof head)) - 4;
    ASSERT_NE(at, std::string::npos);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        size_t offset;
        float f;
        int32_t i;
        bool isInt;
    } spoils[] = {{12, 0.0f, 0, false}, {284, nan, 0, false}, {568, 0, 1000000000, true}};
    for (const auto& s : spoils) {
        SCOPED_TRACE(s.offset);
        std::string bad = bytes;
        if (s.isInt)
            std::memcpy(&bad[at + s.offset], &s.i, 4);
        else
            std::memcpy(&bad[at + s.offset], &s.f, 4);
        World b;
        ASSERT_GT(b.Read(bad), 0);
        EXPECT_EQ(b.map.axisSetting.valid, 0);
        if (b.map.axisSetting.valid != 1)
            CMapDrawer(b.map).SetDefaultAxisRanges(b.model);
        EXPECT_EQ(b.map.axisSetting.minimum1, 1000.0f);
        EXPECT_EQ(b.map.axisSetting.interval1, 10.0f);
        EXPECT_EQ(b.map.axisSetting.maximum2, 2060.0f);
        EXPECT_EQ(b.map.axisSetting.tickCount3, 10);
    }
}

} // namespace

namespace
{

struct Band {
    CRect box;
    COLORREF colour;
};

void LegendCalls(const CRecordingDC& dc, std::vector<Band>& bands, std::vector<CRecordingDC::Call>& texts)
{
    for (const auto& c : dc.Calls()) {
        if (c.op == CRecordingDC::Op::Rectangle)
            bands.push_back({{c.args[0], c.args[1], c.args[2], c.args[3]}, c.brush.color});
        if (c.op == CRecordingDC::Op::TextOutString || c.op == CRecordingDC::Op::TextOutChars)
            texts.push_back(c);
    }
}

TEST(MapDrawerLegend, TwentyNineLevelsInA1160UnitFrameLabelEveryBandButTheTop)
{
    CGridModel model;
    CMapDrawing map;
    map.Property = "Vs";
    map.PropertyUnit = "m/sec";
    map.LoadStandardColorScale(0);
    CRecordingDC dc;
    int maxX = 0;
    CMapDrawer(map).DrawColorLegend(dc, model, 0, 1000.0, 1160.0, maxX, map.colorScale);
    std::vector<Band> bands;
    std::vector<CRecordingDC::Call> texts;
    LegendCalls(dc, bands, texts);
    ASSERT_EQ(bands.size(), 29u);
    const int L = 1000 + 70 + 200, R = 1000 + 110 + 200;
    for (int i = 0; i < 29; ++i) {
        EXPECT_EQ(bands[i].box, (CRect{L, 40 * i - 300 - 1160, R, 40 * (i + 1) - 300 - 1160})) << i;
        // Level i's own colour, also where level i - 1e-6 would fall into level i - 1.
        EXPECT_EQ(bands[i].colour,
                  RGB(map.colorScale.red[i], map.colorScale.green[i], map.colorScale.blue[i]))
            << i;
    }
    ASSERT_EQ(texts.size(), 28u + 2u);
    EXPECT_EQ(texts[0].text, "40.00");
    EXPECT_EQ(texts[0].args, (std::vector<int>{R + 10, (-1460 + -1420) / 2 + 35}));
    EXPECT_EQ(texts[27].text, "760.00");
    EXPECT_EQ(texts[0].font.height, 35);
    EXPECT_EQ(texts[28].text, "Vs");
    EXPECT_EQ(texts[28].args, (std::vector<int>{L - 10, 60 - 300}));
    EXPECT_EQ(texts[29].text, "(m/sec)");
    EXPECT_EQ(texts[29].args, (std::vector<int>{L + 10, -10 - 300 - 1160}));
    EXPECT_EQ(maxX, R + 100);
}

TEST(MapDrawerLegend, ThirtySixLevelsInA300UnitFrameLabelEveryEighthBand)
{
    CGridModel model;
    model.bShowElevationForBedrock = 1;
    CMapDrawing map;
    map.Unit = "ft";
    CRecordingDC dc;
    int maxX = 5000;
    CMapDrawer(map).DrawColorLegend(dc, model, -3, 400.0, 300.0, maxX, map.bedrockElevationScale);
    std::vector<Band> bands;
    std::vector<CRecordingDC::Call> texts;
    LegendCalls(dc, bands, texts);
    ASSERT_EQ(bands.size(), 36u);
    EXPECT_EQ(bands[1].box.top - bands[0].box.top, 8);
    std::vector<std::string> labels;
    for (size_t k = 0; k + 2 < texts.size(); ++k)
        labels.push_back(texts[k].text);
    const CColorScale& s = map.bedrockElevationScale;
    std::vector<std::string> expected;
    for (int i : {0, 8, 16, 24, 32})
        expected.push_back(Sprintf("%.2f", s.levelValues[i] - 0.000001f));
    EXPECT_EQ(labels, expected);
    EXPECT_EQ(texts[texts.size() - 2].text, "Elevation");
    EXPECT_EQ(texts.back().text, "(ft)");
    EXPECT_EQ(maxX, 5000); // already beyond the labels

    model.bShowElevationForBedrock = 0;
    CRecordingDC depth;
    CMapDrawer(map).DrawColorLegend(depth, model, -3, 400.0, 300.0, maxX, map.bedrockDepthScale);
    bands.clear();
    texts.clear();
    LegendCalls(depth, bands, texts);
    EXPECT_EQ(texts[texts.size() - 2].text, "Depth");
}

TEST(MapDrawerLegend, AScaleWithoutLevelsDrawsNoLegend)
{
    CGridModel model;
    CMapDrawing map;
    CColorScale empty;
    CRecordingDC dc;
    int maxX = 0;
    CMapDrawer(map).DrawColorLegend(dc, model, 0, 400.0, 300.0, maxX, empty);
    EXPECT_TRUE(dc.Calls().empty());
    EXPECT_EQ(maxX, 0);
}

} // namespace

namespace
{

// 4 x 3 x 5 cells of 10 m by 10 m by 2 m, the surface at 100 m, the bedrock 6 m below it; three
// logs: one inside with bedrock 3 m below its top, one without a bedrock layer, one in the first
// column with bedrock at its top.
struct BedrockFixture {
    CGridModel model;
    std::string folder;

    BedrockFixture()
    {
        model.Allocate(4, 3, 5);
        model.DX = model.DY = 10.0f;
        model.DZ = 2.0f;
        model.xmin = model.ymin = 0.0f;
        model.xmax = 40.0f, model.ymax = 30.0f, model.zmin = 90.0f, model.zmax = 100.0f;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 5; ++k)
                    model.Value(i, j, k) = 1000.0f + 100.0f * i + 10.0f * j + k;
        model.surfaceMap.Allocate(4, 3, 100.0f);
        model.boundaryMap.Allocate(4, 3, 6.0f);
        model.sBedrockSoilName = "RK";
        AddLog("B-1", 25, 15, 101.5, {{"TS", 3.0f}, {"RK", 10.0f}});
        AddLog("B-2", 15, 5, 99.0, {{"TS", 8.0f}});
        AddLog("B-3", 5, 25, 100.0, {{"RK", 20.0f}});
        folder = JoinPath(HomeFolder(), "bedrock-comparison");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        g_currentFolder = folder;
    }

    void AddLog(const char* name, double x, double y, double elevation,
                std::vector<std::pair<const char*, float>> layers)
    {
        auto log = std::make_unique<CLog>();
        log->m_name = name;
        log->m_x = x;
        log->m_y = y;
        log->m_elevation = elevation;
        for (auto& [symbol, bottom] : layers) {
            auto layer = std::make_unique<CGeologicalDataInformationBoring>();
            layer->m_soilSymbol = symbol;
            layer->m_depth = bottom;
            log->m_layers.push_back(std::move(layer));
        }
        model.logs.push_back(std::move(log));
    }
};

TEST(MapDrawerBedrock, ComparisonFilesInDepthAndElevationForm)
{
    const struct {
        int asElevation;
        const char* file;
        const char* rows;
    } cases[] = {
        {0, "bedrock_depth_comparison.txt",
         "0 2 1 25.000000 15.000000 100.000000 101.500000 1.500000 1.500000 6.000000 1213.000000 B-1\r\n"
         "1 1 0 15.000000 5.000000 100.000000 99.000000 -1.000000 -100000000.000000 6.000000 0.000000 B-2\r\n"
         "2 0 2 5.000000 25.000000 100.000000 100.000000 0.000000 0.000000 6.000000 0.000000 B-3\r\n"},
        {1, "bedrock_elevation_comparison.txt",
         "0 2 1 25.000000 15.000000 100.000000 101.500000 1.500000 98.500000 94.000000 1213.000000 B-1\r\n"
         "1 1 0 15.000000 5.000000 100.000000 99.000000 -1.000000 -100000000.000000 94.000000 0.000000 "
         "B-2\r\n"
         "2 0 2 5.000000 25.000000 100.000000 100.000000 0.000000 100.000000 94.000000 0.000000 B-3\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        BedrockFixture f;
        f.model.bShowElevationForBedrock = c.asElevation;
        CMapDrawing map;
        CColorScale scale;
        scale.SetRange(0.0f, 120.0f, 12);
        CRecordingDC dc;
        CMapDrawer(map).DrawBedrockComparison(dc, f.model, -3, 200, 300, 1.0f, 1.0f, 0, 0, scale);
        std::string text;
        ASSERT_TRUE(ReadWholeFile(JoinPath(f.folder, c.file), text));
        EXPECT_EQ(text, c.rows);

        std::vector<CRecordingDC::Call> marks;
        for (const auto& call : dc.Calls())
            if (call.op == CRecordingDC::Op::Ellipse)
                marks.push_back(call);
        ASSERT_EQ(marks.size(), 3u);
        // B-1 at (25, 15): 30 - 15 = 15 below the plan's top.
        EXPECT_EQ(marks[0].args, (std::vector<int>{240, -300, 210, -330}));
        EXPECT_EQ(marks[0].pen, (CPen{PS_SOLID, 4, RGB(0, 0, 0)}));
        int r, g, b;
        scale.GetLevelColor(c.asElevation ? 98.5f : 1.5f, r, g, b);
        EXPECT_EQ(marks[0].brush.color, RGB(r, g, b));
        EXPECT_EQ(marks[1].brush.color, RGB(255, 255, 255)); // no bedrock layer
        EXPECT_EQ(dc.CurrentPen(), CPen{});
    }
}

TEST(MapDrawerBedrock, TopographyMarksTakeTheTopElevationAndOtherModesWriteNoFile)
{
    BedrockFixture f;
    f.model.logs[1]->m_elevation = -1.0e8;
    f.model.logs[2]->m_name.clear();
    CMapDrawing map;
    CColorScale scale;
    scale.SetRange(90.0f, 110.0f, 10);
    CRecordingDC dc;
    CMapDrawer(map).DrawBedrockComparison(dc, f.model, -1, 200, 300, 1.0f, 1.0f, 0, 0, scale);
    std::vector<COLORREF> fills;
    std::vector<std::string> names;
    for (const auto& call : dc.Calls()) {
        if (call.op == CRecordingDC::Op::Ellipse)
            fills.push_back(call.brush.color);
        if (call.op == CRecordingDC::Op::TextOutString || call.op == CRecordingDC::Op::TextOutChars) {
            names.push_back(call.text);
            EXPECT_EQ(call.font.height, 20);
        }
    }
    int r, g, b;
    scale.GetLevelColor(101.5f, r, g, b);
    EXPECT_EQ(fills, (std::vector<COLORREF>{RGB(r, g, b), RGB(255, 255, 255), fills[2]}));
    EXPECT_EQ(names, (std::vector<std::string>{"B-1", "B-2"}));
    EXPECT_TRUE(std::filesystem::is_empty(f.folder));

    CRecordingDC plan;
    CMapDrawer(map).DrawBedrockComparison(plan, f.model, 0, 200, 300, 1.0f, 1.0f, 0, 0, scale);
    for (const auto& call : plan.Calls()) {
        if (call.op == CRecordingDC::Op::Ellipse) {
            EXPECT_EQ(call.brush.color, RGB(255, 255, 255));
        }
    }
    EXPECT_TRUE(std::filesystem::is_empty(f.folder));
}

} // namespace
