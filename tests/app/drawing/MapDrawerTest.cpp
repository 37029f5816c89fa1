#include "app/drawing/MapDrawer.h"

#include "TextInk.h"
#include "app/drawing/CairoDC.h"

#include "foundation/contracts/BedrockParameters.h"
#include "foundation/contracts/Camera3D.h"
#include "foundation/helpers/Globals.h"
#include "model/GridModel.h"
#include "model/logs/Log.h"
#include "model/section/OrvandelData3D.h"
#include "model/traveltime/TraveltimeData.h"
#include "platform/AtomicFile.h"
#include "platform/BinaryStream.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "support/FreshSettings.h"
#include "support/RecordingDC.h"
#include "support/ScriptedUserInteraction.h"
#include "survey/metadata/SiteAndDataInformation.h"

#include <gtest/gtest.h>

#include <algorithm>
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
        EXPECT_EQ(s.n, CColorScale::kDefaultLevels);
        EXPECT_EQ(s.minimum, 10.0f);
        EXPECT_EQ(s.maximum, 25.0f);
    }
    {
        SCOPED_TRACE("fixed: the scale kept, the value range the mode's, not an earlier map's");
        CMapDrawing map;
        map.colorScale.levelsFixed = 1;
        map.valueMinimum = -7.0f;
        map.valueMaximum = 13.27f;
        CColorScale& s = CMapDrawer(map).GetColorScale(0, 4, 3, model, 0.0f);
        EXPECT_EQ(map.valueMinimum, 10.0f);
        EXPECT_EQ(map.valueMaximum, 25.0f);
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
        EXPECT_EQ(a.axis[0].minimum, 1000.0f);
        EXPECT_EQ(a.axis[0].maximum, 1100.0f);
        EXPECT_EQ(a.axis[0].interval, 10.0f);
        EXPECT_EQ(a.axis[0].tickCount, 10);
        EXPECT_EQ(a.axis[1].minimum, 2000.0f);
        EXPECT_EQ(a.axis[1].maximum, 2060.0f);
        EXPECT_EQ(a.axis[1].interval, 6.0f);
        EXPECT_EQ(a.depth.minimum, 40.0f);
        EXPECT_EQ(a.depth.maximum, 50.0f);
        EXPECT_EQ(a.depth.interval, 1.0f);
        EXPECT_EQ(a.depth.tickCount, 10);
        EXPECT_EQ(a.depth.label, "Depth"); // captions stay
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
        EXPECT_EQ(a.axis[0].maximum, 30.0f);
        EXPECT_EQ(a.axis[0].interval, 3.0f);
        EXPECT_EQ(a.axis[0].tickCount, 10);
        EXPECT_EQ(a.axis[1].minimum, -5.0f);
        EXPECT_EQ(a.axis[1].interval, 1.0f);
        EXPECT_EQ(a.depth.minimum, 1.0f);
        EXPECT_EQ(a.depth.maximum, 3.0f);
    }
    {
        SCOPED_TRACE("a span that is no whole multiple gets a tick more");
        CGridModel model;
        model.xmin = 0.0f, model.xmax = 1.0f; // interval 0.1f lies a little above a tenth
        CMapDrawing map;
        CMapDrawer(map).SetDefaultAxisRanges(model);
        const int whole = static_cast<int>(1.0 / static_cast<double>(0.1f));
        EXPECT_EQ(map.axisSetting.axis[0].tickCount,
                  1.0 > whole * static_cast<double>(0.1f) ? whole + 1 : whole);
    }
    {
        SCOPED_TRACE("zero spans: interval 0 and no tick, without dividing");
        CGridModel model;
        Fill(model);
        model.NZ = 0; // a surface without volume
        CMapDrawing map;
        CMapDrawer(map).SetDefaultAxisRanges(model);
        EXPECT_EQ(map.axisSetting.depth.interval, 0.0f);
        EXPECT_EQ(map.axisSetting.depth.tickCount, 0);
        EXPECT_EQ(map.axisSetting.depth.maximum, 50.0f);
        CGridModel empty;
        CMapDrawer(map).SetDefaultAxisRanges(empty);
        EXPECT_EQ(map.axisSetting.axis[0].tickCount, 0);
        EXPECT_EQ(map.axisSetting.axis[1].tickCount, 0);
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
    w.map.axisSetting.axis[0].minimum = 990.0f;
    w.map.axisSetting.axis[1].interval = 15.0f;
    w.map.axisSetting.axis[1].tickCount = 5;
    w.map.axisSetting.axis[1].label = "Easting";
    const std::string bytes = w.Write();

    World r;
    ASSERT_GT(r.Read(bytes), 0);
    EXPECT_EQ(r.map.axisSetting.valid, 1);
    EXPECT_EQ(r.map.axisSetting.axis[0].minimum, 990.0f);
    EXPECT_EQ(r.map.axisSetting.axis[1].interval, 15.0f);
    EXPECT_EQ(r.map.axisSetting.axis[1].tickCount, 5);
    EXPECT_EQ(r.map.axisSetting.axis[1].label, "Easting");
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
        EXPECT_EQ(b.map.axisSetting.axis[0].minimum, 1000.0f);
        EXPECT_EQ(b.map.axisSetting.axis[0].interval, 10.0f);
        EXPECT_EQ(b.map.axisSetting.axis[1].maximum, 2060.0f);
        EXPECT_EQ(b.map.axisSetting.depth.tickCount, 10);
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
        if (c.op == CRecordingDC::Op::Rectangle && c.brush.style != BS_NULL)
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

TEST(MapDrawerLegend, ThirtySixLevelsInA300UnitFrameLabelEveryEighthBandAndTheTop)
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
    // The top boundary (34) takes the place of the eighth band's label too close below it.
    for (int i : {0, 8, 16, 24, 34})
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

// The labelled bands, worked out by hand: every eighth band below 10 units a band (every fourth
// below 20, every second below 40, else each), and the top one below the last band; labels 35
// units high keep 4 units apart (a band distance of ceil(39 / band height)), the bottom's and the
// top's stay and an upper neighbour gives way. At 1:10,000 a plan of 100 m is 100 units high.
TEST(MapDrawerLegend, LabelsOnEveryStepthBandAndTheTopWhereTheyDoNotOverlap)
{
    const struct {
        int levels;
        double height;
        std::vector<int> bands;
    } cases[] = {
        {36, 300.0, {0, 8, 16, 24, 34}},                // bands of 8: 32 is too close to the top
        {35, 300.0, {0, 8, 16, 24, 33}},                // bands of 8
        {36, 200.0, {0, 8, 16, 24, 34}},                // bands of 5, labels 8 bands apart at least
        {36, 150.0, {0, 16, 34}},                       // bands of 4: 10 bands apart, 8 and 24 give way
        {36, 120.0, {0, 16, 34}},                       // bands of 3: 13 apart
        {36, 100.0, {0, 34}},                           // bands of 2: 20 apart
        {36, 10.0, {0}},                                // bands of 0: one label
        {36, 0.0, {0}},                                 //
        {36, 400.0, {0, 4, 8, 12, 16, 20, 24, 28, 34}}, // bands of 11, every fourth, 4 apart
        {36, 720.0, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34}},
        {36, 1440.0, {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                      18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34}},
        {2, 300.0, {0}}, // the one band below the last is the bottom and the top
        {1, 300.0, {}},  // the last band carries no label
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.levels << " levels in " << c.height);
        CGridModel model;
        CMapDrawing map;
        CColorScale scale(c.levels);
        scale.SetRange(100.0f, 100.0f + 10.0f * c.levels, c.levels); // level i at 100 + 10 i
        CRecordingDC dc;
        int maxX = 0;
        CMapDrawer(map).DrawColorLegend(dc, model, 0, 100.0, c.height, maxX, scale);
        std::vector<Band> bands;
        std::vector<CRecordingDC::Call> texts;
        LegendCalls(dc, bands, texts);
        ASSERT_GE(texts.size(), 2u);
        texts.resize(texts.size() - 2); // the title and the unit
        std::vector<std::string> expected;
        for (int i : c.bands)
            expected.push_back(Sprintf("%.2f", 100.0 + 10.0 * i));
        std::vector<std::string> labels;
        for (const auto& t : texts)
            labels.push_back(t.text);
        EXPECT_EQ(labels, expected);
        for (size_t i = 1; i < texts.size(); ++i) {
            // Cells of 35 units from each point downwards, bottom label first.
            const int gap = texts[i].args[1] - 35 - texts[i - 1].args[1];
            EXPECT_GE(gap, 4) << texts[i - 1].text << " and " << texts[i].text;
        }
    }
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

namespace
{

using Op = CRecordingDC::Op;

// A 4 x 3 x 2 plan of 100 m cells: 400 by 300 units at 1:10000, cell (i, j, k) = 10 i + j + 1 + 100 k.
struct Fixture {
    // The map drawing reads its switches from the profile: an empty one, not an earlier test's.
    CFreshSettings settings;
    CGridModel model;
    CTraveltimeData data;
    CMapDrawing map;
    COrvandelData3D first;
    std::string savedFolder = g_currentFolder;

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
        CMapDrawer(map).SetDefaultAxisRanges(model);
        map.ShowLine = map.ShowGeometry = map.ShowSourceAndReceiver = map.bShowPosition = 0;
        const std::string folder = JoinPath(HomeFolder(), "draw-map");
        std::filesystem::create_directories(folder);
        g_currentFolder = folder;
    }
    ~Fixture() { g_currentFolder = savedFolder; }

    std::string Draw(CQuellionDC& dc, int mode, int slice = 0, int forExport = 0,
                     CAxisSetting* drawn = nullptr)
    {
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
    for (const std::string& t : texts)
        EXPECT_TRUE(t.find("cells") == std::string::npos && t.find("Min.") == std::string::npos) << t;
}

TEST(DrawMap, SiteNameOfTheSurveyBlockAndOverlaysInTheirOrder)
{
    Fixture f;
    f.model.metadata = std::make_unique<CSiteAndDataInformation>();
    f.model.metadata->m_investigation.m_site = "Riverside";
    f.map.ShowBorehole = 1;
    f.map.ShowStationName = 1;
    auto log = std::make_unique<CLog>();
    log->m_name = "MARK";
    log->m_x = 50, log->m_y = 50;
    f.model.logs.push_back(std::move(log));
    f.model.waypointCount = 1;
    f.model.waypointX[0] = 150, f.model.waypointY[0] = 150;
    f.first.lines.resize(1);
    f.first.siteLabels.resize(1);
    f.first.siteLabels[0].m_siteName = "STATION";
    CRecordingDC dc;
    f.Draw(dc, 0);
    const std::vector<std::string> texts = TextsOf(dc);
    EXPECT_TRUE(Has(texts, "Riverside"));
    // Borehole marks, then the waypoint dot, then the station names, all before the frame's labels.
    std::vector<std::string> order;
    for (const auto& c : dc.Calls()) {
        if (c.op == Op::Ellipse && c.brush.color == RGB(255, 255, 0))
            order.push_back("waypoint");
        if ((c.op == Op::TextOutString || c.op == Op::TextOutChars) &&
            (c.text == "MARK" || c.text == "STATION" || c.text == "X (m)"))
            order.push_back(c.text);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"MARK", "waypoint", "STATION", "X (m)"}));
}

// The texts above the frame as they are painted: the site's title, the vertical caption ("Depth (m)"
// on sections, as wide as the margin left of the frame, or a longer caption the user gave the
// axis) and the first tick labels each keep their own place, on plans and on both kinds of
// section, on paper and at the window's scales.
TEST(DrawMap, TitleCaptionsAndTickLabelsNeverInkEachOther)
{
    const struct {
        int mode;
        const char* caption; // the vertical axis's, when not its default
    } rows[] = {{0, nullptr},     {0, "Northing"}, {1, nullptr},
                {1, "Elevation"}, {2, nullptr},    {2, "Elevation"}};
    for (const auto& row : rows)
        for (double unitsPerPixel : {1.0, 2.65, 3.55}) {
            SCOPED_TRACE(std::to_string(row.mode) + " " + (row.caption ? row.caption : "") + " at " +
                         std::to_string(unitsPerPixel) + " units a pixel");
            Fixture f;
            if (row.caption)
                (row.mode == 0 ? f.map.axisSetting.axis[0].label : f.map.axisSetting.depth.label) =
                    row.caption;
            f.model.metadata = std::make_unique<CSiteAndDataInformation>();
            f.model.metadata->m_investigation.m_site = "Riverside terrace";
            CRecordingDC dc;
            f.Draw(dc, row.mode, 1);
            const int width = static_cast<int>(1600 / unitsPerPixel),
                      height = static_cast<int>(1400 / unitsPerPixel);
            const std::vector<TextInk> inks = TextInks(dc, width, height, unitsPerPixel);
            bool site = false;
            for (size_t i = 0; i < inks.size(); ++i) {
                site = site || inks[i].text == "Riverside terrace";
                for (size_t j = i + 1; j < inks.size(); ++j)
                    EXPECT_FALSE(BoxesOverlap(inks[i].box, inks[j].box))
                        << '"' << inks[i].text << "\" and \"" << inks[j].text << '"';
            }
            EXPECT_TRUE(site);
        }
}

TEST(DrawMap, RenderedLogColumnOnASectionAndWaypointDotsOnAPlan)
{
    Fixture f;
    f.map.bShowGrid = 0;
    auto log = std::make_unique<CLog>();
    log->m_x = 150, log->m_y = 150, log->m_elevation = 100.0; // at the model's top
    log->m_gridI = 1, log->m_gridJ = 1;
    log->m_layersPresent = 1;
    auto layer = std::make_unique<CGeologicalDataInformationBoring>();
    layer->m_depth = 10.0f;
    layer->m_color1 = {10, 200, 30};
    log->m_layers.push_back(std::move(layer));
    f.model.logs.push_back(std::move(log));
    f.model.waypointCount = 1;
    f.model.waypointX[0] = 150, f.model.waypointY[0] = 150;

    // Section Y plane 1: the log 150 m along it, its soil column 30 units left of it, 10 m deep.
    CCairoDC section = CCairoDC::Image(1000, 800, 1.0);
    f.Draw(section, 1, 1);
    EXPECT_EQ(section.Pixel(335, 305), 0xFF0AC81Eu);
    // Plan: the waypoint's yellow dot where placed, 150 m below the plan's top.
    CCairoDC plan = CCairoDC::Image(1000, 800, 1.0);
    f.Draw(plan, 0);
    EXPECT_EQ(plan.Pixel(350, 450), 0xFFFFFF00u);
    EXPECT_NE(plan.Pixel(335, 305), 0xFF0AC81Eu); // no log column on a plan
}

// A topography gridded over a smaller area than the survey leaves boreholes beyond the frame:
// their marks are cut at its edge and never reach the titles above it. A waypoint is the user's
// own pick and stands where it was picked.
TEST(DrawMap, BoreholeMarksBeyondThePlansFrameAreCutAtIt)
{
    Fixture f;
    f.map.bShowGrid = 0;
    f.map.bShowText = 0;
    f.map.ShowBorehole = 1;
    // Inside; 200 m north of the plan's top edge; 5 m north of it, across the edge.
    for (double y : {150.0, 500.0, 305.0}) {
        auto log = std::make_unique<CLog>();
        log->m_x = 150, log->m_y = y, log->m_elevation = 100.0;
        f.model.logs.push_back(std::move(log));
    }
    f.model.waypointCount = 1;
    f.model.waypointX[0] = 450, f.model.waypointY[0] = 500;
    CCairoDC plan = CCairoDC::Image(1000, 800, 1.0);
    f.Draw(plan, 0);
    EXPECT_EQ(plan.Pixel(650, 100), 0xFFFFFF00u); // the waypoint's yellow, 50 m east and 200 m north
    // Any ink in the box of pixels around (x, y), 16 pixels either way.
    auto inked = [&](int x, int y, int top, int bottom) {
        for (int py = y + top; py <= y + bottom; ++py)
            for (int px = x - 16; px <= x + 16; ++px)
                if ((plan.Pixel(px, py) >> 24) != 0)
                    return true;
        return false;
    };
    // The marks' centres lie at (200 + 150, 300 + 300 - y); the frame's top edge at 300.
    EXPECT_TRUE(inked(350, 450, -16, 16));
    EXPECT_FALSE(inked(350, 100, -16, 16));
    EXPECT_FALSE(inked(350, 295, -16, -6)); // the half above the edge
    EXPECT_TRUE(inked(350, 295, 8, 16));    // the half inside
}

// The stations are in the model frame, as the lines and the topography points: a source 150 m
// east and 100 m north of the origin lands 200 units above the plan's foot, on the page.
TEST(DrawMap, SourcesAndReceiversAreDrawnWhereThePlansOtherMarksAre)
{
    Fixture f;
    f.model.modelNX = 4;
    f.model.modelNY = 3;
    f.map.bShowGrid = 0;
    f.data.sources = {{150.0f, 100.0f, 0.0f, 0}};
    f.data.receivers = {{250.0f, 100.0f, 0.0f, 0}};
    f.data.points = {{250.0f, 100.0f, 0.0f, 0}};
    f.data.framedPointCount = 1;
    CCairoDC before = CCairoDC::Image(1000, 800, 1.0);
    f.Draw(before, 0);
    f.map.ShowSourceAndReceiver = 1;
    CCairoDC plan = CCairoDC::Image(1000, 800, 1.0);
    f.Draw(plan, 0);
    EXPECT_EQ(plan.Pixel(350, 500), 0xFFFF0000u); // the source's red, at (200 + 150, 300 + 300 - 100)
    EXPECT_NE(before.Pixel(350, 500), 0xFFFF0000u);
    // The receiver's outline around the same centre as the topography point's mark there.
    f.map.ShowSourceAndReceiver = 0;
    f.map.bShowPosition = 1;
    CRecordingDC marks;
    f.Draw(marks, 0);
    f.map.bShowPosition = 0;
    f.map.ShowSourceAndReceiver = 1;
    CRecordingDC stations;
    f.Draw(stations, 0);
    std::vector<std::pair<int, int>> pointCentres, stationCentres;
    for (const auto& c : marks.Calls())
        if (c.op == Op::Ellipse)
            pointCentres.push_back({(c.args[0] + c.args[2]) / 2, (c.args[1] + c.args[3]) / 2});
    for (const auto& c : stations.Calls())
        if (c.op == Op::Ellipse)
            stationCentres.push_back({(c.args[0] + c.args[2]) / 2, (c.args[1] + c.args[3]) / 2});
    ASSERT_EQ(stationCentres.size(), 2u);
    EXPECT_EQ(stationCentres[0], pointCentres.at(0));
}

// On a first run (no stored unit) the model is in metres, as the Option menu ticks it, and what
// Create model stores for the legend says so.
TEST(DrawMap, AFirstRunsLegendIsInTheUnitTheOptionMenuShows)
{
    Fixture f;
    EXPECT_EQ(f.model.iUnit, 0);
    f.model.SaveSettings();
    CRecordingDC dc;
    f.Draw(dc, 0);
    const std::vector<std::string> texts = TextsOf(dc);
    EXPECT_TRUE(Has(texts, "(m/sec)"));
    EXPECT_FALSE(Has(texts, "(ft/sec)"));
    EXPECT_EQ(f.map.PropertyUnit, "m/sec");
}

TEST(DrawMap, GeometryModeDrawsNoCellsAndNoLegend)
{
    Fixture f;
    CRecordingDC dc;
    f.Draw(dc, -2);
    EXPECT_EQ(dc.Count(Op::StretchBlt), 0u);
    EXPECT_EQ(dc.Count(Op::Rectangle), 0u); // legend bands
    EXPECT_FALSE(Has(TextsOf(dc), "X cells = 4 Y cells = 3 # of planes = 2"));
    EXPECT_GT(dc.Count(Op::LineTo), 0u); // the frame
}

TEST(DrawMap, CellsOfAFormerGridAreNotDrawnAndBuildNoScale)
{
    // A gridded topography made the plan 8 x 6 cells of 50 m over the 4 x 3 cells held.
    Fixture f;
    CMapDrawer(f.map).SetColorScaleRange(f.model, 0, 0.0f, 36.0f, 36);
    const std::vector<float> before = f.map.colorScale.levelValues;
    f.model.NX = f.model.modelNX = 8;
    f.model.NY = f.model.modelNY = 6;
    f.model.DX = f.model.DY = 50.0f;
    for (int mode : {0, 1, 2, 3}) {
        CCairoDC image = CCairoDC::Image(1000, 800, 1.0);
        f.Draw(image, mode);
        // Where the old cells would land on a plan: its south-west corner.
        if (mode == 0 || mode == 3) {
            EXPECT_EQ(image.Pixel(250, 550), 0xFFFFFFFFu) << mode;
            EXPECT_EQ(image.Pixel(335, 515), 0xFFFFFFFFu) << mode;
        }
        EXPECT_EQ(f.map.colorScale.levelValues, before) << mode;
        CRecordingDC dc;
        f.Draw(dc, mode);
        for (const std::string& t : TextsOf(dc))
            EXPECT_EQ(t.find("Min. ="), std::string::npos) << mode << " " << t;
        EXPECT_EQ(dc.Count(Op::Rectangle), 0u) << mode; // no legend bands
    }
    // The surface of the new grid still has its own range and legend.
    f.model.surfaceMap.Allocate(8, 6, 12.0f);
    f.model.surfaceMap(7, 5) = 20.0f;
    f.model.surfaceRangeCached = 0;
    CRecordingDC topo;
    f.Draw(topo, -1);
    EXPECT_TRUE(Has(TextsOf(topo), "Min. = 12.000000 Max. = 20.000000 n = 36 (0)"));
    EXPECT_GT(topo.Count(Op::Rectangle), 0u);
}

// A bedrock map drawn, then a plan over fixed velocity levels: the caption tells the plan's range.
TEST(DrawMap, TheRangeCaptionIsTheDrawnModesOverFixedLevels)
{
    Fixture f;
    f.model.boundaryMap.Allocate(4, 3, 10.24f);
    f.model.boundaryMap(3, 2) = 13.27f;
    CRecordingDC bedrock;
    f.Draw(bedrock, -3);
    EXPECT_TRUE(Has(TextsOf(bedrock), "Min. = 10.240000 Max. = 13.270000 n = 36 (0)"));
    f.map.LoadStandardColorScale(0);
    ASSERT_EQ(f.map.colorScale.levelsFixed, 1);
    CRecordingDC plan;
    f.Draw(plan, 0);
    // The fixture's cells: 10 i + j + 1 + 100 k, from 1 to 133.
    EXPECT_TRUE(Has(TextsOf(plan), "Min. = 1.000000 Max. = 133.000000 n = 29 (1)"));
}

TEST(DrawMap, FlatCellsStretchedOntoTheDrawnArea)
{
    Fixture f;
    CRecordingDC dc;
    CAxisSetting drawn;
    f.Draw(dc, 0, 0, 0, &drawn);
    ASSERT_EQ(dc.Count(Op::StretchBlt), 1u);
    for (const auto& c : dc.Calls())
        if (c.op == Op::StretchBlt) {
            EXPECT_EQ(c.args[0], 200);
            EXPECT_EQ(c.args[1], -300);
            EXPECT_EQ(c.args[2], 400);
            EXPECT_EQ(c.args[3], -300);
        }
    EXPECT_EQ(f.map.drawnWidth, 400);
    EXPECT_EQ(f.map.drawnHeight, 300);
    // The drawn axes: the default ranges, 11 ticks a side.
    EXPECT_EQ(drawn.axis[0].tickCount, 11);
    EXPECT_EQ(drawn.axis[0].maximum, 400.0f);
    EXPECT_EQ(drawn.axis[1].interval, 30.0f);
    EXPECT_EQ(f.extentX, std::max(200 + 400 + 110 + 100, 600));
}

TEST(DrawMap, FlatColoursOnAnImageNorthUpWithWhiteForEmptyCells)
{
    Fixture f;
    f.model.Value(0, 2, 0) = -5.0f; // not above the threshold: white
    CCairoDC image = CCairoDC::Image(1000, 800, 1.0);
    f.Draw(image, 0);
    const CColorScale& s = f.map.colorScale;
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
    EXPECT_EQ(image.Pixel(455, 445), argb(f.model.Value(2, 1, 0))); // between grid lines
    // Its legend band in the same scale: band i in level i's colour, left edge 400 + 70 + 200.
    const int bandHeight = 300 / 36;
    EXPECT_EQ(image.Pixel(690, 300 + 300 - bandHeight / 2), argb(s.levelValues[0]));
}

TEST(DrawMap, DistanceMaskAndReliabilityLighteningOfFlatCells)
{
    Fixture f;
    f.data.points = {{50.0f, 50.0f, 0.0f, 0}}; // at the centre of cell (0, 0)
    f.model.MaximumDistance = 150.0f;          // cells (1, 0) and (0, 1) are 100 m off, (1, 1) 141 m
    f.model.ClearDistanceMap();
    CCairoDC image = CCairoDC::Image(1000, 800, 1.0);
    f.Draw(image, 0);
    const CColorScale& s = f.map.colorScale;
    auto argb = [&](float value, bool light) {
        int r, g, b;
        s.GetLevelColor(value, r, g, b);
        if (light) {
            r += static_cast<int>((255 - r) * 0.5);
            g += static_cast<int>((255 - g) * 0.5);
            b += static_cast<int>((255 - b) * 0.5);
        }
        return 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
    };
    EXPECT_EQ(image.Pixel(255, 545), argb(f.model.Value(0, 0, 0), false));
    EXPECT_EQ(image.Pixel(355, 445), argb(f.model.Value(1, 1, 0), false));
    EXPECT_EQ(image.Pixel(455, 545), 0xFFFFFFFFu); // cell (2, 0): 200 m off
    EXPECT_EQ(image.Pixel(255, 345), 0xFFFFFFFFu); // cell (0, 2)

    // Reliable depths far below every cell: plan slices lighten, maps do not.
    Fixture g;
    g.model.hasReliability = 1;
    g.model.reliabilityInUse = 1;
    g.model.minReliableDepth.Allocate(4, 3, 1000.0f);
    g.model.maxReliableDepth.Allocate(4, 3, 2000.0f);
    g.model.surfaceMap.Allocate(4, 3, 100.0f);
    g.model.surfaceMap(1, 1) = 120.0f;
    CCairoDC plan = CCairoDC::Image(1000, 800, 1.0);
    g.Draw(plan, 0);
    EXPECT_EQ(plan.Pixel(255, 545), argb(g.model.Value(0, 0, 0), true));
    CCairoDC topography = CCairoDC::Image(1000, 800, 1.0);
    g.Draw(topography, -1);
    const CColorScale& t = g.map.topographyScale;
    int r, gg, b;
    t.GetLevelColor(120.0f, r, gg, b);
    EXPECT_EQ(topography.Pixel(355, 445),
              0xFF000000u | (uint32_t(r) << 16) | (uint32_t(gg) << 8) | uint32_t(b));
}

TEST(DrawMap, BandedCellsHandTheCornersInTheirOrder)
{
    Fixture f;
    f.map.iMapColorMode = 2;
    CRecordingDC dc;
    f.Draw(dc, 0);
    EXPECT_EQ(dc.Count(Op::StretchBlt), 0u);
    // Nodes only inside the grid carry cells here; the first banded polygon is a triangle of
    // the first cell's centre and its top-left and bottom-left corners: (200, -300) and
    // (200, -400) on the page, the centre halfway.
    const CRecordingDC::Call* first = nullptr;
    for (const auto& c : dc.Calls())
        if (c.op == Op::Polygon && !first)
            first = &c;
    ASSERT_NE(first, nullptr);
    for (const CPoint& p : first->points) {
        EXPECT_GE(p.x, 200);
        EXPECT_LE(p.x, 250);
        EXPECT_LE(p.y, -300);
        EXPECT_GE(p.y, -400);
    }
}

// A generated model leaves the axes as they were; on a fresh profile they span 0 to 0, which drew
// a frame of nothing with one tick and left the cells outside the picture's extents.
TEST(DrawMap, AxesThatSpanNothingTakeTheModelsRangesAndTheExtentsHoldTheCells)
{
    Fixture f;
    f.model.Allocate(200, 160, 2);
    f.model.DX = f.model.DY = 1.0f;
    f.model.xmin = f.model.xmax = f.model.ymin = f.model.ymax = 0.0f; // never set by the generator
    f.map.axisSetting.axis[0].minimum = f.map.axisSetting.axis[0].maximum = 0.0f;
    f.map.axisSetting.axis[1].minimum = f.map.axisSetting.axis[1].maximum = 0.0f;
    f.map.axisSetting.axis[0].interval = f.map.axisSetting.axis[1].interval = 0.0f;
    CRecordingDC dc;
    CAxisSetting drawn;
    f.Draw(dc, 0, 0, 0, &drawn);
    EXPECT_EQ(drawn.axis[0].minimum, 0.0f);
    EXPECT_EQ(drawn.axis[0].maximum, 200.0f);
    EXPECT_EQ(drawn.axis[0].interval, 20.0f);
    EXPECT_EQ(drawn.axis[0].tickCount, 11);
    EXPECT_EQ(drawn.axis[1].maximum, 160.0f);
    EXPECT_EQ(drawn.axis[1].interval, 16.0f);
    EXPECT_EQ(drawn.axis[1].tickCount, 11);
    // 1:10,000 is a unit a metre: the cells reach 200 units right of the origin (200, 300) and,
    // with the model's top at y 0 below the axes' 160, 160 + 160 units below it.
    EXPECT_GE(f.extentX, 200 + 200);
    EXPECT_GE(f.extentY, 300 + 160 + 160);
}

TEST(DrawMap, ForExportNoTextsNoFrameOriginZero)
{
    Fixture f;
    CRecordingDC dc;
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
    for (int row : {1, 2}) {
        auto log = std::make_unique<CLog>();
        log->m_name = row == 1 ? "IN" : "OUT";
        log->m_x = 150, log->m_y = 100 * row + 50;
        log->m_gridI = 1, log->m_gridJ = row;
        log->m_elevation = -1.0e8; // no top elevation
        f.model.logs.push_back(std::move(log));
    }
    CRecordingDC dc;
    f.Draw(dc, 1, 1);
    const std::vector<std::string> texts = TextsOf(dc);
    EXPECT_TRUE(Has(texts, "IN"));
    EXPECT_FALSE(Has(texts, "OUT"));
    // Without a surface map the log's top is zmax: its post starts at the frame's top edge.
    bool post = false;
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
