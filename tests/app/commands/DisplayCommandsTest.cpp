/*
 * Runs the display commands by id and checks what they change in the document, the map drawing,
 * the scene and the stored profile, as well as when they are enabled or ticked. A test prepares a
 * grid or a switch, calls Run() and compares the new state; State() gives the enabled and ticked
 * flags. FillCache() before a command and Redrawn() after it tell whether the command asked for a
 * redraw, while repaints counts repaints. Dialog answers are queued before Run(), as the command
 * takes them while running. The contour tests also call the level functions directly, without a
 * command.
 */
#include "app/commands/DisplayCommands.h"

#include "app/drawing/MapDrawer.h"

#include "app/commands/ViewCommandFixture.h"
#include "app/dialogs/DlgContour.h"
#include "app/dialogs/DlgFloatInput.h"
#include "app/dialogs/DlgScale.h"
#include "foundation/contracts/ColorScale.h"
#include "foundation/helpers/Settings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using DisplayCommands = ViewCommandTest;

struct Rgb {
    int r, g, b;
};
// The ramp's 37 control colours as the product defines them.
const Rgb kRamp[37] = {
    {255, 0, 255}, {255, 0, 200}, {255, 0, 150}, {255, 0, 100}, {255, 0, 50},  {255, 0, 0},   {255, 35, 0},
    {255, 70, 0},  {255, 105, 0}, {255, 135, 0}, {255, 165, 0}, {255, 195, 0}, {255, 225, 0}, {255, 255, 0},
    {240, 255, 0}, {220, 255, 0}, {200, 255, 0}, {180, 255, 0}, {160, 255, 0}, {140, 255, 0}, {120, 255, 0},
    {100, 255, 0}, {75, 255, 0},  {50, 255, 0},  {25, 255, 0},  {0, 255, 0},   {0, 225, 25},  {0, 200, 50},
    {0, 170, 75},  {0, 150, 100}, {0, 125, 125}, {0, 100, 150}, {0, 75, 175},  {0, 50, 200},  {0, 25, 225},
    {0, 0, 255},   {0, 0, 255},
};

// Names the level in a failure, because callers check many levels in a loop. The level must lie
// inside the scale; nothing here checks it.
void ExpectColour(const CColorScale& scale, int level, const Rgb& rgb)
{
    const size_t i = static_cast<size_t>(level);
    EXPECT_EQ(scale.red[i], rgb.r) << "level " << level;
    EXPECT_EQ(scale.green[i], rgb.g) << "level " << level;
    EXPECT_EQ(scale.blue[i], rgb.b) << "level " << level;
}

// Needs QUELLION_HOME to be set, since a path cannot be built from a null pointer. Tests that save
// a model pass an empty text and let WriteModelFile fill the file.
std::string WriteFile(const std::string& name, const std::string& text)
{
    const std::filesystem::path path = std::filesystem::path(std::getenv("QUELLION_HOME")) / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

TEST_F(DisplayCommands, TwoDModesSetOnlyTheModeAndVelocityModelTakesTheZIndex)
{
    SetGrid(4, 30, 6);
    model().Allocate(4, 30, 6);
    model().modelNX = 4, model().modelNY = 30, model().modelNZ = 6;
    model().slicePlan = 2;
    // Index 25 is valid along Y with its 30 cells but far beyond the 6 levels along Z. Carried
    // over into the plan view it would read outside the cells, so the command must switch to
    // slicePlan, which is 2.
    model().sliceXZ = 25;
    Run(ID_PLANE_Y); // the Y plane: slice 25, beyond NZ
    ASSERT_EQ(view.Display().m_nSlice, 25);
    view.Display().m_b3D = 1;
    FillCache();
    repaints = 0;
    Run(ID_VELOCITY_MODEL);
    EXPECT_EQ(doc.m_iMode2D, 0);
    EXPECT_EQ(view.Display().m_nSlice, 2);
    // What the map reads of mode 0 now lies inside the cells (the sanitizer run checks).
    int missing = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 30; ++j)
            missing +=
                model().GetCellValue(PlanSlice, view.Display().m_nSlice, i, j) == kMissingValue ? 1 : 0;
    // No value was written after Allocate, so the 4 x 30 cells of the slice are all expected to be
    // missing.
    EXPECT_EQ(missing, 120);

    const std::pair<int, int> modes[] = {
        {ID_TOPOGRAPHY, -1}, {ID_EQUI_DEPTH, 3}, {ID_BEDROCK, -3}, {ID_AVS, -4}};
    for (auto [id, mode] : modes) {
        // Slice 4 lies within the 6 levels, so even the equi-depth map, which limits the slice,
        // has no cause to change it.
        view.Display().m_nSlice = 4;
        Run(id);
        EXPECT_EQ(doc.m_iMode2D, mode);
        EXPECT_EQ(view.Display().m_nSlice, 4);
    }
    EXPECT_EQ(view.Display().m_b3D, 1);
    // The image cached before the first command is still there: changing the 2D mode leaves both
    // the 3D switch and the 3D pictures alone.
    EXPECT_NE(scene.CachedImage(4, 4), nullptr);
    // One repaint for the velocity model and one for each of the four modes.
    EXPECT_EQ(repaints, 5);
    // Takes the cells away again, so that the next test does not start with this model.
    model().Allocate(0, 0, 0);
}

// An X plane's index beyond NZ: the equi-depth map takes the lowest level there is, not one below
// the model.
TEST_F(DisplayCommands, EquiDepthMapBringsTheSliceIntoItsLevels)
{
    SetGrid(100, 75, 50);
    model().Allocate(100, 75, 50);
    model().modelNX = 100, model().modelNY = 75, model().modelNZ = 50;
    // Slice 58 exists among the 100 columns in X but not among the 50 levels, so it is limited to
    // 50 - 1 = 49.
    model().sliceYZ = 58;
    Run(ID_PLANE_X);
    ASSERT_EQ(view.Display().m_nSlice, 58);
    Run(ID_EQUI_DEPTH);
    EXPECT_EQ(doc.m_iMode2D, BelowSurfaceSlice);
    EXPECT_EQ(view.Display().m_nSlice, 49);
    // Inside the levels the slice stays.
    view.Display().m_nSlice = 7;
    Run(ID_EQUI_DEPTH);
    EXPECT_EQ(view.Display().m_nSlice, 7);
    // Below the first level the slice is brought up to 0.
    view.Display().m_nSlice = -3;
    Run(ID_EQUI_DEPTH);
    EXPECT_EQ(view.Display().m_nSlice, 0);
    model().Allocate(0, 0, 0);
}

TEST_F(DisplayCommands, TwoDModeRulesStayEnabledWhileTickedExceptTheMaps)
{
    // The five states stand in the order of the ids used below, and a CommandState holds enabled
    // first, ticked second.
    struct Case {
        int nx, ny, nz, mode;
        bool boundary, average;
        CommandState velocity, topography, equiDepth, bedrock, avs;
    };
    // Velocity model and equi-depth need levels in Z, topography needs only a grid, bedrock the
    // boundary map and AVS the average map. Mode 2 still ticks the velocity model. The two maps
    // are disabled while ticked, but topography, as in the 3x4x0 case, stays enabled. With an
    // empty grid in mode 0 the velocity model is ticked although disabled.
    const Case cases[] = {
        {3,
         4,
         5,
         0,
         false,
         false,
         {true, true},
         {true, false},
         {true, false},
         {false, false},
         {false, false}},
        {3, 4, 5, 2, true, true, {true, true}, {true, false}, {true, false}, {true, false}, {true, false}},
        {3,
         4,
         5,
         3,
         false,
         false,
         {true, false},
         {true, false},
         {true, true},
         {false, false},
         {false, false}},
        {3,
         4,
         0,
         -1,
         false,
         false,
         {false, false},
         {true, true},
         {false, false},
         {false, false},
         {false, false}},
        {3, 4, 5, -3, true, true, {true, false}, {true, false}, {true, false}, {false, true}, {true, false}},
        {3, 4, 5, -4, true, true, {true, false}, {true, false}, {true, false}, {true, false}, {false, true}},
        {0,
         0,
         0,
         0,
         false,
         false,
         {false, true},
         {false, false},
         {false, false},
         {false, false},
         {false, false}},
    };
    for (const Case& c : cases) {
        SetGrid(c.nx, c.ny, c.nz);
        doc.m_iMode2D = c.mode;
        // The model is shared by the cases, so maps from the case before have to go first.
        model().boundaryMap = {};
        model().averageMap = {};
        if (c.boundary)
            model().boundaryMap.Allocate(c.nx, c.ny);
        if (c.average)
            model().averageMap.Allocate(c.nx, c.ny);
        SCOPED_TRACE(testing::Message() << c.nx << "x" << c.ny << "x" << c.nz << " mode " << c.mode);
        const int ids[] = {ID_VELOCITY_MODEL, ID_TOPOGRAPHY, ID_EQUI_DEPTH, ID_BEDROCK, ID_AVS};
        const CommandState want[] = {c.velocity, c.topography, c.equiDepth, c.bedrock, c.avs};
        for (int m = 0; m < 5; ++m) {
            EXPECT_EQ(State(ids[m]).enabled, want[m].enabled) << ids[m];
            EXPECT_EQ(State(ids[m]).checked, want[m].checked) << ids[m];
        }
    }
}

// The sign holds the state: 1 is on, -1 is off, and a run negates the value. That is why 0 can
// never be switched on this way: its negation is 0 again, and it shows as not ticked.
TEST_F(DisplayCommands, SignedSwitchesFlipTheirSignAndAStoredZeroStaysZero)
{
    CMapDrawing& map = *doc.m_pMapDrawing;
    for (int id : {ID_SHOW_SOURCE_AND_RECEIVER, ID_SHOW_GEOMETRY}) {
        // A reference to the field itself, so the checks below see what the command writes.
        int32_t& value = id == ID_SHOW_SOURCE_AND_RECEIVER ? map.ShowSourceAndReceiver : map.ShowGeometry;
        value = 1;
        Run(id);
        EXPECT_EQ(value, -1);
        EXPECT_FALSE(State(id).checked);
        Run(id);
        EXPECT_EQ(value, 1);
        EXPECT_TRUE(State(id).checked);
        value = 0;
        Run(id);
        EXPECT_EQ(value, 0) << id;
        EXPECT_FALSE(State(id).checked);
    }
    EXPECT_FALSE(Redrawn());

    // Each of the three switches depends on its own list in the travel time data: receivers, picks
    // and points. A single element is enough to enable it.
    EXPECT_FALSE(State(ID_SHOW_SOURCE_AND_RECEIVER).enabled);
    g_traveltimeData.receivers.resize(1);
    EXPECT_TRUE(State(ID_SHOW_SOURCE_AND_RECEIVER).enabled);
    EXPECT_FALSE(State(ID_SHOW_GEOMETRY).enabled);
    g_traveltimeData.picks.resize(1);
    EXPECT_TRUE(State(ID_SHOW_GEOMETRY).enabled);
    EXPECT_FALSE(State(ID_SHOW_POSITION).enabled);
    g_traveltimeData.points.resize(1);
    EXPECT_TRUE(State(ID_SHOW_POSITION).enabled);
}

TEST_F(DisplayCommands, OneZeroSwitchesSaveAsTabledAndRedrawOnlyTheGridAndOutlines)
{
    // The value is a pointer to member, which lets one loop reach eight different fields. The
    // savedAtOnce flag says whether the profile changes with the switch, and redraw whether the
    // command asks for a redraw.
    struct Case {
        int id;
        int32_t CMapDrawing::*value;
        const char* profile;
        bool savedAtOnce;
        bool redraw;
    };
    const Case cases[] = {
        {ID_SHOW_POSITION, &CMapDrawing::bShowPosition, "bShowPosition", true, false},
        {ID_SHOW_GRID, &CMapDrawing::bShowGrid, "bShowGrid", true, true},
        {ID_SHOW_TEXT, &CMapDrawing::bShowText, "bShowText", false, false},
        {ID_SHOW_LINE, &CMapDrawing::ShowLine, "ShowLine", false, false},
        {ID_SHOW_SCALE, &CMapDrawing::bShowScale, "bShowScale", true, false},
        {ID_SHOW_BOREHOLE, &CMapDrawing::ShowBorehole, "ShowBorehole", true, false},
        {ID_SHOW_SITE_NAME, &CMapDrawing::ShowStationName, "ShowStationName", true, false},
        {ID_CELL_OUTLINES, &CMapDrawing::bShowCell, "bShowCell", true, true},
    };
    CMapDrawing& map = *doc.m_pMapDrawing;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        // A value that no switch writes: 7 still there after the run means not saved, 1 means
        // saved at once.
        WriteProfileInt("General", c.profile, 7);
        // Any value but 1 switches on.
        map.*c.value = 5;
        FillCache();
        Run(c.id);
        // From 5 the switch goes to 1, not to 0: only an exact 1 counts as on. The second run
        // starts from 1 and therefore ends at 0.
        EXPECT_EQ(map.*c.value, 1);
        EXPECT_EQ(GetProfileInt("General", c.profile, -1), c.savedAtOnce ? 1 : 7);
        EXPECT_EQ(Redrawn(), c.redraw);
        EXPECT_TRUE(State(c.id).checked);
        Run(c.id);
        EXPECT_EQ(map.*c.value, 0);
        EXPECT_FALSE(State(c.id).checked);
    }
    EXPECT_FALSE(State(ID_SHOW_BOREHOLE).enabled);
    EXPECT_FALSE(State(ID_SHOW_SITE_NAME).enabled);
    // Two by two cells without levels are enough: boreholes and site names need a grid, not a
    // model in depth.
    SetGrid(2, 2, 0);
    EXPECT_TRUE(State(ID_SHOW_BOREHOLE).enabled);
    EXPECT_TRUE(State(ID_SHOW_SITE_NAME).enabled);
}

TEST_F(DisplayCommands, ColourModesAreSavedAtOnceAndTheCurrentOneIsDisabled)
{
    // The ids are used as ID_FLAT_CELLS plus the mode, so the three commands must keep consecutive
    // ids in the order of the mode values.
    for (int mode : {2, 0, 1}) {
        FillCache();
        Run(ID_FLAT_CELLS + mode);
        EXPECT_EQ(doc.m_pMapDrawing->iMapColorMode, mode);
        EXPECT_EQ(GetProfileInt("General", "iMapColorMode", -1), mode);
        EXPECT_TRUE(Redrawn());
        for (int other = 0; other < 3; ++other) {
            // The three act as a radio group: the current mode is ticked and cannot be chosen
            // again.
            EXPECT_EQ(State(ID_FLAT_CELLS + other).enabled, other != mode);
            EXPECT_EQ(State(ID_FLAT_CELLS + other).checked, other == mode);
        }
    }
}

TEST_F(DisplayCommands, ReliabilityAndUnitsFollowTheModel)
{
    EXPECT_FALSE(State(ID_SHOW_RELIABILITY).enabled);
    model().hasReliability = 1;
    // Set to 0 explicitly, because the command toggles and the next check expects 1.
    model().reliabilityInUse = 0;
    EXPECT_TRUE(State(ID_SHOW_RELIABILITY).enabled);
    Run(ID_SHOW_RELIABILITY);
    EXPECT_EQ(model().reliabilityInUse, 1);
    EXPECT_TRUE(State(ID_SHOW_RELIABILITY).checked);
    model().hasReliability = 0;

    // Metres are the starting unit. As with the colour modes, the unit in use is ticked and
    // disabled.
    EXPECT_TRUE(State(ID_METRES).checked);
    EXPECT_FALSE(State(ID_METRES).enabled);
    EXPECT_TRUE(State(ID_FEET).enabled);
    Run(ID_FEET);
    // Number and label have to change together: iUnit 1 goes with "ft", and going back to metres
    // restores "m".
    EXPECT_EQ(model().iUnit, 1);
    EXPECT_EQ(model().lengthUnit, "ft");
    EXPECT_TRUE(State(ID_FEET).checked);
    EXPECT_FALSE(State(ID_FEET).enabled);
    EXPECT_TRUE(State(ID_METRES).enabled);
    Run(ID_METRES);
    EXPECT_EQ(model().lengthUnit, "m");
    // The 3D pictures carry the axis units: each switch renders them anew.
    for (int id : {ID_FEET, ID_METRES}) {
        FillCache();
        Run(id);
        EXPECT_TRUE(Redrawn()) << id;
    }

    EXPECT_FALSE(State(ID_MODEL_ORIGIN).enabled);
    SetGrid(1, 1, 0);
    EXPECT_TRUE(State(ID_MODEL_ORIGIN).enabled);
}

TEST_F(DisplayCommands, ThreeDOptionsAreSavedAndRedrawn)
{
    // The options are available only in the 3D view, so both states of m_b3D are checked before
    // the command runs.
    for (auto [id, option, name] :
         {std::tuple{ID_SHOW_AXIS_NUMBER, &CScene3D::bShowAxisNumber, "3D_bShowAxisNumber"},
          std::tuple{ID_TRANSPARENT_NUMBER, &CScene3D::bTransparentNumber, "3D_bTransparentNumber"}}) {
        // Start from off, so that a single run must give 1 in the scene as well as in the profile.
        scene.*option = 0;
        view.Display().m_b3D = 0;
        EXPECT_FALSE(State(id).enabled);
        view.Display().m_b3D = 1;
        EXPECT_TRUE(State(id).enabled);
        FillCache();
        Run(id);
        EXPECT_EQ(scene.*option, 1);
        EXPECT_EQ(GetProfileInt("General", name, -1), 1);
        EXPECT_TRUE(State(id).checked);
        EXPECT_TRUE(Redrawn());
    }
}

TEST_F(DisplayCommands, ScaleDialogSetsScaleRatioAndTheScenesExaggeration)
{
    doc.m_pMapDrawing->Scale = 2000.0f;
    doc.m_pMapDrawing->VHRatio = 1.0f;
    // The expectations inside the handler check what the dialog proposes, the current scale and
    // ratio; the assignments then play the user's input.
    ui.AnswerDialogNext([](CDialogRecord& r) {
        auto& d = static_cast<CDlgScale&>(r);
        EXPECT_FLOAT_EQ(d.edits.scale, 2000.0f);
        EXPECT_FLOAT_EQ(d.edits.ratio, 1.0f);
        d.edits.scale = 500.0f;
        d.edits.ratio = 2.5f;
        return IDOK;
    });
    Run(ID_SCALE);
    EXPECT_FLOAT_EQ(doc.m_pMapDrawing->Scale, 500.0f);
    EXPECT_FLOAT_EQ(doc.m_pMapDrawing->VHRatio, 2.5f);
    // The ratio is held twice, in the map drawing and in the scene, and both copies must follow
    // the dialog.
    EXPECT_FLOAT_EQ(scene.verticalExaggeration, 2.5f);
    EXPECT_TRUE(Redrawn());

    // Filled again because the accepted dialog has just caused a redraw; without this the
    // cancelled one could not be judged on its own.
    FillCache();
    ui.AnswerDialogNext([](CDialogRecord& r) {
        static_cast<CDlgScale&>(r).edits.scale = 1.0f;
        return IDCANCEL;
    });
    Run(ID_SCALE);
    EXPECT_FLOAT_EQ(doc.m_pMapDrawing->Scale, 500.0f);
    EXPECT_FALSE(Redrawn());
}

TEST_F(DisplayCommands, MaximumDistanceIsSavedMasksAnewAndRedraws)
{
    SetGrid(3, 1, 2);
    model().Allocate(3, 1, 2);
    model().modelNX = 3, model().modelNY = 1, model().modelNZ = 2;
    // With 10 m cells the column centres lie at x = 5, 15 and 25, and the row centre at y = 5.
    model().DX = model().DY = model().DZ = 10.0f;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 2; ++k)
            model().Value(i, 0, k) = 1.0f;
    // One point over column 0: columns 1 and 2 lie 10 and 20 from it.
    g_traveltimeData.points.resize(1);
    g_traveltimeData.points[0].x = 5.0f;
    g_traveltimeData.points[0].y = 5.0f;
    // Large enough to reach every column, so the masking counted below is due to the new distance.
    model().MaximumDistance = 1.0e9f;
    ui.AnswerDialogNext([](CDialogRecord& r) {
        auto& d = static_cast<CDlgFloatInput&>(r);
        EXPECT_EQ(d.edits.prompt, "Enter maximum distance");
        EXPECT_FLOAT_EQ(d.edits.value, 1.0e9f);
        d.edits.value = 15.0f;
        return IDOK;
    });
    Run(ID_MAXIMUM_DISTANCE);
    EXPECT_FLOAT_EQ(model().MaximumDistance, 15.0f);
    float stored = 0.0f;
    GetProfileFloat("MaximumDistance", stored);
    EXPECT_FLOAT_EQ(stored, 15.0f);
    // At a limit of 15 the distances 0 and 10 stay and 20 is masked: one column of two cells.
    EXPECT_EQ(model().maskedCellCount, 2);
    EXPECT_TRUE(Redrawn());
    EXPECT_EQ(repaints, 1);
    model().Allocate(0, 0, 0);
}

// The count is the whole number of intervals in the span plus 2, for the first level and the
// closing top level. From 100 to 1000 by 100 that is 9 + 2 = 11; from 0 to 10 by 3 it is 3 + 2 =
// 5, with levels 0, 3, 6, 9 and the top. For 0.04 to 0.76 by 0.04 the 18 intervals must be found
// even if the float quotient falls just short.
TEST_F(DisplayCommands, SetupContourCountsLevelsOnTheTrueSpan)
{
    struct Case {
        float minimum, maximum, interval;
        int count;
    };
    const Case cases[] = {
        {100, 1000, 100, 11}, {0, 2.5f, 0.5f, 7}, {0.04f, 0.76f, 0.04f, 20}, {0, 10, 3, 5}, {0, 1, 2, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(ContourLevelCount(c.minimum, c.maximum, c.interval), c.count)
            << c.minimum << " " << c.maximum;
    // No count is given for a span of 1e12 intervals, for an interval of 0 or for a minimum above
    // the maximum.
    EXPECT_FALSE(ContourLevelCount(0, 1.0e9f, 1.0e-3f));
    EXPECT_FALSE(ContourLevelCount(0, 1, 0));
    EXPECT_FALSE(ContourLevelCount(5, 1, 1));

    CColorScale scale(36);
    ASSERT_TRUE(SetUpContourLevels(scale, 0, 2.5f, 0.5f, false));
    ASSERT_EQ(scale.n, 7);
    // The last level is 1e8 rather than the next multiple, so that values above the maximum still
    // fall under a level.
    const float levels[] = {0, 0.5f, 1, 1.5f, 2, 2.5f, 1e8f};
    for (int i = 0; i < 7; ++i)
        EXPECT_FLOAT_EQ(scale.levelValues[static_cast<size_t>(i)], levels[i]);
}

TEST_F(DisplayCommands, SetupContourFillsTheModesScaleFromTheRamp)
{
    // Ramp points of 11 levels over 37 colours, int(i x 37 / 11): level 1 gives 3.36, so 3, and
    // level 10 gives 33.6, so 33.
    const int indices[] = {0, 3, 6, 10, 13, 16, 20, 23, 26, 30, 33};
    for (bool invert : {false, true}) {
        doc.m_iMode2D = 1;
        CColorScale& scale = doc.m_pMapDrawing->colorScale;
        // Both passes work on the document's own scale, so the second needs the defaults back in
        // order to be offered 1 to 35 again.
        scale = CColorScale::Default();
        scale.levelsFixed = scale.levelsLoaded = 0;
        // The profile starts with the opposite of what the dialog will return, which shows both
        // that the stored value is proposed and that the new one is saved.
        WriteProfileInt("General", "bInvertScale", invert ? 0 : 1);
        ui.AnswerDialogNext([invert](CDialogRecord& r) {
            auto& d = static_cast<CDlgContour&>(r);
            EXPECT_FLOAT_EQ(d.edits.minimum, 1.0f);
            EXPECT_FLOAT_EQ(d.edits.maximum, 35.0f);
            EXPECT_EQ(d.edits.unitMinimum, "m");
            EXPECT_EQ(d.edits.invertScale, invert ? 0 : 1);
            d.edits.minimum = 100;
            d.edits.maximum = 1000;
            d.edits.interval = 100;
            d.edits.invertScale = invert ? 1 : 0;
            return IDOK;
        });
        FillCache();
        Run(ID_SETUP_CONTOUR);
        ASSERT_EQ(scale.n, 11);
        for (int i = 0; i < 11; ++i) {
            EXPECT_FLOAT_EQ(scale.levelValues[static_cast<size_t>(i)], i == 10 ? 1e8f : 100.0f * (i + 1));
            // Inverting mirrors the ramp index about its ends, 36 - index: level 1 takes colour 3
            // normally and colour 33 when inverted.
            ExpectColour(scale, i, kRamp[invert ? 36 - indices[i] : indices[i]]);
        }
        EXPECT_EQ(scale.levelsFixed, 1);
        EXPECT_EQ(scale.levelsLoaded, 1);
        EXPECT_FLOAT_EQ(scale.step, 100.0f);
        EXPECT_EQ(GetProfileInt("General", "bInvertScale", -1), invert ? 1 : 0);
        EXPECT_TRUE(Redrawn());
    }
}

TEST_F(DisplayCommands, AModelFileWithoutStoredLevelsGetsAScaleOverItsOwnValues)
{
    // A 40..760 m/s model saved without colour levels, opened after a file whose levels 1..35
    // stayed fixed: the first paint spreads the scale over 40..760 and Setup contour proposes it.
    SetGrid(4, 3, 2);
    model().Allocate(4, 3, 2);
    model().modelNX = 4, model().modelNY = 3, model().modelNZ = 2;
    model().DX = model().DY = model().DZ = 1.0f;
    model().xmax = 4, model().ymax = 3, model().zmax = 0, model().zmin = -2;
    // Dividing by 23, not 24, makes the first cell exactly 40 and the last exactly 760, the two
    // ends expected from the dialog.
    for (int n = 0; n < 24; ++n)
        model().Values()[n] = 40.0f + 720.0f * static_cast<float>(n) / 23.0f;
    CColorScale& scale = doc.m_pMapDrawing->colorScale;
    // With this flag at 0 the file is written without levels; the next test sets it to 1 to have
    // them stored.
    scale.coloursSet = 0;
    const std::string path = WriteFile("nolevels.md3", "");
    ASSERT_TRUE(doc.WriteModelFile(path));
    scale = CColorScale::Default();
    // Puts the scale in the state a file with fixed levels leaves behind. Opening the new file has
    // to release it, or the old range would stay in force.
    scale.levelsFixed = scale.levelsLoaded = 1;
    ASSERT_TRUE(doc.OpenFile(path));

    int columns = 0, rows = 0;
    float columnSize = 0.0f, rowSize = 0.0f;
    model().GetSliceGridSize(doc.m_iMode2D, columns, rows, columnSize, rowSize);
    // Does the scale step of a paint directly, which is when the range is taken from the model's
    // values. It must precede the dialog.
    CMapDrawer(*doc.m_pMapDrawing).GetColorScale(doc.m_iMode2D, columns, rows, model(), -1.0e8f);
    float proposedMinimum = 0.0f, proposedMaximum = 0.0f;
    ui.AnswerDialogNext([&](CDialogRecord& r) {
        auto& d = static_cast<CDlgContour&>(r);
        proposedMinimum = d.edits.minimum;
        proposedMaximum = d.edits.maximum;
        return IDCANCEL;
    });
    Run(ID_SETUP_CONTOUR);
    EXPECT_FLOAT_EQ(proposedMinimum, 40.0f);
    EXPECT_FLOAT_EQ(proposedMaximum, 760.0f);
    EXPECT_EQ(scale.levelsFixed, 0);
}

// Levels that came from a preset or a model file keep no range of their own: the dialog proposes
// them as a setup would give them back, the first level, the one below the top and the step.
TEST_F(DisplayCommands, SetupContourProposesTheLevelsInUse)
{
    SetGrid(4, 3, 2);
    model().Allocate(4, 3, 2);
    model().modelNX = 4, model().modelNY = 3, model().modelNZ = 2;
    model().DX = model().DY = model().DZ = 1.0f;
    model().xmax = 4, model().ymax = 3, model().zmax = 0, model().zmin = -2;
    CColorScale& scale = doc.m_pMapDrawing->colorScale;
    // Opens the dialog only to read its proposal and then cancels, so the scale under test stays
    // as it was. Returns minimum, maximum and interval in that order.
    const auto proposal = [&] {
        std::vector<float> shown;
        std::string unit;
        ui.AnswerDialogNext([&](CDialogRecord& r) {
            const auto& d = static_cast<CDlgContour&>(r).edits;
            shown = {d.minimum, d.maximum, d.interval};
            unit = d.unitMaximum;
            return IDCANCEL;
        });
        Run(ID_SETUP_CONTOUR);
        EXPECT_EQ(unit, "m");
        return shown;
    };

    // The metre preset: 40 to 760 m/s over 27 steps below its top level.
    Run(ID_STANDARD_CONTOUR);
    EXPECT_EQ(proposal(), (std::vector<float>{40.0f, 760.0f, 720.0f / 27.0f}));

    // Levels 10, 20, 40 and a top level, stored in a model file and read in a fresh scale.
    ASSERT_TRUE(scale.Allocate(4));
    // Uneven steps on purpose: the proposal runs from the first level, 10, to the one below the
    // top, 40, and its interval is the mean step, (40 - 10) / 2 = 15.
    scale.levelValues = {10.0f, 20.0f, 40.0f, 1.0e8f};
    scale.coloursSet = 1;
    const std::string path = WriteFile("levels.md3", "");
    ASSERT_TRUE(doc.WriteModelFile(path));
    // Without this the proposal might come from the levels still in memory instead of those read
    // from the file.
    scale = CColorScale::Default();
    ASSERT_TRUE(doc.OpenFile(path));
    ASSERT_EQ(scale.n, 4);
    EXPECT_EQ(proposal(), (std::vector<float>{10.0f, 40.0f, 15.0f}));

    // A scale spread over the model's values proposes that spread.
    scale = CColorScale::Default();
    // The interval expected from this is (500 - 200) / 30 = 10.
    ASSERT_TRUE(scale.SetRange(200.0f, 500.0f, 30));
    EXPECT_EQ(proposal(), (std::vector<float>{200.0f, 500.0f, 10.0f}));
}

TEST_F(DisplayCommands, SetupContourPicksTheScaleOfTheModeAndRefusesWhatItCannotHold)
{
    doc.m_iMode2D = -3;
    // In bedrock mode this flag chooses between two scales: elevation when set, depth otherwise.
    // The test ends by clearing it.
    model().bShowElevationForBedrock = 1;
    CColorScale& elevation = doc.m_pMapDrawing->bedrockElevationScale;
    ui.AnswerDialogNext([](CDialogRecord& r) {
        auto& d = static_cast<CDlgContour&>(r);
        d.edits.minimum = 0;
        d.edits.maximum = 1.0e9f;
        // 1e9 / 1e-3 asks for 1e12 levels. The command has to refuse with one message and leave
        // the scale at its default size.
        d.edits.interval = 1.0e-3f;
        return IDOK;
    });
    Run(ID_SETUP_CONTOUR);
    EXPECT_EQ(elevation.n, CColorScale::kDefaultLevels);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_FALSE(Redrawn());

    ui.AnswerDialogNext([](CDialogRecord& r) {
        auto& d = static_cast<CDlgContour&>(r);
        d.edits.minimum = 0;
        d.edits.maximum = 10;
        d.edits.interval = 5;
        return IDOK;
    });
    Run(ID_SETUP_CONTOUR);
    // Levels 0, 5, 10 and the top. The depth scale keeps its 36 levels, so only the scale on
    // display was changed.
    EXPECT_EQ(elevation.n, 4);
    EXPECT_EQ(doc.m_pMapDrawing->bedrockDepthScale.n, 36);
    model().bShowElevationForBedrock = 0;
}

TEST_F(DisplayCommands, ContourFileSetsTheLevelsPresentAndKeepsTheRampElsewhere)
{
    CColorScale scale(36);
    // The text starts with the level count, followed by lines of level, red, green and blue. The
    // third line has no colour and keeps the one from the ramp.
    ASSERT_TRUE(ReadContourLevels("3\n100 0 0 255\n200 255 0 0\n300\n", scale));
    ASSERT_EQ(scale.n, 3);
    EXPECT_FLOAT_EQ(scale.levelValues[0], 100.0f);
    EXPECT_FLOAT_EQ(scale.levelValues[1], 200.0f);
    EXPECT_FLOAT_EQ(scale.levelValues[2], 300.0f);
    ExpectColour(scale, 0, {0, 0, 255});
    ExpectColour(scale, 1, {255, 0, 0});
    ExpectColour(scale, 2, kRamp[24]); // the third of three levels: ramp point int(2 x 37 / 3)
    EXPECT_EQ(scale.coloursSet, 1);
    EXPECT_EQ(scale.levelsLoaded, 1);

    // A count above the lines present: the scale takes the lines present.
    CColorScale shortFile(36);
    // The count promises 5, but three lines hold a level. The blank line is skipped rather than
    // taken as the end, and CRLF endings are accepted.
    ASSERT_TRUE(ReadContourLevels("5\r\n10 1 2 3\r\n20 4 5 6\r\n\r\n30 7 8 9\r\n", shortFile));
    ASSERT_EQ(shortFile.n, 3);
    EXPECT_FLOAT_EQ(shortFile.levelValues[2], 30.0f);
    ExpectColour(shortFile, 2, {7, 8, 9});

    // Lines beyond the count are not read; text ends the levels.
    CColorScale extra(36);
    ASSERT_TRUE(ReadContourLevels("2\n1\n2\n3\n", extra));
    EXPECT_EQ(extra.n, 2);
    // Reading stops at the word, so the 4 after it is not taken as a third level even though the
    // count would allow it.
    ASSERT_TRUE(ReadContourLevels("4\n1\n2\nend\n4\n", extra));
    EXPECT_EQ(extra.n, 2);
    // No line gave a colour, so the flag stays 0 although the levels were read.
    EXPECT_EQ(extra.coloursSet, 0);

    // Nothing changes: a count below 2, a count without lines, no count, a huge or negative count
    // over one line.
    for (const char* text : {"1\n5 1 1 1\n", "0\n", "-7\n1\n2\n", "3\n", "", "levels\n1\n2\n",
                             "999999999999\n1\n2\n", "2147483647\n1\n"}) {
        // A new scale for each text, so that 36 levels and a clear levelsLoaded prove that this
        // very text changed nothing.
        CColorScale untouched(36);
        EXPECT_FALSE(ReadContourLevels(text, untouched)) << text;
        EXPECT_EQ(untouched.n, 36) << text;
        EXPECT_EQ(untouched.levelsLoaded, 0) << text;
    }
    CColorScale huge(36);
    // The same huge count is accepted here because two lines follow it, and the size comes from
    // the lines. Colour parts are limited to 0 to 255: 300 becomes 255 and -4 becomes 0.
    ASSERT_TRUE(ReadContourLevels("2147483647\n1 300 -4 7\n2\n", huge));
    EXPECT_EQ(huge.n, 2);
    ExpectColour(huge, 0, {255, 0, 7});
}

TEST_F(DisplayCommands, OpenContourFileLoadsTheModesScaleAndRedraws)
{
    const std::string path = WriteFile("levels.txt", "3\n100 0 0 255\n200 255 0 0\n300\n");
    // Mode -1 is topography, so the file must go into topographyScale and leave colorScale at its
    // default size.
    doc.m_iMode2D = -1;
    ui.AnswerFileNext(path);
    Run(ID_OPEN_CONTOUR);
    ASSERT_EQ(ui.Records().size(), 1u);
    const CColorScale& topography = doc.m_pMapDrawing->topographyScale;
    EXPECT_EQ(topography.n, 3);
    EXPECT_FLOAT_EQ(topography.levelValues[1], 200.0f);
    EXPECT_EQ(doc.m_pMapDrawing->colorScale.n, CColorScale::kDefaultLevels);
    EXPECT_TRUE(Redrawn());
    EXPECT_EQ(repaints, 1);

    // A damaged file, one that cannot be read, a cancelled dialog: nothing changes, and the first
    // two say why in one message.
    const std::string one = WriteFile("one.txt", "1\n5 1 1 1\n");
    const std::string words = WriteFile("words.txt", "levels\n100 0 0 255\n");
    const std::string folder = path + ".d";
    std::filesystem::create_directory(folder);
    const std::string damaged = "\" holds no colour levels: it needs a level count of at least 2 and as many "
                                "lines of level, red, green and blue.";
    // The empty optional stands for a cancelled file dialog, the one case that must stay silent.
    const struct {
        std::optional<std::string> chosen;
        std::vector<std::string> messages;
    } cases[] = {
        {one, {"The contour file \"" + one + damaged}},
        {words, {"The contour file \"" + words + damaged}},
        {path + ".absent", {"The file \"" + path + ".absent\" cannot be read: No such file or directory."}},
        {folder, {"\"" + folder + "\" is not a regular file; it was not read."}},
        {std::nullopt, {}},
    };
    for (const auto& c : cases) {
        // Cache and recorded messages are set afresh for each case, so neither a redraw nor a
        // message can come from the case before.
        FillCache();
        ui.Clear();
        ui.AnswerFileNext(c.chosen);
        Run(ID_OPEN_CONTOUR);
        // Three levels with 200 in the middle are what the good file loaded at the start; a failed
        // read must not disturb them.
        EXPECT_EQ(topography.n, 3);
        EXPECT_FLOAT_EQ(topography.levelValues[1], 200.0f);
        EXPECT_EQ(ui.Messages(), c.messages);
        EXPECT_FALSE(Redrawn());
    }
    // Still the single repaint of the successful load.
    EXPECT_EQ(repaints, 1);
}

TEST_F(DisplayCommands, StandardContourLoadsThePresetOfTheUnitAndRedraws)
{
    // Unit 1 is feet, which selects a preset that begins at 130, whereas the metre preset begins
    // at 40.
    model().iUnit = 1;
    Run(ID_STANDARD_CONTOUR);
    EXPECT_EQ(doc.m_pMapDrawing->colorScale.n, 29);
    EXPECT_FLOAT_EQ(doc.m_pMapDrawing->colorScale.levelValues[0], 130.0f);
    EXPECT_TRUE(Redrawn());
}

} // namespace
