/*
 * Drives the document class end to end against real files in a temporary working folder, with
 * scripted answers in place of dialogs and message boxes. The fixture puts the process-wide model,
 * data folder and records back to a known state before each test, because the document works on
 * globals as well as on its own members. A typical test builds a model or a section file, clears
 * the recorded messages, queues the answers, makes one call, and then checks the return value, the
 * recorded messages, the globals and the bytes on disk. Answers have to be queued before the call
 * that shows the dialog; a dialog without one counts as cancelled. Free functions for file kinds,
 * names and settings are tested without the fixture.
 */
#include "app/VoxtraDoc.h"

#include "app/CountingScene.h"
#include "app/dialogs/DlgAcquisitionAndAnalysis.h"
#include "app/dialogs/DlgAxis.h"
#include "app/dialogs/DlgInvestigationInformation.h"
#include "foundation/helpers/Globals.h"
#include "foundation/helpers/Settings.h"
#include "interchange/geofile/StrovikData.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "model/ModelTestSupport.h"
#include "model/geosection/Section.h"
#include "model/section/OrvandelData3D.h"
#include "platform/SettingsStore.h"
#include "support/ByteBuilder.h"
#include "support/FileBytes.h"
#include "support/FreshSettings.h"
#include "support/ScriptedUserInteraction.h"
#include "support/TestBlockName.h"
#include "survey/metadata/SiteAndDataInformation.h"

#include <gtest/gtest.h>

#include <fstream>

#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

// Creates the global grid model on first use and hands out the same object afterwards. What one
// test writes into it is therefore still there for the next, which is why SetUp resets it field by
// field.
CGridModel& Model()
{
    if (!g_dataSetTable.pGridModel)
        g_dataSetTable.pGridModel = new CGridModel; // lives to the end, as the program's
    return *g_dataSetTable.pGridModel;
}

// One document over fresh records, a fresh model and a working folder that is also the current
// data folder.
class Document : public ::testing::Test
{
protected:
    // The order matters: the model and the data folder are set before the document is built, and
    // the messages are cleared last so that a test sees nothing recorded during construction. A
    // model field that a test changes and that is not listed here carries over to later tests.
    void SetUp() override
    {
        Model().Allocate(0, 0, 0);
        Model().NX = Model().NY = Model().NZ = 0;
        Model().iUnit = 0;
        Model().lengthUnit = "m";
        Model().propertyUnit = "m/sec";
        Model().geoReference.reset();
        Model().hiddenCellCount = 0;
        g_currentFolder = folder.File("");
        // Has to be taken before the document is constructed, since it is the reference against
        // which the construction is later judged.
        programsBlockBefore = ProgramsBlockState();
        // The document gets a block name of its own; without one it would map the block that a
        // running program uses.
        doc = std::make_unique<CVoxtraDoc>(TestBlockName("document"));
        ui.Clear();
    }
    // The fixture's members are destroyed after TearDown, so the block's name is removed while the
    // document still exists.
    void TearDown() override { CSharedMemory::Unlink(TestBlockName("document")); }

    // Whether the program's own block is there, and which one with which times: only looked at.
    static std::string ProgramsBlockState()
    {
        struct stat st {
        };
        // lstat examines the name itself and follows no link. A failure of whatever sort reads as
        // "absent".
        if (lstat("/dev/shm/GeneralDataForQuellion", &st) != 0)
            return "absent";
        // The inode number tells a block that was removed and made again from the one seen before,
        // and the nanosecond times tell a change to the same block.
        return std::to_string(st.st_ino) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
               std::to_string(st.st_mtim.tv_nsec) + " " + std::to_string(st.st_ctim.tv_sec) + "." +
               std::to_string(st.st_ctim.tv_nsec);
    }
    std::string programsBlockBefore;

    // A 2 x 2 x 2 model with values 1..8.
    static void FillModel()
    {
        CGridModel& m = Model();
        m.Allocate(2, 2, 2);
        m.DX = m.DY = m.DZ = 5.0f;
        // The extents agree with the grid: 2 cells of 5 give 10 along each axis, with depth
        // running from -10 up to 0.
        m.xmin = 0, m.xmax = 10, m.ymin = 0, m.ymax = 10, m.zmin = -10, m.zmax = 0;
        int v = 1;
        // k runs fastest, so cell (i, j, k) holds 4i + 2j + k + 1: (0, 0, 0) is 1, (1, 0, 0) is 5
        // and (1, 1, 1) is 8. Tests rely on these numbers to tell a file's values from ones they
        // wrote themselves.
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                for (int k = 0; k < 2; ++k)
                    m.Value(i, j, k) = float(v++);
    }

    // A .geo file of `sections` sections of 2 x 1 cells written by the data set's writer; the
    // sections' unit code, their ends and the first section's levels as given.
    std::string GeoFile(const std::string& name, int sections, int unitCode = 0, int levels = 0,
                        bool colours = false)
    {
        CStrovikData data;
        data.Allocate(10, 5, sections);
        data.SetDefaults(sections);
        data.m_sectionCount = sections;
        for (int s = 0; s < sections; ++s) {
            CSection& section = data.Section(s);
            section.m_lengthUnitCode = unitCode;
            // Each section lies 100 further along x, and its offset of 30 by 40 gives it a length
            // of exactly 50, so distances can be checked without rounding.
            section.m_start.m_x = 100.0 * s;
            section.m_start.m_y = 0.0;
            section.m_end.m_x = 100.0 * s + 30.0;
            section.m_end.m_y = 40.0;
            section.m_distanceOffset = 5.0f;
            CStrovikData::SectionSettings& st = data.Settings(s);
            st.SetGridSize(2, 1, 0);
            // The 2 x 1 cells need 3 x 2 corner nodes. Depth runs fastest in the node arrays:
            // column 1, row 1 is index 1 * 2 + 1 = 3, at x 10 and z -5.
            for (int c = 0; c <= 2; ++c)
                for (int k = 0; k <= 1; ++k) {
                    st.nodeX[size_t(c * 2 + k)] = 10.0f * c;
                    st.nodeZ[size_t(c * 2 + k)] = -5.0f * k;
                }
            st.values = {300.0f, 400.0f};
            // Levels go into the first section alone; with levels at 0 the sections keep what
            // SetDefaults gave them.
            if (s == 0 && levels > 0) {
                st.levels.resize(size_t(levels));
                for (int l = 0; l < levels; ++l)
                    st.levels[size_t(l)].value = 100.0f * l;
                // The flag is separate from the colours, which are filled in below whether or not
                // it is set.
                st.levelColoursPresent = colours ? 1 : 0;
                for (int l = 0; l < levels; ++l)
                    st.levelColours[size_t(l)] = {l, 2 * l, 3 * l, 0, 0, 0};
            }
        }
        const std::string path = folder.File(name);
        // EXPECT rather than ASSERT, because ASSERT macros return without a value and cannot be
        // used in a function that returns a string. On failure the path is still returned and the
        // test goes on.
        EXPECT_TRUE(data.WriteGeoFile(path));
        return path;
    }

    // Members are destroyed in reverse order, so the document goes first, while the folder, the
    // records and the scripted user still exist. Keep doc declared last.
    CWorkingFolder folder;
    CFreshRecords records;
    CScriptedUserInteraction ui;
    std::unique_ptr<CVoxtraDoc> doc;
};

// Counts what the document asks of the 3D scene.
TEST(GetModelFileKind, SpellingsInOrder)
{
    struct Case {
        const char* name;
        int kind;
    };
    // 1 is the model kind, 0 the section kind and -1 neither. ".md3" counts in every mix of case
    // listed and anywhere in the path, a folder's name included, and it wins over ".geo". For
    // ".geo" just four spellings count: ".GeO" and ".gEo" give -1.
    const Case cases[] = {
        {"a.md3", 1}, {"a.MD3", 1},      {"a.Md3", 1},  {"a.mD3", 1},  {"x.md3.geo", 1}, {"a.geo", 0},
        {"a.GEO", 0}, {"a.Geo", 0},      {"a.gEO", 0},  {"a.GeO", -1}, {"a.mD3x", 1},    {"a.txt", -1},
        {"", -1},     {"/d/a.md3/b", 1}, {"a.gEo", -1}, {"md3", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetModelFileKind(c.name), c.kind) << c.name;
}

TEST(BedrockParameters, StartValuesAndTheRaisedMaximum)
{
    // The values live under two keys: the three velocity values under the shared one, the other
    // two under this program's profile. Both have to be cleared for the start values to show.
    const std::string shared = "SOFTWARE\\Quellion Applications";
    const std::string profile = "Software\\Quellion Applications\\Strovik3D\\General";
    // Values left in the store by an earlier run would hide the start values, so they are deleted
    // before the first load.
    for (const char* name : {"fBedrockVelocity", "fBedrockVelocitySlope", "fBedrockVelocityMax"})
        CSettingsStore::Instance().DeleteValue(shared, name);
    for (const char* name : {"DepthToBeAveraged", "fMinimumDepth"})
        CSettingsStore::Instance().DeleteValue(profile, name);
    CBedrockParameters p = LoadBedrockParameters();
    EXPECT_FLOAT_EQ(p.DepthToBeAveraged, 30.0f);
    EXPECT_FLOAT_EQ(p.fBedrockVelocity, 450.0f); // kept although the shared reader gives 0
    EXPECT_FLOAT_EQ(p.fBedrockVelocitySlope, 0.0f);
    // With no maximum stored, the result is the same as the velocity, 450.
    EXPECT_FLOAT_EQ(p.fBedrockVelocityMax, 450.0f);
    EXPECT_FLOAT_EQ(p.fMinimumDepth, 0.0f);

    ASSERT_TRUE(SetAppRegistryFloat("fBedrockVelocity", 600.0f));
    // Stored below the velocity on purpose: a maximum of 500 under a velocity of 600 must come
    // back as 600.
    ASSERT_TRUE(SetAppRegistryFloat("fBedrockVelocityMax", 500.0f));
    ASSERT_TRUE(SetAppRegistryFloat("fBedrockVelocitySlope", 2.5f));
    ASSERT_TRUE(WriteProfileFloat("DepthToBeAveraged", 20.0f));
    ASSERT_TRUE(WriteProfileFloat("fMinimumDepth", 1.5f));
    // Nothing is cached between the calls: the second load picks up what has just been stored.
    p = LoadBedrockParameters();
    EXPECT_FLOAT_EQ(p.fBedrockVelocity, 600.0f);
    EXPECT_FLOAT_EQ(p.fBedrockVelocityMax, 600.0f);
    EXPECT_FLOAT_EQ(p.fBedrockVelocitySlope, 2.5f);
    EXPECT_FLOAT_EQ(p.DepthToBeAveraged, 20.0f);
    EXPECT_FLOAT_EQ(p.fMinimumDepth, 1.5f);
    for (const char* name : {"fBedrockVelocity", "fBedrockVelocitySlope", "fBedrockVelocityMax"})
        CSettingsStore::Instance().DeleteValue(shared, name);
    for (const char* name : {"DepthToBeAveraged", "fMinimumDepth"})
        CSettingsStore::Instance().DeleteValue(profile, name);
}

TEST_F(Document, Construction_StartValuesAndTheSharedBlockForTheUserAlone)
{
    EXPECT_EQ(doc->m_nKmlImageWidth, 16000);
    EXPECT_EQ(doc->m_nKmlImageHeight, 16000);
    EXPECT_EQ(doc->m_nDocumentValue.value, 1);
    EXPECT_EQ(doc->m_iMode2D, 0);
    EXPECT_EQ(doc->m_pGeoData->SectionCapacity(), 100);
    EXPECT_EQ(doc->m_pGeoData->m_sectionCount, 0);
    EXPECT_EQ(doc->m_strStrovikPath, "c:\\Program Files (x86)\\Quellion\\Strovik.exe");
    ASSERT_NE(doc->m_pInformation, nullptr);
    EXPECT_NE(doc->m_pInformation->m_locationInformation, nullptr);
    ASSERT_TRUE(doc->m_pSharedBlock->IsMapped());
    // The block's size is pinned to the byte, so a change in the layout of what is shared makes
    // this fail.
    EXPECT_EQ(doc->m_pSharedBlock->memory.Size(), 2680u);
    EXPECT_TRUE(doc->m_pSharedBlock->memory.IsWritable());
    struct stat st {
    };
    // The block's name starts with a slash, so it can be appended directly to the directory in
    // which Linux shows shared memory.
    ASSERT_EQ(stat(("/dev/shm" + TestBlockName("document")).c_str(), &st), 0);
    // The mask drops the file type bits; 0600 leaves reading and writing to the owner and nothing
    // to group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A test beside a running Voxtra must not take, overwrite or remove its block: the fixture's
// document leaves the program's block as it found it, there or not.
TEST_F(Document, Construction_LeavesTheProgramsBlockAlone)
{
    EXPECT_EQ(ProgramsBlockState(), programsBlockBefore);
    // A default block carries the program's own name, so it is the name handed to the document in
    // SetUp that keeps the two apart.
    EXPECT_EQ(CSharedBlock{}.name, "/GeneralDataForQuellion");
}

TEST_F(Document, SaveAndOpenModel_TheModelRoadAndItsMessages)
{
    FillModel();
    const std::string path = folder.File("model.md3");
    // SaveFile writes to the path as given and shows no file dialog, unlike Save with an unknown
    // path.
    ASSERT_TRUE(doc->SaveFile(path));
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"3D geophysical model file was saved !"});

    // The model is emptied before the file is opened, so the 8 cells and their values found
    // afterwards can only have come from the file.
    Model().Allocate(0, 0, 0);
    Model().NX = Model().NY = Model().NZ = 0;
    CCountingScene scene;
    doc->AttachScene(&scene);
    // The mode and the folder are set to values the load must change; left at their defaults, the
    // checks below would pass even if the load never touched them.
    doc->m_iMode2D = 2;
    g_currentFolder = "/elsewhere";
    ui.Clear();
    const unsigned loads = doc->LoadCount();
    ASSERT_TRUE(doc->OpenFile(path));
    EXPECT_EQ(Model().NX * Model().NY * Model().NZ, 8);
    // 8 is the last cell written, so a file read short or in another cell order would not give it
    // here.
    EXPECT_FLOAT_EQ(Model().Value(1, 1, 1), 8.0f);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"Number of cells = 8"});
    EXPECT_EQ(g_currentFolder, fs::path(path).parent_path().string());
    EXPECT_EQ(doc->m_iMode2D, 0);
    EXPECT_EQ(scene.clears, 1); // the old model's pictures are gone
    EXPECT_EQ(scene.rebases, 1);
    EXPECT_EQ(doc->LoadCount(), loads + 1);
    // The scene is a local and the document outlives it, so it is detached before the test ends;
    // otherwise the document would hold a dangling pointer.
    doc->AttachScene(nullptr);
}

TEST_F(Document, OpenModel_ARefusedFileIsNotAdoptedAndChangesNothing)
{
    FillModel();
    const std::string path = folder.File("newer.md3");
    ASSERT_TRUE(doc->SaveFile(path));
    std::string bytes = ReadBytes(path);
    ASSERT_EQ(bytes.substr(0, 13), CGridModel::kMd3Magic);
    // The magic is 13 characters long with the version digits at offsets 10 to 12, after
    // "STROVIK3D ". Turning them into 099 makes an otherwise whole file look newer than the reader
    // accepts.
    bytes.replace(10, 3, "099");
    WriteBytes(path, bytes);
    // The file holds 1 in this cell, so 42 surviving the call shows that the refused file did not
    // reach the open model.
    Model().Value(0, 0, 0) = 42.0f;
    CCountingScene scene;
    doc->AttachScene(&scene);
    doc->m_iMode2D = 2;
    ui.Clear();
    EXPECT_FALSE(doc->OpenFile(path));
    EXPECT_FLOAT_EQ(Model().Value(0, 0, 0), 42.0f);
    EXPECT_EQ(doc->m_iMode2D, 2);
    EXPECT_EQ(scene.clears, 0);
    ASSERT_EQ(ui.Messages().size(), 1u); // the reader's own refusal, nothing of the set-up
    EXPECT_NE(ui.Messages()[0].find("is newer than progam"), std::string::npos);
    doc->AttachScene(nullptr);
}

// A file that is no model is refused from its head with the reason, whatever its size, and the
// open model stays: 2.1 GB of zeros (a sparse file) would read as a headerless model of no cells;
// a headerless file that promises more cells than it holds is refused before it is read.
TEST_F(Document, OpenModel_AFileThatGivesNoModelIsRefusedFromItsHead)
{
    const std::string zeros = folder.File("zeros.md3");
    // 2100 MiB is 2,202,009,600 bytes, more than a signed 32-bit size can hold, yet the sparse
    // file takes up next to no disk space.
    ASSERT_EQ(std::system(("truncate -s 2100M '" + zeros + "'").c_str()), 0);
    CByteBuilder promise; // 1000 x 1000 x 1000 cells in 40 bytes
    // Ten 4-byte fields and nothing after them. A thousand million cells of 4 bytes would need
    // about 4 GB, so the size has to be compared with the file's length before memory is reserved.
    promise.I32(1000).I32(1000).I32(1000).F32(1).I32(1000).I32(1000).I32(1000).F32(1).F32(1).F32(1);
    WriteBytes(folder.File("promise.md3"), promise.Bytes());
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {zeros, "It has no head and gives no cells (0 x 0 x 0): it holds no model."},
        {folder.File("promise.md3"), "The model size exceeds the file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        FillModel();
        CCountingScene scene;
        doc->AttachScene(&scene);
        doc->m_iMode2D = 2;
        ui.Clear();
        rusage before{};
        // ru_maxrss is the peak so far, in kB on Linux, and never falls. The difference is
        // therefore how far this call pushed the peak; the bound of 512 MiB lies well below the
        // 2100 MiB a full read would take.
        getrusage(RUSAGE_SELF, &before);
        EXPECT_FALSE(doc->OpenFile(c.path));
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 512L * 1024) << "kB: the file was read whole";
        EXPECT_EQ(ui.Messages(),
                  std::vector<std::string>{std::string("The 3D model file cannot be read.\n") + c.reason});
        // The open model still has its 8 cells and its last value, so the refusal came before
        // anything was allocated over it.
        EXPECT_EQ(Model().NX * Model().NY * Model().NZ, 8);
        EXPECT_FLOAT_EQ(Model().Value(1, 1, 1), 8.0f);
        EXPECT_EQ(doc->m_iMode2D, 2);
        EXPECT_EQ(scene.clears, 0);
        doc->AttachScene(nullptr);
    }
}

// A version-0 file ("STROVIK3D 000": no document value, the cells as slownesses, six extents, no
// colour levels) is a model like any other: it replaces the model, becomes the file the model
// came from, and Save then writes that file, never the one opened before.
TEST_F(Document, OpenModel_AVersionZeroFileIsAModelAndBecomesTheModelsFile)
{
    FillModel();
    const std::string old = folder.File("old.md3");
    ui.AnswerFileNext(old);
    // Save returns the path it wrote, or nothing when no file was written. An empty path always
    // brings up the file dialog, and the chosen file becomes the model's own.
    ASSERT_TRUE(doc->Save(""));
    const std::string oldBytes = ReadBytes(old);

    std::string magic = "STROVIK3D 000";
    // The head is a fixed 128 bytes, with zero bytes after the magic; the numbers start right
    // behind it.
    magic.resize(128, '\0');
    CByteBuilder zero;
    zero.Append(magic);
    zero.I32(2).I32(1).I32(2).F32(5.0f);                     // NX NY NZ and the cell size
    zero.I32(2).I32(1).I32(2).F32(5.0f).F32(5.0f).F32(5.0f); // the model size, DX DY DZ
    // Reading inverts each slowness: 0.5 becomes 2, 0.25 becomes 4, 0.125 becomes 8 and 0.0625
    // becomes 16. Powers of two keep the division exact. Since depth runs fastest, the second
    // number belongs to cell (0, 0, 1) and the third to (1, 0, 0).
    zero.F32(0.5f).F32(0.25f).F32(0.125f).F32(0.0625f);      // slownesses, depth fastest
    zero.I32(0).I32(0).I32(0).I32(0);                        // no sources, receivers, picks, points
    zero.I32(0);                                             // no topography
    // The maxima fit the grid: 2 x 5 = 10 in x, 1 x 5 = 5 in y, and two cells of 5 from -10 up to
    // 0 in depth.
    zero.F32(0).F32(0).F32(-10).F32(10).F32(5).F32(0);       // x, y minima; z minimum; maxima
    const std::string path = folder.File("zero.md3");
    WriteBytes(path, zero.Bytes());

    ui.Clear();
    ASSERT_TRUE(doc->OpenFile(path));
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"Number of cells = 4"});
    EXPECT_EQ(Model().NX, 2);
    EXPECT_EQ(Model().NZ, 2);
    EXPECT_FLOAT_EQ(Model().Value(0, 0, 0), 2.0f);
    EXPECT_FLOAT_EQ(Model().Value(0, 0, 1), 4.0f);
    EXPECT_FLOAT_EQ(Model().Value(1, 0, 0), 8.0f);
    EXPECT_FLOAT_EQ(Model().Value(1, 0, 1), 16.0f);
    EXPECT_FLOAT_EQ(Model().zmin, -10.0f);
    EXPECT_EQ(doc->ModelFile(), path);

    ui.Clear();
    // The path is a valid model file but no longer the model's own, so the dialog comes up. No
    // answer is queued, which counts as Cancel, and the old file keeps its bytes.
    EXPECT_FALSE(doc->Save(old));
    ASSERT_EQ(ui.Records().size(), 1u);
    EXPECT_EQ(ui.Records()[0].kind, CScriptedUserInteraction::Record::Kind::FileSave);
    EXPECT_EQ(ReadBytes(old), oldBytes);
}

// A name of neither kind is told, whatever the file holds: a model written under a bare name too.
TEST_F(Document, OpenFile_ANameOfNoKindIsToldAndReadsNothing)
{
    FillModel();
    // SaveFile adds no extension, so this file holds a real model under a name that File Open does
    // not accept.
    ASSERT_TRUE(doc->SaveFile(folder.File("c")));
    WriteBytes(folder.File("notes.txt"), "text");
    ASSERT_TRUE(doc->SaveFile(folder.File("a.GeO")));
    Model().Value(0, 0, 0) = 42.0f;
    // This merely records where the model came from; no such file exists in the folder. It gives
    // the checks below a name that must survive each refusal.
    doc->ModelReadFrom(folder.File("kept.md3"));
    // "absent" gets the same message as the files that exist, so the name is judged before the
    // file is looked for.
    for (const char* name : {"c", "notes.txt", "a.GeO", "absent"}) {
        SCOPED_TRACE(name);
        ui.Clear();
        EXPECT_FALSE(doc->OpenFile(folder.File(name)));
        EXPECT_EQ(ui.Messages(), std::vector<std::string>{"The file \"" + folder.File(name) +
                                                          "\" is not a model file (.md3 or .geo)."});
        EXPECT_FLOAT_EQ(Model().Value(0, 0, 0), 42.0f);
        EXPECT_EQ(doc->ModelFile(), folder.File("kept.md3"));
    }
}

TEST(WithModelExtension, AddsMd3UnlessTheFileNameIsOfTheModelKind)
{
    // Only the last part of the path decides here, with both slash and backslash as separators.
    // GetModelFileKind looks at the whole path, so "/d/a.md3/b" is a model there, while
    // "/data/x.md3/c" still gets an extension here. The extension is appended, not exchanged:
    // "c.geo" becomes "c.geo.md3".
    const std::pair<const char*, const char*> cases[] = {
        {"c", "c.md3"},
        {"/data/c", "/data/c.md3"},
        {"/data/c.md3", "/data/c.md3"},
        {"/data/c.MD3", "/data/c.MD3"},
        {"/data/c.mD3", "/data/c.mD3"},
        {"/data/c.md3.bak", "/data/c.md3.bak"}, // File Open reads it as a model
        {"/data/c.geo", "/data/c.geo.md3"},
        {"/data/c.GeO", "/data/c.GeO.md3"},
        {"/data/c.txt", "/data/c.txt.md3"},
        {"/data/x.md3/c", "/data/x.md3/c.md3"}, // a folder's name gives the file no kind
        {"C:\\x.md3\\c", "C:\\x.md3\\c.md3"},
    };
    for (const auto& [given, saved] : cases)
        EXPECT_EQ(WithModelExtension(given), saved) << given;
}

// The Save As road writes what File Open reads back: a name without a model file's extension
// gets ".md3", the dialog proposes the model's file with its extension, and a file the added
// extension leads to is asked about before it is replaced.
TEST_F(Document, Save_TheNameWrittenHasTheModelExtension)
{
    FillModel();
    ui.AnswerFileNext(folder.File("c.md3"));
    ASSERT_EQ(doc->Save(""), folder.File("c.md3"));
    ASSERT_EQ(ReadBytes(folder.File("c.md3")).substr(0, 13), CGridModel::kMd3Magic);

    // After New the document has no path: the dialog proposes the model's file as it is.
    ui.Clear();
    // No answer is queued, so the dialog is cancelled; what matters is the request it was shown
    // with.
    EXPECT_FALSE(doc->Save(""));
    ASSERT_EQ(ui.Records().size(), 1u);
    EXPECT_EQ(ui.Records()[0].request.initialName, "c.md3");
    EXPECT_EQ(ui.Records()[0].request.initialFolder, fs::path(folder.File("c.md3")).parent_path().string());

    const struct {
        const char* chosen;
        const char* written;
    } cases[] = {{"d", "d.md3"}, {"e.geo", "e.geo.md3"}, {"f.txt", "f.txt.md3"}, {"g.MD3", "g.MD3"}};
    // One step per chosen name: save under it, check that the name with the extension was written
    // and adopted, then open that file again. The model read back is the one saved in the next
    // step.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        ui.Clear();
        ui.AnswerFileNext(folder.File(c.chosen));
        EXPECT_EQ(doc->Save(""), folder.File(c.written));
        EXPECT_EQ(ui.Messages(), std::vector<std::string>{"3D geophysical model file was saved !"});
        EXPECT_EQ(ReadBytes(folder.File(c.written)).substr(0, 13), CGridModel::kMd3Magic);
        // Where an extension was added, the name as chosen must not exist as well. For "g.MD3" the
        // two names are the same, and this check would contradict the save.
        if (std::string(c.chosen) != c.written) {
            EXPECT_FALSE(fs::exists(folder.File(c.chosen)));
        }
        EXPECT_EQ(doc->ModelFile(), folder.File(c.written));
        ui.Clear();
        ASSERT_TRUE(doc->OpenFile(folder.File(c.written))) << "File Open reads back what was saved";
        EXPECT_EQ(ui.Messages(), std::vector<std::string>{"Number of cells = 8"});
    }

    // "d" again: the dialog asked about "d" alone, so "d.md3" is asked about, and Cancel keeps it.
    WriteBytes(folder.File("d.md3"), "old");
    ui.Clear();
    ui.AnswerFileNext(folder.File("d"));
    // Answers the overwrite question, not the file dialog, which has already been answered with
    // "d".
    ui.AnswerNext(IDCANCEL);
    EXPECT_FALSE(doc->Save(""));
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"Are you sure you want to overwrite ?"});
    EXPECT_EQ(ReadBytes(folder.File("d.md3")), "old");
    ui.Clear();
    ui.AnswerFileNext(folder.File("d"));
    ui.AnswerNext(IDOK);
    EXPECT_EQ(doc->Save(""), folder.File("d.md3"));
    EXPECT_EQ(ReadBytes(folder.File("d.md3")).substr(0, 13), CGridModel::kMd3Magic);

    // The proposal of a model that came from a file of another kind is the model file's name.
    const std::pair<const char*, const char*> proposals[] = {
        {"x.xml", "x.md3"}, {"survey.geo", "survey.md3"}, {"bare", "bare.md3"}, {"y.md3.bak", "y.md3.bak"}};
    // The proposal exchanges a foreign extension, "x.xml" becoming "x.md3", whereas a name typed
    // by the user gets one added, "f.txt" becoming "f.txt.md3". "y.md3.bak" counts as a model name
    // and stays as it is.
    for (const auto& [cameFrom, proposed] : proposals) {
        SCOPED_TRACE(cameFrom);
        doc->ModelReadFrom(folder.File(cameFrom));
        ui.Clear();
        EXPECT_FALSE(doc->Save(""));
        ASSERT_EQ(ui.Records().size(), 1u);
        EXPECT_EQ(ui.Records()[0].request.initialName, proposed);
    }
}

TEST_F(Document, Save_AsksForANameUnlessThePathIsTheModelsOwnFile)
{
    FillModel();
    // After a .geo file: Save As, with the chosen file written.
    ui.AnswerFileNext(folder.File("chosen.md3"));
    // The path handed in is not a file the model was saved to or read from, so it is not written:
    // the dialog decides, and the returned path is the one to go on with.
    std::optional<std::string> written = doc->Save(folder.File("survey.geo"));
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, folder.File("chosen.md3"));
    // The dialog comes first and the message that the file was saved second; both kinds are kept
    // in one list of records.
    ASSERT_EQ(ui.Records().size(), 2u);
    EXPECT_EQ(ui.Records()[0].kind, CScriptedUserInteraction::Record::Kind::FileSave);
    EXPECT_TRUE(fs::exists(folder.File("chosen.md3")));
    EXPECT_FALSE(fs::exists(folder.File("survey.geo")));
    EXPECT_EQ(doc->ModelFile(), folder.File("chosen.md3"));

    // The model's own file: written at once.
    ui.Clear();
    written = doc->Save(folder.File("chosen.md3"));
    ASSERT_TRUE(written);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"3D geophysical model file was saved !"});
    EXPECT_EQ(ReadBytes(folder.File("chosen.md3")).substr(0, 13), CGridModel::kMd3Magic);

    // Another model file, or the model's own after a command read the model from another, is
    // asked about: Cancel writes nothing and says nothing.
    WriteBytes(folder.File("other.md3"), "other");
    const std::string chosenBytes = ReadBytes(folder.File("chosen.md3"));
    std::vector<std::string> shown;
    // The callback captures a local by reference, so it is taken off again before the test ends.
    doc->SetShowModelFile([&](const std::string& path) { shown.push_back(path); });
    const struct {
        const char* save;
        const char* cameFrom; // by a command; none: the model stays chosen.md3's
        std::string bytes;
        const char* proposed; // the name the dialog offers: that of the model's own file
    } cases[] = {{"other.md3", nullptr, "other", "chosen.md3"},
                 {"chosen.md3", "other.md3", chosenBytes, "other.md3"}};
    // The order of the cases counts. In the first, the model still belongs to chosen.md3 and the
    // other file is asked about. The second hands the model over to other.md3, after which even
    // chosen.md3 is a foreign file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.save);
        if (c.cameFrom) {
            doc->ModelReadFrom(folder.File(c.cameFrom));
            // Exactly one entry: the cancelled save of the first case reported no file, and the
            // change of origin reported its own once.
            EXPECT_EQ(shown, std::vector<std::string>{folder.File(c.cameFrom)});
            EXPECT_EQ(doc->ModelFile(), folder.File(c.cameFrom));
        }
        ui.Clear();
        EXPECT_FALSE(doc->Save(folder.File(c.save)));
        ASSERT_EQ(ui.Records().size(), 1u);
        EXPECT_EQ(ui.Records()[0].kind, CScriptedUserInteraction::Record::Kind::FileSave);
        EXPECT_EQ(ui.Records()[0].request.initialName, c.proposed);
        EXPECT_EQ(ReadBytes(folder.File(c.save)), c.bytes);
    }
    doc->SetShowModelFile({});

    // No path and Cancel: nothing written, nothing said.
    ui.Clear();
    EXPECT_FALSE(doc->Save(""));
    ASSERT_EQ(ui.Records().size(), 1u);
    EXPECT_EQ(ui.Records()[0].kind, CScriptedUserInteraction::Record::Kind::FileSave);
}

TEST_F(Document, Save_AFailedWriteIsReportedAndNotCalledSaved)
{
    FillModel();
    // The model's own file, whose folder is gone by the time of the save.
    fs::create_directories(folder.File("gone"));
    const std::string path = folder.File("gone/model.md3");
    ASSERT_TRUE(doc->SaveFile(path));
    // Opening the file makes it the model's own, so the later Save goes straight to writing
    // without a dialog and meets the missing folder there.
    ASSERT_TRUE(doc->OpenFile(path));
    fs::remove_all(folder.File("gone"));
    ui.Clear();
    EXPECT_FALSE(doc->Save(path));
    ASSERT_EQ(ui.Messages().size(), 1u);
    // Both halves are needed: the failure has to be told, and the message of success must not be
    // shown along with it.
    EXPECT_EQ(ui.Messages()[0].find("3D geophysical model file was saved"), std::string::npos);
    EXPECT_NE(ui.Messages()[0].find("could not be written"), std::string::npos);
}

TEST_F(Document, OpenGeo_AppendsItsSectionsEachTime)
{
    const std::string path = GeoFile("survey.geo", 3);
    ASSERT_TRUE(doc->OpenFile(path));
    EXPECT_EQ(doc->m_nGeoSections, 3);
    EXPECT_EQ(g_dataSetTable.count, 3);
    std::vector<std::string> messages = ui.Messages();
    ASSERT_EQ(messages.size(), 2u);
    // The first number counts the sections of this file and the second those in the table, so
    // opening the same file again gives 3 : 6.
    EXPECT_EQ(messages[1], "Number of section = 3 : 3");
    // Section 1 runs from (100, 0) to (130, 40): 50 long, from its start distance 5.
    const COrvandelData3D& second = *g_dataSetTable.DataSet(1);
    EXPECT_FLOAT_EQ(second.startX, 100.0f);
    EXPECT_FLOAT_EQ(second.endY, 40.0f);
    EXPECT_FLOAT_EQ(second.startDistance, 5.0f);
    // The start distance 5 plus the length 50.
    EXPECT_FLOAT_EQ(second.endDistance, 55.0f);
    EXPECT_EQ(second.gridColumnCount, 2);
    EXPECT_FLOAT_EQ(second.values.Get(1, 0), 400.0f);
    // The search area spans every section's ends.
    EXPECT_FLOAT_EQ(Model().xmin, 0.0f);
    // The last section starts at 200 and ends 30 further on, which gives the maximum of 230.
    EXPECT_FLOAT_EQ(Model().xmax, 230.0f);
    EXPECT_FLOAT_EQ(Model().ymax, 40.0f);

    ui.Clear();
    ASSERT_TRUE(doc->OpenFile(path));
    EXPECT_EQ(g_dataSetTable.count, 6);
    EXPECT_EQ(ui.Messages().back(), "Number of section = 3 : 6");
}

TEST_F(Document, OpenGeo_ASectionOnlyOneEndOfWhichIsGeoreferencedIsPlacedByModelXY)
{
    CStrovikData data;
    data.Allocate(10, 5, 1);
    data.SetDefaults(1);
    data.m_sectionCount = 1;
    CSection& s = data.Section(0);
    s.m_start.m_x = 1.0, s.m_start.m_y = 2.0, s.m_end.m_x = 4.0, s.m_end.m_y = 6.0;
    // Just the start gets a full georeference. If its easting were paired with the model x of the
    // other end, the line would come out hundreds of kilometres long.
    s.m_start.m_latitude = 35.0, s.m_start.m_longitude = 139.0;
    s.m_start.m_easting = 390000.0, s.m_start.m_northing = 3870000.0;
    // Latitudes end at 90, so this end does not count as georeferenced, and then both ends fall
    // back to model coordinates.
    s.m_end.m_latitude = 95.0; // not a latitude
    data.Settings(0).SetGridSize(1, 1, 0);
    const std::string path = folder.File("mixed.geo");
    ASSERT_TRUE(data.WriteGeoFile(path));
    ASSERT_TRUE(doc->OpenFile(path));
    const COrvandelData3D& set = *g_dataSetTable.DataSet(0);
    EXPECT_FLOAT_EQ(set.startX, 1.0f);
    EXPECT_FLOAT_EQ(set.startY, 2.0f);
    // From (1, 2) to (4, 6) is 3 by 4, a length of 5.
    EXPECT_FLOAT_EQ(set.endDistance - set.startDistance, 5.0f);
}

TEST_F(Document, OpenGeo_AllSectionsInFeetSwitchTheUnits)
{
    Model().propertyUnit = "m/sec";
    doc->m_pMapDrawing->axisSetting.depth.unit = "m";
    ASSERT_TRUE(doc->OpenFile(GeoFile("feet.geo", 2, 2)));
    EXPECT_EQ(Model().iUnit, 1);
    EXPECT_EQ(Model().lengthUnit, "ft");
    EXPECT_EQ(Model().propertyUnit, "ft/sec");
    EXPECT_EQ(doc->m_pMapDrawing->axisSetting.axis[0].unit, "ft");
    EXPECT_EQ(doc->m_pMapDrawing->axisSetting.axis[1].unit, "ft");
    EXPECT_EQ(doc->m_pMapDrawing->axisSetting.depth.unit, "m"); // the depth axis is not touched
    // Starts at 0, so the check for 1 below cannot pass if the stored value is not found.
    int unit = 0;
    std::string text;
    GetAppRegistryInt("iUnit", unit);
    GetAppRegistryString("UNIT", text);
    EXPECT_EQ(unit, 1);
    EXPECT_EQ(text, "ft");
    EXPECT_EQ(GetProfileString("General", "PropertyUnit", ""), "ft/sec");

    // Opening appends, so the two sections in feet are still in the table; a file in metres brings
    // the units back all the same.
    ASSERT_TRUE(doc->OpenFile(GeoFile("metres.geo", 1, 0)));
    EXPECT_EQ(Model().lengthUnit, "m");
    EXPECT_EQ(Model().propertyUnit, "m/sec");
}

TEST_F(Document, OpenGeo_TheFirstSectionsLevelsBecomeTheMapScale)
{
    ASSERT_TRUE(doc->OpenFile(GeoFile("levels.geo", 1, 0, 5, true)));
    const CColorScale& scale = doc->m_pMapDrawing->colorScale;
    ASSERT_EQ(scale.n, 5);
    // The file's levels are 0, 100, 200, 300 and 400. Each entry of the scale takes the next
    // level's value, entry 0 getting 100, and the last entry, which has no next level, gets
    // 100000.
    const float expected[] = {100.0f, 200.0f, 300.0f, 400.0f, 100000.0f};
    for (int j = 0; j < 5; ++j)
        EXPECT_FLOAT_EQ(scale.levelValues[size_t(j)], expected[j]) << j;
    // The colours are not shifted like the values: entry 3 keeps the green of level 3, 2 * 3 = 6.
    EXPECT_EQ(scale.green[3], 6);
    EXPECT_EQ(scale.coloursSet, 1);
    EXPECT_EQ(scale.levelsLoaded, 1);
}

TEST_F(Document, OpenGeo_AFileBeyondTheTablesCapacityIsRefusedWhole)
{
    // Leaves room for one more section. The file brings two, and neither goes in: the count is
    // checked for the file as a whole before a section is added.
    g_dataSetTable.count = 99;
    ui.Clear();
    EXPECT_FALSE(doc->OpenFile(GeoFile("two.geo", 2)));
    EXPECT_EQ(g_dataSetTable.count, 99);
    EXPECT_EQ(doc->m_nGeoSections, 0);
    ASSERT_FALSE(ui.Messages().empty());
    EXPECT_NE(ui.Messages()[0].find("only 1 more"), std::string::npos);
}

TEST_F(Document, OpenGeo_ATruncatedFileConvertsNothing)
{
    const std::string path = GeoFile("cut.geo", 2);
    std::string bytes = ReadBytes(path);
    // The cut leaves a good part of the data readable, and still nothing that lies before it may
    // reach the table.
    bytes.resize(bytes.size() * 2 / 3);
    WriteBytes(path, bytes);
    EXPECT_FALSE(doc->OpenFile(path));
    EXPECT_EQ(g_dataSetTable.count, 0);
    EXPECT_EQ(doc->m_nGeoSections, 0);
}

// Either kind of file that cannot be read is told in the same words, with the path and why.
TEST_F(Document, OpenGeo_AFileThatCannotBeReadSaysSoOnceAndLoadsNothing)
{
    // One section already loaded: none of these may add to it or take it away.
    ASSERT_TRUE(doc->OpenFile(GeoFile("first.geo", 1)));
    const std::string whole = ReadBytes(GeoFile("whole.geo", 2));
    WriteBytes(folder.File("cut.geo"), whole.substr(0, whole.size() / 2));
    // An empty file can be opened, so it is told as damaged and not with a reason from the system.
    WriteBytes(folder.File("empty.geo"), "");
    WriteBytes(folder.File("locked.geo"), whole);
    chmod(folder.File("locked.geo").c_str(), 0);
    fs::create_directory(folder.File("folder.geo"));
    ASSERT_EQ(mkfifo(folder.File("pipe.geo").c_str(), 0600), 0);
    // The link points to itself, its target being relative to the folder it lies in, so following
    // it never ends and the open fails.
    ASSERT_EQ(symlink("loop.geo", folder.File("loop.geo").c_str()), 0);
    ASSERT_EQ(symlink("nowhere.geo", folder.File("dangling.geo").c_str()), 0);
    const std::string damaged =
        "The .geo file cannot be read: it is damaged, incomplete or of a newer version "
        "than this program reads. Nothing was loaded.\n";
    // Builds the message for files that cannot be opened; the .md3 cases at the end use it too,
    // which is what holds both roads to the same words.
    auto failed = [&](const char* name, const char* why) {
        return "Failed to open document.\n" + folder.File(name) + ": " + why;
    };
    const struct {
        const char* name;
        std::string message;
    } cases[] = {
        {"cut.geo", damaged + folder.File("cut.geo")},
        {"empty.geo", damaged + folder.File("empty.geo")},
        {"missing.geo", failed("missing.geo", "No such file or directory")},
        {"dangling.geo", failed("dangling.geo", "No such file or directory")},
        {"loop.geo", failed("loop.geo", "Too many levels of symbolic links")},
        {"locked.geo", failed("locked.geo", "Permission denied")},
        {"folder.geo", failed("folder.geo", "it is a folder")},
        {"pipe.geo", failed("pipe.geo", "it is a FIFO")},
    };
    // Root may read a file whatever its mode, so access is asked whether the lock works at all; if
    // it does not, that case is left out.
    const bool asRoot = access(folder.File("locked.geo").c_str(), R_OK) == 0;
    alarm(60); // a reader that waits on the FIFO ends the run instead of hanging it
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (asRoot && std::string(c.name) == "locked.geo")
            continue; // the permission cannot lock out this user
        ui.Clear();
        EXPECT_FALSE(doc->OpenFile(folder.File(c.name)));
        EXPECT_EQ(ui.Messages(), std::vector<std::string>{c.message});
        // The one section loaded at the start must still be there unchanged after each failure.
        EXPECT_EQ(g_dataSetTable.count, 1);
        EXPECT_EQ(g_dataSetTable.DataSet(0)->gridColumnCount, 2);
    }
    // Cancels the pending alarm, which would otherwise end the whole test run later.
    alarm(0);
    chmod(folder.File("locked.geo").c_str(), 0600);

    // The model road words the same refusals alike.
    fs::create_directory(folder.File("folder.md3"));
    ASSERT_EQ(mkfifo(folder.File("pipe.md3").c_str(), 0600), 0);
    ASSERT_EQ(symlink("loop.md3", folder.File("loop.md3").c_str()), 0);
    alarm(60);
    for (const auto& [name, why] :
         {std::pair{"missing.md3", "No such file or directory"},
          std::pair{"loop.md3", "Too many levels of symbolic links"},
          std::pair{"folder.md3", "it is a folder"}, std::pair{"pipe.md3", "it is a FIFO"}}) {
        SCOPED_TRACE(name);
        ui.Clear();
        EXPECT_FALSE(doc->OpenFile(folder.File(name)));
        EXPECT_EQ(ui.Messages(), std::vector<std::string>{failed(name, why)});
    }
    alarm(0);
}

TEST_F(Document, WriteSearchAreaFile_ThreeDimensionalSoundingsTraceAndExtent)
{
    COrvandelData3D& set = *g_dataSetTable.DataSet(0);
    set.dimension = 3;
    set.lines.resize(2);
    set.lines[0].position = 10.0f, set.lines[0].secondCoordinate = 20.0f;
    set.lines[1].position = 30.0f, set.lines[1].secondCoordinate = 5.0f;
    g_dataSetTable.count = 1;
    // The return value is the number of soundings written.
    EXPECT_EQ(doc->WriteSearchAreaFile(), 2);
    // A head with the dimension and the number of soundings, then each sounding's index and its
    // two coordinates, with carriage return and line feed at each line's end.
    EXPECT_EQ(ReadBytes(folder.File("SearchArea.txt")),
              "3 2\r\n0 10.000000 20.000000 \r\n1 30.000000 5.000000 \r\n");
    // The extremes are taken for each axis on its own: x has its minimum in the first sounding, y
    // in the second.
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"X 10.000000 30.000000 \nY 5.000000 20.000000 "});
}

TEST_F(Document, WriteSearchAreaFile_LinesAndAnUnwritableFolder)
{
    for (int d = 0; d < 2; ++d) {
        COrvandelData3D& set = *g_dataSetTable.DataSet(d);
        set.dimension = 2;
        set.startX = 10.0f * d, set.endX = 10.0f * d + 5.0f;
        set.startY = d == 0 ? 0.0f : -1.0f, set.endY = 2.0f;
    }
    g_dataSetTable.count = 2;
    g_currentFolder = folder.File("missing");
    // A set of dimension 2 has no soundings to count, so 0 comes back here and also below, where
    // the file is written. The return value alone does not tell the two apart.
    EXPECT_EQ(doc->WriteSearchAreaFile(), 0);
    EXPECT_FALSE(fs::exists(folder.File("missing/SearchArea.txt")));
    // The extent is worked out from the lines' ends even though no file could be written: x from 0
    // to 10 + 5, y from -1 to 2.
    EXPECT_FLOAT_EQ(Model().xmin, 0.0f);
    EXPECT_FLOAT_EQ(Model().xmax, 15.0f);
    EXPECT_FLOAT_EQ(Model().ymin, -1.0f);
    EXPECT_FLOAT_EQ(Model().ymax, 2.0f);

    g_currentFolder = folder.File("");
    EXPECT_EQ(doc->WriteSearchAreaFile(), 0);
    EXPECT_EQ(ReadBytes(folder.File("SearchArea.txt")),
              "2 0\r\n0 0 0.000000 5.000000 : 0.000000 2.000000\r\n"
              "2 0\r\n1 0 10.000000 15.000000 : -1.000000 2.000000\r\n");
}

TEST_F(Document, SetUpLoadedModel_VacuumCellsAndAxisReset)
{
    FillModel();
    Model().hiddenCellCount = 3;
    // Marks the axes as not set, so the call has to derive them from the model's extents.
    doc->m_pMapDrawing->axisSetting.valid = 0;
    // The return value counts all 8 cells, hidden ones included, while the message splits them
    // into 8 - 3 = 5 solid and 3 vacuum.
    EXPECT_EQ(doc->SetUpLoadedModel(11, folder.File("m.md3")), 8);
    EXPECT_EQ(ui.Messages(),
              std::vector<std::string>{"Number of solid cells = 5\nNumber of vacuum cell = 3"});
    const CAxisSetting3D& axes = doc->m_pMapDrawing->axisSetting;
    EXPECT_FLOAT_EQ(axes.axis[0].minimum, 0.0f);
    EXPECT_FLOAT_EQ(axes.axis[0].maximum, 10.0f);
    // The range of 10 is divided into ten steps, hence an interval of 1 and 10 ticks.
    EXPECT_FLOAT_EQ(axes.axis[0].interval, 1.0f);
    EXPECT_EQ(axes.axis[0].tickCount, 10);
    EXPECT_FLOAT_EQ(axes.depth.minimum, -10.0f);
    EXPECT_FLOAT_EQ(axes.depth.maximum, 0.0f);
}

TEST_F(Document, EditAxisSettings_ThePairOfTheModeAndARefusedInterval)
{
    FillModel();
    // The mode picks which two axes the dialog edits: here its first pair of fields stands for x
    // and its second for depth.
    doc->m_iMode2D = 1; // Y plane: x and depth
    ui.AnswerDialogNext([](CDialogRecord& r) {
        // The cast is unchecked, so the scripts have to be queued in the order in which the
        // dialogs appear.
        auto& d = static_cast<CDlgAxis&>(r);
        EXPECT_FLOAT_EQ(d.edits.axis[0].dataMaximum, 10.0f);
        EXPECT_FLOAT_EQ(d.edits.axis[1].dataMinimum, -10.0f);
        d.edits.axis[0] = {"Distance", "m", 0, 0, 0.0f, 10.0f, 0.0f}; // interval 0
        d.edits.axis[1] = {"Depth", "m", 0, 0, -10.0f, 0.0f, 2.5f};
        return IDOK;
    });
    // After the refusal the dialog comes up again with the user's entries kept, so this script
    // changes the interval alone and the caption from the first round still arrives.
    ui.AnswerDialogNext([](CDialogRecord& r) {
        static_cast<CDlgAxis&>(r).edits.axis[0].interval = 3.0f;
        return IDOK;
    });
    ASSERT_TRUE(doc->EditAxisSettings());
    ASSERT_EQ(ui.Messages().size(), 1u); // the refusal of interval 0
    const CAxisSetting3D& axes = doc->m_pMapDrawing->axisSetting;
    // The caption is stored under index 1, while the range and the interval of the same axis go to
    // index 0.
    EXPECT_EQ(axes.axis[1].label, "Distance"); // the X caption
    EXPECT_FLOAT_EQ(axes.axis[0].interval, 3.0f);
    EXPECT_EQ(axes.axis[0].tickCount, 3); // int(10 / 3)
    EXPECT_EQ(axes.depth.label, "Depth");
    // 10 / 2.5 = 4.
    EXPECT_EQ(axes.depth.tickCount, 4);

    ui.AnswerDialogNext([](CDialogRecord& r) {
        static_cast<CDlgAxis&>(r).edits.axis[0].interval = 1.0f;
        return IDCANCEL;
    });
    EXPECT_FALSE(doc->EditAxisSettings());
    // The reference still looks at the live settings, so a cancelled edit that had leaked through
    // would show as 10 ticks.
    EXPECT_EQ(axes.axis[0].tickCount, 3);
}

TEST_F(Document, EditAxisSettings_OkDropsTheThreeDPicturesCancelKeepsThem)
{
    FillModel();
    CCountingScene scene;
    doc->AttachScene(&scene);
    ui.AnswerDialogNext([](CDialogRecord&) { return IDCANCEL; });
    EXPECT_FALSE(doc->EditAxisSettings());
    EXPECT_EQ(scene.clears, 0);
    ui.AnswerDialogNext([](CDialogRecord& r) {
        auto& d = static_cast<CDlgAxis&>(r);
        d.edits.axis[0] = {"Distance", "m", 0, 0, 0.0f, 10.0f, 1.0f};
        d.edits.axis[1] = {"Depth", "m", 0, 0, -10.0f, 0.0f, 2.5f};
        return IDOK;
    });
    EXPECT_TRUE(doc->EditAxisSettings());
    EXPECT_EQ(scene.clears, 1);
    doc->AttachScene(nullptr);
}

// The dialog offers every file from the install folder and takes only a file the user can run:
// a text file or a folder is refused with a message and asked again.
TEST_F(Document, LocateStrovikProgram_OffersProgramsFromTheInstallFolderAndTakesOnlyOneThatRuns)
{
    const std::string program = folder.File("strovik");
    const std::string text = folder.File("notes.txt");
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before its permissions are set.
    std::ofstream(program) << "#!/bin/sh\n";
    std::ofstream(text) << "x";
    // The execute bit is what sets the two files apart; the text file below gets reading and
    // writing only.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    std::filesystem::permissions(text,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    CFreshSettings settings;

    // Used up in this order: the text file and the folder are refused, each bringing the dialog
    // back, and the third answer ends the loop.
    ui.AnswerFileNext(text);
    ui.AnswerFileNext(folder.File(""));
    ui.AnswerFileNext(program);
    EXPECT_TRUE(doc->LocateStrovikProgram());
    EXPECT_EQ(doc->m_strStrovikPath, program);
    EXPECT_EQ(GetProfileString("General", "StrovikString", ""), program);
    EXPECT_EQ(ui.Messages(),
              (std::vector<std::string>{text + " is not a program that can be started.",
                                        folder.File("") + " is not a program that can be started."}));
    ASSERT_FALSE(ui.Records().empty());
    const FileDialogRequest& request = ui.Records()[0].request;
    std::error_code ec;
    // Worked out from what this machine has installed: the first folder if it exists, else the
    // second if that exists, else the first again. The test thus passes with or without an
    // installation.
    const std::string expectedFolder = std::filesystem::is_directory("/opt/Quellion", ec) ? "/opt/Quellion"
                                       : std::filesystem::is_directory("/opt/Lumbarest", ec)
                                           ? "/opt/Lumbarest"
                                           : "/opt/Quellion";
    EXPECT_EQ(request.initialFolder, expectedFolder);
    // Whatever the filter's caption says, its pattern must let every file through, since programs
    // here need no extension.
    EXPECT_EQ(request.filter.substr(request.filter.find('|')), "|*");
    EXPECT_EQ(request.title, "Open");

    ui.Clear();
    // One answer for two dialogs: after the refusal the second finds the script empty, counts as
    // cancelled, and the path stored earlier stays.
    ui.AnswerFileNext(text);
    EXPECT_FALSE(doc->LocateStrovikProgram()); // refused, then cancelled
    EXPECT_EQ(doc->m_strStrovikPath, program);
    EXPECT_EQ(ui.Messages().size(), 1u);
}

TEST_F(Document, EditInvestigationInformation_StoresTheTextsAndTheirDefaults)
{
    ui.AnswerDialogNext([](CDialogRecord& r) {
        auto& d = static_cast<CDlgInvestigationInformation&>(r);
        // The texts go in by position, so their order has to follow the fields of the edits; the
        // last one ends up as the site.
        d.edits = {"Dam survey", "Phase 2", "City", "Geo Ltd", "Foundation", "Line A"};
        return IDOK;
    });
    ASSERT_TRUE(doc->EditInvestigationInformation());
    const CInvestigationInformation& info = Model().metadata->m_investigation;
    EXPECT_EQ(info.m_project, "Dam survey");
    EXPECT_EQ(info.m_site, "Line A");
    // The accepted text has also become the start value of records created later, outside this
    // model.
    EXPECT_EQ(CInvestigationInformation().m_contractor, "Geo Ltd"); // the default of new records
    EXPECT_FALSE(doc->EditInvestigationInformation());              // cancelled: no script
    EXPECT_EQ(info.m_project, "Dam survey");
}

TEST_F(Document, EditAcquisitionInformation_MethodRowTextsAndProperty)
{
    Model().metadata = std::make_unique<CSiteAndDataInformation>();
    // The stored index and the dialog's row are different numberings: index 7 appears as row 3,
    // and the choice made below is stored as index 6.
    Model().metadata->m_survey.m_methodIndex = 7;
    ui.AnswerDialogNext([](CDialogRecord& r) {
        auto& d = static_cast<CDlgAcquisitionAndAnalysis&>(r);
        EXPECT_EQ(d.edits.method, 3);
        d.OnCommand(CDlgAcquisitionAndAnalysis::IDC_RESISTIVITY_3D);
        d.edits.operatorName = "Operator A";
        d.edits.propertyName = "Resistivity";
        d.edits.unit = "ohm-m";
        return IDOK;
    });
    ASSERT_TRUE(doc->EditAcquisitionInformation());
    const CSurveyInformation& survey = Model().metadata->m_survey;
    EXPECT_EQ(survey.m_methodIndex, 6);
    EXPECT_EQ(survey.m_methodText, "resistivity_3d");
    EXPECT_EQ(survey.m_acquisition.m_operator, "Operator A");
    EXPECT_EQ(Model().propertyName, "Resistivity");
    EXPECT_EQ(Model().propertyUnit, "ohm-m");
    EXPECT_EQ(GetProfileString("General", "PropertyUnit", ""), "ohm-m");
    // The edit changed the property's name and unit in the model and in the stored settings. SetUp
    // does not reset the name, so both are put back here and saved for the tests that follow.
    Model().propertyName = "S-wave velocity";
    Model().propertyUnit = "m/sec";
    Model().SaveSettings();
}

TEST(OnUpdateGridPresent, ColumnsAndRowsBothNeeded)
{
    // A model of its own, not the global one, so that it starts without cells.
    CGridModel m;
    EXPECT_FALSE(OnUpdateGridPresent(nullptr));
    EXPECT_FALSE(OnUpdateGridPresent(&m));
    m.NX = 1;
    EXPECT_FALSE(OnUpdateGridPresent(&m));
    m.NY = 1;
    // One column and one row are enough; the number of layers is not asked for.
    EXPECT_TRUE(OnUpdateGridPresent(&m));
}

} // namespace
