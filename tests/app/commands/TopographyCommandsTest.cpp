#include "app/commands/TopographyCommands.h"

#include "app/VoxtraDoc.h"
#include "app/VoxtraView.h"
#include "app/commands/CommandEntries.h"
#include "app/commands/DisplayCommands.h"
#include "app/commands/FreshDocumentFixture.h"
#include "app/dialogs/DlgFloatInput.h"
#include "app/dialogs/DlgProgress.h"
#include "app/drawing/MapDrawer.h"
#include "foundation/contracts/DlgModelSize.h"
#include "foundation/contracts/DlgXYOrigin.h"
#include "foundation/contracts/MapDrawing.h"
#include "foundation/helpers/Globals.h"
#include "foundation/helpers/Settings.h"
#include "geo/coordinates/GeoTools.h"
#include "model/ModelTestSupport.h"
#include "model/logs/Log.h"
#include "model/traveltime/TraveltimeData.h"
#include "platform/Format.h"
#include "platform/SharedMemory.h"
#include "support/AddressSanitizer.h"
#include "support/FileBytes.h"
#include "support/ScriptedUserInteraction.h"

#include <gtest/gtest.h>

#include <new>
#include <unistd.h>

namespace
{

class TopographyCommands_ : public FreshDocumentTest
{
protected:
    void SetUp() override
    {
        FreshDocumentTest::SetUp();
        g_currentFolder = folder.File("");
        CGridModel& m = *g_dataSetTable.pGridModel;
        m.Allocate(0, 0, 0);
        m.NX = m.NY = m.NZ = 0;
        m.logs.clear();
        m.geoReference.reset();
    }
    void Run(int id) { EntryOf(TopographyCommands(), id).run(context); }
    bool Enabled(int id) { return StateOf(EntryOf(TopographyCommands(), id), context).enabled; }
};

TEST_F(TopographyCommands_, OpenRandomTopography_60000LinesGive50000PointsAndTheCaution)
{
    std::string text;
    for (int n = 0; n < 60000; ++n)
        text += Sprintf("%d %d.5 %d\n", n, n % 7, n % 100);
    WriteBytes(folder.File("topo.txt"), text);
    ui.AnswerFileNext(folder.File("topo.txt"));
    Run(ID_OPEN_RANDOM_TOPOGRAPHY);
    EXPECT_EQ(ui.Messages(),
              (std::vector<std::string>{"Caution. Number of data was larger than dimension size.",
                                        "Number of topography data=50000"}));
    ASSERT_EQ(g_traveltimeData.PointCount(), 50000);
    EXPECT_EQ(g_traveltimeData.flaggedPointCount, 50000);
    const CSurveyPoint& last = g_traveltimeData.points.back();
    EXPECT_EQ(last.x, 49999.0f);
    EXPECT_EQ(last.y, 49999 % 7 + 0.5f);
    EXPECT_EQ(last.z, float(49999 % 100));
    EXPECT_EQ(last.flag, 1);
    EXPECT_EQ(repaints, 1);
}

TEST_F(TopographyCommands_, OpenRandomTopography_ExactlyFullNoCautionLastLineNeedsItsBreakNoKeeps)
{
    std::string text;
    for (int n = 0; n < 50000; ++n)
        text += "1 2 3\n";
    WriteBytes(folder.File("full.txt"), text);
    ui.AnswerFileNext(folder.File("full.txt"));
    Run(ID_OPEN_RANDOM_TOPOGRAPHY);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"Number of topography data=50000"});

    // Points exist: No keeps them, no dialog.
    ui.Clear();
    ui.AnswerNext(IDNO);
    Run(ID_OPEN_RANDOM_TOPOGRAPHY);
    EXPECT_EQ(ui.Records().size(), 1u);
    EXPECT_EQ(g_traveltimeData.PointCount(), 50000);

    ui.Clear();
    WriteBytes(folder.File("cut.txt"), "1 2 3\n4 5 6");
    ui.AnswerNext(IDYES);
    ui.AnswerFileNext(folder.File("cut.txt"));
    Run(ID_OPEN_RANDOM_TOPOGRAPHY);
    EXPECT_EQ(ui.Messages().back(), "Number of topography data=1");
    EXPECT_EQ(g_traveltimeData.PointCount(), 1);

    ui.Clear();
    ui.AnswerNext(IDYES);
    ui.AnswerFileNext(folder.File("missing.txt"));
    Run(ID_OPEN_RANDOM_TOPOGRAPHY);
    ASSERT_EQ(ui.Messages().size(), 2u);
    EXPECT_NE(ui.Messages()[1].find("cannot be read"), std::string::npos);
    EXPECT_EQ(g_traveltimeData.PointCount(), 1);
}

TEST_F(TopographyCommands_, ShiftTopography_MovesSurfaceAndDepthRangeAndDropsTheCachedRange)
{
    CGridModel& m = *g_dataSetTable.pGridModel;
    EXPECT_FALSE(Enabled(ID_SHIFT_TOPOGRAPHY));
    m.Allocate(2, 1, 1);
    m.surfaceMap.Allocate(2, 1, 5.0f);
    m.surfaceMap(1, 0) = 7.0f;
    m.zmin = -20, m.zmax = 7;
    m.Value(0, 0, 0) = 300.0f;
    m.surfaceRangeCached = 1;
    m.lengthUnit = "ft";
    doc.m_iMode2D = 2;
    EXPECT_TRUE(Enabled(ID_SHIFT_TOPOGRAPHY));
    ui.AnswerDialogNext([](CDialogRecord& r) {
        auto& d = static_cast<CDlgFloatInput&>(r);
        EXPECT_EQ(d.prompt, "Enter elevation shift (ft)");
        EXPECT_EQ(d.value, 0.0f);
        d.edits.value = 10.0f;
        return IDOK;
    });
    Run(ID_SHIFT_TOPOGRAPHY);
    EXPECT_EQ(m.surfaceMap(0, 0), 15.0f);
    EXPECT_EQ(m.surfaceMap(1, 0), 17.0f);
    EXPECT_EQ(m.zmin, -10.0f);
    EXPECT_EQ(m.zmax, 17.0f);
    EXPECT_EQ(m.surfaceRangeCached, 0);
    EXPECT_EQ(m.Value(0, 0, 0), 300.0f);
    EXPECT_EQ(doc.m_iMode2D, 2);
    EXPECT_EQ(repaints, 1);
}

TEST_F(TopographyCommands_, CreateTopography_UpdateRuleAndPointsWithoutFlagAreDropped)
{
    EXPECT_FALSE(Enabled(ID_CREATE_TOPOGRAPHY));
    g_traveltimeData.points = {{1, 1, 1, 0}, {2, 2, 2, 0}};
    EXPECT_TRUE(Enabled(ID_CREATE_TOPOGRAPHY));
    // The builder's first dialog cancelled: nothing is built, no repaint, the points stay.
    ui.AnswerDialogNext([](CDialogRecord&) { return IDCANCEL; });
    Run(ID_CREATE_TOPOGRAPHY);
    ASSERT_EQ(g_traveltimeData.PointCount(), 2);
    EXPECT_EQ(g_traveltimeData.points[1].z, 2.0f);
    EXPECT_EQ(repaints, 0);
}

} // namespace

namespace
{

// Answers the builder's area dialog with the area given and its cell-size dialog as proposed.
void AnswerArea(CScriptedUserInteraction& ui, double x0, double x1, double y0, double y1)
{
    ui.AnswerDialogNext([=](CDialogRecord& r) {
        EXPECT_EQ(r.TemplateId(), CDlgXYOrigin::IDD) << r.Caption();
        auto& area = dynamic_cast<CDlgXYOrigin&>(r);
        area.edits.xMin = x0, area.edits.xMax = x1, area.edits.yMin = y0, area.edits.yMax = y1;
        return IDOK;
    });
    ui.AnswerDialogNext([](CDialogRecord& r) {
        auto& size = dynamic_cast<CDlgModelSize&>(r);
        size.edits.DX = size.edits.DY = 50.0f;
        return IDOK;
    });
}

void FourPoints()
{
    g_traveltimeData.points.clear();
    for (float x : {500000.0f, 500100.0f})
        for (float y : {4000000.0f, 4000100.0f})
            g_traveltimeData.points.push_back({x, y, 10.0f, 1});
    g_traveltimeData.flaggedPointCount = 4;
}

} // namespace

TEST_F(TopographyCommands_, CreateTopography_GlobalCoordinatesTraceTheExtentCornersInTheDocumentsZone)
{
    FourPoints();
    doc.m_bGeoUtm = 1;
    doc.m_iUtmZone = 54;
    AnswerArea(ui, 500000, 500100, 4000000, 4000100);
    Run(ID_CREATE_TOPOGRAPHY);
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(doc.m_iMode2D, SurfaceElevationMap);
    const CGridModel& m = *g_dataSetTable.pGridModel;
    ASSERT_EQ(m.NX, 2);
    ASSERT_TRUE(doc.m_pGlobalGeoReference);
    for (const std::string& text : ui.Messages())
        EXPECT_NE(text, "Caution : no global coordinate information");
    // Independently: the four extent corners through the geographic converter in zone 54.
    const CGeoTools tools(0);
    const double xs[4] = {m.xmin, m.xmax, m.xmin, m.xmax};
    const double ys[4] = {m.ymin, m.ymin, m.ymax, m.ymax};
    std::string expected = Sprintf("54\r\n%lf %lf : %lf %lf\r\n", double(m.xmin), double(m.xmax),
                                   double(m.ymin), double(m.ymax));
    for (int c = 0; c < 4; ++c) {
        double lon = 0, lat = 0;
        tools.UtmToLatLon(xs[c], ys[c], 54, lon, lat);
        EXPECT_DOUBLE_EQ(doc.m_pGlobalGeoReference->corners[size_t(c)]->latitude, lat);
        EXPECT_DOUBLE_EQ(doc.m_pGlobalGeoReference->corners[size_t(c)]->longitude, lon);
        EXPECT_GT(lon, 137.0); // zone 54 spans 138..144 E; zone 0 would put it near -183
        expected += Sprintf("%lf %lf\r\n", lat, lon);
    }
    EXPECT_EQ(ReadBytes(folder.File("CreateTopography.txt")), expected);
}

TEST_F(TopographyCommands_, CreateTopography_WithoutGlobalCoordinatesCautionsAndCopiesNothing)
{
    FourPoints();
    AnswerArea(ui, 500000, 500100, 4000000, 4000100);
    EXPECT_EQ(CreateTopography(doc), 1);
    EXPECT_EQ(ui.Messages().back(), "Caution : no global coordinate information");
    EXPECT_FALSE(doc.m_pGlobalGeoReference);
    EXPECT_EQ(repaints, 0);
}

namespace
{

class CTextWindow : public IProgressWindow
{
public:
    explicit CTextWindow(std::vector<std::string>& texts) : m_texts(texts) {}
    // The lines shown, each once however often the bar moves under it.
    void Refresh(const CDlgProgress& record) override
    {
        if (m_texts.empty() || m_texts.back() != record.m_text)
            m_texts.push_back(record.m_text);
    }

private:
    std::vector<std::string>& m_texts;
};

} // namespace

TEST_F(TopographyCommands_, OpenGriddedTopography_ShowsTheReadersLinesInTheProgressWindow)
{
    WriteBytes(folder.File("grid.txt"), "100 0 1\n100 10 2\n100 20 3\n105 0 4\n105 10 5\n105 20 6\n");
    std::vector<std::string> texts;
    RegisterProgressWindow([&texts](const CDlgProgress&) { return std::make_unique<CTextWindow>(texts); });
    ui.AnswerFileNext(folder.File("grid.txt"));
    Run(ID_OPEN_GRIDDED_TOPOGRAPHY);
    RegisterProgressWindow(nullptr);
    EXPECT_EQ(texts, (std::vector<std::string>{"# of X positions = 3 # of Y positions = 2", "X = 0", "X = 1",
                                               "X = 2"}));
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"n=6 nx=3 ny=2"});
    EXPECT_EQ(g_dataSetTable.pGridModel->NX, 3);
}

namespace
{

// Records whether the progress window is open at each message.
class CMessageWhileOpen : public CScriptedUserInteraction
{
public:
    explicit CMessageWhileOpen(const int& open) : m_open(open) {}
    int MessageBox(const std::string& text, const std::string& caption, MessageButtons buttons,
                   MessageIcon icon, MessageDefault defaultButton = MessageDefault::First) override
    {
        openAtMessage.push_back(m_open);
        return CScriptedUserInteraction::MessageBox(text, caption, buttons, icon, defaultButton);
    }
    std::vector<int> openAtMessage;

private:
    const int& m_open;
};

class COpenCountingWindow : public IProgressWindow
{
public:
    explicit COpenCountingWindow(int& open) : m_open(open) { ++m_open; }
    ~COpenCountingWindow() override { --m_open; }
    void Refresh(const CDlgProgress&) override {}

private:
    int& m_open;
};

} // namespace

TEST_F(TopographyCommands_, OpenGriddedTopography_OverAModelDrawsNoOldCellsAndClosesTheWindowFirst)
{
    // A 4 x 3 x 2 model of 5 m cells, then a gridded file of 6 x 5 points 2 m apart.
    CGridModel& m = *g_dataSetTable.pGridModel;
    m.Allocate(4, 3, 2);
    m.DX = m.DY = m.DZ = 5.0f;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 2; ++k)
                m.Value(i, j, k) = 300.0f + i;
    std::string text;
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 6; ++i)
            text += Sprintf("%d %d %d\n", 1000 + 2 * j, 500 + 2 * i, 40 + i);
    WriteBytes(folder.File("grid.txt"), text);

    int open = 0;
    CMessageWhileOpen asking(open);
    RegisterProgressWindow(
        [&open](const CDlgProgress&) { return std::make_unique<COpenCountingWindow>(open); });
    asking.AnswerFileNext(folder.File("grid.txt"));
    Run(ID_OPEN_GRIDDED_TOPOGRAPHY);
    RegisterProgressWindow(nullptr);

    // The cells held stay under a grid they no longer fit: the import says what is to be done.
    EXPECT_EQ(asking.Messages(),
              (std::vector<std::string>{
                  "n=30 nx=6 ny=5", "The topography grid (6 x 5) replaces the model's lateral grid (4 x 3): "
                                    "create the model again (Model > Create model) before its cells show "
                                    "and it can be saved."}));
    EXPECT_EQ(asking.openAtMessage, (std::vector<int>{0, 0}));
    EXPECT_EQ(open, 0);
    ASSERT_EQ(m.NX, 6);
    ASSERT_EQ(m.NY, 5);
    // The 4 x 3 cells held describe no column of the new grid: every plan and section reads missing.
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 5; ++j)
            for (int k = 0; k < 2; ++k) {
                EXPECT_EQ(m.GetCellValue(PlanSlice, k, i, j), kMissingValue) << i << j << k;
                EXPECT_EQ(m.GetCellValue(XZSection, j, i, k), kMissingValue) << i << j << k;
            }
    float minimum = 0, maximum = 0;
    m.GetValueRange(PlanSlice, minimum, maximum, kMissingValue);
    EXPECT_GT(minimum, maximum) << "no range from the cells of the old grid";
    m.GetValueRange(SurfaceElevationMap, minimum, maximum, kMissingValue);
    EXPECT_EQ(minimum, 40.0f);
    EXPECT_EQ(maximum, 45.0f);
}

// Only cells that fitted the grid before the import and no longer fit it are worth the word: a
// grid of the model's own size keeps them shown, and a cancelled import changes nothing.
TEST_F(TopographyCommands_, OpenGriddedTopography_SaysNothingOfCellsThatStillFitOrAlreadyDidNot)
{
    CGridModel& m = *g_dataSetTable.pGridModel;
    WriteBytes(folder.File("grid.txt"), "100 0 1\n100 10 2\n100 20 3\n105 0 4\n105 10 5\n105 20 6\n");
    m.Allocate(3, 2, 4);
    ui.AnswerFileNext(folder.File("grid.txt"));
    Run(ID_OPEN_GRIDDED_TOPOGRAPHY);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"n=6 nx=3 ny=2"});
    EXPECT_TRUE(m.CellsFit());

    m.Allocate(4, 3, 2);
    m.NX = 3, m.NY = 2; // an earlier import's grid
    ui.Clear();
    Run(ID_OPEN_GRIDDED_TOPOGRAPHY); // the file dialog cancelled
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_EQ(m.NX, 3);
}

TEST_F(TopographyCommands_, OpenGriddedTopography_OfAnotherOriginMovesTheOverlaysAndTheAxes)
{
    // A 100 x 75 model of 1 m cells at (0, 0) with a survey line, a receiver, a source and a
    // topography point in its frame and a borehole in world coordinates; then a 2 m grid from
    // (-10, -10) to (108, 78).
    CGridModel& m = *g_dataSetTable.pGridModel;
    m.Allocate(100, 75, 2);
    m.DX = m.DY = m.DZ = 1.0f;
    m.xmin = m.ymin = 0.0f;
    m.xmax = 100.0f;
    m.ymax = 75.0f;
    CMapDrawer(*doc.m_pMapDrawing).SetDefaultAxisRanges(m);
    ASSERT_EQ(doc.m_pMapDrawing->axisSetting.axis[0].minimum, 0.0f);
    CTraveltimeData& data = g_traveltimeData;
    data.lines.push_back({{20.0f, 30.0f}, {60.0f, 30.0f}, {{40.0f, 35.0f}}});
    data.receivers = {{50.0f, 40.0f, 0.0f, 0}};
    data.sources = {{20.0f, 30.0f, 0.0f, 0}};
    data.points = {{50.0f, 40.0f, 5.0f, 1}, {1030.0f, 1040.0f, 5.0f, 1}};
    data.framedPointCount = 1; // the second is in world coordinates
    data.frameX = data.frameY = 0.0f;
    auto log = std::make_unique<CLog>();
    log->m_x = 30.3;
    log->m_y = 30.3;
    m.logs.push_back(std::move(log));
    m.SetLogLocation();
    ASSERT_EQ(m.logs[0]->m_gridI, 30);

    std::string text;
    for (int y = -10; y <= 78; y += 2)
        for (int x = -10; x <= 108; x += 2)
            text += Sprintf("%d %d 10\n", y, x);
    WriteBytes(folder.File("grid.txt"), text);
    ui.AnswerFileNext(folder.File("grid.txt"));
    Run(ID_OPEN_GRIDDED_TOPOGRAPHY);
    ASSERT_EQ(m.NX, 60);
    ASSERT_EQ(m.NY, 45);
    ASSERT_EQ(m.xmin, -10.0f);
    ASSERT_EQ(m.ymin, -10.0f);

    // Everything in the model frame is 10 m further from the new origin: the same ground.
    ASSERT_EQ(data.lines.size(), 1u);
    EXPECT_EQ(data.lines[0].start.x, 30.0f);
    EXPECT_EQ(data.lines[0].start.y, 40.0f);
    EXPECT_EQ(data.lines[0].end.x, 70.0f);
    EXPECT_EQ(data.lines[0].vertices[0].y, 45.0f);
    EXPECT_EQ(data.receivers[0].x, 60.0f);
    EXPECT_EQ(data.sources[0].y, 40.0f);
    EXPECT_EQ(data.points[0].x, 60.0f);
    EXPECT_EQ(data.points[0].y, 50.0f);
    EXPECT_EQ(data.points[1].x, 1030.0f);
    EXPECT_EQ(data.frameX, -10.0f);
    // The borehole at x = 30.3 stands nearest the centre of column 20 (41 m from the new origin).
    EXPECT_EQ(m.logs[0]->m_gridI, 20);
    EXPECT_EQ(m.logs[0]->m_gridJ, 20);
    // The axes start at the new origin and reach the new grid's far side.
    const CAxisSetting3D& axes = doc.m_pMapDrawing->axisSetting;
    EXPECT_EQ(axes.axis[0].minimum, -10.0f);
    EXPECT_EQ(axes.axis[1].minimum, -10.0f);
    EXPECT_GE(axes.axis[0].maximum, m.xmax);
    EXPECT_GE(axes.axis[1].maximum, m.ymax);
    m.logs.clear();
}

TEST_F(TopographyCommands_, CreateTopography_GridsUnderAProgressWindowClosedBeforeItsMessages)
{
    FourPoints();
    int open = 0;
    std::vector<std::string> texts;
    CMessageWhileOpen asking(open);
    RegisterProgressWindow([&open, &texts](const CDlgProgress& record) {
        texts.push_back(record.m_text);
        return std::make_unique<COpenCountingWindow>(open);
    });
    // The scripted answers went to the fixture's double; the dialogs come to the one on top.
    AnswerArea(asking, 500000, 500100, 4000000, 4000100);
    Run(ID_CREATE_TOPOGRAPHY);
    RegisterProgressWindow(nullptr);
    EXPECT_EQ(texts, std::vector<std::string>{"Creating topography"});
    EXPECT_EQ(open, 0);
    ASSERT_FALSE(asking.Messages().empty());
    EXPECT_EQ(asking.Messages().back(), "Caution : no global coordinate information");
    EXPECT_EQ(asking.openAtMessage, std::vector<int>(asking.Messages().size(), 0));
    EXPECT_EQ(repaints, 1);
}

namespace
{

// Two soundings at (10, 25) and (90, 80) with tops at 50: the command proposes their extent.
void TwoSoundings(COrvandelData3D& set)
{
    set.dimension = 3;
    set.layerCount = 2;
    set.labelsAllocated = 1;
    set.gridNodeElevation.Assign(2, 2);
    const float xy[2][2] = {{10, 25}, {90, 80}};
    for (int i = 0; i < 2; ++i) {
        set.lines.emplace_back();
        set.lines.back().position = xy[i][0];
        set.lines.back().secondCoordinate = xy[i][1];
        CSiteLabel& label = set.SiteLabel(i);
        label.m_x = xy[i][0];
        label.m_y = xy[i][1];
        set.gridNodeElevation(i, 0) = 50.0f;
        set.gridNodeElevation(i, 1) = 40.0f;
    }
    g_dataSetTable.count = 1;
}

} // namespace

// Over a model open at 0..100, a build of 0..99,999 at 1 m cells that is tried anyway and runs
// out of memory: the area the command proposed from the soundings is not kept, nor anything
// else the command or the builder changed; the question offered No first.
TEST_F(TopographyCommands_, CreateTopography_ABuildThatRunsOutOfMemoryLeavesTheModelAsItWas)
{
    if (static_cast<double>(sysconf(_SC_PHYS_PAGES)) * static_cast<double>(sysconf(_SC_PAGESIZE)) > 3.0e10)
        GTEST_SKIP() << "this machine could hand out the surface matrix";
    if (kAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's allocator ends the process instead of refusing 40 GB";
    TwoSoundings(*g_dataSetTable.DataSet(0));
    AnswerArea(ui, 0, 100, 0, 100);
    Run(ID_CREATE_TOPOGRAPHY);
    const CGridModel& m = *g_dataSetTable.pGridModel;
    ASSERT_EQ(m.NX, 2);
    ASSERT_EQ(m.xmin, 0.0f);
    ASSERT_EQ(m.ymin, 0.0f);
    ASSERT_EQ(m.xmax, 100.0f);
    ASSERT_EQ(m.ymax, 100.0f);
    const float surface = m.surfaceMap(1, 1);
    const CTraveltimeData record = g_traveltimeData;
    const float zmax = m.zmax;
    const int geoUtm = doc.m_bGeoUtm;
    const int repainted = repaints;

    ui.Clear();
    ui.AnswerDialogNext([](CDialogRecord& r) {
        dynamic_cast<CDlgXYOrigin&>(r).edits = {0, 0, 99999, 99999};
        return IDOK;
    });
    ui.AnswerDialogNext([](CDialogRecord& r) {
        auto& size = dynamic_cast<CDlgModelSize&>(r);
        size.edits.DX = size.edits.DY = 1.0f;
        return IDOK;
    });
    ui.AnswerNext(IDYES);
    EXPECT_THROW(Run(ID_CREATE_TOPOGRAPHY), std::bad_alloc);
    ASSERT_EQ(ui.Records().back().kind, CScriptedUserInteraction::Record::Kind::Message);
    EXPECT_EQ(ui.Records().back().buttons, MessageButtons::YesNo);
    EXPECT_EQ(ui.Records().back().defaultButton, MessageDefault::Second);
    EXPECT_EQ(m.xmin, 0.0f);
    EXPECT_EQ(m.ymin, 0.0f);
    EXPECT_EQ(m.xmax, 100.0f);
    EXPECT_EQ(m.ymax, 100.0f);
    EXPECT_EQ(m.NX, 2);
    EXPECT_EQ(m.DX, 50.0f);
    EXPECT_EQ(m.zmax, zmax);
    ASSERT_TRUE(m.MapFits(m.surfaceMap));
    EXPECT_EQ(m.surfaceMap(1, 1), surface);
    EXPECT_EQ(g_traveltimeData.PointCount(), record.PointCount());
    EXPECT_EQ(g_traveltimeData.ReceiverCount(), record.ReceiverCount());
    ASSERT_EQ(g_traveltimeData.lines.size(), record.lines.size());
    EXPECT_EQ(g_traveltimeData.frameY, record.frameY);
    EXPECT_EQ(doc.m_bGeoUtm, geoUtm);
    EXPECT_EQ(repaints, repainted);
    float dx = 0.0f;
    GetProfileFloat("CellSizeX", dx);
    EXPECT_EQ(dx, 50.0f); // the next proposal is the last built grid's
}

namespace
{

// The start values of ranges never computed, as a section file leaves them.
void Unranged(COrvandelData3D& set)
{
    set.gridElevationMinimum = set.nodeElevationMinimum = 10000.0f;
    set.gridElevationMaximum = -10000.0f;
    set.nodeElevationMaximum = 0.0f;
}

// A model as a file opens it: 4 x 3 x 2 cells of 5 m over 0..20 x 0..15, its depth range -10..0,
// a receiver and a point in its frame and a borehole at (12, 7).
void OpenedModel(CGridModel& m)
{
    m.Allocate(4, 3, 2);
    m.modelNX = 4, m.modelNY = 3, m.modelNZ = 2;
    m.DX = m.DY = m.DZ = m.cellSize = 5.0f;
    m.xmin = 0.0f, m.xmax = 20.0f, m.ymin = 0.0f, m.ymax = 15.0f, m.zmin = -10.0f, m.zmax = 0.0f;
    m.surfaceMap.Allocate(4, 3, 0.0f);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 2; ++k)
                m.Value(i, j, k) = 300.0f + 10.0f * k;
    g_traveltimeData.receivers = {{10.0f, 5.0f, 0.0f, 0}};
    g_traveltimeData.points = {{10.0f, 5.0f, 0.0f, 1}};
    g_traveltimeData.RecountFlaggedPoints();
    g_traveltimeData.framedPointCount = 1;
    auto log = std::make_unique<CLog>();
    log->m_x = 12.0;
    log->m_y = 7.0;
    m.logs.push_back(std::move(log));
    m.SetLogLocation();
}

} // namespace

// With a model open and soundings loaded whose elevation ranges were never computed (their
// start values +-10,000), Create topography taken to its second dialog and cancelled there:
// the extent and depth range the search area proposed go, and nothing else changed either.
namespace
{

// Records the model's x minimum and z maximum at each message: the views paint behind it.
class CModelAtMessage : public CScriptedUserInteraction
{
public:
    int MessageBox(const std::string& text, const std::string& caption, MessageButtons buttons,
                   MessageIcon icon, MessageDefault defaultButton = MessageDefault::First) override
    {
        seen.emplace_back(g_dataSetTable.pGridModel->xmin, g_dataSetTable.pGridModel->zmax);
        return CScriptedUserInteraction::MessageBox(text, caption, buttons, icon, defaultButton);
    }
    std::vector<std::pair<float, float>> seen;
};

} // namespace

TEST_F(TopographyCommands_, CreateTopography_CancelInTheModelSizeLeavesTheOpenModelAsItWas)
{
    CGridModel& m = *g_dataSetTable.pGridModel;
    OpenedModel(m);
    CMapDrawer(*doc.m_pMapDrawing).SetDefaultAxisRanges(m);
    const CAxisSetting3D axes = doc.m_pMapDrawing->axisSetting;
    TwoSoundings(*g_dataSetTable.DataSet(0));
    Unranged(*g_dataSetTable.DataSet(0));
    ASSERT_GT(g_dataSetTable.DataSet(0)->gridElevationMinimum,
              g_dataSetTable.DataSet(0)->gridElevationMaximum);
    doc.m_iMode2D = PlanSlice;
    // The answers go to the double on top, which sees the model at each message.
    CModelAtMessage asking;
    asking.AnswerDialogNext([](CDialogRecord& r) {
        // The area proposed is the soundings' extent, taken as it is; meanwhile the model, which
        // the views paint behind the dialog, keeps its own.
        const auto& area = dynamic_cast<CDlgXYOrigin&>(r);
        EXPECT_EQ(area.xMin, 10.0);
        EXPECT_EQ(area.xMax, 90.0);
        const CGridModel& open = *g_dataSetTable.pGridModel;
        EXPECT_EQ(open.xmin, 0.0f);
        EXPECT_EQ(open.xmax, 20.0f);
        EXPECT_EQ(open.zmax, 0.0f);
        return IDOK;
    });
    asking.AnswerDialogNext([](CDialogRecord& r) {
        EXPECT_EQ(r.TemplateId(), CDlgModelSize::IDD);
        EXPECT_EQ(g_dataSetTable.pGridModel->xmin, 0.0f);
        EXPECT_EQ(g_dataSetTable.pGridModel->ymax, 15.0f);
        EXPECT_EQ(g_dataSetTable.pGridModel->zmin, -10.0f);
        return IDCANCEL;
    });
    Run(ID_CREATE_TOPOGRAPHY);
    ASSERT_EQ(asking.Records().back().kind, CScriptedUserInteraction::Record::Kind::Dialog);
    EXPECT_EQ(asking.Records().back().text, "Model size");
    // The search area's message shows the soundings' extent over the model's own.
    ASSERT_FALSE(asking.Messages().empty());
    EXPECT_EQ(asking.Messages()[0], "X 10.000000 90.000000 \nY 25.000000 80.000000 ");
    EXPECT_EQ(asking.seen, (std::vector<std::pair<float, float>>(asking.Messages().size(), {0.0f, 0.0f})));
    EXPECT_EQ(m.xmin, 0.0f);
    EXPECT_EQ(m.xmax, 20.0f);
    EXPECT_EQ(m.ymin, 0.0f);
    EXPECT_EQ(m.ymax, 15.0f);
    EXPECT_EQ(m.zmin, -10.0f);
    EXPECT_EQ(m.zmax, 0.0f);
    ASSERT_EQ(m.NX, 4);
    EXPECT_EQ(m.NZ, 2);
    EXPECT_EQ(m.Value(3, 2, 1), 310.0f);
    EXPECT_EQ(m.logs[0]->m_gridI, 2);
    EXPECT_EQ(g_traveltimeData.ReceiverCount(), 1);
    ASSERT_EQ(g_traveltimeData.PointCount(), 1);
    EXPECT_EQ(g_traveltimeData.points[0].x, 10.0f);
    EXPECT_EQ(doc.m_pMapDrawing->axisSetting.axis[0].minimum, axes.axis[0].minimum);
    EXPECT_EQ(doc.m_pMapDrawing->axisSetting.axis[0].maximum, axes.axis[0].maximum);
    EXPECT_EQ(doc.m_pMapDrawing->axisSetting.depth.minimum, axes.depth.minimum);
    EXPECT_EQ(doc.m_iMode2D, PlanSlice);
    EXPECT_EQ(repaints, 0);
    m.logs.clear();
}

// The search area's depth range comes only from data sets whose ranges were computed; with none,
// the model keeps its own. The soundings' tops lie at 50, their bottoms at 40.
TEST_F(TopographyCommands_, CreateTopography_TheSearchAreaTakesDepthsOnlyFromDataSetsThatHaveThem)
{
    const struct {
        bool ranged;
        float zmin, zmax;
    } cases[] = {{false, -10.0f, 0.0f}, {true, 40.0f, 50.0f}};
    for (const auto& c : cases) {
        CGridModel& m = *g_dataSetTable.pGridModel;
        m.zmin = -10.0f, m.zmax = 0.0f;
        COrvandelData3D& set = *g_dataSetTable.DataSet(0);
        set.lines.clear();
        TwoSoundings(set);
        set.gridColumnCount = set.nodesPerColumn = 2;
        Unranged(set);
        if (c.ranged)
            set.UpdateRanges();
        ui.Clear();
        AnswerArea(ui, 0, 100, 0, 100);
        Run(ID_CREATE_TOPOGRAPHY);
        ASSERT_EQ(m.NX, 2) << c.ranged;
        EXPECT_EQ(m.zmin, c.zmin) << c.ranged;
        EXPECT_EQ(m.zmax, c.zmax) << c.ranged;
    }
}

// "Show XY origin " with X = 1000, Y = 5000 on the model of 0..20 x 0..15: the whole extent
// moves, the receiver and the point keep their ground (so they lie 1000 and 5000 further from
// the origin, outside the grid), the borehole at (1012, 5007) finds column (2, 1) and the axes
// span the new extent. An origin no model can have is refused in the dialog.
TEST_F(TopographyCommands_, ModelOrigin_MovesTheWholeExtentAndWhatIsDrawnOverItFollows)
{
    CGridModel& m = *g_dataSetTable.pGridModel;
    OpenedModel(m);
    m.logs[0]->m_x = 1012.0;
    m.logs[0]->m_y = 5007.0;
    m.SetLogLocation();
    CMapDrawer(*doc.m_pMapDrawing).SetDefaultAxisRanges(m);
    const CommandEntry& entry = EntryOf(DisplayCommands(), ID_MODEL_ORIGIN);
    ui.AnswerDialogNext([](CDialogRecord& r) {
        auto& d = dynamic_cast<CDlgXYOrigin&>(r);
        d.edits.xMin = 1e308;
        return IDOK;
    });
    ui.AnswerDialogNext([](CDialogRecord& r) {
        auto& d = dynamic_cast<CDlgXYOrigin&>(r);
        d.edits.xMin = 1000.0;
        d.edits.yMin = 5000.0;
        return IDOK;
    });
    entry.run(context);
    EXPECT_EQ(ui.Messages(),
              std::vector<std::string>{
                  "No model can have this origin: the coordinate x min (1e+308) is beyond 1e+12."});
    EXPECT_EQ(m.xmin, 1000.0f);
    EXPECT_EQ(m.xmax, 1020.0f);
    EXPECT_EQ(m.ymin, 5000.0f);
    EXPECT_EQ(m.ymax, 5015.0f);
    EXPECT_EQ(g_traveltimeData.receivers[0].x, -990.0f);
    EXPECT_EQ(g_traveltimeData.receivers[0].y, -4995.0f);
    EXPECT_EQ(g_traveltimeData.points[0].x, -990.0f);
    EXPECT_EQ(g_traveltimeData.frameX, 1000.0f);
    EXPECT_EQ(m.logs[0]->m_gridI, 2);
    EXPECT_EQ(m.logs[0]->m_gridJ, 1);
    const CAxisSetting3D& axes = doc.m_pMapDrawing->axisSetting;
    EXPECT_EQ(axes.axis[0].minimum, 1000.0f);
    EXPECT_EQ(axes.axis[1].minimum, 5000.0f);
    EXPECT_GE(axes.axis[0].maximum, 1020.0f);
    EXPECT_LT(axes.axis[0].maximum, 1100.0f);
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(m.Value(3, 2, 1), 310.0f);

    ui.AnswerDialogNext([](CDialogRecord&) { return IDCANCEL; });
    entry.run(context);
    EXPECT_EQ(m.xmax, 1020.0f);
    EXPECT_EQ(repaints, 1);
    m.logs.clear();
}
