// Helpers shared by the XML layer's tests.
#pragma once

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace xmltest
{

// A file path in the test program's private folder.
inline std::string TempPath(const std::string& name)
{
    const char* home = std::getenv("QUELLION_HOME");
    return (std::filesystem::path(home ? home : "/tmp") / name).string();
}

inline std::string ReadBytes(const std::string& path)
{
    std::string bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            bytes.append(buf, n);
        std::fclose(f);
    }
    return bytes;
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Switches the process to a decimal-comma locale for one scope, when one can be had.
class DecimalCommaLocale
{
public:
    DecimalCommaLocale()
    {
        if (Try("de_DE.UTF-8") || Try("de_DE.utf8"))
            return;
        std::string dir = (std::filesystem::temp_directory_path() / "quellion-locale").string();
        std::filesystem::create_directories(dir);
        std::string cmd = "localedef -i de_DE -f UTF-8 " + dir + "/de_DE.UTF-8 >/dev/null 2>&1";
        if (std::system(cmd.c_str()) >= 0) {
            setenv("LOCPATH", dir.c_str(), 1);
            Try("de_DE.UTF-8");
        }
    }
    ~DecimalCommaLocale() { std::setlocale(LC_ALL, "C"); }
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;
    bool Active() const { return m_active; }

private:
    bool Try(const char* name)
    {
        if (std::setlocale(LC_ALL, name) == nullptr)
            return false;
        m_active = std::localeconv()->decimal_point[0] == ',';
        return m_active;
    }
    bool m_active = false;
};

} // namespace xmltest
