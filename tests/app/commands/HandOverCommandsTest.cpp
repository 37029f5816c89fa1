/*
 * Runs the commands that hand a section over to an external program and checks each stage of the
 * hand-over. A command writes a flat file into the current folder, puts that file's path into the
 * document's shared block and asks the launcher to start the program. The tests read the file back
 * through CStrovikData, the path through BlockPath and the start attempts from the recording
 * launcher. Answers to dialogs have to be queued before the command runs, because the command asks
 * for them while running. The fixture builds a small grid with predictable values, holds a
 * machine-wide lock, and restores the changed paths, null value and launcher afterwards.
 */
#include "ViewCommandFixture.h"

#include "app/dialogs/DlgFloatInput.h"
#include "app/dialogs/DlgUsernameAndPassword.h"
#include "foundation/helpers/Globals.h"
#include "interchange/database/GeophysicalDatabase.h"
#include "interchange/geofile/StrovikData.h"
#include "platform/ByteBlock.h"
#include "support/RecordingLauncher.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

constexpr int kUpload = ID_UPLOAD_MODEL, kShowSlice = ID_SHOW_SLICE_IN_STROVIK,
              kFromFile = ID_EXTRACT_SECTION_FROM_FILE, kSetWaypoints = ID_SET_WAYPOINTS,
              kShowWaypoints = ID_SHOW_WAYPOINT_SECTION;

// The hand-over block has one name on the whole machine, and ctest runs tests in parallel
// processes: a test that writes it and reads it back holds this lock meanwhile.
class CBlockTurn
{
public:
    // O_CLOEXEC keeps a program started during the test from inheriting the descriptor, which
    // would hold the lock beyond this object's life. The file is left in place, so that waiting
    // processes all lock the same one.
    CBlockTurn()
        : m_fd(::open((fs::temp_directory_path() / "quellion-handover-block-test.lock").c_str(),
                      O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        // flock blocks until the lock is free. A signal can interrupt the wait with EINTR, so the
        // call is repeated for that error alone.
        if (m_fd >= 0)
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~CBlockTurn()
    {
        // Closing the descriptor also releases the lock.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor a second time, and the first close would give up the
    // lock while the other object still counted on it.
    CBlockTurn(const CBlockTurn&) = delete;
    CBlockTurn& operator=(const CBlockTurn&) = delete;

private:
    int m_fd;
};

class HandOverCommandsTest : public ViewCommandTest
{
protected:
    // As the first member, it takes the lock before the constructor body runs and gives it up
    // after the destructor body and the other members here are finished.
    CBlockTurn turn;
    HandOverCommandsTest()
    {
        // The process id keeps parallel test processes out of each other's folders; removing the
        // folder first clears what an earlier process with the same id may have left.
        folder = fs::temp_directory_path() / ("handover-commands-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        savedFolder = g_currentFolder;
        // The flat file is written to the current folder, so this is what makes FlatFile point at
        // the command's output.
        g_currentFolder = folder.string();
        savedProgram = doc.m_strStrovikPath;
        doc.m_strStrovikPath = "/opt/test/strovik";
        // The launcher treats programs in this set as ones that start. A test empties the set to
        // make every attempt fail.
        launcher.working.insert(doc.m_strStrovikPath);
        view.m_pLauncher = &launcher;
        savedNullValue = view.Display().m_fNullValue;
        // The + 1 in the cell values below keeps cell (0, 0, 0) at 1, apart from this null value.
        view.Display().m_fNullValue = 0.0f;

        // 4 x 3 x 2 cells from x 10, y 20, z 100 down, each 2 x 3 x 5; value 100 i + 10 j + k + 1.
        CGridModel& m = model();
        m.Allocate(4, 3, 2);
        m.modelNX = 4, m.modelNY = 3, m.modelNZ = 2;
        m.DX = 2.0f, m.DY = 3.0f, m.DZ = 5.0f;
        // The bounds must agree with counts and cell sizes: 10 + 4 x 2 = 18, 20 + 3 x 3 = 29 and
        // 100 - 2 x 5 = 90.
        m.xmin = 10.0f, m.xmax = 18.0f;
        m.ymin = 20.0f, m.ymax = 29.0f;
        m.zmax = 100.0f, m.zmin = 90.0f;
        m.lengthUnit = "m";
        m.logs.clear();
        m.waypointCount = 0;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 2; ++k)
                    m.Value(i, j, k) = 100.0f * i + 10.0f * j + k + 1.0f;

        // Two levels: blue, then red (red in the low byte of the hand-over's colours).
        CColorScale& scale = doc.m_pMapDrawing->colorScale;
        scale.Allocate(2);
        scale.levelValues = {50.0f, 150.0f};
        scale.red = {0, 255};
        scale.green = {0, 0};
        scale.blue = {255, 0};
        doc.m_pMapDrawing->Property = "S-wave velocity";
        doc.m_pMapDrawing->PropertyUnit = "m/s";
    }
    ~HandOverCommandsTest() override
    {
        // The launcher is a member of this fixture and ends with it, so the view must let go of
        // the pointer first.
        view.m_pLauncher = nullptr;
        view.Display().m_fNullValue = savedNullValue;
        view.Display().m_bPickingWaypoints = 0;
        model().waypointCount = 0;
        doc.m_strStrovikPath = savedProgram;
        g_currentFolder = savedFolder;
        fs::remove_all(folder);
    }

    std::string FlatFile() const { return (folder / "Strovik_flat_file_new.geo").string(); }
    // Returns void because ASSERT_EQ needs it. A failed read ends just this helper, and the
    // calling test carries on with its own checks.
    void ReadBack(CStrovikData& read)
    {
        read.Allocate(7000, 501, 10);
        std::vector<float> a(10), b(10), c(10), d(10);
        ASSERT_EQ(read.ReadGeoFile(FlatFile(), 0, a, b, c, d), CStrovikData::kRead);
    }
    void AnswerCellSize(float cell)
    {
        // The answer runs later, when the command opens its dialog, so cell is captured by value.
        // The cast relies on the next dialog being the cell-size one.
        ui.AnswerDialogNext([cell](CDialogRecord& r) {
            auto& d = static_cast<CDlgFloatInput&>(r);
            EXPECT_EQ(d.edits.prompt, "Enter cell size (m)");
            d.edits.value = cell;
            return IDOK;
        });
    }
    void SetPath(std::initializer_list<std::pair<double, double>> points)
    {
        int k = 0;
        for (const auto& [x, y] : points) {
            model().waypointX[k] = x;
            model().waypointY[k] = y;
            ++k;
        }
        // The count is set from the points just stored, so entries left over from a longer path
        // are no longer part of it.
        model().waypointCount = k;
    }
    // The UTF-16 text at byte 120 of the document's block, read up to its terminator.
    std::string BlockPath() const
    {
        CByteBlock block;
        EXPECT_TRUE(doc.m_pSharedBlock->memory.ReadAll(block));
        const auto* data = reinterpret_cast<const unsigned char*>(block.Data());
        std::string text;
        // The bound keeps both bytes of a unit inside the block even when no terminator is found.
        for (size_t at = 120; at + 1 < doc.m_pSharedBlock->memory.Size(); at += 2) {
            // Low byte first: the bytes 0x2F 0x00 give 0x2F, a slash.
            const unsigned unit = data[at] | data[at + 1] << 8;
            if (unit == 0)
                break;
            // Narrowing to one byte keeps ASCII intact, which is enough for the paths compared
            // here.
            text.push_back(static_cast<char>(unit));
        }
        return text;
    }

    fs::path folder;
    std::string savedFolder, savedProgram;
    float savedNullValue = 0.0f;
    CRecordingLauncher launcher;
};

TEST_F(HandOverCommandsTest, UpdateRulesFollowGridModeDisplayAndPath)
{
    // Upload and extraction from a file need a grid, while setting waypoints follows the plan mode
    // even without one. Showing a slice needs a grid and the Y plane outside 3D. Showing the
    // waypoint section is off with one waypoint and on with two.
    const struct {
        const char* what;
        int nx, mode, display3D, picking, waypoints;
        bool upload, slice, fromFile, setWaypoints, setChecked, showWaypoints;
    } cases[] = {
        {"no grid, plan", 0, 0, 0, 0, 0, false, false, false, true, false, false},
        {"grid, Y plane", 4, 1, 0, 0, 0, true, true, true, false, false, false},
        {"grid, X plane in 3D", 4, 2, 1, 0, 0, true, false, true, false, false, false},
        {"grid, plan, picking", 4, 0, 0, 1, 1, true, false, true, true, true, false},
        {"grid, map, two waypoints", 4, -1, 0, 0, 2, true, false, true, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetGrid(c.nx, 3, 2);
        doc.m_iMode2D = c.mode;
        view.Display().m_b3D = c.display3D;
        view.Display().m_bPickingWaypoints = c.picking;
        model().waypointCount = c.waypoints;
        EXPECT_EQ(State(kUpload).enabled, c.upload);
        EXPECT_EQ(State(kShowSlice).enabled, c.slice);
        EXPECT_EQ(State(kFromFile).enabled, c.fromFile);
        EXPECT_EQ(State(kSetWaypoints).enabled, c.setWaypoints);
        EXPECT_EQ(State(kSetWaypoints).checked, c.setChecked);
        EXPECT_EQ(State(kShowWaypoints).enabled, c.showWaypoints);
    }
}

TEST_F(HandOverCommandsTest, ShowSliceHandsTheCurrentYPlaneOverWithTheDocumentsLook)
{
    doc.m_iMode2D = XZSection;
    // Slice 1 is the second row in y, so the expected cell values carry 10 j = 10.
    view.Display().m_nSlice = 1;
    CDrawnAxes& axes = *view.Display().m_pDrawnAxes;
    axes.axes[0].minimum = 10.0f, axes.axes[0].maximum = 18.0f, axes.axes[0].interval = 2.0f,
    axes.axes[0].ticks = 4;
    axes.axes[1].minimum = 90.0f, axes.axes[1].maximum = 100.0f, axes.axes[1].interval = 5.0f,
    axes.axes[1].ticks = 2;
    Run(kShowSlice);

    ASSERT_EQ(launcher.tried, std::vector<std::string>{"/opt/test/strovik"});
    EXPECT_EQ(launcher.lastArguments,
              (std::vector<std::string>{"-0", "-100", "-20", "-10", "-1", "-10", "-0"}));
    EXPECT_EQ(BlockPath(), FlatFile());
    char word = 0;
    ASSERT_TRUE(doc.m_pSharedBlock->memory.Read(0, &word, 1));
    EXPECT_EQ(word, 1);

    CStrovikData read;
    ReadBack(read);
    const CStrovikData::SectionSettings& st = read.Settings(0);
    ASSERT_EQ(st.nx, 4);
    ASSERT_EQ(st.nz, 2);
    // Plane y row 1: columns along x at 10, 12, ..., 18; top layer first.
    EXPECT_FLOAT_EQ(st.nodeX[4 * 3], 18.0f);
    // The third node down the first column: 100, 95, 90.
    EXPECT_FLOAT_EQ(st.nodeZ[2], 90.0f);
    // Values run down a column of 2 cells before the next column starts, so this is i = 3, j = 1,
    // k = 1: 300 + 10 + 1 + 1 = 312.
    EXPECT_FLOAT_EQ(st.values[3 * 2 + 1], 312.0f);
    // The smallest value in the slice is at i = 0, k = 0: 10 + 1 = 11.
    EXPECT_FLOAT_EQ(st.valueMinimum, 11.0f);
    EXPECT_FLOAT_EQ(st.axis1Maximum, 18.0f);
    EXPECT_FLOAT_EQ(st.axis2Tick, 5.0f);
    EXPECT_EQ(st.axis1User, 4);
    ASSERT_EQ(st.levels.size(), 2u);
    // Level values move up one place against their colours: the first colour starts at a very low
    // bound, the second at the scale's first value, 50. The scale's 150 is not among the levels
    // handed over.
    EXPECT_FLOAT_EQ(st.levels[0].value, -10000000.0f);
    EXPECT_FLOAT_EQ(st.levels[1].value, 50.0f);
    EXPECT_EQ((std::array<int32_t, 3>{st.levelColours[0][0], st.levelColours[0][1], st.levelColours[0][2]}),
              (std::array<int32_t, 3>{0, 0, 255}));
    EXPECT_EQ((std::array<int32_t, 3>{st.levelColours[1][0], st.levelColours[1][1], st.levelColours[1][2]}),
              (std::array<int32_t, 3>{255, 0, 0}));
    const CSection& s = read.Section(0);
    // The range counts from the grid's edge, not from ymin: row 1 spans 1 x 3 to 2 x 3.
    EXPECT_EQ(s.m_sectionText, "Y=3.0 to 6.0 (m)");
    EXPECT_EQ(s.m_legendTitle, "S-wave velocity");
    EXPECT_EQ(s.m_legendUnit, "(m/s)");
}

TEST_F(HandOverCommandsTest, ShowSliceFallsBackThenAsksWhereTheProgramLies)
{
    doc.m_iMode2D = YZSection;
    // With no program that starts, the command works through its whole list: the configured path
    // first, then four others.
    launcher.working.clear();
    // The locate dialog is cancelled: the hand-over ends with the file written.
    Run(kShowSlice);
    ASSERT_EQ(launcher.tried.size(), 5u);
    EXPECT_EQ(launcher.tried[1], "/opt/Quellion/Strovik.exe");
    EXPECT_EQ(ui.Messages(),
              std::vector<std::string>{"Can not launch Strovik. Please set the location of Strovik.exe"});
    EXPECT_TRUE(fs::exists(FlatFile()));
}

TEST_F(HandOverCommandsTest, SetWaypointsStartsANewPathAndToggles)
{
    SetPath({{1.0, 2.0}, {3.0, 4.0}});
    Run(kSetWaypoints);
    EXPECT_EQ(view.Display().m_bPickingWaypoints, 1);
    // Turning picking on drops the old path, so new points do not extend it.
    EXPECT_EQ(model().waypointCount, 0);
    EXPECT_EQ(repaints, 1);
    Run(kSetWaypoints);
    EXPECT_EQ(view.Display().m_bPickingWaypoints, 0);
    EXPECT_EQ(repaints, 2);
}

TEST_F(HandOverCommandsTest, ShowWaypointSectionSamplesThePathAndEmptiesIt)
{
    // 8 units along y row 0 at cell 2: trunc(8 / 2) + 1 = 5 columns.
    SetPath({{10.0, 21.0}, {18.0, 21.0}});
    AnswerCellSize(2.0f);
    Run(kShowWaypoints);
    EXPECT_EQ(ui.Messages(), (std::vector<std::string>{"Waypoint data is local XY coordinates",
                                                       "Number of points to be extraced= 5"}));
    EXPECT_EQ(launcher.tried, std::vector<std::string>{"/opt/test/strovik"});
    // The path is used up by a successful hand-over, in contrast to the cancelled one below.
    EXPECT_EQ(model().waypointCount, 0);
    EXPECT_GE(repaints, 1);

    CStrovikData read;
    ReadBack(read);
    const CSection& s = read.Section(0);
    ASSERT_EQ(s.m_flags.size(), 2u);
    EXPECT_EQ(s.m_flags[0].m_text, "10.0 21.0");
    EXPECT_EQ(s.m_flags[1].m_text, "18.0 21.0");
    // A flag's distance is measured along the path from its start: 18 - 10 = 8.
    EXPECT_FLOAT_EQ(s.m_flags[1].m_distance, 8.0f);
    EXPECT_FLOAT_EQ(read.Settings(0).nodeZ[0], 100.0f);
}

TEST_F(HandOverCommandsTest, ShowWaypointSectionCancelledKeepsThePathAndStartsNothing)
{
    SetPath({{10.0, 21.0}, {18.0, 21.0}});
    Run(kShowWaypoints); // the cell-size dialog is cancelled
    EXPECT_TRUE(launcher.tried.empty());
    // Cancelling leaves the two points in place, so the command can be run again on the same path.
    EXPECT_EQ(model().waypointCount, 2);
    EXPECT_FALSE(fs::exists(FlatFile()));
}

TEST_F(HandOverCommandsTest, ExtractFromFileReadsTheWaypointsAndHandsTheSectionOver)
{
    const std::string path = (folder / "path.txt").string();
    // The heading and the line without numbers are passed over, leaving two points.
    std::ofstream(path) << "x y\n10 21\nnot a point\n18 21\n";
    ui.AnswerFileNext(path);
    // With a cell of 4 the 8 units give 8 / 4 + 1 = 3 columns.
    AnswerCellSize(4.0f);
    Run(kFromFile);
    EXPECT_EQ(ui.Messages(),
              (std::vector<std::string>{"Number of way points = 2", "Waypoint data is local XY coordinates",
                                        "Number of points to be extraced= 3"}));
    EXPECT_EQ(launcher.tried.size(), 1u);
    EXPECT_EQ(model().waypointCount, 0);
}

TEST_F(HandOverCommandsTest, UploadWhoseSignInIsCancelledWritesNothing)
{
    doc.m_pDatabase->m_userName = "surveyor";
    ui.AnswerDialogNext([](CDialogRecord& r) {
        EXPECT_EQ(static_cast<CDlgUsernameAndPassword&>(r).edits.userName, "surveyor");
        return IDCANCEL;
    });
    Run(kUpload);
    // The sign-in dialog is the sole interaction: cancelling it ends the command with no message,
    // and neither upload file is created.
    ASSERT_EQ(ui.Records().size(), 1u);
    EXPECT_EQ(ui.Records()[0].kind, CScriptedUserInteraction::Record::Kind::Dialog);
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_FALSE(fs::exists(folder / "temp.md3"));
    EXPECT_FALSE(fs::exists(folder / "header_info.xml"));
}

} // namespace
