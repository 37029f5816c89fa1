/*
 * Repeats system calls until a requested size has been moved, the source ends or an error occurs.
 * The four public functions supply one read or write step apiece to a shared loop, and the writing
 * ones turn a short total into a failure.
 */
#include "platform/FileIo.h"

#include <cerrno>
#include <unistd.h>

namespace
{

// The one loop: `step(done)` moves the next piece from byte `done` on.
template <typename Step> ssize_t Transfer(size_t size, Step step)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = step(done);
        // An interrupted call moved nothing, so it is repeated from the same `done`. Steps of 6
        // bytes, EINTR and 4 bytes complete a request for 10.
        if (n < 0 && errno == EINTR)
            continue;
        // A real error hides the count of bytes moved before it, though those bytes have been
        // transferred.
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

} // namespace

ssize_t ReadFully(int fd, void* out, size_t size)
{
    auto* bytes = static_cast<unsigned char*>(out);
    return Transfer(size, [&](size_t done) { return ::read(fd, bytes + done, size - done); });
}

ssize_t ReadFullyAt(int fd, void* out, size_t size, off_t offset)
{
    auto* bytes = static_cast<unsigned char*>(out);
    return Transfer(size, [&](size_t done) {
        // The offset advances with `done`, since pread doesn't move the descriptor's own position.
        return ::pread(fd, bytes + done, size - done, offset + static_cast<off_t>(done));
    });
}

bool WriteFully(int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    const ssize_t n = Transfer(size, [&](size_t done) { return ::write(fd, bytes + done, size - done); });
    // A write that returns 0 sets no errno, so one is supplied for the caller. A size of 0 makes
    // no call and succeeds.
    if (n >= 0 && static_cast<size_t>(n) < size)
        errno = EIO; // a write that took nothing
    return n >= 0 && static_cast<size_t>(n) == size;
}

bool WriteFullyAt(int fd, const void* data, size_t size, off_t offset)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    const ssize_t n = Transfer(size, [&](size_t done) {
        return ::pwrite(fd, bytes + done, size - done, offset + static_cast<off_t>(done));
    });
    if (n >= 0 && static_cast<size_t>(n) < size)
        errno = EIO;
    return n >= 0 && static_cast<size_t>(n) == size;
}
