// The four binary files that one export writes together. Each is written through a temporary
// file that replaces its target when the file is closed; destroying the set closes whichever
// of the four is still open.
#pragma once

#include "platform/AtomicFile.h"

#include <array>
#include <memory>
#include <string>

class CFileSet
{
public:
    static constexpr int kFileCount = 4;

    CFileSet() = default;
    ~CFileSet() { CloseAll(); }
    CFileSet(const CFileSet&) = delete;
    CFileSet& operator=(const CFileSet&) = delete;

    // Opens file `index` (0 to 3) for writing; false when the index is out of range or the
    // file cannot be created. A file already open there is closed first.
    bool Open(int index, const std::string& path);
    bool IsOpen(int index) const;
    // The open file, or null.
    CAtomicFileWriter* File(int index);
    // Commits the file; false when it was not open or a write failed (the old file then stays).
    bool Close(int index);
    // Closes every open file; false when any of them failed.
    bool CloseAll();

private:
    std::array<std::unique_ptr<CAtomicFileWriter>, kFileCount> m_files;
};
