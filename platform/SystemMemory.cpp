/*
 * Estimates how much memory a request may take, from sysconf, /proc and the process's resource
 * limit. AvailableMemoryBytes takes the smaller of two figures, the kernel's MemAvailable and the
 * room left under the address-space limit. Either one, when it cannot be had, is kUnknownMemory,
 * the largest value, so the minimum falls to the other.
 */
#include "platform/SystemMemory.h"

#include "platform/FileIo.h"

#include <algorithm>
#include <charconv>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace
{

// The start of a small kernel file; empty when it cannot be read.
std::string_view ReadKernelFile(const char* path, char* buffer, size_t size)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {};
    const ssize_t got = ReadFully(fd, buffer, size);
    close(fd);
    // The view points into the caller's buffer and is valid only as long as that array.
    return got > 0 ? std::string_view(buffer, static_cast<size_t>(got)) : std::string_view();
}

// The process's mapped bytes (the first figure of /proc/self/statm, in pages); 0 when unknown.
uint64_t MappedBytes()
{
    char buffer[256];
    const std::string_view text = ReadKernelFile("/proc/self/statm", buffer, sizeof buffer);
    uint64_t pages = 0;
    // Parsing stops at the blank after the first figure: "2500 310" with 4096-byte pages gives
    // 10,240,000 bytes. An empty text is a parse error and so gives 0.
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), pages);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (ec != std::errc() || pageSize <= 0)
        return 0;
    return pages * static_cast<uint64_t>(pageSize);
}

} // namespace

uint64_t PhysicalMemoryBytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

bool FitsInMemory(double bytes)
{
    const uint64_t total = PhysicalMemoryBytes();
    // A NaN compares false, so it is refused whenever the total is known.
    return total == 0 || bytes <= static_cast<double>(total);
}

uint64_t MemAvailableFromMeminfo(std::string_view meminfo)
{
    constexpr std::string_view key = "MemAvailable:";
    size_t at = 0;
    while (at < meminfo.size()) {
        // On a last line without '\n' find gives npos; min turns that into the text's end, and the
        // step past it ends the loop.
        const size_t end = std::min(meminfo.find('\n', at), meminfo.size());
        std::string_view line = meminfo.substr(at, end - at);
        at = end + 1;
        if (line.substr(0, key.size()) != key)
            continue;
        line.remove_prefix(key.size());
        while (!line.empty() && line.front() == ' ')
            line.remove_prefix(1);
        uint64_t kilobytes = 0;
        const auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), kilobytes);
        // The rest of the line must be exactly " kB", and the bound keeps the multiplication from
        // overflowing: "MemAvailable: 2048 kB" gives 2,097,152.
        if (ec != std::errc() || std::string_view(ptr, line.data() + line.size()) != " kB" ||
            kilobytes > kUnknownMemory / 1024)
            return kUnknownMemory;
        return kilobytes * 1024;
    }
    return kUnknownMemory;
}

uint64_t AddressSpaceLeft(uint64_t limit, bool limited, uint64_t mapped)
{
    if (!limited)
        return kUnknownMemory;
    // Compared first, because the unsigned difference would wrap to a huge figure once more is
    // mapped than the limit.
    return limit > mapped ? limit - mapped : 0;
}

uint64_t AddressSpaceLeftBytes()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0)
        return kUnknownMemory;
    return AddressSpaceLeft(static_cast<uint64_t>(limit.rlim_cur), limit.rlim_cur != RLIM_INFINITY,
                            MappedBytes());
}

uint64_t AvailableMemoryBytes()
{
    char buffer[8192];
    const uint64_t available =
        MemAvailableFromMeminfo(ReadKernelFile("/proc/meminfo", buffer, sizeof buffer));
    return std::min(available, AddressSpaceLeftBytes());
}
