#include "model/traveltime/RefractionSurveys.h"

#include "model/GridModel.h"
#include "model/ModelTestSupport.h"
#include "model/traveltime/TraveltimeData.h"
#include "platform/Format.h"
#include "platform/UserInteraction.h"
#include "support/FileBytes.h"
#include "support/ScriptedUserInteraction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

namespace
{

struct CellCase {
    int i, j, k;
    float value;
};

struct GeneratorCase {
    const char* name;
    std::function<void(CGridModel&)> run;
    int nx, ny, nz;
    float cell;
    int sources, receivers;
    int receiver; // one receiver and its position
    float x, y, z;
    std::vector<CellCase> cells;
};

TEST(RefractionGenerators, BuildTheModelAndTheSurveyOfEachGenerator)
{
    // Cone surfaces by hand: s(i, j) = 0.25 sqrt((i - 100)^2 + (j - 80)^2) for "Refraction model".
    const float s160_10 = static_cast<float>(0.25 * std::sqrt(60.0 * 60.0 + 70.0 * 70.0)); // 23.0489
    const GeneratorCase cases[] = {
        {"Refraction model",
         [](CGridModel& m) { m.GenerateRefractionModel(); },
         200,
         160,
         50,
         1.0f,
         28,
         132,
         103,
         160.5f,
         10.5f,
         s160_10 + 1.5f, // the first receiver of line 4
         {               // The apex (100, 80), s = 0, b = 20 since 100 is not below 80.
          {100, 80, 0, 0.3f},
          {100, 80, 2, 0.3f},
          {100, 80, 3, 1.0f},
          {100, 80, 19, 1.0f},
          {100, 80, 20, 3.0f},
          // (10, 100): s = 0.25 sqrt(90^2 + 20^2) = 23.049, b = 10.
          {10, 100, 23, 1.0e-4f},
          {10, 100, 24, 0.3f},
          {10, 100, 26, 0.3f},
          {10, 100, 27, 1.0f},
          {10, 100, 33, 1.0f},
          {10, 100, 34, 3.0f}}},
        {"simple small, true",
         [](CGridModel& m) { m.CreateSimpleRefractionModelSmall(0); },
         100,
         80,
         25,
         1.0f,
         14,
         68,
         20,
         10.5f,
         60.5f,
         1.4f, // the second receiver of line 2
         {{0, 0, 0, 0.3f}, {50, 40, 9, 0.3f}, {50, 40, 10, 2.0f}, {99, 79, 24, 2.0f}}},
        {"simple small, initial",
         [](CGridModel& m) { m.CreateSimpleRefractionModelSmall(1); },
         100,
         80,
         25,
         1.0f,
         14,
         68,
         20,
         10.5f,
         60.5f,
         1.4f,
         {{0, 0, 0, 0.3f}, {3, 4, 5, 0.3f + 5 * 1.7f / 25}, {3, 4, 24, 0.3f + 24 * 1.7f / 25}}},
        {"simple large",
         [](CGridModel& m) { m.CreateSimpleRefractionModelLarge(); },
         200,
         160,
         50,
         1.0f,
         28,
         132,
         74,
         40.5f,
         10.5f,
         1.4f, // the first receiver of line 3
         {{0, 0, 0, 0.3f}, {7, 9, 2, 0.3f}, {7, 9, 3, 1.0f}, {7, 9, 9, 1.0f}, {7, 9, 10, 3.0f}}},
        {"simple smaller, true",
         [](CGridModel& m) { m.CreateSimpleRefractionModelSmaller(0); },
         90,
         70,
         18,
         1.0f,
         14,
         32,
         31,
         80.5f,
         65.5f,
         1.4f, // the last receiver of line 4
         {{40, 30, 9, 0.3f}, {40, 30, 10, 1.0f}, {40, 29, 10, 2.0f}, {60, 40, 17, 2.0f}, {50, 49, 17, 1.0f}}},
        {"simple smaller, initial",
         [](CGridModel& m) { m.CreateSimpleRefractionModelSmaller(1); },
         90,
         70,
         18,
         1.0f,
         14,
         32,
         31,
         80.5f,
         65.5f,
         1.4f,
         {{40, 30, 9, 0.3f + 9 * 0.7f / 18}, {0, 0, 0, 0.3f}}},
    };
    for (const GeneratorCase& c : cases) {
        SCOPED_TRACE(c.name);
        CWorkingFolder folder;
        CFreshRecords fresh;
        CGridModel model;
        c.run(model);
        EXPECT_EQ(model.NX, c.nx);
        EXPECT_EQ(model.NY, c.ny);
        EXPECT_EQ(model.NZ, c.nz);
        EXPECT_EQ(model.modelNX, c.nx);
        EXPECT_EQ(model.modelNY, c.ny);
        EXPECT_EQ(model.modelNZ, c.nz);
        EXPECT_EQ(model.DX, c.cell);
        EXPECT_EQ(model.DZ, c.cell);
        EXPECT_EQ(model.cellSize, c.cell);
        ASSERT_TRUE(model.CellsFit());
        const CTraveltimeData& data = g_traveltimeData;
        EXPECT_EQ(data.SourceCount(), c.sources);
        EXPECT_EQ(data.ReceiverCount(), c.receivers);
        ASSERT_EQ(data.PickCount(), c.sources * c.receivers);
        const CSurveyPoint& r = data.receivers.at(static_cast<size_t>(c.receiver));
        EXPECT_EQ(r.x, c.x);
        EXPECT_EQ(r.y, c.y);
        EXPECT_FLOAT_EQ(r.z, c.z);
        for (const CellCase& cell : c.cells)
            EXPECT_FLOAT_EQ(model.Value(cell.i, cell.j, cell.k), cell.value)
                << "cell " << cell.i << " " << cell.j << " " << cell.k;
        // One pick per source (outer) and receiver (inner), observed at 0.
        const CPickRecord& last = data.picks.back();
        EXPECT_EQ(last.source, c.sources - 1);
        EXPECT_EQ(last.receiver, c.receivers - 1);
        EXPECT_EQ(data.picks[1].source, 0);
        EXPECT_EQ(data.picks[1].receiver, 1);
        EXPECT_EQ(last.observedTime, 0.0f);
        const std::string obs = ReadBytes(folder.File("obs.dat"));
        EXPECT_EQ(obs.substr(0, obs.find('\n') + 1), Sprintf("%d \r\n", c.sources));
    }
}

TEST(RefractionGenerators, SimpleSmallerWritesItsSurveyToObsDat)
{
    CWorkingFolder folder;
    CFreshRecords fresh;
    CGridModel model;
    model.CreateSimpleRefractionModelSmaller(0);
    // Line 1 at y = 20.5: receivers from 5.5 every 10 m, then sources from 6.5 every 25 m; z is
    // the surface -0.1 plus 1.5.
    const std::string obs = ReadBytes(folder.File("obs.dat"));
    const std::string head = "14 \r\n"
                             "1 6.500000 20.500000 1.400000 \r\n"
                             "2 31.500000 20.500000 1.400000 \r\n"
                             "3 56.500000 20.500000 1.400000 \r\n"
                             "4 81.500000 20.500000 1.400000 \r\n"
                             "5 6.500000 60.500000 1.400000 \r\n";
    EXPECT_EQ(obs.substr(0, head.size()), head);
    EXPECT_NE(obs.find("\r\n9 20.500000 6.500000 1.400000 \r\n"), std::string::npos); // line 3's first
    EXPECT_NE(obs.find("32 \r\n1 5.500000 20.500000 1.400000 \r\n2 15.500000 20.500000 1.400000 \r\n"),
              std::string::npos);
    const std::string tail = "\r\n14 32 0.000000 \r\n";
    EXPECT_EQ(obs.substr(obs.size() - tail.size()), tail);
}

TEST(GenerateTestRefractionModel, FlatSurfaceGivesLayersBelowTheTopAndBlocksOfDataSets)
{
    CWorkingFolder folder;
    CFreshRecords fresh;
    CScriptedUserInteraction ui;
    CGridModel model;
    // A model of the same lateral size with its surface range cached: the new surface must not be
    // measured by the old range.
    model.CreateSimpleRefractionModelSmall(0);
    float low, high;
    model.GetSurfaceElevationRange(low, high);
    // An earlier survey's calculated times must not survive into the new picks.
    for (CPickRecord& pick : g_traveltimeData.picks)
        pick.calculatedTime = 7.0f;
    ui.Clear();
    ui.AnswerNext(IDYES);
    model.GenerateTestRefractionModel();

    ASSERT_EQ(ui.Records().size(), 2u);
    EXPECT_EQ(ui.Records()[0].text, "Flat surface ?");
    EXPECT_EQ(ui.Records()[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(ui.Records()[1].text, "Number of modified cells = 0");
    EXPECT_EQ(model.NX, 100);
    EXPECT_EQ(model.NY, 80);
    EXPECT_EQ(model.NZ, 40);
    EXPECT_EQ(model.DX, 2.0f);
    EXPECT_EQ(model.zmax, 80.0f);
    ASSERT_TRUE(model.MapFits(model.topIndexMap));
    EXPECT_EQ(model.topIndexMap(0, 0), 0);
    EXPECT_EQ(model.topIndexMap(99, 79), 0);
    // e = 80 - 2k: 0.3 while e > 75, then 1.0 while e > 65 (i < j) or 50, then 3.0.
    const CellCase cells[] = {{10, 20, 0, 0.3f},  {10, 20, 2, 0.3f}, {10, 20, 3, 1.0f},  {10, 20, 7, 1.0f},
                              {10, 20, 8, 3.0f},  {20, 10, 7, 1.0f}, {20, 10, 14, 1.0f}, {20, 10, 15, 3.0f},
                              {20, 20, 14, 1.0f}, {20, 20, 39, 3.0f}};
    for (const CellCase& c : cells)
        EXPECT_EQ(model.Value(c.i, c.j, c.k), c.value) << c.i << " " << c.j << " " << c.k;

    const CTraveltimeData& data = g_traveltimeData;
    ASSERT_EQ(data.PickCount(), 3696);
    for (const CSurveyPoint& r : data.receivers)
        EXPECT_EQ(r.z, 80.0f);
    EXPECT_EQ(data.receivers[131].x, 160.5f);
    EXPECT_EQ(data.receivers[131].y, 150.5f);
    for (int n = 0; n < data.PickCount(); ++n) {
        const CPickRecord& pick = data.picks[static_cast<size_t>(n)];
        const int r = pick.receiver;
        const int expected = r < 37 ? 0 : r < 74 ? 1 : r < 103 ? 2 : 3;
        ASSERT_EQ(pick.dataSet, expected) << "pick " << n;
        ASSERT_EQ(pick.calculatedTime, -1.0f) << "pick " << n;
    }
    EXPECT_TRUE(std::filesystem::exists(folder.File("obs.dat")));
}

TEST(GenerateTestRefractionModel, ConeSurfaceLiesBelowTheTopAwayFromItsApex)
{
    CWorkingFolder folder;
    CFreshRecords fresh;
    CScriptedUserInteraction ui;
    ui.AnswerNext(IDNO);
    CGridModel model;
    model.GenerateTestRefractionModel();
    // s = 80 - 0.4 sqrt((2i - 100)^2 + (2j - 80)^2): the apex (50, 40) at 80; (0, 0) at
    // 80 - 0.4 sqrt(100^2 + 80^2) = 28.78, top index truncate(51.22 / 2) = 25.
    EXPECT_EQ(model.zmax, 80.0f);
    EXPECT_EQ(model.topIndexMap(50, 40), 0);
    EXPECT_EQ(model.topIndexMap(0, 0), 25);
    EXPECT_EQ(model.Value(0, 0, 24), 1.0e-4f);
    EXPECT_EQ(model.Value(0, 0, 25), 0.3f); // e = 30 > s - 5
    EXPECT_EQ(model.Value(0, 0, 28), 0.3f); // e = 24
    EXPECT_EQ(model.Value(0, 0, 29), 1.0f); // e = 22; b = 30 since 0 is not below 0
    EXPECT_EQ(model.Value(0, 0, 39), 1.0f); // e = 2 > s - 30
    // (0, 79): s = 80 - 0.4 sqrt(100^2 + 78^2) = 29.27, b = 15.
    EXPECT_EQ(model.Value(0, 79, 32), 1.0f); // e = 16
    EXPECT_EQ(model.Value(0, 79, 33), 3.0f); // e = 14
    const double s = 80.0 - 0.4 * std::sqrt(std::pow(2 * 5 - 100.0, 2) + std::pow(2 * 20 - 80.0, 2));
    EXPECT_FLOAT_EQ(g_traveltimeData.receivers[0].z, static_cast<float>(s)); // (10.5, 40.5) in cell (5, 20)
}

TEST(GenerateTestRefractionModel, ConeSlopeIsTheDecimalFourTenthsOnEveryColumnAndStation)
{
    // A slope of 0.4f (0.4000000059604645) puts about a tenth of the columns one float step off
    // the cone and the stations' z in obs.dat off in the sixth decimal.
    CWorkingFolder folder;
    CFreshRecords fresh;
    CScriptedUserInteraction ui;
    ui.AnswerNext(IDNO);
    CGridModel model;
    model.GenerateTestRefractionModel();
    auto cone = [](double x, double y) {
        const int i = static_cast<int>(x / 2.0), j = static_cast<int>(y / 2.0);
        return static_cast<float>(
            80.0 - 0.4 * std::sqrt(std::pow(2.0 * i - 100.0, 2) + std::pow(2.0 * j - 80.0, 2)));
    };
    int off = 0;
    for (int j = 0; j < 80; ++j)
        for (int i = 0; i < 100; ++i)
            off += model.surfaceMap(i, j) != cone(2.0 * i, 2.0 * j);
    EXPECT_EQ(off, 0);
    for (const auto& r : g_traveltimeData.receivers)
        ASSERT_EQ(r.z, cone(r.x, r.y)) << r.x << ", " << r.y;
    for (const auto& s : g_traveltimeData.sources)
        ASSERT_EQ(s.z, cone(s.x, s.y)) << s.x << ", " << s.y;
}

TEST(MakeOrvandelFiles, WritesOneSectionFilePerLineWithTheShotsAsLines)
{
    CWorkingFolder folder;
    CFreshRecords fresh;
    CScriptedUserInteraction ui;
    ui.AnswerNext(IDYES);
    CGridModel model;
    model.GenerateTestRefractionModel();
    // Calculated times that name their pick: source + receiver / 1000.
    for (CPickRecord& pick : g_traveltimeData.picks)
        pick.calculatedTime = static_cast<float>(pick.source) + static_cast<float>(pick.receiver) / 1000.0f;
    EXPECT_EQ(MakeOrvandelFiles(), 0);

    // Line 1: 28 shots; shot s (of line 1 for s < 8) holds its 37 picks of receivers 0..36.
    std::string expected = "2000 7 3.000000\r\n0 28 1.000000\r\n";
    const float sourceX[8] = {12.5f, 37.5f, 62.5f, 87.5f, 112.5f, 137.5f, 162.5f, 187.5f};
    for (int s = 0; s < 28; ++s) {
        // Sources 0..15 lie on the lines along x (position x), 16..27 on those along y (position y).
        const float position =
            s < 16 ? sourceX[s % 8]
                   : std::array<float, 6>{12.5f, 37.5f, 62.5f, 87.5f, 112.5f, 137.5f}[(s - 16) % 6];
        expected += Sprintf("%f %d %f\r\n", position, 37, 0.0);
        for (int r = 0; r < 37; ++r)
            expected += Sprintf("%f %f 0 0.000000\r\n", 10.5 + 5.0 * r,
                                static_cast<double>(static_cast<float>(s) + static_cast<float>(r) / 1000.0f));
    }
    expected += "37 1 \r\n";
    for (int r = 0; r < 37; ++r)
        expected += Sprintf(" %f  \r\n %f  \r\n", 10.5 + 5.0 * r, 80.0);
    expected += " 0 \r\n 0 0 \r\n 0 \r\n 0 0 \r\n0 \r\n";
    EXPECT_EQ(ReadBytes(folder.File("refraction_model_line_1.vs")), expected);

    // Line 3 runs along y: 29 grid columns at the receivers' y, nodes at y.
    const std::string line3 = ReadBytes(folder.File("refraction_model_line_3.vs"));
    const std::string head3 =
        "2000 7 3.000000\r\n0 28 1.000000\r\n12.500000 29 0.000000\r\n10.500000 0.074000 0 ";
    EXPECT_EQ(line3.substr(0, head3.size()), head3);
    EXPECT_NE(line3.find("29 1 \r\n 10.500000  \r\n 80.000000  \r\n 15.500000  \r\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(folder.File("refraction_model_line_4.vs")));
}

TEST(MakeOrvandelFiles, ALineWithoutPicksStillHasEveryShot)
{
    CWorkingFolder folder;
    CFreshRecords fresh;
    CScriptedUserInteraction ui;
    ui.AnswerNext(IDYES);
    CGridModel model;
    model.GenerateTestRefractionModel();
    for (CPickRecord& pick : g_traveltimeData.picks)
        pick.dataSet = 0;
    MakeOrvandelFiles();
    const std::string text = ReadBytes(folder.File("refraction_model_line_2.vs"));
    std::string expected = "2000 7 3.000000\r\n0 28 1.000000\r\n";
    for (const char* position : {"12.5", "37.5", "62.5", "87.5", "112.5", "137.5", "162.5", "187.5"})
        expected += std::string(position) + "00000 0 0.000000\r\n";
    EXPECT_EQ(text.substr(0, expected.size()), expected);
    EXPECT_NE(text.find("\r\n137.500000 0 0.000000\r\n37 1 \r\n"), std::string::npos);
}

TEST(MakeOrvandelFiles, RefusesASurveyOfAnotherLayout)
{
    CWorkingFolder folder;
    CFreshRecords fresh;
    CScriptedUserInteraction ui;
    CGridModel model;
    model.CreateSimpleRefractionModelSmall(0);
    EXPECT_EQ(MakeOrvandelFiles(), 0);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0],
              "The traveltime data hold 14 sources and 68 receivers; the section files need "
              "the survey of \"Generate\" (28 sources, 132 receivers).");
    EXPECT_FALSE(std::filesystem::exists(folder.File("refraction_model_line_1.vs")));
}

} // namespace

namespace
{

// The refraction section as a section file leaves it: 4 grid columns (5 node columns at x = 0,
// 4, 8, 20, 30 along a line on the x axis), 3 layer nodes at 10, 8.5 and 6, a value table of 4
// columns whose bottom layer holds 99.
class CPickVelocitySection
{
public:
    CPickVelocitySection()
    {
        COrvandelData3D& s = *g_refractionSection;
        s.gridColumnCount = 4;
        s.nodesPerColumn = s.layerCount = 3;
        s.valueColumnCount = 4;
        s.gridNodeX.Assign(5, 3);
        s.gridNodeElevation.Assign(5, 3);
        const float x[5] = {0.0f, 4.0f, 8.0f, 20.0f, 30.0f};
        for (int c = 0; c < 5; ++c) {
            s.gridNodeX(c, 0) = x[c];
            s.gridNodeElevation(c, 0) = 10.0f;
            s.gridNodeElevation(c, 1) = 8.5f;
            s.gridNodeElevation(c, 2) = 6.0f;
        }
        s.values.Assign(4, 3);
        for (int c = 0; c < 4; ++c)
            s.values(c, 2) = 99.0f;
        s.startDistance = s.startX = s.startY = s.endY = 0.0f;
        s.endDistance = s.endX = 10.0f;
    }
    ~CPickVelocitySection()
    {
        COrvandelData3D& s = *g_refractionSection;
        s.gridColumnCount = s.nodesPerColumn = s.layerCount = s.valueColumnCount = 0;
        s.gridNodeX.Release();
        s.gridNodeElevation.Release();
        s.values.Release();
        s.startDistance = s.startX = s.startY = s.endDistance = s.endX = s.endY = 0.0f;
        s.columnPlanX.clear();
        s.columnPlanY.clear();
    }
};

TEST(WritePickVelocityFile, FillsSectionCellsWithOverlapMeansOfTheModelColumn)
{
    CWorkingFolder folder;
    CPickVelocitySection fixture;
    // 2 x 1 columns of 5 m, cells of 1 m below the surface at 10: column 0 holds 1, 2, 3, 4 (its
    // top cell without a value), column 1 10, 20, 30, 40.
    CGridModel model;
    model.Allocate(2, 1, 4);
    model.modelNX = 2;
    model.modelNY = 1;
    model.modelNZ = 4;
    model.DX = model.DY = 5.0f;
    model.DZ = 1.0f;
    model.surfaceMap.Allocate(2, 1, 10.0f);
    for (int k = 0; k < 4; ++k) {
        model.Value(0, 0, k) = static_cast<float>(k + 1);
        model.Value(1, 0, k) = 10.0f * static_cast<float>(k + 1);
    }
    model.Value(0, 0, 0) = -1.0e8f;

    EXPECT_EQ(model.WritePickVelocityFile(), 9);
    // Section cell (c, 0) spans 10..8.5: 1 m of cell 0 and 0.5 m of cell 1; (c, 1) spans 8.5..6:
    // 0.5 m of cell 1 and cells 2 and 3 whole. Column 0 without its cell 0: 2 and
    // (0.5 x 2 + 3 + 4) / 2.5 = 3.2; column 1: 20 / 1.5 and 80 / 2.5. Column 2 at x = 14 lies
    // beyond the grid and takes its bottom value.
    EXPECT_EQ(ReadBytes(folder.File("pick_velocity.txt")),
              "2.000000 0.000000 10.000000 0 0 0 2.000000 \r\n"
              "2.000000 0.000000 8.500000 0 0 1 3.200000 \r\n"
              "6.000000 0.000000 10.000000 1 0 0 13.333333 \r\n"
              "6.000000 0.000000 8.500000 1 0 1 32.000000 \r\n"
              "14.000000 0.000000 10.000000 2 0 0 99.000000 \r\n"
              "14.000000 0.000000 8.500000 2 0 1 99.000000 \r\n");
    const COrvandelData3D& s = *g_refractionSection;
    EXPECT_FLOAT_EQ(s.values(0, 0), 2.0f);
    EXPECT_FLOAT_EQ(s.values(0, 1), 3.2f);
    EXPECT_FLOAT_EQ(s.values(0, 2), 3.2f); // the bottom layer copies the one above
    EXPECT_FLOAT_EQ(s.values(1, 0), 20.0f / 1.5f);
    EXPECT_FLOAT_EQ(s.values(1, 2), 32.0f);
    EXPECT_FLOAT_EQ(s.values(2, 2), 99.0f);
    EXPECT_FLOAT_EQ(s.values(3, 2), 99.0f); // the last grid column is not filled
}

} // namespace
