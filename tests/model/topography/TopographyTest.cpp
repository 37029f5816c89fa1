/*
 * Checks how a model gets its topography: CreateTopographyOr2DData asks for an area and then for
 * cell sizes, picks receivers from the data sets if there are no points yet, and grids the
 * surface. The soundings come in through g_dataSetTable and the points and receivers end up in
 * g_traveltimeData, so tests that use these globals begin with a CFreshRecords and count on empty
 * records. Dialog answers are queued before the call, in the order in which the dialogs open. Many
 * tests cover the ways out: after a cancel, a refusal or a failed allocation, the model and the
 * record must be as before. The last two tests cover receivers along a 2D section and the moving
 * of the model's origin.
 */
#include "foundation/contracts/DlgModelSize.h"
#include "foundation/contracts/DlgXYOrigin.h"
#include "foundation/helpers/Settings.h"
#include "model/GridModel.h"
#include "model/ModelTestSupport.h"
#include "support/AddressSanitizer.h"
#include "support/ScriptedUserInteraction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <unistd.h>

namespace
{

// Four soundings at (1010, 2010), (1080, 2010), (1010, 2080), (1080, 2080), their tops at 55
// and, when asked, reliable between 2 and 12 below it.
void MakeSites(COrvandelData3D& set, bool reliable)
{
    // The node elevations have one row per sounding and one column per layer, hence 4 x 2 for two
    // layers. The first column holds the tops, and it is the one the receivers get their z from.
    set.dimension = 3;
    set.layerCount = 2;
    set.labelsAllocated = 1;
    set.gridNodeElevation.Assign(4, 2);
    const float xy[4][2] = {{1010, 2010}, {1080, 2010}, {1010, 2080}, {1080, 2080}};
    for (int i = 0; i < 4; ++i) {
        set.lines.emplace_back();
        CSiteLabel& label = set.SiteLabel(i);
        label.m_x = xy[i][0];
        label.m_y = xy[i][1];
        // Without this the labels keep their default depths, and a build from them ends with
        // hasReliability 0.
        if (reliable) {
            label.m_minimumReliableDepth = 2.0;
            label.m_maximumReliableDepth = 12.0;
        }
        set.gridNodeElevation(i, 0) = 55.0f;
        set.gridNodeElevation(i, 1) = 40.0f;
    }
}

// Answers the first dialog with the four edges and OK. The values are captured by copy because the
// script runs later, inside the call under test, when these parameters are gone. The cast to a
// reference throws if another dialog opens in its place, so a wrong order of dialogs cannot pass
// unnoticed.
CScriptedUserInteraction::DialogScript Area(double x0, double y0, double x1, double y1)
{
    return [=](CDialogRecord& record) {
        auto& area = dynamic_cast<CDlgXYOrigin&>(record);
        EXPECT_EQ(area.fullArea, 1);
        area.edits = {x0, y0, x1, y1};
        return IDOK;
    };
}

// Answers the second dialog. If proposedNx is given, it receives the column count the dialog
// opened with, read before the edits are made; the pointed-to variable must live until the call
// under test has returned.
CScriptedUserInteraction::DialogScript CellSizes(float dx, float dy, int* proposedNx = nullptr)
{
    return [=](CDialogRecord& record) {
        auto& size = dynamic_cast<CDlgModelSize&>(record);
        EXPECT_EQ(size.mode, 1);
        EXPECT_EQ(size.showUncertainty, 0);
        if (proposedNx)
            *proposedNx = size.NX;
        size.edits.DX = dx;
        size.edits.DY = dy;
        return IDOK;
    };
}

TEST(CreateTopographyOr2DData, GridsTheSurfaceAndReliableDepthsFromTheSoundings)
{
    CFreshRecords fresh;
    CScriptedUserInteraction ui;
    MakeSites(*g_dataSetTable.DataSet(0), true);
    g_dataSetTable.count = 1;
    // Stored sizes that differ from the 10 typed later, so the test can tell the proposal from the
    // answer and see the stored value replaced.
    WriteProfileFloat("CellSizeX", 5.0f);
    WriteProfileFloat("CellSizeY", 5.0f);
    CGridModel model;
    int proposedNx = 0;
    ui.AnswerDialogNext(Area(1000, 2000, 1095, 2094));
    ui.AnswerDialogNext(CellSizes(10.0f, 10.0f, &proposedNx));
    ASSERT_EQ(model.CreateTopographyOr2DData(), 1);

    EXPECT_EQ(proposedNx, 19); // 95 / 5 + 0.5 from the stored cell size
    // 95 / 10 + 0.5 = 10.0 gives 10 columns; 94 / 10 + 0.5 = 9.9 gives 9 rows.
    EXPECT_EQ(model.NX, 10);
    EXPECT_EQ(model.NY, 9);
    EXPECT_EQ(model.modelNX, 10);
    EXPECT_EQ(model.modelNY, 9);
    // The far edges follow from whole cells and not from the typed area: 1000 + 10 * 10 = 1100
    // lies beyond the 1095 typed, and 2000 + 9 * 10 = 2090 falls short of the 2094.
    EXPECT_EQ(model.xmax, 1100.0f);
    EXPECT_EQ(model.ymax, 2090.0f);
    EXPECT_EQ(model.DZ, 1.0f);
    EXPECT_EQ(model.CellSizeHOrg, 10.0f);
    float stored = 0.0f;
    GetProfileFloat("CellSizeX", stored);
    EXPECT_EQ(stored, 10.0f);
    EXPECT_EQ(model.topographyBuilt, 1);
    // One for each cell of the surface: 10 * 9 = 90.
    EXPECT_EQ(model.topographyPointCount, 90);

    // One receiver per sounding, in the model frame, copied to the points with flag 0.
    const CTraveltimeData& data = g_traveltimeData;
    ASSERT_EQ(data.ReceiverCount(), 4);
    // The last sounding stands at (1080, 2080); less the origin (1000, 2000) that gives (80, 80).
    // The elevation is not shifted.
    EXPECT_EQ(data.receivers[3].x, 80.0f);
    EXPECT_EQ(data.receivers[3].y, 80.0f);
    EXPECT_EQ(data.receivers[3].z, 55.0f);
    ASSERT_EQ(data.PointCount(), 4);
    EXPECT_EQ(data.points[1].flag, 0);

    ASSERT_TRUE(model.MapFits(model.surfaceMap));
    ASSERT_EQ(model.hasReliability, 1);
    ASSERT_TRUE(model.MapFits(model.minReliableDepth));
    ASSERT_TRUE(model.MapFits(model.maxReliableDepth));
    // All soundings share one top and one pair of depths, so each gridded map has to be flat. The
    // tolerances leave room for the rounding of the gridding, while distanceMap holds exactly -1
    // throughout.
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 9; ++j) {
            EXPECT_NEAR(model.surfaceMap(i, j), 55.0f, 1e-3f);
            EXPECT_NEAR(model.minReliableDepth(i, j), 2.0, 1e-4);
            EXPECT_NEAR(model.maxReliableDepth(i, j), 12.0, 1e-4);
            EXPECT_EQ(model.distanceMap(i, j), -1.0f);
        }
}

TEST(CreateTopographyOr2DData, AGridGeoreferenceProposesAQuarterOfItsCellSize)
{
    CFreshRecords fresh;
    CScriptedUserInteraction ui;
    COrvandelData3D& set = *g_dataSetTable.DataSet(0);
    MakeSites(set, false);
    set.geoReference = std::make_unique<CGeoReference>();
    // With this kind the dialog proposes a quarter of the reference's cell sizes, each axis on its
    // own: 20 / 4 = 5 and 8 / 4 = 2. The columns then follow as 100 / 5 + 0.5 = 20.5, cut to 20.
    set.geoReference->kind = 3;
    set.geoReference->cellSizeX = 20.0f;
    set.geoReference->cellSizeY = 8.0f;
    g_dataSetTable.count = 1;
    CGridModel model;
    ui.AnswerDialogNext(Area(1000, 2000, 1100, 2100));
    float dx = 0.0f, dy = 0.0f;
    int nx = 0;
    // Reads what the dialog proposes and cancels, so no grid is built. Capturing by reference is
    // fine here, as the script runs while these locals still exist.
    ui.AnswerDialogNext([&](CDialogRecord& record) {
        auto& size = dynamic_cast<CDlgModelSize&>(record);
        dx = size.DX;
        dy = size.DY;
        nx = size.NX;
        return IDCANCEL;
    });
    EXPECT_EQ(model.CreateTopographyOr2DData(), 0);
    EXPECT_EQ(dx, 5.0f);
    EXPECT_EQ(dy, 2.0f);
    EXPECT_EQ(nx, 20);
}

TEST(CreateTopographyOr2DData, ARepeatedBuildDoesNotShiftThePointsAgain)
{
    CFreshRecords fresh;
    CScriptedUserInteraction ui;
    MakeSites(*g_dataSetTable.DataSet(0), false);
    g_dataSetTable.count = 1;
    g_traveltimeData.points = {{1050.0f, 2050.0f, 60.0f, 0}}; // a topography point in world coordinates
    CGridModel model;
    ui.AnswerDialogNext(Area(1000, 2000, 1100, 2100));
    ui.AnswerDialogNext(CellSizes(10.0f, 10.0f));
    ASSERT_EQ(model.CreateTopographyOr2DData(), 1);
    EXPECT_EQ(model.hasReliability, 0);
    EXPECT_EQ(g_traveltimeData.ReceiverCount(), 0); // points exist: no receivers picked
    ASSERT_EQ(g_traveltimeData.PointCount(), 1);
    // The first build takes the origin off, 1050 - 1000 = 50, and the flag goes from 0 to 1.
    EXPECT_EQ(g_traveltimeData.points[0].x, 50.0f);
    EXPECT_EQ(g_traveltimeData.points[0].flag, 1);

    // The same area again, then with the origin moved by (-10, 20).
    ui.AnswerDialogNext(Area(1000, 2000, 1100, 2100));
    ui.AnswerDialogNext(CellSizes(10.0f, 10.0f));
    ASSERT_EQ(model.CreateTopographyOr2DData(), 1);
    EXPECT_EQ(g_traveltimeData.points[0].x, 50.0f);
    EXPECT_EQ(g_traveltimeData.points[0].y, 50.0f);
    // The point is moved by the change of origin alone, not by the whole origin again: x goes from
    // 50 to 50 + 10 = 60 and y from 50 to 50 - 20 = 30. In world coordinates it stays at (1050,
    // 2050).
    ui.AnswerDialogNext(Area(990, 2020, 1100, 2100));
    ui.AnswerDialogNext(CellSizes(10.0f, 10.0f));
    ASSERT_EQ(model.CreateTopographyOr2DData(), 1);
    EXPECT_EQ(g_traveltimeData.points[0].x, 60.0f);
    EXPECT_EQ(g_traveltimeData.points[0].y, 30.0f);
    // With a single point the surface takes that point's elevation.
    EXPECT_NEAR(model.surfaceMap(3, 3), 60.0f, 1e-3f);
}

TEST(CreateTopographyOr2DData, CancelInTheSecondDialogChangesNothing)
{
    CFreshRecords fresh;
    CScriptedUserInteraction ui;
    MakeSites(*g_dataSetTable.DataSet(0), false);
    g_dataSetTable.count = 1;
    CGridModel model;
    // Four different values, so that an edge overwritten or swapped with another shows up. The
    // area has already been accepted in the first dialog when the second is cancelled, and it must
    // not remain in the model.
    model.xmin = 1.0f, model.ymin = 2.0f, model.xmax = 3.0f, model.ymax = 4.0f;
    model.DX = model.DY = 3.0f;
    ui.AnswerDialogNext(Area(1000, 2000, 1100, 2100));
    ui.AnswerDialogNext([](CDialogRecord&) { return IDCANCEL; });
    EXPECT_EQ(model.CreateTopographyOr2DData(), 0);
    EXPECT_EQ(model.xmin, 1.0f);
    EXPECT_EQ(model.ymin, 2.0f);
    EXPECT_EQ(model.xmax, 3.0f);
    EXPECT_EQ(model.ymax, 4.0f);
    EXPECT_EQ(model.NX, 0);
    EXPECT_EQ(model.DX, 3.0f);
    EXPECT_FALSE(model.surfaceMap.Exists());
    EXPECT_EQ(g_traveltimeData.PointCount(), 0);
}

// Areas no model can have are refused by the area dialog before it closes, with the values as
// typed; the user then cancels and nothing changes. 1e308 has no float; 1e13 is beyond 1e12.
TEST(CreateTopographyOr2DData, TheAreaDialogRefusesAnAreaNoModelCanHaveAsTyped)
{
    const struct {
        double x0, y0, x1, y1;
        const char* message;
    } cases[] = {
        {-1e308, 0, 100, 100, "No model can have this area: the coordinate x min (-1e+308) is beyond 1e+12."},
        {0, 0, 100, 1e308, "No model can have this area: the coordinate y max (1e+308) is beyond 1e+12."},
        {0, -2e13, 100, 100, "No model can have this area: the coordinate y min (-2e+13) is beyond 1e+12."},
        {0, 0, 100, std::nan(""), "The maximum X and Y of the area must be larger than its minimum X and Y."},
        {100, 0, 100, 100, "The maximum X and Y of the area must be larger than its minimum X and Y."},
    };
    for (const auto& c : cases) {
        CFreshRecords fresh;
        CScriptedUserInteraction ui;
        g_traveltimeData.points = {{1, 1, 5, 1}, {8, 8, 6, 1}};
        CGridModel model;
        model.xmin = 1.0f, model.ymin = 2.0f, model.xmax = 3.0f, model.ymax = 4.0f;
        ui.AnswerDialogNext(Area(c.x0, c.y0, c.x1, c.y1));
        // The refused OK leaves the same dialog open, so this second script answers that dialog
        // and not the one for cell sizes.
        ui.AnswerDialogNext([](CDialogRecord&) { return IDCANCEL; });
        EXPECT_EQ(model.CreateTopographyOr2DData(), 0);
        // The refusal is told while the dialog is open, in the dialog's own name.
        ASSERT_EQ(ui.Records().size(), 2u) << c.message;
        EXPECT_EQ(ui.Records()[0].kind, CScriptedUserInteraction::Record::Kind::Message);
        EXPECT_EQ(ui.Records()[0].text, c.message);
        EXPECT_EQ(ui.Records()[0].caption, "Min. and max. area");
        EXPECT_EQ(ui.Records()[1].kind, CScriptedUserInteraction::Record::Kind::Dialog);
        EXPECT_EQ(model.xmin, 1.0f);
        EXPECT_EQ(model.ymin, 2.0f);
        EXPECT_EQ(model.xmax, 3.0f);
        EXPECT_EQ(model.ymax, 4.0f);
        EXPECT_EQ(g_traveltimeData.points[0].x, 1.0f);
    }
}

// Grids no model can have are refused with their reason and change nothing: more than 99,999
// cells along a side (100,000 cells of 1 m across 0..100,000), or none.
TEST(CreateTopographyOr2DData, AGridNoModelCanHaveIsRefusedWithItsReason)
{
    const struct {
        double x0, y0, x1, y1;
        float dx, dy;
        const char* message;
    } cases[] = {
        {0, 0, 100000, 100000, 1, 1,
         "The grid is too large: there are 100000 cells along x, more than 99999."},
        {0, 0, 10, 100000, 1, 1, "The grid is too large: there are 100000 cells along y, more than 99999."},
        {0, 0, 99999, 99999, 1, 1, nullptr}, // 99,999.5 cells a side: the largest, asked about
        {0, 0, 10, 10, 100, 1, "The cell sizes give no grid over this area."},
    };
    for (const auto& c : cases) {
        CFreshRecords fresh;
        CScriptedUserInteraction ui;
        g_traveltimeData.points = {{1, 1, 5, 1}, {8, 8, 6, 1}};
        CGridModel model;
        model.xmin = 1.0f, model.ymin = 2.0f, model.xmax = 3.0f, model.ymax = 4.0f;
        ui.AnswerDialogNext(Area(c.x0, c.y0, c.x1, c.y1));
        ui.AnswerDialogNext(CellSizes(c.dx, c.dy));
        // Queued in each case, though only the one without a message of its own gets as far as the
        // question.
        ui.AnswerNext(IDNO); // to a question about memory
        const int built = model.CreateTopographyOr2DData();
        EXPECT_EQ(built, 0) << c.x1;
        if (c.message == nullptr) {
            ASSERT_FALSE(ui.Messages().empty());
            // A result of 0 from rfind with start 0 means the text begins with this prefix. The
            // rest depends on the machine and is not compared. The count is 99999 * 99999 =
            // 9999800001.
            EXPECT_EQ(ui.Messages().back().rfind("The grid of 9999800001 cells needs about ", 0), 0u)
                << ui.Messages().back();
        } else {
            EXPECT_EQ(ui.Messages(), std::vector<std::string>{c.message}) << c.x0 << " " << c.y1;
        }
        EXPECT_EQ(model.xmin, 1.0f);
        EXPECT_EQ(model.ymin, 2.0f);
        EXPECT_EQ(model.xmax, 3.0f);
        EXPECT_EQ(model.ymax, 4.0f);
        EXPECT_EQ(model.NX, 0);
        EXPECT_EQ(g_traveltimeData.points[0].x, 1.0f);
    }
}

// An area of 0..99,999 m with 1 m cells: 10^10 columns, terabytes for the surface and its
// gridding. The user is asked first; declined, nothing is built; tried, the allocation fails
// and the model and the record are as the last build left them, for the command to say so.
TEST(CreateTopographyOr2DData, AGridBeyondMemoryIsAskedAboutAndAFailedTryChangesNothing)
{
    CFreshRecords fresh;
    CScriptedUserInteraction ui;
    MakeSites(*g_dataSetTable.DataSet(0), true);
    g_dataSetTable.count = 1;
    CGridModel model;
    ui.AnswerDialogNext(Area(1000, 2000, 1095, 2094));
    ui.AnswerDialogNext(CellSizes(10.0f, 10.0f));
    ASSERT_EQ(model.CreateTopographyOr2DData(), 1);
    // A copy, not a reference: the calls below work on the global record itself, and the copy is
    // what they are measured against.
    const CTraveltimeData before = g_traveltimeData;
    const float surface = model.surfaceMap(3, 4);
    // Compares model and record with the first build. Pass true after a declined or failed try,
    // when the record must be untouched too, and false after a new successful build, where only
    // the model is compared. An ASSERT in here leaves just the lambda, so the test goes on after
    // it.
    auto expectTheLastBuild = [&](bool sameRecord) {
        EXPECT_EQ(model.NX, 10);
        EXPECT_EQ(model.NY, 9);
        EXPECT_EQ(model.modelNX, 10);
        EXPECT_EQ(model.DX, 10.0f);
        EXPECT_EQ(model.cellSize, 10.0f);
        EXPECT_EQ(model.CellSizeHOrg, 10.0f);
        EXPECT_EQ(model.topographyPointCount, 90);
        EXPECT_EQ(model.hasReliability, 1);
        ASSERT_TRUE(model.MapFits(model.surfaceMap));
        ASSERT_TRUE(model.MapFits(model.minReliableDepth));
        ASSERT_TRUE(model.MapFits(model.distanceMap));
        EXPECT_EQ(model.surfaceMap(3, 4), surface);
        if (!sameRecord)
            return;
        const CTraveltimeData& data = g_traveltimeData;
        ASSERT_EQ(data.PointCount(), before.PointCount());
        ASSERT_EQ(data.ReceiverCount(), before.ReceiverCount());
        for (size_t n = 0; n < data.points.size(); ++n)
            EXPECT_EQ(data.points[n].x, before.points[n].x) << n;
        EXPECT_EQ(data.framedPointCount, before.framedPointCount);
        EXPECT_EQ(data.frameX, before.frameX);
        EXPECT_EQ(data.lines.size(), before.lines.size());
    };

    ui.Clear();
    ui.AnswerDialogNext(Area(0, 0, 99999, 99999));
    ui.AnswerDialogNext(CellSizes(1.0f, 1.0f));
    ui.AnswerNext(IDNO);
    EXPECT_EQ(model.CreateTopographyOr2DData(), 0);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Records().back().buttons, MessageButtons::YesNo);
    EXPECT_EQ(ui.Records().back().defaultButton, MessageDefault::Second); // Enter declines
    EXPECT_EQ(ui.Messages()[0].rfind("The grid of 9999800001 cells needs about ", 0), 0u) << ui.Messages()[0];
    EXPECT_NE(ui.Messages()[0].find("MB of memory, more than this computer has ("), std::string::npos);
    EXPECT_NE(ui.Messages()[0].find("\nTry to create it anyway?"), std::string::npos);
    // Declined like the dialog's Cancel: the area stays the last build's.
    EXPECT_EQ(model.xmax, 1100.0f);
    expectTheLastBuild(true);

    // The surface matrix alone is 40 GB: refused at once on a machine with less.
    if (static_cast<double>(sysconf(_SC_PHYS_PAGES)) * static_cast<double>(sysconf(_SC_PAGESIZE)) > 3.0e10)
        GTEST_SKIP() << "this machine could hand out the surface matrix";
    // A skip leaves the test at this point, so the declined try above has been checked on every
    // machine; only the failing allocation is left out.
    if (kAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's allocator ends the process instead of refusing 40 GB";
    ui.Clear();
    ui.AnswerDialogNext(Area(0, 0, 99999, 99999));
    ui.AnswerDialogNext(CellSizes(1.0f, 1.0f));
    ui.AnswerNext(IDYES);
    // The same extent the first build gave, set outright so that the checks after the throw have
    // known values to compare with.
    model.xmin = 1000.0f;
    model.xmax = 1100.0f;
    model.ymin = 2000.0f;
    model.ymax = 2090.0f;
    // A failed allocation is not turned into a return value of 0; the exception passes through to
    // the caller. The extent, the maps and the record must therefore be back in their old state by
    // the time it leaves the method.
    EXPECT_THROW(model.CreateTopographyOr2DData(), std::bad_alloc);
    EXPECT_EQ(model.xmin, 1000.0f);
    EXPECT_EQ(model.xmax, 1100.0f);
    EXPECT_EQ(model.ymin, 2000.0f);
    EXPECT_EQ(model.ymax, 2090.0f);
    expectTheLastBuild(true);
    // And the next build works from there.
    ui.AnswerDialogNext(Area(1000, 2000, 1095, 2094));
    ui.AnswerDialogNext(CellSizes(10.0f, 10.0f));
    // Same area and cell sizes as the first build, so the same 10 x 9 grid and the same surface
    // value are expected again.
    ASSERT_EQ(model.CreateTopographyOr2DData(), 1);
    expectTheLastBuild(false);
}

TEST(CreateTopographyOr2DData, RefusesWhenTheReceiversWouldOverflowThePoints)
{
    CFreshRecords fresh;
    CScriptedUserInteraction ui;
    COrvandelData3D& set = *g_dataSetTable.DataSet(0);
    MakeSites(set, false);
    // One line more than the points can hold. With no points in the record, receivers are picked
    // from the lines and would then be copied to the points.
    set.lines.resize(CTraveltimeData::kMaxPoints + 1);
    g_dataSetTable.count = 1;
    CGridModel model;
    ui.AnswerDialogNext(Area(1000, 2000, 1100, 2100));
    ui.AnswerDialogNext(CellSizes(10.0f, 10.0f));
    // Both dialogs were accepted, so the refusal comes after them, and neither the grid size nor
    // any picked receiver may stay behind.
    EXPECT_EQ(model.CreateTopographyOr2DData(), 0);
    EXPECT_EQ(model.NX, 0);
    EXPECT_EQ(g_traveltimeData.ReceiverCount(), 0);
    ASSERT_FALSE(ui.Messages().empty());
    EXPECT_NE(ui.Messages().back().find("Too many topography points"), std::string::npos);
}

TEST(CreateTopographyOr2DData, ASurfaceThatCannotBeGriddedIsReportedAndLeavesTheModel)
{
    CFreshRecords fresh;
    CScriptedUserInteraction ui;
    MakeSites(*g_dataSetTable.DataSet(0), false);
    g_dataSetTable.count = 1;
    CGridModel model;
    // 10 / 10 + 0.5 = 1.5 is cut to one column, which passes the check for an empty grid and fails
    // only in the gridding.
    ui.AnswerDialogNext(Area(1000, 2000, 1010, 2100)); // one column across: nothing to solve
    ui.AnswerDialogNext(CellSizes(10.0f, 10.0f));
    EXPECT_EQ(model.CreateTopographyOr2DData(), 0);
    EXPECT_EQ(model.NX, 0);
    EXPECT_EQ(model.xmin, 0.0f);
    EXPECT_FALSE(model.surfaceMap.Exists());
    EXPECT_EQ(model.topographyBuilt, 0);
    // Receivers picked for the failed try must be gone; otherwise the next build would start from
    // them.
    EXPECT_EQ(g_traveltimeData.ReceiverCount(), 0);
    EXPECT_EQ(ui.Messages(),
              std::vector<std::string>{"The surface could not be gridded from the topography points."});
}

TEST(PickElevationAlongLine, SectionReceiversSitBetweenTheirNodeColumnsThroughTheNodeLocations)
{
    COrvandelData3D section;
    section.dimension = 2;
    section.startDistance = 0.0f;
    section.startX = 1000.0f;
    section.startY = 2000.0f;
    section.endDistance = 40.0f;
    section.endX = 1000.0f;
    section.endY = 2040.0f;
    // The line runs from (1000, 2000) at distance 0 to (1000, 2040) at 40, and this location bends
    // it out to x 1020 halfway. Receivers placed on the straight line would all have x 0 in the
    // model frame, so the 15 below shows that the bend is followed.
    CNodeLocation bend;
    bend.m_distance = 20.0f;
    bend.m_x = 1020.0;
    bend.m_y = 2020.0;
    section.nodeLocations = {bend};
    // Two columns have three node columns as their borders, hence the 3 x 1 matrices and one
    // receiver for each column.
    section.gridColumnCount = 2;
    section.gridNodeX.Assign(3, 1);
    section.gridNodeElevation.Assign(3, 1);
    const float d[] = {10, 20, 30}, z[] = {50, 52, 56};
    for (int c = 0; c < 3; ++c) {
        section.gridNodeX(c, 0) = d[c];
        section.gridNodeElevation(c, 0) = z[c];
    }
    CGridModel model;
    model.xmin = 1000.0f;
    model.ymin = 2000.0f;
    CTraveltimeData data;
    ASSERT_TRUE(model.PickElevationAlongLine(section, data));
    // Distance 10: halfway from the start to the bend (10, 10); 20: the bend (20, 20); 30:
    // beyond the last location, towards the line end (10, 30).
    ASSERT_EQ(data.ReceiverCount(), 2);
    // Midway between neighbouring nodes: (10 + 20) / 2 = 15 for x and y, and (50 + 52) / 2 = 51
    // for the elevation. For the second, x is (20 + 10) / 2 = 15, y is (20 + 30) / 2 = 25 and z is
    // (52 + 56) / 2 = 54.
    EXPECT_FLOAT_EQ(data.receivers[0].x, 15.0f);
    EXPECT_FLOAT_EQ(data.receivers[0].y, 15.0f);
    EXPECT_FLOAT_EQ(data.receivers[0].z, 51.0f);
    EXPECT_FLOAT_EQ(data.receivers[1].x, 15.0f);
    EXPECT_FLOAT_EQ(data.receivers[1].y, 25.0f);
    EXPECT_FLOAT_EQ(data.receivers[1].z, 54.0f);
}

// On a model of 0..400 x 0..300 an origin moves the whole extent, the far edges by as much; an
// origin that would put an edge beyond the model files' rule is refused in the dialog.
TEST(EditModelOrigin, TheOriginMovesTheWholeExtentAndTheDialogRefusesOneNoModelCanHave)
{
    CScriptedUserInteraction ui;
    CGridModel model;
    model.xmin = 0.0f, model.xmax = 400.0f, model.ymin = 0.0f, model.ymax = 300.0f;
    // Queues one answer to the origin dialog. With fullArea 0 only the two minimum edits are
    // filled in. The inner script copies its values, since it runs after this helper has returned.
    auto origin = [&ui](double x, double y, int result) {
        ui.AnswerDialogNext([=](CDialogRecord& record) {
            auto& d = dynamic_cast<CDlgXYOrigin&>(record);
            EXPECT_EQ(d.fullArea, 0);
            d.edits.xMin = x;
            d.edits.yMin = y;
            return result;
        });
    };
    origin(1000, 5000, IDOK);
    EXPECT_EQ(model.EditModelOrigin(), 1);
    EXPECT_EQ(model.xmin, 1000.0f);
    // The edge moves by the same 1000 as xmin, so the width stays 400; likewise 300 + 5000 = 5300
    // along y.
    EXPECT_EQ(model.xmax, 1400.0f);
    EXPECT_EQ(model.ymin, 5000.0f);
    EXPECT_EQ(model.ymax, 5300.0f);
    origin(1, 1, IDCANCEL);
    EXPECT_EQ(model.EditModelOrigin(), 0);
    EXPECT_EQ(model.xmin, 1000.0f);
    EXPECT_EQ(model.xmax, 1400.0f);

    // 1,000,000,028,400 rounds to the float 1e12 the rule keeps; 400 further rounds past it.
    const struct {
        double x, y;
        const char* message;
    } refused[] = {
        {0, 1e308, "No model can have this origin: the coordinate y min (1e+308) is beyond 1e+12."},
        {-2e13, 0, "No model can have this origin: the coordinate x min (-2e+13) is beyond 1e+12."},
        {1000000028400.0, 0,
         "No model can have this origin: the coordinate x max at X + 400 (1e+12) is beyond 1e+12."},
        {0, -1e12 - 1e9, "No model can have this origin: the coordinate y min (-1.001e+12) is beyond 1e+12."},
    };
    for (const auto& c : refused) {
        ui.Clear();
        // The OK is refused and the dialog stays open, so the second answer closes it. The origin
        // (0, 0) typed there must not be applied either, as it comes with a cancel.
        origin(c.x, c.y, IDOK);
        origin(0, 0, IDCANCEL);
        EXPECT_EQ(model.EditModelOrigin(), 0);
        ASSERT_EQ(ui.Records().size(), 2u) << c.message;
        EXPECT_EQ(ui.Records()[0].text, c.message);
        EXPECT_EQ(ui.Records()[0].caption, "Min. and max. area");
        // Still the extent from the accepted move at the start; its width is the 400 named in the
        // x max message.
        EXPECT_EQ(model.xmin, 1000.0f);
        EXPECT_EQ(model.xmax, 1400.0f);
        EXPECT_EQ(model.ymin, 5000.0f);
        EXPECT_EQ(model.ymax, 5300.0f);
    }
}
} // namespace
