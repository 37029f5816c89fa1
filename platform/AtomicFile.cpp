#include "platform/AtomicFile.h"

#include "platform/ByteBlock.h"
#include "platform/FileIo.h"
#include "platform/Paths.h"
#include "platform/WriteTarget.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <new>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr char kTempMarker[] = ".tmp-";
constexpr size_t kTempSuffixLength = 6; // mkstemp's XXXXXX

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The temporary files of saves of this target that died before they committed: exactly
// "<prefix>" and six of mkstemp's letters, regular files of ours that no writer holds. A writer
// holds an exclusive lock on its temporary file until it has been renamed, and a process that
// dies loses its locks, so a lock we can take marks a file nobody is writing.
void RemoveStaleTemporaries(const std::string& folder, const std::string& prefix)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.size() != prefix.size() + kTempSuffixLength || name.substr(0, prefix.size()) != prefix ||
            !std::all_of(name.begin() + static_cast<ptrdiff_t>(prefix.size()), name.end(),
                         [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
            continue;
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held {
        }, named{};
        // After the lock, the name must still be the file locked: a writer may have renamed it.
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(held, named))
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// A new temporary file from `tmpl`, locked for as long as it is open. A cleaner may take a new
// file between its creation and the lock and remove it; such a file is left and another made.
int CreateLockedTemporary(std::string& tmpl)
{
    const std::string pattern = tmpl;
    for (int attempt = 0; attempt < 8; ++attempt) {
        tmpl = pattern;
        const int fd = mkstemp(tmpl.data());
        if (fd < 0)
            return -1;
        struct stat held {
        }, named{};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
            ::lstat(tmpl.c_str(), &named) == 0 && SameFile(held, named))
            return fd;
        ::close(fd);
    }
    return -1;
}

// Makes a rename in `folder` durable; a file system that cannot sync folders has nothing to do.
void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

std::string FolderOf(const std::string& path)
{
    const size_t sep = FindLastSeparator(path);
    return sep == std::string::npos ? "." : path.substr(0, sep == 0 ? 1 : sep);
}

} // namespace

CAtomicFileWriter::CAtomicFileWriter(std::string path) : m_path(std::move(path))
{
    bool exists = false;
    std::string why;
    if (ResolveWriteTarget(m_path, m_target, exists, why) != WriteTargetResult::Ok) {
        NoteWriteProblem(why);
        m_target.clear();
        return;
    }
    size_t sep = FindLastSeparator(m_target);
    std::string folder = FolderOf(m_target);
    std::string name = sep == std::string::npos ? m_target : m_target.substr(sep + 1);
    // The temporary name must stay within NAME_MAX even when the target's name nearly fills it.
    const std::string prefix = "." + name.substr(0, 200) + kTempMarker;
    RemoveStaleTemporaries(folder, prefix);
    std::string tmpl = JoinPath(folder, prefix + "XXXXXX");
    int fd = CreateLockedTemporary(tmpl);
    if (fd < 0) {
        NoteWriteError(errno);
        return;
    }
    // Keep the permissions a plain create would give (mkstemp makes 0600).
    mode_t mask = umask(0);
    umask(mask);
    struct stat st {
    };
    if (exists && stat(m_target.c_str(), &st) == 0)
        fchmod(fd, st.st_mode & 07777);
    else
        fchmod(fd, 0666 & ~mask);
    m_file = fdopen(fd, "wb");
    if (m_file == nullptr) {
        NoteWriteError(errno);
        close(fd);
        unlink(tmpl.c_str());
        return;
    }
    m_temp = tmpl;
}

CAtomicFileWriter::~CAtomicFileWriter()
{
    Abandon();
}

bool CAtomicFileWriter::Write(const void* data, size_t size)
{
    if (m_file == nullptr || m_failed)
        return false;
    if (size > 0 && std::fwrite(data, 1, size, m_file) != size) {
        NoteWriteError(errno);
        m_failed = true;
    }
    return !m_failed;
}

bool CAtomicFileWriter::Seek(size_t pos)
{
    if (m_file == nullptr || m_failed)
        return false;
    if (pos > static_cast<size_t>(std::numeric_limits<off_t>::max()) ||
        fseeko(m_file, static_cast<off_t>(pos), SEEK_SET) != 0) {
        NoteWriteError(errno);
        m_failed = true;
    }
    return !m_failed;
}

bool CAtomicFileWriter::Commit()
{
    if (m_file == nullptr)
        return false;
    bool ok = !m_failed;
    if (ok && (std::fflush(m_file) != 0 || fsync(fileno(m_file)) != 0)) {
        NoteWriteError(errno);
        ok = false;
    }
    // What the name stands for is asked again: something put there since the writer was made
    // (a FIFO, a folder, a link elsewhere) is refused as it would have been then.
    if (ok) {
        std::string target, why;
        bool exists = false;
        if (ResolveWriteTarget(m_path, target, exists, why) != WriteTargetResult::Ok || target != m_target) {
            NoteWriteProblem(why.empty() ? "it was replaced while it was written" : why);
            ok = false;
        }
    }
    // Renamed while still open: the lock that tells a cleaner the file is live must hold until
    // the temporary name is gone.
    if (ok && std::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        NoteWriteError(errno);
        ok = false;
    }
    if (!ok)
        unlink(m_temp.c_str());
    // The bytes are synced already; a close can lose nothing more.
    std::fclose(m_file);
    m_file = nullptr;
    m_temp.clear();
    if (ok)
        SyncFolder(FolderOf(m_target));
    return ok;
}

void CAtomicFileWriter::Abandon()
{
    // Removed before it is closed, while its lock still keeps cleaners off the name.
    if (!m_temp.empty()) {
        unlink(m_temp.c_str());
        m_temp.clear();
    }
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes)
{
    CAtomicFileWriter w(path);
    return w.Write(bytes) && w.Commit();
}

namespace
{

// The one open of a file to read or to append to: non-blocking so that a FIFO at the path
// returns at once (with or without a peer), then the type checked on the descriptor itself, so
// nothing can be swapped in between, and the descriptor made blocking again.
int OpenRegular(const std::string& path, int flags, FileReadResult& result, size_t* size)
{
    int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        switch (errno) {
        case ENOENT:
        case ENOTDIR:
        case ELOOP:
        case ENAMETOOLONG:
            result = FileReadResult::Missing;
            break;
        case ENXIO: // a socket, a FIFO opened to write with no reader, a device without a driver
        case ENODEV:
        case EISDIR: // a folder opened to write
            result = FileReadResult::NotAFile;
            break;
        default:
            result = FileReadResult::Unreadable;
        }
        return -1;
    }
    struct stat st {
    };
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        result = FileReadResult::NotAFile;
        return -1;
    }
    int status = fcntl(fd, F_GETFL);
    if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        ::close(fd);
        result = FileReadResult::Unreadable;
        return -1;
    }
    if (size != nullptr)
        *size = static_cast<size_t>(st.st_size);
    result = FileReadResult::Ok;
    return fd;
}

} // namespace

int OpenRegularFile(const std::string& path, FileReadResult& result, size_t* size)
{
    return OpenRegular(path, O_RDONLY, result, size);
}

std::FILE* OpenAppendFile(const std::string& path, FileReadResult& result, size_t* size)
{
    std::string target, why;
    bool exists = false;
    switch (ResolveWriteTarget(path, target, exists, why)) {
    case WriteTargetResult::Ok:
        break;
    case WriteTargetResult::NotAFile:
    case WriteTargetResult::DanglingLink:
        NoteWriteProblem(why);
        result = FileReadResult::NotAFile;
        return nullptr;
    case WriteTargetResult::Unreachable:
        NoteWriteProblem(why);
        result = FileReadResult::Missing;
        return nullptr;
    case WriteTargetResult::ReadOnly:
        NoteWriteProblem(why);
        result = FileReadResult::Unreadable;
        return nullptr;
    }
    // The file the rule found, and no other: a link put at its name since is not followed, and
    // a name that was free is only ever created, never followed to somewhere else.
    const int flags = O_WRONLY | O_APPEND | O_NOFOLLOW | (exists ? 0 : O_CREAT | O_EXCL);
    int fd = OpenRegular(target, flags, result, size);
    if (fd < 0) {
        if (result == FileReadResult::NotAFile)
            NoteWriteProblem("it is not a regular file");
        else
            NoteWriteError(errno);
        return nullptr;
    }
    std::FILE* f = fdopen(fd, "ab");
    if (f == nullptr) {
        NoteWriteError(errno);
        ::close(fd);
        result = FileReadResult::Unreadable;
    }
    return f;
}

std::FILE* OpenRegularFileStream(const std::string& path, FileReadResult& result, size_t maxBytes)
{
    size_t size = 0;
    int fd = OpenRegularFile(path, result, &size);
    if (fd < 0)
        return nullptr;
    if (size > maxBytes) {
        ::close(fd);
        result = FileReadResult::TooLarge;
        return nullptr;
    }
    std::FILE* f = fdopen(fd, "rb");
    if (f == nullptr) {
        ::close(fd);
        result = FileReadResult::Unreadable;
    }
    return f;
}

namespace
{

char* BytesData(std::string& bytes)
{
    return bytes.data();
}

char* BytesData(CByteBlock& bytes)
{
    return bytes.Data();
}

// The one whole-file read, into a std::string or a CByteBlock (`Bytes`): `resize` sets its
// length (new bytes need not be initialised) and returns false when memory is short.
template <typename Bytes, typename Resize>
FileReadResult ReadWholeFileInto(const std::string& path, Bytes& bytes, size_t maxBytes, Resize resize)
{
    FileReadResult result = FileReadResult::Ok;
    size_t expected = 0;
    int fd = OpenRegularFile(path, result, &expected);
    if (fd < 0)
        return result;
    // The size first: a file above the limit is refused before anything is allocated, and one
    // that fits is read into a block of its own size. Files that report no size (/proc) and
    // files that grow meanwhile go on in pieces, up to the same limit.
    Bytes out;
    size_t got = 0;
    if (expected > maxBytes)
        result = FileReadResult::TooLarge;
    try {
        if (result == FileReadResult::Ok && expected > 0) {
            if (!resize(out, expected))
                result = FileReadResult::NoMemory;
            const ssize_t n = result == FileReadResult::Ok ? ReadFully(fd, BytesData(out), expected) : 0;
            if (n < 0)
                result = FileReadResult::Unreadable;
            else
                got = static_cast<size_t>(n); // less when the file shrank meanwhile
        }
        char buf[65536];
        while (result == FileReadResult::Ok) {
            const ssize_t n = ReadFully(fd, buf, sizeof buf);
            if (n < 0)
                result = FileReadResult::Unreadable;
            if (n <= 0)
                break;
            if (got + static_cast<size_t>(n) > maxBytes) {
                result = FileReadResult::TooLarge;
                break;
            }
            if (!resize(out, got + static_cast<size_t>(n))) {
                result = FileReadResult::NoMemory;
                break;
            }
            std::memcpy(BytesData(out) + got, buf, static_cast<size_t>(n));
            got += static_cast<size_t>(n);
        }
        if (result == FileReadResult::Ok && !resize(out, got))
            result = FileReadResult::NoMemory;
    } catch (const std::bad_alloc&) {
        result = FileReadResult::NoMemory;
    } catch (const std::length_error&) {
        result = FileReadResult::NoMemory;
    }
    ::close(fd);
    if (result == FileReadResult::Ok)
        bytes = std::move(out);
    return result;
}

} // namespace

FileReadResult ReadWholeFileChecked(const std::string& path, std::string& bytes, size_t maxBytes)
{
    return ReadWholeFileInto(path, bytes, maxBytes, [](std::string& out, size_t size) {
        out.resize(size);
        return true;
    });
}

FileReadResult ReadWholeFileChecked(const std::string& path, CByteBlock& bytes, size_t maxBytes)
{
    return ReadWholeFileInto(path, bytes, maxBytes,
                             [](CByteBlock& out, size_t size) { return out.Resize(size); });
}

bool ReadWholeFile(const std::string& path, std::string& bytes, size_t maxBytes)
{
    return ReadWholeFileChecked(path, bytes, maxBytes) == FileReadResult::Ok;
}

std::string FileReadProblem(const std::string& path, FileReadResult result)
{
    switch (result) {
    case FileReadResult::TooLarge:
        return "The file \"" + path + "\" is too large for a file of its kind; it was not read.";
    case FileReadResult::NotAFile:
        return "\"" + path + "\" is not a regular file; it was not read.";
    case FileReadResult::NoMemory:
        return "There is not enough memory to read \"" + path + "\".";
    default:
        return {};
    }
}

std::string FileReadReason(const std::string& path, FileReadResult result)
{
    std::string why;
    struct stat st {
    };
    switch (result) {
    case FileReadResult::Ok:
        return {};
    case FileReadResult::NotAFile:
        why = ::stat(path.c_str(), &st) == 0 ? FileKindText(st.st_mode) : "it is not a regular file";
        break;
    case FileReadResult::TooLarge:
        why = "it is too large for a file of its kind";
        break;
    case FileReadResult::NoMemory:
        why = "there is not enough memory to read it";
        break;
    case FileReadResult::Missing:
    case FileReadResult::Unreadable: {
        // The open is made again, without waiting, for the system's own words.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        why = std::strerror(fd < 0 ? errno : EIO);
        if (fd >= 0)
            ::close(fd);
        break;
    }
    }
    return why;
}
