// The machine's memory, for asking about or refusing a request before it is tried: an
// overcommitting kernel grants any size and fails only when the pages are touched, with the
// process killed rather than told.
#pragma once

#include <cstdint>
#include <string_view>

// Physical memory in bytes; 0 when the system does not say.
uint64_t PhysicalMemoryBytes();
// False when `bytes` is more than the machine has; true when it cannot tell.
bool FitsInMemory(double bytes);

// What the process can still take: the smaller of the memory the machine has available now
// (MemAvailable, which counts the cache it can reclaim) and what the process's address-space
// limit leaves beside what it maps already. kUnknownMemory when neither is known.
inline constexpr uint64_t kUnknownMemory = UINT64_MAX;
uint64_t AvailableMemoryBytes();
// What the process's address-space limit leaves beside what it maps already: the part of that
// which no swap or reclaim can raise. kUnknownMemory without a limit.
uint64_t AddressSpaceLeftBytes();

// The pieces of that, for tests: MemAvailable in bytes from the text of /proc/meminfo
// (kUnknownMemory when it holds none), and what an address-space limit leaves beside the
// mapped bytes (kUnknownMemory without a limit, 0 when the process maps it all).
uint64_t MemAvailableFromMeminfo(std::string_view meminfo);
uint64_t AddressSpaceLeft(uint64_t limit, bool limited, uint64_t mapped);
