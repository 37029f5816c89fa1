/*
 * Checks how a CGridModel works with its borehole logs: bedrock tops and boundary picking, lists
 * of soil names, the grid column of a log, and reading logs from a binary file. The tests build
 * small models whose results can be worked out by hand, then compare return values, model fields
 * and the messages to the user. Several of the functions also write a text trace into the folder
 * named by g_currentFolder, so the fixture points that global at a folder of its own before a test
 * and puts it back afterwards.
 */
#include "model/GridModel.h"
#include "model/logs/Log.h"
#include "model/logs/LogDataFile.h"
#include "support/ScriptedUserInteraction.h"

#include "foundation/helpers/Globals.h"
#include "platform/AtomicFile.h"
#include "platform/BinaryStream.h"
#include "platform/SettingsStore.h"
#include "support/ByteBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace
{

// Gives a test its own trace folder, and a recorder for messages. g_currentFolder belongs to the
// whole process, so two tests of this fixture must not run at once in threads of one process.
class GridModelLogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Settings stored under this key would otherwise carry over into the test.
        CSettingsStore::Instance().DeleteKey("SOFTWARE\\Quellion Applications");
        // The process id keeps test programs running side by side apart, and the test name keeps
        // the tests of one process apart.
        m_folder = std::filesystem::temp_directory_path() /
                   ("gridlogs-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
        m_savedFolder = g_currentFolder;
        g_currentFolder = m_folder.string();
    }
    void TearDown() override
    {
        // Restored before the folder is removed, so the global never names a deleted folder.
        g_currentFolder = m_savedFolder;
        std::error_code ec;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the test.
        std::filesystem::remove_all(m_folder, ec);
    }
    std::string Trace(const std::string& name) const
    {
        std::string text;
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns one. After a failed read the caller's comparison still runs.
        EXPECT_TRUE(ReadWholeFile((m_folder / name).string(), text)) << name;
        return text;
    }

    std::filesystem::path m_folder;
    std::string m_savedFolder;
    // Handed to no model, yet the models' messages turn up here, so it has to be alive while they
    // are called.
    CScriptedUserInteraction m_ui;
};

// Builds a log from (symbol, bottom depth) pairs listed downwards. A layer's top is the bottom of
// the one before it, or the log's own elevation for the first, so the order of the pairs matters.
std::unique_ptr<CLog> MakeLog(const std::string& label, double x, double y, double elevation,
                              std::initializer_list<std::pair<const char*, float>> layers)
{
    auto log = std::make_unique<CLog>();
    log->m_text = label;
    log->m_x = x;
    log->m_y = y;
    log->m_elevation = elevation;
    for (const auto& [symbol, depth] : layers) {
        auto layer = std::make_unique<CGeologicalDataInformationBoring>();
        layer->m_soilSymbol = symbol;
        layer->m_depth = depth;
        log->m_layers.push_back(std::move(layer));
    }
    return log;
}

// Two columns along x (cells 10 x 10 x 10, origin 0, grid top and surface at 100), each holding
// 100, 200 ... 500 downwards.
void TwoColumns(CGridModel& m)
{
    m.Allocate(2, 1, 5);
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 5; ++k)
            m.Value(i, 0, k) = 100.0f * (k + 1);
    m.DX = m.DY = m.DZ = 10.0f;
    // The five cells of 10 below the top at 100 end at 50; a change to the cell count or DZ has to
    // change this too.
    m.zmin = 50.0f;
    m.zmax = 100.0f;
    m.surfaceMap.Allocate(2, 1, 100.0f);
}

} // namespace

TEST_F(GridModelLogsTest, BedrockVelocityAtBoreholesTracesEveryLog)
{
    CGridModel m;
    TwoColumns(m);
    m.sBedrockSoilName = "Rk";
    m.logs.push_back(MakeLog("B-0", 5, 5, 100, {{"B", 3.0f}, {"Rk", 10.0f}}));
    m.logs.push_back(MakeLog("B-1", 500, 5, 100, {{"Rk", 2.0f}}));
    m.logs.push_back(MakeLog("B-2", 15, 5, 100, {{"B", 3.0f}}));
    // The result counts all three logs, including the one beside the grid and the one without
    // bedrock. In the trace of B-2, 100 + 1e8 = 100000100 lies midway between two floats, which
    // are 8 apart there, and comes out as 100000096.
    EXPECT_EQ(m.BedrockVelocityAtBoreholes(250, 0, 1000, 0), 3);
    // B-0: bedrock top 3 below 100, cell k 0; B-1 beside the grid (bedrock from its top): no
    // surface; B-2: no bedrock layer, so its elevation is -1e8 and k far below the grid.
    EXPECT_EQ(
        Trace("bedrock_velocity_at_boreholes.txt"),
        "0 5.000000 5.000000 100.000000 97.000000 3.000000 100.000000 0 0 0 B-0\r\n"
        "1 500.000000 5.000000 -100000000.000000 100.000000 -100000000.000000 0.000000 50 0 0 B-1\r\n"
        "2 15.000000 5.000000 100.000000 -100000000.000000 100000096.000000 0.000000 1 0 10000010 B-2\r\n");
    // A map of the wrong size would make the reads below invalid, so the test stops here in that
    // case.
    ASSERT_TRUE(m.MapFits(m.boundaryMap));
    // The boundary is a depth below the surface, not an elevation. The velocity 250 lies midway
    // between the 200 and 300 of the second and third cells, whose centres are 15 and 25 deep,
    // which gives 20.
    EXPECT_NEAR(m.boundaryMap(0, 0), 20.0f, 1e-4f);
    EXPECT_NEAR(m.boundaryMap(1, 0), 20.0f, 1e-4f);
}

TEST_F(GridModelLogsTest, SoilNameListsAreSortedAndUnique)
{
    CGridModel m;
    m.logs.push_back(MakeLog("a", 0, 0, 0, {{"Sg", 1}, {"B", 2}}));
    m.logs.push_back(MakeLog("b", 0, 0, 0, {{"Sg", 1}, {"", 2}}));
    m.logs[0]->m_layers[0]->m_soilName = "砂礫";
    m.logs[0]->m_layers[1]->m_soilName = "盛土";
    m.logs[1]->m_layers[0]->m_soilName = "砂礫";
    // This layer has an empty symbol but a name: the symbol is left out of the list while the name
    // is still collected.
    m.logs[1]->m_layers[1]->m_soilName = "x";
    // An entry from before the call must vanish, as the list is rebuilt and not added to.
    m.soilNames = {"stale"};
    EXPECT_EQ(m.CreateSoilNameArray(1), 2);
    EXPECT_EQ(m.soilNames, (std::vector<std::string>{"B", "Sg"}));
    // The order is that of the character codes, so the Latin x comes before the Japanese names.
    EXPECT_EQ(m.soilExplanations, (std::vector<std::string>{"x", "盛土", "砂礫"}));
    // The argument 1 asks for the summary message; the next test passes 0 and gets none.
    EXPECT_EQ(m_ui.Messages(),
              (std::vector<std::string>{"Number of soil name = 2\nNumber of soil explanation = 3"}));
    EXPECT_EQ(Trace("CreateSoilNameArray.txt"), "0 B\r\n1 Sg\r\n");
}

TEST_F(GridModelLogsTest, SoilNamesBeyond256AreLeftOutWithAMessage)
{
    CGridModel m;
    m.logs.push_back(std::make_unique<CLog>());
    for (int n = 0; n < 300; ++n) {
        auto layer = std::make_unique<CGeologicalDataInformationBoring>();
        // Starting at 1000 gives every symbol four digits, so sorting as text keeps the numeric
        // order and the 256th symbol is S1255.
        layer->m_soilSymbol = "S" + std::to_string(1000 + n);
        m.logs[0]->m_layers.push_back(std::move(layer));
    }
    EXPECT_EQ(m.CreateSoilNameArray(0), 256);
    EXPECT_TRUE(m_ui.Messages().empty());
    EXPECT_EQ(m.soilNames.back(), "S1255");
    EXPECT_EQ(m.CreateSoilNameArray(1), 256);
    // One message more than for a list that fits: the summary is joined by one about the names
    // left out.
    EXPECT_EQ(m_ui.Messages().size(), 2u);
}

TEST_F(GridModelLogsTest, SetLogLocationTakesTheNearestColumnAndTheLowerOneOnATie)
{
    CGridModel m;
    m.Allocate(4, 3, 1);
    m.DX = 10.0f;
    m.DY = 20.0f;
    m.xmin = 100.0f;
    m.ymin = 200.0f;
    m.zmin = -5.0f;
    m.zmax = 50.0f;
    struct Case {
        double x, y;
        int i, j;
    };
    // Column centres are at x = 105, 115, 125, 135 and row centres at y = 210, 230, 250. So 110 is
    // a tie and goes to column 0, and 121 is 4 from column 2 but 6 from column 1. Points outside
    // the grid go to the nearest edge column.
    const Case cases[] = {
        {110, 210, 0, 0}, // between the centres of columns 0 and 1 / on the centre of row 0
        {136, 250, 3, 2}, {1000, 1000, 3, 2}, {50, 0, 0, 0}, {121, 239, 2, 1},
    };
    for (const Case& c : cases)
        m.logs.push_back(MakeLog("L", c.x, c.y, 1.5, {}));
    m.SetLogLocation();
    for (size_t n = 0; n < std::size(cases); ++n) {
        EXPECT_EQ(m.logs[n]->m_gridI, cases[n].i) << n;
        EXPECT_EQ(m.logs[n]->m_gridJ, cases[n].j) << n;
    }
    const std::string trace = Trace("SetLogLocation.txt");
    // The nested searches find the end of the second line, so just the header and the first log
    // are compared.
    EXPECT_EQ(trace.substr(0, trace.find("\r\n", trace.find("\r\n") + 2) + 2),
              "z_min = -5.000000 z_max = 50.000000\r\n"
              "0 110.000000 210.000000 1.500000 : 10.000000 10.000000 : 0 0 : 2.000000 L\r\n");
}

TEST_F(GridModelLogsTest, ReadLogDataFileReplacesTheLogsAndTraces)
{
    CBinaryWriter out;
    out.WriteInt32(2);
    for (int n = 0; n < 2; ++n) {
        CLog log;
        log.m_x = 10.0 * (n + 1);
        log.m_y = 5.0;
        log.m_elevation = 20.0;
        // The members of a sample are value, depth and penetration, in that order; the trace below
        // prints the depth first.
        log.m_samples = {{7.0f, 1.5f, 30.0f}};
        log.WriteRaw(out);
    }
    const std::string path = (m_folder / "logs.bin").string();
    ASSERT_TRUE(WriteFileAtomically(path, out.Bytes()));

    CGridModel m;
    m.logs.push_back(MakeLog("old", 0, 0, 0, {}));
    EXPECT_EQ(ReadLogDataFile(m, path), 2);
    ASSERT_EQ(m.logs.size(), 2u);
    EXPECT_EQ(m.logs[1]->m_x, 20.0);
    EXPECT_EQ(Trace("ImportLogData.txt"), "0 10.000000 5.000000 20.000000\r\n"
                                          "0 0 1.500000 7.000000\r\n"
                                          "1 20.000000 5.000000 20.000000\r\n"
                                          "1 0 1.500000 7.000000\r\n");
    EXPECT_TRUE(m_ui.Messages().empty());
}

TEST_F(GridModelLogsTest, ReadLogDataFileReadsAtMostFiftyAndRefusesDamage)
{
    // The count in the header and the number of records are given separately, so that a file can
    // promise more than it holds.
    auto fileOf = [&](int32_t count, int records, const std::string& name) {
        CBinaryWriter out;
        out.WriteInt32(count);
        for (int n = 0; n < records; ++n)
            CLog().WriteRaw(out);
        const std::string path = (m_folder / name).string();
        EXPECT_TRUE(WriteFileAtomically(path, out.Bytes()));
        return path;
    };
    CGridModel m;
    // Logs beyond the fiftieth are dropped with one message, but the read still succeeds.
    EXPECT_EQ(ReadLogDataFile(m, fileOf(60, 60, "sixty.bin")), 50);
    EXPECT_EQ(m.logs.size(), 50u);
    ASSERT_EQ(m_ui.Messages().size(), 1u);

    m_ui.Clear();
    EXPECT_EQ(ReadLogDataFile(m, fileOf(5, 4, "short.bin")), 0);
    EXPECT_EQ(m.logs.size(), 50u) << "a damaged file leaves the logs as they were";
    EXPECT_EQ(m_ui.Messages().size(), 1u);

    m_ui.Clear();
    // A count of zero or less is no error: there is no message, and the fifty logs from the first
    // read stay.
    EXPECT_EQ(ReadLogDataFile(m, fileOf(0, 0, "none.bin")), 0);
    EXPECT_EQ(ReadLogDataFile(m, fileOf(-3, 0, "negative.bin")), 0);
    EXPECT_TRUE(m_ui.Messages().empty());
    EXPECT_EQ(ReadLogDataFile(m, (m_folder / "absent.bin").string()), 0);
    EXPECT_EQ(m.logs.size(), 50u);
    EXPECT_EQ(m_ui.Messages(), std::vector<std::string>{"The file \"" + (m_folder / "absent.bin").string() +
                                                        "\" cannot be read: No such file or directory."});
}

TEST_F(GridModelLogsTest, AnEmptyOrDegenerateGridPlacesNoLogAndReadsNoCell)
{
    CGridModel m; // no cells, no maps, DX = DY = DZ = 0
    m.logs.push_back(MakeLog("L", 5, 5, 10, {{"Rk", 2.0f}}));
    m.sBedrockSoilName = "Rk";
    // The log is still counted although there is no column to place it in, and cell sizes of zero
    // must not lead to a cell index.
    EXPECT_EQ(m.BedrockVelocityAtBoreholes(100, 0, 1000, 0), 1);
    m.SetLogLocation();
    EXPECT_EQ(m.logs[0]->m_gridI, -1);
    EXPECT_EQ(m.logs[0]->m_gridJ, -1);
    m.CalculateAverageVelocity(30.0f);
    m.PickBoundaryInColumn(100, 0, 0, 0, 1000, 0, nullptr, 0, nullptr, 0);
    // Either state of the map is accepted: not allocated, or allocated with no columns.
    EXPECT_FALSE(m.boundaryMap.Exists() && m.boundaryMap.Nx() > 0);

    m.Allocate(1, 1, 2); // cells but no surface map and no cell sizes
    m.CalculateAverageVelocity(30.0f);
    // -1e8 marks a column without a result, so the maps are made but hold no velocity or depth.
    EXPECT_EQ(m.averageMap(0, 0), -1e8f);
    m.PickBoundaryInColumn(100, 0, 0, 0, 1000, 0, nullptr, 0, nullptr, 0);
    EXPECT_EQ(m.boundaryMap(0, 0), -1e8f);
    EXPECT_EQ(m.BedrockVelocityAtBoreholes(100, 0, 1000, 0), 1);
}
