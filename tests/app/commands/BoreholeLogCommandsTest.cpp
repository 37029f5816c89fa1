/*
 * Drives the borehole log import on a small grid of the global data set table, both through the
 * command entries and by calling ImportLogFiles and ImportLogDataFile directly. Test files are
 * written to the fixture's folder, and scripted answers stand in for the question and the file
 * dialog, so they must be queued before a command runs. Results are read back from the grid
 * model's logs, the recorded messages, the data set count and the repaint counter. Since these
 * build up within a test, message indices start over only after ui.Clear().
 */
#include "app/commands/BoreholeLogCommands.h"

#include "app/VoxtraDoc.h"
#include "app/VoxtraView.h"
#include "app/commands/CommandEntries.h"
#include "app/commands/FreshDocumentFixture.h"
#include "foundation/helpers/Globals.h"
#include "geo/georef/GeoReference.h"
#include "model/ModelTestSupport.h"
#include "model/logs/Log.h"
#include "platform/BinaryStream.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/SharedMemory.h"
#include "support/FileBytes.h"
#include "support/ScriptedUserInteraction.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

class BoreholeLogCommands_ : public FreshDocumentTest
{
protected:
    // The override hides the base SetUp, so it has to call it itself. The grid is then 4 by 4
    // cells of 10 units, spanning 0 to 40 both ways, with surface 3.0 everywhere except 12.5 in
    // column (0, 0), so an elevation of 12.5 shows which column was looked up.
    void SetUp() override
    {
        FreshDocumentTest::SetUp();
        g_currentFolder = folder.File("");
        CGridModel& m = *g_dataSetTable.pGridModel;
        m.Allocate(4, 4, 1);
        m.xmin = 0, m.ymin = 0, m.xmax = 40, m.ymax = 40;
        m.DX = m.DY = 10.0f;
        m.surfaceMap.Allocate(4, 4, 3.0f);
        m.surfaceMap(0, 0) = 12.5f;
        m.logs.clear();
    }
    // EntryOf throws for an id that is not in the table, so a missing entry fails the test instead
    // of passing as a disabled one.
    bool Enabled(int id) { return StateOf(EntryOf(BoreholeLogCommands(), id), context).enabled; }
    // Two depth and value lines follow the given keys, so the file holds a readable log even when
    // keys is empty.
    std::string TextLog(const std::string& name, const std::string& keys)
    {
        const std::string path = folder.File(name);
        WriteBytes(path, keys + "1.0 5\n2.0 8\n");
        return path;
    }
};

TEST_F(BoreholeLogCommands_, ThreeIntoTwoWithYesGiveFiveAndTheDataSetsLeave)
{
    CGridModel& m = *g_dataSetTable.pGridModel;
    m.logs.push_back(std::make_unique<CLog>());
    m.logs.push_back(std::make_unique<CLog>());
    g_dataSetTable.count = 3;
    ui.AnswerNext(IDYES);
    ui.AnswerFileNext(TextLog("a.txt", "XY 5 5\nELEVATION 1\n"));
    EntryOf(BoreholeLogCommands(), ID_IMPORT_LOG_TEXT).run(context);
    EXPECT_EQ(m.logs.size(), 3u);
    // The question is recorded like any other message, so it takes index 0 and the summary index
    // 1.
    EXPECT_EQ(ui.Messages()[0],
              "There are 2 borings in current file.\n\nDo you want to append to current data (Yes) or clear "
              "current data (No) ?");
    EXPECT_EQ(ui.Messages()[1], "1 files were imported");
    EXPECT_EQ(g_dataSetTable.count, 0);
    EXPECT_EQ(doc.m_pMapDrawing->ShowBorehole, 1);
    EXPECT_EQ(repaints, 1);

    ui.Clear();
    // Appends to the three logs already there. The missing file is named and passed over without
    // stopping the import, so the return value counts logs read, 2 of 3 paths, and "b" lands at
    // index 3.
    EXPECT_EQ(ImportLogFiles(
                  doc, {TextLog("b.txt", "XY 5 5\n"), folder.File("none.txt"), TextLog("c.txt", "")}, false),
              2);
    EXPECT_EQ(m.logs.size(), 5u);
    EXPECT_EQ(ui.Messages()[0],
              "The file \"" + folder.File("none.txt") + "\" cannot be read: No such file or directory.");
    EXPECT_EQ(ui.Messages()[1], "2 files were imported");
    EXPECT_EQ(m.logs[3]->m_name, "b");
}

// Files none of which gives a log: the section data sets stay in the table, and each file is named
// with why; one log read among them and the data sets leave.
TEST_F(BoreholeLogCommands_, AnImportThatReadsNoLogKeepsTheSectionDataSets)
{
    const std::string missing = folder.File("missing.txt"), loop = folder.File("loop.txt"),
                      fifo = folder.File("pipe.txt"), garbage = folder.File("garbage.txt");
    // The link's relative target is its own name in the same folder, so resolving it goes round
    // until the system gives ELOOP.
    ASSERT_EQ(symlink("loop.txt", loop.c_str()), 0);
    // No process opens the write end, so a plain blocking open for reading would wait here.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    WriteBytes(garbage, "@@@@ #### $$$$ %%%%\n\x01\x02\x03\n");
    const std::vector<std::string> failing = {missing, loop, fifo, garbage};
    auto cannot = [](const std::string& path, const char* why) {
        return "The file \"" + path + "\" cannot be read: " + why + ".";
    };
    const std::string notAFile = "\"" + fifo + "\" is not a regular file; it was not read.";
    struct Case {
        bool xml;
        std::vector<std::string> messages;
    } cases[] = {
        {false,
         {cannot(missing, "No such file or directory"), cannot(loop, "Too many levels of symbolic links"),
          notAFile,
          "The file \"" + garbage + "\" holds no log: no line of a depth and a value, and no layer.",
          "0 files were imported"}},
        {true,
         {cannot(missing, "No such file or directory"), cannot(loop, "Too many levels of symbolic links"),
          notAFile,
          "XMLファイルを開けませんでした。\n\n同じフォルダーにdtdファイルがあることを確認してください。",
          "0 XML files were imported"}},
    };
    alarm(30); // a reader that waits on the FIFO ends the run instead of hanging it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml ? "XML" : "text");
        // Put back for each case, so the check for 3 below does not depend on what the case before
        // it left.
        g_dataSetTable.count = 3;
        ui.Clear();
        EXPECT_EQ(ImportLogFiles(doc, failing, c.xml), 0);
        EXPECT_EQ(ui.Messages(), c.messages);
        EXPECT_EQ(g_dataSetTable.count, 3);
        EXPECT_TRUE(g_dataSetTable.pGridModel->logs.empty());
    }
    // Cancels the pending alarm; otherwise its signal could end the process during a later test.
    alarm(0);
    // The good file comes after the four failing ones, so this also shows that earlier failures do
    // not stop the import. The count is still 3 from the loop, and one log is enough to make it 0.
    std::vector<std::string> oneGood = failing;
    oneGood.push_back(TextLog("good.txt", "XY 5 5\n"));
    EXPECT_EQ(ImportLogFiles(doc, oneGood, false), 1);
    EXPECT_EQ(g_dataSetTable.count, 0);
}

TEST_F(BoreholeLogCommands_, NoThenCancelLeavesNoLogs)
{
    CGridModel& m = *g_dataSetTable.pGridModel;
    m.logs.push_back(std::make_unique<CLog>());
    // No clears the logs before a file is chosen, so cancelling the dialog afterwards does not
    // bring the old log back, and no repaint is asked for.
    ui.AnswerNext(IDNO);
    ui.AnswerFileNext(std::nullopt);
    EntryOf(BoreholeLogCommands(), ID_IMPORT_LOG_XML).run(context);
    EXPECT_TRUE(m.logs.empty());
    EXPECT_EQ(repaints, 0);
}

TEST_F(BoreholeLogCommands_, PlacementByLatLonAndTheSurfaceElevationOfTheColumn)
{
    CGridModel& m = *g_dataSetTable.pGridModel;
    const std::string latlon = TextLog("ll.txt", "LATLON 35.0 139.0\n");
    // Without a georeference on data set 0 the log keeps x = y = 0, so column (0, 0).
    ImportLogFiles(doc, {latlon, TextLog("out.txt", "XY 100 5\n")}, false);
    ASSERT_EQ(m.logs.size(), 2u);
    EXPECT_EQ(m.logs[0]->m_x, 0.0);
    EXPECT_EQ(m.logs[0]->m_y, 0.0);
    EXPECT_EQ(m.logs[0]->m_elevation, 12.5);
    EXPECT_EQ(m.logs[1]->m_elevation, 0.0); // outside the grid

    m.logs.clear();
    COrvandelData3D& set0 = *g_dataSetTable.DataSet(0);
    set0.geoReference = std::make_unique<CGeoReference>();
    CGeoReference& g = *set0.geoReference;
    g.EnsureCornerPoints();
    // Corners run south-west, south-east, north-west, north-east; the log's 35.0, 139.0 lies
    // midway between them in both directions.
    const double lat[4] = {34.99, 34.99, 35.01, 35.01}, lon[4] = {138.99, 139.01, 138.99, 139.01};
    for (int c = 0; c < 4; ++c)
        g.corners[size_t(c)]->latitude = lat[c], g.corners[size_t(c)]->longitude = lon[c];
    g.CornersToUtm(0);
    g.SetCornerModelPoints(0, 40, 0, 40, 0);
    double x = 0, y = 0;
    // Built with the same calls in the same order as the data set's georeference, so the test
    // checks that the import uses that conversion, not how accurate the conversion is.
    CGeoReference oracle;
    oracle.EnsureCornerPoints();
    for (int c = 0; c < 4; ++c)
        oracle.corners[size_t(c)]->latitude = lat[c], oracle.corners[size_t(c)]->longitude = lon[c];
    oracle.CornersToUtm(0);
    oracle.SetCornerModelPoints(0, 40, 0, 40, 0);
    oracle.LatLonToModelXY(35.0, 139.0, 0, x, y);
    ui.Clear();
    ImportLogFiles(doc, {latlon}, false);
    ASSERT_EQ(m.logs.size(), 1u);
    EXPECT_DOUBLE_EQ(m.logs[0]->m_x, x);
    EXPECT_DOUBLE_EQ(m.logs[0]->m_y, y);
    // Zero is the position used without a georeference, so this rules out a match of two untouched
    // zeros.
    EXPECT_NE(m.logs[0]->m_x, 0.0);
}

TEST_F(BoreholeLogCommands_, SixtyFilesGiveFiftyLogs)
{
    std::vector<std::string> paths;
    for (int n = 0; n < 60; ++n)
        paths.push_back(TextLog(Sprintf("log%02d.txt", n), "XY 5 5\n"));
    // The import stops at 50 logs, and the summary is the first message, so the ten files left
    // over are not reported one by one.
    EXPECT_EQ(ImportLogFiles(doc, paths, false), 50);
    EXPECT_EQ(g_dataSetTable.pGridModel->logs.size(), 50u);
    EXPECT_EQ(ui.Messages()[0], "50 files were imported");
}

TEST_F(BoreholeLogCommands_, UpdateRuleNeedsAGridOutsideTheSections)
{
    EXPECT_TRUE(Enabled(ID_IMPORT_LOG_TEXT));
    doc.m_iMode2D = 1;
    EXPECT_FALSE(Enabled(ID_IMPORT_LOG_XML));
    // Leaves the section mode again, so the next refusal can come only from the empty grid.
    doc.m_iMode2D = -1;
    g_dataSetTable.pGridModel->NY = 0;
    EXPECT_FALSE(Enabled(ID_IMPORT_LOG_TEXT));
}

TEST_F(BoreholeLogCommands_, ImportLogDataFile_CountsAndBadFilesLeaveTheLogs)
{
    CGridModel& m = *g_dataSetTable.pGridModel;
    CLog a, b;
    a.m_x = 1.0, a.m_y = 2.0, a.m_elevation = 3.0;
    b.m_x = 4.0;
    // The count in the header is given apart from the number of records written, so the two can
    // disagree. Record a goes first and b after it; their different m_x and m_y values show below
    // that the order is kept.
    auto file = [&](int32_t count, int logs, size_t cut = 0) {
        CBinaryWriter out;
        out.WriteInt32(count);
        for (int n = 0; n < logs; ++n)
            (n == 0 ? a : b).WriteRaw(out);
        std::string bytes = out.TakeBytes();
        bytes.resize(bytes.size() - cut);
        WriteBytes(folder.File("logs.bin"), bytes);
        return folder.File("logs.bin");
    };
    EXPECT_EQ(ImportLogDataFile(doc, file(2, 2)), 2);
    ASSERT_EQ(m.logs.size(), 2u);
    EXPECT_EQ(m.logs[0]->m_y, 2.0);
    EXPECT_EQ(m.logs[1]->m_x, 4.0);
    EXPECT_EQ(ui.Messages().back(), "Number of borehole data = 2");
    EXPECT_EQ(doc.m_pMapDrawing->ShowBorehole, 1);

    for (const std::string& path : {file(-1, 0), file(2, 2, 3), file(0, 0), folder.File("missing.bin")}) {
        EXPECT_EQ(ImportLogDataFile(doc, path), 0);
        EXPECT_EQ(m.logs.size(), 2u);
    }
    ui.Clear();
    // A file that cannot be opened gives its one message and no "Number of borehole data" line
    // after it.
    EXPECT_EQ(ImportLogDataFile(doc, folder.File("missing.bin")), 0);
    EXPECT_EQ(ui.Messages().size(), 1u);
}

TEST_F(BoreholeLogCommands_, ImportLogDataFile_HostilePathsAreAMessageNotAnAbort)
{
    // Paths handed over by another program: each must be refused with the message, never thrown.
    const std::string loop = folder.File("loop.bin");
    std::filesystem::create_symlink("loop.bin", loop);
    const std::string plain = folder.File("plain.bin");
    WriteBytes(plain, "x");
    const std::string fifo = folder.File("pipe.bin");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A non-zero error selects the message with the system's text for it, and 0 the one for a path
    // that is not a regular file. The long name has 304 characters, above the usual limit of 255
    // for one path component.
    struct Case {
        std::string path;
        int error; // 0: no regular file
    } cases[] = {
        {loop, ELOOP},
        {JoinPath(loop, "logs.bin"), ELOOP},                         // through a loop
        {JoinPath(plain, "logs.bin"), ENOTDIR},                      // a file used as a folder
        {folder.File(std::string(300, 'n') + ".bin"), ENAMETOOLONG}, // a name too long
        {fifo, 0},
    };
    for (const Case& c : cases) {
        // Cut to 80 characters to keep the long name from flooding the failure output.
        SCOPED_TRACE(c.path.substr(0, 80));
        ui.Clear();
        EXPECT_EQ(ImportLogDataFile(doc, c.path), 0);
        EXPECT_EQ(ui.Messages(),
                  std::vector<std::string>{
                      c.error ? "The file \"" + c.path + "\" cannot be read: " + std::strerror(c.error) + "."
                              : "\"" + c.path + "\" is not a regular file; it was not read."});
        EXPECT_TRUE(g_dataSetTable.pGridModel->logs.empty());
    }
}

} // namespace
