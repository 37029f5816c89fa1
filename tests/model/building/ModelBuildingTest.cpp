#include "model/building/ModelBuilding.h"

#include "foundation/contracts/BedrockParameters.h"
#include "foundation/contracts/Camera3D.h"
#include "foundation/contracts/DlgModelSize.h"
#include "foundation/contracts/DlgXYOrigin.h"
#include "foundation/contracts/MapDrawing.h"
#include "foundation/helpers/Settings.h"
#include "model/GridModel.h"
#include "model/ModelTestSupport.h"
#include "model/gridding/LayerGridding.h"
#include "platform/BinaryStream.h"
#include "platform/SettingsStore.h"
#include "platform/SystemMemory.h"
#include "platform/WorkerTeam.h"
#include "support/FileBytes.h"
#include "support/ScriptedUserInteraction.h"

#include "support/AddressSanitizer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <new>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace
{

TEST(AccumulateOverlap, AddsTheOverlapOfEachArrangement)
{
    struct Case {
        const char* name;
        float top, bottom, windowTop, windowBottom;
        double overlap;
    };
    const Case cases[] = {
        {"window reaches below the layer", 10, 6, 8, 4, 2},
        {"layer inside the window", 9, 7, 10, 4, 2},
        {"window reaches above the layer", 10, 6, 12, 8, 2},
        {"window inside the layer", 10, 4, 8, 6, 2},
        {"window below the layer", 10, 6, 5, 3, 0},
        {"window above the layer", 10, 6, 14, 11, 0},
        {"touching from below", 10, 6, 6, 4, 0},
    };
    for (const Case& c : cases) {
        double sum = 1.0, weight = 1.0;
        AccumulateOverlap(c.top, sum, weight, c.bottom, c.windowTop, c.windowBottom, 0.5f);
        EXPECT_DOUBLE_EQ(weight - 1.0, c.overlap) << c.name;
        EXPECT_DOUBLE_EQ(sum - 1.0, 0.5 * c.overlap) << c.name;
    }
}

// Four soundings, one per line, at the corners of a 4 x 3 grid of 10-unit columns whose origin
// is (1000, 2000); each has its top at 100 and layers 100-96 (0.2), 96-90 (0.4), 90-80 (0.6),
// below 80 the bottom value 0.8.
void MakeSites(COrvandelData3D& set, float bottom = 80.0f)
{
    set.dimension = 3;
    set.layerCount = 4;
    set.labelsAllocated = 1;
    const float xy[4][2] = {{1005, 2005}, {1035, 2005}, {1005, 2025}, {1035, 2025}};
    set.gridNodeElevation.Assign(4, 4);
    set.values.Assign(4, 4);
    const float b[] = {100, 96, 90, bottom}, v[] = {0.2f, 0.4f, 0.6f, 0.8f};
    for (int i = 0; i < 4; ++i) {
        set.lines.emplace_back();
        CSiteLabel& label = set.SiteLabel(i);
        label.m_x = xy[i][0];
        label.m_y = xy[i][1];
        for (int j = 0; j < 4; ++j) {
            set.gridNodeElevation(i, j) = b[j];
            set.values(i, j) = v[j];
        }
    }
}

// The lateral grid a topography build leaves: column (0, 0) at 100, the others at 98.
void MakeLateralGrid(CGridModel& model, int nx = 4, int ny = 3)
{
    model.xmin = 1000.0f;
    model.ymin = 2000.0f;
    model.DX = model.DY = model.cellSize = 10.0f;
    model.NX = model.modelNX = nx;
    model.NY = model.modelNY = ny;
    model.surfaceMap.Allocate(nx, ny, 98.0f);
    model.surfaceMap(0, 0) = 100.0f;
    model.surfaceRangeCached = 0;
}

CScriptedUserInteraction::DialogScript ModelSize(int nz, float dz, int choice = 0)
{
    return [=](CDialogRecord& record) {
        auto& size = dynamic_cast<CDlgModelSize&>(record);
        EXPECT_EQ(size.mode, 0);
        size.edits.NZ = nz;
        size.edits.DZ = dz;
        size.edits.uncertaintyChoice = choice;
        return IDOK;
    };
}

TEST(CreateVelocityModel, FillsEachLevelBelowEachColumnTopWithTheWindowMeans)
{
    CFreshRecords fresh;
    CWorkingFolder folder;
    CScriptedUserInteraction ui;
    MakeSites(*g_dataSetTable.DataSet(0));
    g_dataSetTable.count = 1;
    g_traveltimeData.points = {{3.0f, 4.0f, 98.0f, 0}};
    g_traveltimeData.framedPointCount = 1;
    CGridModel model;
    MakeLateralGrid(model);
    bool sized = false;
    ui.AnswerDialogNext([&](CDialogRecord& record) {
        sized = true;
        return ModelSize(8, 2.0f)(record);
    });
    std::vector<std::string> drawn;
    std::vector<std::pair<int, int>> levels;
    auto draw = [&](int x, int y, const std::string& text) {
        EXPECT_EQ(x, 10);
        EXPECT_EQ(y, 90);
        drawn.push_back(text);
    };
    // The count starts once the size is chosen, after the dialog.
    auto count = [&](int finished, int total) {
        EXPECT_TRUE(sized);
        levels.emplace_back(finished, total);
    };

    ASSERT_EQ(model.CreateVelocityModel({draw, count}, -1.0e8f, 0, 0.0f), 1);
    // Column (0, 0) tops at level 0, so the 8 levels are 0..7.
    ASSERT_GE(levels.size(), 2u);
    EXPECT_EQ(levels.front(), std::make_pair(0, 8));
    EXPECT_EQ(levels.back(), std::make_pair(8, 8));
    for (size_t n = 1; n < levels.size(); ++n) {
        EXPECT_LE(levels[n - 1].first, levels[n].first);
        EXPECT_EQ(levels[n].second, 8);
    }

    const std::string counts = "Number of data (topography) = 1\nNumber of data (dispersion curve) = 4";
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{counts});
    ASSERT_EQ(drawn.size(), 9u);
    EXPECT_EQ(drawn[0], "Creating velocity model !");
    EXPECT_EQ(drawn[8], counts);
    EXPECT_EQ(model.NZ, 8);
    EXPECT_EQ(model.modelNZ, 8);
    EXPECT_EQ(model.DZ, 2.0f);
    EXPECT_EQ(model.CellSizeVOrg, 2.0f);
    EXPECT_EQ(GetProfileInt("General", "GridSizeZ", 0), 8);
    float storedDz = 0.0f;
    GetProfileFloat("CellSizeZ", storedDz);
    EXPECT_EQ(storedDz, 2.0f);
    EXPECT_EQ(model.zmax, 100.0f);
    EXPECT_EQ(model.zmin, 84.0f);

    // Window n (n = 1, 2, ...) spans 100 - 2n + 1 .. 100 - 2n + 3 below each sounding's top.
    const float levelMeans[] = {0.2f, 0.2f, (0.2f + 0.4f) / 2, 0.4f, 0.4f, (0.4f + 0.6f) / 2, 0.6f, 0.6f};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            const int top = (i == 0 && j == 0) ? 0 : 1;
            for (int k = 0; k < 8; ++k) {
                const float value = model.Value(i, j, k);
                if (k < top)
                    EXPECT_EQ(value, -1.0e8f) << i << j << k;
                else
                    EXPECT_NEAR(value, levelMeans[k - top], 1e-4f) << i << j << k;
            }
        }

    // The old point is flagged 1; the level-0 samples follow it with flag 0.
    const CTraveltimeData& data = g_traveltimeData;
    ASSERT_EQ(data.PointCount(), 5);
    EXPECT_EQ(data.points[0].flag, 1);
    EXPECT_EQ(data.flaggedPointCount, 1);
    EXPECT_EQ(data.framedPointCount, 5);
    const float expected[4][2] = {{5, 5}, {35, 5}, {5, 25}, {35, 25}};
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(data.points[1 + n].x, expected[n][0]);
        EXPECT_EQ(data.points[1 + n].y, expected[n][1]);
        EXPECT_FLOAT_EQ(data.points[1 + n].z, 0.2f);
        EXPECT_EQ(data.points[1 + n].flag, 0);
    }
    EXPECT_FALSE(std::filesystem::exists("CheckModel.txt")); // the point list was not empty
}

TEST(CreateVelocityModel, EachBuildCountsItsOwnTopographyPoints)
{
    // A second build does not grid the first build's level samples, and does not count them.
    CFreshRecords fresh;
    CWorkingFolder folder;
    CScriptedUserInteraction ui;
    MakeSites(*g_dataSetTable.DataSet(0));
    g_dataSetTable.count = 1;
    g_traveltimeData.points = {{3.0f, 4.0f, 98.0f, 0}};
    g_traveltimeData.framedPointCount = 1;
    CGridModel model;
    MakeLateralGrid(model);
    const std::string counts = "Number of data (topography) = 1\nNumber of data (dispersion curve) = 4";
    for (int build = 1; build <= 3; ++build) {
        SCOPED_TRACE(build);
        ui.Clear();
        ui.AnswerDialogNext(ModelSize(4, 2.0f));
        ASSERT_EQ(model.CreateVelocityModel({}, -1.0e8f, 0, 0.0f), 1);
        EXPECT_EQ(ui.Messages(), std::vector<std::string>{counts});
        EXPECT_EQ(g_traveltimeData.PointCount(), 5); // the point and this build's four samples
    }
}

TEST(CreateVelocityModel, CancelChangesNothing)
{
    CFreshRecords fresh;
    CScriptedUserInteraction ui;
    MakeSites(*g_dataSetTable.DataSet(0));
    g_dataSetTable.count = 1;
    g_traveltimeData.points = {{3.0f, 4.0f, 98.0f, 0}};
    WriteProfileInt("General", "GridSizeZ", 21);
    CGridModel model;
    MakeLateralGrid(model);
    model.DZ = 7.0f;
    model.Allocate(4, 3, 5);
    model.Value(1, 1, 1) = 42.0f;
    ui.AnswerDialogNext([](CDialogRecord& record) {
        auto& size = dynamic_cast<CDlgModelSize&>(record);
        EXPECT_EQ(size.NZ, 21); // the stored proposal
        size.edits.NZ = 9;
        return IDCANCEL;
    });
    EXPECT_EQ(model.CreateVelocityModel({}, -1.0e8f, 0, 0.0f), 0);
    EXPECT_EQ(model.NZ, 5);
    EXPECT_EQ(model.DZ, 7.0f);
    EXPECT_EQ(model.Value(1, 1, 1), 42.0f);
    EXPECT_EQ(GetProfileInt("General", "GridSizeZ", 0), 21);
    ASSERT_EQ(g_traveltimeData.PointCount(), 1);
    EXPECT_EQ(g_traveltimeData.points[0].flag, 0);
}

TEST(CreateVelocityModel, ProposesNzFromTheReliefAtLeast15UnlessTheProfileHoldsTheLastOne)
{
    CFreshRecords fresh;
    CScriptedUserInteraction ui;
    MakeSites(*g_dataSetTable.DataSet(0));
    g_dataSetTable.count = 1;
    const char* general = "Software\\Quellion Applications\\Strovik3D\\General";
    struct Case {
        float lowest;
        const char* stored; // "GridSizeZ" and "CellSizeZ" in the profile, or none
        int nz;
        float dz;
    };
    // Cell size 10: a flat surface gives 15; a relief of 150 gives 150 x 1.2 / 10 = 18.
    const Case cases[] = {{100.0f, nullptr, 15, 2.5f}, {-50.0f, nullptr, 18, 2.5f}, {-50.0f, "set", 7, 1.5f}};
    for (const Case& c : cases) {
        CSettingsStore::Instance().DeleteValue(general, "GridSizeZ");
        CSettingsStore::Instance().DeleteValue(general, "CellSizeZ");
        if (c.stored) {
            WriteProfileInt("General", "GridSizeZ", 7);
            WriteProfileFloat("CellSizeZ", 1.5f);
        }
        CGridModel model;
        MakeLateralGrid(model);
        model.surfaceMap.Fill(100.0f);
        model.surfaceMap(3, 2) = c.lowest;
        model.CellSizeVOrg = 2.5f;
        int nz = 0;
        float dz = 0.0f;
        ui.AnswerDialogNext([&](CDialogRecord& record) {
            auto& size = dynamic_cast<CDlgModelSize&>(record);
            nz = size.NZ;
            dz = size.DZ;
            EXPECT_EQ(size.NX, 4);
            EXPECT_EQ(size.DX, 10.0f);
            return IDCANCEL;
        });
        EXPECT_EQ(model.CreateVelocityModel({}, -1.0e8f, 0, 0.0f), 0);
        EXPECT_EQ(nz, c.nz) << c.lowest;
        EXPECT_EQ(dz, c.dz) << c.lowest;
    }
}

TEST(CreateVelocityModel, LevelsWhoseGriddingFailsAreReportedAndLeftMissing)
{
    CFreshRecords fresh;
    CWorkingFolder folder;
    CScriptedUserInteraction ui;
    MakeSites(*g_dataSetTable.DataSet(0));
    g_dataSetTable.count = 1;
    g_traveltimeData.points = {{3.0f, 4.0f, 98.0f, 0}};
    CGridModel model;
    MakeLateralGrid(model, 1, 3); // one column across: the gridder cannot solve any level
    ui.AnswerDialogNext(ModelSize(3, 2.0f));
    ASSERT_EQ(model.CreateVelocityModel({}, -1.0e8f, 0, 0.0f), 1);
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(model.Value(0, j, k), -1.0e8f) << j << k;
    ASSERT_EQ(ui.Messages().size(), 2u);
    EXPECT_EQ(ui.Messages()[1],
              "The gridding failed at 3 level(s) (counted from 1 at the grid top): 1, 2, 3. Their "
              "cells are left missing.");
}

// What a build must leave as it was when it cannot finish: the model's sizes, extent, cells and
// top indices, and the record's points.
struct ModelState {
    int NX, NY, NZ, modelNZ;
    float DZ, CellSizeVOrg, zmin, zmax;
    std::vector<float> cells;
    std::vector<int32_t> tops;
    std::vector<CSurveyPoint> points;
    int levelSamples, flagged, framed;

    explicit ModelState(const CGridModel& m)
        : NX(m.NX), NY(m.NY), NZ(m.NZ), modelNZ(m.modelNZ), DZ(m.DZ), CellSizeVOrg(m.CellSizeVOrg),
          zmin(m.zmin), zmax(m.zmax), cells(m.Values(), m.Values() + m.CellCount()),
          points(g_traveltimeData.points), levelSamples(g_traveltimeData.levelSampleCount),
          flagged(g_traveltimeData.flaggedPointCount), framed(g_traveltimeData.framedPointCount)
    {
        if (m.MapFits(m.topIndexMap))
            for (int i = 0; i < m.NX; ++i)
                for (int j = 0; j < m.NY; ++j)
                    tops.push_back(m.topIndexMap(i, j));
    }
    void ExpectSame(const ModelState& o) const
    {
        EXPECT_EQ(NX, o.NX);
        EXPECT_EQ(NY, o.NY);
        EXPECT_EQ(NZ, o.NZ);
        EXPECT_EQ(modelNZ, o.modelNZ);
        EXPECT_EQ(DZ, o.DZ);
        EXPECT_EQ(CellSizeVOrg, o.CellSizeVOrg);
        EXPECT_EQ(zmin, o.zmin);
        EXPECT_EQ(zmax, o.zmax);
        EXPECT_TRUE(cells == o.cells);
        EXPECT_EQ(tops, o.tops);
        ASSERT_EQ(points.size(), o.points.size());
        for (size_t n = 0; n < points.size(); ++n) {
            EXPECT_EQ(points[n].z, o.points[n].z) << n;
            EXPECT_EQ(points[n].flag, o.points[n].flag) << n;
        }
        EXPECT_EQ(levelSamples, o.levelSamples);
        EXPECT_EQ(flagged, o.flagged);
        EXPECT_EQ(framed, o.framed);
    }
};

const std::string kBuildOutOfMemory =
    "There is not enough memory to create this model. The model was not changed.";

// Memory running out for the cell block, or in the middle of the levels, on a model already
// built: the model and the record stay as they were, can still be saved, and the user is told.
TEST(CreateVelocityModel, ABuildThatRunsOutOfMemoryLeavesTheModelAsItWasAndSaysSo)
{
    CFreshRecords fresh;
    CWorkingFolder folder;
    CScriptedUserInteraction ui;
    MakeSites(*g_dataSetTable.DataSet(0));
    g_dataSetTable.count = 1;
    g_traveltimeData.points = {{3.0f, 4.0f, 98.0f, 0}};
    g_traveltimeData.framedPointCount = 1;
    CGridModel model;
    MakeLateralGrid(model);
    ui.AnswerDialogNext(ModelSize(8, 2.0f));
    ASSERT_EQ(model.CreateVelocityModel({}, -1.0e8f, 0, 0.0f), 1);
    const ModelState before(model);
    ASSERT_EQ(before.NZ, 8);
    ASSERT_EQ(before.points.size(), 5u);

    for (const int where : {-1, 0, 5}) {
        SCOPED_TRACE(where);
        ui.Clear();
        SetModelBuildFault([where](int level) {
            if (level == where)
                throw std::bad_alloc();
        });
        std::vector<std::pair<int, int>> levels;
        ui.AnswerDialogNext(ModelSize(12, 1.0f));
        const int built = model.CreateVelocityModel(
            {{}, [&](int finished, int total) { levels.emplace_back(finished, total); }}, -1.0e8f, 0, 0.0f);
        SetModelBuildFault(nullptr);
        EXPECT_EQ(built, 0);
        ASSERT_FALSE(ui.Messages().empty());
        EXPECT_EQ(ui.Messages().back(), kBuildOutOfMemory);
        EXPECT_EQ(levels.empty(), where == -1); // the cell block comes before the levels
        ModelState(model).ExpectSame(before);
        EXPECT_TRUE(model.CellsFit());
        EXPECT_EQ(GetProfileInt("General", "GridSizeZ", 0), 8);
        CMapDrawing map;
        COrvandelData3D dataSet;
        CCamera3D camera;
        CBedrockParameters bedrock;
        CBinaryWriter file;
        EXPECT_EQ(model.WriteMd3(file, g_traveltimeData, map, dataSet, camera, bedrock, 1), 1);
    }
    // And the next build works from there.
    ui.AnswerDialogNext(ModelSize(12, 1.0f));
    ASSERT_EQ(model.CreateVelocityModel({}, -1.0e8f, 0, 0.0f), 1);
    EXPECT_EQ(model.NZ, 12);
    EXPECT_TRUE(model.CellsFit());
}

// The same through the allocator itself: a child process of this program, held to 1 GB of
// address space, asks for 2000 x 2000 x 90 cells (1.4 GB of values) over a model it has.
constexpr const char* kUnderLimit = "QUELLION_TEST_UNDER_ADDRESS_LIMIT";

// Runs the test `name` of this program again in a child process held to `limit` bytes of address
// space, with `threads` workers when given, and expects it to pass there.
void ExpectPassesUnderAddressLimit(const std::string& name, rlim_t limit, const char* threads = nullptr)
{
    CWorkingFolder folder;
    const std::string log = folder.File("child.txt");
    std::string filter = "--gtest_filter=" + name;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit bound{limit, limit};
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || setrlimit(RLIMIT_AS, &bound) != 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0)
            _exit(99);
        setenv(kUnderLimit, "1", 1);
        if (threads != nullptr)
            setenv("QUELLION_THREADS", threads, 1);
        char program[] = "test";
        char* argv[] = {program, filter.data(), nullptr};
        execv("/proc/self/exe", argv);
        _exit(98);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string output = ReadBytes(log);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

TEST(CreateVelocityModel, UnderAnAddressLimitACellBlockThatCannotBeHadChangesNothing)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's allocator ends the process instead of refusing";
    if (std::getenv(kUnderLimit) == nullptr) {
        ExpectPassesUnderAddressLimit("CreateVelocityModel.UnderAnAddressLimitACellBlock*", rlim_t{1} << 30);
        return;
    }

    CFreshRecords fresh;
    CWorkingFolder folder;
    CScriptedUserInteraction ui;
    MakeSites(*g_dataSetTable.DataSet(0));
    g_dataSetTable.count = 1;
    CGridModel model;
    MakeLateralGrid(model, 2000, 2000);
    model.DZ = model.CellSizeVOrg = 2.0f;
    model.Allocate(2000, 2000, 2);
    model.modelNZ = 2;
    model.Value(1999, 1999, 1) = 7.0f;
    model.ComputeTopCellIndex();
    const ModelState before(model);
    ui.AnswerDialogNext(ModelSize(90, 1.0f));
    EXPECT_EQ(model.CreateVelocityModel({}, -1.0e8f, 0, 0.0f), 0);
    ASSERT_FALSE(ui.Messages().empty());
    EXPECT_EQ(ui.Messages().back(), kBuildOutOfMemory);
    ModelState(model).ExpectSame(before);
    EXPECT_TRUE(model.CellsFit());
    EXPECT_EQ(model.Value(1999, 1999, 1), 7.0f);
}

// Twelve workers would each take a gridding of a 600 x 600 grid and the address space of a
// thread: more than the 1 GB the child process has. The levels in flight are bounded by what it
// has left, and the model is built.
TEST(CreateVelocityModel, UnderAnAddressLimitTheLevelsInFlightAreAsManyAsTheMemoryHolds)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's allocator ends the process instead of refusing";
    if (std::getenv(kUnderLimit) == nullptr) {
        ExpectPassesUnderAddressLimit("CreateVelocityModel.UnderAnAddressLimitTheLevelsInFlight*",
                                      rlim_t{1} << 30, "12");
        return;
    }

    CFreshRecords fresh;
    CWorkingFolder folder;
    CScriptedUserInteraction ui;
    MakeSites(*g_dataSetTable.DataSet(0));
    g_dataSetTable.count = 1;
    CGridModel model;
    MakeLateralGrid(model, 600, 600);
    ui.AnswerDialogNext(ModelSize(12, 1.0f));
    ASSERT_EQ(model.CreateVelocityModel({}, -1.0e8f, 0, 0.0f), 1) << testing::PrintToString(ui.Messages());
    ASSERT_EQ(model.NZ, 12);
    // Below the top every cell is gridded.
    for (int k = model.topIndexMap(599, 599); k < 12; ++k)
        EXPECT_GT(model.Value(599, 599, k), 0.1f) << k;
}

TEST(LevelsInFlight, AsManyAsTheWorkersWhileTheMemoryHoldsThemAndAtLeastOne)
{
    const struct {
        const char* what;
        unsigned workers;
        uint64_t available;
        double reserved, held;
        unsigned levels;
    } cases[] = {
        {"room for all", 8, 1000, 0, 0, 8},
        {"room for four", 8, 450, 0, 0, 4},
        {"the rest of the build first", 8, 450, 200, 0, 2},
        {"kept working memory counts as room", 8, 450, 200, 300, 5},
        {"no room: one at a time", 8, 50, 0, 0, 1},
        {"the rest of the build alone is more", 8, 100, 500, 0, 1},
        {"unknown memory", 8, kUnknownMemory, 0, 0, 8},
        {"no worker asked for", 0, 1000, 0, 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LevelsInFlight(c.workers, 100.0, c.available, c.reserved, c.held), c.levels) << c.what;
}

TEST(CreateVelocityModel, RefusesWithoutALateralGridOrWhenTheFirstLevelOverflowsThePoints)
{
    CFreshRecords fresh;
    CScriptedUserInteraction ui;
    MakeSites(*g_dataSetTable.DataSet(0));
    g_dataSetTable.count = 1;
    CGridModel bare; // no topography build yet: no cell size to propose NZ from
    EXPECT_EQ(bare.CreateVelocityModel({}, -1.0e8f, 0, 0.0f), 0);
    EXPECT_FALSE(bare.IsAllocated());
    ASSERT_EQ(ui.Messages().size(), 1u);

    ui.Clear();
    g_traveltimeData.points.assign(CTraveltimeData::kMaxPoints - 3, CSurveyPoint{}); // room for 3, not 4
    CGridModel model;
    MakeLateralGrid(model);
    ui.AnswerDialogNext(ModelSize(8, 2.0f));
    EXPECT_EQ(model.CreateVelocityModel({}, -1.0e8f, 0, 0.0f), 0);
    EXPECT_FALSE(model.IsAllocated());
    EXPECT_EQ(g_traveltimeData.PointCount(), CTraveltimeData::kMaxPoints - 3);
    EXPECT_EQ(g_traveltimeData.points[0].flag, 0);
    ASSERT_EQ(ui.Messages().size(), 2u);
    EXPECT_NE(ui.Messages()[1].find("Too many data points"), std::string::npos);
}

// "Create topography or 2D data" as the view runs it: points none of which is flagged 1 are no
// topography points and go first.
int RebuildTopography(CGridModel& model, CScriptedUserInteraction& ui)
{
    CTraveltimeData& data = g_traveltimeData;
    data.RecountFlaggedPoints();
    if (data.flaggedPointCount == 0)
        data.points.clear();
    ui.AnswerDialogNext([](CDialogRecord& record) {
        dynamic_cast<CDlgXYOrigin&>(record).edits = {1000.0, 2000.0, 1040.0, 2030.0};
        return IDOK;
    });
    ui.AnswerDialogNext([](CDialogRecord& record) {
        auto& size = dynamic_cast<CDlgModelSize&>(record);
        size.edits.DX = size.edits.DY = 10.0f;
        return IDOK;
    });
    return model.CreateTopographyOr2DData();
}

TEST(CreateVelocityModel, RebuildingTheTopographyAfterAModelBuildGivesTheSameSurfaceEveryTime)
{
    // The soundings stand at 100 with values 0.2 below: a surface that took the level-0 samples
    // would sink towards 0.2. Rebuilt any number of times, and after the model went through a
    // file, it stays at 100 and the point list does not grow.
    CFreshRecords fresh;
    CWorkingFolder folder;
    CScriptedUserInteraction ui;
    MakeSites(*g_dataSetTable.DataSet(0));
    g_dataSetTable.count = 1;
    CGridModel model;
    auto expectFlatSurface = [](const CGridModel& m, const char* when) {
        ASSERT_EQ(m.NX, 4) << when;
        ASSERT_EQ(m.NY, 3) << when;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 3; ++j)
                ASSERT_NEAR(m.surfaceMap(i, j), 100.0f, 1e-3f) << when << " " << i << " " << j;
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(RebuildTopography(model, ui), 1);
        expectFlatSurface(model, "topography");
        ui.AnswerDialogNext(ModelSize(4, 2.0f));
        ASSERT_EQ(model.CreateVelocityModel({}, -1.0e8f, 0, 0.0f), 1);
        // Four topography points (the soundings' tops, flag 1), then this build's four samples.
        const CTraveltimeData& data = g_traveltimeData;
        ASSERT_EQ(data.PointCount(), 8);
        for (int n = 0; n < 8; ++n) {
            EXPECT_EQ(data.points[static_cast<size_t>(n)].flag, n < 4 ? 1 : 0) << n;
            EXPECT_FLOAT_EQ(data.points[static_cast<size_t>(n)].z, n < 4 ? 100.0f : 0.2f) << n;
        }
        EXPECT_NEAR(model.Value(2, 1, 0), 0.2f, 1e-4f);
    }

    CMapDrawing map;
    COrvandelData3D dataSet;
    CCamera3D camera;
    CBedrockParameters bedrock;
    CBinaryWriter file;
    ASSERT_EQ(model.WriteMd3(file, g_traveltimeData, map, dataSet, camera, bedrock, 1), 1);
    g_traveltimeData = CTraveltimeData();
    CGridModel reopened;
    CBinaryReader in(file.TakeBytes());
    ASSERT_EQ(reopened.ReadMd3(in, g_traveltimeData, map, dataSet, camera, bedrock, 0.0f),
              CGridModel::kMd3Version);
    ASSERT_EQ(g_traveltimeData.PointCount(), 8);
    ASSERT_EQ(RebuildTopography(reopened, ui), 1);
    expectFlatSurface(reopened, "reopened");
    EXPECT_EQ(g_traveltimeData.PointCount(), 4);
}

TEST(SampleDataSetAtDepth, ShallowerSoundingsDropOutOnlyWhenDepthsDiffer)
{
    COrvandelData3D set;
    MakeSites(set, 80.0f);               // 20 deep
    set.gridNodeElevation(1, 3) = 70.0f; // sounding 1 is 30 deep
    CGridModel model;
    model.xmin = 1000.0f;
    model.ymin = 2000.0f;
    std::vector<CSurveyPoint> points;
    // Level 12 of 2: window 77..79, below the 20-unit soundings.
    ASSERT_TRUE(model.SampleDataSetAtDepth(set, 24.0f, 2.0f, points, 100, -1.0e8f, 1, 30.0f));
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].x, 35.0f);
    EXPECT_FLOAT_EQ(points[0].z, 0.6f);
    points.clear();
    ASSERT_TRUE(model.SampleDataSetAtDepth(set, 24.0f, 2.0f, points, 100, -1.0e8f, 0, 30.0f));
    ASSERT_EQ(points.size(), 4u);
    EXPECT_FLOAT_EQ(points[0].z, 0.8f); // the bottom value continues
    EXPECT_FALSE(model.SampleDataSetAtDepth(set, 24.0f, 2.0f, points, 6, -1.0e8f, 0, 30.0f));
    EXPECT_EQ(points.size(), 4u);
}

TEST(SampleDataSetAtDepth, AChosenUncertaintyGridIsReadOnlyFromDataSetsThatHaveOne)
{
    COrvandelData3D withGrids, without;
    MakeSites(withGrids);
    MakeSites(without);
    withGrids.doubleGridFlag = 1;
    withGrids.standardDeviations.Assign(4, 4);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            withGrids.standardDeviations(i, j) = 0.05;
    withGrids.SiteLabel(2).m_layerCount = 99; // no more layers than the data set holds
    CGridModel model;
    model.valueColumn = 1;
    std::vector<CSurveyPoint> points;
    ASSERT_TRUE(model.SampleDataSetAtDepth(withGrids, 2.0f, 2.0f, points, 100, -1.0e8f, 0, 0.0f));
    ASSERT_TRUE(model.SampleDataSetAtDepth(without, 2.0f, 2.0f, points, 100, -1.0e8f, 0, 0.0f));
    ASSERT_EQ(points.size(), 8u);
    EXPECT_FLOAT_EQ(points[2].z, 0.05f);
    EXPECT_FLOAT_EQ(points[4].z, 0.2f);
}

TEST(SampleDataSetAtDepth, SectionColumnsAverageTheirTwoNodeColumnsAndSkipMissingValues)
{
    // Two columns between node columns at distances 0, 10, 20 of a line from plan (0, 0) at
    // distance 0 to (0, 100) at distance 100; nodes at 50, 46, 40 and 52, 48, 42 and 50, 44, 40.
    COrvandelData3D section;
    section.dimension = 2;
    section.endDistance = 100.0f;
    section.endY = 100.0f;
    section.gridColumnCount = 2;
    section.layerCount = 3;
    section.gridNodeX.Assign(3, 3);
    section.gridNodeElevation.Assign(3, 3);
    const float z[3][3] = {{50, 46, 40}, {52, 48, 42}, {50, 44, 40}};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) {
            section.gridNodeX(c, r) = 10.0f * c;
            section.gridNodeElevation(c, r) = z[c][r];
        }
    section.values.Assign(2, 3);
    const float v[2][3] = {{1.0f, 2.0f, 3.0f}, {-1.0e8f, 5.0f, 6.0f}};
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 3; ++r)
            section.values(c, r) = v[c][r];
    CGridModel model;
    std::vector<CSurveyPoint> points;
    // depth 6, dz 2: window t - 5 .. t - 3.
    ASSERT_TRUE(model.SampleDataSetAtDepth(section, 6.0f, 2.0f, points, 10, -1.0e8f, 0, 0.0f));
    ASSERT_EQ(points.size(), 2u);
    EXPECT_FLOAT_EQ(points[0].x, 0.0f);
    EXPECT_FLOAT_EQ(points[0].y, 5.0f);
    // Column 0: top 51, layers 51-47 (1) and 47-41 (2), window 46..48: 1 of each.
    EXPECT_FLOAT_EQ(points[0].z, 1.5f);
    // Column 1: top 51, layer 51-46 missing, 46-41 (5), window 46..48 meets only the missing one.
    EXPECT_FLOAT_EQ(points[1].y, 15.0f);
    EXPECT_FLOAT_EQ(points[1].z, 6.0f);
}

TEST(CreateGradientStartModel, RisesFromTheSurfaceToThreeAndLeavesAirAbove)
{
    CFreshRecords fresh;
    CWorkingFolder folder;
    CScriptedUserInteraction ui;
    CGridModel model;
    model.DX = model.DY = model.cellSize = 1.0f;
    model.NX = model.NY = 2;
    model.surfaceMap.Allocate(2, 2, 100.0f);
    model.surfaceMap(1, 1) = 70.0f; // relief 30: NZ = 36
    ASSERT_EQ(model.CreateGradientStartModel(), 1);
    ASSERT_EQ(model.NZ, 36);
    EXPECT_EQ(model.DZ, 1.0f);
    EXPECT_FLOAT_EQ(model.Value(0, 0, 0), 0.3f);
    EXPECT_FLOAT_EQ(model.Value(0, 0, 9), 3.0f);
    EXPECT_FLOAT_EQ(model.Value(0, 0, 35), 3.0f);
    EXPECT_EQ(model.Value(1, 1, 29), 1.0e-6f);
    EXPECT_FLOAT_EQ(model.Value(1, 1, 30), 0.3f);
    EXPECT_FLOAT_EQ(model.Value(1, 1, 31), 0.3f + 10.8f / 36.0f);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"# of modified cells = 0"});
}

// A model opened over a flat surface (or one of less relief than a cell) gives the start model
// no level: nothing is built, the opened cells stay and the user is told why.
TEST(CreateGradientStartModel, ASurfaceThatGivesNoLevelLeavesTheModelAndSaysSo)
{
    const struct {
        float low;
        const char* message;
    } cases[] = {
        {100.0f,
         "The start model reaches 1.2 times the surface's relief below it, 0 m, less than one cell of 1 m: "
         "there is nothing to build. The model was not changed."},
        {99.5f,
         "The start model reaches 1.2 times the surface's relief below it, 0.6 m, less than one cell of 1 "
         "m: there is nothing to build. The model was not changed."},
    };
    for (const auto& c : cases) {
        CFreshRecords fresh;
        CWorkingFolder folder;
        CScriptedUserInteraction ui;
        CGridModel model;
        model.Allocate(2, 2, 3);
        model.DX = model.DY = model.DZ = model.cellSize = 1.0f;
        model.modelNX = model.modelNY = 2;
        model.modelNZ = 3;
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                for (int k = 0; k < 3; ++k)
                    model.Value(i, j, k) = 300.0f + k;
        model.surfaceMap.Allocate(2, 2, 100.0f);
        model.surfaceMap(1, 1) = c.low;
        EXPECT_EQ(model.CreateGradientStartModel(), 0);
        EXPECT_EQ(ui.Messages(), std::vector<std::string>{c.message});
        ASSERT_EQ(model.NZ, 3);
        EXPECT_EQ(model.modelNZ, 3);
        EXPECT_EQ(model.Value(1, 1, 2), 302.0f);
        EXPECT_FALSE(std::filesystem::exists("CheckModel.txt"));
    }
}

// A 2D section whose survey line has no length (a section file gives none) has no place in
// the plan. Its columns would all stand at the line's start, (0, 0): it gives no sample point.
void MakeUnplacedSection(COrvandelData3D& section)
{
    section.dimension = 2;
    section.gridColumnCount = section.valueColumnCount = 2;
    section.layerCount = section.nodesPerColumn = 2;
    section.gridNodeX.Assign(3, 2);
    section.gridNodeElevation.Assign(3, 2);
    section.values.Assign(2, 2);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 2; ++r) {
            section.gridNodeX(c, r) = 10.0f * c;
            section.gridNodeElevation(c, r) = 100.0f - 60.0f * r; // 60 deep, deeper than the sites
            if (c < 2)
                section.values(c, r) = 0.9f;
        }
}

TEST(SampleDataSetAtDepth, ASectionWithoutAPlaceInThePlanGivesNoPoint)
{
    COrvandelData3D section;
    MakeUnplacedSection(section);
    CGridModel model;
    std::vector<CSurveyPoint> points;
    ASSERT_TRUE(model.SampleDataSetAtDepth(section, 2.0f, 2.0f, points, 10, -1.0e8f, 0, 0.0f));
    EXPECT_TRUE(points.empty());
    // The same section along a line of 20 gives a point per column.
    section.endDistance = 20.0f;
    section.endX = 20.0f;
    ASSERT_TRUE(model.SampleDataSetAtDepth(section, 2.0f, 2.0f, points, 10, -1.0e8f, 0, 0.0f));
    EXPECT_EQ(points.size(), 2u);
}

// Soundings and a section without a place in the plan: the build names the section and gives
// the cells a build of the soundings alone gives; with only such sections it builds nothing.
TEST(CreateVelocityModel, SectionsWithoutAPlaceInThePlanAreLeftOutAndNamed)
{
    CFreshRecords fresh;
    CWorkingFolder folder;
    CScriptedUserInteraction ui;
    MakeSites(*g_dataSetTable.DataSet(0));
    g_dataSetTable.DataSet(0)->valueColumnCount = 4;
    g_dataSetTable.count = 1;
    CGridModel alone;
    MakeLateralGrid(alone);
    ui.AnswerDialogNext(ModelSize(6, 2.0f));
    ASSERT_EQ(alone.CreateVelocityModel({}, -1.0e8f, 0, 0.0f), 1);

    g_traveltimeData = CTraveltimeData();
    MakeUnplacedSection(*g_dataSetTable.DataSet(1));
    g_dataSetTable.count = 2;
    float lo = 0, hi = 0;
    ASSERT_TRUE(PenetrationDepthRange(g_dataSetTable, 2, lo, hi));
    EXPECT_EQ(hi, 20.0f); // the sites' 20, not the section's 60
    ui.Clear();
    CGridModel model;
    MakeLateralGrid(model);
    ui.AnswerDialogNext(ModelSize(6, 2.0f));
    ASSERT_EQ(model.CreateVelocityModel({}, -1.0e8f, 0, 0.0f), 1);
    ASSERT_FALSE(ui.Messages().empty());
    EXPECT_EQ(ui.Messages()[0],
              "The section of data set 2 has no place in the plan: its survey line gives its "
              "columns no position. It is left out of the model.");
    ASSERT_EQ(model.NZ, 6);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 6; ++k)
                EXPECT_EQ(model.Value(i, j, k), alone.Value(i, j, k)) << i << j << k;

    // Only such sections: no dialog, no model.
    ui.Clear();
    ResetModelRecords();
    MakeUnplacedSection(*g_dataSetTable.DataSet(0));
    MakeUnplacedSection(*g_dataSetTable.DataSet(1));
    g_dataSetTable.count = 2;
    EXPECT_EQ(model.CreateVelocityModel({}, -1.0e8f, 0, 0.0f), 0);
    EXPECT_EQ(ui.Messages(),
              std::vector<std::string>{"The sections of data sets 1, 2 have no place in the plan: "
                                       "their survey lines give their columns no position. The "
                                       "model was not created."});
    EXPECT_EQ(ui.Records().size(), 1u);
    EXPECT_EQ(model.NZ, 6);
    EXPECT_EQ(model.Value(1, 1, 3), alone.Value(1, 1, 3));
}

TEST(EnforceMinimumAtStations, RaisesStationCellsInsideTheGridAndTracesEveryStation)
{
    CWorkingFolder folder;
    CGridModel model;
    model.DX = model.DY = model.DZ = 10.0f;
    model.NX = model.NY = 2;
    model.surfaceMap.Allocate(2, 2, 100.0f);
    model.Allocate(2, 2, 3);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 3; ++k)
                model.Value(i, j, k) = 0.1f;
    model.Value(1, 0, 2) = 0.9f;
    CTraveltimeData data;
    data.sources = {{0.0f, 0.0f, 100.0f, 0},    // x = 0 is inside: cell (0, 0, 0)
                    {-0.5f, 5.0f, 95.0f, 0}};   // just beside the low edge: outside
    data.receivers = {{15.0f, 5.0f, 75.0f, 0},  // cell (1, 0, 2), already above the minimum
                      {25.0f, 5.0f, 95.0f, 0}}; // beyond NX
    EXPECT_EQ(model.EnforceMinimumAtStations(data, 0.3f), 1);
    EXPECT_FLOAT_EQ(model.Value(0, 0, 0), 0.3f);
    EXPECT_FLOAT_EQ(model.Value(0, 0, 1), 0.1f);
    EXPECT_EQ(ReadBytes("CheckModel.txt"), "1 0.000000 0.000000 100.000000 0 0 0 1 0.300000\r\n"
                                           "2 -0.500000 5.000000 95.000000 -1 0 0 0 0.000000\r\n"
                                           "1 15.000000 5.000000 75.000000 1 0 2 0 0.900000\r\n"
                                           "2 25.000000 5.000000 95.000000 2 0 0 0 0.000000\r\n");
}

TEST(PenetrationDepthRange, SpansTheValueColumnsOfEveryDataSet)
{
    CFreshRecords fresh;
    COrvandelData3D& a = *g_dataSetTable.DataSet(0);
    MakeSites(a);
    a.valueColumnCount = 4;
    a.gridNodeElevation(3, 3) = 60.0f;
    float lo = -1, hi = -1;
    ASSERT_TRUE(PenetrationDepthRange(g_dataSetTable, 1, lo, hi));
    EXPECT_EQ(lo, 20.0f);
    EXPECT_EQ(hi, 40.0f);
    EXPECT_FALSE(PenetrationDepthRange(g_dataSetTable, 0, lo, hi));
}

// Sections across a 40 x 32 grid of 10-unit columns at (1000, 2000), alternately along x and
// y, 21 columns of 16 nodes 1.5 apart below a sloping top, velocities rising with depth and
// varying along the line.
void MakeSections(int count)
{
    for (int s = 0; s < count; ++s) {
        COrvandelData3D& set = *g_dataSetTable.DataSet(s);
        const bool alongX = s % 2 == 0;
        const float across = 20.0f + 260.0f * static_cast<float>(s / 2) / std::max(1, count / 2 - 1);
        const int columns = 20, nodes = 16;
        set.AllocateAll(100, columns + 1, nodes);
        set.dimension = 2;
        set.startDistance = 0.0f;
        set.endDistance = 300.0f;
        set.startX = alongX ? 1040.0f : 1000.0f + across;
        set.startY = alongX ? 2000.0f + across : 2010.0f;
        set.endX = alongX ? 1340.0f : set.startX;
        set.endY = alongX ? set.startY : 2310.0f;
        set.gridColumnCount = set.valueColumnCount = columns;
        set.layerCount = set.nodesPerColumn = nodes;
        set.gridNodeX.Assign(columns + 1, nodes);
        set.gridNodeElevation.Assign(columns + 1, nodes);
        set.values.Assign(columns, nodes);
        for (int c = 0; c <= columns; ++c) {
            const float d = 300.0f * static_cast<float>(c) / columns;
            for (int r = 0; r < nodes; ++r) {
                set.gridNodeX(c, r) = d;
                set.gridNodeElevation(c, r) = 100.0f - 0.01f * d - 1.5f * static_cast<float>(r);
                if (c < columns)
                    set.values(c, r) =
                        300.0f + 35.0f * static_cast<float>(r) + 40.0f * std::sin(d / 50.0f + s);
            }
        }
    }
    g_dataSetTable.count = count;
}

// Restores QUELLION_THREADS as it was.
class CThreadsSetting
{
public:
    CThreadsSetting()
    {
        const char* old = std::getenv("QUELLION_THREADS");
        m_had = old != nullptr;
        if (m_had)
            m_old = old;
    }
    ~CThreadsSetting()
    {
        if (m_had)
            setenv("QUELLION_THREADS", m_old.c_str(), 1);
        else
            unsetenv("QUELLION_THREADS");
    }
    void Set(const char* value) { setenv("QUELLION_THREADS", value, 1); }

private:
    bool m_had = false;
    std::string m_old;
};

TEST(CreateVelocityModel, LevelsGriddedOnManyThreadsEqualAOneThreadBuild)
{
    CFreshRecords fresh;
    CWorkingFolder folder;
    CScriptedUserInteraction ui;
    CThreadsSetting threads;
    MakeSections(8);
    const std::vector<CSurveyPoint> before = {{3.0f, 4.0f, 98.0f, 0}};

    // The surface falls by up to 8 cells across the grid, so the columns start at different
    // levels and level 0 touches only some.
    auto build = [&](const char* count, std::vector<float>& cells, std::vector<std::pair<int, int>>& seen) {
        threads.Set(count);
        g_traveltimeData = CTraveltimeData(); // no samples of the other build
        g_traveltimeData.points = before;
        g_traveltimeData.framedPointCount = 1;
        CGridModel model;
        MakeLateralGrid(model, 40, 32);
        for (int i = 0; i < 40; ++i)
            for (int j = 0; j < 32; ++j)
                model.surfaceMap(i, j) = 100.0f - 0.125f * static_cast<float>(i + j);
        ui.AnswerDialogNext(ModelSize(24, 1.0f));
        ASSERT_EQ(
            model.CreateVelocityModel({{}, [&](int f, int t) { seen.emplace_back(f, t); }}, -1.0e8f, 0, 0.0f),
            1);
        EXPECT_EQ(model.zmin, model.zmax - 24.0f) << count;
        cells.assign(model.Values(), model.Values() + model.CellCount());
    };
    std::vector<float> one, many;
    std::vector<std::pair<int, int>> seenOne, seenMany;
    build("1", one, seenOne);
    const std::vector<CSurveyPoint> pointsOne = g_traveltimeData.points;
    build("4", many, seenMany);

    ASSERT_EQ(one.size(), many.size());
    ASSERT_EQ(one.size(), 40u * 32u * 24u);
    int missing = 0;
    for (size_t n = 0; n < one.size(); ++n) {
        if (one[n] == -1.0e8f) {
            ++missing;
            ASSERT_EQ(many[n], -1.0e8f) << n;
            continue;
        }
        ASSERT_GT(one[n], 100.0f) << n; // a gridded velocity, not a missing or a zero cell
        ASSERT_NEAR(many[n], one[n], 1e-4f * std::fabs(one[n])) << n;
    }
    // Only the cells above each column's top stay missing: (i + j) / 8 of them.
    int above = 0;
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 32; ++j)
            above += (i + j) / 8;
    EXPECT_EQ(missing, above);

    // Both count every level, 24 of them, ending on the total.
    for (const auto* seen : {&seenOne, &seenMany}) {
        ASSERT_FALSE(seen->empty());
        EXPECT_EQ(seen->front(), std::make_pair(0, 24));
        EXPECT_EQ(seen->back(), std::make_pair(24, 24));
    }
    // Level 0's samples are appended once, in data-set order, whatever the thread count.
    ASSERT_EQ(g_traveltimeData.PointCount(), static_cast<int>(pointsOne.size()));
    ASSERT_EQ(pointsOne.size(), 1u + 8u * 20u);
    for (size_t n = 0; n < pointsOne.size(); ++n) {
        EXPECT_EQ(g_traveltimeData.points[n].x, pointsOne[n].x) << n;
        EXPECT_EQ(g_traveltimeData.points[n].z, pointsOne[n].z) << n;
    }
}

// Restores the build's memory figures and faults, and the team's start faults, as the system
// gives them.
struct CBuildHooks {
    ~CBuildHooks()
    {
        SetModelBuildMemory(nullptr);
        SetModelBuildFault(nullptr);
        SetWorkerTeamStartFault(nullptr);
    }
};

// What a build of 40 x 32 x 24 cells needs at the least: 4 bytes of value and 2 of flags a cell,
// and one level in flight, a gridding of 160 bytes a node and a thread's 72 MiB. The gridding
// kept from the last build on the grid is taken over.
constexpr uint64_t kCellsFlagsAndOneLevel = 40 * 32 * 24 * 6 + 40 * 32 * 160 + 72 * 1048576;
constexpr uint64_t kKeptGridding = 40 * 32 * 160;

// A limit that cannot hold the cells, their flags and one level beside what the process has is
// refused before the first level, as it used to be only once every level was gridded.
TEST(CreateVelocityModel, AnAddressSpaceThatCannotHoldOneLevelBesideTheCellsIsRefusedBeforeTheFirst)
{
    CFreshRecords fresh;
    CWorkingFolder folder;
    CScriptedUserInteraction ui;
    CThreadsSetting threads;
    CBuildHooks hooks;
    threads.Set("1");
    MakeSites(*g_dataSetTable.DataSet(0));
    g_dataSetTable.count = 1;
    CGridModel model;
    MakeLateralGrid(model, 40, 32);
    ui.AnswerDialogNext(ModelSize(8, 2.0f));
    ASSERT_EQ(model.CreateVelocityModel({}, -1.0e8f, 0, 0.0f), 1);

    const struct {
        const char* what;
        bool keptGridding;
        uint64_t left;
        bool built;
    } cases[] = {
        {"a byte short", false, kCellsFlagsAndOneLevel - 1, false},
        {"just enough", false, kCellsFlagsAndOneLevel, true},
        {"the kept gridding counts, a byte short", true, kCellsFlagsAndOneLevel - kKeptGridding - 1, false},
        {"the kept gridding counts, just enough", true, kCellsFlagsAndOneLevel - kKeptGridding, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.keptGridding)
            ReleaseLayerGridding();
        const ModelState before(model);
        ui.Clear();
        int asked = 0;
        SetModelBuildMemory([&] {
            ++asked;
            return c.left;
        });
        std::vector<int> gridded;
        SetModelBuildFault([&](int level) { gridded.push_back(level); });
        int counted = 0;
        ui.AnswerDialogNext(ModelSize(24, 1.0f));
        const int built = model.CreateVelocityModel({{}, [&](int, int) { ++counted; }}, -1.0e8f, 0, 0.0f);
        SetModelBuildMemory(nullptr);
        SetModelBuildFault(nullptr);
        EXPECT_EQ(asked, 1);
        if (c.built) {
            EXPECT_EQ(built, 1);
            EXPECT_EQ(model.NZ, 24);
            EXPECT_EQ(gridded.size(), 25u); // the cell block, then every level
            continue;
        }
        EXPECT_EQ(built, 0);
        ASSERT_FALSE(ui.Messages().empty());
        EXPECT_EQ(ui.Messages().back(), kBuildOutOfMemory);
        EXPECT_TRUE(gridded.empty()); // not even the cell block was made
        EXPECT_EQ(counted, 0);
        ModelState(model).ExpectSame(before);
    }
}

// Held by the memory to fewer levels in flight than threads, a build gives the idle threads to
// the levels' solves, a team for each worker: the threads over the levels, the remainder spread.
// The cells are a one-thread build's to the bit whatever the teams, also when some helpers
// cannot start (the sections' levels share their data nodes, so no worker's earlier levels
// change a later one). The grid, 192 x 176 columns of 2 units, is large enough for a team to
// sweep it.
TEST(CreateVelocityModel, TheThreadsThatMemoryLeavesIdleJoinTheLevelsAndTheCellsStayTheSame)
{
    CFreshRecords fresh;
    CWorkingFolder folder;
    CScriptedUserInteraction ui;
    CThreadsSetting threads;
    CBuildHooks hooks;
    MakeSections(8);
    constexpr int nx = 192, ny = 176, nz = 6;
    // Each level in flight: a gridding of 160 bytes a node and a thread's 72 MiB; beside the
    // cells, the helpers' stacks of 1 MiB a thread (more than the flags' 2 bytes a cell).
    constexpr double level = nx * ny * 160.0 + 72.0 * 1048576;
    constexpr double cells = nx * ny * nz * 4.0;
    auto room = [&](int levels, int count) {
        return static_cast<uint64_t>(cells + (levels + 0.5) * level + count * 1048576.0);
    };

    struct Build {
        std::vector<float> cells;
        int helpersAsked = 0;
        size_t levelThreads = 0;
    };
    auto build = [&](const char* count, uint64_t left, std::set<unsigned> refused = {}) {
        threads.Set(count);
        ReleaseLayerGridding(); // each build starts without a gridder's history
        g_traveltimeData = CTraveltimeData();
        CGridModel model;
        MakeLateralGrid(model, nx, ny);
        model.DX = model.DY = model.cellSize = 2.0f;
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j)
                model.surfaceMap(i, j) = 100.0f - 0.01f * static_cast<float>(i + j);
        Build b;
        std::mutex mutex;
        std::set<std::thread::id> levelThreads;
        SetModelBuildMemory(left == 0 ? std::function<uint64_t()>() : [left] { return left; });
        SetModelBuildFault([&](int L) {
            std::lock_guard<std::mutex> lock(mutex);
            if (L >= 0)
                levelThreads.insert(std::this_thread::get_id());
        });
        SetWorkerTeamStartFault([&](unsigned helper) {
            ++b.helpersAsked;
            if (refused.count(helper))
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        });
        ui.AnswerDialogNext(ModelSize(nz, 1.0f));
        EXPECT_EQ(model.CreateVelocityModel({}, -1.0e8f, 0, 0.0f), 1) << count;
        SetModelBuildMemory(nullptr);
        SetModelBuildFault(nullptr);
        SetWorkerTeamStartFault(nullptr);
        b.cells.assign(model.Values(), model.Values() + model.CellCount());
        b.levelThreads = levelThreads.size();
        return b;
    };
    const Build one = build("1", 0);
    ASSERT_EQ(one.cells.size(), static_cast<size_t>(nx) * ny * nz);
    EXPECT_EQ(one.helpersAsked, 0);

    const struct {
        const char* what;
        const char* threads;
        int levels; // that the memory holds
        std::set<unsigned> refused;
        int helpersAsked;
    } cases[] = {
        {"one level, a team of 2", "2", 1, {}, 1},
        {"one level, a team of 5", "5", 1, {}, 4},
        {"one level, two of its four helpers refused", "5", 1, {1, 2}, 4},
        {"two levels, teams of 3 and 2", "5", 2, {}, 3},
        {"every thread a level of its own", "5", 5, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Build b = build(c.threads, room(c.levels, std::atoi(c.threads)), c.refused);
        EXPECT_EQ(b.helpersAsked, c.helpersAsked);
        EXPECT_LE(b.levelThreads, static_cast<size_t>(c.levels));
        if (c.levels == 1) {
            EXPECT_EQ(b.levelThreads, 1u);
        }
        ASSERT_EQ(b.cells.size(), one.cells.size());
        EXPECT_EQ(std::memcmp(b.cells.data(), one.cells.data(), one.cells.size() * sizeof(float)), 0);
    }
}

} // namespace
