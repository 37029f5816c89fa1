// Files no reader should take: a FIFO (which would hold an open for ever) and a file far larger
// than its format can be (made sparse, so it costs no disk). Each reader
// must refuse them with a message and leave what it reads into as it was; under a memory limit
// it must do so without running out of memory.
#include "app/CommandWork.h"
#include "app/VoxtraDoc.h"
#include "app/VoxtraView.h"
#include "app/commands/BoreholeLogCommands.h"
#include "app/commands/CommandRegistry.h"
#include "app/commands/FreshDocumentFixture.h"
#include "foundation/helpers/Globals.h"
#include "interchange/borehole/BoringXmlImport.h"
#include "model/GridModel.h"
#include "model/ModelTestSupport.h"
#include "model/logs/Log.h"
#include "model/section/OrvandelDataN.h"
#include "model/topography/RandomTopography.h"
#include "model/traveltime/TraveltimeData.h"
#include "platform/Paths.h"
#include "support/AddressSanitizer.h"
#include "support/FileBytes.h"
#include "support/ScriptedUserInteraction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

constexpr bool kSanitized = kAddressSanitizer;

struct Reader {
    const char* name;
    // Reads the file; true when the reader took it.
    std::function<bool(CommandContext&, const std::string&)> read;
};

std::vector<Reader> Readers()
{
    return {
        {"contour file",
         [](CommandContext& c, const std::string& path) {
             static_cast<CScriptedUserInteraction&>(UI()).AnswerFileNext(path);
             FindCommand(ID_OPEN_CONTOUR)->run(c);
             return false;
         }},
        {"text model",
         [](CommandContext&, const std::string& path) {
             return g_dataSetTable.pGridModel->ImportText(path) >= 0;
         }},
        {"log text", [](CommandContext&, const std::string& path) { return CLog().ImportText(path); }},
        {"binary logs",
         [](CommandContext& c, const std::string& path) { return ImportLogDataFile(c.doc, path) > 0; }},
        {".geo", [](CommandContext& c, const std::string& path) { return c.doc.LoadGeoFile(path); }},
        {"obs",
         [](CommandContext&, const std::string& path) { return g_traveltimeData.ReadObsFile(path) >= 0; }},
        {"section file", [](CommandContext&,
                            const std::string& path) { return COrvandelDataN().ReadSectionFile(path) >= 0; }},
        {"random topography",
         [](CommandContext&, const std::string& path) {
             bool truncated = false;
             CTraveltimeData data;
             return ReadRandomTopography(path, data, truncated) >= 0;
         }},
        {"2D text",
         [](CommandContext&, const std::string& path) {
             std::vector<std::array<float, 3>> points;
             return Read2DTextData(path, points) >= 0;
         }},
        {"aft", [](CommandContext&,
                   const std::string& path) { return g_dataSetTable.pGridModel->ReadAftFile(path) > 0; }},
        {"borehole XML",
         [](CommandContext&, const std::string& path) {
             CBoringXmlData data;
             return ImportBoringXml(path, data, 1) > 0;
         }},
    };
}

class HostileFiles : public FreshDocumentTest
{
protected:
    void SetUp() override
    {
        FreshDocumentTest::SetUp();
        g_currentFolder = folder.File("");
        CGridModel& m = *g_dataSetTable.pGridModel;
        m.Allocate(4, 4, 2);
        m.xmin = 0, m.ymin = 0, m.xmax = 40, m.ymax = 40;
        m.DX = m.DY = 10.0f;
        m.logs.clear();
    }
    std::string Sparse(const std::string& name, off_t size)
    {
        const std::string path = folder.File(name);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fclose(f);
        EXPECT_EQ(truncate(path.c_str(), size), 0);
        return path;
    }
    bool Said(const std::string& text) const
    {
        const auto& all = ui.Messages();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
};

TEST_F(HostileFiles, EveryReaderRefusesAFifoAtOnceWithAMessage)
{
    const std::string fifo = folder.File("pipe.txt");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    alarm(30); // a reader that waits on the FIFO ends the run instead of hanging it
    for (const Reader& r : Readers()) {
        SCOPED_TRACE(r.name);
        ui.Clear();
        EXPECT_FALSE(r.read(context, fifo));
        EXPECT_FALSE(ui.Messages().empty());
        // These refuse what is no file in their own words, File Open in its own.
        const std::string name = r.name;
        if (name != ".geo") {
            EXPECT_TRUE(Said("\"" + fifo + "\" is not a regular file; it was not read."));
        } else {
            EXPECT_EQ(ui.Messages(),
                      std::vector<std::string>{"Failed to open document.\n" + fifo + ": it is a FIFO"});
        }
        EXPECT_TRUE(g_dataSetTable.pGridModel->logs.empty());
        EXPECT_EQ(doc.m_nGeoSections, 0);
    }
    alarm(0);
}

TEST_F(HostileFiles, EveryReaderRefusesAFileFarLargerThanItsFormatWithAMessage)
{
    const std::string huge = Sparse("huge.txt", off_t(5) << 30); // past every bound
    for (const Reader& r : Readers()) {
        SCOPED_TRACE(r.name);
        ui.Clear();
        EXPECT_FALSE(r.read(context, huge));
        if (std::string(r.name) == ".geo") {
            EXPECT_EQ(ui.Messages(), std::vector<std::string>{"Failed to open document.\n" + huge +
                                                              ": it is too large for a file of its kind"});
        } else {
            EXPECT_TRUE(
                Said("The file \"" + huge + "\" is too large for a file of its kind; it was not read."));
        }
        EXPECT_TRUE(g_dataSetTable.pGridModel->logs.empty());
        EXPECT_EQ(doc.m_nGeoSections, 0);
    }
}

// A missing file, a link loop, a dangling link, a name under a file, a FIFO and a file nobody may
// read: each command that reads a file says once that it cannot be read and why, and after it only
// what the command says of the files it read (the imports' count). Garbage is said in the
// reader's own words.
TEST_F(HostileFiles, EveryCommandSaysOnceWhyAFileCannotBeRead)
{
    const std::string loop = folder.File("loop.txt"), dangling = folder.File("dangling.txt");
    ASSERT_EQ(symlink("loop.txt", loop.c_str()), 0);
    ASSERT_EQ(symlink("nowhere.txt", dangling.c_str()), 0);
    const std::string plain = folder.File("plain.txt");
    WriteBytes(plain, "1 2 3 4\n");
    const std::string locked = folder.File("locked.txt");
    WriteBytes(locked, "1 2 3 4\n");
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    const std::string fifo = folder.File("pipe.txt");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    auto cannot = [](const std::string& path, int error) {
        return "The file \"" + path + "\" cannot be read: " + std::strerror(error) + ".";
    };
    struct Case {
        std::string path;
        std::string said;
    };
    std::vector<Case> cases = {{folder.File("missing.txt"), cannot(folder.File("missing.txt"), ENOENT)},
                               {loop, cannot(loop, ELOOP)},
                               {dangling, cannot(dangling, ENOENT)},
                               {plain + "/inside.txt", cannot(plain + "/inside.txt", ENOTDIR)},
                               {fifo, "\"" + fifo + "\" is not a regular file; it was not read."}};
    // The superuser reads every file whatever its mode.
    if (geteuid() != 0)
        cases.push_back({locked, cannot(locked, EACCES)});
    struct Command {
        int id;
        std::vector<std::string> after; // what the command says after the reader
    };
    const Command commands[] = {
        {ID_OPEN_TEXT_FORMAT, {}},
        {ID_EXTRACT_SECTION_FROM_FILE, {}},
        {ID_READ_TRAVELTIME, {}},
        {ID_READ_TRAVELTIME_AND_COMPARE, {}},
        {ID_MAKE_ORVANDEL_FILES, {}},
        {ID_OPEN_AFT_FILE, {}},
        {ID_READ_AND_SAVE_ORVANDEL_FILE, {}},
        {ID_EXTRACT_DATA_AT_FILE, {}},
        {ID_OPEN_OBS_FILE, {}},
        {ID_OPEN_DISPERSION_CURVE_FILE, {}},
        {ID_OPEN_DISPERSION_CURVE_FILES, {"0 files were imported"}},
        {ID_OPEN_2D_TEXT_DATA, {}},
        {ID_OPEN_RANDOM_TOPOGRAPHY, {}},
        {ID_OPEN_GRIDDED_TOPOGRAPHY, {}},
        {ID_OPEN_CONTOUR, {}},
        {ID_IMPORT_LOG_TEXT, {"0 files were imported"}},
        {ID_IMPORT_LOG_XML, {"0 XML files were imported"}},
    };
    alarm(60); // a reader that waits on the FIFO ends the run instead of hanging it
    for (const Case& c : cases)
        for (const Command& command : commands) {
            SCOPED_TRACE(c.path + " " + std::to_string(command.id));
            ui.Clear();
            ui.AnswerFileNext(c.path);
            FindCommand(command.id)->run(context);
            std::vector<std::string> expected{c.said};
            expected.insert(expected.end(), command.after.begin(), command.after.end());
            EXPECT_EQ(ui.Messages(), expected);
        }
    alarm(0);
    // The point-file conversion keeps its own words and adds the file and the reason.
    for (const Case& c : cases) {
        if (c.path == fifo)
            continue;
        ui.Clear();
        ui.AnswerFileNext(c.path);
        FindCommand(ID_COORDINATE_CHANGE_FILE)->run(context);
        EXPECT_EQ(ui.Messages(), std::vector<std::string>{"Unable to open the file \"" + c.path +
                                                          "\": " + c.said.substr(c.said.rfind(": ") + 2)});
    }
    chmod(locked.c_str(), 0600);
}

// Files that can be read but hold nothing the command can use: each says so and names the file,
// and a load that replaces loaded data keeps it.
TEST_F(HostileFiles, EveryCommandSaysWhatItCouldNotUse)
{
    const std::string garbage = folder.File("garbage.txt"), empty = folder.File("empty.txt"),
                      nan = folder.File("nan.txt");
    WriteBytes(garbage, "@@@@ #### $$$$ %%%%\n");
    WriteBytes(empty, "");
    WriteBytes(nan, "nan nan nan nan\r\nnan nan nan nan\r\n");
    auto noCell = [](const std::string& path) {
        return "The file \"" + path + "\" holds no value of a cell of the model; the model was not changed.";
    };
    struct Case {
        int id;
        std::string path;
        std::vector<std::string> said;
    } cases[] = {
        {ID_OPEN_TEXT_FORMAT, empty, {noCell(empty)}},
        {ID_OPEN_TEXT_FORMAT, nan, {noCell(nan)}},
        {ID_OPEN_TEXT_FORMAT, garbage, {noCell(garbage)}},
        {ID_OPEN_2D_TEXT_DATA, garbage, {"Number of data = 0"}},
        {ID_OPEN_OBS_FILE,
         garbage,
         {"The obs file \"" + garbage + "\" was not read: it ends inside the source table."}},
        {ID_OPEN_DISPERSION_CURVE_FILE,
         garbage,
         {"The file \"" + garbage + "\" could not be read as a section file."}},
        {ID_OPEN_CONTOUR,
         garbage,
         {"The contour file \"" + garbage +
          "\" holds no colour levels: it needs a level count of at least 2 and as many lines of level, red, "
          "green and blue."}},
        {ID_OPEN_GRIDDED_TOPOGRAPHY,
         garbage,
         {"The topography file \"" + garbage +
          "\" holds no grid of two or more positions; it was not read."}},
        {ID_IMPORT_LOG_TEXT,
         garbage,
         {"The file \"" + garbage + "\" holds no log: no line of a depth and a value, and no layer.",
          "0 files were imported"}},
        {ID_IMPORT_LOG_XML,
         garbage,
         {"XMLファイルを開けませんでした。\n\n同じフォルダーにdtdファイルがあることを確認してください。",
          "0 XML files were imported"}},
    };
    g_dataSetTable.count = 1;
    g_dataSetTable.DataSet(0)->AllocateAll(10, 10, 1);
    g_dataSetTable.DataSet(0)->lines.resize(3);
    g_dataSetTable.pGridModel->Value(1, 1, 1) = 7.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + std::to_string(c.id));
        ui.Clear();
        ui.AnswerFileNext(c.path);
        FindCommand(c.id)->run(context);
        EXPECT_EQ(ui.Messages(), c.said);
        EXPECT_EQ(g_dataSetTable.count, 1);
        EXPECT_EQ(g_dataSetTable.DataSet(0)->LineCount(), 3);
        EXPECT_EQ(g_dataSetTable.pGridModel->Value(1, 1, 1), 7.5f);
    }
}

TEST_F(HostileFiles, UnderAMemoryLimitEveryReaderEndsWithAMessage)
{
    if (kSanitized)
        GTEST_SKIP() << "the sanitizer needs more address space than the limit leaves";
    // A 2 GB file and a FIFO, each read in a child held to 1.5 GB of address space: the child
    // must come back with the reader's refusal, not be ended by an allocation failure.
    const std::string big = Sparse("big.txt", off_t(2) << 30);
    const std::string fifo = folder.File("endless.txt");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {big, fifo}) {
        for (const Reader& r : Readers()) {
            SCOPED_TRACE(std::string(r.name) + " " + path);
            std::fflush(nullptr);
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                rlimit limit{size_t(1536) << 20, size_t(1536) << 20};
                setrlimit(RLIMIT_AS, &limit);
                alarm(60);
                bool read = true;
                RunCommandWork([&] { read = r.read(context, path); });
                // Refused for what the file is, before memory was spent on it.
                _exit(!read && !ui.Messages().empty() && !Said(kOutOfMemory) ? 0 : 1);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status))
                << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
            EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
        }
    }
}

} // namespace
