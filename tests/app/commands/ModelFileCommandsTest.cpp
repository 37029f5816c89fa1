/*
 * Drives the commands that save and open a grid model in its several file formats, and checks the
 * bytes on disk, the messages shown and the state left in the document, the view and the scene. A
 * test builds a small model with predictable cell values, scripts the user's answers in advance,
 * runs a command and then reads back what happened. The document and the data set table belong to
 * the process, so the fixture resets what an earlier test may have left there. Dialogs without a
 * scripted answer count as cancelled, which several tests rely on.
 */
#include "app/commands/ModelFileCommands.h"
#include "app/commands/HandOverCommands.h"
#include "app/commands/PictureExportCommands.h"
#include "app/commands/SliceExportCommands.h"
#include "app/commands/TopographyCommands.h"
#include "app/commands/TraveltimeCommands.h"

#include "app/CountingScene.h"
#include "app/ProgramDocument.h"
#include "app/VoxtraDoc.h"
#include "app/VoxtraView.h"
#include "app/commands/CommandEntries.h"
#include "app/dialogs/DlgFloatInput.h"
#include "app/dialogs/DlgSelectCoordinate.h"
#include "foundation/helpers/Globals.h"
#include "foundation/helpers/Settings.h"
#include "geo/georef/GeoCornerPoint.h"
#include "geo/georef/GeoReference.h"
#include "interchange/standardxml/StandardXmlModel.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "model/GridModelMd3.h"
#include "model/section/OrvandelData3D.h"
#include "model/traveltime/TraveltimeData.h"
#include "support/FileBytes.h"
#include "support/ScriptedUserInteraction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// Gives a test its own empty folder as the current directory and puts the process-wide document
// and data set table into a known state. The order of the members matters: context is built from
// view, so view has to be declared before it.
class ModelFileCommands : public ::testing::Test
{
protected:
    ModelFileCommands() : view(ProgramDocument()), context{ProgramDocument(), view}
    {
        // The process id and the test name together keep test processes running at the same time
        // out of each other's folders.
        folder =
            fs::temp_directory_path() / ("cmdfile_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that ended early may have left a folder of the same name; its files would upset
        // tests that compare the folder's whole content.
        fs::remove_all(folder);
        fs::create_directories(folder);
        previous = fs::current_path();
        // Some names are relative, such as the "velocity.dat" of OnSaveNoHeaderFile, so they land
        // in the test's folder only while it is the current directory.
        fs::current_path(folder);
        ProgramDocument().AttachScene(&scene);
        // The opening commands switch to PlanSlice. Starting from another mode lets a test tell
        // whether that set-up ran.
        ProgramDocument().m_iMode2D = LayerBoundaryMap;
        g_dataSetTable.count = 0;
        // A georeference set by a ModelUcd test stays in the global table after that test ends, so
        // it is dropped here for the next one.
        g_dataSetTable.DataSet(0)->geoReference.reset();
        Model().geoReference.reset();
    }
    ~ModelFileCommands() override
    {
        // The document outlives this fixture while scene is a member of it, so the pointer must be
        // taken back before the members are destroyed.
        ProgramDocument().AttachScene(nullptr);
        // The old directory is restored before the folder is removed, so that the process is not
        // left standing in a directory that no longer exists.
        fs::current_path(previous);
        fs::remove_all(folder);
    }
    static CGridModel& Model() { return *g_dataSetTable.pGridModel; }

    // NX x NY x NZ cells of 1 m, value i + 10 j + 100 k + 1, origin (100, 200), top at 50.
    static void MakeModel(int nx, int ny, int nz)
    {
        // Sets the grid counts, the model counts and the extents to agree with each other. Calling
        // it again in a test replaces the model, which is how tests put a differently sized one in
        // place before they open a file.
        CGridModel& m = Model();
        m.Allocate(nx, ny, nz);
        // The process's model keeps the last classification's count; a fresh one has none.
        m.hiddenCellCount = 0;
        m.modelNX = nx;
        m.modelNY = ny;
        m.modelNZ = nz;
        m.DX = m.DY = m.DZ = 1.0f;
        m.xmin = 100.0f;
        m.xmax = 100.0f + float(nx);
        m.ymin = 200.0f;
        m.ymax = 200.0f + float(ny);
        // z runs downwards from the top: level k is centred at 50 - k - 0.5, so k = 0 lies at 49.5
        // and k = 1 at 48.5. The coordinates written by hand in the text tests follow from this.
        m.zmax = 50.0f;
        m.zmin = 50.0f - float(nz);
        // The value tells which cell it came from as long as nx and ny are at most 10; beyond that
        // values repeat, since (10, 0, 0) and (0, 1, 0) both give 11. The + 1 keeps 0 out of the
        // model, so a zero cell means that something was cleared or not read.
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j)
                for (int k = 0; k < nz; ++k)
                    m.Value(i, j, k) = float(i + 10 * j + 100 * k + 1);
    }

    std::string Path(const char* name) const { return (folder / name).string(); }

    CScriptedUserInteraction ui;
    CVoxtraView view;
    CommandContext context;
    // Counts the clears the document asks for, which is how the tests see that cached drawing was
    // thrown away.
    CCountingScene scene;
    fs::path folder, previous;
};

TEST_F(ModelFileCommands, NoHeaderFileHoldsTheCellsXFastestAsLittleEndianFloats)
{
    // Three different counts make a swapped loop order visible in the bytes. The file has no
    // header, so its size is 2 x 3 x 4 = 24 cells of 4 bytes, 96 in all.
    MakeModel(2, 3, 4);
    OnSaveNoHeaderFile(context);
    const std::string bytes = ReadBytes(folder / "velocity.dat");
    ASSERT_EQ(bytes.size(), 96u);
    // By hand: k outermost, then j, then i; value i + 10 j + 100 k + 1.
    std::string expected;
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 2; ++i) {
                const float v = float(i + 10 * j + 100 * k + 1);
                unsigned char le[4];
                uint32_t u;
                // The bits are copied into an integer and shifted out lowest byte first, so the
                // expected bytes are little-endian whatever the byte order of the machine running
                // the test.
                std::memcpy(&u, &v, 4);
                for (int b = 0; b < 4; ++b)
                    le[b] = static_cast<unsigned char>(u >> (8 * b));
                expected.append(reinterpret_cast<const char*>(le), 4);
            }
    EXPECT_EQ(bytes, expected);
    // Floats 0 and 1 are cells (0,0,0) and (1,0,0): 1.0 = 0x3F800000, 2.0 = 0x40000000.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x00\x00\x80\x3F\x00\x00\x00\x40", 8));
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"NX=2 NY=3 NZ=4"});
}

TEST_F(ModelFileCommands, NoHeaderFileThatCannotBeWrittenSaysSo)
{
    MakeModel(2, 3, 4);
    fs::create_directory(folder / "velocity.dat"); // a folder stands where the file would go
    OnSaveNoHeaderFile(context);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"Unable to save velocity.dat.\nit is a folder"});
}

TEST_F(ModelFileCommands, TextSaveThenOpenGivesTheModelBackWithMaskedAndEmptyCells)
{
    // 24 cells, of which the empty and the masked one get no line in the file.
    MakeModel(3, 2, 4);
    CGridModel& m = Model();
    m.Value(0, 0, 1) = kMissingValue; // empty: not written
    m.SetCellMasked(1, 1, 2, 1);      // masked: not written
    m.Value(2, 1, 3) = 7.25f;         // a bottom cell, which the old reader never reached
    // Taken after the three changes, so it also holds the missing marker and the masked cell's
    // value. The final comparison therefore proves both that written cells come back and that
    // unwritten ones are left alone.
    std::vector<float> before(m.Values(), m.Values() + m.CellCount());

    ui.AnswerFileNext(Path("model.txt"));
    OnSaveTextFormat(context);
    const std::string text = ReadBytes(folder / "model.txt");
    // First line by hand: cell (0,0,0) centred at 100.5, 200.5, 49.5.
    EXPECT_EQ(text.substr(0, text.find('\n') + 1).find("100.500000 200.500000 49.500000 1.000000"), 0u);

    // The cells the file holds are overwritten, the others must keep what they hold.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 4; ++k)
                if (m.Value(i, j, k) > kMissingValue && m.CellFlags(i, j, k).masked == 0)
                    m.Value(i, j, k) = 0.0f;
    ui.AnswerFileNext(Path("model.txt"));
    OnOpenTextFormat(context);
    EXPECT_EQ(std::vector<float>(m.Values(), m.Values() + m.CellCount()), before);
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(ModelFileCommands, TextOpenSkipsLinesOutsideTheGridOrUnreadable)
{
    // The grid spans x 100 to 102, y 200 to 202 and z 48 to 50. That puts 99.5 outside to the west
    // and 47.5 below the bottom, while the cells named in the good lines are hit at their centres.
    MakeModel(2, 2, 2);
    std::ofstream(folder / "in.txt", std::ios::binary)
        << "100.5 200.5 49.5 9\r\n" // (0,0,0)
        << "99.5 200.5 49.5 5\n"    // west of the grid
        << "100.5 200.5 47.5 5\n"   // below it
        << "101.5 201.5 48.5 8\n"   // (1,1,1)
        << "junk\n"
        << std::string(5000, '7') << "\n" // no four numbers
        << "101.5 200.5 49.5\n"           // (1,0,0) with three numbers: no value
        << "100.5 201.5 49.5 nan\n"       // (0,1,0): a value that is no number
        << "100.5 201.5 49.5 inf\n";
    // Holds 0 + 10 + 0 + 1 = 11 from MakeModel. Both the "nan" and the "inf" line point at this
    // cell, so either of them being accepted would change it.
    const float notANumberCell = Model().Value(0, 1, 0);
    ui.AnswerFileNext(Path("in.txt"));
    OnOpenTextFormat(context);
    CGridModel& m = Model();
    EXPECT_EQ(m.Value(0, 1, 0), notANumberCell);
    EXPECT_EQ(m.Value(0, 0, 0), 9.0f);
    EXPECT_EQ(m.Value(1, 1, 1), 8.0f);
    // Still 1 + 0 + 0 + 1 = 2, because the line for this cell has three numbers and gives no
    // value.
    EXPECT_EQ(m.Value(1, 0, 0), 2.0f);
    // No line names this cell; 10 + 100 + 1 = 111 shows that opening the file does not reset the
    // cells it leaves out.
    EXPECT_EQ(m.Value(0, 1, 1), 111.0f);
}

TEST_F(ModelFileCommands, TextOpenOfAFileCutShortSaysSoAndChangesNoCell)
{
    MakeModel(2, 3, 4); // 24 cells
    CGridModel& m = Model();
    ui.AnswerFileNext(Path("whole.txt"));
    OnSaveTextFormat(context);
    const std::string whole = ReadBytes(folder / "whole.txt");
    // Every line "%.6f %.6f %.6f %.6f" + CR LF; 24 of them.
    ASSERT_EQ(std::count(whole.begin(), whole.end(), '\n'), 24);
    // The file holds positive values, so with -5 in each cell a single line applied before the
    // refusal would show up in the comparison with before.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 4; ++k)
                m.Value(i, j, k) = -5.0f;
    const std::vector<float> before(m.Values(), m.Values() + m.CellCount());
    // Index of the first LF. A cut of this size keeps bytes 0 to lineEnd - 1 and so ends with the
    // CR. A cut of lineEnd - 4 loses the LF, the CR and the last three digits: "1.000000" becomes
    // "1.000", which still parses as a number. Four readable numbers are thus not enough; the line
    // end must be there.
    const size_t lineEnd = whole.find('\n');
    const struct {
        const char* what;
        size_t size;
    } cuts[] = {
        {"inside the first number", 3},
        {"inside the first value", lineEnd - 4},
        {"between CR and LF", lineEnd},
        {"half the file", whole.size() / 2 + 1},
        {"the last byte missing", whole.size() - 1},
    };
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.what);
        // Guards the table itself: a cut that happened to fall on a line end would be a valid
        // shorter file, and the refusal expected below would be wrong. The half-file cut depends
        // on the lengths of the lines, so this is not obvious from its size.
        ASSERT_NE(whole[cut.size - 1], '\n');
        std::ofstream(folder / "cut.txt", std::ios::binary) << whole.substr(0, cut.size);
        // Clears the messages of the previous cut, so that exactly one message can be demanded for
        // this one.
        ui.Clear();
        ui.AnswerFileNext(Path("cut.txt"));
        OnOpenTextFormat(context);
        EXPECT_EQ(std::vector<float>(m.Values(), m.Values() + m.CellCount()), before);
        ASSERT_EQ(ui.Messages().size(), 1u);
        EXPECT_EQ(ui.Messages()[0], "The text file ends inside a line: it is incomplete, and the model was "
                                    "not changed.\n" +
                                        Path("cut.txt"));
    }
    // Cut at a line end the file is a shorter one: its lines are read.
    std::ofstream(folder / "lines.txt", std::ios::binary) << whole.substr(0, lineEnd + 1);
    ui.Clear();
    ui.AnswerFileNext(Path("lines.txt"));
    OnOpenTextFormat(context);
    EXPECT_TRUE(ui.Messages().empty());
    // The one line kept is that of cell (0, 0, 0), which returns to 1, while its neighbour below
    // keeps the -5 put there before the cuts.
    EXPECT_EQ(m.Value(0, 0, 0), 1.0f);
    EXPECT_EQ(m.Value(0, 0, 1), -5.0f);
}

TEST_F(ModelFileCommands, TextSaveThatCannotBeWrittenSaysSo)
{
    MakeModel(2, 2, 2);
    // A regular file takes the place of a directory in the path, so creating the output fails
    // whatever rights the user running the test has.
    std::ofstream(folder / "plain") << "x";
    ui.AnswerFileNext(Path("plain") + "/model.txt"); // below a file: no folder to write in
    OnSaveTextFormat(context);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_NE(ui.Messages()[0].find("could not be written"), std::string::npos);
}

TEST_F(ModelFileCommands, CancelInTheFileDialogOrTheOverwriteQuestionWritesNothing)
{
    MakeModel(2, 2, 2);
    // No scripted file: each dialog is cancelled.
    OnSaveGridModel(context);
    OnSaveGridModelXml(context);
    OnSaveTextFormat(context);
    OnSaveModelUcd(context);
    // Checked before the test puts its own files there. An empty folder also shows that no
    // temporary or half-made file was left by the cancelled saves.
    EXPECT_TRUE(fs::is_empty(folder));

    // Here the file dialog is answered and the overwrite question is cancelled, so the command
    // stops one step later than above, and the existing file must keep its bytes.
    for (const char* name : {"a.md3", "a.xml"}) {
        std::ofstream(folder / name) << "old";
        ui.AnswerFileNext(Path(name));
        ui.AnswerNext(IDCANCEL); // "Are you sure you want to overwrite ?"
        if (std::string(name) == "a.md3")
            OnSaveGridModel(context);
        else
            OnSaveGridModelXml(context);
        EXPECT_EQ(ReadBytes(folder / name), "old") << name;
    }
}

// The command writes a name File Open reads back: without a model file's extension it gets
// ".md3", and the file that name leads to is what the overwrite question is about.
TEST_F(ModelFileCommands, SaveGridModelAddsTheModelExtension)
{
    MakeModel(2, 2, 2);
    // Exists under the full name while the user types just "old". The question therefore has to be
    // raised for the name after the extension is added, not for the typed one, which does not
    // exist.
    std::ofstream(folder / "old.md3") << "old";
    const struct {
        const char* chosen;
        const char* written;
        int answer; // to "Are you sure you want to overwrite ?"; 0: not asked
        std::vector<std::string> said;
    } cases[] = {
        {"m", "m.md3", 0, {"3D geophysical model file was saved !"}},
        {"s.geo", "s.geo.md3", 0, {"3D geophysical model file was saved !"}},
        {"old", "old.md3", IDCANCEL, {"Are you sure you want to overwrite ?"}},
        {"old",
         "old.md3",
         IDOK,
         {"Are you sure you want to overwrite ?", "3D geophysical model file was saved !"}},
    };
    // The order of the rows matters: the cancelled save of "old" leaves the file in place for the
    // last row, which then replaces it.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.chosen) + " " + std::to_string(c.answer));
        ui.Clear();
        ui.AnswerFileNext(Path(c.chosen));
        // An answer is scripted just for the rows that expect the question, and the comparison of
        // the messages shows whether it was asked.
        if (c.answer != 0)
            ui.AnswerNext(c.answer);
        OnSaveGridModel(context);
        EXPECT_EQ(ui.Messages(), c.said);
        // The typed name without the extension must not appear as a file of its own beside the one
        // written.
        EXPECT_FALSE(fs::exists(folder / c.chosen));
        const std::string bytes = ReadBytes(folder / c.written);
        // Ties both outcomes in one line: the old content survives exactly when the question was
        // cancelled.
        EXPECT_EQ(bytes == "old", c.answer == IDCANCEL);
        if (c.answer != IDCANCEL) {
            EXPECT_EQ(bytes.substr(0, 13), CGridModel::kMd3Magic);
        }
    }
}

TEST_F(ModelFileCommands, EitherOpenSetsThePlanModeAndTheSliceOfTheNewModel)
{
    // Saved once in each format as 3 x 2 x 2, then replaced in the loop by a larger model, so that
    // counts and values found after opening can come only from the file.
    MakeModel(3, 2, 2);
    ui.AnswerFileNext(Path("m.md3"));
    OnSaveGridModel(context);
    ui.AnswerFileNext(Path("m.xml"));
    OnSaveGridModelXml(context);
    EXPECT_EQ(ui.Messages(), (std::vector<std::string>{"3D geophysical model file was saved !",
                                                       "3D velocity model was saved as XML file!"}));
    // An outside check that the file is well-formed XML, independent of the program's own reader.
    // It needs the xmllint tool to be on the path.
    EXPECT_EQ(std::system(("xmllint --noout " + Path("m.xml")).c_str()), 0);

    for (const char* name : {"m.md3", "m.xml"}) {
        // With 30 levels slice 25 is valid; the file brings just 2. A slice number kept from the
        // old model would point below the new one, so opening has to set it back to 0.
        MakeModel(4, 4, 30);
        view.Display().m_nSlice = 25; // beyond the reopened model's levels
        ProgramDocument().m_iMode2D = LayerBoundaryMap;
        // The count is compared before and after instead of with a fixed number, because the scene
        // is shared by both rounds and other steps may clear it too.
        const int clears = scene.clears;
        ui.AnswerFileNext(Path(name));
        if (std::string(name) == "m.md3")
            OnOpenGridModel(context);
        else
            OnOpenGridModelXml(context);
        EXPECT_EQ(Model().NX, 3) << name;
        EXPECT_EQ(Model().NZ, 2) << name;
        EXPECT_EQ(Model().Value(2, 1, 1), 2.0f + 10.0f + 100.0f + 1.0f) << name;
        EXPECT_EQ(ProgramDocument().m_iMode2D, PlanSlice) << name;
        EXPECT_EQ(view.Display().m_nSlice, 0) << name;
        EXPECT_GT(scene.clears, clears) << name;
    }
    // No command makes the model file the document's: nothing of the path is kept here.
}

TEST_F(ModelFileCommands, NewerOrMissingModelFileLeavesTheModel)
{
    MakeModel(2, 2, 2);
    ui.AnswerFileNext(Path("new.md3"));
    OnSaveGridModel(context);
    std::string bytes = ReadBytes(folder / "new.md3");
    ASSERT_EQ(bytes.substr(0, 13), CGridModel::kMd3Magic);
    // The 13 leading characters end in a three-digit version. Writing "099" over characters 10 to
    // 12 makes an otherwise intact file claim version 99, the number the message then quotes.
    bytes.replace(10, 3, "099");
    std::ofstream(folder / "new.md3", std::ios::binary) << bytes;

    // A size different from the file's 2 x 2 x 2, so NX still being 3 proves that the refused file
    // replaced nothing.
    MakeModel(3, 1, 1);
    ui.Clear();
    // Serves as a marker: a successful open would turn it into PlanSlice, so finding it unchanged
    // shows that the set-up after reading was skipped.
    ProgramDocument().m_iMode2D = LayerBoundaryMap;
    ui.AnswerFileNext(Path("new.md3"));
    OnOpenGridModel(context);
    EXPECT_EQ(Model().NX, 3);
    EXPECT_EQ(Model().Value(2, 0, 0), 3.0f);
    // The reader's refusal alone: nothing of the set-up runs over the model that stays.
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].rfind("File version (99) is newer than progam.", 0), 0u);
    EXPECT_EQ(ProgramDocument().m_iMode2D, LayerBoundaryMap);

    ui.Clear();
    ui.AnswerFileNext(Path("absent.md3"));
    OnOpenGridModel(context);
    EXPECT_EQ(Model().NX, 3);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].find("Failed to open document."), 0u);

    // A headerless file of zeros gives no model: refused with the reason, and nothing of the
    // set-up runs over the model that stays.
    std::ofstream(folder / "zeros.md3", std::ios::binary) << std::string(4096, '\0');
    ui.Clear();
    ProgramDocument().m_iMode2D = LayerBoundaryMap;
    ui.AnswerFileNext(Path("zeros.md3"));
    OnOpenGridModel(context);
    EXPECT_EQ(Model().NX, 3);
    EXPECT_EQ(ui.Messages(),
              std::vector<std::string>{"The 3D model file cannot be read.\nIt has no head and gives "
                                       "no cells (0 x 0 x 0): it holds no model."});
    EXPECT_EQ(ProgramDocument().m_iMode2D, LayerBoundaryMap);
}

// Every command that reads the model from another file makes that file the one the model came
// from: the title names it, and Save asks for a name instead of writing the model over the file
// the document was opened from. A refused file changes neither the model nor its file, and
// nothing of the set-up follows its message.
TEST_F(ModelFileCommands, AModelReadFromAnotherFileIsNeverSavedOverTheDocumentsFile)
{
    CVoxtraDoc& doc = ProgramDocument();
    // b.* comes from a 2 x 2 x 2 model and a.md3 from a 3 x 2 x 2 one. The difference in NX later
    // tells whether a refused file left a.md3's model in place.
    MakeModel(2, 2, 2);
    ASSERT_TRUE(doc.SaveFile(Path("b.md3")));
    ASSERT_EQ(SaveModelToStandardXml(Path("b.xml"), nullptr, &Model()), 1);
    MakeModel(3, 2, 2);
    ASSERT_TRUE(doc.SaveFile(Path("a.md3")));
    const std::string aBytes = ReadBytes(folder / "a.md3");
    // Cell (0, 0, 0) of the 3 x 2 x 2 model: centre (100.5, 200.5, 49.5).
    WriteBytes(folder / "b.txt", "100.5 200.5 49.5 7.0\n");
    std::string aft; // the record (1, 1, 1) = 100
    // The record is three 32-bit indices followed by the bits of a float: 0x42c80000 is 100.0f.
    // Building it from integers lets one loop append all four words.
    for (int32_t v : {1, 1, 1, 0x42c80000})
        aft.append(reinterpret_cast<const char*>(&v), 4);
    WriteBytes(folder / "b.aft", aft);
    WriteBytes(folder / "osm.xml", "<osm><node/></osm>");
    // The same version change as for a newer file elsewhere: the digits at 10 to 12 become "099",
    // which the reader refuses.
    std::string newer = ReadBytes(folder / "b.md3");
    newer.replace(10, 3, "099");
    WriteBytes(folder / "newer.md3", newer);

    std::vector<std::string> shown;
    // The callback holds a reference to the local shown, while the document lives on after the
    // test. It is therefore replaced by an empty one at the end.
    doc.SetShowModelFile([&](const std::string& path) { shown.push_back(path); });
    // In these tests the bare name ModelFileCommands means the fixture class, so the table
    // function of the same name has to be written with a leading "::". The last column says
    // whether the command accepts the file, and the checks below split on it.
    const struct {
        std::span<const CommandEntry> table;
        int command;
        const char* file;
        bool taken;
    } cases[] = {
        {::ModelFileCommands(), ID_OPEN_GRID_MODEL, "b.md3", true},
        {::ModelFileCommands(), ID_OPEN_GRID_MODEL_XML, "b.xml", true},
        {::ModelFileCommands(), ID_OPEN_TEXT_FORMAT, "b.txt", true},
        {TraveltimeCommands(), ID_OPEN_AFT_FILE, "b.aft", true},
        {::ModelFileCommands(), ID_OPEN_GRID_MODEL, "newer.md3", false},
        {::ModelFileCommands(), ID_OPEN_GRID_MODEL_XML, "osm.xml", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Each case starts again from a document opened from a.md3, since a case that succeeded
        // has moved the document to another file.
        ASSERT_TRUE(doc.OpenFile(Path("a.md3")));
        // Cleared after the opening above, so that shown holds just what the command under test
        // reported.
        shown.clear();
        ui.Clear();
        ui.AnswerFileNext(Path(c.file));
        EntryOf(c.table, c.command).run(context);
        if (c.taken) {
            EXPECT_EQ(doc.ModelFile(), Path(c.file));
            EXPECT_EQ(shown, std::vector<std::string>{Path(c.file)});
        } else {
            EXPECT_EQ(doc.ModelFile(), Path("a.md3"));
            EXPECT_TRUE(shown.empty());
            EXPECT_EQ(Model().NX, 3);
            EXPECT_EQ(ui.Messages().size(), 1u) << ui.Messages().back();
        }
        ui.Clear();
        // Asks to save to a.md3, as the user's Save would. If the model came from another file, a
        // name is asked for first; none is scripted, so that dialog is cancelled, no path is
        // returned and a.md3 keeps its bytes. After a refused file the model is still a.md3's, and
        // the save goes through without asking.
        const std::optional<std::string> written = doc.Save(Path("a.md3"));
        EXPECT_EQ(written.has_value(), !c.taken);
        // The first record tells the two paths apart: a file dialog when a name had to be asked
        // for, something else when the file was written directly.
        EXPECT_EQ(ui.Records().front().kind == CScriptedUserInteraction::Record::Kind::FileSave, c.taken);
        if (c.taken) {
            EXPECT_EQ(ReadBytes(folder / "a.md3"), aBytes);
        }
    }
    doc.SetShowModelFile({});
}

TEST_F(ModelFileCommands, XmlSaveThatFailsShowsNoSuccess)
{
    MakeModel(2, 2, 2);
    std::ofstream(folder / "plain") << "x";
    ui.AnswerFileNext(Path("plain") + "/m.xml");
    OnSaveGridModelXml(context);
    // Looks for the wording of success in every message. The check after the loop is needed
    // because the loop would also pass if nothing had been said.
    for (const std::string& message : ui.Messages())
        EXPECT_EQ(message.find("was saved"), std::string::npos) << message;
    EXPECT_FALSE(ui.Messages().empty());
}

// What a name is, without following it: enough to tell that nothing was replaced or written.
std::string IdentityOf(const fs::path& path)
{
    struct stat st {
    };
    // lstat describes a link itself, not what it points to, so a link replaced by a regular file
    // is noticed. A name that does not exist gets a word of its own, so appearing or vanishing
    // also changes the result.
    if (::lstat(path.c_str(), &st) != 0)
        return "absent";
    // The mode carries both the file type and the permission bits, and the inode differs when a
    // new file is renamed over the old one. The size is taken for regular files alone; other kinds
    // get 0. A rewrite in place with the same length would not show, which is why the read-only
    // file's bytes are compared separately.
    return std::to_string(st.st_mode) + ":" + std::to_string(st.st_ino) + ":" +
           std::to_string(S_ISREG(st.st_mode) ? st.st_size : 0);
}

// Every save a user reaches keeps to the one saving rule: a FIFO, a socket, a folder, a dangling
// link or a file its user made read-only at the name (or where its links end) is refused, left as
// it was (bytes and mode), and the message says why, before any question of overwriting it; a link
// to a regular file is written through and stays a link. The FIFO and the socket are the test's
// own; every name holds ".md3" for the model's writer (which adds it otherwise) and ends in ".png"
// for the picture's writer. A file with no write bit for anyone is refused to root too.
TEST_F(ModelFileCommands, EverySaveWritesOnlyFilesOrLinksToThemAndSaysWhyNot)
{
    MakeModel(2, 2, 2);
    ASSERT_EQ(mkfifo((folder / "pipe.md3.png").c_str(), 0600), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string sockPath = Path("sock.md3.png");
    // sun_path is a fixed array, and the name has to fit together with its closing zero. A long
    // temporary directory would otherwise overrun it in the copy that follows.
    ASSERT_LT(sockPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, sockPath.c_str(), sockPath.size() + 1);
    // Binding is what creates the socket's entry in the folder; no one needs to listen on it for
    // this test.
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    fs::create_directory(folder / "inner.md3.png");
    std::ofstream(folder / "file") << "old";
    std::ofstream(folder / "locked.md3.png") << "locked bytes";
    ASSERT_EQ(::chmod(Path("locked.md3.png").c_str(), 0444), 0);
    // The targets are relative names, resolved from the folder the links stand in. "absent" is not
    // created, which makes that link a dangling one.
    for (const auto& [link, to] :
         {std::pair{"to-pipe.md3.png", "pipe.md3.png"}, std::pair{"to-sock.md3.png", "sock.md3.png"},
          std::pair{"dangling.md3.png", "absent"}, std::pair{"to-file.md3.png", "file"},
          std::pair{"to-locked.md3.png", "locked.md3.png"}})
        fs::create_symlink(to, folder / link);
    // The names whose identity is compared around each refused save. The ends of the links are in
    // it as well as the links, so a save that harmed some other target than its own is caught too.
    const std::vector<std::string> names = {
        "pipe.md3.png",    "sock.md3.png",     "inner.md3.png",   "file",           "to-pipe.md3.png",
        "to-sock.md3.png", "dangling.md3.png", "to-file.md3.png", "locked.md3.png", "to-locked.md3.png"};

    const struct {
        const char* name;
        const char* why; // null: written through
    } targets[] = {
        {"pipe.md3.png", "it is a FIFO"},
        {"sock.md3.png", "it is a socket"},
        {"inner.md3.png", "it is a folder"},
        {"to-pipe.md3.png", "it is a link to a FIFO"},
        {"to-sock.md3.png", "it is a link to a socket"},
        {"dangling.md3.png", "it is a link to a file that does not exist"},
        {"locked.md3.png", "it is read-only"},
        {"to-locked.md3.png", "it is a link to a read-only file"},
        {"to-file.md3.png", nullptr},
    };
    // One way of saving, with the wording it uses. The expected messages are built from the path
    // and the reason, so one table of reasons serves for writers that phrase the failure
    // differently.
    struct Writer {
        const char* what;
        std::function<void(const std::string&)> save;
        std::function<std::string(const std::string& path, const std::string& why)> failure;
        std::function<std::string(const std::string& path)> success; // what a written save says, or ""
        bool asks = false; // asks before it replaces a file (answered OK), never before a refusal
    };
    // Wraps a fixed text as a function of the path, for writers whose success message does not
    // mention where the file went.
    const auto says = [](std::string message) { return [message](const std::string&) { return message; }; };
    const auto md3Failure = [](const std::string& path, const std::string& why) {
        return "The model file could not be written:\n" + path + ": " + why;
    };
    const auto unableToSave = [](const std::string& path, const std::string& why) {
        return "Unable to save " + path + ": " + why;
    };
    const auto unableToWrite = [](const std::string& path, const std::string& why) {
        return "Unable to write " + path + ": " + why;
    };
    // The rows reach the disk by different routes: through the document, through a command called
    // directly, through an entry of a command table, or, for the PNG, with the path passed
    // straight in and no file dialog. The slice text also needs its own dialog accepted before it
    // writes.
    const Writer writers[] = {
        {"document's Save",
         [&](const std::string& path) {
             ui.AnswerFileNext(path);
             context.doc.Save("");
         },
         md3Failure, says("3D geophysical model file was saved !")},
        {".md3",
         [&](const std::string& path) {
             ui.AnswerFileNext(path);
             OnSaveGridModel(context);
         },
         md3Failure, says("3D geophysical model file was saved !"), true},
        {"XML",
         [&](const std::string& path) {
             ui.AnswerFileNext(path);
             OnSaveGridModelXml(context);
         },
         [](const std::string& path, const std::string& why) {
             return "The XML file \"" + path + "\" could not be saved: cannot create " + path + ": " + why;
         },
         says("3D velocity model was saved as XML file!"), true},
        {"text",
         [&](const std::string& path) {
             ui.AnswerFileNext(path);
             OnSaveTextFormat(context);
         },
         [](const std::string& path, const std::string& why) {
             return "The text file could not be written:\n" + path + ": " + why;
         },
         says("")},
        {"obs",
         [&](const std::string& path) {
             ui.AnswerFileNext(path);
             EntryOf(TraveltimeCommands(), ID_SAVE_OBS_FILE).run(context);
         },
         [](const std::string& path, const std::string& why) {
             return "The obs file \"" + path + "\" could not be written.\n" + why;
         },
         says("")},
        {"slice text",
         [&](const std::string& path) {
             ui.AnswerFileNext(path);
             ui.AnswerDialogNext([](CDialogRecord&) { return IDOK; });
             OnSaveSliceText(context);
         },
         unableToSave, [](const std::string& path) { return "Current section/map was saved in " + path; }},
        {"slice snapshot",
         [&](const std::string& path) {
             ui.AnswerFileNext(path);
             OnSaveSliceSnapshot(context);
         },
         unableToSave, says("")},
        {"DXF",
         [&](const std::string& path) {
             ui.AnswerFileNext(path);
             EntryOf(PictureExportCommands(), ID_SAVE_DXF).run(context);
         },
         unableToWrite, says("")},
        {"PNG", [&](const std::string& path) { SaveDisplayImage(view, path); }, unableToWrite, says("")},
    };
    // What the save told, besides the question before an overwrite of a writer that asks none
    // is scripted for; a writer that asks must ask exactly before a file it replaces.
    const std::string question = "Are you sure you want to overwrite ?";
    // Returns the messages to compare. For a writer that asks, the question must come first when a
    // file is replaced, and it is removed then. Before a refusal it is deliberately left in the
    // list, so asking too early makes the comparison fail. For the other writers it is dropped
    // wherever it occurs.
    auto told = [&](const Writer& writer, bool replaces) {
        std::vector<std::string> messages = ui.Messages();
        if (writer.asks && replaces) {
            EXPECT_FALSE(messages.empty() || messages.front() != question) << "no question first";
            if (!messages.empty() && messages.front() == question)
                messages.erase(messages.begin());
        } else if (!writer.asks) {
            std::erase(messages, question);
        }
        return messages;
    };
    alarm(60); // a save that waits on the FIFO ends the run instead of hanging it
    for (const Writer& writer : writers) {
        for (const auto& target : targets) {
            SCOPED_TRACE(std::string(writer.what) + " to " + target.name);
            // Earlier rounds wrote through the link into this file, so it gets its "old" content
            // back. This has to happen before the identities are recorded, because the file is one
            // of those compared.
            std::ofstream(folder / "file", std::ios::trunc) << "old";
            std::vector<std::string> before;
            for (const std::string& name : names)
                before.push_back(IdentityOf(folder / name));
            ui.Clear();
            const std::string path = Path(target.name);
            writer.save(path);
            // The one target without a reason is the link to a regular file. The identities are
            // not compared in this branch, since the linked file is meant to change.
            if (target.why == nullptr) {
                EXPECT_TRUE(fs::is_symlink(folder / target.name)) << "the link stays";
                EXPECT_NE(ReadBytes(folder / "file"), "old") << "the file the link ends in was written";
                if (const std::string said = writer.success(path); !said.empty()) {
                    EXPECT_EQ(told(writer, true), std::vector<std::string>{said});
                } else {
                    EXPECT_TRUE(told(writer, true).empty());
                }
                continue;
            }
            EXPECT_EQ(told(writer, false), std::vector<std::string>{writer.failure(path, target.why)});
            for (size_t n = 0; n < names.size(); ++n)
                EXPECT_EQ(IdentityOf(folder / names[n]), before[n]) << names[n] << " was touched";
            // symlink_status does not follow links, so this asks about the name "absent" itself: a
            // save through the dangling link must not have created its end.
            EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "absent")))
                << "a dangling link's end was made";
            EXPECT_EQ(ReadBytes(folder / "locked.md3.png"), "locked bytes");
        }
    }
    // Withdraws the pending alarm; left running, it would end the process during some later test.
    alarm(0);
    ::close(sock);
}

// A gridded topography of 21 x 16 points over a model of 40 x 30 x 16 cells replaces the lateral
// grid under the cells: the import says the model must be made again, and every save of it says
// why it is refused, with both sizes, writing nothing and keeping the old file.
TEST_F(ModelFileCommands, ACellsGridThatATopographyReplacedIsRefusedByEverySaveWithBothSizes)
{
    MakeModel(40, 30, 16);
    std::string grid;
    // 21 x 16 = 336 points at 2 m spacing, each line giving y, then x, then the height 50. They
    // reach from 100 to 140 in x and from 200 to 230 in y, the same area as the model's 40 x 30
    // cells of 1 m, so the two grids differ in their counts and not in their extent.
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 21; ++i)
            grid += std::to_string(200 + 2 * j) + " " + std::to_string(100 + 2 * i) + " 50\n";
    std::ofstream(folder / "grid.txt") << grid;
    ui.AnswerFileNext(Path("grid.txt"));
    EntryOf(TopographyCommands(), ID_OPEN_GRIDDED_TOPOGRAPHY).run(context);
    EXPECT_EQ(ui.Messages(), (std::vector<std::string>{
                                 "n=336 nx=21 ny=16",
                                 "The topography grid (21 x 16) replaces the model's lateral grid (40 x "
                                 "30): create the model again (Model > Create model) before its cells "
                                 "show and it can be saved."}));
    // The import has taken over the lateral counts, while the cells are still those of the 40 x 30
    // model. This mismatch is the state in which the saves below are refused.
    ASSERT_EQ(Model().NX, 21);
    ASSERT_EQ(Model().NY, 16);

    const std::string refusal = "The model cannot be saved: its cells (40 x 30) do not fit the lateral grid "
                                "(21 x 16). Create the model again first.";
    CVoxtraDoc& doc = ProgramDocument();
    // Six ways to a model file, through commands, through the document and through the upload.
    // Saves that would ask for a name get none scripted, because the refusal has to come first.
    const struct {
        const char* what;
        const char* name;
        std::function<void(const std::string&)> save;
    } saves[] = {
        {"Save 3D grid model (.md3)", "a.md3", [&](const std::string&) { OnSaveGridModel(context); }},
        {"Save 3D grid model (.xml)", "a.xml", [&](const std::string&) { OnSaveGridModelXml(context); }},
        {"File Save as", "b.md3", [&](const std::string&) { EXPECT_FALSE(doc.Save("")); }},
        {"File Save", "b.md3", [&](const std::string& path) { EXPECT_FALSE(doc.Save(path)); }},
        {"the document's save", "c.md3", [&](const std::string& path) { EXPECT_FALSE(doc.SaveFile(path)); }},
        {"the upload", "d.md3",
         [&](const std::string&) { EntryOf(HandOverCommands(), ID_UPLOAD_MODEL).run(context); }},
    };
    for (const auto& save : saves) {
        SCOPED_TRACE(save.what);
        // Puts a file with known content at the name before each attempt. b.md3 serves for two
        // rows and is written afresh for each.
        std::ofstream(folder / save.name) << "old";
        ui.Clear();
        save.save(Path(save.name));
        // The refusal comes before any name is asked for, or any sign-in.
        ASSERT_EQ(ui.Records().size(), 1u);
        EXPECT_EQ(ui.Records()[0].kind, CScriptedUserInteraction::Record::Kind::Message);
        EXPECT_EQ(ui.Messages(), std::vector<std::string>{refusal});
        EXPECT_EQ(ReadBytes(folder / save.name), "old");
    }
    // Nothing was begun beside the files kept.
    std::vector<std::string> names;
    // A directory is listed in no particular order, so the names are sorted before the comparison.
    // The full list would reveal a temporary file left by a refused save. topography.txt is not
    // written by the test itself; it comes from the import.
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.md3", "a.xml", "b.md3", "c.md3", "d.md3", "grid.txt",
                                               "topography.txt"}));
}

// A save the disk cannot take says so with the system's reason, and keeps the old file; the
// file-size limit stands for a full disk.
TEST_F(ModelFileCommands, ASaveTheDiskCannotTakeSaysTheSystemsReason)
{
    // 8000 cells, so that the file goes beyond the limit of 1024 bytes set below.
    MakeModel(20, 20, 20);
    std::ofstream(folder / "m.md3") << "old";
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with the error "File too large", which is the reason the message has to carry.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lower = saved;
    // Just the soft limit is lowered. An ordinary process cannot raise a lowered hard limit again,
    // so the restoring call further down would fail.
    lower.rlim_cur = 1024;
    setrlimit(RLIMIT_FSIZE, &lower);
    ui.AnswerFileNext(Path("m.md3"));
    ui.AnswerNext(IDOK);
    OnSaveGridModel(context);
    // Limit and handler apply to the whole process, so both are put back before the checks, which
    // may write output of their own.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(ui.Messages(), (std::vector<std::string>{"Are you sure you want to overwrite ?",
                                                       "The model file could not be written:\n" +
                                                           Path("m.md3") + ": File too large"}));
    EXPECT_EQ(ReadBytes(folder / "m.md3"), "old");
}

// A FIFO or a folder opened as a model file is refused without waiting, and the message says
// what it is.
TEST_F(ModelFileCommands, OpeningAFifoOrAFolderAsAModelSaysWhatItIs)
{
    MakeModel(2, 2, 2);
    // Opening a FIFO for reading normally blocks until someone opens it for writing, and here no
    // one does. The alarm below ends the run if the command waits.
    ASSERT_EQ(mkfifo((folder / "pipe.md3").c_str(), 0600), 0);
    fs::create_directory(folder / "inner.md3");
    alarm(60);
    for (const auto& [name, why] :
         {std::pair{"pipe.md3", "it is a FIFO"}, std::pair{"inner.md3", "it is a folder"},
          std::pair{"absent.md3", "No such file or directory"}}) {
        ui.Clear();
        ui.AnswerFileNext(Path(name));
        OnOpenGridModel(context);
        EXPECT_EQ(ui.Messages(),
                  std::vector<std::string>{"Failed to open document.\n" + Path(name) + ": " + why});
        // The model made at the start stays in place after each of the three refusals.
        EXPECT_EQ(Model().NX, 2);
    }
    alarm(0);
}

// Adds a georeference to the base fixture, which the UCD export needs before it can write.
class ModelUcd : public ModelFileCommands
{
protected:
    // Places four corners 0.01 degree apart, starting from the given point: the first two share
    // the lower latitude, the last two the higher one. For (35, 139) the fourth corner is (35.01,
    // 139.01). The object goes into the global table, where the next fixture's constructor clears
    // it.
    void Georeference(double latitude, double longitude)
    {
        auto& reference = g_dataSetTable.DataSet(0)->geoReference;
        reference = std::make_unique<CGeoReference>();
        // A new georeference has no corners yet, as the test of the failing export relies on; they
        // must be made before they are filled in below.
        reference->EnsureCornerPoints();
        const double d[4][2] = {{0, 0}, {0, 0.01}, {0.01, 0}, {0.01, 0.01}};
        for (int c = 0; c < 4; ++c) {
            reference->corners[size_t(c)]->latitude = latitude + d[c][0];
            reference->corners[size_t(c)]->longitude = longitude + d[c][1];
        }
    }
};

TEST_F(ModelUcd, AsksForTheCoordinatesOnlyInThePlaneRectangularArea)
{
    MakeModel(2, 2, 2);
    // This point lies in Japan, where the export asks for a coordinate system. The later 52.0
    // keeps the same longitude, so it is the latitude alone that takes the model out of that area.
    Georeference(35.0, 139.0);
    ui.AnswerFileNext(Path("a.inp"));
    OnSaveModelUcd(context); // the coordinate dialog cancelled
    EXPECT_FALSE(fs::exists(folder / "a.inp"));
    // Two records show the order: first the file name, then the coordinate dialog. Cancelling the
    // second one must still leave no file, although a name was already chosen.
    ASSERT_EQ(ui.Records().size(), 2u);
    EXPECT_EQ(ui.Records()[1].kind, CScriptedUserInteraction::Record::Kind::Dialog);
    EXPECT_EQ(ui.Records()[1].text, "Coordinate selection");

    ui.Clear();
    // Starts at a value the check below does not accept, so a dialog that is not shown at all
    // fails the test as well.
    int preset = -1;
    ui.AnswerFileNext(Path("a.inp"));
    ui.AnswerDialogNext([&](CDialogRecord& r) {
        preset = static_cast<CDlgSelectCoordinate&>(r).edits.system;
        return IDOK;
    });
    OnSaveModelUcd(context);
    EXPECT_EQ(preset, 1); // "Japanese XY"
    EXPECT_TRUE(fs::exists(folder / "a.inp"));
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"UCD file was successfully saved."});

    ui.Clear();
    Georeference(52.0, 139.0);
    ui.AnswerFileNext(Path("b.inp"));
    OnSaveModelUcd(context);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"UCD file was successfully saved."});
    for (const auto& record : ui.Records())
        EXPECT_NE(record.kind, CScriptedUserInteraction::Record::Kind::Dialog);
    EXPECT_EQ(ReadBytes(folder / "b.inp").substr(0, 18), "# Strovik3D to UCD");
}

TEST_F(ModelUcd, WithoutAGeoreferenceTheCommandIsOffAndSaysWhyNothingWasWritten)
{
    MakeModel(2, 2, 2);
    g_dataSetTable.DataSet(0)->geoReference.reset();
    // The entry from the command table is used to ask for the enabled state, while the command
    // itself is called directly. That covers the case in which it runs although it is switched
    // off: it has to explain itself, not just do nothing.
    const CommandEntry& entry = EntryOf(::ModelFileCommands(), ID_SAVE_MODEL_UCD);
    EXPECT_FALSE(StateOf(entry, context).enabled);
    ui.AnswerFileNext(Path("a.inp"));
    OnSaveModelUcd(context);
    EXPECT_FALSE(fs::exists(folder / "a.inp"));
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{kUcdNeedsGeoReference});

    // Adding the georeference is enough to switch the command on, with no other change to the
    // model.
    Georeference(52.0, 10.0);
    EXPECT_TRUE(StateOf(entry, context).enabled);
}

TEST_F(ModelUcd, NoCornersOrAnUnwritableFileSaysUnable)
{
    MakeModel(2, 2, 2);
    // The georeference exists, so the earlier explanation about a lacking one does not apply; the
    // export fails for want of corners and has no system reason to add.
    g_dataSetTable.DataSet(0)->geoReference = std::make_unique<CGeoReference>(); // no corners
    ui.AnswerFileNext(Path("a.inp"));
    OnSaveModelUcd(context);
    EXPECT_FALSE(fs::exists(folder / "a.inp"));
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"Unable to save UCD file."});

    ui.Clear();
    Georeference(52.0, 10.0);
    std::ofstream(folder / "plain") << "x";
    // "plain" is a regular file used as a directory, for which the system reports "Not a
    // directory". This time the reason follows the general message.
    ui.AnswerFileNext(Path("plain") + "/a.inp");
    OnSaveModelUcd(context);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"Unable to save UCD file.\nNot a directory"});
}

TEST_F(ModelFileCommands, DefaultValueClearsTheCacheButDoesNotReclassify)
{
    MakeModel(2, 2, 2);
    // The values run from 1 to 112, so none lies under this threshold and the count of hidden
    // cells is settled before the command runs. If the command classified again with 500, all 8
    // cells would fall below it and the count would change.
    Model().FlagCellsBelowThreshold(-1.0e8f);
    const int hidden = Model().hiddenCellCount;
    // Set to 0 first so that the 1 found afterwards must come from the command.
    view.Display().m_bRedraw3D = 0;
    ui.AnswerDialogNext([](CDialogRecord& r) {
        // The cast relies on the command showing a CDlgFloatInput here. The prompt is checked
        // inside the handler, because that is where the dialog's record is at hand.
        auto& d = static_cast<CDlgFloatInput&>(r);
        EXPECT_EQ(d.edits.prompt, "Default value (default=-100000000)");
        d.edits.value = 500.0f;
        return IDOK;
    });
    OnDefaultValue(context);
    EXPECT_EQ(view.Display().m_fNullValue, 500.0f);
    EXPECT_EQ(view.Display().m_bRedraw3D, 1);
    EXPECT_EQ(scene.clears, 1);
    EXPECT_EQ(Model().hiddenCellCount, hidden);
    float stored = 0.0f;
    GetProfileFloat("DEFAULT_VALUE", stored);
    EXPECT_EQ(stored, 500.0f);

    // No dialog is scripted any more, so this call is cancelled. The value stays at 500 and the
    // scene still counts one clear, which shows that cancelling does not touch the display.
    OnDefaultValue(context); // cancelled
    EXPECT_EQ(view.Display().m_fNullValue, 500.0f);
    EXPECT_EQ(scene.clears, 1);
    view.Display().m_fNullValue = -1.0e8f;
    // The stored setting is not part of the fixture, so the default is written back for whatever
    // reads it next.
    WriteProfileFloat("DEFAULT_VALUE", -1.0e8f);
}

TEST(ModelFileRules, GridAndCellRules)
{
    // A model of its own, not the shared one, with its counts set directly and no cells allocated:
    // the rules are tested on the counts alone. A null model turns both off. With 1 x 1 x 0 there
    // is a lateral grid but no cell, so the grid commands are on and the cell commands off.
    CGridModel m;
    EXPECT_FALSE(OnUpdateGridCommands(nullptr));
    EXPECT_FALSE(OnUpdateModelCells(nullptr));
    const struct {
        int nx, ny, nz;
        bool grid, cells;
    } cases[] = {
        {0, 0, 0, false, false}, {1, 0, 1, false, false}, {1, 1, 0, true, false}, {2, 3, 1, true, true}};
    for (const auto& c : cases) {
        m.NX = c.nx;
        m.NY = c.ny;
        m.NZ = c.nz;
        EXPECT_EQ(OnUpdateGridCommands(&m), c.grid) << c.nx << c.ny << c.nz;
        EXPECT_EQ(OnUpdateModelCells(&m), c.cells) << c.nx << c.ny << c.nz;
    }
}

} // namespace

#include "app/dialogs/DlgProgress.h"

namespace
{

// What the progress window showed, and whether it was open at each message.
struct SavingSeen {
    // Windows open at this moment: it goes up when one is built and down when one is destroyed, so
    // 0 after a command means that it closed what it opened.
    int open = 0;
    // Windows built in total. It does not go down, so it tells one window kept throughout from
    // several opened in turn.
    int windows = 0;
    std::vector<std::string> texts;
    std::vector<int> positions;
    // The value of open copied at each message box. A 0 means that the progress window was already
    // gone when the message appeared.
    std::vector<int> openAtMessage;
};

// Stands in for the real progress window: its lifetime is the time the window is open, and each
// refresh is written down. The notes go to a SavingSeen outside, because the object itself is
// destroyed before the test looks at the result.
class CSavingWindow : public IProgressWindow
{
public:
    explicit CSavingWindow(SavingSeen& seen) : m_seen(seen)
    {
        ++m_seen.open;
        ++m_seen.windows;
    }
    ~CSavingWindow() override { --m_seen.open; }
    void Refresh(const CDlgProgress& record) override
    {
        m_seen.texts.push_back(record.m_text);
        m_seen.positions.push_back(record.Position());
    }

private:
    SavingSeen& m_seen;
};

// The scripted interaction with one addition: it notes, at each message, how many progress windows
// are open. It shares its SavingSeen with the windows, which is what makes the order of closing
// and telling visible.
class CNotingUi : public CScriptedUserInteraction
{
public:
    explicit CNotingUi(SavingSeen& seen) : m_seen(seen) {}
    int MessageBox(const std::string& text, const std::string& caption, MessageButtons buttons,
                   MessageIcon icon, MessageDefault defaultButton = MessageDefault::First) override
    {
        // Noted before the call is passed on, so it describes the moment at which the message is
        // requested.
        m_seen.openAtMessage.push_back(m_seen.open);
        return CScriptedUserInteraction::MessageBox(text, caption, buttons, icon, defaultButton);
    }

private:
    SavingSeen& m_seen;
};

} // namespace

// The whole-model exports follow their columns in the progress window, closed before the result.
TEST_F(ModelUcd, WholeModelExportsShowTheirProgressAndCloseItBeforeTheResult)
{
    MakeModel(3, 2, 2);
    Georeference(52.0, 139.0); // outside the plane-rectangular area: no coordinate dialog
    // The expected positions start with 0 twice and then rise by one up to the total. With 3
    // columns in x the text export ends at 3, while the UCD export counts on to 7.
    const struct {
        int id;
        const char* file;
        std::vector<int> positions; // columns done, the last one the whole
    } rows[] = {
        {ID_SAVE_TEXT_FORMAT, "m.txt", {0, 0, 1, 2, 3}},
        {ID_SAVE_MODEL_UCD, "m.inp", {0, 0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const auto& row : rows) {
        // Declared before the objects that refer to it and made new for each row, so the notes of
        // the two exports do not mix.
        SavingSeen seen;
        CNotingUi noting(seen);
        RegisterProgressWindow(
            [&seen](const CDlgProgress&) { return std::make_unique<CSavingWindow>(seen); });
        // The answer goes to noting and not to the fixture's ui, because noting is the one the
        // command talks to while it exists.
        noting.AnswerFileNext(Path(row.file));
        FindCommand(row.id)->run(context);
        // The registered function refers to seen, which ends with this round of the loop, so it is
        // withdrawn here before anything else could open a window.
        RegisterProgressWindow(nullptr);
        EXPECT_TRUE(fs::exists(folder / row.file)) << row.id;
        EXPECT_EQ(seen.windows, 1) << row.id;
        EXPECT_EQ(seen.open, 0) << row.id;
        ASSERT_FALSE(seen.texts.empty()) << row.id;
        EXPECT_EQ(seen.texts.front(), "Saving " + Path(row.file)) << row.id;
        EXPECT_EQ(seen.positions, row.positions) << row.id;
        // The text export reports no success, so this loop may have nothing to check there; the
        // UCD export does show a message, and the window must be closed by then.
        for (int open : seen.openAtMessage)
            EXPECT_EQ(open, 0) << row.id;
    }
}
