// Writes a file so that the target is either the old file or the complete new one:
// bytes go to a temporary file in the same folder, which replaces the target only on Commit().
// A symbolic link is written through: its target (at the end of a chain of links) is the file
// replaced, in the target's folder, and the link stays as it was.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

class CAtomicFileWriter
{
public:
    explicit CAtomicFileWriter(std::string path);
    ~CAtomicFileWriter(); // an uncommitted temporary file is removed
    CAtomicFileWriter(const CAtomicFileWriter&) = delete;
    CAtomicFileWriter& operator=(const CAtomicFileWriter&) = delete;

    bool IsOpen() const { return m_file != nullptr; }
    bool Write(const void* data, size_t size);
    bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
    // Flushes, syncs and renames over the target; false (and the old file kept) on any failure.
    bool Commit();
    void Abandon();
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    std::string m_target; // the file renamed over: m_path, or where its links lead
    std::string m_temp;
    std::FILE* m_file = nullptr;
    bool m_failed = false;
};

// Whole-file helpers.
bool WriteFileAtomically(const std::string& path, std::string_view bytes);
// False when the file cannot be opened or read; `maxBytes` bounds what is accepted.
bool ReadWholeFile(const std::string& path, std::string& bytes, size_t maxBytes = size_t(1) << 32);
