/*
 * Keeps the recent-file list in memory and moves it to and from numbered profile entries, and
 * stores the window and folder settings at shut-down. Add and Remove change memory only, so a
 * change lasts beyond the run only after Save.
 */
#include "app/RecentFiles.h"

#include "app/StartUp.h"
#include "foundation/helpers/Settings.h"
#include "platform/Format.h"

#include <algorithm>

namespace
{
constexpr const char* kSection = "Recent File List";
}

void CRecentFiles::Load()
{
    m_paths.clear();
    for (size_t i = 0; i < m_capacity; ++i) {
        std::string path = GetProfileString(kSection, Sprintf("File%zu", i + 1), "");
        // Empty entries and repeats are skipped, so the list has no gaps even if the profile does.
        if (!path.empty() && std::find(m_paths.begin(), m_paths.end(), path) == m_paths.end())
            m_paths.push_back(std::move(path));
    }
}

bool CRecentFiles::Save() const
{
    CSettingsBatch batch;
    bool stored = true;
    // Writes every slot: those past the end become empty, or removed paths would return at the
    // next Load.
    for (size_t i = 0; i < m_capacity; ++i)
        stored =
            WriteProfileString(kSection, Sprintf("File%zu", i + 1), i < m_paths.size() ? m_paths[i] : "") &&
            stored;
    return stored;
}

void CRecentFiles::Add(const std::string& path)
{
    // Removing first keeps the path unique when it moves to the front.
    Remove(path);
    m_paths.insert(m_paths.begin(), path);
    if (m_paths.size() > m_capacity)
        m_paths.resize(m_capacity);
}

void CRecentFiles::Remove(const std::string& path)
{
    m_paths.erase(std::remove(m_paths.begin(), m_paths.end(), path), m_paths.end());
}

bool SaveShutDownProfile(const WindowRect& rect, const std::string& currentFolder)
{
    CSettingsBatch batch;
    // Each later write stands before `&& stored`, so one failure does not skip the rest.
    bool stored = WriteProfileInt("General", "WindowX", rect.x);
    stored = WriteProfileInt("General", "WindowY", rect.y) && stored;
    stored = WriteProfileInt("General", "WindowW", rect.width) && stored;
    stored = WriteProfileInt("General", "WindowH", rect.height) && stored;
    stored = WriteProfileString("General", "CurrentFolderPath", currentFolder) && stored;
    return stored;
}
