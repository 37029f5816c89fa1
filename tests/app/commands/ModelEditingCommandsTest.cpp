/*
 * Runs the model editing commands on small grids whose results can be worked by hand, and checks
 * the cells, maps, messages, files and stored settings they leave. A test shapes the program's one
 * model with Build, writes its cells, queues the answers to coming dialogs and then calls the
 * command, which takes those answers in order. The display's null value acts as the threshold at
 * or below which the filters and the Avs30 command disregard a cell, so several tests set it.
 * Model, document, view and profile are shared, and the fixture undoes what later tests would trip
 * over.
 */
#include "app/commands/ModelEditingCommands.h"

#include "app/CountingScene.h"
#include "app/ProgramDocument.h"
#include "app/VoxtraDoc.h"
#include "app/VoxtraView.h"
#include "app/commands/CommandEntries.h"
#include "app/dialogs/DlgEquiVelocityDepth.h"
#include "app/dialogs/DlgFloatInput.h"
#include "app/dialogs/OptionalPointList.h"
#include "foundation/helpers/Globals.h"
#include "foundation/helpers/Settings.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "model/logs/Log.h"
#include "support/FileBytes.h"
#include "support/ScriptedUserInteraction.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

class ModelEditing : public ::testing::Test
{
protected:
    ModelEditing() : context{ProgramDocument(), ProgramView()}
    {
        // The variable must be set in the environment, since a path cannot be made from a null
        // pointer.
        folder = fs::path(std::getenv("QUELLION_HOME")) / "model-editing";
        // Starts from an empty folder, so that an output file found later was written by this very
        // test.
        fs::remove_all(folder);
        fs::create_directories(folder);
        previousFolder = g_currentFolder;
        // Commands that pick no output path write here, such as the boundary pick with its text
        // file.
        g_currentFolder = folder.string();
        // Far below the values the tests write, so cells count unless a test raises the threshold.
        ProgramView().Display().m_fNullValue = -1.0e8f;
        ProgramView().Display().m_b3D = 0;
        ProgramDocument().m_iMode2D = PlanSlice;
        // The document keeps a pointer to a member of this fixture, and the mode switch captures
        // the fixture; the destructor takes both back before they dangle.
        ProgramDocument().AttachScene(&scene);
        SetSceneModeSwitch([this](int mode) { sceneModes.push_back(mode); });
    }
    ~ModelEditing() override
    {
        ProgramDocument().AttachScene(nullptr);
        SetSceneModeSwitch({});
        g_currentFolder = previousFolder;
        Model().logs.clear();
        Model().soilNames.clear();
        // A model made later reads these back.
        Model().bShowElevationForBedrock = 0;
        // The flag and the soil name live in the model and in the profile, and clearing the model
        // alone would let the stored ones return.
        WriteProfileInt("General", "bShowElevationForBedrock", 0);
        WriteProfileString("General", "sBedrockSoilName", "");
    }

    static CGridModel& Model() { return *g_dataSetTable.pGridModel; }

    // nx x ny x nz cells of 10 x 10 x dz from the origin, top at 100.
    static CGridModel& Build(int nx, int ny, int nz, float dz = 10.0f)
    {
        CGridModel& model = Model();
        model.Allocate(nx, ny, nz);
        model.xmin = 0.0f, model.ymin = 0.0f;
        model.DX = model.DY = 10.0f;
        model.DZ = dz;
        model.xmax = 10.0f * nx, model.ymax = 10.0f * ny;
        // Level 0 is the top one: with dz 10 its centre lies at z 95, and k grows downwards.
        model.zmax = 100.0f, model.zmin = 100.0f - dz * nz;
        return model;
    }

    CScriptedUserInteraction ui;
    CommandContext context;
    CCountingScene scene;
    std::vector<int> sceneModes;
    fs::path folder;
    std::string previousFolder;
};

// One level of a grid, rows j, columns i: grid[j][i].
using Plan = std::vector<std::vector<float>>;

// Writes into the grid as it stands, so the plan must not be larger than the grid made by Build.
void SetLevel(CGridModel& model, const Plan& plan, int k = 0)
{
    for (size_t j = 0; j < plan.size(); ++j)
        for (size_t i = 0; i < plan[j].size(); ++i)
            model.Value(int(i), int(j), k) = plan[j][i];
}

Plan GetLevel(const CGridModel& model, int k = 0)
{
    // Takes its size from the grid, so the result has the shape of the plan that SetLevel wrote
    // when the grid was built to fit it.
    Plan plan(size_t(model.NY), std::vector<float>(size_t(model.NX)));
    for (int j = 0; j < model.NY; ++j)
        for (int i = 0; i < model.NX; ++i)
            plan[size_t(j)][size_t(i)] = model.Value(i, j, k);
    return plan;
}

// The filters take a cell and its four side neighbours. In the first case 5, 3, 1, 2 and 4 give a
// median of 3 and a mean of 15 / 5 = 3; the 9s in the corners would spoil both if they counted.
TEST_F(ModelEditing, FiltersChangeInnerCellsInPlaceFromTheirNeighboursAboveTheThreshold)
{
    struct Case {
        const char* what;
        bool median;
        // Values equal to it are left out, and a cell equal to it is not changed.
        float threshold;
        Plan before;
        Plan after; // the outer ring must come back as it was
    };
    // With the neighbour of 0 left out, 1, 2, 3 and 4 remain: the median is 3 and the mean 10 / 4
    // = 2.5. In the last case cell (1, 1) becomes 20 / 5 = 4, and cell (2, 1) then averages 10, 4
    // and three zeros to 2.8.
    const Case cases[] = {
        {"median of 1..5", true, 0.0f, {{9, 3, 9}, {1, 5, 2}, {9, 4, 9}}, {{9, 3, 9}, {1, 3, 2}, {9, 4, 9}}},
        {"mean of 1..5", false, 0.0f, {{9, 3, 9}, {1, 5, 2}, {9, 4, 9}}, {{9, 3, 9}, {1, 3, 2}, {9, 4, 9}}},
        // A neighbour at the threshold is left out: the upper middle of 1..4.
        {"median of 1..4", true, 0.0f, {{9, 3, 9}, {1, 4, 2}, {9, 0, 9}}, {{9, 3, 9}, {1, 3, 2}, {9, 0, 9}}},
        {"mean of 1..4",
         false,
         0.0f,
         {{9, 3, 9}, {1, 4, 2}, {9, 0, 9}},
         {{9, 3, 9}, {1, 2.5f, 2}, {9, 0, 9}}},
        {"neighbours at the threshold",
         true,
         5.0f,
         {{9, 5, 9}, {5, 7, 5}, {9, 5, 9}},
         {{9, 5, 9}, {5, 7, 5}, {9, 5, 9}}},
        {"cell at the threshold",
         false,
         5.0f,
         {{9, 8, 9}, {8, 5, 8}, {9, 8, 9}},
         {{9, 8, 9}, {8, 5, 8}, {9, 8, 9}}},
        // Cell (2, 1) sees the new value of (1, 1): taken apart it would stay 10 (median) or
        // become 4 (mean).
        {"median in place",
         true,
         -1.0f,
         {{0, 0, 0, 0}, {0, 10, 10, 10}, {0, 0, 0, 0}},
         {{0, 0, 0, 0}, {0, 0, 0, 10}, {0, 0, 0, 0}}},
        {"mean in place",
         false,
         -1.0f,
         {{0, 0, 0, 0}, {0, 10, 10, 0}, {0, 0, 0, 0}},
         {{0, 0, 0, 0}, {0, 4, 2.8f, 0}, {0, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGridModel& model = Build(int(c.before[0].size()), int(c.before.size()), 2);
        SetLevel(model, c.before, 0);
        // The same plan in both levels shows that each is filtered by itself: a 5 from the level
        // below would turn the mean of 3 into 20 / 6.
        SetLevel(model, c.before, 1);
        // In the last two cases it is -1, so that the zeros take part.
        ProgramView().Display().m_fNullValue = c.threshold;
        int repaints = 0;
        ProgramDocument().SetUpdateAllViews([&] { ++repaints; });
        (c.median ? OnMedianFilter : OnMovingAverage)(context);
        for (int k = 0; k < 2; ++k) {
            const Plan after = GetLevel(model, k);
            for (size_t j = 0; j < after.size(); ++j)
                for (size_t i = 0; i < after[j].size(); ++i)
                    EXPECT_FLOAT_EQ(after[j][i], c.after[j][i]) << "k " << k << " i " << i << " j " << j;
        }
        // One repaint for the whole command, not one for each level.
        EXPECT_EQ(repaints, 1);
        // The callback refers to the counter of this round, which ends here.
        ProgramDocument().SetUpdateAllViews({});
    }
}

// Each cell takes the greatest value found so far on the way down. In the first column 200 becomes
// 300 and 400 stays; in the second, 500 at the top covers everything below it.
TEST_F(ModelEditing, IncreasingWithDepthCarriesEachValueDown)
{
    CGridModel& model = Build(2, 1, 3);
    const float columns[2][3] = {{300, 200, 400}, {500, 100, 200}};
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 3; ++k)
            model.Value(i, 0, k) = columns[i][k];
    OnIncreasingWithDepth(context);
    const float expected[2][3] = {{300, 300, 400}, {500, 500, 500}};
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(model.Value(i, 0, k), expected[i][k]) << i << " " << k;
}

TEST_F(ModelEditing, Avs30RaisesValuesOfItsBandBelowTheGridTopAndCapsEveryCell)
{
    // DZ 10: centres 5, 15, ..., 75 below the grid top.
    CGridModel& model = Build(3, 1, 8);
    model.airValue = 1.0e-6f;
    // Three columns: a slow one, a faster one and one without ground, where missing and air cells
    // alternate so that both kinds also occur in the band.
    for (int k = 0; k < 8; ++k) {
        model.Value(0, 0, k) = 100.0f;
        model.Value(1, 0, k) = 300.0f;
        model.Value(2, 0, k) = k % 2 ? kMissingValue : model.airValue;
    }
    // Lies above the cap of 400 at the very top, so the cap must work outside the band as well;
    // the 450 at level 4 is cut in the same way.
    model.Value(0, 0, 0) = 500.0f;
    model.Value(0, 0, 4) = 450.0f;
    ProgramView().Display().m_fNullValue = -1.0e8f;
    OnModifyToAvs30(context);
    // At the centres 55, 65 and 75 the least value allowed is 240, 320 and 400, which is 80 more
    // for each level of 10. The 100s are raised to these values.
    const float column0[8] = {400, 100, 100, 100, 400, 240, 320, 400};
    // At 55 the 300 already exceeds 240 and stays; at 65 and 75 it falls short and is raised.
    const float column1[8] = {300, 300, 300, 300, 300, 300, 320, 400};
    for (int k = 0; k < 8; ++k) {
        EXPECT_FLOAT_EQ(model.Value(0, 0, k), column0[k]) << k;
        EXPECT_FLOAT_EQ(model.Value(1, 0, k), column1[k]) << k;
        // Empty and air cells stay as they were, also inside the band.
        EXPECT_EQ(model.Value(2, 0, k), k % 2 ? kMissingValue : model.airValue) << k;
    }
}

TEST_F(ModelEditing, Avs30LeavesCellsAtTheDisplayThresholdEmpty)
{
    CGridModel& model = Build(1, 1, 6);
    for (int k = 0; k < 6; ++k)
        model.Value(0, 0, k) = 1.0f;
    // The cells equal the threshold. Level 5, centred at 55, would otherwise be raised to 240.
    ProgramView().Display().m_fNullValue = 1.0f;
    OnModifyToAvs30(context);
    EXPECT_EQ(model.Value(0, 0, 5), 1.0f);
}

TEST_F(ModelEditing, AverageValueAsksForAPositiveDepthAndShowsTheMap)
{
    CGridModel& model = Build(1, 1, 3);
    model.Value(0, 0, 0) = 100.0f, model.Value(0, 0, 1) = 300.0f, model.Value(0, 0, 2) = 900.0f;
    ProgramDocument().m_pBedrock->DepthToBeAveraged = 30.0f;
    ProgramDocument().m_pMapDrawing->axisSetting.depth.unit = "ft";
    // The cast to a reference throws if the command shows another kind of dialog, so a wrong one
    // cannot pass unseen.
    ui.AnswerDialogNext([](CDialogRecord& record) {
        auto& dialog = dynamic_cast<CDlgFloatInput&>(record);
        EXPECT_EQ(dialog.edits.value, 30.0f);
        EXPECT_EQ(dialog.edits.prompt, "Enter depth to be averaged.");
        EXPECT_EQ(dialog.edits.unit, "ft");
        // Zero is no depth to average over: the command reports it and asks again.
        dialog.edits.value = 0.0f;
        return IDOK;
    });
    // Answers the second dialog, which follows the refusal.
    ui.AnswerDialogNext([](CDialogRecord& record) {
        dynamic_cast<CDlgFloatInput&>(record).edits.value = 20.0f;
        return IDOK;
    });
    OnCalculateAverageValue(context);
    EXPECT_EQ(ui.Messages().size(), 1u); // the refused 0
    EXPECT_EQ(ProgramDocument().m_pBedrock->DepthToBeAveraged, 20.0f);
    EXPECT_EQ(ProgramDocument().m_iMode2D, AverageValueMap);
    // The map must exist with this shape before its cell is read.
    ASSERT_TRUE(model.averageMap.Fits(1, 1));
    // Harmonic mean over 20: 20 / (10/100 + 10/300).
    EXPECT_NEAR(model.averageMap(0, 0), 150.0f, 1e-3f);

    // Set back first, so that a cancelled command which still changed the mode would be noticed.
    ProgramDocument().m_iMode2D = PlanSlice;
    OnCalculateAverageValue(context); // cancelled
    EXPECT_EQ(ProgramDocument().m_pBedrock->DepthToBeAveraged, 20.0f);
    EXPECT_EQ(ProgramDocument().m_iMode2D, PlanSlice);
}

TEST_F(ModelEditing, BedrockPickRaisesTheMaximumFirstEvenWhenCancelled)
{
    Build(2, 2, 3);
    CBedrockParameters& bedrock = *ProgramDocument().m_pBedrock;
    bedrock.fBedrockVelocity = 500.0f;
    // Less than the velocity of 500. The command lifts it before the dialog opens, so the dialog
    // already shows 500 and cancelling does not undo it.
    bedrock.fBedrockVelocityMax = 300.0f;
    ui.AnswerDialogNext([](CDialogRecord& record) {
        EXPECT_EQ(dynamic_cast<CDlgEquiVelocityDepth&>(record).edits.maximum, 500.0f);
        return IDCANCEL;
    });
    ProgramDocument().m_iMode2D = PlanSlice;
    OnGetLayerBoundary(context);
    EXPECT_EQ(bedrock.fBedrockVelocityMax, 500.0f);
    EXPECT_EQ(ProgramDocument().m_iMode2D, PlanSlice);
    // A cancelled pick leaves the scene alone.
    EXPECT_EQ(scene.clears, 0);
}

TEST_F(ModelEditing, BedrockPickStoresItsSettingsAndShowsTheBoundary)
{
    // The second round also puts one log into the model. The borehole file and the scene mode
    // switch are expected in that round alone.
    for (const bool threeD : {false, true}) {
        SCOPED_TRACE(threeD ? "3D" : "2D");
        CGridModel& model = Build(1, 1, 3);
        model.surfaceMap.Allocate(1, 1, 100.0f);
        // The centres lie 5, 15 and 25 below the surface at 100, so a pick of 300 falls between
        // the second and the third.
        model.Value(0, 0, 0) = 100.0f, model.Value(0, 0, 1) = 200.0f, model.Value(0, 0, 2) = 400.0f;
        model.soilNames = {"clay", "rock", "sand"};
        // The dialog must open with this soil selected, index 1 of the three names.
        model.sBedrockSoilName = "rock";
        model.bShowElevationForBedrock = 0;
        model.logs.clear();
        if (threeD)
            model.logs.push_back(std::make_unique<CLog>());
        ProgramView().Display().m_b3D = threeD ? 1 : 0;
        // The first round would otherwise leave its mode switches and clears in the counts of the
        // second.
        sceneModes.clear();
        scene.clears = 0;
        ui.AnswerDialogNext([](CDialogRecord& record) {
            auto& dialog = dynamic_cast<CDlgEquiVelocityDepth&>(record);
            EXPECT_EQ(dialog.edits.valuePrompt, "Data value to pick =");
            EXPECT_EQ(dialog.edits.depthPrompt, "Minimum depth to pick =");
            EXPECT_EQ(dialog.edits.soilNameIndex, 1);
            EXPECT_EQ(dialog.soilNamesAvailable, 1);
            EXPECT_EQ(dialog.edits.useOptionalData, 0);
            dialog.edits.value = 300.0f;
            // Without a slope the value looked for is 300 at each depth.
            dialog.edits.coefficient = 0.0f;
            dialog.edits.maximum = 250.0f; // below the value: raised to it
            dialog.edits.minimumDepth = 2.0f;
            dialog.edits.showElevation = 1;
            // Chooses "sand", which has to reach both the model and the profile.
            dialog.edits.soilNameIndex = 2;
            return IDOK;
        });
        OnGetLayerBoundary(context);
        const CBedrockParameters& bedrock = *ProgramDocument().m_pBedrock;
        EXPECT_EQ(bedrock.fBedrockVelocity, 300.0f);
        EXPECT_EQ(bedrock.fBedrockVelocityMax, 300.0f);
        EXPECT_EQ(bedrock.fMinimumDepth, 2.0f);
        // Read back from storage, so this tells values that were saved from values merely held by
        // the document.
        const CBedrockParameters stored = LoadBedrockParameters();
        EXPECT_EQ(stored.fBedrockVelocity, 300.0f);
        EXPECT_EQ(stored.fBedrockVelocitySlope, 0.0f);
        EXPECT_EQ(stored.fBedrockVelocityMax, 300.0f);
        EXPECT_EQ(stored.fMinimumDepth, 2.0f);
        EXPECT_EQ(model.sBedrockSoilName, "sand");
        EXPECT_EQ(GetProfileString("General", "sBedrockSoilName", ""), "sand");
        EXPECT_EQ(GetProfileInt("General", "bShowElevationForBedrock", 0), 1);
        EXPECT_EQ(model.bShowElevationForBedrock, 1);
        EXPECT_EQ(ProgramDocument().m_iMode2D, LayerBoundaryMap);
        ASSERT_TRUE(model.boundaryMap.Fits(1, 1));
        // 300 lies midway between the centres at 15 and 25 below the surface.
        EXPECT_NEAR(model.boundaryMap(0, 0), 20.0f, 1e-3f);
        EXPECT_TRUE(fs::exists(folder / "GetEquiVelocityDepth.txt"));
        EXPECT_EQ(fs::exists(folder / "bedrock_velocity_at_boreholes.txt"), threeD);
        EXPECT_EQ(sceneModes, threeD ? std::vector<int>{4} : std::vector<int>{});
        EXPECT_EQ(scene.clears, 1);
        EXPECT_EQ(ProgramView().Display().m_bRedraw3D, 1);
        fs::remove(folder / "bedrock_velocity_at_boreholes.txt");
    }
}

TEST_F(ModelEditing, BedrockPickTakesTheOptionalPointsOnlyWhenAsked)
{
    CGridModel& model = Build(1, 1, 3);
    model.surfaceMap.Allocate(1, 1, 100.0f);
    model.Value(0, 0, 0) = 100.0f, model.Value(0, 0, 1) = 200.0f, model.Value(0, 0, 2) = 400.0f;
    // A line without three numbers leaves a slot but no point.
    std::ofstream(folder / "optional.txt") << "5 5 150\nnot a point\n";
    const std::string optional = (folder / "optional.txt").string();
    // The import button pressed inside the dialog asks for a file, so this answer must be waiting
    // before the command starts.
    ui.AnswerFileNext(optional);
    ui.AnswerDialogNext([](CDialogRecord& record) {
        auto& dialog = dynamic_cast<CDlgEquiVelocityDepth&>(record);
        // Imports while the dialog is open; the points are there when it closes with OK.
        dialog.OnCommand(CDlgEquiVelocityDepth::IDC_IMPORT_OPTIONAL_DATA);
        dialog.edits.value = 300.0f;
        dialog.edits.maximum = 1000.0f;
        dialog.edits.minimumDepth = 0.0f;
        // Importing is not enough: this flag makes the pick use the points.
        dialog.edits.useOptionalData = 1;
        return IDOK;
    });
    OnGetLayerBoundary(context);
    ASSERT_TRUE(ProgramDocument().m_pBedrockExtra);
    // The unreadable second line of the file must not be counted.
    ASSERT_EQ(ProgramDocument().m_pBedrockExtra->PointCount(), 1);
    // 150 from the point: midway between the centres at 5 and 15.
    EXPECT_NEAR(model.boundaryMap(0, 0), 10.0f, 1e-3f);

    ui.AnswerDialogNext([](CDialogRecord& record) {
        auto& dialog = dynamic_cast<CDlgEquiVelocityDepth&>(record);
        // The choice does not carry over from the pick before, so this pick goes by the entered
        // value of 300 and finds 20 again.
        EXPECT_EQ(dialog.edits.useOptionalData, 0);
        dialog.edits.value = 300.0f;
        return IDOK;
    });
    OnGetLayerBoundary(context);
    EXPECT_NEAR(model.boundaryMap(0, 0), 20.0f, 1e-3f);
}

// Takes nine lines with mixed separators and line ends and expects four results. A point gets the
// value of the cell it lies in: for 15, 5, 85 that is i = 1 and, 15 below the top, k = 1, so 100 +
// 1 + 1 = 102.
TEST_F(ModelEditing, ExtractWritesOneLinePerPointInsideTheModel)
{
    // 2 x 1 x 2 cells of 10 x 10 x 10, top at 100; cell (i, 0, k) holds 100 i + k + 1.
    CGridModel& model = Build(2, 1, 2);
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 2; ++k)
            model.Value(i, 0, k) = float(100 * i + k + 1);
    const fs::path input = folder / "points.txt";
    // Binary mode keeps the line ends as written, one with a carriage return, most without, and
    // none after the last line.
    std::ofstream(input, std::ios::binary) << "5 5 95\r\n"
                                           << "15\t5 85 site\n"
                                           << "15,5,95,a,b\n"
                                           << "50 5 95\n"  // beside the grid
                                           << "5 5 120\n"  // above its top
                                           << "abc 5 95\n" // not a number
                                           << "5 5\n"      // two fields
                                           << std::string(1030, '1') << " 5 95\n"
                                           << "5 5 85";
    ui.AnswerFileNext(input.string());
    OnExtractDataAtFile(context);
    // The points are read from the file picked: an open dialog, titled by the command.
    ASSERT_FALSE(ui.Records().empty());
    EXPECT_EQ(ui.Records()[0].kind, CScriptedUserInteraction::Record::Kind::FileOpen);
    EXPECT_EQ(ui.Records()[0].request.title, "Extract data at imported file");
    // The value follows the coordinates, then the first extra field if there is one: "a" is kept
    // and "b" dropped. Each line ends in a carriage return and line feed, whatever the input had.
    EXPECT_EQ(ReadBytes(folder / "points_data.txt"), "5.000000 5.000000 95.000000 1.000000\r\n"
                                                     "15.000000 5.000000 85.000000 102.000000 site\r\n"
                                                     "15.000000 5.000000 95.000000 101.000000 a\r\n"
                                                     "5.000000 5.000000 85.000000 2.000000\r\n");
    ASSERT_EQ(ui.Messages().size(), 1u);
    // The output stands beside the input, with _data added to its name, and the count covers
    // written lines only.
    EXPECT_EQ(ui.Messages()[0], "4 data were saved in " + (folder / "points_data.txt").string());
}

TEST_F(ModelEditing, ExtractEndsSilentlyWithoutAChoiceAndSaysWhyAnInputCannotBeRead)
{
    Build(1, 1, 1);
    // No file answer is queued, which counts as cancelling, and that calls for no message.
    OnExtractDataAtFile(context); // cancelled
    EXPECT_TRUE(ui.Messages().empty());
    ui.AnswerFileNext((folder / "absent.txt").string());
    OnExtractDataAtFile(context);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"The file \"" + (folder / "absent.txt").string() +
                                                      "\" cannot be read: No such file or directory."});
    // An input that cannot be read leaves no empty output behind.
    EXPECT_FALSE(fs::exists(folder / "absent_data.txt"));
}

TEST_F(ModelEditing, ExtractSaysWhyItsOutputCannotBeWritten)
{
    Build(1, 1, 1);
    const fs::path input = folder / "points.txt";
    // At z 5 this point lies below the grid, which spans 90 to 100, so the failure is reported
    // even though no point would yield a line.
    std::ofstream(input, std::ios::binary) << "5 5 5\n";
    // A folder where the output would go: nothing can be saved there.
    fs::create_directory(folder / "points_data.txt");
    ui.AnswerFileNext(input.string());
    OnExtractDataAtFile(context);
    ASSERT_EQ(ui.Messages().size(), 1u);
    // Compares just the beginning, because the reason after the colon comes from the system.
    EXPECT_EQ(ui.Messages()[0].rfind("Unable to save " + (folder / "points_data.txt").string() + ": ", 0), 0u)
        << ui.Messages()[0];
    // The folder in the way must not be replaced.
    EXPECT_TRUE(fs::is_directory(folder / "points_data.txt"));
}

TEST_F(ModelEditing, UpdateRulesFollowTheGrid)
{
    struct Case {
        int nx, ny, nz;
        // The first flag stands for a plan with columns, the second for a grid that has levels as
        // well; 2 x 1 x 0 has the one without the other.
        bool grid, cells;
    };
    for (const Case c :
         {Case{0, 0, 0, false, false}, Case{2, 1, 0, true, false}, Case{2, 1, 1, true, true}}) {
        Build(c.nx, c.ny, c.nz);
        // Goes through the whole command table, so an entry not named below is held to the
        // strictest rule, that cells exist. The Avs command is enabled even without a grid, while
        // the filters and the boundary pick need columns only.
        for (const CommandEntry& entry : ModelEditingCommands()) {
            const bool expected = entry.id == ID_MODIFY_TO_AVS ? true
                                  : entry.id == ID_MEDIAN_FILTER || entry.id == ID_MOVING_AVERAGE ||
                                          entry.id == ID_GET_LAYER_BOUNDARY
                                      ? c.grid
                                      : c.cells;
            EXPECT_EQ(StateOf(entry, context).enabled, expected) << entry.id << " " << c.nx << c.ny << c.nz;
        }
    }
}

} // namespace
