/*
 * Checks the commands that load section files and 2D text into the global data set table, and what
 * a load does to the grid model, the traveltime tables and the document. Where a command will ask
 * something, the test first queues the answers, then runs the command entry or calls the importer,
 * and last compares messages, globals and repaints. Queued answers are used up in turn, so they
 * must stand in the order in which the questions come. The table, the model and the traveltime
 * data outlive a test, so the fixture empties the model and the line ends of slot 0 before each
 * one.
 */
#include "app/commands/SectionImportCommands.h"

#include "app/VoxtraDoc.h"
#include "app/VoxtraView.h"
#include "app/commands/CommandEntries.h"
#include "app/commands/FreshDocumentFixture.h"
#include "app/drawing/MapDrawer.h"
#include "foundation/contracts/DlgModelSize.h"
#include "foundation/contracts/DlgXYOrigin.h"
#include "foundation/helpers/Globals.h"
#include "geo/coordinates/PlaneRectangular.h"
#include "geo/georef/GeoReference.h"
#include "model/ModelTestSupport.h"
#include "model/logs/Log.h"
#include "platform/Format.h"
#include "platform/SharedMemory.h"
#include "support/FileBytes.h"
#include "support/ScriptedUserInteraction.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

// A version-12 site set of two sites, with or without a kind-3 georeference of 4 x 3 cells.
std::string SiteSet(bool georeferenced)
{
    // The two variants share the site part and the closing name and differ only in the piece
    // between them: a 1 followed by four corners, cell counts and sizes, or a lone 0. A difference
    // between tests that use them therefore comes from the georeference.
    return std::string("2003 12 3.0\n"
                       "0 2 1.0\n"
                       "10.0 1 20.0\n"
                       "10.0 20.0 1.5 -1.0 0 0 L1 S1\n"
                       "0.0 5.0 1 1.0\n"
                       "30.0 1 40.0\n"
                       "30.0 40.0 2.5 -1.0 3 2 L2 S2\n"
                       "0.0 6.0 1 1.0\n"
                       "2 2\n"
                       "0.0 0.0 5.0 4.0\n"
                       "1.0 1.0 6.0 5.0\n"
                       "0\n"
                       "2 2\n"
                       "0.0 0.0 4.5 0.2 0.3\n"
                       "1.0 0.0 5.5 0.4 0.5\n"
                       "0\n"
                       "0 0\n"
                       "0\n"
                       "0\n"
                       "0\n") +
           (georeferenced ? "1\n"
                            "35.0 139.0\n"
                            "35.0 139.01\n"
                            "35.01 139.0\n"
                            "35.01 139.01\n"
                            "4 3\n"
                            "100.0 200.0\n"
                            "2.5 5.0\n"
                          : "0\n") +
           "SiteName\n";
}

// Adds to the fresh document an empty grid model, a lookup of command states and two writers of
// input files, which return the full path so that a call can stand directly as a scripted answer.
class SectionImportCommands_ : public FreshDocumentTest
{
protected:
    void SetUp() override
    {
        FreshDocumentTest::SetUp();
        g_currentFolder = folder.File("");
        CGridModel& m = *g_dataSetTable.pGridModel;
        // Counts and extents are zeroed by hand as well, so no test depends on what an allocation
        // of no cells leaves in them.
        m.Allocate(0, 0, 0);
        m.NX = m.NY = m.NZ = 0;
        m.xmin = m.ymin = m.xmax = m.ymax = 0;
        m.logs.clear();
        // The slot's line ends are not the reader's: earlier loads leave theirs.
        COrvandelData3D& set0 = *g_dataSetTable.DataSet(0);
        set0.startDistance = set0.endDistance = 0.0f;
    }
    // The state is worked out anew on each call from the fixture's context, so calls before and
    // after an import can be compared.
    bool Enabled(int id) { return StateOf(EntryOf(SectionImportCommands(), id), context).enabled; }
    std::string File(const std::string& name, const std::string& text)
    {
        WriteBytes(folder.File(name), text);
        return folder.File(name);
    }
    // A refraction section of one shot of two traces.
    std::string SectionFile(const std::string& name)
    {
        // Three grid nodes bound two columns, at x 0, 10 and 20 with the surface at 50. The single
        // shot stands at 0 and its traces at 10 and 20, with 0.01 and 0.02 in their elevation
        // field.
        COrvandelData3D s;
        s.AllocateAll(2000, 2000, 100);
        s.dimension = 2;
        s.gridColumnCount = 2;
        s.gridNodeX.Assign(3, 1);
        s.gridNodeElevation.Assign(3, 1);
        for (int c = 0; c < 3; ++c)
            s.gridNodeX(c, 0) = 10.0f * c, s.gridNodeElevation(c, 0) = 50.0f;
        COrvandelData::Line line;
        line.position = 0.0f;
        for (float x : {10.0f, 20.0f}) {
            COrvandelData::Node node;
            node.x = x;
            node.elevation = x / 1000.0f;
            line.nodes.push_back(node);
        }
        s.lines.push_back(line);
        // A failed write is only recorded and the path still returned, because the ASSERT macros
        // cannot be used in a function that returns a value.
        EXPECT_TRUE(s.WriteSectionFile(folder.File(name), 0, 0));
        return folder.File(name);
    }
};

// The origin asked for moves the model only with a section that is added. A section file carries
// no plan ends of its line: after the origin the geometry step refuses it (with its message,
// rather than placing the shots at NaN), as it refuses one whose shot would overflow the sources;
// such a section is not added, and the model's extent, the stations and boreholes over it and the
// axes stay as they were. Where the slot holds line ends from an earlier load the section is
// placed, and everything over the grid follows the new origin with it.
TEST_F(SectionImportCommands_, OneSection_MovesTheModelToTheOriginAskedOnlyWhenTheSectionIsAdded)
{
    // Each row sets two conditions of the slot and the source table and names the outcome. The
    // file and the origin given are the same for all rows.
    const struct {
        const char* what;
        bool lineEnds;    // the slot holds line ends, so the shots can be placed
        bool fullSources; // the sources' table is full
        const char* told; // in the message after the counts
        bool added;
    } cases[] = {
        {"no line ends", false, false, "same start and end distance", false},
        {"full sources", true, true, "Too many sources", false},
        {"placed", true, false, "# of sources=2 # of receivers=3 # of traveltimes=2", true},
    };
    const std::string path = SectionFile("line.vs");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A model of 80 x 60 cells of 5 m over 0..400 x 0..300, with a survey line, a receiver,
        // a source and a topography point in its frame and a borehole in world coordinates.
        CGridModel& m = *g_dataSetTable.pGridModel;
        // The model is rebuilt in each pass because an added section moves it: 80 cells of 5 give
        // 400 and 60 cells give 300.
        m.Allocate(80, 60, 1);
        m.DX = m.DY = m.DZ = 5.0f;
        m.xmin = m.ymin = 0.0f, m.xmax = 400.0f, m.ymax = 300.0f;
        // Ties the axes to the model as it stands now, so that their minimum can be seen to follow
        // the origin or to stay at 0.
        CMapDrawer(*doc.m_pMapDrawing).SetDefaultAxisRanges(m);
        CTraveltimeData& data = g_traveltimeData;
        data = CTraveltimeData{};
        data.lines.push_back({{20.0f, 30.0f}, {60.0f, 30.0f}, {{40.0f, 35.0f}}});
        data.receivers = {{50.0f, 40.0f, 0.0f, 0}};
        data.sources = {{20.0f, 30.0f, 0.0f, 0}};
        // Counting starts at 1 because one source is already there, so the table ends up holding
        // exactly kMaxSources and the section's single shot is one too many.
        if (c.fullSources)
            for (int n = 1; n < CTraveltimeData::kMaxSources; ++n)
                data.sources.push_back({20.0f + 10.0f * float(n), 30.0f, 0.0f, 0});
        data.points = {{50.0f, 40.0f, 5.0f, 1}};
        data.framedPointCount = 1;
        auto log = std::make_unique<CLog>();
        log->m_x = log->m_y = 30.3;
        m.logs.clear();
        m.logs.push_back(std::move(log));
        // With cells of 5 from 0 the borehole at 30.3 falls in column 6 (30.3 / 5 = 6.06).
        m.SetLogLocation();
        ASSERT_EQ(m.logs[0]->m_gridI, 6);
        // The line from (1000, 2000) to (1100, 2000) over distances 0 to 100.
        g_dataSetTable.count = 0;
        COrvandelData3D& slot = *g_dataSetTable.DataSet(0);
        // Distance 0 to 100 spans x 1000 to 1100, so one unit of distance is one metre of x and a
        // trace at distance 10 lands at 1010. Equal distances give no such scale, which is the
        // refused case.
        slot.startDistance = 0.0f, slot.endDistance = c.lineEnds ? 100.0f : 0.0f;
        slot.startX = 1000.0f, slot.endX = 1100.0f, slot.startY = slot.endY = 2000.0f;
        ui.Clear();
        repaints = 0;

        int origins = 0;
        ui.AnswerFileNext(path);
        ui.AnswerDialogNext([&](CDialogRecord& r) {
            EXPECT_EQ(r.TemplateId(), CDlgXYOrigin::IDD);
            auto& d = dynamic_cast<CDlgXYOrigin&>(r);
            d.edits.xMin = 500.0, d.edits.yMin = 150.0;
            // Counts the dialog's calls, because the origin is asked for before it is known
            // whether the section can be added; a refused section must have asked too.
            ++origins;
            return IDOK;
        });
        EntryOf(SectionImportCommands(), ID_OPEN_DISPERSION_CURVE_FILE).run(context);
        EXPECT_EQ(origins, 1);
        // Fatal, since both messages are indexed below.
        ASSERT_EQ(ui.Messages().size(), 2u);
        EXPECT_EQ(ui.Messages()[0], "# of models = 1 # of layers = 0 Dimension = 2");
        EXPECT_NE(ui.Messages()[1].find(c.told), std::string::npos) << ui.Messages()[1];
        // Compares two truth values, so one line checks that the refusal is told when the section
        // is left out and that it is absent when the section is added.
        EXPECT_EQ(ui.Messages()[1].find("The section was not added.") != std::string::npos, !c.added);
        // The view is repainted once in every case, the refused ones included.
        EXPECT_EQ(repaints, 1);

        // By hand: an added section moves the frame by (-500, -150).
        EXPECT_EQ(g_dataSetTable.count, c.added ? 1 : 0);
        // Every expectation below is written through these two shifts. With an added section xmin
        // becomes 500 and xmax 900; in a refused case -dx is minus zero, which compares equal to
        // 0.
        const float dx = c.added ? -500.0f : 0.0f, dy = c.added ? -150.0f : 0.0f;
        EXPECT_EQ(m.xmin, -dx);
        EXPECT_EQ(m.ymin, -dy);
        EXPECT_EQ(m.xmax, 400.0f - dx);
        EXPECT_EQ(m.ymax, 300.0f - dy);
        ASSERT_EQ(data.lines.size(), 1u);
        EXPECT_EQ(data.lines[0].start.x, 20.0f + dx);
        EXPECT_EQ(data.lines[0].end.y, 30.0f + dy);
        EXPECT_EQ(data.lines[0].vertices[0].x, 40.0f + dx);
        EXPECT_EQ(data.receivers[0].x, 50.0f + dx);
        EXPECT_EQ(data.sources[0].y, 30.0f + dy);
        EXPECT_EQ(data.points[0].x, 50.0f + dx);
        EXPECT_EQ(data.points[0].y, 40.0f + dy);
        // In the new frame the borehole lies at 30.3 in a model that starts at 500, so its column
        // comes out as 0, the first one. In a refused case it keeps column 6.
        EXPECT_EQ(m.logs[0]->m_gridI, c.added ? 0 : 6);
        EXPECT_EQ(doc.m_pMapDrawing->axisSetting.axis[0].minimum, -dx);
        EXPECT_EQ(doc.m_pMapDrawing->axisSetting.axis[1].minimum, -dy);
        if (c.added) {
            // The section's shot and traces stand on their own ground in the new frame.
            ASSERT_EQ(data.SourceCount(), 2);
            // Index 1 is the section's shot, appended after the source that was there: distance 0
            // is x 1000 on the line, and 500 after the shift.
            EXPECT_EQ(data.sources[1].x, 1000.0f - 500.0f);
            EXPECT_EQ(data.sources[1].y, 2000.0f - 150.0f);
            // One receiver from before and the two traces make three, the same total the message
            // gives.
            ASSERT_EQ(data.ReceiverCount(), 3);
            EXPECT_EQ(data.receivers[1].x, 1010.0f - 500.0f);
            EXPECT_EQ(data.receivers[2].x, 1020.0f - 500.0f);
            EXPECT_EQ(data.PickCount(), 2);
        } else {
            EXPECT_EQ(data.SourceCount(), c.fullSources ? CTraveltimeData::kMaxSources : 1);
            EXPECT_EQ(data.ReceiverCount(), 1);
            EXPECT_EQ(data.PickCount(), 0);
        }
    }
    // The model is global, so the borehole is taken out again rather than left to whatever runs
    // next.
    g_dataSetTable.pGridModel->logs.clear();
}

// A site set without a georeference asks twice, first for the area and then for the cell size, so
// the two dialog answers are queued in that order. An area of 40 with cells of 10 gives the 4
// columns checked at the end.
TEST_F(SectionImportCommands_, OneSiteSet_BuildsTheTopographyAndShowsIt)
{
    ui.AnswerFileNext(File("sites.pvs", SiteSet(false)));
    ui.AnswerDialogNext([](CDialogRecord& r) {
        auto& area = dynamic_cast<CDlgXYOrigin&>(r);
        area.edits.xMin = 0, area.edits.xMax = 40, area.edits.yMin = 0, area.edits.yMax = 40;
        return IDOK;
    });
    ui.AnswerDialogNext([](CDialogRecord& r) {
        auto& size = dynamic_cast<CDlgModelSize&>(r);
        size.edits.DX = size.edits.DY = 10.0f;
        return IDOK;
    });
    EntryOf(SectionImportCommands(), ID_OPEN_DISPERSION_CURVE_FILE).run(context);
    EXPECT_EQ(g_dataSetTable.count, 1);
    EXPECT_EQ(ui.Messages()[0], "# of models = 2 # of layers = 2 Dimension = 3");
    EXPECT_EQ(doc.m_iMode2D, SurfaceElevationMap);
    EXPECT_EQ(g_dataSetTable.pGridModel->NX, 4);
}

// Covers two failures that must leave the table's count alone: a path that does not exist, and a
// readable file offered when every slot is taken.
TEST_F(SectionImportCommands_, AnUnreadableFileTakesNoSlotAndAFullTableRefuses)
{
    ui.AnswerFileNext(folder.File("missing.pvs"));
    EntryOf(SectionImportCommands(), ID_OPEN_DISPERSION_CURVE_FILE).run(context);
    EXPECT_EQ(g_dataSetTable.count, 0);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_NE(ui.Messages()[0].find("missing.pvs"), std::string::npos);

    ui.Clear();
    // Only the count is raised, which is enough to make the table look full without loading
    // anything.
    g_dataSetTable.count = CDataSetTable::kMaxDataSets;
    const std::string path = File("sites.pvs", SiteSet(false));
    EXPECT_FALSE(ImportDispersionCurveFile(doc, path));
    EXPECT_EQ(g_dataSetTable.count, CDataSetTable::kMaxDataSets);
    EXPECT_EQ(ui.Messages().size(), 1u);
    // The repaint count was not reset between the two halves, so this speaks for both of them.
    EXPECT_EQ(repaints, 0);
}

// The question about global coordinates belongs to a load whose files are all georeferenced. Here
// b is not, so the import must go through without asking and leave the document's flag at 0.
TEST_F(SectionImportCommands_, ThreeFilesTwoGeoreferencedAskNothing)
{
    const std::string a = File("a.pvs", SiteSet(true)), b = File("b.pvs", SiteSet(false)),
                      c = File("c.pvs", SiteSet(true));
    EXPECT_TRUE(Enabled(ID_OPEN_DISPERSION_CURVE_FILES));
    EXPECT_EQ(ImportDispersionCurveFiles(doc, {a, b, c}), 3);
    EXPECT_EQ(ui.Messages()[0], "3 files were imported");
    // Looks through every record and not just the messages after the count, so the question is
    // found wherever it might have been asked.
    for (const auto& r : ui.Records())
        EXPECT_NE(r.text, "Do you want to use global coordinate ?");
    EXPECT_EQ(g_dataSetTable.count, 3);
    EXPECT_EQ(doc.m_bGeoUtm, 0);
    EXPECT_EQ(g_traveltimeData.PointCount(), g_traveltimeData.ReceiverCount());
    // The same entry was enabled before the import, so it is the loaded sets that switch it off.
    EXPECT_FALSE(Enabled(ID_OPEN_DISPERSION_CURVE_FILES));
}

// Files none of which reads: the loaded data sets, the receivers and the model's extents stay,
// and each file is named with why; one that reads among them replaces them.
TEST_F(SectionImportCommands_, AReplacingImportThatReadsNoFileKeepsWhatWasLoaded)
{
    const std::string a = File("a.pvs", SiteSet(false)), b = File("b.pvs", SiteSet(true));
    ASSERT_EQ(ImportDispersionCurveFiles(doc, {a, b}), 2);
    // The address is kept to show later that slot 0 still holds the same object, not an equal one
    // that was loaded again.
    const COrvandelData3D* first = g_dataSetTable.DataSet(0);
    const int receivers = g_traveltimeData.ReceiverCount();
    const float xmax = g_dataSetTable.pGridModel->xmax;
    // Without receivers to lose, the later check that their number is unchanged would prove
    // nothing.
    ASSERT_GT(receivers, 0);
    const std::string missing = folder.File("missing.pvs"), loop = folder.File("loop.pvs"),
                      fifo = folder.File("pipe.pvs"), garbage = File("garbage.pvs", "@@@@ #### $$$$\n");
    // The link names itself, relative to its own folder, so resolving it can never end and the
    // system reports too many levels.
    ASSERT_EQ(symlink("loop.pvs", loop.c_str()), 0);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ui.Clear();
    alarm(30); // a reader that waits on the FIFO ends the run instead of hanging it
    EXPECT_EQ(ImportDispersionCurveFiles(doc, {missing, loop, fifo, garbage}), 0);
    // Cancels the timer, which would otherwise end the whole test process during some later test.
    alarm(0);
    // The reasons come in the order of the paths, with the count last. The garbage file can be
    // opened and read, so its message speaks of its content and not of a system error.
    EXPECT_EQ(ui.Messages(),
              (std::vector<std::string>{
                  "The file \"" + missing + "\" cannot be read: No such file or directory.",
                  "The file \"" + loop + "\" cannot be read: Too many levels of symbolic links.",
                  "\"" + fifo + "\" is not a regular file; it was not read.",
                  "The file \"" + garbage + "\" could not be read as a section file.",
                  "0 files were imported",
              }));
    EXPECT_EQ(g_dataSetTable.count, 2);
    EXPECT_EQ(g_dataSetTable.DataSet(0), first);
    EXPECT_EQ(first->LineCount(), 2);
    ASSERT_NE(g_dataSetTable.DataSet(1)->geoReference, nullptr);
    EXPECT_EQ(g_traveltimeData.ReceiverCount(), receivers);
    EXPECT_EQ(g_dataSetTable.pGridModel->xmax, xmax);

    ui.Clear();
    // One good file is enough to replace both loaded sets. Slot 0 held a, which has no
    // georeference, so finding one there afterwards shows that b took its place.
    EXPECT_EQ(ImportDispersionCurveFiles(doc, {missing, b}), 1);
    EXPECT_EQ(ui.Messages()[1], "1 files were imported");
    EXPECT_EQ(g_dataSetTable.count, 1);
    EXPECT_NE(g_dataSetTable.DataSet(0)->geoReference, nullptr); // b's
}

// A refused file does not count when the importer decides whether all files are georeferenced:
// with bad left out, the two loads of a still lead to the question. The same path may be given
// twice and fills two slots.
TEST_F(SectionImportCommands_, AllGeoreferencedWithYesTurnsGlobalAndARefusedFileIsNamed)
{
    const std::string a = File("a.pvs", SiteSet(true)), bad = File("bad.pvs", "not a section\n");
    ui.AnswerNext(IDOK);  // the refusal
    ui.AnswerNext(IDOK);  // the count
    ui.AnswerNext(IDYES); // global coordinates
    EXPECT_EQ(ImportDispersionCurveFiles(doc, {a, bad, a}), 2);
    const auto messages = ui.Messages();
    EXPECT_NE(messages[0].find("bad.pvs"), std::string::npos);
    EXPECT_EQ(messages[1], "2 files were imported");
    EXPECT_EQ(messages[2], "Do you want to use global coordinate ?");
    EXPECT_EQ(doc.m_bGeoUtm, 1);
}

// Offers two paths more than the table holds. The surplus is announced before the count, and the
// literal 100 in the last check has to change together with kMaxDataSets.
TEST_F(SectionImportCommands_, TheMultiFileImportStopsAtTheTablesCapacity)
{
    const std::string a = File("a.pvs", SiteSet(false));
    const std::vector<std::string> paths(CDataSetTable::kMaxDataSets + 2, a);
    EXPECT_EQ(ImportDispersionCurveFiles(doc, paths), CDataSetTable::kMaxDataSets);
    EXPECT_EQ(g_dataSetTable.count, CDataSetTable::kMaxDataSets);
    const auto messages = ui.Messages();
    EXPECT_NE(messages[0].find("the last 2 files"), std::string::npos);
    EXPECT_EQ(messages[1], "100 files were imported");
}

} // namespace

namespace
{

// Row n reads n.5, 2n and n % 10, so each stored value tells which row and column it came from. Of
// 8000 rows 7000 are kept; the last is row 6999 with 6999.5, 13998 and 9.
TEST_F(SectionImportCommands_, Open2DText_SevenThousandAtMostAndNoKeepsNorthThenEast)
{
    std::string text;
    for (int n = 0; n < 8000; ++n)
        text += Sprintf("%d.5 %d %d\n", n, 2 * n, n % 10);
    ui.AnswerFileNext(File("big.txt", text));
    // The first answer closes the message with the number of rows, the second declines the change
    // of coordinates.
    ui.AnswerNext(IDOK);
    ui.AnswerNext(IDNO);
    EntryOf(SectionImportCommands(), ID_OPEN_2D_TEXT_DATA).run(context);
    EXPECT_EQ(ui.Messages()[0], "Number of data = 7000");
    EXPECT_EQ(ui.Messages()[1], "Change coordinate to XY ?");
    COrvandelData3D& set = *g_dataSetTable.DataSet(0);
    EXPECT_EQ(g_dataSetTable.count, 1);
    EXPECT_EQ(set.dimension, 3);
    ASSERT_EQ(set.LineCount(), 7000);
    EXPECT_EQ(set.SiteLabelAt(6999).m_y, 6999.5f); // first column: north
    EXPECT_EQ(set.SiteLabelAt(6999).m_x, 13998.0f);
    EXPECT_EQ(set.gridNodeElevation.Get(6999, 0), 9.0f);
    EXPECT_EQ(repaints, 0);
    // The command also writes this listing under a relative name, so it lands in the current
    // directory. The first 38 characters cover the index, the pair 0.5 and 0, and the same pair
    // swapped.
    EXPECT_EQ(ReadBytes("2D_data.txt").substr(0, 38), "0 0.500000 0.000000  0.000000 0.500000");

    ui.Clear();
    // The second row has only two numbers and ends the reading there. Had it been skipped, the
    // complete third row would have made the count 2.
    ui.AnswerFileNext(File("short.txt", "1 2 3\n4 5\n6 7 8\n"));
    ui.AnswerNext(IDOK);
    ui.AnswerNext(IDNO);
    EntryOf(SectionImportCommands(), ID_OPEN_2D_TEXT_DATA).run(context);
    EXPECT_EQ(ui.Messages()[0], "Number of data = 1");
    EXPECT_EQ(g_dataSetTable.DataSet(0)->LineCount(), 1);
}

TEST_F(SectionImportCommands_, Open2DText_YesPlacesByTheZoneNineConversion)
{
    ui.AnswerFileNext(File("ll.txt", "36.0 139.8 250\n"));
    ui.AnswerNext(IDOK);
    ui.AnswerNext(IDYES);
    EntryOf(SectionImportCommands(), ID_OPEN_2D_TEXT_DATA).run(context);
    double x = 0, y = 0;
    // The expected point is computed with float degrees and the same short value of pi, because
    // the comparison is exact: 139.8 has no exact float form, and starting from the double would
    // give a slightly different result.
    CPlaneRectangular().LatLonToXYBessel(36.0f / 180.0 * 3.141592654, 139.8f / 180.0 * 3.141592654, x, y);
    const CSiteLabel& label = g_dataSetTable.DataSet(0)->SiteLabelAt(0);
    // The conversion returns the northing in x and the easting in y, so the two are exchanged for
    // the label, whose x points east.
    EXPECT_EQ(label.m_x, static_cast<float>(y));
    EXPECT_EQ(label.m_y, static_cast<float>(x));
    // A check that does not rest on the converter: at 36 N the northing from the origin must be
    // small.
    EXPECT_LT(std::abs(label.m_y), 20000.0f); // zone IX's origin lies at 36 N, 139 50' E
}

} // namespace
