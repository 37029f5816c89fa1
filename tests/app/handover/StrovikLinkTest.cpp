/*
 * Drives the hand-over of a flat file to the Strovik program: preparing the shared-memory block,
 * filling the file and starting the program, with what must happen when a step fails. The fixture
 * owns the folder, program path and block that the hand-over works on, so a test can set them up
 * and read back what the hand-over changed. Most tests pass a recording launcher that lists the
 * paths tried and succeeds for those named as working. One test starts a real stub process and
 * compares what it received, and the last one checks the spawning launcher by itself.
 */
#include "app/handover/StrovikLink.h"

#include "app/handover/StrovikBlock.h"
#include "platform/Paths.h"
#include "platform/ProcessLauncher.h"
#include "platform/SharedMemory.h"
#include "support/FileBytes.h"
#include "support/RecordingLauncher.h"
#include "support/ScriptedUserInteraction.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

class StrovikLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder =
            fs::temp_directory_path() / ("strovik-link-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The folder is cleared but not created: the hand-over has to make it before the fill step
        // opens a file inside.
        fs::remove_all(m_folder);
        // The name holds just the process id, so tests run in one process share it and rely on
        // TearDown to unlink it between them.
        m_blockName = "/QuellionTestLink" + std::to_string(::getpid());
    }
    void TearDown() override
    {
        block.Close();
        // A POSIX shared-memory object outlives its mappings and the process; without the unlink
        // the next test would find this block and its old contents.
        CSharedMemory::Unlink(m_blockName);
        fs::remove_all(m_folder);
    }
    // The hand-over refers to the fixture's folder, program and block instead of copying them: a
    // test may set folder after this call, and a path that worked comes back in program. Tests
    // that do not get as far as asking for the location leave locate empty.
    CStrovikHandOver Link(IProcessLauncher& launcher, std::function<int()> locate = {})
    {
        return CStrovikHandOver{folder, program, block, 1, launcher, std::move(locate), m_blockName};
    }

    fs::path m_folder;
    std::string m_blockName;
    std::string folder;
    std::string program = "c:\\Program Files (x86)\\Quellion\\Strovik.exe";
    CSharedMemory block;
    CScriptedUserInteraction ui;
};

// Both Program Files folders map to /opt whatever the letter case or slash direction, and the rest
// of the path gets forward slashes. A Unix path, another drive or a folder that merely begins with
// the same letters comes back unchanged, backslashes included.
TEST(StrovikProgramPath, InstallFoldersMoveToOpt)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"c:\\Program Files (x86)\\Quellion\\Strovik.exe", "/opt/Quellion/Strovik.exe"},
        {"C:\\PROGRAM FILES\\Lumbarest\\Strovik.exe", "/opt/Lumbarest/Strovik.exe"},
        {"c:/Program Files/Quellion/bin\\Strovik", "/opt/Quellion/bin/Strovik"},
        {"/usr/local/bin/strovik", "/usr/local/bin/strovik"},
        {"d:\\Tools\\Strovik.exe", "d:\\Tools\\Strovik.exe"},
        {"c:\\Program Filesx\\Strovik.exe", "c:\\Program Filesx\\Strovik.exe"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToLocalProgramPath(c.in), c.out) << c.in;
    const std::array<std::string, 4> fallbacks{"/opt/Quellion/Strovik.exe", "/opt/Lumbarest/Strovik.exe",
                                               "/opt/Quellion/Strovik.exe", "/opt/Lumbarest/Strovik.exe"};
    EXPECT_EQ(StrovikFallbackPaths(), fallbacks);
    const std::vector<std::string> arguments{"-0", "-100", "-20", "-10", "-1", "-10", "-0"};
    EXPECT_EQ(StrovikArguments(), arguments);
}

TEST_F(StrovikLinkTest, TriesTheProgramThenTheFourFallbacksThenAsks)
{
    CRecordingLauncher launcher;
    int fills = 0;
    // A locate result of 0 stands for Cancel, which ends the hand-over without another attempt.
    CStrovikHandOver link = Link(launcher, [] { return 0; });
    folder = m_folder.string();
    EXPECT_FALSE(HandOverToStrovik(link, [&](const std::string& path) {
        ++fills;
        std::ofstream(path) << "flat";
        return true;
    }));
    // The translated program path comes first, then the four fallbacks as listed. Repeated paths
    // are not skipped, so two distinct programs give five attempts.
    const std::vector<std::string> order{"/opt/Quellion/Strovik.exe", "/opt/Quellion/Strovik.exe",
                                         "/opt/Lumbarest/Strovik.exe", "/opt/Quellion/Strovik.exe",
                                         "/opt/Lumbarest/Strovik.exe"};
    EXPECT_EQ(launcher.tried, order);
    EXPECT_EQ(launcher.lastArguments, StrovikArguments());
    EXPECT_EQ(ui.Messages(),
              std::vector<std::string>{"Can not launch Strovik. Please set the location of Strovik.exe"});
    // One file serves all five attempts; it is filled before the first start, not once per start.
    EXPECT_EQ(fills, 1);
    // Cancel at the locate dialog keeps the flat file.
    EXPECT_TRUE(fs::exists(m_folder / "Strovik_flat_file_new.geo"));
}

TEST_F(StrovikLinkTest, WorkingFallbackIsTriedFirstNextTime)
{
    CRecordingLauncher launcher;
    launcher.working = {"/opt/Lumbarest/Strovik.exe"};
    folder = m_folder.string();
    CStrovikHandOver link = Link(launcher);
    ASSERT_TRUE(HandOverToStrovik(link, [](const std::string&) { return true; }));
    // Three attempts: the configured path, the first fallback, and the second fallback, which
    // works.
    EXPECT_EQ(launcher.tried.size(), 3u);
    EXPECT_EQ(program, "/opt/Lumbarest/Strovik.exe");
    // Cleared so that the second hand-over's attempts are counted alone; it must start from the
    // path stored in program.
    launcher.tried.clear();
    ASSERT_TRUE(HandOverToStrovik(link, [](const std::string&) { return true; }));
    EXPECT_EQ(launcher.tried, std::vector<std::string>{"/opt/Lumbarest/Strovik.exe"});
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(StrovikLinkTest, LocatedProgramStartsAfterTheFileIsWrittenAgain)
{
    CRecordingLauncher launcher;
    folder = m_folder.string();
    int fills = 0;
    // The callback changes the same string the hand-over reads and makes that path startable only
    // now, so the five earlier attempts still fail. A result of 1 means a program was chosen.
    CStrovikHandOver link = Link(launcher, [&] {
        program = "/chosen/strovik";
        launcher.working = {program};
        return 1;
    });
    ASSERT_TRUE(HandOverToStrovik(link, [&](const std::string&) { return ++fills > 0; }));
    // Once before the first attempts and once more after the program was located.
    EXPECT_EQ(fills, 2);
    EXPECT_EQ(launcher.tried.back(), "/chosen/strovik");
    // One configured path, four fallbacks and the located program.
    EXPECT_EQ(launcher.tried.size(), 6u);
}

TEST_F(StrovikLinkTest, RefusedFillEndsTheHandOverWithoutAStart)
{
    CRecordingLauncher launcher;
    folder = m_folder.string();
    CStrovikHandOver link = Link(launcher);
    EXPECT_FALSE(HandOverToStrovik(link, [](const std::string&) { return false; }));
    EXPECT_TRUE(launcher.tried.empty());
}

TEST_F(StrovikLinkTest, EmptyFolderBecomesTheDefaultDataFolder)
{
    CRecordingLauncher launcher;
    launcher.working = {"/opt/Quellion/Strovik.exe"};
    CStrovikHandOver link = Link(launcher);
    std::string written;
    ASSERT_TRUE(HandOverToStrovik(link, [&](const std::string& path) {
        written = path;
        return true;
    }));
    // The default is written back into the caller's folder string, which the fixture left empty.
    EXPECT_EQ(folder, JoinPath(HomeFolder(), "Data"));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(written, JoinPath(folder, "Strovik_flat_file_new.geo"));
}

TEST_F(StrovikLinkTest, FolderPathBeyondTheBlockIsRefusedBeforeAnything)
{
    CRecordingLauncher launcher;
    // With its slash the folder alone has 1301 units, over the block's limit of 1279 before the
    // file name is added.
    folder = "/" + std::string(1300, 'x');
    bool filled = false;
    CStrovikHandOver link = Link(launcher);
    EXPECT_FALSE(HandOverToStrovik(link, [&](const std::string&) { return filled = true; }));
    EXPECT_FALSE(filled);
    EXPECT_TRUE(launcher.tried.empty());
    // The length is checked before the block is made, so a refusal leaves no shared memory behind.
    EXPECT_FALSE(block.IsOpen());
    ASSERT_EQ(ui.Messages().size(), 1u);
}

// The program finds the file only through the block: a block that cannot be had is said, and
// neither the file nor a start follows.
TEST_F(StrovikLinkTest, ABlockThatCannotBeCreatedIsSaidAndNothingStarts)
{
    CRecordingLauncher launcher;
    // The launcher would succeed, so an empty list of attempts can come only from the refused
    // block.
    launcher.working = {"/opt/Quellion/Strovik.exe"};
    folder = m_folder.string();
    bool filled = false;
    CStrovikHandOver link = Link(launcher);
    link.blockName = "/not/one/component";
    EXPECT_FALSE(HandOverToStrovik(link, [&](const std::string&) { return filled = true; }));
    EXPECT_FALSE(filled);
    EXPECT_TRUE(launcher.tried.empty());
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0], "The hand-over block for Strovik cannot be written (invalid shared-memory "
                                "name or size); Strovik was not started.");
}

// The started program runs on its own and writes its output at any moment after the start. This
// polls every 10 ms, at most 1000 times or about ten seconds, and then reads the path whether or
// not the file appeared.
std::string WaitForFile(const fs::path& path)
{
    for (int n = 0; n < 1000 && !fs::exists(path); ++n)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return ReadBytes(path);
}

// The stub writes down its arguments, open descriptors and the block's contents, which shows what
// really crosses the process boundary. It learns the output path and block name from the
// environment, so both variables are set before the start and can be removed right after it, as
// the child has its own copy.
TEST_F(StrovikLinkTest, RealStartPassesTheArgumentsTheBlockAndNoDescriptor)
{
    const std::string stub = JoinPath(ExecutableFolder(), "strovik_stub");
    ASSERT_TRUE(fs::exists(stub)) << stub;
    fs::create_directories(m_folder);
    const fs::path output = m_folder / "stub-output.txt";
    ::setenv("STROVIK_STUB_OUTPUT", output.c_str(), 1);
    ::setenv("STROVIK_STUB_BLOCK", m_blockName.c_str(), 1);
    // A descriptor of ours without close-on-exec must not reach the program.
    const int open = ::dup(1);
    CSpawnLauncher launcher;
    folder = m_folder.string();
    program = stub;
    CStrovikHandOver link = Link(launcher);
    const bool started = HandOverToStrovik(link, [](const std::string&) { return true; });
    ::close(open);
    ::unsetenv("STROVIK_STUB_OUTPUT");
    ::unsetenv("STROVIK_STUB_BLOCK");
    ASSERT_TRUE(started);
    EXPECT_EQ(program, stub);
    // The program path comes first as argument zero, then the seven arguments. Just the three
    // standard descriptors may be open, and value 1 is the number that Link puts in the hand-over.
    const std::string expected = stub +
                                 "\n-0\n-100\n-20\n-10\n-1\n-10\n-0\nfd 0\nfd 1\nfd 2\nvalue 1\npath " +
                                 (m_folder / "Strovik_flat_file_new.geo").string() + "\n";
    EXPECT_EQ(WaitForFile(output), expected);
}

// The temporary folder exists but is not a regular file, so existence alone must not count as
// startable.
TEST(SpawnLauncher, MissingOrNonRegularProgramDoesNotStart)
{
    CSpawnLauncher launcher;
    EXPECT_FALSE(launcher.Start("/nonexistent/strovik", {}));
    EXPECT_FALSE(launcher.Start(fs::temp_directory_path().string(), {}));
    EXPECT_FALSE(launcher.Start("", {}));
}

} // namespace
