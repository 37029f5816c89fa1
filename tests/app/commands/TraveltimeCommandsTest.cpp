/*
 * Runs the traveltime menu commands against files written to a temporary folder and checks the
 * messages, the repaint count and the shared record g_traveltimeData. Answers to file and dialog
 * questions are queued on the scripted ui before a command runs, and the command takes them in
 * that order. Observation files fill sources, receivers and picks; calculated times are then
 * matched to those picks, and the results can go into a section file. The model tests go through
 * the shared grid in g_dataSetTable, so they set its size or counts themselves first.
 */
#include "app/commands/TraveltimeCommands.h"

#include "app/VoxtraDoc.h"
#include "app/VoxtraView.h"
#include "app/commands/CommandEntries.h"
#include "app/commands/FreshDocumentFixture.h"
#include "app/dialogs/DlgLineNumber.h"
#include "model/ModelTestSupport.h"
#include "platform/SharedMemory.h"
#include "support/FileBytes.h"
#include "support/ScriptedUserInteraction.h"

#include <gtest/gtest.h>

#include <malloc.h>

namespace
{

class TraveltimeCommands_ : public FreshDocumentTest
{
protected:
    // Calls the entry directly without asking for its enabled state, so a test can run a command
    // whatever Enabled would answer.
    void Run(int id) { EntryOf(TraveltimeCommands(), id).run(context); }
    bool Enabled(int id) { return StateOf(EntryOf(TraveltimeCommands(), id), context).enabled; }
};

TEST_F(TraveltimeCommands_, OpenObsFile_CountsThePicksAndRepaintsOrRefusesWithOneMessage)
{
    // The text holds a source count and its lines, a receiver count and its lines, then picks up
    // to the end as source, receiver and time. Here that is one source, two receivers and the
    // picks 1-1 and 1-2.
    WriteBytes(folder.File("obs.dat"), "1 \n1 0 0 5 \n2 \n1 1 0 6 \n2 2 0 7 \n1 1 0.5 \n1 2 0.75 \n");
    ui.AnswerFileNext(folder.File("obs.dat"));
    Run(ID_OPEN_OBS_FILE);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"# of traveltimes = 2"});
    EXPECT_EQ(g_traveltimeData.PickCount(), 2);
    EXPECT_EQ(repaints, 1);

    ui.Clear();
    // The last line names receiver 3 although the file declares two, so the whole file must be
    // refused.
    WriteBytes(folder.File("bad.dat"), "1 \n1 0 0 5 \n2 \n1 1 0 6 \n2 2 0 7 \n1 3 0.5 \n");
    ui.AnswerFileNext(folder.File("bad.dat"));
    Run(ID_OPEN_OBS_FILE);
    // A fatal check, because the next line indexes the first message.
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_NE(ui.Messages()[0].find("not read"), std::string::npos);
    // The two picks are those of the first file: a refused file must leave the earlier record in
    // place and cause no repaint.
    EXPECT_EQ(g_traveltimeData.PickCount(), 2);
    EXPECT_EQ(repaints, 1);

    // An empty answer stands for a cancelled file dialog, after which the repaint count must stay
    // at 1.
    ui.AnswerFileNext(std::nullopt);
    Run(ID_OPEN_OBS_FILE);
    EXPECT_EQ(repaints, 1);
}

TEST_F(TraveltimeCommands_, SaveThenOpenObsFile_RestoresTheRecordWithSourcesSnapped)
{
    // Source 0 has a z of -200000 and is written with 12.5, the z of the receiver half a unit
    // away. Source 1 keeps its own 3.0 although a receiver with z 4.0 lies one unit away.
    g_traveltimeData.sources = {{1.5f, 2.0f, -200000.0f, 0}, {8.0f, 0.0f, 3.0f, 0}};
    g_traveltimeData.receivers = {{1.0f, 2.0f, 12.5f, 0}, {9.0f, 0.0f, 4.0f, 0}};
    // Source and receiver are zero-based in memory and one-based in the file: {0, 1, 0.25} is
    // written as "1 2 0.250000".
    g_traveltimeData.picks = {{0, 1, 0.25f, 1, 0, 1, -1.0f}, {1, 0, 0.5f, 1, 1, 0, -1.0f}};
    EXPECT_TRUE(Enabled(ID_SAVE_OBS_FILE));
    ui.AnswerFileNext(folder.File("out.obs"));
    Run(ID_SAVE_OBS_FILE);
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_EQ(repaints, 0);
    // Compared byte for byte, so the blank before each line end, the CR LF pair and the six
    // decimals are part of the format being fixed here.
    EXPECT_EQ(ReadBytes(folder.File("out.obs")), "2 \r\n"
                                                 "1 1.500000 2.000000 12.500000 \r\n"
                                                 "2 8.000000 0.000000 3.000000 \r\n"
                                                 "2 \r\n"
                                                 "1 1.000000 2.000000 12.500000 \r\n"
                                                 "2 9.000000 0.000000 4.000000 \r\n"
                                                 "1 2 0.250000 \r\n"
                                                 "2 1 0.500000 \r\n");
    // Emptying the record first makes sure that what is checked below came from the file and not
    // from the values set above.
    g_traveltimeData = CTraveltimeData();
    ui.AnswerFileNext(folder.File("out.obs"));
    Run(ID_OPEN_OBS_FILE);
    ASSERT_EQ(g_traveltimeData.SourceCount(), 2);
    EXPECT_FLOAT_EQ(g_traveltimeData.sources[0].z, 12.5f);
    ASSERT_EQ(g_traveltimeData.PickCount(), 2);
    // The file's last line, "2 1 0.500000", comes back as the zero-based pair 1 and 0.
    EXPECT_EQ(g_traveltimeData.picks[1].source, 1);
    EXPECT_EQ(g_traveltimeData.picks[1].receiver, 0);
}

// One pick (1, 1) from an obs file of two sources and two receivers, then calculated times:
// the compatible count is of the picks that met a triple, not of the triples read.
TEST_F(TraveltimeCommands_, CalculatedTimes_TheCompatibleCountIsOfThePicksMet)
{
    WriteBytes(folder.File("obs.dat"), "2 \n1 0 0 5 \n2 10 0 5 \n2 \n1 0 0 6 \n2 5 0 7 \n1 1 0.5 \n");
    // None of these three triples is the pair 1-1, so the single pick meets nothing and the count
    // is 0.
    WriteBytes(folder.File("none.txt"), "1 2 0.1\n2 1 0.2\n2 2 0.3\n");
    // Two of the three triples are the pair 1-1, yet they meet the same pick, so the count is 1
    // and not 2.
    WriteBytes(folder.File("twice.txt"), "1 1 0.1\n2 1 0.2\n1 1 0.3\n");
    struct Case {
        int command;
        const char* file;
        int compatible;
    } cases[] = {
        {ID_READ_TRAVELTIME, "none.txt", 0},
        {ID_READ_TRAVELTIME_AND_COMPARE, "none.txt", 0},
        {ID_MAKE_ORVANDEL_FILES, "none.txt", 0},
        {ID_READ_TRAVELTIME, "twice.txt", 1},
        {ID_READ_TRAVELTIME_AND_COMPARE, "twice.txt", 1}, // two comparison lines, one pick
        {ID_MAKE_ORVANDEL_FILES, "twice.txt", 1},
    };
    // The observation file is opened again for each case, so a calculated time stored by the case
    // before cannot influence the count.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + " " + c.file);
        ui.AnswerFileNext(folder.File("obs.dat"));
        Run(ID_OPEN_OBS_FILE);
        ASSERT_EQ(g_traveltimeData.PickCount(), 1);
        // Drops the message from opening the observation file, so that index 0 below is the first
        // message of the command under test.
        ui.Clear();
        ui.AnswerFileNext(folder.File(c.file));
        Run(c.command);
        // A lower bound only, since a command may say more after the two counts, as the comparison
        // does with its lines.
        ASSERT_GE(ui.Messages().size(), 2u);
        EXPECT_EQ(ui.Messages()[0], "# of calculated traveltime = 3");
        EXPECT_EQ(ui.Messages()[1], "# of compatible traveltimes = " + std::to_string(c.compatible));
    }
}

TEST_F(TraveltimeCommands_, ClearAllTraveltimeData_KeepsPointsAndLinesAndTheRulesFollow)
{
    EXPECT_FALSE(Enabled(ID_SAVE_OBS_FILE));
    EXPECT_FALSE(Enabled(ID_CLEAR_TRAVELTIME_DATA));
    EXPECT_FALSE(Enabled(ID_READ_TRAVELTIME_AND_COMPARE));
    // One source and one receiver without a pick are enough to save, but not to read calculated
    // times.
    g_traveltimeData.sources = {{0, 0, 0, 0}};
    g_traveltimeData.receivers = {{1, 0, 0, 0}};
    EXPECT_TRUE(Enabled(ID_SAVE_OBS_FILE));
    EXPECT_FALSE(Enabled(ID_READ_TRAVELTIME));
    g_traveltimeData.picks = {{0, 0, 0.1f, 0, 0, 0, -1.0f}};
    // Points and lines are filled so that the clear command has something it must leave alone.
    g_traveltimeData.points = {{5, 5, 5, 1}};
    g_traveltimeData.lines.resize(1);
    EXPECT_TRUE(Enabled(ID_READ_TRAVELTIME));
    EXPECT_TRUE(Enabled(ID_READ_TRAVELTIME_AND_COMPARE));
    Run(ID_CLEAR_TRAVELTIME_DATA);
    // Counts cannot be negative, so a sum of 0 shows that the three lists are empty.
    EXPECT_EQ(
        g_traveltimeData.SourceCount() + g_traveltimeData.ReceiverCount() + g_traveltimeData.PickCount(), 0);
    EXPECT_EQ(g_traveltimeData.PointCount(), 1);
    EXPECT_EQ(g_traveltimeData.LineCount(), 1);
    EXPECT_EQ(repaints, 1);
}

TEST_F(TraveltimeCommands_, OpenAftFile_ReportsTheCellsAndShowsThePlan)
{
    // Two records: (1, 1, 1) = 100 and (2, 1, 1) = 200, little-endian.
    std::string bytes;
    // Appends the four bytes of the integer as they lie in memory. Floats are therefore passed as
    // their bit patterns, and the file is little-endian because the host is.
    auto put = [&](int32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
    put(1), put(1), put(1), put(0x42c80000); // 100.0f
    put(2), put(1), put(1), put(0x43480000); // 200.0f
    WriteBytes(folder.File("m.aft"), bytes);
    // Starts from a mode other than the expected 0, so the check below proves that the command set
    // it.
    doc.m_iMode2D = -1;
    // A level of an earlier, deeper grid: the one-level grid of the file has only level 0.
    context.display.m_nSlice = 20;
    // The grid as at start-up: the file sizes it (a grid an earlier test left would keep its size).
    g_dataSetTable.pGridModel->Allocate(0, 0, 0);
    ui.AnswerFileNext(folder.File("m.aft"));
    Run(ID_OPEN_AFT_FILE);
    const CGridModel& m = *g_dataSetTable.pGridModel;
    // The file has no header with a size: the largest first index, 2, gives NX. The record (2, 1,
    // 1) then lands in the zero-based cell (1, 0, 0).
    ASSERT_EQ(m.NX, 2);
    EXPECT_FLOAT_EQ(m.Value(1, 0, 0), 200.0f);
    ASSERT_EQ(ui.Messages().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the number open.
    EXPECT_EQ(ui.Messages()[0].rfind("Number of cells = ", 0), 0u);
    EXPECT_EQ(doc.m_iMode2D, 0);
    EXPECT_EQ(context.display.m_nSlice, 0);
    EXPECT_EQ(repaints, 1);
}

// The message counts the cells the file set, and only a file that set one becomes the model's:
// 64 KiB of text gives records whose indices all lie far outside a 4 x 4 x 2 model.
TEST_F(TraveltimeCommands_, OpenAftFile_CountsTheCellsSetAndTakesOnlyAFileThatSetOne)
{
    // The sentence is 32 characters long, so 2048 copies give exactly 65536 bytes, or 4096 records
    // of 16 bytes. An index made of four such characters is at least 0x20202020 = 538976288, far
    // beyond a side of 4.
    std::string text;
    while (text.size() < 65536)
        text += "This is no aft file, only text. ";
    text.resize(65536);
    WriteBytes(folder.File("text.aft"), text);
    // (1, 1, 1) over air keeps the air; (2, 1, 1) and (4, 4, 2) are set; (5, 1, 1) is outside.
    std::string records;
    // Writes one 16-byte record: three one-based indices, then the value as a float.
    auto put = [&](int32_t i, int32_t j, int32_t k, float v) {
        for (int32_t n : {i, j, k})
            records.append(reinterpret_cast<const char*>(&n), 4);
        records.append(reinterpret_cast<const char*>(&v), 4);
    };
    // Of the four records the first meets air and the third lies outside, which leaves the count
    // of 2 expected below.
    put(1, 1, 1, 5.0f), put(2, 1, 1, 6.0f), put(5, 1, 1, 7.0f), put(4, 4, 2, 8.0f);
    WriteBytes(folder.File("some.aft"), records);
    const struct {
        const char* file;
        const char* said;
        bool taken;
    } cases[] = {{"text.aft", "Number of cells = 0", false}, {"some.aft", "Number of cells = 2", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        CGridModel& m = *g_dataSetTable.pGridModel;
        // Both cases start from the same grid of ones with a single air cell, so a changed cell
        // can only come from the file just opened.
        m.Allocate(4, 4, 2);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 2; ++k)
                    m.Value(i, j, k) = 1.0f;
        m.Value(0, 0, 0) = m.airValue;
        // Gives the document a known model file name first; whether that name is replaced shows if
        // the opened file was taken.
        doc.ModelReadFrom(folder.File("before.md3"));
        ui.Clear();
        ui.AnswerFileNext(folder.File(c.file));
        Run(ID_OPEN_AFT_FILE);
        EXPECT_EQ(ui.Messages(), std::vector<std::string>{c.said});
        EXPECT_EQ(doc.ModelFile(), folder.File(c.taken ? c.file : "before.md3"));
        // 4 x 4 x 2 = 32: the record with index 5 must not make an already sized grid grow.
        EXPECT_EQ(m.NX * m.NY * m.NZ, 32);
        EXPECT_EQ(m.Value(0, 0, 0), m.airValue);
        EXPECT_EQ(m.Value(1, 0, 0), c.taken ? 6.0f : 1.0f);
        EXPECT_EQ(m.Value(3, 3, 1), c.taken ? 8.0f : 1.0f);
    }
}

// A section of two shots of three traces whose node elevations hold the observed times.
void WriteSectionFixture(const std::string& path)
{
    COrvandelData3D s;
    s.InitAndClear(10, 10, 10, 0, 0, 0);
    for (int shot = 0; shot < 2; ++shot) {
        COrvandelData::Line line;
        line.position = 10.0f * shot;
        for (int t = 0; t < 3; ++t) {
            COrvandelData::Node node;
            node.x = 5.0f * t;
            // Gives 0, 1, 2 for shot 0 and 10, 11, 12 for shot 1, so a node's time tells which
            // shot and trace it belongs to.
            node.elevation = 10.0f * shot + t; // observed time
            line.nodes.push_back(node);
        }
        s.lines.push_back(line);
    }
    // A fatal failure in a helper returns from the helper only; the calling test would carry on
    // without its file.
    ASSERT_TRUE(s.WriteSectionFile(path, 0, 0));
}

TEST_F(TraveltimeCommands_, WriteCalculatedTimes_MatchesWithinOneSkipsOutsideAndUncalculated)
{
    WriteSectionFixture(folder.File("in.vs"));
    // Line 2 is data set 1. Matches: (0, 1) observed 1.5 near 1; (1, 2) observed 12 near 12.
    g_traveltimeData.picks = {
        {0, 0, 1.5f, 1, 0, 1, 0.7f},  // match
        {0, 0, 12.0f, 1, 1, 2, 0.9f}, // match
        {0, 0, 3.0f, 1, 0, 0, 0.5f},  // |3 - 0| not below 1
        {0, 0, 0.0f, 1, 0, 0, -1.0f}, // no calculated time
        {0, 0, 0.0f, 1, 2, 0, 0.5f},  // shot outside the section
        {0, 0, 0.0f, 1, 0, 3, 0.5f},  // trace outside the shot
        {0, 0, 0.0f, 0, 0, 0, 0.5f},  // another line
    };
    ui.AnswerFileNext(std::nullopt); // the save dialog, if the model gives no rows it never opens
    EXPECT_EQ(WriteCalculatedTimesToSection(folder.File("in.vs"), 2), 2);
    const COrvandelData3D& s = *g_refractionSection;
    EXPECT_EQ(s.dataType, 3);
    // The calculated time replaces the observed one in elevation. The value checked next, 1.0,
    // equals the section's own time at this node, not the 1.5 of the pick.
    EXPECT_FLOAT_EQ(s.lines[0].nodes[1].elevation, 0.7f);
    EXPECT_FLOAT_EQ(s.lines[0].nodes[1].value, 1.0f);
    EXPECT_FLOAT_EQ(s.lines[1].nodes[2].elevation, 0.9f);
    EXPECT_FLOAT_EQ(s.lines[0].nodes[0].elevation, 0.0f);

    // The pick's 5.0 differs from the section's 1.0 by 4, which is not below 1, so nothing
    // matches.
    g_traveltimeData.picks = {{0, 0, 5.0f, 1, 0, 1, 0.7f}};
    ui.Clear();
    EXPECT_EQ(WriteCalculatedTimesToSection(folder.File("in.vs"), 2), 0);
    EXPECT_TRUE(ui.Records().empty()); // no save dialog
    // A section that cannot be read gives -1, which callers can tell from 0 for a section without
    // matches.
    EXPECT_EQ(WriteCalculatedTimesToSection(folder.File("missing.vs"), 2), -1);
}

TEST_F(TraveltimeCommands_,
       ReadAndSaveOrvandelFile_CancelOnTheLineNumberWritesNothingAndRepeatsKeepMemoryFlat)
{
    WriteSectionFixture(folder.File("in.vs"));
    // Data set 0 corresponds to line number 1, the number the dialog is expected to offer.
    g_traveltimeData.picks = {{0, 0, 1.5f, 0, 0, 1, 0.7f}};
    ui.AnswerFileNext(folder.File("in.vs"));
    ui.AnswerDialogNext([](CDialogRecord& r) {
        EXPECT_EQ(static_cast<CDlgLineNumber&>(r).lineNumber, 1);
        return IDCANCEL;
    });
    Run(ID_READ_AND_SAVE_ORVANDEL_FILE);
    // The section was read before the line number was asked for, so it holds its two lines, but
    // its type is still 0 and not the 3 set when times are written.
    EXPECT_EQ(g_refractionSection->dataType, 0);
    EXPECT_EQ(g_refractionSection->LineCount(), 2);

    // The answers must be queued in the order the command asks: section to read, line number, file
    // to write.
    auto runOnce = [&] {
        ui.AnswerFileNext(folder.File("in.vs"));
        ui.AnswerDialogNext([](CDialogRecord&) { return IDOK; });
        ui.AnswerFileNext(folder.File("out.vs"));
        Run(ID_READ_AND_SAVE_ORVANDEL_FILE);
    };
    runOnce();
    // uordblks is the number of allocated bytes in the glibc heap. The first sample follows a
    // complete run, so storage that is built once and kept does not count as growth.
    const size_t after1 = mallinfo2().uordblks;
    for (int n = 0; n < 3; ++n)
        runOnce();
    const size_t after4 = mallinfo2().uordblks;
    // The limit covers three further runs together, less than 1000000 bytes in total.
    EXPECT_LT(after4, after1 + 1000000) << "each run must reuse, not add, the section's storage";
    EXPECT_LT(after1, size_t(200) << 20);
}

TEST_F(TraveltimeCommands_, UpdateModelCells_NeedsAllThreeCounts)
{
    CGridModel& m = *g_dataSetTable.pGridModel;
    // Sets the counts without allocating cells, which is enough because this test asks only for
    // states and runs no command.
    m.NX = 2, m.NY = 2, m.NZ = 0;
    EXPECT_FALSE(Enabled(ID_READ_AND_SAVE_ORVANDEL_FILE));
    m.NZ = 1;
    EXPECT_TRUE(Enabled(ID_READ_AND_SAVE_ORVANDEL_FILE));
    // Without a cell the section command would be disabled, but opening observations and making
    // the files do not depend on the model.
    m.NX = m.NY = m.NZ = 0;
    EXPECT_TRUE(Enabled(ID_OPEN_OBS_FILE));
    EXPECT_TRUE(Enabled(ID_MAKE_ORVANDEL_FILES));
}

} // namespace
