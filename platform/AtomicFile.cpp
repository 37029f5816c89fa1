#include "platform/AtomicFile.h"

#include "platform/Paths.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The file a save replaces: the path itself or, when it is a symbolic link, the file its chain
// of links ends at (which need not exist yet), so that the link stays and its target gets the
// bytes. Empty for a loop or a link that cannot be read.
std::string SaveTarget(const std::string& path)
{
    std::string target = path;
    for (int hops = 0; hops < 40; ++hops) { // the kernel's own limit for links in a row
        struct stat st{};
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return target;
        std::error_code ec;
        std::string link = std::filesystem::read_symlink(target, ec).string();
        if (ec || link.empty())
            return {};
        size_t sep = target.rfind('/');
        target = link[0] == '/' || sep == std::string::npos ? link : target.substr(0, sep + 1) + link;
    }
    return {};
}

} // namespace

CAtomicFileWriter::CAtomicFileWriter(std::string path) : m_path(std::move(path)), m_target(SaveTarget(m_path))
{
    if (m_target.empty())
        return;
    size_t sep = FindLastSeparator(m_target);
    std::string folder = sep == std::string::npos ? "." : m_target.substr(0, sep == 0 ? 1 : sep);
    std::string name = sep == std::string::npos ? m_target : m_target.substr(sep + 1);
    // The temporary name must stay within NAME_MAX even when the target's name nearly fills it.
    std::string tmpl = JoinPath(folder, "." + name.substr(0, 200) + ".tmp-XXXXXX");
    int fd = mkstemp(tmpl.data());
    if (fd < 0)
        return;
    // Keep the permissions a plain create would give (mkstemp makes 0600).
    mode_t mask = umask(0);
    umask(mask);
    struct stat st{};
    if (stat(m_target.c_str(), &st) == 0)
        fchmod(fd, st.st_mode & 07777);
    else
        fchmod(fd, 0666 & ~mask);
    m_file = fdopen(fd, "wb");
    if (m_file == nullptr) {
        close(fd);
        unlink(tmpl.c_str());
        return;
    }
    m_temp = tmpl;
}

CAtomicFileWriter::~CAtomicFileWriter() { Abandon(); }

bool CAtomicFileWriter::Write(const void* data, size_t size)
{
    if (m_file == nullptr || m_failed)
        return false;
    if (size > 0 && std::fwrite(data, 1, size, m_file) != size)
        m_failed = true;
    return !m_failed;
}

bool CAtomicFileWriter::Commit()
{
    if (m_file == nullptr)
        return false;
    bool ok = !m_failed && std::fflush(m_file) == 0 && fsync(fileno(m_file)) == 0;
    ok = (std::fclose(m_file) == 0) && ok;
    m_file = nullptr;
    if (ok)
        ok = std::rename(m_temp.c_str(), m_target.c_str()) == 0;
    if (!ok)
        unlink(m_temp.c_str());
    m_temp.clear();
    return ok;
}

void CAtomicFileWriter::Abandon()
{
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!m_temp.empty()) {
        unlink(m_temp.c_str());
        m_temp.clear();
    }
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes)
{
    CAtomicFileWriter w(path);
    return w.Write(bytes) && w.Commit();
}

bool ReadWholeFile(const std::string& path, std::string& bytes, size_t maxBytes)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    std::string out;
    char buf[65536];
    bool ok = true;
    for (;;) {
        size_t n = std::fread(buf, 1, sizeof buf, f);
        if (n == 0)
            break;
        if (out.size() + n > maxBytes) {
            ok = false;
            break;
        }
        out.append(buf, n);
    }
    ok = ok && !std::ferror(f);
    std::fclose(f);
    if (ok)
        bytes = std::move(out);
    return ok;
}
