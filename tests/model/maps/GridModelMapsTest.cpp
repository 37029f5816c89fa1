/*
 * Checks two maps that CGridModel works out column by column: the average velocity down to a
 * depth, and the depth at which the cell values first exceed a threshold. Most tests fill a single
 * column through Column, call CalculateAverageVelocity or PickBoundaryInColumn, and read the
 * result from averageMap or boundaryMap. The threshold comes either from a base and slope or from
 * the nearest reference point, and the last test requires the indexed search for that point to
 * agree with the plain scan.
 */
#include "model/GridModel.h"

#include "model/traveltime/NearestPointIndex.h"
#include "model/traveltime/SurveyPoint.h"
#include "platform/AtomicFile.h"
#include "platform/SettingsStore.h"
#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <unistd.h>
#include <vector>

namespace
{

class GridModelMapsTest : public ::testing::Test
{
protected:
    // A grid model takes its length unit from the stored settings, so they are cleared before a
    // test makes one.
    void SetUp() override { CSettingsStore::Instance().DeleteKey("SOFTWARE\\Quellion Applications"); }
};

// One column of cells with the given values, cells 10 x 10 x 10, the grid top at 100 and the
// surface `below` it.
void Column(CGridModel& m, const std::vector<float>& values, float below = 0.0f)
{
    // Cell k = 0 is the top one. Cell k reaches from 10k to 10k + 10 below the grid top and has
    // its centre at 10k + 5, which the expected depths below rely on.
    m.Allocate(1, 1, static_cast<int>(values.size()));
    for (size_t k = 0; k < values.size(); ++k)
        m.Value(0, 0, static_cast<int>(k)) = values[k];
    m.DX = m.DY = m.DZ = 10.0f;
    m.xmin = m.ymin = 0.0f;
    m.zmax = 100.0f;
    m.surfaceMap.Allocate(1, 1, 100.0f - below);
}

} // namespace

TEST_F(GridModelMapsTest, AverageIsTheHarmonicMeanWithThePartialBottomCell)
{
    struct Case {
        std::vector<float> values;
        int topIndex; // -1: no top index map
        float depth;
        float expected;
    };
    // The expected value is the thickness counted divided by the sum of thickness / value. For
    // depth 40 only the 30 units of grid count: 30 / (50 + 25 + 20). The cell with 0 adds neither
    // thickness nor time, which leaves 20 / (50 + 20). -1e8 marks a column without a result.
    const Case cases[] = {
        {{0.2f, 0.4f, 0.5f}, -1, 25.0f, 25.0f / 85.0f},       // 10/0.2 + 10/0.4 + 5/0.5
        {{0.2f, 0.4f, 0.5f}, -1, 40.0f, 30.0f / 95.0f},       // deeper than the grid
        {{0.2f, 0.4f, 0.5f}, -1, 10.0f, 0.2f},                // exactly one cell
        {{-1e8f, 0.2f, 0.4f, 0.5f}, 1, 25.0f, 25.0f / 85.0f}, // measured from the column's top cell
        {{0.2f, 0.0f, 0.5f}, -1, 30.0f, 20.0f / 70.0f},       // a cell without value counts nothing
        {{0.2f, 0.4f, 0.5f}, -1, 0.0f, -1e8f},                // no thickness
        {{0.2f, 0.4f, 0.5f}, -1, -5.0f, -1e8f},
        {{-1e8f, -1e8f}, -1, 20.0f, -1e8f},
    };
    for (const Case& c : cases) {
        CGridModel m;
        Column(m, c.values);
        if (c.topIndex >= 0)
            m.topIndexMap.Allocate(1, 1, c.topIndex);
        m.CalculateAverageVelocity(c.depth);
        // The size is asserted before the map is read, because an index into a map that was not
        // made would be out of range.
        ASSERT_TRUE(m.MapFits(m.averageMap));
        EXPECT_NEAR(m.averageMap(0, 0), c.expected, 1e-6f) << c.depth << " " << c.values.size();
    }
}

TEST_F(GridModelMapsTest, AverageMapOfASmallerGridIsMadeAgain)
{
    CGridModel m;
    Column(m, {1.0f, 1.0f});
    m.averageMap.Allocate(1, 1, 5.0f);
    // The grid grows to 2 x 3 columns while the map was made for 1 x 1, so the calculation has to
    // replace it before writing column (1, 2).
    m.Allocate(2, 3, 2);
    for (size_t c = 0; c < m.CellCount(); ++c)
        m.Values()[c] = 2.0f;
    m.CalculateAverageVelocity(15.0f);
    ASSERT_TRUE(m.MapFits(m.averageMap));
    EXPECT_FLOAT_EQ(m.averageMap(1, 2), 2.0f);
}

TEST_F(GridModelMapsTest, BoundaryPickInOneColumn)
{
    const std::vector<float> rising = {100, 200, 300, 400, 500};
    struct Case {
        const char* what;
        std::vector<float> values;
        float below; // surface below the grid top
        float base, slope, maximum, minimumDepth;
        float expected; // depth below the surface
    };
    // A crossing is interpolated between cell centres. If the first considered cell already
    // exceeds the threshold, the pick is that cell's top: 0, or 20 with a minimum depth of 15.
    // Without a crossing it is the grid bottom, 50. In the slope case the threshold at the second
    // cell is 100 + 5 * 10 = 150, so the fraction is (150 - 50) / (200 - 50). With a falling
    // threshold both values are 100, which leaves nothing to interpolate, and the upper centre, 5,
    // is taken.
    const Case cases[] = {
        {"between centres", rising, 0, 250, 0, 1000, 0, 20.0f}, // 15 + 10 (250-200)/(300-200)
        {"first cell", rising, 0, 50, 0, 1000, 0, 0.0f},
        {"first considered cell", rising, 0, 50, 0, 1000, 15, 20.0f},
        {"never reached", rising, 0, 600, 0, 1000, 0, 50.0f},
        {"maximum below base", rising, 0, 600, 0, 350, 0, 30.0f}, // 25 + 10 (350-300)/100
        {"bottom cell", rising, 0, 450, 0, 1000, 0, 40.0f},       // 35 + 10 (450-400)/100
        {"slope", {50, 200, 300, 400, 500}, 0, 100, 5, 1000, 0, 5.0f + 10.0f * 100.0f / 150.0f},
        {"falling threshold", {100, 100, 100, 100, 100}, 0, 150, -10, 1000, 0, 5.0f},
        {"surface below top", rising, 10, 250, 0, 1000, 5, 10.0f}, // picked at 20 below the top
    };
    for (const Case& c : cases) {
        CGridModel m;
        Column(m, c.values, c.below);
        m.PickBoundaryInColumn(c.base, 0, 0, c.slope, c.maximum, c.minimumDepth, nullptr, 0, nullptr, 0);
        ASSERT_TRUE(m.MapFits(m.boundaryMap)) << c.what;
        EXPECT_NEAR(m.boundaryMap(0, 0), c.expected, 1e-4f) << c.what;
    }
}

TEST_F(GridModelMapsTest, BoundaryPickFromTheNearestReferencePoint)
{
    CGridModel m;
    Column(m, {100, 200, 300, 400, 500});
    // Column centre (5, 5): two points equally near, the first wins.
    const CSurveyPoint points[] = {{100, 100, 50, 0}, {6, 5, 250, 0}, {4, 5, 450, 0}};
    // The 1 after the trace pointer selects the reference points. The winner's 250 gives 15 + 5 =
    // 20; the other near point's 450 would give 40.
    m.PickBoundaryInColumn(0, 0, 0, 0, 1000, 0, nullptr, 1, points, 3);
    EXPECT_NEAR(m.boundaryMap(0, 0), 20.0f, 1e-4f);
    // The earlier pick of 20 must be overwritten, not left standing.
    m.PickBoundaryInColumn(0, 0, 0, 0, 1000, 0, nullptr, 1, points, 0);
    EXPECT_EQ(m.boundaryMap(0, 0), -1e8f) << "no reference point, no threshold";
}

TEST_F(GridModelMapsTest, BoundaryPickTracesTheInterpolation)
{
    const std::string path =
        (std::filesystem::temp_directory_path() / ("pick-" + std::to_string(::getpid()) + ".txt")).string();
    {
        CGridModel m;
        Column(m, {100, 200, 300, 400, 500});
        CTextWriter trace(path);
        m.PickBoundaryInColumn(250, 0, 0, 0, 1000, 0, &trace, 0, nullptr, 0);
        // The first cell already exceeds 50, so there is no interpolation and no line in the
        // trace.
        m.PickBoundaryInColumn(50, 0, 0, 0, 1000, 0, &trace, 0, nullptr, 0);
        m.PickBoundaryInColumn(250, 5, 0, 0, 1000, 0, &trace, 0, nullptr, 0); // outside: nothing
        // The writer is closed before the file is read back, so that the whole text is on disk and
        // a write error shows up here.
        ASSERT_TRUE(trace.Close());
    }
    std::string text;
    ASSERT_TRUE(ReadWholeFile(path, text));
    EXPECT_EQ(text, "Picked : 0 0 2 : 200.000000 300.000000 : 15.000000 25.000000 : 20.000000\r\n");
    std::filesystem::remove(path);
}

// Every column of a 30 x 20 grid picked from 2,000 reference points on half the plan, many on
// shared places (ties): through the index the boundary map is the one the scan of every
// reference gives.
TEST_F(GridModelMapsTest, BoundaryPickThroughTheIndexEqualsTheScanOfEveryReference)
{
    // The fixed seed repeats the same engine sequence on each run.
    std::mt19937 random(17);
    std::uniform_int_distribution<int> lattice(0, 30);
    std::uniform_real_distribution<float> value(100.0f, 900.0f);
    std::vector<float> values(30 * 20 * 12);
    for (float& v : values)
        v = value(random);
    // Both models get the same cells, so a difference in the maps can only come from how the
    // reference point was found.
    auto build = [&](CGridModel& m) {
        m.Allocate(30, 20, 12);
        m.DX = m.DY = m.DZ = 10.0f;
        m.xmin = 1000.0f, m.ymin = 2000.0f, m.zmax = 100.0f;
        m.surfaceMap.Allocate(30, 20, 95.0f);
        for (int i = 0; i < 30; ++i)
            for (int j = 0; j < 20; ++j)
                for (int k = 0; k < 12; ++k)
                    m.Value(i, j, k) = values[size_t((i * 20 + j) * 12 + k)];
    };
    CGridModel m, scanned;
    build(m);
    build(scanned);
    std::vector<CSurveyPoint> points;
    std::vector<float> xs, ys;
    for (int n = 0; n < 2000; ++n) {
        // Half the plan in x, on a 5-unit lattice that column centres fall between.
        const CSurveyPoint p{1000.0f + 5.0f * lattice(random), 2000.0f + 7.0f * lattice(random),
                             value(random), 0};
        points.push_back(p);
        xs.push_back(p.x);
        ys.push_back(p.y);
    }
    // xs and ys are filled in step with points, so position n means the same point in all three.
    const CNearestPointIndex index(xs, ys);
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 20; ++j) {
            m.PickBoundaryInColumn(0, i, j, 0, 1000, 5, nullptr, 1, points.data(), 2000, &index);
            scanned.PickBoundaryInColumn(0, i, j, 0, 1000, 5, nullptr, 1, points.data(), 2000);
            ASSERT_EQ(m.boundaryMap(i, j), scanned.boundaryMap(i, j)) << i << " " << j;
        }
}
