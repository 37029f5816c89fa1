/*
 * Manages a fixed row of atomic writers by index, where a null slot means not open and Close both
 * commits and empties a slot.
 */
#include "foundation/helpers/FileSet.h"

namespace
{

bool ValidIndex(int index)
{
    return index >= 0 && index < CFileSet::kFileCount;
}

} // namespace

bool CFileSet::Open(int index, const std::string& path)
{
    if (!ValidIndex(index))
        return false;
    // The old file's commit result is dropped, and a failed open leaves the slot empty.
    Close(index);
    auto file = std::make_unique<CAtomicFileWriter>(path);
    if (!file->IsOpen())
        return false;
    m_files[static_cast<size_t>(index)] = std::move(file);
    return true;
}

bool CFileSet::IsOpen(int index) const
{
    return ValidIndex(index) && m_files[static_cast<size_t>(index)];
}

CAtomicFileWriter* CFileSet::File(int index)
{
    return ValidIndex(index) ? m_files[static_cast<size_t>(index)].get() : nullptr;
}

bool CFileSet::Close(int index)
{
    if (!IsOpen(index))
        return false;
    bool ok = m_files[static_cast<size_t>(index)]->Commit();
    m_files[static_cast<size_t>(index)].reset();
    return ok;
}

bool CFileSet::CloseAll()
{
    bool ok = true;
    // Close stands before ok in the && so that an earlier failure does not skip the remaining
    // files.
    for (int i = 0; i < kFileCount; ++i)
        if (IsOpen(i))
            ok = Close(i) && ok;
    return ok;
}
