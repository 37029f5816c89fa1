#include "platform/WriteTarget.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

thread_local CWriteProblemNote* t_note = nullptr;

// The kernel's own limit of links in a row.
constexpr int kMaxLinkHops = 40;

// Whether the user may write the existing file `path` of mode `mode`, as the user sees it. A file
// with no write bit for anyone is read-only to root as well, whom the system would let write it;
// otherwise the system's own answer for this user (another's file, a read-only mount).
bool MayWrite(const std::string& path, mode_t mode, std::string& why)
{
    if ((mode & 0222) == 0) {
        why = "it is read-only";
        return false;
    }
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        why = std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace

std::string FileKindText(mode_t mode)
{
    if (S_ISDIR(mode))
        return "it is a folder";
    if (S_ISFIFO(mode))
        return "it is a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "it is a device";
    if (S_ISSOCK(mode))
        return "it is a socket";
    if (S_ISLNK(mode))
        return "it is a symbolic link";
    return "it is not a regular file";
}

WriteTargetResult ResolveWriteTarget(const std::string& path, std::string& target, bool& exists,
                                     std::string& why)
{
    target = path;
    exists = false;
    why.clear();
    for (int hops = 0; hops <= kMaxLinkHops; ++hops) {
        struct stat st {
        };
        if (::lstat(target.c_str(), &st) != 0) {
            const int error = errno;
            if (error == ENOENT && hops == 0)
                return WriteTargetResult::Ok; // a new file; a missing folder fails at its creation
            if (error == ENOENT) {
                why = "it is a link to a file that does not exist";
                return WriteTargetResult::DanglingLink;
            }
            why = std::strerror(error);
            return WriteTargetResult::Unreachable;
        }
        if (S_ISREG(st.st_mode)) {
            exists = true;
            if (MayWrite(target, st.st_mode, why))
                return WriteTargetResult::Ok;
            if (hops > 0 && why == "it is read-only")
                why = "it is a link to a read-only file";
            return WriteTargetResult::ReadOnly;
        }
        if (!S_ISLNK(st.st_mode)) {
            why = FileKindText(st.st_mode);
            if (hops > 0)
                why = "it is a link to " + why.substr(std::strlen("it is "));
            return WriteTargetResult::NotAFile;
        }
        std::error_code ec;
        const std::string link = std::filesystem::read_symlink(target, ec).string();
        if (ec || link.empty()) {
            why = ec ? ec.message() : std::string(std::strerror(ENOENT));
            return WriteTargetResult::Unreachable;
        }
        const size_t sep = target.rfind('/');
        target = link[0] == '/' || sep == std::string::npos ? link : target.substr(0, sep + 1) + link;
    }
    why = std::strerror(ELOOP);
    return WriteTargetResult::Unreachable;
}

CWriteProblemNote::CWriteProblemNote() : m_outer(t_note)
{
    t_note = this;
}

CWriteProblemNote::~CWriteProblemNote()
{
    t_note = m_outer;
}

std::string CWriteProblemNote::PathAndReason(const std::string& path) const
{
    return m_reason.empty() ? path : path + ": " + m_reason;
}

std::string CWriteProblemNote::Appended(const std::string& message) const
{
    return m_reason.empty() ? message : message + "\n" + m_reason;
}

void NoteWriteProblem(const std::string& reason)
{
    if (t_note != nullptr && t_note->m_reason.empty())
        t_note->m_reason = reason;
}

void NoteWriteError(int error)
{
    NoteWriteProblem(std::strerror(error != 0 ? error : EIO));
}
