/*
 * Works out the suite's folders from the environment and the password database, and creates or
 * tightens folders on disk. The fixed-folder functions ask Root() first, directly or through
 * HomeFolder(), so QUELLION_HOME wins over HOME and the XDG variables. They only compose strings:
 * a returned folder need not exist until EnsureFolder or PreparePrivateFolder has made it. Nothing
 * is cached, so a changed environment shows at the next call.
 */
#include "platform/Paths.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    // An empty variable counts as unset, so an empty XDG_CONFIG_HOME falls back to the default
    // too.
    return (v != nullptr && *v != '\0') ? std::string(v) : std::string();
}

std::string Root()
{
    return Env("QUELLION_HOME");
}

} // namespace

std::string JoinPath(std::string_view folder, std::string_view name)
{
    if (folder.empty())
        return std::string(name);
    std::string out(folder);
    if (out.back() != '/' && out.back() != '\\')
        out += '/';
    out += name;
    return out;
}

size_t FindLastSeparator(std::string_view path)
{
    return path.find_last_of("/\\");
}

std::string HomeFolder()
{
    std::string root = Root();
    if (!root.empty())
        return root;
    std::string home = Env("HOME");
    if (!home.empty())
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr)
        return pw->pw_dir;
    return "/tmp";
}

std::string TemporalDataFolder()
{
    return JoinPath(HomeFolder(), "QuellionTemporalData");
}

std::string ConfigFolder()
{
    std::string root = Root();
    if (!root.empty())
        return JoinPath(JoinPath(root, "config"), "quellion");
    std::string xdg = Env("XDG_CONFIG_HOME");
    // With only HOME=/home/u set this gives /home/u/.config/quellion.
    return JoinPath(xdg.empty() ? JoinPath(HomeFolder(), ".config") : xdg, "quellion");
}

std::string BrannockDataFolder()
{
    std::string root = Root();
    std::string base;
    if (!root.empty())
        base = JoinPath(root, "data");
    else {
        base = Env("XDG_DATA_HOME");
        if (base.empty())
            base = JoinPath(HomeFolder(), ".local/share");
    }
    return JoinPath(JoinPath(base, "quellion"), "brannock");
}

bool EnsureFolder(const std::string& folder)
{
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec))
        return true;
    std::filesystem::create_directories(folder, ec);
    // The folder is looked at again instead of relying on create_directories' error, so one that
    // another process made meanwhile counts as success.
    if (!std::filesystem::is_directory(folder, ec))
        return false;
    chmod(folder.c_str(), 0700);
    return true;
}

bool IsOwnDirectory(const std::string& path)
{
    struct stat st {
    };
    if (path.empty() || stat(path.c_str(), &st) != 0)
        return false;
    // stat follows links, so a symbolic link to the user's own directory passes.
    return S_ISDIR(st.st_mode) && st.st_uid == getuid();
}

bool PreparePrivateFolder(const std::string& folder, bool create)
{
    if (folder.empty() || (create && !EnsureFolder(folder)))
        return false;
    // Checked and changed through one descriptor, so the folder judged is the folder tightened.
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {
    };
    // Judged before the mode is changed: after fchmod the write bits of others would no longer
    // show.
    bool ok = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && OnlyUserCanWrite(st);
    // On a read-only mount the rights cannot change, and nobody can write there either.
    if (ok && (st.st_mode & 07777) != 0700)
        ok = fchmod(fd, 0700) == 0 || errno == EROFS;
    close(fd);
    return ok;
}

bool OnlyUserCanWrite(const struct stat& st)
{
    // Write permission for group (020) or others (002) fails, reading alone passes: 0755 is
    // accepted, 0775 is not.
    return st.st_uid == geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string ExecutableFolder()
{
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty())
        return {};
    return exe.parent_path().string();
}
