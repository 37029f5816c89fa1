/*
 * Exports small hand-built models through the four slice writers (text, text on a grid, UCD and
 * snapshot) into a working folder, and compares the files with contents worked out from the cell
 * values. A slice is named by a mode m and an index s: 0 is a plan level, 1 a Y plane, 2 an X
 * plane, 3 the equi-depth map, and -1 to -4 are topography, survey geometry, bedrock and the
 * average map. A cell above the threshold counts as filled, and MaximumDistance with the survey
 * points masks the far columns of the map views. Expected texts mostly use plain line feeds and
 * pass through Crlf, since the writers end their lines with CR LF. The later tests cover refusals,
 * which must leave an older file alone, and the progress callback.
 */
#include "app/exports/SliceExports.h"

#include "model/ModelTestSupport.h"
#include "support/ByteBuilder.h"
#include "support/DecimalCommaLocale.h"
#include "support/FileBytes.h"

#include "geo/georef/GeoReference.h"
#include "model/GridModel.h"
#include "model/traveltime/TraveltimeData.h"
#include "platform/Format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr float kNone = -1.0e8f; // a threshold below every value of the fixtures

// 3 x 2 x 2 cells of 10 x 5 x 2 from (100, 200), top at 50: x 100..130, y 200..210, z 46..50.
// Cell (i, j, k) holds 100 i + 10 j + k + 1, so a value names its cell.
void BuildModel(CGridModel& model)
{
    // The extents and the cell sizes are set separately and have to agree: 3 x 10 = 130 - 100, 2 x
    // 5 = 210 - 200 and 2 x 2 = 50 - 46. The expected coordinates are cell centres, for example x
    // = 100 + 10 x 0.5 = 105, so changing one field alone breaks the texts below.
    model.Allocate(3, 2, 2);
    model.modelNX = 3;
    model.modelNY = 2;
    model.modelNZ = 2;
    model.xmin = 100.0f;
    model.xmax = 130.0f;
    model.ymin = 200.0f;
    model.ymax = 210.0f;
    model.zmin = 46.0f;
    model.zmax = 50.0f;
    model.DX = 10.0f;
    model.DY = 5.0f;
    model.DZ = 2.0f;
    // j counts up from ymin while k counts down from the top. Cell (2, 1, 0) holds 211 and has its
    // centre at x 125, y 207.5, z 49.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k)
                model.Value(i, j, k) = static_cast<float>(100 * i + 10 * j + k + 1);
}

// A record with one point in the model frame, at the centre of column (0, 0).
CTraveltimeData OnePointAtColumn00(int flag = 0)
{
    // Survey points are measured from the model's corner, not in world coordinates: (5, 2.5) is
    // half a cell of 10 x 5, which is (105, 202.5) in the exported text. The flagged count is
    // stored beside the points and must match their flags.
    CTraveltimeData data;
    CSurveyPoint p;
    p.x = 5.0f;
    p.y = 2.5f;
    p.flag = flag;
    data.points.push_back(p);
    data.flaggedPointCount = flag == 1 ? 1 : 0;
    return data;
}

TEST(ExportSliceText, WritesEachColumnFromTheTopRowDown)
{
    CWorkingFolder folder;
    CGridModel model;
    BuildModel(model);
    const CTraveltimeData none;
    struct Case {
        int m, s;
        std::string text;
    };
    // The index s means another axis in each mode: the layer k in plan, the row j on a Y plane and
    // the column i on an X plane. The first line of the plan case is cell (0, 1, 0), so 0 + 10 + 0
    // + 1 = 11.
    const Case cases[] = {
        // Plan level 0: y from ymax down, so each value is that of the row at the y beside it.
        {0, 0,
         "105.000000\t207.500000\t11.000000\n"
         "105.000000\t202.500000\t1.000000\n"
         "115.000000\t207.500000\t111.000000\n"
         "115.000000\t202.500000\t101.000000\n"
         "125.000000\t207.500000\t211.000000\n"
         "125.000000\t202.500000\t201.000000\n"},
        // Y plane j = 1: x and the elevation of each layer from the top.
        {1, 1,
         "105.000000\t49.000000\t11.000000\n"
         "105.000000\t47.000000\t12.000000\n"
         "115.000000\t49.000000\t111.000000\n"
         "115.000000\t47.000000\t112.000000\n"
         "125.000000\t49.000000\t211.000000\n"
         "125.000000\t47.000000\t212.000000\n"},
        // X plane i = 2: y and the elevation.
        {2, 2,
         "202.500000\t49.000000\t201.000000\n"
         "202.500000\t47.000000\t202.000000\n"
         "207.500000\t49.000000\t211.000000\n"
         "207.500000\t47.000000\t212.000000\n"},
        // Survey geometry has no cells: an empty file.
        {-2, 0, ""},
    };
    // All the cases write to one file name, so the last one also shows that a successful export
    // replaces what was there: the X plane's text gives way to an empty file.
    for (const Case& c : cases) {
        const std::string path = folder.File("slice.txt");
        ASSERT_TRUE(ExportSliceText(model, none, c.m, c.s, kNone, {}, path)) << c.m;
        EXPECT_EQ(ReadBytes(path), Crlf(c.text)) << c.m;
    }
}

TEST(ExportSliceText, ACellAtTheThresholdIsSkippedAndOneAHairAboveIsWritten)
{
    CWorkingFolder folder;
    CGridModel model;
    BuildModel(model);
    // The next float after 101 is 2^-17 higher, which six decimals show as 101.000008. Cell (1, 0,
    // 0) still holds exactly 101 and is dropped, as are the 11 and 1 of the first column, so the
    // test pins the comparison as strictly greater.
    model.Value(1, 1, 0) = std::nextafter(101.0f, 1000.0f); // 101.000008
    const CTraveltimeData none;
    ASSERT_TRUE(ExportSliceText(model, none, 0, 0, 101.0f, {}, folder.File("t.txt")));
    EXPECT_EQ(ReadBytes(folder.File("t.txt")), Crlf("115.000000\t207.500000\t101.000008\n"
                                                    "125.000000\t207.500000\t211.000000\n"
                                                    "125.000000\t202.500000\t201.000000\n"));
}

TEST(ExportSliceText, MasksTheColumnsFarFromTheDataInItsModes)
{
    CWorkingFolder folder;
    CGridModel model;
    BuildModel(model);
    // Distances from column (0, 0): (1, 0) 10, (0, 1) 5, (1, 1) 11.18, (2, *) over 20.
    model.MaximumDistance = 12.0f;
    // The map has one value throughout, so the average map's file can differ only by which columns
    // are present.
    model.averageMap.Allocate(3, 2, 7.0f);
    const CTraveltimeData data = OnePointAtColumn00();
    const std::string kept = "105.000000\t207.500000\t11.000000\n"
                             "105.000000\t202.500000\t1.000000\n"
                             "115.000000\t207.500000\t111.000000\n"
                             "115.000000\t202.500000\t101.000000\n";
    ASSERT_TRUE(ExportSliceText(model, data, 0, 0, kNone, {}, folder.File("plan.txt")));
    EXPECT_EQ(ReadBytes(folder.File("plan.txt")), Crlf(kept));
    // The average map is never masked.
    ASSERT_TRUE(ExportSliceText(model, data, -4, 0, kNone, {}, folder.File("avs.txt")));
    // The six lines are equally long, because each x and y has three digits before the point. Six
    // times the size of one line therefore proves that no column was dropped.
    EXPECT_EQ(ReadBytes(folder.File("avs.txt")).size(),
              Crlf("105.000000\t207.500000\t7.000000\n").size() * 6);
    // Without a point to measure from nothing is masked.
    ASSERT_TRUE(ExportSliceText(model, CTraveltimeData(), 0, 0, kNone, {}, folder.File("all.txt")));
    EXPECT_EQ(ReadBytes(folder.File("all.txt")), Crlf(kept + "125.000000\t207.500000\t211.000000\n"
                                                             "125.000000\t202.500000\t201.000000\n"));
    // The writers leave the model as it was.
    EXPECT_FALSE(model.distanceMap.Exists());
}

// The mask of the whole slice against the model's own one-column measure, for scattered points
// (some of them flagged, some not numbers) and maxima of every kind.
TEST(ExportSliceText, MaskAgreesWithTheDistanceOfEachColumn)
{
    CWorkingFolder folder;
    CGridModel model;
    // xmin is left unset, and the expected x of 0.75 + 1.5 i takes it to be 0. ymax is 17 rows x 2
    // = 34, so row 16 has its centre at y 33 and row 0 at y 1.
    model.Allocate(23, 17, 1);
    model.DX = 1.5f;
    model.DY = 2.0f;
    model.DZ = 1.0f;
    model.ymax = 34.0f;
    model.surfaceMap.Allocate(23, 17);
    for (int i = 0; i < 23; ++i)
        for (int j = 0; j < 17; ++j) {
            // The cells and the surface map hold the same numbers, so one expected text serves
            // both the plan level and the topography. Only the choice of points to measure from
            // can make the two differ.
            model.Value(i, j, 0) = static_cast<float>(i * 100 + j);
            model.surfaceMap(i, j) = static_cast<float>(i * 100 + j);
        }
    // The expected text is computed from the same points by the oracle, so the test does not rest
    // on which numbers the generator yields. The fixed seed keeps a failure repeatable.
    std::mt19937 random(7);
    // The grid covers x 0..34.5 and y 0..34. Points fall at x -5..40 and, after halving, y
    // -2.5..20, so some lie outside the grid and the upper rows are far from all of them.
    std::uniform_real_distribution<float> along(-5.0f, 40.0f);
    CTraveltimeData data;
    for (int n = 0; n < 40; ++n) {
        CSurveyPoint p;
        p.x = along(random);
        p.y = along(random) * 0.5f;
        p.flag = n % 3 == 0 ? 1 : 0;
        data.points.push_back(p);
    }
    // A distance to a point with a NaN coordinate is NaN, and comparisons with it are false. The
    // point is there to show that it upsets the search for the nearest point no differently in the
    // writer than in the oracle.
    CSurveyPoint wild;
    wild.x = NAN;
    data.points.push_back(wild);
    // The flagged points are n = 0, 3, 6, ..., 39, which makes 14. Change this number together
    // with the loop above.
    data.flaggedPointCount = 14;
    CGridModel oracle; // measures each column apart, so the map it fills is no concern
    oracle.NX = 23;
    oracle.NY = 17;
    oracle.DX = 1.5f;
    oracle.DY = 2.0f;
    // Mode 0 measures from the points at large and mode -1 from the flagged ones. The maxima
    // include zero, values on both sides of -1, one larger than the whole grid, and NaN, where the
    // order and sense of a comparison matter.
    for (const int m : {0, -1})
        for (const float maximum : {4.0f, 0.75f, 0.0f, -0.5f, -2.0f, 1.0e9f, NAN}) {
            model.MaximumDistance = maximum;
            ASSERT_TRUE(ExportSliceText(model, data, m, 0, kNone, {}, folder.File("mask.txt")));
            std::string expected;
            // The oracle's test is a negated "greater than", so a column stays when either side is
            // NaN; with the NaN maximum all 23 x 17 = 391 lines are expected. The inner loop runs
            // down from row 16 because the writer starts at ymax.
            for (int i = 0; i < 23; ++i)
                for (int j = 16; j >= 0; --j)
                    if (!(oracle.ComputeDistanceToData(i, j, data, m) > maximum))
                        expected += Sprintf("%f\t%f\t%f\n", 0.75 + 1.5 * i, 34.0 - 2.0 * (16 - j) - 1.0,
                                            i * 100.0 + j);
            EXPECT_EQ(ReadBytes(folder.File("mask.txt")), Crlf(expected)) << m << " " << maximum;
        }
    // Without points only a maximum below -1 masks.
    model.MaximumDistance = -2.0f;
    // With no points the measure behaves as a distance of -1. That is greater than -2, so every
    // column goes and the file is empty, but not greater than -1, so the next export keeps them
    // all.
    ASSERT_TRUE(ExportSliceText(model, CTraveltimeData(), 0, 0, kNone, {}, folder.File("none.txt")));
    EXPECT_EQ(ReadBytes(folder.File("none.txt")), "");
    model.MaximumDistance = -1.0f;
    ASSERT_TRUE(ExportSliceText(model, CTraveltimeData(), 0, 0, kNone, {}, folder.File("none.txt")));
    const std::string all = ReadBytes(folder.File("none.txt"));
    // One line feed per column: 23 x 17 = 391 lines.
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 23 * 17);
}

TEST(ExportSliceText, TopographyUsesTheFlaggedPointsWhenThereAreAny)
{
    CWorkingFolder folder;
    CGridModel model;
    BuildModel(model);
    // The surface is flat at 40, so the lines differ only in x and y and the file shows purely
    // which columns were kept.
    model.surfaceMap.Allocate(3, 2, 40.0f);
    model.MaximumDistance = 12.0f;
    // The flagged point lies at column (2, 0); the unflagged one at (0, 0) is not looked at.
    CTraveltimeData data = OnePointAtColumn00();
    CSurveyPoint flagged;
    flagged.x = 25.0f;
    flagged.y = 2.5f;
    flagged.flag = 1;
    data.points.push_back(flagged);
    data.flaggedPointCount = 1;
    // From the flagged point the columns with i = 0 are 20 or more away, those with i = 1 are 10
    // and 11.18, and those with i = 2 are 0 and 5. With a maximum of 12 only the first pair goes;
    // had the unflagged point counted, that pair would have stayed.
    ASSERT_TRUE(ExportSliceText(model, data, -1, 0, -100000.0f, {}, folder.File("topo.txt")));
    EXPECT_EQ(ReadBytes(folder.File("topo.txt")), Crlf("115.000000\t207.500000\t40.000000\n"
                                                       "115.000000\t202.500000\t40.000000\n"
                                                       "125.000000\t207.500000\t40.000000\n"
                                                       "125.000000\t202.500000\t40.000000\n"));
}

// A model of topography alone (no levels) exports its surface map.
TEST(ExportSliceText, ATopographyWithoutLevelsWritesItsMap)
{
    CWorkingFolder folder;
    CGridModel model;
    // The sizes are set without Allocate, so the model has a surface map but no cells. The
    // topography export must therefore take its columns from NX and NY and its values from the
    // map.
    model.NX = 1;
    model.NY = 2;
    model.xmin = 0.0f;
    model.ymax = 2.0f;
    model.DX = 1.0f;
    model.DY = 1.0f;
    model.surfaceMap.Allocate(1, 2);
    model.surfaceMap(0, 0) = 3.5f;
    model.surfaceMap(0, 1) = -2.25f;
    ASSERT_TRUE(ExportSliceText(model, CTraveltimeData(), -1, 0, -100000.0f, {}, folder.File("t.txt")));
    EXPECT_EQ(ReadBytes(folder.File("t.txt")), Crlf("0.500000\t1.500000\t-2.250000\n"
                                                    "0.500000\t0.500000\t3.500000\n"));
    // Levels are not there to read.
    EXPECT_TRUE(ExportSliceText(model, CTraveltimeData(), 0, 0, kNone, {}, folder.File("p.txt")));
    // Asking for a level of a model without cells succeeds with an empty file. This differs from
    // cells that do not match NX, which are refused in
    // RefuseASliceOutsideTheModelAndKeepTheOldFile.
    EXPECT_EQ(ReadBytes(folder.File("p.txt")), "");
}

// The writer writes what the conversion gives for each cell's own x and y, eight decimals each;
// a point the conversion cannot place leaves no file.
TEST(ExportSliceText, LatitudeAndLongitudeComeFromTheConversionOfTheCellsOwnXY)
{
    CWorkingFolder folder;
    CGridModel model;
    model.Allocate(1, 1, 1);
    // These corners are whole numbers below 2^24, which a float holds exactly. The centre then
    // comes out as exactly 999995 + 5 = 1000000 and 13000005 - 5 = 13000000, and the test can
    // compare it without a tolerance.
    model.xmin = 999995.0f;
    model.ymin = 12999995.0f;
    model.ymax = 13000005.0f;
    model.zmax = 0.0f;
    model.DX = model.DY = model.DZ = 10.0f;
    model.Value(0, 0, 0) = 250.5f;
    std::vector<std::pair<double, double>> asked;
    // The conversion records what it is asked and answers with a fixed place unrelated to its
    // input. The test can so check separately which x and y go in and how the answer is written.
    const LatLonConversion conversion = [&](double x, double y, double& latitude, double& longitude) {
        asked.emplace_back(x, y);
        latitude = 35.786313877392;
        longitude = -138.84015752231;
        return true;
    };
    ASSERT_TRUE(ExportSliceText(model, CTraveltimeData(), 0, 0, kNone, conversion, folder.File("ll.txt")));
    EXPECT_EQ(asked, (std::vector<std::pair<double, double>>{{1000000.0, 13000000.0}}));
    // Latitude comes first, then longitude, each rounded to eight decimals: 35.786313877392
    // becomes 35.78631388. The cell's value keeps its six.
    EXPECT_EQ(ReadBytes(folder.File("ll.txt")), "35.78631388\t-138.84015752\t250.500000\r\n");

    // The file exists beforehand, so the last check shows that a failed conversion neither empties
    // nor removes it.
    const std::string old = folder.File("old.txt");
    WriteBytes(old, "old");
    const LatLonConversion refusing = [](double, double, double&, double&) { return false; };
    EXPECT_FALSE(ExportSliceText(model, CTraveltimeData(), 0, 0, kNone, refusing, old));
    EXPECT_EQ(ReadBytes(old), "old");
}

// The vertical planes carry an elevation, which no conversion can take for a northing.
TEST(ExportSliceText, LatitudeAndLongitudeAreNotAppliedToVerticalPlanes)
{
    CWorkingFolder folder;
    CGridModel model;
    BuildModel(model);
    const LatLonConversion conversion = [](double, double, double& latitude, double& longitude) {
        latitude = longitude = 1.0;
        return true;
    };
    // A threshold of 150 leaves only the cells with i = 2 in row j = 0, which hold 201 and 202.
    // Had the conversion been used, the first two fields would both read 1.
    ASSERT_TRUE(ExportSliceText(model, CTraveltimeData(), 1, 0, 150.0f, conversion, folder.File("y.txt")));
    EXPECT_EQ(ReadBytes(folder.File("y.txt")), Crlf("125.000000\t49.000000\t201.000000\n"
                                                    "125.000000\t47.000000\t202.000000\n"));
}

TEST(ExportSliceText, NumbersIgnoreTheProcessLocale)
{
    CWorkingFolder folder;
    CGridModel model;
    BuildModel(model);
    // The locale has to be in force while the export runs, so this object is made before the call
    // and lives to the end of the test. Where no such locale can be set the test would prove
    // nothing, so it is skipped.
    DecimalCommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << "no decimal-comma locale on this machine";
    // The fractional threshold of 1.5 drops cell (0, 0, 0), which holds 1, and keeps the 2 below
    // it.
    ASSERT_TRUE(ExportSliceText(model, CTraveltimeData(), 2, 0, 1.5f, {}, folder.File("x.txt")));
    EXPECT_EQ(ReadBytes(folder.File("x.txt")), Crlf("202.500000\t47.000000\t2.000000\n"
                                                    "207.500000\t49.000000\t11.000000\n"
                                                    "207.500000\t47.000000\t12.000000\n"));
}

TEST(ExportSliceText, TheEquiDepthMapBelowTheGridWritesEveryCellAsAir)
{
    CWorkingFolder folder;
    CGridModel model;
    BuildModel(model);
    const std::string path = folder.File("air.txt");
    // The model has layers 0 and 1, so index 2 is the first one below the grid. Air is written as
    // 0.000001, which is above the threshold, so the cells appear in the file instead of being
    // skipped.
    ASSERT_TRUE(ExportSliceText(model, CTraveltimeData(), 3, 2, kNone, {}, path));
    // Column centres x 105, 115, 125; rows from the top, y 207.5 then 202.5.
    EXPECT_EQ(ReadBytes(path), "105.000000\t207.500000\t0.000001\r\n105.000000\t202.500000\t0.000001\r\n"
                               "115.000000\t207.500000\t0.000001\r\n115.000000\t202.500000\t0.000001\r\n"
                               "125.000000\t207.500000\t0.000001\r\n125.000000\t202.500000\t0.000001\r\n");
    // The UCD writer writes nothing without a georeference, so one is needed to reach the slice at
    // all. Index 5 lies well past NZ = 2 and is accepted just as 2 is.
    model.geoReference = std::make_unique<CGeoReference>();
    EXPECT_EQ(ExportSliceUcd(model, 3, 5, kNone, 1, folder.File("air.inp")), 1);
}

TEST(SliceExports, RefuseASliceOutsideTheModelAndKeepTheOldFile)
{
    CWorkingFolder folder;
    CGridModel model;
    BuildModel(model);
    const CTraveltimeData none;
    const std::string path = folder.File("old.txt");
    WriteBytes(path, "old");
    struct Case {
        int m, s;
    };
    // Each case is just outside a range or an unknown mode: layer 2 of 2, layer -1, row 2 of 2,
    // column 3 of 3, a negative equi-depth index, and mode 7. The equi-depth map has no upper
    // limit, so only its negative index is refused.
    for (const Case c : {Case{0, 2}, Case{0, -1}, Case{1, 2}, Case{2, 3}, Case{3, -1}, Case{7, 0}}) {
        EXPECT_FALSE(ExportSliceText(model, none, c.m, c.s, kNone, {}, path)) << c.m << " " << c.s;
        EXPECT_FALSE(ExportSliceTextOnGrid(model, none, c.m, c.s, kNone, 100, 130, 200, 210, 5, 5, path));
        EXPECT_FALSE(ExportSliceSnapshot(model, none, c.m, c.s, kNone, path));
        // Without a georeference the UCD writer returns 0 for that reason alone. Setting one makes
        // sure that the 0 comes from the slice.
        model.geoReference = std::make_unique<CGeoReference>();
        EXPECT_EQ(ExportSliceUcd(model, c.m, c.s, kNone, 1, path), 0);
        model.geoReference.reset();
    }
    // Cells that are not those of the model's size.
    model.NX = 4;
    // NX now says 4 while the cells were allocated for 3, so trusting NX would read a column that
    // does not exist. The writer has to compare the two before it reads.
    EXPECT_FALSE(ExportSliceText(model, none, 0, 0, kNone, {}, path));
    // The refused calls all share one path, so a single look at the end covers them all.
    EXPECT_EQ(ReadBytes(path), "old");

    // A file that cannot be created.
    model.NX = 3;
    // The folder "missing" does not exist, so opening the file fails. The last check adds that the
    // writers do not create the folder either.
    const std::string missing = folder.File("missing/out");
    EXPECT_FALSE(ExportSliceText(model, none, 0, 0, kNone, {}, missing));
    EXPECT_FALSE(ExportSliceTextOnGrid(model, none, 0, 0, kNone, 100, 130, 200, 210, 5, 5, missing));
    EXPECT_FALSE(ExportSliceSnapshot(model, none, 0, 0, kNone, missing));
    model.geoReference = std::make_unique<CGeoReference>();
    EXPECT_EQ(ExportSliceUcd(model, 0, 0, kNone, 1, missing), 0);
    EXPECT_FALSE(std::filesystem::exists(folder.File("missing")));
}

TEST(ExportSliceTextOnGrid, SamplesTheCellHoldingEachGridPoint)
{
    CWorkingFolder folder;
    CGridModel model;
    BuildModel(model);
    model.averageMap.Allocate(3, 2);
    // The average map gets values unlike those of the cells, 0.5 + 10 i + j, so a writer that read
    // the cells by mistake would show. Column (1, 1) holds 11.5.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            model.averageMap(i, j) = 0.5f + static_cast<float>(i * 10 + j);
    const CTraveltimeData none;
    struct Case {
        const char* name;
        int m, s;
        float x0, x1, y0, y1, dx, dy;
        std::string text;
    };
    // Grid points are the centres of the grid's own cells, and each takes the value of the model
    // cell around it, without interpolation. A point on a shared edge belongs to the higher cell:
    // y 205 reads row 1. In the "beside" case the x centres are 90, 100, 110, 120 and 130; 100 is
    // on the lower edge and is kept, while 130 is on the upper edge and is left out. An area with
    // x1 below x0 has no points and gives an empty file, not a refusal.
    const Case cases[] = {
        // x1 - x0 = 10 and dx = 3: three columns at 1.5, 4.5 and 7.5, each from y1 down.
        {"plan level 1", 0, 1, 100, 110, 200, 210, 3, 5,
         "101.500000\t207.500000\t12.000000\n101.500000\t202.500000\t2.000000\n"
         "104.500000\t207.500000\t12.000000\n104.500000\t202.500000\t2.000000\n"
         "107.500000\t207.500000\t12.000000\n107.500000\t202.500000\t2.000000\n"},
        // Points beside the model are left out, on every side; one on the lower edges is inside.
        {"beside", 0, 0, 85, 135, 190, 220, 10, 10,
         "100.000000\t205.000000\t11.000000\n110.000000\t205.000000\t111.000000\n"
         "120.000000\t205.000000\t211.000000\n"},
        {"Y plane", 1, 1, 100, 130, 46, 50, 15, 2,
         "107.500000\t49.000000\t11.000000\n107.500000\t47.000000\t12.000000\n"
         "122.500000\t49.000000\t211.000000\n122.500000\t47.000000\t212.000000\n"},
        {"X plane", 2, 0, 200, 210, 40, 50, 5, 2,
         "202.500000\t49.000000\t1.000000\n202.500000\t47.000000\t2.000000\n"
         "207.500000\t49.000000\t11.000000\n207.500000\t47.000000\t12.000000\n"},
        {"average map", -4, 0, 110, 130, 200, 210, 10, 10,
         "115.000000\t205.000000\t11.500000\n125.000000\t205.000000\t21.500000\n"},
        {"survey geometry", -2, 0, 100, 130, 200, 210, 5, 5, ""},
        {"an area turned round", 0, 0, 130, 100, 200, 210, 5, 5, ""},
    };
    for (const Case& c : cases) {
        const std::string path = folder.File("grid.txt");
        ASSERT_TRUE(
            ExportSliceTextOnGrid(model, none, c.m, c.s, kNone, c.x0, c.x1, c.y0, c.y1, c.dx, c.dy, path))
            << c.name;
        EXPECT_EQ(ReadBytes(path), Crlf(c.text)) << c.name;
    }
}

TEST(ExportSliceTextOnGrid, MasksAndRefusesGridSizesThatAreNotPositive)
{
    CWorkingFolder folder;
    CGridModel model;
    BuildModel(model);
    // The three grid points fall in columns (0, 1), (1, 1) and (2, 1). The last is over 20 from
    // the survey point, beyond the maximum of 12, so two lines remain.
    model.MaximumDistance = 12.0f;
    const CTraveltimeData data = OnePointAtColumn00();
    ASSERT_TRUE(
        ExportSliceTextOnGrid(model, data, 0, 0, kNone, 100, 130, 200, 210, 10, 10, folder.File("m.txt")));
    EXPECT_EQ(ReadBytes(folder.File("m.txt")), Crlf("105.000000\t205.000000\t11.000000\n"
                                                    "115.000000\t205.000000\t111.000000\n"));
    // NaN and infinity need checking on their own: NaN compares false with zero either way, and
    // infinity is positive. Each bad size is tried in x and in y.
    for (const float size : {0.0f, -1.0f, NAN, INFINITY}) {
        EXPECT_FALSE(
            ExportSliceTextOnGrid(model, data, 0, 0, kNone, 100, 130, 200, 210, size, 10, folder.File("n")));
        EXPECT_FALSE(
            ExportSliceTextOnGrid(model, data, 0, 0, kNone, 100, 130, 200, 210, 10, size, folder.File("n")));
    }
    // All eight calls name this file, so its absence shows that none of them created it.
    EXPECT_FALSE(std::filesystem::exists(folder.File("n")));
}

// A plan slice of 2 x 1 cells, its grid corner on the projected point (1000, 2000).
void BuildUcdModel(CGridModel& model)
{
    // The UCD nodes start from the projected corner and not from xmin and ymin, so the 100 and 200
    // set here do not appear in the expected file. The plan's elevation is zmax, 50.
    model.Allocate(2, 1, 1);
    model.xmin = 100.0f;
    model.ymin = 200.0f;
    model.zmax = 50.0f;
    model.DX = 10.0f;
    model.DY = 5.0f;
    model.DZ = 2.5f;
    model.Value(0, 0, 0) = 1.5f;
    model.Value(1, 0, 0) = -0.75f;
    model.geoReference = std::make_unique<CGeoReference>();
    // This has to come before the lines below, which reach the corner through a pointer.
    model.geoReference->EnsureCornerPoints();
    model.geoReference->corners[CGeoReference::BottomLeft]->projectedX = 1000.0;
    model.geoReference->corners[CGeoReference::BottomLeft]->projectedY = 2000.0;
    model.geoReference->zone = 54;
}

// The second line counts 3 x 2 = 6 nodes, 2 cells and one value per cell. Nodes are numbered up
// each column first, so node (i, j) has the id 2 i + j. A quad names its nodes in order round the
// cell, 0 1 3 2; in the order 0 1 2 3 its outline would cross itself.
const char* const kUcd2x1 = "# Strovik3D to UCD (UTM zone=54) \r\n"
                            "6 2 0 1 0\r\n"
                            "0 1000.000000 2000.000000 50.00\r\n"
                            "1 1000.000000 2005.000000 50.00\r\n"
                            "2 1010.000000 2000.000000 50.00\r\n"
                            "3 1010.000000 2005.000000 50.00\r\n"
                            "4 1020.000000 2000.000000 50.00\r\n"
                            "5 1020.000000 2005.000000 50.00\r\n"
                            "0 1 quad 0 1 3 2\r\n"
                            "1 1 quad 2 3 5 4\r\n"
                            "1 1\r\n"
                            "data,unit\r\n"
                            "0 1.50000\r\n"
                            "1 -0.75000\r\n";

TEST(ExportSliceUcd, WritesNodesQuadsAndOneValuePerCell)
{
    CWorkingFolder folder;
    CGridModel model;
    BuildUcdModel(model);
    ASSERT_EQ(ExportSliceUcd(model, 0, 0, kNone, 1, folder.File("s.inp")), 1);
    EXPECT_EQ(ReadBytes(folder.File("s.inp")), kUcd2x1);

    // An empty cell keeps its nodes and loses its quad; ids stay consecutive.
    ASSERT_EQ(ExportSliceUcd(model, 0, 0, 0.0f, 1, folder.File("e.inp")), 1);
    // The threshold 0 empties the second cell, which holds -0.75. Nodes 4 and 5 stay although no
    // quad uses them, so node numbers do not depend on which cells are filled.
    EXPECT_EQ(ReadBytes(folder.File("e.inp")), "# Strovik3D to UCD (UTM zone=54) \r\n"
                                               "6 1 0 1 0\r\n"
                                               "0 1000.000000 2000.000000 50.00\r\n"
                                               "1 1000.000000 2005.000000 50.00\r\n"
                                               "2 1010.000000 2000.000000 50.00\r\n"
                                               "3 1010.000000 2005.000000 50.00\r\n"
                                               "4 1020.000000 2000.000000 50.00\r\n"
                                               "5 1020.000000 2005.000000 50.00\r\n"
                                               "0 1 quad 0 1 3 2\r\n"
                                               "1 1\r\n"
                                               "data,unit\r\n"
                                               "0 1.50000\r\n");

    // Without a georeference nothing is written.
    model.geoReference.reset();
    EXPECT_EQ(ExportSliceUcd(model, 0, 0, kNone, 1, folder.File("n.inp")), 0);
    EXPECT_FALSE(std::filesystem::exists(folder.File("n.inp")));
}

// The far corners of a map take the elevation of the last cells: a map holds cells, not corners.
TEST(ExportSliceUcd, ATopographyMapGivesEachCornerItsCellsElevation)
{
    CWorkingFolder folder;
    CGridModel model;
    BuildUcdModel(model);
    model.surfaceMap.Allocate(2, 1);
    model.surfaceMap(0, 0) = 48.25f;
    model.surfaceMap(1, 0) = 47.5f;
    ASSERT_EQ(ExportSliceUcd(model, -1, 0, -100000.0f, 1, folder.File("t.inp")), 1);
    // Nodes 4 and 5 at x 1020 lie past the last cell and repeat its 47.50. Nodes 2 and 3, on the
    // edge between the two cells, take the elevation of the higher cell and not a mean of 48.25
    // and 47.50.
    EXPECT_EQ(ReadBytes(folder.File("t.inp")), "# Strovik3D to UCD (UTM zone=54) \r\n"
                                               "6 2 0 1 0\r\n"
                                               "0 1000.000000 2000.000000 48.25\r\n"
                                               "1 1000.000000 2005.000000 48.25\r\n"
                                               "2 1010.000000 2000.000000 47.50\r\n"
                                               "3 1010.000000 2005.000000 47.50\r\n"
                                               "4 1020.000000 2000.000000 47.50\r\n"
                                               "5 1020.000000 2005.000000 47.50\r\n"
                                               "0 1 quad 0 1 3 2\r\n"
                                               "1 1 quad 2 3 5 4\r\n"
                                               "1 1\r\n"
                                               "data,unit\r\n"
                                               "0 48.25000\r\n"
                                               "1 47.50000\r\n");
}

// UTM zone 54 (386000, 3929000) and (386010, 3929005) in plane-rectangular zone IX, by PROJ (JGD2011,
// whose ellipsoid differs from WGS84 by a tenth of a millimetre): east -8188.2406, north -55687.5812
// and east -8178.2991, north -55682.4626.
TEST(ExportSliceUcd, PlaneRectangularNodesAreEastAndNorthOfTheCornersZone)
{
    CWorkingFolder folder;
    CGridModel model;
    BuildUcdModel(model);
    // The latitude and longitude choose the plane-rectangular zone, while the projected x and y,
    // read in UTM zone 54, place the nodes. The fourth argument, 2 instead of 1, asks for this
    // system.
    CGeoCornerPoint& corner = *model.geoReference->corners[CGeoReference::BottomLeft];
    corner.latitude = 35.5;
    corner.longitude = 139.5;
    corner.projectedX = 386000.0;
    corner.projectedY = 3929000.0;
    ASSERT_EQ(ExportSliceUcd(model, 0, 0, kNone, 2, folder.File("j.inp")), 1);
    std::istringstream lines(ReadBytes(folder.File("j.inp")));
    std::string line;
    std::vector<std::vector<double>> nodes;
    // The first two lines are the title and the counts; the lines n = 2 to 7 are the six nodes.
    for (int n = 0; std::getline(lines, line) && n < 8; ++n) {
        if (n < 2)
            continue;
        int id = 0;
        double x = 0, y = 0, z = 0;
        ASSERT_EQ(Sscanf(line, "%d %lf %lf %lf", &id, &x, &y, &z), 4) << line;
        nodes.push_back({x, y, z});
    }
    ASSERT_EQ(nodes.size(), 6u);
    EXPECT_NEAR(nodes[0][0], -8188.24062595322, 0.005);
    EXPECT_NEAR(nodes[0][1], -55687.581238782, 0.005);
    // Node 3 is the corner (1, 1), 10 east and 5 north of node 0 in UTM. In the plane-rectangular
    // zone the step is about 9.94 and 5.12, because the two grids are turned and scaled
    // differently. Each node therefore has to be converted by itself; adding the cell size to a
    // converted corner would fail here.
    EXPECT_NEAR(nodes[3][0], -8178.29905085129, 0.005);
    EXPECT_NEAR(nodes[3][1], -55682.4626191162, 0.005);
    EXPECT_EQ(nodes[3][2], 50.0);

    // Far from every zone's origin there is no plane to write in.
    corner.latitude = 52.0;
    // Only the latitude and longitude change, to a place outside the system's area, so the refusal
    // follows from the choice of zone and not from the projected coordinates.
    corner.longitude = 5.0;
    EXPECT_EQ(ExportSliceUcd(model, 0, 0, kNone, 2, folder.File("eu.inp")), 0);
    EXPECT_FALSE(std::filesystem::exists(folder.File("eu.inp")));
}

// Returns the first interpreter that can import VTK's reader module, or an empty string if none
// can. The python3 found on the PATH may be a different one from /usr/bin/python3, with other
// packages, so both are tried.
std::string PythonWithVtk()
{
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        const std::string probe = std::string(python) + " -c 'import vtkmodules.vtkIOGeometry' 2>/dev/null";
        if (std::system(probe.c_str()) == 0)
            return python;
    }
    return {};
}

TEST(ExportSliceUcd, OpensInVtksReaderWithItsCountsAndValues)
{
    const std::string python = PythonWithVtk();
    if (python.empty())
        GTEST_SKIP() << "python3 with VTK (Debian python3-vtk9) is not installed";
    CWorkingFolder folder;
    CGridModel model;
    BuildUcdModel(model);
    ASSERT_EQ(ExportSliceUcd(model, 0, 0, kNone, 1, folder.File("s.inp")), 1);
    // The script loads the file with VTK's own UCD reader and prints what it understood, which
    // checks the format independently of the byte comparison above.
    WriteBytes(
        folder.File("read.py"),
        "import sys\n"
        "from vtkmodules.vtkIOGeometry import vtkAVSucdReader\n"
        "r = vtkAVSucdReader()\n"
        "r.SetFileName(sys.argv[1])\n"
        "r.Update()\n"
        "g = r.GetOutput()\n"
        "print('points', g.GetNumberOfPoints(), 'cells', g.GetNumberOfCells(), 'type', g.GetCellType(1))\n"
        "print('bounds', ' '.join('%g' % b for b in g.GetBounds()))\n"
        "cd = g.GetCellData()\n"
        "for n in range(cd.GetNumberOfArrays()):\n"
        "    a = cd.GetArray(n)\n"
        "    print('array', a.GetName().strip(), ' '.join('%g' % a.GetComponent(c, 0) for c in "
        "range(a.GetNumberOfTuples())))\n");
    // Error output goes to the same file as the results, so when the script fails the assertion
    // below can show Python's message.
    const std::string command = python + " " + folder.File("read.py") + " " + folder.File("s.inp") + " > " +
                                folder.File("vtk.txt") + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadBytes(folder.File("vtk.txt"));
    // Cell type 9 is VTK's quadrilateral.
    EXPECT_EQ(ReadBytes(folder.File("vtk.txt")), "points 6 cells 2 type 9\n"
                                                 "bounds 1000 1020 2000 2005 50 50\n"
                                                 "array Material Id 1 1\n"
                                                 "array data 1.5 -0.75\n");
}

TEST(ExportSliceSnapshot, WritesOneRecordPerColumnInTheOrderOfEachMode)
{
    CWorkingFolder folder;
    CGridModel model;
    BuildModel(model);
    model.boundaryMap.Allocate(3, 2);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            model.boundaryMap(i, j) = 0.5f + static_cast<float>(i * 10 + j);
    // The header is nine 4-byte fields. The varying ones are the number of values in a record
    // (n2), the number of records (n1) and the distance between records (d1), so a plan or Y plane
    // has 3 records 10 apart and an X plane 2 records 5 apart.
    auto header = [](int n2, int n1, float d1) {
        CByteBuilder b;
        b.I32(1).I32(0).I32(n2).I32(n1).F32(d1).F32(1.0f).I32(0).I32(0).I32(0);
        return b;
    };
    struct Case {
        const char* name;
        int m, s;
        float t;
        std::string bytes;
    };
    // Values carry no coordinates, so a reader finds them by position alone. An empty cell must
    // still take its place, unlike in the text export, which leaves it out. In the plan case 11
    // and 1 are below the threshold of 101 and the cell holding 101 equals it, so 101 stands in
    // all three places.
    const Case cases[] = {
        // The records of a Y plane are the x columns, each from the top down.
        {"Y plane", 1, 1, kNone,
         header(2, 3, 10.0f).F32(11).F32(12).F32(111).F32(112).F32(211).F32(212).Bytes()},
        // A plan level runs from ymax down; an empty cell holds the threshold itself.
        {"plan", 0, 0, 101.0f,
         header(2, 3, 10.0f).F32(101).F32(101).F32(111).F32(101).F32(211).F32(201).Bytes()},
        // A bedrock map runs from ymin up.
        {"bedrock", -3, 0, kNone,
         header(2, 3, 10.0f).F32(0.5f).F32(1.5f).F32(10.5f).F32(11.5f).F32(20.5f).F32(21.5f).Bytes()},
        {"X plane", 2, 2, kNone, header(2, 2, 5.0f).F32(201).F32(202).F32(211).F32(212).Bytes()},
        // The equi-depth map at and past NZ lies below the grid: every cell is air.
        {"equi-depth at NZ", 3, 2, kNone,
         header(2, 3, 10.0f).F32(1e-6f).F32(1e-6f).F32(1e-6f).F32(1e-6f).F32(1e-6f).F32(1e-6f).Bytes()},
        {"equi-depth past NZ", 3, 1000000, kNone,
         header(2, 3, 10.0f).F32(1e-6f).F32(1e-6f).F32(1e-6f).F32(1e-6f).F32(1e-6f).F32(1e-6f).Bytes()},
        // Survey geometry: the header alone, with no records and no cell size.
        {"survey geometry", -2, 0, kNone, header(0, 0, 0.0f).Bytes()},
    };
    for (const Case& c : cases) {
        const std::string path = folder.File("s.snp");
        ASSERT_TRUE(ExportSliceSnapshot(model, CTraveltimeData(), c.m, c.s, c.t, path)) << c.name;
        EXPECT_EQ(ReadBytes(path), c.bytes) << c.name;
    }
    // The last case leaves only the header in the file: 9 x 4 = 36 bytes.
    EXPECT_EQ(ReadBytes(folder.File("s.snp")).size(), 36u);
}

TEST(ExportSliceSnapshot, MasksTheFarColumnsInPlanModesOnly)
{
    CWorkingFolder folder;
    CGridModel model;
    BuildModel(model);
    model.MaximumDistance = 12.0f;
    const CTraveltimeData data = OnePointAtColumn00();
    // The threshold of -5 is below every cell, so a -5 in the file can come only from the mask. It
    // fills both places of the third column, which is over 20 from the survey point, so the record
    // keeps its length.
    ASSERT_TRUE(ExportSliceSnapshot(model, data, 0, 0, -5.0f, folder.File("p.snp")));
    CByteBuilder plan;
    plan.I32(1).I32(0).I32(2).I32(3).F32(10.0f).F32(1.0f).I32(0).I32(0).I32(0);
    plan.F32(11).F32(1).F32(111).F32(101).F32(-5).F32(-5);
    EXPECT_EQ(ReadBytes(folder.File("p.snp")), plan.Bytes());
    // The vertical planes are not masked.
    ASSERT_TRUE(ExportSliceSnapshot(model, data, 1, 0, -5.0f, folder.File("y.snp")));
    CByteBuilder section;
    section.I32(1).I32(0).I32(2).I32(3).F32(10.0f).F32(1.0f).I32(0).I32(0).I32(0);
    section.F32(1).F32(2).F32(101).F32(102).F32(201).F32(202);
    EXPECT_EQ(ReadBytes(folder.File("y.snp")), section.Bytes());
}

} // namespace

namespace
{

using Steps = std::vector<std::pair<int, int>>;

// The callback holds a reference to the caller's list, so the list has to outlive the export. Each
// call adds the columns done so far and the total.
ExportProgress Recorder(Steps& steps)
{
    return [&steps](int done, int total) { steps.emplace_back(done, total); };
}

} // namespace

TEST(SliceExports, ProgressCountsTheSliceColumnsUpToTheirTotal)
{
    CWorkingFolder folder;
    const CTraveltimeData none;
    CGridModel model;
    BuildModel(model); // 3 x 2 x 2
    struct Case {
        int m, s;
        Steps steps;
    };
    // Plan: the 3 x columns; Y plane: 3 x columns; X plane: 2 y columns.
    const Case cases[] = {
        {0, 0, {{1, 3}, {2, 3}, {3, 3}}},
        {1, 1, {{1, 3}, {2, 3}, {3, 3}}},
        {2, 2, {{1, 2}, {2, 2}}},
    };
    for (const Case& c : cases) {
        Steps steps;
        ASSERT_TRUE(ExportSliceText(model, none, c.m, c.s, kNone, {}, folder.File("t.txt"), Recorder(steps)));
        EXPECT_EQ(steps, c.steps) << c.m;
    }

    // On a grid of 4 x 2 points: one step per grid column.
    Steps grid;
    // The x columns number 30 / 7.5 = 4 and the y rows 10 / 5 = 2. Progress moves once per column,
    // so it ends at 4 and not at the 8 points.
    ASSERT_TRUE(ExportSliceTextOnGrid(model, none, 0, 0, kNone, 100.0f, 130.0f, 200.0f, 210.0f, 7.5f, 5.0f,
                                      folder.File("g.txt"), Recorder(grid)));
    EXPECT_EQ(grid, (Steps{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));

    // A refused slice reports nothing.
    Steps refused;
    // Level 9 is past NZ = 2. The slice is checked before any step is reported, so a caller sees
    // no progress for an export that never starts.
    EXPECT_FALSE(ExportSliceText(model, none, 0, 9, kNone, {}, folder.File("r.txt"), Recorder(refused)));
    EXPECT_TRUE(refused.empty());

    CGridModel ucd;
    BuildUcdModel(ucd); // 2 x 1 cells in plan
    Steps nodes;
    ASSERT_EQ(ExportSliceUcd(ucd, 0, 0, kNone, 1, folder.File("s.inp"), Recorder(nodes)), 1);
    EXPECT_EQ(ReadBytes(folder.File("s.inp")), kUcd2x1); // the file is that written without progress
    // The total is the 2 columns of cells, although the file has 3 columns of nodes.
    EXPECT_EQ(nodes, (Steps{{1, 2}, {2, 2}}));
}
