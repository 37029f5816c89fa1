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

using ::DecimalCommaLocale;

} // namespace xmltest
