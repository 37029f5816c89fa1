/*
 * Checks the section-file reader and the two section writers by passing real files through a
 * temporary folder. A test fills a COrvandelData3D by hand or from text, writes or reads a file,
 * and compares fields, shown messages or exact bytes, often after reading the output into a second
 * data set. AllocateAll has to run before a read, because an unallocated data set refuses the
 * file. Two pieces of state outlive a single read: the global section name, which a read replaces,
 * and the message log, which collects until it is cleared.
 */
#include "model/section/OrvandelData3D.h"
#include "support/FileBytes.h"
#include "support/ScriptedUserInteraction.h"

#include "foundation/helpers/Globals.h"
#include "geo/georef/GeoReference.h"
#include "platform/AtomicFile.h"
#include "platform/Encoding.h"
#include "platform/UserInteraction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// Gives a test its own folder, a cleared global section name and a message log. The helpers take
// bare file names and resolve them inside that folder.
class SectionFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Process id and test name together keep test processes that run at the same time out of
        // each other's files.
        m_folder = std::filesystem::temp_directory_path() /
                   ("section-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids get reused, so a folder of the same name may remain from a run that ended
        // before TearDown.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        // The name is a global that reads overwrite. Without the reset, a check on it could pass
        // or fail because of an earlier test in the same process.
        g_sectionName.clear();
    }
    void TearDown() override
    {
        // The error_code overload reports a failed removal without throwing, so a cleanup problem
        // does not fail a test whose checks passed.
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
        g_sectionName.clear();
    }
    std::string Path(const std::string& name) const { return (m_folder / name).string(); }
    // Returns the full path so that the call can stand directly inside ReadSectionFile. Writing
    // the same name again replaces the earlier content, which the table-driven tests use.
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::string path = Path(name);
        // EXPECT rather than ASSERT, because the fatal GoogleTest macros return without a value
        // and so do not compile in a function that returns a string.
        EXPECT_TRUE(WriteFileAtomically(path, bytes));
        return path;
    }
    std::string ReadBack(const std::string& path) const
    {
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(path, bytes));
        return bytes;
    }

    std::filesystem::path m_folder;
    // Not handed to any data set, yet the reader's messages arrive here. Messages add up over
    // several reads in one test, hence the Clear calls before a fresh count.
    CScriptedUserInteraction m_ui;
};

// The parameters follow the order of a five-number node line: x, elevation, layer, value, weight.
// Data type 0 leaves the value out and writes four numbers.
COrvandelData::Node MakeNode(float x, float elevation, int layer, float value, float weight)
{
    COrvandelData::Node node;
    node.x = x;
    node.elevation = elevation;
    node.layer = layer;
    node.value = value;
    node.weight = weight;
    return node;
}

// A small 2D section holding something in every part of the file.
void FillSample(COrvandelData3D& data)
{
    data.AllocateAll(2000, 2000, 100);
    data.scale = 1.0f;
    data.lines.resize(1);
    data.lines[0].nodes = {MakeNode(0, 10, 1, 0.5f, 1), MakeNode(1, 9, 2, 0.6f, 1)};
    data.gridColumnCount = data.nodesPerColumn = 2;
    // Assign leaves the cells at zero, which the tests rely on: column 0 keeps x = 0 and only
    // column 1 is set below.
    data.gridNodeX.Assign(2, 2);
    data.gridNodeElevation.Assign(2, 2);
    data.gridNodeX(1, 0) = data.gridNodeX(1, 1) = 1.0f;
    data.gridNodeElevation(0, 0) = 10.0f;
    data.gridNodeElevation(0, 1) = 5.0f;
    data.gridNodeElevation(1, 0) = 9.0f;
    data.gridNodeElevation(1, 1) = 4.0f;
    COrvandelData::BoundaryPolyline polyline;
    polyline.values = {1, 2, 3};
    polyline.points = {{0.5f, 0.25f}};
    data.polylines = {polyline};
    data.valueColumnCount = data.layerCount = 2;
    // Layers are separated by boundaries, so a column has one boundary fewer than it has layers: 2
    // layers, 1 boundary.
    data.boundaries.Assign(2, 1);
    data.boundaries(0, 0) = 7.5f;
    data.boundaries(1, 0) = 6.5f;
    data.values.Assign(2, 2);
    data.values(0, 0) = 0.3f;
    data.values(0, 1) = 0.4f;
    data.values(1, 0) = 0.5f;
    data.values(1, 1) = 0.6f;
    COrvandelData::ExtraRecord record;
    record.first = 1;
    record.second = 2;
    // The fourth number is written only when extraPointForm is 1. It is 0 here, so a file with
    // three numbers per point loses nothing.
    record.points = {{1, 2, 3, 0}};
    data.extraRecords = {record};
    data.points = {{1, 2, 3, 4}};
}

// A file without the leading format code. The first line gives data type 3, 2 lines and a scale
// number. A line header holds position, node count and second coordinate, and a node x, elevation,
// layer and value. A grid column is x followed by its elevations; a value column is x, one
// boundary and two values. The closing zeros are the spare count, the extra records with their
// form, and the points. Tests append a boring count and a name to it.
const char* const kOldForm = "3 2 0.05\n"
                             "0.0 2 0.0\n"
                             "0.0 10.0 1 0.5\n"
                             "1.0 9.0 2 0.6\n"
                             "5.0 1 0.0\n"
                             "5.0 8.0 1 0.7\n"
                             "2 2\n"
                             "0.0 10.0 9.0\n"
                             "5.0 8.0 7.0\n"
                             "0\n"
                             "2 2\n"
                             "0.0 9.5 0.3 0.4\n"
                             "5.0 7.5 0.5 0.6\n"
                             "0\n"
                             "0 0\n"
                             "0\n";

// A version-12 site set of two sites with a kind-3 georeference of 4 x 3 cells.
std::string SiteSetV12(const std::string& georeference)
{
    // Code 2003 marks a site set. A site has a second header line whose fifth and sixth numbers
    // are its cell, followed by line name and site name, so the second site lies in cell (3, 2).
    // Value columns carry an extra number between x and the boundary: "0.0 0.0 4.5 0.2 0.3" is x
    // 0, extra 0, boundary 4.5, values 0.2 and 0.3. The georeference argument must end with a line
    // break, because the section name follows it directly.
    return "2003 12 3.0\n"
           "0 2 1.0\n"
           "10.0 1 20.0\n"
           "10.0 20.0 1.5 -1.0 0 0 L1 S1\n"
           "0.0 5.0 1 1.0\n"
           "30.0 1 40.0\n"
           "30.0 40.0 2.5 -1.0 3 2 L2 S2\n"
           "0.0 6.0 1 1.0\n"
           "2 2\n"
           "0.0 0.0 5.0 4.0\n"
           "1.0 1.0 6.0 5.0\n"
           "0\n"
           "2 2\n"
           "0.0 0.0 4.5 0.2 0.3\n"
           "1.0 0.0 5.5 0.4 0.5\n"
           "0\n"
           "0 0\n"
           "0\n"
           "0\n"   // borings
           "0\n" + // extra polylines
           georeference +
           "SiteName\n";
}

// The leading 1 announces the block, and a 0 in its place means none follows. Then come four
// corners as latitude and longitude, the cell counts NX and NY, the origin and the cell size. The
// kind itself is not in the text; after the read it is 3.
const char* const kKind3Block = "1\n"
                                "35.0 139.0\n"
                                "35.0 139.01\n"
                                "35.01 139.0\n"
                                "35.01 139.01\n"
                                "4 3\n"
                                "100.0 200.0\n"
                                "2.5 5.0\n";

} // namespace

TEST_F(SectionFileTest, OldFormReadsTypeLinesScaleAndVersionFromItsFirstLine)
{
    COrvandelData3D data;
    data.AllocateAll(2000, 2000, 100);
    ASSERT_EQ(data.ReadSectionFile(Write("old.pvs", kOldForm)), 0);
    EXPECT_EQ(data.dataType, 3);
    EXPECT_EQ(data.LineCount(), 2);
    // The file says 0.05 but the data set ends up with 0.1, so the scale is not taken over as it
    // stands.
    EXPECT_EQ(data.scale, 0.1f);
    EXPECT_EQ(data.version, 7);
    EXPECT_EQ(data.dimension, 2);
    const COrvandelData::Node& node = data.lines[0].nodes[1];
    EXPECT_EQ(node.x, 1.0f);
    EXPECT_EQ(node.elevation, 9.0f);
    EXPECT_EQ(node.layer, 2);
    EXPECT_EQ(node.value, 0.6f);
    // The old node line stops after the value, and the weight is then set to 1.
    EXPECT_EQ(node.weight, 1.0f);
    EXPECT_EQ(data.gridColumnCount, 2);
    EXPECT_EQ(data.gridNodeX(1, 1), 5.0f) << "every node x is the column x";
    EXPECT_EQ(data.gridNodeElevation(1, 1), 7.0f);
    EXPECT_EQ(data.boundaries(1, 0), 7.5f);
    EXPECT_EQ(data.values(1, 1), 0.6f);
    // Sorted, with duplicates removed: 0 and 5 occur as line positions, node x and column x, yet
    // appear once. The 1 comes from the second node of the first line.
    EXPECT_EQ(data.distinctX, (std::vector<float>{0.0f, 1.0f, 5.0f}));
    EXPECT_TRUE(m_ui.Messages().empty());
}

TEST_F(SectionFileTest, OldFormWithNineOrMoreLinesIsStillVersion7)
{
    // Ten lines: a version taken from the line count would read an extra value per column.
    std::string text = "0 10 1.0\n";
    // With data type 0 an old node line has just three numbers, x, elevation and layer. Line i
    // sits at position i and holds one node.
    for (int i = 0; i < 10; ++i)
        text += std::to_string(i) + ".0 1 0.0\n" + std::to_string(i) + ".0 5.0 1\n";
    // The value column "0.0 4.0 0.25 0.75" has to read as x 0, boundary 4 and values 0.25 and
    // 0.75. With an extra value per column, 4.0 would become that extra and 0.25 the boundary.
    text += "1 1\n0.0 5.0\n0\n1 2\n0.0 4.0 0.25 0.75\n0\n0 0\n0\n";
    COrvandelData3D data;
    data.AllocateAll(2000, 2000, 100);
    ASSERT_EQ(data.ReadSectionFile(Write("old10.pvs", text)), 0);
    EXPECT_EQ(data.version, 7);
    EXPECT_EQ(data.LineCount(), 10);
    EXPECT_EQ(data.boundaries(0, 0), 4.0f);
    EXPECT_EQ(data.values(0, 0), 0.25f);
    EXPECT_EQ(data.values(0, 1), 0.75f);
}

TEST_F(SectionFileTest, EveryEncodingOfTheSuiteReadsTheSame)
{
    // The appended 0 is the boring count, which stands between the points and the name. The two
    // characters outside ASCII make the encodings differ in more than byte width, so a wrongly
    // detected one shows up in the name.
    const std::string text = std::string(kOldForm) + "0\n" + "断面A\n" + "//* UNIT *//\nft\n";
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"8-bit as the program writes it", Utf8ToCp932(text)},
        {"UTF-16LE without a mark", Utf8ToUtf16LeBytes(text)},
        {"UTF-16LE with its mark", "\xFF\xFE" + Utf8ToUtf16LeBytes(text)},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + text},
        {"8-bit with CR LF", Utf8ToCp932(Crlf(text))},
        {"UTF-16LE with CR LF", Utf8ToUtf16LeBytes(Crlf(text))},
    };
    for (const Case& c : cases) {
        COrvandelData3D data;
        data.AllocateAll(2000, 2000, 100);
        ASSERT_EQ(data.ReadSectionFile(Write("enc.pvs", c.bytes)), 0) << c.what;
        EXPECT_EQ(data.LineCount(), 2) << c.what;
        EXPECT_EQ(data.values(1, 1), 0.6f) << c.what;
        // The global holds UTF-8 whatever the file used, so one literal serves all the cases.
        EXPECT_EQ(g_sectionName, "断面A") << c.what;
        EXPECT_EQ(data.unit, "ft") << c.what << ": the unit without its line end";
    }
}

// The expected text fixes the layout of the short form. A column takes separate lines for x,
// boundaries and values, with no extra number after x and no statistics, and neither borings, name
// nor unit follow the points.
TEST_F(SectionFileTest, SimpleWriterWritesTheVersion7FormByteForByte)
{
    COrvandelData3D data;
    FillSample(data);
    const std::string path = Path("refraction_model_line_1.vs");
    ASSERT_TRUE(data.WriteSimpleSectionFile(path, 0));
    // Data type 0 drops the node values, so the 0.5 and 0.6 of the sample are missing and the
    // fourth number is the weight. The extra record's point is written with three of its four
    // numbers, as its form is 0.
    const std::string expected = "2000 7 3.000000\n"
                                 "0 1 1.000000\n"
                                 "0.000000 2 0.000000\n"
                                 "0.000000 10.000000 1 1.000000\n"
                                 "1.000000 9.000000 2 1.000000\n"
                                 "2 2 \n"
                                 " 0.000000  0.000000  \n"
                                 " 10.000000  5.000000  \n"
                                 " 1.000000  1.000000  \n"
                                 " 9.000000  4.000000  \n"
                                 " 1 \n"
                                 " 1 1.000000 2.000000 3.000000 \n"
                                 " 0.500000 0.250000 \n"
                                 " 2 2 \n"
                                 " 0.000000 \n"
                                 " 7.500000  \n"
                                 " 0.300000  0.400000  \n"
                                 " 1.000000 \n"
                                 " 6.500000  \n"
                                 " 0.300000  0.400000  \n" // data type 0: the last column repeats
                                 " 0 \n"
                                 " 1 0 \n"
                                 " 1.000000 1 2.000000 \n"
                                 " 1.000000 2.000000 3.000000 \n"
                                 "1 \n"
                                 " 1.000000 2.000000 3.000000 4.000000 \n";
    // The expected text uses bare line feeds for legibility; the file on disk has CR LF.
    EXPECT_EQ(ReadBack(path), Crlf(expected));

    // The same path is written again, so the type 3 file replaces the type 0 one and is the file
    // read back below.
    ASSERT_TRUE(data.WriteSimpleSectionFile(path, 3));
    const std::string type3 = ReadBack(path);
    EXPECT_NE(type3.find("0.000000 10.000000 1 0.500000 1.000000\r\n"), std::string::npos) << "five values";
    EXPECT_NE(type3.find(" 0.500000  0.600000  \r\n"), std::string::npos) << "own values of the last column";

    COrvandelData3D back;
    back.AllocateAll(2000, 2000, 100);
    ASSERT_EQ(back.ReadSectionFile(path), 0);
    EXPECT_EQ(back.version, 7);
    EXPECT_EQ(back.dataType, 3);
    EXPECT_EQ(back.lines[0].nodes[1].value, 0.6f);
    EXPECT_EQ(back.gridNodeElevation(1, 1), 4.0f);
    // Type 3 keeps the last column's own 0.6. A type 0 file would bring back 0.4 here, the value
    // repeated from column 0.
    EXPECT_EQ(back.values(1, 1), 0.6f);
    EXPECT_EQ(back.polylines.at(0).points.at(0).z, 0.25f);
    EXPECT_EQ(back.extraRecords.at(0).points.at(0)[2], 3.0f);
    EXPECT_EQ(back.points.at(0)[3], 4.0f);
}

// The numbers are binary fractions with at most six decimals, such as 4.0625 and 0.03125. They
// print exactly, so the byte comparison does not depend on rounding.
TEST_F(SectionFileTest, FullWriterWritesA2DSectionByteForByte)
{
    COrvandelData3D data;
    data.AllocateAll(2000, 2000, 100);
    data.version = 18;
    data.scale = 1.5f;
    // Adds a fourth number to line two of the file and, after the values of a column, three more
    // rows: standard deviations, minima and maxima.
    data.doubleGridFlag = 1;
    data.lines.resize(1);
    data.lines[0].position = 10.5f;
    data.lines[0].secondCoordinate = -2.25f;
    data.lines[0].nodes = {MakeNode(0.125f, 100.5f, 1, 0.375f, 1.0f),
                           MakeNode(4.0625f, 99.75f, 2, 1.5f, 0.5f)};
    data.gridColumnCount = data.nodesPerColumn = 2;
    data.gridNodeX.Assign(2, 2);
    data.gridNodeElevation.Assign(2, 2);
    data.gridNodeX(1, 0) = data.gridNodeX(1, 1) = 4.0625f;
    data.gridNodeElevation(0, 0) = 100.5f;
    data.gridNodeElevation(0, 1) = 90.25f;
    data.gridNodeElevation(1, 0) = 99.75f;
    data.gridNodeElevation(1, 1) = 89.5f;
    COrvandelData::BoundaryPolyline polyline;
    polyline.values = {1.0f, 2.5f, 3.0f};
    polyline.points = {{0.5f, 95.25f}};
    data.polylines = {polyline};
    data.valueColumnCount = data.layerCount = 2;
    // Written behind the column's x, so column 0 begins with "0.000000 0.750000".
    data.columnExtraValue = {0.75f, 0.0f};
    data.boundaries.Assign(2, 1);
    data.boundaries(0, 0) = 95.125f;
    data.boundaries(1, 0) = 94.875f;
    data.values.Assign(2, 2);
    data.standardDeviations.Assign(2, 2);
    data.minimumValues.Assign(2, 2);
    data.maximumValues.Assign(2, 2);
    const float values[2][2] = {{0.375f, 0.625f}, {1.5f, 1.875f}};
    const double deviations[2][2] = {{0.03125, 0.0625}, {0.125, 0.25}};
    const double minima[2][2] = {{0.25, 0.5}, {1.25, 1.75}};
    const double maxima[2][2] = {{0.5, 0.75}, {1.75, 2.0}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            // Different numbers in the four tables make a swapped row visible. Column 0 must give
            // 0.375, 0.03125, 0.25 and 0.5 as the first numbers of its four rows, in that order.
            data.values(i, j) = values[i][j];
            data.standardDeviations(i, j) = deviations[i][j];
            data.minimumValues(i, j) = minima[i][j];
            data.maximumValues(i, j) = maxima[i][j];
        }
    data.spareCount = 4;
    // Form 1 makes the extra record's points four numbers long, so 4.5 appears in the output. The
    // form is the second number on the record count line.
    data.extraPointForm = 1;
    COrvandelData::ExtraRecord record;
    record.first = 7.5f;
    record.second = 8.25f;
    record.points = {{1.0f, 2.0f, 3.0f, 4.5f}};
    data.extraRecords = {record};
    data.points = {{5.0f, 6.0f, 7.0f, 8.125f}};
    CNvalue boring;
    // The header line lists the line index, the list sizes, the position and the second value. Two
    // pairs and one m_list1 row give "0 2 0 1 0 10.500000 0.250000", and the rows follow in the
    // same order as the sizes.
    boring.m_lineIndex = 0;
    boring.m_position = 10.5f;
    boring.m_secondValue = 0.25f;
    boring.m_pairs = {{1.5f, 12.0f}, {3.0f, 25.0f}};
    boring.m_list1 = {{1.0f, 2.0f, 3.0f}};
    data.borings.push_back(std::move(boring));
    data.borings.emplace_back(); // holds nothing: not written
    // One polyline with one point, which gives two counts of 1 in a row: the number of polylines,
    // then the number of points in it.
    data.extraPolylines = {{{1.25f, 2.5f, 3.75f}}};
    data.sectionName = "Line_A";

    const std::string path = Path("exact2d.pvs");
    // The last argument is 0 for a 2D section and 1 for a site set, matching the codes 2000 and
    // 2003 that begin the two expected files.
    ASSERT_TRUE(data.WriteSectionFile(path, 3, 0));
    const std::string expected =
        "2000 18 3.000000\r\n"
        "3 1 1.500000 1\r\n"
        "10.500000 2 -2.250000\r\n"
        "0.125000 100.500000 1 0.375000 1.000000\r\n"
        "4.062500 99.750000 2 1.500000 0.500000\r\n"
        "2 2 \r\n"
        " 0.000000  0.000000  \r\n"
        " 100.500000  90.250000  \r\n"
        " 4.062500  4.062500  \r\n"
        " 99.750000  89.500000  \r\n"
        " 1 \r\n"
        " 1 1.000000 2.500000 3.000000 \r\n"
        " 0.500000 95.250000 \r\n"
        " 2 2 \r\n"
        " 0.000000 0.750000\r\n"
        " 95.125000  \r\n"
        " 0.375000  0.625000  \r\n"
        " 0.031250  0.062500  \r\n"
        " 0.250000  0.500000  \r\n"
        " 0.500000  0.750000  \r\n"
        " 4.062500 0.000000\r\n"
        " 94.875000  \r\n"
        " 1.500000  1.875000  \r\n"
        " 0.125000  0.250000  \r\n"
        " 1.250000  1.750000  \r\n"
        " 1.750000  2.000000  \r\n"
        " 4 \r\n"
        " 1 1 \r\n"
        " 7.500000 1 8.250000 \r\n"
        " 1.000000 2.000000 3.000000 4.500000 \r\n"
        "1 \r\n"
        " 5.000000 6.000000 7.000000 8.125000 \r\n"
        "1 \r\n"
        "0 2 0 1 0 10.500000 0.250000 **************** Boring information **************** \r\n"
        " 1.500000 12.000000 \r\n"
        " 3.000000 25.000000 \r\n"
        "1.000000 2.000000 3.000000 \r\n"
        "1 \r\n"
        "1 \r\n"
        "1.250000 2.500000 3.750000 \r\n"
        "Line_A\r\n"
        "//* UNIT *//\r\n"
        "m\r\n";
    EXPECT_EQ(ReadBack(path), expected);
}

TEST_F(SectionFileTest, FullWriterWritesASiteSetByteForByte)
{
    COrvandelData3D data;
    data.AllocateAll(2000, 2000, 100);
    data.dimension = 3;
    data.version = 17;
    data.lines.resize(2);
    data.lines[0].position = 10.5f;
    data.lines[0].secondCoordinate = 20.25f;
    data.lines[0].nodes = {MakeNode(0.0f, 50.5f, 1, 0.0f, 1.0f)};
    data.lines[0].cellI = 0;
    data.lines[0].cellJ = 1;
    data.lines[0].avsValue = 180.5f;
    data.lines[0].siteClass = "I";
    data.lines[1].position = 30.0f;
    data.lines[1].secondCoordinate = 40.5f;
    data.lines[1].nodes = {MakeNode(0.0f, 48.25f, 1, 0.0f, 0.75f)};
    data.lines[1].cellI = 2;
    data.lines[1].cellJ = 0;
    // The label is completed before SiteLabel(1) is called, so no reference is used across a call
    // that may create another label.
    CSiteLabel& first = data.SiteLabel(0);
    first.m_x = 10.5f;
    first.m_y = 20.375f;
    first.m_valueA = 1.5;
    first.m_valueB = -2.0;
    first.m_valueC = 0.25f;
    first.m_valueD = 3.5f;
    first.m_layerCount = 2;
    first.m_minimumReliableDepth = 1.5;
    first.m_maximumReliableDepth = 12.25;
    first.m_lineName = "L1";
    first.m_siteName = "Site_1";
    // Only some fields are set, so the expected line also fixes the defaults: -1 for m_valueD and
    // both reliable depths, and 0 for m_valueA to m_valueC.
    CSiteLabel& second = data.SiteLabel(1);
    second.m_x = 30.0f;
    second.m_y = 40.5f;
    second.m_layerCount = 2;
    second.m_lineName = "L2";
    second.m_siteName = "Site_2";
    data.gridColumnCount = data.nodesPerColumn = 2;
    data.gridNodeX.Assign(2, 2);
    data.gridNodeElevation.Assign(2, 2);
    // Column 1 reaches 40.0, a depth of 8.25, whereas column 0 gives 50.5 - 45.5 = 5. The table in
    // the output splits its layers at 5, so the depths come from column 0.
    data.gridNodeX(1, 0) = data.gridNodeX(1, 1) = 1.0f;
    data.gridNodeElevation(0, 0) = 50.5f;
    data.gridNodeElevation(0, 1) = 45.5f;
    data.gridNodeElevation(1, 0) = 48.25f;
    data.gridNodeElevation(1, 1) = 40.0f;
    data.valueColumnCount = data.layerCount = 2;
    data.boundaries.Assign(2, 1);
    data.boundaries(0, 0) = 45.5f;
    data.boundaries(1, 0) = 44.0f;
    // Both sites get different values so that the two uses can be told apart: the value table
    // repeats column 0, while the velocity table shows each site's own numbers times 1000, 0.125
    // becoming 125.
    data.values.Assign(2, 2);
    data.values(0, 0) = 0.125f;
    data.values(0, 1) = 0.375f;
    data.values(1, 0) = 0.25f;
    data.values(1, 1) = 0.5f;
    data.geoReference = std::make_unique<CGeoReference>();
    CGeoReference& geo = *data.geoReference;
    geo.kind = 3;
    const double corners[4][2] = {{35.0, 139.0}, {35.0, 139.01}, {35.01, 139.0}, {35.01, 139.01}};
    for (int c = 0; c < 4; ++c) {
        // The corners are owned through pointers and have to be created before latitude and
        // longitude can be set. The file lists them in index order with ten decimals.
        geo.corners[static_cast<size_t>(c)] = std::make_unique<CGeoCornerPoint>();
        geo.corners[static_cast<size_t>(c)]->latitude = corners[c][0];
        geo.corners[static_cast<size_t>(c)]->longitude = corners[c][1];
    }
    geo.NX = 4;
    geo.NY = 3;
    geo.originX = 100.5;
    geo.originY = 200.25;
    geo.cellSizeX = 2.5f;
    geo.cellSizeY = 5.0f;
    data.sectionName = "Sites";

    const std::string path = Path("exact_sites.pvs");
    // The georeference block stands between the extra polylines and the section name. Before it
    // the file has two extra polylines with no points, although the test adds none. After the unit
    // comes the velocity table, which the 2D file does not have.
    ASSERT_TRUE(data.WriteSectionFile(path, 0, 1));
    // Data type 0: the last value column repeats the values of the one before it, not its
    // boundaries; the velocity table takes each site's own values.
    const std::string expected =
        "2003 17 3.000000\r\n"
        "0 2 1.000000\r\n"
        "10.500000 1 20.250000\r\n"
        "10.500000 20.375000 1.500000 -2.000000 0.250000 3.500000 0 1 2 0.100000 20.000000 1.500000 "
        "12.250000 L1\r\n"
        "Site_1\r\n"
        "0.000000 50.500000 1 1.000000\r\n"
        "30.000000 1 40.500000\r\n"
        "30.000000 40.500000 0.000000 0.000000 0.000000 -1.000000 2 0 2 0.100000 20.000000 -1.000000 "
        "-1.000000 L2\r\n"
        "Site_2\r\n"
        "0.000000 48.250000 1 0.750000\r\n"
        "2 2 \r\n"
        " 0.000000  0.000000  \r\n"
        " 50.500000  45.500000  \r\n"
        " 1.000000  1.000000  \r\n"
        " 48.250000  40.000000  \r\n"
        " 0 \r\n"
        " 2 2 \r\n"
        " 0.000000 0.000000\r\n"
        " 45.500000  \r\n"
        " 0.125000  0.375000  \r\n"
        " 1.000000 0.000000\r\n"
        " 44.000000  \r\n"
        " 0.125000  0.375000  \r\n"
        " 0 \r\n"
        " 0 0 \r\n"
        "0 \r\n"
        "0 \r\n"
        "2 \r\n"
        "0 \r\n"
        "0 \r\n"
        "1\r\n"
        "35.0000000000 139.0000000000\r\n"
        "35.0000000000 139.0100000000\r\n"
        "35.0100000000 139.0000000000\r\n"
        "35.0100000000 139.0100000000\r\n"
        "4 3\r\n"
        "100.500000 200.250000\r\n"
        "2.500000 5.000000\r\n"
        "Sites\r\n"
        "//* UNIT *//\r\n"
        "m\r\n"
        "//* VELOCITY_MODEL_TABLE *//\r\n"
        "Top,Bottom,X=10.5 Y=20.4,X=30.0 Y=40.5\r\n"
        "0.000000,5.000000,125.000000,250.000000\r\n"
        "5.000000,-,375.000000,500.000000\r\n"
        "AVS (m),,180.500000,0.000000\r\n"
        "Site class,,I,\r\n";
    EXPECT_EQ(ReadBack(path), expected);
}

// Compares fields instead of bytes: whatever the full writer puts out, the reader must find again
// in the same place.
TEST_F(SectionFileTest, FullWriterRoundTripsA2DSection)
{
    COrvandelData3D data;
    FillSample(data);
    data.version = 18;
    data.doubleGridFlag = 1;
    data.columnExtraValue = {0.5f, 0.0f};
    // Only the last cell of each table is nonzero. A reader that lost its place in the statistics
    // rows would not find 0.125 there.
    for (CSectionTable<double>* grid : {&data.standardDeviations, &data.minimumValues, &data.maximumValues}) {
        grid->Assign(2, 2);
        (*grid)(1, 1) = 0.125;
    }
    data.extraPolylines = {{{1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}}};
    CNvalue boring;
    boring.m_lineIndex = 0;
    boring.m_position = 3.0f;
    boring.m_pairs = {{1.0f, 12.0f}};
    // Holds no pairs or lists, so the writer leaves it out and must count 1 boring rather than 2.
    CNvalue empty;
    data.borings.push_back(std::move(boring));
    data.borings.push_back(std::move(empty));
    data.unit = "ft";
    data.sectionName = "Line_A";
    const std::string path = Path("full.pvs");
    ASSERT_TRUE(data.WriteSectionFile(path, 3, 0));

    COrvandelData3D back;
    back.AllocateAll(2000, 2000, 100);
    ASSERT_EQ(back.ReadSectionFile(path), 0);
    EXPECT_EQ(back.version, 18);
    EXPECT_EQ(back.dataType, 3);
    EXPECT_EQ(back.doubleGridFlag, 1);
    EXPECT_EQ(back.lines[0].nodes[0].value, 0.5f);
    EXPECT_EQ(back.values(1, 1), 0.6f);
    EXPECT_EQ(back.columnExtraValue[0], 0.5f);
    EXPECT_EQ(back.standardDeviations(1, 1), 0.125);
    EXPECT_EQ(back.maximumValues(1, 1), 0.125);
    ASSERT_EQ(back.extraPolylines.size(), 1u);
    EXPECT_EQ(back.extraPolylines[0][1].third, 6.0f);
    ASSERT_EQ(back.borings.size(), 1u) << "only borings holding something are written";
    EXPECT_EQ(back.borings[0].m_pairs.at(0).nValue, 12.0f);
    EXPECT_EQ(g_sectionName, "Line_A");
    EXPECT_EQ(back.unit, "ft");
    // The message comes from the read. Writing shows nothing, and the number is that of the
    // borings in the file, not of those in the data set written.
    EXPECT_EQ(m_ui.Messages(), (std::vector<std::string>{"Number of boring data=1"}));
    EXPECT_EQ(ReadBack(path).find("ft\r\n\r\n"), std::string::npos) << "no empty line after the unit";
}

TEST_F(SectionFileTest, FullWriterWritesTheNameOfTheDataSetItWrites)
{
    COrvandelData3D first;
    first.AllocateAll(2000, 2000, 100);
    ASSERT_EQ(first.ReadSectionFile(Write("a.pvs", std::string(kOldForm) + "0\nFirst\n")), 0);
    COrvandelData3D second;
    second.AllocateAll(2000, 2000, 100);
    ASSERT_EQ(second.ReadSectionFile(Write("b.pvs", std::string(kOldForm) + "0\nSecond\n")), 0);
    // The second read has replaced the global while the first data set keeps its own copy. A
    // writer that used the global would put "Second" into the first one's file.
    EXPECT_EQ(g_sectionName, "Second");
    EXPECT_EQ(first.sectionName, "First");

    const std::string path = Path("first_out.pvs");
    ASSERT_TRUE(first.WriteSectionFile(path, 3, 0));
    // The line breaks around the name make sure that it fills a whole line directly before the
    // unit marker.
    EXPECT_NE(ReadBack(path).find("\r\nFirst\r\n//* UNIT *//\r\n"), std::string::npos);
}

// In version 19 the borings leave their place after the points and go into a marked block behind
// the unit. Reading the file back shows that writer and reader agree on this.
TEST_F(SectionFileTest, FullWriterOfVersion19PutsBoringsWhereItsReaderLooks)
{
    COrvandelData3D data;
    FillSample(data);
    data.version = 19;
    CNvalue boring;
    // The line index is not set here. The sample has a single line at position 0, so the boring at
    // 1.0 must be given index 0 when it is read.
    boring.m_position = 1.0f;
    boring.m_list2 = {{1, 2, 3}};
    data.borings.push_back(std::move(boring));
    const std::string path = Path("v19.pvs");
    ASSERT_TRUE(data.WriteSectionFile(path, 0, 0));
    EXPECT_NE(ReadBack(path).find("//* Boring_data *//\r\n1 \r\n"), std::string::npos);

    COrvandelData3D back;
    back.AllocateAll(2000, 2000, 100);
    ASSERT_EQ(back.ReadSectionFile(path), 0);
    EXPECT_EQ(back.version, 19);
    ASSERT_EQ(back.borings.size(), 1u);
    EXPECT_EQ(back.borings[0].m_list2.at(0).c, 3.0f);
    EXPECT_EQ(back.borings[0].m_lineIndex, 0) << "assigned to the nearest line";
    EXPECT_EQ(back.points.size(), 1u);
}

TEST_F(SectionFileTest, Version18HasBoringsAfterThePointsVersion19AtTheEnd)
{
    const std::string body = "0 1 1.0\n"
                             "0.0 1 0.0\n"
                             "0.0 5.0 1 1.0\n"
                             "0 0\n0\n0 0\n0\n0 0\n0\n";
    // An index of -1 asks the reader to pick a line by position. With lines at 0 and 20, position
    // 10 is equally far from both and goes to the first, while 15 is 5 from the second and goes
    // there.
    const std::string block =
        "2\n"
        "-1 0 0 0 0 10.000000 0.0 **************** Boring information **************** \n"
        "-1 0 0 0 0 15.000000 0.0 **************** Boring information **************** \n";
    // Two lines at 0 and 20 to assign to.
    const std::string lines = "0 2 1.0\n"
                              "0.0 1 0.0\n"
                              "0.0 5.0 1 1.0\n"
                              "20.0 1 0.0\n"
                              "20.0 5.0 1 1.0\n"
                              "0 0\n0\n0 0\n0\n0 0\n0\n";
    (void)body;
    COrvandelData3D v18;
    v18.AllocateAll(2000, 2000, 100);
    // Here the block follows the point count directly. The 0 after it is the extra polyline count,
    // then the name; a miscounted block would shift both.
    ASSERT_EQ(v18.ReadSectionFile(Write("v18.pvs", "2000 18 3.0\n" + lines + block + "0\nName\n")), 0);
    ASSERT_EQ(v18.borings.size(), 2u);
    EXPECT_EQ(v18.borings[0].m_lineIndex, 0) << "a tie keeps the first line";
    EXPECT_EQ(v18.borings[1].m_lineIndex, 1);
    EXPECT_EQ(g_sectionName, "Name");
    EXPECT_EQ(m_ui.Messages(), (std::vector<std::string>{"Number of boring data=2"}));

    // The log still holds the message of the first read, and the check below compares the whole
    // list.
    m_ui.Clear();
    COrvandelData3D v19;
    v19.AllocateAll(2000, 2000, 100);
    // The same block now stands behind a marker line after name and unit. The marker is accepted
    // without its comment signs, as plain "Boring_data".
    const std::string tail = "0\nName\n//* UNIT *//\nm\nBoring_data\n" + block;
    ASSERT_EQ(v19.ReadSectionFile(Write("v19.pvs", "2000 19 3.0\n" + lines + tail)), 0);
    ASSERT_EQ(v19.borings.size(), 2u);
    EXPECT_EQ(v19.borings[1].m_position, 15.0f);
    EXPECT_EQ(m_ui.Messages(), (std::vector<std::string>{"Number of boring data=2"}));
}

TEST_F(SectionFileTest, BoringLongerThanAFewLinesReadsWholeAndTheItemsAfterItFollow)
{
    // The first boring's name is the rest of the count line; 300 pairs, one per line.
    std::string text = "2000 18 3.0\n0 0 1.0\n0 0\n0\n0 0\n0\n0 0\n0\n"
                       "1 Boring A\n"
                       "-1 300 0 0 2 5.0 0.0 **************** Boring information **************** \n";
    for (int k = 0; k < 300; ++k)
        text += " " + std::to_string(k) + ".5 " + std::to_string(k % 50) + " \n";
    // The header's sizes, 300 pairs and 2 rows of m_list2, tell the reader where the boring ends.
    // These two rows belong to it, and the following 0 is the extra polyline count.
    text += "1 2 3 \n4 5 6 \n"
            "0\n"
            "After\n";
    COrvandelData3D data;
    data.AllocateAll(2000, 2000, 100);
    ASSERT_EQ(data.ReadSectionFile(Write("long_boring.pvs", text)), 0);
    ASSERT_EQ(data.borings.size(), 1u);
    const CNvalue& boring = data.borings[0];
    // The blank that separates the name from the count stays part of the name.
    EXPECT_EQ(boring.m_name, " Boring A");
    EXPECT_EQ(boring.m_position, 5.0f);
    ASSERT_EQ(boring.m_pairs.size(), 300u);
    EXPECT_EQ(boring.m_pairs[299].depth, 299.5f);
    // The pair values run through 0 to 49 again and again: 299 % 50 = 49.
    EXPECT_EQ(boring.m_pairs[299].nValue, 49.0f);
    ASSERT_EQ(boring.m_list2.size(), 2u);
    EXPECT_EQ(boring.m_list2[1].c, 6.0f);
    // Had the reader stopped too early in the boring, a leftover row would have been taken for
    // this count and the name below would be wrong.
    EXPECT_TRUE(data.extraPolylines.empty());
    EXPECT_EQ(g_sectionName, "After");
}

TEST_F(SectionFileTest, ManyBoringBlocksWhoseCountLinesCarryTheirBoringsRead)
{
    // Each count line goes on with its boring's header, so the boring is read from the rest of
    // it; the last block is the one that stays.
    std::string text = "2000 19 3.0\n0 0 1.0\n0 0\n0\n0 0\n0\n0 0\n0\n0\nName\n//* UNIT *//\nm\n";
    const int blocks = 3000;
    // On "1 -1 1 0 0 0 7.0 0.0" the first 1 is the block's count and the rest is the header: index
    // -1, one pair, empty lists, position 7. The pair stands on the next line.
    for (int k = 0; k < blocks; ++k)
        text += "//* Boring_data *//\n1 -1 1 0 0 0 " + std::to_string(k) + ".0 0.0 *** Boring ***\n 2.0 " +
                std::to_string(k % 40) + "\n";
    COrvandelData3D data;
    data.AllocateAll(2000, 2000, 100);
    ASSERT_EQ(data.ReadSectionFile(Write("blocks.pvs", text)), 0);
    ASSERT_EQ(data.borings.size(), 1u);
    EXPECT_EQ(data.borings[0].m_position, static_cast<float>(blocks - 1));
    ASSERT_EQ(data.borings[0].m_pairs.size(), 1u);
    // For the last block, k = 2999 and 2999 % 40 = 39, so a boring left over from the block before
    // it would show 38.
    EXPECT_EQ(data.borings[0].m_pairs[0].nValue, static_cast<float>((blocks - 1) % 40));
    EXPECT_EQ(data.unit, "m");
    EXPECT_EQ(g_sectionName, "Name");
    // The first three blocks get a message of their own and the other 3000 - 3 = 2997 share one,
    // so the user is not shown thousands of messages.
    EXPECT_EQ(m_ui.Messages(), (std::vector<std::string>{"Number of boring data=1", "Number of boring data=1",
                                                         "Number of boring data=1",
                                                         "Number of boring data=2997 in 2997 more blocks"}));
}

// Empty blocks give no message and do not count towards the four. Up to four blocks with borings
// are shown singly; from five on, the first three are shown and the rest summed. For 1, 2, 0, 3,
// 4, 5 the rest is 4 + 5 = 9 borings in 2 blocks.
TEST_F(SectionFileTest, BoringBlocksShowTheirCountsAndBeyondFourOneSummary)
{
    const std::string head = "2000 19 3.0\n0 0 1.0\n0 0\n0\n0 0\n0\n0 0\n0\n0\nName\n";
    const std::string boring = "-1 0 0 0 0 1.0 0.0 **************** Boring information **************** \n";
    struct Case {
        std::vector<int> blocks;
        std::vector<std::string> messages;
    } cases[] = {
        {{0}, {}},
        {{2}, {"Number of boring data=2"}},
        {{1, 0, 2, 3, 4},
         {"Number of boring data=1", "Number of boring data=2", "Number of boring data=3",
          "Number of boring data=4"}},
        {{1, 2, 0, 3, 4, 5},
         {"Number of boring data=1", "Number of boring data=2", "Number of boring data=3",
          "Number of boring data=9 in 2 more blocks"}},
    };
    for (const Case& c : cases) {
        std::string text = head;
        for (int count : c.blocks) {
            text += "Boring_data\n" + std::to_string(count) + "\n";
            for (int b = 0; b < count; ++b)
                text += boring;
        }
        m_ui.Clear();
        COrvandelData3D data;
        data.AllocateAll(2000, 2000, 100);
        ASSERT_EQ(data.ReadSectionFile(Write("counts.pvs", text)), 0);
        EXPECT_EQ(m_ui.Messages(), c.messages) << c.blocks.size() << " blocks";
        // A block replaces the borings of the one before it, so the size is the last count and not
        // the sum.
        EXPECT_EQ(data.borings.size(), static_cast<size_t>(c.blocks.back()));
    }
}

TEST_F(SectionFileTest, Version9ExtraValueGoesToTheLabelOfItsColumn)
{
    // The table has one layer and so no boundary: "0.0 0.75 1.0" is x, extra value and value. It
    // has two columns but the file has one line, so label 1 exists only through its column.
    const std::string text = "2000 9 3.0\n0 1 1.0\n0.0 1 0.0 2.5 3.5\n0.0 5.0 1 1.0\n"
                             "0 0\n0\n2 1\n0.0 0.75 1.0\n1.0 -2.0 2.0\n0\n0 0\n0\n";
    COrvandelData3D data;
    data.AllocateAll(2000, 2000, 100);
    ASSERT_EQ(data.ReadSectionFile(Write("v9.pvs", text)), 0);
    EXPECT_EQ(data.columnExtraValue[0], 0.75f);
    EXPECT_EQ(data.SiteLabelAt(0).m_valueD, 0.75f);
    EXPECT_EQ(data.SiteLabelAt(1).m_valueD, -1.0f) << "only an extra value above 0";
    EXPECT_EQ(data.SiteLabelAt(0).m_valueA, 2.5) << "the header's two optional numbers";
    EXPECT_EQ(data.SiteLabelAt(0).m_valueB, 3.5);
    EXPECT_EQ(data.values(1, 0), 2.0f);
}

// Reading a site set joins two parts of the file: the cells in the site headers and the grid in
// the georeference block, which comes much later.
TEST_F(SectionFileTest, SiteSetTakesLabelsCellsAndMarksExactlyTheirGeoreferenceCells)
{
    COrvandelData3D data;
    data.AllocateAll(2000, 2000, 100);
    ASSERT_EQ(data.ReadSectionFile(Write("sites.pvs", SiteSetV12(kKind3Block))), 0);
    EXPECT_EQ(data.dimension, 3);
    ASSERT_EQ(data.LineCount(), 2);
    EXPECT_EQ(data.SiteLabelAt(1).m_lineName, "L2");
    EXPECT_EQ(data.SiteLabelAt(1).m_siteName, "S2");
    EXPECT_EQ(data.lines[1].cellI, 3);
    EXPECT_EQ(data.lines[1].cellJ, 2);
    ASSERT_NE(data.geoReference, nullptr);
    CGeoReference& geo = *data.geoReference;
    EXPECT_EQ(geo.kind, 3);
    EXPECT_EQ(geo.NX, 4);
    EXPECT_EQ(geo.cellSizeY, 5.0f);
    // The block carries no zone, so the reader has to work it out itself.
    EXPECT_GT(geo.zone, 0);
    // Counting all 12 cells, besides checking the two expected ones, catches marks set in a wrong
    // place.
    int present = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            present += geo.CellPresent(i, j);
    EXPECT_EQ(present, 2);
    EXPECT_EQ(geo.CellPresent(0, 0), 1);
    EXPECT_EQ(geo.CellPresent(3, 2), 1);
    EXPECT_EQ(data.SiteLabelAt(0).m_layerCount, 2) << "labels of a grid georeference take the layer count";
    EXPECT_EQ(g_sectionName, "SiteName");
}

TEST_F(SectionFileTest, SiteCellOutsideTheGeoreferenceGridMarksNothing)
{
    std::string text = SiteSetV12(kKind3Block);
    // Column 7 is outside a grid 4 wide. A check on a flat index alone might miss it: 7 + 4 * 1 =
    // 11 still lies within the 12 cells and would mark (3, 2).
    text.replace(text.find("3 2 L2"), 6, "7 1 L2");
    COrvandelData3D data;
    data.AllocateAll(2000, 2000, 100);
    ASSERT_EQ(data.ReadSectionFile(Write("outside.pvs", text)), 0);
    EXPECT_EQ(data.lines[1].cellI, 7);
    const CGeoReference& geo = *data.geoReference;
    int present = 0;
    for (int32_t flag : geo.cellPresent)
        present += flag;
    // The one mark is the first site's cell (0, 0). The site outside keeps its cell numbers as
    // read.
    EXPECT_EQ(present, 1);
    EXPECT_EQ(geo.cellPresent.size(), 12u);
}

// An absent block leaves the existing georeference alone instead of deleting it.
TEST_F(SectionFileTest, SiteSetWithoutGeoreferenceBlockKeepsTheOldOne)
{
    COrvandelData3D data;
    data.AllocateAll(2000, 2000, 100);
    data.geoReference = std::make_unique<CGeoReference>();
    // Kind 2 and the angle cannot come from either file, so finding them afterwards proves that
    // they were kept.
    data.geoReference->kind = 2;
    data.geoReference->angle = 12.5;
    ASSERT_EQ(data.ReadSectionFile(Write("sites0.pvs", SiteSetV12("0\n"))), 0);
    ASSERT_NE(data.geoReference, nullptr);
    EXPECT_EQ(data.geoReference->kind, 2);
    EXPECT_EQ(data.geoReference->angle, 12.5);

    // A block merges into the georeference the data set has: what the block does not carry stays.
    ASSERT_EQ(data.ReadSectionFile(Write("sites3.pvs", SiteSetV12(kKind3Block))), 0);
    EXPECT_EQ(data.geoReference->kind, 3);
    EXPECT_EQ(data.geoReference->angle, 12.5);
    EXPECT_EQ(data.geoReference->CellPresent(3, 2), 1);
}

TEST_F(SectionFileTest, SiteSetRoundTripsWithLabelsOfVersion18AndGA)
{
    COrvandelData3D data;
    data.AllocateAll(2000, 2000, 100);
    ASSERT_EQ(data.ReadSectionFile(Write("sites.pvs", SiteSetV12(kKind3Block))), 0);
    // The site set was read as version 12 and is now written as version 18, whose labels also
    // carry m_id.
    data.version = 18;
    data.gaFlag = 1;
    data.SiteLabel(0).m_id = 41;
    // The file read was of type 0 and had no node values. A nonzero value is needed to see that
    // the type 20 file written next holds it.
    data.lines[0].nodes[0].value = 0.75f;
    const std::string path = Path("sites_out.pvs");
    ASSERT_TRUE(data.WriteSectionFile(path, 20, 1));
    // The GA flag turns the site-set code 2003 into 2004.
    EXPECT_EQ(ReadBack(path).substr(0, 8), "2004 18 ");

    COrvandelData3D back;
    back.AllocateAll(2000, 2000, 100);
    ASSERT_EQ(back.ReadSectionFile(path), 0);
    EXPECT_EQ(back.dimension, 3);
    EXPECT_EQ(back.gaFlag, 1);
    EXPECT_EQ(back.dataType, 20);
    EXPECT_EQ(back.SiteLabelAt(0).m_id, 41);
    EXPECT_EQ(back.SiteLabelAt(1).m_lineName, "L2") << "line names survive version 18";
    EXPECT_EQ(back.lines[1].cellI, 3);
    EXPECT_EQ(back.lines[0].nodes[0].value, 0.75f) << "the five-value form of GA site sets reads back";
    EXPECT_EQ(back.lines[0].nodes[0].weight, 1.0f);
    EXPECT_EQ(back.geoReference->CellPresent(3, 2), 1);
    // Exactly one message: the first file had code 2003 and shows none, writing shows none, and
    // reading the 2004 file shows this one.
    EXPECT_EQ(m_ui.Messages(), (std::vector<std::string>{"Result of GA"}));
}

TEST_F(SectionFileTest, GACodesShowTheirMessageAnd2004IsASiteSet)
{
    struct Case {
        int code;
        int dimension;
        bool message;
    } cases[] = {{2000, 2, false}, {2001, 2, true}, {2003, 3, false}, {2004, 3, true}};
    // The files stop after line two. That counts as a file ending early, not as a damaged one, so
    // the read still returns 0 and the header fields can be checked.
    for (const Case& c : cases) {
        m_ui.Clear();
        COrvandelData3D data;
        data.AllocateAll(2000, 2000, 100);
        ASSERT_EQ(data.ReadSectionFile(Write("ga.pvs", std::to_string(c.code) + " 17 3.0\n0 0 1.0\n")), 0);
        EXPECT_EQ(data.dimension, c.dimension) << c.code;
        EXPECT_EQ(data.gaFlag, c.message ? 1 : 0) << c.code;
        EXPECT_EQ(m_ui.Messages().size(), c.message ? 1u : 0u) << c.code;
    }
}

TEST_F(SectionFileTest, VelocityTableEndsTheLastLayerWithADash)
{
    COrvandelData3D data;
    data.AllocateAll(2000, 2000, 100);
    ASSERT_EQ(data.ReadSectionFile(Write("sites.pvs", SiteSetV12(kKind3Block))), 0);
    // Three layers: node elevations 10, 8, 5 in column 0.
    data.layerCount = 3;
    // The nodes per column are raised along with the layers, since the tops and bottoms in the
    // table come from the node elevations: 10 - 8 = 2 and 10 - 5 = 5. The third layer has no node
    // below it, hence the dash.
    data.nodesPerColumn = 3;
    data.gridNodeElevation.Assign(2, 3);
    data.gridNodeElevation(0, 0) = 10.0f;
    data.gridNodeElevation(0, 1) = 8.0f;
    data.gridNodeElevation(0, 2) = 5.0f;
    data.values.Assign(2, 3);
    data.values(0, 2) = 0.25f;
    data.values(1, 2) = 0.5f;
    data.lines[0].avsValue = 180.0f;
    data.lines[1].siteClass = "II";
    const std::string path = Path("table.pvs");
    ASSERT_TRUE(data.WriteSectionFile(path, 0, 1));
    const std::string text = ReadBack(path);
    const size_t table = text.find("//* VELOCITY_MODEL_TABLE *//\r\n");
    ASSERT_NE(table, std::string::npos);
    // The marker has 28 characters and its line end 2, so the table starts 30 after the match.
    // Values are scaled by 1000, which makes 0.25 and 0.5 appear as 250 and 500.
    EXPECT_EQ(text.substr(table + 30), Crlf("Top,Bottom,X=10.0 Y=20.0,X=30.0 Y=40.0\n"
                                            "0.000000,2.000000,0.000000,0.000000\n"
                                            "2.000000,5.000000,0.000000,0.000000\n"
                                            "5.000000,-,250.000000,500.000000\n"
                                            "AVS (m),,180.000000,0.000000\n"
                                            "Site class,,,II\n"));
}

TEST_F(SectionFileTest, DoubleGridFlagFollowsTheFile)
{
    COrvandelData3D data;
    data.AllocateAll(2000, 2000, 100);
    // Set beforehand to show that the read clears it: line two of the first file has three
    // numbers, and a missing fourth means 0.
    data.doubleGridFlag = 1;
    const std::string text = "2000 9 3.0\n0 0 1.0\n0 0\n0\n1 1\n0.0 0.0 0.5\n0\n0 0\n0\n";
    ASSERT_EQ(data.ReadSectionFile(Write("plain.pvs", text)), 0);
    EXPECT_EQ(data.doubleGridFlag, 0);
    EXPECT_EQ(data.values(0, 0), 0.5f);
    EXPECT_EQ(data.spareCount, 0);

    // The fourth number on line two announces the statistics, so the column reads as x 0, extra 0,
    // value 0.5, deviation 0.1, minimum 0.2 and maximum 0.3. The 7 after it is the spare count.
    const std::string withGrids = "2000 9 3.0\n0 0 1.0 1\n0 0\n0\n1 1\n0.0 0.0 0.5 0.1 0.2 0.3\n7\n0 0\n0\n";
    ASSERT_EQ(data.ReadSectionFile(Write("grids.pvs", withGrids)), 0);
    EXPECT_EQ(data.doubleGridFlag, 1);
    // Compared with a double literal: had the number passed through a float, it would be about
    // 0.200000003 and not equal.
    EXPECT_EQ(data.minimumValues(0, 0), 0.2);
    EXPECT_EQ(data.spareCount, 7);
}

TEST_F(SectionFileTest, NumbersBeyondFloatRangeAndHexFloatsReadAsFormattedInputReadsThem)
{
    // Past the float range a value is infinite, below it 0; hexadecimal floats are numbers too.
    const std::string text = "2000 9 3.0\n0 1 1.0\n"
                             "0x1.8p1 2 1e39\n"
                             "1e40 0x1p3 1 -1e-50\n"
                             "-3.5e38 0X.8 2 1e-40\n"
                             "1 1\n0x10 1e400\n0\n0 0\n0\n0 0\n0\n";
    COrvandelData3D data;
    data.AllocateAll(2000, 2000, 100);
    ASSERT_EQ(data.ReadSectionFile(Write("range.pvs", text)), 0);
    ASSERT_EQ(data.LineCount(), 1);
    // 0x1.8p1 is 1.5 times 2, which is 3. Likewise 0x1p3 is 8, 0X.8 is one half and 0x10 is 16.
    EXPECT_EQ(data.lines[0].position, 3.0f);
    // The largest float is about 3.4e38, so 1e39 and even -3.5e38 overflow. 1e400 below is too
    // large for a double as well.
    EXPECT_EQ(data.lines[0].secondCoordinate, INFINITY);
    const COrvandelData::Node& first = data.lines[0].nodes.at(0);
    EXPECT_EQ(first.x, INFINITY);
    EXPECT_EQ(first.elevation, 8.0f);
    EXPECT_EQ(first.weight, 0.0f);
    // Negative zero equals 0.0f, so the sign that survives the underflow of -1e-50 needs its own
    // check.
    EXPECT_TRUE(std::signbit(first.weight));
    const COrvandelData::Node& second = data.lines[0].nodes.at(1);
    EXPECT_EQ(second.x, -INFINITY);
    EXPECT_EQ(second.elevation, 0.5f);
    EXPECT_EQ(second.weight, std::strtof("1e-40", nullptr)) << "a subnormal float";
    EXPECT_EQ(data.gridNodeX(0, 0), 16.0f);
    EXPECT_EQ(data.gridNodeElevation(0, 0), INFINITY);
}

TEST_F(SectionFileTest, FileEndingEarlyKeepsWhatCameBeforeWithCountsOfWhatWasRead)
{
    COrvandelData3D data;
    // The sample serves as the earlier content. Parts the short files do not reach must still show
    // its values afterwards.
    FillSample(data);
    // Declares three lines, holds one and a half; nothing after.
    const std::string text = "2000 9 3.0\n0 3 1.0\n0.0 2 0.0\n0.0 5.0 1 1.0\n1.0 4.0 1 1.0\n2.0 3 0.0\n"
                             "2.0 3.0 1 1.0\n";
    ASSERT_EQ(data.ReadSectionFile(Write("cut.pvs", text)), 0);
    ASSERT_EQ(data.LineCount(), 2);
    // The header of the second line announces three nodes, but the count kept is that of the nodes
    // read.
    EXPECT_EQ(data.lines[1].nodes.size(), 1u);
    EXPECT_EQ(data.gridColumnCount, 2) << "the grid was not reached and stays";
    EXPECT_EQ(data.values(1, 1), 0.6f);
    EXPECT_EQ(data.points.size(), 1u);

    // A value table cut inside its second column keeps its first.
    const std::string cutTable = "2000 9 3.0\n0 0 1.0\n0 0\n0\n2 2\n0.0 0.0 1.5 0.1 0.2\n1.0 0.0 2.5 0.3\n";
    // Reads into the same data set again. The second column has its boundary 2.5 and one of two
    // values, so it is dropped as a whole and the column count becomes 1, while the layer count
    // stays 2 as declared.
    ASSERT_EQ(data.ReadSectionFile(Write("cut2.pvs", cutTable)), 0);
    EXPECT_EQ(data.LineCount(), 0);
    EXPECT_EQ(data.valueColumnCount, 1);
    EXPECT_EQ(data.layerCount, 2);
    EXPECT_EQ(data.values(0, 1), 0.2f);
    // The grid was reached this time and declared empty, so the sample's two columns are gone.
    EXPECT_EQ(data.gridColumnCount, 0);
    EXPECT_EQ(data.extraRecords.size(), 1u) << "not reached";
}

TEST_F(SectionFileTest, ItemsTheFileVersionLacksStayAsTheyWere)
{
    COrvandelData3D data;
    data.AllocateAll(2000, 2000, 100);
    data.extraPolylines = {{{1.0f, 2.0f, 3.0f}}};
    data.geoReference = std::make_unique<CGeoReference>();
    data.geoReference->kind = 3;
    // A site set with a grid georeference would overwrite this with its own layer count, 2 for the
    // file here. For a 2D file of version 9 the 9 must stay.
    data.SiteLabel(0).m_layerCount = 9;
    CNvalue boring;
    boring.m_position = 4.0f;
    data.borings.push_back(std::move(boring));
    // Version 9: no extra polylines, no georeference; version 19: borings only in a block.
    ASSERT_EQ(data.ReadSectionFile(Write("v9.pvs", "2000 9 3.0\n0 1 1.0\n0.0 0 0.0\n0 0\n0\n1 2\n0 0 1 2 3\n"
                                                   "0\n0 0\n0\n0\nName\n")),
              0);
    EXPECT_EQ(data.extraPolylines.size(), 1u);
    EXPECT_EQ(data.SiteLabelAt(0).m_layerCount, 9);
    EXPECT_TRUE(data.borings.empty()) << "before version 19 the file's (empty) boring list replaces them";
    CNvalue again;
    // Put back because the version 9 read emptied the list. The version 19 file below has no
    // boring block, so this one must survive.
    data.borings.push_back(std::move(again));
    ASSERT_EQ(
        data.ReadSectionFile(Write("v19.pvs", "2000 19 3.0\n0 0 1.0\n0 0\n0\n0 0\n0\n0 0\n0\n0\nName\n")), 0);
    EXPECT_EQ(data.borings.size(), 1u);
    EXPECT_TRUE(data.extraPolylines.empty()) << "version 10 on: the file's extra polylines";
}

// A refused read must leave the data set as it was, even when the damage comes late in the file.
// The global section name is the exception: it is cleared.
TEST_F(SectionFileTest, DamagedOrOversizedFilesAreRefusedAndChangeNothing)
{
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"blank first line", "\n2000 9 3.0\n"},
        {"letters in the header", "2000 nine 3.0\n0 0 1.0\n"},
        {"short line two", "2000 9 3.0\n0 1\n"},
        {"line count beyond the capacity", "2000 9 3.0\n0 6 1.0\n"},
        {"negative line count", "2000 9 3.0\n0 -1 1.0\n"},
        {"node count beyond the capacity", "2000 9 3.0\n0 1 1.0\n0.0 7 0.0\n"},
        {"short node line", "2000 9 3.0\n0 1 1.0\n0.0 1 0.0\n0.0 5.0\n"},
        {"grid columns beyond", "2000 9 3.0\n0 0 1.0\n7 1\n"},
        {"grid nodes beyond", "2000 9 3.0\n0 0 1.0\n1 4\n"},
        {"letters in the grid", "2000 9 3.0\n0 0 1.0\n1 1\n0.0 abc\n"},
        {"polyline points beyond", "2000 9 3.0\n0 0 1.0\n0 0\n1\n7 0 0 0\n"},
        {"layers beyond", "2000 9 3.0\n0 0 1.0\n0 0\n0\n1 4\n"},
        {"extra-record points beyond 201", "2000 9 3.0\n0 0 1.0\n0 0\n0\n0 0\n0\n1 0\n0.0 202 0.0\n"},
        {"points beyond 102", "2000 9 3.0\n0 0 1.0\n0 0\n0\n0 0\n0\n0 0\n103\n"},
        {"borings beyond 201", "2000 9 3.0\n0 0 1.0\n0 0\n0\n0 0\n0\n0 0\n0\n202\n"},
        {"extra polylines beyond", "2000 10 3.0\n0 0 1.0\n0 0\n0\n0 0\n0\n0 0\n0\n0\n9\n"},
        {"damaged georeference", "2003 11 3.0\n0 0 1.0\n0 0\n0\n0 0\n0\n0 0\n0\n0\n0\n1\n35.0\n"},
    };
    for (const Case& c : cases) {
        COrvandelData3D data;
        // Small capacities let short texts exceed them, such as 6 lines against 4, or 4 layers
        // against 2.
        data.AllocateAll(4, 5, 2);
        data.lines.resize(1);
        // Recognisable earlier content: x = 77 and version 11 occur together in no case, so the
        // checks below would notice a partly applied file.
        data.lines[0].nodes = {MakeNode(77, 0, 0, 0, 0)};
        data.version = 11;
        g_sectionName = "before";
        EXPECT_EQ(data.ReadSectionFile(Write("bad.pvs", c.text)), COrvandelData::kRefused) << c.what;
        EXPECT_EQ(data.LineCount(), 1) << c.what;
        EXPECT_EQ(data.lines[0].nodes[0].x, 77.0f) << c.what;
        EXPECT_EQ(data.version, 11) << c.what;
        // The georeference case starts with 2003 and would give 3, so the header must not be
        // applied before the rest of the file has been accepted.
        EXPECT_EQ(data.dimension, 2) << c.what;
        EXPECT_EQ(data.geoReference, nullptr) << c.what;
        EXPECT_EQ(g_sectionName, "") << c.what;
    }
    EXPECT_TRUE(m_ui.Messages().empty());
}

TEST_F(SectionFileTest, MissingFileOrUnallocatedDataSet)
{
    COrvandelData3D data;
    g_sectionName = "before";
    // A file that is not there returns -1, and the global name is cleared in this case as well.
    EXPECT_EQ(data.ReadSectionFile(Path("none.pvs")), -1);
    EXPECT_EQ(g_sectionName, "");
    // The file itself is valid and reads in other tests. It is refused here only because
    // AllocateAll was not called.
    EXPECT_EQ(data.ReadSectionFile(Write("old.pvs", kOldForm)), COrvandelData::kRefused);
    EXPECT_EQ(data.LineCount(), 0);
    // The writers do not create missing folders; they report the failure through their return
    // value.
    EXPECT_FALSE(data.WriteSectionFile(Path("no/such/folder/x.pvs"), 0, 0));
    EXPECT_FALSE(data.WriteSimpleSectionFile(Path("no/such/folder/x.vs"), 0));
}

TEST_F(SectionFileTest, EmptyNameLineReadsAsAnEmptyName)
{
    COrvandelData3D data;
    FillSample(data);
    data.unit = "ft";
    const std::string path = Path("unnamed.pvs");
    ASSERT_TRUE(data.WriteSectionFile(path, 0, 0));
    // The empty name still takes a line, between the last count and the unit marker. A reader that
    // skipped blank lines would take the marker for the name and then miss the unit.
    EXPECT_NE(ReadBack(path).find("\r\n0 \r\n\r\n//* UNIT *//\r\nft\r\n"), std::string::npos);

    struct Case {
        const char* what;
        std::string text;
        const char* name;
    } cases[] = {
        {"written by the full writer", ReadBack(path), ""},
        {"a blank name line", std::string(kOldForm) + "0\n  \t \n//* UNIT *//\nft\n", ""},
        {"a name after blanks", std::string(kOldForm) + "0\n  Line_B rest\n//* UNIT *//\nft\n", "Line_B"},
        {"a name on the line of the count before it", std::string(kOldForm) + "0 Line_C\n//* UNIT *//\nft\n",
         "Line_C"},
    };
    for (const Case& c : cases) {
        COrvandelData3D back;
        back.AllocateAll(2000, 2000, 100);
        // Preset so that an empty result shows that the name was replaced and not just left alone.
        back.sectionName = "before";
        ASSERT_EQ(back.ReadSectionFile(Write("name.pvs", c.text)), 0) << c.what;
        EXPECT_EQ(g_sectionName, c.name) << c.what;
        EXPECT_EQ(back.sectionName, c.name) << c.what;
        EXPECT_EQ(back.unit, "ft") << c.what;
    }
}

TEST_F(SectionFileTest, LongNameIsCutTo1023Units)
{
    // One word of 1500 letters, so it is the length limit that ends the name and not a blank.
    const std::string text = std::string(kOldForm) + "0\n" + std::string(1500, 'n') + "\n";
    COrvandelData3D data;
    data.AllocateAll(2000, 2000, 100);
    ASSERT_EQ(data.ReadSectionFile(Write("long.pvs", text)), 0);
    EXPECT_EQ(g_sectionName, std::string(1023, 'n'));
}
