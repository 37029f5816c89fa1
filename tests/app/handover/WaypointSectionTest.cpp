/*
 * Checks the way from a list of waypoints to a vertical section through the grid model. Pairs are
 * first judged local or geographic, and geographic ones are converted in place; the path is then
 * measured, sampled in columns one cell size apart and written as a section for hand-over. The
 * fixture scripts the cell-size answers and replaces the hand-over by a callback that only writes
 * the flat file, so no program is started. Waypoints live in the model itself: a finished section
 * empties the list, while a refused one keeps it. The remaining tests cover reading waypoints from
 * a file and the rules for enabling commands.
 */
#include "app/handover/WaypointSection.h"

#include "geo/georef/GeoReference.h"
#include "interchange/geofile/StrovikData.h"
#include "model/GridModel.h"
#include "support/ScriptedUserInteraction.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// 5 x 2 x 3 cells of 2 x 2 x 1 from (0, 0), top 10; cell (i, j, k) holds 100 i + 10 j + k + 1.
void MakeModel(CGridModel& m, int nx = 5)
{
    // Layer k = 0 is the top one, as the sampling tests expect, so a column read downwards gives
    // rising values, such as 201, 202, 203 for cell (2, 0).
    m.Allocate(nx, 2, 3);
    m.DX = m.DY = 2.0f;
    m.DZ = 1.0f;
    m.xmin = 0.0f, m.xmax = 2.0f * nx, m.ymin = 0.0f, m.ymax = 4.0f, m.zmax = 10.0f, m.zmin = 7.0f;
    m.lengthUnit = "m";
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 3; ++k)
                m.Value(i, j, k) = 100.0f * i + 10.0f * j + k + 1.0f;
}

// Writes straight into the model's arrays without a size check, so points must fit them. Entries
// past the new count keep their old values and are ignored.
void SetPath(CGridModel& m, const std::vector<std::pair<double, double>>& points)
{
    m.waypointCount = static_cast<int>(points.size());
    for (size_t k = 0; k < points.size(); ++k) {
        m.waypointX[k] = points[k].first;
        m.waypointY[k] = points[k].second;
    }
}

// Corners of a box of about 1 km from 35 N, 139 E, tied to the model box 0..1000 x 0..1000 m.
void MakeGeoReference(CGeoReference& geo, double lat0 = 35.0, double lon0 = 139.0)
{
    geo.EnsureCornerPoints();
    const double dLat = 0.009, dLon = 0.011;
    // Corner order is bottom left, bottom right, top left, top right. At 35 N, 0.009 degrees of
    // latitude and 0.011 degrees of longitude are each close to 1 km.
    const double lat[4] = {lat0, lat0, lat0 + dLat, lat0 + dLat},
                 lon[4] = {lon0, lon0 + dLon, lon0, lon0 + dLon};
    for (int c = 0; c < 4; ++c) {
        geo.corners[c]->latitude = lat[c];
        geo.corners[c]->longitude = lon[c];
    }
}

class WaypointSectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Room for 7000 columns; the refusal test with a tiny cell size goes past this.
        buffer.Allocate(7000, 501, 10);
        MakeModel(model);
        folder = fs::temp_directory_path() / ("waypoints-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        flatFile = (folder / "flat.geo").string();
        extraction.look.look.scale.levels = {100.0f};
        extraction.look.look.scale.colours = {0xFF, 0xFF00};
        // Answers are used up in order, and an empty list acts as a cancelled prompt. A test that
        // sets no answers therefore stops at the cell size.
        extraction.look.ask = [this](const std::string& prompt, float& value) {
            prompts.push_back(prompt);
            if (answers.empty())
                return false;
            value = answers.front();
            answers.erase(answers.begin());
            return true;
        };
        // Stands in for the start of the program: the fill step writes a real file, which a test
        // can read back, and the counter shows whether the hand-over was reached at all.
        extraction.handOver = [this](const StrovikFillStep& fill) {
            ++handOvers;
            return fill(flatFile);
        };
    }
    void TearDown() override { fs::remove_all(folder); }

    CScriptedUserInteraction ui;
    CStrovikData buffer;
    CGridModel model;
    fs::path folder;
    std::string flatFile;
    // The null pointer is the georeference; tests that need one set extraction.geo. The extraction
    // works on the fixture's own model and buffer, so both can be inspected after a run.
    CWaypointExtraction extraction{model, buffer, nullptr, {}, {}};
    std::vector<std::string> prompts;
    std::vector<float> answers;
    int handOvers = 0;
};

// In a geographic pair the first value is the latitude and the second the longitude. If just one
// of the two boxes holds the points, that decides; if both or neither do, the user is asked. The
// local case with 109.5 expects no question although the model ends at 100, so the local box is
// taken with a margin. Values no latitude (95) or longitude (180.5) can have settle it as local.
TEST(IsWaypointDataLatLon, BoxesDecideOrTheUserIsAsked)
{
    CGridModel model;
    model.xmin = 0, model.xmax = 100, model.ymin = 0, model.ymax = 100;
    CGeoReference geo;
    // Latitude 35 to 35.009 and longitude 50 to 50.011 both fall within 0..100, so a point such as
    // (35.005, 50.005) fits either reading.
    MakeGeoReference(geo, 35.0, 50.0); // the geographic box lies inside the local one
    CGeoReference far;
    MakeGeoReference(far, 35.0, 139.0);
    const struct {
        const char* what;
        const CGeoReference* geo;
        std::vector<double> a, b;
        int answer; // 0: no question expected
        int expected;
    } cases[] = {
        {"no georeference", nullptr, {35.001}, {139.001}, 0, 0},
        {"only geographic", &far, {35.001, 35.008}, {139.001, 139.01}, 0, 1},
        {"only local", &far, {50, 60}, {60, 109.5}, 0, 0},
        {"bounds are inclusive", &far, {-10, 110}, {-10, 110}, 0, 0},
        {"both, Yes is local", &geo, {35.005}, {50.005}, IDYES, 0},
        {"both, No is geographic", &geo, {35.005}, {50.005}, IDNO, 1},
        {"neither", &far, {80}, {170}, IDNO, 1},
        {"a first value of 95 is local at once", &far, {35.001, 95}, {139.001, 139.001}, 0, 0},
        {"a second value beyond 180 is local at once", &geo, {35.005}, {180.5}, 0, 0},
    };
    for (const auto& c : cases) {
        // A new interaction for each case keeps the recorded questions and queued answers of one
        // case out of the next.
        CScriptedUserInteraction ui;
        if (c.answer != 0)
            ui.AnswerNext(c.answer);
        EXPECT_EQ(IsWaypointDataLatLon(c.geo, model, static_cast<int>(c.a.size()), c.a.data(), c.b.data()),
                  c.expected)
            << c.what;
        EXPECT_EQ(ui.Messages(), c.answer != 0 ? std::vector<std::string>{"XY (Yes) or Lat. Lon. (No)?"}
                                               : std::vector<std::string>{})
            << c.what;
    }
}

// A path of length 10 at cell size 2 gives 10 / 2 + 1 = 6 columns, since one starts at the very
// end. Each is sampled half a cell past its start, so the last centre is x = 11, outside the
// model's 0..10.
TEST_F(WaypointSectionTest, StraightPathColumnsAndCentres)
{
    SetPath(model, {{0, 1}, {10, 1}});
    const double* X = model.waypointX.data();
    const double* Y = model.waypointY.data();
    const std::vector<double> D = WaypointDistances(2, X, Y);
    EXPECT_EQ(D, (std::vector<double>{0.0, 10.0}));
    const CWaypointSamples s = SampleWaypointPath(model, 2, X, Y, D, 2.0f, 6);
    EXPECT_EQ(s.start, (std::vector<float>{0, 2, 4, 6, 8, 10}));
    EXPECT_EQ(s.centreX, (std::vector<float>{1, 3, 5, 7, 9, 11}));
    EXPECT_EQ(s.centreY, (std::vector<float>(6, 1.0f)));
    // The last column reaches beyond the model: no data, not handed over.
    EXPECT_EQ(s.dataColumns, 5);
    // Row 0 is the top layer: column 2 (x = 5, cell i = 2) holds 201, 202, 203 down.
    EXPECT_EQ(std::vector<float>(s.values.begin() + 6, s.values.begin() + 9),
              (std::vector<float>{201, 202, 203}));
}

// The distances are 0, 3 and 13, which gives 7 columns. Column 1 starts at (2, 0) and its centre,
// one unit on, falls exactly on the bend at (3, 0). Column 2 must already follow the second
// segment, so its centre is (3, 2).
TEST_F(WaypointSectionTest, ShortSegmentMovesTheNextColumnOntoTheFollowingOne)
{
    SetPath(model, {{0, 0}, {3, 0}, {3, 10}});
    const std::vector<double> D = WaypointDistances(3, model.waypointX.data(), model.waypointY.data());
    const CWaypointSamples s =
        SampleWaypointPath(model, 3, model.waypointX.data(), model.waypointY.data(), D, 2.0f, 7);
    // Column 2 starts at (3, 1), one unit along the second segment.
    EXPECT_FLOAT_EQ(s.centreX[1], 3.0f);
    EXPECT_FLOAT_EQ(s.centreY[1], 0.0f);
    EXPECT_FLOAT_EQ(s.centreX[2], 3.0f);
    EXPECT_FLOAT_EQ(s.centreY[2], 2.0f);
    EXPECT_FLOAT_EQ(s.start[2], 4.0f);
}

TEST_F(WaypointSectionTest, StepPastTwoWaypointsStaysOnThePath)
{
    // D = 0, 1, 1.5, 6.5: the step from s = 0 to 2 passes two waypoints.
    SetPath(model, {{0, 0}, {1, 0}, {1, 0.5}, {6, 0.5}});
    // The last distance, 6.5, gives 3 full steps of 2 and so 4 columns. Column 2 starts at s = 4,
    // which is 2.5 along the last segment at (3.5, 0.5), and its centre is one unit further.
    const std::vector<double> D = WaypointDistances(4, model.waypointX.data(), model.waypointY.data());
    const CWaypointSamples s =
        SampleWaypointPath(model, 4, model.waypointX.data(), model.waypointY.data(), D, 2.0f, 4);
    // Column 1 starts 0.5 along the last segment, at (1.5, 0.5).
    EXPECT_FLOAT_EQ(s.centreX[1], 2.5f);
    EXPECT_FLOAT_EQ(s.centreY[1], 0.5f);
    EXPECT_FLOAT_EQ(s.centreX[2], 4.5f);
    EXPECT_FLOAT_EQ(s.centreY[2], 0.5f);
}

// Reads the written file into a second buffer, so the checks cover what the receiving side gets
// and not just what was prepared in memory. The path is 8 + 2 = 10 long, hence 6 columns of size
// 2. The last one is centred on (9, 4), right on the model's upper edge, and still counts as
// having data.
TEST_F(WaypointSectionTest, LocalPathHandsOverWithLabelsEndsAndFlags)
{
    SetPath(model, {{1, 1}, {9, 1}, {9, 3}});
    answers = {2.0f};
    ASSERT_TRUE(ExtractWaypointSection(extraction));
    EXPECT_EQ(handOvers, 1);
    EXPECT_EQ(model.waypointCount, 0) << "the list is emptied after the hand-over";
    EXPECT_EQ(prompts, std::vector<std::string>{"Enter cell size (m)"});
    EXPECT_EQ(ui.Messages(), (std::vector<std::string>{"Waypoint data is local XY coordinates",
                                                       "Number of points to be extraced= 6"}));
    CStrovikData read;
    read.Allocate(7000, 501, 10);
    std::vector<float> a(10), b(10), c(10), d(10);
    ASSERT_EQ(read.ReadGeoFile(flatFile, 0, a, b, c, d), CStrovikData::kRead);
    const CStrovikData::SectionSettings& st = read.Settings(0);
    ASSERT_EQ(st.nx, 6);
    ASSERT_EQ(st.nz, 3);
    // X nodes at the column starts, the last line one cell further; Z nodes 10, 9, 8, 7.
    for (int i = 0; i <= 6; ++i)
        for (int j = 0; j <= 3; ++j) {
            // Each column line has nz + 1 = 4 nodes, so node (i, j) is at i * 4 + j.
            EXPECT_FLOAT_EQ(st.nodeX[i * 4 + j], 2.0f * i);
            EXPECT_FLOAT_EQ(st.nodeZ[i * 4 + j], 10.0f - j);
        }
    // Column 0 centred on (2, 1), on the border of cells 0 and 1, which belongs to the lower one:
    // cell (0, 0) from the top down.
    EXPECT_EQ(std::vector<float>(st.values.begin(), st.values.begin() + 3), (std::vector<float>{1, 2, 3}));
    EXPECT_FLOAT_EQ(st.plotValue1, 0.0f);
    // The plot ends at the path length of 10, although the sixth cell reaches 12.
    EXPECT_FLOAT_EQ(st.plotValue2, 10.0f);
    const CSection& s = read.Section(0);
    ASSERT_EQ(s.m_flags.size(), 3u);
    EXPECT_EQ(s.m_flags[0].m_text, "1.0 1.0");
    EXPECT_EQ(s.m_flags[2].m_text, "9.0 3.0");
    EXPECT_FLOAT_EQ(s.m_flags[1].m_distance, 8.0f);
    EXPECT_EQ(s.m_flagSpare, 1);
    EXPECT_DOUBLE_EQ(s.m_start.m_x, 1.0);
    EXPECT_DOUBLE_EQ(s.m_end.m_y, 3.0);
    // The two ends are kept as start and end, so the bend at (9, 1) is the one node, and its value
    // is its distance along the path.
    ASSERT_EQ(s.m_nodes.size(), 1u);
    EXPECT_DOUBLE_EQ(s.m_nodes[0].m_x, 9.0);
    EXPECT_FLOAT_EQ(s.m_nodes[0].m_value, 8.0f);
    EXPECT_EQ(s.m_valueB, 1) << "local positions";
    EXPECT_EQ(s.m_sectionText, "");
}

TEST_F(WaypointSectionTest, EmptyMiddleColumnIsKeptAndTheLastDataColumnHandedOver)
{
    // Empties the cells under column 2, whose centre is x = 5. Dropping that column would shift
    // the later ones along the path; only empty columns at the end are cut, here the one at x =
    // 11.
    for (int k = 0; k < 3; ++k)
        model.Value(2, 0, k) = kMissingValue;
    SetPath(model, {{0, 1}, {10, 1}});
    answers = {2.0f};
    ASSERT_TRUE(ExtractWaypointSection(extraction));
    const CStrovikData::SectionSettings& st = buffer.Settings(0);
    ASSERT_EQ(st.nx, 5) << "columns up to x = 9, the last with data";
    EXPECT_FLOAT_EQ(st.values[2 * 3], kMissingValue);
    EXPECT_FLOAT_EQ(st.values[4 * 3], 401.0f);
}

TEST_F(WaypointSectionTest, LabelsWithoutGeoreferenceUseOneDecimal)
{
    MakeModel(model, 20);
    // Two rows of 20 bring y = 34.5 inside the model, which otherwise ends at y = 4.
    model.DY = 20.0f, model.ymax = 40.0f;
    SetPath(model, {{12.0, 34.5}, {14.0, 34.5}});
    answers = {2.0f};
    ExtractWaypointSection(extraction);
    ASSERT_FALSE(buffer.Section(0).m_flags.empty());
    EXPECT_EQ(buffer.Section(0).m_flags[0].m_text, "12.0 34.5");
}

TEST_F(WaypointSectionTest, GeoreferencedPathIsLabelledAndPlacedByLatitudeAndLongitude)
{
    CGeoReference geo;
    MakeGeoReference(geo, 35.0, 139.0);
    extraction.geo = &geo;
    // A simple linear conversion makes the results easy to follow: local (1, 1) becomes latitude
    // 35.001 and longitude 139.001.
    extraction.look.toLatLon = [](double x, double y, double& latitude, double& longitude) {
        latitude = 35.0 + y / 1000.0;
        longitude = 139.0 + x / 1000.0;
        return 1;
    };
    extraction.look.mode = 1;
    extraction.look.slice = 1;
    SetPath(model, {{1, 1}, {5, 1}, {9, 1}});
    answers = {2.0f};
    ASSERT_TRUE(ExtractWaypointSection(extraction));
    const CSection& s = buffer.Section(0);
    ASSERT_EQ(s.m_flags.size(), 3u);
    EXPECT_EQ(s.m_flags[0].m_text, "35.00100 139.00100");
    // Positions put longitude in x and latitude in y, the reverse of the order in the label.
    EXPECT_DOUBLE_EQ(s.m_start.m_x, 139.001);
    EXPECT_DOUBLE_EQ(s.m_start.m_y, 35.001);
    // The middle waypoint becomes a node even though the path runs straight through it.
    ASSERT_EQ(s.m_nodes.size(), 1u);
    EXPECT_DOUBLE_EQ(s.m_nodes[0].m_x, 139.005);
    EXPECT_DOUBLE_EQ(s.m_end.m_x, 139.009);
    EXPECT_EQ(s.m_valueB, 0) << "geographic positions";
    EXPECT_EQ(s.m_sectionText, "Y=2.0 to 4.0 (m)") << "the current plane's title in the Y-plane mode";
}

// Flags stop at 100, but nodes do not: all 120 - 2 = 118 inner waypoints are kept, so the section
// follows the whole path.
TEST_F(WaypointSectionTest, ManyWaypointsGiveAHundredFlagsAndTheirBendsAsNodes)
{
    MakeModel(model, 200);
    std::vector<std::pair<double, double>> path;
    for (int k = 0; k < 120; ++k)
        path.emplace_back(3.0 * k, 1.0 + (k % 2));
    SetPath(model, path);
    answers = {10.0f};
    ASSERT_TRUE(ExtractWaypointSection(extraction));
    EXPECT_EQ(buffer.Section(0).m_flags.size(), 100u);
    EXPECT_EQ(buffer.Section(0).m_nodes.size(), 118u);
}

// A refusal must come before the hand-over and leave the list as it was, so the user can try again
// with another cell size. In the last case 8 m at 0.001 m needs about 8000 columns, more than the
// 7000 allocated.
TEST_F(WaypointSectionTest, RefusalsKeepTheWaypoints)
{
    const struct {
        const char* what;
        std::vector<std::pair<double, double>> path;
        std::vector<float> answers;
    } cases[] = {
        {"one waypoint", {{1, 1}}, {2.0f}},
        {"cancelled cell size", {{1, 1}, {9, 1}}, {}},
        {"zero cell size", {{1, 1}, {9, 1}}, {0.0f}},
        {"negative cell size", {{1, 1}, {9, 1}}, {-1.0f}},
        {"more columns than the buffer holds", {{1, 1}, {9, 1}}, {0.001f}},
    };
    for (const auto& c : cases) {
        SetPath(model, c.path);
        // Replaced for each case, since a refusal before the prompt would leave its answer to the
        // next one.
        answers = c.answers;
        handOvers = 0;
        EXPECT_FALSE(ExtractWaypointSection(extraction)) << c.what;
        EXPECT_EQ(handOvers, 0) << c.what;
        EXPECT_EQ(model.waypointCount, static_cast<int>(c.path.size())) << c.what;
    }
}

// A path of 2^37 m at cells of 2^-10 m has 2^47 + 1 points, more than an int holds: the count is
// told as it is; a path of no finite length has too many to count. Either is refused.
TEST_F(WaypointSectionTest, APathOfMorePointsThanAnIntHoldsIsToldAsItIs)
{
    // Both the length and the cell size are powers of two, so the division is exact and the count
    // can be compared digit for digit. In the second case the step from 1e308 to -1e308 is more
    // than a double holds and becomes infinite.
    const struct {
        std::vector<std::pair<double, double>> path;
        const char* count;
        const char* across;
    } cases[] = {
        {{{0, 0}, {137438953472.0, 0}},
         "Number of points to be extraced= 140737488355329",
         "140737488355329"},
        {{{0, 0}, {1e308, 0}, {-1e308, 0}}, "Number of points to be extraced= too many to count", "too many"},
    };
    for (const auto& c : cases) {
        SetPath(model, c.path);
        answers = {0.0009765625f};
        ui.Clear();
        handOvers = 0;
        EXPECT_FALSE(ExtractWaypointSection(extraction)) << c.count;
        const std::vector<std::string> messages = ui.Messages();
        ASSERT_EQ(messages.size(), 3u) << c.count;
        EXPECT_EQ(messages[1], c.count);
        // Searching backwards from position 0 can match only at the start, so this tests the
        // beginning of the message.
        EXPECT_EQ(messages[2].rfind(std::string("The section of ") + c.across + " x ", 0), 0u) << messages[2];
        EXPECT_EQ(handOvers, 0);
    }
}

// With no answers set, the extraction stops at the cell size, but the conversion has by then
// replaced the pairs in the model. A second attempt therefore starts from local coordinates.
TEST_F(WaypointSectionTest, GeographicPairsAreConvertedAndStayConvertedAfterCancel)
{
    CGeoReference geo;
    MakeGeoReference(geo);
    // The projection leaves its trace in the working folder.
    const fs::path working = fs::current_path();
    // Working in the fixture's folder lets TearDown remove that trace; the old folder is restored
    // at once because it belongs to the whole process.
    fs::current_path(folder);
    geo.CornersToUtm(0);
    fs::current_path(working);
    geo.SetCornerModelPoints(0.0, 1000.0, 0.0, 1000.0, 0);
    extraction.geo = &geo;
    SetPath(model, {{35.0, 139.0}, {35.0045, 139.0055}});
    ui.Clear();
    EXPECT_FALSE(ExtractWaypointSection(extraction));
    EXPECT_NE(
        std::find(ui.Messages().begin(), ui.Messages().end(), "Waypoint data is latitude and longitude"),
        ui.Messages().end());
    EXPECT_EQ(model.waypointCount, 2);
    // The bottom-left corner is model (0, 0) within the corners' fit to a square; the middle of
    // the box about (500, 500).
    EXPECT_NEAR(model.waypointX[0], 0.0, 5.0);
    EXPECT_NEAR(model.waypointY[0], 0.0, 5.0);
    EXPECT_NEAR(model.waypointX[1], 500.0, 20.0);
    EXPECT_NEAR(model.waypointY[1], 500.0, 20.0);
}

// A line counts only if it begins with two numbers: the header, the blank line and the lone 5 are
// skipped, while text after a pair does no harm. The pair after 1030 spaces lies past the cut and
// is lost, but 1020 spaces and "9 10" make exactly 1024 characters and are read.
TEST_F(WaypointSectionTest, WaypointFileReadsPairsCutsLongLinesAndStopsAt256)
{
    const fs::path file = folder / "waypoints.txt";
    {
        std::ofstream out(file, std::ios::binary);
        out << "header line\r\n1 2\r\n\r\n3.5\t4.5 trailing\r\n5\r\n";
        // A pair after 1024 characters is not part of the line read.
        out << std::string(1030, ' ') << "7 8\n";
        out << std::string(1020, ' ') << "9 10\n";
        for (int n = 0; n < 300; ++n)
            out << n << " " << n << "\n";
    }
    EXPECT_EQ(ReadWaypointFile(file.string(), model), 256);
    EXPECT_DOUBLE_EQ(model.waypointX[0], 1.0);
    EXPECT_DOUBLE_EQ(model.waypointY[1], 4.5);
    EXPECT_DOUBLE_EQ(model.waypointX[2], 9.0);
    EXPECT_DOUBLE_EQ(model.waypointX[3], 0.0);
    // Three pairs come before the numbered lines, so entry 255 holds 252 and the remaining lines
    // are ignored.
    EXPECT_DOUBLE_EQ(model.waypointX[255], 252.0);
    SetPath(model, {{1, 1}});
    // A file that cannot be opened gives -1, distinct from 0 for a file without pairs, and the
    // present waypoints stay.
    EXPECT_EQ(ReadWaypointFile((folder / "missing.txt").string(), model), -1);
    EXPECT_EQ(model.waypointCount, 1);
}

// A NaN or infinite coordinate is no place: its line is refused as a line of words is, and the
// path it would have broken (a section of 2,000,000,000 samples) is never made.
TEST_F(WaypointSectionTest, WaypointFileRefusesLinesWithoutAPlace)
{
    const fs::path file = folder / "nan.txt";
    std::ofstream(file, std::ios::binary) << "nan nan\n1 2\n3 NaN\ninf 4\n-inf -inf\n5 6\n";
    // Only "1 2" and "5 6" remain; one bad value is enough to refuse a line, and the pairs left
    // close up without a gap.
    EXPECT_EQ(ReadWaypointFile(file.string(), model), 2);
    EXPECT_DOUBLE_EQ(model.waypointX[0], 1.0);
    EXPECT_DOUBLE_EQ(model.waypointY[1], 6.0);
}

TEST_F(WaypointSectionTest, FileCommandShowsTheCountAndNoSectionWithoutPairs)
{
    const fs::path file = folder / "none.txt";
    std::ofstream(file) << "no pairs here\n";
    ui.AnswerFileNext(file.string());
    EXPECT_FALSE(ExtractSectionFromFile(extraction));
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"Number of way points = 0"});
    EXPECT_EQ(handOvers, 0);
    ui.Clear();
    // No file answer is queued this time, so the dialog counts as cancelled and not even the count
    // is shown.
    EXPECT_FALSE(ExtractSectionFromFile(extraction)) << "cancelled file dialog";
    EXPECT_TRUE(ui.Messages().empty());
}

// A volume needs cells in all three directions, and a section needs at least two waypoints. These
// rules look only at counts and modes, so the model is given sizes without being allocated.
TEST(WaypointRules, UpdateRulesAndPicking)
{
    CGridModel model;
    EXPECT_FALSE(GridVolumeEnabled(model));
    model.NX = model.NY = model.NZ = 1;
    EXPECT_TRUE(GridVolumeEnabled(model));
    model.NY = 0;
    EXPECT_FALSE(GridVolumeEnabled(model));
    model.NY = 1;
    EXPECT_TRUE(ShowSliceInStrovikEnabled(model, false, 2));
    EXPECT_FALSE(ShowSliceInStrovikEnabled(model, true, 1));
    EXPECT_FALSE(ShowSliceInStrovikEnabled(model, false, 0));
    EXPECT_TRUE(SetWaypointsEnabled(0));
    EXPECT_FALSE(SetWaypointsEnabled(1));
    model.waypointCount = 1;
    EXPECT_FALSE(ShowWaypointSectionEnabled(model));
    model.waypointCount = 2;
    EXPECT_TRUE(ShowWaypointSectionEnabled(model));
    int picking = 0;
    // Switching picking on or off empties the list either way, so points of an earlier path do not
    // run into a new one.
    ToggleWaypointPicking(model, picking);
    EXPECT_EQ(picking, 1);
    EXPECT_EQ(model.waypointCount, 0);
    model.waypointCount = 3;
    ToggleWaypointPicking(model, picking);
    EXPECT_EQ(picking, 0);
    EXPECT_EQ(model.waypointCount, 0);
}

} // namespace
