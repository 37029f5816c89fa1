// A named POSIX shared-memory object mapped whole: the hand-over blocks between the suite's
// programs ("/OrvandelData", "/GeneralDataForQuellion"). Names follow shm_open: a leading '/'
// and no other '/'.
//
// A reader maps an existing object read-only and only when it is a plain object (never a FIFO or
// device put under the name, and never waiting on one), the current user owns it, neither group
// nor others may write it and it holds at least the expected bytes, so a block left by another
// user, or one anybody may rewrite, is never taken. A writer creates the object (or
// reopens its own) with mode 0600 and maps it read/write. Unlike a Windows mapping, an object
// outlives its processes until Unlink removes it, and any process of the user may resize it, so
// its size is checked again (StillWhole) before each use of the mapping.
#pragma once

#include <cstddef>
#include <string>

class CSharedMemory
{
public:
    CSharedMemory() = default;
    ~CSharedMemory(); // unmaps; the object itself stays
    CSharedMemory(const CSharedMemory&) = delete;
    CSharedMemory& operator=(const CSharedMemory&) = delete;

    // Maps the first `size` bytes of an existing object read-only. False, with nothing mapped
    // and `problem` saying why, when it is missing, not a plain object, not the user's, writable
    // by others or smaller than `size`.
    bool OpenReadOnly(const std::string& name, size_t size, std::string* problem = nullptr);
    // Creates the object (or reopens one of the user's own) with mode 0600, sets its size to
    // `size` bytes and maps it read/write; a new object reads as zeros.
    bool Create(const std::string& name, size_t size, std::string* problem = nullptr);
    // Removes the name; mappings that exist stay valid. False when there was no such object.
    static bool Unlink(const std::string& name);

    // True while the object still holds every mapped byte. Another process may shrink it, and a
    // mapped byte past its end faults (SIGBUS) when touched, so every read and write asks first;
    // false with `problem` saying why.
    bool StillWhole(std::string* problem = nullptr) const;

    void Close();
    bool IsMapped() const { return m_data != nullptr; }
    const unsigned char* Data() const { return m_data; }
    // Null unless mapped by Create.
    unsigned char* WritableData() const { return m_writable ? m_data : nullptr; }
    size_t Size() const { return m_size; }

private:
    int m_fd = -1; // kept open for StillWhole
    unsigned char* m_data = nullptr;
    size_t m_size = 0;
    bool m_writable = false;
};
