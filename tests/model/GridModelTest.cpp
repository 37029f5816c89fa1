/*
 * Checks how CGridModel is set up and kept consistent: defaults and units taken from stored
 * settings, fresh cells after Allocate, maps dropped when the lateral size changes, refusal to
 * save mismatched cells, the cached surface range, top cell indices, and the marking of hidden
 * cells with their exposed faces. Settings and language are shared by the process, so the fixture
 * resets them around each test. The usual path is to allocate, fill the values, set masks and then
 * classify, which writes the cell flags and two totals. The classification is checked by small
 * hand-made cases and by a large grid against a plain rule.
 */
#include "model/GridModel.h"

#include "foundation/helpers/Language.h"
#include "foundation/helpers/Settings.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

namespace
{

class GridModelTest : public ::testing::Test
{
protected:
    // Also called directly between table cases, so it must be fit to run more than once in a test.
    void SetUp() override
    {
        CSettingsStore::Instance().DeleteKey("SOFTWARE\\Quellion Applications");
        g_language = 0;
    }
    // The language is a global variable; tests of other suites in the same process would otherwise
    // see the last value set.
    void TearDown() override { g_language = 0; }
};

// A model of nx x ny x nz cells all holding `value`.
void Fill(CGridModel& model, int nx, int ny, int nz, float value)
{
    // Allocate must come first: it sets the cell count the loop runs over and would reset values
    // written earlier.
    model.Allocate(nx, ny, nz);
    for (size_t c = 0; c < model.CellCount(); ++c)
        model.Values()[c] = value;
}

} // namespace

TEST_F(GridModelTest, ConstructorDefaults)
{
    // The settings are empty here, so these are the built-in values and not remembered ones. The
    // float members are plain assignments of representable or identically rounded constants, which
    // allows exact comparison.
    CGridModel model;
    EXPECT_EQ(model.Iterpolation_pm1, 0.5f);
    EXPECT_EQ(model.Iterpolation_pm2, 0.5f);
    EXPECT_EQ(model.Iterpolation_alpha, 32.0f);
    EXPECT_EQ(model.MaximumDistance, 1.0e9f);
    EXPECT_EQ(model.CellSizeHOrg, 2.5f);
    EXPECT_EQ(model.CellSizeVOrg, 2.5f);
    EXPECT_EQ(model.propertyName, "S-wave velocity");
    EXPECT_EQ(model.airValue, 1.0e-6f);
    EXPECT_EQ(model.bShowElevationForBedrock, 0);
    EXPECT_EQ(model.sBedrockSoilName, "");
    EXPECT_EQ(model.NX + model.NY + model.NZ, 0);
    EXPECT_FALSE(model.IsAllocated());
    EXPECT_EQ(model.CellCount(), 0u);
    EXPECT_FALSE(model.surfaceMap.Exists());
    EXPECT_FALSE(model.topIndexMap.Exists());
    EXPECT_EQ(model.geoReference, nullptr);
    // Metadata is there from construction on, whereas the georeference stays null until someone
    // assigns one and has to be tested before use.
    EXPECT_NE(model.metadata, nullptr);
    EXPECT_EQ(model.waypointCount, 0);
    EXPECT_EQ(model.DZ, 0.0f);
}

TEST_F(GridModelTest, ConstructorUnitRule)
{
    // Two layers of settings are combined. The shared iUnit flag picks metres or feet for both
    // units, and the shared UNIT text has no say: "ft" with flag 0 still gives "m". Profile texts
    // then override one field at a time, so "km" changes the length unit but leaves "m/sec".
    struct Case {
        int language;
        std::optional<std::string> sharedUnit;
        std::optional<int> sharedIUnit;
        std::optional<std::string> profileUnit, profilePropertyUnit, profileProperty;
        const char* lengthUnit;
        const char* propertyUnit;
        const char* propertyName;
    } cases[] = {
        // The unit flag alone gives the length unit, as the Option menu ticks it: a first run
        // without any stored value is in metres, whatever the language or the shared text.
        {0, {}, {}, {}, {}, {}, "m", "m/sec", "S-wave velocity"},
        {0, "", {}, {}, {}, {}, "m", "m/sec", "S-wave velocity"},
        {0, "m", 0, {}, {}, {}, "m", "m/sec", "S-wave velocity"},
        {0, "m", {}, {}, {}, {}, "m", "m/sec", "S-wave velocity"},
        {0, "m", 1, {}, {}, {}, "ft", "ft/sec", "S-wave velocity"},
        {0, "meter", 0, {}, {}, {}, "m", "m/sec", "S-wave velocity"},
        {0, "ft", 0, {}, {}, {}, "m", "m/sec", "S-wave velocity"},
        {0, "M", 0, {}, {}, {}, "m", "m/sec", "S-wave velocity"},
        {0, {}, 1, {}, {}, {}, "ft", "ft/sec", "S-wave velocity"},
        {1, {}, {}, {}, {}, {}, "m", "m/sec", "S-wave velocity"},
        {1, "ft", 1, {}, {}, {}, "ft", "ft/sec", "S-wave velocity"},
        {0, "m", 0, "km", {}, {}, "km", "m/sec", "S-wave velocity"},
        {0, {}, {}, {}, "ohm-m", "Resistivity", "m", "ohm-m", "Resistivity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "language " << c.language << " UNIT " << c.sharedUnit.value_or("(absent)")
                     << " iUnit " << c.sharedIUnit.value_or(-1));
        // Clears what the previous case stored. It also sets the language to 0, so it has to
        // precede the assignment of the case's language.
        SetUp();
        g_language = c.language;
        // An absent optional writes nothing at all, which is a different case from storing an
        // empty text.
        if (c.sharedUnit)
            SetAppRegistryString("UNIT", *c.sharedUnit);
        if (c.sharedIUnit)
            SetAppRegistryInt("iUnit", *c.sharedIUnit);
        if (c.profileUnit)
            WriteProfileString("General", "Unit", *c.profileUnit);
        if (c.profilePropertyUnit)
            WriteProfileString("General", "PropertyUnit", *c.profilePropertyUnit);
        if (c.profileProperty)
            WriteProfileString("General", "Property", *c.profileProperty);
        // The constructor reads the settings, so the model can be made only after they are
        // written.
        CGridModel model;
        EXPECT_EQ(model.lengthUnit, c.lengthUnit);
        EXPECT_EQ(model.propertyUnit, c.propertyUnit);
        EXPECT_EQ(model.propertyName, c.propertyName);
        EXPECT_EQ(model.iUnit, c.sharedIUnit.value_or(0));
    }
}

TEST_F(GridModelTest, SettingsRoundTripThroughTheProfile)
{
    {
        // The inner block ends this model's life before the second is built; the values can then
        // reach the second through the stored profile alone.
        CGridModel model;
        model.CellSizeHOrg = 5.0f;
        model.CellSizeVOrg = 0.25f;
        // Has seven decimals on purpose. The six written by "%f" make it 0.123457, so a saved
        // model does not return bit for bit. The other numbers, such as 0.25, survive the text
        // form exactly.
        model.Iterpolation_pm1 = 0.1234567f;
        model.Iterpolation_pm2 = 2.0f;
        model.Iterpolation_alpha = 16.0f;
        model.bShowElevationForBedrock = 1;
        model.sBedrockSoilName = "Rock";
        model.MaximumDistance = 250.0f;
        model.propertyUnit = "ohm-m";
        model.propertyName = "Resistivity";
        model.SaveSettings();
    }
    CGridModel model;
    EXPECT_EQ(model.CellSizeHOrg, 5.0f);
    EXPECT_EQ(model.CellSizeVOrg, 0.25f);
    EXPECT_EQ(model.Iterpolation_pm1, 0.123457f); // kept as "%f" text
    EXPECT_EQ(model.Iterpolation_pm2, 2.0f);
    EXPECT_EQ(model.Iterpolation_alpha, 16.0f);
    EXPECT_EQ(model.bShowElevationForBedrock, 1);
    EXPECT_EQ(model.sBedrockSoilName, "Rock");
    EXPECT_EQ(model.MaximumDistance, 250.0f);
    EXPECT_EQ(model.propertyUnit, "ohm-m");
    EXPECT_EQ(model.propertyName, "Resistivity");
}

TEST_F(GridModelTest, UnparsableProfileValueKeepsTheCurrentValue)
{
    WriteProfileString("General", "MaximumDistance", "far");
    WriteProfileString("General", "Iterpolation_alpha", "");
    // Built after the two texts are stored. Neither "far" nor an empty text is a number, and
    // reading them as 0 would replace the defaults of 1e9 and 32.
    CGridModel model;
    EXPECT_EQ(model.MaximumDistance, 1.0e9f);
    EXPECT_EQ(model.Iterpolation_alpha, 32.0f);
}

TEST_F(GridModelTest, AllocateGivesFreshCellsAndFlagsEachTime)
{
    CGridModel model;
    // Goes through growing, shrinking, an empty block and growing again, so the state left by one
    // size is what the next has to clear.
    const int sizes[][3] = {{2, 3, 4}, {5, 1, 2}, {0, 4, 4}, {3, 3, 3}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(testing::Message() << s[0] << "x" << s[1] << "x" << s[2]);
        // The block of 0 x 4 x 4 counts as a size but has no first cell to write to, hence the
        // check of the cell count. Marking the old cell makes any leftover visible after the next
        // Allocate.
        if (model.IsAllocated() && model.CellCount() > 0) {
            model.Values()[0] = 7.0f;
            model.SetCellFlags(0, 0, 0, {2, 1, 1, 1, 1, 1, 1, 1});
        }
        model.Allocate(s[0], s[1], s[2]);
        EXPECT_EQ(model.NX, s[0]);
        EXPECT_EQ(model.AllocatedNY(), s[1]);
        EXPECT_TRUE(model.CellsFit());
        ASSERT_EQ(model.CellCount(), static_cast<size_t>(s[0] * s[1] * s[2]));
        for (int i = 0; i < s[0]; ++i)
            for (int j = 0; j < s[1]; ++j)
                for (int k = 0; k < s[2]; ++k) {
                    EXPECT_EQ(model.Value(i, j, k), kMissingValue);
                    const CGridCellFlags& f = model.CellFlags(i, j, k);
                    EXPECT_EQ(f.state + f.faceUp + f.faceDown + f.faceJMinus + f.faceJPlus + f.faceIMinus +
                                  f.faceIPlus + f.masked,
                              0);
                }
    }
    // A negative count is treated as zero. Multiplied out, -4 x 2 x 2 would become an enormous
    // unsigned cell count.
    model.Allocate(-4, 2, 2);
    EXPECT_EQ(model.NX, 0);
    EXPECT_EQ(model.CellCount(), 0u);
}

// Blocks of the same cell count are reused and blocks beyond a few hundred thousand cells are
// cleared in pieces: every cell of each, the last piece's short tail included, must come back
// missing with clear flags.
TEST_F(GridModelTest, AllocateClearsReusedAndLargeBlocksToTheLastCell)
{
    CGridModel model;
    // The first three shapes all have 549120 cells, which is 2 x 2^18 plus a tail of 24832, and
    // the third changes the shape without changing the count. The small pair of 385 cells covers
    // reuse without division into pieces.
    const int sizes[][3] = {{130, 128, 33}, {130, 128, 33}, {33, 128, 130}, {7, 11, 5}, {7, 11, 5}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(testing::Message() << s[0] << "x" << s[1] << "x" << s[2]);
        if (model.IsAllocated() && model.CellCount() > 0) {
            const size_t n = model.CellCount();
            // Dirties the first, middle and last cell and the two on either side of 2^18, where a
            // clearing step that is off by one would leave a value. Small blocks skip the
            // positions they do not have.
            for (size_t c : {size_t{0}, n / 2, (size_t{1} << 18) - 1, size_t{1} << 18, n - 1}) {
                if (c >= n)
                    continue;
                model.Values()[c] = 7.0f;
            }
            model.SetCellFlags(0, 0, 0, {2, 1, 1, 1, 1, 1, 1, 1});
            // The last cell's record lies in the tail, so together with the first it shows that
            // flags are cleared over the whole block.
            model.SetCellFlags(model.NX - 1, model.NY - 1, model.NZ - 1, {1, 0, 0, 0, 0, 0, 0, 1});
        }
        model.Allocate(s[0], s[1], s[2]);
        ASSERT_EQ(model.CellCount(), static_cast<size_t>(s[0]) * s[1] * s[2]);
        const float* v = model.Values();
        EXPECT_EQ(std::count(v, v + model.CellCount(), kMissingValue),
                  static_cast<std::ptrdiff_t>(model.CellCount()));
        // Counting first and checking once avoids over half a million assertions for each large
        // block.
        size_t dirtyFlags = 0;
        for (int i = 0; i < s[0]; ++i)
            for (int j = 0; j < s[1]; ++j)
                for (int k = 0; k < s[2]; ++k) {
                    const CGridCellFlags& f = model.CellFlags(i, j, k);
                    dirtyFlags += (f.state | f.faceUp | f.faceDown | f.faceJMinus | f.faceJPlus |
                                   f.faceIMinus | f.faceIPlus | f.masked) != 0;
                }
        EXPECT_EQ(dirtyFlags, 0u);
    }
}

TEST_F(GridModelTest, CellsAreAddressedWithKFastest)
{
    CGridModel model;
    model.Allocate(2, 3, 4);
    model.Value(1, 2, 3) = 5.0f;
    model.Value(1, 0, 0) = 6.0f;
    // A cell's position is (i x NY + j) x NZ + k, so a column lies in one piece from top to
    // bottom. For (1, 2, 3) this is 23, the last of 24 cells. Code that walks Values() directly
    // depends on this order.
    EXPECT_EQ(model.Values()[(1 * 3 + 2) * 4 + 3], 5.0f);
    EXPECT_EQ(model.Values()[12], 6.0f);
}

TEST_F(GridModelTest, AllocateDropsOnlyMapsOfAnotherLateralSize)
{
    CGridModel model;
    model.Allocate(4, 3, 2);
    model.surfaceMap.Allocate(4, 3, 10.0f);
    model.boundaryMap.Allocate(4, 3);
    model.distanceMap.Allocate(4, 3, -1.0f);
    model.minReliableDepth.Allocate(4, 3);
    model.maxReliableDepth.Allocate(4, 3);
    model.hasReliability = 1;
    // The call fills the cache, so the later checks can tell whether Allocate keeps or drops it.
    float lo, hi;
    model.GetSurfaceElevationRange(lo, hi);
    ASSERT_EQ(model.surfaceRangeCached, 1);

    // Column maps have no layer dimension, so they still fit when NZ alone changes, and the cached
    // range and reliability flag remain valid with them.
    model.Allocate(4, 3, 9); // a new NZ keeps every column map
    EXPECT_TRUE(model.MapFits(model.surfaceMap));
    EXPECT_TRUE(model.MapFits(model.distanceMap));
    EXPECT_EQ(model.surfaceRangeCached, 1);
    EXPECT_EQ(model.hasReliability, 1);

    // A different NX makes the maps describe other columns. Once they are gone, the cache and the
    // reliability flag must go too, or the old range of 10 would still be reported.
    model.Allocate(5, 3, 9);
    for (bool exists : {model.surfaceMap.Exists(), model.boundaryMap.Exists(), model.distanceMap.Exists(),
                        model.minReliableDepth.Exists(), model.maxReliableDepth.Exists()})
        EXPECT_FALSE(exists);
    EXPECT_EQ(model.surfaceRangeCached, 0);
    EXPECT_EQ(model.hasReliability, 0);
    model.GetSurfaceElevationRange(lo, hi);
    // Without a surface the range is reported inverted, the minimum above the maximum.
    EXPECT_EQ(lo, 1.0e8f);
    EXPECT_EQ(hi, -1.0e8f);
}

// What every save tells when it refuses the model: cells that no longer fit the grid a
// topography gave, with both sizes; a model whose cells fit, or that holds none, is saved.
TEST_F(GridModelTest, SaveRefusal_NamesTheCellsAndTheGridTheyNoLongerFit)
{
    // The lateral size is compared first and named with two numbers; the layers are mentioned just
    // when the lateral size agrees. A model that holds no cells for an existing grid has its own
    // text, since there is nothing to create again.
    const struct {
        int cells[3]; // allocated
        int grid[3];  // NX, NY, NZ afterwards
        const char* refusal;
    } cases[] = {
        {{40, 30, 16}, {40, 30, 16}, ""},
        {{0, 0, 0}, {0, 0, 0}, ""},
        {{40, 30, 16},
         {21, 16, 16},
         "The model cannot be saved: its cells (40 x 30) do not fit the lateral grid (21 x 16). Create the "
         "model again first."},
        {{40, 30, 16},
         {40, 16, 16},
         "The model cannot be saved: its cells (40 x 30) do not fit the lateral grid (40 x 16). Create the "
         "model again first."},
        {{40, 30, 16},
         {40, 30, 10},
         "The model cannot be saved: its cells (40 x 30 x 16) do not fit the grid (40 x 30 x 10). Create the "
         "model again first."},
        {{0, 0, 0},
         {21, 16, 0},
         "The model cannot be saved: it has no cells for its lateral grid (21 x 16) yet. Create the model "
         "first."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.grid[0] << "x" << c.grid[1] << "x" << c.grid[2]);
        CGridModel model;
        model.Allocate(c.cells[0], c.cells[1], c.cells[2]);
        // Has to follow Allocate, which sets these three itself and would undo the mismatch.
        model.NX = c.grid[0], model.NY = c.grid[1], model.NZ = c.grid[2];
        EXPECT_EQ(model.SaveRefusal(), c.refusal);
        // Ties the two queries together: a refusal is given exactly when the cells do not fit.
        EXPECT_EQ(model.CellsFit(), *c.refusal == '\0');
    }
}

// The cache is not told about writes through the map's own accessor. After changing surface
// values, a caller must set surfaceRangeCached to 0, or the range stays the former one.
TEST_F(GridModelTest, SurfaceRangeIsCachedUntilTheFlagIsCleared)
{
    CGridModel model;
    model.Allocate(2, 2, 1);
    model.surfaceMap.Allocate(2, 2);
    model.surfaceMap(0, 0) = 12.0f;
    model.surfaceMap(1, 1) = -3.0f;
    float lo, hi;
    model.GetSurfaceElevationRange(lo, hi);
    EXPECT_EQ(lo, -3.0f);
    EXPECT_EQ(hi, 12.0f);
    // Higher than the cached maximum of 12, so the two following queries show first the stale and
    // then the fresh answer.
    model.surfaceMap(0, 1) = 50.0f;
    model.GetSurfaceElevationRange(lo, hi);
    EXPECT_EQ(hi, 12.0f);
    model.surfaceRangeCached = 0;
    model.GetSurfaceElevationRange(lo, hi);
    EXPECT_EQ(hi, 50.0f);
}

TEST_F(GridModelTest, TopCellIndexTruncatesTowardZero)
{
    // The index is (zmax - elevation) / DZ with the fraction cut off: 94.2 gives 5.8 / 2 = 2.9 and
    // so 2, not 3. The last row gives 20 in a model of five layers, which shows that the index is
    // not limited to NZ; readers must expect columns that are air throughout.
    struct Case {
        float elevation;
        int32_t top;
    } cases[] = {{100.0f, 0}, {99.0f, 0}, {98.0f, 1}, {94.2f, 2}, {91.9f, 4}, {60.0f, 20}};
    CGridModel model;
    model.Allocate(1, 6, 5);
    model.DZ = 2.0f;
    model.surfaceMap.Allocate(1, 6);
    for (int j = 0; j < 6; ++j)
        model.surfaceMap(0, j) = cases[j].elevation;
    ASSERT_TRUE(model.ComputeTopCellIndex());
    // The call sets zmax itself, from the highest surface value; it was not assigned before.
    EXPECT_EQ(model.zmax, 100.0f);
    for (int j = 0; j < 6; ++j)
        EXPECT_EQ(model.topIndexMap(0, j), cases[j].top) << cases[j].elevation;
    EXPECT_TRUE(model.MapFits(model.topIndexMap));
}

TEST_F(GridModelTest, TopCellIndexRefusesAZeroLayerThicknessOrAMissingSurface)
{
    CGridModel model;
    model.Allocate(2, 2, 2);
    // A recognisable value: a refused call has to leave zmax as it was, so the thickness is
    // checked before anything is written.
    model.zmax = 7.0f;
    model.DZ = 1.0f;
    // The thickness is valid at this point, so the refusal can come only from the absent surface.
    EXPECT_FALSE(model.ComputeTopCellIndex()); // no surface map
    model.surfaceMap.Allocate(2, 2, 5.0f);
    // The thickness is a divisor, and a negative one would turn depths below the top into negative
    // indices.
    for (float dz : {0.0f, -1.0f}) {
        model.DZ = dz;
        EXPECT_FALSE(model.ComputeTopCellIndex());
        EXPECT_FALSE(model.topIndexMap.Exists());
        EXPECT_EQ(model.zmax, 7.0f);
    }
    model.DZ = 1.0f;
    // A map that exists is not enough; its size has to match NX and NY, or the loop over the
    // columns would read the wrong ones.
    model.surfaceMap.Allocate(3, 2, 5.0f); // left by a grid of another size
    EXPECT_FALSE(model.ComputeTopCellIndex());
}

TEST_F(GridModelTest, ClassificationFlagsFacesTowardsHiddenAndMaskedNeighbours)
{
    CGridModel model;
    Fill(model, 3, 3, 3, 10.0f);
    // The comparison includes the threshold itself, so a cell equal to it is hidden.
    model.Value(1, 1, 1) = 1.0f; // at the threshold: hidden
    for (int k = 0; k < 3; ++k)
        model.SetCellMasked(0, 0, k, 1);
    ASSERT_EQ(model.FlagCellsBelowThreshold(1.0f), 1);

    // Expected faces as {i, j, k, up, down, j-, j+, i-, i+}; every other cell has none.
    struct Faces {
        // Faces belong to the shown cell and look toward what has disappeared. The hidden centre
        // gives its six neighbours one face each. The masked column (0, 0) adds an i- face on
        // three cells of (1, 0) and a j- face on three cells of (0, 1). That makes 12, with (1, 0,
        // 1) and (0, 1, 1) having two each.
        int i, j, k, up, down, jm, jp, im, ip;
    } expected[] = {
        {1, 1, 0, 0, 1, 0, 0, 0, 0}, {1, 1, 2, 1, 0, 0, 0, 0, 0}, {1, 0, 1, 0, 0, 0, 1, 1, 0},
        {1, 2, 1, 0, 0, 1, 0, 0, 0}, {0, 1, 1, 0, 0, 1, 0, 0, 1}, {2, 1, 1, 0, 0, 0, 0, 1, 0},
        {1, 0, 0, 0, 0, 0, 0, 1, 0}, {1, 0, 2, 0, 0, 0, 0, 1, 0}, {0, 1, 0, 0, 0, 1, 0, 0, 0},
        {0, 1, 2, 0, 0, 1, 0, 0, 0},
    };
    EXPECT_EQ(model.hiddenCellCount, 1);
    EXPECT_EQ(model.exposedFaceCount, 12);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) {
                SCOPED_TRACE(testing::Message() << i << "," << j << "," << k);
                Faces want{i, j, k, 0, 0, 0, 0, 0, 0};
                for (const Faces& e : expected)
                    if (e.i == i && e.j == j && e.k == k)
                        want = e;
                const CGridCellFlags& f = model.CellFlags(i, j, k);
                int faces = want.up + want.down + want.jm + want.jp + want.im + want.ip;
                // 1 is hidden, 2 is shown with at least one face, and 0 is shown with none. Masked
                // cells also come out as 0 here, since nothing next to them is hidden.
                int state = (i == 1 && j == 1 && k == 1) ? 1 : faces > 0 ? 2 : 0;
                EXPECT_EQ(f.state, state);
                EXPECT_EQ(f.faceUp, want.up);
                EXPECT_EQ(f.faceDown, want.down);
                EXPECT_EQ(f.faceJMinus, want.jm);
                EXPECT_EQ(f.faceJPlus, want.jp);
                EXPECT_EQ(f.faceIMinus, want.im);
                EXPECT_EQ(f.faceIPlus, want.ip);
            }

    // Under a lower threshold the hidden cell shows again and its neighbours keep no stale face.
    ASSERT_EQ(model.FlagCellsBelowThreshold(0.5f), 1);
    // Both totals start anew with each classification and do not add up over calls.
    EXPECT_EQ(model.hiddenCellCount, 0);
    EXPECT_EQ(model.exposedFaceCount, 6); // the masked column's neighbours only
    EXPECT_EQ(model.CellFlags(1, 1, 0).faceDown, 0);
    EXPECT_EQ(model.CellFlags(1, 1, 0).state, 0);
    EXPECT_EQ(model.CellFlags(1, 1, 1).state, 0);
    EXPECT_EQ(model.CellFlags(1, 0, 1).faceJPlus, 0);
    // This cell had one face toward the centre and one toward the masked column; just the second
    // may remain, and it keeps the state at 2.
    EXPECT_EQ(model.CellFlags(1, 0, 1).faceIMinus, 1);
    EXPECT_EQ(model.CellFlags(1, 0, 1).state, 2);
    // Reclassifying rewrites states and faces but must keep the mask, which is the user's input
    // and not a result.
    EXPECT_EQ(model.CellFlags(0, 0, 1).masked, 1);
}

// The border of the grid has no neighbour to be hidden, so cells there get no face toward the
// outside. Code that draws the model has to close the outer sides by other means.
TEST_F(GridModelTest, ClassificationNeverFlagsOuterFaces)
{
    CGridModel model;
    Fill(model, 2, 3, 4, 5.0f);
    ASSERT_EQ(model.FlagCellsBelowThreshold(4.0f), 1);
    EXPECT_EQ(model.hiddenCellCount, 0);
    EXPECT_EQ(model.exposedFaceCount, 0);
    for (size_t i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(model.CellFlags(static_cast<int>(i), j, k).state, 0);

    // All values equal the threshold and hide all 24 cells. A hidden cell has no faces of its own,
    // even next to other hidden ones.
    ASSERT_EQ(model.FlagCellsBelowThreshold(5.0f), 1); // every cell hidden: no face at all
    EXPECT_EQ(model.hiddenCellCount, 24);
    EXPECT_EQ(model.exposedFaceCount, 0);
}

// A model large enough to be classified on every core, in slabs across i (an odd NX leaves a
// short last slab): every cell's record equals the rule applied to plain records one cell at a
// time, on one thread and on many, and a second classification over the first leaves nothing
// stale. Masked columns are scattered so that slab edges meet them.
TEST_F(GridModelTest, ClassificationOnEveryCoreEqualsTheRuleCellByCell)
{
    const int nx = 67, ny = 53, nz = 81;
    CGridModel model;
    model.Allocate(nx, ny, nz);
    uint32_t seed = 12345;
    // The arithmetic is unsigned and wraps in a defined way, giving the same sequence on any
    // platform. The high bits are used because the low ones of such a generator repeat after short
    // periods.
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (size_t c = 0; c < model.CellCount(); ++c)
        model.Values()[c] = static_cast<float>(next() >> 24); // 0..255
    std::vector<int32_t> masked(static_cast<size_t>(nx) * ny);
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            // One column in 16 is masked on average, over its full height.
            masked[static_cast<size_t>(i) * ny + j] = (next() >> 28) == 0 ? 1 : 0;
            for (int k = 0; k < nz; ++k)
                model.SetCellMasked(i, j, k, masked[static_cast<size_t>(i) * ny + j]);
        }
    // The grid has 67 x 53 x 81 = 287631 cells. This stops the test if someone shrinks it below
    // the size it is meant to cover.
    ASSERT_GT(model.CellCount(), size_t{1} << 18);

    // The second threshold runs over the flags left by the first. It hides about 79 percent of the
    // cells instead of 16, so many go from shown with faces to hidden and must lose those faces.
    for (const float threshold : {40.0f, 200.0f}) {
        SCOPED_TRACE(threshold);
        auto below = [&](int i, int j, int k) { return model.Value(i, j, k) <= threshold; };
        // Used for sideways neighbours only. Up and down look at the value alone, because a mask
        // covers a whole column and the cells above and below share it.
        auto hiddenOrMasked = [&](int i, int j, int k) {
            return below(i, j, k) || masked[static_cast<size_t>(i) * ny + j] == 1;
        };
        int hidden = 0, faces = 0;
        std::vector<CGridCellFlags> want(model.CellCount());
        // Runs along with the three loops in the block's own order, k fastest, so it needs no
        // index formula.
        size_t c = 0;
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j)
                for (int k = 0; k < nz; ++k, ++c) {
                    CGridCellFlags& f = want[c];
                    f.masked = masked[static_cast<size_t>(i) * ny + j];
                    if (below(i, j, k)) {
                        f.state = CGridCellFlags::Hidden;
                        ++hidden;
                        // Leaves the six faces at the zero the vector gave them.
                        continue;
                    }
                    // The index test comes first, so the value of a cell outside the grid is never
                    // asked for and outer faces stay 0.
                    f.faceUp = k > 0 && below(i, j, k - 1);
                    f.faceDown = k < nz - 1 && below(i, j, k + 1);
                    f.faceJMinus = j > 0 && hiddenOrMasked(i, j - 1, k);
                    f.faceJPlus = j < ny - 1 && hiddenOrMasked(i, j + 1, k);
                    f.faceIMinus = i > 0 && hiddenOrMasked(i - 1, j, k);
                    f.faceIPlus = i < nx - 1 && hiddenOrMasked(i + 1, j, k);
                    const int n =
                        f.faceUp + f.faceDown + f.faceJMinus + f.faceJPlus + f.faceIMinus + f.faceIPlus;
                    // Masked cells that are not hidden add their faces too, so the total is not
                    // the number of faces left visible.
                    faces += n;
                    f.state = n > 0 ? CGridCellFlags::ShownWithFaces : CGridCellFlags::Shown;
                }
        // The variable is read through the environment at the call. Five threads do not divide 67
        // columns evenly, while one thread gives the undivided run to compare with.
        for (const char* threads : {"1", "5"}) {
            SCOPED_TRACE(threads);
            setenv("QUELLION_THREADS", threads, 1);
            ASSERT_EQ(model.FlagCellsBelowThreshold(threshold), 1);
            unsetenv("QUELLION_THREADS");
            EXPECT_EQ(model.hiddenCellCount, hidden);
            EXPECT_EQ(model.exposedFaceCount, faces);
            size_t wrong = 0;
            // Starts over for the second pass through the expected records; without this the index
            // would run past their end.
            c = 0;
            for (int i = 0; i < nx; ++i)
                for (int j = 0; j < ny; ++j)
                    for (int k = 0; k < nz; ++k, ++c) {
                        const CGridCellFlags f = model.CellFlags(i, j, k);
                        const CGridCellFlags& w = want[c];
                        // Adds 1 for each cell that differs in any field. CellMasked is compared
                        // as well, because it must agree with the mask inside the full record.
                        wrong += f.state != w.state || f.faceUp != w.faceUp || f.faceDown != w.faceDown ||
                                 f.faceJMinus != w.faceJMinus || f.faceJPlus != w.faceJPlus ||
                                 f.faceIMinus != w.faceIMinus || f.faceIPlus != w.faceIPlus ||
                                 f.masked != w.masked || model.CellMasked(i, j, k) != w.masked;
                    }
            EXPECT_EQ(wrong, 0u);
        }
    }
}

TEST_F(GridModelTest, ClassificationWithoutCellsReturnsZero)
{
    CGridModel model;
    // 0 means that there was nothing to classify, against 1 after a completed run, so callers can
    // skip drawing.
    EXPECT_EQ(model.FlagCellsBelowThreshold(0.0f), 0);
}

// An empty block's data may be null: copying nothing from or into it hands memcpy no pointer
// (the sanitizer builds end the process on such a call).
TEST(CopyOnEveryCore, NothingToCopyHandsMemcpyNoNullPointer)
{
    CellValueBlock empty;
    // The C library asks for valid pointers even when the length is 0, so the count has to be
    // tested before the copy is made.
    CopyOnEveryCore(empty.data(), nullptr, 0);
    EXPECT_TRUE(empty.empty());
}
