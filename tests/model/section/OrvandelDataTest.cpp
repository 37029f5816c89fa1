/*
 * Tests COrvandelData3D, a section data set of lines, grid tables and site labels, and
 * CDataSetTable, which hands out such data sets and the grid model. Most tests fill the public
 * members directly, often through SetValues and LineOf, call one method and compare the members it
 * wrote. Counts, tables and capacities are separate members, so a test has to set those its method
 * reads. The settings store is shared by the whole process, so tests that depend on the stored
 * unit write or delete it first.
 */
#include "model/section/OrvandelData3D.h"
#include "support/ScriptedUserInteraction.h"

#include "foundation/helpers/Settings.h"
#include "geo/georef/GeoReference.h"
#include "geo/georef/GeoReferenceTestSupport.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "platform/SettingsStore.h"
#include "platform/TextFile.h"
#include "platform/UserInteraction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

// The store path behind the section "General" of the profile functions. It is needed to delete a
// single value there.
const char* const kProfileGeneral = "Software\\Quellion Applications\\Strovik3D\\General";

// A data set with one value column table of the given cells, cells[i] being column i.
void SetValues(COrvandelData& data, const std::vector<std::vector<float>>& cells)
{
    // The grid and value column counts are set together. The layer count comes from the first
    // column, so no other column may be longer than that one.
    data.gridColumnCount = data.valueColumnCount = static_cast<int>(cells.size());
    data.layerCount = cells.empty() ? 0 : static_cast<int>(cells[0].size());
    data.values.Assign(data.valueColumnCount, data.layerCount);
    for (size_t i = 0; i < cells.size(); ++i)
        for (size_t j = 0; j < cells[i].size(); ++j)
            data.values(static_cast<int>(i), static_cast<int>(j)) = cells[i][j];
}

// Sets only x; the elevation keeps the node's initial 0, which the range test relies on.
COrvandelData::Line LineOf(std::vector<float> xs)
{
    COrvandelData::Line line;
    for (float x : xs) {
        COrvandelData::Node node;
        node.x = x;
        line.nodes.push_back(node);
    }
    return line;
}

} // namespace

TEST(OrvandelData, ConstructionGivesAnEmptyUnallocatedDataSet)
{
    COrvandelData3D data;
    EXPECT_EQ(data.unit, "m");
    EXPECT_EQ(data.version, 9);
    EXPECT_EQ(data.dimension, 2);
    EXPECT_EQ(data.LineCount(), 0);
    EXPECT_FALSE(data.IsAllocated());
    EXPECT_EQ(data.mapped, 0);
    EXPECT_EQ(data.geoReference, nullptr);
    EXPECT_TRUE(data.flagPoints.empty());
    EXPECT_TRUE(data.nodeLocations.empty());
    EXPECT_EQ(data.labelsAllocated, 0);
    EXPECT_EQ(data.LabelCapacity(), 0);
    // The x limits start the wrong way round, so the first node replaces both. The maxima of node
    // elevation and value start at 0 instead, so data that are negative throughout do not lower
    // them from this state.
    EXPECT_EQ(data.nodeXMinimum, 1.0e7f);
    EXPECT_EQ(data.nodeXMaximum, -1.0e7f);
    EXPECT_EQ(data.nodeElevationMaximum, 0.0f);
    EXPECT_EQ(data.nodeElevationMinimum, 10000.0f);
    EXPECT_EQ(data.gridElevationMaximum, -10000.0f);
    EXPECT_EQ(data.gridElevationMinimum, 10000.0f);
    EXPECT_EQ(data.valueMaximum, 0.0f);
    EXPECT_EQ(data.valueMinimum, 10000.0f);
    // A label not made yet reads in its initial state.
    EXPECT_EQ(data.SiteLabelAt(5).m_minimumReliableDepth, -1.0);
}

TEST(OrvandelData, Constructor_KeepsAStoredLengthUnitAndSeedsAMissingOne)
{
    CSettingsStore& store = CSettingsStore::Instance();
    WriteProfileString("General", "Unit", "ft");
    {
        COrvandelData3D data;
        // The data set's own unit is "m" whatever the settings hold; the constructor does not take
        // over the stored "ft".
        EXPECT_EQ(data.unit, "m");
    }
    EXPECT_EQ(GetProfileString("General", "Unit", ""), "ft") << "a feet setting survives the data sets";

    // With the value gone, the next constructor has to write "m" itself.
    store.DeleteValue(kProfileGeneral, "Unit");
    {
        COrvandelData3D data;
    }
    EXPECT_EQ(GetProfileString("General", "Unit", ""), "m");
}

TEST(OrvandelData, StartingAProgramThatLinksTheModelTouchesNoSettings)
{
    // Static objects are made before main() can choose the settings store: this program, started
    // afresh with a settings root of its own and only listing its tests, must leave it empty.
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("quellion-static-start-" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left, which would spoil the check
    // for an empty folder.
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    // The link /proc/self/exe is Linux's path to the running program, so the child is this same
    // test binary.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string root = "QUELLION_HOME=" + home.string();
    // The child's environment is this one without any earlier QUELLION_HOME, whose name with the
    // equals sign is 14 characters long. The vector holds plain pointers into environ and root, so
    // root must live until the spawn is done.
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string_view(*e).substr(0, 14) != "QUELLION_HOME=")
            env.push_back(*e);
    env.push_back(const_cast<char*>(root.c_str()));
    // posix_spawn finds the end of the environment by this null pointer.
    env.push_back(nullptr);
    // Listing runs no test, so the child does not reach this test and start another child. It is
    // an array because argv takes pointers to non-const characters.
    char list[] = "--gtest_list_tests";
    char* argv[] = {const_cast<char*>(self.c_str()), list, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Keeps the child's list of tests out of this run's output.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself and does not report through errno, so 0 means
    // the child was started.
    ASSERT_EQ(spawned, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // An empty folder proves something only if the child really ran to a normal end.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(std::filesystem::is_empty(home)) << "something wrote settings before main()";
    std::filesystem::remove_all(home);

    // The global section is made at its first use, once.
    COrvandelData3D& section = *g_refractionSection;
    // Both uses must reach the same object; a second one would lose what was set through the
    // first.
    EXPECT_EQ(&*g_refractionSection, &section);
    EXPECT_EQ(g_refractionSection->unit, "m");
}

TEST(OrvandelData, AllocateSetsCapacitiesAndFreeArraysDropsEverything)
{
    COrvandelData3D data;
    data.AllocateAll(2000, 2000, 100);
    EXPECT_TRUE(data.IsAllocated());
    // Each capacity is one more than the count asked for, so 2000 gives 2001 and 100 layers give
    // 101 nodes in a column.
    EXPECT_EQ(data.LineCapacity(), 2001);
    EXPECT_EQ(data.NodeCapacity(), 2001);
    EXPECT_EQ(data.ColumnCapacity(), 2001);
    EXPECT_EQ(data.ColumnNodeCapacity(), 101);
    EXPECT_EQ(data.LabelCapacity(), 2001);
    data.lines.push_back(LineOf({1, 2}));
    SetValues(data, {{1, 2}});
    data.FreeArrays();
    EXPECT_FALSE(data.IsAllocated());
    EXPECT_EQ(data.LineCount(), 0);
    EXPECT_EQ(data.values.Rows(), 0);
    EXPECT_EQ(data.LineCapacity(), 0);

    // Repeats the cycle of initialising, filling and freeing, so state left from one round would
    // show in the next.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(data.InitAndClear(10, 20, 5, 1, 2, 3), 1);
        // A changed scale survives FreeArrays at most until the next InitAndClear, which must set
        // it back to 1.
        data.scale = 7.0f;
        data.lines.push_back(LineOf({1}));
        data.FreeArrays();
    }
    EXPECT_EQ(data.InitAndClear(10, 20, 5, 1, 2, 3), 1);
    EXPECT_EQ(data.scale, 1.0f);
    EXPECT_EQ(data.initC, 3);
    // A negative count is refused with 0, and the arrays allocated by the call before are gone as
    // well.
    EXPECT_EQ(data.InitAndClear(-1, 20, 5, 0, 0, 0), 0);
    EXPECT_FALSE(data.IsAllocated());
}

TEST(OrvandelData, GetXRange_SpansAllNodesAndIsEmptyWithoutLines)
{
    COrvandelData3D data;
    float lo = 0, hi = 0;
    // Without lines the result is a reversed range, lo above hi, by which a caller can recognise
    // it. The zeros passed in are overwritten.
    data.GetXRange(lo, hi);
    EXPECT_EQ(lo, 1.0e7f);
    EXPECT_EQ(hi, -1.0e7f);
    data.lines = {LineOf({5, -2, 3}), LineOf({8})};
    data.GetXRange(lo, hi);
    EXPECT_EQ(lo, -2.0f);
    EXPECT_EQ(hi, 8.0f);
}

TEST(OrvandelData, GetNodeValue_CornersEdgesAndInside)
{
    COrvandelData3D data;
    // Two grid columns, two layers: cells (0,0)=1 (0,1)=2 (1,0)=3 (1,1)=4; K = 2 so nodes run
    // 0..3 and cells j = 0..2 exist (j = 2 reads as an empty entry, 0).
    SetValues(data, {{1, 2}, {3, 4}});
    // 0.5 lies below the filled cells and above the 0 of an empty entry, so with it only empty
    // entries drop out of a mean.
    const float t = 0.5f;
    // A node takes the mean of the cells around it that exceed the threshold: two on an edge, four
    // inside. Node (1, 1) gives (1 + 2 + 3 + 4) / 4 = 2.5, and with threshold 2.5 only (3 + 4) / 2
    // = 3.5. Corners have a single cell and ignore the threshold.
    struct Case {
        int column, node;
        float threshold, expected;
    } cases[] = {
        {0, 0, t, 1.0f},      // corner: cell (0, 0)
        {0, 0, 5.0f, 1.0f},   // a corner gives its cell even below the threshold
        {0, 3, t, 0.0f},      // corner (0, K+1): cell (0, K)
        {2, 0, t, 3.0f},      // corner (C, 0): cell (C-1, 0)
        {2, 3, t, 0.0f},      // corner (C, K+1)
        {0, 1, t, 1.5f},      // column 0 edge: cells (0,0), (0,1)
        {2, 1, t, 3.5f},      // column C edge
        {1, 0, t, 2.0f},      // node 0 edge: cells (0,0), (1,0)
        {1, 1, t, 2.5f},      // inside: four cells
        {1, 1, 2.5f, 3.5f},   // inside: only 3 and 4 exceed
        {1, 1, 10.0f, 10.0f}, // inside: none exceeds, the threshold comes back
        {1, 2, t, 3.0f},      // inside next to the empty row: 2 and 4 count, 0 is below
    };
    for (const Case& c : cases)
        EXPECT_EQ(data.GetNodeValue(c.threshold, c.column, c.node), c.expected) << c.column << "," << c.node;

    // Without any cells the answer is the no-value marker and not the threshold.
    COrvandelData3D empty;
    EXPECT_EQ(empty.GetNodeValue(0.0f, 0, 0), -1.0e8f);
}

TEST(OrvandelData, ScaleValues_ScalesValuesAndTheThreeUncertaintyGrids)
{
    COrvandelData3D data;
    SetValues(data, {{0.35f, 0.5f}, {1.0f, 2.0f}});
    // The uncertainty tables must be scaled with the values, otherwise the limits would no longer
    // be in the same unit as the values they belong to.
    for (CSectionTable<double>* grid : {&data.standardDeviations, &data.minimumValues, &data.maximumValues}) {
        grid->Assign(2, 2);
        (*grid)(1, 1) = 0.35;
    }
    data.ScaleValues(1000.0f);
    EXPECT_EQ(data.values(0, 0), 350.0f);
    EXPECT_EQ(data.values(1, 1), 2000.0f);
    EXPECT_DOUBLE_EQ(data.standardDeviations(1, 1), 350.0);
    EXPECT_DOUBLE_EQ(data.minimumValues(1, 1), 350.0);
    EXPECT_DOUBLE_EQ(data.maximumValues(1, 1), 350.0);
    // Counts larger than the tables never lead outside them.
    data.valueColumnCount = 50;
    data.layerCount = 50;
    data.ScaleValues(2.0f);
    EXPECT_EQ(data.values(0, 0), 700.0f);
}

TEST(OrvandelData, UpdateRanges_TakesNodesGridAndValues)
{
    COrvandelData3D data;
    data.lines = {LineOf({4, -1})};
    // Only the first node gets an elevation. The second stays at 0 and supplies the expected
    // minimum.
    data.lines[0].nodes[0].elevation = 12.0f;
    SetValues(data, {{5, -3}});
    // The node count of a grid column is separate from the layer count and is set here to match
    // the 1 x 2 elevation table.
    data.nodesPerColumn = 2;
    data.gridNodeElevation.Assign(1, 2);
    data.gridNodeElevation(0, 0) = 20.0f;
    data.gridNodeElevation(0, 1) = -4.0f;
    data.UpdateRanges();
    EXPECT_EQ(data.nodeXMinimum, -1.0f);
    EXPECT_EQ(data.nodeXMaximum, 4.0f);
    EXPECT_EQ(data.nodeElevationMaximum, 12.0f);
    EXPECT_EQ(data.nodeElevationMinimum, 0.0f);
    EXPECT_EQ(data.gridElevationMaximum, 20.0f);
    EXPECT_EQ(data.gridElevationMinimum, -4.0f);
    EXPECT_EQ(data.valueMaximum, 5.0f);
    EXPECT_EQ(data.valueMinimum, -3.0f);
}

TEST(OrvandelData, CollectDistinctX_KeepsOneOfValuesWithin0001InAscendingOrder)
{
    COrvandelData3D data;
    // 1.0005 and 0.9996 lie within 0.001 of the 1.0 seen before them and are dropped, and so is
    // the second 3.0. 1.002 is 0.002 away and stays.
    data.lines = {LineOf({3.0f, 1.0f, 1.0005f}), LineOf({2.0f, 1.002f, 3.0f, 0.9996f})};
    data.CollectDistinctX();
    EXPECT_EQ(data.distinctX, (std::vector<float>{1.0f, 1.002f, 2.0f, 3.0f}));

    // The first value seen stays, so the order of the nodes decides which of two close values.
    data.lines = {LineOf({0.0008f, 0.0f, 0.0016f})};
    // 0.0 and 0.0016 are each 0.0008 from the first value, so both go. Had 0.0 come first, 0.0016
    // would have stayed beside it.
    data.CollectDistinctX();
    EXPECT_EQ(data.distinctX, (std::vector<float>{0.0008f}));

    data.lines.clear();
    // The list is rebuilt on each call, so the entry from the previous lines must disappear.
    data.CollectDistinctX();
    EXPECT_TRUE(data.distinctX.empty());
}

namespace
{

// The rule as stated, over the whole list: a value is inserted, before the first greater entry,
// unless some entry lies within 0.001 of it.
std::vector<float> DistinctXByTheRule(const std::vector<COrvandelData::Line>& lines)
{
    // Compares each node with the whole list, which is slow but simple enough to serve as the
    // yardstick for CollectDistinctX.
    std::vector<float> list;
    for (const COrvandelData::Line& line : lines)
        for (const COrvandelData::Node& node : line.nodes) {
            bool near = false;
            // For two equal infinities the difference is not a number and the comparison is false,
            // so a repeated infinity is entered again.
            for (float entry : list)
                near = near || std::fabs(entry - node.x) < 0.001f;
            if (near)
                continue;
            size_t at = 0;
            // Stops at the first greater entry, so a value equal to one already listed, such as a
            // second infinity, goes behind it.
            while (at < list.size() && !(list[at] > node.x))
                ++at;
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), node.x);
        }
    return list;
}

} // namespace

TEST(OrvandelData, CollectDistinctX_GivesTheListOfTheRuleForNodesInAnyOrder)
{
    // Falling lines, a rising one crossing them, steps below 0.001 that make the first value
    // seen decide, repeats, and infinities, which are never within 0.001 of each other.
    std::vector<COrvandelData::Line> lines;
    for (int l = 0; l < 3; ++l) {
        std::vector<float> xs;
        // The three lines fall in steps of 0.0007, 0.0014 and 0.0021. Only the first step is below
        // the tolerance, and the small offset per line keeps the lines from matching exactly.
        for (int k = 0; k < 1500; ++k)
            xs.push_back(100.0f - 0.0007f * static_cast<float>(k * (l + 1)) +
                         0.00031f * static_cast<float>(l));
        lines.push_back(LineOf(xs));
    }
    std::vector<float> rising;
    // The remainder starts the rise again after 700 nodes, which brings exact repeats.
    for (int k = 0; k < 1500; ++k)
        rising.push_back(98.0f + 0.0013f * static_cast<float>(k % 700));
    rising.insert(rising.end(), {INFINITY, -INFINITY, INFINITY, 100.0f});
    lines.push_back(LineOf(rising));

    COrvandelData3D data;
    data.lines = lines;
    data.CollectDistinctX();
    const std::vector<float> expected = DistinctXByTheRule(lines);
    // Makes sure the comparison covers a long list and does not pass on a nearly empty one.
    EXPECT_GT(expected.size(), 1000u);
    EXPECT_EQ(data.distinctX, expected);
}

TEST(OrvandelData, HasReliableDepths_NeedsBothLargestDepthsAboveZero)
{
    COrvandelData3D data;
    EXPECT_FALSE(data.HasReliableDepths()) << "no label table";
    data.AllocateAll(10, 10, 10);
    // The labels in use are those of the existing lines, so three lines bring labels 0 to 2 into
    // the search.
    data.lines.resize(3);
    EXPECT_FALSE(data.HasReliableDepths()) << "labels start at -1";
    data.SiteLabel(2).m_minimumReliableDepth = 1.0;
    EXPECT_FALSE(data.HasReliableDepths());
    // The two depths sit on different labels: the largest of each kind is looked for separately.
    data.SiteLabel(1).m_maximumReliableDepth = 8.0;
    EXPECT_TRUE(data.HasReliableDepths());
    // Only lines in use count.
    data.lines.resize(2);
    // Label 2 held the only positive minimum. It still exists within the capacity but no longer
    // belongs to a line.
    EXPECT_FALSE(data.HasReliableDepths());
}

TEST(OrvandelData, ComputeColumnXY_InterpolatesAlongNodeLocationsOrLineEnds)
{
    COrvandelData3D data;
    // Three grid columns whose first node x are 0, 5, 30 and a fourth (index C) that reads 0.
    data.gridColumnCount = 3;
    data.gridNodeX.Assign(3, 1);
    data.gridNodeX(0, 0) = 0.0f;
    data.gridNodeX(1, 0) = 5.0f;
    data.gridNodeX(2, 0) = 30.0f;
    data.startDistance = 0.0f;
    data.startX = 100.0f;
    data.startY = 200.0f;
    data.endDistance = 40.0f;
    data.endX = 140.0f;
    data.endY = 160.0f;

    // Without node locations a column is placed between the line ends. x = 5 is 5/40 of the way,
    // so X = 100 + 40/8 = 105 and Y = 200 - 40/8 = 195.
    ASSERT_EQ(data.ComputeColumnXY(0), 1);
    EXPECT_EQ(data.columnXYComputed, 1);
    // Three columns of cells have four boundaries, so there is one more plan position than
    // columns.
    ASSERT_EQ(data.columnPlanX.size(), 4u);
    EXPECT_FLOAT_EQ(data.columnPlanX[1], 105.0f);
    EXPECT_FLOAT_EQ(data.columnPlanY[1], 195.0f);
    EXPECT_FLOAT_EQ(data.columnPlanX[2], 130.0f);

    // Node locations at 10 (x 0) and 20 (x 1000): before the first, between, after the last.
    CNodeLocation a, b;
    a.m_distance = 10.0f;
    a.m_x = 0.0;
    a.m_y = 0.0;
    b.m_distance = 20.0f;
    b.m_x = 1000.0;
    b.m_y = 10.0;
    data.nodeLocations = {a, b};
    data.gridNodeX(1, 0) = 15.0f;
    // The positions are computed again even though columnXYComputed is already 1. Column 1 at 15
    // lies halfway between the locations at 10 and 20, which gives (500, 5).
    ASSERT_EQ(data.ComputeColumnXY(0), 1);
    EXPECT_FLOAT_EQ(data.columnPlanX[0], 100.0f) << "start (0) to location 0 (10): d = 0";
    EXPECT_FLOAT_EQ(data.columnPlanX[1], 500.0f);
    EXPECT_FLOAT_EQ(data.columnPlanY[1], 5.0f);
    // d = 30 beyond the last location: from location 1 (20) to the line end (40).
    EXPECT_FLOAT_EQ(data.columnPlanX[2], 1000.0f + 0.5f * (140.0f - 1000.0f));

    // Zero-length stretches give their start point instead of dividing by zero.
    data.nodeLocations.clear();
    data.endDistance = data.startDistance;
    ASSERT_EQ(data.ComputeColumnXY(0), 1);
    for (size_t i = 0; i < data.columnPlanX.size(); ++i) {
        EXPECT_EQ(data.columnPlanX[i], 100.0f);
        EXPECT_EQ(data.columnPlanY[i], 200.0f);
    }

    data.dimension = 3;
    // The flag is cleared by hand to show that the refused call for a three-dimensional data set
    // does not set it.
    data.columnXYComputed = 0;
    EXPECT_EQ(data.ComputeColumnXY(0), 0);
    EXPECT_EQ(data.columnXYComputed, 0);
}

TEST(OrvandelData, SetGrid_CopiesOneMoreColumnOfNodesThanOfValues)
{
    COrvandelData3D target;
    // These capacities are the limits SetGrid checks against, so the target has to be initialised
    // before the copy.
    target.InitAndClear(4, 4, 4, 0, 0, 0);
    // Two value columns, three node columns of two nodes.
    std::vector<std::vector<float>> x = {{0, 0}, {1, 1}, {2, 2}};
    std::vector<std::vector<float>> z = {{10, 5}, {11, 4}, {12, 3}};
    std::vector<std::vector<float>> v = {{100, 200}, {300, 400}};
    // SetGrid takes one pointer per column. The pointers lead into x, z and v, which must not be
    // resized or go away before the calls below.
    std::vector<const float*> xr, zr, vr;
    for (auto& r : x)
        xr.push_back(r.data());
    for (auto& r : z)
        zr.push_back(r.data());
    for (auto& r : v)
        vr.push_back(r.data());
    CNodeLocation geographic, local;
    geographic.m_latitude = 35.0;
    geographic.m_longitude = 139.0;
    geographic.m_easting = 500.0;
    geographic.m_northing = 600.0;
    geographic.m_x = 1.0;
    geographic.m_y = 2.0;
    geographic.m_distance = 7.0f;
    local.m_x = 3.0;
    local.m_y = 4.0;
    CNodeLocation sources[] = {geographic, local};

    ASSERT_EQ(COrvandelData3D::SetGrid(2, 2, xr.data(), zr.data(), vr.data(), 0, 1, 2, 3, 4, 5, target, 2,
                                       sources, 0),
              1);
    EXPECT_EQ(target.gridColumnCount, 2);
    EXPECT_EQ(target.layerCount, 2);
    EXPECT_EQ(target.gridNodeX(2, 1), 2.0f);
    EXPECT_EQ(target.gridNodeElevation(2, 1), 3.0f);
    EXPECT_EQ(target.values(1, 1), 400.0f);
    // The values have a row for each cell column, while the node tables have one more, for the
    // right-hand edge.
    EXPECT_EQ(target.values.Rows(), 2);
    // The elevation limits come from the six copied z values, of which 3 is the lowest and 12 the
    // highest.
    EXPECT_EQ(target.setGridElevationMinimum, 3.0f);
    EXPECT_EQ(target.setGridElevationMaximum, 12.0f);
    EXPECT_EQ(target.endY, 5.0f);
    ASSERT_EQ(target.nodeLocations.size(), 2u);
    // The last argument, 0 here, asks for plan coordinates where a node has them, so easting
    // replaces model x.
    EXPECT_EQ(target.nodeLocations[0].m_x, 500.0) << "UTM for a located node";
    EXPECT_EQ(target.nodeLocations[0].m_distance, 7.0f);
    EXPECT_EQ(target.nodeLocations[1].m_x, 3.0) << "model x without latitude and longitude";

    ASSERT_EQ(COrvandelData3D::SetGrid(2, 2, xr.data(), zr.data(), vr.data(), 0, 1, 2, 3, 4, 5, target, 2,
                                       sources, 1),
              1);
    EXPECT_EQ(target.nodeLocations[0].m_x, 1.0) << "plan flag 1: model coordinates";

    // Beyond the capacities nothing changes: 5 node columns for a target of 4 + 1 columns is
    // fine, 6 is not; more than 1024 node locations neither.
    std::vector<CNodeLocation> many(1025);
    EXPECT_EQ(COrvandelData3D::SetGrid(2, 2, xr.data(), zr.data(), vr.data(), 0, 1, 2, 3, 4, 5, target, 1025,
                                       many.data(), 0),
              0);
    // Five columns need six node columns, but xr holds only three pointers, so the call must be
    // refused before a column is read.
    EXPECT_EQ(COrvandelData3D::SetGrid(5, 2, xr.data(), zr.data(), vr.data(), 0, 1, 2, 3, 4, 5, target, 0,
                                       nullptr, 0),
              0);
    EXPECT_EQ(target.gridColumnCount, 2);
    EXPECT_EQ(target.nodeLocations.size(), 2u);
}

// RotateToGlobalCoordinates writes its trace into the folder it is given, so these tests run on
// the fixture for georeference folders.
class OrvandelRotation : public GeoFolderTest
{
};

TEST_F(OrvandelRotation, RotateToGlobalCoordinates_TurnsLabelsAboutTheProjectedCorner)
{
    CScriptedUserInteraction ui;
    COrvandelData3D data;
    data.AllocateAll(10, 10, 10);
    EXPECT_EQ(data.RotateToGlobalCoordinates(0, g_currentFolder, 0, 1), 0) << "no georeference";

    data.geoReference = PlacedModel(35.0, 139.5, 90.0, 1000.0, 500.0).Make();
    // The turn is about this origin and not about (0, 0), so the label at (10, 20) has to land
    // exactly on the projected corner.
    data.geoReference->originX = 10.0;
    data.geoReference->originY = 20.0;
    // The number of lines decides how many labels are turned, so it must be set before the call.
    data.lines.resize(2);
    data.SiteLabel(0).m_x = 10.0f; // at the origin
    data.SiteLabel(0).m_y = 20.0f;
    data.SiteLabel(1).m_x = 110.0f; // 100 along X
    data.SiteLabel(1).m_y = 20.0f;
    // The first argument, 3, becomes the number in the name of the trace file read below.
    ASSERT_EQ(data.RotateToGlobalCoordinates(3, g_currentFolder, 0, 1), 1);
    const CGeoReference& geo = *data.geoReference;
    EXPECT_NEAR(geo.angle, 90.0, 1e-6);
    const double x0 = geo.corners[CGeoReference::BottomLeft]->projectedX;
    const double y0 = geo.corners[CGeoReference::BottomLeft]->projectedY;
    EXPECT_NEAR(data.SiteLabel(0).m_x, x0, 0.1);
    EXPECT_NEAR(data.SiteLabel(0).m_y, y0, 0.1);
    // Turned by 90 degrees counter-clockwise: +X becomes +Y.
    EXPECT_NEAR(data.SiteLabel(1).m_x, x0, 0.1);
    EXPECT_NEAR(data.SiteLabel(1).m_y, y0 + 100.0, 0.1);

    CLineReader trace;
    ASSERT_TRUE(trace.Open(InFolder("SetGlobalCoordinate_3.txt"), TextDecoding::Raw));
    std::string line;
    ASSERT_TRUE(trace.ReadLine(line));
    EXPECT_EQ(line.substr(0, 10), "90.000000 ");
    // The second line is passed over unchecked. After it a label has an A line with its
    // coordinates before the turn, followed by a B line.
    ASSERT_TRUE(trace.ReadLine(line));
    ASSERT_TRUE(trace.ReadLine(line));
    EXPECT_EQ(line, "A 0 : 10.000000 20.000000 ");
    ASSERT_TRUE(trace.ReadLine(line));
    EXPECT_EQ(line.substr(0, 6), "B 0 : ");
    ASSERT_TRUE(trace.ReadLine(line));
    EXPECT_EQ(line, "A 1 : 110.000000 20.000000 ");
}

TEST_F(OrvandelRotation, RotateToGlobalCoordinates_TakesAFeetModelsDistancesAsMetresOnTheGround)
{
    CScriptedUserInteraction ui;
    COrvandelData3D data;
    data.AllocateAll(10, 10, 10);
    data.geoReference = PlacedModel(35.0, 139.5, 0.0, 1000.0, 500.0).Make();
    data.lines.resize(1);
    data.SiteLabel(0).m_x = 1000.0f; // 1000 ft along X
    data.SiteLabel(0).m_y = 0.0f;
    ASSERT_EQ(data.RotateToGlobalCoordinates(0, g_currentFolder, 1, 0), 1);
    const CGeoReference& geo = *data.geoReference;
    const double x0 = geo.corners[CGeoReference::BottomLeft]->projectedX;
    const double y0 = geo.corners[CGeoReference::BottomLeft]->projectedY;
    // The expected position uses the angle the georeference ended up with, converted to radians,
    // and not the 0 that was asked for.
    const double a = geo.angle / 180.0 * 3.14159265358979323846;
    // 1000 ft are 304.8 m, and the projected coordinates are in metres.
    EXPECT_NEAR(data.SiteLabel(0).m_x, x0 + 304.8 * std::cos(a), 0.1);
    EXPECT_NEAR(data.SiteLabel(0).m_y, y0 + 304.8 * std::sin(a), 0.1);
}

TEST(DataSetTable, HoldsAHundredDataSetsMadeWhenAskedFor)
{
    CDataSetTable table;
    EXPECT_EQ(table.DataSet(-1), nullptr);
    // Valid indexes run from 0 to 99; both neighbours of that range give null and make nothing.
    EXPECT_EQ(table.DataSet(CDataSetTable::kMaxDataSets), nullptr);
    COrvandelData3D* first = table.DataSet(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(table.DataSet(0), first);
    EXPECT_FALSE(first->IsAllocated());
    EXPECT_NE(table.DataSet(99), first);
    // Asking for data sets 0 and 99 did not change count, so the next free one is still the first.
    EXPECT_EQ(table.NextDataSet(), first);
    // NextDataSet returns the data set at index count. 99 is the last that exists, and at 100 the
    // table is full and gives null.
    table.count = 99;
    EXPECT_EQ(table.NextDataSet(), table.DataSet(99));
    table.count = 100;
    EXPECT_FALSE(table.CanAppend());
    EXPECT_EQ(table.NextDataSet(), nullptr);
}

// On a fresh profile the data sets seed "Unit" = "m" before the grid model reads it, so the model
// does not take "ft" from the absent shared unit while the data sets say "m".
TEST(DataSetTable, TheGridModelIsMadeAfterTheDataSetsSeedTheUnit)
{
    CSettingsStore& store = CSettingsStore::Instance();
    const struct {
        const char* storedUnit; // null: a fresh profile
        const char* lengthUnit;
    } cases[] = {{nullptr, "m"}, {"ft", "ft"}, {"m", "m"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.storedUnit ? c.storedUnit : "(fresh)");
        store.DeleteKey("SOFTWARE\\Quellion Applications");
        if (c.storedUnit)
            WriteProfileString("General", "Unit", c.storedUnit);
        // A new table for each case, since EnsureGridModel makes its model once and then returns
        // the same one.
        CDataSetTable table;
        CGridModel& model = table.EnsureGridModel();
        EXPECT_EQ(&table.EnsureGridModel(), &model);
        EXPECT_EQ(model.lengthUnit, c.lengthUnit);
        // A missing unit has been written as "m" by now, while a stored "ft" is left as it was.
        EXPECT_EQ(GetProfileString("General", "Unit", ""), c.lengthUnit);
        // The test deletes the model through the table's pointer, so the reference above must not
        // be used after this.
        delete table.pGridModel;
    }
    // Removes the unit of the last case, so later tests in this process do not find it.
    store.DeleteKey("SOFTWARE\\Quellion Applications");
}
