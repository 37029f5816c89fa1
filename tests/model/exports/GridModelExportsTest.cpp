/*
 * Exercises the text and UCD exports of CGridModel on a grid small enough to work out by hand. A
 * test builds the model, exports it into its own working folder, then compares the file byte for
 * byte with expected text, parts of which several tests share. The grid mixes exported cells with
 * a masked one and one at -1e8, so skipping, renumbering and coordinates are checked together.
 * Plane-rectangular output comes from a map projection, so it is parsed back and compared within
 * tolerances. A last test lets VTK read the files and is skipped where Python cannot load VTK.
 */
#include "model/GridModel.h"
#include "model/ModelTestSupport.h"
#include "support/FileBytes.h"

#include "geo/coordinates/PlaneRectangular.h"
#include "geo/georef/GeoReference.h"
#include "platform/Format.h"
#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// 2 x 1 x 2 cells of 10 x 5 x 2.5 m from (100, 200), top at 50, the grid corner on the projected
// point (1000, 2000), no turn. Cells: (0,0,0) 1.5; (0,0,1) masked; (1,0,0) exactly -1e8;
// (1,0,1) -0.75.
void BuildTinyModel(CGridModel& model)
{
    // The cell storage and the recorded sizes modelNX, modelNY and modelNZ are set separately and
    // have to agree: the exports return 0 when the record asks for more cells than Allocate made.
    model.Allocate(2, 1, 2);
    model.modelNX = 2;
    model.modelNY = 1;
    model.modelNZ = 2;
    // xmin and ymin place the text export, while the UCD nodes start from the projected corner set
    // below. The two origins differ on purpose here, so an export using the wrong one shows up at
    // once: 105 against 1005 for the first centre.
    model.xmin = 100.0f;
    model.ymin = 200.0f;
    model.zmax = 50.0f;
    model.DX = 10.0f;
    model.DY = 5.0f;
    model.DZ = 2.5f;
    model.Value(0, 0, 0) = 1.5f;
    // The masked cell gets an ordinary value, so that only the mask can keep it out. If the mask
    // were ignored, a 9 would appear in the output.
    model.Value(0, 0, 1) = 9.0f;
    model.SetCellMasked(0, 0, 1, 1);
    model.Value(1, 0, 0) = -1.0e8f;
    model.Value(1, 0, 1) = -0.75f;
    model.geoReference = std::make_unique<CGeoReference>();
    // The corner pointers are dereferenced in the next lines, so the corner points have to exist
    // before the projected position is stored.
    model.geoReference->EnsureCornerPoints();
    model.geoReference->corners[CGeoReference::BottomLeft]->projectedX = 1000.0;
    model.geoReference->corners[CGeoReference::BottomLeft]->projectedY = 2000.0;
}

// Reliable depths of the two columns: 1..3 over top index 0 and 2..5 over top index 1, so that
// cell (0,0,0) at depth 0 is outside and cell (1,0,1) at depth (1 + 1) x 2.5 = 5 on the edge.
void AddReliableDepths(CGridModel& model)
{
    // Both flags are set because having the maps and using them are separate states: clearing
    // reliabilityInUse alone takes the export back to one component.
    model.hasReliability = 1;
    model.reliabilityInUse = 1;
    model.minReliableDepth.Allocate(2, 1);
    model.maxReliableDepth.Allocate(2, 1);
    model.topIndexMap.Allocate(2, 1);
    // The limits count as inside. Depth 0 lies below the minimum of 1 and gives reliability 0,
    // while depth 5 equals the maximum of 5 and gives 1.
    model.minReliableDepth(0, 0) = 1.0;
    model.maxReliableDepth(0, 0) = 3.0;
    model.topIndexMap(0, 0) = 0;
    model.minReliableDepth(1, 0) = 2.0;
    model.maxReliableDepth(1, 0) = 5.0;
    model.topIndexMap(1, 0) = 1;
}

// The 18 nodes of the tiny model, (i x 2 + j) x 3 + k, at (1000 + 10 i, 2000 + 5 j, 50 - 2.5 k).
const char* const kTinyNodes = "0 1000.000000 2000.000000 50.00\r\n"
                               "1 1000.000000 2000.000000 47.50\r\n"
                               "2 1000.000000 2000.000000 45.00\r\n"
                               "3 1000.000000 2005.000000 50.00\r\n"
                               "4 1000.000000 2005.000000 47.50\r\n"
                               "5 1000.000000 2005.000000 45.00\r\n"
                               "6 1010.000000 2000.000000 50.00\r\n"
                               "7 1010.000000 2000.000000 47.50\r\n"
                               "8 1010.000000 2000.000000 45.00\r\n"
                               "9 1010.000000 2005.000000 50.00\r\n"
                               "10 1010.000000 2005.000000 47.50\r\n"
                               "11 1010.000000 2005.000000 45.00\r\n"
                               "12 1020.000000 2000.000000 50.00\r\n"
                               "13 1020.000000 2000.000000 47.50\r\n"
                               "14 1020.000000 2000.000000 45.00\r\n"
                               "15 1020.000000 2005.000000 50.00\r\n"
                               "16 1020.000000 2005.000000 47.50\r\n"
                               "17 1020.000000 2005.000000 45.00\r\n";

// Cell (0,0,0) and cell (1,0,1), each lower face (k + 1) first.
const char* const kTinyCells = "0 1 hex 1 7 10 4 0 6 9 3\r\n"
                               "1 1 hex 8 14 17 11 7 13 16 10\r\n";

// Centres are half a cell in from the grid's own origin, with z counted down from the top: cell
// (0,0,0) is at 100 + 5, 200 + 2.5 and 50 - 1.25, and cell (1,0,1) at 100 + 15, 200 + 2.5 and 50 -
// 3.75. Left-out cells give no line at all, not even a placeholder.
TEST(ExportText, WritesCentresAndValuesOfTheExportedCells)
{
    CWorkingFolder folder;
    CGridModel model;
    BuildTinyModel(model);
    ASSERT_EQ(model.ExportText(folder.File("model.txt")), 1);
    const std::string text = ReadBytes(folder.File("model.txt"));
    EXPECT_EQ(text, "105.000000 202.500000 48.750000 1.500000\r\n"
                    "115.000000 202.500000 46.250000 -0.750000\r\n");

    // The view reads the lines back with "%lf%lf%lf%f", the value fourth.
    CLineReader reader;
    reader.SetText(text);
    std::string line;
    std::vector<float> values;
    while (reader.ReadLine(line)) {
        double x, y, z;
        float value;
        // An assertion that ends the test is needed here: after a short scan, value would be
        // uninitialised when pushed.
        ASSERT_EQ(Sscanf(line, "%lf%lf%lf%f", &x, &y, &z, &value), 4) << line;
        values.push_back(value);
    }
    // Exact comparison works because 1.5 and -0.75 have exact binary forms and survive six printed
    // decimals unchanged.
    EXPECT_EQ(values, (std::vector<float>{1.5f, -0.75f}));
}

// All (2 + 1) x (1 + 1) x (2 + 1) = 18 nodes are written, even 2, 5, 12 and 15, which no exported
// cell touches; this lets a node's number follow from i, j and k alone. Cells are renumbered
// without gaps instead, so cell (1,0,1) becomes number 1, and the value lines at the end use the
// same numbers.
TEST(ExportUcd, WritesNodesHexahedraAndOneComponent)
{
    CWorkingFolder folder;
    CGridModel model;
    BuildTinyModel(model);
    // The second argument picks the coordinates: 1 writes the projected ones, 2 the
    // plane-rectangular ones.
    ASSERT_EQ(model.ExportUcd(folder.File("model.inp"), 1), 1);
    EXPECT_EQ(ReadBytes(folder.File("model.inp")), std::string("# Strovik3D to UCD\r\n"
                                                               "18 2 0 1 0\r\n") +
                                                       kTinyNodes + kTinyCells +
                                                       "1 1\r\n"
                                                       "prop, unit\r\n"
                                                       "0 1.50000\r\n"
                                                       "1 -0.75000\r\n");
}

// The second component changes three places that have to agree: the fourth number of the count
// line, the component line "2 1 1" with its extra label, and a second number on each value line.
// Nodes and cells stay as they were.
TEST(ExportUcd, WritesTheReliabilityAsSecondComponentWhenInUse)
{
    CWorkingFolder folder;
    CGridModel model;
    BuildTinyModel(model);
    AddReliableDepths(model);
    ASSERT_EQ(model.ExportUcd(folder.File("model.inp"), 1), 1);
    EXPECT_EQ(ReadBytes(folder.File("model.inp")), std::string("# Strovik3D to UCD\r\n"
                                                               "18 2 0 2 0\r\n") +
                                                       kTinyNodes + kTinyCells +
                                                       "2 1 1\r\n"
                                                       "prop, unit\r\n"
                                                       "reliability, unit\r\n"
                                                       "0 1.50000 0.00000\r\n"
                                                       "1 -0.75000 1.00000\r\n");

    // Maps present but not in use: one component.
    model.reliabilityInUse = 0;
    // The export goes over the file of the first run, so finding the one-component header also
    // shows that the earlier content was replaced.
    ASSERT_EQ(model.ExportUcd(folder.File("model.inp"), 1), 1);
    EXPECT_NE(ReadBytes(folder.File("model.inp")).find("18 2 0 1 0\r\n"), std::string::npos);
}

// With one layer the stride in k drops from 3 to 2, so node numbers become (i x 2 + j) x 2 + k.
// The lower face is then 1 5 7 3 and the upper face 0 4 6 2, both going round in the same
// direction, which a reader needs to get an untwisted hexahedron.
TEST(ExportUcd, OneCellGivesEightNodesAndTheCornerOrderOfTheFormat)
{
    CWorkingFolder folder;
    CGridModel model;
    BuildTinyModel(model);
    // The new allocation replaces the four cells, so the size record and the value have to be set
    // again after it. Origin, cell size and georeference carry over from the tiny model.
    model.Allocate(1, 1, 1);
    model.modelNX = model.modelNY = model.modelNZ = 1;
    model.Value(0, 0, 0) = 2.0f;
    ASSERT_EQ(model.ExportUcd(folder.File("one.inp"), 1), 1);
    EXPECT_EQ(ReadBytes(folder.File("one.inp")), "# Strovik3D to UCD\r\n"
                                                 "8 1 0 1 0\r\n"
                                                 "0 1000.000000 2000.000000 50.00\r\n"
                                                 "1 1000.000000 2000.000000 47.50\r\n"
                                                 "2 1000.000000 2005.000000 50.00\r\n"
                                                 "3 1000.000000 2005.000000 47.50\r\n"
                                                 "4 1010.000000 2000.000000 50.00\r\n"
                                                 "5 1010.000000 2000.000000 47.50\r\n"
                                                 "6 1010.000000 2005.000000 50.00\r\n"
                                                 "7 1010.000000 2005.000000 47.50\r\n"
                                                 "0 1 hex 1 5 7 3 0 4 6 2\r\n"
                                                 "1 1\r\n"
                                                 "prop, unit\r\n"
                                                 "0 2.00000\r\n");
}

// An empty result is still a success. Two cells are already left out by the tiny model, and the
// remaining two are removed here in the two possible ways, by the -1e8 value and by the mask. The
// text file then exists with no bytes, and the UCD file keeps its nodes, a cell count of 0 and the
// component header.
TEST(Exports, AModelWithEveryCellLeftOutGivesNoCells)
{
    CWorkingFolder folder;
    CGridModel model;
    BuildTinyModel(model);
    model.Value(0, 0, 0) = -1.0e8f;
    model.SetCellMasked(1, 0, 1, 1);
    ASSERT_EQ(model.ExportText(folder.File("model.txt")), 1);
    EXPECT_EQ(ReadBytes(folder.File("model.txt")), "");
    ASSERT_EQ(model.ExportUcd(folder.File("model.inp"), 1), 1);
    EXPECT_EQ(ReadBytes(folder.File("model.inp")),
              std::string("# Strovik3D to UCD\r\n18 0 0 1 0\r\n") + kTinyNodes + "1 1\r\nprop, unit\r\n");
}

TEST(Exports, ReportFailureAndKeepTheOldFile)
{
    CWorkingFolder folder;
    CGridModel model;
    BuildTinyModel(model);
    EXPECT_EQ(model.ExportText(folder.File("no-such-folder/model.txt")), 0);
    EXPECT_EQ(model.ExportUcd(folder.File("no-such-folder/model.inp"), 1), 0);

    // Without a georeference no node has a position: nothing is written.
    WriteBytes(folder.File("old.inp"), "old");
    // The rest of the model stays valid, so the refusal can only come from the absent
    // georeference. The unchanged "old" shows that the existing file is not emptied before the
    // refusal.
    model.geoReference.reset();
    EXPECT_EQ(model.ExportUcd(folder.File("old.inp"), 1), 0);
    EXPECT_EQ(ReadBytes(folder.File("old.inp")), "old");

    // A model size record beyond the cells held is refused, not read past.
    BuildTinyModel(model);
    // Three layers on record would mean 2 x 1 x 3 = 6 cells where 4 are held. Rebuilding the model
    // first restores the georeference, so that this mismatch is the sole reason to refuse.
    model.modelNZ = 3;
    EXPECT_EQ(model.ExportText(folder.File("old.inp")), 0);
    EXPECT_EQ(model.ExportUcd(folder.File("old.inp"), 1), 0);
    EXPECT_EQ(ReadBytes(folder.File("old.inp")), "old");
}

// The node lines of a UCD text: number -> (X, Y, Z).
std::map<int, std::array<double, 3>> NodeLines(const std::string& text, int count)
{
    // A line that does not scan as four numbers is left out of the map, so callers check the size
    // before they use at(), which would throw on an absent node.
    std::map<int, std::array<double, 3>> nodes;
    CLineReader reader;
    reader.SetText(text);
    std::string line;
    // The comment line and the count line come before the nodes and are dropped unread.
    reader.ReadLine(line);
    reader.ReadLine(line);
    // The count is tested before the read, so the loop stops without taking the first cell line.
    for (int n = 0; n < count && reader.ReadLine(line); ++n) {
        int number;
        std::array<double, 3> p;
        if (Sscanf(line, "%d %lf %lf %lf", &number, &p[0], &p[1], &p[2]) == 4)
            nodes[number] = p;
    }
    return nodes;
}

TEST(ExportUcd, PlaneRectangularModeWritesEastAndNorthOfTheCornersZone)
{
    CWorkingFolder folder;
    CGridModel model;
    BuildTinyModel(model);
    // The bottom-left corner at 35.4 N, 138.9 E: zone VIII, north -66491.945340 and east
    // 36333.145235 m by PROJ (the reference conversions of the geo tests).
    CGeoCornerPoint& corner = *model.geoReference->corners[CGeoReference::BottomLeft];
    // Mode 2 starts from the corner's latitude and longitude, so these have to describe the
    // intended place; the projected 1000 and 2000 of the tiny model do not.
    corner.latitude = 35.4;
    corner.longitude = 138.9;
    ASSERT_EQ(model.ExportUcd(folder.File("jp.inp"), 2), 1);
    FlushPlaneRectangularTrace();
    const auto nodes = NodeLines(ReadBytes(folder.File("jp.inp")), 18);
    ASSERT_EQ(nodes.size(), 18u);
    EXPECT_NEAR(nodes.at(0)[0], 36333.145235, 0.002);
    EXPECT_NEAR(nodes.at(0)[1], -66491.945340, 0.002);
    EXPECT_EQ(nodes.at(2)[2], 45.0);
    // 10 m east and 5 m north on the UTM grid stay about as far apart in the plane.
    EXPECT_NEAR(std::hypot(nodes.at(6)[0] - nodes.at(0)[0], nodes.at(6)[1] - nodes.at(0)[1]), 10.0, 0.01);
    EXPECT_NEAR(std::hypot(nodes.at(3)[0] - nodes.at(0)[0], nodes.at(3)[1] - nodes.at(0)[1]), 5.0, 0.01);
    // 54 is the UTM zone of the corner's longitude: (138.9 + 180) / 6 is 53.15, rounded down to
    // 53, plus 1.
    EXPECT_EQ(model.geoReference->zone, 54);
}

TEST(ExportUcd, PlaneRectangularModeKeepsOneZoneAcrossTheBorderBetweenZones)
{
    CWorkingFolder folder;
    CGridModel model;
    BuildTinyModel(model);
    // Zones VIII (138.5 E) and IX (139 50' E) meet near 139.1667 E; 2 cells of 1 km from 139.16 E
    // reach past it. Every node must stay in zone VIII's plane: 1 km apart, not 120 km.
    model.DX = 1000.0f;
    CGeoCornerPoint& corner = *model.geoReference->corners[CGeoReference::BottomLeft];
    corner.latitude = 36.0;
    corner.longitude = 139.16;
    ASSERT_EQ(model.ExportUcd(folder.File("border.inp"), 2), 1);
    FlushPlaneRectangularTrace();
    const auto nodes = NodeLines(ReadBytes(folder.File("border.inp")), 18);
    ASSERT_EQ(nodes.size(), 18u);
    EXPECT_GT(nodes.at(0)[0], 0.0); // east of zone VIII's origin
    // East alone is compared here: the turn between the two grids is about 1.5 degrees, which
    // shortens 1000 m by roughly 0.3 m, well inside the tolerance of 2 m.
    EXPECT_NEAR(nodes.at(6)[0] - nodes.at(0)[0], 1000.0, 2.0);
    EXPECT_NEAR(nodes.at(12)[0] - nodes.at(6)[0], 1000.0, 2.0);

    // Outside every zone the plane-rectangular form is refused.
    corner.latitude = 52.0;
    corner.longitude = 5.0;
    EXPECT_EQ(model.ExportUcd(folder.File("europe.inp"), 2), 0);
}

// A Python with VTK's AVS UCD reader (Debian python3-vtk9), or empty.
std::string PythonWithVtk()
{
    // The fixed path is tried before whatever python3 the search path gives. The probe imports
    // both modules the reading script needs, so an interpreter with half of them is passed over
    // and the caller skips its test instead of failing.
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        const std::string probe =
            std::string(python) +
            " -c 'import vtkmodules.vtkIOGeometry, vtkmodules.vtkFiltersVerdict' 2>/dev/null";
        if (std::system(probe.c_str()) == 0)
            return python;
    }
    return {};
}

// What VTK's reader makes of a UCD file: "points", "cells", "bounds", "array <name>" and
// "volumes", each followed by its numbers. The reader takes one character after the component
// counts as their line end, so with CR LF the first label starts with the LF: names are compared
// without surrounding white space.
std::map<std::string, std::string> ReadWithVtk(const std::string& python, const CWorkingFolder& folder,
                                               const std::string& file)
{
    WriteBytes(folder.File("read_ucd.py"),
               "import sys\n"
               "from vtkmodules.vtkIOGeometry import vtkAVSucdReader\n"
               "from vtkmodules.vtkFiltersVerdict import vtkCellSizeFilter\n"
               "r = vtkAVSucdReader()\n"
               "r.SetFileName(sys.argv[1])\n"
               "r.Update()\n"
               "g = r.GetOutput()\n"
               "print('points', g.GetNumberOfPoints())\n"
               "print('cells', g.GetNumberOfCells())\n"
               "print('bounds', ' '.join('%.6f' % b for b in g.GetBounds()))\n"
               "cd = g.GetCellData()\n"
               "for a in range(cd.GetNumberOfArrays()):\n"
               "    arr = cd.GetArray(a)\n"
               "    print('array ' + arr.GetName().strip().replace(' ', '_'), ' '.join('%.5f' % "
               "arr.GetComponent(c, 0) for c in range(arr.GetNumberOfTuples())))\n"
               "f = vtkCellSizeFilter()\n"
               "f.SetInputData(g)\n"
               "f.Update()\n"
               "v = f.GetOutput().GetCellData().GetArray('Volume')\n"
               "print('volumes', ' '.join('%.6f' % v.GetValue(c) for c in range(v.GetNumberOfTuples())))\n");
    // Error output goes into the same file as the results, so that a Python traceback can be
    // quoted in the failure message.
    const std::string command = python + " " + folder.File("read_ucd.py") + " " + folder.File(file) + " > " +
                                folder.File("vtk.txt") + " 2>&1";
    std::map<std::string, std::string> out;
    if (std::system(command.c_str()) != 0) {
        // The failure is recorded without ending the test, and the empty map goes back to the
        // caller. That is why the caller looks up each key with count() before at().
        ADD_FAILURE() << "the VTK script failed: " << ReadBytes(folder.File("vtk.txt"));
        return out;
    }
    std::istringstream lines(ReadBytes(folder.File("vtk.txt")));
    std::string line;
    while (std::getline(lines, line)) {
        // An array line has two words in its key, so the search for the cut starts after the six
        // characters of "array ": "array prop 1.50000 -0.75000" gives the key "array prop" and the
        // rest as its value. Other lines are cut at their first space.
        const size_t cut = line.rfind("array ", 0) == 0 ? line.find(' ', 6) : line.find(' ');
        if (cut != std::string::npos)
            out[line.substr(0, cut)] = line.substr(cut + 1);
    }
    return out;
}

TEST(ExportUcd, OpensInVtksReaderWithItsCellsValuesAndPositiveVolumes)
{
    const std::string python = PythonWithVtk();
    if (python.empty())
        GTEST_SKIP() << "python3 with VTK (Debian python3-vtk9) is not installed";
    CWorkingFolder folder;
    CGridModel model;
    BuildTinyModel(model);
    AddReliableDepths(model);
    ASSERT_EQ(model.ExportUcd(folder.File("two.inp"), 1), 1);
    // The second file covers the one-component form and a cell that comes back once its mask is
    // cleared. It takes its place in the middle, between (0,0,0) and (1,0,1), as the expected
    // values 1.5, 4.25 and -0.75 show.
    model.reliabilityInUse = 0;
    model.Value(0, 0, 1) = 4.25f;
    model.SetCellMasked(0, 0, 1, 0);
    ASSERT_EQ(model.ExportUcd(folder.File("one.inp"), 1), 1);

    const auto two = ReadWithVtk(python, folder, "two.inp");
    EXPECT_EQ(two.count("points") ? two.at("points") : "", "18");
    EXPECT_EQ(two.count("cells") ? two.at("cells") : "", "2");
    EXPECT_EQ(two.count("bounds") ? two.at("bounds") : "",
              "1000.000000 1020.000000 2000.000000 2005.000000 45.000000 50.000000");
    EXPECT_EQ(two.count("array prop") ? two.at("array prop") : "", "1.50000 -0.75000");
    EXPECT_EQ(two.count("array reliability") ? two.at("array reliability") : "", "0.00000 1.00000");
    // Each cell is 10 x 5 x 2.5 = 125. The sign depends on the corner order, so a positive volume
    // confirms that the lower face belongs first.
    EXPECT_EQ(two.count("volumes") ? two.at("volumes") : "", "125.000000 125.000000");

    const auto one = ReadWithVtk(python, folder, "one.inp");
    EXPECT_EQ(one.count("cells") ? one.at("cells") : "", "3");
    EXPECT_EQ(one.count("array prop") ? one.at("array prop") : "", "1.50000 4.25000 -0.75000");
    EXPECT_EQ(one.count("volumes") ? one.at("volumes") : "", "125.000000 125.000000 125.000000");
}

} // namespace
