/*
 * Checks how a slice of a grid model becomes a section in a buffer and in a .geo file, and how
 * boreholes are placed along it. The fixture builds a small model whose cell values reveal their
 * indices, fills the section, and then looks either at the buffer or at the file read back through
 * the .geo reader. A callback replaces the dialog that asks for the largest borehole distance. The
 * last tests cover slices along a polyline and the projection of a point onto one.
 */
#include "app/handover/SectionFill.h"

#include "foundation/helpers/Settings.h"
#include "interchange/geofile/StrovikData.h"
#include "model/GridModel.h"
#include "model/logs/Log.h"
#include "support/ScriptedUserInteraction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// A 4 x 3 x 2 model: DX = 2, DY = 3, DZ = 5 from x 10, y 20, top 100; cell (i, j, k) holds
// 100 i + 10 j + k + 1.
void MakeModel(CGridModel& m, int nx = 4, int ny = 3, int nz = 2)
{
    // With the default counts the model spans x 10 to 18, y 20 to 29 and z 90 to 100.
    m.Allocate(nx, ny, nz);
    m.DX = 2.0f, m.DY = 3.0f, m.DZ = 5.0f;
    m.xmin = 10.0f, m.xmax = 10.0f + nx * 2.0f;
    m.ymin = 20.0f, m.ymax = 20.0f + ny * 3.0f;
    m.zmax = 100.0f, m.zmin = 100.0f - nz * 5.0f;
    m.lengthUnit = "m";
    m.propertyUnit = "m/s";
    // Each index has its own decimal place, so mixed-up axes show in the number: cell (2, 1, 1)
    // holds 200 + 10 + 1 + 1 = 212.
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            for (int k = 0; k < nz; ++k)
                m.Value(i, j, k) = 100.0f * i + 10.0f * j + k + 1.0f;
}

class SectionFillTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 7000 columns by 501 rows is the largest section the buffer takes;
        // SectionsBeyondTheBufferAreRefused depends on these two numbers.
        buffer.Allocate(7000, 501, 10);
        // The process id keeps test processes that run at the same time from sharing a file.
        path = (fs::temp_directory_path() / ("section-fill-" + std::to_string(::getpid()) + ".geo")).string();
        MakeModel(model);
        // Mode 1 cuts a plane of constant y and mode 2 one of constant x. The slice is the
        // zero-based row or column, so this is the second y row.
        in.mode = 1;
        in.slice = 1;
        // The limits match the default model: 10 to 18 along x and 90 to 100 in height, with the
        // cell sizes 2 and 5 as steps.
        in.axes = {CHandOverAxis{10.0f, 18.0f, 2.0f, 4}, CHandOverAxis{90.0f, 100.0f, 5.0f, 2}};
        in.look.threshold = 0.0f;
        in.look.scale.levels = {100.0f, 200.0f, 300.0f};
        // The lowest byte is red: 0x0000FF is read back as 255, 0, 0.
        in.look.scale.colours = {0x0000FF, 0x00FF00, 0xFF0000};
        in.look.propertyName = "S-wave velocity";
        in.look.propertyUnit = "m/s";
        // Stands in for the distance dialog: it records the prompt and hands over askedDistance,
        // and returning false means the user cancelled.
        in.ask = [this](const std::string& prompt, float& value) {
            prompts.push_back(prompt);
            value = askedDistance;
            return askAnswer;
        };
        in.maxLogDistance = &maxLogDistance;
    }
    void TearDown() override { fs::remove(path); }

    // The written file read back through the .geo reader.
    void ReadBack(CStrovikData& read)
    {
        // The reader gets the same room as the buffer that was written. The result goes out by
        // reference because ASSERT macros need a function that returns void.
        read.Allocate(7000, 501, 10);
        std::vector<float> a(10), b(10), c(10), d(10);
        ASSERT_EQ(read.ReadGeoFile(path, 0, a, b, c, d), CStrovikData::kRead);
    }
    void AddLog(double x, double y)
    {
        auto log = std::make_unique<CLog>();
        log->m_x = x;
        log->m_y = y;
        // The name is the log's index in the model, so a copied log can be traced to its source.
        log->m_name = "B" + std::to_string(model.logs.size());
        model.logs.push_back(std::move(log));
    }

    CScriptedUserInteraction ui;
    CStrovikData buffer;
    CGridModel model;
    CSliceHandOver in;
    std::string path;
    std::vector<std::string> prompts;
    float askedDistance = 1.5f;
    bool askAnswer = true;
    float maxLogDistance = 0.0f;
};

TEST_F(SectionFillTest, YPlaneReadsBackWithItsGridValuesAndTexts)
{
    ASSERT_TRUE(FillStrovikDataFromSlice(buffer, path, model, in));
    CStrovikData read;
    ReadBack(read);
    ASSERT_EQ(read.m_sectionCount, 1);
    const CStrovikData::SectionSettings& st = read.Settings(0);
    ASSERT_EQ(st.nx, 4);
    ASSERT_EQ(st.nz, 2);
    // Column lines j = 0..4 at 10, 12, 14, 16, 18; rows at 100, 95, 90.
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 2; ++j) {
            // Nodes are stored column by column with nz + 1 = 3 per column: column 2, row 1 is
            // index 7, at x 14 and z 95. Cell values use the same order with nz = 2 per column.
            EXPECT_FLOAT_EQ(st.nodeX[i * 3 + j], 10.0f + 2.0f * i) << i << "," << j;
            EXPECT_FLOAT_EQ(st.nodeZ[i * 3 + j], 100.0f - 5.0f * j) << i << "," << j;
        }
    // Row 0 is the top layer of the plane y row 1.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_FLOAT_EQ(st.values[i * 2 + j], 100.0f * i + 10.0f + j + 1.0f);
    // Both ends lie on the plane j = 1: cell (0, 1, 0) gives 10 + 1 = 11 and cell (3, 1, 1) gives
    // 300 + 10 + 1 + 1 = 312.
    EXPECT_FLOAT_EQ(st.valueMinimum, 11.0f);
    EXPECT_FLOAT_EQ(st.valueMaximum, 312.0f);
    // The level table starts at -1e7, then the scale's first n - 1 levels, with the n colours.
    ASSERT_EQ(st.levels.size(), 3u);
    EXPECT_FLOAT_EQ(st.levels[0].value, -10000000.0f);
    EXPECT_FLOAT_EQ(st.levels[1].value, 100.0f);
    EXPECT_FLOAT_EQ(st.levels[2].value, 200.0f);
    EXPECT_EQ(st.levelColoursPresent, 1);
    EXPECT_EQ((std::array<int32_t, 3>{st.levelColours[0][0], st.levelColours[0][1], st.levelColours[0][2]}),
              (std::array<int32_t, 3>{255, 0, 0}));
    EXPECT_EQ((std::array<int32_t, 3>{st.levelColours[2][0], st.levelColours[2][1], st.levelColours[2][2]}),
              (std::array<int32_t, 3>{0, 0, 255}));
    EXPECT_FLOAT_EQ(st.axis1Minimum, 10.0f);
    EXPECT_FLOAT_EQ(st.axis2Maximum, 100.0f);
    EXPECT_EQ(st.axis1User, 4);
    EXPECT_EQ(st.settings[7], 2);
    EXPECT_EQ(st.settings[8], 1);
    EXPECT_FLOAT_EQ(st.plotValue1, 10.0f);
    EXPECT_FLOAT_EQ(st.plotValue2, 18.0f);
    const CSection& s = read.Section(0);
    // The title counts from the edge of the grid, not in model coordinates: row 1 with DY = 3 runs
    // from 3 to 6, although it lies at y 23 to 26.
    EXPECT_EQ(s.m_sectionText, "Y=3.0 to 6.0 (m)");
    EXPECT_EQ(s.m_legendUnit, "(m/s)");
    EXPECT_EQ(s.m_legendTitle, "S-wave velocity");
    EXPECT_EQ(s.m_horizontalUnit, "(m)");
    // Ends at the plane's top nodes in model coordinates (no georeference).
    EXPECT_DOUBLE_EQ(s.m_start.m_x, 10.0);
    // The section is drawn at the lower edge of its row, 20 + 1 * 3 = 23. Borehole distances are
    // measured from the middle of the row instead, at 24.5.
    EXPECT_DOUBLE_EQ(s.m_start.m_y, 23.0);
    EXPECT_DOUBLE_EQ(s.m_end.m_x, 18.0);
    EXPECT_DOUBLE_EQ(s.m_end.m_y, 23.0);
    EXPECT_EQ(s.m_logs.size(), 0u);
    EXPECT_TRUE(prompts.empty()) << "no logs, no distance dialog";
    EXPECT_EQ(read.m_valueD, 1);
    EXPECT_EQ(read.m_valueI, 1);
}

TEST_F(SectionFillTest, ReliabilityGridMarksCellsOutsideTheReliableDepths)
{
    // Reliable from 0 to 4 below the top: layer 0 (depth 0) is, layer 1 (depth 5) is not.
    model.minReliableDepth.Allocate(4, 3, 0.0);
    model.maxReliableDepth.Allocate(4, 3, 4.0);
    // Turns the marking on; the same switch has to reach the file as m_valueF, checked at the end.
    model.reliabilityInUse = 1;
    ASSERT_TRUE(FillStrovikDataFromSlice(buffer, path, model, in));
    CStrovikData read;
    ReadBack(read);
    const CSection& s = read.Section(0);
    ASSERT_EQ(s.m_nx, 4);
    ASSERT_EQ(s.m_nz, 2);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(s.Cell(i, 0), 1.0f) << i;
        EXPECT_FLOAT_EQ(s.Cell(i, 1), 0.0f) << i;
    }
    EXPECT_EQ(s.m_valueF, 1) << "the show-reliability switch";
}

TEST_F(SectionFillTest, XPlaneTitleAndGeographicEnds)
{
    MakeModel(model, 4, 3, 2);
    // Set after MakeModel so that DX differs from the size used for xmax. The title and the ends
    // must come from slice times DX: 3 * 2.5 = 7.5, and 10 + 7.5 = 17.5.
    model.DX = 2.5f;
    in.mode = 2;
    in.slice = 3;
    // A simple linear conversion whose results can be checked by hand: (17.5, 20) becomes latitude
    // 35.020 and longitude 139.0175.
    in.toLatLon = [](double x, double y, double& latitude, double& longitude) {
        latitude = 35.0 + y / 1000.0;
        longitude = 139.0 + x / 1000.0;
        return 1;
    };
    ASSERT_TRUE(FillStrovikDataFromSlice(buffer, path, model, in));
    CStrovikData read;
    ReadBack(read);
    const CSection& s = read.Section(0);
    EXPECT_EQ(s.m_sectionText, "X=7.5 to 10.0 (m)");
    ASSERT_EQ(read.Settings(0).nx, 3) << "an X plane runs along y";
    // Ends (xmin + s DX, ymin) and (xmin + s DX, ymin + NY DY) = (17.5, 20) and (17.5, 29).
    EXPECT_DOUBLE_EQ(s.m_start.m_latitude, 35.020);
    EXPECT_DOUBLE_EQ(s.m_start.m_longitude, 139.0175);
    // With a conversion given, x and y hold longitude and latitude, and the model coordinate moves
    // to the easting. Without one they hold model coordinates, as in the Y plane test.
    EXPECT_DOUBLE_EQ(s.m_start.m_x, 139.0175);
    EXPECT_DOUBLE_EQ(s.m_start.m_y, 35.020);
    EXPECT_DOUBLE_EQ(s.m_start.m_easting, 17.5);
    EXPECT_DOUBLE_EQ(s.m_end.m_latitude, 35.029);
}

TEST_F(SectionFillTest, OneValueAboveTheThresholdIsBothRangeWordsNoneGivesTheThreshold)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 2; ++k)
                model.Value(i, j, k) = kMissingValue;
    // The cell has to lie in y row 1, the slice being filled, or it would not count towards the
    // range.
    model.Value(2, 1, 1) = 1234.0f;
    in.look.threshold = 0.5f;
    ASSERT_TRUE(FillStrovikDataFromSlice(buffer, path, model, in));
    EXPECT_FLOAT_EQ(buffer.Settings(0).valueMinimum, 1234.0f);
    EXPECT_FLOAT_EQ(buffer.Settings(0).valueMaximum, 1234.0f);
    // Now no cell of the slice exceeds the threshold, and both ends of the range must fall back to
    // the threshold itself.
    model.Value(2, 1, 1) = kMissingValue;
    ASSERT_TRUE(FillStrovikDataFromSlice(buffer, path, model, in));
    EXPECT_FLOAT_EQ(buffer.Settings(0).valueMinimum, 0.5f);
    EXPECT_FLOAT_EQ(buffer.Settings(0).valueMaximum, 0.5f);
}

TEST_F(SectionFillTest, SingleColumnAndRowExtendByTheCellSize)
{
    // The y count stays at 3 so that slice 1 still exists. One cell needs two node lines each way,
    // and the second comes from the cell size: x 10 + 2 = 12, z 100 - 5 = 95.
    MakeModel(model, 1, 3, 1);
    ASSERT_TRUE(FillStrovikDataFromSlice(buffer, path, model, in));
    const CStrovikData::SectionSettings& st = buffer.Settings(0);
    ASSERT_EQ(st.nx, 1);
    ASSERT_EQ(st.nz, 1);
    EXPECT_EQ(st.nodeX, (std::vector<float>{10.0f, 10.0f, 12.0f, 12.0f}));
    EXPECT_EQ(st.nodeZ, (std::vector<float>{100.0f, 95.0f, 100.0f, 95.0f}));
}

TEST_F(SectionFillTest, SectionsBeyondTheBufferAreRefused)
{
    // The first case fills the buffer exactly; the other two exceed it by one column or one row.
    const struct {
        int nx, nz;
        bool fits;
    } cases[] = {{7000, 501, true}, {7001, 1, false}, {1, 502, false}};
    for (const auto& c : cases) {
        // Clear the messages and the file of the previous case, since both are checked again
        // below.
        ui.Clear();
        fs::remove(path);
        model.Allocate(c.nx, 1, c.nz);
        model.DX = model.DY = model.DZ = 1.0f;
        // The model has a single y row here, so the fixture's slice 1 would lie outside it.
        in.slice = 0;
        EXPECT_EQ(FillStrovikDataFromSlice(buffer, path, model, in), c.fits) << c.nx << " x " << c.nz;
        EXPECT_EQ(fs::exists(path), c.fits);
        EXPECT_EQ(ui.Messages().size(), c.fits ? 0u : 1u);
    }
}

// With 4 x 3 cells the valid slices are 0 to 2 in mode 1 and 0 to 3 in mode 2, so 3 and 4 are the
// first ones past the end. Modes 0 and 3 are refused even with slice 0.
TEST_F(SectionFillTest, SliceOutsideTheGridOrAnotherModeIsNoSection)
{
    const struct {
        int mode, slice;
    } cases[] = {{1, 3}, {1, -1}, {2, 4}, {0, 0}, {3, 0}};
    for (const auto& c : cases) {
        in.mode = c.mode;
        in.slice = c.slice;
        EXPECT_FALSE(FillStrovikDataFromSlice(buffer, path, model, in)) << c.mode << " " << c.slice;
        EXPECT_FALSE(fs::exists(path));
    }
}

TEST_F(SectionFillTest, BoreholesAtExactlyTheDistanceAreCopiedWithTheirPositionAlong)
{
    // The Y plane of row 1 lies at y = 20 + 1.5 * 3 = 24.5.
    AddLog(11.0, 24.5 + 1.5);
    // The limit is inclusive, so 1.5 on either side is copied and 1.75 is not. These values are
    // exact in binary, so rounding doesn't blur the comparison.
    AddLog(12.0, 24.5 - 1.5);
    AddLog(13.0, 24.5 + 1.75);
    ASSERT_TRUE(FillStrovikDataFromSlice(buffer, path, model, in));
    EXPECT_EQ(prompts, std::vector<std::string>{"Maximum distance to boreholes to be plotted."});
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"2 boring data were copied to the section"});
    CStrovikData read;
    ReadBack(read);
    const CSection& s = read.Section(0);
    ASSERT_EQ(s.m_logs.size(), 2u);
    EXPECT_EQ(s.m_logs[0].m_name, "B0");
    // m_distance is the position along the section in model x, not the offset from the plane and
    // not counted from xmin, which would give 1.
    EXPECT_FLOAT_EQ(s.m_logs[0].m_distance, 11.0f);
    EXPECT_FLOAT_EQ(s.m_logs[1].m_distance, 12.0f);
    EXPECT_EQ(s.m_logSpare, 1);
    // The distance entered goes back to the caller and is also stored in the settings.
    EXPECT_FLOAT_EQ(maxLogDistance, 1.5f);
    float stored = 0.0f;
    GetProfileFloat("fMaxLogDistanceOnCrossSection", stored);
    EXPECT_FLOAT_EQ(stored, 1.5f);
}

TEST_F(SectionFillTest, BoreholesOnAPlanSliceAreNoneButTheDialogRuns)
{
    // This log lies exactly on the middle of y row 1, so it is left out because of the kind of
    // slice and not because of its distance.
    AddLog(11.0, 24.5);
    CSection section;
    float distance = 0.0f;
    // The 0 and the two null pointers are the point count and coordinates of the polyline, which
    // this slice doesn't have.
    EXPECT_TRUE(CopyBoreholesToSection(section, model, 0, 0, 1, 0, nullptr, nullptr, distance, in.ask));
    EXPECT_EQ(prompts.size(), 1u);
    EXPECT_TRUE(section.m_logs.empty());
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"0 boring data were copied to the section"});
}

TEST_F(SectionFillTest, CancelledDistanceLeavesTheLogListAsItWas)
{
    AddLog(11.0, 24.5);
    CSection section;
    // Three entries that have to survive: the old list may be dropped only after the distance is
    // confirmed.
    section.m_logs.resize(3);
    askAnswer = false;
    float distance = 0.0f;
    EXPECT_FALSE(CopyBoreholesToSection(section, model, 0, 1, 1, 0, nullptr, nullptr, distance, in.ask));
    EXPECT_EQ(section.m_logs.size(), 3u);
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(SectionFillTest, BoreholesAlongAPolylineByTheirOffset)
{
    AddLog(5.0, 3.0);  // 3 off the first segment
    AddLog(10.0, 8.0); // on the second
    AddLog(5.0, 4.0);  // 4 off
    // The line runs 10 along x and then 20 along y. The log at (10, 8) is therefore 10 + 8 = 18
    // along it.
    const double xs[] = {0.0, 10.0, 10.0}, ys[] = {0.0, 0.0, 20.0};
    // Equal to the first log's offset, which is still copied, while the log 4 off the line is not.
    askedDistance = 3.0f;
    CSection section;
    float distance = 0.0f;
    ASSERT_TRUE(CopyBoreholesToSection(section, model, 1, 0, 0, 3, xs, ys, distance, in.ask));
    ASSERT_EQ(section.m_logs.size(), 2u);
    EXPECT_FLOAT_EQ(section.m_logs[0].m_distance, 5.0f);
    EXPECT_FLOAT_EQ(section.m_logs[1].m_distance, 18.0f);
}

// The distance along is counted from the first vertex over all earlier segments: (11, 7) lies past
// the bend, at 10 + 7 = 17 with offset 1. The offset is taken at right angles to the segment's
// line, so a point before the start gets a negative distance along, and its offset is not the
// distance to the vertex.
TEST(ProjectPointOnPolyline, DistanceAlongOffsetAndSegment)
{
    const struct {
        const char* what;
        std::vector<double> xs, ys;
        double px, py;
        double along, offset;
        // Zero-based. A point that fits two segments equally, as on the bend, belongs to the
        // earlier one; a segment of no length is passed over but still counts in the numbering.
        int segment;
    } cases[] = {
        {"over the segment", {0, 10}, {0, 0}, 4, 3, 4, 3, 0},
        {"before the start", {0, 10}, {0, 0}, -2, 1, -2, 1, 0},
        {"on the start vertex", {0, 10}, {0, 0}, 0, 0, 0, 0, 0},
        {"on a vertical first segment's start", {0, 0, 10}, {0, 10, 10}, 0, 0, 0, 0, 0},
        {"on a vertical segment", {0, 0}, {0, 10}, 2, 6, 6, 2, 0},
        {"on the bend", {0, 10, 10}, {0, 0, 10}, 10, 0, 10, 0, 0},
        {"along the second segment", {0, 10, 10}, {0, 0, 10}, 11, 7, 17, 1, 1},
        // 3 before the start of the later segment, nearer to it than to segment 0.
        {"within 5 before a later segment", {0, 10, 10}, {0, 0, 10}, 10.5, -3, 7, 0.5, 1},
        {"beyond the tolerance stays on segment 0", {0, 10, 10}, {0, 0, 10}, 10.5, -6, 10.5, 6, 0},
        {"after a segment of no length", {0, 0, 10}, {0, 0, 0}, 4, 3, 4, 3, 1},
    };
    for (const auto& c : cases) {
        // Neither -1 is an expected result in the table, so an output the function leaves unset
        // makes the case fail.
        double offset = -1.0;
        int segment = -1;
        const double along = ProjectPointOnPolyline(static_cast<int>(c.xs.size()), c.xs.data(), c.ys.data(),
                                                    c.px, c.py, offset, segment);
        EXPECT_NEAR(along, c.along, 1e-5) << c.what;
        EXPECT_NEAR(offset, c.offset, 1e-5) << c.what;
        EXPECT_EQ(segment, c.segment) << c.what;
    }
}

} // namespace
