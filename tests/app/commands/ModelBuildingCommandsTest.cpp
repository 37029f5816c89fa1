/*
 * Runs the commands that create a model on the program's shared grid, document and data set table,
 * mostly with scripted builders. A test fills data sets, sets the table's count, calls the command
 * and then checks what the builder was handed, what the user was told and how the display was
 * left. The count decides the path: 0 leads to the gradient builder, more to the builder that
 * receives the penetration depths. The grid and the table outlive a test, so the fixture resets
 * the table before and after, and the scripted builders have to go before the fixture they point
 * to.
 */
#include "app/commands/ModelBuildingCommands.h"

#include "app/ProgramDocument.h"
#include "app/VoxtraDoc.h"
#include "app/VoxtraView.h"
#include "app/dialogs/DlgInterpolation.h"
#include "app/dialogs/DlgProgress.h"
#include "foundation/contracts/MapDrawing.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "model/section/OrvandelData3D.h"
#include "support/ScriptedUserInteraction.h"

#include <gtest/gtest.h>

namespace
{

// What the command handed the builder in one call. The flag starts at -1, so a value never set
// cannot pass for the 0 or 1 the tests expect.
struct BuilderCall {
    int depthsDiffer = -1;
    float maxDepth = 0.0f;
};

class ModelBuildingCommands : public ::testing::Test
{
protected:
    ModelBuildingCommands() : view(ProgramDocument()), context{ProgramDocument(), view}
    {
        // An empty table sends OnCreateModel to the gradient builder; a test that wants the other
        // builder raises the count after filling its sets.
        g_dataSetTable.count = 0;
        // Starts in another mode than PlanSlice, so that ExpectDisplayReset can tell that the
        // command itself switched it.
        ProgramDocument().m_iMode2D = LayerBoundaryMap;
        // The first builder serves a table without data sets, the second one with them. Both
        // capture the fixture, return 1 for a model built and 0 for a cancelled one.
        SetModelBuilders({[this] {
                              ++gradients;
                              Lateral(4, 3, 5, 2.0f);
                              return 1;
                          },
                          [this](const CGridModel::Progress&, float, int differ, float depth) {
                              calls.push_back({differ, depth});
                              // Leaves before the grid is touched, as a user who cancels would:
                              // the cells of before the command are still there afterwards.
                              if (cancel)
                                  return 0;
                              Lateral(4, 3, 5, 2.0f);
                              return 1;
                          }});
    }
    ~ModelBuildingCommands() override
    {
        // The lambdas hold a pointer to this fixture, so they must be gone before it is. Empty
        // builders bring back the model's own.
        SetModelBuilders({});
        // Three sets are the most a test here fills: two with depths and one without layers.
        for (int s = 0; s < 3; ++s) {
            g_dataSetTable.DataSet(s)->gridNodeElevation.Release();
            g_dataSetTable.DataSet(s)->layerCount = 0;
            g_dataSetTable.DataSet(s)->valueColumnCount = 0;
            g_dataSetTable.DataSet(s)->dimension = 2;
        }
        g_dataSetTable.count = 0;
    }
    static CGridModel& Model() { return *g_dataSetTable.pGridModel; }
    // Makes a grid of unit cells with its top at 0 and one value throughout, except for one empty
    // cell. With 4, 3, 5 it spans x 0 to 4, y 0 to 3 and z -5 to 0.
    static void Lateral(int nx, int ny, int nz, float value)
    {
        CGridModel& m = Model();
        m.Allocate(nx, ny, nz);
        m.DX = m.DY = m.DZ = 1.0f;
        m.xmin = 0.0f;
        m.xmax = float(nx);
        m.ymin = 0.0f;
        m.ymax = float(ny);
        m.zmax = 0.0f;
        m.zmin = -float(nz);
        std::fill(m.Values(), m.Values() + m.CellCount(), value);
        // The one cell that classification has to hide; ExpectDisplayReset looks at exactly this
        // one.
        m.Value(0, 0, 0) = kMissingValue;
    }
    // A set of soundings whose columns reach the depths given (top 100, boundary layer L - 1
    // below it).
    static void DataSet(int index, int layers, std::vector<float> depths)
    {
        COrvandelData3D& set = *g_dataSetTable.DataSet(index);
        set.dimension = 3;
        set.layerCount = layers;
        set.valueColumnCount = int(depths.size());
        // A set with 0 layers still gets one row, because the top elevation is written below
        // whatever the layer count.
        set.gridNodeElevation.Assign(int(depths.size()), std::max(layers, 1));
        for (size_t c = 0; c < depths.size(); ++c) {
            set.gridNodeElevation(int(c), 0) = 100.0f;
            // With 0 layers the index would be -1. With 3 layers and a depth of 35, boundary 2
            // lies at 65, and boundary 1 is not set here.
            if (layers >= 1)
                set.gridNodeElevation(int(c), layers - 1) = 100.0f - depths[c];
        }
    }
    // Fits only the 4 x 3 x 5 grid that Lateral makes in these tests: 4 cells of width 1 from x =
    // 0 give the axis range of 4, and cell (0, 0, 0) is the empty one.
    void ExpectDisplayReset()
    {
        EXPECT_EQ(ProgramDocument().m_iMode2D, PlanSlice);
        const CAxisSetting3D& a = ProgramDocument().m_pMapDrawing->axisSetting;
        EXPECT_EQ(a.axis[0].minimum, 0.0f);
        EXPECT_EQ(a.axis[0].maximum - a.axis[0].minimum, 4.0f) << "x axis spans NX DX";
        EXPECT_EQ(Model().CellFlags(0, 0, 0).state, CGridCellFlags::Hidden) << "cells classified";
    }

    CScriptedUserInteraction ui;
    // Declared ahead of the context, which is built from it; the slice a command changes through
    // the context is read back here.
    CVoxtraView view;
    CommandContext context;
    int gradients = 0;
    bool cancel = false;
    std::vector<BuilderCall> calls;
};

TEST_F(ModelBuildingCommands, WithoutDataSetsTheGradientModelIsBuiltWithoutAsking)
{
    OnCreateModel(context);
    EXPECT_EQ(gradients, 1);
    EXPECT_TRUE(calls.empty());
    // Neither a dialog nor a message was recorded, so nothing was asked.
    EXPECT_TRUE(ui.Records().empty());
    ExpectDisplayReset();
}

// A model opened over a flat surface, no data set: the start model would have no level, so
// nothing is built, the user is told so and the opened cells stay.
TEST_F(ModelBuildingCommands, OverAFlatSurfaceWithoutDataSetsTheOpenedCellsStay)
{
    // Drops the scripted builders so that the model's own start builder runs and measures the
    // surface.
    SetModelBuilders({});
    Lateral(4, 3, 5, 2.0f);
    CGridModel& m = Model();
    m.cellSize = 1.0f;
    m.lengthUnit = "m";
    // The same 7 everywhere means a relief of 0, and 1.2 times 0 is 0 m, less than the cell of 1
    // m.
    m.surfaceMap.Allocate(4, 3, 7.0f);
    m.surfaceRangeCached = 0;
    OnCreateModel(context);
    EXPECT_EQ(ui.Messages(),
              std::vector<std::string>{"The start model reaches 1.2 times the surface's relief "
                                       "below it, 0 m, less than one cell of 1 m: there is nothing "
                                       "to build. The model was not changed."});
    // Has to hold before the last cell of a 4 x 3 x 5 grid is read; a grid with fewer levels has
    // no such cell.
    ASSERT_EQ(m.NZ, 5);
    EXPECT_EQ(m.Value(3, 2, 4), 2.0f);
    // The grid is shared with the tests that follow, which must not find this surface in it.
    m.surfaceMap.Release();
}

TEST_F(ModelBuildingCommands, PenetrationDepthsDecideTheMessageAndTheFlag)
{
    // The range runs over the columns of both sets together. In the second case the least depth,
    // 10, comes from the second set and the greatest, 35, from the first, so the user gets one
    // message and the builder gets flag 1.
    const struct {
        std::vector<std::vector<float>> sets;
        std::vector<std::string> messages;
        int differ;
        float maxDepth;
    } cases[] = {
        {{{20, 20}, {20}}, {}, 0, 20.0f},
        {{{20, 35}, {10}}, {"Minimum and maximum penetration depths 10.0 35.0"}, 1, 35.0f},
    };
    for (const auto& c : cases) {
        ui.Clear();
        calls.clear();
        for (size_t s = 0; s < c.sets.size(); ++s)
            DataSet(int(s), 3, c.sets[s]);
        // A data set without a layer boundary has no depth at all.
        DataSet(int(c.sets.size()), 0, {500});
        // Counts the set without layers too, so the command does come across it and has to pass
        // over it.
        g_dataSetTable.count = int(c.sets.size()) + 1;
        // The case before left PlanSlice behind, which would let the mode check pass without the
        // command doing anything.
        ProgramDocument().m_iMode2D = LayerBoundaryMap;
        OnCreateModel(context);
        EXPECT_EQ(ui.Messages(), c.messages);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].depthsDiffer, c.differ);
        EXPECT_EQ(calls[0].maxDepth, c.maxDepth);
        ExpectDisplayReset();
    }
}

// Soundings all 30 m deep, tops and bottoms as a site file gives them: in float the depths
// come out 29.999998, 30.000002 and 30 (worked by hand from the float neighbours of the
// elevations), one depth shown "30.0 30.0" if compared exactly.
TEST_F(ModelBuildingCommands, OneDepthAtDifferentElevationsIsNoDifference)
{
    // The second case differs from the first by one bottom, 28.8 instead of 28.9. That makes a
    // depth of 30.1, and a tenth is a real difference, unlike the rounding of the first case.
    const struct {
        std::vector<std::pair<float, float>> topBottom;
        std::vector<std::string> messages;
        int differ;
        float maxDepth;
    } cases[] = {
        {{{50.1f, 20.1f}, {58.9f, 28.9f}, {100.3f, 70.3f}}, {}, 0, 30.0f},
        {{{50.1f, 20.1f}, {58.9f, 28.8f}, {100.3f, 70.3f}},
         {"Minimum and maximum penetration depths 30.0 30.1"},
         1,
         30.1f},
    };
    for (const auto& c : cases) {
        ui.Clear();
        calls.clear();
        // Only sizes the set. The elevations are then written as they are, since taking depths
        // from a top of 100 would not give the roundings this test is about; with 3 layers the
        // bottom is boundary 2.
        DataSet(0, 3, std::vector<float>(c.topBottom.size(), 0.0f));
        for (size_t k = 0; k < c.topBottom.size(); ++k) {
            g_dataSetTable.DataSet(0)->gridNodeElevation(int(k), 0) = c.topBottom[k].first;
            g_dataSetTable.DataSet(0)->gridNodeElevation(int(k), 2) = c.topBottom[k].second;
        }
        g_dataSetTable.count = 1;
        OnCreateModel(context);
        EXPECT_EQ(ui.Messages(), c.messages);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].depthsDiffer, c.differ);
        // The greatest depth is itself a float difference and may be a few millionths off 30.
        EXPECT_NEAR(calls[0].maxDepth, c.maxDepth, 1e-4);
    }
}

TEST_F(ModelBuildingCommands, NoEntryMeansNoMessageAndFlagZero)
{
    // No columns and no layers, so there is no depth to compare. The builder is called all the
    // same, with flag 0.
    DataSet(0, 0, {});
    g_dataSetTable.count = 1;
    OnCreateModel(context);
    EXPECT_TRUE(ui.Messages().empty());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].depthsDiffer, 0);
}

TEST_F(ModelBuildingCommands, CancelledBuildStillResetsTheDisplay)
{
    // The cancelled builder makes no grid, so the one that ExpectDisplayReset measures must exist
    // beforehand.
    Lateral(4, 3, 5, 2.0f);
    CGridCellFlags shown = Model().CellFlags(0, 0, 0);
    // Marks the empty cell as shown, against its value, so that finding it hidden later proves the
    // cells were classified again.
    shown.state = CGridCellFlags::Shown;
    Model().SetCellFlags(0, 0, 0, shown);
    // A maximum the grid cannot give; it has to come back as 4.
    ProgramDocument().m_pMapDrawing->axisSetting.axis[0].maximum = 999.0f;
    DataSet(0, 2, {10});
    g_dataSetTable.count = 1;
    cancel = true;
    OnCreateModel(context);
    ExpectDisplayReset();
}

TEST_F(ModelBuildingCommands, SmallModelReplacesALargerModelAndOneOfNone)
{
    // The second round starts from a grid of 0 x 0 x 0, so the command must also make a model
    // where there is none.
    for (int before : {50, 0}) {
        CGridModel& m = Model();
        m.Allocate(before, before ? 40 : 0, before ? 10 : 0);
        if (before) {
            // These maps fit the 50 x 40 plan and no longer fit the 20 x 20 one.
            m.surfaceMap.Allocate(50, 40, 7.0f);
            m.boundaryMap.Allocate(50, 40, 3.0f);
        }
        m.xmin = 5.0f;
        m.xmax = 55.0f;
        view.Display().m_nSlice = 25; // a level of no 20-level grid
        OnSmallModel(context);
        EXPECT_EQ(m.NX, 20);
        EXPECT_EQ(m.NY, 20);
        EXPECT_EQ(m.NZ, 20);
        EXPECT_EQ(m.CellCount(), 8000u);
        EXPECT_EQ(m.Value(19, 19, 19), 1.0f);
        EXPECT_EQ(m.DZ, 1.0f);
        EXPECT_EQ(m.cellSize, 1.0f);
        EXPECT_FALSE(m.MapFits(m.surfaceMap)) << "the old surface is not of this grid";
        EXPECT_EQ(m.xmax, 55.0f) << "extents kept";
        EXPECT_NE(m.CellFlags(5, 5, 5).state, CGridCellFlags::Hidden);
        EXPECT_EQ(m.hiddenCellCount, 0) << "classified";
        // Levels count from 0, so slice 25 is drawn back to 19, the last of 20.
        EXPECT_EQ(view.Display().m_nSlice, 19);
    }
}

TEST_F(ModelBuildingCommands, InterpolationStoresOnlyOnOk)
{
    CGridModel& m = Model();
    m.Iterpolation_pm1 = 0.5f;
    m.Iterpolation_alpha = 32.0f;
    // Answers the first dialog alone. The second call of the command finds no answer waiting,
    // which counts as cancelled.
    ui.AnswerDialogNext([](CDialogRecord& r) {
        auto& d = static_cast<CDlgInterpolation&>(r);
        EXPECT_EQ(d.edits.alpha, 32.0f);
        d.edits.parameter1 = 0.25f;
        d.edits.alpha = 16.0f;
        return IDOK;
    });
    OnInterpolation(context);
    EXPECT_EQ(m.Iterpolation_pm1, 0.25f);
    EXPECT_EQ(m.Iterpolation_alpha, 16.0f);
    // Overwrites the value in memory, so the 0.25 read next can only come from the stored
    // settings.
    m.Iterpolation_pm1 = 0.5f;
    m.LoadSettings();
    EXPECT_EQ(m.Iterpolation_pm1, 0.25f) << "written to the profile";

    OnInterpolation(context); // cancelled
    EXPECT_EQ(m.Iterpolation_alpha, 16.0f);
    // Puts the starting values back and stores them, because the profile outlasts this test.
    m.Iterpolation_pm1 = 0.5f;
    m.Iterpolation_alpha = 32.0f;
    m.SaveSettings();
}

// What a progress window was shown: its text and bar at each repaint, and whether it was open
// while the builder asked for the model size or gave its closing message.
struct ProgressSeen {
    std::vector<std::string> texts;
    std::vector<int> positions;
    std::vector<int> uppers;
    // Counts the windows ever made, while open goes down again when one is destroyed. One made and
    // none open means a single window that was closed.
    int windows = 0;
    int open = 0;
};

// The program destroys the window before the checks are made, so what it saw goes into the
// caller's ProgressSeen, which has to outlive it.
class CRecordingWindow : public IProgressWindow
{
public:
    explicit CRecordingWindow(ProgressSeen& seen) : m_seen(seen)
    {
        ++m_seen.windows;
        ++m_seen.open;
    }
    ~CRecordingWindow() override { --m_seen.open; }
    void Refresh(const CDlgProgress& record) override
    {
        m_seen.texts.push_back(record.m_text);
        m_seen.positions.push_back(record.Position());
        m_seen.uppers.push_back(record.Upper());
    }

private:
    ProgressSeen& m_seen;
};

TEST_F(ModelBuildingCommands, TheBuildShowsItsLinesAndLevelsInAProgressWindowAfterTheSizeDialog)
{
    ProgressSeen seen;
    // The factory refers to a local of this test and is therefore taken out again once the command
    // returns.
    RegisterProgressWindow([&seen](const CDlgProgress&) { return std::make_unique<CRecordingWindow>(seen); });
    // A -1 left standing would show that the builder never ran.
    int openAtSize = -1, openAtMessage = -1;
    // The builder as the model's own runs: its first line, the size dialog, three levels, each
    // with the counts line, and a closing message.
    SetModelBuilders({{}, [&](const CGridModel::Progress& progress, float, int, float) {
                          // Text alone opens no window yet: the line is kept and shown once levels
                          // are reported.
                          progress.draw(10, 90, "Creating velocity model !");
                          openAtSize = seen.open;
                          // The first report of levels opens the window; the report of level 3 of
                          // 3 closes it, ahead of the closing message.
                          progress.levels(0, 3);
                          for (int level = 1; level <= 3; ++level) {
                              progress.draw(10, 90, "Number of data (receiver) = 7");
                              progress.levels(level, 3);
                          }
                          openAtMessage = seen.open;
                          UI().Message("# of modified cells = 0");
                          Lateral(4, 3, 5, 2.0f);
                          return 1;
                      }});
    DataSet(0, 2, {10});
    g_dataSetTable.count = 1;
    OnCreateModel(context);
    RegisterProgressWindow(nullptr);

    EXPECT_EQ(openAtSize, 0) << "no window while the size is asked for";
    EXPECT_EQ(openAtMessage, 0) << "closed after the last level";
    EXPECT_EQ(seen.windows, 1);
    EXPECT_EQ(seen.open, 0);
    // The builder's heading stays on top of the counts line.
    const std::string counts = "Creating velocity model !\nNumber of data (receiver) = 7";
    // The heading is painted twice on its own, then each level paints twice, once for its line and
    // once for its step: 2 + 3 x 2 = 8.
    EXPECT_EQ(seen.texts, (std::vector<std::string>{"Creating velocity model !", "Creating velocity model !",
                                                    counts, counts, counts, counts, counts, counts}));
    // The bar moves at the second paint of each level, so a line is first seen at the position of
    // the level before.
    EXPECT_EQ(seen.positions, (std::vector<int>{0, 0, 0, 1, 1, 2, 2, 3}));
    EXPECT_EQ(seen.uppers, std::vector<int>(8, 3));
}

} // namespace

#include "app/drawing/MapDrawer.h"
#include "model/traveltime/TraveltimeData.h"
#include "support/FreshSettings.h"
#include "support/RecordingDC.h"

namespace
{

// On a first run nothing is stored: the legend of a model just built names its property and unit
// all the same, whichever command filled the cells.
TEST_F(ModelBuildingCommands, TheLegendOfAFreshlyBuiltModelNamesItsPropertyAndUnit)
{
    const struct {
        const char* name;
        std::function<void(CommandContext&)> fill;
    } fillers[] = {
        {"Create model",
         [](CommandContext& c) {
             DataSet(0, 2, {10});
             g_dataSetTable.count = 1;
             OnCreateModel(c);
         }},
        {"gradient start model", [](CommandContext& c) { OnCreateModel(c); }},
        {"small model", [](CommandContext& c) { OnSmallModel(c); }},
    };
    for (const auto& filler : fillers) {
        // Made anew for each command, so that one round cannot find settings stored by the round
        // before.
        CFreshSettings settings;
        Model().propertyName = "S-wave velocity";
        Model().propertyUnit = "m/sec";
        // The first filler leaves a count of 1, which would send the gradient case to the other
        // builder.
        g_dataSetTable.count = 0;
        *ProgramDocument().m_pMapDrawing = CMapDrawing{};
        filler.fill(context);
        CRecordingDC dc;
        int ex = 0, ey = 0;
        CMapDrawer(*ProgramDocument().m_pMapDrawing)
            .DrawMap(dc, Model(), g_traveltimeData, 0, 1, -1.0e7f, nullptr, ex, ey, 0, nullptr, "m");
        std::vector<std::string> texts;
        // Text can reach the device through either call, so both are gathered.
        for (const auto& call : dc.Calls())
            if (call.op == CRecordingDC::Op::TextOutString || call.op == CRecordingDC::Op::TextOutChars)
                texts.push_back(call.text);
        auto has = [&](const char* t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
        EXPECT_TRUE(has("S-wave velocity")) << filler.name;
        EXPECT_TRUE(has("(m/sec)")) << filler.name;
        // An empty unit would show up as a bare pair of brackets.
        EXPECT_FALSE(has("()")) << filler.name;
    }
}

} // namespace
