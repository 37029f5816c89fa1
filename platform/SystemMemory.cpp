#include "platform/SystemMemory.h"

#include <unistd.h>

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
    return total == 0 || bytes <= static_cast<double>(total);
}
