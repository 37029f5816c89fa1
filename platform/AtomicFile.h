// Writes a file so that the target is either the old file or the complete new one:
// bytes go to a temporary file in the same folder, which replaces the target only on Commit().
// Only what the one rule of platform/WriteTarget.h allows is written: a regular file its user may
// write, a new name, or a symbolic link whose chain ends in such a file, which is then the file
// replaced, in its own folder, while the link stays as it was. Anything else gives no writer,
// with the reason noted (CWriteProblemNote), as does every failure. The folder is synced after
// the rename, so a committed save survives a crash. The temporary file (".NAME.tmp-XXXXXX") is locked
// while it is written; a new save of the same target removes those of saves that died unlocked.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

class CByteBlock;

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
    // Moves the write position within the temporary file, so that an index can be patched.
    bool Seek(size_t pos);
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

// Why a file was not read. Only regular files are read: a FIFO, a device or a folder is refused
// before anything waits on it, and no size is trusted beyond `maxBytes`.
enum class FileReadResult {
    Ok,
    Missing,    // no such file, or a path that cannot lead to one (a loop, a file used as a folder)
    NotAFile,   // a FIFO, a device, a socket or a folder
    TooLarge,   // above the bound the caller gave
    NoMemory,   // the bytes did not fit in memory
    Unreadable, // permission or I/O error
};

// Opens `path` for reading without waiting and only when it is a regular file; the descriptor
// (blocking again) or -1 with the reason. `size` is the size fstat reported.
int OpenRegularFile(const std::string& path, FileReadResult& result, size_t* size = nullptr);
// The same as a stdio stream, refused above `maxBytes` as it stands when opened.
std::FILE* OpenRegularFileStream(const std::string& path, FileReadResult& result,
                                 size_t maxBytes = size_t(1) << 32);

// Opens `path` for appending under the same rule as a save (created 0666 less the umask when
// missing, never through a dangling link): never waiting on a FIFO, and only a regular file. Null with the
// reason (NotAFile, Missing for a folder that is not there, Unreadable for permissions); `size` is the size
// it had when opened. Every log and file written by appending is opened through here.
std::FILE* OpenAppendFile(const std::string& path, FileReadResult& result, size_t* size = nullptr);

// Reads the whole file; `bytes` is changed only on success.
FileReadResult ReadWholeFileChecked(const std::string& path, std::string& bytes,
                                    size_t maxBytes = size_t(1) << 32);
// The same into a block that is never zero-filled first: for large binary files.
FileReadResult ReadWholeFileChecked(const std::string& path, CByteBlock& bytes,
                                    size_t maxBytes = size_t(1) << 32);
// What to tell the user when a file was refused for what it is (too large, not a file, no memory);
// empty for the other results, which each reader words in its own way.
std::string FileReadProblem(const std::string& path, FileReadResult result);

// Why the path was not read, in a few words for a message that names the file: the reader's rule
// ("it is a FIFO", "it is too large for a file of its kind") or the system's ("No such file or
// directory").
std::string FileReadReason(const std::string& path, FileReadResult result);

// False when the file cannot be opened or read; `maxBytes` bounds what is accepted.
bool ReadWholeFile(const std::string& path, std::string& bytes, size_t maxBytes = size_t(1) << 32);
