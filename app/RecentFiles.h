// The recent-file list of the File menu: at most kRecentFiles paths, newest first, kept in the
// profile section "Recent File List" as "File1" to "File4".
#pragma once

#include <string>
#include <vector>

class CRecentFiles
{
public:
    explicit CRecentFiles(size_t capacity = 4) : m_capacity(capacity) {}

    void Load();
    bool Save() const;
    // Moves `path` to the front (once only), dropping the oldest beyond the capacity.
    void Add(const std::string& path);
    void Remove(const std::string& path);

    const std::vector<std::string>& Paths() const { return m_paths; }

private:
    size_t m_capacity;
    std::vector<std::string> m_paths;
};

// Profile of the main window and the data folder at shut-down: "WindowX", "WindowY", "WindowW",
// "WindowH" and "CurrentFolderPath" in section "General".
struct WindowRect;
bool SaveShutDownProfile(const WindowRect& rect, const std::string& currentFolder);
