// The machine's memory, for asking about or refusing a request before it is tried: an
// overcommitting kernel grants any size and fails only when the pages are touched, with the
// process killed rather than told.
#pragma once

#include <cstdint>

// Physical memory in bytes; 0 when the system does not say.
uint64_t PhysicalMemoryBytes();
// False when `bytes` is more than the machine has; true when it cannot tell.
bool FitsInMemory(double bytes);
