// A named POSIX shared-memory object: the hand-over blocks between the suite's programs
// ("/OrvandelData", "/GeneralDataForQuellion"). Names follow shm_open: a leading '/' and no
// other '/'.
//
// A reader opens an existing object read-only and only when it is a plain object (never a FIFO
// or device put under the name, and never waiting on one), the current user owns it, neither
// group nor others may write it and it holds at least the expected bytes, so a block left by
// another user, or one anybody may rewrite, is never taken. A writer creates the object (or
// reopens its own) with mode 0600. Unlike a Windows mapping, an object outlives its processes
// until Unlink removes it, and any process of the user may resize it at any time; so the object
// is never mapped (a mapped byte past a shrunk end faults, SIGBUS): it is read through its
// descriptor into memory of the caller's own and written with pwrite, each after a size check.
#pragma once

#include <cstddef>
#include <string>

class CByteBlock;

class CSharedMemory
{
public:
    CSharedMemory() = default;
    ~CSharedMemory(); // closes; the object itself stays
    CSharedMemory(const CSharedMemory&) = delete;
    CSharedMemory& operator=(const CSharedMemory&) = delete;

    // Opens an existing object of at least `size` bytes read-only. False, with nothing open and
    // `problem` saying why, when it is missing, not a plain object, not the user's, writable by
    // others or smaller than `size`.
    bool OpenReadOnly(const std::string& name, size_t size, std::string* problem = nullptr);
    // Creates the object (or reopens one of the user's own) with mode 0600 and sets its size to
    // `size` bytes for reading and writing; a new object reads as zeros.
    bool Create(const std::string& name, size_t size, std::string* problem = nullptr);
    // Removes the name; descriptors open on the object stay valid. False when there was none.
    static bool Unlink(const std::string& name);

    // True while the object still holds its first Size() bytes; false with `problem` saying
    // why once another process made it smaller.
    bool StillWhole(std::string* problem = nullptr) const;
    // Copies `size` bytes from `offset` into `out`. False, with `problem` saying why, when they
    // lie beyond Size() or the object no longer holds them all (shrunk meanwhile).
    bool Read(size_t offset, void* out, size_t size, std::string* problem = nullptr) const;
    // The first Size() bytes into `out` (changed only on success).
    bool ReadAll(CByteBlock& out, std::string* problem = nullptr) const;
    // Writes `size` bytes at `offset`, within Size(), of an object opened by Create that still
    // holds Size() bytes; false, with nothing written and `problem` saying why, otherwise.
    bool Write(size_t offset, const void* data, size_t size, std::string* problem = nullptr) const;

    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    bool IsWritable() const { return m_fd >= 0 && m_writable; }
    size_t Size() const { return m_size; }

private:
    int m_fd = -1;
    size_t m_size = 0;
    bool m_writable = false;
};
