// The question before a grid is built that the machine's memory cannot hold: cells times the
// bytes each takes, against what the machine has. Asked, not refused, since a machine with
// swap may still manage, with No the default answer; a build that then runs out is abandoned
// (std::bad_alloc).
#pragma once

#include <cstdint>

// True when the grid fits or the user chose to try it anyway.
bool ConfirmGridMemory(int64_t cells, double bytesPerCell);
