// A fuzz target's own settings home and scratch folder, in the temporary folder (TMPDIR; the
// fuzz run points it at a folder in memory) and removed when the target exits, so no run reaches
// the user's settings or leaves folders behind.
#pragma once

#include "platform/SettingsStore.h"

#include <cstdlib>
#include <filesystem>
#include <string>

inline std::string& FuzzHomeFolder()
{
    static std::string folder;
    return folder;
}

// The new folder, or an empty text when none could be made.
inline std::string MakeFuzzHome()
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "quellion-fuzz-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr)
        return {};
    FuzzHomeFolder() = tmpl;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(FuzzHomeFolder(), ec);
    });
    setenv("QUELLION_HOME", tmpl.c_str(), 1);
    CSettingsStore::Instance().Reopen(CSettingsStore::DefaultPath());
    return tmpl;
}
