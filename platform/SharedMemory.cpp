/*
 * Hands blocks of bytes between programs through a named shared-memory object, held as a
 * descriptor. OpenReadOnly and Create first close what was open, then check the name and the
 * object behind it, and set the descriptor, size and writable flag only after the last check, so a
 * failed call leaves nothing open. Read, ReadAll and Write then keep within the size recorded at
 * opening, not the object's current one. Failures go through Fail, which gives the caller a
 * sentence saying why.
 */
#include "platform/SharedMemory.h"

#include "platform/ByteBlock.h"
#include "platform/FileIo.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{

// Returns false so that a check can report and leave in one statement; with a null problem the
// text is dropped.
bool Fail(std::string* problem, std::string text)
{
    if (problem != nullptr)
        *problem = std::move(text);
    return false;
}

// A lone "/" is refused, the longest name accepted has 254 bytes, and a second '/' fails wherever
// it stands.
bool ValidName(const std::string& name)
{
    return name.size() > 1 && name.size() < 255 && name[0] == '/' && name.find('/', 1) == std::string::npos;
}

// Closes the descriptor when leaving scope unless it was handed on.
struct CFd {
    int fd = -1;
    ~CFd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Subtracts instead of adding, because offset + size could wrap around. With a total of 100,
// offset 90 and size 20 fail (20 > 10), while offset 100 with size 0 passes.
bool Within(size_t offset, size_t size, size_t total)
{
    return offset <= total && size <= total - offset;
}

} // namespace

CSharedMemory::~CSharedMemory()
{
    Close();
}

void CSharedMemory::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_size = 0;
    m_writable = false;
}

bool CSharedMemory::OpenReadOnly(const std::string& name, size_t size, std::string* problem)
{
    Close();
    if (!ValidName(name) || size == 0)
        return Fail(problem, "invalid shared-memory name or size");
    // Closes the descriptor on each failing return below; the members stay as Close left them
    // until the end.
    CFd f;
    // Non-blocking, so that a FIFO put under the name cannot hold the open.
    f.fd = ::shm_open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
    if (f.fd < 0)
        return Fail(problem, "no shared memory named " + name);
    struct stat st {
    };
    // The checks run on the open descriptor, so the object checked is the object read.
    if (::fstat(f.fd, &st) != 0)
        return Fail(problem, "shared memory cannot be examined");
    if (!S_ISREG(st.st_mode))
        return Fail(problem, name + " is not a shared-memory object");
    if (st.st_uid != ::geteuid())
        return Fail(problem, "shared memory belongs to another user");
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return Fail(problem, "shared memory is writable by other users");
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) < size)
        return Fail(problem, "shared memory is smaller than expected");
    m_size = size;
    m_writable = false;
    // Close left m_fd at -1, so the swap gives f that value and its destructor closes nothing.
    std::swap(m_fd, f.fd);
    return true;
}

bool CSharedMemory::Create(const std::string& name, size_t size, std::string* problem)
{
    Close();
    if (!ValidName(name) || size == 0)
        return Fail(problem, "invalid shared-memory name or size");
    CFd f;
    // Without O_EXCL an existing object is opened too, hence the type and owner checks before its
    // mode or size is changed.
    f.fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600);
    if (f.fd < 0)
        return Fail(problem, std::string("shared memory cannot be created: ") + std::strerror(errno));
    struct stat st {
    };
    if (::fstat(f.fd, &st) != 0)
        return Fail(problem, "shared memory cannot be examined");
    if (!S_ISREG(st.st_mode))
        return Fail(problem, name + " is not a shared-memory object");
    if (st.st_uid != ::geteuid())
        return Fail(problem, "shared memory belongs to another user");
    // The mode given to shm_open applies only to a new object, so fchmod brings a reopened one to
    // 0600 as well. ftruncate keeps the bytes an existing object holds up to the new size; only
    // added bytes read as zeros.
    if (::fchmod(f.fd, 0600) != 0 || ::ftruncate(f.fd, static_cast<off_t>(size)) != 0)
        return Fail(problem, std::string("shared memory cannot be sized: ") + std::strerror(errno));
    m_size = size;
    m_writable = true;
    std::swap(m_fd, f.fd);
    return true;
}

bool CSharedMemory::StillWhole(std::string* problem) const
{
    if (m_fd < 0)
        return Fail(problem, "no shared memory is open");
    struct stat st {
    };
    if (::fstat(m_fd, &st) != 0)
        return Fail(problem, "shared memory cannot be examined");
    // Growth passes, since only the first m_size bytes count. The sign is tested before the cast,
    // which would turn a negative size into a huge one.
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) < m_size)
        return Fail(problem, "shared memory was made smaller by another program");
    return true;
}

bool CSharedMemory::Read(size_t offset, void* out, size_t size, std::string* problem) const
{
    if (m_fd < 0)
        return Fail(problem, "no shared memory is open");
    if (!Within(offset, size, m_size))
        return Fail(problem, "the bytes asked for lie beyond the shared memory");
    // A copy, not a mapping: an object shrunk meanwhile gives a short read, never a fault.
    const ssize_t n = ReadFullyAt(m_fd, out, size, static_cast<off_t>(offset));
    if (n < 0)
        return Fail(problem, std::string("shared memory cannot be read: ") + std::strerror(errno));
    if (static_cast<size_t>(n) < size)
        return Fail(problem, "shared memory was made smaller by another program");
    return true;
}

bool CSharedMemory::ReadAll(CByteBlock& out, std::string* problem) const
{
    if (m_fd < 0)
        return Fail(problem, "no shared memory is open");
    // Filled apart from out, so that a failed Resize or a Read that stops halfway cannot spoil the
    // caller's block.
    CByteBlock bytes;
    if (!bytes.Resize(m_size))
        return Fail(problem, "there is not enough memory to read the shared memory");
    if (!Read(0, bytes.Data(), m_size, problem))
        return false;
    out = std::move(bytes);
    return true;
}

bool CSharedMemory::Write(size_t offset, const void* data, size_t size, std::string* problem) const
{
    if (!IsWritable())
        return Fail(problem, "no shared memory is open for writing");
    if (!Within(offset, size, m_size))
        return Fail(problem, "the bytes to write lie beyond the shared memory");
    // A write past a shrunk end would grow the object again with a gap of zeros for the reader.
    if (!StillWhole(problem))
        return false;
    if (!WriteFullyAt(m_fd, data, size, static_cast<off_t>(offset)))
        return Fail(problem, std::string("shared memory cannot be written: ") + std::strerror(errno));
    return true;
}

bool CSharedMemory::Unlink(const std::string& name)
{
    return ValidName(name) && ::shm_unlink(name.c_str()) == 0;
}
