/*
 * Drives the saving and opening of 3D models through temporary files and checks the bytes on disk,
 * the model read back and the messages given to the user. Saving answers 1 for success and 0 for
 * failure; opening answers 0 for success and -1 for a refusal. A CScriptedUserInteraction is
 * created before the call under test and collects the messages. MakeModel and FillBlock supply the
 * data, and tests of a refusal compare the model with an equal twin or a known value to show that
 * it was left alone. Tests that need resource limits run the call in a child process.
 */
#include "interchange/standardxml/StandardXmlModel.h"
#include "support/FileBytes.h"
#include "support/ScriptedUserInteraction.h"

#include "model/GridModel.h"
#include "platform/UserInteraction.h"
#include "platform/xml/XmlTestSupport.h"
#include "survey/metadata/SiteAndDataInformation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using xmltest::TempPath;

namespace
{

// A model of nx x ny x nz cells whose values tell their indices, with extents and sizes set.
void MakeModel(CGridModel& model, int nx, int ny, int nz)
{
    // The dimensions are kept twice: Allocate makes the cells, and modelNX, modelNY and modelNZ
    // are set by hand to the same sizes. The x and y extents grow from their minimum while z is
    // counted down from the top, so nz = 1 gives zmin = 48 - 1.25 = 46.75.
    model.Allocate(nx, ny, nz);
    model.modelNX = nx;
    model.modelNY = ny;
    model.modelNZ = nz;
    model.DX = 2.5f;
    model.DY = 5.0f;
    model.DZ = 1.25f;
    model.xmin = -100.0f;
    model.xmax = model.xmin + nx * model.DX;
    model.ymin = 20.5f;
    model.ymax = model.ymin + ny * model.DY;
    model.zmax = 48.0f;
    model.zmin = model.zmax - nz * model.DZ;
    // Cell (2, 1, 2) becomes 2000 + 10 + 2 + 0.25 = 2012.25, so a misplaced value shows where it
    // came from. Values stay distinct while nz is at most 10 and ny at most 100. The quarter is
    // exact both in a float and in six decimals, so a written value reads back equal.
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            for (int k = 0; k < nz; ++k)
                model.Value(i, j, k) = 1000.0f * i + 10.0f * j + k + 0.25f;
}

// Compares the dimensions, sizes, extents and cells exactly, without tolerance. It does not look
// at modelNX and its siblings, the maps, the slices or the hidden cell count; a test that cares
// about those checks them itself.
void ExpectSameModel(const CGridModel& a, const CGridModel& b)
{
    EXPECT_EQ(a.NX, b.NX);
    EXPECT_EQ(a.NY, b.NY);
    EXPECT_EQ(a.NZ, b.NZ);
    EXPECT_EQ(a.DX, b.DX);
    EXPECT_EQ(a.DY, b.DY);
    EXPECT_EQ(a.DZ, b.DZ);
    EXPECT_EQ(a.xmin, b.xmin);
    EXPECT_EQ(a.xmax, b.xmax);
    EXPECT_EQ(a.ymin, b.ymin);
    EXPECT_EQ(a.ymax, b.ymax);
    EXPECT_EQ(a.zmin, b.zmin);
    EXPECT_EQ(a.zmax, b.zmax);
    // This has to be an ASSERT: with different counts the loop below would index past the end of
    // the smaller model. The loop asserts too, so that a shifted model reports its first wrong
    // cell and not thousands of them.
    ASSERT_EQ(a.CellCount(), b.CellCount());
    for (size_t c = 0; c < a.CellCount(); ++c)
        ASSERT_EQ(a.Values()[c], b.Values()[c]) << "cell " << c;
}

// A block whose every field the XML form carries differs from the defaults.
void FillBlock(CSiteAndDataInformation& block)
{
    // The ampersand and the angle brackets have to be escaped in XML, so this text also tests the
    // escaping.
    block.m_investigation.m_project = "Dam & levee <A>";
    block.m_investigation.m_investigationName = "Second survey";
    block.m_investigation.m_client = "\xE5\x9C\xB0\xE7\x9B\xA4"; // "地盤"
    block.m_investigation.m_contractor = "Contractor Ltd.";
    block.m_investigation.m_application = "Foundation";
    block.m_investigation.m_site = "North bank";
    // Latitude and longitude have six decimals, just what "%f" writes, so they read back as the
    // same doubles. A seventh decimal would be lost and break the equality checks.
    block.m_site.m_latitude = 35.681236;
    block.m_site.m_longitude = 139.767125;
    block.m_site.m_elevation = 12.5f;
    block.m_site.m_name = "Station square";
    block.m_survey.m_methodText = "RESISTIVITY3D";
    // Index 1 is not the index of RESISTIVITY3D, which is 6, so a reader that merely kept or
    // carried the index would be noticed.
    block.m_survey.m_methodIndex = 1;
    block.m_survey.m_acquisition.m_operator = "Operator A";
    block.m_survey.m_acquisition.m_acquisitionDate = "2020-12-01";
    block.m_survey.m_acquisition.m_method = "Dipole-dipole";
    block.m_survey.m_acquisition.m_instrument = "Meter 3";
    block.m_survey.m_analysis.m_analyst = "Analyst B";
    block.m_survey.m_analysis.m_method = "Inversion";
    block.m_survey.m_analysis.m_software = "Voxtra";
    block.m_database.m_databaseName = "survey-db";
    block.m_database.m_fileName = "model.md3";
    block.m_database.m_folderPath = "/data/surveys";
    block.m_database.m_databaseId = 42;
}

// The model and block of tests/fixtures/standardxml/exact_model.xml, a document written by the
// DOM writer that wrote every node, cells included, before the cells were streamed.
void MakeFixtureModel(CGridModel& model, CSiteAndDataInformation& block)
{
    // MakeModel fills all 24 cells, so the special values have to be set after it. They cover what
    // is hard to print or parse: the missing value, a negative zero, very large magnitudes, a
    // number too small for six decimals, and numbers that have no exact binary form.
    MakeModel(model, 3, 2, 4);
    model.Value(0, 0, 1) = kMissingValue;
    model.Value(0, 1, 2) = -0.0f;
    model.Value(1, 0, 0) = 1e30f;
    model.Value(1, 0, 3) = 1.5e-7f;
    model.Value(1, 1, 1) = 123456.789f;
    model.Value(2, 0, 2) = -3.4028235e38f;
    model.Value(2, 1, 3) = 0.1f;
    FillBlock(block);
    // Has to follow FillBlock, which sets the index to 1.
    block.m_survey.m_methodIndex = 0;
}

std::string FixturePath(const char* name)
{
    return std::string(QUELLION_FIXTURES) + "/standardxml/" + name;
}

// Runs `body` in a child process (for limits that must not touch the test program) and returns
// its exit status, or -1 when it did not exit normally.
template <typename F> int InChild(F body)
{
    // The child starts with a copy of the test's memory, so the body can use the test's variables,
    // but nothing it changes there comes back. A failed gtest check inside it would go unnoticed
    // by the parent, so the body reports through its return value, of which the low eight bits
    // survive as the exit status.
    pid_t pid = fork();
    // Using _exit ends the child here without running exit handlers or flushing stdio buffers
    // copied from the parent. Returning instead would let the child go on and run the remaining
    // tests a second time.
    if (pid == 0)
        _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal, for example by the abort after an uncaught exception, gives -1
    // and so cannot be mistaken for the 0 of success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Body(const std::string& file)
{
    // Drops the declaration and the comment before the root. A file without a "site" tag comes
    // back complete, so the failing comparison shows what was written.
    size_t at = file.find("<site>");
    return at == std::string::npos ? file : file.substr(at);
}

} // namespace

TEST(StandardXmlModel, WritesTheDocumentExactly)
{
    CScriptedUserInteraction ui;
    CGridModel model;
    MakeModel(model, 1, 2, 1);
    std::string path = TempPath("golden.xml");
    ASSERT_EQ(SaveModelToStandardXml(path, nullptr, &model), 1);
    // Pins the layout byte for byte: CR LF after the declaration, the comment and the root, and no
    // break inside the root. Without a block the header is still there, as an empty element. The
    // extents follow from MakeModel: y max is 20.5 + 2 x 5 = 30.5, and the second cell, at j = 1,
    // holds 10.25.
    EXPECT_EQ(ReadBytes(path),
              "<?xml version=\"1.0\"?>\r\n"
              "<!--ZAV CORPORTION STANDARD XML MODEL 3D-->\r\n"
              "<site><database><database>ZAV_CORPORATION.STANDARD.FORMAT.2020.12</database></database>"
              "<header/><model_3d><cube><cube_nx>1</cube_nx><cube_ny>2</cube_ny><cube_nz>1</cube_nz>"
              "<cube_dx>2.500000</cube_dx><cube_dy>5.000000</cube_dy><cube_dz>1.250000</cube_dz>"
              "<cube_x_min>-100.000000</cube_x_min><cube_x_max>-97.500000</cube_x_max>"
              "<cube_y_min>20.500000</cube_y_min><cube_y_max>30.500000</cube_y_max>"
              "<cube_z_min>46.750000</cube_z_min><cube_z_max>48.000000</cube_z_max>"
              "<cube_data i=\"0\" j=\"0\" k=\"0\">0.250000</cube_data>"
              "<cube_data i=\"0\" j=\"1\" k=\"0\">10.250000</cube_data>"
              "</cube></model_3d></site>\r\n");
    EXPECT_TRUE(ui.Messages().empty());
}

TEST(StandardXmlModel, StreamedDocumentIsTheDomWritersDocumentByteForByte)
{
    CScriptedUserInteraction ui;
    CGridModel model;
    CSiteAndDataInformation block;
    MakeFixtureModel(model, block);
    std::string path = TempPath("exact.xml");
    ASSERT_EQ(SaveModelToStandardXml(path, &block, &model), 1);
    // The stored document is the reference for the whole output, header and special values
    // included, so any change in spacing, number format or element order fails here.
    EXPECT_EQ(ReadBytes(path), ReadBytes(FixturePath("exact_model.xml")));
    EXPECT_TRUE(ui.Messages().empty());

    // And it reads back as written, up to what "%f" keeps of a value.
    CGridModel read;
    ASSERT_EQ(OpenModelFromStandardXml(FixturePath("exact_model.xml"), nullptr, read, 0.0f), 0);
    ASSERT_EQ(read.CellCount(), 24u);
    EXPECT_EQ(read.Value(0, 0, 1), kMissingValue);
    // An equality check would pass for a positive zero too, since -0.0 == 0.0. The sign bit shows
    // that "-0.000000" was written and read with its sign.
    EXPECT_TRUE(std::signbit(read.Value(0, 1, 2)));
    EXPECT_EQ(read.Value(1, 0, 0), 1e30f);
    // This cell held 1.5e-7, which "%f" prints as "0.000000", so the value is lost by the format
    // and zero is the right answer.
    EXPECT_EQ(read.Value(1, 0, 3), 0.0f);
    EXPECT_EQ(read.Value(1, 1, 1), 123456.789f);
    EXPECT_EQ(read.Value(2, 0, 2), -3.4028235e38f);
    EXPECT_EQ(read.Value(2, 1, 3), 0.1f);
    // An ordinary cell next to the special ones: 2000 + 10 + 2 + 0.25.
    EXPECT_EQ(read.Value(2, 1, 2), 2012.25f);
}

TEST(StandardXmlModel, CellsAreWrittenWithKInnermost)
{
    CScriptedUserInteraction ui;
    CGridModel model;
    MakeModel(model, 1, 2, 2);
    std::string path = TempPath("order.xml");
    ASSERT_EQ(SaveModelToStandardXml(path, nullptr, &model), 1);
    std::string file = ReadBytes(path);
    // Each index is matched as a single digit, which is enough while the dimensions stay at ten or
    // below.
    std::regex cell("<cube_data i=\"(\\d)\" j=\"(\\d)\" k=\"(\\d)\">");
    std::string order;
    for (auto it = std::sregex_iterator(file.begin(), file.end(), cell); it != std::sregex_iterator(); ++it)
        order += (*it)[1].str() + (*it)[2].str() + (*it)[3].str() + " ";
    // Reading gives the values to the cells in document order and ignores the i, j and k
    // attributes, so this order is part of the format and not a matter of taste: changed here
    // alone, models would come back with their cells permuted.
    EXPECT_EQ(order, "000 001 010 011 ");
}

TEST(StandardXmlModel, HeaderFileWithoutModelHoldsOnlyDatabaseAndHeader)
{
    CScriptedUserInteraction ui;
    std::string path = TempPath("header_info.xml");
    // A null model leaves out "model_3d" altogether, whereas a null block still gives an empty
    // "header". The save counts as successful.
    ASSERT_EQ(SaveModelToStandardXml(path, nullptr, nullptr), 1);
    EXPECT_EQ(Body(ReadBytes(path)), "<site><database><database>ZAV_CORPORATION.STANDARD.FORMAT.2020.12"
                                     "</database></database><header/></site>\r\n");
}

TEST(StandardXmlModel, ModelRoundTrip)
{
    CScriptedUserInteraction ui;
    CGridModel written;
    MakeModel(written, 4, 3, 5);
    written.Value(2, 1, 3) = kMissingValue;
    std::string path = TempPath("roundtrip.xml");
    ASSERT_EQ(SaveModelToStandardXml(path, nullptr, &written), 1);

    CGridModel read;
    // The reader is handed a model already in use. Its 7 x 7 maps and its slice position belong to
    // the old grid and would not fit 4 x 3 x 5 cells, so after reading the maps have to be gone
    // and the slice back at 0.
    read.Allocate(7, 7, 7); // an older model with maps of its own size
    read.surfaceMap.Allocate(7, 7, 3.0f);
    read.distanceMap.Allocate(7, 7, -1.0f);
    read.sliceXZ = 4;
    // The last argument is the value below which cells are hidden. Values for i = 1 end at 1000 +
    // 20 + 4 + 0.25 = 1024.25 and those for i = 2 start at 2000.25, so 1500 separates them: 30
    // cells are hidden, and the missing cell at (2, 1, 3) makes 31.
    ASSERT_EQ(OpenModelFromStandardXml(path, nullptr, read, 1500.0f), 0);
    ExpectSameModel(written, read);
    EXPECT_EQ(read.modelNX, 4);
    EXPECT_EQ(read.modelNZ, 5);
    EXPECT_TRUE(read.CellsFit());
    EXPECT_FALSE(read.surfaceMap.Exists());
    EXPECT_FALSE(read.distanceMap.Exists());
    EXPECT_EQ(read.sliceXZ, 0);
    // Cells 0..1999 hold i = 0 and i = 1 (values below 1500), plus the missing cell.
    EXPECT_EQ(read.hiddenCellCount, 2 * 3 * 5 + 1);
    // The neighbour at k + 1 is the missing cell. This cell's face towards it is therefore exposed
    // and has to be flagged, which shows that the faces were recomputed for the new cells and
    // hidden state.
    EXPECT_EQ(read.CellFlags(2, 1, 2).faceDown, 1);
    EXPECT_TRUE(ui.Messages().empty());
}

TEST(StandardXmlModel, ModelHeaderAndMetadataRoundTrip)
{
    CScriptedUserInteraction ui;
    CGridModel written;
    MakeModel(written, 2, 3, 2);
    CSiteAndDataInformation out;
    FillBlock(out);
    std::string path = TempPath("with-header.xml");
    ASSERT_EQ(SaveModelToStandardXml(path, &out, &written), 1);

    CGridModel read;
    // The block read into starts from the defaults, and FillBlock's values differ from them, so an
    // element that is not read cannot pass unnoticed.
    CSiteAndDataInformation in;
    ASSERT_EQ(OpenModelFromStandardXml(path, &in, read, 0.0f), 0);
    ExpectSameModel(written, read);
    EXPECT_EQ(in.m_investigation.m_project, out.m_investigation.m_project);
    EXPECT_EQ(in.m_investigation.m_investigationName, out.m_investigation.m_investigationName);
    EXPECT_EQ(in.m_investigation.m_client, out.m_investigation.m_client);
    EXPECT_EQ(in.m_investigation.m_contractor, out.m_investigation.m_contractor);
    EXPECT_EQ(in.m_investigation.m_application, out.m_investigation.m_application);
    EXPECT_EQ(in.m_investigation.m_site, out.m_investigation.m_site);
    EXPECT_EQ(in.m_site.m_latitude, out.m_site.m_latitude);
    EXPECT_EQ(in.m_site.m_longitude, out.m_site.m_longitude);
    EXPECT_EQ(in.m_site.m_elevation, out.m_site.m_elevation);
    EXPECT_EQ(in.m_site.m_name, out.m_site.m_name);
    EXPECT_EQ(in.m_survey.m_methodText, "RESISTIVITY3D");
    EXPECT_EQ(in.m_survey.m_methodIndex, 6); // recomputed from the text, not carried
    EXPECT_EQ(in.m_survey.m_acquisition.m_operator, out.m_survey.m_acquisition.m_operator);
    EXPECT_EQ(in.m_survey.m_acquisition.m_acquisitionDate, out.m_survey.m_acquisition.m_acquisitionDate);
    EXPECT_EQ(in.m_survey.m_acquisition.m_method, out.m_survey.m_acquisition.m_method);
    EXPECT_EQ(in.m_survey.m_acquisition.m_instrument, out.m_survey.m_acquisition.m_instrument);
    EXPECT_EQ(in.m_survey.m_analysis.m_analyst, out.m_survey.m_analysis.m_analyst);
    EXPECT_EQ(in.m_survey.m_analysis.m_method, out.m_survey.m_analysis.m_method);
    EXPECT_EQ(in.m_survey.m_analysis.m_software, out.m_survey.m_analysis.m_software);
    EXPECT_EQ(in.m_database.m_databaseName, out.m_database.m_databaseName);
    EXPECT_EQ(in.m_database.m_fileName, out.m_database.m_fileName);
    EXPECT_EQ(in.m_database.m_folderPath, out.m_database.m_folderPath);
    EXPECT_EQ(in.m_database.m_databaseId, 42);

    // The header's leaves end their lines; nothing else in the root is separated.
    std::string file = ReadBytes(path);
    // Both searches cover the joints between elements: a line break after a leaf, the escaped
    // characters, and none between the end of the header and the start of the model.
    EXPECT_NE(
        file.find(
            "<header><investigation><project>Dam &amp; levee &lt;A&gt;</project>\n<investigation_name>"),
        std::string::npos);
    EXPECT_NE(file.find("</database_information></header><model_3d><cube>"), std::string::npos);
    EXPECT_TRUE(ui.Messages().empty());
}

TEST(StandardXmlModel, RefusedCubeLeavesTheMetadataAsItWas)
{
    CScriptedUserInteraction ui;
    std::string path = TempPath("bad-cube-with-header.xml");
    // The header is complete and comes before the cube, which lacks nearly all its fields. By the
    // time the reader can refuse the cube it has already passed the project text, so the metadata
    // must not be handed over until the cube is accepted.
    WriteBytes(path, "<site><header><investigation><project>New</project></investigation></header>"
                     "<model_3d><cube><cube_nx>1</cube_nx></cube></model_3d></site>");
    CGridModel model;
    CSiteAndDataInformation block;
    block.m_investigation.m_project = "Old";
    EXPECT_EQ(OpenModelFromStandardXml(path, &block, model, 0.0f), -1);
    EXPECT_EQ(block.m_investigation.m_project, "Old");
}

// No cells at all is a valid model and not a refusal, in both directions.
TEST(StandardXmlModel, EmptyModelRoundTrips)
{
    CScriptedUserInteraction ui;
    CGridModel empty;
    std::string path = TempPath("empty-model.xml");
    ASSERT_EQ(SaveModelToStandardXml(path, nullptr, &empty), 1);
    CGridModel read;
    // Eight cells beforehand, so that a count of zero proves they were replaced.
    MakeModel(read, 2, 2, 2);
    EXPECT_EQ(OpenModelFromStandardXml(path, nullptr, read, 0.0f), 0);
    EXPECT_EQ(read.NX, 0);
    EXPECT_EQ(read.CellCount(), 0u);
}

TEST(StandardXmlModel, ReadsAHandWrittenIndentedDocument)
{
    CScriptedUserInteraction ui;
    CGridModel model;
    CSiteAndDataInformation block;
    block.m_investigation.m_client = "Kept";
    // The limit of 200 lies between the first two cells, 150 and 200.5.
    ASSERT_EQ(OpenModelFromStandardXml(std::string(QUELLION_FIXTURES) + "/standardxml/small_model.xml",
                                       &block, model, 200.0f),
              0);
    EXPECT_EQ(block.m_investigation.m_project, "Hand-written");
    EXPECT_EQ(block.m_investigation.m_client, "Kept"); // an element without text keeps the field
    EXPECT_EQ(block.m_site.m_latitude, 35.5);
    EXPECT_EQ(block.m_site.m_longitude, 139.25);
    EXPECT_EQ(block.m_survey.m_methodIndex, 6);
    EXPECT_EQ(block.m_survey.m_analysis.m_analyst, "Hand");
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_EQ(model.NX, 2);
    EXPECT_EQ(model.NY, 1);
    EXPECT_EQ(model.NZ, 3);
    EXPECT_EQ(model.DX, 5.0f);
    EXPECT_EQ(model.DZ, 2.5f);
    EXPECT_EQ(model.xmin, -10.0f);
    EXPECT_EQ(model.ymin, 100.5f);
    EXPECT_EQ(model.zmax, 50.0f);
    // Cells take the values in document order, whatever their attributes say.
    const float expected[] = {150.0f, 200.5f, 250.0f, kMissingValue, 300.25f, 1000.0f};
    ASSERT_EQ(model.CellCount(), 6u);
    for (size_t c = 0; c < 6; ++c)
        EXPECT_EQ(model.Values()[c], expected[c]) << c;
    // Hidden are the 150, which is below the limit, and the missing cell.
    EXPECT_EQ(model.hiddenCellCount, 2);
}

TEST(StandardXmlModel, RefusedDocumentLeavesTheModelAsItWas)
{
    const std::string head = "<site><database><database>X</database></database><header/>";
    // Shared by the cases: valid cell sizes and extents, so that a case fails for the dimensions
    // or cells it passes in, and not for something else.
    const std::string sizes =
        "<cube_dx>1</cube_dx><cube_dy>1</cube_dy><cube_dz>1</cube_dz>"
        "<cube_x_min>0</cube_x_min><cube_x_max>1</cube_x_max><cube_y_min>0</cube_y_min>"
        "<cube_y_max>1</cube_y_max><cube_z_min>0</cube_z_min><cube_z_max>1</cube_z_max>";
    // Puts the dimensions first, then the sizes, then the cells, inside an otherwise complete
    // document.
    auto cube = [&](const std::string& dims, const std::string& cells) {
        return head + "<model_3d><cube>" + dims + sizes + cells + "</cube></model_3d></site>";
    };
    // The basis of several cases is a 1 x 1 x 2 cube, which needs exactly two cells.
    const std::string one = "<cube_nx>1</cube_nx><cube_ny>1</cube_ny><cube_nz>2</cube_nz>";
    const std::string twoCells = "<cube_data>1</cube_data><cube_data>2</cube_data>";
    // Some cases have a trap in their numbers. Sizes -1 x 1 x -2 multiply to 2 and would match the
    // two cells, so each size has to be checked and not just the product. In "unparsable size" the
    // ten characters "<cube_dx>1" are replaced to turn the 1 into an x. A cell's number in a
    // message counts from 0 in document order, so "cell 1" is the second one.
    struct Case {
        const char* what;
        std::string document;
        const char* reason; // part of the message
    } cases[] = {
        {"not XML", "this is not XML", "was not read"},
        {"not well-formed", head + "<model_3d><cube></model_3d></site>", "was not read"},
        {"no model_3d", head + "</site>", "\"model_3d\""},
        {"no cube", head + "<model_3d/></site>", "\"cube\""},
        {"missing cube_nz", cube("<cube_nx>1</cube_nx><cube_ny>1</cube_ny>", twoCells), "\"cube_nz\""},
        {"unparsable size",
         cube(one, twoCells).replace(cube(one, twoCells).find("<cube_dx>1"), 10, "<cube_dx>x"),
         "\"cube_dx\""},
        {"empty size", cube("<cube_nx></cube_nx><cube_ny>1</cube_ny><cube_nz>2</cube_nz>", twoCells),
         "\"cube_nx\""},
        {"fewer cells", cube(one, "<cube_data>1</cube_data>"), "holds 1"},
        {"more cells", cube(one, twoCells + "<cube_data>3</cube_data>"), "holds 3"},
        {"cell not a number", cube(one, "<cube_data>1</cube_data><cube_data>fast</cube_data>"), "cell 1"},
        {"cell without text", cube(one, "<cube_data>1</cube_data><cube_data/>"), "cell 1"},
        {"negative size", cube("<cube_nx>-1</cube_nx><cube_ny>1</cube_ny><cube_nz>-2</cube_nz>", twoCells),
         "not valid"},
        {"2 GB declared",
         cube("<cube_nx>2000</cube_nx><cube_ny>1000</cube_ny><cube_nz>1000</cube_nz>", twoCells), "holds 2"},
        {"beyond int32",
         cube("<cube_nx>2000000</cube_nx><cube_ny>2000000</cube_ny><cube_nz>2000000</cube_nz>", twoCells),
         "holds 2"},
        // 2^30 x 2^30 x 16 is 2^64: a 64-bit product wraps to 0 and would match no cells.
        {"size product wraps 64 bits",
         cube("<cube_nx>1073741824</cube_nx><cube_ny>1073741824</cube_ny><cube_nz>16</cube_nz>", ""),
         "holds 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new one for each case, so the message count below starts from zero.
        CScriptedUserInteraction ui;
        CGridModel model, before;
        MakeModel(model, 3, 2, 2);
        MakeModel(before, 3, 2, 2);
        // A 3 x 2 map that fits the model. After the refusal it still has to fit, which would fail
        // if the reader had dropped the map or changed the dimensions before finding the error.
        model.surfaceMap.Allocate(3, 2, 9.0f);
        std::string path = TempPath("bad.xml");
        WriteBytes(path, c.document);
        EXPECT_EQ(OpenModelFromStandardXml(path, nullptr, model, 0.0f), -1);
        ExpectSameModel(before, model);
        EXPECT_TRUE(model.MapFits(model.surfaceMap));
        EXPECT_EQ(model.modelNX, 3);
        // One message, not several: an early error must not be followed by others that it caused.
        // The ASSERT also guards the index in the next line.
        ASSERT_EQ(ui.Messages().size(), 1u);
        EXPECT_NE(ui.Messages()[0].find(c.reason), std::string::npos) << ui.Messages()[0];
    }
}

// A file that is not a model is refused at the first sign of it, and what the reading holds
// at once stays bounded whatever the file's size: a text or header of more than 16 MB ends it.
TEST(StandardXmlModel, AFileThatIsNoModelIsRefusedAsSoonAsItShowsIt)
{
    // 17 MB, which is 1 MB over the limit.
    std::string longText(17u << 20, 'a');
    // The same amount made of many small groups. No single text here is long, so this is refused
    // for the size of the header as a whole, while the case before it is refused for one text.
    std::string manyProjects;
    while (manyProjects.size() < (17u << 20))
        manyProjects += "<investigation><project>p</project></investigation>\n";
    const std::string held =
        "it holds a text or element of more than 16 MB, larger than a file of its kind has";
    // The reasons are compared in full and not searched for, so they have to match the wording to
    // the letter. In the first case a reader that went on past the root would complain about the
    // end tag "way" instead of the root's name.
    const struct {
        const char* what;
        std::string document; // none: no file at all
        std::string reason;
    } cases[] = {
        // Nothing past the root is read: the broken end tag is never met.
        {"another root", "<?xml version=\"1.0\"?>\n<osm version=\"0.6\"><node id=\"1\"/></way>",
         "it is not a 3D model document: its root element is \"osm\", not \"site\""},
        {"a long text in the root", "<site>" + longText + "</site>", held},
        {"a long header", "<site><header>" + manyProjects + "</header></site>", held},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CScriptedUserInteraction ui;
        CGridModel model, before;
        MakeModel(model, 2, 2, 2);
        MakeModel(before, 2, 2, 2);
        const std::string path = TempPath("not-a-model.xml");
        WriteBytes(path, c.document);
        EXPECT_EQ(OpenModelFromStandardXml(path, nullptr, model, 0.0f), -1);
        ExpectSameModel(before, model);
        // Comparing the complete list checks the count, the path and the wording in one step.
        EXPECT_EQ(ui.Messages(), std::vector<std::string>{"The 3D model XML file \"" + path +
                                                          "\" was not read: " + c.reason + "."});
    }
}

TEST(StandardXmlModel, AFileThatCannotBeOpenedSaysTheSystemsReason)
{
    CScriptedUserInteraction ui;
    CGridModel model;
    // The folder does not exist, so opening fails before any XML is looked at. The message differs
    // from that for bad content: the file "cannot be read" instead of "was not read", followed by
    // the system's text for the error.
    const std::string path = TempPath("no-such-folder/model.xml");
    EXPECT_EQ(OpenModelFromStandardXml(path, nullptr, model, 0.0f), -1);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"The file \"" + path +
                                                      "\" cannot be read: No such file or directory."});
}

TEST(StandardXmlModel, RefusesAGeometryNoModelCanHaveAndASizeBeyondInt32)
{
    // A 1 x 1 x 2 cube whose sizes and extents the case replaces one at a time.
    auto document = [](const std::string& field, const std::string& text) {
        // Goes through the twelve fields in order and swaps in the given text where the name
        // matches. A name that matches none, such as the empty one used at the end, gives the
        // unchanged document.
        const std::pair<std::string, std::string> fields[] = {
            {"cube_nx", "1"},    {"cube_ny", "1"},    {"cube_nz", "2"},    {"cube_dx", "5"},
            {"cube_dy", "5"},    {"cube_dz", "2.5"},  {"cube_x_min", "0"}, {"cube_x_max", "5"},
            {"cube_y_min", "0"}, {"cube_y_max", "5"}, {"cube_z_min", "0"}, {"cube_z_max", "5"}};
        std::string d = "<site><header/><model_3d><cube>";
        for (const auto& [name, value] : fields)
            d += "<" + name + ">" + (name == field ? text : value) + "</" + name + ">";
        return d + "<cube_data>1</cube_data><cube_data>2</cube_data></cube></model_3d></site>";
    };
    // The two kinds of limit show in the numbers. Extents are held as floats, so 1e308 overflows
    // and is reported as inf, while -1e20 is finite and still beyond 1e+12. For the dimensions,
    // 4294967295 is 2^32 - 1 and does not fit in 32 bits, and the twenty nines exceed even 64 bits
    // and are reported as the largest 64-bit number.
    struct Case {
        const char* field;
        const char* text;
        const char* reason; // after "was not read: "
    } cases[] = {
        {"cube_dx", "nan", "it is damaged: the cell size DX is not a number"},
        {"cube_dy", "inf", "it is damaged: the cell size DY (inf) is beyond 1e+12"},
        {"cube_dz", "-2.5", "it is damaged: the cell size DZ is negative (-2.5)"},
        {"cube_dz", "0", "it is damaged: the cell size DZ is 0, but cells need a positive size"},
        {"cube_x_min", "1e308", "it is damaged: the coordinate x min (inf) is beyond 1e+12"},
        {"cube_z_max", "-1e20", "it is damaged: the coordinate z max (-1e+20) is beyond 1e+12"},
        {"cube_y_max", "NaN", "it is damaged: the coordinate y max is not a number"},
        // Read as int32, 4294967295 used to wrap round to -1.
        {"cube_nx", "4294967295", "the model size 4294967295 x 1 x 2 is too large"},
        {"cube_nz", "99999999999999999999", "the model size 1 x 1 x 9223372036854775807 is too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.text);
        CScriptedUserInteraction ui;
        CGridModel model, before;
        // The old model has 12 cells and the document two, so a partly applied document would show
        // at once.
        MakeModel(model, 3, 2, 2);
        MakeModel(before, 3, 2, 2);
        const std::string path = TempPath("geometry.xml");
        WriteBytes(path, document(c.field, c.text));
        EXPECT_EQ(OpenModelFromStandardXml(path, nullptr, model, 0.0f), -1);
        ExpectSameModel(before, model);
        EXPECT_EQ(ui.Messages(), std::vector<std::string>{"The 3D model XML file \"" + path +
                                                          "\" was not read: " + c.reason + "."});
    }
    // The document the cases start from is a model.
    CScriptedUserInteraction ui;
    // Without this check the cases above would prove little: a fault in the shared document would
    // refuse all of them. Here it is read unchanged and accepted.
    CGridModel model;
    const std::string path = TempPath("geometry.xml");
    WriteBytes(path, document("", ""));
    EXPECT_EQ(OpenModelFromStandardXml(path, nullptr, model, 0.0f), 0);
    EXPECT_EQ(model.NZ, 2);
    EXPECT_EQ(model.DZ, 2.5f);
    EXPECT_TRUE(ui.Messages().empty());
}

TEST(StandardXmlModel, ReadsTheCubeByTheDomReadersRules)
{
    const std::string head = "<site><database><database>X</database></database><header/>";
    const std::string sizes =
        "<cube_dx>1</cube_dx><cube_dy>1</cube_dy><cube_dz>1</cube_dz>"
        "<cube_x_min>0</cube_x_min><cube_x_max>1</cube_x_max><cube_y_min>0</cube_y_min>"
        "<cube_y_max>1</cube_y_max><cube_z_min>0</cube_z_min><cube_z_max>1</cube_z_max>";
    // Two cells, so a case can show for the first and the second separately what is taken from
    // their content.
    const std::string one = "<cube_nx>1</cube_nx><cube_ny>1</cube_ny><cube_nz>2</cube_nz>";
    auto cube = [&](const std::string& content) {
        return head + "<model_3d><cube>" + content + "</cube></model_3d></site>";
    };
    // The rules behind the expected numbers: a value is taken from the element's first text or
    // CDATA node and later ones are ignored, so "1<!--x-->5" is 1 and not 15, and "[-2]" followed
    // by 9 is -2. Character references are resolved first, which makes "&#49;&#x2E;5" 1.5. Of two
    // equal fields the first wins, so the cube_nz of 9 has no effect. Cells count just as direct
    // children of the first cube: the 9 inside "x" and the 8 in the second cube are passed over.
    const struct {
        const char* what;
        std::string document;
        float first, second; // the two cells read
    } cases[] = {
        {"sizes after the cells", cube("<cube_data>1</cube_data><cube_data>2</cube_data>" + sizes + one), 1,
         2},
        {"the first of two sizes",
         cube(one + "<cube_nz>9</cube_nz>" + sizes + "<cube_data>1</cube_data><cube_data>2</cube_data>"), 1,
         2},
        {"text cut by a comment",
         cube(one + sizes + "<cube_data>1<!--x-->5</cube_data><cube_data> 2 </cube_data>"), 1, 2},
        {"references and CDATA",
         cube(one + sizes + "<cube_data>&#49;&#x2E;5</cube_data><cube_data><![CDATA[-2]]>9</cube_data>"),
         1.5f, -2},
        {"blank text before CDATA",
         cube(one + sizes + "<cube_data>1</cube_data><cube_data>\n <![CDATA[7]]></cube_data>"), 1, 7},
        {"other elements among the cells",
         cube(one + "<x><cube_data>9</cube_data></x>" + sizes +
              "<cube_data>1</cube_data><y/><cube_data>2</cube_data>"),
         1, 2},
        {"a second cube and model_3d are passed over",
         head + "<model_3d><cube>" + one + sizes +
             "<cube_data>1</cube_data><cube_data>2</cube_data></cube><cube>" + one + sizes +
             "<cube_data>8</cube_data></cube></model_3d><model_3d/></site>",
         1, 2},
        {"namespaced and attributed",
         cube(one + sizes + "<cube_data a='1&amp;'>1</cube_data><cube_data>2e0</cube_data>"), 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CScriptedUserInteraction ui;
        std::string path = TempPath("rules.xml");
        WriteBytes(path, c.document);
        CGridModel model;
        // If the open fails, the user's message explains which rule was broken; with no message at
        // all an empty text is printed instead of indexing an empty list.
        ASSERT_EQ(OpenModelFromStandardXml(path, nullptr, model, 0.0f), 0)
            << (ui.Messages().empty() ? "" : ui.Messages()[0]);
        ASSERT_EQ(model.CellCount(), 2u);
        EXPECT_EQ(model.Values()[0], c.first);
        EXPECT_EQ(model.Values()[1], c.second);
    }

    // The counterparts of the rules above. A comment after a number is harmless, but as the first
    // child it leaves the cell without a value, as do a child element and blank text. An element
    // with a namespace prefix is not a cell, so one of the two is missing. The stray "<x>" stands
    // after a complete root, which shows that the file is parsed to its end before the model is
    // accepted. In the last case substr(6) drops the "<site>" that the document already supplied.
    const struct {
        const char* what;
        std::string document;
        const char* reason;
    } refused[] = {
        {"a comment as the first child",
         cube(one + sizes + "<cube_data>1</cube_data><cube_data><!--c-->2</cube_data>"), "cell 1"},
        {"an element as the first child",
         cube(one + sizes + "<cube_data><v>1</v></cube_data><cube_data>2</cube_data>"), "cell 0"},
        {"blank text only", cube(one + sizes + "<cube_data> </cube_data><cube_data>2</cube_data>"), "cell 0"},
        {"a prefixed name is another name",
         cube(one + sizes + "<cube_data>1</cube_data><q:cube_data xmlns:q='u'>2</q:cube_data>"), "holds 1"},
        {"not well-formed after the cube",
         cube(one + sizes + "<cube_data>1</cube_data><cube_data>2</cube_data>") + "<x>", "was not read"},
        {"a control character", cube(one + sizes + "<cube_data>1</cube_data><cube_data>2\x01</cube_data>"),
         "was not read"},
        {"a header whose tag is larger than the parser holds",
         "<site><header a=\"" + std::string(10000000, 'x') + "\"/>" +
             cube(one + sizes + "<cube_data>1</cube_data><cube_data>2</cube_data>").substr(6),
         "was not read: it holds the tag of the element \"header\" of more than 10 MB, larger than a file of "
         "its kind has."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        CScriptedUserInteraction ui;
        std::string path = TempPath("rules.xml");
        WriteBytes(path, c.document);
        CGridModel model;
        // One cell holding 0.25, a value that none of the documents contains, so finding it
        // afterwards means that the model was not touched.
        MakeModel(model, 1, 1, 1);
        EXPECT_EQ(OpenModelFromStandardXml(path, nullptr, model, 0.0f), -1);
        EXPECT_EQ(model.Values()[0], 0.25f);
        ASSERT_EQ(ui.Messages().size(), 1u);
        EXPECT_NE(ui.Messages()[0].find(c.reason), std::string::npos) << ui.Messages()[0];
    }
}

TEST(StandardXmlModel, NoDtdOrExternalEntityIsEverRead)
{
    // Both files exist and would turn "&v;" into the valid number 5. If the reader followed the
    // reference the open would succeed and the test would fail, so a refusal cannot be put down to
    // a file that was not found.
    std::string secret = TempPath("secret-value.txt");
    WriteBytes(secret, "5");
    std::string dtd = TempPath("model.dtd");
    WriteBytes(dtd, "<!ENTITY v \"5\"><!ATTLIST cube_data i CDATA \"7\">");
    const std::string cells =
        "<cube_nx>1</cube_nx><cube_ny>1</cube_ny><cube_nz>1</cube_nz>"
        "<cube_dx>1</cube_dx><cube_dy>1</cube_dy><cube_dz>1</cube_dz>"
        "<cube_x_min>0</cube_x_min><cube_x_max>1</cube_x_max><cube_y_min>0</cube_y_min>"
        "<cube_y_max>1</cube_y_max><cube_z_min>0</cube_z_min><cube_z_max>1</cube_z_max>";
    // What the message says after the file's name, where it is the file's own words.
    const std::string declared = "it declares an entity (<!ENTITY v ...>); entities are not read.";
    // Each cube needs one cell, and all its sizes are valid, so the entity is the single reason to
    // refuse it. In the fourth case dropping "&v;" would leave a readable 5, and in the fifth the
    // entity stands in an attribute that the model does not use; both still have to be refused.
    // For the nested entities the exact wording is not checked, just the refusal.
    const struct {
        std::string document;
        std::string said; // empty: not looked at
    } documents[] = {
        {"<!DOCTYPE site [<!ENTITY v SYSTEM \"" + secret + "\">]><site><model_3d><cube>" + cells +
             "<cube_data>&v;</cube_data></cube></model_3d></site>",
         declared},
        {"<!DOCTYPE site SYSTEM \"" + dtd + "\"><site><model_3d><cube>" + cells +
             "<cube_data>&v;</cube_data></cube></model_3d></site>",
         "it refers to an entity that is not defined: v."},
        // An internal entity is not substituted either, nor passed over when a parameter entity
        // makes the parser lenient about unknown ones.
        {"<!DOCTYPE site [<!ENTITY v \"5\">]><site><model_3d><cube>" + cells +
             "<cube_data>&v;</cube_data></cube></model_3d></site>",
         declared},
        {"<!DOCTYPE site [<!ENTITY % p \"\"> %p;]><site><model_3d><cube>" + cells +
             "<cube_data>5&v;</cube_data></cube></model_3d></site>",
         "it declares an entity (<!ENTITY % p ...>); entities are not read."},
        {"<!DOCTYPE site [<!ENTITY v \"5\">]><site><model_3d><cube a=\"&v;\">" + cells +
             "<cube_data>5</cube_data></cube></model_3d></site>",
         declared},
        // Entities that would grow a billionfold if they were substituted.
        {"<!DOCTYPE site [<!ENTITY a \"1111111111\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
         "<site><model_3d><cube>" +
             cells + "<cube_data>&d;</cube_data></cube></model_3d></site>",
         ""},
    };
    for (const auto& c : documents) {
        SCOPED_TRACE(c.document);
        CScriptedUserInteraction ui;
        std::string path = TempPath("entities.xml");
        WriteBytes(path, c.document);
        CGridModel model;
        MakeModel(model, 1, 1, 1);
        // The refusal has to come back as an ordinary return value for all of these, the nested
        // entities included.
        EXPECT_EQ(OpenModelFromStandardXml(path, nullptr, model, 0.0f), -1);
        EXPECT_EQ(model.Values()[0], 0.25f);
        if (!c.said.empty()) {
            EXPECT_EQ(ui.Messages(), std::vector<std::string>{"The 3D model XML file \"" + path +
                                                              "\" was not read: " + c.said});
        }
    }
}

TEST(StandardXmlModel, ADeclaredSizeTheFileCannotHoldAllocatesNothing)
{
    const std::string path = TempPath("huge-declared.xml");
    // The product 2000 x 1000 x 250 is within the range of a 32-bit integer, so the size is not
    // refused as too large; the two cells that follow are what contradicts it.
    WriteBytes(path,
               "<site><model_3d><cube><cube_nx>2000</cube_nx><cube_ny>1000</cube_ny><cube_nz>250</cube_nz>"
               "<cube_dx>1</cube_dx><cube_dy>1</cube_dy><cube_dz>1</cube_dz><cube_x_min>0</cube_x_min>"
               "<cube_x_max>1</cube_x_max><cube_y_min>0</cube_y_min><cube_y_max>1</cube_y_max>"
               "<cube_z_min>0</cube_z_min><cube_z_max>1</cube_z_max>"
               "<cube_data>1</cube_data><cube_data>2</cube_data></cube></model_3d></site>");
    // 500,000,000 cells would be 2 GB of values: with the address space held to 256 MB more than
    // the test program has, the read must be refused for the cell count, not run out of memory.
    int status = InChild([&] {
        // Exit codes: 0 for the expected refusal, 1 for no refusal or the wrong number of
        // messages, 2 for a message about something else, 3 when the limit could not be set. The
        // codes keep a failure of the set-up apart from one of the reader.
        rlimit limit{};
        std::string statm;
        if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
            // The first number in statm is the size of the process's address space in pages.
            // Multiplied by the page size and raised by 256 MB it becomes the limit, so the test
            // does not depend on how large the test program is.
            unsigned long pages = 0;
            if (std::fscanf(f, "%lu", &pages) == 1)
                limit.rlim_cur = limit.rlim_max = pages * sysconf(_SC_PAGESIZE) + (256ul << 20);
            std::fclose(f);
        }
        // A limit still at 0 means that statm could not be read. The hard limit is lowered as
        // well, which an ordinary process cannot undo, and this is why it happens in a child.
        if (limit.rlim_cur == 0 || setrlimit(RLIMIT_AS, &limit) != 0)
            return 3;
        CScriptedUserInteraction ui;
        CGridModel model;
        if (OpenModelFromStandardXml(path, nullptr, model, 0.0f) != -1 || ui.Messages().size() != 1)
            return 1;
        return ui.Messages()[0].find("holds 2") != std::string::npos ? 0 : 2;
    });
    // Reserving the 2 GB would fail under the limit, and an uncaught failure would end the child
    // by a signal, which InChild reports as -1.
    EXPECT_EQ(status, 0);
}

TEST(StandardXmlModel, AWriteThatFailsMidwayKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    // A folder of its own, so that the entries counted at the end are just those of this test.
    const std::string folder = TempPath("full-disk");
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/model.xml";
    WriteBytes(path, "old");
    // The cells of 40 x 40 x 10 cells take about 800 KB: the file size limit stops the write there.
    int status = InChild([&] {
        // By default the signal sent at the file size limit ends the process. Ignored, it lets the
        // write call fail with an error, as it does on a full disk, and the saving code gets to
        // handle it.
        signal(SIGXFSZ, SIG_IGN);
        // 64 KB is less than a tenth of the document, so the write is well under way when it
        // fails; the file has to be opened and partly written first.
        rlimit limit{64u << 10, 64u << 10};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 3;
        CScriptedUserInteraction ui;
        CGridModel model;
        MakeModel(model, 40, 40, 10);
        // Exit code 1 means the save claimed success, 2 that the user was not told exactly once,
        // and 3 that the limit was not set.
        if (SaveModelToStandardXml(path, nullptr, &model) != 0)
            return 1;
        return ui.Messages().size() == 1 ? 0 : 2;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadBytes(path), "old");
    // The old file is the one entry that may remain. A second would be the partly written
    // temporary file.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++entries;
    EXPECT_EQ(entries, 1u);
}

TEST(StandardXmlModel, EightBitFilesReadAcrossTheReadersPieces)
{
    // A Shift_JIS header, then so many cells that the file passes the reader's 1 MB pieces, and a
    // comment of two-byte characters across the first piece's end, cut between their two bytes.
    CGridModel written;
    // The 27,000 cells take about 35 bytes each as text, enough to carry the document past 1 MB
    // together with the padding below. With nz = 30 the values repeat, so the order is checked by
    // position and not by value alone.
    MakeModel(written, 30, 30, 30);
    std::string cells;
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 30; ++j)
            for (int k = 0; k < 30; ++k)
                cells += "<cube_data>" + std::to_string(written.Value(i, j, k)) + "</cube_data>";
    std::string document =
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<site><header><investigation>"
        "<project>\x92\x6E\x94\xD5</project></investigation></header><model_3d><cube>"
        "<cube_nx>30</cube_nx><cube_ny>30</cube_ny><cube_nz>30</cube_nz>"
        "<cube_dx>2.5</cube_dx><cube_dy>5</cube_dy><cube_dz>1.25</cube_dz>"
        "<cube_x_min>-100</cube_x_min><cube_x_max>-25</cube_x_max><cube_y_min>20.5</cube_y_min>"
        "<cube_y_max>170.5</cube_y_max><cube_z_min>10.5</cube_z_min><cube_z_max>48</cube_z_max>";
    // 1,048,576 bytes, the size of one piece of the reader.
    const size_t piece = size_t(1) << 20;
    // Cuts the cell list at the start of an element near its middle, so that the comment falls
    // between two cells and not inside one.
    std::string half = cells.substr(0, cells.find("<cube_data>", cells.size() / 2));
    document += half;
    // Makes sure that the comment starts well before the boundary. If the cells grew past it, the
    // padding loop would add nothing and the test would miss its aim.
    ASSERT_LT(document.size() + 100, piece);
    document += "<!--";
    // The characters that follow take two bytes each. With an even distance to the boundary the
    // last one would end exactly there; one space makes the distance odd, so that its first byte
    // is the last of the piece and its second byte opens the next.
    if ((piece - document.size()) % 2 == 0)
        document += " ";
    // Goes on for 50 bytes past the boundary, so the split character is followed by further ones.
    // A decoder that lost its place at the split would misread those as well.
    while (document.size() < piece + 50)
        document += "\x92\x6E";
    document += "-->" + cells.substr(half.size()) + "</cube></model_3d></site>";
    ASSERT_EQ(static_cast<unsigned char>(document[piece - 1]), 0x92u); // a lead byte ends the piece
    std::string path = TempPath("pieces-sjis.xml");
    WriteBytes(path, document);

    CScriptedUserInteraction ui;
    CGridModel read;
    CSiteAndDataInformation block;
    // The message is evaluated just when the check fails, and a refused file has left at least
    // one.
    ASSERT_EQ(OpenModelFromStandardXml(path, &block, read, 0.0f), 0) << ui.Messages().front();
    // The project was written as Shift_JIS and arrives as UTF-8, the encoding the block's texts
    // are held in.
    EXPECT_EQ(block.m_investigation.m_project, "\xE5\x9C\xB0\xE7\x9B\xA4");
    ASSERT_EQ(read.CellCount(), written.CellCount());
    for (size_t c = 0; c < read.CellCount(); ++c)
        ASSERT_EQ(read.Values()[c], written.Values()[c]) << c;
}

TEST(StandardXmlModel, FailedSaveKeepsTheOldFileAndSaysSo)
{
    CScriptedUserInteraction ui;
    CGridModel model;
    MakeModel(model, 1, 1, 1);
    // The folder does not exist, so no file can be created there, and the save answers 0 with a
    // message.
    EXPECT_EQ(SaveModelToStandardXml(TempPath("missing-folder/model.xml"), nullptr, &model), 0);
    ASSERT_EQ(ui.Messages().size(), 1u);

    // A model whose dimensions were changed without new cells is not written.
    std::string path = TempPath("kept-model.xml");
    WriteBytes(path, "old");
    // NX now says 5 while there is one cell. The save has to notice this before it replaces the
    // file, since writing by the dimensions would read past the cells.
    model.NX = 5;
    EXPECT_EQ(SaveModelToStandardXml(path, nullptr, &model), 0);
    EXPECT_EQ(ReadBytes(path), "old");
    // The count is 2 because both failed saves report to the same object, one message each.
    EXPECT_EQ(ui.Messages().size(), 2u);
}

TEST(StandardXmlModel, TextsAreReadInTheirDeclaredEncodingOrTheFileIsRefused)
{
    const std::string ground = "\xE5\x9C\xB0\xE7\x9B\xA4"; // 地盤
    const std::string cube = "<model_3d><cube><cube_nx>1</cube_nx><cube_ny>1</cube_ny><cube_nz>1</cube_nz>"
                             "<cube_dx>1</cube_dx><cube_dy>1</cube_dy><cube_dz>1</cube_dz>"
                             "<cube_x_min>0</cube_x_min><cube_x_max>1</cube_x_max><cube_y_min>0</cube_y_min>"
                             "<cube_y_max>1</cube_y_max><cube_z_min>0</cube_z_min><cube_z_max>1</cube_z_max>"
                             "<cube_data>7.5</cube_data></cube></model_3d>";
    // The declaration is a parameter because the cases include documents without one, which are
    // read as UTF-8.
    auto document = [&](const std::string& declaration, const std::string& project) {
        return declaration + "<site><header><investigation><project>" + project +
               "</project></investigation></header>" + cube + "</site>";
    };
    const std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    const std::string sjis = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>";
    const std::string euc = "<?xml version=\"1.0\" encoding=\"EUC-JP\"?>";
    const std::string jis = "<?xml version=\"1.0\" encoding=\"ISO-2022-JP\"?>";
    // The first four cases hold the same two characters in four encodings and have to give the
    // same UTF-8 text. The refused ones are bytes their encoding does not allow: 0xFF occurs
    // nowhere in UTF-8, a blank cannot be the second byte of a Shift_JIS character, and in the cut
    // EUC-JP text the "<" of the end tag stands where the second byte should be.
    const struct {
        const char* what;
        std::string bytes;
        const char* project; // nullptr: refused
    } cases[] = {
        {"UTF-8", document(utf8, ground), "\xE5\x9C\xB0\xE7\x9B\xA4"},
        {"Shift_JIS", document(sjis, "\x92\x6E\x94\xD5"), "\xE5\x9C\xB0\xE7\x9B\xA4"},
        {"EUC-JP", document(euc, "\xC3\xCF\xC8\xD7"), "\xE5\x9C\xB0\xE7\x9B\xA4"},
        {"ISO-2022-JP", document(jis, "\x1B$BCOHW\x1B(B"), "\xE5\x9C\xB0\xE7\x9B\xA4"},
        {"invalid UTF-8", document("", "A\xFF"), nullptr},
        {"declared UTF-8 holding CP932", document(utf8, "\x92\x6E\x94\xD5"), nullptr},
        {"EUC-JP taken as UTF-8 before", document("", "\xC3\xCF\xC8\xD7"), nullptr},
        {"bad Shift_JIS", document(sjis, "\x81 "), nullptr},
        {"cut EUC-JP", document(euc, "\xC3"), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CScriptedUserInteraction ui;
        std::string path = TempPath("encoded.xml");
        WriteBytes(path, c.bytes);
        CGridModel model;
        // Two cells against the document's one, so the count tells whether the model was replaced.
        MakeModel(model, 2, 1, 1);
        CSiteAndDataInformation block;
        block.m_investigation.m_project = "Old";
        if (c.project != nullptr) {
            EXPECT_EQ(OpenModelFromStandardXml(path, &block, model, 0.0f), 0);
            EXPECT_EQ(block.m_investigation.m_project, c.project);
            EXPECT_EQ(model.CellCount(), 1u);
            EXPECT_TRUE(ui.Messages().empty());
        } else {
            // The cube is valid in these documents too. One bad text in the header is enough to
            // refuse the file, and then neither the model nor the block may change.
            EXPECT_EQ(OpenModelFromStandardXml(path, &block, model, 0.0f), -1);
            EXPECT_EQ(block.m_investigation.m_project, "Old");
            EXPECT_EQ(model.CellCount(), 2u);
            EXPECT_EQ(ui.Messages().size(), 1u);
        }
    }
}

TEST(StandardXmlModel, CharactersXmlCannotHoldAreReplacedAndTheUserTold)
{
    CScriptedUserInteraction ui;
    CGridModel model;
    MakeModel(model, 1, 1, 2);
    CSiteAndDataInformation block;
    // The literal is split because a hexadecimal escape takes all the digits that follow: "\x01B"
    // would be a single character and not 0x01 and a B.
    block.m_investigation.m_project = "A\x01"
                                      "B";
    // A text made of nothing but a character XML cannot hold.
    block.m_site.m_name = "\x1F";
    // 0xFF is not valid in UTF-8, so a broken byte is counted and replaced like a control
    // character.
    block.m_survey.m_analysis.m_software = "bad \xFF";
    std::string path = TempPath("control-chars.xml");
    ASSERT_EQ(SaveModelToStandardXml(path, &block, &model), 1);
    ASSERT_EQ(ui.Messages().size(), 1u);
    // One from each of the three fields. A single message gives the total, and the save still
    // succeeds.
    EXPECT_NE(ui.Messages()[0].find("3 characters"), std::string::npos) << ui.Messages()[0];
    std::string file = ReadBytes(path);
    // The three bytes are U+FFFD, the replacement character, in UTF-8.
    EXPECT_NE(file.find("<project>A\xEF\xBF\xBD"
                        "B</project>\n"),
              std::string::npos);
    // Writing the character as a numeric reference would not help, since XML 1.0 forbids
    // references to these characters as well.
    EXPECT_EQ(file.find("&#"), std::string::npos);

    CSiteAndDataInformation back;
    CGridModel read;
    EXPECT_EQ(OpenModelFromStandardXml(path, &back, read, 0.0f), 0);
    // The replacement is permanent: the reader gets the replacement character back and not the
    // original byte.
    EXPECT_EQ(back.m_investigation.m_project, "A\xEF\xBF\xBD"
                                              "B");
    EXPECT_EQ(back.m_survey.m_analysis.m_software, "bad \xEF\xBF\xBD");
    // This comes last so that the checks above run on machines without xmllint too, although the
    // test is then listed as skipped.
    if (std::system("xmllint --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xmllint is not installed";
    EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
}

TEST(StandardXmlModel, XmllintAcceptsWhatWeWrite)
{
    // The whole test depends on the tool, so the question comes first and nothing is written in
    // vain.
    if (std::system("xmllint --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xmllint is not installed";
    CScriptedUserInteraction ui;
    CGridModel model;
    MakeModel(model, 2, 2, 3);
    CSiteAndDataInformation block;
    FillBlock(block);
    std::string path = TempPath("lint.xml");
    ASSERT_EQ(SaveModelToStandardXml(path, &block, &model), 1);
    // A second parser judges the document, which guards against a writer and reader that share the
    // same mistake. The option --noout suppresses the output, and status 0 means that the file is
    // well-formed.
    EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
}
