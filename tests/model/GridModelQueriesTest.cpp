/*
 * Checks what CGridModel answers when it is read: single cells, averaged nodes, value ranges, map
 * and point lookups, slice sizes, and projected positions. The fixture builds one small model
 * whose cells hold numbers made from their own indices, so a returned value tells which cell was
 * read. Tests then add maps, masks, depth limits or a georeference to that model, and later checks
 * in a test build on its earlier changes. Two fast paths are compared with slower ones: whole node
 * slices with the one-node query, and the point lookup with a plain scan over the cells.
 */
#include "model/GridModel.h"
#include "support/ScriptedUserInteraction.h"

#include "foundation/helpers/Settings.h"
#include "geo/coordinates/GeoTools.h"
#include "geo/coordinates/TransverseMercator.h"
#include "geo/georef/GeoReference.h"
#include "platform/SettingsStore.h"
#include "platform/UserInteraction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iomanip>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// Exactly representable as a float and handed through without arithmetic, so tests may compare it
// with EXPECT_EQ.
constexpr float kMissing = -1.0e8f;

// A value that names its cell.
float CellTag(int i, int j, int k)
{
    // Cell (2, 1, 3) gives 1000 + 200 + 10 + 3 = 1213. Tags stay distinct as long as j and k are
    // below 10, and they are whole numbers a float holds exactly.
    return 1000.0f + 100.0f * i + 10.0f * j + k;
}

// 3 x 2 x 4 cells of 2 x 3 x 5 from (10, 20), top at 100; every cell holds its tag.
void BuildModel(CGridModel& model)
{
    // Allocate sets NX, NY and NZ and leaves the cells at the missing value. The model sizes that
    // SetCurrentSlice clamps to are separate fields and have to be set by hand.
    model.Allocate(3, 2, 4);
    model.modelNX = 3;
    model.modelNY = 2;
    model.modelNZ = 4;
    // The box has to agree with counts and cell sizes: 10 + 3 x 2 = 16, 20 + 2 x 3 = 26 and 100 -
    // 4 x 5 = 80. Lookups derive cells from these numbers, so changing one of them alone shifts
    // the expected tags.
    model.xmin = 10.0f;
    model.xmax = 16.0f;
    model.ymin = 20.0f;
    model.ymax = 26.0f;
    model.DX = 2.0f;
    model.DY = 3.0f;
    model.DZ = 5.0f;
    model.zmax = 100.0f;
    model.zmin = 80.0f;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 4; ++k)
                model.Value(i, j, k) = CellTag(i, j, k);
}

// Gives the maps different formulas, so a lookup in the wrong map shows in the value: at (2, 1)
// the surface is 97, the boundary 8, the average 321 and the top index 2. The top index is set
// freely and is not what ComputeTopCellIndex would derive from this surface, where (100 - 97) / 5
// truncates to 0.
void AddMaps(CGridModel& model)
{
    model.surfaceMap.Allocate(3, 2);
    model.boundaryMap.Allocate(3, 2);
    model.averageMap.Allocate(3, 2);
    model.topIndexMap.Allocate(3, 2);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 2; ++j) {
            model.surfaceMap(i, j) = 100.0f - i - j;
            model.boundaryMap(i, j) = 4.0f + i + 2.0f * j;
            model.averageMap(i, j) = 300.0f + 10.0f * i + j;
            model.topIndexMap(i, j) = i; // 0, 1, 2 cells of air
        }
    }
}

// A new fixture object, and so a new model, is made for each test; masks and changed sizes do not
// carry over. The settings store is shared by the process and needs clearing.
class GridModelQueriesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A unit text stored by one test would otherwise be picked up by the next
        // GetSliceAxisLabels call, which reads the profile.
        CSettingsStore::Instance().DeleteKey("SOFTWARE\\Quellion Applications");
        BuildModel(model);
    }
    CGridModel model;
};

// The meaning of s, u and v changes with the orientation: (k, i, j) for 0, (j, i, k) for 1 and (i,
// j, k) for 2. The first three rows therefore reach the same cell by three routes. Orientation 3
// counts s down from the column's top index: 2 + 1 = 3 is a cell, 2 + 2 = 4 equals NZ and reads as
// air. Negative orientations read maps, and codes without a map give 0.
TEST_F(GridModelQueriesTest, GetCellValueAddressesEachOrientationAndMap)
{
    AddMaps(model);
    struct Case {
        int orientation, s, u, v;
        float expected;
    } cases[] = {
        {0, 3, 2, 1, CellTag(2, 1, 3)}, // plan slice at k
        {1, 1, 2, 3, CellTag(2, 1, 3)}, // X-Z at j
        {2, 2, 1, 3, CellTag(2, 1, 3)}, // Y-Z at i
        {3, 1, 0, 1, CellTag(0, 1, 1)}, // top index 0
        {3, 1, 2, 1, CellTag(2, 1, 3)}, // top index 2
        {3, 2, 2, 0, 1.0e-6f},          // past the bottom: air
        {-1, 0, 2, 1, 97.0f},
        {-3, 0, 2, 1, 8.0f},
        {-4, 0, 2, 1, 321.0f},
        {-2, 0, 2, 1, 0.0f},
        {7, 0, 2, 1, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(model.GetCellValue(c.orientation, c.s, c.u, c.v), c.expected)
            << c.orientation << " " << c.s << " " << c.u << " " << c.v;
    // With the flag set, orientation -3 turns from the boundary value itself into surface minus
    // boundary, here 97 - 8 = 89.
    model.bShowElevationForBedrock = 1;
    EXPECT_EQ(model.GetCellValue(-3, 0, 2, 1), 97.0f - 8.0f);
}

TEST_F(GridModelQueriesTest, MaskedCellsReadMissingExceptInTheTopographySlice)
{
    AddMaps(model);
    // Cell (1, 0, 2) is then read through each section direction with the indices rearranged, so
    // the mask has to be looked up after the slice coordinates are turned into i, j and k.
    model.SetCellMasked(1, 0, 2, 1);
    EXPECT_EQ(model.GetCellValue(0, 2, 1, 0), kMissing);
    EXPECT_EQ(model.GetCellValue(1, 0, 1, 2), kMissing);
    EXPECT_EQ(model.GetCellValue(2, 1, 0, 2), kMissing);
    // The column's top index 1 plus s = 1 leads to layer 2, the masked cell itself, and its stored
    // 1102 comes back instead of the missing value.
    EXPECT_EQ(model.GetCellValue(3, 1, 1, 0), CellTag(1, 0, 2)) << "top index 1";
}

// The topography sets a larger plan grid (NX, NY) before any cells are made for it, and the
// window paints that grid at once: cells beyond the block held read as missing, never past it,
// and so do the held ones, which describe no column of the new grid.
TEST_F(GridModelQueriesTest, CellsBeyondTheBlockHeldReadMissing)
{
    // Assigning the sizes without Allocate leaves the 3 x 2 x 4 block in place, so the grid
    // described and the cells held now disagree.
    model.NX = 5;
    model.NY = 12;
    model.NZ = 6;
    // These indices are all inside the new 5 x 12 x 6 grid but outside the held block, by column,
    // row or layer. A bounds test against NX, NY and NZ alone would let them through to memory
    // that does not belong to the block.
    const struct {
        int orientation, s, u, v;
    } beyond[] = {{0, 0, 0, 11}, {0, 0, 4, 0}, {0, 5, 0, 0}, {1, 11, 0, 0},
                  {1, 0, 4, 5},  {2, 4, 0, 0}, {2, 0, 11, 0}};
    for (const auto& c : beyond)
        EXPECT_EQ(model.GetCellValue(c.orientation, c.s, c.u, c.v), kMissing)
            << c.orientation << " " << c.s << " " << c.u << " " << c.v;
    EXPECT_EQ(model.GetCellValue(0, 3, 2, 1), kMissing) << "a held cell of the former grid";
    EXPECT_EQ(model.GetCellValue(1, 1, 2, 3), kMissing) << "a held cell of the former grid";
    // Maps of the new size are present for this read, so the missing value comes from the cells
    // and not from an absent map.
    model.surfaceMap.Allocate(5, 12, 100.0f);
    model.topIndexMap.Allocate(5, 12);
    EXPECT_EQ(model.GetCellValue(3, 0, 4, 11), kMissing);
    std::vector<float> nodes;
    // The result is sized from the new NX and NY, (5 + 1) x (12 + 1) = 78 nodes, where the held
    // block would give 4 x 3 = 12. The threshold of -1e7 lies above the missing value, so missing
    // cells do not enter a mean.
    model.GetNodeValues(0, 0, -1.0e7f, nodes);
    EXPECT_EQ(nodes.size(), 6u * 13u);
}

// A missing surface entry (-1e8) under thin layers gives a top index at the int limit; a slice
// below the surface then lies in the air, never at a wrapped negative layer.
TEST_F(GridModelQueriesTest, TopographySliceBelowAHugeTopIndexIsAir)
{
    model.surfaceMap.Allocate(3, 2, 100.0f);
    model.surfaceMap(1, 1) = kMissing;
    // With this thickness the missing column asks for (100 + 1e8) / 0.01, about 1e10 layers, which
    // is more than an int32_t holds. The index has to stop at the limit, since converting such a
    // float directly is undefined.
    model.DZ = 0.01f;
    ASSERT_TRUE(model.ComputeTopCellIndex());
    ASSERT_EQ(model.topIndexMap(1, 1), std::numeric_limits<int32_t>::max());
    // Adding s = 1 to the largest int would overflow before any comparison with NZ, so the sum
    // needs a wider type or an earlier check.
    EXPECT_EQ(model.GetCellValue(3, 1, 1, 1), model.airValue);
    EXPECT_EQ(model.GetCellValue(3, 3, 1, 1), model.airValue);
    // A column with its surface at zmax has top index 0 and still reads its own layer 1,
    // unaffected by the extreme neighbour.
    EXPECT_EQ(model.GetCellValue(3, 1, 0, 0), CellTag(0, 0, 1));

    // The depth of such a cell is far down, not above the surface.
    model.minReliableDepth.Allocate(3, 2, 0.0);
    // The depth comes to about 2^31 x 0.01, or 2.1e7, which fits between 0 and 1e12. A wrapped sum
    // would be negative, fall below the minimum and answer 0.
    model.maxReliableDepth.Allocate(3, 2, 1.0e12);
    EXPECT_EQ(model.IsWithinReliableDepth(0, 1, 1, 1), 1);
}

// An absent map is told apart from an orientation that has no map at all: the former reads as
// missing, the latter as 0. A missing top index map is no obstacle to the topography slice, which
// then counts from layer 0.
TEST_F(GridModelQueriesTest, MapsThatDoNotExistReadMissing)
{
    EXPECT_EQ(model.GetCellValue(-1, 0, 1, 1), kMissing);
    EXPECT_EQ(model.GetCellValue(-4, 0, 1, 1), kMissing);
    EXPECT_EQ(model.GetCellValue(3, 1, 2, 1), CellTag(2, 1, 1)) << "no top index map: top index 0";
    float minimum = 0, maximum = 0;
    model.GetValueRange(-3, minimum, maximum, 0.0f);
    // A minimum above the maximum is how the range query says that nothing was found, so callers
    // must test for it before scaling by the two numbers.
    EXPECT_EQ(minimum, 1.0e8f);
    EXPECT_EQ(maximum, -1.0e8f);
}

// Nodes are the corners of cells, one more than the cells in each direction. A corner node copies
// its single cell, an edge node averages two and an inner node four, counting just the cells
// strictly above the threshold. At (1, 1) with threshold 1105 the cells hold 1000, 1100, 1010 and
// 1110, so the result is 1110. If none qualifies, the threshold itself is returned.
TEST_F(GridModelQueriesTest, GetNodeValueAveragesTheTouchingCellsAboveTheThreshold)
{
    // Plan slice k = 0: cells (i, j) hold 1000 + 100 i + 10 j. Nodes u = 0..3, v = 0..2.
    struct Case {
        int u, v;
        float threshold, expected;
    } cases[] = {
        {0, 0, 0.0f, CellTag(0, 0, 0)},                          // corner
        {3, 2, 0.0f, CellTag(2, 1, 0)},                          // corner
        {3, 0, 5000.0f, CellTag(2, 0, 0)},                       // corner: no threshold test
        {0, 1, 0.0f, (CellTag(0, 0, 0) + CellTag(0, 1, 0)) / 2}, // west edge
        {3, 1, 0.0f, (CellTag(2, 0, 0) + CellTag(2, 1, 0)) / 2}, // east edge
        {1, 0, 0.0f, (CellTag(0, 0, 0) + CellTag(1, 0, 0)) / 2}, // south edge
        {2, 2, 0.0f, (CellTag(1, 1, 0) + CellTag(2, 1, 0)) / 2}, // north edge
        {1, 1, 0.0f, (CellTag(0, 0, 0) + CellTag(1, 0, 0) + CellTag(0, 1, 0) + CellTag(1, 1, 0)) / 4},
        {1, 1, 1105.0f, CellTag(1, 1, 0)}, // one above
        {2, 1, 5000.0f, 5000.0f},          // none above
        {2, 2, 1210.0f, 1210.0f},          // equal is not above
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(model.GetNodeValue(0, 0, c.u, c.v, c.threshold), c.expected) << c.u << " " << c.v;

    // Masked cells drop out of a mean, but a corner shows its cell as it reads.
    model.SetCellMasked(0, 0, 0, 1);
    // The corner passes the missing value on although it is below the threshold, because corners
    // are not filtered.
    EXPECT_EQ(model.GetNodeValue(0, 0, 0, 0, 0.0f), kMissing);
    // This edge node lies between the masked cell and (0, 1, 0); the masked one reads as -1e8,
    // fails the threshold, and the mean is over one cell, 1010.
    EXPECT_FLOAT_EQ(model.GetNodeValue(0, 0, 0, 1, 0.0f), CellTag(0, 1, 0));

    // X-Z section at j = 1: nodes u = 0..3, v = 0..4.
    EXPECT_FLOAT_EQ(model.GetNodeValue(1, 1, 3, 4, 0.0f), CellTag(2, 1, 3));
    // In a section v counts layers from the top, so v = 2 is the line between layers 1 and 2 and
    // gives (1011 + 1012) / 2 = 1011.5.
    EXPECT_FLOAT_EQ(model.GetNodeValue(1, 1, 0, 2, 0.0f), (CellTag(0, 1, 1) + CellTag(0, 1, 2)) / 2);
    // Y-Z section at i = 2: nodes u = 0..2, v = 0..4.
    EXPECT_FLOAT_EQ(model.GetNodeValue(2, 2, 2, 4, 0.0f), CellTag(2, 1, 3));
    // At the bottom line v = 4 no layer follows, so the node averages rows 0 and 1 of layer 3:
    // (1203 + 1213) / 2 = 1208.
    EXPECT_FLOAT_EQ(model.GetNodeValue(2, 2, 1, 4, 0.0f), (CellTag(2, 0, 3) + CellTag(2, 1, 3)) / 2);
}

TEST_F(GridModelQueriesTest, GetNodeValuesOfAWholeSliceAreTheNodeValues)
{
    // The masked cell lies in plan slice 2 and in the X-Z section at j = 0, the two slices whose
    // expected means divide by 3 instead of 4.
    model.SetCellMasked(1, 0, 2, 1);
    struct Case {
        int orientation, slice, columns, rows;
        float threshold;
        int u, v;
        float expected;
    } cases[] = {
        {0, 0, 3, 2, 0.0f, 3, 2, CellTag(2, 1, 0)},
        {0, 0, 3, 2, 0.0f, 1, 1,
         (CellTag(0, 0, 0) + CellTag(1, 0, 0) + CellTag(0, 1, 0) + CellTag(1, 1, 0)) / 4},
        {0, 2, 3, 2, 0.0f, 2, 1, (CellTag(2, 0, 2) + CellTag(1, 1, 2) + CellTag(2, 1, 2)) / 3}, // masked out
        {0, 0, 3, 2, 1105.0f, 1, 1, CellTag(1, 1, 0)},
        {1, 1, 3, 4, 0.0f, 0, 2, (CellTag(0, 1, 1) + CellTag(0, 1, 2)) / 2},
        {1, 0, 3, 4, 0.0f, 2, 3, (CellTag(2, 0, 2) + CellTag(1, 0, 3) + CellTag(2, 0, 3)) / 3}, // masked out
        {2, 2, 2, 4, 0.0f, 1, 4, (CellTag(2, 0, 3) + CellTag(2, 1, 3)) / 2},
        {2, 2, 2, 4, 5000.0f, 1, 2, 5000.0f},
    };
    // The vector is reused across slices of different sizes, so the call has to replace its
    // contents and not append to them.
    std::vector<float> nodes = {7.0f}; // whatever was there goes
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.orientation << " " << c.slice << " " << c.u << " " << c.v);
        model.GetNodeValues(c.orientation, c.slice, c.threshold, nodes);
        // An ASSERT, because the reads that follow would run past the vector if it were too short.
        ASSERT_EQ(nodes.size(), static_cast<size_t>((c.columns + 1) * (c.rows + 1)));
        // Nodes are stored with v running fastest. In a plan slice of 3 x 2 cells, node (1, 1) is
        // element 1 x 3 + 1 = 4. Drawing code that swaps the two indices would still stay in
        // bounds but show the slice transposed.
        EXPECT_FLOAT_EQ(nodes[static_cast<size_t>(c.u) * (c.rows + 1) + c.v], c.expected);
        // Every other node as the one-node query reads it.
        for (int u = 0; u <= c.columns; ++u)
            for (int v = 0; v <= c.rows; ++v)
                EXPECT_EQ(nodes[static_cast<size_t>(u) * (c.rows + 1) + v],
                          model.GetNodeValue(c.orientation, c.slice, u, v, c.threshold))
                    << u << " " << v;
    }
    CGridModel empty;
    // The vector still holds the last slice here; a model without cells must empty it, not leave
    // old nodes behind or produce a single one.
    empty.GetNodeValues(0, 0, 0.0f, nodes);
    EXPECT_TRUE(nodes.empty());
}

TEST_F(GridModelQueriesTest, ValueRangesOfCellsAndMaps)
{
    AddMaps(model);
    float minimum = 0, maximum = 0;
    // Orientation 0 searches the whole block and not one slice: the minimum is found in layer 1
    // and the maximum in layer 3. The cell holding exactly 1100 is left out, so 1101 is the
    // smallest.
    model.GetValueRange(0, minimum, maximum, 1100.0f);
    EXPECT_EQ(minimum, CellTag(1, 0, 1)) << "strictly above the threshold";
    EXPECT_EQ(maximum, CellTag(2, 1, 3));
    model.GetValueRangeAboveThreshold(minimum, maximum, 1e9f);
    EXPECT_EQ(minimum, 1.0e8f);
    EXPECT_EQ(maximum, -1.0e8f);
    model.GetValueRange(-4, minimum, maximum, 0.0f);
    EXPECT_EQ(minimum, 300.0f);
    EXPECT_EQ(maximum, 321.0f);
    model.GetValueRange(-3, minimum, maximum, 0.0f);
    EXPECT_EQ(minimum, 4.0f);
    EXPECT_EQ(maximum, 8.0f);
    // The range follows the same flag as GetCellValue. Surface minus boundary is 96 - 2i - 3j,
    // which runs from 96 at (0, 0) down to 89 at (2, 1); pairing the separate extremes of the two
    // maps would give other limits.
    model.bShowElevationForBedrock = 1;
    model.GetValueRange(-3, minimum, maximum, 0.0f);
    EXPECT_EQ(minimum, 97.0f - 8.0f);
    EXPECT_EQ(maximum, 96.0f);
    model.GetValueRange(-1, minimum, maximum, 0.0f);
    EXPECT_EQ(minimum, 97.0f);
    EXPECT_EQ(maximum, 100.0f);
}

TEST_F(GridModelQueriesTest, SliceGridSizesFollowTheOrientation)
{
    struct Case {
        int orientation, columns, rows;
        float columnSize, rowSize;
    } cases[] = {{0, 3, 2, 2, 3},  {1, 3, 4, 2, 5},  {2, 2, 4, 3, 5},  {3, 3, 2, 2, 3},
                 {-1, 3, 2, 2, 3}, {-2, 0, 0, 0, 0}, {-3, 3, 2, 2, 3}, {-4, 3, 2, 2, 3}};
    for (const Case& c : cases) {
        // Starting at -1 shows that orientation -2 really writes zeros and does not just leave the
        // arguments alone.
        int columns = -1, rows = -1;
        float columnSize = -1, rowSize = -1;
        model.GetSliceGridSize(c.orientation, columns, rows, columnSize, rowSize);
        EXPECT_EQ(columns, c.columns) << c.orientation;
        EXPECT_EQ(rows, c.rows) << c.orientation;
        EXPECT_EQ(columnSize, c.columnSize) << c.orientation;
        EXPECT_EQ(rowSize, c.rowSize) << c.orientation;
    }
}

// The index is the distance from xmin or ymin divided by the cell size, cut toward zero. For x =
// 15.9 this is 5.9 / 2 = 2.95, so column 2; for x = 7.9 it is -1.05, so column -1. The indices are
// written even when they lie outside the map and the value is 0, so a caller must check them
// before use.
TEST_F(GridModelQueriesTest, GetMapValueAtTruncatesTowardZero)
{
    AddMaps(model);
    struct Case {
        float x, y;
        int type;
        int i, j;
        float expected;
    } cases[] = {
        {10.5f, 20.5f, -1, 0, 0, 100.0f}, {15.9f, 25.9f, -4, 2, 1, 321.0f},
        {9.0f, 21.0f, -1, 0, 0, 100.0f}, // half a cell west: -0.5 truncates to 0
        {7.9f, 21.0f, -1, -1, 0, 0.0f},  // farther west
        {16.0f, 21.0f, -1, 3, 0, 0.0f},  // on the east border: column 3 does not exist
        {12.0f, 23.0f, -3, 1, 1, 7.0f},   {12.0f, 23.0f, 0, 1, 1, 0.0f},
        {12.0f, 23.0f, 3, 1, 1, 0.0f},
    };
    for (const Case& c : cases) {
        // 99 is a value that none of the table's points produces, which makes an unwritten index
        // visible.
        int i = 99, j = 99;
        EXPECT_EQ(model.GetMapValueAt(c.x, c.y, c.type, i, j), c.expected) << c.x << " " << c.y;
        EXPECT_EQ(i, c.i) << c.x;
        EXPECT_EQ(j, c.j) << c.y;
    }
    for (int type : {1, 2}) {
        int i = 99, j = 99;
        EXPECT_EQ(model.GetMapValueAt(12.0f, 23.0f, type, i, j), 0.0f);
        EXPECT_EQ(i, 99) << "nothing computed for sections";
        EXPECT_EQ(j, 99);
    }
    // The quotient, about 5e29, is beyond the int range, and the conversion of such a float is
    // undefined in C++; it has to be bounded before the cast.
    int i = 0, j = 0;
    EXPECT_EQ(model.GetMapValueAt(1e30f, 23.0f, -1, i, j), 0.0f)
        << "far outside is outside, not a wrapped index";
}

TEST_F(GridModelQueriesTest, ReliableDepthBoundsAreInclusiveAndCountTheAirCells)
{
    AddMaps(model);
    EXPECT_EQ(model.IsWithinReliableDepth(0, 3, 2, 1), 1) << "no reliable depth maps";
    // Depth is (k + top index) x DZ, so the air cells above the column count too. With limits 5
    // and 15, plan layer 1 passes at i = 0 with 5 and at i = 2 with 15. The orientation 3 row
    // would also have depth 5, yet it answers 0.
    model.minReliableDepth.Allocate(3, 2, 5.0);
    model.maxReliableDepth.Allocate(3, 2, 15.0);
    struct Case {
        int orientation, s, u, v, expected;
    } cases[] = {
        {0, 1, 0, 0, 1}, // d = 1 x 5 = min
        {0, 3, 0, 0, 1}, // d = 15 = max
        {0, 0, 0, 0, 0}, // d = 0
        {0, 1, 2, 0, 1}, // top index 2: d = (1 + 2) x 5 = 15
        {1, 0, 1, 2, 1}, // (1, 0, 2): (2 + 1) x 5 = 15
        {2, 1, 1, 3, 0}, // (1, 1, 3): (3 + 1) x 5 = 20
        {3, 1, 0, 0, 0}, // orientation 3 is not tested
    };
    for (const Case& c : cases)
        EXPECT_EQ(model.IsWithinReliableDepth(c.orientation, c.s, c.u, c.v), c.expected)
            << c.orientation << " " << c.s << " " << c.u << " " << c.v;
}

TEST_F(GridModelQueriesTest, SliceAxisLabelsAndTheProfileUnit)
{
    struct Case {
        int orientation;
        const char* horizontal;
        const char* vertical;
    } cases[] = {{0, "X", "Y"}, {1, "X", "Depth"}, {2, "Y", "Depth"}, {3, "X", "Y"}, {-3, "X", "Y"}};
    for (const Case& c : cases) {
        std::string horizontal, vertical;
        model.GetSliceAxisLabels(c.orientation, horizontal, vertical);
        EXPECT_EQ(horizontal, c.horizontal);
        EXPECT_EQ(vertical, c.vertical);
    }
    // The label query also refreshes lengthUnit from the profile. A call made just for the labels
    // can therefore change the unit text of the model.
    model.lengthUnit = "m";
    std::string h, v;
    model.GetSliceAxisLabels(0, h, v);
    EXPECT_EQ(model.lengthUnit, "m") << "absent keeps the current text";
    WriteProfileString("General", "Unit", "ft");
    model.GetSliceAxisLabels(0, h, v);
    EXPECT_EQ(model.lengthUnit, "ft");
}

TEST_F(GridModelQueriesTest, SetCurrentSliceClampsToTheModelSize)
{
    // The clamp uses modelNZ and not NZ: slice 19 is accepted although the block holds four
    // layers.
    model.modelNZ = 20;
    EXPECT_EQ(model.SetCurrentSlice(0, 500), 19);
    EXPECT_EQ(model.slicePlan, 19);
    EXPECT_EQ(model.SetCurrentSlice(1, -3), 0);
    EXPECT_EQ(model.sliceXZ, 0);
    EXPECT_EQ(model.SetCurrentSlice(2, 7), 2);
    EXPECT_EQ(model.sliceYZ, 2);
    EXPECT_EQ(model.SetCurrentSlice(1, 1), 1);
    // An orientation without a slice field of its own has a lower limit but no upper one, and the
    // plan and X-Z positions stay as they were.
    EXPECT_EQ(model.SetCurrentSlice(5, -2), 0);
    EXPECT_EQ(model.SetCurrentSlice(5, 9), 9);
    EXPECT_EQ(model.slicePlan, 19);
    EXPECT_EQ(model.sliceXZ, 1);
    // With no columns the last valid index is 0 - 1 = -1, and that limit wins over the lower limit
    // of 0. Users of the stored slice have to expect -1.
    model.modelNX = 0;
    EXPECT_EQ(model.SetCurrentSlice(2, 4), -1);
    EXPECT_EQ(model.sliceYZ, -1);
}

// The cell holding a point as the column-by-column, row-by-row, layer-by-layer scan finds it.
float ScannedValue(const CGridModel& m, float x, float y, float z)
{
    for (int i = 0; i < m.NX; ++i) {
        // Both ends belong to the column, so a point on a shared border fits two and the ascending
        // loop keeps the lower: x = 12 lies in 10..12 and in 12..14 and gives column 0. Written as
        // a negated test, it also rejects a NaN, for which the comparisons are false.
        if (!(m.xmin + i * m.DX <= x && x <= m.xmin + (i + 1) * m.DX))
            continue;
        for (int j = 0; j < m.NY; ++j) {
            if (!(m.ymin + j * m.DY <= y && y <= m.ymin + (j + 1) * m.DY))
                continue;
            // The bottom layer is the fallback and not searched for, so points below the grid fall
            // into it. Points above zmax would too, which is where this scan and GetValueAtPoint
            // differ.
            int k = m.NZ - 1;
            for (int n = 0; n <= m.NZ - 2; ++n)
                if (m.zmax - (n + 1) * m.DZ <= z && z <= m.zmax - n * m.DZ) {
                    k = n;
                    break;
                }
            return m.Value(i, j, k);
        }
    }
    return kMissing;
}

TEST_F(GridModelQueriesTest, GetValueAtPointFindsBordersLastColumnsAndOutside)
{
    struct Case {
        const char* name;
        float x, y, z, expected;
    } cases[] = {
        {"inside", 13.0f, 24.0f, 92.0f, CellTag(1, 1, 1)},
        {"shared x border takes the lower column", 12.0f, 21.0f, 99.0f, CellTag(0, 0, 0)},
        {"shared y border takes the lower row", 11.0f, 23.0f, 99.0f, CellTag(0, 0, 0)},
        {"shared layer border takes the upper layer", 11.0f, 21.0f, 95.0f, CellTag(0, 0, 0)},
        {"last column", 15.5f, 21.0f, 99.0f, CellTag(2, 0, 0)},
        {"last row", 11.0f, 25.5f, 99.0f, CellTag(0, 1, 0)},
        {"east and north borders", 16.0f, 26.0f, 99.0f, CellTag(2, 1, 0)},
        {"west and south borders", 10.0f, 20.0f, 99.0f, CellTag(0, 0, 0)},
        {"top", 11.0f, 21.0f, 100.0f, CellTag(0, 0, 0)},
        {"bottom layer", 11.0f, 21.0f, 82.0f, CellTag(0, 0, 3)},
        {"below the bottom", 11.0f, 21.0f, -500.0f, CellTag(0, 0, 3)},
        {"above the top", 11.0f, 21.0f, 100.5f, kMissing},
        {"west of the grid", 9.99f, 21.0f, 99.0f, kMissing},
        {"east of the grid", 16.01f, 21.0f, 99.0f, kMissing},
        {"south of the grid", 11.0f, 19.99f, 99.0f, kMissing},
        {"north of the grid", 11.0f, 26.01f, 99.0f, kMissing},
        {"far away", -1e30f, 1e30f, 99.0f, kMissing},
        {"not a number", std::nanf(""), 21.0f, 99.0f, kMissing},
    };
    // Sits under the "inside" point (13, 24, 92), whose expected tag stays 1111: point lookups
    // ignore the mask that slice reads honour.
    model.SetCellMasked(1, 1, 1, 1); // read directly
    for (const Case& c : cases) {
        EXPECT_EQ(model.GetValueAtPoint(c.x, c.y, c.z), c.expected) << c.name;
        // Starts at 0 so that the expected 1 proves a write, also for the points that lie outside.
        int reliable = 0;
        EXPECT_EQ(model.GetValueAtPointWithReliability(c.x, c.y, c.z, &reliable), c.expected) << c.name;
        EXPECT_EQ(reliable, 1) << c.name << ": no reliable depth maps";
    }
    CGridModel empty;
    EXPECT_EQ(empty.GetValueAtPoint(0.0f, 0.0f, 0.0f), kMissing);
}

// The index arithmetic gives what the scan gives for every point below the grid top, including
// points on borders and grids far from the origin, where float bounds are coarse.
TEST(GridModelPointLookup, DirectIndexArithmeticAgreesWithTheScan)
{
    // Near 3900000 neighbouring floats are 0.25 apart. In the last grid the first column's east
    // border, 3900000.1, rounds back to 3900000.0, and several columns can share one border.
    // Dividing by the cell size gives only a first guess there, which has to be corrected against
    // the rounded borders.
    struct Grid {
        float xmin, ymin, dx, dy, dz, zmax;
        int nx, ny, nz;
    } grids[] = {
        {10.0f, 20.0f, 2.0f, 3.0f, 5.0f, 100.0f, 3, 2, 4},
        {500000.5f, 3900000.0f, 2.5f, 0.7f, 1.3f, 1234.5f, 40, 30, 12},
        {-7.3f, 0.1f, 0.1f, 0.3f, 0.25f, -3.0f, 25, 17, 9},
        {3900000.0f, 3900000.0f, 0.1f, 0.2f, 0.5f, 0.0f, 20, 20, 5}, // cells finer than the float spacing
    };
    // The constant seed repeats the same draws with the same standard library, so a failing point
    // can be found again.
    std::mt19937 random(7);
    for (const Grid& g : grids) {
        CGridModel model;
        model.Allocate(g.nx, g.ny, g.nz);
        // Each cell holds its own position in the block. The largest grid has 40 x 30 x 12 = 14400
        // cells, far below the 2^24 up to which floats hold whole numbers exactly.
        for (size_t n = 0; n < model.CellCount(); ++n)
            model.Values()[n] = static_cast<float>(n);
        model.xmin = g.xmin;
        model.ymin = g.ymin;
        model.DX = g.dx;
        model.DY = g.dy;
        model.DZ = g.dz;
        model.zmax = g.zmax;
        // Two cells of margin on either side make points outside the grid part of the comparison.
        std::uniform_real_distribution<float> fx(g.xmin - 2 * g.dx, g.xmin + (g.nx + 2) * g.dx);
        std::uniform_real_distribution<float> fy(g.ymin - 2 * g.dy, g.ymin + (g.ny + 2) * g.dy);
        // Stops at zmax because the scan puts higher points into the bottom layer while the lookup
        // calls them missing.
        std::uniform_real_distribution<float> fz(g.zmax - (g.nz + 2) * g.dz, g.zmax);
        std::uniform_int_distribution<int> border(0, 3);
        for (int n = 0; n < 20000; ++n) {
            float x = fx(random), y = fy(random), z = fz(random);
            // Often exactly on a border, as the scan computes borders.
            if (border(random) == 0)
                x = g.xmin + static_cast<float>(border(random) * g.nx / 3) * g.dx;
            // The integer division comes before the cast, so the factor is a whole border number:
            // for ny = 30 the draws 0 to 3 give 0, 10, 20 and 30, both outer borders included. The
            // expression is the scan's own, which makes the float hit the border exactly.
            if (border(random) == 0)
                y = g.ymin + static_cast<float>(border(random) * g.ny / 3) * g.dy;
            if (border(random) == 0)
                z = g.zmax - static_cast<float>(border(random) * g.nz / 3) * g.dz;
            ASSERT_EQ(model.GetValueAtPoint(x, y, z), ScannedValue(model, x, y, z))
                << std::setprecision(10) << x << " " << y << " " << z;
        }
    }
}

// k = 0 is the top layer: a search counted up from the bottom would hand back the mirrored cell.
TEST_F(GridModelQueriesTest, ReliabilityLookupTakesTheLayerFromTheTop)
{
    AddMaps(model);
    struct Case {
        float z;
        int k;
    } cases[] = {{99.0f, 0}, {93.0f, 1}, {86.0f, 2}, {81.0f, 3}};
    for (const Case& c : cases) {
        // The reliability pointer is optional; null asks for the value alone.
        EXPECT_EQ(model.GetValueAtPointWithReliability(13.0f, 24.0f, c.z, nullptr), CellTag(1, 1, c.k))
            << c.z;
        EXPECT_EQ(model.GetValueAtPoint(13.0f, 24.0f, c.z), CellTag(1, 1, c.k)) << c.z;
    }
    // The reliable-depth test uses the same layer: column (1, 1) has one air cell, so layer k
    // lies (k + 1) x 5 below the grid top.
    model.minReliableDepth.Allocate(3, 2, 9.0);
    model.maxReliableDepth.Allocate(3, 2, 16.0);
    // The four layers lie 5, 10, 15 and 20 below the top, and the limits 9 and 16 let just the
    // middle two pass.
    const int expected[4] = {0, 1, 1, 0};
    for (const Case& c : cases) {
        int reliable = -1;
        model.GetValueAtPointWithReliability(13.0f, 24.0f, c.z, &reliable);
        EXPECT_EQ(reliable, expected[c.k]) << c.z;
    }
    int reliable = -1;
    EXPECT_EQ(model.GetValueAtPointWithReliability(30.0f, 24.0f, 90.0f, &reliable), kMissing);
    // Depth maps exist now, yet a point outside has no column to test and counts as reliable.
    EXPECT_EQ(reliable, 1) << "outside";
}

// Supplies the two things the turned position needs, an origin and an angle in degrees. The
// corners are reached through pointers, so EnsureCornerPoints has to come before the first
// assignment.
std::unique_ptr<CGeoReference> GeoAt(double x0, double y0, double angle)
{
    auto geo = std::make_unique<CGeoReference>();
    geo->EnsureCornerPoints();
    geo->corners[CGeoReference::BottomLeft]->projectedX = x0;
    geo->corners[CGeoReference::BottomLeft]->projectedY = y0;
    geo->angle = angle;
    return geo;
}

TEST_F(GridModelQueriesTest, CellToWorld3DTurnsCornersByTheGeoreferenceAngle)
{
    double X = -1, Y = -1, Z = -1;
    EXPECT_EQ(model.CellToWorld3D(1, 1, 1, X, Y, Z), 0);
    EXPECT_EQ(X, -1) << "nothing written without a georeference";
    EXPECT_EQ(Z, -1);

    model.geoReference = GeoAt(500000.0, 3900000.0, 0.0);
    // Indices name cell corners here, so they may equal the cell counts: (3, 2, 4) is the far
    // bottom corner of the model, at 500006, 3900006 and 80.
    ASSERT_EQ(model.CellToWorld3D(3, 2, 4, X, Y, Z), 1);
    EXPECT_DOUBLE_EQ(X, 500000.0 + 2.0 * 3);
    EXPECT_DOUBLE_EQ(Y, 3900000.0 + 3.0 * 2);
    EXPECT_DOUBLE_EQ(Z, 100.0 - 4 * 5.0);

    // Changing the angle on the georeference is enough for the next call. At 90 degrees the x axis
    // points north and the y axis west, so X falls by 6 and Y rises by 6.
    model.geoReference->angle = 90.0;
    model.CellToWorld3D(3, 2, 0, X, Y, Z);
    EXPECT_NEAR(X, 500000.0 - 3.0 * 2, 1e-9);
    EXPECT_NEAR(Y, 3900000.0 + 2.0 * 3, 1e-9);

    model.geoReference->angle = 30.0;
    model.CellToWorld3D(1, 1, 0, X, Y, Z);
    const double a = 30.0 * 3.141592653589793 / 180.0;
    // Doubles near 3900000 are about 5e-10 apart, so 1e-9 leaves room for little more than
    // rounding.
    EXPECT_NEAR(X, 500000.0 + 2.0 * std::cos(a) - 3.0 * std::sin(a), 1e-9);
    EXPECT_NEAR(Y, 3900000.0 + 2.0 * std::sin(a) + 3.0 * std::cos(a), 1e-9);

    // A model in feet lies 0.3048 m to the foot on the projected plane.
    model.iUnit = 1;
    // Back to no rotation, so the feet factor is checked alone: 6 ft become 1.8288 m.
    model.geoReference->angle = 0.0;
    model.CellToWorld3D(3, 2, 1, X, Y, Z);
    EXPECT_DOUBLE_EQ(X, 500000.0 + 0.3048 * 2.0 * 3);
    EXPECT_DOUBLE_EQ(Y, 3900000.0 + 0.3048 * 3.0 * 2);
    EXPECT_DOUBLE_EQ(Z, 95.0) << "elevations stay in the model's unit";
}

TEST_F(GridModelQueriesTest, CellToWorldPlacesSliceCornersByOrientation)
{
    AddMaps(model);
    double X = -1, Y = -1, Z = -1;
    EXPECT_EQ(model.CellToWorld(0, 1, 1, 1, X, Y, Z), 0);
    EXPECT_EQ(X, -1);
    // The result 0 does not mean that nothing was written. For the surface and boundary maps Z is
    // set before the georeference is needed, while X and Y keep their old values.
    EXPECT_EQ(model.CellToWorld(-1, 0, 2, 1, X, Y, Z), 0);
    EXPECT_EQ(Z, 97.0) << "a map still gives its elevation";
    EXPECT_EQ(X, -1);
    EXPECT_EQ(model.CellToWorld(-3, 0, 2, 1, X, Y, Z), 0);
    EXPECT_EQ(Z, 97.0 - 8.0);

    // The slice position supplies whichever of i, j and k the orientation fixes; (1, 2, 3, 4)
    // becomes corner (3, 2, 4), with Z = 100 - 4 x 5. Orientation 3 takes s as a plain layer here,
    // without the top index. The two elevation maps return 0 even now that all three coordinates
    // are filled in.
    model.geoReference = GeoAt(1000.0, 2000.0, 0.0);
    struct Case {
        int orientation, s, u, v, result;
        double X, Y, Z;
    } cases[] = {
        {0, 1, 3, 2, 1, 1006.0, 2006.0, 95.0},  {3, 1, 3, 2, 1, 1006.0, 2006.0, 95.0},
        {-2, 1, 3, 2, 1, 1006.0, 2006.0, 95.0}, {-4, 1, 3, 2, 1, 1006.0, 2006.0, 95.0},
        {1, 2, 3, 4, 1, 1006.0, 2006.0, 80.0},  {2, 3, 2, 4, 1, 1006.0, 2006.0, 80.0},
        {-1, 0, 2, 1, 0, 1004.0, 2003.0, 97.0}, {-3, 0, 2, 1, 0, 1004.0, 2003.0, 89.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(model.CellToWorld(c.orientation, c.s, c.u, c.v, X, Y, Z), c.result) << c.orientation;
        EXPECT_DOUBLE_EQ(X, c.X) << c.orientation;
        EXPECT_DOUBLE_EQ(Y, c.Y) << c.orientation;
        EXPECT_DOUBLE_EQ(Z, c.Z) << c.orientation;
    }
}

// A model in feet whose georeference was derived from its corners' latitudes and longitudes: the
// world position of its far corner is that corner's projected position.
TEST_F(GridModelQueriesTest, FeetModelCornersMeetTheirProjectedCorners)
{
    // The corner conversion leaves its trace in the working folder.
    const std::filesystem::path previous = std::filesystem::current_path();
    // The process id keeps test runs that go on at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("queries-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    // Restoring in a destructor covers every way out of the test. The working folder is left
    // before it is removed, and the error_code form keeps remove_all from reporting a failure by
    // an exception, which must not leave a destructor.
    struct Restore {
        std::filesystem::path previous, folder;
        ~Restore()
        {
            std::filesystem::current_path(previous);
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        }
    } restore{previous, folder};
    CScriptedUserInteraction ui;
    const double widthMetres = 3.0 * 2.0 * 0.3048, heightMetres = 2.0 * 3.0 * 0.3048;
    const double angle = 35.0 * 3.141592653589793 / 180.0;
    double e0 = 0, n0 = 0;
    int zone = 0;
    // Longitude comes first in this call, despite the method's name: 139.7 could not be a
    // latitude. The zone it returns is needed below for the central meridian.
    CGeoTools(0).LatLonToUtm(139.7, 35.6, e0, n0, zone);
    auto geo = std::make_unique<CGeoReference>();
    geo->EnsureCornerPoints();
    // Corner number 1 lies along x, 2 along y and 3 along both, so this order has to match the
    // corner numbering of CGeoReference.
    const double dx[4] = {0, widthMetres, 0, widthMetres}, dy[4] = {0, 0, heightMetres, heightMetres};
    for (int c = 0; c < 4; ++c) {
        const double e = e0 + dx[c] * std::cos(angle) - dy[c] * std::sin(angle);
        const double n = n0 + dx[c] * std::sin(angle) + dy[c] * std::cos(angle);
        double phi = 0, lambda = 0;
        // Inverts the UTM convention by hand: the false easting of 500000 comes off first, then
        // the scale 0.9996 is divided out. Northern latitudes have no false northing. The result
        // is in radians and the corners store degrees.
        TransverseMercatorToGeographic((e - 500000.0) / 0.9996, n / 0.9996, UtmCentralMeridian(zone), phi,
                                       lambda);
        geo->corners[c]->latitude = phi * 180.0 / 3.141592653589793;
        geo->corners[c]->longitude = lambda * 180.0 / 3.141592653589793;
    }
    model.iUnit = 1; // DX 2 ft, DY 3 ft
    // The test never sets the angle itself; the 35 degrees have to come out of the corner
    // positions through these calls for the far corner to match.
    geo->CornersToUtm(model.iUnit);
    geo->SetCornerModelPoints(model.xmin, model.xmin + 6.0, model.ymin, model.ymin + 6.0, model.iUnit);
    model.geoReference = std::move(geo);
    double X = 0, Y = 0, Z = 0;
    model.CellToWorld3D(3, 2, 0, X, Y, Z);
    // Reads through the model because geo was moved from and is null by now.
    EXPECT_NEAR(X, model.geoReference->corners[CGeoReference::TopRight]->projectedX, 1e-3);
    EXPECT_NEAR(Y, model.geoReference->corners[CGeoReference::TopRight]->projectedY, 1e-3);
    double x = 0, y = 0;
    // The way back, from latitude and longitude to model coordinates, has to return the far corner
    // in feet: 10 + 6 and 20 + 6.
    model.geoReference->LatLonToModelXY(model.geoReference->corners[CGeoReference::TopRight]->latitude,
                                        model.geoReference->corners[CGeoReference::TopRight]->longitude,
                                        model.iUnit, x, y);
    EXPECT_NEAR(x, model.xmin + 6.0, 1e-2);
    EXPECT_NEAR(y, model.ymin + 6.0, 1e-2);
}

} // namespace
