// Whole transfers on a descriptor: a read or write that the kernel cuts short or that a signal
// interrupts (EINTR) goes on where it stopped, so every caller sees all its bytes or a failure.
#pragma once

#include <cstddef>
#include <sys/types.h>

// Reads until `size` bytes arrived or the file ended: the bytes read, or -1 (errno kept) when a
// read failed.
ssize_t ReadFully(int fd, void* out, size_t size);
// The same from `offset` (pread), leaving the descriptor's position alone.
ssize_t ReadFullyAt(int fd, void* out, size_t size, off_t offset);
// Writes every byte; false (errno kept) when a write failed or wrote nothing.
bool WriteFully(int fd, const void* data, size_t size);
// The same at `offset` (pwrite).
bool WriteFullyAt(int fd, const void* data, size_t size, off_t offset);
