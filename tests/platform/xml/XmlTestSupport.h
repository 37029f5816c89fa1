// Helpers shared by the XML layer's tests.
#pragma once

#include "support/DecimalCommaLocale.h"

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

using ::DecimalCommaLocale;

} // namespace xmltest
