/*
 * Runs the coordinate commands through their command table entries, with scripted answers in place
 * of dialogs, and checks the files, messages, settings and georeference they leave behind. A file
 * test stores a zone, writes an input file, queues the answers, runs the entry and then reads the
 * output and the recorded messages. The answers must be queued before the run, because the command
 * asks for them while it runs. The data set table, current folder, working directory and stored
 * zone outlive a single test, so the fixture gives them known values first.
 */
#include "app/commands/CoordinateCommands.h"

#include "app/ProgramDocument.h"
#include "app/VoxtraDoc.h"
#include "app/VoxtraView.h"
#include "app/commands/CommandEntries.h"
#include "app/dialogs/DlgCorner.h"
#include "app/dialogs/DlgProgress.h"
#include "foundation/helpers/Globals.h"
#include "foundation/helpers/Settings.h"
#include "geo/georef/GeoReference.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "model/section/OrvandelData3D.h"
#include "support/FileBytes.h"
#include "support/ScriptedUserInteraction.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// Starts a test with an empty folder, no georeference, stored zone 0 and unit 0. The data set
// table and the current folder are globals: a change left in them would reach the next test in the
// same process.
class CoordinateCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_dataSetTable.DataSet(0)->geoReference.reset();
        // The process id keeps test processes that run side by side out of each other's folder.
        // Removing the folder first clears what an aborted run with the same id may have left.
        m_folder = fs::temp_directory_path() / ("coordinate-commands-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        // Saved, then emptied, so that a test which finds the input's folder here knows that the
        // command stored it.
        m_previousFolder = g_currentFolder;
        g_currentFolder.clear();
        // The corner projection leaves its trace in the working folder.
        m_previousWorking = fs::current_path();
        // This has to follow create_directories, since current_path throws when the folder does
        // not exist.
        fs::current_path(m_folder);
        SetAppRegistryInt("iUTMZone", 0);
        model().iUnit = 0;
    }
    void TearDown() override
    {
        g_dataSetTable.DataSet(0)->geoReference.reset();
        g_currentFolder = m_previousFolder;
        // The process must leave the folder before it is deleted. Otherwise its working directory
        // would be gone, and the next SetUp could not read the current path.
        fs::current_path(m_previousWorking);
        fs::remove_all(m_folder);
    }

    static CGridModel& model() { return *g_dataSetTable.pGridModel; }

    // A georeference of zone 54 with valid corners, the given angle and offsets.
    static CGeoReference& Georeference(double angle, double offsetX, double offsetY)
    {
        auto& geo = g_dataSetTable.DataSet(0)->geoReference;
        // Replaces the georeference of data set 0, so a reference returned by an earlier call
        // dangles from here on.
        geo = std::make_unique<CGeoReference>();
        geo->EnsureCornerPoints();
        // The corners may all share one point: the conversion tests get their results from zone,
        // angle and offsets, and the corners only have to be something other than zero to be
        // accepted.
        for (auto& corner : geo->corners) {
            corner->latitude = 35.0;
            corner->longitude = 139.5;
        }
        geo->zone = 54;
        geo->angle = angle;
        geo->offsetX = offsetX;
        geo->offsetY = offsetY;
        return *geo;
    }

    // Binary mode keeps the line endings exactly as the test gives them. The stream is a temporary
    // that closes at the end of its statement, so the file is complete before a command opens it.
    fs::path Write(const std::string& name, const std::string& text)
    {
        const fs::path path = m_folder / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Declared before m_context, which is built from it; members are initialised in the order of
    // declaration.
    CVoxtraView m_view{ProgramDocument()};
    CommandContext m_context{ProgramDocument(), m_view};
    CScriptedUserInteraction m_ui;
    fs::path m_folder;
    std::string m_previousFolder;
    fs::path m_previousWorking;
};

// Reference values from PROJ (cs2cs, +proj=utm +zone=54 +datum=WGS84): (400000, 3950000) is
// 35.6888413722 N, 139.8948096139 E.
TEST_F(CoordinateCommands, LocalXYToLatLongConvertsThroughTheGeoreference)
{
    // The three inputs describe the same point, easting 400000 and northing 3950000. Offsets are
    // subtracted: 1000 + 399000 = 400000 and 1000 + 3949000 = 3950000. In feet, 1000 ft is 304.8
    // m, and 304.8 - (304.8 - 400000) = 400000. At 90 degrees the axes swap: the northing is x,
    // and the easting is -y.
    struct Case {
        const char* what;
        double angle, offsetX, offsetY;
        int unit;
        double x, y;
    } cases[] = {
        {"angle 0 with offsets", 0.0, -399000.0, -3949000.0, 0, 1000.0, 1000.0},
        {"feet", 0.0, 304.8 - 400000.0, -3950000.0, 1, 1000.0, 0.0},
        {"a quarter turn", 90.0, 0.0, 0.0, 0, 3950000.0, -400000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Georeference(c.angle, c.offsetX, c.offsetY);
        double latitude = 0.0, longitude = 0.0;
        // A return of 1 means converted and 0 means refused; unit 1 marks x and y as feet.
        ASSERT_EQ(g_dataSetTable.LocalXYToLatLong(c.x, c.y, c.unit, latitude, longitude), 1);
        EXPECT_NEAR(latitude, 35.6888413722, 1e-8);
        EXPECT_NEAR(longitude, 139.8948096139, 1e-8);
    }
}

TEST_F(CoordinateCommands, LocalXYToLatLongRefusesWithoutUsableGeoreference)
{
    // Recognisable values rather than zeros: the checks at the end show that none of the three
    // refusals wrote to the outputs.
    double latitude = 7.0, longitude = 8.0;
    EXPECT_EQ(g_dataSetTable.LocalXYToLatLong(1.0, 2.0, 0, latitude, longitude), 0); // none at all

    // Zone, angle and offsets stay usable here, so the refusal can only come from the zeroed
    // corners.
    CGeoReference& geo = Georeference(0.0, 0.0, 0.0);
    for (auto& corner : geo.corners)
        corner->latitude = corner->longitude = 0.0;
    EXPECT_EQ(g_dataSetTable.LocalXYToLatLong(1.0, 2.0, 0, latitude, longitude), 0); // zero corners

    // A fresh georeference brings the corners back to valid values, which leaves the zone as the
    // sole reason to refuse.
    Georeference(0.0, 0.0, 0.0).zone = 0; // no meridian
    EXPECT_EQ(g_dataSetTable.LocalXYToLatLong(1.0, 2.0, 0, latitude, longitude), 0);
    EXPECT_EQ(latitude, 7.0);
    EXPECT_EQ(longitude, 8.0);
}

// 35.0 N, 139.5 E is 363117.124 E, 3874070.933 N in zone 54 (cs2cs).
TEST_F(CoordinateCommands, FileLatLongToUtmReadsPairsAcrossLinesAndStoresTheZone)
{
    struct Case {
        const char* what;
        std::string input;
        std::string output;
        int count;
    } cases[] = {
        {"a pair across lines after a header word", "Latitude Longitude\n35.0\n139.5\n",
         "363117.124 3874070.933\r\n", 1},
        {"three numbers give one location", "35.0 139.5 12.0", "363117.124 3874070.933\r\n", 1},
        {"a stray word between the numbers", "35.0 abc 139.5\r\n", "363117.124 3874070.933\r\n", 1},
        {"no numbers", "none here\n", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Zone 7 fits none of the points, so finding it afterwards proves that the command stored
        // nothing.
        SetAppRegistryInt("iUTMZone", 7);
        m_ui.Clear();
        const fs::path input = Write("points.txt", c.input);
        // The command asks for the file first and the direction second. IDYES converts latitude
        // and longitude to UTM.txt, IDNO converts UTM to latitude_longitude.txt.
        m_ui.AnswerFileNext(input.string());
        m_ui.AnswerNext(IDYES);
        // The leading :: reaches the function that returns the command table; without it the name
        // would mean the fixture class.
        EntryOf(::CoordinateCommands(), ID_COORDINATE_CHANGE_FILE).run(m_context);
        EXPECT_EQ(g_currentFolder, m_folder.string());
        EXPECT_EQ(ReadBytes(m_folder / "UTM.txt"), c.output);
        // Asserted, not just expected, because back() on an empty list is undefined.
        ASSERT_FALSE(m_ui.Messages().empty());
        EXPECT_EQ(m_ui.Messages().back(), std::to_string(c.count) + " locations were converted");
        int zone = 0;
        GetAppRegistryInt("iUTMZone", zone);
        // The zone follows from the converted point: (139.5 + 180) / 6 = 53.25, which falls in
        // zone 54. With no location converted, the stored 7 has to survive.
        EXPECT_EQ(zone, c.count ? 54 : 7);
    }
}

// Pairs off the Earth or not finite are left out, named after the count and given no zone; the
// references are gdaltransform's (EPSG:4326 to EPSG:32654 and EPSG:32631): 35.0 N 139.5 E is
// 363117.124 3874070.933 in zone 54, 48.85 N 2.35 E is 452314.8912 5410984.8876 in zone 31 (the
// series agrees to a millimetre, so that point is compared as numbers).
TEST_F(CoordinateCommands, FileLatLongToUtmLeavesOutPairsThatAreNotOnTheEarth)
{
    // Two pairs more than the ten a message names, so the closing "and 2 more" appears.
    std::string twelveNan;
    for (int n = 0; n < 12; ++n)
        twelveNan += "nan nan\n";
    // Pair numbers count from 1 over all pairs read, including the converted ones: in the mixed
    // input pairs 2 and 6 convert and the other eight are named. The stored zone is that of the
    // last converted pair, 2.35 E there: (2.35 + 180) / 6 = 30.4, so zone 31.
    struct Case {
        const char* what;
        std::string input;
        std::string output;
        std::string message;
        int zone;
    } cases[] = {
        {"mixed",
         "91 500\n35.0 139.5\nnan nan\ninf 1\n1e308 1e308\n48.85 2.35\n-inf 0\n0 nan\n-90.5 0\n0 -180.5\n",
         "363117.124 3874070.933\r\n452314.891 5410984.88#\r\n",
         "2 locations were converted\n8 pairs are not latitudes and longitudes on the Earth and were not "
         "converted:\npair 1: 91 500\npair 3: nan nan\npair 4: inf 1\npair 5: 1e+308 1e+308\npair 7: -inf 0\n"
         "pair 8: 0 nan\npair 9: -90.5 0\npair 10: 0 -180.5",
         31},
        {"the last point off the Earth gives no zone", "48.85 2.35\n35.0 139.5\n95 139.5\n",
         "452314.891 5410984.88#\r\n363117.124 3874070.933\r\n",
         "2 locations were converted\n1 pairs are not latitudes and longitudes on the Earth and were not "
         "converted:\npair 3: 95 139.5",
         54},
        {"none on the Earth, the first ten named", twelveNan, "",
         "0 locations were converted\n12 pairs are not latitudes and longitudes on the Earth and were not "
         "converted:\npair 1: nan nan\npair 2: nan nan\npair 3: nan nan\npair 4: nan nan\npair 5: nan nan\n"
         "pair 6: nan nan\npair 7: nan nan\npair 8: nan nan\npair 9: nan nan\npair 10: nan nan\nand 2 more",
         7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetAppRegistryInt("iUTMZone", 7);
        m_ui.Clear();
        m_ui.AnswerFileNext(Write("points.txt", c.input).string());
        m_ui.AnswerNext(IDYES);
        EntryOf(::CoordinateCommands(), ID_COORDINATE_CHANGE_FILE).run(m_context);
        // '#' stands for the last digit of the northing in zone 31: 7 or 8.
        const std::string output = ReadBytes(m_folder / "UTM.txt");
        // Equal lengths are asserted first, since the loop indexes the expected text with
        // positions of the actual one.
        ASSERT_EQ(output.size(), c.output.size()) << output;
        for (size_t n = 0; n < output.size(); ++n)
            if (c.output[n] == '#')
                EXPECT_TRUE(output[n] == '7' || output[n] == '8') << output;
            else
                EXPECT_EQ(output[n], c.output[n]) << output;
        ASSERT_FALSE(m_ui.Messages().empty());
        EXPECT_EQ(m_ui.Messages().back(), c.message);
        int zone = 0;
        GetAppRegistryInt("iUTMZone", zone);
        EXPECT_EQ(zone, c.zone);
    }
}

TEST_F(CoordinateCommands, FileUtmToLatLongLeavesOutPairsThatAreNotFinite)
{
    // This direction reads the zone from the settings, as a UTM pair does not say which zone it
    // belongs to; it has to be stored before the run.
    SetAppRegistryInt("iUTMZone", 54);
    m_ui.AnswerFileNext(Write("utm.txt", "nan 3950000\n400000 3950000\n400000 inf\n").string());
    m_ui.AnswerNext(IDNO);
    EntryOf(::CoordinateCommands(), ID_COORDINATE_CHANGE_FILE).run(m_context);
    const std::string text = ReadBytes(m_folder / "latitude_longitude.txt");
    double latitude = 0.0, longitude = 0.0;
    ASSERT_EQ(std::sscanf(text.c_str(), "%lf %lf", &latitude, &longitude), 2);
    EXPECT_NEAR(latitude, 35.6888413722, 1e-8);
    // The first line feed is also the last character. An empty text would pass this too, because
    // both sides wrap to the largest size_t, but the sscanf assertion has already excluded it.
    EXPECT_EQ(text.find('\n'), text.size() - 1); // one line only
    EXPECT_EQ(m_ui.Messages().back(), "1 locations were converted\n2 pairs give no latitude and longitude on "
                                      "the Earth and were not converted:\npair 1: nan 3950000\n"
                                      "pair 3: 400000 inf");
}

TEST_F(CoordinateCommands, FileUtmToLatLongUsesTheStoredZoneAndKeepsIt)
{
    SetAppRegistryInt("iUTMZone", 54);
    m_ui.AnswerFileNext(Write("utm.txt", "400000 3950000\n").string());
    m_ui.AnswerNext(IDNO);
    EntryOf(::CoordinateCommands(), ID_COORDINATE_CHANGE_FILE).run(m_context);
    // The series agrees with PROJ to a few millimetres, so the last digits may differ.
    const std::string text = ReadBytes(m_folder / "latitude_longitude.txt");
    // Fixes the layout, ten decimals for both numbers and a CRLF ending, while the values are
    // compared with a tolerance further down.
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d+\.\d{10} \d+\.\d{10}\r\n)"))) << text;
    double latitude = 0.0, longitude = 0.0;
    ASSERT_EQ(std::sscanf(text.c_str(), "%lf %lf", &latitude, &longitude), 2);
    EXPECT_NEAR(latitude, 35.6888413722, 1e-8);
    EXPECT_NEAR(longitude, 139.8948096139, 1e-8);
    EXPECT_EQ(m_ui.Messages().back(), "1 locations were converted");
    int zone = 0;
    GetAppRegistryInt("iUTMZone", zone);
    EXPECT_EQ(zone, 54);
}

TEST_F(CoordinateCommands, FileConversionRefusesAZoneOutsideOneToSixtyAndUnreadableInput)
{
    // An absent zone reads as 0.
    m_ui.AnswerFileNext(Write("utm.txt", "400000 3950000\n").string());
    // Zone 0, stored by SetUp, lies below the range 1 to 60. The direction is still asked, so two
    // messages are expected: the question and the refusal. No output file may be created.
    m_ui.AnswerNext(IDNO);
    EntryOf(::CoordinateCommands(), ID_COORDINATE_CHANGE_FILE).run(m_context);
    ASSERT_EQ(m_ui.Messages().size(), 2u);
    EXPECT_NE(m_ui.Messages().back().find("UTM zone 0"), std::string::npos);
    EXPECT_FALSE(fs::exists(m_folder / "latitude_longitude.txt"));

    m_ui.Clear();
    // No direction is queued here: the unreadable file ends the command before the question, which
    // leaves a single message.
    m_ui.AnswerFileNext((m_folder / "missing.txt").string());
    EntryOf(::CoordinateCommands(), ID_COORDINATE_CHANGE_FILE).run(m_context);
    ASSERT_EQ(m_ui.Messages().size(), 1u);
    EXPECT_EQ(m_ui.Messages()[0], "Unable to open the file \"" + (m_folder / "missing.txt").string() +
                                      "\": No such file or directory.");
    // Starts at -1 so that the 0 expected below must really have been read from the settings.
    int zone = -1;
    GetAppRegistryInt("iUTMZone", zone);
    EXPECT_EQ(zone, 0);
}

TEST_F(CoordinateCommands, CornersShowZerosAndCancelLeavesNoGeoreference)
{
    model().xmin = 0.0f;
    model().xmax = 100.0f;
    model().ymin = 0.0f;
    model().ymax = 50.0f;
    bool allZero = false;
    // Runs inside the command, while the dialog would be open. The cast is unchecked and relies on
    // the command showing a CDlgCorner. Since allZero starts as false, the later check also proves
    // that the dialog was reached.
    m_ui.AnswerDialogNext([&](CDialogRecord& record) {
        auto& f = static_cast<CDlgCorner&>(record).edits;
        allZero = f.bottomLeftLatitude == 0 && f.bottomLeftLongitude == 0 && f.bottomRightLatitude == 0 &&
                  f.bottomRightLongitude == 0 && f.topLeftLatitude == 0 && f.topLeftLongitude == 0 &&
                  f.topRightLatitude == 0 && f.topRightLongitude == 0;
        return IDCANCEL;
    });
    EntryOf(::CoordinateCommands(), ID_SET_CORNER_LAT_LONG).run(m_context);
    EXPECT_TRUE(allZero);
    // The dialog was shown without a georeference in place, and cancelling must not leave an empty
    // one behind.
    EXPECT_EQ(g_dataSetTable.DataSet(0)->geoReference, nullptr);
}

TEST_F(CoordinateCommands, CornersOnOkProjectAndPlaceTheModel)
{
    model().xmin = 0.0f;
    model().xmax = 1000.0f;
    model().ymin = 0.0f;
    model().ymax = 1000.0f;
    // Corners 0.011 degrees of longitude and 0.009 degrees of latitude apart, chosen to suit the
    // 1000 by 1000 model above.
    m_ui.AnswerDialogNext([](CDialogRecord& record) {
        auto& f = static_cast<CDlgCorner&>(record).edits;
        f.bottomLeftLatitude = 35.0, f.bottomLeftLongitude = 139.5;
        f.bottomRightLatitude = 35.0, f.bottomRightLongitude = 139.511;
        f.topLeftLatitude = 35.009, f.topLeftLongitude = 139.5;
        f.topRightLatitude = 35.009, f.topRightLongitude = 139.511;
        return IDOK;
    });
    EntryOf(::CoordinateCommands(), ID_SET_CORNER_LAT_LONG).run(m_context);
    const CGeoReference* geo = g_dataSetTable.DataSet(0)->geoReference.get();
    ASSERT_NE(geo, nullptr);
    EXPECT_EQ(geo->zone, 54);
    ASSERT_FALSE(m_ui.Messages().empty());
    // rfind with start 0 can match only at the beginning, so this tests the prefix of the message.
    EXPECT_EQ(m_ui.Messages().back().rfind("Angle=", 0), 0u);
    // The model's origin lands on the bottom-left corner, within the fit of a 1000 m square to
    // corners about 1003 m by 998 m apart.
    double latitude = 0.0, longitude = 0.0;
    // Local (0, 0) is the model's xmin and ymin. The tolerance of 5e-5 degrees is roughly 5 m on
    // the ground.
    ASSERT_EQ(g_dataSetTable.LocalXYToLatLong(0.0, 0.0, 0, latitude, longitude), 1);
    EXPECT_NEAR(latitude, 35.0, 5e-5);
    EXPECT_NEAR(longitude, 139.5, 5e-5);
}

} // namespace

namespace
{

// What the window saw, kept outside it because the command destroys the window before the test can
// look.
struct ProgressSeen {
    std::vector<int> positions;
    std::string text;
    int upper = 0;
    int windows = 0;
    size_t messagesWhenClosed = 0;
};

// Stands in for the progress window and writes into a ProgressSeen that must outlive it. The
// message count is taken in the destructor, which makes the order of closing and reporting
// testable.
class CRecordingWindow : public IProgressWindow
{
public:
    CRecordingWindow(ProgressSeen& seen, const CScriptedUserInteraction& ui) : m_seen(seen), m_ui(ui)
    {
        ++m_seen.windows;
    }
    ~CRecordingWindow() override { m_seen.messagesWhenClosed = m_ui.Messages().size(); }
    // Positions are collected in order; text and upper bound keep the values of the latest
    // refresh.
    void Refresh(const CDlgProgress& record) override
    {
        m_seen.positions.push_back(record.Position());
        m_seen.text = record.m_text;
        m_seen.upper = record.Upper();
    }

private:
    ProgressSeen& m_seen;
    const CScriptedUserInteraction& m_ui;
};

} // namespace

TEST_F(CoordinateCommands, FileConversionStepsAProgressWindowThatClosesBeforeTheCount)
{
    // With 10000 points the end is no multiple of 4096 and gets a position of its own. With 8192
    // the last step is the end and appears once. With 4095 no step is reached, so no window is
    // created.
    struct Case {
        int points;
        std::vector<int> positions; // by hand: every 4096 points and the last
        int windows;
    } cases[] = {
        {10000, {0, 4096, 8192, 10000}, 1},
        {8192, {0, 4096, 8192}, 1},
        {4095, {}, 0}, // done before the first step: nothing to watch
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        ProgressSeen seen;
        // The factory holds a reference to seen, a local of this loop pass, so it has to be
        // unregistered before the pass ends.
        RegisterProgressWindow(
            [&seen, this](const CDlgProgress&) { return std::make_unique<CRecordingWindow>(seen, m_ui); });
        SetAppRegistryInt("iUTMZone", 54);
        m_ui.Clear();
        std::string text;
        for (int i = 0; i < c.points; ++i)
            text += "363117.124 3874070.933\n";
        const fs::path input = Write("utm.txt", text);
        m_ui.AnswerFileNext(input.string());
        m_ui.AnswerNext(IDNO);
        EntryOf(::CoordinateCommands(), ID_COORDINATE_CHANGE_FILE).run(m_context);
        RegisterProgressWindow(nullptr);
        ASSERT_EQ(m_ui.Messages().size(), 2u); // the question and the count
        EXPECT_EQ(m_ui.Messages().back(), std::to_string(c.points) + " locations were converted");
        EXPECT_EQ(seen.windows, c.windows);
        EXPECT_EQ(seen.positions, c.positions);
        if (c.windows > 0) {
            EXPECT_EQ(seen.text, "Converting " + input.string());
            EXPECT_EQ(seen.upper, c.points);
            // One message at closing time is the direction question alone; a 2 would mean that the
            // count was reported while the window was still open.
            EXPECT_EQ(seen.messagesWhenClosed, 1u); // gone before the count is told
        }
    }
}
