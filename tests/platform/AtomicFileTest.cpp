#include "platform/AtomicFile.h"

#include "platform/BinaryStream.h"
#include "platform/ByteBlock.h"

#include "platform/Paths.h"
#include "platform/WriteTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Every fsync of this program passes here, so that the saver's folder syncs can be counted and
// a file's sync can fail as it does on a full disk.
namespace
{
struct FolderSync {
    dev_t dev;
    ino_t ino;
};
std::mutex g_syncMutex;
std::vector<FolderSync> g_folderSyncs;
std::atomic<int> g_fileSyncError{0}; // the errno a regular file's sync fails with; 0: none
} // namespace

extern "C" int fsync(int fd)
{
    using Real = int (*)(int);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fsync"));
    struct stat st {
    };
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        std::lock_guard lock(g_syncMutex);
        g_folderSyncs.push_back({st.st_dev, st.st_ino});
    }
    if (const int error = g_fileSyncError; error != 0 && S_ISREG(st.st_mode)) {
        errno = error;
        return -1;
    }
    return real(fd);
}

namespace
{

std::string Folder(const std::string& name)
{
    std::string folder = JoinPath(JoinPath(HomeFolder(), "atomic"), name);
    std::filesystem::remove_all(folder);
    EnsureFolder(folder);
    return folder;
}

size_t EntryCount(const std::string& folder)
{
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++n;
    }
    return n;
}

std::string Contents(const std::string& path)
{
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes));
    return bytes;
}

// Lowers the file-size limit for the scope, so that writes past it fail as on a full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = m_saved;
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int);
};

TEST(AtomicFileWriter, CommitReplacesTheTargetAndLeavesNoTemporaryFile)
{
    std::string folder = Folder("commit");
    std::string path = JoinPath(folder, "model.md3");
    ASSERT_TRUE(WriteFileAtomically(path, "old"));
    CAtomicFileWriter w(path);
    ASSERT_TRUE(w.IsOpen());
    EXPECT_TRUE(w.Write("new "));
    EXPECT_TRUE(w.Write(std::string("bytes\0", 6)));
    EXPECT_EQ(Contents(path), "old"); // nothing visible before the commit
    ASSERT_TRUE(w.Commit());
    EXPECT_EQ(Contents(path), std::string("new bytes\0", 10));
    EXPECT_EQ(EntryCount(folder), 1u);
    EXPECT_FALSE(w.Commit());
}

TEST(AtomicFileWriter, CommitSyncsTheFolderAfterTheRename)
{
    const std::string folder = Folder("durable");
    const std::string path = JoinPath(folder, "model.md3");
    struct stat dir {
    };
    ASSERT_EQ(stat(folder.c_str(), &dir), 0);
    auto folderSyncs = [&] {
        std::lock_guard lock(g_syncMutex);
        return std::count_if(g_folderSyncs.begin(), g_folderSyncs.end(),
                             [&](const FolderSync& s) { return s.dev == dir.st_dev && s.ino == dir.st_ino; });
    };
    CAtomicFileWriter w(path);
    ASSERT_TRUE(w.Write("new"));
    const auto before = folderSyncs();
    ASSERT_TRUE(w.Commit());
    EXPECT_EQ(folderSyncs(), before + 1);
    EXPECT_EQ(Contents(path), "new");
    CAtomicFileWriter abandoned(path);
    abandoned.Write("x");
    abandoned.Abandon();
    EXPECT_EQ(folderSyncs(), before + 1) << "nothing was renamed";
}

// Saves killed mid-write leave their temporary files; the next save of the same target removes
// them, and nothing else: not a live writer's, not another target's, not what only looks alike.
TEST(AtomicFileWriter, ASaveRemovesTheTemporaryFilesOfKilledSavesOfItsTarget)
{
    const std::string folder = Folder("stale");
    const std::string path = JoinPath(folder, "model.md3");
    const std::string other = JoinPath(folder, "other.md3");
    ASSERT_TRUE(WriteFileAtomically(path, "old"));
    // The saves run at once, each holding its file while the others start (as saves of one target
    // from several processes would), and are all killed mid-write.
    std::vector<pid_t> saves;
    for (const std::string& target : {path, path, path, other}) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        if (child == 0) {
            CAtomicFileWriter w(target);
            w.Write(std::string(1 << 16, 'k'));
            const char done = 1;
            (void)!write(ready[1], &done, 1);
            for (;;)
                pause();
        }
        char done = 0;
        ASSERT_EQ(read(ready[0], &done, 1), 1);
        close(ready[0]);
        close(ready[1]);
        saves.push_back(child);
    }
    for (pid_t child : saves) {
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
    auto temporaries = [&](const std::string& prefix) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) == 0)
                names.push_back(name);
        }
        return names;
    };
    ASSERT_EQ(temporaries(".model.md3.tmp-").size(), 3u);
    // Look-alikes of the pattern that are not a dead save's file.
    const std::vector<std::string> kept = {
        ".model.md3.tmp-abcde",  ".model.md3.tmp-abcdefg", ".model.md3.tmp-ab.def",
        ".model.md3.tmp-folder", ".model.md3.tmp-linked",
    };
    for (size_t n = 0; n < 3; ++n)
        ASSERT_TRUE(WriteFileAtomically(JoinPath(folder, kept[n]), "look-alike"));
    EnsureFolder(JoinPath(folder, kept[3]));
    std::filesystem::create_symlink("model.md3", JoinPath(folder, kept[4]));
    const std::string foreign = JoinPath(folder, ".model.md3.tmp-theirs");
    ASSERT_TRUE(WriteFileAtomically(foreign, "another user's"));
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
    }

    CAtomicFileWriter live(path); // a save still writing when the next one starts
    ASSERT_TRUE(live.Write("live"));
    const std::vector<std::string> liveTemp = temporaries(".model.md3.tmp-");
    ASSERT_TRUE(WriteFileAtomically(path, "new"));

    std::vector<std::string> left = temporaries(".model.md3.tmp-");
    std::vector<std::string> expected = kept;
    if (root)
        expected.push_back(".model.md3.tmp-theirs");
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> unexpected;
    for (const std::string& name : left)
        if (!std::binary_search(expected.begin(), expected.end(), name))
            unexpected.push_back(name);
    ASSERT_EQ(unexpected.size(), 1u) << "only the live writer's file is left besides the look-alikes";
    EXPECT_NE(std::find(liveTemp.begin(), liveTemp.end(), unexpected[0]), liveTemp.end());
    for (const std::string& name : expected)
        EXPECT_NE(std::find(left.begin(), left.end(), name), left.end()) << name;
    EXPECT_EQ(temporaries(".other.md3.tmp-").size(), 1u) << "another target's are its own saves' to remove";
    EXPECT_EQ(Contents(path), "new");
    ASSERT_TRUE(live.Commit());
    EXPECT_EQ(Contents(path), "live");
    ASSERT_TRUE(WriteFileAtomically(other, "o"));
    EXPECT_TRUE(temporaries(".other.md3.tmp-").empty());
}

TEST(AtomicFileWriter, AnAbandonedWriteKeepsTheOldFile)
{
    std::string folder = Folder("abandon");
    std::string path = JoinPath(folder, "a.txt");
    ASSERT_TRUE(WriteFileAtomically(path, "old"));
    {
        CAtomicFileWriter w(path);
        w.Write("half of the new");
    }
    EXPECT_EQ(Contents(path), "old");
    EXPECT_EQ(EntryCount(folder), 1u);
}

TEST(AtomicFileWriter, AWriteThatFailsKeepsTheOldFile)
{
    std::string folder = Folder("fail");
    std::string path = JoinPath(folder, "a.bin");
    ASSERT_TRUE(WriteFileAtomically(path, "old contents"));
    std::string big(1 << 20, 'x');
    bool committed = true;
    {
        FileSizeLimit limit(4096);
        CAtomicFileWriter w(path);
        ASSERT_TRUE(w.IsOpen());
        w.Write(big);
        w.Write(big);
        committed = w.Commit();
    }
    EXPECT_FALSE(committed);
    EXPECT_EQ(Contents(path), "old contents");
    EXPECT_EQ(EntryCount(folder), 1u);
}

// Writes, overwrites through seeks back, a seek past the end and a block larger than small
// buffers; the bytes are written out by hand.
void WriteSampleSequence(CBinaryWriter& w)
{
    w.WriteInt32(0x04030201);
    w.WriteBytes("abcdefghij");
    w.Seek(2);
    w.WriteBytes("XY");
    w.Seek(14);
    w.Seek(17);
    w.Write<uint16_t>(0xBEEF);
    w.Seek(12);
    w.WriteBytes("QRSTUVW");
    w.Seek(19);
    w.WriteBytes(std::string(40, 'z'));
}

const std::string kSampleBytes = std::string("\x01\x02XYabcdefghQRSTUVW", 19) + std::string(40, 'z');

TEST(StreamingBinaryWriter, WritesTheSameBytesAsInMemoryWhateverTheBufferSize)
{
    CBinaryWriter memory;
    WriteSampleSequence(memory);
    ASSERT_EQ(memory.Bytes(), kSampleBytes);

    std::string folder = Folder("stream");
    for (size_t buffer : {size_t(1), size_t(2), size_t(3), size_t(5), size_t(13), size_t(16), size_t(40),
                          size_t(64), size_t(1) << 20}) {
        SCOPED_TRACE(buffer);
        std::string path = JoinPath(folder, "s" + std::to_string(buffer) + ".bin");
        CAtomicFileWriter sink(path);
        ASSERT_TRUE(sink.IsOpen());
        CBinaryWriter w(sink, buffer);
        WriteSampleSequence(w);
        EXPECT_EQ(w.Position(), kSampleBytes.size());
        EXPECT_EQ(w.Size(), kSampleBytes.size());
        ASSERT_TRUE(w.Finish());
        ASSERT_TRUE(sink.Commit());
        EXPECT_EQ(Contents(path), kSampleBytes);
    }
}

TEST(StreamingBinaryWriter, ASeekPastTheEndThatNothingFollowsStillPads)
{
    std::string folder = Folder("streampad");
    for (size_t buffer : {size_t(2), size_t(1) << 20}) {
        std::string path = JoinPath(folder, "p.bin");
        CAtomicFileWriter sink(path);
        CBinaryWriter w(sink, buffer);
        w.WriteBytes("ab");
        w.Seek(7);
        ASSERT_TRUE(w.Finish());
        ASSERT_TRUE(sink.Commit());
        EXPECT_EQ(Contents(path), std::string("ab\0\0\0\0\0", 7)) << buffer;
    }
}

TEST(StreamingBinaryWriter, AFailedWriteIsReportedAndKeepsTheOldFile)
{
    std::string folder = Folder("streamfail");
    std::string path = JoinPath(folder, "a.bin");
    ASSERT_TRUE(WriteFileAtomically(path, "old contents"));
    const std::vector<float> cells(1 << 20, 1.0f);
    bool finished = true;
    bool committed = true;
    {
        FileSizeLimit limit(4096);
        CAtomicFileWriter sink(path);
        ASSERT_TRUE(sink.IsOpen());
        CBinaryWriter w(sink, 1024);
        for (int i = 0; i < 100; ++i)
            w.WriteInt32(i);
        w.WriteArray(cells.data(), cells.size());
        w.WriteInt32(7);
        finished = w.Finish();
        committed = finished && sink.Commit();
    }
    EXPECT_FALSE(finished);
    EXPECT_FALSE(committed);
    EXPECT_EQ(Contents(path), "old contents");
    EXPECT_EQ(EntryCount(folder), 1u);
}

TEST(AtomicFileWriter, AFolderThatDoesNotExistGivesNoWriter)
{
    std::string path = JoinPath(JoinPath(Folder("missing"), "absent"), "a.txt");
    CAtomicFileWriter w(path);
    EXPECT_FALSE(w.IsOpen());
    EXPECT_FALSE(w.Write("x"));
    EXPECT_FALSE(w.Commit());
    EXPECT_FALSE(WriteFileAtomically(path, "x"));
}

TEST(AtomicFileWriter, SavesAFileWhoseNameNearlyFillsTheNameLimit)
{
    std::string folder = Folder("long");
    std::string path = JoinPath(folder, std::string(250, 'n'));
    ASSERT_TRUE(WriteFileAtomically(path, "old"));
    ASSERT_TRUE(WriteFileAtomically(path, "new"));
    EXPECT_EQ(Contents(path), "new");
    EXPECT_EQ(EntryCount(folder), 1u);
}

TEST(AtomicFileWriter, KeepsThePermissionsOfTheFileItReplaces)
{
    std::string path = JoinPath(Folder("mode"), "a.txt");
    ASSERT_TRUE(WriteFileAtomically(path, "old"));
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(WriteFileAtomically(path, "new"));
    struct stat st {
    };
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

bool IsLink(const std::string& path)
{
    struct stat st {
    };
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// A model kept elsewhere and reached through a link: saving writes the file the link names, in
// that file's folder, and the link stays a link. Links may be relative, chained or not yet point
// at a file.
TEST(AtomicFileWriter, SavingThroughALinkWritesItsTargetAndKeepsTheLink)
{
    const struct {
        const char* what;
        const char* link;   // in the "links" folder
        const char* linkTo; // as stored in the link
        const char* target; // the file that gets the bytes, below the test folder
        bool targetExists;
    } cases[] = {
        {"absolute link", "a.md3", "@/data/a.md3", "data/a.md3", true},
        {"relative link", "b.md3", "../data/b.md3", "data/b.md3", true},
        {"link to a link", "c.md3", "c2.md3", "data/c.md3", true},
    };
    std::string folder = Folder("links");
    std::string base = folder.substr(0, FindLastSeparator(folder));
    std::string data = Folder("data");
    // The second link of the chain.
    ASSERT_EQ(symlink((data + "/c.md3").c_str(), (folder + "/c2.md3").c_str()), 0);
    for (const auto& c : cases) {
        std::string link = JoinPath(folder, c.link);
        std::string target = JoinPath(base, c.target);
        std::string linkTo = c.linkTo[0] == '@' ? base + (c.linkTo + 1) : c.linkTo;
        ASSERT_EQ(symlink(linkTo.c_str(), link.c_str()), 0) << c.what;
        if (c.targetExists) {
            ASSERT_TRUE(WriteFileAtomically(target, "old"));
            ASSERT_EQ(chmod(target.c_str(), 0640), 0);
        }
        ASSERT_TRUE(WriteFileAtomically(link, std::string("new ") + c.what)) << c.what;
        EXPECT_TRUE(IsLink(link)) << c.what << ": the link was replaced by a file";
        EXPECT_EQ(Contents(target), std::string("new ") + c.what) << c.what;
        EXPECT_EQ(Contents(link), std::string("new ") + c.what) << c.what;
        struct stat st {
        };
        ASSERT_EQ(stat(target.c_str(), &st), 0);
        if (c.targetExists) {
            EXPECT_EQ(st.st_mode & 07777, 0640u) << c.what;
        }
    }
    // No temporary file is left in either folder.
    EXPECT_EQ(EntryCount(folder), std::size(cases) + 1);
    EXPECT_EQ(EntryCount(data), std::size(cases));
}

TEST(AtomicFileWriter, AnAbandonedWriteThroughALinkKeepsTheTargetAndTheLink)
{
    std::string folder = Folder("abandon-link");
    std::string target = JoinPath(folder, "target.txt");
    std::string link = JoinPath(folder, "link.txt");
    ASSERT_TRUE(WriteFileAtomically(target, "old"));
    ASSERT_EQ(symlink("target.txt", link.c_str()), 0);
    {
        CAtomicFileWriter w(link);
        ASSERT_TRUE(w.IsOpen());
        EXPECT_EQ(w.Path(), link);
        w.Write("half");
    }
    EXPECT_TRUE(IsLink(link));
    EXPECT_EQ(Contents(target), "old");
    EXPECT_EQ(EntryCount(folder), 2u);
}

TEST(AtomicFileWriter, ALinkLoopGivesNoWriter)
{
    std::string folder = Folder("loop");
    std::string a = JoinPath(folder, "a");
    std::string b = JoinPath(folder, "b");
    ASSERT_EQ(symlink("b", a.c_str()), 0);
    ASSERT_EQ(symlink("a", b.c_str()), 0);
    CAtomicFileWriter w(a);
    EXPECT_FALSE(w.IsOpen());
    EXPECT_FALSE(WriteFileAtomically(a, "x"));
    EXPECT_TRUE(IsLink(a));
    EXPECT_TRUE(IsLink(b));
    EXPECT_EQ(EntryCount(folder), 2u);
}

// A unix socket of the test's own at `path`; the descriptor that holds it.
int MakeSocket(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// What a name is, without following it: enough to tell that nothing was replaced or written.
struct Identity {
    bool exists = false;
    mode_t mode = 0;
    ino_t inode = 0;
    off_t size = 0;
    bool operator==(const Identity&) const = default;
};

Identity IdentityOf(const std::string& path)
{
    struct stat st {
    };
    if (::lstat(path.c_str(), &st) != 0)
        return {};
    return {true, st.st_mode, st.st_ino, S_ISREG(st.st_mode) ? st.st_size : 0};
}

// The one rule of every writer, replacing or appending: only a regular file its user may write, a
// link that ends in one, or a free name is written; everything else is refused with its reason
// and left exactly as it was, and no temporary file stays behind. Only FIFOs and sockets of the
// test's own stand for what is no file: a device is never risked. A file with no write bit for
// anyone is refused to root too, so the rule holds however the tests are run.
TEST(WriteTarget, EveryWriterWritesOnlyRegularFilesLinksToThemAndFreeNames)
{
    const std::string folder = Folder("rule");
    const std::string file = JoinPath(folder, "file.md3");
    const std::string fifo = JoinPath(folder, "pipe");
    const std::string socket = JoinPath(folder, "sock");
    const std::string inner = JoinPath(folder, "inner");
    const std::string locked = JoinPath(folder, "locked.md3");
    ASSERT_TRUE(WriteFileAtomically(locked, "locked bytes"));
    ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int socketFd = MakeSocket(socket);
    ASSERT_GE(socketFd, 0);
    ASSERT_TRUE(EnsureFolder(inner));
    // A reader on the FIFO: an open to write would then succeed and the bytes go into it.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const struct {
        const char* name;   // in the folder
        const char* linkTo; // the link stored at the name, or null for none
        const char* why;    // the reason, or null when the write is taken
        const char* end;    // the name (in the folder) whose bytes change when taken
    } cases[] = {
        {"file.md3", nullptr, nullptr, "file.md3"},
        {"new.md3", nullptr, nullptr, "new.md3"},
        {"link.md3", "file.md3", nullptr, "file.md3"},
        {"chain.md3", "link.md3", nullptr, "file.md3"},
        {"pipe", nullptr, "it is a FIFO", nullptr},
        {"sock", nullptr, "it is a socket", nullptr},
        {"inner", nullptr, "it is a folder", nullptr},
        {"to-pipe.md3", "pipe", "it is a link to a FIFO", nullptr},
        {"to-sock.md3", "sock", "it is a link to a socket", nullptr},
        {"to-folder.md3", "inner", "it is a link to a folder", nullptr},
        {"chain-to-pipe.md3", "to-pipe.md3", "it is a link to a FIFO", nullptr},
        {"dangling.md3", "absent.md3", "it is a link to a file that does not exist", nullptr},
        {"loop.md3", "loop.md3", "Too many levels of symbolic links", nullptr},
        {"locked.md3", nullptr, "it is read-only", nullptr},
        {"to-locked.md3", "locked.md3", "it is a link to a read-only file", nullptr},
    };
    for (const auto& c : cases) {
        if (c.linkTo != nullptr) {
            ASSERT_EQ(symlink(c.linkTo, JoinPath(folder, c.name).c_str()), 0) << c.name;
        }
    }
    ASSERT_TRUE(WriteFileAtomically(file, "old"));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    alarm(20); // an open that waits on the FIFO ends the run instead of hanging it
    for (bool append : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(append ? "append " : "replace ") + c.name);
            const std::string path = JoinPath(folder, c.name);
            ASSERT_TRUE(WriteFileAtomically(file, "old"));
            std::filesystem::remove(JoinPath(folder, "new.md3"));
            std::vector<Identity> before;
            for (const std::string& name : names)
                before.push_back(IdentityOf(JoinPath(folder, name)));
            CWriteProblemNote note;
            bool written = false;
            if (append) {
                FileReadResult why = FileReadResult::Ok;
                if (std::FILE* f = OpenAppendFile(path, why)) {
                    written = std::fwrite("new", 1, 3, f) == 3;
                    written = std::fclose(f) == 0 && written;
                }
            } else {
                written = WriteFileAtomically(path, "new");
            }
            EXPECT_EQ(written, c.why == nullptr);
            EXPECT_EQ(note.Reason(), c.why != nullptr ? c.why : "");
            if (c.why == nullptr) {
                std::string expected = append && std::string(c.end) == "file.md3" ? "oldnew" : "new";
                EXPECT_EQ(Contents(JoinPath(folder, c.end)), expected);
                if (c.linkTo != nullptr) {
                    EXPECT_TRUE(IsLink(path)) << "the link stays";
                }
                continue;
            }
            for (size_t n = 0; n < names.size(); ++n)
                EXPECT_TRUE(IdentityOf(JoinPath(folder, names[n])) == before[n])
                    << names[n] << " was touched";
            EXPECT_FALSE(IdentityOf(JoinPath(folder, "absent.md3")).exists)
                << "a dangling link's end was made";
            EXPECT_EQ(Contents(locked), "locked bytes");
            size_t entries = 0;
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                (void)entry;
                ++entries;
            }
            std::string listed;
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                listed += entry.path().filename().string() + " ";
            EXPECT_EQ(entries, names.size()) << "a temporary file stayed: " << listed;
        }
    }
    alarm(0);
    char buf[4];
    EXPECT_LE(::read(reader, buf, sizeof buf), 0) << "nothing went into the FIFO";
    ::close(reader);
    ::close(socketFd);
}

// A save that fails says why in the system's words, and keeps the old file: a full disk (a
// file's sync failing with ENOSPC, as it does there, and the file-size limit), a read-only folder
// and a read-only mount.
TEST(WriteTarget, AFailedSaveKeepsTheSystemsReason)
{
    const std::string folder = Folder("reasons");
    const std::string path = JoinPath(folder, "model.md3");
    ASSERT_TRUE(WriteFileAtomically(path, "old"));
    {
        CWriteProblemNote note;
        g_fileSyncError = ENOSPC;
        const bool written = WriteFileAtomically(path, "new");
        g_fileSyncError = 0;
        EXPECT_FALSE(written);
        EXPECT_EQ(note.Reason(), "No space left on device");
        EXPECT_EQ(note.PathAndReason(path), path + ": No space left on device");
        EXPECT_EQ(note.Appended("Unable to save UCD file."),
                  "Unable to save UCD file.\nNo space left on device");
    }
    {
        CWriteProblemNote note;
        FileSizeLimit limit(2);
        EXPECT_FALSE(WriteFileAtomically(path, "new bytes"));
        EXPECT_EQ(note.Reason(), "File too large");
    }
    {
        // Nested notes: the innermost takes the reason, the outer keeps its own.
        CWriteProblemNote outer;
        {
            CWriteProblemNote inner;
            EXPECT_FALSE(WriteFileAtomically(JoinPath(JoinPath(folder, "absent"), "x"), "x"));
            EXPECT_EQ(inner.Reason(), "No such file or directory");
        }
        EXPECT_EQ(outer.Reason(), "");
    }
    EXPECT_EQ(Contents(path), "old");

    // A folder the user may not write: its mode for a user, a read-only mount for root, whom
    // modes do not stop.
    const std::string locked = Folder("reasons-locked");
    const std::string inLocked = JoinPath(locked, "model.md3");
    ASSERT_TRUE(WriteFileAtomically(inLocked, "old"));
    std::string expected = "Permission denied";
    bool mounted = false;
    if (geteuid() == 0) {
        if (mount(locked.c_str(), locked.c_str(), nullptr, MS_BIND, nullptr) != 0)
            GTEST_SKIP() << "root may write any folder and cannot mount here";
        mounted = mount(nullptr, locked.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        if (!mounted) {
            umount(locked.c_str());
            GTEST_SKIP() << "root may write any folder and cannot remount read-only here";
        }
        expected = "Read-only file system";
    } else {
        ASSERT_EQ(chmod(locked.c_str(), 0500), 0);
    }
    CWriteProblemNote note;
    EXPECT_FALSE(WriteFileAtomically(inLocked, "new"));
    FileReadResult why = FileReadResult::Ok;
    std::FILE* appended = OpenAppendFile(JoinPath(locked, "log.txt"), why);
    if (mounted)
        umount(locked.c_str());
    else
        chmod(locked.c_str(), 0700);
    EXPECT_EQ(appended, nullptr);
    if (appended != nullptr)
        std::fclose(appended);
    EXPECT_EQ(note.Reason(), expected);
    EXPECT_EQ(Contents(inLocked), "old");
}

TEST(ReadWholeFile, RefusesFilesAboveTheLimitAndLeavesTheBuffer)
{
    std::string path = JoinPath(Folder("read"), "a.txt");
    ASSERT_TRUE(WriteFileAtomically(path, "0123456789"));
    std::string bytes = "kept";
    EXPECT_FALSE(ReadWholeFile(path, bytes, 9));
    EXPECT_EQ(bytes, "kept");
    EXPECT_TRUE(ReadWholeFile(path, bytes, 10));
    EXPECT_EQ(bytes, "0123456789");
    EXPECT_FALSE(ReadWholeFile(path + ".absent", bytes));
    EXPECT_FALSE(ReadWholeFile(Folder("read"), bytes)); // a folder is no file
}

TEST(ReadWholeFile, ReadsWholeFilesIntoOneBlockOfTheirSize)
{
    // Sizes around the old 64 KB steps and where a block is mapped rather than taken from the
    // heap, and a file that reports no size; each read into a string and into a block.
    for (size_t size : {size_t(0), size_t(1), size_t(65535), size_t(65536), size_t(65537), size_t(300001),
                        size_t(1) << 20, (size_t(1) << 20) + 1, (size_t(4) << 20) + 7}) {
        SCOPED_TRACE(size);
        std::string content(size, '\0');
        for (size_t i = 0; i < size; ++i)
            content[i] = static_cast<char>('a' + i % 23);
        std::string path = JoinPath(Folder("whole"), "f.bin");
        ASSERT_TRUE(WriteFileAtomically(path, content));
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(path, bytes));
        EXPECT_EQ(bytes, content);
        EXPECT_LE(bytes.capacity(), size + 32); // no block grown by doubling
        EXPECT_FALSE(size > 0 && ReadWholeFile(path, bytes, size - 1));
        CByteBlock block;
        ASSERT_EQ(ReadWholeFileChecked(path, block), FileReadResult::Ok);
        EXPECT_EQ(block.View(), content);
        if (size > 0) {
            EXPECT_EQ(ReadWholeFileChecked(path, block, size - 1), FileReadResult::TooLarge);
            EXPECT_EQ(block.View(), content);
        }
    }
    std::string status;
    ASSERT_TRUE(ReadWholeFile("/proc/self/status", status));
    EXPECT_NE(status.find("VmRSS"), std::string::npos);
    CByteBlock statusBlock;
    ASSERT_EQ(ReadWholeFileChecked("/proc/self/status", statusBlock), FileReadResult::Ok);
    EXPECT_NE(statusBlock.View().find("VmRSS"), std::string::npos);
    // A sizeless file read in pieces stays within the limit.
    std::string maps;
    ASSERT_TRUE(ReadWholeFile("/proc/self/maps", maps));
    ASSERT_GT(maps.size(), 10u);
    EXPECT_EQ(ReadWholeFileChecked("/proc/self/maps", statusBlock, 10), FileReadResult::TooLarge);
    EXPECT_NE(statusBlock.View().find("VmRSS"), std::string::npos);
}

TEST(ReadWholeFile, RefusesWhatIsNotARegularFileWithoutWaiting)
{
    const std::string folder = Folder("hostile");
    const std::string file = JoinPath(folder, "plain.txt");
    ASSERT_TRUE(WriteFileAtomically(file, "abc"));
    const std::string fifo = JoinPath(folder, "pipe.grd");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string loop = JoinPath(folder, "loop.txt");
    std::filesystem::create_symlink("loop.txt", loop);
    const std::string longName = JoinPath(folder, std::string(300, 'n'));
    struct Case {
        std::string path;
        FileReadResult expected;
    } cases[] = {
        {fifo, FileReadResult::NotAFile},        // a FIFO with no writer must not hold the read
        {"/dev/zero", FileReadResult::NotAFile}, // endless and sizeless
        {"/dev/null", FileReadResult::NotAFile},
        {folder, FileReadResult::NotAFile},
        {loop, FileReadResult::Missing},
        {JoinPath(file, "inner.txt"), FileReadResult::Missing}, // a file used as a folder
        {longName, FileReadResult::Missing},
        {JoinPath(folder, "absent.txt"), FileReadResult::Missing},
        {file, FileReadResult::Ok},
    };
    alarm(20); // a read that waits for ever ends the run instead of hanging it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.substr(0, 80));
        std::string bytes = "kept";
        EXPECT_EQ(ReadWholeFileChecked(c.path, bytes), c.expected);
        EXPECT_EQ(bytes, c.expected == FileReadResult::Ok ? "abc" : "kept");
        CByteBlock block;
        ASSERT_TRUE(block.Resize(4));
        std::memcpy(block.Data(), "kept", 4);
        EXPECT_EQ(ReadWholeFileChecked(c.path, block), c.expected);
        EXPECT_EQ(block.View(), c.expected == FileReadResult::Ok ? "abc" : "kept");
        FileReadResult why = FileReadResult::Ok;
        std::FILE* f = OpenRegularFileStream(c.path, why);
        EXPECT_EQ(why, c.expected);
        EXPECT_EQ(f != nullptr, c.expected == FileReadResult::Ok);
        if (f != nullptr)
            std::fclose(f);
    }
    alarm(0);
}

TEST(OpenAppendFile, AppendsToRegularFilesOnlyAndNeverWaits)
{
    const std::string folder = Folder("append");
    const std::string file = JoinPath(folder, "log.txt");
    ASSERT_TRUE(WriteFileAtomically(file, "abc"));
    const std::string fresh = JoinPath(folder, "new.txt");
    const std::string lonely = JoinPath(folder, "lonely.fifo");
    const std::string heard = JoinPath(folder, "heard.fifo");
    ASSERT_EQ(mkfifo(lonely.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(heard.c_str(), 0600), 0);
    // With a reader an open to write succeeds at once, so only the type check refuses it.
    const int reader = ::open(heard.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    struct Case {
        std::string path;
        FileReadResult expected;
        std::string after; // the file's bytes after "xy" was appended
    } cases[] = {
        {lonely, FileReadResult::NotAFile, ""},
        {heard, FileReadResult::NotAFile, ""},
        {"/dev/null", FileReadResult::NotAFile, ""},
        {folder, FileReadResult::NotAFile, ""},
        {JoinPath(JoinPath(folder, "absent"), "x.txt"), FileReadResult::Missing, ""},
        {file, FileReadResult::Ok, "abcxy"},
        {fresh, FileReadResult::Ok, "xy"},
    };
    alarm(20); // an open that waits for ever ends the run instead of hanging it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        FileReadResult why = FileReadResult::Ok;
        size_t size = 99;
        std::FILE* f = OpenAppendFile(c.path, why, &size);
        EXPECT_EQ(why, c.expected);
        ASSERT_EQ(f != nullptr, c.expected == FileReadResult::Ok);
        if (f == nullptr)
            continue;
        EXPECT_EQ(size, c.after.size() - 2);
        std::fseek(f, 0, SEEK_SET); // appending writes at the end wherever the position is
        EXPECT_EQ(std::fwrite("xy", 1, 2, f), 2u);
        EXPECT_EQ(std::fclose(f), 0);
        EXPECT_EQ(Contents(c.path), c.after);
    }
    alarm(0);
    char buf[4];
    EXPECT_LE(::read(reader, buf, sizeof buf), 0);
    ::close(reader);
}

TEST(ReadWholeFile, RefusesASparseHugeFileBeforeAllocating)
{
    const std::string path = JoinPath(Folder("huge"), "huge.txt");
    ASSERT_EQ(truncate(path.c_str(), 0), -1); // absent
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    ASSERT_EQ(truncate(path.c_str(), off_t(3) << 30), 0); // 3 GiB of holes, no disk
    std::string bytes = "kept";
    EXPECT_EQ(ReadWholeFileChecked(path, bytes, size_t(1) << 20), FileReadResult::TooLarge);
    EXPECT_EQ(bytes, "kept");
    CByteBlock block;
    EXPECT_EQ(ReadWholeFileChecked(path, block, size_t(1) << 20), FileReadResult::TooLarge);
    EXPECT_EQ(block.Size(), 0u);
    FileReadResult why = FileReadResult::Ok;
    EXPECT_EQ(OpenRegularFileStream(path, why, size_t(1) << 20), nullptr);
    EXPECT_EQ(why, FileReadResult::TooLarge);
    std::filesystem::remove(path);
}

} // namespace
