#include "platform/SharedMemory.h"

#include <cerrno>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

bool Fail(std::string* problem, std::string text)
{
    if (problem != nullptr)
        *problem = std::move(text);
    return false;
}

bool ValidName(const std::string& name)
{
    return name.size() > 1 && name.size() < 255 && name[0] == '/' && name.find('/', 1) == std::string::npos;
}

// Closes the descriptor when leaving scope; the mapping does not need it.
struct CFd {
    int fd = -1;
    ~CFd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

CSharedMemory::~CSharedMemory()
{
    Close();
}

void CSharedMemory::Close()
{
    if (m_data != nullptr)
        ::munmap(m_data, m_size);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_data = nullptr;
    m_size = 0;
    m_writable = false;
}

bool CSharedMemory::OpenReadOnly(const std::string& name, size_t size, std::string* problem)
{
    Close();
    if (!ValidName(name) || size == 0)
        return Fail(problem, "invalid shared-memory name or size");
    CFd f;
    // Non-blocking, so that a FIFO put under the name cannot hold the open.
    f.fd = ::shm_open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
    if (f.fd < 0)
        return Fail(problem, "no shared memory named " + name);
    struct stat st {
    };
    // The checks run on the open descriptor, so the object checked is the object mapped.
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
    void* p = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, f.fd, 0);
    if (p == MAP_FAILED)
        return Fail(problem, std::string("shared memory cannot be mapped: ") + std::strerror(errno));
    m_data = static_cast<unsigned char*>(p);
    m_size = size;
    m_writable = false;
    std::swap(m_fd, f.fd);
    return true;
}

bool CSharedMemory::Create(const std::string& name, size_t size, std::string* problem)
{
    Close();
    if (!ValidName(name) || size == 0)
        return Fail(problem, "invalid shared-memory name or size");
    CFd f;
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
    if (::fchmod(f.fd, 0600) != 0 || ::ftruncate(f.fd, static_cast<off_t>(size)) != 0)
        return Fail(problem, std::string("shared memory cannot be sized: ") + std::strerror(errno));
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, f.fd, 0);
    if (p == MAP_FAILED)
        return Fail(problem, std::string("shared memory cannot be mapped: ") + std::strerror(errno));
    m_data = static_cast<unsigned char*>(p);
    m_size = size;
    m_writable = true;
    std::swap(m_fd, f.fd);
    return true;
}

bool CSharedMemory::StillWhole(std::string* problem) const
{
    if (m_data == nullptr)
        return Fail(problem, "no shared memory is mapped");
    struct stat st {
    };
    if (::fstat(m_fd, &st) != 0)
        return Fail(problem, "shared memory cannot be examined");
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) < m_size)
        return Fail(problem, "shared memory was made smaller by another program");
    return true;
}

bool CSharedMemory::Unlink(const std::string& name)
{
    return ValidName(name) && ::shm_unlink(name.c_str()) == 0;
}
